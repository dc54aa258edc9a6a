// Split-radix decimation-in-frequency transform of power-of-two length with
// L-shaped butterflies, on separate real and imaginary work arrays, and the
// convolution of two sampled functions through it.
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "latx_fft.h"

namespace latx_fft {

namespace {

// m with n = 2^m for n = 2, 4, ..., 2^20; 0 for any other n.
int split_radix_exponent(std::size_t n) {
  for (int m = 1; m <= 20; ++m)
    if (n == (std::size_t{1} << m)) return m;
  return 0;
}

// inv equals "INV" once its trailing blanks are dropped.
bool selects_inverse(std::string_view inv) {
  const std::size_t end = inv.find_last_not_of(' ');
  return inv.substr(0, end == std::string_view::npos ? 0 : end + 1) == "INV";
}

// Elements 1 to n of a work array.
struct one_based {
  float* p;
  float& operator()(int i) const { return p[i - 1]; }
};

// Real and imaginary parts of the data, numbered 1 to n.
struct split_data {
  int n;
  std::vector<float> re_store;
  std::vector<float> im_store;
  one_based re{re_store.data()};
  one_based im{im_store.data()};
};

// The m - 1 split-radix stages: an L-shaped butterfly on i0, i1, i2, i3 a
// quarter span apart leaves the sums in i0, i1 and the rotated odd parts in
// i2, i3; the start indices and strides follow the L-shaped partition.
void split_radix_stages(split_data& d, int m) {
  const one_based re = d.re;
  const one_based im = d.im;
  const int n = d.n;
  int n2 = n;
  for (int stage = 1; stage <= m - 1; ++stage, n2 /= 2) {
    const int n4 = n2 / 4;
    const float e = 6.2831855f / static_cast<float>(n2);
    for (int j = 1; j <= n4; ++j) {
      const float a = static_cast<float>(j - 1) * e;
      const float a3 = 3.0f * a;
      const float cc1 = std::cos(a);
      const float ss1 = std::sin(a);
      const float cc3 = std::cos(a3);
      const float ss3 = std::sin(a3);
      for (int is = j, id = 2 * n2; is < n; is = 2 * id - n2 + j, id *= 4) {
        for (int i0 = is; i0 <= n - 1; i0 += id) {
          const int i1 = i0 + n4;
          const int i2 = i1 + n4;
          const int i3 = i2 + n4;
          float r1 = re(i0) - re(i2);
          re(i0) += re(i2);
          float r2 = re(i1) - re(i3);
          re(i1) += re(i3);
          const float s1 = im(i0) - im(i2);
          im(i0) += im(i2);
          const float s2 = im(i1) - im(i3);
          im(i1) += im(i3);
          const float s3 = r1 - s2;
          r1 += s2;
          const float t2 = r2 - s1;
          r2 += s1;
          re(i2) = r1 * cc1 - t2 * ss1;
          im(i2) = -t2 * cc1 - r1 * ss1;
          re(i3) = s3 * cc3 + r2 * ss3;
          im(i3) = r2 * cc3 - s3 * ss3;
        }
      }
    }
  }
}

// The length-2 butterflies left by the stages: (sum, difference) of pairs.
void length_two_butterflies(split_data& d) {
  const one_based re = d.re;
  const one_based im = d.im;
  for (int is = 1, id = 4; is < d.n; is = 2 * id - 1, id *= 4)
    for (int i0 = is; i0 <= d.n; i0 += id) {
      const float r1 = re(i0);
      re(i0) = r1 + re(i0 + 1);
      re(i0 + 1) = r1 - re(i0 + 1);
      const float s1 = im(i0);
      im(i0) = s1 + im(i0 + 1);
      im(i0 + 1) = s1 - im(i0 + 1);
    }
}

// Natural order from bit-reversed order, by the counter method.
void bit_reverse(split_data& d) {
  for (int i = 1, j = 1; i <= d.n - 1; ++i) {
    if (i < j) {
      std::swap(d.re(i), d.re(j));
      std::swap(d.im(i), d.im(j));
    }
    int k = d.n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

// The transform of data of accepted length; the inverse by conjugation.
void split_radix(std::span<cmpl_sp> array, int m, bool inverse) {
  const int n = static_cast<int>(array.size());
  split_data d{n, std::vector<float>(array.size()), std::vector<float>(array.size())};
  for (int i = 1; i <= n; ++i) {
    d.re(i) = array[i - 1].real();
    d.im(i) = inverse ? -array[i - 1].imag() : array[i - 1].imag();
  }
  split_radix_stages(d, m);
  length_two_butterflies(d);
  bit_reverse(d);
  const float fn = static_cast<float>(n);
  for (int i = 1; i <= n; ++i)
    array[i - 1] = inverse ? cmpl_sp{d.re(i) / fn, -d.im(i) / fn} : cmpl_sp{d.re(i), d.im(i)};
}

// x(i) = (i - 1) h + x0, i = 1 .. n.
float abscissa(int i, float h, float x0) { return static_cast<float>(i - 1) * h + x0; }

// Samples f at n points rotated by half the length into a (the samples after
// the middle come first), g in order into b, each function once per point.
void sample_pair(const Sampled_Function& f, std::span<const float> par_f, const Sampled_Function& g,
                 std::span<const float> par_g, float h, float x0, std::vector<cmpl_sp>& a,
                 std::vector<cmpl_sp>& b, std::vector<float>* xs) {
  const int n = static_cast<int>(a.size());
  for (int i = 1; i <= n; ++i) {
    const float x = abscissa(i, h, x0);
    if (xs) (*xs)[i - 1] = x;
    const int at = i <= n / 2 ? i + n / 2 : i - n / 2;
    a[at - 1] = {f(x, par_f), 0.0f};
    b[i - 1] = {g(x, par_g), 0.0f};
  }
}

// Inverse transform of the product of the forward transforms of a and b.
std::vector<cmpl_sp> circular_convolution(std::vector<cmpl_sp>& a, std::vector<cmpl_sp>& b) {
  Fft_Split_Radix(a);
  Fft_Split_Radix(b);
  std::vector<cmpl_sp> c(a.size());
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = a[i] * b[i];
  Fft_Split_Radix(c, "INV");
  return c;
}

// Power of two from 2 to 2^20 for np points: the first 2^k >= np, else 2^20.
int convolution_length(int np) {
  for (int k = 1; k <= 20; ++k)
    if ((1 << k) >= np) return 1 << k;
  return 1 << 20;
}

// Linear interpolation of the real parts of a (on xs, step h) at np points
// over x0 .. x0 + range; the last point takes the last value of a.
std::vector<float> resample(const std::vector<cmpl_sp>& a, const std::vector<float>& xs, float h,
                            float x0, float range, int np) {
  const int nfft = static_cast<int>(a.size());
  std::vector<float> result(static_cast<std::size_t>(np), 0.0f);
  result[np - 1] = a[nfft - 1].real();
  int j = 1;
  for (int k = 1; k <= np - 1; ++k) {
    const float x = abscissa(k, range / static_cast<float>(np - 1), x0);
    while (j < nfft - 1 && x > xs[j]) ++j;
    const float aj = a[j - 1].real();
    result[k - 1] = aj + (x - xs[j - 1]) * (a[j].real() - aj) / h;
  }
  return result;
}

}  // namespace

void Fft_Split_Radix(std::span<cmpl_sp> array, std::string_view inv, int* status) noexcept {
  const int m = split_radix_exponent(array.size());
  if (status) *status = (m == 0) ? 1 : 0;
  if (m == 0) return;
  split_radix(array, m, selects_inverse(inv));
}

std::vector<cmpl_sp> Fft_Split_Radix_Copy(std::span<const cmpl_sp> array,
                                          std::string_view inv) noexcept {
  std::vector<cmpl_sp> result(array.begin(), array.end());
  Fft_Split_Radix(result, inv);
  return result;
}

std::vector<float> Fft_Convolve_Grid(const Sampled_Function& f, std::span<const float> par_f,
                                     const Sampled_Function& g, std::span<const float> par_g,
                                     const Sampling_Grid_Type& grid) noexcept {
  const int np = grid.n_points;
  if (np < 1) return {};
  const float h = (grid.x_last - grid.x_first) / static_cast<float>(np - 1);
  std::vector<cmpl_sp> a(static_cast<std::size_t>(np));
  std::vector<cmpl_sp> b(a.size());
  sample_pair(f, par_f, g, par_g, h, grid.x_first, a, b, nullptr);
  const std::vector<cmpl_sp> c = circular_convolution(a, b);

  std::vector<float> result(a.size());
  result[0] = c[0].real();
  for (int i = 2; i <= np; ++i) result[i - 1] = (c[i - 2].real() + c[i - 1].real()) / 2.0f;
  float sum = 0.0f;
  for (const float v : result) sum += v;
  const float area = h * sum;
  for (float& v : result) v /= area;
  return result;
}

std::vector<float> Fft_Convolve_Width(const Sampled_Function& f, std::span<const float> par_f,
                                      const Sampled_Function& g, std::span<const float> par_g,
                                      float s, int np) noexcept {
  if (np < 1) return {};
  if (par_f.empty()) return std::vector<float>(static_cast<std::size_t>(np), 0.0f);
  const int nfft = convolution_length(np);
  const float w = par_f[0];
  const float x0 = -(w * s);
  const float range = 2.0f * w * s;
  const float h = range / static_cast<float>(nfft - 1);

  std::vector<cmpl_sp> a(static_cast<std::size_t>(nfft));
  std::vector<cmpl_sp> b(a.size());
  std::vector<float> xs(a.size());
  sample_pair(f, par_f, g, par_g, h, x0, a, b, &xs);
  const std::vector<cmpl_sp> c = circular_convolution(a, b);

  a[0] = c[0];
  for (int i = 2; i <= nfft; ++i) a[i - 1] = (c[i - 2] + c[i - 1]) / 2.0f;
  float sum = 0.0f;
  for (const cmpl_sp& z : a) sum += z.real();
  const float area = h * sum;
  for (cmpl_sp& z : a) z /= area;

  if (nfft != np) return resample(a, xs, h, x0, range, np);
  std::vector<float> result(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) result[i] = a[i].real();
  return result;
}

}  // namespace latx_fft
