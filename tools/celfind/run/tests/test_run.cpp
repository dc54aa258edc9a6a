// The input file, the search passes and the zero-point estimation of the
// indexing program.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "celfind_run.h"
#include "celfind_shared.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

using namespace celfind_shared;

// A file that cannot be opened yields an empty string, so a find on it fails as an ordinary
// expectation.
std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the input text as the program does; the condensed results stay in
// the scratch file "input.ucp".
void read_input(const std::string& text) {
  // These are globals shared by all tests; a stop or a setting left by an earlier input would
  // otherwise leak into this one.
  job_settings = {};
  observed_lines = {};
  search_state = {};
  run_stopped = false;
  stop_status = 0;
  run_files.input_name = suite_testing::scratch_file("input.cfd");
  // The temporary stream closes at the end of the statement, so the text is complete on disk
  // before the unit opens it.
  std::ofstream(run_files.input_name) << text;
  // A failed assertion leaves only this helper, and the calling test goes on.
  ASSERT_EQ(runtime_units::open(input_unit, run_files.input_name, {.status = "old"}), 0);
  runtime_units::open(OUT_UNIT, suite_testing::scratch_file("input.ind"), {.status = "replace"});
  runtime_units::open(CONDENSED_UNIT, suite_testing::scratch_file("input.ucp"), {.status = "replace"});
  reset_listing_position();
  celfind_run::read_indexing_input();
  runtime_units::close(input_unit);
  runtime_units::close(OUT_UNIT);
  // Closed here so that the tests can read the finished file back.
  runtime_units::close(CONDENSED_UNIT);
}

// Four instruction lines. The first carries a trailing remark, and the last gives just two values,
// which is accepted although a single one is not.
const char* const instructions =
    "20 2 1 1 1 1 0 0  ! systems\n25 25 25 0 2500 90 125\n1.540598 0 0 0\n0.03 10\n";
// Seven positions with 20.0 given twice and 25.0 out of order, to exercise both merging and
// sorting.
const char* const positions = "10.0\n20.0\n20.0\n30.0\n25.0\n40.0\n45.0\n";

TEST(CelfindInput, HeaderLinesAndDefaults) {
  // The title is the line directly before the instructions; the plain line above it is passed
  // over.
  read_input(std::string("# comment\n! DATA FILE: x.dat\n! INSTRM:  3\nskipped line\ntitle of the run\n") + instructions +
             positions);
  ASSERT_FALSE(run_stopped);
  EXPECT_EQ(job_settings.INSTRM, 3);
  EXPECT_EQ(job_settings.title, "title of the run");
  EXPECT_FLOAT_EQ(job_settings.lambda1, 1.540598f);
  EXPECT_FLOAT_EQ(job_settings.lambda2, 1.540598f);
  EXPECT_NE(contents(suite_testing::scratch_file("input.ucp")).find("   . INSTRM:  3\n"), std::string::npos);
  // Two equal positions leave one line; the lines are sorted by 2-theta.
  EXPECT_EQ(observed_lines.n_read, 7);
  EXPECT_EQ(observed_lines.n_lines_read, 6);
  EXPECT_EQ(job_settings.N, 6);
  for (int i = 1; i < 6; ++i) EXPECT_LT(observed_lines.obs_2theta(i), observed_lines.obs_2theta(i + 1));
  // The position 10.0 is 2-theta, so theta is 5 degrees and d = 1.540598 / (2 sin 5) = 8.838.
  EXPECT_NEAR(observed_lines.obs_d(1), 1.540598 / (2 * std::sin(5.0 * 3.14159265358979 / 180)), 1e-4);
  EXPECT_FLOAT_EQ(search_state.tol_2theta, 0.045f);

  read_input(std::string("first line\nno header title\n") + instructions + positions);
  // Without an INSTRM header line the value falls back to -99, which also goes to the condensed
  // file.
  EXPECT_EQ(job_settings.INSTRM, -99);
  EXPECT_EQ(job_settings.title, "no header title");
  EXPECT_NE(contents(suite_testing::scratch_file("input.ucp")).find("   . INSTRM:-99\n"), std::string::npos);

  read_input(std::string("! DATA FILE: x.dat\n! INSTRM:  0\n! WAVE: 1.540560 1.544390 0.5\ntitle\n") + instructions + positions);
  EXPECT_EQ(job_settings.wave_line_given, -1);
  // In the first input lambda2 took the value of lambda1; here it comes from the WAVE header line.
  EXPECT_FLOAT_EQ(job_settings.lambda2, 1.544390f);
}

TEST(CelfindInput, DSpacingsInIncreasingOrderAreReversed) {
  // The 6 and 3 announce six lines given as d-spacings. The zeros further on ask for defaults,
  // which the checks on EPS, WAVE and VOLMAX confirm.
  read_input("x\ntitle\n6 3 1 0 0 0 0 0\n0 0 0 0 0 0 0\n0 0 0 0\n0 10\n1.2\n1.5\n2.0\n2.5\n3.0\n4.0\n");
  ASSERT_FALSE(run_stopped);
  EXPECT_FLOAT_EQ(job_settings.EPS, 0.03f);
  EXPECT_FLOAT_EQ(observed_lines.obs_d(1), 4.0f);
  EXPECT_FLOAT_EQ(observed_lines.obs_d(6), 1.2f);
  EXPECT_FLOAT_EQ(job_settings.WAVE, 1.540598f);
  EXPECT_FLOAT_EQ(job_settings.VOLMAX, 2500.0f);
}

TEST(CelfindInput, FourthLineSelectsItsValues) {
  struct fourth_case {
    const char* line;
    bool stops;
    int zero_mode, option, n_imp;
  };
  // The fourth value selects the zero mode: 0.3 gives 2, 1.0 gives 1, and 0.7 stops the run. Lines
  // of one, four or eight values stop it as well. The numbers in the stopping rows are fillers
  // that are not compared.
  const fourth_case cases[] = {
      {"0.03 10 0 0.3 0 0 0", false, 2, 0, 0}, {"0.03 10 -2 1.0 1 5 0", false, 1, 1, -2},
      {"0.03 10 0 0.7 0 0 0", true, 0, 0, 0},  {"0.03 10 0 1", true, 0, 0, 0},
      {"0.03", true, 0, 0, 0},                 {"0.03 10 0 0 0 0 0 0", true, 0, 0, 0},
  };
  for (const fourth_case& c : cases) {
    read_input(std::string("x\ntitle\n20 2 1 0 0 0 0 0\n0 0 0 0 0 0 0\n1.540598 0 0 0\n") + c.line + "\n" + positions);
    EXPECT_EQ(run_stopped, c.stops) << c.line;
    if (c.stops) {
      EXPECT_EQ(stop_status, 1);
      continue;
    }
    EXPECT_EQ(job_settings.zero_mode, c.zero_mode) << c.line;
    EXPECT_EQ(job_settings.CELFIND06_OPTION, c.option) << c.line;
    // For -2 this expects 3 with stepwise mode on; for 0 it expects 1 with it off.
    EXPECT_EQ(search_state.unindexed_max1, std::abs(c.n_imp) + 1);
    EXPECT_EQ(search_state.unindexed_stepwise, c.n_imp < 0 ? 1 : 0);
  }
}

TEST(CelfindInput, UnreadableLinesEndTheRun) {
  // A word among the positions stops the run.
  read_input(std::string("x\ntitle\n") + instructions + "10.0\nabc\n");
  EXPECT_TRUE(run_stopped);
  read_input(std::string("x\ntitle\n") + instructions + "10.0\n20.0\n");  // fewer than five lines
  EXPECT_TRUE(run_stopped);
  // The first instruction line breaks off after three values and nothing follows it.
  read_input("x\ntitle\n20 2 1\n");
  EXPECT_TRUE(run_stopped);
}

TEST(CelfindZeroShift, OrdersOfOneReflectionGiveTheOffset) {
  // Lines 100, 200 and 300 of a cubic cell a = 6.0 A read 0.05 degree high,
  // with three lines that are no orders of them.
  observed_lines = {};
  const double a = 6.0, lambda = 1.540598, pi = 3.14159265358979;
  const double d[] = {a, a / 2, a / 3, 2.7, 2.2, 1.9};
  observed_lines.n_lines_read = 6;
  for (int i = 1; i <= 6; ++i) {
    observed_lines.obs_d(i) = static_cast<float>(d[i - 1]);
    // For d = 6.0 the true angle is 14.752 degrees, stored as 14.802.
    observed_lines.obs_2theta(i) = static_cast<float>(2 * std::asin(lambda / (2 * d[i - 1])) * 180 / pi + 0.05);
    // The spacing is recomputed from the shifted angle, so that both arrays describe the same
    // faulty reading; 6.0 becomes about 5.980.
    observed_lines.obs_d(i) = static_cast<float>(lambda / (2 * std::sin(observed_lines.obs_2theta(i) / 2 * pi / 180)));
  }
  // Set by hand because read_input does not run here; it is the value that an EPS of 0.03 leads
  // to.
  search_state.tol_2theta = 0.045f;
  job_settings.zero_mode = 1;
  float first = 0, second = 0;
  int passes = 0;
  celfind_run::estimate_zero_shift(first, second, passes);
  EXPECT_EQ(job_settings.zero_mode, 1);
  EXPECT_EQ(passes, 1);
  // The result is a correction to be added, so lines that read high give a negative value.
  EXPECT_NEAR(first, -0.05f, 0.005f);

  // Lines without integer ratios give no correction.
  const double odd[] = {5.1, 3.7, 2.9, 2.45, 2.15, 1.83};
  for (int i = 1; i <= 6; ++i) {
    observed_lines.obs_d(i) = static_cast<float>(odd[i - 1]);
    observed_lines.obs_2theta(i) = static_cast<float>(2 * std::asin(lambda / (2 * odd[i - 1])) * 180 / pi);
  }
  celfind_run::estimate_zero_shift(first, second, passes);
  // The call starts with mode 1 left over from the successful estimate, so -1 is its own mark for
  // finding no correction.
  EXPECT_EQ(job_settings.zero_mode, -1);
}

}  // namespace
