// The five-point filter and the Fourier low-pass filter against their
// transfer functions: what they keep (constants, straight lines), the factor
// by which they reduce the variance of white noise, and the packed real
// transform against a direct sum.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "lumq_smoothing.h"

namespace {

namespace lsm = lumq_smoothing;

std::vector<float> white_noise(int n, unsigned seed) {
  std::mt19937 engine(seed);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  std::vector<float> y(static_cast<std::size_t>(n));
  for (float& v : y) v = normal(engine);
  return y;
}

double variance(const std::vector<float>& y, std::size_t from, std::size_t to) {
  double sum = 0.0, sum2 = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += y[i], sum2 += static_cast<double>(y[i]) * y[i];
  const double n = static_cast<double>(to - from);
  return sum2 / n - (sum / n) * (sum / n);
}

TEST(FivePointFilter, KeepsShortArraysEndsAndStraightLines) {
  std::vector<float> four = {1, 9, 2, 7};
  lsm::Smooth_5Points(four);
  EXPECT_EQ(four, (std::vector<float>{1, 9, 2, 7}));

  std::vector<float> five = {0, 0, 35, 0, 0};
  lsm::Smooth_5Points(five);
  EXPECT_EQ(five, (std::vector<float>{0, 0, 17, 0, 0}));

  std::vector<float> line(50), constant(50, 4.25f);
  for (int i = 0; i < 50; ++i) line[static_cast<std::size_t>(i)] = 3.0f + 2.0f * i;
  const std::vector<float> line_before = line;
  lsm::Smooth_5Points(line);
  lsm::Smooth_5Points(constant);
  for (std::size_t i = 0; i < 50; ++i) {
    EXPECT_FLOAT_EQ(line[i], line_before[i]) << i;
    EXPECT_FLOAT_EQ(constant[i], 4.25f) << i;
  }
}

TEST(FivePointFilter, SmoothsAColumnOfAGridThroughItsStride) {
  // A 3 x 6 grid stored row after row; column 2 holds a spike, the other columns stay.
  std::vector<float> grid(18, 1.0f);
  grid[2 * 3 + 1] = 36.0f;
  lsm::Smooth_5Points(std::span<float>(grid).subspan(1), 6, 3);
  EXPECT_FLOAT_EQ(grid[2 * 3 + 1], (17.0f * 36.0f + 12.0f + 12.0f - 3.0f - 3.0f) / 35.0f);
  EXPECT_FLOAT_EQ(grid[3 * 3 + 1], (12.0f * 36.0f + 17.0f + 12.0f - 3.0f - 3.0f) / 35.0f);
  EXPECT_FLOAT_EQ(grid[1 * 3 + 1], 1.0f);  // the two points at each end stay
  EXPECT_FLOAT_EQ(grid[4 * 3 + 1], 1.0f);
  for (int row = 0; row < 6; ++row) {
    EXPECT_FLOAT_EQ(grid[static_cast<std::size_t>(row * 3)], 1.0f);
    EXPECT_FLOAT_EQ(grid[static_cast<std::size_t>(row * 3 + 2)], 1.0f);
  }
}

TEST(FivePointFilter, ReducesWhiteNoiseByTheSumOfItsSquaredWeights) {
  std::vector<float> y = white_noise(40000, 7);
  const double before = variance(y, 2, y.size() - 2);
  lsm::Smooth_5Points(y);
  const double factor = (9.0 + 144.0 + 289.0 + 144.0 + 9.0) / (35.0 * 35.0);
  EXPECT_NEAR(variance(y, 2, y.size() - 2) / before, factor, 0.02 * factor);
}

TEST(RealTransform, GivesThePackedHalfSpectrumAndItsScaledInverse) {
  const int n = 32;
  const std::vector<float> z = white_noise(n, 11);
  std::vector<double> data(z.begin(), z.end());
  lsm::Real_FFT(data, n, +1);
  for (int k = 0; k <= n / 2; ++k) {
    std::complex<double> f = 0.0;
    for (int j = 0; j < n; ++j) f += static_cast<double>(z[static_cast<std::size_t>(j)]) *
                                     std::polar(1.0, 2.0 * std::numbers::pi * j * k / n);
    if (k == 0) {
      EXPECT_NEAR(data[0], f.real(), 1e-9);
    } else if (k == n / 2) {
      EXPECT_NEAR(data[1], f.real(), 1e-9);
    } else {
      EXPECT_NEAR(data[static_cast<std::size_t>(2 * k)], f.real(), 1e-9) << k;
      EXPECT_NEAR(data[static_cast<std::size_t>(2 * k + 1)], f.imag(), 1e-9) << k;
    }
  }
  lsm::Real_FFT(data, n, -1);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(data[static_cast<std::size_t>(j)], n / 2.0 * z[static_cast<std::size_t>(j)], 1e-9);
}

// The transfer of the Fourier filter of n points and window w, the length N of its transform.
std::vector<double> transfer(int n, float w, int& N) {
  const int L = static_cast<int>(2.0f * n + 2.0f * w);
  int M = 2;
  while (M < L) M *= 2;
  N = M / 2;
  std::vector<double> h(static_cast<std::size_t>(N));
  for (int k = 0; k < N; ++k) {
    const int f = std::min(k, N - k);  // H(N - k) = H(k)
    h[static_cast<std::size_t>(k)] = f == N / 2 ? std::max(0.0, 1.0 - w * w / 4.0)
                                                : std::max(0.0, 1.0 - f * f * (w / double(M)) * (w / double(M)));
  }
  return h;
}

TEST(FourierFilter, KeepsAStraightLineAndCopiesTheEndPoints) {
  const int n = 400;
  std::vector<float> y(n);
  for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 100.0f + 0.5f * i;
  lsm::Fourier_Filter(y, n, 5.0f);
  EXPECT_EQ(y[0], y[1]);
  EXPECT_EQ(y[n - 1], y[n - 2]);
  // The zeros after the data make a step at each end, whose ringing dies off within some ten windows.
  for (int i = 50; i < n - 50; ++i) {
    const float line = 100.0f + 0.5f * i;
    EXPECT_NEAR(y[static_cast<std::size_t>(i)], line, 1e-4 * line) << i;
  }
}

TEST(FourierFilter, ReducesWhiteNoiseByTheMeanSquareOfItsTransfer) {
  const int n = 8000;
  for (const float w : {3.0f, 20.0f}) {
    std::vector<float> y = white_noise(n, 3);
    const double before = variance(y, 500, n - 500);
    lsm::Fourier_Filter(y, n, w);
    int N = 0;
    double factor = 0.0;
    for (const double h : transfer(n, w, N)) factor += h * h;
    factor /= N;
    EXPECT_NEAR(variance(y, 500, n - 500) / before, factor, 0.04 * factor) << w;
  }
}

TEST(FourierFilter, LeavesAnArrayOfOnePoint) {
  std::vector<float> one = {5.0f};
  lsm::Fourier_Filter(one, 1, 5.0f);
  EXPECT_EQ(one[0], 5.0f);
}

}  // namespace
