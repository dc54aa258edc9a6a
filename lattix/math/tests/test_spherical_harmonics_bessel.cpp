/*
 * Tests spherical Bessel values, derivatives and starting orders, and the Slater-Bessel integral,
 * against references computed here: closed forms, a power series, a sum rule, a central difference
 * and a quadrature. Most Bessel tests go through one helper that starts from a fresh result
 * record, so no values carry over between calls. The highest order actually reached comes back
 * with the arrays, and loops over the results stop there, because entries above it need not be
 * written.
 */
#include "latx_spherical_harmonics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sh = latx_spherical_harmonics;

namespace {

// Closed forms of j_0 .. j_3.
double j_closed(int k, double x) {
  // x must not be 0. For k = 1 to 3, large terms cancel at small x, so the tests use these forms
  // from |x| = 0.3 upwards and leave tiny arguments to the series.
  const double s = std::sin(x), c = std::cos(x);
  switch (k) {
    case 0:
      return s / x;
    case 1:
      return s / (x * x) - c / x;
    case 2:
      return (3.0 / (x * x) - 1.0) * s / x - 3.0 * c / (x * x);
    // Takes every k other than 0, 1 and 2, so callers must keep k within 0..3.
    default:
      return (15.0 / (x * x * x) - 6.0 / x) * s / x - (15.0 / (x * x) - 1.0) * c / x;
  }
}

// Power series of j_k(x), accurate for small x.
double j_series(int k, double x) {
  double lead = 1.0;
  // Builds x^k / (2k + 1)!!, the leading term: for k = 2, x = 1 it is 1/3 * 1/5 = 1/15.
  for (int i = 1; i <= k; ++i) lead *= x / (2.0 * i + 1.0);
  double term = 1.0, sum = 1.0;
  for (int i = 1; i < 60; ++i) {
    // Each term comes from the previous one, with no factorials to overflow. For k = 0 the first
    // factor is -x^2/6, as in sin(x)/x = 1 - x^2/6 + ...
    term *= -0.5 * x * x / (i * (2.0 * k + 2.0 * i + 1.0));
    sum += term;
  }
  return lead * sum;
}

struct bessel_run {
  // -1 is no valid order, so a call that left nm unset would fail the checks on it.
  int nm = -1;
  latx::barray1<double> sj, dj;
};

bessel_run run(int n, double x) {
  bessel_run r;
  sh::Spherical_Bessel_Jn(n, x, r.nm, r.sj, r.dj);
  return r;
}

}  // namespace

TEST(SphericalBessel, OriginAndFirstOrders) {
  // This argument is below the origin cut-off, so the limits are expected exactly. dj(1) is read
  // although only order 0 is asked for, so dj must reach index 1; its value is 1/3 because j_1(x)
  // starts as x/3.
  const bessel_run origin = run(0, 1.0e-31);
  EXPECT_EQ(origin.nm, 0);
  EXPECT_EQ(origin.sj(0), 1.0);
  EXPECT_DOUBLE_EQ(origin.dj(1), 1.0 / 3.0);
  const bessel_run origin5 = run(5, 0.0);
  EXPECT_EQ(origin5.nm, 5);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(origin5.sj(k), 0.0);

  const bessel_run one = run(1, 1.0);
  EXPECT_EQ(one.nm, 1);
  EXPECT_NEAR(one.sj(0), 0.8414709848, 1e-10);
  EXPECT_NEAR(one.sj(1), 0.3011686789, 1e-10);
  EXPECT_NEAR(one.dj(0), -0.3011686789, 1e-10);
}

TEST(SphericalBessel, StartingOrderEstimates) {
  // The order sought is the one where j_m has fallen to about 10^-200: j_105(1) is near 1/211!!,
  // about 1e-201, and j_31(1e-5) is about 1e-199.
  EXPECT_EQ(sh::Bessel_Jn_Start_Magnitude(1.0, 200), 105);
  EXPECT_EQ(sh::Bessel_Jn_Start_Magnitude(1.0e-5, 200), 31);
  // The envelope at the estimate is close to the target magnitude.
  const int m = sh::Bessel_Jn_Start_Magnitude(40.0, 200);
  EXPECT_NEAR(sh::Bessel_Jn_Envelope(m, 40.0), 200.0, 5.0);
  // A degenerate argument ends the search instead of converting a non-finite step.
  EXPECT_GE(sh::Bessel_Jn_Start_Magnitude(0.0, 200), 1);
  EXPECT_GE(sh::Bessel_Jn_Start_Digits(0.0, 0, 15), 1);
}

// Against the series for small and moderate x, the closed forms for larger x and
// the sum rule sum (2k + 1) j_k(x)^2 = 1.
TEST(SphericalBessel, ValuesAgainstClosedFormsSeriesAndSumRule) {
  const bessel_run ten = run(10, 1.0);
  EXPECT_EQ(ten.nm, 10);
  EXPECT_NEAR(ten.sj(2), 2.0 * std::sin(1.0) - 3.0 * std::cos(1.0), 1e-13);
  // Compared as a ratio because j_10(1) is only about 7e-11; an absolute bound of 1e-12 would let
  // an error of one percent through.
  for (int k = 0; k <= 10; ++k)
    EXPECT_NEAR(ten.sj(k) / j_series(k, 1.0), 1.0, 1e-12) << "k=" << k;

  // The negative argument checks the parity of odd orders. Order 100 lies well above every |x|
  // here, so the tail missing from the sum rule is negligible.
  for (double x : {0.3, 2.5, 7.5, 25.0, -7.5, 60.0}) {
    const bessel_run r = run(100, x);
    double sum = 0.0;
    for (int k = 0; k <= r.nm; ++k) sum += (2.0 * k + 1.0) * r.sj(k) * r.sj(k);
    EXPECT_NEAR(sum, 1.0, 1e-12) << "x=" << x;
    for (int k = 0; k <= 3; ++k) {
      EXPECT_NEAR(r.sj(k), j_closed(k, x), 1e-13) << "x=" << x << " k=" << k;
      const double h = 1.0e-5;
      const double slope = (j_closed(k, x + h) - j_closed(k, x - h)) / (2.0 * h);
      EXPECT_NEAR(r.dj(k), slope, 1e-8) << "x=" << x << " k=" << k;
    }
    // The alternating series loses digits to cancellation as |x| grows, so only 0.3 and 2.5 are
    // compared with it.
    if (std::fabs(x) < 3.0) {
      for (int k = 4; k <= r.nm && k <= 20; ++k)
        EXPECT_NEAR(r.sj(k) / j_series(k, x), 1.0, 1e-10) << "x=" << x << " k=" << k;
    }
  }
}

TEST(SphericalBessel, StopsWhereHigherOrdersAreNegligible) {
  bessel_run r;
  r.sj.allocate(latx::bounds{0, 50});
  r.dj.allocate(latx::bounds{0, 50});
  // The marker value shows which entries the call wrote. It must also keep arrays that already
  // have the right bounds, or the markers would be lost.
  r.sj.fill(-99.0);
  r.dj.fill(-99.0);
  sh::Spherical_Bessel_Jn(50, 1.0e-5, r.nm, r.sj, r.dj);
  // The same order as the starting estimate for x = 1e-5 and magnitude 200.
  EXPECT_EQ(r.nm, 31);
  for (int k = 32; k <= 50; ++k) {
    EXPECT_EQ(r.sj(k), -99.0);
    EXPECT_EQ(r.dj(k), -99.0);
  }
  EXPECT_NEAR(r.sj(3) / j_series(3, 1.0e-5), 1.0, 1e-12);
  EXPECT_GT(r.sj(31), 0.0);
}

// Just above the origin cut-off the recurrence grows by about 1/x a step and
// must stay within the double range.
TEST(SphericalBessel, TinyArgumentsStayFinite) {
  for (double x : {1.0e-20, 1.0e-25, 1.0e-29}) {
    const bessel_run r = run(5, x);
    for (int k = 0; k <= r.nm; ++k) {
      // The leading term is enough here: the next one is smaller by a factor of order x^2, at most
      // 1e-40.
      double leading = 1.0;
      for (int i = 1; i <= k; ++i) leading *= x / (2.0 * i + 1.0);
      EXPECT_NEAR(r.sj(k) / leading, 1.0, 1e-12) << "x=" << x << " k=" << k;
    }
    EXPECT_NEAR(r.dj(1), 1.0 / 3.0, 1e-12) << "x=" << x;
  }
}

// Against the closed forms and a quadrature of r^(n+2) exp(-z r) j_l(s r).
TEST(SlaterBesselIntegral, ClosedFormsAndQuadrature) {
  const float z = 2.0f, s = 1.5f;
  // d = 2.25 + 4 = 6.25, so the three closed forms give 0.16, 0.1024 and 0.098304.
  const double d = s * s + z * z;
  EXPECT_NEAR(sh::Int_Slater_Bessel(-1, 0, z, s), 1.0 / d, 1e-7);
  EXPECT_NEAR(sh::Int_Slater_Bessel(0, 0, z, s), 2.0 * z / (d * d), 1e-7);
  EXPECT_NEAR(sh::Int_Slater_Bessel(1, 1, z, s), 8.0 * s * z / (d * d * d), 1e-7);
  // For these three calls 0 is the answer to orders that are not accepted, not the value of an
  // integral. With s = 0 and l = 1 below, 0 is the true value, since j_1(0) = 0.
  EXPECT_EQ(sh::Int_Slater_Bessel(2, 4, z, s), 0.0f);
  EXPECT_EQ(sh::Int_Slater_Bessel(-2, 0, z, s), 0.0f);
  EXPECT_EQ(sh::Int_Slater_Bessel(3, -1, z, s), 0.0f);
  EXPECT_EQ(sh::Int_Slater_Bessel(2, 1, 1.0f, 0.0f), 0.0f);
  EXPECT_EQ(sh::Int_Slater_Bessel(20, 13, z, s), 0.0f);  // 13! exceeds the integer range

  const int cases[][2] = {{1, 0}, {2, 0}, {3, 1}, {2, 2}, {4, 2}, {5, 3}, {6, 0}};
  for (const auto& [n, l] : cases) {
    const int steps = 20000;
    const double top = 40.0, h = top / steps;
    double sum = 0.0;
    // Simpson's rule with both end points left out: at r = 0 the integrand vanishes and j_closed
    // would divide by zero, and at r = 40 exp(-80) makes it negligible. The step count must stay
    // even for the 4, 2 weights.
    for (int i = 1; i < steps; ++i) {
      const double r = i * h;
      sum += (i % 2 ? 4.0 : 2.0) * std::pow(r, n + 2) * std::exp(-z * r) * j_closed(l, s * r);
    }
    const double integral = sum * h / 3.0;
    EXPECT_NEAR(sh::Int_Slater_Bessel(n, l, z, s) / integral, 1.0, 1e-5) << n << "," << l;
  }
}
