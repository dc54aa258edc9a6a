// Split-radix transform of power-of-two length and the convolutions built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "latx_fft.h"

using latx_fft::cmpl_sp;
using latx_fft::Fft_Split_Radix;

namespace {

using cmpl_dp = std::complex<double>;

// A fixed seed gives the same values on each run, so a failure can be repeated. The braces draw
// the real part before the imaginary one.
std::vector<cmpl_sp> random_values(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<cmpl_sp> v(n);
  for (cmpl_sp& z : v) z = {u(gen), u(gen)};
  return v;
}

// Largest deviation of y from the direct DFT of x: exp(-2 pi i jk/n) forward,
// exp(+...)/n inverse.
double deviation_from_direct(const std::vector<cmpl_sp>& x, const std::vector<cmpl_sp>& y,
                             bool inverse) {
  // An int holds j * k up to a length of 46341. The longest one compared here, 2048, reaches 2047
  // * 2047 = 4190209.
  const int n = static_cast<int>(x.size());
  const double sign = inverse ? 1.0 : -1.0;
  const double scale = inverse ? 1.0 / n : 1.0;
  double worst = 0.0;
  for (int k = 0; k < n; ++k) {
    cmpl_dp s = 0.0;
    for (int j = 0; j < n; ++j)
      s += cmpl_dp(x[j]) * std::polar(1.0, sign * 2.0 * std::numbers::pi * (j * k % n) / n);
    // The scale goes on the reference sum, not on y, so an inverse that leaves out its division by
    // n shows up as an error.
    worst = std::max(worst, std::abs(scale * s - cmpl_dp(y[k])));
  }
  return worst;
}

float gaussian(float x, float sigma) {
  return std::exp(-x * x / (2.0f * sigma * sigma)) /
         (sigma * std::sqrt(2.0f * std::numbers::pi_v<float>));
}

}  // namespace

TEST(FftSplitRadix, SmallLengthsByHand) {
  const cmpl_sp i{0.0f, 1.0f};
  struct hand_case {
    std::vector<cmpl_sp> in, out;
  };
  for (const auto& [in, out] :
       {hand_case{{{3, 1}, {1, 2}}, {{4, 3}, {2, -1}}}, hand_case{{1, 0, 0, 0}, {1, 1, 1, 1}},
        hand_case{{0, 1, 0, 0}, {1, -i, -1, i}}}) {
    auto a = in;
    // Starting from -1 means the 0 expected below has to be written by the call. In the two-point
    // case, the sum is 4+3i and the difference 2-i.
    int status = -1;
    Fft_Split_Radix(a, {}, &status);
    EXPECT_EQ(status, 0);
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_LT(std::abs(a[k] - out[k]), 1e-6) << k;
  }
}

TEST(FftSplitRadix, LengthsNotAcceptedLeaveTheArray) {
  // The last length, 2^21, is a power of two but one step above 2^20, the longest length the
  // round-trip test transforms.
  for (const std::size_t n :
       {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{6}, std::size_t{1} << 21}) {
    auto a = random_values(n, 1);
    const auto before = a;
    int status = 0;
    Fft_Split_Radix(a, {}, &status);
    EXPECT_EQ(status, 1) << n;
    EXPECT_EQ(a, before);
    // Without a status argument a refused length must still return normally and leave the data
    // alone; the copying form then hands back its input.
    Fft_Split_Radix(a, "INV");
    EXPECT_EQ(a, before);
    EXPECT_EQ(latx_fft::Fft_Split_Radix_Copy(a), before);
  }
}

TEST(FftSplitRadix, MatchesDirectSumBothDirections) {
  for (int n = 2; n <= 2048; n *= 2) {
    const auto x = random_values(static_cast<std::size_t>(n), static_cast<unsigned>(n));
    // The bound grows with rounding error: for n = 4 it is 1e-6 * 2 * 3 = 6e-6. Inverse values
    // carry a factor 1/n, so their bound is divided by n too.
    const double tol = 1e-6 * std::sqrt(n) * (1.0 + std::log2(n));
    for (const bool inverse : {false, true}) {
      auto y = x;
      Fft_Split_Radix(y, inverse ? "INV" : "");
      EXPECT_LT(deviation_from_direct(x, y, inverse), inverse ? tol / n : tol) << n;
    }
  }
}

// Trailing blanks do not count; case and leading blanks do.
TEST(FftSplitRadix, OptionTextSelectsTheInverse) {
  const auto x = random_values(16, 2);
  const auto forward = latx_fft::Fft_Split_Radix_Copy(x);
  const auto inverse = latx_fft::Fft_Split_Radix_Copy(x, "INV");
  // This ties "INV" to the true inverse first; the comparisons below are exact because equal
  // options run the same arithmetic on the same input.
  EXPECT_LT(deviation_from_direct(x, inverse, true), 1e-6);
  for (const std::string text : {"INV", "INV   "})
    EXPECT_EQ(latx_fft::Fft_Split_Radix_Copy(x, text), inverse);
  // "INVERSE" shows that the whole text is compared, not just its first three letters.
  for (const std::string text : {"inv", " INV", "IN", "INVERSE", ""})
    EXPECT_EQ(latx_fft::Fft_Split_Radix_Copy(x, text), forward) << '"' << text << '"';
}

TEST(FftSplitRadix, CopyEqualsInPlaceAndKeepsItsArgument) {
  const auto x = random_values(64, 3);
  const auto copy = latx_fft::Fft_Split_Radix_Copy(x, "INV");
  auto in_place = x;
  Fft_Split_Radix(in_place, "INV");
  EXPECT_EQ(copy, in_place);
  // A refused length would also give a copy equal to the in-place result, so this checks that a
  // transform really took place.
  EXPECT_NE(copy, x);
}

TEST(FftSplitRadix, ForwardThenInverseForEveryAcceptedLength) {
  // The direct sum costs n * n steps, too slow for 2^20 values, so long lengths are checked by a
  // round trip. The inverse already divides by n, and y is compared with x unscaled.
  for (int m = 1; m <= 20; ++m) {
    const auto x = random_values(std::size_t{1} << m, static_cast<unsigned>(m));
    auto y = x;
    Fft_Split_Radix(y);
    Fft_Split_Radix(y, "INV");
    double worst = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j)
      worst = std::max(worst, static_cast<double>(std::abs(y[j] - x[j])));
    EXPECT_LT(worst, 2e-7 * (1 + m)) << "length 2^" << m;
  }
}

// Two Gaussians convolve to the Gaussian of the summed variances.
TEST(FftConvolveGrid, GaussiansGiveTheCombinedGaussianOfUnitArea) {
  const latx_fft::Sampled_Function f = [](float x, std::span<const float> p) {
    return p[1] * gaussian(x, p[0]);
  };
  // The variances add to 0.36 + 0.64 = 1, hence the expected sigma of 1. The factors 1000 and 1e-3
  // multiply to 1.
  const std::vector<float> par_f{0.6f, 1000.0f};
  const std::vector<float> par_g{0.8f, 1e-3f};
  const latx_fft::Sampling_Grid_Type grid{256, -10.0f, 10.0f};
  const auto result = latx_fft::Fft_Convolve_Grid(f, par_f, f, par_g, grid);
  ASSERT_EQ(result.size(), 256u);
  // Both ends are samples, so 256 points span 255 steps. Zero falls midway between samples 127 and
  // 128, and a result shifted by half a step, about 0.039, would miss the tolerance on the flanks.
  const float h = 20.0f / 255.0f;
  double area = 0.0;
  for (int i = 0; i < 256; ++i) {
    const float x = static_cast<float>(i) * h - 10.0f;
    EXPECT_NEAR(result[i], gaussian(x, 1.0f), 1e-3) << x;
    area += h * result[i];
  }
  EXPECT_NEAR(area, 1.0, 1e-5);
}

// Each function once per sample, f before g, abscissae ascending.
TEST(FftConvolveGrid, SamplesEachFunctionOncePerPoint) {
  std::vector<std::pair<char, float>> calls;
  const latx_fft::Sampled_Function f = [&](float x, std::span<const float>) {
    calls.emplace_back('f', x);
    return 1.0f;
  };
  const latx_fft::Sampled_Function g = [&](float x, std::span<const float>) {
    calls.emplace_back('g', x);
    return x > 0.0f ? 1.0f : 0.5f;
  };
  // Eight points from 0 to 7 give a step of exactly 1, so the abscissae can be compared for
  // equality.
  const auto result = latx_fft::Fft_Convolve_Grid(f, {}, g, {}, {8, 0.0f, 7.0f});
  ASSERT_EQ(calls.size(), 16u);
  // The calls interleave as f(0), g(0), f(1), g(1), which puts point i at entries 2i and 2i + 1.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(calls[2 * i], std::make_pair('f', static_cast<float>(i)));
    EXPECT_EQ(calls[2 * i + 1], std::make_pair('g', static_cast<float>(i)));
  }
  EXPECT_EQ(result.size(), 8u);
  EXPECT_TRUE(latx_fft::Fft_Convolve_Grid(f, {}, g, {}, {0, 0.0f, 1.0f}).empty());
}

namespace {

// f of width par_f(1): a Gaussian of standard deviation w/2; g of standard
// deviation par_g(1), scaled by par_g(2).
float f_width(float x, std::span<const float> p) { return gaussian(x, 0.5f * p[0]); }
float g_scaled(float x, std::span<const float> p) { return p[1] * gaussian(x, p[0]); }

}  // namespace

TEST(FftConvolveWidth, PowerOfTwoPointsGiveTheGaussianOfUnitArea) {
  const std::vector<float> par_f{1.0f};
  // The factor 250 must cancel: the expected curve and the area of 1 below do not contain it.
  const std::vector<float> par_g{0.6f, 250.0f};
  const auto result = latx_fft::Fft_Convolve_Width(f_width, par_f, g_scaled, par_g, 8.0f, 128);
  ASSERT_EQ(result.size(), 128u);
  // The width argument 8 is the half range: samples run from -8 to 8 in 127 steps.
  const float h = 16.0f / 127.0f;
  // f contributes (0.5 * 1)^2 = 0.25 and g contributes 0.6^2 = 0.36, so sigma is about 0.78.
  const float sigma = std::sqrt(0.25f + 0.36f);
  double area = 0.0;
  for (int i = 0; i < 128; ++i) {
    EXPECT_NEAR(result[i], gaussian(static_cast<float>(i) * h - 8.0f, sigma), 5e-3) << i;
    area += h * result[i];
  }
  EXPECT_NEAR(area, 1.0, 1e-5);
}

// 100 points: the 128-point result interpolated, its ends kept.
TEST(FftConvolveWidth, OtherPointCountsAreInterpolated) {
  const std::vector<float> par_f{1.0f};
  const std::vector<float> par_g{0.6f, 1.0f};
  const auto full = latx_fft::Fft_Convolve_Width(f_width, par_f, g_scaled, par_g, 8.0f, 128);
  const auto part = latx_fft::Fft_Convolve_Width(f_width, par_f, g_scaled, par_g, 8.0f, 100);
  ASSERT_EQ(part.size(), 100u);
  EXPECT_EQ(part.front(), full.front());
  EXPECT_EQ(part.back(), full.back());
  const float sigma = std::sqrt(0.25f + 0.36f);
  // Point 1 lies 16/99, about 0.162, from the left end, between full samples 1 and 2 at about
  // 0.126 and 0.252. The tolerance is twice that of the uninterpolated test.
  for (int k = 0; k < 100; ++k)
    EXPECT_NEAR(part[k], gaussian(static_cast<float>(k) * (16.0f / 99.0f) - 8.0f, sigma), 1e-2)
        << k;

  const auto two = latx_fft::Fft_Convolve_Width(f_width, par_f, g_scaled, par_g, 1.0f, 2);
  // A single point leaves no interval to divide the range by. The value must still be finite, and
  // it equals the last of the two-point result, not the first.
  const auto one = latx_fft::Fft_Convolve_Width(f_width, par_f, g_scaled, par_g, 1.0f, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(std::isfinite(one[0]));
  EXPECT_EQ(one[0], two[1]);
}

TEST(FftConvolveWidth, NoPointsOrNoWidth) {
  const std::vector<float> par{1.0f, 1.0f};
  EXPECT_TRUE(latx_fft::Fft_Convolve_Width(f_width, par, g_scaled, par, 4.0f, 0).empty());
  // f_width reads p[0], which an empty list does not have, so this case relies on zeros coming
  // back without f being sampled.
  EXPECT_EQ(latx_fft::Fft_Convolve_Width(f_width, {}, g_scaled, par, 4.0f, 3),
            std::vector<float>(3, 0.0f));
}
