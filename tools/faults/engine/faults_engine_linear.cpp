// The small dense linear systems of the engine: Crout's LU decomposition of
// real matrices (layer probabilities), Gaussian elimination of complex
// matrices (stacking recursion) on four strided vector kernels, and the
// complex matrix products of the transition-matrix power.
#include <cmath>

#include "faults_engine.h"
#include "faults_engine_internal.h"

namespace faults_engine {

using detail::cabs1;
using detail::cdiv;
using detail::cmul;
using detail::say;

// ---------------------------------------------------------------- real LU

bool LUDCMP(latx::barray2<double>& a, latx::barray1<int>& row_order, int n, double& det) {
  // The factors replace a: U on and above the diagonal, L below it with an implied diagonal of 1.
  // The determinant is the product of the pivots, with its sign turned at each row swap; for n < 1
  // it stays 1.
  det = 1.0;
  if (n > 100) {
    say(" Matrix too large for LUDCMP");
    return false;
  }
  if (n < 1) return true;
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j) big = std::max(big, std::abs(a(i, j)));
    // Pivots are compared relative to the largest entry of their row, so multiplying an equation
    // by 100 does not make it a better pivot row.
    if (big != 0.0) lu_scale(i) = 1.0 / big;
  }
  for (int j = 1; j <= n; ++j) {
    // Rows must go downwards, since each entry uses the finished entries above it in the same
    // column.
    for (int i = 1; i < j; ++i) {
      double s = a(i, j);
      for (int k = 1; k < i; ++k) s -= a(i, k) * a(k, j);
      a(i, j) = s;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      double s = a(i, j);
      for (int k = 1; k < j; ++k) s -= a(i, k) * a(k, j);
      a(i, j) = s;
      const double t = lu_scale(i) * std::abs(s);
      // On a tie the later row wins.
      if (t >= big) {
        big = t;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = 1; k <= n; ++k) std::swap(a(imax, k), a(j, k));
      det = -det;
      // One-way copy is enough: the scale of row j is not read again once column j is done.
      lu_scale(imax) = lu_scale(j);
    }
    row_order(j) = imax;
    // Keeps the divisions here and in LU_SOLVE defined. The return value does not signal the
    // replacement.
    if (a(j, j) == 0.0) a(j, j) = 1.0e-20;
    if (j < n) {
      const double inv = 1.0 / a(j, j);
      for (int i = j + 1; i <= n; ++i) a(i, j) *= inv;
    }
    det *= a(j, j);
  }
  return true;
}

void LU_SOLVE(const latx::barray2<double>& a, latx::barray1<double>& b, const latx::barray1<int>& row_order, int n) {
  // Marks the first nonzero entry of the right-hand side, so leading zeros cost no inner loop: for
  // (0, 0, 5) the sums are skipped in all three rows.
  int ii = 0;
  for (int i = 1; i <= n; ++i) {
    // The row swaps of LUDCMP are replayed in their original order during the forward pass, so b
    // must arrive unpermuted.
    const int p = row_order(i);
    double s = b(p);
    b(p) = b(i);
    if (ii != 0) {
      for (int j = ii; j < i; ++j) s -= a(i, j) * b(j);
    } else if (s != 0.0) {
      ii = i;
    }
    b(i) = s;
  }
  // Back substitution divides by the pivots, which L does not need because its diagonal is 1.
  for (int i = n; i >= 1; --i) {
    double s = b(i);
    for (int j = i + 1; j <= n; ++j) s -= a(i, j) * b(j);
    b(i) = s / a(i, i);
  }
}

// ---------------------------------------------------------------- complex vector kernels

namespace {

// Offset of element i (1..n) of a strided vector.
inline long stride_offset(int i, int n, int inc) { return inc > 0 ? long(i - 1) * inc : long(i - n) * inc; }

}  // namespace

void CVEC_ADD_MULTIPLE(int n, complex a, const complex* x, int incx, complex* y, int incy) {
  if (n < 1 || cabs1(a) == 0.0) return;
  if (incx == 1 && incy == 1) {
    for (int i = 0; i < n; ++i) y[i] += cmul(a, x[i]);
    return;
  }
  // A negative stride starts from the far end: with n = 3 and a stride of -1, the offsets are 2,
  // 1, 0.
  for (int i = 1; i <= n; ++i) y[stride_offset(i, n, incy)] += cmul(a, x[stride_offset(i, n, incx)]);
}

// Only x is conjugated, so swapping the two vectors conjugates the result.
complex CVEC_DOT_CONJ(int n, const complex* x, int incx, const complex* y, int incy) {
  complex sum = 0.0;
  for (int i = 1; i <= n; ++i) sum += cmul(std::conj(x[stride_offset(i, n, incx)]), y[stride_offset(i, n, incy)]);
  return sum;
}

void CVEC_SCALE(int n, complex a, complex* x, int incx) {
  for (int i = 0; i < n; ++i) x[long(i) * incx] = cmul(a, x[long(i) * incx]);
}

// Returns a position counted from 1, or 0 for an empty vector. The strict comparison keeps the
// first of equal entries.
int CVEC_MAX_INDEX(int n, const complex* x, int incx) {
  if (n < 1) return 0;
  if (n == 1) return 1;
  int best = 1;
  double big = cabs1(x[0]);
  for (int i = 2; i <= n; ++i) {
    const double m = cabs1(x[long(i - 1) * incx]);
    if (m > big) {
      big = m;
      best = i;
    }
  }
  return best;
}

// ---------------------------------------------------------------- complex LU

void CLU_FACTOR(latx::barray2<complex>& a, int n, latx::barray1<int>& pivots, int& zero_col) {
  // Gaussian elimination with partial pivoting. A zero pivot does not stop it; zero_col ends up
  // naming the last such column, and 0 means that the factors can be used.
  zero_col = 0;
  for (int k = 1; k <= n - 1; ++k) {
    // The search sees only the column from row k down, so its result is shifted back: with k = 3,
    // a result of 2 means row 4.
    const int l = CVEC_MAX_INDEX(n - k + 1, &a(k, k), 1) + k - 1;
    pivots(k) = l;
    if (cabs1(a(l, k)) == 0.0) {
      zero_col = k;
      continue;
    }
    if (l != k) std::swap(a(l, k), a(k, k));
    // Multipliers are stored negated, which is why the updates here and in CLU_SOLVE add rather
    // than subtract.
    CVEC_SCALE(n - k, cdiv(complex(-1.0, 0.0), a(k, k)), &a(k + 1, k), 1);
    for (int j = k + 1; j <= n; ++j) {
      // The pivot row's entry is read before the swap. Earlier columns are not swapped, so the
      // stored multipliers keep their places and CLU_SOLVE must alternate swaps with updates.
      const complex t = a(l, j);
      if (l != k) {
        a(l, j) = a(k, j);
        a(k, j) = t;
      }
      CVEC_ADD_MULTIPLE(n - k, t, &a(k + 1, k), 1, &a(k + 1, j), 1);
    }
  }
  pivots(n) = n;
  // The loop stops before the last column, so its pivot needs a test of its own.
  if (cabs1(a(n, n)) == 0.0) zero_col = n;
}

void CLU_SOLVE(const latx::barray2<complex>& a, int n, const latx::barray1<int>& pivots, latx::barray1<complex>& b,
               int conj_trans) {
  // Zero solves with the matrix itself, any other value with its conjugate transpose. Either way b
  // is replaced by the solution.
  if (conj_trans == 0) {
    for (int k = 1; k <= n - 1; ++k) {
      const int l = pivots(k);
      const complex t = b(l);
      if (l != k) {
        b(l) = b(k);
        b(k) = t;
      }
      CVEC_ADD_MULTIPLE(n - k, t, &a(k + 1, k), 1, &b(k + 1), 1);
    }
    for (int k = n; k >= 1; --k) {
      b(k) = cdiv(b(k), a(k, k));
      // As soon as one unknown is known, its share is removed from all rows above, which walks
      // down a column of contiguous storage.
      CVEC_ADD_MULTIPLE(k - 1, -b(k), &a(1, k), 1, &b(1), 1);
    }
    return;
  }
  // For the conjugate transpose the order reverses: first the upper factor from the top, then the
  // multipliers from the bottom, with the swaps undone last to first.
  for (int k = 1; k <= n; ++k) {
    const complex t = CVEC_DOT_CONJ(k - 1, &a(1, k), 1, &b(1), 1);
    b(k) = cdiv(b(k) - t, std::conj(a(k, k)));
  }
  for (int k = n - 1; k >= 1; --k) {
    b(k) += CVEC_DOT_CONJ(n - k, &a(k + 1, k), 1, &b(k + 1), 1);
    const int l = pivots(k);
    if (l != k) std::swap(b(l), b(k));
  }
}

// ---------------------------------------------------------------- matrix products and power

namespace {

constexpr int ld = max_layer_types;  // leading dimension of the engine's matrices

// Elements are stored column by column, so (2, 3) lies at offset 1 + 2 * ld. The stride is ld even
// when n is smaller.
inline complex& at(complex* m, int i, int j) { return m[(i - 1) + (j - 1) * ld]; }
inline const complex& at(const complex* m, int i, int j) { return m[(i - 1) + (j - 1) * ld]; }

// a := a b on the n x n block of two matrices of the engine's storage.
void multiply_in_place(complex* a, const complex* b, int n) {
  // The old a is saved because its entries are cleared before the product is summed. For the same
  // reason b must not be a or the scratch matrix.
  complex* s = prod_scratch.data();
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      at(s, i, j) = at(a, i, j);
      at(a, i, j) = 0.0;
    }
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) {
      const complex bkj = at(b, k, j);
      for (int i = 1; i <= n; ++i) at(a, i, j) += cmul(at(s, i, k), bkj);
    }
}

// out := a a on the n x n block.
void square_into(complex* out, const complex* a, int n) {
  // Clearing out first means that it must be a different matrix from a.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) at(out, i, j) = 0.0;
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) {
      const complex akj = at(a, k, j);
      for (int i = 1; i <= n; ++i) at(out, i, j) += cmul(at(a, i, k), akj);
    }
}

complex* slot(int i) { return &mat_powers(1, 1, i); }

}  // namespace

void CMAT_MULTIPLY(latx::barray2<complex>& a, const latx::barray2<complex>& b, int n) {
  multiply_in_place(a.data(), b.data(), n);
}

void CMAT_SQUARE(latx::barray2<complex>& out, const latx::barray2<complex>& a, int n) {
  square_into(out.data(), a.data(), n);
}

// Raises trans_matrix to the power whose binary digits, lowest first, are in bin_digits. Slot i
// holds the power 2^(i-1); digits 1, 0, 1 multiply slots 1 and 3, giving T * T^4 = T^5. It must
// run before get_s alters trans_matrix.
bool TRANSITION_MATRIX_POWER(latx::barray2<complex>& result) {
  const int n = n_layer_types;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      result(i, j) = i == j ? 1.0 : 0.0;
      at(slot(1), i, j) = trans_matrix(i, j);
    }
  for (int i = 1; i <= bin_top - 1; ++i) {
    if (bin_digits(i) == 1) multiply_in_place(result.data(), slot(i), n);
    square_into(slot(i + 1), slot(i), n);
  }
  // The top digit is handled outside the loop to avoid a squaring that nothing would use. With
  // bin_top = 0 the result stays the identity.
  if (bin_top >= 1 && bin_digits(bin_top) == 1) multiply_in_place(result.data(), slot(bin_top), n);
  return true;
}

}  // namespace faults_engine
