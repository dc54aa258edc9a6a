// End-to-end tests of faults: a faulted two-layer polytype simulated as a
// powder pattern with the program's Poisson noise (its generator has a
// fixed start), then refined by the program from perturbed fault
// probability and layer shift; the refined values must return to the known
// ones within their standard deviations, the refined input file must read
// back into the refined model, the simulated pattern must read back with the
// library's pattern reader, and bad input must stop cleanly with the
// reader's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_model.h"
#include "faults_input.h"
#include "latx_atomic_tables.h"
#include "latx_diffraction_patterns.h"
#include "suite_testing.h"

namespace {

namespace fi = faults_input;
namespace dp = latx_diffraction_patterns;

// Runs the program in the current directory with QUARVEL naming the folder
// given (unset when there is none), standard input empty and standard output
// into screen.txt, stopped after the seconds given; the exit status.
int run_faults(const std::vector<std::string>& args,
               const std::optional<std::string>& quarvel = std::filesystem::current_path().string() + "/",
               int timeout_seconds = 120) {
  suite_testing::program_run how{.output = "screen.txt", .timeout_seconds = timeout_seconds};
  if (quarvel)
    how.set = {"QUARVEL=" + *quarvel};
  else
    how.unset = {"QUARVEL"};
  return suite_testing::run_program(FAULTS_PROGRAM, args, how);
}

std::string contents(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The model: layers of Zn and S stacked with probability alpha of a fault
// (the same shift again) against 1 - alpha of the other shift.
std::string model(const std::string& transitions_1, const std::string& calculation) {
  return R"(TITLE
 Two-layer polytype with stacking faults
INSTRUMENTAL
 Radiation      X-RAY
 Wavelength  1.5406
 Pseudo-Voigt   0.01 -0.005 0.005 0.0 100000 100000
  0 0 0 0 0 0
STRUCTURAL
 Cell  3.1 3.1 5.2 120
  0 0 0 0
 Symm  -1
 NLAYERS 2
 Lwidth Infinite
 TDW_CMD  SEQ 4 1 2 1 2
 TDW_CMD  CONN Zn S 0 2.5
 TDW_CMD  POLY Zn; LABEL Zn
LAYER 1
 LSYM None
 Atom Zn  1  0 0 0  0.5 1.0
  0 0 0 0 0
 Atom S  2  1/3 2/3 0.12  0.6 1.0
  0 0 0 0 0
LAYER 2 = 1
STACKING
 RECURSIVE
 INFINITE
TRANSITIONS
)" + transitions_1 +
         R"( LT 0.9  2/3 1/3 0.5
  0 0 0 0
 LT 0.1  0 0 0.5
  0 0 0 0
CALCULATION
)" + calculation;
}

constexpr float true_alpha = 0.1f, true_tz = 0.5f;

const std::string simulation =
    model(" LT 0.1  0 0 0.5\n  0 0 0 0\n LT 0.9  1/3 2/3 0.5\n  0 0 0 0\n",
          " SIMULATION\n POWDER 20 45 0.05 SCALEF 1.0 BCKG_LEVEL 100\n");

// The refinement of the fault probability (parameter 2, the two transitions
// from layer 1 with opposite multipliers) and the layer shift tz (parameter 3)
// against the simulated pattern, from perturbed values.
const std::string refinement =
    model(" LT 0.13  0 0 0.5\n  21 0 0 0\n LT 0.87  1/3 2/3 0.503\n  -21 0 0 31\n",
          " LMA\n CORRMAX 60\n MAXFUN 9\n TOL 0.0001\n NPRINT 0\n REPLACE_FILES\nEXPERIMENTAL\n"
          " FILE truth.dat 1.0 0.0\n FFORMAT free\n BGRCHEB 1\n 100.0\n 0.0\n");

class FaultsProgram : public testing::Test {
 protected:
  void SetUp() override { engine_model::write_sfc({"ZN", "S"}); }
  suite_testing::in_scratch_dir here;
};

// The value and standard deviation of a quantity in the final report of the
// listing, and the number of the parameter it is listed under.
bool final_value(const std::string& listing, const std::string& name, float& value, float& sigma,
                 int* parameter = nullptr) {
  std::istringstream in(listing);
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.find("    " + name) == std::string::npos) continue;
    std::istringstream fields(line);
    std::string k, n;
    int number = 0;
    if (!(fields >> k >> n >> number >> value >> sigma)) continue;
    found = true;
    if (parameter) *parameter = number;
  }
  return found;
}

TEST_F(FaultsProgram, SimulatesPowderPatternThatReadsBackWithViewerFiles) {
  std::ofstream("truth.flts") << simulation;
  ASSERT_EQ(run_faults({"truth.flts"}), 0) << contents("screen.txt");
  const std::string screen = contents("screen.txt");
  EXPECT_NE(screen.find(" => FAULTS ended normally...."), std::string::npos) << screen;
  EXPECT_NE(contents("truth1.out").find("Total CPU-time"), std::string::npos);
  // The listing holds the sizes Dg and Dl of 100000 that the model gives.
  EXPECT_NE(contents("truth1.out").find("\n                         0.010   -0.005    0.005    0.000   100000.000   "
                                        "100000.000\n"),
            std::string::npos)
      << contents("truth1.out");
  EXPECT_EQ(contents("truth1.out").find("****"), std::string::npos);

  dp::Diffraction_Pattern pattern;
  dp::Read_Pattern_File("truth1.dat", pattern, "free");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(pattern.npts, 501);
  EXPECT_FLOAT_EQ(pattern.xmin, 20.0f);
  EXPECT_FLOAT_EQ(pattern.xmax, 45.0f);
  float lowest = 1.0e30f, highest = 0.0f;
  for (int i = 1; i <= pattern.npts; ++i) {
    lowest = std::min(lowest, pattern.y(i));
    highest = std::max(highest, pattern.y(i));
    EXPECT_EQ(pattern.y(i), std::round(pattern.y(i)));  // Poisson counts
  }
  EXPECT_GT(lowest, 50.0f);        // the background level of 100 with its noise
  EXPECT_GT(highest, 1000.0f);     // the Bragg peaks above it

  // The stacked crystal of SEQ 4 1 2 1 2: 8 atoms, the CIF and the VESTA file with the bond.
  const std::string tdw = contents("truth1.tdw");
  EXPECT_NE(tdw.find("SPACEG  P 1"), std::string::npos);
  int atoms = 0;
  std::istringstream lines(tdw);
  for (std::string l; std::getline(lines, l);) atoms += l.rfind("Atom ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(atoms, 8);
  EXPECT_NE(tdw.find("Atom ZN1_2_4         ZN       0.33333     0.66667     0.87500"), std::string::npos) << tdw;
  EXPECT_NE(tdw.find("\nCONN Zn S 0 2.5\nPOLY Zn\n LABEL Zn "), std::string::npos) << tdw;
  EXPECT_NE(contents("truth1_flts.cif").find("ZN1_1_1"), std::string::npos);
  const std::string vesta = contents("truth1_flts.vesta");
  EXPECT_NE(vesta.find("truth1_flts.cif"), std::string::npos);
  EXPECT_NE(vesta.find("  1  Zn  S   0 2.5  0  1  1  0  1"), std::string::npos) << vesta;
  EXPECT_NE(vesta.find("POLYS  1"), std::string::npos);
}

// Sizes Dg and Dl beyond eight digits are written with an exponent in their
// 13 columns, not as asterisks.
TEST_F(FaultsProgram, SizeBroadeningBeyondItsFieldIsWrittenWithAnExponent) {
  std::string text = simulation;
  const std::string sizes = "0.0 100000 100000";
  text.replace(text.find(sizes), sizes.size(), "0.0 2.5 1e12");
  std::ofstream("sizes.flts") << text;
  ASSERT_EQ(run_faults({"sizes.flts"}), 0) << contents("screen.txt");
  EXPECT_NE(contents("sizes1.out").find("    0.000        2.500  1.00000E+12\n"), std::string::npos)
      << contents("sizes1.out");
}

// Counts of 1e8 and more fill a field of F12.2 to its first column (or
// overflow it): they are written in the same 12 columns in E form, so that
// every line holds eight values apart from each other and every value reads.
TEST_F(FaultsProgram, PowderCountsTooLargeForTheirFieldStillReadBack) {
  std::string text = simulation;
  const std::string scale = "SCALEF 1.0";
  text.replace(text.find(scale), scale.size(), "SCALEF 1.0E7");
  std::ofstream("large.flts") << text;
  ASSERT_EQ(run_faults({"large.flts"}), 0) << contents("screen.txt");
  const std::string dat = contents("large1.dat");
  EXPECT_EQ(dat.find('*'), std::string::npos) << dat;
  EXPECT_NE(dat.find("E+0"), std::string::npos) << dat;
  std::istringstream lines(dat);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  int values = 0;
  float highest = 0.0f;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 96u) << line;
    EXPECT_EQ(line.size() % 12, 0u) << line;
    for (std::size_t field = 0; field < line.size(); field += 12) {
      const std::string value = line.substr(field, 12);
      EXPECT_EQ(value.front(), ' ') << line;
      std::istringstream in(value);
      float v = -1.0f;
      EXPECT_TRUE(in >> v) << value;
      EXPECT_TRUE(std::isfinite(v) && v > 0.0f) << value;
      highest = std::max(highest, v);
      ++values;
    }
  }
  EXPECT_EQ(values, 501);
  EXPECT_GT(highest, 1.0e9f);

  dp::Diffraction_Pattern pattern;
  dp::Read_Pattern_File("large1.dat", pattern, "free");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  EXPECT_EQ(pattern.npts, 501);

  // A hundred times the scale gives a hundred times the counts, point by
  // point, past the range of a 32-bit count (2.14748E+09) where they were
  // clipped at its limit.
  text.replace(text.find("SCALEF 1.0E7"), 12, "SCALEF 1.0E9");
  std::ofstream("larger.flts") << text;
  ASSERT_EQ(run_faults({"larger.flts"}), 0) << contents("screen.txt");
  dp::Diffraction_Pattern larger;
  dp::Read_Pattern_File("larger1.dat", larger, "free");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(larger.npts, 501);
  float largest = 0.0f;
  for (int i = 1; i <= 501; ++i) {
    largest = std::max(largest, larger.y(i));
    if (pattern.y(i) > 1.0e7f) {
      EXPECT_NEAR(larger.y(i) / pattern.y(i), 100.0f, 0.2f) << i;
    }
  }
  EXPECT_GT(largest, 100.0f * 1.0e9f);
}

// A centrosymmetric layer gives each atom an image whose label ends in "c":
// every atom of the stacked crystal has a label of its own, and the CIF file
// reads with an independent reader, its block named by the title.
TEST_F(FaultsProgram, ImagesOfCentrosymmetricLayersHaveLabelsOfTheirOwn) {
  std::string text = simulation;
  const std::string symmetry = " LSYM None\n";
  text.replace(text.find(symmetry), symmetry.size(), " LSYM CentroSymmetric\n");
  std::ofstream("centro.flts") << text;
  ASSERT_EQ(run_faults({"centro.flts"}), 0) << contents("screen.txt");
  const std::string tdw = contents("centro1.tdw");
  // The first layer at z 0.25 of the 2.0 of the stack: Zn at 0 and S at 0.12, S's image at -0.12.
  EXPECT_NE(tdw.find("\nAtom ZN1_1_1         ZN       0.00000     0.00000     0.12500\n"
                     "Atom ZN1_1_1c        ZN       0.00000     0.00000     0.12500\n"
                     "Atom S2_1_1          S        0.33333     0.66667     0.18500\n"
                     "Atom S2_1_1c         S        0.66667     0.33333     0.06500\n"),
            std::string::npos)
      << tdw;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const std::string check = R"(
import sys, gemmi
block = gemmi.cif.read_file(sys.argv[1]).sole_block()
assert block.name == '!_File_Generated_by_the_program_FAULTS:_Two-layer_polytype_with_stacking_fa', block.name
labels = list(block.find_values('_atom_site_label'))
assert len(labels) == 16 and len(set(labels)) == 16, labels
assert labels[:2] == ['ZN1_1_1', 'ZN1_1_1c'], labels
group = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(block.find_value('_symmetry_space_group_name_H-M')))
listed = [gemmi.Op(gemmi.cif.as_string(v)).triplet() for v in block.find_loop('_symmetry_equiv_pos_as_xyz')]
assert group is not None and listed == [op.triplet() for op in group.operations()], listed
)";
  EXPECT_EQ(suite_testing::python_check(check, "centro1_flts.cif"), "");
}

// The CIF file of the stacked crystal gives each atom its occupancy, the
// engine's, whatever the others hold: with Zn half occupied the four layers
// of SEQ 4 1 2 1 2 read, by gemmi, as 2 Zn and 4 S, where occupancies scaled
// on the first atom gave 4 Zn and 8 S (every S at 2.0); with S at a quarter
// too, as 2 Zn and 1 S, where occupancies scaled on the fullest site gave 4
// Zn and 2 S.
TEST_F(FaultsProgram, TheStackedCrystalCifGivesTheCellContentsWhateverTheFirstAtomHolds) {
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  const struct {
    const char *name, *zn_occupancy, *s_occupancy, *chemical, *cell_contents;
  } cases[] = {{"full", "1.0", "1.0", "[1.0, 1.0] * 4", "{'Zn': 4, 'S': 4}"},
               {"half", "0.5", "1.0", "[0.5, 1.0] * 4", "{'Zn': 2, 'S': 4}"},
               {"none", "0.5", "0.25", "[0.5, 0.25] * 4", "{'Zn': 2, 'S': 1}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = simulation;
    const std::string zn = " Atom Zn  1  0 0 0  0.5 1.0\n";
    text.replace(text.find(zn), zn.size(), std::string(" Atom Zn  1  0 0 0  0.5 ") + c.zn_occupancy + "\n");
    const std::string s = " Atom S  2  1/3 2/3 0.12  0.6 1.0\n";
    text.replace(text.find(s), s.size(), std::string(" Atom S  2  1/3 2/3 0.12  0.6 ") + c.s_occupancy + "\n");
    std::ofstream(std::string(c.name) + ".flts") << text;
    ASSERT_EQ(run_faults({std::string(c.name) + ".flts"}), 0) << contents("screen.txt");
    const std::string check = std::string("import gemmi, sys\nchemical = ") + c.chemical +
                              "\nwant = " + c.cell_contents + R"(
s = gemmi.make_small_structure_from_block(gemmi.cif.read_file(sys.argv[1]).sole_block())
occ = [site.occ for site in s.sites]
assert len(occ) == len(chemical) and all(abs(o - w) < 1e-5 for o, w in zip(occ, chemical)), occ
counts = {}
for site in s.get_all_unit_cell_sites():
    counts[site.element.name] = counts.get(site.element.name, 0) + site.occ
assert set(counts) == set(want) and all(abs(counts[k] - want[k]) < 1e-3 for k in want), counts
)";
    EXPECT_EQ(suite_testing::python_check(check, std::string(c.name) + "1_flts.cif"), "");
  }
}

// A result file that cannot be written (a folder stands in its place) is said
// on the screen, and the job ends abnormally; the VESTA file, which imports
// the CIF, is not written without it.
TEST_F(FaultsProgram, ResultFileThatCannotBeWrittenEndsTheJobAbnormally) {
  std::ofstream("truth.flts") << simulation;
  for (const std::string blocked : {"truth1_flts.cif", "truth1_flts.vesta", "truth1.tdw", "truth1.dat"}) {
    SCOPED_TRACE(blocked);
    // the outputs are numbered after the listings already there: none is left
    for (const char* old : {"truth1.out", "truth1.dat", "truth1.tdw", "truth1_flts.cif", "truth1_flts.vesta"})
      std::filesystem::remove_all(old);
    std::filesystem::create_directory(blocked);
    EXPECT_EQ(run_faults({"truth.flts"}), 1);
    const std::string screen = contents("screen.txt");
    EXPECT_NE(screen.find(blocked), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => FAULTS was terminated abnormally!"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("ended normally"), std::string::npos) << screen;
    if (blocked == "truth1_flts.cif") {
      EXPECT_FALSE(std::filesystem::exists("truth1_flts.vesta"));
    }
    std::filesystem::remove_all(blocked);
  }
}

TEST_F(FaultsProgram, RefinesFaultProbabilityAndShiftBackToTheSimulatedModel) {
  std::ofstream("truth.flts") << simulation;
  ASSERT_EQ(run_faults({"truth.flts"}), 0) << contents("screen.txt");
  std::rename("truth1.dat", "truth.dat");
  std::ofstream("fit.flts") << refinement;
  // The refinement takes a minute under the sanitizers, more on a loaded machine.
  ASSERT_EQ(run_faults({"fit.flts"}, std::filesystem::current_path().string() + "/", 900), 0)
      << contents("screen.txt");
  const std::string listing = contents("fit.out");

  // Parameter 1 moves tz of 1 -> 2; parameter 2 moves alpha of 1 -> 1 up and of
  // 1 -> 2 down. The final table gives each quantity under its own name, with
  // its value and deviation: the two alphas sum to 1 and have one deviation.
  float alpha = 0.0f, s_alpha = 0.0f, alpha_12 = 0.0f, s_alpha_12 = 0.0f, tz = 0.0f, s_tz = 0.0f;
  int p_alpha = 0, p_alpha_12 = 0, p_tz = 0;
  ASSERT_TRUE(final_value(listing, "alpha0101", alpha, s_alpha, &p_alpha)) << listing;
  ASSERT_TRUE(final_value(listing, "alpha0102", alpha_12, s_alpha_12, &p_alpha_12)) << listing;
  ASSERT_TRUE(final_value(listing, "tz0102", tz, s_tz, &p_tz)) << listing;
  EXPECT_NEAR(alpha + alpha_12, 1.0f, 2.0e-5f);
  EXPECT_FLOAT_EQ(s_alpha_12, s_alpha);
  EXPECT_GT(s_alpha, 0.0f);
  EXPECT_GT(s_tz, 0.0f);
  EXPECT_LT(std::abs(alpha - true_alpha), 2.0f * s_alpha) << alpha << " +- " << s_alpha;
  EXPECT_LT(std::abs(tz - true_tz), 2.0f * s_tz + 1.0e-5f) << tz << " +- " << s_tz;
  EXPECT_LT(s_alpha, 0.01f);
  EXPECT_LT(s_tz, 0.001f);

  // The refined input file reads back into the refined model, codes renumbered without gaps
  // (the listing shows five decimals).
  bool status = false;
  fi::READ_INPUT_FILE("fit_new.flts", status);
  ASSERT_TRUE(status) << fi::ERR_TEXT;
  EXPECT_NEAR(fi::STRUCT_INPUT.l_alpha(1, 1), alpha, 1.0e-5f);
  EXPECT_NEAR(fi::STRUCT_INPUT.l_alpha(2, 1), alpha_12, 1.0e-5f);
  EXPECT_NEAR(fi::STRUCT_INPUT.l_r(3, 2, 1), tz, 1.0e-5f);
  EXPECT_EQ(fi::n_par, 2);
  EXPECT_EQ(fi::trans_pnum(4, 2, 1), 1);
  EXPECT_EQ(fi::trans_pnum(1, 1, 1), 2);
  EXPECT_EQ(fi::trans_pnum(1, 2, 1), 2);
  EXPECT_FLOAT_EQ(fi::trans_code(1, 1, 1), 1.0f);
  EXPECT_FLOAT_EQ(fi::trans_code(1, 2, 1), -1.0f);
  // The final table lists each quantity under the number of the parameter
  // that the refined file codes it with: the two alphas under one.
  EXPECT_EQ(p_tz, fi::trans_pnum(4, 2, 1));
  EXPECT_EQ(p_alpha, fi::trans_pnum(1, 1, 1));
  EXPECT_EQ(p_alpha_12, fi::trans_pnum(1, 2, 1));
  EXPECT_NE(listing.find("    3    alpha0102"), std::string::npos) << listing;  // the third line of the table
  EXPECT_EQ(fi::calc_mode, faults_engine::LMA);
  // MAXFUN as read: the solver's run took 200 (n + 1) for a limit below 5 per parameter
  EXPECT_EQ(faults_input::lsq_cond.ncyc, 9);
  EXPECT_NE(contents("fit_new.flts").find("\n Maxfun        9\n"), std::string::npos) << contents("fit_new.flts");

  // Refined again from the file it wrote, it writes that file again: only the
  // refined values of the transitions move, within a few thousandths.
  std::filesystem::copy_file("fit_new.flts", "again.flts");
  ASSERT_EQ(run_faults({"again.flts"}, std::filesystem::current_path().string() + "/", 900), 0)
      << contents("screen.txt");
  {
    std::istringstream first(contents("fit_new.flts")), second(contents("again_new.flts"));
    std::string a, b;
    int line = 0;
    while (std::getline(first, a)) {
      ++line;
      ASSERT_TRUE(std::getline(second, b)) << "the second file ends at line " << line;
      if (a.rfind("LT ", 0) != 0) {
        EXPECT_EQ(b, a) << "line " << line;
        continue;
      }
      std::istringstream x(a.substr(3)), y(b.substr(3));
      for (float u = 0, v = 0; x >> u;) {
        ASSERT_TRUE(y >> v) << "line " << line << ": " << b;
        EXPECT_NEAR(v, u, 2.0e-3f) << "line " << line;
      }
    }
    EXPECT_FALSE(std::getline(second, b)) << "the second file is longer: " << b;
  }

  // The calculated-profile file: one point line per observed point after the header.
  const std::string prf = contents("fit.prf");
  std::istringstream in(prf);
  std::string line;
  std::vector<std::string> records;
  while (std::getline(in, line)) records.push_back(line);
  ASSERT_GE(records.size(), 505u);
  EXPECT_EQ(records[1].substr(0, 10), "  1    501");
  EXPECT_EQ(records[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  // The observed column is the pattern read; the calculated one follows it within the noise.
  dp::Diffraction_Pattern observed;
  dp::Read_Pattern_File("truth.dat", observed, "free");
  double chi2 = 0.0;
  for (int i = 1; i <= 501; ++i) {
    std::istringstream point(records[static_cast<std::size_t>(3 + i)]);
    float x = 0.0f, yobs = 0.0f, ycal = 0.0f;
    point >> x >> yobs >> ycal;
    EXPECT_NEAR(x, observed.x(i), 1.0e-4f);
    EXPECT_NEAR(yobs, observed.y(i), 0.05f);
    chi2 += (yobs - ycal) * (yobs - ycal) / observed.y(i);
  }
  EXPECT_LT(chi2 / 499.0, 1.3);
}

// A step of the refinement at which the pseudo-Voigt width is complex (W
// refined down towards the narrow peaks of the pattern, below -V^2 / 4U) has
// no pattern to fit: the job stops there and ends abnormally with no line of
// a converged fit, where it fitted the residuals of zero and reported a final
// chi2 of 0 and a convergence reached.
TEST_F(FaultsProgram, StepWithoutAPatternStopsTheRefinementWithoutReportingAFit) {
  std::string truth = simulation;
  const std::string widths = "0.01 -0.005 0.005 0.0 100000 100000\n  0 0 0 0 0 0";
  truth.replace(truth.find(widths), widths.size(), "0.01 -0.005 0.00063 0.0 100000 100000\n  0 0 0 0 0 0");
  std::ofstream("truth.flts") << truth;
  ASSERT_EQ(run_faults({"truth.flts"}), 0) << contents("screen.txt");
  std::rename("truth1.dat", "truth.dat");
  // W alone is refined, from the broader peaks of W = 0.003.
  std::string fit = model(" LT 0.1  0 0 0.5\n  0 0 0 0\n LT 0.9  1/3 2/3 0.5\n  0 0 0 0\n",
                          refinement.substr(refinement.find("CALCULATION\n") + 12));
  fit.replace(fit.find(widths), widths.size(), "0.01 -0.005 0.003 0.0 100000 100000\n  0 0 11 0 0 0");
  std::ofstream("fit.flts") << fit;
  EXPECT_EQ(run_faults({"fit.flts"}), 1);
  const std::string screen = contents("screen.txt");
  EXPECT_NE(screen.find("pseudo-Voigt spread function is complex"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => The refinement is stopped: the pattern cannot be calculated"), std::string::npos)
      << screen;
  for (const char* success : {"Final value of Chi2", "Convergence reached", "ended normally"}) {
    EXPECT_EQ(screen.find(success), std::string::npos) << success;
    EXPECT_EQ(contents("fit.out").find(success), std::string::npos) << success;
  }
  EXPECT_FALSE(std::filesystem::exists("fit.prf"));
  EXPECT_FALSE(std::filesystem::exists("fit_new.flts"));
}

// A refinement that the solver refuses (no parameter is refined) is no fit:
// the job says why and ends abnormally, with no line of a fit and no result.
TEST_F(FaultsProgram, RefinementTheSolverRefusesEndsAbnormally) {
  std::ofstream("truth.flts") << simulation;
  ASSERT_EQ(run_faults({"truth.flts"}), 0) << contents("screen.txt");
  std::rename("truth1.dat", "truth.dat");
  std::ofstream("fit.flts") << model(" LT 0.1  0 0 0.5\n  0 0 0 0\n LT 0.9  1/3 2/3 0.5\n  0 0 0 0\n",
                                     refinement.substr(refinement.find("CALCULATION\n") + 12));
  EXPECT_EQ(run_faults({"fit.flts"}), 1);
  const std::string screen = contents("screen.txt");
  EXPECT_NE(screen.find(" => Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) "
                        "parameters:     0"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" => The refinement cannot be made: no result is written"), std::string::npos);
  for (const char* success : {"Final value of Chi2", "ended normally"})
    EXPECT_EQ(screen.find(success), std::string::npos) << success;
  EXPECT_FALSE(std::filesystem::exists("fit.prf"));
  EXPECT_FALSE(std::filesystem::exists("fit_new.flts"));
}

TEST_F(FaultsProgram, ShippedScatteringFactorsAreTheLibrarysAndFoundWithoutQuarvel) {
  // Every element line of the shipped file holds, to single precision, the
  // values of the library's tables (the neutron length where the table has one).
  const auto fields = [](const std::string& line) {
    std::vector<float> v;
    for (std::size_t at = 4; at + 11 <= 114; at += 11) v.push_back(std::stof(line.substr(at, 11)));
    v.push_back(std::stof(line.substr(114, 3)));
    return v;
  };
  std::ifstream shipped(FAULTS_SHIPPED_SFC);
  std::string line;
  int elements = 0, lines = 0;
  while (std::getline(shipped, line)) {
    if (line.empty() || line[0] == '!') continue;
    ++lines;
    ASSERT_EQ(line.size(), 117u) << line;
    const std::string label = line.substr(0, line.find(' '));
    if (!std::all_of(label.begin(), label.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
      continue;
    std::vector<float> found = fields(line), wanted = fields(engine_model::sfc_line(label));
    if (wanted[9] == 0.0f) found[9] = 0.0f;
    EXPECT_EQ(found, wanted) << label;
    ++elements;
  }
  latx_atomic_tables::Fill_Xray_FF_Table();
  EXPECT_EQ(lines, static_cast<int>(latx_atomic_tables::Xray_FF_Table.size()));
  EXPECT_GT(elements, 90);

  // Without QUARVEL, or with QUARVEL blank, and without a file in the working
  // folder the build's copy is read.
  std::filesystem::remove("data.sfc");
  std::ofstream("truth.flts") << simulation;
  for (const std::optional<std::string>& quarvel : {std::optional<std::string>(), std::optional<std::string>(""),
                                                    std::optional<std::string>("   ")}) {
    ASSERT_EQ(run_faults({"truth.flts"}, quarvel), 0) << contents("screen.txt");
    EXPECT_NE(contents("screen.txt").find("/share/quarvel/data.sfc'. . ."), std::string::npos) << contents("screen.txt");
  }

  // A suite folder without the file, named with or without its last "/": the
  // message names the file, joined to its folder by "/", and its layout.
  std::filesystem::create_directory("empty");
  EXPECT_EQ(run_faults({"truth.flts"}, std::filesystem::current_path().string() + "/empty"), 1);
  EXPECT_NE(contents("screen.txt").find("/empty/data.sfc cannot be opened."), std::string::npos) << contents("screen.txt");
  EXPECT_EQ(run_faults({"truth.flts"}, std::filesystem::current_path().string() + "/empty/"), 1);
  const std::string screen = contents("screen.txt");
  EXPECT_NE(screen.find("/empty/data.sfc cannot be opened. It is the text file data.sfc"), std::string::npos) << screen;
  EXPECT_NE(screen.find("the label in columns 1-4, the X-ray"), std::string::npos) << screen;
}

TEST_F(FaultsProgram, BadInputStopsWithTheReadersMessage) {
  struct bad_case {
    const char* what;
    std::string from, to, message;
    bool refining = false;  // a change of the refinement's input, not of the simulation's
  };
  const bad_case cases[] = {
      {"missing section", "STACKING\n RECURSIVE\n INFINITE\n", "", " => ERROR in bad.flts: "},
      {"probability above 1", " LT 0.1  0 0 0.5\n", " LT 1.1  0 0 0.5\n",
       " => ERROR: The stacking probability from LAYER   1 to LAYER   1 lies outside 0 to 1"},
      {"transitions that do not sum to 1", " LT 0.9  1/3 2/3 0.5\n", " LT 0.8  1/3 2/3 0.5\n",
       " => Stacking probabilities from LAYER   1 do not sum  1."},
      {"text in a number field", " Cell  3.1 3.1 5.2 120\n", " Cell  3.1 abc 5.2 120\n",
       " => ERROR in bad.flts, line 9: ERROR reading cell parameters"},
      {"a cell of 1e308", " Cell  3.1 3.1 5.2 120\n", " Cell  1e308 1e308 5.2 120\n",
       " => ERROR in bad.flts, line 9: ERROR reading cell parameters"},
      {"a symmetry tolerance that is no number", " Symm  -1\n", " Symm  -1 1/2\n",
       " => ERROR in bad.flts, line 11: ERROR reading the SYMM instruction: the tolerance in percent is no number"},
      {"a cell without width", " Cell  3.1 3.1 5.2 120\n", " Cell  0 3.1 5.2 120\n",
       " => ERROR in bad.flts, line 9: ERROR in the cell parameters: a, b and c must be above 0"},
      {"an atom at NaN", "Atom S  2  1/3 2/3 0.12", "Atom S  2  1/3 NaN 0.12",
       " => ERROR in bad.flts, line 21: the input is refused for the reason above"},
      // A value that reads but is refused is not called unreadable.
      {"a value that reads but breaks a rule", " POWDER 20 45", " POWDER -20 45",
       " => ERROR in bad.flts, line 38: the input is refused for the reason above"},
      {"an atom type that data.sfc lacks", "Atom S  2  1/3 2/3 0.12", "Atom SE 2  1/3 2/3 0.12",
       " ERROR: Data for atom 'SE  ' NOT FOUND IN FILE '"},
      // A wavelength of 0 or below (1e-400 reads as 0) is refused at its line, not divided by.
      {"a wavelength that reads as 0", " Wavelength  1.5406\n", " Wavelength  1e-400\n",
       " => ERROR in bad.flts, line 5: ERROR in the wavelength instruction: lambda1 must be above 0, not 1e-400"},
      {"a negative wavelength", " Wavelength  1.5406\n", " Wavelength  -1.5406\n",
       " => ERROR in bad.flts, line 5: ERROR in the wavelength instruction: lambda1 must be above 0, not -1.5406"},
      {"a negative second wavelength", " Wavelength  1.5406\n", " Wavelength  1.5406 -1.5444 0.5\n",
       " => ERROR in bad.flts, line 5: ERROR in the wavelength instruction: lambda2 and the ratio must be 0 or above"},
      {"a cell too wide to integrate", " Cell  3.1 3.1 5.2 120\n", " Cell  3000 3000 5.2 120\n",
       " => ERROR: the cell gives 8.886E+06 rods h, k within the 2theta range, more than the 100000 that can be"},
      {"an atom z of 1e11", "Atom S  2  1/3 2/3 0.12", "Atom S  2  1/3 2/3 1e11",
       "halvings:\n    check the z coordinates of the layer atoms and the z components of the stacking vectors"},
      {"a stacking z of 1e11", " LT 0.9  1/3 2/3 0.5\n", " LT 0.9  1/3 2/3 1e11\n", "    check the z coordinates"},
      // A step that fails leaves no pattern to write: the run fails, not an all-zero pattern.
      {"pseudo-Voigt widths all 0", " Pseudo-Voigt   0.01 -0.005 0.005", " Pseudo-Voigt   0 0 0",
       "   pseudo-Voigt parameters are zero in PV()\n   pseudo-Voigt instrumental broadening not added\n"
       " => The powder pattern cannot be calculated: no pattern file is written"},
      {"a pseudo-Voigt width that is complex", " Pseudo-Voigt   0.01 -0.005", " Pseudo-Voigt   -1 -0.005",
       " ERROR: pseudo-Voigt spread function is complex at theta = "},
      {"a crystal of no layer", " RECURSIVE\n INFINITE\n", " RECURSIVE\n 0\n  0\n",
       " => ERROR in bad.flts, line 26: ERROR: a RECURSIVE stacking takes INFINITE or a number of layers of at least "
       "1, not 0"},
      {"a negative number of layers", " RECURSIVE\n INFINITE\n", " RECURSIVE\n -5\n  0\n",
       "a number of layers of at least 1, not -5"},
      {"a number of layers that is no number", " RECURSIVE\n INFINITE\n", " RECURSIVE\n abc\n  0\n",
       " => ERROR in bad.flts, line 26: ERROR: a RECURSIVE stacking takes INFINITE or a number of layers of at least "
       "1, not ABC"},
      {"a word of an explicit sequence that is no layer", " RECURSIVE\n INFINITE\n",
       " EXPLICIT\n SPECIFIC\n ! the layers in turn\n 1 2 1/2 1\n",
       " => ERROR in bad.flts, line 28: ERROR reading the explicit sequence: 1/2 is not a layer number: 1 2 1/2 1"},
      {"a word of a sequence with commas that is no layer", " RECURSIVE\n INFINITE\n",
       " EXPLICIT\n SPECIFIC\n 1, 2, 1/2, 1\n",
       " => ERROR in bad.flts, line 27: ERROR reading the explicit sequence: 1/2 is not a layer number: 1, 2, 1/2, 1"},
      {"a layer number of 2.5", " RECURSIVE\n INFINITE\n", " EXPLICIT\n SPECIFIC\n 1 2.5 1\n",
       " => ERROR in bad.flts, line 27: ERROR reading the explicit sequence: a layer number is not an integer: 1 2.5 1"},
      {"a viewer sequence that cannot be read", " TDW_CMD  SEQ 4 1 2 1 2", " TDW_CMD  SEQ 4 1 2.1.2 1 2",
       " => ERROR in bad.flts: the sequence of layers of TDW_CMD cannot be read: SEQ 4 1 2.1.2 1 2"},
      {"an average cell of no length", " Symm  -1\n", " Symm  -1\n AVERCELL 0 3.1 5.2 90 90 120\n",
       " => ERROR in bad.flts, line 12: ERROR in the average cell parameters: a = 0.000000 is not a length above 0"},
      {"a viewer sequence of a layer that does not exist", " TDW_CMD  SEQ 4 1 2 1 2", " TDW_CMD  SEQ 4 1 2 3 2",
       " => ERROR in bad.flts: the sequence of layers of TDW_CMD names layer 3, not one of the 2 layers: "
       "SEQ 4 1 2 3 2"},
      {"viewer sequences of no layer", " TDW_CMD  SEQ 4 1 2 1 2", " TDW_CMD  SEQ 0",
       " => ERROR in bad.flts: the sequences of layers of TDW_CMD hold no layer"},
      {"a non-physical uncertainty factor", " LT 0.1  0 0 0.5\n  0 0 0 0\n",
       " LT 0.1  0 0 0.5\n  0 0 0 0\n FW 0 0 0 1 0 0\n  0 0 0 0 0 0\n",
       " ERROR: Non-physical interlayer uncertainty factor C12\n        for stacking from layer  1 to  1\n"
       "        It is too large relative to C11 and C22\n"
       " => The stacking of the layers cannot be prepared: nothing is calculated"},
      // The Chebyshev background of a refinement: a count or coefficient that
      // does not read, or too few coefficients, is refused at its line.
      {"a Chebyshev count that is no number", " BGRCHEB 1\n", " BGRCHEB x\n",
       " => ERROR in bad.flts, line 46: ERROR reading background Chebychev instruction", true},
      {"a Chebyshev coefficient that is no number", " BGRCHEB 1\n 100.0\n", " BGRCHEB 1\n abc\n",
       " => ERROR in bad.flts, line 47: ERROR reading background Chebychev instruction", true},
      {"fewer Chebyshev coefficients than the count", " BGRCHEB 1\n 100.0\n 0.0\n",
       " BGRCHEB 2\n ! c1 c2\n 100.0\n 0 0\n",
       " => ERROR in bad.flts, line 48: ERROR reading background Chebychev instruction", true},
  };
  for (const bad_case& c : cases) {
    std::string text = c.refining ? refinement : simulation;
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::ofstream("bad.flts") << text;
    EXPECT_EQ(run_faults({"bad.flts"}), 1) << c.what;
    const std::string screen = contents("screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(" => FAULTS was terminated abnormally!"), std::string::npos) << c.what;
    // The step that failed is the one reported: no later step reports on it.
    EXPECT_EQ(screen.find("CHK_SYM"), std::string::npos) << c.what << "\n" << screen;
    EXPECT_EQ(screen.find("Start LMA refinement"), std::string::npos) << c.what;
    EXPECT_FALSE(std::filesystem::exists("bad1.dat")) << c.what;
  }
  EXPECT_EQ(run_faults({"absent.flts"}), 1);
  EXPECT_NE(contents("screen.txt").find("ERROR :  The file absent.flts doesn't exist"), std::string::npos);

  // A refinement whose observed pattern cannot be read, or holds no point,
  // stops there with the reason; nothing of the refinement is written.
  const struct {
    const char* what;
    const char* pattern;  // the contents of truth.dat; none: no such file
    const char* message;
  } patterns[] = {{"a missing pattern", nullptr, " => ERROR: the pattern file truth.dat cannot be used: "},
                  {"an empty pattern", "", " => ERROR: the pattern file truth.dat cannot be used: End of file"}};
  for (const auto& c : patterns) {
    std::filesystem::remove("truth.dat");
    if (c.pattern) std::ofstream("truth.dat") << c.pattern;
    std::ofstream("fit.flts") << refinement;
    EXPECT_EQ(run_faults({"fit.flts"}), 1) << c.what;
    const std::string screen = contents("screen.txt");
    const std::size_t read_at = screen.find(" => Reading Pattern file=truth.dat");
    ASSERT_NE(read_at, std::string::npos) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(c.message, read_at + 35), std::string::npos) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(" => FAULTS was terminated abnormally!"), std::string::npos) << c.what << "\n" << screen;
    EXPECT_EQ(screen.find("Start LMA refinement"), std::string::npos) << c.what;
    EXPECT_FALSE(std::filesystem::exists("fit.prf")) << c.what;
    EXPECT_FALSE(std::filesystem::exists("fit_new.flts")) << c.what;
  }

  // A refinement whose broadening fails has no refined pattern: it fails and writes neither file.
  std::ofstream("truth.flts") << simulation;
  ASSERT_EQ(run_faults({"truth.flts"}), 0) << contents("screen.txt");
  std::filesystem::rename("truth1.dat", "truth.dat");
  std::string unbroadened = refinement;
  const std::string profile = " Pseudo-Voigt   0.01 -0.005 0.005";
  unbroadened.replace(unbroadened.find(profile), profile.size(), " Pseudo-Voigt   0 0 0");
  std::ofstream("fit.flts") << unbroadened;
  EXPECT_EQ(run_faults({"fit.flts"}), 1);
  const std::string screen = contents("screen.txt");
  EXPECT_NE(screen.find("   pseudo-Voigt parameters are zero in PV()"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => The refinement is stopped: the pattern cannot be calculated at the parameters of one "
                        "of its steps; no result is written"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Final value of Chi2"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => FAULTS was terminated abnormally!"), std::string::npos) << screen;
  EXPECT_FALSE(std::filesystem::exists("fit.prf"));
  EXPECT_FALSE(std::filesystem::exists("fit_new.flts"));
}

// A G(r) file whose header holds tables of its own, each under its own "#L" line, before the column
// line "#L r(A)  G(r)  d_r  d_Gr" is read by the shared pattern reader: its points give the range of
// the refinement, where the reader took the tables' rows for points and refused the file.
TEST_F(FaultsProgram, AGrFileWithTablesInItsHeaderIsRead) {
  std::filesystem::copy_file(FAULTS_GR_FILE, "history.gr");
  std::string input = refinement;
  const std::string data = " FILE truth.dat 1.0 0.0\n FFORMAT free\n", steps = " MAXFUN 9\n";
  input.replace(input.find(data), data.size(), " FILE history.gr 1.0 0.0\n FFORMAT xysigma\n");
  input.replace(input.find(steps), steps.size(), " MAXFUN 1\n");
  std::ofstream("fit.flts") << input;
  EXPECT_EQ(run_faults({"fit.flts"}), 0);
  const std::string screen = contents("screen.txt");
  ASSERT_NE(screen.find(" => Reading Pattern file=history.gr"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("cannot be used"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Start LMA refinement"), std::string::npos) << screen;
}

// A folder in place of the input is said to be one, not a file of nothing.
TEST_F(FaultsProgram, AFolderForTheInputIsNamedAsOne) {
  std::filesystem::create_directories("folder.flts");
  EXPECT_EQ(run_faults({"folder.flts"}), 1);
  EXPECT_NE(contents("screen.txt").find(" => ERROR in folder.flts: ERROR :  The file folder.flts is a directory"),
            std::string::npos)
      << contents("screen.txt");
}

// An input named without an extension gives the run's files its whole name
// beside it, where they were 1.out, 1.dat, ... in the working folder; an input
// that cannot be opened (no such file: zns for zns.flts, a folder, an empty
// file) fails and writes nothing, where it left a listing 1.out.
TEST_F(FaultsProgram, AnInputWithoutExtensionNamesTheRunsFilesAndOneNotFoundWritesNothing) {
  const std::filesystem::path top = std::filesystem::current_path();
  const std::string quarvel = top.string() + "/";
  for (const char* folder : {"plain", "v1.2", "work", "empty.flts"}) std::filesystem::create_directories(folder);
  std::ofstream("plain/noext") << simulation;
  std::ofstream("v1.2/noext") << simulation;
  std::ofstream("work/zns.flts") << simulation;
  std::ofstream("work/nothing.flts");
  std::filesystem::current_path("work");
  for (const std::string input : {"../plain/noext", "../v1.2/noext"}) {
    EXPECT_EQ(run_faults({input}, quarvel), 0) << input << "\n" << contents("screen.txt");
    const std::filesystem::path folder = std::filesystem::path(input).parent_path();
    for (const char* file : {"noext1.out", "noext1.dat", "noext1.tdw", "noext1_flts.cif", "noext1_flts.vesta"})
      EXPECT_TRUE(std::filesystem::exists(folder / file)) << input << ": " << file;
  }
  for (const std::string input : {"zns", "nothing.flts", "../empty.flts"}) {
    EXPECT_EQ(run_faults({input}, quarvel), 1) << input;
    const std::string screen = contents("screen.txt");
    EXPECT_NE(screen.find(" => ERROR in " + input + ": ERROR :  The file " + input), std::string::npos)
        << input << "\n" << screen;
    EXPECT_NE(screen.find(" => FAULTS was terminated abnormally!"), std::string::npos) << input << "\n" << screen;
  }
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"nothing.flts", "screen.txt", "zns.flts"}));
  std::filesystem::current_path(top);
  for (const char* listing : {"1.out", "empty1.out", "empty.flts1.out"}) EXPECT_FALSE(std::filesystem::exists(listing));
}

// An input file in a folder of any depth is read and named whole, and the
// run's files are written beside it, where the name was cut at 31 characters
// (the file was looked for at a part of its folder's name, and the error named
// it so) and a "." or "_new" in a folder's name ended the base of the run's
// files (v1.2/truth.flts gave v11.out beside v1.2).
TEST_F(FaultsProgram, AnInputInADeepFolderIsReadAndNamedWhole) {
  const std::filesystem::path deep =
      std::filesystem::current_path() / "v1.2_new" / std::string(80, 'd') / std::string(80, 'e');
  std::filesystem::create_directories(deep);
  std::ofstream(deep / "truth.flts") << simulation;
  ASSERT_EQ(run_faults({(deep / "truth.flts").string()}), 0) << contents("screen.txt");
  EXPECT_NE(contents("screen.txt").find(" => FAULTS ended normally...."), std::string::npos) << contents("screen.txt");
  for (const char* file : {"truth1.out", "truth1.dat", "truth1.tdw", "truth1_flts.cif"})
    EXPECT_TRUE(std::filesystem::exists(deep / file)) << file;
  std::string bad = simulation;
  const std::string cell = " Cell  3.1 3.1 5.2 120\n";
  bad.replace(bad.find(cell), cell.size(), " Cell  3.1 abc 5.2 120\n");
  std::ofstream(deep / "bad.flts") << bad;
  EXPECT_EQ(run_faults({(deep / "bad.flts").string()}), 1);
  EXPECT_NE(contents("screen.txt").find(" => ERROR in " + (deep / "bad.flts").string() +
                                        ", line 9: ERROR reading cell parameters"),
            std::string::npos)
      << contents("screen.txt");
}

// The intensity along a streak: the .dat file's first record names the file
// and then, apart from it, the rod; the second gives l0, the step and l1;
// then one value for each of the nint(|l1 - l0|/|dl| + 1) points. A step
// whose sign goes the other way is turned, with its message, and gives the
// points of the right sign, where the count kept the sign and wrote none; a
// zero step is a five-hundredth of the range, and the file gives the step taken.
TEST_F(FaultsProgram, StreakFileNamesItselfAndItsRod) {
  const struct {
    const char* streak;
    const char* range;
    std::size_t values;
    const char* message;  // the engine's repair of the step, or none
    const char* same_as;  // the streak whose values it gives, or none
  } cases[] = {
      {" STREAK 0 1 0 0 2 0.05\n", "  0    0.0500  2", 41, nullptr, nullptr},
      {" STREAK 0 1 0 2 0 -0.05\n", "  2   -0.0500  0", 41, nullptr, nullptr},
      {" STREAK 1 1 0 1 0 1.0\n", "  1   -1.0000  0", 2, " => l0 is greater than l1. -ve dl assumed", nullptr},
      {" STREAK 0 1 0 0 2 -0.05\n", "  0    0.0500  2", 41, " => l1 is greater than l0. +ve dl assumed",
       " STREAK 0 1 0 0 2 0.05\n"},
      {" STREAK 0 1 0 2 0 0.05\n", "  2   -0.0500  0", 41, " => l0 is greater than l1. -ve dl assumed",
       " STREAK 0 1 0 2 0 -0.05\n"},
      {" STREAK 0 1 0 0 2 0\n", "  0    0.0040  2", 501, " => Illegal zero value of dl entered", nullptr},
  };
  std::map<std::string, std::vector<float>> values_of;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.streak);
    std::string text = simulation;
    const std::string powder = " POWDER 20 45 0.05 SCALEF 1.0 BCKG_LEVEL 100\n";
    text.replace(text.find(powder), powder.size(), c.streak);
    std::filesystem::remove("streak1.dat");
    std::ofstream("streak.flts") << text << " REPLACE_FILES\n";
    ASSERT_EQ(run_faults({"streak.flts"}), 0) << contents("screen.txt");
    std::istringstream in(contents("streak.dat"));
    std::string name, range;
    std::getline(in, name);
    std::getline(in, range);
    EXPECT_EQ(name, " !streak.dat h =            1 k =            0");
    EXPECT_EQ(range, c.range);
    std::vector<float>& values = values_of[c.streak];
    for (float v = 0.0f; in >> v;) values.push_back(v);
    EXPECT_EQ(values.size(), c.values);
    const std::string screen = contents("screen.txt");
    if (c.message) {
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    }
    EXPECT_EQ(screen.find("assumed") != std::string::npos, c.message != nullptr) << screen;
    if (c.same_as) {
      EXPECT_EQ(values, values_of.at(c.same_as));
    }
  }
}

}  // namespace
