/*
 * Checks the module's error state, the trigonometric functions in degrees and the polar angle
 * routines. The error flag and its message are globals that outlive a test, so the tests that set
 * them end by resetting them. The angle tests separate two concerns: double results against known
 * angles, and single results against the exact point at which they are rounded.
 */
#include "latx_math_general.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mg = latx_math_general;

TEST(MathGeneralState, InitClearsFlagAndBlanksMessage) {
  mg::set_err_mathgen("some failure");
  ASSERT_TRUE(mg::err_mathgen);
  mg::init_err_mathgen();
  EXPECT_FALSE(mg::err_mathgen);
  // The cleared message is 150 blanks rather than an empty string, so testing it with empty()
  // would not detect the cleared state.
  EXPECT_EQ(mg::err_mathgen_mess, std::string(150, ' '));
}

// A longer message is kept whole: one that names a file keeps its path.
TEST(MathGeneralState, MessageIsBlankPaddedTo150AndALongerOneKeptWhole) {
  mg::set_err_mathgen("short");
  EXPECT_EQ(mg::err_mathgen_mess.size(), 150u);
  EXPECT_EQ(mg::err_mathgen_mess.substr(0, 6), "short ");
  mg::set_err_mathgen(std::string(200, 'x'));
  EXPECT_EQ(mg::err_mathgen_mess, std::string(200, 'x'));
  mg::init_err_mathgen();
}

TEST(DegreeTrig, InverseFunctionsClampOutsideTheDomain) {
  // An argument that rounding has pushed just past 1 gives the angle at the limit, where std::acos
  // would return NaN.
  EXPECT_EQ(mg::acosd_dp(1.0000001), 0.0);
  EXPECT_EQ(mg::acosd_dp(-1.5), 180.0);
  EXPECT_EQ(mg::acosd_dp(-1.0), 180.0);
  EXPECT_EQ(mg::acosd_sp(3.0f), 0.0f);
  EXPECT_EQ(mg::acosd_sp(-3.0f), 180.0f);
  EXPECT_EQ(mg::asind_sp(2.0f), 90.0f);
  EXPECT_EQ(mg::asind_sp(-2.0f), -90.0f);
  EXPECT_EQ(mg::asind_dp(1.5), 90.0);
  // NaN is not caught by the clamp and comes out as NaN, so a bad input stays visible.
  EXPECT_TRUE(std::isnan(mg::acosd_dp(std::numeric_limits<double>::quiet_NaN())));
}

TEST(DegreeTrig, InverseFunctionsAgreeWithKnownAngles) {
  EXPECT_NEAR(mg::acosd_dp(0.5), 60.0, 1e-12);
  EXPECT_NEAR(mg::asind_dp(0.5), 30.0, 1e-12);
  EXPECT_NEAR(mg::atand_dp(1.0), 45.0, 1e-12);
  EXPECT_NEAR(mg::atan2d_dp(1.0, -1.0), 135.0, 1e-12);
  EXPECT_NEAR(mg::atan2d_dp(-1.0, -1.0), -135.0, 1e-12);
  // Single precision: the 32-bit library value, widened, scaled, rounded once.
  EXPECT_EQ(mg::acosd_sp(0.3f), static_cast<float>(mg::RTD * std::acos(0.3f)));
  EXPECT_EQ(mg::atan2d_sp(2.0f, -3.0f), static_cast<float>(mg::RTD * std::atan2(2.0f, -3.0f)));
}

TEST(DegreeTrig, ForwardFunctionsUseTheDoubleProductWithoutReduction) {
  EXPECT_EQ(mg::cosd_sp(60.0f), 0.5f);
  EXPECT_EQ(mg::sind_dp(0.0), 0.0);
  // The double nearest to pi is slightly below it, so the sine is 1.2e-16, not 0. Reducing the
  // angle first would change this value.
  EXPECT_EQ(mg::sind_dp(180.0), 1.2246467991473532e-16);
  EXPECT_EQ(mg::sind_dp(180.0), std::sin(180.0 * mg::DTR));
  EXPECT_NEAR(mg::tand_dp(45.0), 1.0, 1e-15);
  // Single precision equals the double result rounded once.
  for (float a : {0.1f, 33.3f, 89.9f, 271.0f, -1234.5f}) {
    EXPECT_EQ(mg::sind_sp(a), static_cast<float>(mg::sind_dp(a))) << a;
    EXPECT_EQ(mg::cosd_sp(a), static_cast<float>(mg::cosd_dp(a))) << a;
    EXPECT_EQ(mg::tand_sp(a), static_cast<float>(mg::tand_dp(a))) << a;
  }
}

TEST(DegreeTrig, GenericNamesPickByKind) {
  EXPECT_EQ(mg::cosd(60.0f), mg::cosd_sp(60.0f));
  EXPECT_EQ(mg::cosd(60.0), mg::cosd_dp(60.0));
  EXPECT_EQ(mg::atan2d(1.0f, 2.0f), mg::atan2d_sp(1.0f, 2.0f));
}

TEST(PolarAngle, QuadrantsThresholdAndDegrees) {
  struct Case {
    double y, x;
    bool deg;
    double expected;
  };
  // The first row has both components below the threshold and gives 0 instead of 45 degrees. The
  // last has only x that small and gives exactly -pi/2, whereas atan(-3e6) would be off by 3.3e-7.
  // A y of -0.0 with negative x gives +pi, where std::atan2 gives -pi.
  const Case cases[] = {
      {0.5e-5, 0.5e-5, true, 0.0},   {1.0, 0.0, true, 90.0},          {-1.0, 0.0, false, -M_PI / 2},
      {0.0, -1.0, true, 180.0},      {-0.0, -1.0, false, M_PI},       {-1.0, -1.0, true, -135.0},
      {1.0, 1.0, true, 45.0},        {1.0, 2.0, false, std::atan(0.5)}, {2.0, -1.0, false, M_PI - std::atan(2.0)},
      {-3.0, 1.0e-6, false, -M_PI / 2},
  };
  for (const Case& c : cases) {
    double ang = -99.0;
    mg::rtan_dp(c.y, c.x, ang, c.deg ? "d" : nullptr);
    EXPECT_NEAR(ang, c.expected, 1e-12) << c.y << ", " << c.x;
    float angs = -99.0f;
    mg::rtan(static_cast<float>(c.y), static_cast<float>(c.x), angs, c.deg ? "d" : nullptr);
    // The tolerance grows with the angle, since the spacing of floats does: 2e-5 up to 1, and
    // 3.6e-3 at 180 degrees.
    EXPECT_NEAR(angs, c.expected, 2e-5 * std::max(1.0, std::abs(c.expected))) << c.y << ", " << c.x;
  }
}

TEST(PolarAngle, SinglePrecisionRoundsAfterEachStep) {
  float ang = 0.0f;
  mg::rtan_sp(1.0f, -3.0f, ang);
  const float t = std::atan(1.0f / 3.0f);
  // The arctangent is rounded to float before it is subtracted from the double pi, and the
  // difference is rounded again; computing it all in double could change the last bit.
  EXPECT_EQ(ang, static_cast<float>(3.141592653589793 - t));
  mg::rtan_sp(0.0f, 1.0e-6f, ang);
  EXPECT_EQ(ang, 0.0f);
  mg::rtan_sp(1.0f, 0.0f, ang);
  EXPECT_EQ(ang, 1.5707964f);
}
