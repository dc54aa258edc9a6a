/*
 * Checks the prime table, the comparisons within a tolerance, the parallel and coprime tests and
 * the limit checks of latx_math_general. Many checks call both a function with a type suffix and
 * its overloaded general name, so the two must agree. The real and complex comparisons depend on
 * the shared tolerance epsg, which tests change only through the Tolerance guard so that the next
 * test starts from the default. Where a function takes an element count, just the leading elements
 * matter: a count of 0 passes, and one beyond the data yields false.
 */
#include "latx_math_general.h"
#include "math_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace mg = latx_math_general;
using latx::barray2;
using C = std::complex<float>;

namespace {

using math_test::matrix;

// Runs a test body under a changed tolerance and restores the default.
struct Tolerance {
  // The destructor sets the default, not the value found here, so after a nested guard ends the
  // outer one would no longer be in effect.
  explicit Tolerance(float eps) { mg::set_epsg(eps); }
  ~Tolerance() { mg::set_epsg_default(); }
};

const float nan_f = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(Primes, TableOfTheFirstThousand) {
  // A fatal check, because the lines below index up to 1000 and would run past a shorter table.
  ASSERT_EQ(mg::primes.size(), 1000u);
  EXPECT_EQ(mg::primes.lbound(1), 1);
  EXPECT_EQ(mg::primes(1), 2);
  EXPECT_EQ(mg::primes(25), 97);     // 25 primes below 100
  EXPECT_EQ(mg::primes(168), 997);   // 168 primes below 1000
  EXPECT_EQ(mg::primes(1000), 7919);
  // Strict ascent and trial division up to the square root show 1000 distinct primes. As 7919 is
  // the thousandth prime, a table ending there can have no gap.
  for (int k = 2; k <= 1000; ++k) {
    ASSERT_LT(mg::primes(k - 1), mg::primes(k));
    for (int d = 2; d * d <= mg::primes(k); ++d) ASSERT_NE(mg::primes(k) % d, 0) << mg::primes(k);
  }
}

TEST(Negligible, DefaultAndChangedTolerance) {
  EXPECT_EQ(mg::epsg, 9.99999975e-6f);
  // The literal 1.0e-5f is the same float as epsg, so this pins the limit as inclusive.
  EXPECT_TRUE(mg::negligibler(1.0e-5f));
  EXPECT_TRUE(mg::negligibler(-9.0e-6f));
  EXPECT_FALSE(mg::negligibler(1.1e-5f));
  EXPECT_TRUE(mg::negligible(nan_f));  // a NaN is never "greater than epsg"
  EXPECT_TRUE(mg::negligiblec(C(3.0e-6f, 4.0e-6f)));
  EXPECT_FALSE(mg::negligible(C(6.0e-6f, 8.0e-6f)));  // modulus 1.00000001e-5
  {
    // The inner braces end the life of t before the last check: 0.0005 is negligible under 0.001
    // but not under the restored default.
    Tolerance t(0.001f);
    EXPECT_TRUE(mg::negligibler(0.0005f));
  }
  EXPECT_FALSE(mg::negligibler(0.0005f));
}

TEST(Zbelong, IntegersWithinTolerance) {
  // 2147483520 is the largest float below 2^31 and still fits an int. 2147483648 in the next list
  // is 2^31 and does not, so it is refused although it is a whole number.
  for (float a : {2.000001f, -3.0f, 0.0f, -7.000004f, 2147483520.0f}) EXPECT_TRUE(mg::zbelongn(a)) << a;
  for (float a : {0.5f, 2.5f, -2.5f, 1.0e10f, -1.0e10f, 2147483648.0f, 3.00002f, nan_f})
    EXPECT_FALSE(mg::zbelongn(a)) << a;
  // An empty vector, like the empty matrix below, holds no element that could fail and counts as
  // integral.
  EXPECT_TRUE(mg::zbelongv(std::span<const float>{}));
  EXPECT_TRUE(mg::zbelong(std::vector{1.0f, -2.000001f, 5.0f}));
  EXPECT_FALSE(mg::zbelong(std::vector{1.0f, 0.5f, 5.0f}));
  EXPECT_TRUE(mg::zbelongm(matrix(2, 3, {1.f, 0.f, -1.f, 2.f, 3.f, 4.f})));
  EXPECT_FALSE(mg::zbelong(matrix(2, 3, {1.f, 0.f, -1.f, 2.f, 3.f, 4.25f})));
  EXPECT_TRUE(mg::zbelongm(barray2<float>(0, 0)));
  Tolerance t(0.001f);
  EXPECT_TRUE(mg::zbelongn(2.0005f));
}

TEST(Equality, VectorsAndLeadingBlocks) {
  // The second components differ by 5e-6, within the tolerance, and the third by 6, so the result
  // turns on whether the count is 2 or 3.
  const std::array a{1.0f, 2.0f, 3.0f}, b{1.0f, 2.000005f, 9.0f};
  EXPECT_TRUE(mg::equal_vector_r(a, b, 2));
  EXPECT_FALSE(mg::equal_vector(a, b, 3));
  EXPECT_TRUE(mg::equal_vector_r(a, std::array{5.0f, 5.0f, 5.0f}, 0));
  EXPECT_TRUE(mg::equal_vector_i(std::array{1, 2, 3}, std::array{1, 2, 4}, 2));
  EXPECT_FALSE(mg::equal_vector_i(std::array{1, 2, 3}, std::array{1, 2, 4}, 3));
  // A count beyond the vectors is refused instead of read past their ends.
  EXPECT_FALSE(mg::equal_vector_i(std::array{1, 2}, std::array{1, 2}, 3));
  // The two matrices agree only in their leading 2x2 block; the rest differs to show that n limits
  // the comparison.
  const barray2<int> ai = matrix(3, 3, {1, 2, 7, 3, 4, 8, 9, 9, 9});
  const barray2<int> bi = matrix(3, 3, {1, 2, 0, 3, 4, 0, 0, 0, 0});
  EXPECT_TRUE(mg::equal_matrix_i(ai, bi, 2));
  EXPECT_FALSE(mg::equal_matrix(ai, bi, 3));
  EXPECT_FALSE(mg::equal_matrix_i(ai, matrix(2, 2, {1, 2, 3, 4}), 3));
  const barray2<float> ar = matrix(2, 2, {1.f, 2.f, 3.f, 4.f});
  EXPECT_TRUE(mg::equal_matrix_r(ar, matrix(2, 2, {1.f, 2.f, 3.f, 4.000009f}), 2));
  EXPECT_FALSE(mg::equal_matrix(ar, matrix(2, 2, {1.f, 2.f, 3.00002f, 4.f}), 2));
  EXPECT_TRUE(mg::equal_matrix_r(ar, barray2<float>(), 0));
}

TEST(CoLinear, RealIntegerAndComplexVectors) {
  EXPECT_TRUE(mg::co_linear_r(std::array{0.f, 2.f, 4.f}, std::array{0.f, 1.f, 2.f}, 3));
  EXPECT_FALSE(mg::co_linear_r(std::array{0.f, 2.f, 4.f}, std::array{1.f, 1.f, 2.f}, 3));
  // A negative factor counts as parallel too, here -1.
  EXPECT_TRUE(mg::co_linear(std::array{1.f, 2.f}, std::array{-1.f, -2.f}, 2));
  EXPECT_FALSE(mg::co_linear_r(std::array{1.f, 2.f, 3.f}, std::array{2.f, 4.f, 6.1f}, 3));
  EXPECT_TRUE(mg::co_linear_r(std::array{1.f, 2.f, 3.f}, std::array{2.f, 4.f, 6.1f}, 2));
  // The common factor is -3, and the leading zeros must be skipped before it can be found: 3 / -1
  // = -3 and -6 / 2 = -3.
  EXPECT_TRUE(mg::co_linear_i(std::array{0, 3, -6}, std::array{0, -1, 2}, 3));
  EXPECT_FALSE(mg::co_linear(std::array{0, 3, -6}, std::array{0, -1, 3}, 3));
  EXPECT_FALSE(mg::co_linear_i(std::array{1, 0}, std::array{0, 1}, 2));
  // (1+i)(1, 2i, -1) is parallel to (1, 2i, -1); a changed last component is not.
  const std::array b{C(1, 0), C(0, 2), C(-1, 0)};
  const std::array a{C(1, 1), C(-2, 2), C(-1, -1)};
  EXPECT_TRUE(mg::co_linear_c(a, b, 3));
  EXPECT_FALSE(mg::co_linear(a, std::array{C(1, 0), C(0, 2), C(1, 0)}, 3));
}

TEST(CoLinear, VectorsWithoutLeadingComponent) {
  // Both null within tolerance: parallel; only one null: not.
  EXPECT_TRUE(mg::co_linear_r(std::array{0.f, 1.0e-6f}, std::array{0.f, 0.f}, 2));
  // A null vector is not taken as parallel to a nonzero one, unlike the usual convention in
  // algebra.
  EXPECT_FALSE(mg::co_linear_r(std::array{0.f, 0.f}, std::array{0.f, 1.f}, 2));
  EXPECT_TRUE(mg::co_linear_i(std::array{1}, std::array{2}, 0));
  EXPECT_FALSE(mg::co_linear_i(std::array{1, 2}, std::array{1, 2}, 3));
}

TEST(CoPrime, CommonPrimeFactors) {
  EXPECT_FALSE(mg::co_prime(std::array{2, 4, 6}));
  EXPECT_TRUE(mg::co_prime(std::array{2, 3}));
  // Every prime divides 0, so two zeros share a factor, while a single 1 beside a zero rules out
  // any common prime.
  EXPECT_FALSE(mg::co_prime(std::array{0, 0}));
  EXPECT_TRUE(mg::co_prime(std::array{0, 1}));
  // The second argument is the largest prime to try, so the common factor 3 stays unseen with a
  // limit of 2.
  EXPECT_TRUE(mg::co_prime(std::array{3, 6}, 2));  // only the prime 2 is tried
  EXPECT_FALSE(mg::co_prime(std::array{3, 6}));
  EXPECT_FALSE(mg::co_prime(std::array{-15, 25}));
  EXPECT_FALSE(mg::co_prime(std::span<const int>{}));
  // The limit of 10000 lies beyond the end of the prime table, so the search has to stop at the
  // last entry.
  EXPECT_FALSE(mg::co_prime(std::array{7919 * 2, 7919 * 3}, 10000));  // 7919 is the last prime tried
}

TEST(CoPrimeVector, DividesByTheGreatestCommonDivisor) {
  struct Case {
    std::vector<int> v, cv;
    int f;
  };
  // Signs stay in the vector and the factor is positive: (-8, -8, 0) becomes (-1, -1, 0) with 8. A
  // null vector comes back unchanged with factor 1, not 0.
  const Case cases[] = {
      {{2, 4, -6}, {1, 2, -3}, 2}, {{12, 18}, {2, 3}, 6},     {{0, 5}, {0, 1}, 5},
      {{1, 0}, {1, 0}, 1},         {{7919, 0}, {7919, 0}, 1}, {{-8, -8, 0}, {-1, -1, 0}, 8},
      {{0, 0}, {0, 0}, 1},         {{7, 3}, {7, 3}, 1},
  };
  for (const Case& c : cases) {
    // The value -99 appears in no expected result, so an output that was not written shows up.
    std::vector<int> cv(c.v.size(), -99);
    int f = -99;
    mg::co_prime_vector(c.v, cv, &f);
    EXPECT_EQ(cv, c.cv) << c.v[0];
    EXPECT_EQ(f, c.f) << c.v[0];
  }
}

TEST(CoPrimeVector, AgreesWithGcdAndHandlesShortOutput) {
  // b starts at 1, which keeps the null vector out; for (0, 0) std::gcd returns 0, while the
  // function reports 1.
  for (int a = -40; a <= 40; a += 3)
    for (int b = 1; b <= 60; b += 7) {
      std::array<int, 2> cv{};
      int f = 0;
      mg::co_prime_vector(std::array{a, b}, cv, &f);
      EXPECT_EQ(f, std::gcd(a, b)) << a << ", " << b;
      EXPECT_EQ(cv[0] * f, a);
      EXPECT_EQ(cv[1] * f, b);
    }
  std::array<int, 2> cv{};
  mg::co_prime_vector(std::array{4, 6}, cv);  // f is optional
  EXPECT_EQ(cv, (std::array{2, 3}));
  // An output shorter than the input: only its elements are reduced.
  std::array<int, 1> one{};
  int f = 0;
  // The factor comes only from the elements that fit the output: 6 alone gives f = 6 and 6 / 6 =
  // 1. With the 4 included it would have been 2.
  mg::co_prime_vector(std::array{6, 4}, one, &f);
  EXPECT_EQ(one[0], 1);
  EXPECT_EQ(f, 6);
}

TEST(InLimits, InclusiveBoundsPerColumn) {
  // The first row holds the lower limits and the second the upper ones, so the columns allow [0,
  // 1] and [-1, 1].
  const barray2<double> lim = matrix(2, 2, {0.0, -1.0, 1.0, 1.0});
  EXPECT_TRUE(mg::in_limits_dp(2, lim, std::array{1.0, -1.0}));
  EXPECT_FALSE(mg::in_limits(2, lim, std::array{0.5, 1.5}));
  EXPECT_TRUE(mg::in_limits_dp(1, lim, std::array{0.5, 1.5}));
  // A NaN must count as outside, which requires a test that succeeds only when both comparisons
  // hold.
  EXPECT_FALSE(mg::in_limits_dp(2, lim, std::array{std::nan(""), 0.0}));
  EXPECT_TRUE(mg::in_limits_dp(0, lim, std::array{9.0}));
  EXPECT_FALSE(mg::in_limits_dp(3, lim, std::array{0.0, 0.0, 0.0}));  // no third column
  // Equal limits leave one allowed value: 0 in the second column and 5 in the third.
  const barray2<int> ilim = matrix(2, 3, {-1, 0, 5, 1, 0, 5});
  EXPECT_TRUE(mg::in_limits_int(3, ilim, std::array{-1, 0, 5}));
  EXPECT_FALSE(mg::in_limits(3, ilim, std::array{-1, 1, 5}));
  const barray2<float> flim = matrix(2, 1, {0.f, 1.f});
  EXPECT_TRUE(mg::in_limits_sp(1, flim, std::array{1.0f}));
  EXPECT_FALSE(mg::in_limits(1, flim, std::array{1.0001f}));
  EXPECT_FALSE(mg::in_limits(1, flim, std::array{nan_f}));
}
