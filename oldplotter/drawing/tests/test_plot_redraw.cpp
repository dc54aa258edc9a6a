// The redraw of lumeo's plot: graduations, extrema and margins, and the pixels of the curves,
// markers and frame in the recorded drawing of the main window.
#include "plot_fixture.h"

#include <cmath>

namespace {

using namespace lumeo_plot_testing;
namespace lg = lmo_grad;
namespace lz = lmo_zoom;
namespace pl = lmo_plot;

constexpr int kBlue = 255 * 65536;
constexpr int kRed = 255;
const QRgb kWhite = qRgb(255, 255, 255);

TEST(LumeoGraduations, AutomaticGraduationsEndAtMultiplesOfThePowerOfTen) {
  struct row {
    float xmin, xmax, step, first, last;
    int n;
  };
  for (const row& r : {row{13, 87, 10, 10, 90, 8}, row{5, 125, 20, 0, 140, 7}, row{0.5f, 0.9f, 0.1f, 0.5f, 0.9f, 4},
                       row{-0.37f, 0.12f, 0.1f, -0.4f, 0.2f, 6}, row{0, 1000, 100, 0, 1000, 10}}) {
    float lo = r.xmin, hi = r.xmax, step = 0, first = 0, last = 0;
    int n = 0;
    lg::graduations_automatiques(lo, hi, step, n, first, last);
    EXPECT_NEAR(step, r.step, 1e-6) << r.xmin << ".." << r.xmax;
    EXPECT_NEAR(first, r.first, 1e-6) << r.xmin << ".." << r.xmax;
    EXPECT_NEAR(last, r.last, 1e-5) << r.xmin << ".." << r.xmax;
    EXPECT_EQ(n, r.n) << r.xmin << ".." << r.xmax;
    EXPECT_EQ(lo, r.xmin);
    EXPECT_EQ(hi, r.xmax);
  }
  for (const row& r : {row{10, 80, 7, 20, 69, 7}, row{0, 1000, 100, 100, 800, 7}}) {
    float lo = r.xmin, hi = r.xmax, step = 0, first = r.first, last = 0;
    int n = 0;
    lg::new_graduations_automatiques(lo, hi, step, n, first, last);
    EXPECT_NEAR(step, r.step, 1e-5) << r.xmin << ".." << r.xmax;
    EXPECT_NEAR(last, r.last, 1e-4) << r.xmin << ".." << r.xmax;
    EXPECT_EQ(n, r.n);
    EXPECT_EQ(first, r.first);
  }
}

using LumeoExtrema = LumeoPlotTest;

TEST_F(LumeoExtrema, ExtremaLeaveOutExcludedPointsAndDessinAddsItsMargins) {
  const int k = AddCurve({10, 12, 15, 20}, {5, 80, 50, 20}, {kBlue, 0, 0.0f, 1, 1});
  pl::dessin();
  EXPECT_EQ(lz::plot_x_min, 10.0f);
  EXPECT_EQ(lz::plot_x_max, 20.0f);
  EXPECT_EQ(lz::plot_y_min, 5.0f);
  EXPECT_EQ(lz::plot_y_max, 80.0f) << "without error bars Y gets no margin";
  EXPECT_EQ(pl::xmin_full, 10.0f);
  EXPECT_EQ(pl::ymax_full, 80.0f);

  // A region from 12 to 15 takes both its ends out; shown excluded points count again.
  lmo_box::nb_excluded_regions = 1;
  lp::angle_min_zone_exclue(1) = 12.0f, lp::angle_max_zone_exclue(1) = 15.0f;
  pl::calcul_extrema();
  EXPECT_EQ(lp::Ymax(k), 20.0f);
  EXPECT_EQ(lz::plot_y_max, 20.0f);
  pl::show_excluded = true;
  pl::calcul_extrema();
  EXPECT_EQ(lz::plot_y_max, 80.0f);
  pl::show_excluded = false;
  lmo_box::nb_excluded_regions = 0;
  lz::plot_x_min = 12.0f, lz::plot_x_max = 20.0f;
  pl::calcul_yextrema_range();
  EXPECT_EQ(lz::plot_y_min, 50.0f) << "a point on the window's edge does not count";

  // Sequential results get 10 % in X over 0..10: -1 .. 11.1.
  pl::seq_file_plot = true;
  for (int i = 1; i <= 4; ++i) lp::X(i, k) = (i - 1) * 10.0f / 3.0f;
  pl::dessin();
  EXPECT_FLOAT_EQ(lz::plot_x_min, -1.0f);
  EXPECT_FLOAT_EQ(lz::plot_x_max, 11.1f);
  pl::seq_file_plot = false;

  // Error bars over Y 0..100 with a largest sigma of 5: -16 .. 117.1.
  for (int i = 1; i <= 4; ++i) lp::Y(i, k) = (i - 1) * 100.0f / 3.0f, lp::sigma(i, 1) = i == 2 ? 5.0f : 1.0f;
  pl::error_bars_on = true;
  pl::dessin();
  EXPECT_FLOAT_EQ(pl::sigma_max, 5.0f);
  EXPECT_FLOAT_EQ(lz::plot_y_min, -16.0f);
  EXPECT_FLOAT_EQ(lz::plot_y_max, 117.1f);
  pl::error_bars_on = false;

  // Nothing shown: X from -10 to 130.
  lp::trace_pattern(k) = 0;
  pl::calcul_extrema();
  EXPECT_EQ(lz::data_x_min, -10.0f);
  EXPECT_EQ(lz::data_x_max, 130.0f);
}

TEST_F(LumeoExtrema, ASingleValuedCurveIsWidenedAndTheF2PlotIsSquare) {
  const int k = AddCurve({5, 5, 5}, {-5, -5, -5}, {kBlue, 0, 0.0f, 1, 1});
  pl::calcul_extrema();
  EXPECT_FLOAT_EQ(lz::plot_x_min, 4.75f);
  EXPECT_FLOAT_EQ(lz::plot_x_max, 5.25f);
  EXPECT_FLOAT_EQ(lz::plot_y_min, -5.25f);
  EXPECT_FLOAT_EQ(lz::plot_y_max, -4.75f);
  lp::X(1, k) = 0, lp::X(2, k) = 50, lp::X(3, k) = 100;
  lp::Y(1, k) = 10, lp::Y(2, k) = 60, lp::Y(3, k) = 120;
  pl::single_crystal_prf = pl::plot_f2calc_f2obs = true;
  pl::calcul_extrema();
  pl::single_crystal_prf = pl::plot_f2calc_f2obs = false;
  EXPECT_EQ(lz::plot_x_min, 0.0f);
  EXPECT_EQ(lz::plot_y_min, 0.0f);
  EXPECT_EQ(lz::plot_x_max, 120.0f);
  EXPECT_EQ(lz::plot_y_max, 120.0f);
}

using LumeoRedraw = LumeoPlotTest;

// The window fraction of a data point under the graduations of the last redraw.
double Wx(double x) { return (x - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left; }
double Wy(double y) { return lg::frame_bottom - (y - lg::y_axis_min) * lg::y_scale_factor; }

TEST_F(LumeoRedraw, TheCurvePassesThePixelsOfTheFrameAndLimits) {
  OpenWindow();
  AddCurve({10, 15, 20}, {0, 100, 0}, {kBlue, 0, 0.0f, 1, 3});
  pl::dessin();
  // 10..20 and 0..100 graduate to themselves: the frame spans them exactly.
  EXPECT_FLOAT_EQ(lg::x_axis_min, 10.0f);
  EXPECT_FLOAT_EQ(lg::x_axis_max, 20.0f);
  EXPECT_FLOAT_EQ(lg::y_axis_max, 100.0f);
  EXPECT_FLOAT_EQ(lg::frame_left, 0.15f);
  EXPECT_FLOAT_EQ(lg::frame_right, 0.85f);
  const QImage image = Grab();
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(Near(image, 0.325, 0.5, pixel_of(kBlue))) << "halfway up the left flank";
  EXPECT_TRUE(Near(image, 0.675, 0.5, pixel_of(kBlue))) << "halfway down the right flank";
  EXPECT_TRUE(Near(image, 0.5, 0.15, pixel_of(kBlue), 2)) << "the peak on the frame top";
  EXPECT_EQ(At(image, 0.5, 0.6), kWhite) << "under the peak the frame is clear";
  EXPECT_TRUE(Near(image, 0.15, 0.6, qRgb(0, 0, 0))) << "the left side of the frame";
  EXPECT_TRUE(Near(image, 0.6, 0.85, qRgb(0, 0, 0))) << "the bottom side of the frame";

  // Zoomed on 12.5..20: the point at 10 lies left of the frame and is skipped, the line joins
  // the visible points; a point above the window is drawn on the frame top.
  lz::zoom_on = true;
  lz::plot_x_min = 12.5f, lz::plot_x_max = 20.0f, lz::plot_y_min = 0.0f, lz::plot_y_max = 50.0f;
  lz::auto_x_graduations = lz::auto_y_graduations = false;
  lz::x_major_intervals = lz::y_major_intervals = 5;
  lz::first_x_graduation_auto = lz::last_x_graduation_auto = true;
  lz::first_y_graduation_auto = lz::last_y_graduation_auto = true;
  pl::dessin();
  EXPECT_FLOAT_EQ(lg::x_axis_min, 12.5f);
  const QImage zoomed = Grab();
  EXPECT_TRUE(Near(zoomed, Wx(15), lg::frame_top, pixel_of(kBlue), 2));
  EXPECT_TRUE(Near(zoomed, Wx(17.5), 0.5 * (lg::frame_top + lg::frame_bottom), pixel_of(kBlue), 2))
      << "the right flank runs from the clamped peak to the point at 20";
  EXPECT_FALSE(Near(zoomed, Wx(13.75), Wy(25) + 0.05, pixel_of(kBlue), 2))
      << "no line from the skipped point at 10";
  EXPECT_FALSE(Near(zoomed, lg::frame_left - 0.02, 0.8, pixel_of(kBlue), 3)) << "nothing left of the frame";
}

TEST_F(LumeoRedraw, AMarkerHasItsShapeAtItsPoint) {
  OpenWindow(600, 600);
  struct row {
    int marker;
    std::vector<std::pair<double, double>> drawn, clear;  // offsets in units of s
  };
  // s = 0.002 x size = 0.02 of the window at size 10.
  const std::vector<row> rows = {
      {1, {{0, 0.9}, {0.7, 0}}, {{0.6, 0.6}}},            // plus
      {2, {{0.5, 0.6}, {-0.5, 0.6}}, {{0, 0.9}}},         // diagonal cross
      {4, {{1, 0}, {0, -1}}, {{0, 0}}},                   // open circle
      {5, {{1, 0}, {0, 0}, {0.4, 0.4}}, {{1.3, 0}}},     // filled circle
      {6, {{-1, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1.4, 0}}},  // open square
      {7, {{0, 0}, {0.8, 0.8}}, {{1.4, 1.4}}},           // filled square
      {8, {{0, 1.9}, {0, -1.9}}, {{0.6, 0}}},            // vertical bar
  };
  for (const row& r : rows) {
    lp::nb_patterns = 0;
    AddCurve({0, 10, 20}, {0, 50, 100}, {kRed, r.marker, 10.0f, 0, 1});
    pl::dessin();
    const QImage image = Grab();
    const double s = 0.02, x = Wx(10), y = Wy(50);
    for (const auto& [dx, dy] : r.drawn)
      EXPECT_TRUE(Near(image, x + dx * s, y + dy * s, pixel_of(kRed), 1))
          << "marker " << r.marker << " at (" << dx << ", " << dy << ")";
    for (const auto& [dx, dy] : r.clear)
      EXPECT_EQ(At(image, x + dx * s, y + dy * s), kWhite) << "marker " << r.marker << " at (" << dx << ", " << dy << ")";
  }
}

TEST_F(LumeoRedraw, AFilledAreaIsOutlinedWithTheCurvesOwnPen) {
  OpenWindow();
  AddCurve({10, 15, 20}, {0, 100, 0}, {kBlue, 0, 0.0f, 5, 1});
  pl::dessin();
  const QImage image = Grab();
  EXPECT_EQ(At(image, 0.5, 0.7), pixel_of(kBlue)) << "the area under the curve is filled";
  // The top edge of the area, on the flank halfway up, is the curve's colour, not the
  // background pen that cleared the frame.
  EXPECT_TRUE(Near(image, 0.325, 0.5, pixel_of(kBlue), 0));
  EXPECT_EQ(At(image, 0.25, 0.3), kWhite) << "above the curve nothing is filled";
}

TEST_F(LumeoRedraw, ACoveredAndExposedWindowReplaysTheSamePicture) {
  OpenWindow();
  AddCurve({10, 12, 14, 16, 18, 20}, {3, 9, 27, 81, 27, 9}, {kBlue, 4, 2.0f, 2, 1});
  AddCurve({10, 20}, {50, 50}, {kRed, 1, 3.0f, 1, 2});
  pl::dessin();
  const QImage before = Grab();
  QWidget* widget = sk::testing::WindowWidget(menu_module::main_window);
  widget->hide();
  QCoreApplication::processEvents();
  widget->show();
  widget->resize(300, 200);
  QCoreApplication::processEvents();
  widget->resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(Grab(), before);
}

TEST_F(LumeoRedraw, LastToFirstOrderDrawsCurveOneOnTop) {
  OpenWindow();
  AddCurve({10, 20}, {50, 50}, {kBlue, 0, 0.0f, 1, 5});
  AddCurve({10, 20}, {50, 50}, {kRed, 0, 0.0f, 1, 5});
  pl::dessin();
  EXPECT_EQ(At(Grab(), 0.5, Wy(50)), pixel_of(kRed));
  pl::first_to_last = 0;
  pl::dessin();
  pl::first_to_last = 1;
  EXPECT_EQ(At(Grab(), 0.5, Wy(50)), pixel_of(kBlue));
}

TEST_F(LumeoRedraw, TheFileNameLegendNamesEachShownCurveBesideItsMarker) {
  OpenWindow(1000, 400);  // wide enough for the legend to end within the frame from its place
  constexpr int kGreen = 200 * 256;
  AddCurve({10, 20}, {0, 10}, {kBlue, 7, 3.0f, 1, 1});
  AddCurve({10, 20}, {0, 20}, {kRed, 7, 3.0f, 1, 1});
  AddCurve({10, 20}, {0, 30}, {kGreen, 7, 3.0f, 1, 1});
  lp::trace_pattern(2) = 0;
  for (int k = 1; k <= 3; ++k) lp::data_file_features(k).title = k == 3 ? "_" : "curve";
  pl::dessin();
  const QImage image = Grab();
  const auto& at = lp::file_names_position;
  EXPECT_TRUE(Near(image, at.x, at.y + 0.01, pixel_of(kBlue), 1)) << "the first shown curve on the legend's line";
  EXPECT_FALSE(Near(image, at.x, at.y + 0.035, pixel_of(kGreen), 2)) << "a curve titled _ gets no sample";
  EXPECT_FALSE(Near(image, at.x, at.y + 0.035, pixel_of(kRed), 2)) << "a hidden curve is not named";
  lp::data_file_features(3).title = "third";
  pl::dessin();
  EXPECT_TRUE(Near(Grab(), at.x, at.y + 0.035, pixel_of(kGreen), 1)) << "the next shown curve one line lower";
}

// A file-name legend too long for the room right of its place is moved left: one placed in the
// frame so that its text ends within the frame, where the frame's right side crossed it; one placed
// right of the frame so that it ends within the window, where the window cut it.
TEST_F(LumeoRedraw, AFileNameLegendTooLongForItsPlaceEndsWithinTheFrameOrTheWindow) {
  OpenWindow(600, 400);
  AddCurve({10, 20}, {0, 10}, {kBlue, 7, 3.0f, 1, 1});
  const struct {
    float x;                // of the legend's place
    const char* title;
    float end;              // of the room it must end in
  } cases[] = {{0.7f, "a title too long for the room", 0.85f}, {0.88f, "a title too long for the window", 0.99f}};
  const lp::position_record place = lp::file_names_position;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    lp::file_names_position.x = c.x;
    lp::data_file_features(1).title = c.title;
    pl::dessin();
    ASSERT_EQ(lmo_grad::frame_right, 0.85f);
    const QImage image = Grab();
    const auto& at = lp::file_names_position;
    // The columns of the legend's line that hold a pixel of the curve's blue (antialiased or not).
    int first = image.width(), last = -1;
    for (int y = static_cast<int>((at.y - 0.005) * image.height()); y < (at.y + 0.02) * image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qBlue(p) > qRed(p) + 80 && qBlue(p) > qGreen(p) + 80) first = std::min(first, x), last = std::max(last, x);
      }
    ASSERT_GE(last, 0) << "the legend is drawn";
    EXPECT_LT(first, (at.x - 0.05) * image.width()) << "moved left of its place";
    EXPECT_LT(last, c.end * image.width()) << "ends within its room";
  }
  lp::file_names_position = place;
}

}  // namespace

namespace {

TEST_F(LumeoRedraw, AContinuousLineIsSplitAtAnExcludedRegion) {
  OpenWindow(600, 400);
  std::vector<float> x, y;
  for (int i = 0; i <= 100; ++i) x.push_back(10.0f + 0.1f * i), y.push_back(50.0f);
  AddCurve(x, y, {kBlue, 0, 0.0f, 0, 3});  // style 0: the redraw draws no line of its own
  lp::Y(1, 1) = 0.0f, lp::Y(2, 1) = 100.0f;  // the extrema 0..100
  pl::dessin();
  lmo_box::nb_excluded_regions = 1;
  lp::angle_min_zone_exclue(1) = 14.0f, lp::angle_max_zone_exclue(1) = 16.0f;
  const auto draw = [&] {
    const int target = sk::restart_autopaint(menu_module::main_window);
    pl::cur_color = kBlue, pl::cur_pen_width = 3;
    sk::new_pen(target, kBlue, sk::PenSolid, std::nullopt, 3);
    pl::plot_continuous_line(target, 1);
    sk::end_autopaint(target);
    return Grab();
  };
  const QImage hidden = draw();
  EXPECT_TRUE(Near(hidden, Wx(12), Wy(50), pixel_of(kBlue), 1));
  EXPECT_TRUE(Near(hidden, Wx(18), Wy(50), pixel_of(kBlue), 1));
  EXPECT_EQ(At(hidden, Wx(15), Wy(50)), kWhite) << "the part inside the region is left out";
  pl::show_excluded = true;
  const QImage shown = draw();
  pl::show_excluded = false;
  EXPECT_TRUE(Near(shown, Wx(15), Wy(50), pixel_of(lumeo_settings::excluded_region_color), 1))
      << "drawn in the excluded-region colour";
  EXPECT_TRUE(Near(shown, Wx(18), Wy(50), pixel_of(kBlue), 1));
}

}  // namespace
