// The region integration of the integration mode: areas, parts, error, centroid and breadth
// against the closed forms of a Gaussian on a sloping background, through the mode's clicks on
// the plot, and the guards of a zero-width region and of a region without intensity.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "gui_testing.h"
#include "linefit_testing.h"
#include "lmo_box0.h"
#include "lmo_grad.h"
#include "lmo_int.h"
#include "lmo_mous.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace sk = second_kit;
namespace skt = second_kit::testing;
namespace gt = gui::testing;

// A Gaussian of area 200 and FWHM 0.5 at 40 degrees on the line 50 + 2 (x - 38), from 38 to 42.
constexpr double area = 200.0, fwhm = 0.5, centre = 40.0;
double line(double x) { return 50.0 + 2.0 * (x - 38.0); }
// The factor 2 / fwhm * sqrt(ln 2 / pi) normalises the Gaussian to unit area, so its top stands
// 200 x 4 x 0.4697 = 375.8 above the line. At 40 degrees the line is 54, which makes
// pattern(centre) about 429.8.
double pattern(double x) {
  const double u = (x - centre) / fwhm;
  return line(x) + area * 2.0 / fwhm * std::sqrt(std::log(2.0) / M_PI) * std::exp(-4.0 * std::log(2.0) * u * u);
}

// Pattern 1 holds the data and pattern 2 the two background heights. Both live in the global
// store, as do the mode flag and the results stream, so SetUp fills the data afresh and TearDown
// clears the mode.
class Integration : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = linefit_testing::start_lumeo();
    skt::WindowWidget(menu_module::main_window)->resize(600, 400);
    for (int i = 1; i <= 401; ++i) {
      // The store counts from 1: point 1 is at 38.00 and point 401 at 42.00, which gives 400
      // intervals of 0.01.
      const double x = 38.0 + 0.01 * (i - 1);
      lp::X(i, 1) = static_cast<float>(x), lp::Y(i, 1) = static_cast<float>(pattern(x));
      lp::sigma(i, 1) = 2.0f;
    }
    lp::nombre_de_points(1) = 401, lp::nb_patterns = 1, lp::trace_pattern(1) = 1;
    // The deviations of 2 are stored but flagged as not read, so a result without an error is
    // expected until a test sets this flag.
    lp::sigma_read(1) = 0;
    lp::data_file_features(1) = {
        .format_number = 1, .file_name = (dir_ / "gauss.dat").string(), .short_name = "gauss.dat"};
    lmo_box0::current_pattern = 1, lmo_box0::n_patterns_shown = 1;
  }
  void TearDown() override {
    lmo_mous::mode_integration = false;
    // The stream is global and may still be open when a test stops early, so it is closed before
    // the program is shut down.
    if (lmo_mous::integration_results.is_open()) lmo_mous::integration_results.close();
    linefit_testing::stop_lumeo();
  }
  // The clicked heights of the two ends, as the mode's handler leaves them.
  void Limits(float left, float right) {
    lp::X(1, 2) = 0.0f, lp::Y(1, 2) = left, lp::X(2, 2) = 0.0f, lp::Y(2, 2) = right;
  }
  fs::path dir_;
};

TEST_F(Integration, AGaussianOnASlopingBackgroundGivesItsAreaCentroidAndBreadth) {
  Limits(static_cast<float>(line(38.0)), static_cast<float>(line(42.0)));
  // The limits are point indices passed by reference, given here in reverse order; the call swaps
  // them in place.
  int first = 401, second = 1;
  lmo_int::calcul_integration(first, second);
  EXPECT_EQ(first, 1) << "the limits are put in order";
  const auto& r = lmo_int::last;
  EXPECT_EQ(r.points, 401);
  EXPECT_NEAR(r.area, area, 0.005 * area);
  EXPECT_FLOAT_EQ(r.area, r.positive + r.negative);
  EXPECT_NEAR(r.centroid, centre, 1e-3);
  EXPECT_NEAR(r.y_max, pattern(centre), 1e-2);
  // The expected breadth divides by the full height, background included: 200 / 429.8 = 0.465
  // degrees.
  EXPECT_NEAR(r.breadth, area / pattern(centre), 1e-3);
  EXPECT_FALSE(r.has_error) << "the data carry no deviations";
  const auto lines = skt::TextLines(lmo_mous::integration_window);
  ASSERT_GE(lines.size(), 16u);
  EXPECT_EQ(lines[1], " INTEGRATION:");
  EXPECT_EQ(lines[3], "   . low limit            =      38.0000");
  // The tail is copied from the line itself, so this compares just the 28-character label and
  // leaves the value open.
  EXPECT_EQ(lines[8], "   . positive part        = " + std::string(lines[8].substr(28)));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("+/-") != l.npos; }), 0);

  // With deviations of 2 on every point: the summed deviations of the trapezoids.
  lp::sigma_read(1) = 1;
  lmo_int::calcul_integration(first, second);
  EXPECT_TRUE(lmo_int::last.has_error);
  // Each of the 400 intervals adds 0.5 x 0.01 x 4 = 0.02, and the plain sum is 8; adding in
  // quadrature would give 0.4.
  EXPECT_NEAR(lmo_int::last.error, 4.0 * 0.5 * std::sqrt(16.0), 1e-3) << "0.5 dx sqrt(4 x 4) over 4 degrees";
}

TEST_F(Integration, DataBelowTheLineGiveANegativePart) {
  // A background line 100 above the data: every trapezoid is negative.
  Limits(static_cast<float>(line(38.0) + 400.0), static_cast<float>(line(42.0) + 400.0));
  int first = 1, second = 401;
  lmo_int::calcul_integration(first, second);
  EXPECT_LT(lmo_int::last.negative, 0.0f);
  EXPECT_NEAR(lmo_int::last.area, area - 400.0 * 4.0, 1.0);
  EXPECT_FLOAT_EQ(lmo_int::last.area, lmo_int::last.positive + lmo_int::last.negative);
}

TEST_F(Integration, AZeroWidthOrAZeroIntensityRegionIsGuarded) {
  Limits(50.0f, 50.0f);
  // The last result is global; clearing it lets the zero point count below show that the call
  // stopped before integrating.
  lmo_int::last = {};
  {
    gt::Responder box(std::vector<gt::Response>{{.kind = gt::RespondBox}});
    int first = 100, second = 100;
    lmo_int::calcul_integration(first, second);
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, "! Both limits of the integration are on the same point: nothing is integrated !");
    EXPECT_EQ(lmo_int::last.points, 0) << "nothing integrated";
  }
  // Data on the background line: no area, the centroid in the middle, no NaN.
  for (int i = 1; i <= 401; ++i) lp::Y(i, 1) = static_cast<float>(line(lp::X(i, 1)));
  Limits(static_cast<float>(line(38.0)), static_cast<float>(line(42.0)));
  gt::Responder box(std::vector<gt::Response>{{.kind = gt::RespondBox}});
  int first = 1, second = 401;
  lmo_int::calcul_integration(first, second);
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "! No intensity above the background: the centroid is the middle of the region !");
  // Heights and limits are rounded to float, so the area is compared within a tolerance.
  EXPECT_NEAR(lmo_int::last.area, 0.0f, 1e-3);
  EXPECT_FLOAT_EQ(lmo_int::last.centroid, 40.0f);
}

TEST_F(Integration, TheModesClicksIntegrateAndAppendARowToTheResultsFile) {
  lumeo_commands::redraw_plot();
  lumeo_commands::rw_control(611, 0, 0, 0);
  ASSERT_TRUE(lmo_mous::mode_integration);
  double fx = 0.0, fy = 0.0;
  // Dividing a known pixel position by its fraction of the window recovers the client size: a
  // fraction of 1.667 for pixel 1000 means 600 pixels.
  sk::point_to_portion(menu_module::main_window, {1000, 1000}, fx, fy);
  const double width = 1000.0 / fx, height = 1000.0 / fy;
  const auto click = [&](float x, float y) {
    const double px = (x - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left;
    // Window fractions grow downwards while Y grows upwards, hence the subtraction from the
    // frame's bottom.
    const double py = lg::frame_bottom - (y - lg::y_axis_min) * lg::y_scale_factor;
    lmo_mous::integration_proc(sk::MouseLeftClick,
                               {static_cast<int>(std::lround(px * width)), static_cast<int>(std::lround(py * height))},
                               {}, menu_module::main_window, {}, 0);
  };
  // The clicks lie three FWHM either side of the centre, so practically the whole Gaussian is
  // inside; the second click completes the region.
  click(38.5f, static_cast<float>(line(38.5)));
  click(41.5f, static_cast<float>(line(41.5)));
  EXPECT_NEAR(lmo_int::last.area, area, 0.03 * area) << "the clicked heights lie within a pixel of the line";
  EXPECT_NEAR(lmo_int::last.centroid, centre, 0.02);
  // Closing flushes the row to disk before the file is read back.
  lmo_mous::integration_results.close();
  std::istringstream rows(suite_testing::read_file(dir_ / "gauss_INT"));
  std::string header, row;
  std::getline(rows, header);
  std::getline(rows, row);
  EXPECT_EQ(header.substr(0, 20), "        Xlow       X");
  std::istringstream values(row);
  std::vector<double> v;
  for (double d = 0.0; values >> d;) v.push_back(d);
  ASSERT_EQ(v.size(), 8u) << row;
  EXPECT_NEAR(v[5], lmo_int::last.area, 0.01);
}

}  // namespace
