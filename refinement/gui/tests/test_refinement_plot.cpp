// The plot window on a pattern set up by hand: the limits of powder and
// integrated data, the refreshes that keep or renew them, the places of the
// ticks, bands, points and zero line in the picture, the legend, and a pattern
// without points.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "control_model.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "reflection_lists.h"
#include "refinement_plot.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace rd = run_dimensions;
namespace rp = refinement_plot;
namespace wa = work_arrays;
namespace kt = gui::testing;

constexpr double Pi = 3.14159265358979;

// A powder pattern from 35 to 45 degrees in steps of 0.05, a flat background
// of 50 under a peak at 40, and one reflection of phase 1 at 40 degrees.
class Refinement_Plot : public ::testing::Test {
 protected:
  // The allocation has to come before set_pattern, which writes into the work arrays. MaxPOINT =
  // 400 leaves room for the pattern's 201 points.
  void SetUp() override {
    rd::MaxPOINT = 400;
    rd::MaxREFLX = 20;
    rd::MaxPARAM = 2;
    rd::MaxOVERL = 4;
    rd::NUM_PATT = 1;
    wa::Allocate_Work_Arrays();
    set_pattern();
    gui::WKitStart();
    gui::WindowOpen(gui::WinSysMenu, {.width = 200, .height = 100}, 0, "Main");
    rp::Plot_Window = gui::WindowOpenChild("Plot", {.width = 700, .height = 500});
    // The plot state is global and outlives a test. Cleared here, it makes the next
    // Refresh_Pattern_Plot count as the first one, which computes limits, and gives the check for
    // a bitmap number above 0 its meaning.
    rp::Plot_Bitmap = 0;
    rp::Plot_Initialised = false;
    rp::New_Limits_Requested = false;
  }
  // Undoes SetUp in reverse: the global window and bitmap numbers are cleared before the windows
  // they belong to go, and the arrays are released last.
  void TearDown() override {
    rp::Plot_Window = 0;
    rp::Plot_Bitmap = 0;
    gui::WKitShutdown();
    wa::Deallocate_Work_Arrays();
  }

  // Besides SetUp, the limits test calls this before each case: the fresh default objects drop the
  // excluded regions and plotted range of the case before, and the loop below overwrites changed
  // intensities.
  static void set_pattern() {
    cm::Job_Options = cm::Job_Options_Type{};
    cm::Patterns(1) = cm::Pattern_Type{};
    // Five phases are reset because the tick test draws with Nph = 5; only phase 1 is given a
    // reflection below.
    for (int k = 1; k <= 5; ++k) cm::Phase_Patterns(k, 1) = cm::Phase_Pattern_Type{};
    cm::Pattern_Type& pat = cm::Patterns(1);
    pat.NPTS = 201;
    pat.Plot_Window_Min = 35.0f;
    pat.Plot_Window_Max = 45.0f;
    // Point i lies at 35 + 0.05 (i - 1), so point 101 is the peak at 40 and point 201 the end at
    // 45.
    for (int i = 1; i <= pat.NPTS; ++i) {
      const float x = 35.0f + 0.05f * static_cast<float>(i - 1);
      wa::TXV(i, 1) = x;
      wa::BK(i, 1) = 50.0f;
      wa::YC(i, 1) = 400.0f * std::exp(-(x - 40.0f) * (x - 40.0f) / 0.08f);
      // YC leaves out the background, so observed minus calculated is Y - YC - BK. The sine makes
      // that at most 10 either way: the lowest intensity is near 40, and the one at the peak near
      // 460.
      wa::Y(i, 1) = wa::YC(i, 1) + 50.0f + 10.0f * std::sin(0.7f * static_cast<float>(i));
    }
    cm::Phase_Patterns(1, 1).Nref = 1;
    wa::IREFS(1, 1) = reflection_lists::Pack_Reflection(1, 1, {1, 1, 1});
    wa::REFS(1, 2, 1) = 40.0f;
    wa::REFS(1, 4, 1) = 2.0f;
    run_files::Data_File_Name(1) = latx_string_utilities::fit_width("pattern", run_files::Name_Width);
    run_files::Data_File_Ext(1) = latx_string_utilities::fit_width(".dat", run_files::Ext_Width);
  }

  // Computes the limits anew for each picture instead of going through Refresh_Pattern_Plot, which
  // would keep those of an earlier cycle. pixel() reads the same global limits, so it fits this
  // image only until they are computed again.
  static QImage draw() {
    rp::Compute_Plot_Limits();
    rp::Set_Plot_Area();
    rp::Draw_Pattern_Plot();
    return kt::GrabWindow(rp::Plot_Window);
  }
  // The pixel of a point in data units, by the frame's mapping.
  static QPointF pixel(const QImage& image, double x, double y) {
    // The frame reaches three margins below Plot_Ymin, for ticks and difference curve, and one
    // above Plot_Ymax. With intensities from 40 to 460 the margin is 33.6, and the frame runs from
    // -60.8 to 493.6.
    const double low = rp::Plot_Ymin - 3.0 * rp::Plot_Margin, high = rp::Plot_Ymax + rp::Plot_Margin;
    const double fx = 0.15 + 0.7 * (x - rp::Plot_Xmin) / (rp::Plot_Xmax - rp::Plot_Xmin);
    const double fy = 0.15 + 0.7 * (y - low) / (high - low);
    // Image rows count downwards while intensities grow upwards, hence 1 - fy. At x = 40 in a
    // range of 35 to 45, fx is 0.15 + 0.7 * 0.5 = 0.5, the middle column.
    return {fx * image.width(), (1.0 - fy) * image.height()};
  }
  // The mean column of the pixels of a row that the test takes, -1 when there is none.
  static double column_of(const QImage& image, int row, const std::function<bool(QColor)>& take) {
    double sum = 0;
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
      if (take(image.pixelColor(x, row))) sum += x, ++n;
    // A tick covering columns 500 and 501 gives 500.5. Separate marks in one row would be averaged
    // into a column between them, so the row must hold a single mark; -1 can be no column.
    return n ? sum / n : -1.0;
  }
  // Whether a pixel near the point (within the radius) is taken.
  static bool near(const QImage& image, QPointF at, int radius, const std::function<bool(QColor)>& take) {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        const int x = static_cast<int>(std::lround(at.x())) + dx, y = static_cast<int>(std::lround(at.y())) + dy;
        // The square searched may reach over the image's edge, where there is no pixel to read.
        if (image.valid(x, y) && take(image.pixelColor(x, y))) return true;
      }
    return false;
  }
};

// The upper bounds on the other two channels keep white, which is high in all three, from passing
// as a colour.
bool green(QColor c) { return c.green() > 90 && c.red() < 90 && c.blue() < 90; }
bool red(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool blue(QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }
bool white(QColor c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }
bool dark(QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }

TEST_F(Refinement_Plot, LimitsOfTheData) {
  const struct {
    const char* name;
    std::function<void()> change;
    float xmin, xmax, ymin;
  } cases[] = {
      {"the whole range", [] {}, 35.0f, 45.0f, 40.0f},
      {"an excluded region over the low end starts the range at its upper limit",
       [] {
         cm::Patterns(1).Nex = 1;
         cm::Patterns(1).Excl_Low(1) = 0.0f;
         cm::Patterns(1).Excl_High(1) = 37.0f;
       },
       37.0f, 45.0f, 40.0f},
      {"one over the high end ends it at its lower limit",
       [] {
         cm::Patterns(1).Nex = 1;
         cm::Patterns(1).Excl_Low(1) = 43.5f;
         cm::Patterns(1).Excl_High(1) = 90.0f;
       },
       35.0f, 43.5f, 40.0f},
      {"the plotted range of the pattern bounds it",
       [] {
         // 44.02 lies between the points at 44.00 and 44.05. The expected upper limit is 44.0,
         // that of the last point inside the range, not the bound itself.
         cm::Patterns(1).Plot_Window_Min = 36.0f;
         cm::Patterns(1).Plot_Window_Max = 44.02f;
       },
       36.0f, 44.0f, 40.0f},
      {"negative intensities start the intensities at 0", [] { wa::Y(3, 1) = -20.0f; }, 35.0f, 45.0f, 0.0f},
  };
  for (const auto& c : cases) {
    set_pattern();
    c.change();
    rp::Compute_Plot_Limits();
    EXPECT_NEAR(rp::Plot_Xmin, c.xmin, 1e-3) << c.name;
    EXPECT_NEAR(rp::Plot_Xmax, c.xmax, 1e-3) << c.name;
    // The tolerance of 10 covers the ripple on the background, yet still tells a start at 0 from
    // one at -20 or 40.
    EXPECT_NEAR(rp::Plot_Ymin, c.ymin, 10.0f) << c.name;
    EXPECT_FLOAT_EQ(rp::Plot_Margin, 0.08f * (rp::Plot_Ymax - rp::Plot_Ymin)) << c.name;
  }
  set_pattern();
  // The largest intensity of an excluded point does not count.
  wa::Y(101, 1) = 5000.0f;
  rp::Compute_Plot_Limits();
  EXPECT_FLOAT_EQ(rp::Plot_Ymax, 5000.0f);
  // The region takes in point 101 at 40, whose 5000 must no longer count; the other points stay
  // below 500.
  cm::Patterns(1).Nex = 1;
  cm::Patterns(1).Excl_Low(1) = 39.9f;
  cm::Patterns(1).Excl_High(1) = 40.1f;
  rp::Compute_Plot_Limits();
  EXPECT_LT(rp::Plot_Ymax, 500.0f);
  // Integrated intensities: the whole x range widened by 0.02, intensities from 0.
  cm::Job_Options.Cry = 1;
  rp::Compute_Plot_Limits();
  EXPECT_FLOAT_EQ(rp::Plot_Xmin, 34.98f);
  EXPECT_FLOAT_EQ(rp::Plot_Xmax, 45.02f);
  EXPECT_FLOAT_EQ(rp::Plot_Ymin, 0.0f);
  EXPECT_FLOAT_EQ(rp::Plot_Ymax, 5000.0f);
}

TEST_F(Refinement_Plot, RefreshesKeepTheLimitsOfTheFirstUntilNewOnesAreAsked) {
  rp::Refresh_Pattern_Plot(1);
  const float ymax = rp::Plot_Ymax;
  EXPECT_TRUE(rp::Plot_Initialised);
  EXPECT_GT(rp::Plot_Bitmap, 0);
  // Doubling the data makes the two outcomes distinct: kept limits leave Plot_Ymax as it was, new
  // ones double it.
  for (int i = 1; i <= cm::Patterns(1).NPTS; ++i) wa::Y(i, 1) *= 2.0f;
  rp::Refresh_Pattern_Plot(2);
  EXPECT_FLOAT_EQ(rp::Plot_Ymax, ymax);
  EXPECT_NE(rp::Plot_Legend.find("Cycle:  2"), std::string::npos) << rp::Plot_Legend;
  // A refresh of cycle 0 computes the limits asked for and draws nothing.
  rp::New_Limits_Requested = true;
  // The legend still naming cycle 2 afterwards is the sign that nothing was drawn.
  rp::Refresh_Pattern_Plot(0);
  EXPECT_FALSE(rp::New_Limits_Requested);
  EXPECT_FLOAT_EQ(rp::Plot_Ymax, 2.0f * ymax);
  EXPECT_NE(rp::Plot_Legend.find("Cycle:  2"), std::string::npos);
}

// Reflection ticks at the position plus Zero and the pattern's shifts, one
// row per phase; the cosine shift of the displacement form goes with
// cos(2theta) as in the profile calculation.
TEST_F(Refinement_Plot, TicksAtTheShiftedPositions) {
  const struct {
    float zero, sycos;
    bool displacement;
    int phases;
    double expected;
  } cases[] = {
      {0.05f, 0.0f, false, 1, 40.05},
      {0.05f, 1.0f, false, 1, 40.05 + std::cos(20.0 * Pi / 180.0)},
      {0.05f, 1.0f, true, 1, 40.05 + std::cos(40.0 * Pi / 180.0)},
      {0.0f, 0.0f, false, 5, 40.0},
  };
  // No reset is needed between cases, since each sets all four values it depends on. With a shift
  // of 1 the tick at 2theta = 40 moves by cos(20) = 0.940, or by cos(40) = 0.766 in the
  // displacement form.
  for (const auto& c : cases) {
    cm::Patterns(1).Glb_Par(1) = c.zero;
    cm::Patterns(1).Glb_Par(2) = c.sycos;
    cm::Patterns(1).Shift_Form_Flag = c.displacement;
    cm::Job_Options.Nph = c.phases;
    const QImage image = draw();
    // The tick rows share one margin: h is a quarter of it for one phase and a sixth for five.
    // Phase 1 has its middle at 2h below Plot_Ymin.
    const double h = rp::Plot_Margin / std::max(4, c.phases + 1);
    const QPointF middle = pixel(image, c.expected, rp::Plot_Ymin - 2.0 * h);
    EXPECT_NEAR(column_of(image, static_cast<int>(middle.y()), green), middle.x(), 1.5) << c.expected;
    // The tick runs from Plot_Ymin - h down to Plot_Ymin - 3h.
    const int x = static_cast<int>(std::lround(column_of(image, static_cast<int>(middle.y()), green)));
    EXPECT_TRUE(near(image, pixel(image, c.expected, rp::Plot_Ymin - 1.2 * h), 1, green)) << c.phases;
    EXPECT_FALSE(green(image.pixelColor(x, static_cast<int>(pixel(image, c.expected, rp::Plot_Ymin - 0.5 * h).y()))));
    EXPECT_FALSE(green(image.pixelColor(x, static_cast<int>(pixel(image, c.expected, rp::Plot_Ymin - 3.5 * h).y()))));
  }
}

TEST_F(Refinement_Plot, ObservedPointsDifferenceAndExcludedBand) {
  cm::Patterns(1).Nex = 1;
  cm::Patterns(1).Excl_Low(1) = 41.0f;
  cm::Patterns(1).Excl_High(1) = 42.0f;
  const QImage image = draw();
  EXPECT_TRUE(near(image, pixel(image, wa::TXV(101, 1), wa::Y(101, 1)), 3, red)) << "the observed point of the peak";
  // Point 20 is far from the peak, so d is just the ripple, 10 sin(14) or about 9.9: enough to
  // show that the curve is drawn off its zero level.
  const float d = wa::Y(20, 1) - wa::YC(20, 1) - wa::BK(20, 1);
  EXPECT_TRUE(near(image, pixel(image, wa::TXV(20, 1), rp::Plot_Ymin - 2.0f * rp::Plot_Margin + d), 2, blue))
      << "the difference around its zero level";
  // Four heights: above the largest intensity, mid-pattern, the zero level of the difference, and
  // just inside the lower edge, which is at 3 margins. The band must cover what is drawn at all of
  // them.
  for (const double y : {rp::Plot_Ymax + 0.5 * rp::Plot_Margin, 0.5 * (rp::Plot_Ymin + rp::Plot_Ymax),
                         rp::Plot_Ymin - 2.0 * rp::Plot_Margin, rp::Plot_Ymin - 2.9 * rp::Plot_Margin}) {
    const QPointF at = pixel(image, 41.5, y);
    EXPECT_TRUE(white(image.pixelColor(at.toPoint()))) << "the band at " << y;
  }
  EXPECT_TRUE(dark(image.pixelColor(pixel(image, 35.0, rp::Plot_Ymin).toPoint()) )) << "the frame";
}

TEST_F(Refinement_Plot, IntegratedIntensitiesArePointsAboveABlueZeroLine) {
  cm::Job_Options.Cry = 1;
  const QImage image = draw();
  const double zero_row = pixel(image, 40.0, rp::Plot_Ymin - 2.0 * rp::Plot_Margin).y();
  for (const double x : {35.5, 38.0, 43.0}) {
    const QPointF at = pixel(image, x, rp::Plot_Ymin - 2.0 * rp::Plot_Margin);
    EXPECT_TRUE(near(image, {at.x(), zero_row}, 1, blue)) << x;
  }
  // With up to three phases, half a margin below Plot_Ymin is the middle of phase 1's tick row, so
  // -1 means that the whole row has no green pixel.
  EXPECT_EQ(column_of(image, static_cast<int>(pixel(image, 40, rp::Plot_Ymin - 0.5 * rp::Plot_Margin).y()), green),
            -1.0)
      << "no ticks in point mode";
}

TEST_F(Refinement_Plot, LegendOfTheCycle) {
  // set_pattern does not reset this value, so it holds for all three refreshes here.
  lsq_state::Stats_All(1).Pattern_Chi2 = 1.5f;
  rp::Refresh_Pattern_Plot(3);
  EXPECT_EQ(latx_string_utilities::trim(rp::Plot_Legend), "Cycle:  3     Chi2:  1.50    pattern.dat");
  cm::Patterns(1).Temp = 300.0f;
  rp::Refresh_Pattern_Plot(12);
  EXPECT_EQ(latx_string_utilities::trim(rp::Plot_Legend),
            "Temperature:   300.00    Cycle: 12     Chi2:  1.50    pattern.dat");
  // Temp is still 300 and the chi-square still 1.5, but the legend expected for Cry = 3 shows
  // neither, and the number passed appears as a count of evaluations.
  cm::Job_Options.Cry = 3;
  rp::Refresh_Pattern_Plot(120);
  EXPECT_EQ(latx_string_utilities::trim(rp::Plot_Legend), "Function evaluations:        120           pattern.dat");
}

TEST_F(Refinement_Plot, APatternWithoutPointsDrawsAnEmptyFrame) {
  cm::Patterns(1).NPTS = 0;
  const QImage image = draw();
  // With no point to narrow them, the limits stay at their starting values, the minimum above the
  // maximum. pixel() would be meaningless here, so the test counts colours over the whole image.
  EXPECT_FLOAT_EQ(rp::Plot_Xmin, 1.0e10f);
  EXPECT_FLOAT_EQ(rp::Plot_Ymax, -1.0e10f);
  int frame = 0, observed = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      frame += dark(image.pixelColor(x, y));
      observed += red(image.pixelColor(x, y));
    }
  // In a pane of 700 by 500 the frame's sides are 490 and 350 pixels, about 1680 in all, so 500
  // leaves a wide allowance.
  EXPECT_GT(frame, 500);
  EXPECT_EQ(observed, 0);
}

}  // namespace
