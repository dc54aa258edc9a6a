// Norms, metric products, fractional parts and matrix parts, all in single
// precision.
#include <algorithm>
#include <cmath>

#include "latx_math_general.h"

namespace latx_math_general {

namespace {

template <class T>
int length(std::span<const T> v) {
  return static_cast<int>(v.size());
}

bool is_order(const latx::barray2<float>& g, int n) { return g.extent(1) == n && g.extent(2) == n; }

// x.(g y) for a square g of the order of x and y.
template <class V>
float metric_product(std::span<const V> x, std::span<const V> y, const latx::barray2<float>& g) {
  const int n = length(x);
  latx::barray1<float> t(n);
  const latx::mat1 G(g);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j) t(k) += G(k, j) * static_cast<float>(y[j - 1]);
  float sum = 0.0f;
  for (int k = 1; k <= n; ++k) sum += static_cast<float>(x[k - 1]) * t(k);
  return sum;
}

template <class V>
float norm_t(std::span<const V> x, const latx::barray2<float>& g) {
  if (!is_order(g, length(x))) return TINY;
  return std::sqrt(metric_product(x, x, g));
}

template <class V>
float scalar_t(std::span<const V> x, std::span<const V> y, const latx::barray2<float>& g) {
  if (x.size() != y.size() || !is_order(g, length(x))) return TINY;
  return metric_product(x, y, g);
}

// Order of the block copied into a triangular part: n, or the smaller extent
// of a when a is smaller than n x n.
template <class T>
int copied_order(const latx::barray2<T>& a, int n) {
  if (a.extent(1) >= n && a.extent(2) >= n) return n;
  return std::min(a.extent(1), a.extent(2));
}

template <class T>
latx::barray2<T> lower_triangular_t(const latx::barray2<T>& a, int n) {
  latx::barray2<T> part(n, n);
  const int m = copied_order(a, n);
  const latx::mat1 A(a);
  for (int j = 1; j <= m; ++j)
    for (int i = j; i <= m; ++i) part(i, j) = A(i, j);
  return part;
}

template <class T>
latx::barray2<T> upper_triangular_t(const latx::barray2<T>& a, int n) {
  latx::barray2<T> part(n, n);
  const int m = copied_order(a, n);
  const latx::mat1 A(a);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= j; ++i) part(i, j) = A(i, j);
  return part;
}

template <class T>
T trace_t(const latx::barray2<T>& a) {
  T sum{};
  const int m = std::min(a.extent(1), a.extent(2));
  const latx::mat1 A(a);
  for (int k = 1; k <= m; ++k) sum += A(k, k);
  return sum;
}

// One term of the scaled sum of squares: s is a sum of (x/xmax)^2, and a
// larger component becomes the new scale.
void add_scaled_square(float xabs, float& s, float& xmax) {
  if (xabs > xmax) {
    s = 1.0f + s * (xmax / xabs) * (xmax / xabs);
    xmax = xabs;
  } else if (xabs != 0.0f) {
    s += (xabs / xmax) * (xabs / xmax);
  }
}

}  // namespace

// Three sums of squares: large components scaled by the largest of them,
// small ones by the largest small one, intermediate ones unscaled.
float euclidean_norm(int n, std::span<const float> x) {
  constexpr float rdwarf = 3.834e-20f;
  constexpr float rgiant = 1.304e19f;
  n = std::min(n, length(x));
  if (n <= 0) return 0.0f;
  float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, x1max = 0.0f, x3max = 0.0f;
  const float agiant = rgiant / static_cast<float>(n);
  for (int i = 1; i <= n; ++i) {
    const float xabs = std::abs(x[i - 1]);
    if (xabs > rdwarf && xabs < agiant)
      s2 += xabs * xabs;
    else if (xabs > rdwarf)
      add_scaled_square(xabs, s1, x1max);
    else
      add_scaled_square(xabs, s3, x3max);
  }
  if (s1 != 0.0f) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0f) {
    if (s2 >= x3max) return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * (s2 / x3max + x3max * s3));
  }
  return x3max * std::sqrt(s3);
}

float norm_i(std::span<const int> x, const latx::barray2<float>& g) { return norm_t(x, g); }
float norm_r(std::span<const float> x, const latx::barray2<float>& g) { return norm_t(x, g); }

float scalar_i(std::span<const int> x, std::span<const int> y, const latx::barray2<float>& g) {
  return scalar_t(x, y, g);
}
float scalar_r(std::span<const float> x, std::span<const float> y, const latx::barray2<float>& g) {
  return scalar_t(x, y, g);
}

latx::barray1<float> modulo_lat(std::span<const float> u) {
  latx::barray1<float> v(length(u));
  for (int i = 1; i <= length(u); ++i) v(i) = modulo_lat(u[i - 1]);
  return v;
}

latx::barray2<int> lower_triangular_i(const latx::barray2<int>& a, int n) { return lower_triangular_t(a, n); }
latx::barray2<float> lower_triangular_r(const latx::barray2<float>& a, int n) { return lower_triangular_t(a, n); }
latx::barray2<int> upper_triangular_i(const latx::barray2<int>& a, int n) { return upper_triangular_t(a, n); }
latx::barray2<float> upper_triangular_r(const latx::barray2<float>& a, int n) { return upper_triangular_t(a, n); }

int trace_i(const latx::barray2<int>& a) { return trace_t(a); }
float trace_r(const latx::barray2<float>& a) { return trace_t(a); }
std::complex<float> trace_c(const latx::barray2<std::complex<float>>& a) { return trace_t(a); }

}  // namespace latx_math_general
