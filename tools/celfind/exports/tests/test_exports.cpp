// Exports of the indexing program: the refinement control file of a
// solution, the settings file and the cell files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "celfind_exports.h"
#include "celfind_shared.h"
#include "suite_testing.h"

namespace {

using namespace celfind_exports;

// Checks the export functions by filling the shared solution state, writing a file into a scratch
// place and comparing the text read back. The fixture supplies the cell, wavelengths and observed
// lines, and each control file test then resets the background flag, loads the background and
// writes. Because the state is global and outlives a test, each test sets the values it depends
// on. Files are read in binary mode, so the comparisons cover line ends and the single Latin-1
// byte exactly.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A cubic solution a = 5.431, conventional X-ray diffractometer, no
// background file, three observed lines at 20, 30 and 45 degrees.
void cubic_solution() {
  celfind_shared::job_settings_type& js = celfind_shared::job_settings;
  // Equal wavelengths steer the writer to the 0.79 value expected under Cthm.
  js.lambda1 = js.lambda2 = 1.540598f;
  js.lambda_ratio = 1.0f;
  js.INSTRM = 0;
  celfind_shared::observed_lines_type& ol = celfind_shared::observed_lines;
  ol.n_read = 3;
  const float positions[] = {20.0f, 30.0f, 45.0f}, intensities[] = {100.0f, 50.0f, 25.0f};
  // The second array matters as well: without a background file its values become the heights of
  // the background points.
  for (int i = 1; i <= 3; ++i) ol.obs_raw(i) = positions[i - 1], ol.obs_extra2(i) = intensities[i - 1];
  solution_cell = {5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f};
  solution_zero = 0.0f;
  solution_system = "Cubic";
  // The writer prints current_space_group and does not derive it from the system word, so it has
  // to be set here.
  system_to_space_group(solution_system, current_space_group);
}

// Compares the whole file for X-ray code 1, so a shift of a single blank in a field fails the
// test.
TEST(CelfindExports, ControlFileOfACubicSolution) {
  cubic_solution();
  background_given = false;
  background_count = 0;
  // No background file belongs to this root, so the three observed lines become the points and the
  // 3 under Nba.
  load_background_points(suite_testing::scratch_file("no_such_run"));
  const std::string path = suite_testing::scratch_file("x_1.pcr");
  write_solution_pcr(path, false, 1, "celfind");
  // The derived numbers here are the excluded limits: the range 20 to 45 has a margin of 2.5,
  // which gives 17.50 and 47.50.
  const std::string expected =
      "COMM WCELFIND04 solution (Automatic generated PCR file)\n"
      "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      "   0   5   1   3   2   0   1   1   0   0   1   0   0   0   0   0   0   0   1\n"
      "!\n"
      "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 Syo Prf Ins Rpa Sym Hkl Fou Sho Ana \n"
      "   0   0   1   0   1   0   0   0   0   3   0   0   0  -2   0   0   0\n"
      "! >>> WARNING: Please check CTHM value  <<<\n"
      "! lambda1 Lambda2    Ratio   Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz\n"
      " 1.540598 1.540598  1.0000 40.0000  7.0000  0.7900  0.0000 30.0000  0.0000\n"
      "!\n"
      "!NCY  Eps R_at R_an R_pr R_gl     Thmin      Step     Thmax       PSD    Sent0\n"
      "  10 0.30 1.00 1.00 1.00 1.00\n"
      "!\n"
      "! >>> WARNING: Select manually background points to improve the quality of the background <<<\n"
      "!  2Theta/TOF   Background\n"
      "       20.000      100.000\n"
      "       30.000       50.000\n"
      "       45.000       25.000\n"
      "!\n"
      "! >>> WARNING: Extend the angular range to the whole measured pattern <<<\n"
      "! Excluded regions (LowT  HighT)\n"
      "        0.00       17.50\n"
      "       47.50      180.00\n"
      "!\n"
      "   0          !Number of refined parameters\n"
      "!\n"
      "!  Zero   Code   Sycos    Code   Sysin    Code  Lambda     Code\n"
      "  0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n"
      "!\n"
      " phase 1:\n"
      "!\n"
      "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More\n"
      "   0   0   0 0.0 0.0 0.0   2   0   0   0   0        0.00   0   5   0\n"
      "! >>> WARNING: The following space group corresponds to the Lau\xEB group     <<<\n"
      "! >>> in the crystal system that has been found by CELFIND06. Please check  <<<\n"
      "! >>> carrefully possible extinctions and Bravais lattice to find the      <<<\n"
      "! >>> correct space group.                                                 <<<\n"
      "P m 3 m                                   <--Space group symbol\n"
      "!  Scale       Shape1      Bov     Str1     Str2     Str3    Strain-Model\n"
      " 0.10000E-03  0.25   0.0000   0.0000   0.0000   0.0000       0\n"
      "     0.00000    0.00     0.00     0.00     0.00     0.00\n"
      "!      U       V       W         X         Y     GauSiz   LorSiz Size-Model\n"
      "  0.0080 -0.0080  0.0090  0.0000  0.0000   0.00000   0.00000   0\n"
      "   0.00    0.00    0.00      0.00      0.00      0.00      0.00\n"
      "!     a          b         c        alpha      beta       gamma\n"
      "   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000\n"
      "       0.00       0.00       0.00       0.00       0.00       0.00\n"
      "!  Pref1  Pref2   Asy1    Asy2    Asy3     Asy4\n"
      " 1.00000 0.00000 0.00000 0.00000 0.00000 0.00000\n"
      "    0.00    0.00    0.00    0.00    0.00    0.00\n";
  EXPECT_EQ(contents(path), expected);
}

// Covers the other branches: points from a file, a neutron preset and a program name other than
// "celfind". Only fragments that differ from the X-ray case are checked.
TEST(CelfindExports, ControlFileOfANeutronInstrumentAndABackgroundFile) {
  cubic_solution();
  const std::string root = suite_testing::scratch_file("run");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(root + "_background.xy") << "# comment\n 10.0 55.0\n 90.0 45.0\n";
  background_given = false;
  load_background_points(root);
  // The comment line is not counted, which leaves the two points.
  EXPECT_EQ(background_count, 2);
  const std::string path = suite_testing::scratch_file("n_1.pcr");
  write_solution_pcr(path, true, 1, "other");
  const std::string text = contents(path);
  // Searching backwards from position 0 can match at the very start only, so this tests that the
  // file begins with the title.
  EXPECT_EQ(text.rfind("COMM TREOR solution (Automatic generated PCR file)\n", 0), 0u);
  // Reads as Job 1, Npr 0, one phase, two background points and two excluded regions.
  EXPECT_NE(text.find("   1   0   1   2   2   0   1   1   0   0   1   0   0   0   0   0   0   0   1\n"), std::string::npos);
  EXPECT_NE(text.find("  1.0000      0.00   0.0000"), std::string::npos);  // Scale and Shape1
  EXPECT_NE(text.find("  0.1130 -0.2080  0.2230"), std::string::npos);
  // With points given, the coefficient block must be left out.
  EXPECT_EQ(text.find("Background coefficients"), std::string::npos);
}

TEST(CelfindExports, SettingsFileIsWrittenAndReadBack) {
  // The settings name is relative, so this object has to live until the end of the test.
  suite_testing::in_scratch_dir here;
  create_PCR_input_file = true;
  create_CRY_input_file = true;
  create_expo_input_file = false;
  irf_file.clear();
  settings_file = "celfind04.ini";
  write_settings_file();
  // Disabled settings are written as "n", and the three structure entries appear as commented-out
  // examples.
  EXPECT_EQ(contents("celfind04.ini"),
            "! Setting file for CELFIND04 (Linux/Windows console)\n \n[QUARVEL]\ncreate_PCR_input_file=y\n \n"
            "[CRYSFIRE]\ncreate_CRY_input_file=y\n\n[EXPO]\ncreate_expo_input_file=n\n!space_group=P 21 21 21\n"
            "!structure=struct\n!cell_content=C4 H9 O6 N1\n");

  // Mixes an upper-case key, blanks around "=", the long answer "Yes" and a commented-out key, so
  // that one reading covers the tolerant parsing.
  std::ofstream("celfind04.ini") << "[QUARVEL]\n CREATE_PCR_INPUT_FILE = Yes\n! create_CRY_input_file=y\n"
                                    "[EXPO]\ncreate_expo_input_file=y\nspace_group=P 21 21 21\n";
  locate_settings_file();
  EXPECT_TRUE(create_PCR_input_file);
  EXPECT_TRUE(pcr_setting_given);
  // The flag was set to true above, so false shows that reading resets it and that the
  // commented-out line does not count.
  EXPECT_FALSE(create_CRY_input_file);
  EXPECT_TRUE(create_expo_input_file);
  // The value comes back in lower case.
  EXPECT_EQ(space_group, "p 21 21 21");
  // The new file gives neither structure nor cell_content, yet both are expected to hold values;
  // the content has its elements and numbers spaced apart.
  EXPECT_EQ(structure, "struct");
  EXPECT_EQ(cell_content, "C 4 H 9 O 6 N 1");

  // A key without "=" counts as given but does not switch the option on, although the previous
  // reading had left it true.
  std::ofstream("celfind04.ini") << "create_PCR_input_file\n";
  locate_settings_file();
  EXPECT_FALSE(create_PCR_input_file);
  EXPECT_TRUE(pcr_setting_given);
}

// Checks that the table symbol "P 2/m" is written without its blank, below the title and the
// system code and above the cell.
TEST(CelfindExports, CellFileOfAMonoclinicSolution) {
  solution_cell = {7.0f, 5.5f, 9.0f, 90.0f, 105.0f, 90.0f};
  solution_system = "Monocl.";
  system_to_space_group(solution_system, current_space_group);
  const std::string path = suite_testing::scratch_file("MY_12.cry");
  write_cry_file(path, 12);
  EXPECT_EQ(contents(path),
            "Celfind04 solution: 12 (Automatic generated CRY file)\nMONO\nP2/m\n"
            "    7.0000    5.5000    9.0000   90.0000  105.0000   90.0000\n");
  // An unknown word must leave the caller's string untouched.
  std::string symbol = "kept";
  system_to_space_group("monoclinic", symbol);
  EXPECT_EQ(symbol, "kept");
}

}  // namespace
