/*
 * Checks generators of random counts against the laws they are meant to follow, along with the
 * log-gamma and binomial probability functions. Sampled tests set fixed seeds, collect draws
 * through a callable, then compare them with exact probabilities by a chi-square ratio or with the
 * expected mean and variance. Other tests pin exact results: error reports, degenerate parameters
 * and the method used for a given mean. The draws come from a shared seeded state, so adding or
 * reordering calls within a test changes the samples it judges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "latx_random_deviates.h"

namespace rd = latx_random_deviates;

namespace {

constexpr int n_samples = 20000;

std::vector<int> sample(const std::function<int()>& draw, int n = n_samples) {
  std::vector<int> v(n);
  for (int& x : v) x = draw();
  return v;
}

double mean_of(const std::vector<int>& v) {
  double s = 0.0;
  for (int x : v) s += x;
  return s / v.size();
}

double variance_of(const std::vector<int>& v) {
  const double m = mean_of(v);
  double s = 0.0;
  for (int x : v) s += (x - m) * (x - m);
  // Dividing by n - 1 gives the unbiased estimate and needs at least two values, since a single
  // one would give 0 / 0.
  return s / (v.size() - 1);
}

// Pearson's statistic of the counts against pmf, with the values of expected
// frequency below 5 lumped into the two tails; returns the statistic over the
// bound dof + 6 sqrt(2 dof), so a value below 1 passes with a wide margin.
double chi2_ratio(const std::vector<int>& v, const std::function<double(int)>& pmf, int lo,
                  int hi) {
  std::map<int, int> counts;
  // Clamping gathers every outlier into the bins lo - 1 and hi + 1, so no draw is lost, not even a
  // negative one.
  for (int x : v) ++counts[std::clamp(x, lo - 1, hi + 1)];
  const double n = static_cast<double>(v.size());
  double below = 0.0, inside = 0.0, chi2 = 0.0;
  for (int k = lo; k <= hi; ++k) {
    const double e = n * pmf(k);
    inside += e;
    chi2 += (counts[k] - e) * (counts[k] - e) / e;
  }
  // The sum starts at 0, so the law must live on the non-negative integers; the upper tail is then
  // what remains of n, which relies on pmf summing to 1.
  for (int k = 0; k < lo; ++k) below += n * pmf(k);
  const double above = n - inside - below;
  // The hi - lo + 1 inside bins lose one degree of freedom because the total is fixed, and a tail
  // that is large enough adds one back. For lo = 0, hi = 12 and no tail the bound is 12 + 6
  // sqrt(24), about 41.4.
  int dof = hi - lo;
  for (const auto& [bin, e] : {std::pair{lo - 1, below}, std::pair{hi + 1, above}})
    if (e >= 5.0) {
      chi2 += (counts[bin] - e) * (counts[bin] - e) / e;
      ++dof;
    } else {
      // Dividing by a tiny or zero expectation would blow up, so a draw in a sparse tail costs a
      // flat 10. With lo = 0 the lower expectation is 0, and this is what penalises negative
      // counts.
      chi2 += counts[bin] > 0 ? 10.0 * counts[bin] : 0.0;
    }
  return chi2 / (dof + 6.0 * std::sqrt(2.0 * dof));
}

double poisson_pmf(double mu, int k) {
  // Working with logarithms keeps mu^k and k! from overflowing. The mean must be positive, because
  // k = 0 with mu = 0 would give 0 times minus infinity, a NaN.
  return std::exp(k * std::log(mu) - mu - std::lgamma(k + 1.0));
}

double binomial_pmf(int n, double p, int k) {
  // Needs 0 < p < 1 so that both logarithms are finite. For n = 5, p = 0.5, k = 2 it gives 10 / 32
  // = 0.3125.
  return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                  k * std::log(p) + (n - k) * std::log1p(-p));
}

double neg_binomial_pmf(double sk, double p, int k) {
  // Probability of k when sk may be fractional, hence gamma functions in place of factorials. For
  // sk = 3, p = 0.5, k = 0 only (1 - p)^sk = 0.125 remains.
  return std::exp(std::lgamma(k + sk) - std::lgamma(sk) - std::lgamma(k + 1.0) +
                  sk * std::log1p(-p) + k * std::log(p));
}

}  // namespace

// ------------------------------------------------------------------- Poisson

TEST(PoissonDeviates, NegativeZeroAndUndefinedMeans) {
  rd::put_random_seeds({21, 22});
  for (int i = 0; i < 100; ++i) EXPECT_EQ(rd::random_Poisson(0.0f), 0);
  EXPECT_EQ(rd::random_Poisson(-0.5f), 0);
  // A negative mean comes back truncated toward zero, so -0.5 gives 0 and -2.7 gives -2, not -3.
  EXPECT_EQ(rd::random_Poisson(-2.7f), -2);
  EXPECT_EQ(rd::random_Poisson(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(PoissonDeviates, SmallMeansFollowThePoissonLaw) {
  rd::put_random_seeds({23, 24});
  for (float mu : {0.3f, 4.0f, 20.0f, 29.5f}) {
    const auto v = sample([mu] { return rd::random_Poisson(mu); });
    // The window spans 3.5 standard deviations either side, cut at 0. For mu = 20 that is 4 to 36;
    // for mu = 0.3 it is 0 to 3.
    const int lo = std::max(0, int(mu - 3.5 * std::sqrt(mu))),
              hi = int(mu + 3.5 * std::sqrt(mu) + 1);
    EXPECT_LT(chi2_ratio(
                  v, [mu](int k) { return poisson_pmf(mu, k); }, lo, hi),
              1.0)
        << mu;
  }
}

// Each range starts with its method: the same draws give the same count as the
// normal approximation of that range.
TEST(PoissonDeviates, MethodChangesAtRangeStarts) {
  struct range_case {
    float mu;
    int method, mode;
  };
  // The pairs 86.99 / 87 and 499.9 / 500 straddle two of the changes, so shifting either threshold
  // past its neighbour picks another method or mode and the counts stop matching.
  for (const range_case& c :
       {range_case{30.0f, 2, 1}, range_case{86.99f, 2, 1}, range_case{87.0f, 3, 1},
        range_case{499.9f, 3, 1}, range_case{500.0f, 2, 0}}) {
    // Rounding can make two methods agree on a single draw, so twenty seeds are compared.
    for (int seed = 0; seed < 20; ++seed) {
      rd::put_random_seeds({seed, 25});
      const int n = rd::random_Poisson(c.mu);
      // Seeding again with the same pair replays the draws that the first call consumed.
      rd::put_random_seeds({seed, 25});
      EXPECT_EQ(n, rd::random_Poisson_approx(c.mu, c.method, c.mode)) << c.mu;
    }
  }
  // Below 30 the product of uniforms: 30 uniforms or so per count, not 2.
  rd::put_random_seeds({1, 25});
  const int n = rd::random_Poisson(29.9f);
  rd::put_random_seeds({1, 25});
  EXPECT_EQ(n, rd::random_Poisson_product(29.9f));
}

TEST(PoissonDeviates, LargeMeansHaveTheMomentsOfTheLaw) {
  rd::put_random_seeds({26, 27});
  for (float mu : {30.0f, 60.0f, 87.0f, 300.0f, 500.0f, 5000.0f}) {
    const auto v = sample([mu] { return rd::random_Poisson(mu); });
    // Five standard errors of the mean plus a fixed 0.1; for mu = 500 that is about 0.79 + 0.1.
    EXPECT_NEAR(mean_of(v), mu, 5.0 * std::sqrt(mu / n_samples) + 0.1) << mu;
    // The relative error of a variance from 20000 draws is about 0.01, so 0.06 is some six
    // standard errors.
    EXPECT_NEAR(variance_of(v) / mu, 1.0, 0.06) << mu;
    EXPECT_GE(*std::min_element(v.begin(), v.end()), 0);
  }
}

TEST(PoissonDeviates, BuildingBlocks) {
  rd::put_random_seeds({28, 29});
  for (int method : {2, 3}) {
    double m = 0.0, m2 = 0.0;
    for (int i = 0; i < n_samples; ++i) {
      float y = 0.0f;
      rd::random_normal_method(method, y);
      m += y / n_samples;
      // This is the moment about zero, which equals the variance only because the mean should be
      // 0.
      m2 += double{y} * y / n_samples;
    }
    EXPECT_NEAR(m, 0.0, 0.04) << method;
    EXPECT_NEAR(m2, 1.0, 0.05) << method;
  }
  // Method 4 selects no generator, and the preset 7.5 shows that the argument is left alone.
  float g = 7.5f;
  rd::random_normal_method(4, g);
  EXPECT_EQ(g, 7.5f);
  // With an unknown method the random part vanishes and the mean itself comes back; an unknown
  // mode, two lines down, gives 0.
  EXPECT_EQ(rd::random_Poisson_approx(40.0f, 9, 0), 40);
  EXPECT_EQ(rd::random_Poisson_approx(40.0f, 9, 1), 40);  // (sqrt 40)^2 - 0.33 rounds to 40
  EXPECT_EQ(rd::random_Poisson_approx(40.0f, 2, 5), 0);
  EXPECT_GE(rd::random_Poisson_approx(0.01f, 2, 0), 0);
  // The product method ends even where e^-mu underflows.
  EXPECT_GT(rd::random_Poisson_product(200.0f), 0);
}

// ------------------------------------------------- log-gamma, probabilities

TEST(LogGamma, AgainstTheLibraryFunctionAndAtPoles) {
  // The tolerance is relative for large values and absolute near zero, where log-gamma passes
  // through 0 at x = 1 and x = 2.
  for (double x : {0.5, 1.0, 2.0, 3.7, 10.5, 11.0, 150.0, 1.0e6, -0.5, -2.5, -3.3, 1.0e-3})
    EXPECT_NEAR(rd::log_gamma(x), std::lgamma(x), 1e-10 * std::max(1.0, std::fabs(std::lgamma(x))))
        << x;
  // At its poles the function answers 0, where the library's lgamma gives infinity.
  EXPECT_EQ(rd::log_gamma(0.0), 0.0);
  EXPECT_EQ(rd::log_gamma(-3.0), 0.0);
}

TEST(BinomialProbability, ClosedFormsAndTotal) {
  EXPECT_NEAR(rd::binomial_probability(10, 0.3f, 0), std::pow(0.7, 10), 1e-6);
  EXPECT_NEAR(rd::binomial_probability(10, 0.3f, 4), 210 * std::pow(0.3, 4) * std::pow(0.7, 6),
              1e-6);
  // At p = 0 and p = 1 one outcome is certain; a plain logarithmic formula would meet 0 times
  // minus infinity here.
  EXPECT_FLOAT_EQ(rd::binomial_probability(6, 0.0f, 0), 1.0f);
  EXPECT_FLOAT_EQ(rd::binomial_probability(6, 1.0f, 6), 1.0f);
  double total = 0.0;
  for (int r = 0; r <= 40; ++r) total += rd::binomial_probability(40, 0.62f, r);
  EXPECT_NEAR(total, 1.0, 1e-5);
}

// ------------------------------------------------------------------ binomial

TEST(BinomialDeviates, InverseSearchFollowsTheLaw) {
  struct bin_case {
    int n;
    float p;
  };
  rd::put_random_seeds({30, 31});
  for (const bin_case& c : {bin_case{20, 0.3f}, bin_case{50, 0.9f}, bin_case{5, 0.5f}}) {
    // The flag is true only for the first draw of each parameter pair, so the remaining draws rely
    // on what that call set up.
    bool first = true;
    const auto v = sample([&] {
      const int k = rd::random_binomial_inverse(c.n, c.p, first);
      first = false;
      return k;
    });
    const double sd = std::sqrt(c.n * c.p * (1.0 - c.p));
    // The upper end is capped at n. For n = 50, p = 0.9 the window is 37 to 50, leaving next to
    // nothing expected above it, so a count over n is penalised.
    const int lo = std::max(0, int(c.n * c.p - 3.5 * sd)),
              hi = std::min(c.n, int(c.n * c.p + 3.5 * sd + 1));
    EXPECT_LT(chi2_ratio(
                  v, [&](int k) { return binomial_pmf(c.n, c.p, k); }, lo, hi),
              1.0)
        << c.n << "," << c.p;
  }
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(rd::random_binomial_inverse(12, 0.0f, i == 0), 0);
  }
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(rd::random_binomial_inverse(12, 1.0f, i == 0), 12);
  }
}

TEST(BinomialDeviates, BtpeFollowsTheLawOnBothMethodsAndMirrors) {
  struct bin_case {
    int n;
    float pp;
  };
  rd::put_random_seeds({32, 33});
  // The rarer outcome is expected 20, 20, 300, 40 and 45000 times, which covers small and large
  // cases; p = 0.8 is the one above one half and exercises the mirroring.
  for (const bin_case& c : {bin_case{100, 0.2f}, bin_case{40, 0.5f}, bin_case{1000, 0.3f},
                            bin_case{200, 0.8f}, bin_case{100000, 0.45f}}) {
    bool first = true;
    const auto v = sample([&] {
      const int k = rd::random_binomial_btpe(c.n, c.pp, first);
      first = false;
      return k;
    });
    const double sd = std::sqrt(c.n * c.pp * (1.0 - c.pp));
    const int lo = std::max(0, int(c.n * c.pp - 3.5 * sd)),
              hi = std::min(c.n, int(c.n * c.pp + 3.5 * sd + 1));
    EXPECT_LT(chi2_ratio(
                  v, [&](int k) { return binomial_pmf(c.n, c.pp, k); }, lo, hi),
              1.0)
        << c.n << "," << c.pp;
    EXPECT_GE(*std::min_element(v.begin(), v.end()), 0);
    EXPECT_LE(*std::max_element(v.begin(), v.end()), c.n);
  }
  bool first = true;
  const auto v = sample([&] {
    const int k = rd::random_binomial_btpe(3000, 0.01f, first);
    first = false;
    return k;
  });
  // The mean is 30 and the standard deviation about 5.45, so this cap lies far out in the tail.
  EXPECT_LE(*std::max_element(v.begin(), v.end()), 111);
  EXPECT_NEAR(mean_of(v), 30.0, 0.3);
}

// ----------------------------------------------------------- negative binomial

TEST(NegativeBinomialDeviates, ParameterErrors) {
  for (const auto& [sk, p] :
       {std::pair{3.0f, 1.0f}, std::pair{0.0f, 0.5f}, std::pair{2.0f, 0.0f}}) {
    rd::random_negative_binomial(sk, p);
    EXPECT_TRUE(rd::err_random);
    EXPECT_EQ(rd::err_random_mess.substr(0, 44), "impermissible distribution parameter values ");
  }
  // The limit on p depends on sk: 0.6 is refused for sk = 200 but accepted for sk = 2, and the
  // accepted call also clears the error flag.
  rd::random_negative_binomial(200.0f, 0.6f);
  EXPECT_TRUE(rd::err_random);
  EXPECT_EQ(rd::err_random_mess.substr(0, 37), " P Is Too Large For This Value Of Sk ");
  rd::random_negative_binomial(2.0f, 0.6f);
  EXPECT_FALSE(rd::err_random);
}

TEST(NegativeBinomialDeviates, FollowsTheLawInBothBranches) {
  struct nb_case {
    float sk, p;
  };
  rd::put_random_seeds({34, 35});
  for (const nb_case& c :
       {nb_case{3.0f, 0.5f}, nb_case{0.7f, 0.3f}, nb_case{2.5f, 0.8f}, nb_case{4.0f, 0.9f}}) {
    const auto v = sample([&] { return rd::random_negative_binomial(c.sk, c.p); });
    const double mean = c.sk * c.p / (1.0 - c.p);
    const double sd = std::sqrt(mean / (1.0 - c.p));
    // The law is skewed to the right, so the window reaches further up than down. For sk = 4, p =
    // 0.9 the mean is 36 and the deviation about 19, giving 0 to 103.
    const int lo = std::max(0, int(mean - 2.0 * sd)), hi = int(mean + 3.5 * sd + 1);
    EXPECT_LT(chi2_ratio(
                  v, [&](int k) { return neg_binomial_pmf(c.sk, c.p, k); }, lo, hi),
              1.0)
        << c.sk << "," << c.p;
  }
}
