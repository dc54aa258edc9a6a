// Peak shapes: the axial-divergence asymmetric profile and the time-of-flight
// shapes, checked for unit area, limits and derivatives against finite
// differences; the scaled exponential integral against values in 40 digits
// and against its series and continued fraction in extended precision.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "latx_powderprofiles_finger.h"
#include "tof_profiles.h"

namespace fcj = latx_powderprofiles_finger;
namespace tof = tof_profiles;

namespace {

// Trapezoidal integral of f over [a, b] in n steps.
double integrate(const std::function<double(double)>& f, double a, double b, int n) {
  const double h = (b - a) / n;
  double s = 0.5 * (f(a) + f(b));
  for (int i = 1; i < n; ++i) s += f(a + i * h);
  return s * h;
}

struct fcj_result {
  float d0, dg, de, ds, dd, p;
};

fcj_result fcj_at(float eta, float gamma, float s, float d, float tt, float tt0, bool asym = true, bool hps = false) {
  fcj_result r{};
  fcj::prof_val(eta, gamma, s, d, tt, tt0, r.d0, r.dg, r.de, r.ds, r.dd, r.p, asym, hps);
  return r;
}

class FingerProfile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fcj::init_prof_val(); }
};

}  // namespace

TEST_F(FingerProfile, QuadratureTables) {
  EXPECT_TRUE(fcj::Tables_Ready);
  for (int k = 1; k <= static_cast<int>(fcj::Rule_Points.size()); ++k) fcj::ensure_rule(k);
  EXPECT_NEAR(fcj::Gauss_Legendre_Nodes(1), 0.2386192f, 1e-7);
  EXPECT_NEAR(fcj::Gauss_Legendre_Nodes(3), 0.9324695f, 1e-7);
  EXPECT_NEAR(fcj::Gauss_Legendre_Weights(2), 0.3607616f, 1e-7);
  EXPECT_NEAR(fcj::Gauss_Legendre_Nodes(1883), 0.9999971f, 1e-7);
  EXPECT_NEAR(fcj::Gauss_Legendre_Weights(1883), 7.413e-6f, 1e-8);
  // Each rule integrates 1 over [-1, 1] exactly: twice its half sum of weights is 2.
  for (std::size_t k = 0; k < fcj::Rule_Points.size(); ++k) {
    double sum = 0;
    for (int j = 1; j <= fcj::Rule_Points[k] / 2; ++j) sum += fcj::Gauss_Legendre_Weights(fcj::Rule_Offset[k] + j);
    EXPECT_NEAR(2 * sum, 2.0, 1e-5) << fcj::Rule_Points[k];
  }
}

TEST_F(FingerProfile, SymmetricModeIsThePseudoVoigt) {
  const fcj_result r = fcj_at(0.3f, 0.1f, 0.02f, 0.03f, 30.05f, 30.0f, false);
  float d0, dg, de, pv;
  fcj::psvoigtian(30.05f, 30.0f, 0.3f, 0.1f, d0, dg, de, pv);
  EXPECT_EQ(r.p, pv);
  EXPECT_EQ(r.d0, d0);
  EXPECT_EQ(r.ds, 0.0f);
  EXPECT_EQ(r.dd, 0.0f);
  // Gaussian cut beyond six FWHM, the Lorentzian is not.
  float g, l;
  fcj::gaussian(30.61f, 30.0f, 0.1f, d0, dg, g);
  fcj::lorentzian(30.61f, 30.0f, 0.1f, d0, dg, l);
  EXPECT_EQ(g, 0.0f);
  EXPECT_GT(l, 0.0f);
}

TEST_F(FingerProfile, UnitAreaAndLowAngleTail) {
  const float tt0 = 20.0f;
  const auto profile = [&](double tt) { return fcj_at(0.4f, 0.08f, 0.02f, 0.025f, float(tt), tt0).p; };
  // The Lorentzian tails are long: integrate wide, allow for the part outside.
  EXPECT_NEAR(integrate(profile, tt0 - 15, tt0 + 15, 30000), 1.0, 0.01);
  const auto gauss_only = [&](double tt) { return fcj_at(0.0f, 0.08f, 0.02f, 0.025f, float(tt), tt0).p; };
  EXPECT_NEAR(integrate(gauss_only, tt0 - 3, tt0 + 3, 20000), 1.0, 2e-3);
  // The weight spreads intensity to the low-angle side.
  EXPECT_GT(profile(tt0 - 0.3), profile(tt0 + 0.3));
}

TEST_F(FingerProfile, TendsToTheSymmetricPeakAsAsymmetryVanishes) {
  float d0, dg, de, pv;
  for (const float tt : {29.9f, 30.0f, 30.07f}) {
    fcj::psvoigtian(tt, 30.0f, 0.5f, 0.1f, d0, dg, de, pv);
    const fcj_result r = fcj_at(0.5f, 0.1f, 2e-5f, 3e-5f, tt, 30.0f);
    EXPECT_NEAR(r.p, pv, 2e-3 * pv) << tt;
  }
  // At 90 degrees every quadrature angle coincides with the peak.
  fcj::psvoigtian(90.02f, 90.0f, 0.5f, 0.1f, d0, dg, de, pv);
  EXPECT_NEAR(fcj_at(0.5f, 0.1f, 0.02f, 0.03f, 90.02f, 90.0f).p, pv, 1e-4 * pv);
  EXPECT_EQ(fcj::setup_cache.rule_points, 6);
}

TEST_F(FingerProfile, RuleFollowsTailWidth) {
  fcj_at(0.5f, 0.1f, 0.02f, 0.03f, 30.0f, 30.0f);
  const float tail = 30.0f - fcj::setup_cache.two_phi_min;
  const int k = static_cast<int>(1000 * tail);
  EXPECT_GE(fcj::setup_cache.rule_points, std::min(k, 1000));
  fcj_at(0.5f, 0.1f, 0.02f, 0.03f, 130.0f, 130.0f);
  EXPECT_GT(fcj::setup_cache.two_phi_min, 130.0f);
  EXPECT_EQ(fcj::setup_cache.rule_points, 6);
}

TEST_F(FingerProfile, DerivativesAgainstFiniteDifferences) {
  const float eta = 0.4f, gamma = 0.1f, s = 0.02f, d = 0.03f, tt0 = 25.0f;
  for (const float tt : {24.6f, 24.9f, 25.02f}) {
    const fcj_result r = fcj_at(eta, gamma, s, d, tt, tt0);
    const float hg = 1e-3f, he = 1e-2f;
    EXPECT_NEAR(r.dg, (fcj_at(eta, gamma + hg, s, d, tt, tt0).p - fcj_at(eta, gamma - hg, s, d, tt, tt0).p) / (2 * hg),
                0.02 * std::abs(r.dg) + 0.05);
    EXPECT_NEAR(r.de, (fcj_at(eta + he, gamma, s, d, tt, tt0).p - fcj_at(eta - he, gamma, s, d, tt, tt0).p) / (2 * he),
                0.01 * std::abs(r.de) + 1e-3);
    // The peak-position derivative is the weighted average of the pseudo-Voigt's own
    // one; shifting the point by -h is the same shift of the pseudo-Voigt.
    EXPECT_NEAR(r.d0, -(fcj_at(eta, gamma, s, d, tt + 1e-3f, tt0).p - fcj_at(eta, gamma, s, d, tt - 1e-3f, tt0).p) / 2e-3f,
                0.02 * std::abs(r.d0) + 0.5);
  }
}

// The S_L and D_L derivatives against central differences of the profile:
// along a long tail, and beyond the end of a short one, where the
// normalisation terms must cancel the weight-function terms almost exactly
// (a closed-form normalisation in place of the quadrature's own misses there
// by factors, and in sign on the high-angle side).
TEST_F(FingerProfile, AsymmetryDerivativesAgainstCentralDifferences) {
  struct Case {
    float gamma, s, d, tt, tt0, tolerance;
  };
  const Case cases[] = {{0.3f, 0.06f, 0.04f, 9.0f, 10.0f, 0.02f},     {0.3f, 0.06f, 0.04f, 9.8f, 10.0f, 0.02f},
                        {0.3f, 0.04f, 0.06f, 8.6f, 10.0f, 0.02f},     {0.15f, 0.02f, 0.01f, 31.9f, 33.14f, 0.15f},
                        {0.15f, 0.02f, 0.01f, 32.6f, 33.14f, 0.15f},  {0.15f, 0.01f, 0.02f, 34.0f, 33.14f, 0.15f}};
  const float h = 1e-3f;
  for (const Case& c : cases) {
    const fcj_result r = fcj_at(0.4f, c.gamma, c.s, c.d, c.tt, c.tt0);
    const double ds = (fcj_at(0.4f, c.gamma, c.s + h, c.d, c.tt, c.tt0).p -
                       fcj_at(0.4f, c.gamma, c.s - h, c.d, c.tt, c.tt0).p) / (2.0 * h);
    const double dd = (fcj_at(0.4f, c.gamma, c.s, c.d + h, c.tt, c.tt0).p -
                       fcj_at(0.4f, c.gamma, c.s, c.d - h, c.tt, c.tt0).p) / (2.0 * h);
    EXPECT_NEAR(r.ds, ds, c.tolerance * std::abs(ds)) << c.tt << " of the peak at " << c.tt0;
    EXPECT_NEAR(r.dd, dd, c.tolerance * std::abs(dd)) << c.tt << " of the peak at " << c.tt0;
  }
}

TEST_F(FingerProfile, CalcPseudoVoigtMatchesProfVal) {
  const std::array<float, 3> x = {19.8f, 20.0f, 20.1f};
  std::array<float, 3> y{};
  fcj::calc_pseudo_voigt(x, y, 20.0f, 0.3f, 0.1f, 0.02f, 0.03f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], fcj_at(0.3f, 0.1f, 0.02f, 0.03f, x[i], 20.0f).p, 1e-5 * y[i] + 1e-7);
  fcj::calc_pseudo_voigt(x, y, 20.0f, 0.3f, 0.1f, 0.0f, 0.0f);
  float d0, dg, de, pv;
  fcj::psvoigtian(x[0], 20.0f, 0.3f, 0.1f, d0, dg, de, pv);
  EXPECT_EQ(y[0], pv);
}

// ----------------------------------------------------------- time of flight

TEST(TofSpecialFunctions, ErfcAndExponentialIntegral) {
  EXPECT_NEAR(tof::derfcc(0.0), 1.00000003, 1e-9);
  for (const double x : {0.3, 1.2, 3.5}) {
    EXPECT_NEAR(tof::derfcc(-x), 2 - tof::derfcc(x), 1e-15);
    EXPECT_NEAR(tof::derfcc(x), std::erfc(x), 1.2e-7 * std::erfc(x));
    EXPECT_NEAR(tof::erfcc(float(x)), std::erfc(x), 1e-6);
    EXPECT_NEAR(tof::derfccp(x), -2 / std::sqrt(M_PI) * std::exp(-x * x), 1e-12);
  }
  EXPECT_EQ(tof::expi_e1({0, 0}), std::complex<double>(1e300, 0));
  // exp(x) E1(x) for real x > 0, against the value by quadrature of exp(-t)/t from x.
  for (const double x : {0.5, 15.0}) {
    const double ref = integrate([&](double u) { return std::exp(-u) / (x + u); }, 0, 60, 600000);
    EXPECT_NEAR(tof::expi_e1({x, 0}).real(), ref, 1e-6 * ref) << x;
  }
  // On the negative axis the branch-cut term gives Im = -pi exp(x), series or fraction.
  EXPECT_NEAR(tof::expi_e1({-15, 0}).imag(), -M_PI * std::exp(-15.0), 1e-12);
  EXPECT_NEAR(tof::expi_e1({-25, 0}).imag(), -M_PI * std::exp(-25.0), 1e-18);
  // Near |z| = 10, against quadrature of exp(-t)/(z + t).
  EXPECT_NEAR(std::abs(tof::expi_e1({9.99, 0.5}) - std::complex<double>(0.09145224201, -0.00421704937)), 0, 1e-8);
  EXPECT_NEAR(std::abs(tof::expi_e1({10.01, 0.5}) - std::complex<double>(0.09128459623, -0.00420148383)), 0, 1e-8);
  EXPECT_TRUE(std::isfinite(tof::expi_e1({0, 15}).real()));
  // Off the real axis, left and right of it, to the precision of the
  // quadrature of exp(-t)/(z + t).
  for (const std::complex<double> z : {std::complex<double>(25, 40), {300, -120}, {-30, 45}, {12, 0.3}, {2, 3},
                                       {-5, 8}, {-12, 10}}) {
    const double re = integrate([&](double u) { return (std::exp(-u) / (z + u)).real(); }, 0, 60, 600000);
    const double im = integrate([&](double u) { return (std::exp(-u) / (z + u)).imag(); }, 0, 60, 600000);
    EXPECT_NEAR(std::abs(tof::expi_e1(z) - std::complex<double>(re, im)), 0, 1e-8 * std::abs(tof::expi_e1(z))) << z;
  }
}

namespace {

using cld = std::complex<long double>;

// exp(z) E1(z) by the series E1 = -gamma - ln z - sum_{k>=1} (-z)^k / (k k!)
// in extended precision, summed until its terms no longer count: good to
// 1e-15 where |z| (1 + cos arg z) <= 8, which bounds the digits its terms
// lose to cancellation (the value from above on the negative real axis).
cld series_reference(cld z) {
  constexpr long double euler = 0.577215664901532860606512090082402431L;
  cld sum = 0, term = 1;  // term: (-z)^k / k!
  for (int k = 1; k < 100000; ++k) {
    term *= -z / static_cast<long double>(k);
    sum += term / static_cast<long double>(k);
    if (k > std::abs(z) && std::abs(term) < 1e-24L * std::abs(sum)) break;
  }
  return std::exp(z) * (-euler - std::log(z) - sum);
}

// exp(z) E1(z) = 1/(z + 1/(1 + 1/(z + 2/(1 + 2/(z + ...))))) by the modified
// Lentz method in extended precision, run until a step no longer changes it.
cld fraction_reference(cld z) {
  cld g = z, C = z, D = 0;
  for (int j = 2; j < 200000; ++j) {
    const long double a = j / 2;
    const cld b = j % 2 == 0 ? cld(1) : z;
    D = b + a * D;
    C = b + a / C;
    D = 1.0L / D;
    g *= C * D;
    if (std::abs(C * D - 1.0L) < 1e-19L) break;
  }
  return 1.0L / g;
}

}  // namespace

// The 435 values of scripts/gen_tof_expint_fixture.py (40-digit arithmetic):
// the whole plane from |z| = 1e-200 to 3e150, both sides of every boundary
// between the pieces the evaluation is made of, the axes and below them.
TEST(TofSpecialFunctions, ExponentialIntegralAgainstFortyDigitValues) {
  std::ifstream in(SUITE_TEST_DATA "/expint_reference.txt");
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    double x, y, re, im;
    ASSERT_TRUE(fields >> x >> y >> re >> im) << line;
    const std::complex<double> w = tof::expi_e1({x, y}), ref(re, im);
    EXPECT_LE(std::abs(w - ref), 1e-13 * std::abs(ref)) << "z = (" << x << ", " << y << "): " << w << " for " << ref;
    ++count;
  }
  EXPECT_EQ(count, 435);
}

// A grid of 1e-3 <= |z| <= 1e3 over the upper half plane and the negative
// real axis, against the series where it is exact and the converged fraction
// elsewhere; below the axis the conjugates.
TEST(TofSpecialFunctions, ExponentialIntegralAgainstItsSeriesAndFraction) {
  double worst = 0;
  for (int i = 0; i <= 240; ++i) {
    const long double r = std::pow(10.0L, -3.0L + i / 40.0L);
    for (int j = 0; j <= 120; ++j) {
      const long double t = M_PI * j / 120.0L;
      const cld z = j == 120 ? cld(-r, 0) : std::polar(r, t);
      const cld ref = r * (1 + std::cos(t)) <= 8 ? series_reference(z) : fraction_reference(z);
      const std::complex<double> zd(static_cast<double>(z.real()), static_cast<double>(z.imag()));
      const std::complex<double> w = tof::expi_e1(zd);
      const double error = static_cast<double>(std::abs(cld(w.real(), w.imag()) - ref) / std::abs(ref));
      worst = std::max(worst, error);
      ASSERT_LE(error, 1e-13) << "z = " << zd;
      if (j % 10 == 5) {
        EXPECT_EQ(tof::expi_e1(std::conj(zd)), std::conj(w)) << zd;
      }
    }
  }
  EXPECT_LT(worst, 1e-13);
}

// With eta = 1 the shape of profile 9 is the pair of exponentials convoluted
// with the Lorentzian of FWHM gamma: against that convolution by Simpson's
// rule over each exponential, to the last digits of single precision. The
// far decay side (-beta x near -20) is where a continued fraction iterated
// to convergence had lost digits.
TEST(TofShapes, LorentzianPartIsTheConvolutionWithTheLorentzian) {
  const auto simpson = [](const std::function<double(double)>& f, double a, double b, int n) {
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    for (int i = 1; i < n; ++i) s += (i % 2 == 1 ? 4 : 2) * f(a + i * h);
    return s * h / 3;
  };
  tof::tof_lorentz_on = true;
  for (const auto& [alpha, beta, gamma] : {std::array{0.2, 0.03, 2.4}, {0.6, 0.035, 12.0}}) {
    const double N = alpha * beta / (alpha + beta);
    for (const double x : {-25.0, -3.0, 0.0, 2.0, 40.0, 250.0, 670.0}) {
      const auto lorentzian = [&](double u) { return 0.5 * gamma / M_PI / ((x - u) * (x - u) + 0.25 * gamma * gamma); };
      const double ref = simpson([&](double u) { return N * std::exp(alpha * u) * lorentzian(u); }, -60 / alpha, 0, 40000) +
                         simpson([&](double u) { return N * std::exp(-beta * u) * lorentzian(u); }, 0, 60 / beta, 400000);
      float v = 0;
      tof::tof_jorgensen_vondreele(float(x), float(alpha), float(beta), float(gamma), 1.0f, v);
      EXPECT_NEAR(v, ref, 3e-7 * ref) << alpha << " " << beta << " " << gamma << " at " << x;
    }
  }
  tof::tof_lorentz_on = false;
}

namespace {

double tof_area(const std::function<float(float)>& f) {
  return integrate([&](double x) { return f(float(x)); }, -400, 1200, 32000);
}

}  // namespace

TEST(TofShapes, UnitArea) {
  tof::tof_lorentz_on = false;
  EXPECT_NEAR(tof_area([](float x) { float v; tof::tof_jorgensen(x, 0.2f, 0.03f, 60.0f, v); return v; }), 1.0, 1e-4);
  EXPECT_NEAR(tof_area([](float x) { float v; tof::tof_jorgensen_vondreele(x, 0.2f, 0.03f, 15.0f, 0.5f, v); return v; }), 1.0,
              1e-4);
  EXPECT_NEAR(tof_area([](float x) {
                float v;
                tof::tof_moderator_profile(x, 1.5f, 0.2f, 0.03f, 15.0f, 0.5f, 20.0f, 1.6f, v);
                return v;
              }),
              1.0, 1e-3);
  tof::tof_lorentz_on = true;
  // The Lorentzian tails reach beyond the range: a looser bound.
  EXPECT_NEAR(tof_area([](float x) { float v; tof::tof_jorgensen_vondreele(x, 0.2f, 0.03f, 15.0f, 0.3f, v); return v; }), 1.0,
              0.01);
  tof::tof_lorentz_on = false;
}

TEST(TofShapes, LorentzSwitchOffGivesGaussianShape) {
  tof::tof_lorentz_on = false;
  tof::TOF_Derivatives_Type d;
  float with_eta = 0, without = 0;
  tof::tof_jorgensen_vondreele(5.0f, 0.2f, 0.03f, 15.0f, 0.5f, with_eta, &d);
  EXPECT_EQ(d.eta, 0.0f);
  tof::tof_jorgensen_vondreele(5.0f, 0.2f, 0.03f, 15.0f, 0.0f, without);
  EXPECT_EQ(with_eta, without);
}

TEST(TofShapes, TinyValueClearsJorgensenDerivatives) {
  tof::TOF_Derivatives_Type d;
  d.dt = d.alpha = d.beta = d.sigma2 = d.gamma = 5;
  d.eta = 7;
  d.kappa = 8;
  float v = 1;
  tof::tof_jorgensen(-3000.0f, 0.2f, 0.03f, 4.0f, v, &d);
  EXPECT_LE(v, 1e-30f);
  EXPECT_EQ(d.dt, 0.0f);
  EXPECT_EQ(d.gamma, 0.0f);
  EXPECT_EQ(d.eta, 7.0f);
  EXPECT_EQ(d.kappa, 8.0f);
}

namespace {

// Value of a shape as a function of its parameter vector p (x, alpha, beta, width, eta, kappa).
using shape_fn = std::function<float(const std::array<float, 6>&, tof::TOF_Derivatives_Type*)>;

void check_derivatives(const shape_fn& f, std::array<float, 6> p, std::initializer_list<int> which) {
  tof::TOF_Derivatives_Type d;
  f(p, &d);
  const float analytic[6] = {d.dt, d.alpha, d.beta, d.gamma, d.eta, d.kappa};
  for (int k : which) {
    // Steps small against each parameter's scale (x and width 15, alpha 0.2, beta 0.03, kappa 20).
    constexpr float steps[6] = {0.05f, 2e-3f, 3e-4f, 0.05f, 0.01f, 0.2f};
    const float h = steps[k];
    std::array<float, 6> pp = p, pm = p;
    pp[k] += h;
    pm[k] -= h;
    const double numeric = (double(f(pp, nullptr)) - f(pm, nullptr)) / (double(pp[k]) - pm[k]);
    EXPECT_NEAR(analytic[k], numeric, 2e-3 * std::abs(numeric) + 2e-6) << "parameter " << k << " at x = " << p[0];
  }
}

}  // namespace

TEST(TofShapes, DerivativesAgainstFiniteDifferences) {
  const shape_fn jorgensen = [](const std::array<float, 6>& p, tof::TOF_Derivatives_Type* d) {
    float v;
    tof::tof_jorgensen(p[0], p[1], p[2], p[3] * p[3] * 0.18033688f, v, d);
    return v;
  };
  const shape_fn vondreele = [](const std::array<float, 6>& p, tof::TOF_Derivatives_Type* d) {
    float v;
    tof::tof_jorgensen_vondreele(p[0], p[1], p[2], p[3], p[4], v, d);
    return v;
  };
  const shape_fn moderator = [](const std::array<float, 6>& p, tof::TOF_Derivatives_Type* d) {
    float v;
    tof::tof_moderator_profile(p[0], 1.5f, p[1], p[2], p[3], p[4], p[5], 1.6f, v, d);
    return v;
  };
  for (const bool lorentz : {false, true}) {
    tof::tof_lorentz_on = lorentz;
    for (const float x : {-20.0f, 4.0f, 60.0f}) {
      const std::array<float, 6> p = {x, 0.2f, 0.03f, 15.0f, 0.4f, 20.0f};
      if (!lorentz) check_derivatives(jorgensen, p, {0, 1, 2, 3});
      check_derivatives(vondreele, p, {0, 1, 2, 3, 4});
      check_derivatives(moderator, p, {0, 1, 2, 3, 4, 5});
    }
  }
  tof::tof_lorentz_on = false;
}

// A sharp rise under a broad Gaussian (alpha times sigma of 30 to 120, as the
// rise of a backscattering bank): the shapes keep their unit area and equal
// the convolution of the exponential pair with the Gaussian done by
// quadrature, where the erfc of the rise underflows, and so do their slopes.
TEST(TofShapes, SharpRiseUnderABroadGaussian) {
  tof::tof_lorentz_on = false;
  constexpr float beta = 0.03f;
  for (const auto& [alpha, H] : {std::pair{2.0f, 50.0f}, {5.0f, 50.0f}, {8.0f, 15.0f}, {8.0f, 50.0f}}) {
    const double sigma = H / 2.3548200450309493, N = alpha * beta / (alpha + beta);
    const auto convolution = [&](double x) {
      return integrate(
          [&](double t) {
            const double pair = t < 0 ? std::exp(alpha * t) : std::exp(-beta * t);
            return N * pair * std::exp(-(x - t) * (x - t) / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * M_PI));
          },
          -12 * sigma, 12 * sigma + 40 / beta, 400000);
    };
    const auto shape = [&](float x) {
      float v;
      tof::tof_jorgensen_vondreele(x, alpha, beta, H, 0.0f, v);
      return v;
    };
    EXPECT_NEAR(tof_area(shape), 1.0, 1e-4) << alpha << " " << H;
    for (const float x : {-H, 0.0f, 0.5f * H, 2.0f * H}) {
      const double ref = convolution(x);
      EXPECT_NEAR(shape(x), ref, 1e-5 * ref + 1e-9) << alpha << " " << H << " at " << x;
    }
    // the slopes in x and alpha against central differences of the value
    tof::TOF_Derivatives_Type d;
    float v;
    tof::tof_jorgensen_vondreele(0.0f, alpha, beta, H, 0.0f, v, &d);
    EXPECT_NEAR(d.dt, (double(shape(0.05f)) - shape(-0.05f)) / 0.1, 2e-3 * std::abs(d.dt) + 1e-7) << alpha;
    const auto of_alpha = [&](float a) {
      float w;
      tof::tof_jorgensen_vondreele(0.0f, a, beta, H, 0.0f, w);
      return double(w);
    };
    const float da = 0.01f * alpha;
    EXPECT_NEAR(d.alpha, (of_alpha(alpha + da) - of_alpha(alpha - da)) / (2 * da), 2e-3 * std::abs(d.alpha) + 1e-7)
        << alpha;
    float m;
    tof::tof_moderator_profile(0.0f, 1.5f, alpha, beta, H, 0.0f, 20.0f, 1.6f, m);
    EXPECT_TRUE(std::isfinite(m) && m > 0.0f);
  }
}
