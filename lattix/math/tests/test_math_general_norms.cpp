#include "latx_math_general.h"
#include "math_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace mg = latx_math_general;
using latx::barray2;
using latx::bounds;

namespace {

using math_test::matrix;

}  // namespace

TEST(EuclideanNorm, ScalesAgainstOverflowAndUnderflow) {
  EXPECT_EQ(mg::euclidean_norm(2, std::array{3.0f, 4.0f}), 5.0f);
  EXPECT_FLOAT_EQ(mg::euclidean_norm(2, std::array{1.0e20f, 1.0e20f}), 1.41421356e20f);
  EXPECT_FLOAT_EQ(mg::euclidean_norm(2, std::array{1.0e-20f, 1.0e-20f}), 1.41421356e-20f);
  EXPECT_EQ(mg::euclidean_norm(2, std::array{0.0f, 0.0f}), 0.0f);
  EXPECT_EQ(mg::euclidean_norm(0, std::array{3.0f, 4.0f}), 0.0f);
  EXPECT_EQ(mg::euclidean_norm(-1, std::array{3.0f, 4.0f}), 0.0f);
}

TEST(EuclideanNorm, MixedMagnitudesAndLeadingElements) {
  // Large, intermediate and small components together: the small ones vanish
  // beside the others, which combine as sqrt(sum of squares).
  // With n = 3 the large limit is 1.304e19/3, so 3e18 is intermediate.
  const std::array x{1.0e19f, 3.0e18f, 1.0e-25f};
  EXPECT_FLOAT_EQ(mg::euclidean_norm(3, x), std::sqrt(1.09f) * 1.0e19f);
  const std::array small{3.0e-21f, 4.0e-21f, 0.0f};
  EXPECT_FLOAT_EQ(mg::euclidean_norm(3, small), 5.0e-21f);
  // Intermediate and small: the small component is negligible.
  EXPECT_FLOAT_EQ(mg::euclidean_norm(2, std::array{1.0e-21f, 2.0f}), 2.0f);
  // Only the first n elements count; an n beyond the vector is cut to it.
  EXPECT_EQ(mg::euclidean_norm(2, std::vector{3.0f, 4.0f, 100.0f}), 5.0f);
  EXPECT_EQ(mg::euclidean_norm(5, std::vector{3.0f, 4.0f}), 5.0f);
}

TEST(MetricProducts, LengthsAndScalarProducts) {
  const barray2<float> id = matrix(3, 3, {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f});
  EXPECT_EQ(mg::norm_r(std::array{1.0f, 0.0f, 0.0f}, id), 1.0f);
  const barray2<float> g = matrix(3, 3, {2.f, 1.f, 0.f, 1.f, 2.f, 0.f, 0.f, 0.f, 1.f});
  EXPECT_EQ(mg::scalar_i(std::array{1, 0, 0}, std::array{0, 1, 0}, g), 1.0f);
  EXPECT_EQ(mg::scalar(std::array{1.0f, 2.0f, 3.0f}, std::array{1.0f, 0.0f, 1.0f}, g), 2.0f + 1.0f * 2.0f + 3.0f);
  // Length in g of (1, 1, 0): x.g x = 2 + 1 + 1 + 2 = 6.
  EXPECT_FLOAT_EQ(mg::norm(std::array{1, 1, 0}, g), std::sqrt(6.0f));
  // A metric with lower bounds 0 is read from its first element.
  barray2<float> g0(bounds{0, 2}, bounds{0, 2});
  for (int i = 0; i <= 2; ++i) g0(i, i) = 4.0f;
  EXPECT_EQ(mg::norm_r(std::array{0.0f, 1.0f, 0.0f}, g0), 2.0f);
}

TEST(MetricProducts, SizesThatDoNotFitGiveTiny) {
  const barray2<float> g2 = matrix(2, 2, {1.f, 0.f, 0.f, 1.f});
  EXPECT_EQ(mg::norm_r(std::array{1.0f, 0.0f, 0.0f}, g2), mg::TINY);
  EXPECT_EQ(mg::scalar_r(std::array{1.0f, 0.0f}, std::array{1.0f, 0.0f, 0.0f}, g2), mg::TINY);
  // Four elements for a vector of two, but not 2 x 2: rejected, never read past x.
  const barray2<float> g14 = matrix(1, 4, {1.f, 1.f, 1.f, 1.f});
  EXPECT_EQ(mg::norm_i(std::array{1, 1}, g14), mg::TINY);
  EXPECT_EQ(mg::scalar_i(std::array{1, 1}, std::array{1, 1}, g14), mg::TINY);
}

// Every coordinate comes into [0, 1), those beyond -10 too (x + 10 left them
// negative: an atom written at x = -100.09 was exported a cell apart from
// its images); from -10 on the values are those of x + 10 less its whole part.
TEST(ModuloLat, FractionalPartsOfShiftedCoordinates) {
  const std::array u{0.25f, -0.25f, 1.5f, 3.0f, -10.5f, 0.0f, -100.09249f, -999.75f};
  const std::array expected{0.25f, 0.75f, 0.5f, 0.0f, 0.5f, 0.0f, 0.90751f, 0.25f};
  const latx::barray1<float> v = mg::modulo_lat(u);
  ASSERT_EQ(v.size(), u.size());
  for (int i = 1; i <= static_cast<int>(u.size()); ++i) EXPECT_NEAR(v(i), expected[i - 1], 2e-5f) << i;
  EXPECT_TRUE(mg::modulo_lat(std::span<const float>{}).empty());
  for (float x = -10.0f; x < 10.0f; x += 0.0137f) {
    const float y = x + 10.0f;
    EXPECT_EQ(mg::modulo_lat(x), y - std::trunc(y)) << x;
  }
}

// A loop of x += 1 never moves a float of 1e11: the reduction takes no steps,
// and x = r + cells with r in [0, 1) for every finite x.
TEST(ReduceToUnitInterval, WholeCellsTakenOffWithoutSteps) {
  const struct {
    float x, r, cells;
  } cases[] = {{0.25f, 0.25f, 0.0f},  {-0.25f, 0.75f, -1.0f}, {1.0f, 0.0f, 1.0f},     {-1.0f, 0.0f, -1.0f},
               {3.5f, 0.5f, 3.0f},    {0.0f, 0.0f, 0.0f},     {-1e-9f, 0.0f, 0.0f},  {1e11f, 0.0f, 1e11f},
               {-1e11f, 0.0f, -1e11f}, {-3e38f, 0.0f, -3e38f}, {16777217.0f, 0.0f, 16777216.0f}};
  for (const auto& c : cases) {
    float cells = -7.0f;
    const float r = mg::reduce_to_unit_interval(c.x, &cells);
    EXPECT_EQ(r, c.r) << c.x;
    EXPECT_EQ(cells, c.cells) << c.x;
    EXPECT_TRUE(r >= 0.0f && r < 1.0f) << c.x;
  }
  EXPECT_NEAR(mg::reduce_to_unit_interval(-2.7), 0.3, 1e-15);
  EXPECT_EQ(mg::reduce_to_unit_interval(std::nextafter(1.0, 0.0) - 1.0), std::nextafter(1.0, 0.0));
}

TEST(TriangularParts, BlocksSmallerAndLargerThanTheOrder) {
  const barray2<int> a2 = matrix(2, 2, {1, 2, 3, 4});
  const barray2<int> lower = mg::lower_triangular_i(a2, 3);
  EXPECT_EQ(lower, matrix(3, 3, {1, 0, 0, 3, 4, 0, 0, 0, 0}));
  const barray2<float> a4 =
      matrix(4, 4, {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f, 13.f, 14.f, 15.f, 16.f});
  EXPECT_EQ(mg::upper_triangular_r(a4, 2), matrix(2, 2, {1.f, 2.f, 0.f, 6.f}));
  EXPECT_EQ(mg::lower_triangular(a4, 2), matrix(2, 2, {1.f, 0.f, 5.f, 6.f}));
  // A rectangular matrix smaller than n: the smaller extent bounds the block.
  const barray2<int> a23 = matrix(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(mg::upper_triangular(a23, 3), matrix(3, 3, {1, 2, 0, 0, 5, 0, 0, 0, 0}));
  // Triangles add up to the matrix plus its diagonal.
  const barray2<float> l = mg::lower_triangular_r(a4, 4), u = mg::upper_triangular_r(a4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(l(i, j) + u(i, j), a4(i, j) * (i == j ? 2.f : 1.f));
}

TEST(Trace, SumsTheDiagonalOfTheSquarePart) {
  EXPECT_EQ(mg::trace_r(matrix(2, 3, {1.f, 2.f, 3.f, 4.f, 5.f, 6.f})), 6.0f);
  EXPECT_EQ(mg::trace_i(matrix(3, 2, {1, 2, 3, 4, 5, 6})), 5);
  EXPECT_EQ(mg::trace(barray2<float>()), 0.0f);
  EXPECT_EQ(mg::trace(barray2<int>(0, 3)), 0);
  using C = std::complex<float>;
  const barray2<C> c = matrix(2, 2, {C(1, 2), C(9, 9), C(9, 9), C(3, -5)});
  EXPECT_EQ(mg::trace_c(c), C(4, -3));
}
