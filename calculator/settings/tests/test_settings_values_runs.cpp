// The values of the settings file through the program: a value that does not
// read is said with its file, line and key, and the lines after it are taken;
// a choice that a key and a keyword both give (the wavelength, the Cartesian
// frame, the reflection statistics, the updating after a transformation) is
// one, either way giving one result; the device temperature is written in
// the CIF results as a CIF number; every value of the listing is written
// whole; and the debug mode is said activated only with its file open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;
using tabulon_runs::empty_folder;
using tabulon_runs::lines_holding;
using tabulon_runs::run_tabulon;

using Outcome = tabulon_runs::Job_Run;
// The run on the keyword file with the settings given.
Outcome run_with(const std::string& settings, const std::string& job, const std::vector<std::string>& files = {}) {
  return tabulon_runs::run_job(job, settings, files);
}

const std::string pbso4 =
    "CELL 8.46685 5.38953 6.94872 90 90 90\nSPGR P n m a\n"
    "ATOM Pb Pb 0.18738 0.25000 0.16728 1.510\nATOM S S 0.06480 0.25000 0.68241 0.459\n"
    "ATOM O1 O -0.09249 0.25000 0.59558 2.116\nATOM O2 O 0.19404 0.25000 0.54368 1.617\n"
    "ATOM O3 O 0.08081 0.02706 0.80929 1.432\n";

// The reflections of PbSO4 of the reduction program's fixtures.
const std::string pbso4_reflections = (fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() /
                                       "tools" / "corrinta" / "tests" / "data" / "pbso4_all.hkl")
                                          .string();

// Each value that does not read is said, naming the file, the line and the
// key, and is not taken; the line after it in its section is taken, where the
// section ended at the bad value and lost it without a word.
TEST(SettingsValuesRuns, ValueThatDoesNotReadIsSaidAndTheLinesAfterItTaken) {
  suite_testing::in_scratch_dir here;
  const std::string settings =
      "[DEVICE]\nlab = L1\nwave = abc\ndiffracto = APEX\n\n"            // 1-5
      "[PARAMETERS]\ni_sig = 2.5\nthreshold = abc\nd_max_a = 2.7\n\n"   // 6-10
      "[ARRAYS DIMENSIONS]\nhkl_reflections = xyz\n\n"                  // 11-13
      "[CREATE INS]\ntemperature = hot\nu_threshold = 0.3\n\n"          // 14-17
      "[OPTIONS]\nlock_wave_value = abc\ninclude_res_file = maybe\n"    // 18-20
      "pdp_wave = zz\nexpert_mode = 1\n\n"                              // 21-23
      "[PATTERN SIMULATION]\nx_profile_u = abc\nx_profile_v = 0.5\n\n"  // 24-27
      "[USER TRANSFORMATION MATRICES]\nmat_1 = 1 2 3 ! short\n";        // 28-29
  const Outcome r = run_with(settings, "SETTING\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  for (const char* said :
       {"  > tabulon.ini, line 3: the value \"abc\" of \"wave\" is no number: the line is not used\n",
        "  > tabulon.ini, line 8: the value \"abc\" of \"threshold\" is no number: the line is not used\n",
        "  > tabulon.ini, line 12: the value \"xyz\" of \"hkl_reflections\" is no number: the line is not used\n",
        "  > tabulon.ini, line 15: the value \"hot\" of \"temperature\" is no temperature",
        "  > tabulon.ini, line 19: the value \"abc\" of \"lock_wave_value\" is no number: the line is not used\n",
        "  > tabulon.ini, line 20: the value \"maybe\" of \"include_res_file\" is neither a yes (1, Y) nor a no (0, N) "
        "answer: the line is not used\n",
        "  > tabulon.ini, line 21: the value \"zz\" of \"pdp_wave\" is no number: the line is not used\n",
        "  > tabulon.ini, line 25: the value \"abc\" of \"x_profile_u\" is no number: the line is not used\n",
        "  > tabulon.ini, line 29: \"mat_1\" gives 3 numbers where a matrix has 9: the matrix is not used\n"})
    EXPECT_NE(r.screen.find(said), std::string::npos) << said << "\n" << r.screen;
  // The values not read keep their start values; the lines after them are taken.
  for (const char* listed :
       {"   > wave_A         = ?\n", "   > threshold      =  0.03 ", "   > d_max_A        =  2.70 ",
        "   > hkl_reflections =   500000\n", "   > Temperature       =  -999.00 ", "   > U_threshold       =     0.30 ",
        "   > LOCK_wave_value            =  0.02 ", "   > expert_mode                = 1 ",
        "   > pdp_wave                   =    1.54060 ", "   > X_profile_U            =    0.00550 ",
        "   > X_profile_V            =    0.50000\n"})
    EXPECT_NE(r.screen.find(listed), std::string::npos) << listed << "\n" << r.screen;
  EXPECT_EQ(r.screen.find("[USER TRANSFORMATION MATRICES]"), std::string::npos) << r.screen;
}

// The wavelength is one choice, given by the settings' [DEVICE] wave, by WAVE
// or by the wavelength of a CELL line: each is locked to the Mo Kalpha1 line
// within the lock of the settings (whose [OPTIONS] come after [DEVICE] in the
// file), and the reflections generated are the same, where the settings'
// 0.71073 was used as given and the keyword's locked to 0.70932.
TEST(SettingsValuesRuns, WavelengthOfTheSettingsIsTheKeywordsWavelength) {
  suite_testing::in_scratch_dir here;
  const std::string generate = "SPGR P n m a\nGEN_HKL 2THETA_MIN=0 2THETA_MAX=12 OUT\n";
  const auto generated = [&](const std::string& settings, const std::string& lines) {
    const Outcome r = run_with(settings, lines + generate);
    EXPECT_EQ(r.status, 0) << r.screen;
    return lines_holding(r.screen, {"hkl list generation (l=", "Nb of reflections in the"}) +
           r.screen.substr(r.screen.find("Nb of reflections in the"));
  };
  const std::string cell = "CELL 8.46685 5.38953 6.94872 90 90 90\n";
  const std::string keyword = generated("", "WAVE 0.71073\n" + cell);
  EXPECT_NE(keyword.find("hkl list generation (l= 0.70932 A)"), std::string::npos) << keyword;
  EXPECT_EQ(generated("[DEVICE]\nwave = 0.71073\n", cell), keyword);
  EXPECT_EQ(generated("", "CELL 0.71073 8.46685 5.38953 6.94872 90 90 90\n"), keyword);
  // A lock narrower than the difference leaves the value given, either way.
  const std::string narrow = "[DEVICE]\nwave = 0.71073\n[OPTIONS]\nlock_wave_value = 0.0005\n";
  const std::string unlocked = generated(narrow, cell);
  EXPECT_NE(unlocked.find("hkl list generation (l= 0.71073 A)"), std::string::npos) << unlocked;
  EXPECT_EQ(generated("[OPTIONS]\nlock_wave_value = 0.0005\n", "WAVE 0.71073\n" + cell), unlocked);
  // The lock of the settings' wavelength is said as the keyword's is.
  EXPECT_NE(run_with("[DEVICE]\nwave = 0.71073\n", "").screen.find(
                "  > tabulon.ini, line 2: The wavelength 0.71073 A lies within LOCK_wave_value = 0.020 A of the Mo "
                "Kalpha1 line: the thetas use 0.70932 A\n"),
            std::string::npos);
}

// A key that the listing shows moves what its keyword moves: the Cartesian
// frame of cartesian_frame_type = C is CART_C's, hkl_statistics = 0 is
// NO_STAT's and update_parameters = 0 is NO_UPDATE's, where the first two
// were listed and not used. Each pair gives one result, other than the
// default's.
TEST(SettingsValuesRuns, EveryListedKeyMovesWhatItsKeywordMoves) {
  suite_testing::in_scratch_dir here;
  const std::string monoclinic = "CELL 5 6 7 90 110 90\nSPGR P 1 21/c 1\nATOM C1 C 0.1 0.2 0.3\n";
  const std::string reflections = "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.71073\n";
  struct Pair {
    const char* what;
    std::string settings, by_setting, by_keyword, plain;
    std::vector<std::string> parts;  // the lines of the result compared
  };
  const std::vector<Pair> pairs = {
      {"Cartesian frame", "[OPTIONS]\ncartesian_frame_type = c\n", monoclinic + "ATOM_LIST CART\n",
       monoclinic + "ATOM_LIST CART_C\n", monoclinic + "ATOM_LIST CART\n", {"Cartesian frame type :", "   C1  "}},
      {"statistics", "[OPTIONS]\nhkl_statistics = 0\n", reflections + "FILE pbso4_all.hkl\n",
       reflections + "FILE pbso4_all.hkl NO_STAT\n", reflections + "FILE pbso4_all.hkl\n",
       {"Statistics on", "reflections"}},
      {"updating", "[OPTIONS]\nupdate_parameters = 0\n", pbso4 + "MATR 0 1 0 1 0 0 0 0 -1\nWRITE_SG\nATOM_LIST\n",
       pbso4 + "MATR 0 1 0 1 0 0 0 0 -1 NO_UPDATE\nWRITE_SG\nATOM_LIST\n",
       pbso4 + "MATR 0 1 0 1 0 0 0 0 -1\nWRITE_SG\nATOM_LIST\n", {"Hermann-Mauguin symbol", "   PB  ", "   O3  "}},
  };
  for (const Pair& p : pairs) {
    const auto result = [&](const std::string& settings, const std::string& job) {
      const Outcome r = run_with(settings, job, {pbso4_reflections});
      EXPECT_EQ(r.status, 0) << p.what << "\n" << r.screen;
      return lines_holding(r.screen, p.parts);
    };
    const std::string by_setting = result(p.settings, p.by_setting);
    EXPECT_FALSE(by_setting.empty()) << p.what;
    EXPECT_EQ(by_setting, result("", p.by_keyword)) << p.what;
    EXPECT_NE(by_setting, result("", p.plain)) << p.what;
  }
}

// The device temperature of the settings, a text of the file in quotes as
// "100 K" or bare as 293(2)K, is written in the CIF results as the number in
// kelvin that the CIF item takes, where "100 K" made a line no CIF reader
// reads; a text that is no temperature is said and not taken.
TEST(SettingsValuesRuns, DeviceTemperatureIsACifNumber) {
  suite_testing::in_scratch_dir here;
  const std::string job = "ACTA\nCELL 5 6 7 90 90 90\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3\n";
  const struct {
    const char* given;
    const char* written;
  } cases[] = {{"\"100 K\"", "100"}, {"293(2)K", "293(2)"}, {"150", "150"}, {"hot", "?"}};
  for (const auto& c : cases) {
    const Outcome r = run_with(std::string("[DEVICE]\ntemperature = ") + c.given + "\n", job);
    EXPECT_EQ(r.status, 0) << c.given << "\n" << r.screen;
    const std::string cif = read_file("tabulon.cif");
    EXPECT_NE(cif.find(std::string("\n_cell_measurement_temperature") + std::string(11, ' ') + c.written + "\n"),
              std::string::npos)
        << c.given << "\n" << cif;
    EXPECT_EQ(r.screen.find("is no temperature in kelvin") != std::string::npos, std::string(c.written) == "?")
        << c.given << "\n" << r.screen;
    if (!suite_testing::have_python_module("gemmi")) continue;
    EXPECT_EQ(suite_testing::python_check("import gemmi, sys\n"
                                          "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                                          "t = b.find_value('_cell_measurement_temperature')\n"
                                          "assert t == '" + std::string(c.written) + "', t\n",
                                          "tabulon.cif"),
              "")
        << c.given;
  }
}

// Every value of the settings listing is written whole: U_threshold of its
// start value (-999) and of a value of the file, where the start value was
// written as asterisks.
TEST(SettingsValuesRuns, ListingWritesEveryValueWhole) {
  suite_testing::in_scratch_dir here;
  for (const auto& [settings, line] : {std::pair<std::string, std::string>{"[DEVICE]\nlab = L1\n", "   > U_threshold       =  -999.00   !"},
                                       {"[CREATE INS]\nu_threshold = 0.05\n", "   > U_threshold       =     0.05   !"}}) {
    const Outcome r = run_with(settings, "SETTING\n");
    EXPECT_NE(r.screen.find(line), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("=****"), std::string::npos) << r.screen;
  }
}

// A line of the settings file indented as the guide's example indents its
// lines is read as it is in the first column: a section header, a web
// address, a user matrix or a shortcut, and a note within a section, which
// leaves the section going on; where an indented [DEVICE], [WEB ADDRESS],
// [ARRAYS DIMENSIONS] or [CREATE INS] header was no header, an indented web
// name, matrix key or shortcut name named none, and an indented note ended
// its section, all without a word.
TEST(SettingsValuesRuns, IndentedLinesReadAsInTheFirstColumn) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* settings;  // indented
    const char* job;
    std::vector<std::string> listed;
  } cases[] = {
      {"    [DEVICE]\n    lab = L2\n    ! a note\n    radiation = X_Cu\n", "SETTING\n",
       {"   > lab            = L2\n", "   > radiation      = X_Cu\n"}},
      {"  [WEB ADDRESS]\n  qvs = http://a/\n  ! a note\n  sarv = http://b/\n", "SETTING\n",
       {"   > QVS        = http://a/\n", "   > SARV       = http://b/\n"}},
      {"  [ARRAYS DIMENSIONS]\n  hkl_reflections = 1000\n", "SETTING\n", {"   > hkl_reflections =     1000\n"}},
      {"  [CREATE INS]\n  temperature = 20\n    ! a note\n  u_threshold = 0.05\n", "SETTING\n",
       {"   > Temperature       =    20.00   !", "   > U_threshold       =     0.05   !"}},
      {"  [USER TRANSFORMATION MATRICES]\n  mat_1 = 0 1 0 1 0 0 0 0 -1 ! swap a and b\n", "SETTING\n",
       {"   > MAT_1                      =   0. 1. 0.   1. 0. 0.   0. 0. -1.   !  swap a and b\n"}},
      {"  [USER SHORTCUTS]\n  wc = WRITE_CELL\n", "CELL 5 6 7 90 90 90\nwc\n", {"    >> Input command: WRITE_CELL\n"}},
  };
  for (const auto& c : cases) {
    // The same lines in the first column give the same values.
    const std::string flush = std::regex_replace(c.settings, std::regex("(^|\n) +"), "$1");
    for (const std::string& settings : {std::string(c.settings), flush}) {
      const Outcome r = run_with(settings, c.job);
      EXPECT_EQ(r.status, 0) << settings << r.screen;
      for (const std::string& line : c.listed) EXPECT_NE(r.screen.find(line), std::string::npos) << settings << line << r.screen;
      EXPECT_EQ(r.screen.find("is not used"), std::string::npos) << settings << r.screen;
    }
  }
}

// A debug file that cannot be opened is said, and the debug mode is not said
// to be activated: it stays off, at every level.
TEST(SettingsValuesRuns, DebugModeSaidActivatedOnlyWithItsFile) {
  suite_testing::in_scratch_dir here;
  for (const char* level : {"&DEBUG", "&DEBUG_2", "&DEBUG_3"}) {
    empty_folder();
    fs::create_directory("tabulon_debug.txt");
    run_tabulon({}, std::string(level) + "\nCELL 5 6 7 90 90 90\nEXIT\n0\n");
    const std::string screen = read_file("screen.txt");
    EXPECT_NE(screen.find("!! Problem opening tabulon_debug.txt file !!"), std::string::npos) << level << screen;
    EXPECT_EQ(screen.find("activated."), std::string::npos) << level << screen;
  }
  empty_folder();
  run_tabulon({}, "&DEBUG\nEXIT\n0\n");
  EXPECT_NE(read_file("screen.txt").find(" > Debug mode activated."), std::string::npos) << read_file("screen.txt");
}

}  // namespace
