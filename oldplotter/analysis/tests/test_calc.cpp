// The X-space steps and chains, the zero shifts, the stagger and the placement of profile curves,
// against their formulas.
#include <gtest/gtest.h>

#include "lmo_box.h"
#include "lmo_calc.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

namespace lp = lumeo_params;
namespace lc = lmo_calc;
namespace lz = lmo_zoom;
constexpr double pi = std::numbers::pi;

// Fixture for the conversions and shifts that rewrite patterns in place. Tests add patterns with
// Add, set the plot limits where a conversion needs them, call the step and compare X or Y with a
// formula worked out independently. Since the routines overwrite their input, consecutive calls in
// a test build on each other and their order matters.
class LumeoCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LUMEO", suite_testing::scratch_path().c_str(), 1);
    lp::start_store(true);  // no dialog waits for a user
    lumeo_settings::read_lumeo_set(false);
    lmo_box::nb_excluded_regions = 0;
    // These flags tell the steps that wavelengths and time-of-flight coefficients are settled.
    // They are global, so a value left by one test would change what the next one checks.
    lc::wave_ok = lc::p1_ok = false;
    lp::message.clear();
  }
  void TearDown() override {
    lp::command_file_run = false;
    second_kit::testing::Reset();
    unsetenv("LUMEO");
  }
  static int Add(const std::vector<float>& x, float wavelength = 1.5406f) {
    const int k = ++lp::nb_patterns;
    // The first point has Y = 0, then 10, 20 and so on; the expected values in the stagger and
    // staircase tests start from these.
    for (std::size_t i = 0; i < x.size(); ++i) lp::X(int(i) + 1, k) = x[i], lp::Y(int(i) + 1, k) = 10.0f * float(i);
    lp::nombre_de_points(k) = int(x.size());
    lp::trace_pattern(k) = 1;
    lp::longueur_d_onde(k) = wavelength;
    return k;
  }
  suite_testing::in_scratch_dir here_;
};

TEST_F(LumeoCalc, AChainOfSpacesReturnsEachPoint) {
  const std::vector<float> angles = {5.0f, 20.0f, 47.3f, 90.0f, 150.0f};
  const int k = Add(angles);
  // The limits are converted along with the points: 5 and 150 degrees become d = 17.66 and 0.797,
  // so they have to be exchanged to stay in order.
  lz::plot_x_min = 5.0f, lz::plot_x_max = 150.0f;
  // The factor pi / 360 halves 2 theta and turns it into radians. At 20 degrees, d = 1.5406 / (2
  // sin 10) = 4.436.
  lc::transf_x_space("2theta", "d");
  for (int i = 1; i <= 5; ++i)
    EXPECT_NEAR(lp::X(i, k), 1.5406 / (2 * std::sin(angles[i - 1] * pi / 360)), 1e-6 * lp::X(i, k));
  EXPECT_EQ(lc::x_legend, "d (\u00c5)");
  EXPECT_LT(lz::plot_x_min, lz::plot_x_max) << "the limits of a decreasing map are put in order";
  lc::transf_x_space("d", "q");
  for (int i = 1; i <= 5; ++i)
    EXPECT_NEAR(lp::X(i, k), 4 * pi * std::sin(angles[i - 1] * pi / 360) / 1.5406, 1e-6 * lp::X(i, k));
  lc::transf_x_space("q", "stl");
  // Two steps run before the next check, which sees their combined effect: 1 / 4.436 = 0.2254 for
  // the point at 20 degrees.
  lc::transf_x_space("stl", "1sd");
  EXPECT_EQ(lc::x_legend, "s=1/d (\u00c5-1)");
  for (int i = 1; i <= 5; ++i)
    EXPECT_NEAR(lp::X(i, k), 2 * std::sin(angles[i - 1] * pi / 360) / 1.5406, 1e-6 * lp::X(i, k));
  lc::transf_x_space("1sd", "2theta");
  EXPECT_EQ(lc::x_legend, "2 Theta (deg.)");
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(lp::X(i, k), angles[i - 1], 1e-6 * angles[i - 1]) << i;
}

TEST_F(LumeoCalc, StepsGuardTheirSingularPointsAndEachPatternUsesItsWavelength) {
  // One point inside the guarded zone around zero, one ordinary point and one negative angle.
  const int a = Add({0.05f, 30.0f, -1.0f}, 1.0f);
  const int b = Add({30.0f, 30.0f, 30.0f}, 2.0f);
  lz::plot_x_min = 0.05f, lz::plot_x_max = 30.0f;
  lmo_box::nb_excluded_regions = 1;
  // A region touching zero: its lower limit, taken as 0.1 degree, maps to d = 573, and its upper
  // limit of 10 degrees to 5.74, so the two change places.
  lp::angle_min_zone_exclue(1) = 0.0f, lp::angle_max_zone_exclue(1) = 10.0f;
  lc::passage_2theta_d();
  EXPECT_EQ(lp::X(1, a), 99.0f) << "|2theta| <= 0.1";
  // sin 15 = 0.2588 gives d = 1.932 for wavelength 1, and twice that for pattern b.
  EXPECT_NEAR(lp::X(2, a), 1.0 / (2 * std::sin(pi / 12)), 1e-5);
  EXPECT_NEAR(lp::X(1, b), 2.0 / (2 * std::sin(pi / 12)), 1e-5) << "pattern 2's own wavelength";
  EXPECT_LE(lp::angle_min_zone_exclue(1), lp::angle_max_zone_exclue(1)) << "region limits swapped";
  EXPECT_NEAR(lp::angle_max_zone_exclue(1), 1.0 / (2 * std::sin(0.1 * pi / 360)), 1e-1) << "0 taken as 0.1";
  lp::X(1, a) = 0.0f;
  lc::passage_d_q_q_d();
  EXPECT_EQ(lp::X(1, a), 99.0f) << "d = 0";
  lp::X(1, a) = 20.0f;  // Q lambda / (4 pi) > 1
  lc::passage_q_2theta();
  // 20 / (4 pi) is 1.59, which has no arcsine, so the angle is set to its upper end.
  EXPECT_EQ(lp::X(1, a), 180.0f);
  float tt = 0;
  lc::bragg_get_2theta(0.5f, tt);
  // asin 0.5 is 30 degrees, doubled to 2 theta.
  EXPECT_NEAR(tt, 60.0f, 1e-5);

  // A hidden pattern is neither converted nor asked for its wavelength; a missing wavelength
  // that cannot be asked stops the step before anything changes.
  lp::trace_pattern(b) = 0;
  const float hidden = lp::X(1, b);
  lp::longueur_d_onde(a) = 0.0f;
  const float before = lp::X(2, a);
  // Cleared again because the earlier steps may have set it. The unchanged X below is what shows
  // that the step stopped.
  lc::wave_ok = false;
  lc::passage_2theta_q();
  EXPECT_FALSE(lc::wave_ok);
  EXPECT_EQ(lp::X(2, a), before);
  EXPECT_EQ(lp::X(1, b), hidden);
}

TEST_F(LumeoCalc, TimeOfFlightToQAndBack) {
  lp::cw_data = false, lp::tof_data = true;
  const std::vector<float> tof = {2000.0f, 5000.0f, 12000.0f};
  const int k = Add(tof);
  lp::p1(k) = 5000.0f;
  lz::plot_x_min = 2000.0f, lz::plot_x_max = 12000.0f;
  // Marks the coefficient set above as settled, so that the step uses it instead of asking.
  lc::p1_ok = true;
  lc::transf_x_space("tof", "q");
  // d = 2000 / 5000 = 0.4, so Q = 2 pi / 0.4 = 15.71.
  EXPECT_NEAR(lp::X(1, k), 2 * pi / (2000.0 / 5000.0), 1e-5);
  lc::transf_x_space("q", "tof");
  EXPECT_EQ(lc::x_legend, "t.o.f. (microsec.)");
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(lp::X(i, k), tof[i - 1], 1e-6 * tof[i - 1]);
}

TEST_F(LumeoCalc, ZeroShiftsStaggerAndOffsets) {
  lc::z1 = 0.1f, lc::z2 = 0.2f, lc::z3 = 0.3f;
  float shift = 0;
  lc::decalage_angulaire(0.0f, shift);
  EXPECT_FLOAT_EQ(shift, 0.3f);
  lc::decalage_angulaire(180.0f, shift);
  EXPECT_NEAR(shift, 0.1f, 1e-6);
  float t_lin = 0, d = 0;
  // Here 10 / 1000^2 = 1e-5 is small enough for the quadratic term to be dropped: d is simply 2010
  // / 1000.
  lc::z1 = 0, lc::z2 = 1000, lc::z3 = 10;
  lc::calcul_tof(2010.0f, t_lin, d);
  EXPECT_FLOAT_EQ(t_lin, 2010.0f) << "a = 1e-5: the linear case";
  EXPECT_FLOAT_EQ(d, 2.01f);
  lc::z1 = 5, lc::z2 = 1000, lc::z3 = 500;
  lc::calcul_tof(2005.0f, t_lin, d);
  // With these values d^2 + 2 d - 4 = 0, whose positive root is 1.236. Putting d back into the
  // calibration tests it without repeating the solver's formula.
  EXPECT_NEAR(5 + 1000 * d + 500 * d * d, 2005.0, 1e-2) << "the root solves the calibration";
  lc::calcul_tof(0.05f, t_lin, d);
  EXPECT_EQ(t_lin, 0.0f);

  for (int p = 0; p < 3; ++p) Add({1, 2});
  lp::trace_pattern(2) = 0;
  // Pattern p moves up by 100 (p - 1), so the third goes from 10 to 210.
  lc::shift_calc("Y", 100.0f);
  EXPECT_EQ(lp::Y(2, 1), 10.0f);
  EXPECT_EQ(lp::Y(2, 2), 10.0f) << "a hidden pattern does not move";
  EXPECT_EQ(lp::Y(2, 3), 210.0f) << "but keeps its place in the stagger";
  // An axis name other than X or Y changes nothing: afterwards X has moved by a single 5 and Y is
  // still 0.
  lc::offset_calc("Z", 5.0f, 1);
  lc::offset_calc("X", 5.0f, 1);
  EXPECT_EQ(lp::X(1, 1), 6.0f);
  EXPECT_EQ(lp::Y(1, 1), 0.0f);
}

TEST_F(LumeoCalc, TheDifferenceCurveAndTicksArePlacedBelowTheProfile) {
  // Observed 0..100 and calculated; one phase, the default coefficients: the difference lies
  // 0.2375 of the range below the minimum and the ticks range / 20 below it.
  const std::vector<float> x = {10, 20, 30, 40};
  // The slots have fixed roles: 1 observed, 2 calculated, 3 difference, 4 reflection ticks.
  for (int c = 1; c <= 4; ++c) Add(x);
  for (int i = 1; i <= 4; ++i) lp::Y(i, 1) = 100.0f * (i - 1) / 3.0f, lp::Y(i, 2) = lp::Y(i, 1);
  // Makes the difference at the first point 0 - 1 = -1; at the other points the two curves agree.
  lp::Y(1, 2) = 1.0f;
  lp::nombre_de_points(4) = 2;
  lp::H_ref(1).phase = 1, lp::H_ref(2).phase = 2;
  // The limits take in all four points, so the range used for the placement is the full 0 to 100.
  lz::plot_x_min = 0.0f, lz::plot_x_max = 50.0f;
  lc::n_phases = 1;
  lc::position_y3y4();
  EXPECT_FLOAT_EQ(lmo_plot::diff_shift, 23.75f);
  EXPECT_FLOAT_EQ(lp::Y(1, 3), -1.0f - 23.75f);
  // 100 / 20 = 5 below the minimum for phase 1, and 5 more for phase 2.
  EXPECT_FLOAT_EQ(lp::Y(1, 4), -5.0f);
  EXPECT_FLOAT_EQ(lp::Y(2, 4), -10.0f) << "phase 2 one tics interval lower";
}

}  // namespace

namespace {

TEST_F(LumeoCalc, TheStaircaseShiftsEachPatternOneStepMoreThanTheOneBefore) {
  for (int p = 0; p < 3; ++p) Add({10, 20, 30});
  lmo_plot::x_range_ref = 60.0f, lmo_plot::y_range_ref = 300.0f;
  lc::x_3d_shift_set = lc::y_3d_shift_set = false;
  lc::plot_3d_options("+");
  lc::plot_3d_options("+");
  EXPECT_FLOAT_EQ(lc::x_3d_shift, 2.0f);
  EXPECT_FLOAT_EQ(lc::y_3d_shift, 200.0f);
  EXPECT_FLOAT_EQ(lp::X(1, 1), 10.0f);
  // Two presses each move pattern p by 2 (p - 1) in X and 200 (p - 1) in Y: 10 + 2 x 2 = 14 here,
  // and 10 + 2 x 4 = 18 for the third.
  EXPECT_FLOAT_EQ(lp::X(1, 2), 14.0f);
  EXPECT_FLOAT_EQ(lp::Y(1, 2), 400.0f);
  EXPECT_FLOAT_EQ(lp::X(1, 3), 18.0f);
  EXPECT_FLOAT_EQ(lp::Y(1, 3), 800.0f);
  EXPECT_EQ(lp::pattern_features(3).color, lumeo_settings::plot_3d_color);
  lc::plot_3d_options("-");
  EXPECT_FLOAT_EQ(lc::x_3d_shift, -2.0f);
  // The last step is negative, while the total is the sum of all presses: 2 + 2 - 2.
  EXPECT_FLOAT_EQ(lc::x_3d_shift_total, 2.0f);
}

}  // namespace
