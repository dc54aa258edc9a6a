/*
 * Checks random normal vectors and von Mises angles against theory computed independently here.
 * Vectors are judged by their Cholesky factor, sample mean and covariance; angles by their mean
 * cosine and sine and by a Kolmogorov-Smirnov distance. Both generators take a flag that is true
 * on the first call for a parameter set, and later calls depend on the state or factor that call
 * left behind. Failures come back through two channels, the ier argument and the shared err_random
 * flag, and the tests pin which one is used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "latx_random_deviates.h"

namespace rd = latx_random_deviates;
using latx::barray1;

namespace {

constexpr double pi = std::numbers::pi;
constexpr int n_samples = 20000;

// Builds an array indexed from 1, so the first listed value is read as a(1).
barray1<float> values(std::initializer_list<float> v) {
  barray1<float> a(static_cast<int>(v.size()));
  std::copy(v.begin(), v.end(), a.begin());
  return a;
}

// Modified Bessel function I_nu(k) for nu = 0, 1 by its power series.
double bessel_i(int nu, double k) {
  double term = nu == 0 ? 1.0 : 0.5 * k, sum = term;
  for (int m = 1; m < 60; ++m) {
    // Successive terms differ by the factor (k/2)^2 / (m (m + nu)). For k = 2 and nu = 0 the terms
    // run 1, 1, 1/4, 1/36, and the sum is about 2.2796.
    term *= 0.25 * k * k / (m * (m + nu));
    sum += term;
  }
  return sum;
}

// sqrt(N) times the Kolmogorov-Smirnov distance of the sample from the von
// Mises law, its distribution function tabulated by Simpson's rule.
double von_mises_ks(std::vector<double> v, double k) {
  const int cells = 4000;
  const double h = 2.0 * pi / cells;
  std::vector<double> cdf(cells + 1, 0.0);
  const auto dens = [k](double t) { return std::exp(k * std::cos(t)); };
  for (int i = 1; i <= cells; ++i) {
    const double a = -pi + (i - 1) * h;
    cdf[i] = cdf[i - 1] + h / 6.0 * (dens(a) + 4.0 * dens(a + h / 2) + dens(a + h));
  }
  // Dividing in ascending order matters: the divisor is the last element, which keeps the total
  // until it is itself divided and becomes 1.
  for (double& c : cdf) c /= cdf[cells];
  std::sort(v.begin(), v.end());
  double d = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A float angle may lie a rounding error beyond pi, so the position is clamped into the table.
    const double pos = std::clamp((v[i] + pi) / h, 0.0, double(cells));
    // The cap keeps cell + 1 inside the table. An angle of pi has position 4000, so cell 3999 with
    // fraction 1 yields the final value 1.
    const int cell = std::min(static_cast<int>(pos), cells - 1);
    const double f = cdf[cell] + (pos - cell) * (cdf[cell + 1] - cdf[cell]);
    // The empirical distribution jumps from i/N to (i + 1)/N at each sorted value, so the largest
    // gap can be on either side of the jump.
    d = std::max({d, std::fabs(f - double(i) / v.size()), std::fabs(f - double(i + 1) / v.size())});
  }
  return d * std::sqrt(double(v.size()));
}

}  // namespace

// ------------------------------------------------------------ normal vectors

TEST(MultinormalDeviates, OneDimensionScalesTheNormalDeviate) {
  barray1<float> f, x;
  int ier = -1;
  rd::put_random_seeds({41, 42});
  float z;
  rd::random_normal(z);
  // Restarting from the same seeds makes the vector routine consume the deviate z just read, so x
  // can be predicted as mean + sqrt(4) z.
  rd::put_random_seeds({41, 42});
  rd::random_multinormal(1, values({1.5f}), values({4.0f}), f, true, x, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_FALSE(rd::err_random);
  EXPECT_FLOAT_EQ(f(1), 2.0f);
  EXPECT_FLOAT_EQ(x(1), 1.5f + 2.0f * z);
}

TEST(MultinormalDeviates, FactorAndSampleCovariance) {
  // Covariance rows (4, 1.2, -0.8), (1.2, 2, 0.5), (-0.8, 0.5, 1.5).
  const double cov[3][3] = {{4, 1.2, -0.8}, {1.2, 2, 0.5}, {-0.8, 0.5, 1.5}};
  // The covariance is packed as its lower triangle row by row: (1,1), (2,1), (2,2), (3,1), (3,2),
  // (3,3). The factor f uses a different order.
  const barray1<float> d = values({4.0f, 1.2f, 2.0f, -0.8f, 0.5f, 1.5f});
  const barray1<float> h = values({1.0f, -2.0f, 0.5f});
  barray1<float> f, x;
  int ier = -1;
  rd::put_random_seeds({43, 44});
  rd::random_multinormal(3, h, d, f, true, x, ier);
  ASSERT_EQ(ier, 0);
  // f packs the lower factor column by column: L L^T gives the covariance back.
  const double L[3][3] = {{f(1), 0, 0}, {f(2), f(4), 0}, {f(3), f(5), f(6)}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int m = 0; m < 3; ++m) s += L[i][m] * L[j][m];
      EXPECT_NEAR(s, cov[i][j], 1e-6) << i << "," << j;
    }
  double mean[3] = {}, m2[3][3] = {};
  for (int t = 0; t < n_samples; ++t) {
    // With the flag false the factor from the first call is reused, so f must be passed on
    // unchanged.
    rd::random_multinormal(3, h, d, f, false, x, ier);
    for (int i = 0; i < 3; ++i) {
      mean[i] += x(i + 1) / n_samples;
      for (int j = 0; j < 3; ++j) m2[i][j] += double{x(i + 1)} * x(j + 1) / n_samples;
    }
  }
  for (int i = 0; i < 3; ++i) {
    // The allowance is five standard errors of the mean, so it widens with the variance of the
    // component.
    EXPECT_NEAR(mean[i], h(i + 1), 5.0 * std::sqrt(cov[i][i] / n_samples));
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m2[i][j] - mean[i] * mean[j], cov[i][j], 0.06 * std::sqrt(cov[i][i] * cov[j][j]))
          << i << "," << j;
  }
}

TEST(MultinormalDeviates, NotPositiveDefiniteAndBadSize) {
  const barray1<float> h = values({1.0f, 2.0f});
  // The first matrix has a negative leading entry, the second has determinant 1 - 4 = -3, and the
  // third is singular with determinant 0. All three must be refused through ier alone, leaving x
  // as it was.
  for (const barray1<float>& d :
       {values({-1.0f, 0.0f, 1.0f}), values({1.0f, 2.0f, 1.0f}), values({1.0f, 1.0f, 1.0f})}) {
    barray1<float> f, x = values({7.0f, 7.0f});
    int ier = 0;
    rd::random_multinormal(2, h, d, f, true, x, ier);
    EXPECT_EQ(ier, 1);
    EXPECT_FALSE(rd::err_random);
    EXPECT_EQ(x(1), 7.0f);
    EXPECT_EQ(x(2), 7.0f);
  }
  barray1<float> f, x;
  // A bad size is reported through err_random instead; ier keeps its preset 5 and x stays
  // unallocated.
  int ier = 5;
  rd::random_multinormal(0, h, values({1.0f}), f, true, x, ier);
  EXPECT_TRUE(rd::err_random);
  EXPECT_EQ(rd::err_random_mess.substr(0, 31), "Size Of Vector Is Non Positive ");
  EXPECT_EQ(ier, 5);
  EXPECT_FALSE(x.allocated());
}

// ------------------------------------------------------------ von Mises angles

TEST(VonMisesDeviates, FollowTheLawAcrossStripCounts) {
  rd::put_random_seeds({45, 46});
  for (float k : {0.0f, 0.5f, 0.6f, 2.0f, 5.0f, 9.99f}) {
    std::vector<double> v(n_samples);
    double mean_cos = 0.0, mean_sin = 0.0;
    for (int i = 0; i < n_samples; ++i) {
      v[i] = rd::random_von_Mises(k, i == 0);
      ASSERT_FALSE(rd::err_random) << k;
      // The float nearest to pi is slightly larger than the double, hence the small margin.
      ASSERT_LE(std::fabs(v[i]), pi + 1e-6);
      mean_cos += std::cos(v[i]) / n_samples;
      mean_sin += std::sin(v[i]) / n_samples;
    }
    // The expected cosine under this law is I1(k) / I0(k): 0 for the uniform case k = 0, about
    // 0.698 for k = 2. The sine averages to 0 by symmetry.
    EXPECT_NEAR(mean_cos, bessel_i(1, k) / bessel_i(0, k), 0.015) << "k=" << k;
    EXPECT_NEAR(mean_sin, 0.0, 0.015) << "k=" << k;
    // For a sample that follows the law, the scaled distance exceeds 2 with probability of about 2
    // exp(-8), or 0.0007.
    EXPECT_LT(von_mises_ks(v, k), 2.0) << "k=" << k;
  }
}

TEST(VonMisesDeviates, ConcentrationOutOfRange) {
  // Beyond about 1e9 the strip count no longer fits an int; NaN compares false.
  for (float k : {-0.1f, 10.0f, 25.0f, 2.0e9f, 1.0e30f, std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    rd::random_von_Mises(k, true);
    EXPECT_TRUE(rd::err_random) << k;
    EXPECT_EQ(rd::err_random_mess.substr(0, 41), "Error in argument k for random_von_Mises ");
  }
  // The valid range ends just below 10, and a successful call clears the error left by the loop.
  rd::random_von_Mises(9.99f, true);
  EXPECT_FALSE(rd::err_random);
}

TEST(VonMisesDeviates, StripIntegral) {
  // Over 0 to pi the integral of exp(k cos t) equals pi I0(k), so the ratio should be 1.
  for (double k : {0.0, 0.5, 1.0, 2.0})
    EXPECT_NEAR(rd::von_Mises_integral(0.0f, 3.1415927f, k) / (pi * bessel_i(0, k)), 1.0, 5e-5)
        << k;
  EXPECT_NEAR(
      rd::von_Mises_integral(0.2f, 0.7f, 3.0),
      [] {
        // No closed form serves a partial interval, so Simpson's rule with 1000 cells over 0.2 to
        // 0.7 supplies the reference.
        double s = 0.0;
        const int n = 1000;
        const double h = 0.5 / n;
        for (int i = 0; i < n; ++i) {
          const double a = 0.2 + i * h;
          s += h / 6.0 *
               (std::exp(3 * std::cos(a)) + 4 * std::exp(3 * std::cos(a + h / 2)) +
                std::exp(3 * std::cos(a + h)));
        }
        return s;
      }(),
      1e-5);
}
