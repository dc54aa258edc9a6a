// Scaled transforms of arrays of rank 1 to 7 over the mixed-radix core.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <optional>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "latx_fft.h"
#include "latx_fft_internal.h"
#include "math_test_support.h"

using latx_fft::cmpl_sp;
using latx_fft::fft_array;

namespace {

using cmpl_dp = std::complex<double>;

template <int R>
fft_array<R> random_array(std::array<int, R> shape, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  fft_array<R> a{shape, {}};
  std::size_t n = 1;
  for (const int e : shape) n *= static_cast<std::size_t>(e);
  a.values.resize(n);
  for (cmpl_sp& z : a.values) z = {u(gen), u(gen)};
  return a;
}

// The scaled transform along the listed dimensions, by direct sums.
template <int R>
std::vector<cmpl_dp> direct_transform(const fft_array<R>& a, const std::vector<int>& dims,
                                      bool inv) {
  std::vector<cmpl_dp> v(a.values.begin(), a.values.end());
  double n = 1.0;
  for (const int d : dims) {
    v = math_test::direct_along(v, a.shape, d, inv ? 1 : -1);
    n *= a.shape[d - 1];
  }
  for (cmpl_dp& z : v) z /= std::sqrt(n);
  return v;
}

double max_deviation(const std::vector<cmpl_sp>& got, const std::vector<cmpl_dp>& expected) {
  double worst = 0.0;
  for (std::size_t i = 0; i < got.size(); ++i)
    worst = std::max(worst, std::abs(cmpl_dp(got[i]) - expected[i]));
  return worst;
}

double energy(const std::vector<cmpl_sp>& v) {
  double e = 0.0;
  for (const cmpl_sp& z : v) e += std::norm(cmpl_dp(z));
  return e;
}

}  // namespace

TEST(FftArray, ConstantOfLengthFour) {
  const fft_array<1> a{{4}, {1.0f, 1.0f, 1.0f, 1.0f}};
  const auto y = latx_fft::Fft_Array1(a);
  const std::vector<cmpl_sp> expected{2.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(y.shape, a.shape);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::abs(y.values[k] - expected[k]), 0.0, 1e-6);
  EXPECT_EQ(latx_fft::fft_status, 0);
}

// Unitary scaling: forward then inverse is the identity and the energy is kept.
TEST(FftArray, RoundTripAndParseval) {
  for (const int n : {1, 2, 7, 12, 97, 1000, 1024}) {
    const auto a = random_array<1>({n}, static_cast<unsigned>(n));
    const auto y = latx_fft::Fft_Array(a);
    EXPECT_NEAR(energy(y.values), energy(a.values), 1e-5 * energy(a.values)) << n;
    const auto back = latx_fft::Fft_Array(y, std::nullopt, true);
    double worst = 0.0;
    for (int j = 0; j < n; ++j)
      worst = std::max(worst, static_cast<double>(std::abs(back.values[j] - a.values[j])));
    EXPECT_LT(worst, 1e-6 * (2.0 + std::sqrt(n))) << n;
  }
}

TEST(FftArray, EmptyArraysAndEmptyDimensionList) {
  const fft_array<1> empty{{0}, {}};
  EXPECT_TRUE(latx_fft::Fft_Array1(empty).values.empty());
  const auto a = random_array<1>({12}, 4);
  const std::vector<int> none;
  EXPECT_EQ(latx_fft::Fft_Array1(a, none).values, a.values);
  const fft_array<3> flat_3d = random_array<3>({3, 0, 4}, 4);
  EXPECT_TRUE(latx_fft::Fft_Array3(flat_3d).values.empty());
}

// The dimension list: its order, its first R entries, and entries naming no
// dimension, which are skipped.
TEST(FftArray, RankTwoAlongListedDimensions) {
  const auto a = random_array<2>({4, 6}, 8);
  struct dim_case {
    std::vector<int> dim;
    std::vector<int> done;
  };
  for (const auto& [dim, done] :
       {dim_case{{2}, {2}}, dim_case{{1, 2, 1}, {1, 2}}, dim_case{{2, 1}, {2, 1}},
        dim_case{{2, 2}, {2, 2}}, dim_case{{0, 2}, {2}}, dim_case{{3, 1}, {1}}}) {
    for (const bool inv : {false, true}) {
      const auto y = latx_fft::Fft_Array2(a, dim, inv);
      EXPECT_LT(max_deviation(y.values, direct_transform(a, done, inv)), 1e-5)
          << "first listed " << dim.front() << " inv " << inv;
    }
  }
}

TEST(FftArray, HigherRanksMatchDirectSums) {
  const auto a3 = random_array<3>({5, 4, 6}, 1);
  EXPECT_LT(max_deviation(latx_fft::Fft_Array(a3).values, direct_transform(a3, {1, 2, 3}, false)),
            1e-5);
  const auto a4 = random_array<4>({3, 1, 4, 2}, 2);
  EXPECT_LT(max_deviation(latx_fft::Fft_Array4(a4, std::nullopt, true).values,
                          direct_transform(a4, {1, 2, 3, 4}, true)),
            1e-5);
  const auto a5 = random_array<5>({2, 3, 2, 5, 2}, 3);
  const std::vector<int> d5{4, 1};
  EXPECT_LT(max_deviation(latx_fft::Fft_Array5(a5, d5).values, direct_transform(a5, d5, false)),
            1e-5);
  const auto a6 = random_array<6>({2, 2, 3, 2, 2, 3}, 4);
  EXPECT_LT(max_deviation(latx_fft::Fft_Array6(a6).values,
                          direct_transform(a6, {1, 2, 3, 4, 5, 6}, false)),
            1e-5);
  const auto a7 = random_array<7>({2, 3, 1, 2, 3, 2, 2}, 5);
  EXPECT_LT(max_deviation(latx_fft::Fft_Array7(a7).values,
                          direct_transform(a7, {1, 2, 3, 4, 5, 6, 7}, false)),
            1e-5);
}

TEST(FftFlatArray, SameNumbersAsTheRankTwoFunction) {
  const auto a = random_array<2>({4, 6}, 6);
  const std::vector<int> shape{4, 6};
  for (const bool inv : {false, true}) {
    std::vector<cmpl_sp> flat = a.values;
    int status = 5;
    latx_fft::Fft_Flat_Array(flat, shape, std::nullopt, inv, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(flat, latx_fft::Fft_Array2(a, std::nullopt, inv).values);
  }
}

// The rank-3 function transforms from its argument into the new array; it
// gives exactly the numbers of the in-place transform of a copy, whether its
// first step reads the argument (two dimensions slab by slab, the first
// taken across the lanes or not) or works on a copy (a single first
// dimension, a length left to the mixed-radix core, no dimension at all),
// and keeps values past the product of the shape.
TEST(FftArray, RankThreeSameNumbersAsTheFlatTransform) {
  struct array_case {
    std::array<int, 3> shape;
    std::optional<std::vector<int>> dim;
    int extra;  // values past the product of the shape
  };
  const std::vector<array_case> cases = {
      {{64, 64, 2}, std::nullopt, 0}, {{128, 4, 3}, std::nullopt, 0}, {{5, 4, 6}, std::nullopt, 0},
      {{64, 8, 3}, std::vector<int>{3, 1}, 0}, {{37, 4, 2}, std::nullopt, 0}, {{64, 16, 2}, std::vector<int>{}, 0},
      {{64, 16, 2}, std::nullopt, 5}};
  for (const array_case& c : cases) {
    auto a = random_array<3>(c.shape, 12);
    a.values.resize(a.values.size() + static_cast<std::size_t>(c.extra), cmpl_sp{0.5f, -0.25f});
    for (const bool inv : {false, true}) {
      std::vector<cmpl_sp> flat = a.values;
      std::optional<std::span<const int>> dim;
      if (c.dim) dim = std::span<const int>(*c.dim);
      latx_fft::Fft_Flat_Array(flat, c.shape, dim, inv);
      const auto y = latx_fft::Fft_Array3(a, dim, inv);
      EXPECT_EQ(latx_fft::fft_status, 0);
      EXPECT_EQ(y.shape, c.shape);
      EXPECT_EQ(y.values, flat) << c.shape[0] << "x" << c.shape[1] << "x" << c.shape[2] << " inv " << inv;
    }
  }
}

// Lines of 64 and of 128 so far apart that they go straight from and to the
// array in blocks of neighbouring lines, the last block short (an inner
// extent of 4104) or not (4096), both kernels: a few points against direct
// sums.
TEST(FftFlatArray, FarLinesMatchDirectSums) {
  for (const std::array<int, 3>& shape : {std::array<int, 3>{24, 171, 64}, std::array<int, 3>{32, 128, 128}}) {
    const auto a = random_array<3>(shape, 31);
    std::array<std::vector<cmpl_dp>, 3> root;
    for (int d = 0; d < 3; ++d)
      for (int q = 0; q < shape[d]; ++q) root[d].push_back(std::polar(1.0, 2.0 * std::numbers::pi * q / shape[d]));
    const std::array<std::array<int, 3>, 3> points = {
        {{0, 0, 0}, {shape[0] - 1, shape[1] - 1, shape[2] - 1}, {7, 100, 33}}};
    const double scale = 1.0 / std::sqrt(static_cast<double>(a.values.size()));
    for (const bool wide : {true, false}) {
      latx_fft::internal::allow_wide_kernel = wide;
      for (const bool inv : {false, true}) {
        std::vector<cmpl_sp> y = a.values;
        latx_fft::Fft_Flat_Array(y, shape, std::nullopt, inv);
        double largest = 0.0;
        for (const cmpl_sp& z : y) largest = std::max(largest, static_cast<double>(std::abs(z)));
        for (const auto& [h, k, l] : points) {
          // exp(-+2 pi i q / n) as root(n - q) or root(q)
          auto w = [&](int d, int q) { return root[d][inv ? q % shape[d] : (shape[d] - q % shape[d]) % shape[d]]; };
          cmpl_dp sum{};
          for (int z = 0; z < shape[2]; ++z)
            for (int yy = 0; yy < shape[1]; ++yy) {
              const cmpl_dp wyz = w(1, k * yy) * w(2, l * z);
              for (int x = 0; x < shape[0]; ++x)
                sum += cmpl_dp(a.values[x + shape[0] * (yy + shape[1] * z)]) * w(0, h * x) * wyz;
            }
          EXPECT_LT(std::abs(cmpl_dp(y[h + shape[0] * (k + shape[1] * l)]) - scale * sum), 1e-6 * largest)
              << shape[0] << "x" << shape[1] << "x" << shape[2] << " at " << h << " " << k << " " << l
              << (wide ? " wide" : " baseline") << (inv ? " inverse" : " forward");
        }
      }
    }
  }
  latx_fft::internal::allow_wide_kernel = true;
}

// Positions past the product of shape are not touched; an array shorter than
// that product is left as it is.
TEST(FftFlatArray, UsesOnlyTheValuesOfTheShape) {
  const auto a = random_array<1>({30}, 9);
  const std::vector<int> shape{4, 6};
  std::vector<cmpl_sp> flat = a.values;
  latx_fft::Fft_Flat_Array(flat, shape);
  EXPECT_EQ(std::vector<cmpl_sp>(flat.begin() + 24, flat.end()),
            std::vector<cmpl_sp>(a.values.begin() + 24, a.values.end()));
  std::vector<cmpl_sp> head(a.values.begin(), a.values.begin() + 24);
  EXPECT_LT(max_deviation(std::vector<cmpl_sp>(flat.begin(), flat.begin() + 24),
                          direct_transform(fft_array<2>{{4, 6}, head}, {1, 2}, false)),
            1e-5);

  std::vector<cmpl_sp> short_array(a.values.begin(), a.values.begin() + 20);
  const auto before = short_array;
  latx_fft::Fft_Flat_Array(short_array, shape);
  EXPECT_EQ(short_array, before);
}

// Both kernels of the line engine against direct sums, every way of taking
// the lines in: whole lines in a row (first dimension, lengths a multiple of
// the lanes or not, line counts too), lines in a row transformed across the
// lanes (a first dimension of 32, 64 or 128 paired with the second: one
// square of lanes or several), neighbouring lines (an inner extent a
// multiple of eight), lines gathered value by value (an inner extent of 3,
// 5 or 12), lines so far apart that they go block by block (an inner extent
// of 4104 for the last dimension: 64 blocks of 64 lines and one of 8),
// lengths of radix 8, 4, 2, 3, 5, the unrolled length 64 every way, the
// primes 7, 11, 19 and 31, and a length with a prime above 31 (37, left to
// the mixed-radix core).
TEST(FftFlatArray, LineEngineKernelsMatchDirectSums) {
  const std::vector<std::array<int, 3>> shapes = {{64, 8, 16}, {16, 24, 5}, {30, 8, 3},  {3, 40, 8},  {12, 7, 11},
                                                  {31, 4, 6},  {8, 37, 2},  {2, 2, 128}, {24, 171, 6}, {128, 4, 2},
                                                  {32, 8, 2},  {64, 64, 2}, {8, 3, 64},  {5, 64, 3}};
  for (const bool wide : {true, false}) {
    latx_fft::internal::allow_wide_kernel = wide;
    for (const std::array<int, 3>& shape : shapes) {
      const int total = shape[0] * shape[1] * shape[2];
      std::mt19937 gen(static_cast<unsigned>(total));
      std::uniform_real_distribution<float> u(-1.0f, 1.0f);
      std::vector<cmpl_sp> values(static_cast<std::size_t>(total));
      for (cmpl_sp& z : values) z = {u(gen), u(gen)};
      for (const bool inv : {false, true}) {
        std::vector<cmpl_sp> a = values;
        int status = -1;
        latx_fft::Fft_Flat_Array(a, shape, std::nullopt, inv, &status);
        EXPECT_EQ(status, 0);
        std::vector<std::complex<double>> expected(values.begin(), values.end());
        for (int d = 1; d <= 3; ++d) expected = math_test::direct_along(expected, shape, d, inv ? 1 : -1);
        const double scale = 1.0 / std::sqrt(static_cast<double>(total));
        double worst = 0.0, largest = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) {
          worst = std::max(worst, std::abs(std::complex<double>(a[i]) - scale * expected[i]));
          largest = std::max(largest, scale * std::abs(expected[i]));
        }
        EXPECT_LT(worst, 1e-6 * largest) << shape[0] << "x" << shape[1] << "x" << shape[2] << (wide ? " wide" : " baseline")
                                         << (inv ? " inverse" : " forward");
      }
    }
  }
  latx_fft::internal::allow_wide_kernel = true;
}
