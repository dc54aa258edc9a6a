// The background of a pattern through its commands: points found by the automatic search or picked
// with the mouse, interpolated on the pattern and subtracted with the standard deviations; and the
// satellite search on the difference curve of a calculated profile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "gui_testing.h"
#include "linefit_testing.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_mous.h"
#include "lmo_peak.h"
#include "lmo_subg.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lm = lmo_mous;
namespace lg = lmo_grad;
namespace pk = lmo_peak;
namespace sb = lmo_subg;
namespace sk = second_kit;
namespace skt = second_kit::testing;
namespace gt = gui::testing;

// Items of the two choice dialogs and of the threshold dialogs.
constexpr int second_choice = 2, choice_ok = 3, choice_cancel = 4, peaks_ok = 16;

double line(double x) { return 100.0 + 2.0 * x; }
double gaussian(double x, double x0, double height) {
  const double u = (x - x0) / 0.3;
  return height * std::exp(-4.0 * std::log(2.0) * u * u);
}

class Background : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = linefit_testing::start_lumeo();
    format_ = lp::current_format;
    fs::current_path(dir_);
    skt::WindowWidget(menu_module::main_window)->resize(600, 400);
    QCoreApplication::processEvents();
    pk::peak_list_on = pk::background_mode = false;
    lm::nb_background_points = 0, lm::mode_background = false;
    sb::automatic_background = false;
    lp::extra_pattern = 0;
  }
  void TearDown() override {
    lm::mode_background = false, lm::nb_background_points = 0;
    pk::peak_list_on = pk::background_mode = false, pk::peak_list_count = 0;
    lmo_peakmoss::peaks_from_search = false;
    lp::current_format = format_;
    lp::sigma_arrays = false;
    fs::current_path(fs::temp_directory_path());
    linefit_testing::stop_lumeo();
  }
  // Pattern 1 from 10 to 60 degrees in steps of 0.02: two Gaussians on a sloping line, every point
  // with the standard deviation 3.
  void Pattern() {
    lmo_file::full_sigma_store();
    int n = 0;
    for (double x = 10.0; x <= 60.0 + 1e-9; x += 0.02) {
      ++n, lp::X(n, 1) = static_cast<float>(x);
      lp::Y(n, 1) = static_cast<float>(line(x) + gaussian(x, 25.0, 800.0) + gaussian(x, 40.0, 400.0));
      lp::sigma(n, 1) = 3.0f;
    }
    lp::nombre_de_points(1) = n, lp::nb_patterns = 1, lp::trace_pattern(1) = 1;
    lp::sigma_arrays = true, lp::sigma_read(1) = 1;
    lp::data_file_features(1) = {.format_number = 1, .file_name = "synthetic.dat"};
    lmo_box0::current_pattern = 1, lmo_box0::n_patterns_shown = 1;
    lg::x_axis_min = 10.0f, lg::x_axis_max = 60.0f;
  }
  // Runs the command with its dialogs answered by the clicks given; the messages shown.
  std::vector<std::string> Run(int command, const std::vector<std::vector<int>>& dialogs) {
    gt::Responder boxes({{.kind = gt::RespondBox}, {.kind = gt::RespondBox}});
    std::vector<skt::ItemAnswer> answers;
    for (const auto& clicks : dialogs) answers.push_back({.clicks = clicks});
    skt::ItemResponder responder(answers);
    lumeo_commands::rw_control(command, 0, 0, 0);
    seen_ = responder.seen();
    std::vector<std::string> texts;
    for (const gt::Seen& s : boxes.seen()) texts.push_back(s.text);
    return texts;
  }
  // A click of the button at the data position (x, y) in the background-points mode.
  void Click(int event, float x, float y) {
    double fx = 0.0, fy = 0.0;
    sk::point_to_portion(menu_module::main_window, {1000, 1000}, fx, fy);
    const double px = ((x - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left) * 1000.0 / fx;
    const double py = (lg::frame_bottom - (y - lg::y_axis_min) * lg::y_scale_factor) * 1000.0 / fy;
    lm::mouse_background(event, {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))}, {},
                         menu_module::main_window, {}, 0);
  }
  fs::path dir_;
  int format_ = 0;
  std::vector<skt::SeenDialog> seen_;
};

TEST_F(Background, DataMinusTheAutomaticBackgroundLeavesThePeaksWithTheirErrors) {
  Pattern();
  // No points yet: the automatic search runs first, then the interpolation is asked.
  EXPECT_TRUE(Run(622, {{choice_ok}}).empty());
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].title, "Select your interpolation type:");
  ASSERT_EQ(lp::nb_patterns, 2) << "the background curve is the last curve";
  EXPECT_EQ(lp::extra_pattern, 1) << "data - background shown after it";
  EXPECT_EQ(lp::data_file_features(2).title, "background (linear interpol.)");
  EXPECT_EQ(lp::data_file_features(3).title, "data - background");
  const int n = lp::nombre_de_points(1);
  ASSERT_EQ(lp::nombre_de_points(2), n);
  ASSERT_EQ(lp::nombre_de_points(3), n);
  for (int i = 1; i <= n; i += 25) {
    const double x = lp::X(i, 1);
    EXPECT_EQ(lp::X(i, 3), lp::X(i, 1));
    // Beyond the first and last background points the background stays flat.
    if (x > 11.0 && x < 59.0) { EXPECT_NEAR(lp::Y(i, 2), line(x), 1.0) << x; }
    EXPECT_FLOAT_EQ(lp::Y(i, 3), lp::Y(i, 1) - lp::Y(i, 2)) << x;
    EXPECT_FLOAT_EQ(lp::sigma(i, 3), std::sqrt(9.0f + lp::Y(i, 2))) << x;
  }
  EXPECT_EQ(lp::sigma_read(3), 1);
  EXPECT_EQ(lm::nb_background_points, 0) << "the points are used up";
  // Run again: the automatic search runs again and the spline replaces the straight lines.
  EXPECT_TRUE(Run(622, {{second_choice, choice_ok}}).empty());
  EXPECT_EQ(lp::nb_patterns, 3);
  EXPECT_EQ(lp::data_file_features(3).title, "background (spline interpol.)");
  for (int i = 101; i <= n - 100; i += 25) EXPECT_NEAR(lp::Y(i, 3), line(lp::X(i, 1)), 1.0) << lp::X(i, 1);
}

TEST_F(Background, LinearAndSplineInterpolationThroughThePoints) {
  // Pattern X values around three points (20, 10), (30, 30), (40, 20).
  const float xs[] = {10.0f, 20.0f, 25.0f, 30.0f, 35.0f, 40.0f, 50.0f};
  const float linear[] = {10.0f, 10.0f, 20.0f, 30.0f, 25.0f, 20.0f, 20.0f};
  for (int i = 1; i <= 7; ++i) lp::X(i, 1) = xs[i - 1], lp::Y(i, 1) = 100.0f;
  lp::nombre_de_points(1) = 7, lp::nb_patterns = 2, lmo_box0::current_pattern = 1;
  for (const int itype : {1, 2}) {
    lm::background_X = {20.0f, 30.0f, 40.0f}, lm::background_Y = {10.0f, 30.0f, 20.0f}, lm::nb_background_points = 3;
    sb::interpolate_background_points(itype);
    EXPECT_EQ(lm::nb_background_points, 0);
    ASSERT_EQ(lp::nombre_de_points(2), 7);
    for (int i = 1; i <= 7; ++i) {
      if (itype == 1) {
        EXPECT_FLOAT_EQ(lp::Y(i, 2), linear[i - 1]) << "flat beyond the ends, on the nodes: " << xs[i - 1];
      }
      if (itype == 2 && i % 2 == 0) { EXPECT_NEAR(lp::Y(i, 2), linear[i - 1], 1e-4) << xs[i - 1]; }
    }
    if (itype == 2) { EXPECT_GT(lp::Y(3, 2), 20.0f) << "the spline bends over the straight line"; }
  }
}

TEST_F(Background, ANegativeBackgroundAddsNoVariance) {
  lmo_file::full_sigma_store();
  lp::sigma_arrays = true, lp::sigma_read(1) = 1;
  for (int i = 1; i <= 3; ++i) lp::X(i, 1) = 10.0f * i, lp::Y(i, 1) = 5.0f, lp::sigma(i, 1) = 2.0f;
  lp::nombre_de_points(1) = 3, lp::nb_patterns = 2, lmo_box0::current_pattern = 1;
  lm::background_X = {10.0f, 30.0f}, lm::background_Y = {-10.0f, 6.0f}, lm::nb_background_points = 2;
  sb::interpolate_background_points(1);
  sb::data_moins_background();
  EXPECT_FLOAT_EQ(lp::Y(1, 3), 15.0f);
  EXPECT_FLOAT_EQ(lp::sigma(1, 3), 2.0f) << "the data's own error, not the root of a negative variance";
  EXPECT_FLOAT_EQ(lp::sigma(3, 3), std::sqrt(4.0f + 6.0f));
}

TEST_F(Background, PointsPickedWithTheMouseAreSortedAndSubtracted) {
  Pattern();
  lumeo_commands::redraw_plot();
  // Cancel in the first dialog: no mode.
  EXPECT_TRUE(Run(621, {{choice_cancel}}).empty());
  EXPECT_FALSE(lm::mode_background);
  EXPECT_TRUE(Run(621, {{second_choice, choice_ok}}).empty());
  ASSERT_TRUE(lm::mode_background) << "the background-points mode of the mouse";
  EXPECT_FALSE(sb::automatic_background);
  // Three clicks out of order on the line, the mode left open.
  for (const float x : {50.0f, 15.0f, 33.0f}) Click(sk::MouseLeftClick, x, static_cast<float>(line(x)));
  ASSERT_EQ(lm::nb_background_points, 3);
  EXPECT_EQ(lp::nb_patterns, 2);
  // While points exist the selection does nothing.
  EXPECT_TRUE(Run(621, {}).empty());
  EXPECT_TRUE(seen_.empty());
  // Cancel in the interpolation dialog: the mode is ended, the points kept.
  EXPECT_TRUE(Run(622, {{choice_cancel}}).empty());
  EXPECT_FALSE(lm::mode_background);
  ASSERT_EQ(lm::background_X.size(), 3u);
  EXPECT_LT(lm::background_X[0], lm::background_X[1]);
  EXPECT_LT(lm::background_X[1], lm::background_X[2]);
  EXPECT_EQ(lp::extra_pattern, 0);
  EXPECT_TRUE(Run(622, {{choice_ok}}).empty());
  const float tolerance = 3.0f / lg::y_scale_factor / 400.0f + 0.5f;  // a few pixels
  for (int i = 1; i <= lp::nombre_de_points(1); i += 50) {
    const double x = lp::X(i, 1);
    if (x >= 15.0 && x <= 50.0) { EXPECT_NEAR(lp::Y(i, 2), line(x), 3.0 * tolerance) << x; }
  }
  EXPECT_NEAR(lp::Y(751, 3), 800.0, 3.0 * tolerance) << "the peak at 25 degrees over its background";
}

TEST_F(Background, NoBackgroundPointAtAllIsReported) {
  // A smooth curve has no flat stretch: the automatic search finds fewer than two points.
  int n = 0;
  for (double x = 10.0; x <= 60.0 + 1e-9; x += 0.02)
    ++n, lp::X(n, 1) = static_cast<float>(x), lp::Y(n, 1) = static_cast<float>(0.05 * x * x);
  lp::nombre_de_points(1) = n, lp::nb_patterns = 1, lp::trace_pattern(1) = 1;
  lmo_box0::current_pattern = 1, lmo_box0::n_patterns_shown = 1;
  lg::x_axis_min = 10.0f, lg::x_axis_max = 60.0f;
  const auto messages = Run(622, {});
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], " You have to select background points before !");
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::extra_pattern, 0);
}

TEST_F(Background, SatellitesAreSearchedOnTheDifferenceCurveOfACalculatedProfile) {
  // Without a calculated profile the command says so.
  Pattern();
  auto messages = Run(402, {});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "! The satellite search works on a calculated profile (.PRF file): none is shown !");
  // Observed = calculated + a satellite of 150 at 33 degrees; the difference drawn lowered by 50.
  const float shift = 50.0f;
  int n = 0;
  for (double x = 10.0; x <= 60.0 + 1e-9; x += 0.02) {
    ++n;
    const float calc = static_cast<float>(line(x) + gaussian(x, 25.0, 800.0));
    for (const int c : {1, 2, 3}) lp::X(n, c) = static_cast<float>(x);
    lp::Y(n, 2) = calc, lp::Y(n, 1) = calc + static_cast<float>(gaussian(x, 33.0, 150.0));
    lp::Y(n, 3) = lp::Y(n, 1) - lp::Y(n, 2) - shift;
  }
  for (const int c : {1, 2, 3}) lp::nombre_de_points(c) = n, lp::trace_pattern(c) = 1;
  lp::X(1, 4) = 25.0f, lp::Y(1, 4) = -60.0f, lp::nombre_de_points(4) = 1, lp::trace_pattern(4) = 1;
  lp::nb_patterns = 4, lp::current_format = 101;
  messages = Run(402, {{peaks_ok}});
  ASSERT_EQ(messages, (std::vector<std::string>{"  1 peaks have been found"}));
  EXPECT_NEAR(pk::profile_offset, line(10.0) + shift, 1e-3) << "the observed minimum plus the shift";
  ASSERT_EQ(pk::peak_list_count, 1);
  EXPECT_NEAR(pk::position_pic[1], 33.0, 0.02);
  // On the level of the drawn difference curve.
  EXPECT_NEAR(pk::intensite_pic[1], 150.0 - shift, 1.0);
  EXPECT_NEAR(pk::background_pic[1], -shift, 1.0);
  ASSERT_EQ(lp::nb_patterns, 5) << "the peak curve after the four curves of the profile";
  EXPECT_NEAR(lp::Y(1, 5), 150.0 - shift, 1.0);
  std::istringstream aps(suite_testing::read_file(dir_ / "peak.aps"));
  std::string line;
  std::getline(aps, line), std::getline(aps, line);
  double x = 0.0, y = 0.0, b = 0.0;
  ASSERT_TRUE(aps >> x >> y >> b);
  EXPECT_NEAR(y, 150.0 - shift, 1.0);
  EXPECT_NEAR(b, -shift, 1.0);
  // The background file holds the values of the drawn difference curve too.
  std::istringstream bkg(suite_testing::read_file(dir_ / "background.xy"));
  for (int k = 0; k < 3; ++k) std::getline(bkg, line);
  ASSERT_TRUE(bkg >> x >> y);
  EXPECT_NEAR(y, -shift, 0.5);
  // A second search replaces the peak curve.
  messages = Run(402, {{peaks_ok}});
  EXPECT_EQ(lp::nb_patterns, 5);
}

}  // namespace
