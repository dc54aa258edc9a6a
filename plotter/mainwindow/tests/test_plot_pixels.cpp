// What the root window shows: a profile's point at the pixel its data give, a
// rubber-band zoom to the data of its corners, exclusive-or marks that leave
// the picture as it was, the contour map of identical profiles, the overlays of
// the calculation mode edited by clicks.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <cmath>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace lpr = lumq_profiles;
namespace lgm = lumq_graph_modes;
namespace lgl = lumq_graph_limits;
namespace lgr = lumq_graphics;
namespace lms = lumq_main_state;
namespace lcs = lumq_calc_state;
namespace lsu = latx_string_utilities;
using plotter_testing::near_colour;
using plotter_testing::Plotter;

constexpr int red = 255;
constexpr int plot_area = 235 + 256 * 235 + 65536 * 235;

// Three points: a peak of 100 at X = 20 between two zeros.
std::vector<std::string> peak_file() { return {"a peak", "10 0", "20 100", "30 0"}; }

TEST_F(Plotter, APointOfAProfileStandsAtThePixelOfItsData) {
  write("peak.xy", peak_file());
  start({"peak.xy"});
  ASSERT_EQ(lpr::nprof, 1);
  const QImage image = picture();
  const QPoint top = pixel_of(20.0, 100.0).toPoint();
  EXPECT_TRUE(near_colour(image, top, red)) << top.x() << "," << top.y();
  // Off the line and the markers the plot area shows its own colour.
  EXPECT_TRUE(near_colour(image, pixel_of(12.0, 90.0).toPoint(), plot_area));
  EXPECT_TRUE(near_colour(image, pixel_of(29.0, 95.0).toPoint(), plot_area));
}

TEST_F(Plotter, ARubberBandZoomsToTheDataOfItsCorners) {
  write("peak.xy", peak_file());
  start({"peak.xy"});
  const QPointF a = pixel_of(14.0, 80.0), b = pixel_of(24.0, 20.0);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  data_of(a, x1, y1);
  data_of(b, x2, y2);
  mouse(QEvent::MouseButtonPress, a);
  mouse(QEvent::MouseMove, b);
  mouse(QEvent::MouseButtonRelease, b);
  const double pixel_x = (lgr::Last_XMax - lgr::Last_XMin) / client()->width();
  EXPECT_NEAR(lgl::Graph_XMin, std::min(x1, x2), 2 * pixel_x);
  EXPECT_NEAR(lgl::Graph_XMax, std::max(x1, x2), 2 * pixel_x);
  EXPECT_NEAR(lgl::Graph_YMin, std::min(y1, y2), 1.0);
  EXPECT_NEAR(lgl::Graph_YMax, std::max(y1, y2), 1.0);
  EXPECT_EQ(lgr::Last_XMin, lgl::Graph_XMin);  // and the graph shows it
  // The right button shows the whole data again.
  mouse(QEvent::MouseButtonPress, a, Qt::RightButton);
  EXPECT_EQ(lgl::Graph_XMin, 10.0f);
  EXPECT_EQ(lgl::Graph_XMax, 30.0f);
  // A press and release without movement is a click: the view stays.
  mouse(QEvent::MouseButtonPress, a);
  mouse(QEvent::MouseButtonRelease, a);
  EXPECT_EQ(lgl::Graph_XMin, 10.0f);
}

TEST_F(Plotter, MarksDrawnTwiceInExclusiveOrLeaveThePictureAsItWas) {
  write("peak.xy", peak_file());
  start({"peak.xy"});
  // No wavelengths in the file: their dialog opens, and is cancelled.
  QTimer::singleShot(50, [] { gui::testing::PressButton(191, 2); });
  ASSERT_TRUE(command(40220));
  ASSERT_TRUE(command(40216));
  const QImage before = picture();
  const QPointF a = pixel_of(15.0, 50.0), b = pixel_of(25.0, 50.0);
  mouse(QEvent::MouseButtonPress, a);
  const QImage marked = picture();
  const QPoint on_marker = pixel_of(15.0, 70.0).toPoint();

  // The marker is one pixel wide, on the pixel next to the point's when its place falls between.
  bool marked_here = false;
  for (int dx = -1; dx <= 1; ++dx)
    marked_here = marked_here || marked.pixel(on_marker + QPoint(dx, 0)) != before.pixel(on_marker + QPoint(dx, 0));
  EXPECT_TRUE(marked_here);
  mouse(QEvent::MouseMove, b);
  mouse(QEvent::MouseMove, a);
  mouse(QEvent::MouseButtonRelease, a);
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(lgl::Graph_XMin, 10.0f);  // no zoom with the spectral lines
}

TEST_F(Plotter, AFlatProfileIsDrawnOnAnAxisOfFiniteLimits) {
  write("flat.xy", {"flat", "10 100", "20 100", "30 100"});
  start({"flat.xy"});
  ASSERT_EQ(lpr::nprof, 1);
  EXPECT_TRUE(std::isfinite(lgr::Last_YMin) && std::isfinite(lgr::Last_YMax));
  EXPECT_LT(lgr::Last_YMin, lgr::Last_YMax);
  EXPECT_TRUE(near_colour(picture(), pixel_of(20.0, 100.0).toPoint(), red));
  ASSERT_TRUE(command(40021));  // the focus on it changes nothing
  EXPECT_LT(lgr::Last_YMin, lgr::Last_YMax);
}

TEST_F(Plotter, ContourOfIdenticalProfilesIsFlatAlongTheProfileAxis) {
  std::vector<std::string> lines = {"a pattern"};
  for (int i = 0; i < 40; ++i)
    lines.push_back(std::to_string(10 + i) + " " + std::to_string(100 + 900 * std::exp(-std::pow((i - 20) / 3.0, 2))));
  write("p.xy", lines);
  start({"p.xy"});
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(command(40102));
  ASSERT_EQ(lpr::nprof, 4);
  ASSERT_TRUE(command(40031));
  ASSERT_TRUE(lgm::Mode_Is("graph2dcontour"));
  const int nx = static_cast<int>(lgr::Grid_X.size());
  ASSERT_EQ(lgr::Grid_Y.size(), 4u);
  EXPECT_EQ(lsu::trim(lgr::Grid_Y_Quantity), "Pattern");
  for (int j = 1; j < 4; ++j)
    for (int i = 0; i < nx; ++i) ASSERT_EQ(lgr::Grid_Z[i + nx * j], lgr::Grid_Z[i]);
  // Every column of pixels inside the map shows one colour in the three bands between the
  // profiles' rows (where the drawing has no seam of two cells).
  const QImage image = picture();
  const int w = client()->width(), h = client()->height();
  const auto band_middle = [&](int band) {
    const double fy = lgr::Area_Y1 + (band + 0.5) / 3.0 * (lgr::Area_Y2 - lgr::Area_Y1);
    return static_cast<int>((1.0 - fy) * h);
  };
  for (int x = static_cast<int>(lgr::Area_X1 * w) + 3; x < static_cast<int>(lgr::Area_X2 * w) - 3; ++x)
    for (int band = 1; band < 3; ++band)
      ASSERT_TRUE(near_colour(image, {x, band_middle(band)}, plotter_testing::colour_at(image, {x, band_middle(0)}), 24))
          << x << " band " << band;
}

TEST_F(Plotter, ClicksOfTheCalculationModeEditPeaksAndBackgroundPoints) {
  write("peak.xy", peak_file());
  start({"peak.xy"});
  ASSERT_TRUE(command(40138));  // background
  ASSERT_TRUE(lgm::Mode_Is("calculation"));
  EXPECT_EQ(lgm::Calc_Submode, 3);
  ASSERT_TRUE(command(40144));
  const auto click = [&](double x, double y) {
    mouse(QEvent::MouseMove, pixel_of(x, y));
    mouse(QEvent::MouseButtonPress, pixel_of(x, y));
    mouse(QEvent::MouseButtonRelease, pixel_of(x, y));
  };
  click(25.0, 10.0);
  click(12.0, 30.0);
  ASSERT_EQ(lcs::NBack_Points, 2);
  EXPECT_NEAR(lcs::Back_Points(1).X, 12.0f, 0.1f);  // kept in ascending X
  EXPECT_NEAR(lcs::Back_Points(2).X, 25.0f, 0.1f);
  // The overlay: the line between the points in blue, the markers over it.
  const QImage image = picture();
  EXPECT_TRUE(near_colour(image, pixel_of(18.5, 20.0).toPoint(), 255 * 65536, 120));
  EXPECT_TRUE(near_colour(image, pixel_of(12.0, 30.0).toPoint(), 200 * 65536, 120));
  ASSERT_TRUE(command(40145));
  click(12.0, 30.0);
  EXPECT_EQ(lcs::NBack_Points, 1);
  EXPECT_NEAR(lcs::Back_Points(1).X, 25.0f, 0.1f);

  // Peak detection: insert two peaks, delete one by X alone.
  ASSERT_TRUE(command(40139));
  ASSERT_TRUE(command(40096));
  ASSERT_TRUE(command(40093));
  click(20.0, 90.0);
  click(15.0, 50.0);
  ASSERT_EQ(lcs::NPeaks, 2);
  EXPECT_NEAR(lcs::Peaks(1).Pos, 15.0f, 0.1f);
  ASSERT_TRUE(command(40094));
  click(20.0, 10.0);
  ASSERT_EQ(lcs::NPeaks, 1);
  EXPECT_NEAR(lcs::Peaks(1).Pos, 15.0f, 0.1f);
  ASSERT_TRUE(command(40147));
  EXPECT_EQ(lcs::NPeaks, 0);
  ASSERT_TRUE(command(40097));
  EXPECT_TRUE(lgm::Mode_Is("single"));

  // Profile fitting on a narrow peak: the range, then a peak with its width at half height
  // (0.2 wide), removed by a second click at it.
  std::vector<std::string> narrow = {"a narrow peak"};
  for (int i = 0; i <= 200; ++i) {
    const double x = 15.0 + 0.05 * i;
    narrow.push_back(std::to_string(x) + " " + std::to_string(std::max(0.0, 100.0 - 500.0 * std::abs(x - 20.0))));
  }
  write("narrow.xy", narrow);
  start({"narrow.xy"});
  ASSERT_TRUE(command(40095));
  click(15.5, 0.0);
  EXPECT_EQ(gui::testing::StatusText(0, 1), "Select now the upper limit on background points");
  click(24.5, 0.0);
  EXPECT_TRUE(lcs::Fit_Range.On1 && lcs::Fit_Range.On2);
  EXPECT_EQ(gui::testing::StatusText(0, 1),
            "From now, you only need add/delete peaks into the range defined previously");
  click(20.0, 100.0);
  ASSERT_EQ(lcs::NFit_Peaks, 1);
  EXPECT_TRUE(lcs::Fit_Peaks(1).Pos_Free);
  EXPECT_TRUE(lcs::Fit_Peaks(1).Fwhm_Free);
  EXPECT_NEAR(lcs::Fit_Peaks(1).Fwhm, 0.2f, 0.02f);
  EXPECT_EQ(gui::testing::StatusText(0, 1), "A peak was added");
  click(20.0, 100.0);
  EXPECT_EQ(lcs::NFit_Peaks, 0);
  EXPECT_EQ(gui::testing::StatusText(0, 1), "A peak was deleted");
}

}  // namespace
