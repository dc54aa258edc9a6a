// Linear algebra of the general module, single precision: LU factorisation,
// substitution and inversion, Gauss-Jordan inversion, determinants, and the
// symmetric and Hermitian eigen-decomposition (Householder tridiagonalisation,
// QL with implicit shifts, descending sort).
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <optional>
#include <utility>

#include "latx_math_general.h"

namespace latx_math_general {

namespace {

using latx::barray1;
using latx::barray2;
using latx::bounds;
using cmplx = std::complex<float>;

constexpr float pivot_tiny = 1.0e-20f;  // zero row, zero pivot, and its stand-in
constexpr float det_tiny = 1.0e-36f;    // determinant below which a matrix is singular
constexpr float eigen_tol = 1.0e-12f;   // zero test of the reduction and QL stages
constexpr int max_ql_sweeps = 40;       // per eigenvalue

using latx::mat1;
using latx::vec1;

template <class M>
bool holds(const M& a, int rows, int cols) {
  return a.rows() >= rows && a.cols() >= cols;
}

// Reallocates an output vector with bounds 1..n when it has fewer than n elements.
template <class T>
void fit_output(barray1<T>& v, int n) {
  if (v.extent(1) < n) v.allocate(bounds{1, n});
}

// Reallocates an output matrix as 1..n x 1..n when it is smaller than n x n.
template <class T>
void fit_output(barray2<T>& a, int n) {
  if (a.extent(1) < n || a.extent(2) < n) a.allocate(bounds{1, n}, bounds{1, n});
}

// The leading n x n block of a as a new matrix with bounds from 1.
template <class T>
barray2<T> leading_block(const barray2<T>& arr, int n) {
  mat1 a(arr);
  barray2<T> block(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) block(i, j) = a(i, j);
  return block;
}

// The real matrix [[X, -Y], [Y, X]] of order 2n for a(1..n,1..n) = X + iY.
barray2<float> real_representation(const barray2<cmplx>& arr, int n) {
  mat1 a(arr);
  barray2<float> w(2 * n, 2 * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      w(i, j) = a(i, j).real();
      w(n + i, n + j) = a(i, j).real();
      w(n + i, j) = a(i, j).imag();
      w(i, n + j) = -a(i, j).imag();
    }
  return w;
}

// ------------------------------------------------------------ LU factorisation

// Largest magnitude of row i over every column of a.
template <class M>
float row_max(const M& a, int i) {
  float big = 0.0f;
  for (int j = 1; j <= a.cols(); ++j) big = std::max(big, std::abs(a(i, j)));
  return big;
}

// Row j..n with the largest scaled magnitude in column j; of equals the first.
template <class M>
int pivot_row(const M& a, const barray1<float>& vv, int j, int n) {
  int imax = j;
  float big = vv(j) * std::abs(a(j, j));
  for (int i = j + 1; i <= n; ++i) {
    const float scaled = vv(i) * std::abs(a(i, j));
    if (scaled > big) {
      big = scaled;
      imax = i;
    }
  }
  return imax;
}

template <class M>
void swap_rows(const M& a, int i1, int i2) {
  for (int k = 1; k <= a.cols(); ++k) std::swap(a(i1, k), a(i2, k));
}

// Multipliers of column j and the rank-one update of the trailing block.
template <class M>
void eliminate(const M& a, int j, int n) {
  for (int i = j + 1; i <= n; ++i) a(i, j) /= a(j, j);
  for (int k = j + 1; k <= n; ++k)
    for (int i = j + 1; i <= n; ++i) a(i, k) -= a(i, j) * a(j, k);
}

// parity * product of the diagonal of U of order n, through the sum of the
// logarithms of its magnitudes.
template <class M>
float det_from_lu(const M& lu, int n, float parity) {
  float log_sum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (lu(i, i) < 0.0f) parity = -parity;
    log_sum += std::log(std::abs(lu(i, i)));
  }
  return parity * std::exp(log_sum);
}

// Forward and backward substitution of one right-hand side b(1..n), with b any
// accessor numbered from 1; the forward sums start at the first non-zero entry.
template <class M, class I, class V>
void substitute(const M& a, const I& indx, int n, const V& b) {
  int ii = 0;
  for (int i = 1; i <= n; ++i) {
    const int ll = indx(i);
    float s = b(ll);
    b(ll) = b(i);
    if (ii != 0) {
      for (int j = ii; j <= i - 1; ++j) s -= a(i, j) * b(j);
    } else if (s != 0.0f) {
      ii = i;
    }
    b(i) = s;
  }
  for (int i = n; i >= 1; --i) {
    float s = b(i);
    for (int j = i + 1; j <= n; ++j) s -= a(i, j) * b(j);
    b(i) = s / a(i, i);
  }
}

template <class I>
bool interchanges_valid(const I& indx, int n) {
  if (indx.size() < n) return false;
  for (int i = 1; i <= n; ++i)
    if (indx(i) < 1 || indx(i) > n) return false;
  return true;
}

// Determinant of the square work matrix w, factored in place.
float lu_determinant(barray2<float>& w) {
  float parity = 1.0f;
  bool singular = false;
  lu_decomp(w, parity, singular);
  return singular ? 0.0f : det_from_lu(w, w.extent(1), parity);
}

// ------------------------------------------------------- Gauss-Jordan inverse

// Largest magnitude of a(k..n,k..n); of equals the last in row-by-row order.
template <class M>
float full_pivot(const M& a, int k, int n, int& ik, int& jk) {
  float amax = 0.0f;
  for (int i = k; i <= n; ++i)
    for (int j = k; j <= n; ++j)
      if (!(std::abs(amax) - std::abs(a(i, j)) > 0.0f)) {
        amax = a(i, j);
        ik = i;
        jk = j;
      }
  return amax;
}

// Exchanges rows k and r over columns 1..n, the one moved down changing sign.
template <class M>
void swap_rows_negating(const M& a, int k, int r, int n) {
  for (int j = 1; j <= n; ++j) {
    const float t = a(k, j);
    a(k, j) = a(r, j);
    a(r, j) = -t;
  }
}

template <class M>
void swap_cols_negating(const M& a, int k, int c, int n) {
  for (int i = 1; i <= n; ++i) {
    const float t = a(i, k);
    a(i, k) = a(i, c);
    a(i, c) = -t;
  }
}

// One Gauss-Jordan step on the pivot a(k,k) = amax.
template <class M>
void gauss_jordan_step(const M& a, int k, int n, float amax) {
  for (int i = 1; i <= n; ++i)
    if (i != k) a(i, k) = -a(i, k) / amax;
  for (int j = 1; j <= n; ++j)
    if (j != k)
      for (int i = 1; i <= n; ++i)
        if (i != k) a(i, j) += a(i, k) * a(k, j);
  for (int j = 1; j <= n; ++j)
    if (j != k) a(k, j) /= amax;
  a(k, k) = 1.0f / amax;
}

// Undoes the pivoting: row pivots as column exchanges, column pivots as row ones.
template <class M>
void restore_order(const M& a, const barray1<int>& ik, const barray1<int>& jk, int n) {
  for (int k = n; k >= 1; --k) {
    if (ik(k) > k) swap_cols_negating(a, ik(k), k, n);
    if (jk(k) > k) swap_rows_negating(a, jk(k), k, n);
  }
}

// ------------------------------------------------------ eigen-decomposition

// Householder reduction to tridiagonal form; with_q accumulates Q in a.
template <bool with_q, class M, class V>
void householder(const M& a, int n, const V& d, const V& e) {
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    float h = 0.0f;
    float scale = 0.0f;
    if (l > 1)
      for (int k = 1; k <= l; ++k) scale += std::abs(a(i, k));
    if (l > 1 && scale > eigen_tol) {
      for (int k = 1; k <= l; ++k) {
        a(i, k) /= scale;
        h += a(i, k) * a(i, k);
      }
      float f = a(i, l);
      float g = f < 0.0f ? std::sqrt(h) : -std::sqrt(h);
      e(i) = scale * g;
      h -= f * g;
      a(i, l) = f - g;
      f = 0.0f;
      for (int j = 1; j <= l; ++j) {
        if constexpr (with_q) a(j, i) = a(i, j) / h;
        g = 0.0f;
        for (int k = 1; k <= j; ++k) g += a(j, k) * a(i, k);
        for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
        e(j) = g / h;
        f += e(j) * a(i, j);
      }
      const float hh = f / (h + h);
      for (int j = 1; j <= l; ++j) {
        f = a(i, j);
        g = e(j) - hh * f;
        e(j) = g;
        for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - f * e(k) - g * a(i, k);
      }
    } else {
      e(i) = a(i, l);
    }
    if constexpr (with_q) d(i) = h;
  }
  e(1) = 0.0f;
}

// Replaces a by the orthogonal Q of the reduction and takes out the diagonal.
template <class M, class V>
void accumulate_q(const M& a, int n, const V& d) {
  d(1) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (std::abs(d(i)) > eigen_tol)
      for (int j = 1; j <= l; ++j) {
        float g = 0.0f;
        for (int k = 1; k <= l; ++k) g += a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) -= g * a(k, i);
      }
    d(i) = a(i, i);
    a(i, i) = 1.0f;
    for (int j = 1; j <= l; ++j) {
      a(i, j) = 0.0f;
      a(j, i) = 0.0f;
    }
  }
}

// The sub-diagonal element e(m) is negligible against d(m) and d(m+1): adding
// it to dd = |d(m)| + |d(m+1)| changes dd by at most eigen_tol. The same
// rounded dd is added and taken away, so that the rounding of dd itself (some
// 1.0e-7 relative) does not count against e(m).
bool negligible_offdiag(float e, float d1, float d2) {
  const float dd = std::abs(d1) + std::abs(d2);
  return std::abs((std::abs(e) + dd) - dd) <= eigen_tol;
}

// First m of l..n-1 with a negligible e(m), or n.
template <class V>
int split_point(const V& d, const V& e, int l, int n) {
  int m = l;
  while (m < n && !negligible_offdiag(e(m), d(m), d(m + 1))) ++m;
  return m;
}

// One implicit-shift QL sweep on the block l..m; each plane rotation (i, s, c)
// is also handed to rotate. False when a rotation underflowed and the sweep
// ended early.
template <class V, class R>
bool ql_sweep(const V& d, const V& e, int l, int m, const R& rotate) {
  float g = (d(l + 1) - d(l)) / (2.0f * e(l));
  float r = std::sqrt(g * g + 1.0f);
  g = d(m) - d(l) + e(l) / (g >= 0.0f ? g + r : g - r);
  float s = 1.0f;
  float c = 1.0f;
  float p = 0.0f;
  for (int i = m - 1; i >= l; --i) {
    const float f = s * e(i);
    const float b = c * e(i);
    r = std::sqrt(f * f + g * g);
    e(i + 1) = r;
    if (std::abs(r) <= eigen_tol) {
      d(i + 1) -= p;
      e(m) = 0.0f;
      return false;
    }
    s = f / r;
    c = g / r;
    g = d(i + 1) - p;
    r = (d(i) - g) * s + 2.0f * c * b;
    p = s * r;
    d(i + 1) = g + p;
    g = c * r - b;
    rotate(i, s, c);
  }
  d(l) -= p;
  e(l) = g;
  e(m) = 0.0f;
  return true;
}

// QL iteration with implicit shifts on the tridiagonal matrix (d, e), every
// rotation handed to rotate; failure is the message after too many sweeps.
template <class V, class R>
void ql_implicit(const V& d, const V& e, int n, const R& rotate, const char* failure) {
  for (int i = 1; i <= n - 1; ++i) e(i) = e(i + 1);
  e(n) = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int sweeps = 0;
    for (int m = split_point(d, e, l, n); m != l; m = split_point(d, e, l, n)) {
      if (sweeps == max_ql_sweeps) {
        set_err_mathgen(failure);
        break;
      }
      ++sweeps;
      ql_sweep(d, e, l, m, rotate);
    }
  }
}

template <class M>
void swap_columns(const M& z, int j1, int j2, int n) {
  for (int k = 1; k <= n; ++k) std::swap(z(k, j1), z(k, j2));
}

// Selection sort of d(1..n) descending, with the columns of z when asked.
template <class V, class M>
void sort_descending(const V& d, const M& z, int n, bool with_vectors) {
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    float p = d(i);
    for (int j = i + 1; j <= n; ++j)
      if (d(j) >= p) {
        k = j;
        p = d(j);
      }
    if (k == i) continue;
    d(k) = d(i);
    d(i) = p;
    if (with_vectors) swap_columns(z, i, k, n);
  }
}

// Eigenvalues into d(1..order) and, when with_vectors, eigenvectors into the
// columns of z, of the symmetric work matrix z, sorted largest first.
void symmetric_eigen(barray2<float>& z, int order, barray1<float>& d, bool with_vectors) {
  barray1<float> e(order);
  if (with_vectors) {
    tred2(z, order, d, e);
    tqli2(d, e, order, z);
  } else {
    tred1(z, order, d, e);
    tqli1(d, e, order);
  }
  eigsrt(d, z, order, with_vectors ? 1 : 0);
}

// Zeroes eigen_values over its whole extent (made to hold n at least), clears
// the module error state and checks that a holds n x n; false after the
// dimension message.
template <class T>
bool start_diagonalize(const barray2<T>& a, int n, barray1<float>& eigen_values, const char* dimension_error) {
  fit_output(eigen_values, n);
  eigen_values.fill(0.0f);
  init_err_mathgen();
  if (holds(mat1(a), n, n)) return true;
  set_err_mathgen(dimension_error);
  return false;
}

}  // namespace

// ------------------------------------------------------------ LU and inverses

void lu_decomp(barray2<float>& a_arr, float& d, bool& singular, barray1<int>* indx) {
  mat1 a(a_arr);
  const int n = a.rows();
  singular = false;
  d = 1.0f;
  if (a.cols() < n) {
    singular = true;
    return;
  }
  barray1<float> vv(n);
  for (int i = 1; i <= n; ++i) vv(i) = row_max(a, i);
  for (int i = 1; i <= n; ++i)
    if (std::abs(vv(i)) <= pivot_tiny) {
      singular = true;
      return;
    }
  for (int i = 1; i <= n; ++i) vv(i) = 1.0f / vv(i);
  std::optional<vec1<barray1<int>>> interchange;
  if (indx) {
    fit_output(*indx, n);
    interchange.emplace(*indx);
  }
  for (int j = 1; j <= n; ++j) {
    const int imax = pivot_row(a, vv, j, n);
    if (imax != j) {
      swap_rows(a, imax, j);
      d = -d;
      vv(imax) = vv(j);
    }
    if (interchange) (*interchange)(j) = imax;
    if (std::abs(a(j, j)) <= pivot_tiny) {
      a(j, j) = pivot_tiny;
      singular = true;
      return;
    }
    eliminate(a, j, n);
  }
}

void lu_backsub(const barray2<float>& a_arr, const barray1<int>& indx_arr, barray1<float>& b_arr) {
  mat1 a(a_arr);
  vec1 indx(indx_arr);
  vec1 b(b_arr);
  const int n = a.rows();
  if (a.cols() < n || b.size() < n || !interchanges_valid(indx, n)) return;
  substitute(a, indx, n, b);
}

void invert_matrix(const barray2<float>& a_arr, barray2<float>& b_arr, bool& singular, barray1<int>* perm) {
  const int n = a_arr.extent(1);
  if (a_arr.extent(2) < n) {
    singular = true;
    return;
  }
  barray2<float> lu = leading_block(a_arr, n);
  barray1<int> interchange(n);
  float parity = 1.0f;
  lu_decomp(lu, parity, singular, &interchange);
  if (perm && n >= 1) {
    fit_output(*perm, n);
    vec1 p(*perm);
    for (int i = 1; i <= n; ++i) p(i) = interchange(i);
  }
  fit_output(b_arr, n);
  mat1 b(b_arr);
  if (!singular && std::abs(det_from_lu(lu, n, parity)) <= det_tiny) singular = true;
  if (singular) {
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) b(i, j) = lu(i, j);
    return;
  }
  b_arr.fill(0.0f);
  for (int i = 1; i <= n; ++i) {
    b(i, i) = 1.0f;
    substitute(lu, interchange, n, [&b, i](int k) -> float& { return b(k, i); });
  }
}

void matinv(barray2<float>& a_arr, int n) {
  mat1 a(a_arr);
  if (!holds(a, n, n)) return;
  barray1<int> ik(n);
  barray1<int> jk(n);
  for (int k = 1; k <= n; ++k) {
    const float amax = full_pivot(a, k, n, ik(k), jk(k));
    if (amax == 0.0f) {
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) a(i, j) = std::numeric_limits<float>::quiet_NaN();
      return;
    }
    if (ik(k) > k) swap_rows_negating(a, k, ik(k), n);
    if (jk(k) > k) swap_cols_negating(a, k, jk(k), n);
    gauss_jordan_step(a, k, n, amax);
  }
  restore_order(a, ik, jk, n);
}

// ---------------------------------------------------------------- determinants

void determinant_r(const barray2<float>& a, int n, float& det_value) {
  if (!holds(mat1(a), n, n)) {
    det_value = 0.0f;
    return;
  }
  barray2<float> w = leading_block(a, n);
  det_value = lu_determinant(w);
}

void determinant_c(const barray2<cmplx>& a, int n, float& det_value) {
  if (!holds(mat1(a), n, n)) {
    det_value = 0.0f;
    return;
  }
  barray2<float> w = real_representation(a, n);
  det_value = lu_determinant(w);
}

// ------------------------------------------------------- eigen-decomposition

void diagonalize_symm(const barray2<float>& a, int n, barray1<float>& eigen_values, barray2<float>* eigen_vectors) {
  if (!start_diagonalize(a, n, eigen_values,
                         " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n "))
    return;
  if (n < 1) return;
  barray2<float> z = leading_block(a, n);
  symmetric_eigen(z, n, eigen_values, eigen_vectors != nullptr);
  if (!eigen_vectors) return;
  fit_output(*eigen_vectors, n);
  mat1 vectors(*eigen_vectors);
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) vectors(k, j) = z(k, j);
}

void diagonalize_herm(const barray2<cmplx>& a, int n, barray1<float>& eigen_values,
                      barray2<cmplx>* eigen_vectors) {
  if (!start_diagonalize(a, n, eigen_values,
                         " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n "))
    return;
  if (n < 1) return;
  barray2<float> z = real_representation(a, n);
  barray1<float> d(2 * n);
  symmetric_eigen(z, 2 * n, d, eigen_vectors != nullptr);
  vec1 values(eigen_values);
  for (int j = 1; j <= n; ++j) values(j) = d(2 * j - 1);
  if (!eigen_vectors) return;
  fit_output(*eigen_vectors, n);
  mat1 vectors(*eigen_vectors);
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) vectors(k, j) = cmplx(z(k, 2 * j - 1), z(n + k, 2 * j - 1));
}

void tred1(barray2<float>& a_arr, int n, barray1<float>& tri_diag, barray1<float>& tri_offdiag) {
  mat1 a(a_arr);
  if (n < 1 || !holds(a, n, n)) return;
  fit_output(tri_diag, n);
  fit_output(tri_offdiag, n);
  vec1 d(tri_diag);
  householder<false>(a, n, d, vec1(tri_offdiag));
  for (int i = 1; i <= n; ++i) d(i) = a(i, i);
}

void tred2(barray2<float>& a_arr, int n, barray1<float>& tri_diag, barray1<float>& tri_offdiag) {
  mat1 a(a_arr);
  if (n < 1 || !holds(a, n, n)) return;
  fit_output(tri_diag, n);
  fit_output(tri_offdiag, n);
  vec1 d(tri_diag);
  householder<true>(a, n, d, vec1(tri_offdiag));
  accumulate_q(a, n, d);
}

void tqli1(barray1<float>& tri_diag, barray1<float>& tri_offdiag, int n) {
  init_err_mathgen();
  vec1 d(tri_diag);
  vec1 e(tri_offdiag);
  if (n < 1 || d.size() < n || e.size() < n) return;
  ql_implicit(d, e, n, [](int, float, float) {}, " Too many iterations in TQLI1");
}

void tqli2(barray1<float>& tri_diag, barray1<float>& tri_offdiag, int n, barray2<float>& eigen_vectors) {
  init_err_mathgen();
  vec1 d(tri_diag);
  vec1 e(tri_offdiag);
  mat1 z(eigen_vectors);
  if (n < 1 || d.size() < n || e.size() < n || !holds(z, n, n)) return;
  const auto rotate_columns = [&z, n](int i, float s, float c) {
    for (int k = 1; k <= n; ++k) {
      const float f = z(k, i + 1);
      z(k, i + 1) = s * z(k, i) + c * f;
      z(k, i) = c * z(k, i) - s * f;
    }
  };
  ql_implicit(d, e, n, rotate_columns, " Too many iterations in TQLI2");
}

void eigsrt(barray1<float>& eigen_values, barray2<float>& eigen_vectors, int n, int vector_flag) {
  vec1 d(eigen_values);
  mat1 z(eigen_vectors);
  const bool with_vectors = vector_flag == 1;
  if (n < 2 || d.size() < n || (with_vectors && !holds(z, n, n))) return;
  sort_descending(d, z, n, with_vectors);
}

}  // namespace latx_math_general
