// General numerical routines of the library: degree trigonometry, special
// functions, integer arithmetic, tolerance tests, searches, norms and matrix
// parts, linear algebra (eigen-decomposition, determinants, LU, inversion, rank,
// singular value decomposition), sorts, splines and exchanges.
//
// Module state: routines that can fail clear err_mathgen/err_mathgen_mess on
// entry, set them on failure and return; callers test err_mathgen afterwards.
#ifndef LATX_MATH_GENERAL_H
#define LATX_MATH_GENERAL_H

#include <cmath>
#include <complex>
#include <concepts>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_module_error.h"

namespace latx_math_general {

// ---------------------------------------------------------------- module state

inline bool err_mathgen = false;                  // last failing routine set it
inline std::string err_mathgen_mess(150, ' ');    // its message, blank-padded to 150
inline float epsg = 1.0e-5f;                      // tolerance of the comparison tests

// Clears the error flag and blanks the message.
inline void init_err_mathgen() {
  latx::clear_error(err_mathgen, err_mathgen_mess);
}
// Raises the error flag with a message, blank-padded or cut to 150 characters.
inline void set_err_mathgen(std::string_view message) {
  latx::raise_error(err_mathgen, err_mathgen_mess, message);
}
// Sets the comparison tolerance (no check of sign or size).
inline void set_epsg(float eps) { epsg = eps; }
// Restores the default comparison tolerance 1.0e-5.
inline void set_epsg_default() { epsg = 1.0e-5f; }

// ------------------------------------- trigonometry, special functions, tests,
// ------------------------------------- searches, norms and matrix parts
//
// Array arguments of this section: a vector is a std::span (std::array,
// std::vector and latx::barray1 pass as they are) whose elements the routine
// numbers 1, 2, ... in storage order; a matrix is a latx::barray2 whose element
// (i, j), row i and column j, the routine numbers from 1 in each dimension
// whatever the declared lower bounds. Returned positions count from 1. Array
// results are new arrays with bounds from 1. Complex values are std::complex.

// Degrees to radians and radians to degrees, both in double precision.
inline constexpr double DTR = 0.017453292519943295;
inline constexpr double RTD = 57.29577951308232;

// Arc cosine in degrees, 0 to 180; |x| > 1 gives 0 (x > 0) or 180.
double acosd_dp(double x);
float acosd_sp(float x);
// Arc sine in degrees, -90 to 90; |x| > 1 gives 90 (x > 0) or -90.
double asind_dp(double x);
float asind_sp(float x);
// Arc tangent in degrees, -90 to 90.
double atand_dp(double x);
float atand_sp(float x);
// Angle of the point (x, y) in degrees, -180 to 180 (the ordinate comes first).
double atan2d_dp(double y, double x);
float atan2d_sp(float y, float x);
// Cosine, sine and tangent of an angle in degrees; the single-precision members
// compute in double and round once.
double cosd_dp(double angle);
float cosd_sp(float angle);
double sind_dp(double angle);
float sind_sp(float angle);
double tand_dp(double angle);
float tand_sp(float angle);
// Polar angle of the vector (x, y) in radians, or in degrees when deg is given
// (only its presence counts); both components below 1.0e-5 give 0.
void rtan_dp(double y, double x, double& ang, const char* deg = nullptr);
void rtan_sp(float y, float x, float& ang, const char* deg = nullptr);

inline double acosd(double x) { return acosd_dp(x); }
inline float acosd(float x) { return acosd_sp(x); }
inline double asind(double x) { return asind_dp(x); }
inline float asind(float x) { return asind_sp(x); }
inline double atand(double x) { return atand_dp(x); }
inline float atand(float x) { return atand_sp(x); }
inline double atan2d(double y, double x) { return atan2d_dp(y, x); }
inline float atan2d(float y, float x) { return atan2d_sp(y, x); }
inline double cosd(double angle) { return cosd_dp(angle); }
inline float cosd(float angle) { return cosd_sp(angle); }
inline double sind(double angle) { return sind_dp(angle); }
inline float sind(float angle) { return sind_sp(angle); }
inline double tand(double angle) { return tand_dp(angle); }
inline float tand(float angle) { return tand_sp(angle); }
inline void rtan(double y, double x, double& ang, const char* deg = nullptr) { rtan_dp(y, x, ang, deg); }
inline void rtan(float y, float x, float& ang, const char* deg = nullptr) { rtan_sp(y, x, ang, deg); }

// Special functions in single precision, their polynomials summed in double.
// Bessel function of the first kind J0(x).
float bessj0(float x);
// Bessel function of the first kind J1(x).
float bessj1(float x);
// Bessel function of the first kind Jn(x) of order n >= 0, by upward recurrence
// for |x| > n and by Miller's downward recurrence otherwise.
float bessj(int n, float x);
// Error function of x.
float erf(float x);
// |n|!, exact for |n| <= 12 (larger values wrap modulo 2^32).
int factorial(int n);
// Greatest common divisor of a and b (for zero or negative arguments: of |a|
// and |b|, with gcd(a, 0) = |a|).
int pgcd(int a, int b);
// Least common multiple of a and b; the larger of the two when the smaller is <= 1.
int ppcm(int a, int b);

// The first 1000 primes in ascending order: primes(1) = 2, ..., primes(1000) = 7919.
// A constant table, found by trial division when the program is compiled.
class Prime_Table {
 public:
  static constexpr int count = 1000;
  constexpr Prime_Table() {
    int found = 0;
    for (int candidate = 2; found < count; ++candidate) {
      bool prime = true;
      for (int k = 0; k < found && p_[k] * p_[k] <= candidate && prime; ++k) prime = candidate % p_[k] != 0;
      if (prime) p_[found++] = candidate;
    }
  }
  constexpr int operator()(int k) const {
#ifdef LATX_BOUNDS_CHECK
    if (k < 1 || k > count) std::abort();
#endif
    return p_[k - 1];
  }
  static constexpr std::size_t size() { return count; }
  static constexpr int lbound(int) { return 1; }
  static constexpr int ubound(int) { return count; }

 private:
  int p_[count] = {};
};
inline constexpr Prime_Table primes;

// Tests against the tolerance epsg, read at each call; a test |d| <= epsg is
// made as not (|d| > epsg), so a NaN difference passes it. A count n beyond the
// length of a vector or the extents of a matrix argument gives false.

// |x| <= epsg.
bool negligibler(float x);
// Modulus of z, taken in double, <= epsg.
bool negligiblec(std::complex<float> z);
// a lies within epsg of its nearest integer, which must be a 32-bit one.
bool zbelongn(float a);
// Every element lies within epsg of an integer (true for no elements).
bool zbelongv(std::span<const float> v);
bool zbelongm(const latx::barray2<float>& a);
// The first n elements are equal (integers) or equal within epsg (reals); n <= 0 gives true.
bool equal_vector_i(std::span<const int> a, std::span<const int> b, int n);
bool equal_vector_r(std::span<const float> a, std::span<const float> b, int n);
// The leading n x n blocks are equal, or equal within epsg; n <= 0 gives true.
bool equal_matrix_i(const latx::barray2<int>& a, const latx::barray2<int>& b, int n);
bool equal_matrix_r(const latx::barray2<float>& a, const latx::barray2<float>& b, int n);
// a(1..n) = c b(1..n) within epsg, c the ratio of the first components that are
// non-zero (integers) or above epsg in modulus; vectors with no such component
// among the first n are co-linear only with each other.
bool co_linear_i(std::span<const int> a, std::span<const int> b, int n);
bool co_linear_r(std::span<const float> a, std::span<const float> b, int n);
bool co_linear_c(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n);
// No prime up to the first prime >= imax (default: the largest |v(i)|) divides
// every component; false for a zero or empty vector.
bool co_prime(std::span<const int> v, std::optional<int> imax = std::nullopt);
// cv = v divided by the common factor f of its components (its gcd when the
// largest |v(i)| is below 7919, else 1), signs kept; works on the first
// min(length of v, length of cv) elements.
void co_prime_vector(std::span<const int> v, std::span<int> cv, int* f = nullptr);
// limits(1,i) <= v(i) <= limits(2,i) for i = 1..n (a NaN fails); n <= 0 gives true.
bool in_limits_int(int n, const latx::barray2<int>& limits, std::span<const int> v);
bool in_limits_sp(int n, const latx::barray2<float>& limits, std::span<const float> v);
bool in_limits_dp(int n, const latx::barray2<double>& limits, std::span<const double> v);

inline bool negligible(float x) { return negligibler(x); }
inline bool negligible(std::complex<float> z) { return negligiblec(z); }
inline bool zbelong(float a) { return zbelongn(a); }
inline bool zbelong(std::span<const float> v) { return zbelongv(v); }
inline bool zbelong(const latx::barray2<float>& a) { return zbelongm(a); }
inline bool equal_vector(std::span<const int> a, std::span<const int> b, int n) { return equal_vector_i(a, b, n); }
inline bool equal_vector(std::span<const float> a, std::span<const float> b, int n) { return equal_vector_r(a, b, n); }
inline bool equal_matrix(const latx::barray2<int>& a, const latx::barray2<int>& b, int n) {
  return equal_matrix_i(a, b, n);
}
inline bool equal_matrix(const latx::barray2<float>& a, const latx::barray2<float>& b, int n) {
  return equal_matrix_r(a, b, n);
}
inline bool co_linear(std::span<const int> a, std::span<const int> b, int n) { return co_linear_i(a, b, n); }
inline bool co_linear(std::span<const float> a, std::span<const float> b, int n) { return co_linear_r(a, b, n); }
inline bool co_linear(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n) {
  return co_linear_c(a, b, n);
}
inline bool in_limits(int n, const latx::barray2<int>& limits, std::span<const int> v) {
  return in_limits_int(n, limits, v);
}
inline bool in_limits(int n, const latx::barray2<float>& limits, std::span<const float> v) {
  return in_limits_sp(n, limits, v);
}
inline bool in_limits(int n, const latx::barray2<double>& limits, std::span<const double> v) {
  return in_limits_dp(n, limits, v);
}

// Smallest positive normal single-precision number, the answer of the metric
// routines to arguments whose sizes do not fit.
inline constexpr float TINY = 1.17549435e-38f;

// Euclidean norm of x(1..n), scaled against overflow and underflow; n <= 0
// gives 0 and an n beyond the length of x is cut to it.
float euclidean_norm(int n, std::span<const float> x);
// Length sqrt(x.(g x)) in the metric g of order n = length of x, or TINY when g
// is not n x n.
float norm_i(std::span<const int> x, const latx::barray2<float>& g);
float norm_r(std::span<const float> x, const latx::barray2<float>& g);
// Scalar product x.(g y) in the metric g, or TINY when x and y differ in length
// or g is not n x n.
float scalar_i(std::span<const int> x, std::span<const int> y, const latx::barray2<float>& g);
float scalar_r(std::span<const float> x, std::span<const float> y, const latx::barray2<float>& g);
// modulo_lat of each u(i): in [0, 1) for every u(i).
latx::barray1<float> modulo_lat(std::span<const float> u);
// x brought into [0, 1) by a whole number of cell translations, x - floor(x)
// for every finite x; cells, when given, receives floor(x), the translations
// taken off. No loop steps by 1: a real beyond 2^24 (2^53 in double) is a
// whole number and gives 0 at once. A value just below a whole number, whose
// difference would round to 1, gives 0 with one cell more.
template <std::floating_point T>
T reduce_to_unit_interval(T x, T* cells = nullptr) {
  T n = std::floor(x);
  T r = x - n;
  if (r >= T(1)) r = T(0), n += T(1);
  if (cells != nullptr) *cells = n;
  return r;
}
// The fractional part of x + 10, in [0, 1) for x >= -10, the reduction into
// the cell that callers have always had there; a coordinate further out, for
// which x + 10 stays negative, is brought into [0, 1) by whole cells.
inline float modulo_lat(float x) {
  const float y = x + 10.0f;
  return y < 0.0f ? reduce_to_unit_interval(x) : y - std::trunc(y);
}
// The largest magnitude of a fractional coordinate that a reader takes: far
// beyond any cell a structure refers to, and small enough for a 32-bit real
// to hold a position to 1e-4 of the cell.
inline constexpr float max_fractional_coordinate = 1.0e3f;
// The n x n matrix holding the diagonal and the triangle below (lower) or above
// (upper) it of the leading block of a, zero elsewhere.
latx::barray2<int> lower_triangular_i(const latx::barray2<int>& a, int n);
latx::barray2<float> lower_triangular_r(const latx::barray2<float>& a, int n);
latx::barray2<int> upper_triangular_i(const latx::barray2<int>& a, int n);
latx::barray2<float> upper_triangular_r(const latx::barray2<float>& a, int n);
// Sum of the diagonal a(k,k), k = 1..min(rows, columns); 0 for an empty matrix.
int trace_i(const latx::barray2<int>& a);
float trace_r(const latx::barray2<float>& a);
std::complex<float> trace_c(const latx::barray2<std::complex<float>>& a);

inline float norm(std::span<const int> x, const latx::barray2<float>& g) { return norm_i(x, g); }
inline float norm(std::span<const float> x, const latx::barray2<float>& g) { return norm_r(x, g); }
inline float scalar(std::span<const int> x, std::span<const int> y, const latx::barray2<float>& g) {
  return scalar_i(x, y, g);
}
inline float scalar(std::span<const float> x, std::span<const float> y, const latx::barray2<float>& g) {
  return scalar_r(x, y, g);
}
inline latx::barray2<int> lower_triangular(const latx::barray2<int>& a, int n) { return lower_triangular_i(a, n); }
inline latx::barray2<float> lower_triangular(const latx::barray2<float>& a, int n) { return lower_triangular_r(a, n); }
inline latx::barray2<int> upper_triangular(const latx::barray2<int>& a, int n) { return upper_triangular_i(a, n); }
inline latx::barray2<float> upper_triangular(const latx::barray2<float>& a, int n) { return upper_triangular_r(a, n); }
inline int trace(const latx::barray2<int>& a) { return trace_i(a); }
inline float trace(const latx::barray2<float>& a) { return trace_r(a); }
inline std::complex<float> trace(const latx::barray2<std::complex<float>>& a) { return trace_c(a); }

// Position j in 1..n of x in the ascending table xx(1..n): xx(j) < x <= xx(j+1),
// 1 for x <= xx(1), n for x >= xx(n); the _b members search the whole table.
// An n beyond the table is cut to its length; an empty table gives 0.
int locate_i(std::span<const int> xx, int n, int x);
int locate_ib(std::span<const int> xx, int x);
int locate_r(std::span<const float> xx, int n, float x);
int locate_rb(std::span<const float> xx, float x);
// A root of f between x1 and x2 by Brent's method, to the tolerance tol (at most 100 steps; the
// last point tried when they do not converge). bracketed, when given, tells whether f(x1) and
// f(x2) differ in sign, that is whether the interval holds a root at all.
float brent_root(const std::function<float(float)>& f, float x1, float x2, float tol, bool* bracketed = nullptr);
// Position of the first largest (imaxloc) or smallest (iminloc) element, never
// a NaN; 1 for an empty vector.
int imaxloc_i(std::span<const int> v);
int imaxloc_r(std::span<const float> v);
int iminloc_i(std::span<const int> v);
int iminloc_r(std::span<const float> v);
// Median xmed of x(1..n), found by partial reordering of x in place (n beyond
// the length of x is cut to it); 0 for n < 1.
void am_median(std::span<float> x, int n, float& xmed);

inline int locate(std::span<const int> xx, int n, int x) { return locate_i(xx, n, x); }
inline int locate(std::span<const int> xx, int x) { return locate_ib(xx, x); }
inline int locate(std::span<const float> xx, int n, float x) { return locate_r(xx, n, x); }
inline int locate(std::span<const float> xx, float x) { return locate_rb(xx, x); }
inline int imaxloc(std::span<const int> v) { return imaxloc_i(v); }
inline int imaxloc(std::span<const float> v) { return imaxloc_r(v); }
inline int iminloc(std::span<const int> v) { return iminloc_i(v); }
inline int iminloc(std::span<const float> v) { return iminloc_r(v); }

// ------------------------------------- linear algebra
//
// Array arguments of this section are latx::barray1 vectors and latx::barray2
// matrices; every routine numbers their elements from 1 in each dimension,
// whatever the declared lower bounds: element (i, j) is row i, column j. A
// routine of order n uses the leading n x n block and the first n elements and
// accepts larger arrays. An output array too small for its result is
// reallocated with bounds 1..n; an input array too small for the order makes
// the routine do nothing but what its comment says. Reals are 32-bit except in
// the _dp members; complex values are std::complex<float>.

// LU factorisation with scaled partial pivoting of a(1..n,1..n), n = rows of a,
// in place (multipliers of L below the diagonal, U on and above); d = parity
// +1 or -1; singular when a row or a pivot is at most 1.0e-20 in magnitude (or
// a has fewer columns than rows); indx(j) = row exchanged with row j at step j.
void lu_decomp(latx::barray2<float>& a, float& d, bool& singular, latx::barray1<int>* indx = nullptr);
// Solves A x = b in place from the factors a and interchanges indx of a
// lu_decomp that returned singular false; b is left alone when a, indx or b do
// not fit the order n = rows of a.
void lu_backsub(const latx::barray2<float>& a, const latx::barray1<int>& indx, latx::barray1<float>& b);
// b = inverse of a(1..n,1..n), n = rows of a (b may be a itself); singular when
// the factorisation fails or |det| <= 1.0e-36, b then holding the factors as
// far as computed; perm(1..n) = row interchanges of the factorisation.
void invert_matrix(const latx::barray2<float>& a, latx::barray2<float>& b, bool& singular,
                   latx::barray1<int>* perm = nullptr);
// In-place Gauss-Jordan inversion of a(1..n,1..n) with full pivoting; a
// singular matrix (a zero pivot) leaves NaN in every element of a(1..n,1..n).
void matinv(latx::barray2<float>& a, int n);

// Determinant of a(1..n,1..n) from its LU factors; 0 for a singular matrix (or
// a smaller than n x n), 1 for n <= 0.
void determinant_r(const latx::barray2<float>& a, int n, float& det_value);
// Determinant of the real representation [[X, -Y], [Y, X]] of a(1..n,1..n) =
// X + iY, which is the squared modulus of the complex determinant.
void determinant_c(const latx::barray2<std::complex<float>>& a, int n, float& det_value);

// Eigenvalues of the real symmetric a(1..n,1..n) (diagonal and lower triangle
// read), largest first, with the unit eigenvectors as columns when asked for.
// Clears the module error state; a smaller than n x n sets it (eigen_values all
// 0), and so does a QL iteration that does not converge.
void diagonalize_symm(const latx::barray2<float>& a, int n, latx::barray1<float>& eigen_values,
                      latx::barray2<float>* eigen_vectors = nullptr);
// The same for the Hermitian a(1..n,1..n), solved as the real symmetric problem
// of order 2n; the eigenvalues are real, the eigenvectors complex unit vectors.
void diagonalize_herm(const latx::barray2<std::complex<float>>& a, int n, latx::barray1<float>& eigen_values,
                      latx::barray2<std::complex<float>>* eigen_vectors = nullptr);
// Householder reduction of the symmetric a(1..n,1..n) (a destroyed) to the
// tridiagonal form tri_diag(1..n), tri_offdiag(2..n) (sub-diagonal, element i
// coupling rows i-1 and i; tri_offdiag(1) = 0).
void tred1(latx::barray2<float>& a, int n, latx::barray1<float>& tri_diag, latx::barray1<float>& tri_offdiag);
// As tred1, and a(1..n,1..n) replaced by the orthogonal Q with Q^T A Q tridiagonal.
void tred2(latx::barray2<float>& a, int n, latx::barray1<float>& tri_diag, latx::barray1<float>& tri_offdiag);
// Eigenvalues of a tridiagonal matrix by QL with implicit shifts, into
// tri_diag(1..n), unsorted; tri_offdiag is destroyed. Clears the module error
// state, sets it after 40 sweeps on one eigenvalue and goes on.
void tqli1(latx::barray1<float>& tri_diag, latx::barray1<float>& tri_offdiag, int n);
// As tqli1, and eigen_vectors(1..n,1..n) multiplied from the right by every
// rotation: given Q of tred2, column k becomes the eigenvector of eigenvalue k.
void tqli2(latx::barray1<float>& tri_diag, latx::barray1<float>& tri_offdiag, int n,
           latx::barray2<float>& eigen_vectors);
// Sorts eigen_values(1..n) descending (of equal values the last one first),
// with the columns of eigen_vectors (rows 1..n) when vector_flag = 1.
void eigsrt(latx::barray1<float>& eigen_values, latx::barray2<float>& eigen_vectors, int n, int vector_flag);

// Singular value decomposition A = U diag(w) V^T of the m x n matrix a: on
// return a holds U, w(1..n) the singular values (not sorted, each >= 0) and v
// the n x n matrix V. Clears the module error state; sets it when w or v are
// not of size n or the iteration does not converge ("SVDcmp_dp"/"SVDcmp_sp").
void svdcmp_dp(latx::barray2<double>& a, latx::barray1<double>& w, latx::barray2<double>& v);
void svdcmp_sp(latx::barray2<float>& a, latx::barray1<float>& w, latx::barray2<float>& v);
// sqrt(x^2 + y^2) without squaring x or y; 0 when |y| >= |x| and |y| is below
// the smallest normal number.
double pythag_dp(double x, double y);
float pythag_sp(float x, float y);
// The matrix p q^T, with as many rows as p has elements and columns as q.
latx::barray2<double> outerprod_dp(const latx::barray1<double>& p, const latx::barray1<double>& q);
latx::barray2<float> outerprod_sp(const latx::barray1<float>& p, const latx::barray1<float>& q);

// Number of singular values of a greater than tol (absolute); 0 when the
// decomposition does not converge (module error state set).
void rank_dp(const latx::barray2<double>& a, double tol, int& rank);
void rank_sp(const latx::barray2<float>& a, float tol, int& rank);
// Whether a(1..na), as one more row (na = n) or column (na = m) of b(1..m,1..n),
// makes a linearly dependent set (singular values above 1.0e-6). Clears the
// module error state; sizes that do not fit or na matching neither m nor n set
// it and give dependent true.
void linear_dependentc(const latx::barray1<std::complex<float>>& a, int na,
                       const latx::barray2<std::complex<float>>& b, int m, int n, bool& dependent);
void linear_dependenti(const latx::barray1<int>& a, int na, const latx::barray2<int>& b, int m, int n,
                       bool& dependent);
void linear_dependentr(const latx::barray1<float>& a, int na, const latx::barray2<float>& b, int m, int n,
                       bool& dependent);


// ------------------------------------- sorts, splines and exchanges
//
// Vectors are std::span numbered from 1 in storage order, as above; item
// numbers, permutations and positions count from 1.

// Orders the item numbers p(1..n) by their keys id(p(i)) into q(1..n); items
// with equal keys keep their order in p (stable counting sort).
void in_sort(std::span<const int> id, int n, std::span<const int> p, std::span<int> q);
// One partition step around the pivot arr(1): strings before marker are not
// greater than the pivot, strings from marker on not smaller; marker >= 2.
void partition(std::span<std::string> arr, int& marker);
// Index permutation indx(1..n) that lists arr(1..n) in ascending order; arr is
// unchanged. Fails (err_mathgen) only when the work stack is exhausted.
void sort_i(std::span<const int> arr, int n, std::span<int> indx);
void sort_r(std::span<const float> arr, int n, std::span<int> indx);
// Reorders strings of one length in place into ascending character order.
void sort_strings(std::span<std::string> arr);

// n points equally spaced on the segment from x1 to xn, ends included, into
// the columns 1..n of xp (row 1 abscissa, row 2 ordinate); every element of xp
// is zeroed first, and n <= 1 or a segment of length <= 1.0e-4 leaves it zero.
void points_in_line2d(std::span<const float> x1, std::span<const float> xn, int n, latx::barray2<float>& xp);

// Second derivatives d2(1..n) of the cubic spline through (x(i), y(i)) with end
// slopes yp1 and ypn; a slope above 1.0e30 leaves that end free.
void spline(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn,
            std::span<float> d2);
// As spline, with the slopes of the first and last intervals as end slopes.
void second_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<float> d2);
// Value yv of the spline at xv (extrapolated by the end cubics outside the table).
void splint(std::span<const float> x, std::span<const float> y, std::span<const float> d2, int n,
            float xv, float& yv);
// First derivatives d1(1..n) of the spline at the nodes, by a central difference
// over half a step on each side.
void first_derivative(std::span<const float> x, std::span<const float> y, int n,
                      std::span<const float> d2, std::span<float> d1);
// niter passes of the weighted mean of three neighbours on each side (weights
// 10, 5, 1; the point itself 0); the result goes to ys(1..n) when given, else
// back into y. Vectors shorter than six points are left unchanged.
void smoothingvec(std::span<float> y, int n, int niter, float* ys = nullptr);

// Exchange of two values, vectors or matrices of the same type and shape.
void swap_i(int& a, int& b);
void swap_r(float& a, float& b);
void swap_c(std::complex<float>& a, std::complex<float>& b);
void swap_iv(std::span<int> a, std::span<int> b);
void swap_rv(std::span<float> a, std::span<float> b);
void swap_cv(std::span<std::complex<float>> a, std::span<std::complex<float>> b);
void swap_im(latx::barray2<int>& a, latx::barray2<int>& b);
void swap_rm(latx::barray2<float>& a, latx::barray2<float>& b);
void swap_cm(latx::barray2<std::complex<float>>& a, latx::barray2<std::complex<float>>& b);
// Exchange where the mask is true, position by position.
void masked_swap_r(float& a, float& b, bool mask);
void masked_swap_rv(std::span<float> a, std::span<float> b, std::span<const bool> mask);
void masked_swap_rm(latx::barray2<float>& a, latx::barray2<float>& b, const latx::barray2<bool>& mask);

inline void swap(int& a, int& b) { swap_i(a, b); }
inline void swap(float& a, float& b) { swap_r(a, b); }
inline void swap(std::complex<float>& a, std::complex<float>& b) { swap_c(a, b); }
inline void swap(std::span<int> a, std::span<int> b) { swap_iv(a, b); }
inline void swap(std::span<float> a, std::span<float> b) { swap_rv(a, b); }
inline void swap(std::span<std::complex<float>> a, std::span<std::complex<float>> b) { swap_cv(a, b); }
inline void swap(latx::barray2<int>& a, latx::barray2<int>& b) { swap_im(a, b); }
inline void swap(latx::barray2<float>& a, latx::barray2<float>& b) { swap_rm(a, b); }
inline void swap(latx::barray2<std::complex<float>>& a, latx::barray2<std::complex<float>>& b) { swap_cm(a, b); }
inline void masked_swap(float& a, float& b, bool mask) { masked_swap_r(a, b, mask); }
inline void masked_swap(std::span<float> a, std::span<float> b, std::span<const bool> mask) {
  masked_swap_rv(a, b, mask);
}
inline void masked_swap(latx::barray2<float>& a, latx::barray2<float>& b, const latx::barray2<bool>& mask) {
  masked_swap_rm(a, b, mask);
}

}  // namespace latx_math_general

#endif
