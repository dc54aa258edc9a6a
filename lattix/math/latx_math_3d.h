// Three-dimensional algebra of the library: products, determinants and inverses
// of 3-vectors and 3x3 matrices, rotations about the axes, Cartesian, cylindrical
// and spherical coordinates, polyhedron volumes and centroids, the eigenvalues of
// a symmetric 3x3 matrix and small linear systems with integer coefficients.
//
// Module state: routines that can fail clear err_math3d/err_math3d_mess on
// entry, set them on failure and return; callers test err_math3d afterwards.
// Products, determinants, invert_* and veclength never touch that state.
#ifndef LATX_MATH_3D_H
#define LATX_MATH_3D_H

#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <type_traits>

#include "latx_bounded_array.h"

namespace latx_math_3d {

// ----------------------------------------------------------------------- types

// A 3-vector; component k (1 to 3) is v[k - 1].
template <class T>
using vec3 = std::array<T, 3>;

// A 2-vector; component k (1 or 2) is v[k - 1].
template <class T>
using vec2 = std::array<T, 2>;

// An R x C matrix stored column by column (first index fastest): e lists
// column 1, then column 2, ...; element (i, j), row i and column j counted
// from 1, is m(i, j). So mat3<int>{{1, 2, 3, 4, 5, 6, 7, 8, 9}} has the first
// row (1, 4, 7), and a value-initialised matrix is zero.
template <class T, int R, int C>
struct matrix {
  std::array<T, R * C> e{};

  constexpr T& operator()(int i, int j) { return e[(i - 1) + R * (j - 1)]; }
  constexpr const T& operator()(int i, int j) const { return e[(i - 1) + R * (j - 1)]; }
  friend constexpr bool operator==(const matrix&, const matrix&) = default;
};

// A 3x3 matrix, column by column.
template <class T>
using mat3 = matrix<T, 3, 3>;

using cmpl_sp = std::complex<float>;   // single-precision complex
using cmpl_dp = std::complex<double>;  // double-precision complex

// ------------------------------------------------------- array operations
// The whole-array operations that the formulas of the library are written
// with: matrix products, transpose, scalar product, rows and columns.

// Matrix times column vector, M v.
template <class T>
constexpr vec3<T> matmul(const mat3<T>& m, const vec3<T>& v) {
  vec3<T> r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}

// Matrix product A B.
template <class T>
constexpr mat3<T> matmul(const mat3<T>& a, const mat3<T>& b) {
  mat3<T> c{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return c;
}

// Transpose of M.
template <class T>
constexpr mat3<T> transpose(const mat3<T>& m) {
  mat3<T> t{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = m(j, i);
  return t;
}

// Scalar product of two 3-vectors.
template <class T>
constexpr T dot_product(const vec3<T>& a, const vec3<T>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The 3x3 identity matrix.
template <class T>
constexpr mat3<T> identity3() {
  mat3<T> m{};
  m(1, 1) = m(2, 2) = m(3, 3) = T(1);
  return m;
}

// Row r and column c of M as vectors, and the setting of row r.
template <class T>
constexpr vec3<T> row(const mat3<T>& m, int r) {
  return {m(r, 1), m(r, 2), m(r, 3)};
}
template <class T>
constexpr vec3<T> column(const mat3<T>& m, int c) {
  return {m(1, c), m(2, c), m(3, c)};
}
template <class T>
constexpr void set_row(mat3<T>& m, int r, const vec3<T>& v) {
  for (int j = 1; j <= 3; ++j) m(r, j) = v[j - 1];
}

// Column j of an array of three rows (a list of vectors, one a column), its
// rows taken from the array's first row on, and the setting of column j.
template <class T>
vec3<T> column(const latx::barray2<T>& m, int j) {
  const int r = m.lbound(1);
  return {m(r, j), m(r + 1, j), m(r + 2, j)};
}
template <class T>
void set_column(latx::barray2<T>& m, int j, const vec3<T>& v) {
  const int r = m.lbound(1);
  for (int i = 0; i < 3; ++i) m(r + i, j) = v[i];
}

// The vector with integer components as reals.
template <class T = float>
constexpr vec3<T> as_real(const vec3<int>& v) {
  return {static_cast<T>(v[0]), static_cast<T>(v[1]), static_cast<T>(v[2])};
}

// Sums, differences and multiples of 3-vectors, written as in the formulas.
// The vectors are std::arrays, whose operators argument lookup cannot find
// here, so code brings them in with
//   using namespace latx_math_3d::vector_arithmetic;
namespace vector_arithmetic {

template <class T>
constexpr vec3<T> operator+(const vec3<T>& a, const vec3<T>& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
template <class T>
constexpr vec3<T> operator-(const vec3<T>& a, const vec3<T>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
template <class T>
constexpr vec3<T> operator-(const vec3<T>& a) {
  return {-a[0], -a[1], -a[2]};
}
template <class T>
constexpr vec3<T> operator*(std::type_identity_t<T> s, const vec3<T>& a) {
  return {s * a[0], s * a[1], s * a[2]};
}
template <class T>
constexpr vec3<T> operator*(const vec3<T>& a, std::type_identity_t<T> s) {
  return {a[0] * s, a[1] * s, a[2] * s};
}
template <class T>
constexpr vec3<T> operator/(const vec3<T>& a, std::type_identity_t<T> d) {
  return {a[0] / d, a[1] / d, a[2] / d};
}

}  // namespace vector_arithmetic

// ---------------------------------------------------------------- module state

inline bool err_math3d = false;                // last failing routine set it
inline std::string err_math3d_mess(150, ' ');  // its message, blank-padded to 150
inline float eps_math3d = 1.0e-5f;             // tolerance for a value that counts as zero

// Clears the error flag and blanks the message.
void init_err_math3d();
// Raises the error flag with a message, blank-padded or cut to 150 characters.
void set_err_math3d(std::string_view message);
// Sets the zero tolerance (no check of sign or size).
void set_eps(float eps);
// Restores the default zero tolerance 1.0e-5.
void set_eps_default();

// ------------------------------------------------------------------- products

// Cross product a x b (complex members conjugate nothing).
vec3<int> cross_product_in(const vec3<int>& a, const vec3<int>& b);
vec3<float> cross_product_sp(const vec3<float>& a, const vec3<float>& b);
vec3<double> cross_product_dp(const vec3<double>& a, const vec3<double>& b);
vec3<cmpl_sp> cross_product_cmpl_sp(const vec3<cmpl_sp>& a, const vec3<cmpl_sp>& b);
vec3<cmpl_dp> cross_product_cmpl_dp(const vec3<cmpl_dp>& a, const vec3<cmpl_dp>& b);
vec3<int> cross_product(const vec3<int>& a, const vec3<int>& b);
vec3<float> cross_product(const vec3<float>& a, const vec3<float>& b);
vec3<double> cross_product(const vec3<double>& a, const vec3<double>& b);
vec3<cmpl_sp> cross_product(const vec3<cmpl_sp>& a, const vec3<cmpl_sp>& b);
vec3<cmpl_dp> cross_product(const vec3<cmpl_dp>& a, const vec3<cmpl_dp>& b);

// Matrix M of the cross product with a: M y = y x a, and the row y^T M = a x y.
mat3<int> mat_cross_in(const vec3<int>& a);
mat3<float> mat_cross_sp(const vec3<float>& a);
mat3<double> mat_cross_dp(const vec3<double>& a);
mat3<cmpl_sp> mat_cross_cmpl_sp(const vec3<cmpl_sp>& a);
mat3<cmpl_dp> mat_cross_cmpl_dp(const vec3<cmpl_dp>& a);
mat3<int> mat_cross(const vec3<int>& a);
mat3<float> mat_cross(const vec3<float>& a);
mat3<double> mat_cross(const vec3<double>& a);
mat3<cmpl_sp> mat_cross(const vec3<cmpl_sp>& a);
mat3<cmpl_dp> mat_cross(const vec3<cmpl_dp>& a);

// Tensor (outer) product T(i,j) = a(i) b(j), b not conjugated.
mat3<int> tensor_product_in(const vec3<int>& a, const vec3<int>& b);
mat3<float> tensor_product_sp(const vec3<float>& a, const vec3<float>& b);
mat3<double> tensor_product_dp(const vec3<double>& a, const vec3<double>& b);
mat3<cmpl_sp> tensor_product_cmpl_sp(const vec3<cmpl_sp>& a, const vec3<cmpl_sp>& b);
mat3<cmpl_dp> tensor_product_cmpl_dp(const vec3<cmpl_dp>& a, const vec3<cmpl_dp>& b);
mat3<int> tensor_product(const vec3<int>& a, const vec3<int>& b);
mat3<float> tensor_product(const vec3<float>& a, const vec3<float>& b);
mat3<double> tensor_product(const vec3<double>& a, const vec3<double>& b);
mat3<cmpl_sp> tensor_product(const vec3<cmpl_sp>& a, const vec3<cmpl_sp>& b);
mat3<cmpl_dp> tensor_product(const vec3<cmpl_dp>& a, const vec3<cmpl_dp>& b);

// ------------------------------------------ determinants, inverses and lengths

// Determinant of an integer matrix, in 32-bit integer arithmetic.
int determ_a_i(const mat3<int>& a);
// Determinant of a single-precision matrix.
float determ_a_r(const mat3<float>& a);
// Triple product a . (b x c) of integer vectors.
int determ_v_i(const vec3<int>& a, const vec3<int>& b, const vec3<int>& c);
// Triple product a . (b x c) of single-precision vectors.
float determ_v_r(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c);

// Inverse of a; the zero matrix when |det a| is not above the smallest normal float.
mat3<float> invert_sp(const mat3<float>& a);
// Inverse of a; the zero matrix when |det a| is not above the smallest normal double.
mat3<double> invert_dp(const mat3<double>& a);
mat3<float> invert(const mat3<float>& a);
mat3<double> invert(const mat3<double>& a);

// b = inverse of a, status 0; when |det a| < 1.0e-20: status 1, the error state
// set and b left holding the adjugate of a.
void matrix_inverse(const mat3<float>& a, mat3<float>& b, int& status);

// Length |A x| of the vector x transformed by A.
float veclength(const mat3<float>& a, const vec3<float>& x);

// ------------------------------------------------------------------ rotations

// x rotated about the x axis by angle degrees (positive turns y towards z).
vec3<float> rotate_ox(const vec3<float>& x, float angle);
// x rotated about the y axis by angle degrees (positive turns z towards x).
vec3<float> rotate_oy(const vec3<float>& x, float angle);
// x rotated about the z axis by angle degrees (positive turns x towards y).
vec3<float> rotate_oz(const vec3<float>& x, float angle);

// ------------------------------------------------------ coordinate conversions
//
// Cylindrical coordinates (rho, phi, z): distance from the z axis, azimuth from
// x towards y. Spherical coordinates (r, theta, phi): distance from the origin,
// polar angle from +z (0 to pi), azimuth from x towards y (-pi to pi). Angles
// are in radians, or in degrees when the first character of mode is D or d.
// The single-precision members convert angles in double precision.

// Cartesian point of the cylindrical coordinates (rho, phi, z).
void get_cart_from_cylin_sp(float rho, float phi, float z, vec3<float>& xo,
                            std::string_view mode = {});
void get_cart_from_cylin_dp(double rho, double phi, double z, vec3<double>& xo,
                            std::string_view mode = {});
void get_cart_from_cylin(float rho, float phi, float z, vec3<float>& xo,
                         std::string_view mode = {});
void get_cart_from_cylin(double rho, double phi, double z, vec3<double>& xo,
                         std::string_view mode = {});

// Cylindrical coordinates of xo; phi is 0 when |x| and |y| are within eps_math3d.
void get_cylindr_coord_sp(const vec3<float>& xo, float& rho, float& phi, float& z,
                          std::string_view mode = {});
void get_cylindr_coord_dp(const vec3<double>& xo, double& rho, double& phi, double& z,
                          std::string_view mode = {});
void get_cylindr_coord(const vec3<float>& xo, float& rho, float& phi, float& z,
                       std::string_view mode = {});
void get_cylindr_coord(const vec3<double>& xo, double& rho, double& phi, double& z,
                       std::string_view mode = {});

// Cartesian point of the spherical coordinates (r, theta, phi).
void get_cart_from_spher_sp(float r, float theta, float phi, vec3<float>& xo,
                            std::string_view mode = {});
void get_cart_from_spher_dp(double r, double theta, double phi, vec3<double>& xo,
                            std::string_view mode = {});
void get_cart_from_spher(float r, float theta, float phi, vec3<float>& xo,
                         std::string_view mode = {});
void get_cart_from_spher(double r, double theta, double phi, vec3<double>& xo,
                         std::string_view mode = {});

// Spherical coordinates of xo; phi is 0 on the z axis (theta within eps_math3d
// of 0 or pi).
void get_spheric_coord_sp(const vec3<float>& xo, float& r, float& theta, float& phi,
                          std::string_view mode = {});
void get_spheric_coord_dp(const vec3<double>& xo, double& r, double& theta, double& phi,
                          std::string_view mode = {});
void get_spheric_coord(const vec3<float>& xo, float& r, float& theta, float& phi,
                       std::string_view mode = {});
void get_spheric_coord(const vec3<double>& xo, double& r, double& theta, double& phi,
                       std::string_view mode = {});

// ------------------------------------------------------------ polyhedra
//
// A vertex list is a 3 x n array: column k (counted from the array's first
// column) holds vertex k; rows 1 to 3, counted from the first row, are x, y, z.

// Volume of the polyhedron of the n vertices around centre, its faces found
// among all vertex triangles; sets the error state when n < 4.
float polyhedron_volume(int n, const latx::barray2<float>& vertices, const vec3<float>& centre);
// Centre of the circle through three vertices, or of the least-squares sphere
// through more, and the barycentre; both (0, 0, 0) and the error state set
// when they cannot be found.
void get_centroid_coord(int n, const latx::barray2<float>& vertices, vec3<float>& centroid,
                        vec3<float>& barycentre);
// Plane a x + b y + c z + d = 0 through p1, p2, p3, (a, b, c) = (p2 - p1) x (p3 - p1)
// not normalised; collinear points give a = b = c = 0.
void get_plane_from_points(const vec3<float>& p1, const vec3<float>& p2, const vec3<float>& p3,
                           float& a, float& b, float& c, float& d);

// ------------------------------------------------------------ eigenproblem

// Eigenvalues (unsorted) and unit eigenvectors (columns) of the symmetric
// matrix whose upper triangle is a, by cyclic Jacobi sweeps; sets the error
// state when 50 sweeps do not converge.
void matrix_diageigen(const mat3<float>& a, vec3<float>& eigenvalues, mat3<float>& eigenvectors);

// ------------------------------------ linear systems with integer coefficients
//
// Each system w X = t is solved in the form of a special position: variable i
// equals ts(i) + x(i) X_ix(i) when ix(i) > 0 (a linear function of the free
// parameter X_ix(i), named after variable ix(i)), and ts(i) when ix(i) = 0.
// w(i,j) is the coefficient of variable j in equation i. Inconsistent or
// unsolvable systems set the error state; the outputs then keep what was
// written, starting from ts = 0, x = 1, ix = 0.

// One equation a X + b Y = t, w = (a, b).
void resolv_sist_1x2(const vec2<int>& w, float t, vec2<float>& ts, vec2<float>& x, vec2<int>& ix);
// One equation a X + b Y + c Z = t, w = (a, b, c).
void resolv_sist_1x3(const vec3<int>& w, float t, vec3<float>& ts, vec3<float>& x, vec3<int>& ix);
// Two equations in two variables.
void resolv_sist_2x2(const matrix<int, 2, 2>& w, const vec2<float>& t, vec2<float>& ts,
                     vec2<float>& x, vec2<int>& ix);
// Two equations in three variables.
void resolv_sist_2x3(const matrix<int, 2, 3>& w, const vec2<float>& t, vec3<float>& ts,
                     vec3<float>& x, vec3<int>& ix);
// Three equations in three variables.
void resolv_sist_3x3(const mat3<int>& w, const vec3<float>& t, vec3<float>& ts, vec3<float>& x,
                     vec3<int>& ix);

}  // namespace latx_math_3d

#endif
