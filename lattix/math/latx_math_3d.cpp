// Module state, products, determinants and 3x3 inverses.
#include "latx_math_3d.h"
#include "latx_module_error.h"

#include <cmath>
#include <limits>

namespace latx_math_3d {

namespace {

// Two parallel vectors, or a zero one, give the zero vector in exact arithmetic. Swapping a and b
// flips the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), the reverse order (0, 0, -1).
template <class T>
vec3<T> cross(const vec3<T>& a, const vec3<T>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

template <class T>
mat3<T> cross_matrix(const vec3<T>& a) {
  // Value-initialising m supplies the zero diagonal; the six assignments below fill only the
  // off-diagonal elements.
  mat3<T> m{};
  // The signs are the transpose of the usual matrix that multiplies as a x y. With a = (0, 0, 1),
  // m(2, 1) is -1 and m(1, 2) is 1, so m times (1, 0, 0) is (0, -1, 0).
  m(2, 1) = -a[2];
  m(3, 1) = a[1];
  m(1, 2) = a[2];
  m(3, 2) = -a[0];
  m(1, 3) = -a[1];
  m(2, 3) = a[0];
  return m;
}

template <class T>
mat3<T> outer(const vec3<T>& a, const vec3<T>& b) {
  mat3<T> t{};
  // The row index runs innermost to follow the column-by-column storage. For a = (1, 2, 3) and b =
  // (4, 5, 6), t(2, 3) is 2 * 6 = 12 while t(3, 2) is 3 * 5 = 15.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) t(i, j) = a[i - 1] * b[j - 1];
  return t;
}

// Expansion along the first column.
template <class T>
T determinant(const mat3<T>& a) {
  // With T = int the products must fit in int, since signed overflow is undefined: a diagonal of
  // three 1290s gives 2146689000, but three 1291s already exceed the range.
  return a(1, 1) * (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2)) -
         a(2, 1) * (a(1, 2) * a(3, 3) - a(1, 3) * a(3, 2)) +
         a(3, 1) * (a(1, 2) * a(2, 3) - a(1, 3) * a(2, 2));
}

// Equals the determinant of the matrix with a, b, c as rows or as columns, so coplanar vectors
// give 0 in exact arithmetic. A cyclic reordering of the arguments keeps the value; swapping two
// of them negates it.
template <class T>
T triple(const vec3<T>& a, const vec3<T>& b, const vec3<T>& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// The adjugate (transposed cofactors) of a and its determinant, expanded
// along the first row.
template <class T>
struct adjugate_and_det {
  // Not yet divided by det: a times adj equals det times the identity, which holds for a singular
  // a as well.
  mat3<T> adj;
  T det;
};

template <class T>
adjugate_and_det<T> adjugate(const mat3<T>& a) {
  mat3<T> c{};  // cofactors C(i,j)
  // Each cofactor carries its sign in the order of its two products, so no separate minus appears:
  // c(1, 2) starts with a(2, 3) * a(3, 1), the term a plain minor would subtract.
  c(1, 1) = a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2);
  c(1, 2) = a(2, 3) * a(3, 1) - a(2, 1) * a(3, 3);
  c(1, 3) = a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1);
  c(2, 1) = a(1, 3) * a(3, 2) - a(1, 2) * a(3, 3);
  c(2, 2) = a(1, 1) * a(3, 3) - a(1, 3) * a(3, 1);
  c(2, 3) = a(1, 2) * a(3, 1) - a(1, 1) * a(3, 2);
  c(3, 1) = a(1, 2) * a(2, 3) - a(1, 3) * a(2, 2);
  c(3, 2) = a(1, 3) * a(2, 1) - a(1, 1) * a(2, 3);
  c(3, 3) = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  adjugate_and_det<T> r{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) r.adj(i, j) = c(j, i);
  // Reuses the cofactors of row 1, taken from c before transposition; in r.adj the same three
  // values stand in column 1.
  r.det = a(1, 1) * c(1, 1) + a(1, 2) * c(1, 2) + a(1, 3) * c(1, 3);
  return r;
}

// Takes m by value, so the caller's matrix stays unchanged. The callers test d against their own
// threshold first, as nothing here guards against zero.
template <class T>
mat3<T> divided(mat3<T> m, T d) {
  for (T& x : m.e) x /= d;
  return m;
}

template <class T>
mat3<T> inverse_or_zero(const mat3<T>& a) {
  const adjugate_and_det<T> r = adjugate(a);
  // The limit is the smallest positive normal value of T, far below the one in matrix_inverse:
  // diag(1e-7, 1e-7, 1e-7) in float has a determinant near 1e-21 and is still inverted here. A
  // zero result is the only sign of failure, as the error state is left alone.
  if (std::abs(r.det) <= std::numeric_limits<T>::min()) return mat3<T>{};
  return divided(r.adj, r.det);
}

}  // namespace

// ---------------------------------------------------------------- module state

void init_err_math3d() {
  latx::clear_error(err_math3d, err_math3d_mess);
}

void set_err_math3d(std::string_view message) {
  latx::raise_error(err_math3d, err_math3d_mess, message);
}

// Changes the value shared by the whole module, so it holds for later calls until set again. The
// determinants and inverses here use their own fixed limits instead.
void set_eps(float eps) { eps_math3d = eps; }

// Must match the initial value of eps_math3d in the header.
void set_eps_default() { eps_math3d = 1.0e-5f; }

// ------------------------------------------------------------------- products

vec3<int> cross_product_in(const vec3<int>& a, const vec3<int>& b) { return cross(a, b); }
// The suffixed names and the overloads call the same template, so both spellings give identical
// results. The template is local to this file, so supporting another element type takes a
// definition here and a declaration in the header.
vec3<float> cross_product_sp(const vec3<float>& a, const vec3<float>& b) { return cross(a, b); }
vec3<double> cross_product_dp(const vec3<double>& a, const vec3<double>& b) { return cross(a, b); }
vec3<cmpl_sp> cross_product_cmpl_sp(const vec3<cmpl_sp>& a, const vec3<cmpl_sp>& b) {
  return cross(a, b);
}
vec3<cmpl_dp> cross_product_cmpl_dp(const vec3<cmpl_dp>& a, const vec3<cmpl_dp>& b) {
  return cross(a, b);
}
vec3<int> cross_product(const vec3<int>& a, const vec3<int>& b) { return cross(a, b); }
vec3<float> cross_product(const vec3<float>& a, const vec3<float>& b) { return cross(a, b); }
vec3<double> cross_product(const vec3<double>& a, const vec3<double>& b) { return cross(a, b); }
vec3<cmpl_sp> cross_product(const vec3<cmpl_sp>& a, const vec3<cmpl_sp>& b) { return cross(a, b); }
vec3<cmpl_dp> cross_product(const vec3<cmpl_dp>& a, const vec3<cmpl_dp>& b) { return cross(a, b); }

mat3<int> mat_cross_in(const vec3<int>& a) { return cross_matrix(a); }
mat3<float> mat_cross_sp(const vec3<float>& a) { return cross_matrix(a); }
mat3<double> mat_cross_dp(const vec3<double>& a) { return cross_matrix(a); }
mat3<cmpl_sp> mat_cross_cmpl_sp(const vec3<cmpl_sp>& a) { return cross_matrix(a); }
mat3<cmpl_dp> mat_cross_cmpl_dp(const vec3<cmpl_dp>& a) { return cross_matrix(a); }
mat3<int> mat_cross(const vec3<int>& a) { return cross_matrix(a); }
mat3<float> mat_cross(const vec3<float>& a) { return cross_matrix(a); }
mat3<double> mat_cross(const vec3<double>& a) { return cross_matrix(a); }
mat3<cmpl_sp> mat_cross(const vec3<cmpl_sp>& a) { return cross_matrix(a); }
mat3<cmpl_dp> mat_cross(const vec3<cmpl_dp>& a) { return cross_matrix(a); }

mat3<int> tensor_product_in(const vec3<int>& a, const vec3<int>& b) { return outer(a, b); }
mat3<float> tensor_product_sp(const vec3<float>& a, const vec3<float>& b) { return outer(a, b); }
mat3<double> tensor_product_dp(const vec3<double>& a, const vec3<double>& b) { return outer(a, b); }
mat3<cmpl_sp> tensor_product_cmpl_sp(const vec3<cmpl_sp>& a, const vec3<cmpl_sp>& b) {
  return outer(a, b);
}
mat3<cmpl_dp> tensor_product_cmpl_dp(const vec3<cmpl_dp>& a, const vec3<cmpl_dp>& b) {
  return outer(a, b);
}
mat3<int> tensor_product(const vec3<int>& a, const vec3<int>& b) { return outer(a, b); }
mat3<float> tensor_product(const vec3<float>& a, const vec3<float>& b) { return outer(a, b); }
mat3<double> tensor_product(const vec3<double>& a, const vec3<double>& b) { return outer(a, b); }
mat3<cmpl_sp> tensor_product(const vec3<cmpl_sp>& a, const vec3<cmpl_sp>& b) { return outer(a, b); }
mat3<cmpl_dp> tensor_product(const vec3<cmpl_dp>& a, const vec3<cmpl_dp>& b) { return outer(a, b); }

// ------------------------------------------ determinants, inverses and lengths

int determ_a_i(const mat3<int>& a) { return determinant(a); }
float determ_a_r(const mat3<float>& a) { return determinant(a); }
int determ_v_i(const vec3<int>& a, const vec3<int>& b, const vec3<int>& c) {
  return triple(a, b, c);
}
float determ_v_r(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c) {
  return triple(a, b, c);
}

mat3<float> invert_sp(const mat3<float>& a) { return inverse_or_zero(a); }
mat3<double> invert_dp(const mat3<double>& a) { return inverse_or_zero(a); }
mat3<float> invert(const mat3<float>& a) { return inverse_or_zero(a); }
mat3<double> invert(const mat3<double>& a) { return inverse_or_zero(a); }

void matrix_inverse(const mat3<float>& a, mat3<float>& b, int& status) {
  status = 0;
  init_err_math3d();
  // The adjugate is complete before b is written, so a and b may be the same matrix.
  const adjugate_and_det<float> r = adjugate(a);
  b = r.adj;
  // An absolute limit, not scaled to the size of the elements: a matrix with small entries, such
  // as diag(1e-7, 1e-7, 1e-7), is reported as singular although its rows are independent.
  if (std::abs(r.det) < 1.0e-20f) {
    status = 1;
    set_err_math3d("Singular Matrix: inversion imposible");
    return;
  }
  // Replaces the adjugate stored above, reached only once the determinant has passed the test.
  b = divided(r.adj, r.det);
}

float veclength(const mat3<float>& a, const vec3<float>& x) {
  vec3<float> t{};
  // Forms A x first, then takes its Euclidean norm: A = diag(3, 4, 1) and x = (1, 1, 0) give t =
  // (3, 4, 0) and length 5.
  for (int i = 1; i <= 3; ++i) t[i - 1] = a(i, 1) * x[0] + a(i, 2) * x[1] + a(i, 3) * x[2];
  return std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
}

}  // namespace latx_math_3d
