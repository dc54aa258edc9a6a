// The linear fit of microstructural data: the line through exact points, the Halder-Wagner size
// and strain, and the refusal of a fit without two abscissae.
#include <gtest/gtest.h>

#include "lmo_calc.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cstdlib>
#include <vector>

namespace {

namespace lp = lumeo_params;
namespace lc = lmo_calc;
namespace skt = second_kit::testing;

// Each test loads pattern 1 with Points, runs command 626 and reads the outcome in two places: the
// text lines of the fit window and the fitted line in slot 2.
class LumeoLinearFit : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(true);  // no dialog: all points are fitted
    lumeo_settings::read_lumeo_set(false);
    second_kit::initialize_realwin();
    lc::install();
    // Reports are appended to an existing fit window, so the handle is cleared to start each test
    // without one.
    lc::linear_fit_window = 0;
    lc::ass_plot = false;
  }
  void TearDown() override {
    lumeo_commands::installed_commands.clear();
    lp::command_file_run = false;
    skt::Reset();
    unsetenv("LUMEO");
  }
  // Overwrites pattern 1 instead of adding a pattern, so a test can call it again for a second
  // fit. It leaves extra_pattern as it was.
  static void Points(const std::vector<std::pair<float, float>>& points) {
    lp::nb_patterns = 1;
    for (std::size_t i = 0; i < points.size(); ++i)
      lp::X(int(i) + 1, 1) = points[i].first, lp::Y(int(i) + 1, 1) = points[i].second;
    lp::nombre_de_points(1) = int(points.size());
    lp::trace_pattern(1) = 1;
  }
  // Compares whole lines, padding included, and searches the entire window, so the lines of an
  // earlier report are still found after a second one.
  static bool Has(const std::string& line) {
    for (const std::string& l : skt::TextLines(lc::linear_fit_window))
      if (l == line) return true;
    return false;
  }
  suite_testing::in_scratch_dir here_;
};

TEST_F(LumeoLinearFit, PointsOnALineGiveThatLineWithChiSquareZero) {
  // The points lie on y = 2 x + 1.
  Points({{1, 3}, {2, 5}, {3, 7}});
  lumeo_commands::rw_control(626, 0, 0, 0);
  EXPECT_TRUE(Has("      a =    2.00000"));
  EXPECT_TRUE(Has("      b =    1.00000"));
  EXPECT_TRUE(Has("   Chi2 =   0.000000"));
  ASSERT_EQ(lp::extra_pattern, 1);
  // Three data points give four here, because the drawn line starts with an extra point at X = 0,
  // where Y is the intercept 1.
  ASSERT_EQ(lp::nombre_de_points(2), 4);
  const float expected[4][2] = {{0, 1}, {1, 3}, {2, 5}, {3, 7}};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(lp::X(i, 2), expected[i - 1][0]);
    EXPECT_FLOAT_EQ(lp::Y(i, 2), expected[i - 1][1]);
  }
  EXPECT_EQ(lp::data_file_features(2).title, "linear fit");
  EXPECT_EQ(lp::pattern_features(2).color, 255);
}

TEST_F(LumeoLinearFit, TheSizeStrainPlotGivesSizeAndStrainAndAPointAloneIsRefused) {
  // Selects the size and strain report, so it has to be set before the command runs.
  lc::ass_plot = true;
  // Slope 4 and intercept 0.0009: the size 1000 / 4 and the strain 2 sqrt(0.0009).
  Points({{1, 4.0009f}, {2, 8.0009f}, {3, 12.0009f}});
  lumeo_commands::rw_control(626, 0, 0, 0);
  EXPECT_TRUE(Has(" ===> Apparent size (A) = 1000./a   :   250.00"));
  EXPECT_TRUE(Has(" ===> Apparent strain   = 2.sqrt(b) :     0.06 E-04"));
  const int lines = int(skt::TextLines(lc::linear_fit_window).size());

  // A single abscissa determines no slope.
  Points({{2, 5}});
  // The first fit left this at 1; cleared by hand, it stays 0 only if the refused fit draws
  // nothing.
  lp::extra_pattern = 0;
  lumeo_commands::rw_control(626, 0, 0, 0);
  EXPECT_TRUE(Has(" ! At least two points of different X must be chosen: no line fitted !"));
  EXPECT_GT(int(skt::TextLines(lc::linear_fit_window).size()), lines) << "a second report is appended";
  EXPECT_EQ(lp::extra_pattern, 0) << "nothing is drawn";
}

}  // namespace
