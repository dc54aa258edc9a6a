// The reflection-file commands run through the program: the capacity the
// settings file gives, the layout of the theta table and of the space-group
// rows, the sinTheta/lambda of an .fcf file from its own cell, a line
// that cannot be read named by the file, line and field, a refused
// comparison of two files that runs nothing or stops at an unreadable line,
// a file compared with itself, the reflection files that a value does not
// fit, a sorted .int file read back by tabulon and qvrun, a sorted .raw file
// with its direction cosines, the count of reflections SORT OUT_n lists, the
// merged file of MERGE, read back by tabulon, and the search criteria of the
// settings or of the arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

std::string reflections(int n) {
  std::ostringstream text;
  for (int i = 1; i <= n; ++i) text << "   " << i % 10 << "   1   2  100.00    1.00\n";
  return text.str();
}

// The capacity of the reflection arrays is the settings file's value when it
// is below 500000; a file with more reflections stops the run.
TEST(ReflectionRuns, CapacityOfTheSettingsFile) {
  const struct {
    const char* capacity;
    int n;
    bool read;
  } cases[] = {{"3", 5, false}, {"0", 1, false}, {"5", 5, true}, {"600000", 5, true}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("tabulon.ini") << "[ARRAYS DIMENSIONS]\nhkl_reflections = " << c.capacity << "\n";
    std::ofstream("r.hkl") << reflections(c.n);
    std::ofstream("r.cfl") << "FILE r.hkl NO_STAT\n";
    EXPECT_EQ(run_tabulon({"r.cfl"}) == 0, c.read) << c.capacity;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(screen.find("  >> Number of reflections larger than arrays dimensions.") == std::string::npos, c.read)
        << c.capacity << "\n" << screen;
    if (c.read) {
      EXPECT_NE(screen.find("  >> Total number of reflections:                 " + std::to_string(c.n)), std::string::npos)
          << c.capacity;
    }
  }
}

// The last theta shell has no upper bound, and its numbers stand in the
// columns of the others.
TEST(ReflectionRuns, LastThetaShellInTheColumnsOfTheOthers) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  // In a 2 A cube at 1.5406 A: theta 22.6, 41.8, 70.6 and (no angle) 90 degrees.
  std::ofstream("e.hkl") << "   1   0   0  100.00    1.00\n   1   1   1   90.00    1.00\n"
                            "   2   1   1   50.00    1.00\n   2   2   0    0.00    1.00\n   0   0   0    0.00    0.00\n";
  std::ofstream("e.cfl") << "CELL 2 2 2 90 90 90\nWAVE 1.5406\nFILE e.hkl\n";
  ASSERT_EQ(run_tabulon({"e.cfl"}), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  const std::string table = screen.substr(screen.find("---- Number of reflections in theta ranges:"));
  for (const char* row : {"          20.00 -- 25.00          1              100.00        100.00        100.00\n",
                          "          40.00 -- 45.00          1               90.00         90.00         90.00\n",
                          "          60.00 --                2               25.00          0.00         50.00\n"})
    EXPECT_NE(table.find(row), std::string::npos) << row << table.substr(0, 800);
}

// A reflection line that cannot be read stops the run, naming the file, the
// reflection, the field and the line.
TEST(ReflectionRuns, UnreadableLineNamesFileLineAndField) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("bad.hkl") << "   1   0   0  100.00    1.00\n   1   1   1   abcde    1.00\n";
  std::ofstream("b.cfl") << "CELL 2 2 2 90 90 90\nFILE bad.hkl\n";
  EXPECT_NE(run_tabulon({"b.cfl"}), 0);
  EXPECT_NE(suite_testing::read_file("screen.txt")
                .find("  >> Reflection       2 of bad.hkl cannot be read: Bad real number in field F8.2 at column 13: "
                      "'   abcde' (line 2)"),
            std::string::npos)
      << suite_testing::read_file("screen.txt");
}

// The lines of the SHELL listing hold every value with a blank before it: a
// value that fills its column after another, or passes it, takes a column
// more, where they ran together or came out as asterisks; the others keep
// their columns.
TEST(ReflectionRuns, ShellListingKeepsWideValuesApart) {
  const struct {
    const char* request;
    std::vector<std::string> lines;
  } cases[] = {
      {"SHELL isig 5 1e9 OUT\n",
       {"    Experimental (I/sig) shell:               2.37 18000.00\n",
        "    >> Expected I/sig cut-off min. and max. values:    5.00000 1000000000.00000\n",
        "      1   0   0    2.37    1.00    2.37\n"}},
      {"SHELL int 0 3 OUT\n",
       {"    Experimental Intensities shell:            2.37 18000.00\n",
        "    >>  Expected Intensity cut-off min. and max. values:    0.00000   3.00000\n",
        "      0   1   0 18000.00    1.00\n", "    -10 -100   2 9000.00    1.00\n"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("r.hkl") << "   1   0   0    2.37    1.00\n   0   1   018000.00    1.00\n -10-100   2 9000.00    1.00\n";
    std::ofstream("r.cfl") << "CELL 5 6 7 90 90 90\nFILE r.hkl NO_STAT\n" << c.request;
    ASSERT_EQ(run_tabulon({"r.cfl"}), 0) << c.request;
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::string listing = screen.substr(screen.find(">> Input command: SHELL"));
    for (const std::string& l : c.lines) EXPECT_NE(listing.find(l), std::string::npos) << l << listing;
    EXPECT_EQ(listing.find('*'), std::string::npos) << listing;
  }
}

// PLOT_STL takes the cell of the .fcf file for sinTheta/lambda, whatever cell
// was typed before; a file without a cell keeps the cell in use.
TEST(ReflectionRuns, FcfPlotAgainstSinThetaTakesTheCellOfTheFile) {
  const std::string loop = "loop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
                           " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_observed_status\n"
                           " 1 0 0 105.32 101.20 2.10 o\n 0 1 0 50.00 48.00 1.00 o\n";
  const struct {
    const char* what;
    std::string file;
    const char* typed_cell;
    const char* x_of_100;
  } cases[] = {
      {"cell of the file", "data_run\n_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n_cell_angle_alpha 90\n"
                           "_cell_angle_beta 90\n_cell_angle_gamma 90\n" + loop,
       "", "  0.100000 "},
      {"cell of the file over a typed one", "data_run\n_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n"
                                            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n" + loop,
       "CELL 10 10 10\n", "  0.100000 "},
      {"no cell in the file", "data_run\n" + loop, "CELL 10 10 10\n", "  0.050000 "},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("run.fcf") << c.file;
    EXPECT_EQ(run_tabulon({}, std::string(c.typed_cell) + "FCF_FILE run PLOT_STL\nexit\n0\n"), 0) << c.what;
    const std::string plot = suite_testing::read_file("run_FCF_stl.pgf");
    EXPECT_NE(plot.find(std::string(c.x_of_100) + "        4.12000     (   1   0   0)"), std::string::npos) << c.what << "\n" << plot;
    EXPECT_EQ(plot.find("NaN"), std::string::npos) << c.what;
  }
}

// The rows of the space-group check: the Hermann-Mauguin symbol in its 12
// columns after 19 blanks, the Hall symbol in 15 after 10.
TEST(ReflectionRuns, SpaceGroupRowsInTheirColumns) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  fs::copy_file(fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() / "tools" / "corrinta" /
                    "tests" / "data" / "pbso4_all.hkl",
                "pbso4_all.hkl");
  std::ofstream("s.cfl") << "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.71073\nFILE pbso4_all.hkl NO_STAT\nSEARCH_SPGR ORTHO GET\n";
  ASSERT_EQ(run_tabulon({"s.cfl"}), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("\n    1.    62" + std::string(19, ' ') + "P n m a     " + std::string(10, ' ') + "-P 2ac 2n      " +
                        "     132     Y\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("   => MOST PROBABLE SPACE GROUP: P n m a"), std::string::npos);
}

// The space-group check lists every setting that the data fit, each with
// the absences it confirms: of the lead sulfate data, the 21 orthorhombic
// settings that cctbx finds with no observed reflection among their absences
// (F2 > 3 sigma and above 0.03 of the largest), with cctbx's counts, where
// it listed one setting per group number (P 21 21 2 but not P 21 2 21 nor
// P 2 21 21). Of a group of lattice I and no lattice word, the search keeps
// to the centred groups, of which none fits: it says so, where it counted
// the primitive groups that it then did not show and listed an empty table.
TEST(ReflectionRuns, SpaceGroupCheckListsEverySettingThatFits) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  fs::copy_file(fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() / "tools" / "corrinta" /
                    "tests" / "data" / "pbso4_all.hkl",
                "pbso4_all.hkl");
  // cctbx's settings (Hall symbols) and absence counts.
  const std::map<std::string, int> fitting = {
      {"-P 2ac 2n", 132}, {"P -2ac -2n", 132}, {"-P 2a 2a", 76},   {"P -2a -2a", 76},  {"P -2a 2a", 76},
      {"-P 2c 2bc", 56},  {"P 2bc 2 -1bc", 56}, {"P 2bc -2bc", 56}, {"P -2 -2bc", 56},  {"P 2ac 2ab", 20},
      {"P 2 2ab", 14},    {"P 2ac 2ac", 14},   {"P 2bc 2", 12},    {"P 2a 2a", 8},     {"P 2 2b", 6},
      {"P 2c 2", 6},      {"-P 2 2", 0},       {"P 2 -2", 0},      {"P -2 -2", 0},     {"P -2 2", 0},
      {"P 2 2", 0}};
  const std::string cell = "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.71073\n";
  std::ofstream("s.cfl") << cell << "FILE pbso4_all.hkl NO_STAT\nSEARCH_SPGR ORTHO\n";
  ASSERT_EQ(run_tabulon({"s.cfl"}), 0);
  std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find(" => LIST OF POSSIBLE SPACE GROUPS, a total of  21 groups are possible\n"), std::string::npos) << screen;
  std::map<std::string, int> listed;
  std::istringstream rows(screen.substr(screen.find("LIST OF POSSIBLE")));
  // A row: its number and a point, the group's number, its Hermann-Mauguin
  // symbol, its Hall symbol from the 48th column after the point, the
  // absences and the centric mark.
  for (std::string row; std::getline(rows, row);) {
    const std::size_t point = row.find(". ");
    if (point == std::string::npos || point < 2 || !std::isdigit(static_cast<unsigned char>(row[point - 1]))) continue;
    std::istringstream tail(row.substr(point + 48));
    std::vector<std::string> words;
    for (std::string w; tail >> w;) words.push_back(w);
    ASSERT_GE(words.size(), 3u) << row;
    std::string hall;
    for (std::size_t i = 0; i + 2 < words.size(); ++i) hall += (i ? " " : "") + words[i];
    listed[hall] = std::stoi(words[words.size() - 2]);
  }
  EXPECT_EQ(listed, fitting) << screen;
  // The row of the best group, in every way it is named.
  EXPECT_NE(screen.find("    1.    62                   P n m a               -P 2ac 2n           132     Y\n"),
            std::string::npos);

  std::ofstream("s.cfl") << cell << "SPGR I m m m\nFILE pbso4_all.hkl NO_STAT\nSEARCH_SPGR ORTHO\n";
  ASSERT_EQ(run_tabulon({"s.cfl"}), 0);
  screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("    Search restriction          : only centered space groups\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => NO POSSIBLE SPACE GROUPS ! Strange !!"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("LIST OF POSSIBLE SPACE GROUPS"), std::string::npos) << screen;
}

// A selection of no reflection of the lead sulfate data, with WRITE, writes
// its file empty and says so, as it says every file it writes, run line by
// line or read whole: no absence in P 1, no negative intensity, no reflection
// of rule 1, whose other file, SUPPRESS's, holds them all; where each left its
// file without a word.
TEST(ReflectionRuns, ASelectionOfNoReflectionSaysItsFile) {
  const struct {
    const char* request;
    std::vector<std::pair<std::string, int>> files;  // name and lines
  } cases[] = {
      {"ABSENT_HKL WRITE", {{"pbso4_all_ABSENT.hkl", 0}}},
      {"HKL_NEG WRITE", {{"pbso4_all_NEG.hkl", 0}}},
      {"FIND_HKL_LIST 1 WRITE SUPPRESS", {{"pbso4_all_exti_1.hkl", 0}, {"pbso4_all_suppress_exti_1.hkl", 1314}}},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases)
    for (const char* job : {"s.cfl", "s.txt"}) {
      empty_folder();
      fs::copy_file(fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() / "tools" /
                        "corrinta" / "tests" / "data" / "pbso4_all.hkl",
                    "pbso4_all.hkl");
      std::ofstream(job) << "CELL 8.48 5.398 6.958 90 90 90\nSPGR P 1\nFILE pbso4_all.hkl NO_STAT\n" << c.request << "\n";
      EXPECT_EQ(run_tabulon({job}), 0) << c.request << " " << job;
      const std::string screen = suite_testing::read_file("screen.txt");
      for (const auto& [name, lines] : c.files) {
        ASSERT_TRUE(fs::exists(name)) << c.request << " " << job << ": " << name;
        const std::string text = suite_testing::read_file(name);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines) << c.request << " " << job << ": " << name;
        EXPECT_NE(screen.find("  > The " + name + " file has been created.\n"), std::string::npos)
            << c.request << " " << job << "\n" << screen;
      }
    }
}

// The I/sigma factor and the intensity threshold of the searches are one
// choice, given by the settings' [PARAMETERS] i_sig and threshold or by the
// arguments of SEARCH_EXTI and SEARCH_SPGR: either way the searches use it,
// where the settings' values were listed and the searches took 3 and 0.03.
TEST(ReflectionRuns, SearchCriteriaOfTheSettingsOrTheArguments) {
  const fs::path reflections = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() /
                               "tools" / "corrinta" / "tests" / "data" / "pbso4_all.hkl";
  const std::string job = "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.71073\nFILE pbso4_all.hkl NO_STAT\n";
  const auto criteria = [&](const std::string& settings, const std::string& searches) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    fs::copy_file(reflections, "pbso4_all.hkl");
    if (!settings.empty()) std::ofstream("tabulon.ini") << "[PARAMETERS]\n" << settings;
    std::ofstream("s.cfl") << job << searches;
    EXPECT_EQ(run_tabulon({"s.cfl"}), 0) << settings << searches;
    return tabulon_runs::lines_holding(suite_testing::read_file("screen.txt"),
                                       {"criteria for I/sig", "good reflections", "(for observed)", "MOST PROBABLE"});
  };
  const std::string given = criteria("", "SEARCH_EXTI 2\nSEARCH_SPGR ORTHO 2 0.05\n");
  for (const char* line : {"         . criteria for I/sig  :            2.\n", "  (F2/sig >  2.0)\n", "  ( 0.05*MAX(F2))\n"})
    EXPECT_NE(given.find(line), std::string::npos) << line << given;
  EXPECT_EQ(criteria("i_sig = 2\nthreshold = 0.05\n", "SEARCH_EXTI\nSEARCH_SPGR ORTHO\n"), given);
  // The arguments take the place of the settings' values.
  EXPECT_EQ(criteria("i_sig = 4\nthreshold = 0.01\n", "SEARCH_EXTI 2\nSEARCH_SPGR ORTHO 2 0.05\n"), given);
  EXPECT_NE(criteria("", "SEARCH_EXTI\nSEARCH_SPGR ORTHO\n"), given);
}

// Each search runs with the I/sigma of its own line, in a .cfl run line by
// line and in the same lines read whole, in either order: read whole, the
// last line's number was every search's (SEARCH_EXTI 2 before HKL_POS 3 ran
// at 3, FIND_HKL_LIST I 5 before HKL_POS 2 listed at 2). Lines without a
// number take the one held, the settings' i_sig. The counts are those of
// F2 > n sigma(F2) on the file (numpy: 1102 at 2, 1077 at 3, 1065 at 4), as
// the listing prints "F2/sig > n", where HKL_POS 2 counted the reflection at
// exactly 2 sigma.
TEST(ReflectionRuns, EachSearchRunsWithTheIsigmaOfItsOwnLine) {
  const fs::path reflections = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path() /
                               "tools" / "corrinta" / "tests" / "data" / "pbso4_all.hkl";
  const std::vector<std::string> listed = {"criteria for I/sig", "positive intensity reflections:", "F2/sig >",
                                           "number of reflections:"};
  const struct {
    std::string first, second, settings;
    std::vector<std::string> lines;  // each line the listing holds
  } cases[] = {
      {"SEARCH_EXTI 2 0.02", "HKL_POS 3", "",
       {"       . criteria for I/sig  :            2.\n", "   . Number of positive intensity reflections:     1077\n",
        "     Criteria: F2/sig >   3.\n"}},
      {"SEARCH_EXTI 2 0.05", "SEARCH_SPGR ORTHO 4 0.01", "",
       {"       . criteria for I/sig  :            2.\n", " => Number of good reflections  :  1065  (F2/sig >  4.0)\n"}},
      {"FIND_HKL_LIST I 5", "HKL_POS 2", "",
       {"               . F2/sig >   5.\n", "   . Number of positive intensity reflections:     1102\n",
        "     Criteria: F2/sig >   2.\n"}},
      {"HKL_POS", "SEARCH_EXTI", "[PARAMETERS]\ni_sig = 4\n",
       {"   . Number of positive intensity reflections:     1065\n", "     Criteria: F2/sig >   4.\n",
        "       . criteria for I/sig  :            4.\n"}},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    std::set<std::string> first_run;
    for (const char* job : {"s.cfl", "s.txt"})
      for (const bool swapped : {false, true}) {
        empty_folder();
        fs::copy_file(reflections, "pbso4_all.hkl");
        if (!c.settings.empty()) std::ofstream("tabulon.ini") << c.settings;
        std::ofstream(job) << "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.71073\nSPGR P n m a\nFILE pbso4_all.hkl NO_STAT\n"
                           << (swapped ? c.second : c.first) << "\n" << (swapped ? c.first : c.second) << "\n";
        const std::string what = c.first + " / " + c.second + " in " + job + (swapped ? " swapped" : "");
        EXPECT_EQ(run_tabulon({job}), 0) << what;
        const std::string text = tabulon_runs::lines_holding(suite_testing::read_file("screen.txt"), listed);
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << what << "\n" << text;
        // The lines listed are one set, whatever the order of the run.
        std::set<std::string> run;
        std::istringstream in(text);
        for (std::string t; std::getline(in, t);) run.insert(t);
        if (first_run.empty()) first_run = run;
        EXPECT_EQ(run, first_run) << what << "\n" << text;
      }
  }
}

// SEARCH_SPGR counts the good reflections of a file whole: 109767 of the
// 119065 reflections of a data set of sucrose's size have F2 > 3 sigma (the
// others 2 sigma), in the six places it takes; a count of five places keeps
// the line's layout. Counts of 100000 and more were written "*****".
TEST(ReflectionRuns, SpaceGroupSearchCountsTheGoodReflectionsWhole) {
  const struct {
    int total, good;
    const char* line;
  } cases[] = {{119065, 109767, " => Number of good reflections  : 109767  (F2/sig >  3.0)\n"},
               {100000, 99999, " => Number of good reflections  : 99999  (F2/sig >  3.0)\n"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    {
      std::ofstream file("big.hkl");
      char row[40];
      // Indices with h of 1 to 9: neither 0 0 0, which ends the file, nor an absence of P 1 21 1.
      for (int i = 0; i < c.total; ++i) {
        std::snprintf(row, sizeof row, "%4d%4d%4d%8.2f%8.2f\n", 1 + i % 9, (i / 9) % 12, (i / 108) % 27 - 13,
                      i < c.good ? 100.0 : 2.0, 1.0);
        file << row;
      }
    }
    std::ofstream("s.cfl") << "CELL 7.78 8.70 10.86 90 102.9 90\nFILE big.hkl NO_STAT\nSEARCH_SPGR MONO\n";
    ASSERT_EQ(run_tabulon({"s.cfl"}), 0) << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.line), std::string::npos) << screen;
    EXPECT_EQ(screen.find(": *****"), std::string::npos);
  }
}

// After a comparison, a refused HKL_DIFF line (one file, or a missing one)
// compares nothing: the file of the good one is not written again, and the
// keyword file run line by line fails.
TEST(ReflectionRuns, RefusedComparisonRunsNothing) {
  for (const char* refused : {"HKL_DIFF a.hkl\n", "HKL_DIFF a.hkl nothere.hkl\n"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("a.hkl") << "   1   0   0  100.00    5.00\n   2   0   0   20.00    2.00\n";
    std::ofstream("b.hkl") << "   1   0   0   40.00    2.00\n   2   0   0    5.00    1.00\n";
    std::ofstream("d.cfl") << std::string("HKL_DIFF a.hkl b.hkl\n") + refused;
    EXPECT_EQ(run_tabulon({"d.cfl"}), 1);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(tabulon_runs::count_of(screen, "  >> HKL_diff.hkl file has been created."), 1) << refused << screen;
    EXPECT_EQ(screen.find("Error opening the"), std::string::npos) << refused << screen;
  }
}

// A file compared with itself, by one name or two: each reflection with a
// difference of 0 and a sigma of sqrt(2) times its own.
TEST(ReflectionRuns, FileComparedWithItself) {
  for (const char* typed : {"HKL_DIFF a.hkl a.hkl\n", "HKL_DIFF a.hkl ./a.hkl\n", "HKL_DIFF x.int x.int\n"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("a.hkl") << "   1   0   0  100.00    5.00\n   2   0   0   20.00    2.00\n";
    std::ofstream("x.int") << "title\n(3i4,2f8.2,i4)\n 0.8 0 0\n   1   0   0  100.00    5.00   1\n   2   0   0   20.00    2.00   1\n";
    std::ofstream("d.cfl") << typed;
    EXPECT_EQ(run_tabulon({"d.cfl"}), 0) << typed << suite_testing::read_file("screen.txt");
    EXPECT_EQ(suite_testing::read_file("HKL_diff.hkl"), "   1   0   0    0.00    7.07\n   2   0   0    0.00    2.83\n") << typed;
  }
}

// A reflection line that does not read stops the comparison, named with its
// file and line: a keyword file run fails (a typed session ends as its user
// ends it), no HKL_diff.hkl is written (one that a comparison before wrote
// keeps its lines) and none is said to be created.
TEST(ReflectionRuns, ComparisonStopsAtAnUnreadableLine) {
  const std::string good = "   1   0   0  100.00    5.00\n   3   0   0   20.00    2.00\n";
  const std::string bad = "   3   0   0   40.00    2.00\n   2   0   0  xx0.00    1.00\n";
  const std::string unreadable = ": Bad real number in field F8.2 at column 13: '  xx0.00': HKL_diff.hkl is not written.";
  const struct {
    const char* what;
    std::string lines;  // of the keyword file d.cfl
    std::string said;
    const char* kept;  // HKL_diff.hkl afterwards, nullptr when there is none
    bool typed = false;
  } cases[] = {
      {"second file", "HKL_DIFF a.hkl bad.hkl\n", "  >> Line 2 of bad.hkl cannot be read" + unreadable, nullptr},
      {"first file", "HKL_DIFF bad.hkl a.hkl\n", "  >> Line 2 of bad.hkl cannot be read" + unreadable, nullptr},
      {"no number", "HKL_DIFF nan.hkl a.hkl\n",
       "  >> Line 1 of nan.hkl cannot be read: Bad real number (not finite, or beyond range) in field F8.2 at column 13: "
       "'     NaN': HKL_diff.hkl is not written.",
       nullptr},
      {"short header", "HKL_DIFF short.int a.hkl\n",
       "  >> short.int ends within the three header lines of an integrated-intensity file: HKL_diff.hkl is not written.",
       nullptr},
      {"after a good one, typed", "HKL_DIFF a.hkl a2.hkl\nHKL_DIFF a.hkl bad.hkl\nEND\n0\n",
       "  >> Line 2 of bad.hkl cannot be read" + unreadable, "   3   0   0   10.00    2.24\n", true},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("a.hkl") << good;
    std::ofstream("a2.hkl") << "   3   0   0   10.00    1.00\n";
    std::ofstream("bad.hkl") << bad;
    std::ofstream("nan.hkl") << "   1   0   0     NaN    5.00\n";
    std::ofstream("short.int") << "title\n(3i4,2f8.2)\n";
    std::ofstream("d.cfl") << c.lines;
    if (c.typed) {
      EXPECT_EQ(run_tabulon({}, c.lines), 0) << c.what;
    } else {
      EXPECT_EQ(run_tabulon({"d.cfl"}), 1) << c.what;
    }
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(c.said + "\n"), std::string::npos) << c.what << "\n" << screen;
    EXPECT_EQ(tabulon_runs::count_of(screen, "HKL_diff.hkl file has been created."), c.kept ? 1 : 0) << c.what;
    if (c.kept) {
      EXPECT_EQ(suite_testing::read_file("HKL_diff.hkl"), c.kept) << c.what;
    } else {
      EXPECT_FALSE(fs::exists("HKL_diff.hkl")) << c.what;
    }
  }
}

std::vector<std::string> lines_of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find_last_not_of(' ') + 1));
  return lines;
}

// SORT d of the .int file that Corrinta writes for the PbSO4 reduction of
// examples/reduction writes an .int file: the title, format and wavelength
// lines of the file read, then its reflection lines as read, in increasing d
// of the cell (each computed here from its indices). tabulon's FILE reads it
// back, and qvrun refines PbSO4 against it to the positions of the
// intensities, as against Corrinta's own file.
TEST(ReflectionRuns, SortedIntFileKeepsItsLayout) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  for (const char* name : {"pbso4.red", "pbso4_all.hkl"}) fs::copy_file(root / "examples/reduction" / name, name);
  ASSERT_EQ(suite_testing::run_program(CORRINTA_PROGRAM, {"pbso4"}, {.output = "corrinta.txt"}), 0);
  std::ofstream("sort.cfl") << "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.8\nFILE pbso4.int\nSORT D\n";
  ASSERT_EQ(run_tabulon({"sort.cfl"}, "0 0\n"), 0) << suite_testing::read_file("screen.txt");
  const std::vector<std::string> read = lines_of("pbso4.int"), sorted = lines_of("pbso4_sort_d.int");
  ASSERT_EQ(read.size(), 189u);
  ASSERT_EQ(sorted.size(), read.size());
  EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.begin() + 3), std::vector<std::string>(read.begin(), read.begin() + 3));
  EXPECT_TRUE(std::is_permutation(sorted.begin() + 3, sorted.end(), read.begin() + 3));
  double last = 0.0;
  for (std::size_t i = 3; i < sorted.size(); ++i) {
    std::istringstream in(sorted[i]);
    double h = 0, k = 0, l = 0;
    ASSERT_TRUE(in >> h >> k >> l) << sorted[i];
    const double d = 1.0 / std::sqrt(h * h / (8.48 * 8.48) + k * k / (5.398 * 5.398) + l * l / (6.958 * 6.958));
    EXPECT_GE(d, last - 1e-9) << sorted[i];
    last = d;
  }
  std::ofstream("back.cfl") << "FILE pbso4_sort_d.int\n";
  EXPECT_EQ(run_tabulon({"back.cfl"}), 0);
  EXPECT_NE(suite_testing::read_file("screen.txt").find("  >> Total number of reflections:               186\n"),
            std::string::npos)
      << suite_testing::read_file("screen.txt");

  fs::copy_file("pbso4_sort_d.int", "sxtal1.hkl");
  fs::copy_file(root / "tools/corrinta/tests/data/pbso4_sxtal.pcr", "sxtal.pcr");
  ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"sxtal"}, {.output = "qvrun.txt"}), 0)
      << suite_testing::read_file("qvrun.txt");
  // The positions of the structure the intensities were computed from.
  const std::map<std::string, std::array<double, 3>> known = {{"Pb", {0.1882, 0.25, 0.167}},
                                                              {"S", {0.063, 0.25, 0.686}},
                                                              {"O1", {-0.095, 0.25, 0.600}},
                                                              {"O2", {0.181, 0.25, 0.543}},
                                                              {"O3", {0.085, 0.026, 0.806}}};
  std::size_t found = 0;
  for (const std::string& line : lines_of("sxtal.pcr")) {
    std::istringstream in(line);
    std::string label, type;
    std::array<double, 3> x{};
    if (!(in >> label >> type >> x[0] >> x[1] >> x[2]) || !known.contains(label)) continue;
    ++found;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(x[std::size_t(c)], known.at(label)[std::size_t(c)], 0.001) << label;
  }
  EXPECT_EQ(found, known.size());
}

// A sorted file of a .col, .m91 or .int file is a file of its kind: the lines
// read, in increasing d (a cube of 5 A: d = 2.5, 2.887, 3.536 and 5 A), every
// column kept, but for the F2 or sigma that the file's read options changed
// (the sigma floor of 0.01, NEG), which stand in their fields as held, as
// in the SHELX copy. tabulon reads the sorted file back as the reflections
// it held: its SHELX copy holds the lines of the copy of the file read.
TEST(ReflectionRuns, SortedFilesKeepTheLayoutOfTheirKind) {
  const struct {
    const char* name;
    const char* options;
    std::string read, sorted;
  } cases[] = {
      {"c.col", "",
       "     7   1   1   1    146.41      1.76   10.00   20.00   30.00   40.00\n"
       "     8   2   0   0     12.50      0.00    1.00    2.00    3.00    4.00\n"
       "     9   1   0   0   1000.00     10.00    5.00    6.00    7.00    8.00\n"
       "    10   1   1   0    -50.00      2.50    9.00   10.00   11.00   12.00\n",
       "     8   2   0   0     12.50      0.01    1.00    2.00    3.00    4.00\n"
       "     7   1   1   1    146.41      1.76   10.00   20.00   30.00   40.00\n"
       "    10   1   1   0    -50.00      2.50    9.00   10.00   11.00   12.00\n"
       "     9   1   0   0   1000.00     10.00    5.00    6.00    7.00    8.00\n"},
      {"j.m91", "NEG",
       "   1   1   1   6513.7     69.4   2   2   1  0.0000\n   2   0   0    300.0      5.0   1 extra\n"
       "   1   1   0    -20.0      3.0   1   0   0  0.1000\n   1   0   0     45.5      1.5   1\n 999   0   0\n",
       "   2   0   0    300.0      5.0   1 extra\n   1   1   1   6513.7     69.4   2   2   1  0.0000\n"
       "   1   1   0      0.0      3.0   1   0   0  0.1000\n   1   0   0     45.5      1.5   1\n"},
      {"p.int", "NEG",
       "TITLE cube\n(3i4,2F14.4,i5,4f8.2)\n  0.80000   0   1\n"
       "   2   0   0        1.8750        0.4050    1   10.83    0.00    0.00    0.00\n"
       "   1   1   1       -1.0000        0.4300    1    8.53    0.00    0.00    0.00\n"
       "   1   0   0       17.9325        0.3400    1   10.76    0.00    0.00    0.00\n"
       "   1   1   0      250.0000        2.0000    2   12.50    0.00    0.00    0.00\n",
       "TITLE cube\n(3i4,2F14.4,i5,4f8.2)\n  0.80000   0   1\n"
       "   2   0   0        1.8750        0.4050    1   10.83    0.00    0.00    0.00\n"
       "   1   1   1        0.0001        0.4300    1    8.53    0.00    0.00    0.00\n"
       "   1   1   0      250.0000        2.0000    2   12.50    0.00    0.00    0.00\n"
       "   1   0   0       17.9325        0.3400    1   10.76    0.00    0.00    0.00\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    const std::string name = c.name, stem = name.substr(0, name.find('.')), ext = name.substr(name.find('.') + 1);
    const std::string sorted = stem + "_sort_d." + ext;
    std::ofstream(name) << c.read;
    std::ofstream("sort.cfl") << "CELL 5 5 5 90 90 90\nFILE " << name << " " << c.options << "\nSORT D\n";
    ASSERT_EQ(run_tabulon({"sort.cfl"}, "0 0\n"), 0) << name << "\n" << suite_testing::read_file("screen.txt");
    EXPECT_EQ(suite_testing::read_file(sorted), c.sorted) << name;
    std::ofstream("back.cfl") << "FILE " << sorted << " " << c.options << "\n";
    ASSERT_EQ(run_tabulon({"back.cfl"}), 0) << name << "\n" << suite_testing::read_file("screen.txt");
    EXPECT_NE(suite_testing::read_file("screen.txt").find("  >> Total number of reflections:                 4\n"),
              std::string::npos)
        << name;
    std::vector<std::string> copy = lines_of(stem + "_" + ext + ".hkl"), copy_back = lines_of(stem + "_sort_d_" + ext + ".hkl");
    std::sort(copy.begin(), copy.end()), std::sort(copy_back.begin(), copy_back.end());
    EXPECT_EQ(copy_back, copy) << name;
    EXPECT_EQ(copy.size(), 4u) << name;
  }
}

// A sorted .raw file keeps the direction cosines of its lines, as the SHELX
// copy of the file does: its lines are those of the copy in increasing d,
// which cctbx's reader of SHELX files and tabulon's FILE read back as the
// four reflections.
TEST(ReflectionRuns, SortedRawFileKeepsTheDirectionCosines) {
  suite_testing::in_scratch_dir here;
  std::ofstream("x.raw") << "   1   0   0  403.96    8.58   1 0.69487 0.52755-0.48986-0.00913-0.10102 0.30319\n"
                            "   1   1   1 2366.38   47.83   1-0.81228-0.94331 0.67153-0.13447 0.52456-0.99579\n"
                            "   2   0   0 1336.72   27.23   2 0.44308-0.54248 0.89054 0.80285-0.93882-0.94911\n"
                            "   1   1   0  220.51    4.91   1 0.73234 0.57623 0.65701-0.31821 0.23037 0.56381\n";
  std::ofstream("sort.cfl") << "CELL 5 5 5 90 90 90\nFILE x.raw\nSORT D\n";
  ASSERT_EQ(run_tabulon({"sort.cfl"}, "0 0\n"), 0) << suite_testing::read_file("screen.txt");
  const std::vector<std::string> copy = lines_of("x_raw.hkl"), sorted = lines_of("x_sort_d.hkl");
  ASSERT_EQ(copy.size(), 4u);
  EXPECT_EQ(sorted, (std::vector<std::string>{copy[2], copy[1], copy[3], copy[0]}));
  for (const std::string& line : sorted) EXPECT_EQ(line.size(), 80u) << line;
  const char* const check = R"(
import sys
from iotbx.shelx import hklf
r = hklf.reader(file_name=sys.argv[1])
assert list(r.indices()) == [(2, 0, 0), (1, 1, 1), (1, 1, 0), (1, 0, 0)], list(r.indices())
assert [round(x, 2) for x in r.data()] == [1336.72, 2366.38, 220.51, 403.96], list(r.data())
assert list(r.batch_numbers()) == [2, 1, 1, 1], list(r.batch_numbers())
)";
  EXPECT_EQ(suite_testing::python_check(check, "x_sort_d.hkl"), "");
  std::ofstream("back.cfl") << "FILE x_sort_d.hkl\n";
  ASSERT_EQ(run_tabulon({"back.cfl"}), 0);
  EXPECT_NE(suite_testing::read_file("screen.txt").find("  >> Total number of reflections:                 4\n"),
            std::string::npos);
}

// SORT OUT_n lists the first n reflections it selects and OUT alone the
// first, whatever a request before it listed: a cube of 5 A in increasing d,
// d = a / sqrt(h^2 + k^2 + l^2).
TEST(ReflectionRuns, SortListsTheCountItAsksFor) {
  suite_testing::in_scratch_dir here;
  std::ofstream("r.hkl") << "   1   0   0  100.00    1.00\n   1   1   0   50.00    1.00\n   1   1   1   20.00    1.00\n";
  ASSERT_EQ(run_tabulon({}, "CELL 5 5 5 90 90 90\nFILE r.hkl\nSORT D OUT_2\n0 0\nSORT D OUT\n0 0\nxx\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  const auto listed = [](double d, int h, int k, int l, double f2) {
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << "   " << std::setw(4) << h << std::setw(4) << k << std::setw(4) << l
         << std::setw(8) << f2 << "    1.00" << std::setprecision(5) << std::setw(15) << d << "\n";
    return line.str();
  };
  const std::string d111 = listed(5.0 / std::sqrt(3.0), 1, 1, 1, 20.0), d110 = listed(5.0 / std::sqrt(2.0), 1, 1, 0, 50.0);
  EXPECT_EQ(tabulon_runs::count_of(screen, d111), 2) << screen;
  EXPECT_EQ(tabulon_runs::count_of(screen, d110), 1) << screen;
  EXPECT_EQ(screen.find(listed(5.0, 1, 0, 0, 100.0)), std::string::npos) << screen;
}

// Each SORT or SHELL request runs once, on its own limits, in a .cfl file run
// line by line as in a keyword file read whole: three SORT lines ask three
// times for limits and write three whole files (the .cfl run asked six times
// and, given three answers, stopped and kept none); a shell of d keeps its
// limits when a shell of intensities follows (the .cfl run cut the d file
// again by 30 to 60, and the keyword file cut it by them alone: an empty
// file); a SORT after a SHELL orders every reflection (it took the shell's d
// limits as intensities: an empty file), and a keyword file's SORT runs
// beside its SHELL (it was passed over). In the 5 A cube, d = 5, 3.54, 2.89
// and 2.5 for 100, 110, 111 and 200.
TEST(ReflectionRuns, EachRequestRunsOnceOnItsOwnLimits) {
  const std::string d100 = "   1   0   0  100.00    1.00   0\n", d110 = "   1   1   0   50.00    5.00   0\n",
                    d111 = "   1   1   1   20.00    1.00   0\n", d200 = "   2   0   0   70.00    2.00   0\n";
  const struct {
    const char* lines;
    const char* typed;
    int prompts;
    std::vector<std::pair<const char*, std::string>> files;
  } cases[] = {
      {"SORT D OUT_2\nSORT ISIG\nSORT THETA PLOT\n", "0 0\n0 0\n0 0\n", 3,
       {{"r_sort_d.hkl", d200 + d111 + d110 + d100}, {"r_sort_isig.hkl", d100 + d200 + d111 + d110},
        {"r_sort_theta.hkl", d100 + d110 + d111 + d200}}},
      // Without an answer (the input has ended) a SORT of the file takes the
      // whole range, as 0 0 does, where the run stopped and wrote no file.
      {"SORT D OUT_2\nSORT ISIG\nSORT THETA PLOT\n", "", 3,
       {{"r_sort_d.hkl", d200 + d111 + d110 + d100}, {"r_sort_isig.hkl", d100 + d200 + d111 + d110},
        {"r_sort_theta.hkl", d100 + d110 + d111 + d200}}},
      {"SHELL D 2.6 4\nSHELL INT 30 60\n", "", 0, {{"r_shell_d.hkl", d110 + d111}, {"r_shell_i.hkl", d110}}},
      {"SHELL D 2.6 4\nSORT INT\n", "0 0\n", 1,
       {{"r_shell_d.hkl", d110 + d111}, {"r_sort_i.hkl", d100 + d200 + d110 + d111}}},
  };
  for (const auto& c : cases)
    for (const char* keyword_file : {"k.cfl", "k.txt"}) {
      suite_testing::in_scratch_dir here;
      std::ofstream("r.hkl") << "   1   0   0  100.00    1.00\n   1   1   0   50.00    5.00\n   1   1   1   20.00    1.00\n"
                                "   2   0   0   70.00    2.00\n";
      std::ofstream(keyword_file) << "CELL 5 5 5 90 90 90\nWAVE 1.54\nFILE r.hkl NO_STAT\n" << c.lines;
      EXPECT_EQ(run_tabulon({keyword_file}, c.typed), 0) << keyword_file << "\n" << c.lines;
      const std::string screen = suite_testing::read_file("screen.txt");
      EXPECT_EQ(tabulon_runs::count_of(screen, "[0. 0.: exp. values]"), c.prompts) << keyword_file << "\n" << screen;
      EXPECT_EQ(tabulon_runs::count_of(screen, "file has been created."), int(c.files.size())) << keyword_file << screen;
      for (const auto& [file, rows] : c.files)
        EXPECT_EQ(suite_testing::read_file(file), rows) << keyword_file << "\n" << c.lines << file;
    }
}

// The listing and the plot of SORT follow the orders of d, sin(theta)/lambda
// and theta: SORT INT OUT_3 and SORT ISIG PLOT say that they list and plot
// nothing (they passed over it in silence) and write their files.
TEST(ReflectionRuns, IntensityOrdersSayTheyListNothing) {
  suite_testing::in_scratch_dir here;
  std::ofstream("r.hkl") << "   1   0   0  100.00    1.00\n   1   1   0   50.00    5.00\n";
  ASSERT_EQ(run_tabulon({}, "FILE r.hkl NO_STAT\nSORT INT OUT_3\nSORT ISIG PLOT\nexit\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  for (const char* order : {"INT", "ISIG"})
    EXPECT_EQ(tabulon_runs::count_of(screen, std::string("  > SORT ") + order +
                                                 ": PLOT and OUT serve the orders of D, STL and THETA; this order "
                                                 "is neither plotted nor listed\n"),
              1)
        << screen;
  EXPECT_EQ(screen.find("   1   0   0  100.00    1.00\n"), std::string::npos) << screen;
  EXPECT_TRUE(fs::exists("r_sort_i.hkl") && fs::exists("r_sort_isig.hkl"));
}

// An ordering or a shell of d, sin(theta)/lambda or theta needs the cell (and,
// for the last two, the wavelength): without it the request is refused,
// naming what is missing, no file is written and the run fails, where it
// sorted on d = 0. A cell given after the file, in a keyword file run line
// by line, orders the reflections held by their d. An ordering or a shell
// of intensities or I/sigma needs no cell: the limits SHELL gives are applied
// with or without one, and a cell-less SORT INT asks for none and keeps every
// reflection.
TEST(ReflectionRuns, GeometricRequestsNeedTheCellAndIntensityOnesDoNot) {
  const std::string cube_in_d_order = "   2   0   0   50.00    1.00   0\n   1   1   0   20.00    1.00   0\n"
                                      "   1   0   0  100.00    1.00   0\n";
  const struct {
    const char* lines;
    const char* said;  // the refusal, or nullptr when the file is written
    const char* file;
    std::string written = "";  // the file written, when not the cube in increasing d
  } cases[] = {
      {"FILE r.hkl\nSORT D\n", "  >>> cell parameters are mandatory to calculate d_hkl <<<", "r_sort_d.hkl"},
      {"FILE r.hkl\nSHELL D 1 2\n", "  >>> cell parameters are mandatory to calculate d_hkl <<<", "r_shell_d.hkl"},
      {"FILE r.hkl\nSORT STL\n", "  >>> cell parameters are mandatory to calculate SinTheta/lambda <<<", "r_sort_stl.hkl"},
      {"CELL 5 5 5 90 90 90\nFILE r.hkl\nSHELL THETA 1 20\n",
       "  >>> wavelength is a mandatory parameter to calculate Theta angles <<<", "r_shell_theta.hkl"},
      {"FILE r.hkl\nCELL 5 5 5 90 90 90\nSORT D\n", nullptr, "r_sort_d.hkl"},
      {"FILE r.hkl\nSHELL INT 30 60\n", nullptr, "r_shell_i.hkl", "   2   0   0   50.00    1.00   0\n"},
      {"FILE r.hkl\nSHELL ISIG 40 150\n", nullptr, "r_shell_isig.hkl",
       "   1   0   0  100.00    1.00   0\n   2   0   0   50.00    1.00   0\n"},
      {"CELL 5 5 5 90 90 90\nFILE r.hkl\nSHELL ISIG 40 150\n", nullptr, "r_shell_isig.hkl",
       "   1   0   0  100.00    1.00   0\n   2   0   0   50.00    1.00   0\n"},
      {"FILE r.hkl\nSORT INT\n", nullptr, "r_sort_i.hkl",
       "   1   0   0  100.00    1.00   0\n   2   0   0   50.00    1.00   0\n   1   1   0   20.00    1.00   0\n"},
  };
  for (const auto& c : cases)
    for (const char* keyword_file : {"k.cfl", "k.txt"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream("r.hkl") << "   1   0   0  100.00    1.00\n   2   0   0   50.00    1.00\n   1   1   0   20.00    1.00\n";
      std::ofstream(keyword_file) << c.lines;
      EXPECT_EQ(run_tabulon({keyword_file}, "0 0\n") == 0, c.said == nullptr) << keyword_file << "\n" << c.lines;
      const std::string screen = suite_testing::read_file("screen.txt");
      if (c.said) {
        EXPECT_EQ(tabulon_runs::count_of(screen, std::string(c.said) + "\n"), 1) << c.lines << screen;
        EXPECT_FALSE(fs::exists(c.file)) << c.lines;
        EXPECT_EQ(screen.find("has been created"), std::string::npos) << c.lines << screen;
      } else {
        EXPECT_EQ(suite_testing::read_file(c.file), c.written.empty() ? cube_in_d_order : c.written)
            << keyword_file << "\n" << c.lines << screen;
      }
    }
}

// A reflection file is read back by its columns: a comparison, a sorted or
// selected file or a SHELX copy that one of its values does not fit is not
// written (none with asterisks, none said to be created, an older one kept
// as it was), the refusal names the reflection, and the run fails; the
// reflections are held all the same, and a file that they fit is written
// and kept.
TEST(ReflectionRuns, ValuesTheColumnsCannotHoldAreRefused) {
  const std::vector<std::string> older = {"HKL_diff.hkl", "big_int.hkl", "big_sort_d.int", "j_m91.hkl", "j_sort_theta.m91",
                                          "s_shell_isig.hkl"};
  const struct {
    const char* what;
    std::string keywords;  // of a keyword file
    std::vector<std::string> refused;
    const char* written = nullptr;  // the file that holds what fits, and its lines
    const char* lines = nullptr;
  } cases[] = {
      {"difference of two SHELX files", "HKL_DIFF big1.hkl big2.hkl\n",
       {"  >> Reflection 1 0 0 (F2 = 109999.98, sig = 141421.34) does not fit the columns of HKL_diff.hkl: HKL_diff.hkl is "
        "not written."}},
      {"difference of integrated intensities", "HKL_DIFF big.int 2K.int\n",
       {"  >> Reflection 1 0 0 (F2 = 12345578.00, sig = 5.83) does not fit the columns of HKL_diff.hkl: HKL_diff.hkl is not "
        "written."}},
      // The sorted .int file holds the lines as read, which their own format
      // fits: it is written and kept.
      {"copy and sorted file of an .int", "FILE big.int\nCELL 5 6 7 90 90 90\nSORT D\n",
       {"  >> Reflection 1 0 0 (F2 = 12345678.00, sig = 3.00) does not fit the columns of big_int.hkl: big_int.hkl is not "
        "written."},
       "big_sort_d.int",
       "title\n(3i5,2f12.2)\n 1.5 0\n    1    1    1       20.00      1.00\n    1    0    0  12345678.00      3.00\n"},
      // The copy takes F2 / 10 in F8.2, which the 9999999.9 of the file does
      // not fit; the sorted file keeps the line as read, which fits its own
      // columns.
      {"copy and sorted file of an .m91", "FILE j.m91\nCELL 5 6 7 90 90 90\nWAVE 0.71073\nSORT THETA\n",
       {"  >> Reflection 1 0 0 (F2 = 1000000.00, sig = 0.10) does not fit the columns of j_m91.hkl: j_m91.hkl is not "
        "written."},
       "j_sort_theta.m91", "   1   0   09999999.9      1.0 rest\n   1   1   1     20.0      1.0 rest\n"},
      {"a sigma of 2147483648 run into its field", "FILE s.hkl\nCELL 5 6 7 90 90 90\nSHELL ISIG 0 100000\n",
       {"  >> Reflection 1 0 0 (F2 = 100.00, sig = 214748.36) does not fit the columns of s_shell_isig.hkl: "
        "s_shell_isig.hkl is not written."}},
      {"an intensity of 3.4e38 outside the shell", "FILE w.hkl\nCELL 5 6 7 90 90 90\nSHELL INT 0 100 OUT\n", {},
       "w_shell_i.hkl", "   1   1   1   20.00    1.00   0\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("big1.hkl") << "   1   0   099999.9999999.99\n";
    std::ofstream("big2.hkl") << "   1   0   0-9999.9999999.99\n";
    std::ofstream("big.int") << "title\n(3i5,2f12.2)\n 1.5 0\n    1    0    0  12345678.00      3.00\n"
                                "    1    1    1       20.00      1.00\n";
    std::ofstream("2K.int") << "title 2K\n(3i5,2f10.2)\n 1.5 0\n    1    0    0    100.00      5.00\n";
    std::ofstream("j.m91") << "   1   0   09999999.9      1.0 rest\n   1   1   1     20.0      1.0 rest\n 999   0   0\n";
    std::ofstream("s.hkl") << "   1   0   0  100.002147483648\n   1   1   1   20.00    1.00\n";
    std::ofstream("w.hkl") << "   1   0   0  3.4e38    1.00\n   1   1   1   20.00    1.00\n";
    for (const std::string& name : older) std::ofstream(name) << "kept\n";
    std::ofstream("k.cfl") << c.keywords;
    EXPECT_EQ(run_tabulon({"k.cfl"}, "0 0\n"), c.refused.empty() ? 0 : 1) << c.what;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& r : c.refused)
      EXPECT_NE(screen.find(r + "\n"), std::string::npos) << c.what << "\n" << r << "\n" << screen;
    // Between the banner and the menu no value is written as asterisks.
    const std::size_t run = screen.find("Input command"), menu = screen.find("main menu", run);
    const std::size_t end = menu == std::string::npos ? menu : screen.rfind('\n', menu);
    EXPECT_EQ(screen.substr(run, end - run).find("***"), std::string::npos) << c.what << "\n" << screen;
    for (const std::string& name : older) {
      if (c.written && name == c.written) continue;
      EXPECT_EQ(suite_testing::read_file(name), "kept\n") << c.what << " " << name;
    }
    EXPECT_EQ(tabulon_runs::count_of(screen, "has been created"), c.written ? 1 : 0) << c.what << "\n" << screen;
    if (c.written) {
      EXPECT_EQ(suite_testing::read_file(c.written), c.lines) << c.what;
    }
  }
}

// The statistics of the file read, and its d ranges, give a value too wide
// for its column in the columns it takes, apart from the one before it, where
// they wrote asterisks; an intensity above 1e9 is the extreme of its shell.
// A cell of 480 A is read.
TEST(ReflectionRuns, StatisticsWidenWhatTheirColumnsCannotHold) {
  const std::string big = "339999995214436424907732413799364296704.00";
  const struct {
    const char* what;
    const char* cell;
    const char* reflections;
    std::vector<std::string> lines;
  } cases[] = {
      {"d of 150 A", "CELL 150 150 150 90 90 90\nWAVE 1.5406\n",
       "   1   0   0  100.00    1.00\n   2   0   0  300.00    2.00\n",
       {"\n          75.00 -- 75.00          1              300.00        300.00        300.00\n",
        "\n          150.00 -- 150.00          1              100.00        100.00        100.00\n"}},
      // A cell above 1e8 A3 is a cell, where it was refused ("close no cell").
      {"a cell of 480 A", "CELL 480 480 480 90 90 90\nWAVE 1.5406\n", "   1   0   0  100.00    1.00\n",
       {"\n          480.00 -- 480.00          1              100.00        100.00        100.00\n"}},
      {"intensities of 3.4e38 and 1.234e7", "CELL 5 6 7 90 90 90\nWAVE 0.71073\n",
       "   1   0   0  3.4e38    1.00\n   1   1   1   20.00    1.00\n   2   0   0 1.234e7    1.00\n",
       {"\n                             . Max. of intensity: " + big + "\n",
        "\n           0.1 --  0.2          2 ( 66.667 %)     169999997607218212453866206899682148352.00         20.00     " +
            big + "\n",
        "\n           0.2 --  0.3          1 ( 33.333 %)     12340000.00     12340000.00     12340000.00\n",
        "\n           0.00 --  5.00          1           " + big + "     " + big + "     " + big + "\n",
        "\n           2.50 --  2.50          1           12340000.00     12340000.00     12340000.00\n"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("r.hkl") << c.reflections;
    std::ofstream("r.cfl") << "FILE r.hkl\n" << c.cell << "SORT D\n";
    run_tabulon({"r.cfl"}, "0 0\n");
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& l : c.lines) EXPECT_NE(screen.find(l), std::string::npos) << c.what << "\n" << l << screen;
    EXPECT_EQ(screen.find("***", screen.find("Input command")), std::string::npos) << c.what << "\n" << screen;
  }
}

// The reflections of a SHELX file as (h, k, l) and (F2, sigma), in file order.
std::vector<std::pair<std::array<int, 3>, std::array<double, 2>>> shelx_rows(const std::string& name) {
  std::vector<std::pair<std::array<int, 3>, std::array<double, 2>>> rows;
  std::ifstream in(name);
  for (std::string l; std::getline(in, l);) {
    std::istringstream words(l);
    std::array<int, 3> hkl{};
    std::array<double, 2> f{};
    if (words >> hkl[0] >> hkl[1] >> hkl[2] >> f[0] >> f[1]) rows.push_back({hkl, f});
  }
  return rows;
}

// The class of equivalents of h k l in P n m a (Laue class mmm).
std::array<int, 3> mmm_class(const std::array<int, 3>& h) { return {std::abs(h[0]), std::abs(h[1]), std::abs(h[2])}; }

// The reflection conditions of P n m a: 0kl k+l=2n, hk0 h=2n, h00, 0k0, 00l.
bool pnma_absent(const std::array<int, 3>& h) {
  if (h[0] == 0 && (h[1] + h[2]) % 2 != 0) return true;
  if (h[2] == 0 && h[0] % 2 != 0) return true;
  return h[0] == 0 && h[2] == 0 && h[1] % 2 != 0;
}

// MERGE writes every independent reflection once, whether it was measured
// once or several times: Corrinta's .int file of PbSO4 (186 reflections,
// each once) gives its 186 reflections with their own F2 and sigma (the file
// was empty), which tabulon reads back as merged data; the first 59 lines of
// the raw file give
// one row for each class of equivalents of P n m a that they hold, those
// measured once as read and the others by their weighted mean and
// sqrt(1/sum w), worked here by hand (7 rows were written of 47).
TEST(ReflectionRuns, MergedFileHoldsEveryIndependentReflectionOnce) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  for (const char* name : {"pbso4.red", "pbso4_all.hkl"}) fs::copy_file(root / "examples/reduction" / name, name);
  ASSERT_EQ(suite_testing::run_program(CORRINTA_PROGRAM, {"pbso4"}, {.output = "corrinta.txt"}), 0);
  const std::string group = "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.8\nSPGR P n m a\n";
  ASSERT_EQ(run_tabulon({}, group + "FILE pbso4.int\nMERGE\nexit\n0\n"), 0) << suite_testing::read_file("screen.txt");
  EXPECT_NE(suite_testing::read_file("screen.txt").find("  . Number of valid independent reflections           :      186\n"),
            std::string::npos);
  // The .int file's reflections, after its three header lines.
  std::map<std::array<int, 3>, std::array<double, 2>> measured;
  {
    std::ifstream in("pbso4.int");
    std::string l;
    for (int i = 0; i < 3; ++i) std::getline(in, l);
    while (std::getline(in, l)) {
      std::istringstream words(l);
      std::array<int, 3> hkl{};
      std::array<double, 2> f{};
      if (words >> hkl[0] >> hkl[1] >> hkl[2] >> f[0] >> f[1]) measured[hkl] = f;
    }
  }
  ASSERT_EQ(measured.size(), 186u);
  const auto merged = shelx_rows("pbso4_merge.hkl");
  ASSERT_EQ(merged.size(), 186u);
  std::map<std::array<int, 3>, int> seen;
  for (const auto& [hkl, f] : merged) {
    ++seen[hkl];
    ASSERT_TRUE(measured.contains(hkl)) << hkl[0] << " " << hkl[1] << " " << hkl[2];
    EXPECT_NEAR(f[0], measured[hkl][0], 0.0051) << hkl[0] << " " << hkl[1] << " " << hkl[2];
    EXPECT_NEAR(f[1], measured[hkl][1], 0.0051) << hkl[0] << " " << hkl[1] << " " << hkl[2];
  }
  EXPECT_EQ(seen.size(), 186u);
  // tabulon reads the merged file as data with no equivalents left.
  std::ofstream("back.cfl") << group << "FILE pbso4_merge.hkl\nRINT\n";
  ASSERT_EQ(run_tabulon({"back.cfl"}), 0);
  const std::string back = suite_testing::read_file("screen.txt");
  EXPECT_NE(back.find("  . Number of valid independent reflections            :      186\n"), std::string::npos) << back;
  EXPECT_NE(back.find("  . Number of equivalent          reflections          :        0\n"), std::string::npos) << back;

  // The raw file's first lines, merged by hand.
  {
    std::ifstream in("pbso4_all.hkl");
    std::ofstream part("part.hkl");
    std::string l;
    for (int i = 0; i < 59 && std::getline(in, l); ++i) part << l << "\n";
  }
  ASSERT_EQ(run_tabulon({}, group + "FILE part.hkl\nMERGE\nexit\n0\n"), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  std::map<std::array<int, 3>, std::vector<std::array<double, 2>>> classes;
  for (const auto& [hkl, f] : shelx_rows("part.hkl"))
    if (!pnma_absent(hkl)) classes[mmm_class(hkl)].push_back(f);
  const auto rows = shelx_rows("part_merge.hkl");
  EXPECT_EQ(rows.size(), classes.size());
  const std::string count = std::to_string(classes.size());
  EXPECT_NE(screen.find("  . Number of valid independent reflections           : " + std::string(8 - count.size(), ' ') +
                        count + "\n"),
            std::string::npos)
      << screen;
  std::set<std::array<int, 3>> written;
  int single = 0;
  for (const auto& [hkl, f] : rows) {
    const std::array<int, 3> c = mmm_class(hkl);
    ASSERT_TRUE(classes.contains(c)) << hkl[0] << " " << hkl[1] << " " << hkl[2];
    EXPECT_TRUE(written.insert(c).second) << hkl[0] << " " << hkl[1] << " " << hkl[2];
    double w = 0.0, wf = 0.0;
    for (const auto& m : classes[c]) w += 1.0 / (m[1] * m[1]), wf += m[0] / (m[1] * m[1]);
    single += classes[c].size() == 1;
    EXPECT_NEAR(f[0], wf / w, 0.0051) << hkl[0] << " " << hkl[1] << " " << hkl[2];
    EXPECT_NEAR(f[1], std::sqrt(1.0 / w), 0.0051) << hkl[0] << " " << hkl[1] << " " << hkl[2];
  }
  EXPECT_GT(single, 30);
}

// The class of equivalents of h k l under a point group given by its
// rotations (and the inversion when centric): the largest image, indices compared in order.
std::array<int, 3> class_under(const std::array<int, 3>& h, const std::vector<std::array<int, 3>>& signs, bool centric) {
  std::array<int, 3> best = h;
  for (const auto& s : signs)
    for (int inversion : {1, centric ? -1 : 1}) {
      const std::array<int, 3> image{inversion * s[0] * h[0], inversion * s[1] * h[1], inversion * s[2] * h[2]};
      best = std::max(best, image);
    }
  return best;
}

// MERGE with an argument merges by what it names: a Laue class by its
// equivalents (2/M by those of 2/m, b unique; MMM by those of mmm, the
// absences of P n m a kept), a crystal system by those of its primitive
// group of rotations, Friedel pairs apart (ORTHORHOMBIC by 222), each class
// of the first 59 lines of the PbSO4 file written once as the weighted mean,
// worked here by hand (2/M merged in P n m a in silence); an argument that
// is neither is refused by its name, nothing merged and the run failed.
TEST(ReflectionRuns, MergeArgumentNamesTheEquivalentsMerged) {
  const fs::path root = fs::path(SUITE_TEST_DATA).parent_path().parent_path().parent_path().parent_path();
  const struct {
    const char* argument;
    const char* group;
    std::vector<std::array<int, 3>> signs;
    bool centric;
  } cases[] = {
      {"2/M", "P 1 2/m 1", {{1, 1, 1}, {-1, 1, -1}}, true},
      {"MMM", "P m m m", {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, true},
      {"ORTHORHOMBIC", "P 2 2 2", {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, false},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    {
      std::ifstream in(root / "examples/reduction/pbso4_all.hkl");
      std::ofstream part("part.hkl");
      std::string l;
      for (int i = 0; i < 59 && std::getline(in, l); ++i) part << l << "\n";
    }
    ASSERT_EQ(run_tabulon({}, std::string("CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.8\nSPGR P n m a\nFILE part.hkl\nMERGE ") +
                                  c.argument + "\nexit\n0\n"),
              0);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find(std::string(" ... R_internal calculation in ") + c.group + " ...\n"), std::string::npos)
        << c.argument << screen;
    std::map<std::array<int, 3>, std::vector<std::array<double, 2>>> classes;
    for (const auto& [hkl, f] : shelx_rows("part.hkl")) classes[class_under(hkl, c.signs, c.centric)].push_back(f);
    const auto rows = shelx_rows("part_merge.hkl");
    EXPECT_EQ(rows.size(), classes.size()) << c.argument;
    std::set<std::array<int, 3>> written;
    for (const auto& [hkl, f] : rows) {
      const std::array<int, 3> k = class_under(hkl, c.signs, c.centric);
      ASSERT_TRUE(classes.contains(k)) << c.argument << " " << hkl[0] << " " << hkl[1] << " " << hkl[2];
      EXPECT_TRUE(written.insert(k).second) << c.argument << " " << hkl[0] << " " << hkl[1] << " " << hkl[2];
      double w = 0.0, wf = 0.0;
      for (const auto& m : classes[k]) w += 1.0 / (m[1] * m[1]), wf += m[0] / (m[1] * m[1]);
      EXPECT_NEAR(f[0], wf / w, 0.0051) << c.argument << " " << hkl[0] << " " << hkl[1] << " " << hkl[2];
      EXPECT_NEAR(f[1], std::sqrt(1.0 / w), 0.0051) << c.argument << " " << hkl[0] << " " << hkl[1] << " " << hkl[2];
    }
  }
  suite_testing::in_scratch_dir here;
  std::ofstream("r.hkl") << "   1   0   0  100.00    1.00\n  -1   0   0  102.00    1.00\n";
  std::ofstream("m.cfl") << "CELL 5 6 7 90 90 90\nWAVE 0.8\nSPGR P m m m\nFILE r.hkl NO_STAT\nMERGE P21/C\n";
  EXPECT_EQ(run_tabulon({"m.cfl"}), 1);
  EXPECT_NE(suite_testing::read_file("screen.txt")
                .find("  > MERGE P21/C: the argument is neither a Laue class (-1, 2/M, MMM, 4/M, 4/MMM, -3, -3M1, -31M, "
                      "6/M, 6/MMM, M-3, M-3M) nor a crystal system (TRICLINIC, MONOCLINIC, ORTHORHOMBIC, TETRAGONAL, "
                      "TRIGONAL, HEXAGONAL, CUBIC): nothing is merged\n"),
            std::string::npos)
      << suite_testing::read_file("screen.txt");
  EXPECT_FALSE(fs::exists("r_merge.hkl"));
}

// FILE of a CIF reads its reflection loop by the loop's item names, whatever
// the widths of its columns: a loop as a CIF writer writes it (values one
// blank apart, python3-gemmi's own, or by hand with its items in another
// order, a row over two lines and a comment) gives the reflections that the
// same loop in the fixed columns of the import layout gives, where it was
// refused ("No reflection could be read"). A value that is not a number is
// named with its line and item.
TEST(ReflectionRuns, CifReflectionLoopsReadByTheirItemNames) {
  const char* header =
      "data_r\n_cell_length_a 6.0\n_cell_length_b 7.0\n_cell_length_c 8.0\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_diffrn_radiation_wavelength 0.71073\n";
  const std::vector<std::array<double, 6>> rows = {
      {1, 1, 1, 100.0, 2.0, 1}, {2, -1, 1, 50.5, 1.5, 1}, {-3, 2, 12, 2345.67, 98.76, 2}, {0, 0, 4, 0.25, 0.12, 1}};
  std::ostringstream fixed;
  fixed << header << "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                     "_refln_F_squared_sigma\n_refln_scale_group_code\n";
  for (const auto& r : rows)
    fixed << std::setw(4) << int(r[0]) << std::setw(5) << int(r[1]) << std::setw(5) << int(r[2]) << std::fixed
          << std::setprecision(2) << std::setw(9) << r[3] << std::setw(9) << r[4] << std::setw(5) << int(r[5]) << "\n";
  std::ostringstream free;
  free << header << "loop_\n_refln_F_squared_meas\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
                    "_refln_scale_group_code\n_refln_F_squared_sigma\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    free << r[3] << " " << int(r[0]) << " " << int(r[1]) << (i == 1 ? "\n# the next values continue the row\n  " : " ")
         << int(r[2]) << " " << int(r[5]) << " " << r[4] << "\n";
  }
  const auto imported = [&](const std::string& cif, std::string& screen) {
    std::ofstream("r.cif") << cif;
    std::ofstream("f.cfl") << "FILE r.cif\n";
    fs::remove("import.hkl");
    const int status = run_tabulon({"f.cfl"});
    screen = suite_testing::read_file("screen.txt");
    return status == 0 && fs::exists("import.hkl") ? suite_testing::read_file("import.hkl") : std::string();
  };
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::string screen;
  const std::string truth = imported(fixed.str(), screen);
  ASSERT_EQ(truth,
            "   1   1   1  100.00    2.00   1\n   2  -1   1   50.50    1.50   1\n  -3   2  12 2345.67   98.76   2\n"
            "   0   0   4    0.25    0.12   1\n")
      << screen;
  const std::string summary = screen.substr(screen.find("  >> Total number of reflections:"), 400);
  EXPECT_EQ(imported(free.str(), screen), truth) << screen;
  EXPECT_NE(screen.find(summary), std::string::npos) << screen;
  // A value that does not read stops the run, naming the line and the item.
  std::string bad = free.str();
  bad.replace(bad.rfind("0.25 0 0"), 8, "0.25 0 x");
  EXPECT_EQ(imported(bad, screen), "");
  EXPECT_NE(screen.find("the _refln_index_k 'x' is not an integer (line 21)"), std::string::npos) << screen;

  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  std::ofstream("write.py") << "import gemmi, sys\n"
                               "d = gemmi.cif.read_string(open('fixed.cif').read())\n"
                               "b = d.sole_block()\n"
                               "t = b.find('_refln_', ['index_h', 'index_k', 'index_l', 'F_squared_meas', "
                               "'F_squared_sigma', 'scale_group_code'])\n"
                               "rows = [[r.str(i) for i in range(6)] for r in t]\n"
                               "b.find_mmcif_category('_refln_').erase()\n"
                               "loop = b.init_loop('_refln_', ['index_h', 'index_k', 'index_l', 'F_squared_meas', "
                               "'F_squared_sigma', 'scale_group_code'])\n"
                               "for r in rows: loop.add_row([str(int(r[0])), str(int(r[1])), str(int(r[2])), "
                               "str(float(r[3])), str(float(r[4])), r[5]])\n"
                               "d.write_file('gemmi.cif')\n";
  std::ofstream("fixed.cif") << fixed.str();
  ASSERT_EQ(std::system("/usr/bin/python3 write.py"), 0);
  EXPECT_EQ(imported(suite_testing::read_file("gemmi.cif"), screen), truth) << suite_testing::read_file("gemmi.cif") << screen;
}

// The reflections of an .fcf file read by FCF_FILE are its comparison's own:
// a request on the reflection file after it works on that file's
// reflections, as without the FCF_FILE line, where SORT wrote the FCF's
// reflections, each with an intensity of 0.00, under the reflection file's
// name.
TEST(ReflectionRuns, RequestsAfterAnFcfFileTakeTheReflectionFile) {
  const std::string fcf = "data_run\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
                          " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_observed_status\n"
                          " 5 5 5 105.32 101.20 2.10 o\n 6 6 6 50.00 48.00 1.00 o\n";
  const std::string hkl = "   1   0   0   12.34    0.56\n   0   1   1  234.50    3.21\n  -1   1   2   45.67    1.02\n"
                          "   2   0  -2    8.90    0.77\n   0   0   0    0.00    0.00\n";
  const struct {
    const char* request;
    const char* file;
  } cases[] = {{"SORT INT\n", "r_sort_i.hkl"}, {"SHELL D 1.5 5\n", "r_shell_d.hkl"}, {"HKL_POS WRITE\n", "r_POS.hkl"}};
  for (const auto& c : cases) {
    std::string without, with;
    for (const bool fcf_line : {false, true}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream("r.hkl") << hkl;
      std::ofstream("run.fcf") << fcf;
      std::ofstream("r.cfl") << "CELL 5 6 7 90 90 90\nFILE r.hkl NO_STAT\n" << (fcf_line ? "FCF_FILE run.fcf\n" : "") << c.request;
      EXPECT_EQ(run_tabulon({"r.cfl"}), 0) << c.request << suite_testing::read_file("screen.txt");
      (fcf_line ? with : without) = suite_testing::read_file(c.file);
    }
    EXPECT_EQ(with, without) << c.request;
    EXPECT_NE(without.find("   0   1   1  234.50"), std::string::npos) << c.request << without;
  }
}

// A FILE line naming a file that is not there is refused and changes
// nothing: the requests after it work on the file named before, one by one
// as in a keyword file read whole, where the name was left blank (">>>  does
// not exist !") and nothing was sorted.
TEST(ReflectionRuns, AMissingReflectionFileLeavesTheOneBefore) {
  for (const char* request : {"SORT INT\n", "HKL_POS WRITE\n"})
    for (const char* way : {"r.cfl", "r.txt"}) {
      std::string alone, after_missing;
      for (const bool missing : {false, true}) {
        suite_testing::in_scratch_dir here;
        empty_folder();
        std::ofstream("r.hkl") << "   1   0   0   12.34    0.56\n   0   1   1  234.50    3.21\n   2   0  -2    8.90    0.77\n";
        std::ofstream(way) << "CELL 5 6 7 90 90 90\nFILE r.hkl NO_STAT\n" << (missing ? "FILE nothere.hkl\n" : "") << request;
        EXPECT_EQ(run_tabulon({way}), missing ? 1 : 0) << way << request;
        const std::string screen = suite_testing::read_file("screen.txt");
        if (missing) {
          EXPECT_EQ(tabulon_runs::count_of(screen, ">>> nothere.hkl does not exist !"), 1) << way << screen;
          EXPECT_EQ(screen.find(">>>  does not exist"), std::string::npos) << way << screen;
        }
        const std::string file = std::string(request) == "SORT INT\n" ? "r_sort_i.hkl" : "r_POS.hkl";
        (missing ? after_missing : alone) = suite_testing::read_file(file);
      }
      EXPECT_FALSE(alone.empty()) << way << request;
      EXPECT_EQ(after_missing, alone) << way << request;
    }
}

// The files made of a reflection file in a folder whose name holds a dot
// are named after the file's own name, beside it: sub.d/r_sort_i.hkl,
// sub.d/r_merge.hkl, sub.d/r_POS.hkl, sub.d/r_hklf5.hkl and the plots of
// sub.d/run.fcf, where the first dot of the path cut the name (sub_merge.hkl,
// and _merge.hkl for ./r.hkl).
TEST(ReflectionRuns, FilesOfAReflectionFileAreNamedAfterItsOwnName) {
  const std::string fcf = "data_run\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
                          " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_observed_status\n"
                          " 1 0 0 105.32 101.20 2.10 o\n 0 1 0 50.00 48.00 1.00 o\n";
  const struct {
    const char* request;
    const char* file;
  } cases[] = {{"SORT INT\n", "r_sort_i.hkl"}, {"MERGE\n", "r_merge.hkl"}, {"HKL_POS WRITE\n", "r_POS.hkl"},
               {"OBV_REV\n", "r_hklf5.hkl"}, {"FCF_FILE sub.d/run.fcf PLOT\n", "run_FCF.pgf"}};
  for (const auto& c : cases)
    for (const char* folder : {"sub.d/", "./"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      fs::create_directory("sub.d");
      std::ofstream("sub.d/r.hkl") << "   1   0   0   12.34    0.56\n   0   1   1  234.50    3.21\n   2   0  -2    8.90    0.77\n";
      std::ofstream("r.hkl") << "   1   0   0   12.34    0.56\n   0   1   1  234.50    3.21\n   2   0  -2    8.90    0.77\n";
      std::ofstream("sub.d/run.fcf") << fcf;
      std::ofstream("job.cfl") << "CELL 5 6 7 90 90 90\nWAVE 0.71073\nSPGR P 1\nFILE " << folder << "r.hkl NO_STAT\n" << c.request;
      run_tabulon({"job.cfl"});
      const bool fcf_plot = std::string(c.request).starts_with("FCF");
      const std::string where = fcf_plot || std::string(folder) == "sub.d/" ? "sub.d/" : "";
      EXPECT_TRUE(fs::exists(where + c.file)) << c.request << folder << suite_testing::read_file("screen.txt");
      for (const auto& entry : fs::directory_iterator("."))
        EXPECT_FALSE(entry.path().filename().string().starts_with("_") || entry.path().filename().string().starts_with("sub_"))
            << c.request << folder << entry.path();
    }
}

}  // namespace
