// The reflection-file commands run through the program: the capacity the
// settings file gives, the layout of the theta table and of the space-group
// rows, the sinTheta/lambda of an .fcf file from its own cell, a line
// that cannot be read named by the file, line and field, and a refused
// comparison of two files that runs nothing or stops at an unreadable line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    std::ofstream("r.hkl") << "   1   0   0    2.37    1.00\n   0   1   0 18000.00    1.00\n -10-100   2 9000.00    1.00\n";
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

// After a comparison, a refused HKL_DIFF line (one file, or a missing one)
// compares nothing: the file of the good one is not written again, and the
// session, whose input ends after the refusal, fails.
TEST(ReflectionRuns, RefusedComparisonRunsNothing) {
  for (const char* refused : {"HKL_DIFF a.hkl\n", "HKL_DIFF a.hkl nothere.hkl\n"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("a.hkl") << "   1   0   0  100.00    5.00\n   2   0   0   20.00    2.00\n";
    std::ofstream("b.hkl") << "   1   0   0   40.00    2.00\n   2   0   0    5.00    1.00\n";
    EXPECT_EQ(run_tabulon({}, std::string("HKL_DIFF a.hkl b.hkl\n") + refused + "END\n"), 1);
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_EQ(tabulon_runs::count_of(screen, "  >> HKL_diff.hkl file has been created."), 1) << refused << screen;
    EXPECT_EQ(screen.find("Error opening the"), std::string::npos) << refused << screen;
  }
}

// A reflection line that does not read stops the comparison, named with its
// file and line: the run fails, no HKL_diff.hkl is written (one that a
// comparison before wrote keeps its lines) and none is said to be created.
TEST(ReflectionRuns, ComparisonStopsAtAnUnreadableLine) {
  const std::string good = "   1   0   0  100.00    5.00\n   3   0   0   20.00    2.00\n";
  const std::string bad = "   3   0   0   40.00    2.00\n   2   0   0  xx0.00    1.00\n";
  const std::string unreadable = ": Bad real number in field F8.2 at column 13: '  xx0.00': HKL_diff.hkl is not written.";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string typed;
    std::string said;
    const char* kept;  // HKL_diff.hkl afterwards, nullptr when there is none
  } cases[] = {
      {"second file", {"d.cfl"}, "HKL_DIFF a.hkl bad.hkl\n", "  >> Line 2 of bad.hkl cannot be read" + unreadable, nullptr},
      {"first file", {"d.cfl"}, "HKL_DIFF bad.hkl a.hkl\n", "  >> Line 2 of bad.hkl cannot be read" + unreadable, nullptr},
      {"no number", {"d.cfl"}, "HKL_DIFF nan.hkl a.hkl\n",
       "  >> Line 1 of nan.hkl cannot be read: Bad real number (not finite, or beyond range) in field F8.2 at column 13: "
       "'     NaN': HKL_diff.hkl is not written.",
       nullptr},
      {"short header", {"d.cfl"}, "HKL_DIFF short.int a.hkl\n",
       "  >> short.int ends within the three header lines of an integrated-intensity file: HKL_diff.hkl is not written.",
       nullptr},
      {"after a good one, typed", {}, "HKL_DIFF a.hkl a2.hkl\nHKL_DIFF a.hkl bad.hkl\nEND\n",
       "  >> Line 2 of bad.hkl cannot be read" + unreadable, "   3   0   0   10.00    2.24\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("a.hkl") << good;
    std::ofstream("a2.hkl") << "   3   0   0   10.00    1.00\n";
    std::ofstream("bad.hkl") << bad;
    std::ofstream("nan.hkl") << "   1   0   0     NaN    5.00\n";
    std::ofstream("short.int") << "title\n(3i4,2f8.2)\n";
    std::ofstream("d.cfl") << c.typed;
    EXPECT_EQ(run_tabulon(c.args, c.args.empty() ? c.typed : ""), 1) << c.what;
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

}  // namespace
