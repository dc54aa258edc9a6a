// The SHELX instruction file of a qvrun run read by cctbx's SHELX reader:
// every atom under a SHELX name (at most four letters and digits, no two
// alike, a label that is such a name kept), of its species, at its place,
// with its occupancy and displacement, and each renamed atom listed on the
// screen and in the listing with the name of its atom line; and the site
// occupation factors of partly occupied and special sites, atom 1 among them,
// giving the cell contents of UNIT; and the LATT and SYMM of settings whose
// letter is not their centring or whose centre lies off the origin; and every
// line within SHELX's 80 columns, an anisotropic atom read by tabulon too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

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
        ('Cl', (0.5, 0.5, 0.5), 1.0, tuple(beta2u * v for v in (0.005, 0.006, 0.007, 0.001, 0.0015, 0.002))),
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

// SHELX reads 80 columns of a line: every line of the file fits them, the
// title cut to them and an anisotropic atom continued on a second line after
// " =", so that tabulon's reader of SHELX files, which keeps 80 columns as
// SHELX does, takes the atom's six U values and its Ueq (it lost the mark of a
// line of 85 columns and took U11 and six zeros).
TEST(ExportsShelxRuns, EveryLineFitsEightyColumnsAndTabulonReadsTheAnisotropicAtom) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "shelx_names.pcr", dir / "shelx_names.pcr", fs::copy_options::overwrite_existing);
  run_qvrun_simulation(dir, "shelx_names");
  if (HasFatalFailure()) return;
  const std::string ins = suite_testing::read_file(dir / "shelx_names.ins");
  std::istringstream lines(ins);
  std::vector<std::string> written;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    written.push_back(line);
  }
  ASSERT_FALSE(written.empty());
  const std::string title = suite_testing::read_file(dir / "shelx_names.pcr").substr(4, 75);
  EXPECT_EQ(written[0], "TITL " + title);
  // 1Cl: betas 0.005 0.006 0.007 0.001 0.0015 0.002 in the cube of 5.64 A,
  // U_ij = beta_ij a^2 / (2 pi^2), Ueq the mean of the diagonal
  const std::string listing = suite_testing::read_file(dir / "shelx_names.out");
  const std::string renamed = " => Atom 1Cl is ";
  const std::size_t at = listing.find(renamed);
  ASSERT_NE(at, std::string::npos) << listing;
  const std::string name = listing.substr(at + renamed.size(), listing.find(' ', at + renamed.size()) - at - renamed.size());
  const double beta2u = 5.64 * 5.64 / (2 * std::numbers::pi * std::numbers::pi);
  const std::array<double, 6> u{0.005 * beta2u, 0.006 * beta2u, 0.007 * beta2u,
                                0.001 * beta2u, 0.0015 * beta2u, 0.002 * beta2u};  // 11 22 33 12 13 23
  suite_testing::in_scratch_dir here;
  std::ofstream("read.cfl") << "READ_INS shelx_names.ins\n";
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(TABULON_PROGRAM, {"read.cfl"}, "tabulon.txt", &status));
  const std::string read = suite_testing::read_file("tabulon.txt");
  EXPECT_EQ(status, 0) << read;
  // number, label, species, x y z, sof, Ueq, multiplicity, occupancy, U11 U22 U33 U12 U13 U23
  std::vector<double> values;
  std::istringstream listed(read);
  for (std::string line; std::getline(listed, line);) {
    std::istringstream words(line);
    std::string number, label, species;
    if (!(words >> number >> label >> species) || label != name) continue;
    for (double v; words >> v;) values.push_back(v);
  }
  ASSERT_EQ(values.size(), 13u) << name << "\n" << read;
  EXPECT_NEAR(values[4], (u[0] + u[1] + u[2]) / 3, 2e-5) << "Ueq";
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(values[7 + k], u[k], 2e-5) << k;
}

// The site occupation factors of the PbSO4 cases give the cell contents in
// UNIT and for cctbx, whatever atom 1 holds; those of a structure with no
// full site keep its occupancies (10.80000 for Fe at 0.8, 10.25000 for O at
// 0.25, 6.4 Fe in the cell where the fullest site full gave 11.00000,
// 10.31250 and 8). UNIT gives each count as it is, read by iotbx's SHELX
// reader as the atoms of its species in the cell: 6.4 Fe, where the nearest
// whole number made it 6.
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
    // each atom's sof: 10 + its occupancy, over the factor when that is above 1
    std::istringstream lines(suite_testing::read_file(ins));
    std::map<std::string, double> sof;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string label;
      double species = 0, x = 0, y = 0, z = 0, s = 0;
      if (words >> label >> species >> x >> y >> z >> s) sof[label] = s;
    }
    for (const occupancy_cases::site& a : c.atoms)
      EXPECT_NEAR(sof[a.label], 10.0 + a.occ / std::max(c.factor, 1.0f), 6e-6) << a.label;
    // cctbx's SHELX reader: the chemical occupancy of each site times its multiplicity
    const std::string check = std::string(R"(import sys
from cctbx import xray
xs = xray.structure.from_shelx(filename=sys.argv[1])
assert xs.space_group().order_z() == 8, xs.space_group_info()
counts = {}
for s in xs.scatterers():
    counts[s.scattering_type] = counts.get(s.scattering_type, 0) + s.occupancy * s.multiplicity()
want = {k: )") + std::to_string(occupancy_cases::written_scale(c)) + " * v for k, v in " + c.cell_contents +
                              R"(.items()}
assert set(counts) == set(want) and all(abs(counts[k] - want[k]) < 1e-3 for k in want), (counts, want)
from iotbx.shelx import lexer
commands = dict((c[0], c[1]) for c, line in lexer.command_stream(file=open(sys.argv[1])) if c[0] in ('SFAC', 'UNIT'))
unit = dict(zip([s.capitalize() for s in commands['SFAC']], commands['UNIT']))
assert set(unit) == set(want) and all(abs(unit[k] - want[k]) < 1e-3 for k in want), (unit, want)
)";
    EXPECT_EQ(suite_testing::python_check(check, ins.string()), "");
  }
}

// A species of fewer atoms in the cell than one (O at the origin of P n m a,
// m / M = 1/2, of chemical occupancy 0.05: 0.2 in the cell) and one of a
// count that is no whole number (S on the mirror at 0.4: 1.6) have UNIT
// 0.2 and 1.6, which iotbx's SHELX reader takes, where the nearest whole
// number gave O no atom (UNIT 0) and S 2.
TEST(ExportsShelxRuns, UnitGivesASpeciesOfFewAtomsItsCount) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  const fs::path dir = suite_testing::scratch_path();
  occupancy_cases::write_structure_file(dir, "dilute", "PbSO4", "P n m a", {8.48f, 5.398f, 6.958f, 90, 90, 90},
                                        {{"Pb", "PB", 0.1879f, 0.25f, 0.1670f, 0.5f},
                                         {"S", "S", 0.0654f, 0.25f, 0.6845f, 0.2f},
                                         {"O", "O", 0.0f, 0.0f, 0.0f, 0.025f}},
                                        0, 2);
  run_qvrun_simulation(dir, "dilute");
  if (HasFatalFailure()) return;
  const std::string ins = suite_testing::read_file(dir / "dilute.ins");
  EXPECT_NE(ins.find("\nUNIT    4 1.6 0.2\n"), std::string::npos) << ins;
  const char* check = R"(import sys
from iotbx.shelx import lexer
commands = dict((c[0], c[1]) for c, line in lexer.command_stream(file=open(sys.argv[1])) if c[0] in ('SFAC', 'UNIT'))
unit = dict(zip(commands['SFAC'], commands['UNIT']))
want = {'PB': 4, 'S': 1.6, 'O': 0.2}
assert set(unit) == set(want) and all(abs(unit[k] - want[k]) < 1e-6 for k in want), unit
)";
  EXPECT_EQ(suite_testing::python_check(check, (dir / "dilute.ins").string()), "");
}

// The SHELX file of a run in the settings whose letter is not their
// centring (R on rhombohedral axes, primitive), whose centre lies off the
// origin, and in centred and non-centrosymmetric ones: cctbx's SHELX reader
// takes the group of the control file from LATT and SYMM, and the atom at a
// general position counts its M images in UNIT, where R -3 m:R read as a
// group of order 324 and 36 atoms.
TEST(ExportsShelxRuns, LattAndSymmGiveTheGroupOfTheControlFile) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  const struct {
    const char* name;
    const char* symbol;
    std::array<float, 6> cell;
  } cases[] = {
      {"r3m_rhombohedral", "R -3 m:R", {5, 5, 5, 70, 70, 70}},
      {"r3_rhombohedral", "R 3:R", {5, 5, 5, 70, 70, 70}},
      {"r3c_rhombohedral", "R 3 c:R", {5, 5, 5, 70, 70, 70}},
      {"r3m_hexagonal", "R -3 m", {5, 5, 13, 90, 90, 120}},
      {"r32_hexagonal", "R 3 2", {5, 5, 13, 90, 90, 120}},
      {"c2c", "C 1 2/c 1", {9, 7, 8, 90, 110, 90}},
      {"p212121", "P 21 21 21", {6, 7, 8, 90, 90, 90}},
      {"i41amd_origin1", "I 41/a m d:1", {6, 6, 9, 90, 90, 90}},
      {"fd3m_origin1", "F d -3 m:1", {8, 8, 8, 90, 90, 90}},
      {"fdd2", "F d d 2", {8, 9, 10, 90, 90, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const fs::path dir = suite_testing::scratch_path();
    occupancy_cases::write_structure_file(dir, c.name, "Phase", c.symbol, c.cell,
                                          {{"Fe1", "FE", 0.1234f, 0.2345f, 0.3456f, 1.0f}}, 0, 2);
    run_qvrun_simulation(dir, c.name);
    if (HasFatalFailure()) return;
    const std::string check = std::string("symbol = '") + c.symbol + "'\n" + R"(import sys
from iotbx.shelx import crystal_symmetry_from_ins
from cctbx import sgtbx
g = crystal_symmetry_from_ins.extract_from(sys.argv[1]).space_group()
want = sgtbx.space_group_info(symbol).group()
assert g == want, (g.order_z(), want.order_z(), g.info())
unit = [int(w) for l in open(sys.argv[1]) if l.startswith('UNIT') for w in l.split()[1:]]
assert unit == [want.order_z()], unit
)";
    EXPECT_EQ(suite_testing::python_check(check, (dir / (std::string(c.name) + ".ins")).string()), "");
  }
}

}  // namespace
