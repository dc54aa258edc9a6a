// The crystallinity rate: the rate of a pattern over a background of straight segments, and the
// menu command driven by the user's clicks in the plot window.
#include <gtest/gtest.h>

#include "gui_testing.h"
#include "lmo_calc.h"
#include "lmo_grad.h"
#include "lmo_mous.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <vector>

namespace {

namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace sk = second_kit;
namespace kt = gui::testing;
namespace st = second_kit::testing;

TEST(LumeoCrystallinity, RateOverTheBackgroundSegments) {
  const std::vector<float> x = {0, 1, 2, 3, 4, 5};
  struct Case {
    std::vector<float> y, bx, by;
    bool computed;
    float rate;
  };
  const std::vector<Case> cases = {
      // only background: every point on the segments
      {{10, 10, 10, 10, 10, 10}, {0, 5}, {10, 10}, true, 0.0f},
      // one peak of 30 above a flat background of 10: 30 / (60 + 30)
      {{10, 10, 40, 10, 10, 10}, {0, 5}, {10, 10}, true, 30.0f / 90.0f},
      // points on a picked abscissa take its intensity; those outside the range do not count
      {{99, 10, 20, 30, 99, 99}, {1, 2, 3}, {10, 10, 10}, true, 1.0f - 30.0f / 60.0f},
      // a sloping background interpolated between its points: 0, 1, .. 5 under six points of 5
      {{5, 5, 5, 5, 5, 5}, {0, 5}, {0, 5}, true, 1.0f - 15.0f / 30.0f},
      // no rate: one point, or a range without intensity
      {{10, 10, 10, 10, 10, 10}, {2}, {1}, false, 0.0f},
      {{0, 0, 0, 0, 0, 0}, {0, 5}, {1, 1}, false, 0.0f},
      {{10, 10, 10, 10, 10, 10}, {7, 9}, {1, 1}, false, 0.0f},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    float rate = -1.0f;
    EXPECT_EQ(lmo_calc::crystallinity_of(x, cases[c].y, cases[c].bx, cases[c].by, rate), cases[c].computed) << c;
    if (cases[c].computed) {
      EXPECT_NEAR(rate, cases[c].rate, 1e-6) << c;
    }
  }
}

void Click(int window, sk::Point at, Qt::MouseButton button = Qt::LeftButton) {
  const int layer = st::LayerHandle(window);
  kt::SendMouse(layer, QEvent::MouseButtonPress, button, {double(at.x), double(at.y)});
  kt::SendMouse(layer, QEvent::MouseButtonRelease, button, {double(at.x), double(at.y)});
  st::DispatchPending();
}

// The pixel of a data point under the graduations in force.
sk::Point PixelOf(float x, float y) {
  const QImage image = sk::testing::GrabCanvas(menu_module::main_window);
  const double wx = (x - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left;
  const double wy = lg::frame_bottom - (y - lg::y_axis_min) * lg::y_scale_factor;
  return {static_cast<int>(wx * image.width() + 0.5), static_cast<int>(wy * image.height() + 0.5)};
}

TEST(LumeoCrystallinityCommand, TheMenuCommandReportsTheRateOfTheClickedBackground) {
  suite_testing::in_scratch_dir here;
  setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
  lp::start_store(true);
  lumeo_settings::read_lumeo_set(false);
  lp::definition_couleurs();
  sk::initialize_realwin();
  menu_module::main_window = sk::create_window({.title = "plot", .style = sk::WindowDrawing});
  st::WindowWidget(menu_module::main_window)->resize(600, 400);
  QCoreApplication::processEvents();
  lmo_plot::install();
  lmo_calc::install();
  // A pattern of 41 points at 100 counts with one point of 400.
  lp::nb_patterns = 1;
  for (int i = 0; i <= 40; ++i) lp::X(i + 1, 1) = 10.0f + 0.5f * i, lp::Y(i + 1, 1) = i == 20 ? 400.0f : 100.0f;
  lp::nombre_de_points(1) = 41;
  lp::trace_pattern(1) = 1;
  lp::pattern_features(1) = lp::pattern_features_in_setting_file(1) = {255, 0, 0.0f, 1, 1};
  lumeo_commands::rw_control(627, 0, 0, 0);
  ASSERT_TRUE(lmo_mous::mode_background);
  const int window = menu_module::main_window;
  // Picked from right to left at the background's height.
  for (const float at : {28.0f, 20.0f, 12.0f}) Click(window, PixelOf(at, 100.0f));
  Click(window, {300, 200}, Qt::RightButton);
  EXPECT_FALSE(lmo_mous::mode_background);
  EXPECT_FALSE(lmo_mous::mode_crystallinity);
  ASSERT_EQ(lmo_mous::background_X.size(), 3u);
  EXPECT_LT(lmo_mous::background_X[0], lmo_mous::background_X[2]) << "the points are kept in increasing X";
  // Within the picked range the peak carries 300 of 33 x 100 + 300 counts, give or take the
  // clicked heights of a pixel.
  const auto at = lp::message.find("> Estimated crystallinity rate of polymer: ");
  ASSERT_NE(at, std::string::npos) << lp::message;
  const float rate = std::stof(lp::message.substr(at + 44));
  EXPECT_NEAR(rate, 300.0f / 3600.0f, 0.015f) << lp::message;
  const auto lines = st::TextLines(lmo_mous::background_points_window);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Estimated crystallinity rate"), std::string::npos);
  lumeo_commands::installed_commands.clear();
  lumeo_commands::command_file_routines.clear();
  lumeo_commands::redraw_hook = nullptr;
  lmo_mous::crystallinity_hook = nullptr;
  menu_module::main_window = 0;
  st::Reset();
  unsetenv("LUMEO");
}

}  // namespace
