// Peak shapes: unit area, the Thompson-Cox-Hastings width against a numerical
// Voigt, the Pearson VII constants, and the packed codes.
#include <gtest/gtest.h>

#include <cmath>

#include "peak_shapes.h"
#include "profile_arrays.h"
#include "profile_test_support.h"
#include "tof_profiles.h"

namespace {

namespace ps = peak_shapes;
namespace pa = profile_arrays;

// Integral of the shape of the code over delta in [-200 H, 200 H] by the trapezium rule.
double area(int code, float H, float eta, float H_right = 0.0f) {
  pa::Current_Peak.phase = 1;
  pa::Current_Peak.fwhm = H;
  pa::Current_Peak.fwhm_right = H_right > 0 ? H_right : H;
  pa::Current_Peak.sl = pa::Current_Peak.dl = 0.0f;
  pa::Current_Peak.below_asylim = false;
  pa::Current_Peak.dl_zero = false;
  pa::ETA(1, 1) = eta, pa::ETAR(1, 1) = 0.7f;
  if (code == 6) ps::Pearson_VII_Norm(1);
  const int n = 400000;
  const double lo = -200.0 * H, step = 400.0 * H / n;
  double sum = 0.0;
  for (int i = 0; i <= n; ++i) {
    const float delta = static_cast<float>(lo + step * i);
    pa::Current_Peak.delta = delta;
    pa::Current_Peak.x_point = 40.0f + delta, pa::Current_Peak.x_peak = 40.0f;
    const float W = (code == 11 && delta > 0) ? pa::Current_Peak.fwhm_right : H;
    const double v = ps::Peak_Shape_Value(1, code, (delta / W) * (delta / W), 40.0f);
    sum += (i == 0 || i == n) ? 0.5 * v : v;
  }
  return sum * step;
}

TEST(Peak_Shapes, EveryNormalisedShapeHasUnitArea) {
  struct Case {
    int code;
    float H, eta, H_right;
    double tolerance;  // the Lorentzian tails beyond 200 H hold 1/(200 pi) of the area
  };
  const Case cases[] = {{0, 0.3f, 0.0f, 0.0f, 1e-4},  {1, 0.2f, 0.0f, 0.0f, 4e-3}, {2, 0.5f, 0.0f, 0.0f, 1e-4},
                        {3, 0.4f, 0.0f, 0.0f, 1e-3},  {5, 0.25f, 0.6f, 0.0f, 3e-3}, {6, 0.3f, 1.7f, 0.0f, 1e-3},
                        {6, 0.3f, 4.5f, 0.0f, 1e-4},  {11, 0.2f, 0.3f, 0.5f, 3e-3}, {7, 0.3f, 0.4f, 0.0f, 3e-3}};
  for (const Case& c : cases) EXPECT_NEAR(area(c.code, c.H, c.eta, c.H_right), 1.0, c.tolerance) << "code " << c.code;
}

TEST(Peak_Shapes, TimeOfFlightShapeHasUnitArea) {
  tof_profiles::tof_lorentz_on = true;
  double sum = 0.0;
  const double step = 0.05;
  for (double x = -3000.0; x <= 3000.0; x += step) {
    float v = 0.0f;
    tof_profiles::tof_jorgensen_vondreele(static_cast<float>(x), 0.2f, 0.05f, 8.0f, 0.3f, v);
    sum += v * step;
  }
  EXPECT_NEAR(sum, 1.0, 2e-3);
}

// FWHM of the Voigt of Gaussian FWHM g and Lorentzian FWHM l: the
// convolution with the Lorentzian written over u, t = (l/2) tan(u).
double voigt_fwhm(double g, double l) {
  const double s = g / (2.0 * std::sqrt(2.0 * std::log(2.0))), hw = l / 2.0;
  auto voigt = [&](double x) {
    const int n = 200000;
    double v = 0.0;
    for (int i = 1; i < n; ++i) {
      const double t = hw * std::tan(-M_PI / 2 + M_PI * i / n);
      v += std::exp(-(x - t) * (x - t) / (2 * s * s));
    }
    return v;
  };
  const double peak = voigt(0.0);
  double lo = 0.0, hi = 2.0 * (g + l);
  for (int it = 0; it < 40; ++it) {
    const double mid = 0.5 * (lo + hi);
    (voigt(mid) > 0.5 * peak ? lo : hi) = mid;
  }
  return 2.0 * lo;
}

TEST(Peak_Shapes, ThompsonCoxHastingsWidthFollowsTheVoigt) {
  float H = 0, eta = 0;
  ps::Tch_Fwhm_Eta(0.3f, 0.0f, H, eta);
  EXPECT_NEAR(H, 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(eta, 1.0e-6f);
  ps::Tch_Fwhm_Eta(0.0f, 0.2f, H, eta);
  EXPECT_NEAR(H, 0.2f, 1e-6f);
  EXPECT_NEAR(eta, 1.0f, 1e-5f);
  // The published approximation follows the Voigt width to about half a percent.
  const float table[][2] = {{0.1f, 0.02f}, {0.1f, 0.1f}, {0.05f, 0.2f}, {0.3f, 0.15f}};
  for (const auto& t : table) {
    ps::Tch_Fwhm_Eta(t[0], t[1], H, eta);
    EXPECT_NEAR(H / voigt_fwhm(t[0], t[1]), 1.0, 6e-3) << t[0] << " " << t[1];
  }
  // The derivatives of H and eta agree with central differences.
  const float HG = 0.12f, HL = 0.07f, h = 1e-3f;
  float dHG, dHL, deG, deL, Hp, Hm, ep, em;
  ps::Tch_Fwhm_Eta(HG, HL, H, eta);
  ps::Tch_Fwhm_Eta_Deriv(HG, HL, H, dHG, dHL, deG, deL);
  ps::Tch_Fwhm_Eta(HG + h, HL, Hp, ep), ps::Tch_Fwhm_Eta(HG - h, HL, Hm, em);
  EXPECT_NEAR(dHG, (Hp - Hm) / (2 * h), 2e-3f);
  EXPECT_NEAR(deG, (ep - em) / (2 * h), 2e-2f);
  ps::Tch_Fwhm_Eta(HG, HL + h, Hp, ep), ps::Tch_Fwhm_Eta(HG, HL - h, Hm, em);
  EXPECT_NEAR(dHL, (Hp - Hm) / (2 * h), 2e-3f);
  EXPECT_NEAR(deL, (ep - em) / (2 * h), 2e-2f);
}

TEST(Peak_Shapes, PearsonConstantsAndPseudoVoigtSplit) {
  pa::Current_Peak.phase = 1;
  pa::ETA(1, 1) = 0.6f;
  ps::Pearson_VII_Norm(1);
  // C(m) = 2 Gamma(m) sqrt(2^(1/m) - 1) / (sqrt(pi) Gamma(m - 1/2)) at m = 0.6, where B = 0.156535.
  EXPECT_NEAR(pa::Pearson7_Consts(1, 1).norm, 2.0 * 0.156535 * std::sqrt(std::pow(2.0, 1 / 0.6) - 1) / std::sqrt(M_PI),
              1e-5);
  // d ln C / dm against a central difference of ln C.
  auto lnC = [](double m) {
    return std::log(2.0 * std::tgamma(m) * std::sqrt(std::pow(2.0, 1 / m) - 1) / (std::sqrt(M_PI) * std::tgamma(m - 0.5)));
  };
  for (float m : {0.6f, 1.33f, 2.6f, 7.9f}) {
    pa::ETA(1, 1) = m;
    ps::Pearson_VII_Norm(1);
    EXPECT_NEAR(pa::Pearson7_Consts(1, 1).dlnc, (lnC(m + 1e-4) - lnC(m - 1e-4)) / 2e-4, 2e-3) << m;
    EXPECT_NEAR(pa::Pearson7_Consts(1, 1).norm, std::exp(lnC(m)), 1e-4) << m;
  }
  float HG = 0, HL = 0;
  ps::Split_Pv_Widths(0.3f, 0.0f, HG, HL);
  EXPECT_NEAR(HG, 0.3f, 2e-3f);
  EXPECT_NEAR(HL, 0.0f, 2e-3f);
}

TEST(Peak_Shapes, PearsonExponentBelowTheTableStopsTheRun) {
  pa::Current_Peak.phase = 1;
  pa::ETA(1, 1) = 0.5f;
  EXPECT_EXIT(ps::Pearson_VII_Norm(1), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(ps::Peak_Shape_Value(1, 14, 0.0f, 0.0f), testing::ExitedWithCode(1), "");
}

TEST(Reflection_Codes, PhasesAboveEightAreNegative) {
  const int code = pa::Encode_Reflection(12, 2, {-3, 5, 127});
  EXPECT_LT(code, 0);
  const pa::Reflection_Code rc = pa::Decode_Reflection(code);
  EXPECT_EQ(rc.phase, 12);
  EXPECT_EQ(rc.wavelength, 2);
  EXPECT_EQ(rc.hkl, (latx_math_3d::vec3<int>{-3, 5, 127}));
  EXPECT_EQ(pa::Decode_Reflection(pa::Encode_Reflection(4, 1, {-128, 0, 1})).hkl,
            (latx_math_3d::vec3<int>{-128, 0, 1}));
}

}  // namespace
