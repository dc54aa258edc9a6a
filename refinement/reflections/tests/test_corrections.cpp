// Intensity corrections and extinction: the orientation densities integrate
// to 1 over the sphere, the extinction factors tend to 1 with their
// parameters, the derivatives agree with finite differences, and the
// unsupported models and out-of-range reflections do what they must.
#include <gtest/gtest.h>

#include <cmath>

#include "extinction.h"
#include "intensity_corrections.h"
#include "latx_string_utilities.h"
#include "reflections_test_support.h"

namespace ic = intensity_corrections;
namespace ex = extinction;
namespace cm = control_model;
namespace wa = work_arrays;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using reflections_test::Reflections_Test;

namespace {

// The mean of f(cos a) over the sphere of directions: (1/2) integral of f over cos a in -1..1.
template <class F>
double sphere_mean(F f) {
  constexpr int n = 20000;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += f(-1.0 + (i + 0.5) * 2.0 / n);
  return sum / n;
}

mat3<float> cubic_form(float a) {
  mat3<float> q{};
  q(1, 1) = q(2, 2) = q(3, 3) = 1.0f / (a * a);
  return q;
}

}  // namespace

// Dollase (1986): the March density is normalised over the sphere for every r.
TEST(Orientation, MarchDollaseAndItsConeAverageIntegrateToOne) {
  for (const double r : {0.5, 0.8, 1.0, 1.3, 2.0}) {
    EXPECT_NEAR(sphere_mean([&](double c) { return ic::March_Dollase(r, c).f; }), 1.0, 1.0e-4) << r;
    EXPECT_NEAR(sphere_mean([&](double c) { return ic::March_Dollase_Cone(r, c, 64).f; }), 1.0, 1.0e-3) << r;
  }
  EXPECT_DOUBLE_EQ(ic::March_Dollase(1.0, 0.3).f, 1.0);
  const double r = 0.7, c = 0.4, e = 1.0e-6;
  EXPECT_NEAR(ic::March_Dollase(r, c).d1,
              (ic::March_Dollase(r + e, c).f - ic::March_Dollase(r - e, c).f) / (2.0 * e), 1.0e-5);
}

TEST(Absorption, CylinderIntegralAgreesWithHewatAndIsOneWithoutAbsorption) {
  for (const double theta : {10.0, 45.0, 80.0}) {
    EXPECT_NEAR(ic::Cylinder_Transmission(0.0, theta).f, 1.0, 1.0e-12);
    // Hewat's two-term form fits the integral for small mu R
    const double s = std::sin(theta * 0.017453292519943295);
    EXPECT_NEAR(ic::Cylinder_Transmission(0.3, theta).f, ic::Hewat_Cylinder(0.3, s).f, 5.0e-3) << theta;
  }
  ic::Cylinder_Absorption_Coeffs(0.5f);
  EXPECT_NEAR(ic::Cylinder_Bank_Transmission(1.2, 0.5).f, ic::Cylinder_Transmission(1.2, 30.0).f, 1.0e-3);
}

// Preferred_Orientation: C is the product of its factors; the derivative of
// Pref1 agrees with a finite difference; an unknown model stops the run.
TEST_F(Reflections_Test, PreferredOrientationProductAndDerivative) {
  cm::Pattern_Type& pat = cm::Patterns(1);
  pat.Nor = 1;
  pat.Iabscor = 0;
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  kp.Prof_Par(2) = 0.5f;   // Bov
  kp.Prof_Par(12) = 0.8f;  // Pref1
  kp.Prof_Par(13) = 0.1f;  // Pref2
  kp.PO_Axis(1, 1) = 0.0f, kp.PO_Axis(2, 1) = 0.0f, kp.PO_Axis(3, 1) = 1.0f;
  kp.Prof_Lcode(12) = 1;
  cm::Job_Options.NFREE = 1;
  const mat3<float> q = cubic_form(5.0f);
  const vec3<float> H{1.0f, 0.0f, 1.0f};
  const float M = 2.0f / 25.0f, Ss = M / 4.0f;
  auto corrected = [&](float pref1, bool derivatives) {
    kp.Prof_Par(12) = pref1;
    wa::DERIV(1) = 0.0f;
    float f2 = 100.0f;
    ic::Preferred_Orientation(1, 1, 1, 1, M, Ss, H, q, 0.1f, f2, derivatives);
    return f2;
  };
  const float f2 = corrected(0.8f, true);
  const double cos_a = 1.0 / std::sqrt(2.0);
  const double expected = std::exp(-2.0 * 0.5 * Ss) * (0.1 + 0.9 * ic::March_Dollase(0.8, cos_a).f);
  EXPECT_NEAR(f2, 100.0 * expected, 1.0e-3);
  EXPECT_NEAR(wa::CORR(1, 1), expected, 1.0e-6);
  const float d = wa::DERIV(1);
  const float e = 1.0e-3f;
  EXPECT_NEAR(d, (corrected(0.8f + e, false) - corrected(0.8f - e, false)) / (2.0f * e), 2.0e-2f);
  pat.Nor = 7;
  EXPECT_TRUE(stops_with([&] { corrected(0.8f, false); }, " Illegal value of NORI"));
  pat.Nor = 2;
  EXPECT_TRUE(stops_with(
      [&] {
        float f = 1.0f;
        ic::Preferred_Orientation_Edx(1, 1, 1, M, Ss, H, q, f, false);
      },
      " P.Orient. Model not available"));
}

TEST(Extinction, MosaicFactorTendsToOneAndHasItsDerivatives) {
  const std::array<float, 4> record{0.05f, 1.2f, 0.2f, 0.3f};
  for (const int type : {1, 2}) {
    float y = 0.0f;
    ex::Extinction_Mosaic(500.0f, record, 1.0e-7f, 1.0e-7f, type, y);
    EXPECT_NEAR(y, 1.0f, 1.0e-5f);
    float y1 = 0.0f, d1 = 0.0f, d2 = 0.0f, yp = 0.0f, ym = 0.0f;
    ex::Extinction_Mosaic(500.0f, record, 0.02f, 0.05f, type, y1, &d1, &d2);
    EXPECT_LT(y1, 1.0f);
    ex::Extinction_Mosaic(500.0f, record, 0.0201f, 0.05f, type, yp);
    ex::Extinction_Mosaic(500.0f, record, 0.0199f, 0.05f, type, ym);
    EXPECT_NEAR(d1, (yp - ym) / 0.0002f, 5.0e-2f * std::abs(d1) + 1.0e-4f) << type;
    ex::Extinction_Mosaic(500.0f, record, 0.02f, 0.0501f, type, yp);
    ex::Extinction_Mosaic(500.0f, record, 0.02f, 0.0499f, type, ym);
    EXPECT_NEAR(d2, (yp - ym) / 0.0002f, 5.0e-2f * std::abs(d2) + 1.0e-4f) << type;
  }
}

// Every model gives y = 1 with its parameters 0 and tends to 1 with them;
// a reflection beyond sin(theta) = 1 is fixed at 1 with the run's warning.
TEST_F(Reflections_Test, ExtinctionModelsTendToOneAndWarnBeyondTheSphere) {
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  kp.Jtyp = 1;
  wa::FF(1, 1) = 400.0f;
  wa::REFS(1, 1, 1) = 0.05f, wa::REFS(1, 2, 1) = 0.2f, wa::REFS(1, 3, 1) = 0.3f;
  const vec3<float> H{1.0f, 2.0f, 0.0f};
  const float Ss = 0.05f, lambda = 1.2f;
  for (const int model : {1, 2, 3, 4}) {
    cm::Phases(1).Ext_Model = model;
    for (int s = 13; s <= 19; ++s) kp.Prof_Par(s) = 0.0f;
    ex::Extinction_Correction(1, 1, 1, H, Ss, lambda);
    EXPECT_EQ(wa::CORR(1, 1), 1.0f) << model;
    float last = 0.0f;
    for (const float e : {1.0f, 1.0e-2f, 1.0e-4f, 1.0e-6f}) {
      for (int s = 13; s <= 18; ++s) kp.Prof_Par(s) = e;
      ex::Extinction_Correction(1, 1, 1, H, Ss, lambda);
      EXPECT_LE(wa::CORR(1, 1), 1.0f);
      EXPECT_GE(wa::CORR(1, 1), last) << model;
      last = wa::CORR(1, 1);
    }
    EXPECT_NEAR(last, 1.0f, 1.0e-4f) << model;
  }
  EXPECT_FALSE(ex::Extinction_Warning);
  ex::Extinction_Correction(1, 1, 1, H, 2.0f, lambda);  // sin(theta) = 1.7
  EXPECT_EQ(wa::CORR(1, 1), 1.0f);
  EXPECT_TRUE(ex::Extinction_Warning);
  EXPECT_EQ(ex::Extinction_Warning_Text.size(), 120u);
  EXPECT_EQ(latx_string_utilities::trim(ex::Extinction_Warning_Text),
            " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:   1.000   2.000   0.000"
            "  Check cell parameters !!!");
  ex::Extinction_Correction(1, 1, 1, H, Ss, lambda);
  EXPECT_TRUE(ex::Extinction_Warning);  // never cleared
  ex::Extinction_Correction(1, 1, 1, {0.0f, 0.0f, 0.0f}, Ss, lambda);
  EXPECT_EQ(wa::CORR(1, 1), 1.0f);
}

// Isotropic extinction: the derivative written at the parameter's number is F2 (dy/dExt1) / y.
TEST_F(Reflections_Test, ExtinctionDerivativeAtTheParameterNumber) {
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  cm::Phases(1).Ext_Model = 1;
  kp.Prof_Lcode(13) = 2;
  cm::Job_Options.NFREE = 2;
  wa::FF(1, 1) = 400.0f;
  const vec3<float> H{1.0f, 1.0f, 1.0f};
  auto y_at = [&](float e) {
    kp.Prof_Par(13) = e;
    ex::Extinction_Correction(1, 1, 1, H, 0.05f, 1.2f);
    return static_cast<double>(wa::CORR(1, 1));
  };
  const double y = y_at(0.5f);
  const double d = wa::DERIV(2);
  const double numeric = (y_at(0.501f) - y_at(0.499f)) / 0.002;
  EXPECT_NEAR(d, 400.0 * numeric / y, 1.0e-2 * std::abs(d));
}
