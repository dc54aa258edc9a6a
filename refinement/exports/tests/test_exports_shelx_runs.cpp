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
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Runs qvrun on the control file `name`.pcr beside its simulated data (Job -1,
// 10 to 120 degrees), in the scratch folder.
void run_qvrun_simulation(const fs::path& dir, const std::string& name) {
  {
    std::ofstream data(dir / (name + ".dat"));
    data << "   10.0 0.05 120.0 the range of the simulation\n";
    for (int i = 1; i <= 2201; ++i) data << (i % 10 == 0 ? "100\n" : "100 ");
    data << "\n";
  }
  suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, {name, name + ".dat"}, "screen.log", &status) &&
              status == 0)
      << suite_testing::read_file(dir / "screen.log");
}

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

// PbSO4's atoms in P n m a (M = 8), Pb and S on the mirror (m = 4), O3 at a
// general position, with the occupancies of the control file (m / M times the
// chemical one) and the atoms of each species in the cell. Atom 1 is half
// occupied at a general position, half occupied on the mirror, and full on the
// mirror: a factor scaled on atom 1 doubled the cell in the first two.
TEST(ExportsShelxRuns, SiteOccupationFactorsGiveTheCellContentsWhateverAtom1Holds) {
  if (!suite_testing::have_python_module("iotbx.shelx")) GTEST_SKIP() << "python3-cctbx absent";
  struct site {
    const char *label, *type;
    float x, y, z, occ;
  };
  struct occupancy_case {
    const char* name;
    std::vector<site> atoms;
    const char* cell_contents;  // species: atoms in the cell, a Python dict
    const char* unit;           // the UNIT line, species in the order of SFAC
  };
  const site o3_half{"O3", "O", 0.0811f, 0.0272f, 0.8086f, 0.5f}, o3_full{"O3", "O", 0.0811f, 0.0272f, 0.8086f, 1.0f},
      pb_full{"Pb", "PB", 0.1879f, 0.25f, 0.1670f, 0.5f}, pb_half{"Pb", "PB", 0.1879f, 0.25f, 0.1670f, 0.25f},
      s_half{"S", "S", 0.0654f, 0.25f, 0.6845f, 0.25f}, o3_three_quarters{"O3", "O", 0.0811f, 0.0272f, 0.8086f, 0.75f};
  const std::vector<occupancy_case> cases = {
      {"half_general", {o3_half, pb_full}, "{'O': 4, 'Pb': 4}", "UNIT    4   4"},
      {"half_special", {pb_half, o3_full}, "{'Pb': 2, 'O': 8}", "UNIT    2   8"},
      {"full_special", {pb_full, s_half, o3_three_quarters}, "{'Pb': 4, 'S': 2, 'O': 6}", "UNIT    4   2   6"},
  };
  for (const occupancy_case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path();
    {
      std::ofstream pcr(dir / (std::string(c.name) + ".pcr"));
      pcr << "COMM PbSO4 atoms, " << c.name << "\n"
          << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
          << "  -1   5   1   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   1\n"
          << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
          << "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   2   0   0\n"
          << "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
          << " 1.540000 1.540000  0.00000   40.000  8.0000  0.0000  0.0000    0.00    0.0000  0.0000\n"
          << "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
          << "  1  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   120.0000   0.000   0.000\n"
          << "       0    !Number of refined parameters\n"
          << "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
          << "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
          << "!   Background coefficients/codes\n"
          << "      50.000       0.000       0.000       0.000       0.000       0.000\n"
          << "        0.00        0.00        0.00        0.00        0.00        0.00\n"
          << "PbSO4\n"
          << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
          << "   " << c.atoms.size() << "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0\n"
          << "P n m a                  <--Space group symbol\n"
          << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
      for (const site& a : c.atoms)
        pcr << a.label << std::string(7 - std::string(a.label).size(), ' ') << a.type
            << std::string(6 - std::string(a.type).size(), ' ') << "  " << a.x << "  " << a.y << "  " << a.z
            << "  1.00000  " << a.occ << "   0   0   0    0\n"
            << "                  0.00     0.00     0.00     0.00      0.00\n";
      pcr << "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
          << "  1.0000       0.50000   0.00000   0.00000   0.00000   0.00000       0\n"
          << "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
          << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
          << "   0.150000  -0.450000   0.400000   0.000000   0.000000   0.000000   0.000000    0\n"
          << "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
          << "!     a          b         c        alpha      beta       gamma\n"
          << "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n"
          << "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
          << "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
          << "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
          << "     0.00     0.00     0.00     0.00     0.00     0.00\n"
          << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
          << "      10.000     120.000       1\n";
    }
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
