/*
 * Checks the table search, the extremum positions, the in-place median and the bracketed root
 * finder. Positions come back counted from 1 while the tables are C++ arrays counted from 0, so
 * entry j is read as xx[j - 1]. Each test builds its own input and shares no state with the
 * others.
 */
#include "latx_math_general.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace mg = latx_math_general;

TEST(Locate, AscendingTable) {
  const std::array xx{1.0f, 2.0f, 3.0f, 4.0f};
  // Between two entries the result is the j with xx(j) < x <= xx(j+1), so 3.0 gives 2, not 3. The
  // ends differ: x at or below the first entry gives 1, and x at or above the last gives n, so 4.0
  // gives 4.
  const std::pair<float, int> cases[] = {{0.5f, 1}, {1.0f, 1}, {1.5f, 1}, {2.5f, 2}, {3.0f, 2},
                                         {3.5f, 3}, {4.0f, 4}, {9.0f, 4}};
  for (auto [x, j] : cases) {
    EXPECT_EQ(mg::locate_r(xx, 4, x), j) << x;
    EXPECT_EQ(mg::locate_rb(xx, x), j) << x;
  }
  // Only the first n entries are searched.
  EXPECT_EQ(mg::locate_r(xx, 3, 3.5f), 3);
  EXPECT_EQ(mg::locate(xx, 2, 1.5f), 1);
}

TEST(Locate, BracketsEveryValueOfALongTable) {
  std::vector<int> xx;
  for (int k = 0; k < 100; ++k) xx.push_back(k * k);
  // Stopping short of 99 * 99, the last entry, keeps j below 100, so xx[j] in the second check
  // stays inside the vector.
  for (int x = 1; x < 99 * 99; x += 7) {
    const int j = mg::locate_ib(xx, x);
    ASSERT_LT(xx[j - 1], x);
    ASSERT_LE(x, xx[j]);
    ASSERT_EQ(mg::locate_i(xx, 100, x), j);
  }
  // Equal entries: the last position whose entry is below x.
  EXPECT_EQ(mg::locate(std::array{1, 2, 2, 2, 5}, 3), 4);
  EXPECT_EQ(mg::locate(std::array{1, 2, 2, 2, 5}, 2), 1);
}

TEST(Locate, DescendingAndDegenerateTables) {
  // A downward table gives 1 for x <= xx(1) and n otherwise.
  const std::array down{4.0f, 3.0f, 2.0f, 1.0f};
  EXPECT_EQ(mg::locate_rb(down, 4.0f), 1);
  EXPECT_EQ(mg::locate_rb(down, 2.5f), 1);
  EXPECT_EQ(mg::locate_rb(down, 5.0f), 4);
  EXPECT_EQ(mg::locate_rb(std::array{3.0f}, -1.0f), 1);
  EXPECT_EQ(mg::locate_rb(std::array{3.0f}, 7.0f), 1);
  // An empty table or n < 1 is never read; an n beyond the table is cut to it.
  EXPECT_EQ(mg::locate_rb(std::span<const float>{}, 1.0f), 0);
  EXPECT_EQ(mg::locate_i(std::array{1, 2}, 0, 5), 0);
  EXPECT_EQ(mg::locate_r(std::vector{1.0f, 2.0f}, 10, 5.0f), 2);
  EXPECT_EQ(mg::locate_r(std::vector{1.0f, 2.0f}, 10, 1.5f), 1);
}

TEST(Extrema, FirstOfEqualExtremaAndStartValues) {
  EXPECT_EQ(mg::imaxloc_i(std::array{3, 7, 7, 1}), 2);
  EXPECT_EQ(mg::iminloc_i(std::array{3, 1, 7, 1}), 2);
  EXPECT_EQ(mg::iminloc_r(std::array{2.0f, -1.0f, -1.0f}), 2);
  EXPECT_EQ(mg::imaxloc(std::array{-5.0f, 2.0f, 9.0f}), 3);
  // An empty input also gives 1, so a caller has to check the size before using the position as an
  // index.
  EXPECT_EQ(mg::imaxloc_r(std::span<const float>{}), 1);
  EXPECT_EQ(mg::iminloc(std::span<const int>{}), 1);
  const float nan = std::nanf("");
  // NaN compares false with everything, so it is passed over and 3.0 at position 4 wins.
  EXPECT_EQ(mg::imaxloc_r(std::array{nan, 1.0f, nan, 3.0f}), 4);
  EXPECT_EQ(mg::iminloc_r(std::array{nan, nan}), 1);
  // Elements equal to the start value never replace it.
  EXPECT_EQ(mg::imaxloc_i(std::array{-2147483647 - 1, -2147483647 - 1}), 1);
  EXPECT_EQ(mg::iminloc_r(std::array{1.0f, INFINITY, -INFINITY}), 3);
}

TEST(Median, SmallSetsAndTies) {
  struct Case {
    std::vector<float> x;
    int n;
    float median;
  };
  // n may be smaller than the vector: {2, 9, 1, 8} with n = 3 takes the median of 2, 9 and 1,
  // which is 2. An even n averages the two middle values, and n = 0 gives 0.
  const Case cases[] = {
      {{3, 1, 2}, 3, 2.0f},       {{4, 1, 3, 2}, 4, 2.5f},          {{5, 5, 5, 5, 5}, 5, 5.0f},
      {{7, 8}, 2, 7.5f},          {{9}, 1, 9.0f},                   {{1, 2, 3}, 0, 0.0f},
      {{2, 9, 1, 8}, 3, 2.0f},    {{6, 1, 6, 1, 6, 1}, 6, 3.5f},    {{-1, -3, -2, -4}, 4, -2.5f},
      {{1, 1, 2, 2, 2, 3, 3}, 7, 2.0f},
  };
  for (const Case& c : cases) {
    std::vector<float> x = c.x;
    float xmed = -99.0f;
    mg::am_median(x, c.n, xmed);
    EXPECT_EQ(xmed, c.median) << "n = " << c.n;
    std::vector<float> sorted = x, original = c.x;
    std::sort(sorted.begin(), sorted.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(sorted, original);  // a permutation of the input
  }
}

TEST(Median, AgreesWithSortingOnRandomSets) {
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 3 + trial % 40;
    const int spread = trial % 3 == 0 ? 4 : 1000;  // many ties or few
    std::vector<float> x(n);
    for (float& v : x) v = static_cast<float>(static_cast<int>(rng() % spread) - spread / 2);
    std::vector<float> s = x;
    std::sort(s.begin(), s.end());
    // For n = 5 the middle is s[2]; for n = 4 it is the mean of s[1] and s[2]. The values are
    // small integers, so halving is exact and the results can be compared for equality.
    const float expected = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) * 0.5f;
    float xmed = 0.0f;
    mg::am_median(x, n, xmed);
    ASSERT_EQ(xmed, expected) << "trial " << trial;
  }
}

TEST(Median, CountBeyondTheVectorIsCut) {
  std::vector<float> x{3.0f, 1.0f, 2.0f};
  float xmed = 0.0f;
  mg::am_median(x, 10, xmed);
  EXPECT_EQ(xmed, 2.0f);
}

TEST(BrentRoot, RootsOfKnownFunctionsAndAnIntervalWithoutOne) {
  bool bracketed = false;
  EXPECT_NEAR(mg::brent_root([](float x) { return std::cos(x) - x; }, 0.0f, 1.0f, 1e-6f, &bracketed), 0.7390851f, 2e-6f);
  EXPECT_TRUE(bracketed);
  // The Thompson-Cox-Hastings mixing of a width ratio q: eta(q) = 0.5 at q = 0.3943.
  const auto eta = [](float q) { return 0.5f - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q); };
  const float q = mg::brent_root(eta, 0.0f, 1.0f, 1e-6f);
  EXPECT_NEAR(eta(q), 0.0f, 1e-5f);
  // x * x + 1 never falls below 1, so there is no sign change to find. The flag is still true from
  // the first call, so the false below must come from this one.
  mg::brent_root([](float x) { return x * x + 1.0f; }, -1.0f, 1.0f, 1e-6f, &bracketed);
  EXPECT_FALSE(bracketed);
}
