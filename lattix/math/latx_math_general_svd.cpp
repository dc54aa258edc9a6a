// Singular value decomposition of the general module (Householder reduction to
// bidiagonal form, accumulation of the transformations, implicit-shift QR on the
// bidiagonal), its hypotenuse and outer-product helpers, and the rank and
// linear-dependence tests built on it.
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <type_traits>

#include "latx_math_general.h"

namespace latx_math_general {

namespace {

using latx::barray1;
using latx::barray2;
using cmplx = std::complex<float>;

constexpr int max_svd_passes = 500;           // per singular value, counted from 1
constexpr double dependence_tol = 1.0e-6;     // singular values above it count

using latx::mat1;
using latx::vec1;

// Smallest positive normal number of the working kind.
template <class T>
constexpr T tiny = std::numeric_limits<T>::min();

template <class T>
T pythag(T x, T y) {
  const T ax = std::abs(x);
  const T ay = std::abs(y);
  if (ax > ay) return ax * std::sqrt(T(1) + (ay / ax) * (ay / ax));
  if (ay < tiny<T>) return T(0);
  return ay * std::sqrt(T(1) + (ax / ay) * (ax / ay));
}

template <class T>
barray2<T> outerprod(const barray1<T>& p_arr, const barray1<T>& q_arr) {
  vec1 p(p_arr);
  vec1 q(q_arr);
  barray2<T> pq(p.size(), q.size());
  for (int j = 1; j <= q.size(); ++j)
    for (int i = 1; i <= p.size(); ++i) pq(i, j) = p(i) * q(j);
  return pq;
}

// -g carries the sign opposite to f (a negative zero counting as positive).
template <class T>
T reflector_g(T f, T s) {
  return f >= T(0) ? -std::sqrt(s) : std::sqrt(s);
}

// Householder reflection of a(i..m, i), applied to columns i+1..n by one
// matrix-vector product and one rank-one update; returns g (0 when skipped) and
// the column scale.
template <class T, class M>
T reflect_column(const M& a, int i, int m, int n, T& scale) {
  scale = T(0);
  for (int k = i; k <= m; ++k) scale += std::abs(a(k, i));
  if (!(std::abs(scale) > tiny<T>)) return T(0);
  T s = T(0);
  for (int k = i; k <= m; ++k) {
    a(k, i) /= scale;
    s += a(k, i) * a(k, i);
  }
  const T f = a(i, i);
  const T g = reflector_g(f, s);
  const T h = f * g - s;
  a(i, i) = f - g;
  barray1<T> t(n);
  for (int j = i + 1; j <= n; ++j) {
    for (int k = i; k <= m; ++k) t(j) += a(k, i) * a(k, j);
    t(j) /= h;
  }
  for (int j = i + 1; j <= n; ++j)
    for (int k = i; k <= m; ++k) a(k, j) += a(k, i) * t(j);
  for (int k = i; k <= m; ++k) a(k, i) *= scale;
  return g;
}

// The same on row i over columns i+1..n, applied to rows i+1..m; e(i+1..n)
// receives the scaled reflector.
template <class T, class M>
T reflect_row(const M& a, int i, int m, int n, T& scale, barray1<T>& e) {
  scale = T(0);
  for (int k = i + 1; k <= n; ++k) scale += std::abs(a(i, k));
  if (!(std::abs(scale) > tiny<T>)) return T(0);
  T s = T(0);
  for (int k = i + 1; k <= n; ++k) {
    a(i, k) /= scale;
    s += a(i, k) * a(i, k);
  }
  const T f = a(i, i + 1);
  const T g = reflector_g(f, s);
  const T h = f * g - s;
  a(i, i + 1) = f - g;
  for (int k = i + 1; k <= n; ++k) e(k) = a(i, k) / h;
  barray1<T> t(m);
  for (int r = i + 1; r <= m; ++r)
    for (int k = i + 1; k <= n; ++k) t(r) += a(r, k) * a(i, k);
  for (int k = i + 1; k <= n; ++k)
    for (int r = i + 1; r <= m; ++r) a(r, k) += t(r) * e(k);
  for (int k = i + 1; k <= n; ++k) a(i, k) *= scale;
  return g;
}

// Reduction to upper bidiagonal form: diagonal in w, super-diagonal in e.
template <class T, class M, class W>
void bidiagonalize(const M& a, int m, int n, const W& w, barray1<T>& e) {
  T g = T(0);
  T scale = T(0);
  for (int i = 1; i <= n; ++i) {
    e(i) = scale * g;
    g = T(0);
    scale = T(0);
    if (i <= m) g = reflect_column(a, i, m, n, scale);
    w(i) = scale * g;
    g = T(0);
    scale = T(0);
    if (i <= m && i != n) g = reflect_row(a, i, m, n, scale, e);
  }
}

// Accumulates the right-hand transformations, stored in the rows of a, into v.
template <class T, class M, class V>
void accumulate_right(const M& a, int n, const barray1<T>& e, const V& v) {
  for (int i = n; i >= 1; --i) {
    const int l = i + 1;
    if (i < n) {
      const T g = e(l);
      if (std::abs(g) > tiny<T>) {
        for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
        barray1<T> t(n);
        for (int j = l; j <= n; ++j)
          for (int k = l; k <= n; ++k) t(j) += a(i, k) * v(k, j);
        for (int j = l; j <= n; ++j)
          for (int k = l; k <= n; ++k) v(k, j) += v(k, i) * t(j);
      }
      for (int j = l; j <= n; ++j) {
        v(i, j) = T(0);
        v(j, i) = T(0);
      }
    }
    v(i, i) = T(1);
  }
}

// Accumulates the left-hand transformations in place in a, which becomes U.
template <class M, class W>
void accumulate_left(const M& a, int m, int n, const W& w) {
  using T = std::remove_cvref_t<decltype(w(1))>;
  for (int i = std::min(m, n); i >= 1; --i) {
    const int l = i + 1;
    T g = w(i);
    for (int j = l; j <= n; ++j) a(i, j) = T(0);
    if (std::abs(g) > tiny<T>) {
      g = T(1) / g;
      barray1<T> t(n);
      for (int j = l; j <= n; ++j) {
        for (int k = l; k <= m; ++k) t(j) += a(k, i) * a(k, j);
        t(j) = (t(j) / a(i, i)) * g;
      }
      for (int j = l; j <= n; ++j)
        for (int k = i; k <= m; ++k) a(k, j) += a(k, i) * t(j);
      for (int k = i; k <= m; ++k) a(k, i) *= g;
    } else {
      for (int k = i; k <= m; ++k) a(k, i) = T(0);
    }
    a(i, i) += T(1);
  }
}

// Plane rotation of columns j and i over rows 1..rows.
template <class M, class T>
void rotate_columns(const M& a, int rows, int j, int i, T c, T s) {
  for (int r = 1; r <= rows; ++r) {
    const T xj = a(r, j);
    const T xi = a(r, i);
    a(r, j) = xj * c + xi * s;
    a(r, i) = -xj * s + xi * c;
  }
}

// The bidiagonal form with its fixed norm bound, and the matrices it rotates.
template <class T, class M, class W, class V>
struct bidiagonal {
  const M& a;
  const W& w;
  const V& v;
  barray1<T>& e;
  int m;
  int n;
  T bound;

  bool negligible(T x) const { return std::abs(x) + bound == bound; }
};

// Cancels e(l) when w(l-1) is negligible, rotating into columns l-1 and i of a.
template <class B>
void cancel(const B& bd, int l, int k) {
  using T = decltype(bd.bound);
  T c = T(0);
  T s = T(1);
  for (int i = l; i <= k; ++i) {
    const T f = s * bd.e(i);
    bd.e(i) = c * bd.e(i);
    if (bd.negligible(f)) break;
    const T g = bd.w(i);
    T h = pythag(f, g);
    bd.w(i) = h;
    h = T(1) / h;
    c = g * h;
    s = -f * h;
    rotate_columns(bd.a, bd.m, l - 1, i, c, s);
  }
}

// Start of the unreduced block ending at k; position 1 at the latest.
template <class B>
int split_start(const B& bd, int k) {
  int l = k;
  for (; l > 1; --l) {
    if (bd.negligible(bd.e(l))) break;
    if (bd.negligible(bd.w(l - 1))) {
      cancel(bd, l, k);
      break;
    }
  }
  return l;
}

// One implicit-shift QR sweep on the block l..k, shifted by the eigenvalue of
// the trailing 2 x 2 block.
template <class B>
void qr_sweep(const B& bd, int l, int k) {
  using T = decltype(bd.bound);
  T z = bd.w(k);
  T x = bd.w(l);
  T y = bd.w(k - 1);
  T g = bd.e(k - 1);
  T h = bd.e(k);
  T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
  g = pythag(f, T(1));
  const T signed_g = f >= T(0) ? std::abs(g) : -std::abs(g);
  f = ((x - z) * (x + z) + h * ((y / (f + signed_g)) - h)) / x;
  T c = T(1);
  T s = T(1);
  for (int j = l; j <= k - 1; ++j) {
    const int i = j + 1;
    g = bd.e(i);
    y = bd.w(i);
    h = s * g;
    g = c * g;
    z = pythag(f, h);
    bd.e(j) = z;
    c = f / z;
    s = h / z;
    f = x * c + g * s;
    g = -x * s + g * c;
    h = y * s;
    y = y * c;
    rotate_columns(bd.v, bd.n, j, i, c, s);
    z = pythag(f, h);
    bd.w(j) = z;
    if (std::abs(z) > tiny<T>) {
      z = T(1) / z;
      c = f * z;
      s = h * z;
    }
    f = c * g + s * y;
    x = -s * g + c * y;
    rotate_columns(bd.a, bd.m, j, i, c, s);
  }
  bd.e(l) = T(0);
  bd.e(k) = f;
  bd.w(k) = x;
}

// Diagonalises the bidiagonal form; false when a singular value is still
// coupled after the last pass.
template <class B>
bool diagonalize_bidiagonal(const B& bd) {
  using T = decltype(bd.bound);
  for (int k = bd.n; k >= 1; --k)
    for (int pass = 1;; ++pass) {
      const int l = split_start(bd, k);
      if (l == k) {
        const T z = bd.w(k);
        if (z < T(0)) {
          bd.w(k) = -z;
          for (int r = 1; r <= bd.n; ++r) bd.v(r, k) = -bd.v(r, k);
        }
        break;
      }
      if (pass == max_svd_passes) return false;
      qr_sweep(bd, l, k);
    }
  return true;
}

template <class T>
void svdcmp(barray2<T>& a_arr, barray1<T>& w_arr, barray2<T>& v_arr, const char* dimension_error,
            const char* convergence_error) {
  init_err_mathgen();
  mat1 a(a_arr);
  vec1 w(w_arr);
  mat1 v(v_arr);
  const int m = a.rows();
  const int n = a.cols();
  if (v.rows() != n || v.cols() != n || w.size() != n) {
    set_err_mathgen(dimension_error);
    return;
  }
  barray1<T> e(n);
  bidiagonalize(a, m, n, w, e);
  T bound = T(0);
  for (int i = 1; i <= n; ++i) bound = std::max(bound, std::abs(w(i)) + std::abs(e(i)));
  accumulate_right(a, n, e, v);
  accumulate_left(a, m, n, w);
  const bidiagonal<T, decltype(a), decltype(w), decltype(v)> bd{a, w, v, e, m, n, bound};
  if (!diagonalize_bidiagonal(bd)) set_err_mathgen(convergence_error);
}

// Number of singular values of a above tol; 0 after a failed decomposition.
template <class T>
int rank_of(const barray2<T>& a_arr, T tol, void (*decompose)(barray2<T>&, barray1<T>&, barray2<T>&)) {
  mat1 a(a_arr);
  const int m = a.rows();
  const int n = a.cols();
  barray2<T> u(m, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) u(i, j) = a(i, j);
  barray1<T> w(n);
  barray2<T> v(n, n);
  decompose(u, w, v);
  if (err_mathgen || n < 1) return 0;
  return static_cast<int>(std::count_if(w.begin(), w.end(), [tol](T x) { return x > tol; }));
}

// The messages of one linear-dependence member.
struct dependence_messages {
  const char* dimension;
  const char* incompatible;
};

constexpr dependence_messages messages_r{" Linear_DependentR: Error in dimension of input matrix or vector",
                                         " Linear_DependentR: input dimension of vector incompatible with matrix"};
constexpr dependence_messages messages_i{" Linear_DependentI: Error in dimension of input matrix or vector",
                                         " Linear_DependentI: input dimension of vector incompatible with matrix"};
constexpr dependence_messages messages_c{" Linear_DependentC: Error in dimension of input matrix or vector",
                                         " Linear_DependentC: input dimension of vector incompatible with matrix"};

// Clears the module error state and checks that a(1..na) and b(1..m,1..n) lie
// within their arrays (negative counts rejected); false after the message.
template <class A, class B>
bool dependence_sizes_fit(const A& a, int na, const B& b, int m, int n, const dependence_messages& texts) {
  init_err_mathgen();
  if (m >= 0 && n >= 0 && na >= 0 && m <= b.rows() && n <= b.cols() && na <= a.size()) return true;
  set_err_mathgen(texts.dimension);
  return false;
}

double widen(float x) { return x; }
double widen(int x) { return static_cast<float>(x); }

int dependence_rank(const barray2<double>& c) {
  int r = 0;
  rank_dp(c, dependence_tol, r);
  return r;
}

// Linear dependence of a real or integer vector with the rows or columns of b.
template <class T>
void linear_dependent_real(const barray1<T>& a_arr, int na, const barray2<T>& b_arr, int m, int n, bool& dependent,
                           const dependence_messages& texts) {
  dependent = true;
  vec1 a(a_arr);
  mat1 b(b_arr);
  if (!dependence_sizes_fit(a, na, b, m, n, texts)) return;
  const int order = std::max(m, n) + 1;
  barray2<double> c(order, order);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) c(i, j) = widen(b(i, j));
  if (na == n) {
    if (m + 1 > n) return;
    for (int j = 1; j <= n; ++j) c(m + 1, j) = widen(a(j));
    dependent = dependence_rank(c) != m + 1;
  } else if (na == m) {
    if (n + 1 > m) return;
    for (int i = 1; i <= m; ++i) c(i, n + 1) = widen(a(i));
    dependent = dependence_rank(c) != n + 1;
  } else {
    set_err_mathgen(texts.incompatible);
  }
}

// The real image of b (m x n complex) in c: X and Y as blocks, rows (X, Y) over
// (-Y, X) for the row reading, columns (X over Y) beside (-Y over X) for the
// column reading.
template <class B>
void fill_complex_image(barray2<double>& c, const B& b, int m, int n, bool rows) {
  const int s = rows ? 1 : -1;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) {
      const double x = b(i, j).real();
      const double y = b(i, j).imag();
      c(i, j) = x;
      c(m + i, n + j) = x;
      c(i, n + j) = s * y;
      c(m + i, j) = -s * y;
    }
}

}  // namespace

double pythag_dp(double x, double y) { return pythag(x, y); }
float pythag_sp(float x, float y) { return pythag(x, y); }

barray2<double> outerprod_dp(const barray1<double>& p, const barray1<double>& q) { return outerprod(p, q); }
barray2<float> outerprod_sp(const barray1<float>& p, const barray1<float>& q) { return outerprod(p, q); }

void svdcmp_dp(barray2<double>& a, barray1<double>& w, barray2<double>& v) {
  svdcmp(a, w, v, " => Physical dimensions of arguments in SVDcmp_dp are not compatible ",
         " => SVDcmp_dp: convergence not reached ! ");
}

void svdcmp_sp(barray2<float>& a, barray1<float>& w, barray2<float>& v) {
  svdcmp(a, w, v, " => Physical dimensions of arguments in SVDcmp_sp are not compatible ",
         " => SVDcmp_sp: convergence not reached ! ");
}

void rank_dp(const barray2<double>& a, double tol, int& rank) { rank = rank_of(a, tol, &svdcmp_dp); }
void rank_sp(const barray2<float>& a, float tol, int& rank) { rank = rank_of(a, tol, &svdcmp_sp); }

void linear_dependentr(const barray1<float>& a, int na, const barray2<float>& b, int m, int n, bool& dependent) {
  linear_dependent_real(a, na, b, m, n, dependent, messages_r);
}

void linear_dependenti(const barray1<int>& a, int na, const barray2<int>& b, int m, int n, bool& dependent) {
  linear_dependent_real(a, na, b, m, n, dependent, messages_i);
}

void linear_dependentc(const barray1<cmplx>& a_arr, int na, const barray2<cmplx>& b_arr, int m, int n,
                       bool& dependent) {
  dependent = true;
  vec1 a(a_arr);
  mat1 b(b_arr);
  if (!dependence_sizes_fit(a, na, b, m, n, messages_c)) return;
  const int order = 2 * (std::max(m, n) + 1);
  barray2<double> c(order, order);
  if (na == n) {
    if (2 * m + 1 >= 2 * n) return;
    fill_complex_image(c, b, m, n, true);
    for (int j = 1; j <= n; ++j) {
      const double p = a(j).real();
      const double q = a(j).imag();
      c(2 * m + 1, j) = p;
      c(2 * m + 1, n + j) = q;
      c(2 * m + 2, j) = -q;
      c(2 * m + 2, n + j) = p;
    }
    dependent = dependence_rank(c) != std::min(2 * n, 2 * m + 2);
  } else if (na == m) {
    if (2 * n + 1 >= 2 * m) return;
    fill_complex_image(c, b, m, n, false);
    for (int i = 1; i <= m; ++i) {
      const double p = a(i).real();
      const double q = a(i).imag();
      c(i, 2 * n + 1) = p;
      c(m + i, 2 * n + 1) = q;
      c(i, 2 * n + 2) = -q;
      c(m + i, 2 * n + 2) = p;
    }
    dependent = dependence_rank(c) != std::min(2 * m, 2 * n + 2);
  } else {
    set_err_mathgen(messages_c.incompatible);
  }
}

}  // namespace latx_math_general
