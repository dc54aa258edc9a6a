// Helpers shared by the tests of the math family: matrices written row by
// row, trimmed message texts and a direct discrete Fourier transform to
// compare the fast ones against.
#ifndef MATH_TEST_SUPPORT_H
#define MATH_TEST_SUPPORT_H

#include <complex>
#include <initializer_list>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace math_test {

// The text without its trailing blanks.
inline std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// A matrix written row by row, with bounds from 1.
template <class T>
latx::barray2<T> by_rows(std::initializer_list<std::initializer_list<T>> rows) {
  const int m = static_cast<int>(rows.size());
  const int n = static_cast<int>(rows.begin()->size());
  latx::barray2<T> a(m, n);
  int i = 1;
  for (const auto& row : rows) {
    int j = 1;
    for (T x : row) a(i, j++) = x;
    ++i;
  }
  return a;
}

// An r x c matrix from its elements, row after row.
template <class T>
latx::barray2<T> matrix(int r, int c, std::initializer_list<T> rows) {
  latx::barray2<T> a(r, c);
  auto v = rows.begin();
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) a(i, j) = *v++;
  return a;
}

// A 3 x 3 matrix written row by row, as in the formulas.
template <class T>
latx_math_3d::mat3<T> rows(const latx_math_3d::vec3<T>& r1, const latx_math_3d::vec3<T>& r2,
                           const latx_math_3d::vec3<T>& r3) {
  latx_math_3d::mat3<T> m{};
  for (int j = 1; j <= 3; ++j) {
    m(1, j) = r1[j - 1];
    m(2, j) = r2[j - 1];
    m(3, j) = r3[j - 1];
  }
  return m;
}

// Direct DFT in double precision along dimension d (from 1) of a flat array in
// column order, kernel exp(sign 2 pi i jk/n), unscaled.
inline std::vector<std::complex<double>> direct_along(const std::vector<std::complex<double>>& v,
                                                      std::span<const int> shape, int d, int sign) {
  int inner = 1;
  for (int i = 0; i < d - 1; ++i) inner *= shape[i];
  const int len = shape[d - 1];
  const int outer = static_cast<int>(v.size()) / (inner * len);
  std::vector<std::complex<double>> out(v.size());
  for (int o = 0; o < outer; ++o)
    for (int i = 0; i < inner; ++i)
      for (int k = 0; k < len; ++k) {
        std::complex<double> s = 0.0;
        for (int j = 0; j < len; ++j)
          s += v[i + inner * (j + len * o)] * std::polar(1.0, sign * 2.0 * std::numbers::pi * (j * k % len) / len);
        out[i + inner * (k + len * o)] = s;
      }
  return out;
}

}  // namespace math_test

#endif
