// Exact arithmetic of translations and operators held as integers, and the
// general products of real and complex matrices.
#include <cstdlib>
#include <vector>

#include "pir_data.h"

namespace pir_data {

namespace {

// Divides the integers by their greatest common divisor, signs kept; all zero stays.
template <class I>
void reduce_list(std::span<I> list) {
  // The smallest nonzero magnitude bounds the common divisor, so the search starts there and goes
  // down, and the first d that divides the whole list is the greatest. {6, -4, 0, 2} starts at 2
  // and becomes {3, -2, 0, 1}; zeros pass the test because 0 % d is 0.
  I g0 = 0;
  for (I v : list)
    if (v != 0 && (g0 == 0 || std::abs(v) < g0)) g0 = std::abs(v);
  for (I d = g0; d >= 2; --d) {
    bool divides = true;
    for (I v : list) divides = divides && v % d == 0;
    if (divides) {
      for (I& v : list) v /= d;
      return;
    }
  }
}

// The products are formed in 64 bits and reduced before they are narrowed.
Rational_Vector narrowed(std::array<std::int64_t, 4> v) {
  reduce_list(std::span<std::int64_t>(v));
  return {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
          static_cast<std::int32_t>(v[3])};
}

// Column-major product c = a * b of an n x k and a k x m matrix, each with its own leading
// dimension; rows of c beyond n are left as they are.
template <class T>
void matmul(const T* a, const T* b, T* c, int n, int k, int m, int lda, int ldb, int ldc) {
  if (n <= 0 || m <= 0) return;
  // The result is gathered apart from c, so c may be the same storage as a or b;
  // pir_data_get_complex_basis relies on this when it updates u in place.
  std::vector<T> work(static_cast<std::size_t>(n) * static_cast<std::size_t>(m), T{});
  for (int j = 0; j < m; ++j)
    for (int l = 0; l < k; ++l) {
      const T blj = b[l + static_cast<std::size_t>(ldb) * j];
      for (int i = 0; i < n; ++i) work[i + static_cast<std::size_t>(n) * j] += a[i + static_cast<std::size_t>(lda) * l] * blj;
    }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) c[i + static_cast<std::size_t>(ldc) * j] = work[i + static_cast<std::size_t>(n) * j];
}

}  // namespace

void pir_data_reduce_vector(int n, std::int32_t* list) {
  if (n > 0) reduce_list(std::span<std::int32_t>(list, static_cast<std::size_t>(n)));
}

void pir_data_add_vectors(const Rational_Vector& x, const Rational_Vector& y, Rational_Vector& xsum) {
  // The 64-bit denominators widen the cross products below. 1/2 + 1/3 gives 3 + 2 over 6, and 1/2
  // + 1/2 gives 4/4, reduced to 1/1: whole lattice steps are kept, not taken off.
  const std::int64_t a = x[3], b = y[3];
  xsum = narrowed({x[0] * b + y[0] * a, x[1] * b + y[1] * a, x[2] * b + y[2] * a, a * b});
}

void pir_data_subtract_vectors(const Rational_Vector& x, const Rational_Vector& y, Rational_Vector& xdiff) {
  pir_data_add_vectors(x, {-y[0], -y[1], -y[2], y[3]}, xdiff);
}

void pir_data_rotate_vector(const latx_math_3d::mat3<std::int32_t>& rot, const Rational_Vector& x,
                            Rational_Vector& xrot) {
  // An integer rotation leaves the denominator as it was, so only the numerators are summed.
  std::array<std::int64_t, 4> v{0, 0, 0, x[3]};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) v[i - 1] += static_cast<std::int64_t>(rot(i, j)) * x[j - 1];
  xrot = narrowed(v);
}

void pir_data_multiply_operators(const Op_Matrix& op1, const Op_Matrix& op2, Op_Matrix& op12) {
  std::array<std::int64_t, 16> p{};
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i)
      for (int l = 1; l <= 4; ++l) p[(i - 1) + 4 * (j - 1)] += static_cast<std::int64_t>(op1(i, l)) * op2(l, j);
  // The common denominator sits at (4,4), so all sixteen elements must be divided together to keep
  // the operator the same. The product is complete in p by now, which lets op12 be one of the
  // factors.
  reduce_list(std::span<std::int64_t>(p));
  if (!op12.allocated()) op12 = Op_Matrix(4, 4);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) op12(i, j) = static_cast<std::int32_t>(p[(i - 1) + 4 * (j - 1)]);
}

void pir_data_matmul_real(const double* a, const double* b, double* c, int n, int k, int m, int lda, int ldb,
                          int ldc) {
  matmul(a, b, c, n, k, m, lda, ldb, ldc);
}

void pir_data_matmul_complex(const std::complex<double>* a, const std::complex<double>* b, std::complex<double>* c,
                             int n, int k, int m, int lda, int ldb, int ldc) {
  matmul(a, b, c, n, k, m, lda, ldb, ldc);
}

}  // namespace pir_data
