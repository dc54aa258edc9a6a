// Peak shapes against their integrals, their limiting cases and central
// finite differences of their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "latx_peak_shapes.h"

using namespace latx_peak_shapes;

namespace {

using Value = float (*)(float, std::span<const float>);
using Der = void (*)(float, std::span<const float>, float&, std::span<float>);

// Drives the checks from one table: each row pairs a value function with its derivative function,
// a parameter set and the expected integral. One test integrates each row numerically and then
// compares special cases of single shapes. The other compares each analytic derivative with a
// central difference of the value function. The hat is not in the table and is checked by separate
// calls in both tests.
struct Shape {
  const char* name;
  Value value;
  Der der;
  // Must hold the parameters in the order the shape reads them, since the derivative test sizes
  // its output from this length.
  std::vector<float> par;
  double area;  // integral over all x
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = {
      {"Gaussian", Gaussian_Value, Gaussian_Der, {0.3f}, 1.0},
      {"Lorentzian", Lorentzian_Value, Lorentzian_Der, {0.3f}, 1.0},
      {"Pseudo-Voigt", Pseudo_Voigt_Value, Pseudo_Voigt_Der, {0.3f, 0.4f}, 1.0},
      {"TCH", Tch_Pseudo_Voigt_Value, Tch_Pseudo_Voigt_Der, {0.25f, 0.12f}, 1.0},
      {"Split pseudo-Voigt", Split_Pseudo_Voigt_Value, Split_Pseudo_Voigt_Der, {0.2f, 0.35f, 0.3f, 0.6f}, 1.0},
      {"Exponential", Exponential_Value, Exponential_Der, {3.0f}, 1.0},
      {"Back-to-back", Back_To_Back_Exp_Value, Back_To_Back_Exp_Der, {4.0f, 2.0f}, 0.5},
      {"Ikeda-Carpenter", Ikeda_Carpenter_Value, Ikeda_Carpenter_Der, {3.0f, 1.0f, 0.4f}, 1.0},
  };
  return list;
}

}  // namespace

TEST(PeakShapes, AreasAndLimitingCases) {
  for (const Shape& s : shapes()) {
    // Midpoint quadrature, fine near the centre and coarse in the Lorentzian tails.
    double area = 0.0;
    // The range cuts off Lorentzian tails: for width 0.3 about 1e-4 of the area lies beyond 1000,
    // well inside the 2e-3 tolerance. The fine step covers the narrow peaks and the jump of the
    // exponential at 0.
    for (double x = -1000.0; x < 1000.0;) {
      const double dx = std::fabs(x) < 3.0 ? 0.0005 : 0.05;
      area += s.value(static_cast<float>(x + dx / 2), s.par) * dx;
      x += dx;
    }
    EXPECT_NEAR(area, s.area, 2.0e-3) << s.name;
  }
  // The array h also has two elements, the second being 0; the one-parameter shapes read only the
  // first.
  const std::array<float, 2> pv0{0.3f, 0.0f}, pv1{0.3f, 1.0f}, h{0.3f};
  EXPECT_FLOAT_EQ(Pseudo_Voigt_Value(0.1f, pv0), Gaussian_Value(0.1f, h));
  EXPECT_FLOAT_EQ(Pseudo_Voigt_Value(0.1f, pv1), Lorentzian_Value(0.1f, h));
  EXPECT_NEAR(Pseudo_Voigt_Value(0.0f, std::array<float, 2>{0.5f, 0.25f}), 0.75f * 0.93943727f / 0.5f + 0.25f * 0.63661975f / 0.5f,
              1.0e-6f);
  // TCH with no Lorentzian width is the Gaussian (eta at its floor), with no
  // Gaussian width the Lorentzian.
  EXPECT_NEAR(Tch_Pseudo_Voigt_Value(0.05f, std::array<float, 2>{0.3f, 0.0f}), Gaussian_Value(0.05f, h), 1.0e-5f);
  // With hg = 0 the quintic leaves h = hl, so q = 1 and eta = 1.36603 - 0.47719 + 0.11116 = 1.
  EXPECT_NEAR(Tch_Pseudo_Voigt_Value(0.05f, std::array<float, 2>{0.0f, 0.3f}), Lorentzian_Value(0.05f, h), 1.0e-5f);
  // With equal halves a pure Gaussian or pure Lorentzian split shape is the plain one.
  for (float eta : {0.0f, 1.0f}) {
    const std::array<float, 4> split{0.3f, 0.3f, eta, eta};
    EXPECT_NEAR(Split_Pseudo_Voigt_Value(-0.07f, split), Pseudo_Voigt_Value(-0.07f, std::array<float, 2>{0.3f, eta}), 1.0e-5f);
  }
  // Exactly on the edge, since 0.5f * 0.3f equals 0.15f in single precision; this tests that the
  // window is closed.
  EXPECT_FLOAT_EQ(Hat_Value(0.15f, h), 1.0f / 0.3f);
  EXPECT_FLOAT_EQ(Hat_Value(-0.15f, h), 1.0f / 0.3f);
  EXPECT_FLOAT_EQ(Hat_Value(0.1501f, h), 0.0f);
  EXPECT_FLOAT_EQ(Exponential_Value(0.0f, std::array<float, 1>{3.0f}), 3.0f);
  EXPECT_FLOAT_EQ(Exponential_Value(-1.0e-3f, std::array<float, 1>{3.0f}), 0.0f);
  const std::array<float, 2> b2b{4.0f, 2.0f};
  EXPECT_NEAR(Back_To_Back_Exp_Value(-1.0e-6f, b2b), Back_To_Back_Exp_Value(0.0f, b2b), 1.0e-5f);
  // n = 8 / 12 = 0.667, and n / 4 + n / 2 = 0.5 is the area listed in the table.
  EXPECT_FLOAT_EQ(Back_To_Back_Exp_Value(0.0f, b2b), 4.0f * 2.0f / 12.0f);
}

TEST(PeakShapes, DerivativesAgreeWithFiniteDifferences) {
  for (const Shape& s : shapes()) {
    // Both signs are covered, and the x step of 0.001 never carries a point across 0, where the
    // exponential jumps and other shapes switch branch.
    for (float x : {-0.13f, 0.021f, 0.17f, 0.4f}) {
      std::vector<float> der(s.par.size() + 1);
      float f = 0.0f;
      s.der(x, s.par, f, der);
      EXPECT_FLOAT_EQ(f, s.value(x, s.par)) << s.name;
      const auto numeric = [&](std::size_t k) {  // central difference in x (k = 0) or par[k - 1]
        std::vector<double> p(s.par.begin(), s.par.end());
        // The step scales with the parameter, 3e-4 for a width of 0.3, and the floor of 0.1 keeps
        // it from vanishing for small ones.
        const double h = 1.0e-3 * (k == 0 ? 1.0 : std::max(std::fabs(p[k - 1]), 0.1));
        const auto at = [&](double shift) {
          // A fresh copy for each evaluation, so only one parameter is shifted at a time.
          std::vector<float> q(s.par.begin(), s.par.end());
          float xx = x;
          if (k == 0) xx = static_cast<float>(x + shift);
          else q[k - 1] = static_cast<float>(p[k - 1] + shift);
          return static_cast<double>(s.value(xx, q));
        };
        return (at(h) - at(-h)) / (2.0 * h);
      };
      for (std::size_t k = 0; k < der.size(); ++k) {
        const double n = numeric(k);
        // The tolerance is 2 percent for slopes above 1 and 0.02 absolute below, which leaves room
        // for single-precision rounding in the difference.
        EXPECT_NEAR(der[k], n, 2.0e-2 * std::max(1.0, std::fabs(n))) << s.name << " x=" << x << " derivative " << k;
      }
    }
  }
  // Without der only the value comes back.
  float f = 0.0f;
  Hat_Der(0.0f, std::array<float, 1>{0.3f}, f);
  EXPECT_FLOAT_EQ(f, 1.0f / 0.3f);
}
