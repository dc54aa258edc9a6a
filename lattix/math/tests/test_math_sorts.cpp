// Sorts, splines, smoothing and exchanges of the general mathematics module.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "latx_math_general.h"

namespace mg = latx_math_general;

TEST(CountingSort, StableByKeyAndOnlyFirstNItems) {
  const std::vector<int> id{30, 10, 20, 10};
  std::vector<int> q(4, 0);
  // The third argument lists the items in their incoming order and the keys are looked up by
  // 1-based item number. Items 2 and 4 share key 10 and come first, then item 3 with 20 and item 1
  // with 30.
  mg::in_sort(id, 4, std::vector<int>{1, 2, 3, 4}, q);
  EXPECT_EQ(q, (std::vector<int>{2, 4, 3, 1}));
  // With the incoming order reversed, item 4 precedes item 2: ties follow the list, not the item
  // number.
  mg::in_sort(id, 4, std::vector<int>{4, 3, 2, 1}, q);
  EXPECT_EQ(q, (std::vector<int>{4, 2, 3, 1}));

  // Negative keys; only q(1..n) written.
  const std::vector<int> neg{-5, 3, -7, 0};
  std::vector<int> q2(4, 99);
  // Only the first three items take part. Their keys -5, 3, -7 give the order 3, 1, 2, and the 99
  // in the fourth place must survive.
  mg::in_sort(neg, 3, std::vector<int>{1, 2, 3, 4}, q2);
  EXPECT_EQ(q2, (std::vector<int>{3, 1, 2, 99}));
}

TEST(CountingSort, KeysAtBothEndsOfTheIntegerRange) {
  // The span INT_MIN..INT_MAX does not fit an int; the order is the same as
  // for small keys, and equal keys keep their order.
  const int lo = std::numeric_limits<int>::min();
  const int hi = std::numeric_limits<int>::max();
  const std::vector<int> id{hi, lo, 0, lo, hi};
  std::vector<int> q(5, 0);
  // The difference hi - lo would overflow an int, so the routine must not size a table or compute
  // an offset from it in that type.
  mg::in_sort(id, 5, std::vector<int>{1, 2, 3, 4, 5}, q);
  EXPECT_EQ(q, (std::vector<int>{2, 4, 3, 1, 5}));
  mg::in_sort(id, 5, std::vector<int>{5, 4, 3, 2, 1}, q);
  EXPECT_EQ(q, (std::vector<int>{4, 2, 3, 5, 1}));

  // Sparse keys over a wide range sort as the counting table does.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> wide(-1000000000, 1000000000);
  std::vector<int> keys(200), items(200), sorted(200);
  // Division by 10^8 leaves keys from -10 to 10, at most 21 different ones for 200 items, so
  // stability is exercised many times.
  for (int& k : keys) k = wide(rng) / 100000000;  // few distinct keys, many ties
  // One key at the lower limit stretches the span while the rest stay close together.
  keys[0] = lo;
  std::iota(items.begin(), items.end(), 1);
  std::shuffle(items.begin(), items.end(), rng);
  mg::in_sort(keys, 200, items, sorted);
  std::vector<int> expected = items;
  // std::stable_sort on the same shuffled list serves as the reference; item numbers are 1-based,
  // hence keys[a - 1].
  std::stable_sort(expected.begin(), expected.end(),
                   [&](int a, int b) { return keys[a - 1] < keys[b - 1]; });
  EXPECT_EQ(sorted, expected);
}

TEST(StringPartition, SplitPointsOfTheWorkedCases) {
  struct Case {
    std::vector<std::string> in, out;
    int marker;
  };
  // The marker is a 1-based position and may lie one past the end, as 2 for the single string, so
  // a caller must not use it as an index unchecked. Equal strings also have to yield a split that
  // makes progress.
  const std::vector<Case> cases{
      {{"b", "a", "c"}, {"a", "b", "c"}, 2},
      {{"a", "a", "a"}, {"a", "a", "a"}, 3},
      {{"z"}, {"z"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arr = c.in;
    int marker = 0;
    mg::partition(arr, marker);
    EXPECT_EQ(arr, c.out);
    EXPECT_EQ(marker, c.marker);
  }
}

TEST(StringSort, AscendingOrderIncludingLongOrderedInput) {
  std::vector<std::string> two{"b", "a"};
  mg::sort_strings(two);
  EXPECT_EQ(two, (std::vector<std::string>{"a", "b"}));

  std::vector<std::string> many;
  // Adding 100000 gives all numbers six digits, so the order of the strings is the order of the
  // numbers.
  for (int i = 0; i < 3000; ++i) many.push_back("L" + std::to_string(100000 + i));
  std::vector<std::string> expected = many;
  mg::sort_strings(many);  // ordered input: the deepest partition chain
  EXPECT_EQ(many, expected);
  // The shuffled run has to reach the same result as the ordered one; the fixed seed starts the
  // generator from the same state in each run.
  std::mt19937 gen(7);
  std::shuffle(many.begin(), many.end(), gen);
  mg::sort_strings(many);
  EXPECT_EQ(many, expected);
}

TEST(IndexSort, PermutationsOfTheWorkedCases) {
  struct Case {
    std::vector<int> arr, indx;
  };
  // indx(k) is the position of the k-th smallest element and arr itself is not rearranged. Equal
  // elements need not keep their order: eight alternating values give 6, 4, 8, 2 for the ones.
  // These permutations are exact, so a stable sort put in place of this one would fail.
  const std::vector<Case> cases{
      {{2, 1, 2, 1, 2, 1, 2}, {2, 4, 6, 1, 3, 5, 7}},
      {{2, 1, 2, 1, 2, 1, 2, 1}, {6, 4, 8, 2, 5, 3, 7, 1}},
      {{5, 4, 3, 2, 1, 0, 9, 8, 7, 6}, {6, 5, 4, 3, 2, 1, 10, 9, 8, 7}},
      {{42}, {1}},
  };
  for (const Case& c : cases) {
    std::vector<int> indx(c.arr.size(), 0);
    mg::sort_i(c.arr, static_cast<int>(c.arr.size()), indx);
    EXPECT_EQ(indx, c.indx);
    std::vector<float> real(c.arr.begin(), c.arr.end());
    // The same index array is passed again and must be overwritten; integer and real input have to
    // give the same permutation.
    mg::sort_r(real, static_cast<int>(real.size()), indx);
    EXPECT_EQ(indx, c.indx);
  }
}

TEST(IndexSort, LargeRandomInputIsOrderedAndClearsTheErrorState) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
  std::vector<float> arr(5000);
  for (float& v : arr) v = dist(gen);
  // Raises the flag beforehand, so the check after the sort proves that the routine clears it.
  mg::set_err_mathgen("left by an earlier call");
  std::vector<int> indx(arr.size());
  mg::sort_r(arr, static_cast<int>(arr.size()), indx);
  EXPECT_FALSE(mg::err_mathgen);
  // Sorting a copy of the indices and comparing it with 1..5000 shows that none is lost or
  // repeated; the loop after it shows that they put the values in order.
  std::vector<int> sorted = indx;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> identity(arr.size());
  std::iota(identity.begin(), identity.end(), 1);
  EXPECT_EQ(sorted, identity);
  for (std::size_t k = 1; k < indx.size(); ++k) EXPECT_LE(arr[indx[k - 1] - 1], arr[indx[k] - 1]);

  // With 300 equal values there is no expected order, so only the index set is looked at, by its
  // two ends after sorting.
  std::vector<float> equal(300, 1.5f);
  std::vector<int> indx2(equal.size());
  mg::sort_r(equal, 300, indx2);
  std::sort(indx2.begin(), indx2.end());
  EXPECT_EQ(indx2.front(), 1);
  EXPECT_EQ(indx2.back(), 300);
  EXPECT_FALSE(mg::err_mathgen);
}

TEST(IndexSort, NothingWrittenForEmptyRequest) {
  std::vector<int> indx{7, 7};
  // A count of 0 is valid: the index array keeps its 7s and no error is raised.
  mg::sort_i(std::vector<int>{3, 1}, 0, indx);
  EXPECT_EQ(indx, (std::vector<int>{7, 7}));
  EXPECT_FALSE(mg::err_mathgen);
}

TEST(Splines, StraightLineHasZeroCurvatureAndItsSlope) {
  // The spacing is uneven on purpose, so a formula that assumed equal steps would not pass.
  const std::vector<float> x{0.0f, 1.0f, 2.5f, 4.0f, 6.0f};
  std::vector<float> y;
  for (float v : x) y.push_back(3.0f * v - 1.0f);
  // The curvature arrays start at 9, so the zeros expected below must have been written.
  std::vector<float> d2(5, 9.0f), d2b(5, 9.0f), d1(5);
  // A slope above 1.0e30 asks for a free end, where the second derivative is 0; second_derivative
  // takes no slopes and must agree on a straight line.
  mg::spline(x, y, 5, 2.0e30f, 2.0e30f, d2);
  mg::second_derivative(x, y, 5, d2b);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(d2[i], 0.0f, 1e-5f);
    EXPECT_NEAR(d2b[i], 0.0f, 1e-5f);
  }
  float yv = 0.0f;
  mg::splint(x, y, d2, 5, 3.0f, yv);
  EXPECT_NEAR(yv, 8.0f, 1e-5f);
  // The table ends at x = 6; the last interval is continued, giving 3 * 8 - 1 = 23.
  mg::splint(x, y, d2, 5, 8.0f, yv);  // beyond the table: extrapolated
  EXPECT_NEAR(yv, 23.0f, 1e-4f);
  mg::first_derivative(x, y, 5, d2, d1);
  for (float s : d1) EXPECT_NEAR(s, 3.0f, 1e-4f);
}

TEST(Splines, ClampedEndsReproduceACubicAndNodesAreExact) {
  // A clamped spline reproduces any cubic exactly.
  auto f = [](float t) { return t * t * t - 2.0f * t; };
  auto fp = [](float t) { return 3.0f * t * t - 2.0f; };
  std::vector<float> x, y;
  for (int i = 0; i <= 10; ++i) {
    x.push_back(0.3f * static_cast<float>(i));
    y.push_back(f(x.back()));
  }
  std::vector<float> d2(x.size());
  // The true end slopes are needed: fp(0) = -2 and fp(3) = 25. The second derivative 6t is 18 at
  // the right end, so a free end there would bend the curve away from the cubic.
  mg::spline(x, y, 11, fp(x.front()), fp(x.back()), d2);
  for (float t : {0.05f, 0.77f, 1.5f, 2.93f}) {
    float yv = 0.0f;
    mg::splint(x, y, d2, 11, t, yv);
    EXPECT_NEAR(yv, f(t), 2e-4f) << t;
  }
  float yv = 0.0f;
  // At a node the interpolation must return the tabulated value, whichever neighbouring interval
  // the search picks.
  mg::splint(x, y, d2, 11, x[4], yv);
  EXPECT_FLOAT_EQ(yv, y[4]);
  // A slope of exactly 1.0e30 is a slope, not a free end.
  std::vector<float> free_end(11), clamped(11);
  mg::spline(x, y, 11, 2.0e30f, 0.0f, free_end);
  mg::spline(x, y, 11, 1.0e30f, 0.0f, clamped);
  // The threshold is strict: 2.0e30 forces a zero second derivative at the end, while 1.0e30 is
  // taken as a slope and gives a nonzero one.
  EXPECT_EQ(free_end[0], 0.0f);
  EXPECT_NE(clamped[0], 0.0f);
  // Two points have no interior node to solve for, so both second derivatives are set to 0 over
  // the 5s.
  std::vector<float> two(2, 5.0f);
  mg::second_derivative(std::vector<float>{0, 1}, std::vector<float>{1, 4}, 2, two);
  EXPECT_EQ(two, (std::vector<float>{0.0f, 0.0f}));
}

TEST(Smoothing, WorkedCasesAndInvariants) {
  std::vector<float> spike{0, 0, 0, 1, 0, 0, 0};
  mg::smoothingvec(spike, 7, 1);
  // A point does not contribute to its own smoothed value here: the spike drops to 0 in its place
  // and passes 10/31 to each direct neighbour. The outer points have formulas with other
  // denominators, 16 and 26.
  const std::vector<float> expected{1.0f / 16, 5.0f / 26, 10.0f / 31, 0.0f, 10.0f / 31, 5.0f / 26, 1.0f / 16};
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(spike[i], expected[i]);

  std::vector<float> ramp{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<float> out(8);
  // With an output pointer the result goes there; without it, as in the call above, the input is
  // overwritten.
  mg::smoothingvec(ramp, 8, 1, out.data());
  EXPECT_FLOAT_EQ(out[0], 2.4375f);
  EXPECT_FLOAT_EQ(out[1], 2.5f);
  EXPECT_FLOAT_EQ(out[2], 96.0f / 31);
  EXPECT_FLOAT_EQ(out[3], 4.0f);
  EXPECT_FLOAT_EQ(out[4], 5.0f);
  EXPECT_FLOAT_EQ(ramp[0], 1.0f);  // input untouched when the output is given

  std::vector<float> flat(9, 2.5f);
  mg::smoothingvec(flat, 9, 5);
  // A constant curve has to stay constant at the ends as well as inside, which holds when the
  // weights of each formula add up to 1.
  for (float v : flat) EXPECT_FLOAT_EQ(v, 2.5f);

  std::vector<float> tiny{1, 2, 3};  // too short for the end formulas: unchanged
  mg::smoothingvec(tiny, 3, 2);
  EXPECT_EQ(tiny, (std::vector<float>{1, 2, 3}));
}

TEST(Exchanges, ScalarsArraysAndMasks) {
  int i = 1, j = 2;
  mg::swap(i, j);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 1);
  // Exchanging a variable with itself must keep its value, which rules out an exchange by adding
  // and subtracting.
  mg::swap(i, i);
  EXPECT_EQ(i, 2);

  std::vector<float> a{1, 2, 3}, b{4, 5, 6};
  mg::swap(std::span<float>(a), std::span<float>(b));
  EXPECT_EQ(a, (std::vector<float>{4, 5, 6}));

  latx::barray2<int> m(2, 2), n(2, 2);
  m.fill(1);
  n.fill(2);
  mg::swap(m, n);
  EXPECT_EQ(m(2, 1), 2);
  EXPECT_EQ(n(1, 2), 1);

  std::vector<float> c{1, 2, 3}, d{7, 8, 9};
  const bool mask[] = {true, false, true};
  // Positions 1 and 3 are exchanged where the mask is true; the second elements, 2 and 8, stay in
  // their own arrays.
  mg::masked_swap(std::span<float>(c), std::span<float>(d), std::span<const bool>(mask));
  EXPECT_EQ(c, (std::vector<float>{7, 2, 9}));
  EXPECT_EQ(d, (std::vector<float>{1, 8, 3}));
  float x = 1, y = 2;
  mg::masked_swap(x, y, false);
  EXPECT_EQ(x, 1.0f);
}

TEST(PointsOnSegment, DegenerateRequestsLeaveZerosAndSegmentsAreSampled) {
  latx::barray2<float> xp(2, 7);
  auto check = [&](std::vector<float> a, std::vector<float> b, int n, std::vector<std::array<float, 2>> expected) {
    // The 9s show that columns beyond the points asked for are zeroed, not left as they were.
    xp.fill(9.0f);
    mg::points_in_line2d(a, b, n, xp);
    for (int k = 1; k <= 7; ++k) {
      const std::array<float, 2> want = k <= static_cast<int>(expected.size()) ? expected[k - 1] : std::array<float, 2>{0, 0};
      EXPECT_NEAR(xp(1, k), want[0], 1e-5f) << k;
      EXPECT_NEAR(xp(2, k), want[1], 1e-5f) << k;
    }
  };
  check({0, 0}, {1, 2}, 1, {});
  // A segment this short gives no points at all, not five coinciding ones, and a request for a
  // single point in the line above is treated the same way.
  check({0, 0}, {0.00005f, 0.00005f}, 5, {});
  check({0, 0}, {1, 2}, 2, {{0, 0}, {1, 2}});
  check({0, 1}, {4, 1}, 5, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}});
  check({4, 1}, {0, 1}, 5, {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}});
  // A vertical segment has no finite slope, so it exercises the case where y cannot be computed
  // from x.
  check({2, 0}, {2, -3}, 4, {{2, 0}, {2, -1}, {2, -2}, {2, -3}});
  // The count includes both ends: six points split the length 5 into five steps of (3/5, 4/5) =
  // (0.6, 0.8). The reversed call must walk from its own first point.
  check({0, 0}, {3, 4}, 6, {{0, 0}, {0.6f, 0.8f}, {1.2f, 1.6f}, {1.8f, 2.4f}, {2.4f, 3.2f}, {3, 4}});
  check({3, 4}, {0, 0}, 6, {{3, 4}, {2.4f, 3.2f}, {1.8f, 2.4f}, {1.2f, 1.6f}, {0.6f, 0.8f}, {0, 0}});
}
