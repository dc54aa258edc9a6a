// The five-point filter, the Fourier low-pass filter and their transforms.
#include "lumq_smoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace lumq_smoothing {

void Smooth_5Points(std::span<float> y, int n, int stride) {
  // The last element touched has index (n-1) stride, which has to lie inside y; a request that
  // does not fit leaves y as it was.
  if (n < 5 || stride < 1 || static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(stride) >= y.size()) return;
  // The filter reads this copy because y(i-2) and y(i-1) already hold smoothed values when point i
  // is reached.
  std::vector<float> before(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) before[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i) * stride];
  for (int i = 2; i < n - 2; ++i) {
    const float* b = &before[static_cast<std::size_t>(i)];
    // The weights add up to 35, so a constant stretch keeps its level; a lone 35 among zeros
    // becomes 17.
    y[static_cast<std::size_t>(i) * stride] = (-3.0f * b[-2] + 12.0f * b[-1] + 17.0f * b[0] + 12.0f * b[1] - 3.0f * b[2]) / 35.0f;
  }
}

void Complex_FFT(std::span<double> data, int nn, int sign) {
  const std::size_t n = static_cast<std::size_t>(nn);
  if (nn < 2 || data.size() < 2 * n) return;
  // j runs through the bit-reversed values of i by adding 1 at the top bit and carrying downwards:
  // for n = 8, i = 1, 2, 3 give j = 4, 2, 6. This holds only when n is a power of two. The test i
  // < j swaps each pair once; without it the second visit would undo the first.
  for (std::size_t i = 1, j = 0; i < n; ++i) {  // bit-reversal reordering
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {  // Danielson-Lanczos passes
    const double theta = sign * 2.0 * std::numbers::pi / static_cast<double>(length);
    for (std::size_t m = 0; m < length / 2; ++m) {
      const double wr = std::cos(theta * static_cast<double>(m)), wi = std::sin(theta * static_cast<double>(m));
      for (std::size_t start = 0; start < n; start += length) {
        const std::size_t a = 2 * (start + m), b = 2 * (start + m + length / 2);
        const double tr = wr * data[b] - wi * data[b + 1];
        const double ti = wr * data[b + 1] + wi * data[b];
        // Element b is written before a because both results need the old a.
        data[b] = data[a] - tr;
        data[b + 1] = data[a + 1] - ti;
        data[a] += tr;
        data[a + 1] += ti;
      }
    }
  }
}

void Real_FFT(std::span<double> data, int n, int sign) {
  const std::size_t size = static_cast<std::size_t>(n);
  if (n < 2 || data.size() < size) return;
  std::vector<double> full(2 * size, 0.0);
  if (sign >= 0) {
    for (std::size_t j = 0; j < size; ++j) full[2 * j] = data[j];
    Complex_FFT(full, n, +1);
    data[0] = full[0];
    data[1] = full[size];  // F(n/2), real for real data
    for (std::size_t k = 1; k < size / 2; ++k) {
      data[2 * k] = full[2 * k];
      data[2 * k + 1] = full[2 * k + 1];
    }
    return;
  }
  // The whole spectrum from its packed half, F(n-k) being the conjugate of F(k).
  full[0] = data[0];
  full[size] = data[1];
  for (std::size_t k = 1; k < size / 2; ++k) {
    full[2 * k] = full[2 * (size - k)] = data[2 * k];
    full[2 * k + 1] = data[2 * k + 1];
    full[2 * (size - k) + 1] = -data[2 * k + 1];
  }
  Complex_FFT(full, n, -1);
  // The unnormalised backward sum is n times the values; half of it is the n/2 scale that
  // Fourier_Filter counts on.
  for (std::size_t j = 0; j < size; ++j) data[j] = 0.5 * full[2 * j];
}

void Fourier_Filter(std::span<float> y, int n, float w) {
  if (n < 2 || static_cast<std::size_t>(n) > y.size()) return;
  const int L = static_cast<int>(2.0f * static_cast<float>(n) + 2.0f * w);
  // N, half of M, is the transform length and leaves room for the data and the zeros that keep one
  // end from leaking into the other: n = 1000 and w = 5 give L = 2010, M = 2048, N = 1024.
  int M = 2;
  while (M < L) M *= 2;
  const int N = M / 2;
  std::vector<double> work(static_cast<std::size_t>(M), 0.0);
  std::copy(y.begin(), y.begin() + n, work.begin());
  Real_FFT(work, N, +1);
  const double inv_n = 1.0 / N, wm = static_cast<double>(w) / M;
  work[0] *= inv_n;
  bool cut = false;
  for (int k = 1; k <= N - 1; ++k) {
    const std::size_t re = 2 * static_cast<std::size_t>(k);
    const double factor = std::max(0.0, 1.0 - k * k * wm * wm) * inv_n;
    // Once a scaled weight falls to 1e-8 or less, that term and the later ones of the loop are
    // zeroed. With w = 5 and M = 2048 the parabola crosses 0 between k = 409 and k = 410.
    cut = cut || factor <= 1.0e-8;
    const double f = cut ? 0.0 : factor;
    work[re] *= f;
    work[re + 1] *= f;
  }
  work[1] *= std::max(0.0, 1.0 - static_cast<double>(w) * w / 4.0) * inv_n;
  Real_FFT(work, N, -1);
  // Real_FFT returned N/2 times the inverse and the weights carried 1/N, so the factor 2 restores
  // the scale of the data.
  for (int i = 1; i < n - 1; ++i) y[static_cast<std::size_t>(i)] = static_cast<float>(2.0 * work[static_cast<std::size_t>(i)]);
  y[0] = y[1];
  y[static_cast<std::size_t>(n - 1)] = y[static_cast<std::size_t>(n - 2)];
}

}  // namespace lumq_smoothing
