/*
 * Compares the single-precision Bessel functions and error function with tabulated values, then
 * checks the identities that tie their branches together, and finally the integer helpers.
 * Tolerances are used against the tables, while parity, special arguments and integer results are
 * compared for exact equality.
 */
#include "latx_math_general.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace mg = latx_math_general;

namespace {

struct Tabulated {
  int n;
  float x;
  double value;
};

// Jn(x) from published tables of Bessel functions, ten significant digits.
const Tabulated bessel_table[] = {
    {0, 1.0f, 0.7651976866},  {0, 5.0f, -0.1775967713},   {0, 8.0f, 0.1716508071},
    {0, 10.0f, -0.2459357645}, {0, 20.0f, 0.1670246643},  {1, 1.0f, 0.4400505857},
    {1, 5.0f, -0.3275791376}, {1, 8.0f, 0.2346363469},    {1, 10.0f, 0.0434727462},
    {2, 1.0f, 0.1149034849},  {2, 10.0f, 0.2546303137},   {3, 2.0f, 0.1289432495},
    {3, 10.0f, 0.0583793793}, {5, 1.0f, 2.497577302e-4},  {10, 10.0f, 0.2074861066},
    {4, 2.5f, 0.0737818801},
};

}  // namespace

TEST(Bessel, AgreesWithPublishedTables) {
  for (const Tabulated& t : bessel_table) {
    EXPECT_NEAR(mg::bessj(t.n, t.x), t.value, 2e-6) << "J" << t.n << "(" << t.x << ")";
    // Jn(-x) = (-1)^n Jn(x): the entry for J1(1) = 0.44005 is expected as -0.44005 at x = -1,
    // while J2 keeps its sign.
    EXPECT_NEAR(mg::bessj(t.n, -t.x), t.n % 2 ? -t.value : t.value, 2e-6) << "J" << t.n << "(-" << t.x << ")";
  }
  EXPECT_NEAR(mg::bessj0(2.404825558f), 0.0, 1e-6);  // first zero of J0
  EXPECT_NEAR(mg::bessj1(3.831705970f), 0.0, 1e-6);  // first zero of J1
}

TEST(Bessel, SmallArgumentsParityAndTheSwitchAtEight) {
  // Close to zero the results are the exact limits: J1(9.9e-6) would be about 4.95e-6 by its
  // series, yet 0 is expected.
  for (float x : {0.0f, 9.9e-6f, -9.9e-6f}) {
    EXPECT_EQ(mg::bessj0(x), 1.0f);
    EXPECT_EQ(mg::bessj1(x), 0.0f);
  }
  EXPECT_EQ(mg::bessj1(-10.0f), -mg::bessj1(10.0f));
  EXPECT_EQ(mg::bessj1(-3.0f), -mg::bessj1(3.0f));
  EXPECT_EQ(mg::bessj0(-3.0f), mg::bessj0(3.0f));
  // Both sides of |x| = 8 join smoothly (8 itself takes the asymptotic form).
  EXPECT_NEAR(mg::bessj0(std::nextafter(8.0f, 0.0f)), mg::bessj0(8.0f), 1e-6);
  EXPECT_NEAR(mg::bessj1(std::nextafter(8.0f, 0.0f)), mg::bessj1(8.0f), 1e-6);
}

TEST(Bessel, GeneralOrderMembers) {
  // The values lie on both sides of |x| = 8 and of zero, so orders 0 and 1 must match the
  // dedicated functions bit for bit in each branch.
  for (float x : {-12.5f, -3.0f, -0.5f, 0.0f, 2.0f, 7.99f, 8.0f, 30.0f}) {
    EXPECT_EQ(mg::bessj(0, x), mg::bessj0(x)) << x;
    EXPECT_EQ(mg::bessj(1, x), mg::bessj1(x)) << x;
  }
  EXPECT_EQ(mg::bessj(2, 0.0f), 0.0f);
  EXPECT_EQ(mg::bessj(7, -0.0f), 0.0f);
  // n = 3 is odd in x in both branches: |x| = 10 upward, |x| = 2 downward.
  EXPECT_EQ(mg::bessj(3, -10.0f), -mg::bessj(3, 10.0f));
  EXPECT_EQ(mg::bessj(3, -2.0f), -mg::bessj(3, 2.0f));
  EXPECT_EQ(mg::bessj(4, -2.0f), mg::bessj(4, 2.0f));
  // The recurrence identity J(n-1) + J(n+1) = (2n/x) J(n) across the branches.
  for (float x : {1.5f, 4.0f, 9.0f})
    for (int n = 2; n <= 8; ++n)
      EXPECT_NEAR(mg::bessj(n - 1, x) + mg::bessj(n + 1, x), 2.0f * n / x * mg::bessj(n, x), 5e-6) << n << ", " << x;
}

TEST(ErrorFunction, AgreesWithPublishedValues) {
  const std::pair<float, double> table[] = {{0.1f, 0.1124629160}, {0.5f, 0.5204998778}, {1.0f, 0.8427007929},
                                            {2.0f, 0.9953222650}, {3.0f, 0.9999779095}, {4.0f, 0.9999999846},
                                            {4.5f, 0.9999999998}, {0.75f, 0.7111556337}};
  for (auto [x, value] : table) {
    EXPECT_NEAR(mg::erf(x), value, 1e-6) << x;
    EXPECT_EQ(mg::erf(-x), -mg::erf(x)) << x;
  }
  EXPECT_EQ(mg::erf(0.0f), 0.0f);
  // The true value differs from 1 by far less than a float can show, so the result has to be
  // exactly 1 here, not merely close to it.
  EXPECT_EQ(mg::erf(5.8f), 1.0f);
  EXPECT_EQ(mg::erf(-6.0f), -1.0f);
  EXPECT_TRUE(std::isnan(mg::erf(std::nanf(""))));
  // The region bounds belong to the lower region, and the regions join.
  for (float bound : {0.5f, 4.0f, 5.8f})
    EXPECT_NEAR(mg::erf(bound), mg::erf(std::nextafter(bound, 10.0f)), 1e-6) << bound;
  EXPECT_NEAR(mg::erf(0.5f), std::erf(0.5), 1e-7);
}

TEST(IntegerArithmetic, Factorial) {
  EXPECT_EQ(mg::factorial(0), 1);
  EXPECT_EQ(mg::factorial(1), 1);
  // The sign of the argument is dropped: -5 gives 5! = 120.
  EXPECT_EQ(mg::factorial(-1), 1);
  EXPECT_EQ(mg::factorial(5), 120);
  EXPECT_EQ(mg::factorial(-5), 120);
  EXPECT_EQ(mg::factorial(12), 479001600);
  // Outside the 32-bit range the value wraps and the call stays quick.
  EXPECT_EQ(mg::factorial(13), static_cast<int>(6227020800LL % 4294967296LL));
  // 34! already contains 32 factors of two (17 + 8 + 4 + 2 + 1), so it and every larger factorial
  // are 0 modulo 2^32. That lets the huge arguments finish without two thousand million
  // multiplications.
  EXPECT_EQ(mg::factorial(2147483647), 0);
  EXPECT_EQ(mg::factorial(-2147483647 - 1), 0);
}

TEST(IntegerArithmetic, GreatestCommonDivisorAndLeastCommonMultiple) {
  EXPECT_EQ(mg::pgcd(12, 18), 6);
  EXPECT_EQ(mg::pgcd(7, 3), 1);
  EXPECT_EQ(mg::pgcd(5, 5), 5);
  EXPECT_EQ(mg::pgcd(0, 4), 4);
  EXPECT_EQ(mg::pgcd(-12, 18), 6);
  EXPECT_EQ(mg::pgcd(0, 0), 0);
  const std::pair<int, int> cases[] = {{2, 3}, {3, 2}, {4, 6}, {14, 3}, {6, 6}, {1, 7}, {0, 7}};
  // In the last pair a zero operand yields the other number, 7. The product identity below is
  // checked from 2 upwards, so it does not cover that case.
  const int expected[] = {6, 6, 12, 42, 6, 7, 7};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(mg::ppcm(cases[c].first, cases[c].second), expected[c]);
  // gcd * lcm = |ab|.
  for (int a = 2; a <= 60; ++a)
    for (int b = 2; b <= 60; b += 3) {
      ASSERT_EQ(mg::pgcd(a, b), std::gcd(a, b));
      ASSERT_EQ(mg::pgcd(a, b) * mg::ppcm(a, b), a * b) << a << ", " << b;
    }
}
