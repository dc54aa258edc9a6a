// The zoom mode of the plot window driven by injected mouse events: a box zooms on its data
// coordinates, a right click returns to the full view, a move reads the coordinates out.
#include "plot_fixture.h"

#include "gui_testing.h"
#include "lmo_mous.h"

#include <cmath>

namespace {

using namespace lumeo_plot_testing;
namespace lg = lmo_grad;
namespace lz = lmo_zoom;
namespace kt = gui::testing;
namespace st = second_kit::testing;

using LumeoMouse = LumeoPlotTest;

// The data coordinates of a pixel under the graduations in force.
std::pair<double, double> DataAt(int window, sk::Point pixel) {
  double x = 0.0, y = 0.0;
  sk::point_to_portion(window, pixel, x, y);
  return {(x - lg::frame_left) / lg::x_scale_factor + lg::x_axis_min,
          (lg::frame_bottom - y) / lg::y_scale_factor + lg::y_axis_min};
}

TEST_F(LumeoMouse, ADraggedBoxZoomsOnItsDataAndARightClickUnzooms) {
  OpenWindow(600, 400);
  AddCurve({10, 15, 20, 25, 30}, {100, 400, 900, 400, 100}, {255, 0, 0.0f, 1, 1});
  lmo_plot::dessin();
  const int window = menu_module::main_window;
  const int layer = st::LayerHandle(window);
  const sk::Point from{200, 120}, to{380, 300};
  const auto [x1, y1] = DataAt(window, from);
  const auto [x2, y2] = DataAt(window, to);
  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::LeftButton, {double(from.x), double(from.y)});
  kt::SendMouse(layer, QEvent::MouseMove, Qt::LeftButton, {300.0, 200.0});
  kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::LeftButton, {double(to.x), double(to.y)});
  st::DispatchPending();
  EXPECT_TRUE(lz::zoom_on);
  EXPECT_NEAR(lz::plot_x_min, x1, 1e-4);
  EXPECT_NEAR(lz::plot_x_max, x2, 1e-4);
  EXPECT_NEAR(lz::plot_y_min, y2, 1e-3) << "the box's bottom is its Y minimum";
  EXPECT_NEAR(lz::plot_y_max, y1, 1e-3);
  EXPECT_LE(lg::x_axis_min, lz::plot_x_min) << "the axis ends at the graduations around the box";
  EXPECT_GE(lg::x_axis_max, lz::plot_x_max);
  EXPECT_GT(lg::x_axis_min, 10.0f);

  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::RightButton, {300.0, 200.0});
  kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::RightButton, {300.0, 200.0});
  st::DispatchPending();
  EXPECT_FALSE(lz::zoom_on);
  EXPECT_EQ(lz::plot_x_min, 10.0f);
  EXPECT_EQ(lz::plot_x_max, 30.0f);
  EXPECT_EQ(lz::plot_y_max, 900.0f);
}

TEST_F(LumeoMouse, AMoveShowsTheCoordinatesAndTheSpacingInTheStatusBar) {
  OpenWindow(600, 400);
  lp::longueur_d_onde(1) = 1.5406f;
  AddCurve({10, 20, 30}, {0, 50, 100}, {255, 0, 0.0f, 1, 1});
  lmo_plot::dessin();
  menu_module::general_status_bar();
  const int window = menu_module::main_window;
  const sk::Point at{300, 200};
  const auto [x, y] = DataAt(window, at);
  kt::SendMouse(st::LayerHandle(window), QEvent::MouseMove, Qt::NoButton, {double(at.x), double(at.y)});
  st::DispatchPending();
  const std::string& x_text = menu_module::status_bar_items.fields[4].text;
  const std::string& y_text = menu_module::status_bar_items.fields[5].text;
  const double d = 1.5406 / (2 * std::sin(x * M_PI / 360));
  char expected[64];
  std::snprintf(expected, sizeof expected, "2Th = %12.5f", x);
  EXPECT_EQ(x_text.rfind(expected, 0), 0u) << x_text;
  std::snprintf(expected, sizeof expected, "[d=%10.5f A", d);
  EXPECT_NE(x_text.find(expected), std::string::npos) << x_text;
  EXPECT_EQ(y_text.rfind("Y = ", 0), 0u);
  EXPECT_NEAR(std::stod(y_text.substr(4)), y, 1e-3 * std::fabs(y) + 1e-3) << y_text;

  // At the frame's left side the read-out is empty.
  lmo_mous::affichage_coordonnees(lg::frame_left, 0.5f);
  EXPECT_EQ(menu_module::status_bar_items.fields[4].text, "X = ");
}

}  // namespace
