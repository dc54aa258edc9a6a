// The zoom mode of the plot window driven by injected mouse events: a box zooms on its data
// coordinates, a right click returns to the full view, a move reads the coordinates out.
#include "plot_fixture.h"

#include "gui_testing.h"
#include "lmo_mous.h"
#include "lumeo_commands.h"

#include <QString>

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
  // Undoes the plot's scaling: the pixel becomes a fraction of the window, then its distance from
  // the frame's left or bottom side is divided by the scale factor and added to the axis minimum.
  // Fractions grow downwards, hence frame_bottom - y. The result holds just until a zoom or redraw
  // changes the scales.
  double x = 0.0, y = 0.0;
  sk::point_to_portion(window, pixel, x, y);
  return {(x - lg::frame_left) / lg::x_scale_factor + lg::x_axis_min,
          (lg::frame_bottom - y) / lg::y_scale_factor + lg::y_axis_min};
}

// The expected limits are worked out from the scales before the drag, and the full view is checked
// against the curve's own extremes after the right click.
TEST_F(LumeoMouse, ADraggedBoxZoomsOnItsDataAndARightClickUnzooms) {
  OpenWindow(600, 400);
  AddCurve({10, 15, 20, 25, 30}, {100, 400, 900, 400, 100}, {255, 0, 0.0f, 1, 1});
  lmo_plot::dessin();
  const int window = menu_module::main_window;
  const int layer = st::LayerHandle(window);
  // The drag runs from the upper left to the lower right corner; pixel rows grow downwards, so row
  // 120 gives the box's Y maximum and row 300 its minimum.
  const sk::Point from{200, 120}, to{380, 300};
  // Converted before the mouse events, because the zoom replaces the scale factors that DataAt
  // reads.
  const auto [x1, y1] = DataAt(window, from);
  const auto [x2, y2] = DataAt(window, to);
  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::LeftButton, {double(from.x), double(from.y)});
  // An intermediate position that must not count: the box ends where the button is released.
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
  // Compared exactly, since these limits are the curve's own values and no pixel conversion enters
  // them.
  EXPECT_EQ(lz::plot_x_min, 10.0f);
  EXPECT_EQ(lz::plot_x_max, 30.0f);
  EXPECT_EQ(lz::plot_y_max, 900.0f);
}

TEST_F(LumeoMouse, AMoveShowsTheCoordinatesAndTheSpacingInTheStatusBar) {
  OpenWindow(600, 400);
  // The d spacing in the read-out needs a wavelength for pattern 1.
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
  // x is 2theta in degrees, so theta in radians is x * pi / 360. At x = 20, d = 1.5406 / (2 sin
  // 10) or about 4.436.
  const double d = 1.5406 / (2 * std::sin(x * M_PI / 360));
  char expected[64];
  std::snprintf(expected, sizeof expected, "2Th = %12.5f", x);
  EXPECT_EQ(x_text.rfind(expected, 0), 0u) << x_text;
  std::snprintf(expected, sizeof expected, "[d=%10.5f A", d);
  EXPECT_NE(x_text.find(expected), std::string::npos) << x_text;
  // The read-out is UTF-8 with its degree sign, as the screen shows texts.
  EXPECT_EQ(QString::fromUtf8(x_text.c_str()).toStdString(), x_text) << "not UTF-8: " << x_text;
  EXPECT_NE(x_text.find(" (\u00b0)  [d="), std::string::npos) << x_text;
  EXPECT_EQ(y_text.rfind("Y = ", 0), 0u);
  // The number starts after the four characters of "Y = ". The tolerance has a relative and a
  // fixed part, 0.051 at y = 50, to allow for the rounding of the printed text.
  EXPECT_NEAR(std::stod(y_text.substr(4)), y, 1e-3 * std::fabs(y) + 1e-3) << y_text;

  // At the frame's left side the read-out is empty.
  lmo_mous::affichage_coordonnees(lg::frame_left, 0.5f);
  // The empty read-out is the plain "X = " label, not the "2Th = " label of a position inside the
  // frame.
  EXPECT_EQ(menu_module::status_bar_items.fields[4].text, "X = ");
}

// A left click at a pixel of the window, as the user makes it.
void Click(int window, sk::Point at, Qt::MouseButton button = Qt::LeftButton) {
  // Press and release fall on the same pixel, so no box is dragged. Pending events are dispatched
  // before returning, so the caller can check the state at once.
  const int layer = st::LayerHandle(window);
  kt::SendMouse(layer, QEvent::MouseButtonPress, button, {double(at.x), double(at.y)});
  kt::SendMouse(layer, QEvent::MouseButtonRelease, button, {double(at.x), double(at.y)});
  st::DispatchPending();
}

TEST_F(LumeoMouse, BackgroundPointsAreClickedIntoACurveAndKeptByTheRightClick) {
  OpenWindow(600, 400);
  lmo_plot::install();
  AddCurve({10, 20, 30}, {100, 500, 100}, {255, 0, 0.0f, 1, 1});
  // Command 406 starts the picking of background points, which the right click further down ends.
  lumeo_commands::rw_control(406, 0, 0, 0);
  const int window = menu_module::main_window;
  const std::vector<sk::Point> clicks = {{150, 300}, {300, 310}, {450, 290}};
  for (const sk::Point& at : clicks) Click(window, at);
  Click(window, {5, 5});  // outside the axes: ignored
  ASSERT_EQ(lp::nb_patterns, 2) << "the curve of the points is opened at the first click";
  EXPECT_EQ(lp::nombre_de_points(2), 3);
  EXPECT_EQ(lp::data_file_features(2).title, "background_points");
  // X and Y take the point first and the pattern second, both from 1, so clicks[1] is point 2 of
  // pattern 2.
  const auto [x2, y2] = DataAt(window, clicks[1]);
  EXPECT_NEAR(lp::X(2, 2), x2, 1e-4);
  EXPECT_NEAR(lp::Y(2, 2), y2, 1e-2);
  const std::vector<std::string> lines = st::TextLines(lmo_mous::background_points_window);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 7), "      1");

  Click(window, {300, 200}, Qt::RightButton);
  EXPECT_FALSE(lmo_mous::mode_background);
  ASSERT_EQ(lmo_mous::background_X.size(), 3u);
  // background_X counts from 0 while lp::X counts from 1, so both sides name the second click.
  EXPECT_EQ(lmo_mous::background_X[1], lp::X(2, 2));
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

TEST_F(LumeoMouse, AClickBeyondTheRoomOfACurveIsRefused) {
  OpenWindow(600, 400);
  lmo_plot::install();
  // Loaded before the limit is lowered, as this curve itself has three points and the limit will
  // be two.
  AddCurve({10, 20, 30}, {100, 500, 100}, {255, 0, 0.0f, 1, 1});
  const int kept = lp::Max_Points;
  lp::Max_Points = 2;
  lumeo_commands::rw_control(408, 0, 0, 0);
  // The first two clicks fill the curve to its limit; the third must leave both counts at 2 and
  // set the message.
  for (const int x : {150, 250, 350}) Click(menu_module::main_window, {x, 300});
  EXPECT_EQ(lmo_mous::nb_selected_points, 2);
  EXPECT_EQ(lp::nombre_de_points(2), 2);
  EXPECT_NE(lp::message.find("! No more points can be picked"), std::string::npos) << lp::message;
  // Max_Points is a global, so the later tests need its former value back.
  lp::Max_Points = kept;
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

}  // namespace
