// Three-dimensional power-of-two transform.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "latx_fft.h"
#include "latx_fft_internal.h"
#include "math_test_support.h"

using latx_fft::cmpl_sp;
using latx_fft::Fft_3D;

namespace {

using grid = latx::barray3<cmpl_sp>;
using cmpl_dp = std::complex<double>;

// The fixed seed makes a run repeatable, so a failing shape can be reproduced. Both parts of each
// element lie in [-1, 1).
grid random_grid(int n1, int n2, int n3, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  grid a(n1, n2, n3);
  // A braced list is evaluated left to right, so the real part takes the first draw and the
  // imaginary part the second.
  for (cmpl_sp& z : a) z = {u(gen), u(gen)};
  return a;
}

// Direct DFT in double precision, one dimension after the other, kernel
// exp(sign 2 pi i h x / N) along each dimension.
std::vector<cmpl_dp> naive_3d(const grid& a, int sign) {
  const std::array<int, 3> shape{a.extent(1), a.extent(2), a.extent(3)};
  std::vector<cmpl_dp> v(a.begin(), a.end());
  // The kernel separates by dimension, so each pass transforms the result of the one before. The
  // sum stays unscaled and in storage order, which lets callers compare it with data() element by
  // element.
  for (int d = 1; d <= 3; ++d) v = math_test::direct_along(v, shape, d, sign);
  return v;
}

double max_abs(const grid& a) {
  double m = 0.0;
  for (const cmpl_sp& z : a) m = std::max(m, static_cast<double>(std::abs(z)));
  return m;
}

}  // namespace

TEST(Fft3D, ExtentsArePowersOfTwoFromEight) {
  struct shape_case {
    int n1, n2, n3, status;
  };
  // The refused shapes break the rule in each dimension in turn: 4 and 1 are too short, 6 and 12
  // are no powers of two.
  for (const auto [n1, n2, n3, expected] :
       {shape_case{8, 8, 8, 0}, shape_case{16, 8, 64, 0}, shape_case{4, 8, 8, 1},
        shape_case{8, 6, 8, 1}, shape_case{8, 8, 12, 1}, shape_case{8, 8, 1, 1}}) {
    grid a = random_grid(n1, n2, n3, 7);
    const grid before = a;
    // No case expects -5, so a call that never sets status fails the check.
    int status = -5;
    // Direction 0 only reports whether the extents are accepted; the grid must come back
    // unchanged.
    Fft_3D(a, 0, status);
    EXPECT_EQ(status, expected) << n1 << "x" << n2 << "x" << n3;
    EXPECT_EQ(a, before);
    // With refused extents a real direction must leave the values alone too.
    if (expected == 1) {
      Fft_3D(a, 1, status);
      EXPECT_EQ(status, 1);
      EXPECT_EQ(a, before);
    }
  }
}

// The inverse carries the factor 1/N: the 8 x 16 x 8 = 1024 ones add up to 1024 at the origin,
// which scales to 1, and cancel elsewhere. The unscaled direct transform then spreads that single
// 1 back over the grid.
TEST(Fft3D, ConstantAndOriginAreATransformPair) {
  grid a(8, 16, 8);
  a.fill({1.0f, 0.0f});
  int status = -1;
  Fft_3D(a, -1, status);
  ASSERT_EQ(status, 0);
  for (int i3 = 1; i3 <= 8; ++i3)
    for (int i2 = 1; i2 <= 16; ++i2)
      for (int i1 = 1; i1 <= 8; ++i1) {
        const float expected = (i1 == 1 && i2 == 1 && i3 == 1) ? 1.0f : 0.0f;
        EXPECT_NEAR(a(i1, i2, i3).real(), expected, 1e-6);
        EXPECT_NEAR(a(i1, i2, i3).imag(), 0.0, 1e-6);
      }
  Fft_3D(a, 1, status);
  for (const cmpl_sp& z : a) {
    EXPECT_NEAR(z.real(), 1.0, 1e-6);
    EXPECT_NEAR(z.imag(), 0.0, 1e-6);
  }
}

TEST(Fft3D, ShiftedPointGivesPositivePhaseRamp) {
  grid a(16, 8, 8);
  // The other elements are zero from construction. Index 2 is offset 1, so the result is exp(2 pi
  // i h / 16), for example i at h = 4, and does not vary along the other two dimensions.
  a(2, 1, 1) = {1.0f, 0.0f};
  int status = -1;
  Fft_3D(a, 1, status);
  for (int i3 = 1; i3 <= 8; ++i3)
    for (int i2 = 1; i2 <= 8; ++i2)
      for (int h = 0; h < 16; ++h) {
        const cmpl_dp expected = std::polar(1.0, 2.0 * std::numbers::pi * h / 16.0);
        EXPECT_NEAR(a(h + 1, i2, i3).real(), expected.real(), 2e-6);
        EXPECT_NEAR(a(h + 1, i2, i3).imag(), expected.imag(), 2e-6);
      }
}

// Odd and even exponents mixed, and dimensions longer than the table (2^c).
TEST(Fft3D, MatchesDirectSumBothDirections) {
  struct shape_case {
    int n1, n2, n3;
  };
  for (const auto [n1, n2, n3] : {shape_case{8, 8, 8}, shape_case{16, 8, 32}, shape_case{32, 16, 8},
                                  shape_case{128, 8, 16}}) {
    const grid input = random_grid(n1, n2, n3, 11);
    const double npoints = static_cast<double>(input.size());
    for (const int direction : {1, -1}) {
      grid a = input;
      int status = -1;
      Fft_3D(a, direction, status);
      ASSERT_EQ(status, 0);
      const auto expected = naive_3d(input, direction);
      const double scale = direction > 0 ? 1.0 : 1.0 / npoints;
      // Sums of N random terms grow like sqrt(N), and rounding builds up with the number of
      // stages, log2(N). For 8 x 8 x 8 this gives 2e-6 * 22.6 * 9, about 4.1e-4, divided by 512
      // for the inverse.
      const double tol = 2e-6 * std::sqrt(npoints) * std::log2(npoints) * scale;
      double worst = 0.0;
      for (std::size_t i = 0; i < expected.size(); ++i)
        worst = std::max(worst, std::abs(cmpl_dp(a.data()[i]) - scale * expected[i]));
      EXPECT_LT(worst, tol) << n1 << "x" << n2 << "x" << n3 << " direction " << direction;
    }
  }
}

// No rescaling is needed here, because the inverse already divides by the number of points.
TEST(Fft3D, DirectThenInverseRestoresInput) {
  const grid input = random_grid(64, 8, 32, 3);
  grid a = input;
  int status = -1;
  Fft_3D(a, 1, status);
  Fft_3D(a, -1, status);
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    worst = std::max(worst, static_cast<double>(std::abs(a.data()[i] - input.data()[i])));
  EXPECT_LT(worst, 1e-5 * max_abs(input));
}

// Any positive direction is the direct transform, any negative one the inverse.
TEST(Fft3D, DirectionCountsByItsSign) {
  const grid input = random_grid(8, 16, 8, 5);
  for (const int direction : {1, -1}) {
    grid unit = input;
    grid large = input;
    int status = -1;
    Fft_3D(unit, direction, status);
    Fft_3D(large, 3 * direction, status);
    EXPECT_EQ(status, 0);
    // Equality is exact: the size of the direction must not enter the arithmetic.
    EXPECT_EQ(unit, large);
  }
}

// A grid of 64^3 takes every fast way of the engine (the first dimension
// across the lanes, the second from the split slab, the third block by
// block, lines of 64 unrolled), with both kernels: a few points of each
// direction against direct sums.
TEST(Fft3D, LargeGridMatchesDirectSumsAtSamplePoints) {
  constexpr int n = 64;
  const grid input = random_grid(n, n, n, 21);
  std::array<cmpl_dp, n> root{};
  // A table of the 64 roots spares a polar call for each of the 262144 terms of every sample
  // point.
  for (int q = 0; q < n; ++q) root[q] = std::polar(1.0, 2.0 * std::numbers::pi * q / n);
  const std::array<std::array<int, 3>, 4> points = {{{0, 0, 0}, {1, 0, 0}, {5, 63, 17}, {32, 31, 1}}};
  for (const bool wide : {true, false}) {
    latx_fft::internal::allow_wide_kernel = wide;
    for (const int direction : {1, -1}) {
      grid a = input;
      int status = -1;
      Fft_3D(a, direction, status);
      ASSERT_EQ(status, 0);
      const double scale = direction > 0 ? 1.0 : 1.0 / static_cast<double>(input.size());
      const double largest = max_abs(a);
      for (const auto& [h, k, l] : points) {
        cmpl_dp sum{};
        for (int z = 0; z < n; ++z)
          for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
              // The remainder takes the sign of the direction, so q may be negative and n is added
              // before the lookup. With h = 1, x = 3, y = z = 0 and direction -1, q is -3 and the
              // entry is root[61], which equals exp(-2 pi i 3 / 64).
              const int q = (direction * (h * x + k * y + l * z)) % n;
              sum += cmpl_dp(input(x + 1, y + 1, z + 1)) * root[(q + n) % n];
            }
        // The bound is relative to the largest output value, since a sample point may itself be
        // close to zero.
        EXPECT_LT(std::abs(cmpl_dp(a(h + 1, k + 1, l + 1)) - scale * sum), 1e-6 * largest)
            << h << " " << k << " " << l << (wide ? " wide" : " baseline") << " direction " << direction;
      }
    }
  }
  // The switch outlives this test, so it is set back for those that run later in the same program.
  latx_fft::internal::allow_wide_kernel = true;
}
