// The SHELX instruction file of a qvrun run read by cctbx's SHELX reader:
// every atom under a SHELX name (at most four letters and digits, no two
// alike, a label that is such a name kept), of its species, at its place,
// with its occupancy and displacement, and each renamed atom listed on the
// screen and in the listing with the name of its atom line; and the site
// occupation factors of partly occupied and special sites, atom 1 among them,
// giving the cell contents of UNIT.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "occupancy_cases.h"
#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

using occupancy_cases::run_qvrun_simulation;

TEST(ExportsShelxRuns, AtomsOfLongLabelsAreReadByCctbxUnderShelxNames) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "shelx_names.pcr", dir / "shelx_names.pcr", fs::copy_options::overwrite_existing);
  run_qvrun_simulation(dir, "shelx_names");
  if (HasFatalFailure()) return;
  // label, species, x y z, occupancy, U (Biso / 8 pi^2, or U11 U22 U33 U12 U13 U23
  // of the betas: beta_ij a^2 / (2 pi^2) in the cubic cell of 5.64 A) of the control file
  const char* check = R"(import math, sys
from iotbx import shelx, builders
from cctbx import adptbx
b = builders.crystal_structure_builder()
p = shelx.crystal_symmetry_parser(shelx.command_stream(file=open(sys.argv[1])), builder=b)
p = shelx.atom_parser(p.filtered_commands(), builder=b, strictly_shelxl=False)
p.parse()
xs = b.structure
assert [round(v, 4) for v in xs.unit_cell().parameters()] == [5.64] * 3 + [90.0] * 3, xs.unit_cell()
b2u = 1 / (8 * math.pi ** 2)
beta2u = 5.64 ** 2 / (2 * math.pi ** 2)
want = [('Na', (0, 0, 0), 1.0, 0.8 * b2u), ('Na', (0.5, 0.5, 0), 0.75, 0.9 * b2u), ('Na', (0.5, 0, 0.5), 0.5, 1.0 * b2u),
        ('O', (0.1, 0.2, 0.3), 0.25, 1.1 * b2u), ('O', (0.15, 0.25, 0.35), 0.2, 1.2 * b2u),
        ('Cl', (0.5, 0.5, 0.5), 1.0, tuple(beta2u * v for v in (0.005, 0.006, 0.007, 0.001, 0, 0))),
        ('Cl', (0, 0, 0.5), 1.0, 1.3 * b2u), ('Cl', (0, 0.5, 0), 1.0, 1.4 * b2u)]
got = xs.scatterers()
assert len(got) == len(want), [s.label for s in got]
for s, (species, site, occ, u) in zip(got, want):
    assert s.scattering_type == species, (s.label, s.scattering_type)
    assert all(abs(a - e) < 1e-6 for a, e in zip(s.site, site)), (s.label, s.site)
    assert abs(s.occupancy - occ) < 1e-5, (s.label, s.occupancy)
    if isinstance(u, tuple):
        assert s.flags.use_u_aniso(), s.label
        cif = adptbx.u_star_as_u_cif(xs.unit_cell(), s.u_star)
        assert all(abs(a - e) < 2e-5 for a, e in zip(cif, u)), (s.label, cif, u)
    else:
        assert s.flags.use_u_iso() and abs(s.u_iso - u) < 2e-5, (s.label, s.u_iso, u)
names = [s.label.upper() for s in got]
assert len(set(names)) == len(names) and all(len(x) <= 4 for x in names), names
assert names[2] == 'NA10' and names[6] == 'CL1', names
)";
  EXPECT_EQ(suite_testing::python_check(check, (dir / "shelx_names.ins").string()), "");

  // each label changed, on the screen and in the listing, with the name its atom line carries
  const std::string ins = suite_testing::read_file(dir / "shelx_names.ins");
  const std::string screen = suite_testing::read_file(dir / "screen.log");
  const std::string listing = suite_testing::read_file(dir / "shelx_names.out");
  for (const char* label : {"Na101", "Na102", "O1_1", "O1_10", "1Cl", "Cl102"}) {
    const std::string line = std::string(" => Atom ") + label + " is ";
    const std::size_t at = listing.find(line);
    ASSERT_NE(at, std::string::npos) << label << "\n" << listing;
    const std::size_t from = at + line.size();
    const std::string name = listing.substr(from, listing.find(' ', from) - from);
    EXPECT_NE(listing.find(line + name + " in shelx_names.ins\n"), std::string::npos) << name;
    EXPECT_NE(screen.find(line + name + " in shelx_names.ins\n"), std::string::npos) << name << "\n" << screen;
    EXPECT_NE(ins.find("\n" + name + std::string(6 - name.size(), ' ') + " "), std::string::npos) << name << "\n" << ins;
  }
  for (const char* kept : {"Na10", "Cl1"}) EXPECT_EQ(listing.find(std::string(" => Atom ") + kept + " is "), std::string::npos);
}

// The site occupation factors of the PbSO4 cases give the cell contents in
// UNIT and for cctbx, whatever atom 1 holds.
TEST(ExportsShelxRuns, SiteOccupationFactorsGiveTheCellContentsWhateverAtom1Holds) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  for (const occupancy_cases::occupancy_case& c : occupancy_cases::cases()) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path();
    occupancy_cases::write_control_file(dir, c, 0, 2);
    run_qvrun_simulation(dir, c.name);
    if (HasFatalFailure()) return;
    const fs::path ins = dir / (std::string(c.name) + ".ins");
    EXPECT_NE(suite_testing::read_file(ins).find(std::string("\n") + c.unit + "\n"), std::string::npos)
        << suite_testing::read_file(ins);
    // cctbx's SHELX reader: the chemical occupancy of each site times its multiplicity
    const std::string check = std::string(R"(import sys
from cctbx import xray
xs = xray.structure.from_shelx(filename=sys.argv[1])
assert xs.space_group().order_z() == 8, xs.space_group_info()
counts = {}
for s in xs.scatterers():
    counts[s.scattering_type] = counts.get(s.scattering_type, 0) + s.occupancy * s.multiplicity()
want = )") + c.cell_contents + R"(
assert set(counts) == set(want) and all(abs(counts[k] - want[k]) < 1e-3 for k in want), (counts, want)
)";
    EXPECT_EQ(suite_testing::python_check(check, ins.string()), "");
  }
}

}  // namespace
