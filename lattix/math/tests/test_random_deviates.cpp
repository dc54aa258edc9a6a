/*
 * Draws random deviates from fixed seeds and compares them with exact distribution functions,
 * moments or end values. Most tests install seeds, collect a sample through a small lambda and
 * pass it to a Kolmogorov-Smirnov check or a moment estimate. The generator state, the error flag
 * and the constants prepared by a call with the first flag set are shared between calls, so the
 * order of draws matters. Adding or removing a draw shifts the numbers that follow until seeds are
 * installed again. The seed-reading test also redirects standard input for a moment.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "latx_random_deviates.h"

namespace rd = latx_random_deviates;

namespace {

constexpr double pi = std::numbers::pi;
// The acceptance bounds depend on this size: statistical errors shrink with its square root, so a
// smaller sample would need wider tolerances.
constexpr int n_samples = 20000;

// Seeds whose first uniform draw is exactly 1.
constexpr std::array<int, rd::random_seed_count> seeds_drawing_one = {27457517, 12345};

std::vector<double> sample(const std::function<float()>& draw, int n = n_samples) {
  std::vector<double> v(n);
  // Floats are widened here, so the statistics and the reference functions work in double
  // precision.
  for (double& x : v) x = draw();
  return v;
}

// sqrt(N) times the Kolmogorov-Smirnov distance of the sample from cdf; below 2
// except with probability well under 0.1 %.
double ks_statistic(std::vector<double> v, const std::function<double(double)>& cdf) {
  // The sample is taken by value because it has to be sorted and the callers go on using theirs.
  std::sort(v.begin(), v.end());
  const double n = static_cast<double>(v.size());
  double d = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double f = cdf(v[i]);
    // The empirical distribution jumps from i/n to (i+1)/n at the i-th sorted value, so the
    // distance is taken on both sides of the step. For n = 4 and i = 1 the function value is
    // compared with 0.25 and 0.5.
    d = std::max({d, std::fabs(f - i / n), std::fabs(f - (i + 1) / n)});
  }
  return d * std::sqrt(n);
}

double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Regularised lower incomplete gamma P(s, x) for s = 0.5, 1, 1.5, 2.5, 3.
double gamma_cdf(double s, double x) {
  if (x <= 0.0) return 0.0;
  // The half-integer shapes follow from P(s+1, x) = P(s, x) - x^s exp(-x) / Gamma(s+1). Starting
  // from erf at 0.5, the term subtracted for 1.5 is r, and the next one for 2.5 is r * 2x/3.
  const double e = std::erf(std::sqrt(x)), r = 2.0 * std::sqrt(x / pi) * std::exp(-x);
  if (s == 0.5) return e;
  if (s == 1.5) return e - r;
  if (s == 2.5) return e - r * (1.0 + 2.0 * x / 3.0);
  if (s == 1.0) return 1.0 - std::exp(-x);
  // Any shape not tested above ends here, so a new shape in the tests needs its own branch first.
  return 1.0 - std::exp(-x) * (1.0 + x + 0.5 * x * x);  // s = 3
}

float checked(const std::function<void(float&)>& draw) {
  float x = 0.0f;
  draw(x);
  // A rejected call leaves the number unchanged, so the flag is examined after each draw;
  // otherwise the zeros would enter the sample.
  EXPECT_FALSE(rd::err_random);
  return x;
}

// Reads the routine's input from text put on standard input.
std::string read_seeds_from(const std::string& text) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // The text is written before anything reads from the pipe, so it must fit into the pipe buffer
  // or the write would block.
  EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Closing the write end lets the reader meet the end of input instead of waiting for more.
  close(fds[1]);
  // Keeps a duplicate of the real standard input, because dup2 on the next line replaces
  // descriptor 0.
  const int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  // The end-of-file and error marks of stdin outlive a change of descriptor. They are cleared here
  // for this read, and again after the restore for later ones.
  clearerr(stdin);
  testing::internal::CaptureStdout();
  rd::read_random_seeds();
  const std::string out = testing::internal::GetCapturedStdout();
  dup2(saved, 0);
  close(saved);
  clearerr(stdin);
  return out;
}

}  // namespace

// ------------------------------------------------------------- uniform source

TEST(RandomFrame, UniformRangeMomentsAndReproducibility) {
  rd::put_random_seeds({11, 22});
  std::vector<int> bins(20, 0);
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < 100000; ++i) {
    const float u = rd::random_uniform();
    // Zero is excluded, which keeps the logarithm of a draw finite; 1 is included, and the
    // deviates have to cope with it.
    ASSERT_GT(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    sum += u;
    sum2 += double{u} * u;
    // A draw of exactly 1 gives index 20, one past the last bin, so it is counted in bin 19.
    ++bins[std::min(static_cast<int>(u * 20.0f), 19)];
  }
  EXPECT_NEAR(sum / 1e5, 0.5, 0.005);
  // Subtracting the square of the true mean, 0.25, leaves the variance, which is 1/12 for a
  // uniform variable.
  EXPECT_NEAR(sum2 / 1e5 - 0.25, 1.0 / 12.0, 0.002);
  double chi2 = 0.0;
  // 100000 draws over 20 bins make 5000 expected in each.
  for (int b : bins) chi2 += (b - 5000.0) * (b - 5000.0) / 5000.0;
  EXPECT_LT(chi2, 50.0);  // 19 degrees of freedom

  rd::put_random_seeds(seeds_drawing_one);
  EXPECT_EQ(rd::random_uniform(), 1.0f);

  // Equal seeds, equal sequences of deviates.
  const auto sequence = [] {
    rd::put_random_seeds({-5, 7});
    std::vector<float> seq;
    for (int i = 0; i < 50; ++i) {
      float x, y, z;
      rd::random_normal(x);
      // The first flag is true in the opening round only; later rounds use the constants prepared
      // then, though other deviates are drawn in between.
      rd::random_gamma(2.5f, i == 0, y);
      rd::random_beta(0.7f, 3.0f, i == 0, z);
      seq.insert(seq.end(), {x, y, z, float(rd::random_Poisson(40.0f))});
    }
    return seq;
  };
  // Each call installs the seeds itself, so the two runs start alike; every one of the 200 numbers
  // must agree exactly.
  EXPECT_EQ(sequence(), sequence());
}

TEST(RandomFrame, ReadRandomSeedsPromptsEchoesAndInstalls) {
  const std::string out = read_seeds_from("17 -3\n");
  EXPECT_EQ(out,
            " Enter  2 integers for random no. seeds: \n"
            " Random no. seeds:         17        -3\n");
  // The draw after reading is compared with one after put_random_seeds with the same integers,
  // which shows that both ways install the same state.
  const float after_read = rd::random_uniform();
  rd::put_random_seeds({17, -3});
  EXPECT_EQ(rd::random_uniform(), after_read);

  // Input without the integers leaves the generator alone.
  rd::put_random_seeds({5, 5});
  // Text that cannot be read as integers gives the prompt but no echo.
  EXPECT_EQ(read_seeds_from("x y\n"), " Enter  2 integers for random no. seeds: \n");
  const float kept = rd::random_uniform();
  rd::put_random_seeds({5, 5});
  EXPECT_EQ(rd::random_uniform(), kept);
}

TEST(RandomFrame, ErrorStateIsClearedAndPadded) {
  rd::set_err_random("Some Failure");
  EXPECT_TRUE(rd::err_random);
  EXPECT_EQ(rd::err_random_mess.size(), 150u);
  // The text has 12 characters; the thirteenth is the first blank of the padding up to 150.
  EXPECT_EQ(rd::err_random_mess.substr(0, 13), "Some Failure ");
  rd::init_err_random();
  EXPECT_FALSE(rd::err_random);
  EXPECT_EQ(rd::err_random_mess, std::string(150, ' '));
}

// ------------------------------------------------------- elementary deviates

TEST(ElementaryDeviates, DistributionsMatchTheirLaws) {
  rd::put_random_seeds({1, 2});
  const auto normal = sample([] {
    float x;
    rd::random_normal(x);
    return x;
  });
  EXPECT_LT(ks_statistic(normal, normal_cdf), 2.0);
  const auto expo = sample([] {
    float x;
    rd::random_exponential(x);
    return x;
  });
  EXPECT_LT(ks_statistic(expo, [](double x) { return 1.0 - std::exp(-x); }), 2.0);
  const auto cauchy = sample([] {
    float x;
    rd::random_Cauchy(x);
    return x;
  });
  EXPECT_LT(ks_statistic(cauchy, [](double x) { return 0.5 + std::atan(x) / pi; }), 2.0);
  for (float a : {0.5f, 1.0f, 3.0f}) {
    const auto weibull = sample([a] {
      float x;
      rd::random_Weibull(a, x);
      return x;
    });
    // The law is 1 - exp(-x^a). Shape 1 is the plain exponential, with one shape below it and one
    // above.
    EXPECT_LT(ks_statistic(weibull, [a](double x) { return 1.0 - std::exp(-std::pow(x, a)); }), 2.0)
        << "a=" << a;
  }
}

TEST(ElementaryDeviates, ADrawOfOneGivesZeroNotTheLogarithmOfZero) {
  float x = -1.0f;
  // The seeds are installed before each of the two calls, since the first draw after seeding is
  // the one that equals 1. Its logarithm is 0, so the deviate is 0.
  rd::put_random_seeds(seeds_drawing_one);
  rd::random_exponential(x);
  EXPECT_EQ(x, 0.0f);
  rd::put_random_seeds(seeds_drawing_one);
  rd::random_Weibull(2.0f, x);
  EXPECT_EQ(x, 0.0f);
}

TEST(RandomPermutation, SmallCasesAndADrawOfOne) {
  latx::barray1<int> order;
  rd::random_permutation(order, 0);
  // Order 0 does not allocate the array, so a caller must test allocated() before touching it.
  EXPECT_FALSE(order.allocated());
  rd::random_permutation(order, 1);
  ASSERT_EQ(order.ubound(1), 1);
  EXPECT_EQ(order(1), 1);
  // u = 1 at the top step gives j = i + 1: the pair stays in place.
  rd::put_random_seeds(seeds_drawing_one);
  // The array still has one element from the previous call; the routine has to give it room for
  // two.
  rd::random_permutation(order, 2);
  EXPECT_EQ(order(1), 1);
  EXPECT_EQ(order(2), 2);
}

// Every element lands in every position equally often, and each result is a
// permutation.
TEST(RandomPermutation, UniformOverPositions) {
  rd::put_random_seeds({3, 4});
  constexpr int n = 6, trials = 30000;
  // Row and column 0 stay unused, so positions and values can serve directly as 1-based indices.
  int counts[n + 1][n + 1] = {};
  latx::barray1<int> order(latx::bounds{1, n});
  for (int t = 0; t < trials; ++t) {
    rd::random_permutation(order, n);
    std::vector<int> seen(order.begin(), order.end());
    std::sort(seen.begin(), seen.end());
    // This stops the test before the counting below, where an element outside 1..n would be used
    // as an index.
    for (int i = 1; i <= n; ++i) ASSERT_EQ(seen[i - 1], i);
    for (int i = 1; i <= n; ++i) ++counts[i][order(i)];
  }
  // 30000 trials over 6 values make 5000 expected in each cell. Rows and columns have fixed sums,
  // which leaves 5 * 5 = 25 degrees of freedom.
  const double expected = trials / double(n);
  double chi2 = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int v = 1; v <= n; ++v)
      chi2 += (counts[i][v] - expected) * (counts[i][v] - expected) / expected;
  EXPECT_LT(chi2, 70.0);  // 25 degrees of freedom
}

// ------------------------------------------------- deviates with shape parameters

TEST(ShapeDeviates, ParameterErrors) {
  struct error_case {
    const char* what;
    std::function<void(float&)> call;
    const char* message;
  };
  // The cases cover the general gamma routine as well as its branch routines, which have narrower
  // ranges: the small one refuses shape 1, and so does the large one.
  const error_case cases[] = {
      {"gamma 0", [](float& x) { rd::random_gamma(0.0f, true, x); },
       "Shape Parameter Value Must Be Positive"},
      {"gamma -2", [](float& x) { rd::random_gamma(-2.0f, true, x); },
       "Shape Parameter Value Must Be Positive"},
      {"gamma tiny", [](float& x) { rd::random_gamma(1.0e-39f, true, x); },
       "Shape Parameter Value Too Small"},
      {"small 1", [](float& x) { rd::random_gamma_small(1.0f, true, x); },
       "Shape Parameter Value Outside Permitted Range"},
      {"small 0", [](float& x) { rd::random_gamma_small(0.0f, true, x); },
       "Shape Parameter Value Outside Permitted Range"},
      {"large 1", [](float& x) { rd::random_gamma_large(1.0f, true, x); },
       "Impermissible Shape Parameter Value"},
      {"chi 0", [](float& x) { rd::random_chi_square(0, true, x); },
       "Shape Parameter Value Must Be Positive"},
      {"beta", [](float& x) { rd::random_beta(1.0f, 0.0f, true, x); },
       "Impermissible Shape Parameter Value(s)"},
      {"t 0", [](float& x) { rd::random_Student_t(0, x); }, "Impermissible Degrees Of Freedom"},
      {"gig h", [](float& x) { rd::random_gen_inv_gauss(-1.0f, 1.0f, true, x); },
       "Impermissible Distribution Parameter Values"},
      {"gig b", [](float& x) { rd::random_gen_inv_gauss(1.0f, 0.0f, true, x); },
       "Impermissible Distribution Parameter Values"},
      {"gig ratio", [](float& x) { rd::random_gen_inv_gauss(1.0e20f, 1.0f, true, x); },
       "The Ratio H:B Is Too Small"},
      {"gig b small", [](float& x) { rd::random_gen_inv_gauss(1.0f, 1.0e-4f, true, x); },
       "The Value Of B Is Too Small"},
  };
  for (const error_case& c : cases) {
    float x = 123.0f;
    c.call(x);
    EXPECT_TRUE(rd::err_random) << c.what;
    EXPECT_EQ(rd::err_random_mess.size(), 150u);
    // Cuts the padding off behind the last character that is not a blank, so the whole message is
    // compared and not just its beginning.
    EXPECT_EQ(rd::err_random_mess.substr(0, rd::err_random_mess.find_last_not_of(' ') + 1),
              c.message)
        << c.what;
    // An error must leave the output alone, so the 123 put there before the call has to survive.
    EXPECT_EQ(x, 123.0f) << c.what;
  }
  float x;
  rd::random_gamma(2.0f, true, x);
  EXPECT_FALSE(rd::err_random);  // a good call clears the state
}

TEST(ShapeDeviates, GammaAndChiSquareMatchTheirLaws) {
  rd::put_random_seeds({5, 6});
  for (float s : {0.5f, 1.0f, 1.5f, 2.5f, 3.0f}) {
    // The first draw for a shape prepares constants that the later ones reuse. Each new shape
    // therefore has to start with true again; otherwise it would draw with the constants of the
    // previous shape.
    bool first = true;
    const auto g = sample([&] {
      return checked([&](float& x) {
        rd::random_gamma(s, first, x);
        first = false;
      });
    });
    EXPECT_LT(ks_statistic(g, [s](double x) { return gamma_cdf(s, x); }), 2.0) << "s=" << s;
  }
  // The branch-specific routines, and a set-up made by another routine of the branch.
  bool first = true;
  const auto small = sample([&] {
    return checked([&](float& x) {
      rd::random_gamma_small(0.5f, first, x);
      first = false;
    });
  });
  EXPECT_LT(ks_statistic(small, [](double x) { return gamma_cdf(0.5, x); }), 2.0);
  float x;
  // Chi-square with 6 degrees of freedom is built on a gamma of shape 6/2 = 3. The following calls
  // pass false and rely on exactly that set-up, so no other draw of this branch may come between
  // them.
  rd::random_chi_square(6, true, x);
  const auto large =
      sample([] { return checked([](float& x) { rd::random_gamma_large(3.0f, false, x); }); });
  EXPECT_LT(ks_statistic(large, [](double x) { return gamma_cdf(3.0, x); }), 2.0);
  for (int ndf : {1, 2, 3}) {
    first = true;
    const auto c = sample([&] {
      return checked([&](float& x) {
        rd::random_chi_square(ndf, first, x);
        first = false;
      });
    });
    // A chi-square variable is twice a gamma of half the degrees of freedom, hence P(ndf/2, x/2);
    // ndf 1, 2, 3 use the shapes 0.5, 1 and 1.5.
    EXPECT_LT(ks_statistic(c, [ndf](double x) { return gamma_cdf(0.5 * ndf, 0.5 * x); }), 2.0)
        << "ndf=" << ndf;
  }
}

// For a tiny shape about 42 % of the mass lies below 2^-126 and comes out as 0.
TEST(ShapeDeviates, GammaOfTinyShapeUnderflowsToZero) {
  rd::put_random_seeds({7, 8});
  bool first = true;
  const auto g = sample([&] {
    return checked([&](float& x) {
      rd::random_gamma_small(0.01f, first, x);
      first = false;
    });
  });
  const double zeros = std::count(g.begin(), g.end(), 0.0) / double(g.size());
  // Near zero the law is x^0.01 / Gamma(1.01); at x = 2^-126 this is exp(-0.873) / 0.994, or about
  // 0.42.
  EXPECT_NEAR(zeros, 0.42, 0.02);
  EXPECT_GE(*std::min_element(g.begin(), g.end()), 0.0);
  double mean = 0.0;
  for (double v : g) mean += v / g.size();
  // The mean of a gamma variable equals its shape, so the many zeros must be balanced by the rare
  // larger values.
  EXPECT_NEAR(mean, 0.01, 0.005);
}

TEST(ShapeDeviates, BetaMatchesItsLawInBothBranchesAndSwapped) {
  struct beta_case {
    float aa, bb;
    std::function<double(double)> cdf;
  };
  // The pairs (2, 3) and (3, 2) are mirror images: the first function at x = 0.5 is 0.6875 and the
  // second 0.3125, which add up to 1. A mistake in swapping the shapes would therefore show in one
  // of them.
  const beta_case cases[] = {
      {2.0f, 3.0f, [](double x) { return x * x * (6.0 - 8.0 * x + 3.0 * x * x); }},
      {3.0f, 2.0f, [](double x) { return x * x * x * (4.0 - 3.0 * x); }},
      {0.5f, 0.5f, [](double x) { return 2.0 / pi * std::asin(std::sqrt(x)); }},
      {1.0f, 0.5f, [](double x) { return 1.0 - std::sqrt(1.0 - x); }},
      {0.5f, 1.0f, [](double x) { return std::sqrt(x); }},
  };
  rd::put_random_seeds({9, 10});
  for (const beta_case& c : cases) {
    bool first = true;
    const auto b = sample([&] {
      return checked([&](float& x) {
        rd::random_beta(c.aa, c.bb, first, x);
        first = false;
      });
    });
    // Both ends are allowed results, since rounding to float can reach 0 or 1 exactly.
    EXPECT_GE(*std::min_element(b.begin(), b.end()), 0.0);
    EXPECT_LE(*std::max_element(b.begin(), b.end()), 1.0);
    EXPECT_LT(ks_statistic(b, c.cdf), 2.0) << c.aa << "," << c.bb;
  }
}

// With a tiny smaller shape the mass piles up at the end: exactly 1, or exactly
// 0 when the shapes are swapped.
TEST(ShapeDeviates, BetaReturnsTheEndsExactly) {
  rd::put_random_seeds({11, 12});
  // end is a double and the sample holds widened floats; 0 and 1 are exact in both types, so
  // counting by equality works.
  for (const auto& [aa, bb, end] : {std::tuple{1.0f, 0.01f, 1.0}, std::tuple{0.01f, 1.0f, 0.0}}) {
    bool first = true;
    const auto b = sample([&] {
      return checked([&](float& x) {
        rd::random_beta(aa, bb, first, x);
        first = false;
      });
    });
    // More than 2000 of the 20000 draws have to hit the end exactly; a routine that stopped just
    // short of it would fail.
    EXPECT_GT(std::count(b.begin(), b.end(), end), n_samples / 10) << aa << "," << bb;
    double mean = 0.0;
    for (double v : b) mean += v / b.size();
    // The mean is aa / (aa + bb), about 0.990 for the first pair and 0.0099 for the swapped one.
    EXPECT_NEAR(mean, aa / (aa + bb), 0.005);
  }
}

TEST(ShapeDeviates, StudentTMatchesItsLaw) {
  // Entry m - 1 belongs to m degrees of freedom; m = 1 is the Cauchy law. These low orders have
  // closed forms that need no numerical integration.
  const std::function<double(double)> cdfs[] = {
      [](double x) { return 0.5 + std::atan(x) / pi; },
      [](double x) { return 0.5 + x / (2.0 * std::sqrt(2.0 + x * x)); },
      [](double x) {
        const double r3 = std::sqrt(3.0);
        return 0.5 + (x / (r3 * (1.0 + x * x / 3.0)) + std::atan(x / r3)) / pi;
      },
  };
  rd::put_random_seeds({13, 14});
  for (int m = 1; m <= 3; ++m) {
    const auto t = sample([m] { return checked([m](float& x) { rd::random_Student_t(m, x); }); });
    EXPECT_LT(ks_statistic(t, cdfs[m - 1]), 2.0) << "m=" << m;
  }
  const auto t10 = sample([] { return checked([](float& x) { rd::random_Student_t(10, x); }); });
  double var = 0.0;
  for (double v : t10) var += v * v / t10.size();
  // The variance is m / (m - 2) = 10 / 8 = 1.25. The mean is 0 by symmetry, so the mean square is
  // enough.
  EXPECT_NEAR(var, 1.25, 0.06);
}

// Moments from the Bessel-function ratios of half-integer order, and the
// symmetry x -> 1/x of index 0.
TEST(ShapeDeviates, GeneralisedInverseGaussianMoments) {
  struct gig_case {
    float h, b;
    double mean, var;
  };
  rd::put_random_seeds({15, 16});
  // For h = 0.5 and b = 2 the mean is 1 + 1/b = 1.5 and the mean square 1 + 3/b + 3/b^2 = 3.25, so
  // the variance is 3.25 - 2.25 = 1. For h = 1.5 and b = 1 they are 3.5 and 18.5, giving 6.25.
  for (const gig_case& c : {gig_case{0.5f, 2.0f, 1.5, 1.0}, gig_case{1.5f, 1.0f, 3.5, 6.25}}) {
    bool first = true;
    const auto g = sample([&] {
      return checked([&](float& x) {
        rd::random_gen_inv_gauss(c.h, c.b, first, x);
        first = false;
      });
    });
    double mean = 0.0, m2 = 0.0;
    for (double v : g) {
      mean += v / g.size();
      m2 += v * v / g.size();
    }
    // The tolerance is five standard errors of the mean, 5 * sqrt(1 / 20000) = 0.035 in the first
    // case, so it adapts if the sample size or the case changes.
    EXPECT_NEAR(mean, c.mean, 5.0 * std::sqrt(c.var / n_samples)) << "h=" << c.h;
    EXPECT_NEAR(m2 - mean * mean, c.var, 0.1 * c.var) << "h=" << c.h;
    EXPECT_GT(*std::min_element(g.begin(), g.end()), 0.0);
  }
  bool first = true;
  const auto g = sample([&] {
    return checked([&](float& x) {
      rd::random_gen_inv_gauss(0.0f, 1.5f, first, x);
      first = false;
    });
  });
  // When x and 1/x have the same law, half of the mass lies below 1. The standard error of the
  // fraction is sqrt(0.25 / 20000) = 0.0035, well inside the 0.02 allowed.
  EXPECT_NEAR(
      std::count_if(g.begin(), g.end(), [](double v) { return v < 1.0; }) / double(n_samples), 0.5,
      0.02);
}
