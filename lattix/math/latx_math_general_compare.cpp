// Tolerance tests, comparisons, co-linearity, co-prime reduction and limits.
// The reals are single precision; where a test works in double it widens epsg.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "latx_math_general.h"

namespace latx_math_general {

namespace {

template <class T>
int length(std::span<const T> v) {
  return static_cast<int>(v.size());
}

double modulus(std::complex<float> z) {
  const double re = z.real(), im = z.imag();
  return std::sqrt(re * re + im * im);
}

// Whether a component counts: non-zero for integers, above epsg for reals and
// in modulus for complex values.
bool significant(int v) { return v != 0; }
bool significant(float v) { return std::abs(v) > epsg; }
bool significant(std::complex<float> z) { return modulus(z) > static_cast<double>(epsg); }

float widen(int v) { return static_cast<float>(v); }
float widen(float v) { return v; }
std::complex<float> widen(std::complex<float> z) { return z; }

float ratio(float a, float b) { return a / b; }
// a/b = a conj(b)/|b|^2, formed in double and rounded to single.
std::complex<float> ratio(std::complex<float> a, std::complex<float> b) {
  const std::complex<double> ad(a), bd(b);
  return std::complex<float>(ad * std::conj(bd) / std::norm(bd));
}

bool integral_within_epsg(float a) {
  const float k = std::round(a);
  if (!(k >= -2147483648.0f && k < 2147483648.0f)) return false;
  return !(std::abs(k - a) > epsg);
}

template <class T>
bool same(T a, T b) {
  if constexpr (std::is_integral_v<T>)
    return a == b;
  else
    return !(std::abs(a - b) > epsg);
}

template <class T>
bool equal_vector_t(std::span<const T> a, std::span<const T> b, int n) {
  if (n > length(a) || n > length(b)) return false;
  for (int i = 1; i <= n; ++i)
    if (!same(a[i - 1], b[i - 1])) return false;
  return true;
}

template <class T>
bool holds_block(const latx::barray2<T>& a, int n) {
  return a.extent(1) >= n && a.extent(2) >= n;
}

template <class T>
bool equal_matrix_t(const latx::barray2<T>& a, const latx::barray2<T>& b, int n) {
  if (n <= 0) return true;
  if (!holds_block(a, n) || !holds_block(b, n)) return false;
  const latx::mat1 A(a), B(b);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (!same(A(i, j), B(i, j))) return false;
  return true;
}

// Position of the first significant component among the first n, 0 if none.
template <class T>
int leading_index(std::span<const T> v, int n) {
  for (int i = 1; i <= n; ++i)
    if (significant(v[i - 1])) return i;
  return 0;
}

// With no leading component in either vector the ratio is taken as 0, which
// leaves residuals |a(i)| that are all negligible.
template <class T>
bool co_linear_t(std::span<const T> a, std::span<const T> b, int n) {
  if (n > length(a) || n > length(b)) return false;
  const int ld = leading_index(a, n);
  if (ld != leading_index(b, n)) return false;
  using R = decltype(widen(T{}));
  const R c = ld ? ratio(widen(a[ld - 1]), widen(b[ld - 1])) : R{};
  for (int i = 1; i <= n; ++i)
    if (significant(widen(a[i - 1]) - widen(b[i - 1]) * c)) return false;
  return true;
}

long long largest_magnitude(std::span<const int> v) {
  long long vmax = 0;
  for (int x : v) vmax = std::max(vmax, std::abs(static_cast<long long>(x)));
  return vmax;
}

// Index of the first prime >= lim, 1001 when the table holds none.
int first_prime_from(long long lim) {
  int k = 1;
  while (k <= 1000 && primes(k) < lim) ++k;
  return k;
}

bool divides_all(int p, std::span<const int> v) {
  return std::all_of(v.begin(), v.end(), [p](int x) { return x % p == 0; });
}

template <class T>
bool in_limits_t(int n, const latx::barray2<T>& limits, std::span<const T> v) {
  if (n <= 0) return true;
  if (n > length(v) || limits.extent(1) < 2 || limits.extent(2) < n) return false;
  const latx::mat1 lim(limits);
  for (int i = 1; i <= n; ++i)
    if (!(lim(1, i) <= v[i - 1] && v[i - 1] <= lim(2, i))) return false;
  return true;
}

}  // namespace

bool negligibler(float x) { return !(std::abs(x) > epsg); }
bool negligiblec(std::complex<float> z) { return !(modulus(z) > static_cast<double>(epsg)); }

bool zbelongn(float a) { return integral_within_epsg(a); }
bool zbelongv(std::span<const float> v) { return std::all_of(v.begin(), v.end(), integral_within_epsg); }
bool zbelongm(const latx::barray2<float>& a) { return std::all_of(a.begin(), a.end(), integral_within_epsg); }

bool equal_vector_i(std::span<const int> a, std::span<const int> b, int n) { return equal_vector_t(a, b, n); }
bool equal_vector_r(std::span<const float> a, std::span<const float> b, int n) { return equal_vector_t(a, b, n); }
bool equal_matrix_i(const latx::barray2<int>& a, const latx::barray2<int>& b, int n) {
  return equal_matrix_t(a, b, n);
}
bool equal_matrix_r(const latx::barray2<float>& a, const latx::barray2<float>& b, int n) {
  return equal_matrix_t(a, b, n);
}

bool co_linear_i(std::span<const int> a, std::span<const int> b, int n) { return co_linear_t(a, b, n); }
bool co_linear_r(std::span<const float> a, std::span<const float> b, int n) { return co_linear_t(a, b, n); }
bool co_linear_c(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n) {
  return co_linear_t(a, b, n);
}

// Trial division by the primes up to the first one >= the limit.
bool co_prime(std::span<const int> v, std::optional<int> imax) {
  const long long vmax = largest_magnitude(v);
  if (vmax == 1) return true;
  if (vmax == 0) return false;
  const long long lim = imax ? *imax : vmax;
  const int np = std::min(first_prime_from(lim), 1000);
  for (int k = 1; k <= np; ++k)
    if (divides_all(primes(k), v)) return false;
  return true;
}

// Divides out every prime up to the first one above the largest component, as
// often as it divides all components.
void co_prime_vector(std::span<const int> v, std::span<int> cv, int* f) {
  const std::span<int> w = cv.first(std::min(v.size(), cv.size()));
  std::copy_n(v.begin(), w.size(), w.begin());
  if (f) *f = 1;
  const long long vmax = largest_magnitude(w);
  if (vmax <= 1) return;
  const int j = first_prime_from(vmax + 1);
  if (j > 1000) return;
  int g = 1;
  for (int k = 1; k <= j; ++k) {
    const int p = primes(k);
    while (divides_all(p, w)) {
      for (int& x : w) x /= p;
      g *= p;
    }
  }
  if (f) *f = g;
}

bool in_limits_int(int n, const latx::barray2<int>& limits, std::span<const int> v) {
  return in_limits_t(n, limits, v);
}
bool in_limits_sp(int n, const latx::barray2<float>& limits, std::span<const float> v) {
  return in_limits_t(n, limits, v);
}
bool in_limits_dp(int n, const latx::barray2<double>& limits, std::span<const double> v) {
  return in_limits_t(n, limits, v);
}

}  // namespace latx_math_general
