// Helpers shared by the tests of the crystal family.
#ifndef CRYSTAL_TEST_SUPPORT_H
#define CRYSTAL_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include "latx_crystal_metrics.h"

namespace crystal_test {

using latx_crystal_metrics::Cell_Type;
using latx_crystal_metrics::mat3;
using latx_crystal_metrics::vec3;

// A cell from six parameters, optionally in a frame.
inline Cell_Type make_cell(float a, float b, float c, float alpha, float beta, float gamma,
                           std::optional<std::string_view> frame = std::nullopt) {
  Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {alpha, beta, gamma}, cell, frame);
  return cell;
}

// A matrix written row by row.
template <class T>
mat3<T> rows(const vec3<T>& r1, const vec3<T>& r2, const vec3<T>& r3) {
  // Each argument becomes a row through element access, so callers need not know the storage
  // order: r1 = {1, 2, 3} puts 2 at m(1, 2). Matrix indices start at 1 and vector indices at 0.
  mat3<T> m{};
  for (int j = 1; j <= 3; ++j) {
    m(1, j) = r1[j - 1];
    m(2, j) = r2[j - 1];
    m(3, j) = r3[j - 1];
  }
  return m;
}

inline mat3<float> product(const mat3<float>& a, const mat3<float>& b) {
  // The sums accumulate into c, so it has to start from zero.
  mat3<float> c{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) c(i, j) += a(i, k) * b(k, j);
  return c;
}

// Treats v as a column vector, r = m v; a row vector times the matrix needs the transpose.
inline vec3<float> times(const mat3<float>& m, const vec3<float>& v) {
  vec3<float> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1] += m(i, j) * v[j - 1];
  return r;
}

// The tolerance is absolute, and EXPECT_NEAR does not stop the test, so one call reports every
// element that differs, by row and column from 1.
inline void expect_matrix_near(const mat3<float>& a, const mat3<float>& b, double tol) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << "element " << i << "," << j;
}

inline void expect_vec_near(const vec3<float>& a, const vec3<float>& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i + 1;
}

inline mat3<float> identity3() { return rows<float>({1, 0, 0}, {0, 1, 0}, {0, 0, 1}); }

// For an all-blank string the search returns npos, and npos + 1 wraps to 0, giving an empty
// result.
inline std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

}  // namespace crystal_test

#endif
