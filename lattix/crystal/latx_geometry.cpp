// Angles, torsion angles, reduction of angles and coordinates, distances and
// rotation matrices.
#include "latx_geometry.h"

#include <cmath>

#include "latx_crystal_internal.h"
#include "latx_math_general.h"
#include "latx_module_error.h"

namespace latx_geometry {

namespace {

using latx_crystal_internal::dot_product;
using latx_crystal_internal::matmul;
using latx_crystal_internal::norm;
using latx_math_3d::cross_product_sp;
using latx_math_general::acosd_sp;
using namespace latx_math_3d::vector_arithmetic;

constexpr double pi = 3.141592653589793;

// Tests the first character alone, so "Deg" counts as degrees too; an absent or empty code means
// radians.
bool in_degrees(std::optional<std::string_view> code) {
  return code && !code->empty() && (code->front() == 'D' || code->front() == 'd');
}

// Since pi is a double, the conversion runs in double precision and is rounded to float once, at
// the end.
float radians(float angle, std::optional<std::string_view> code) {
  return in_degrees(code) ? static_cast<float>(angle * (pi / 180.0)) : angle;
}

// u . (g v) with g numbered from 1 in each dimension, or u . v without g.
template <class T>
float metric_product(std::span<const T> u, std::span<const T> v, const std::optional<latx::barray2<float>>& g) {
  float s = 0.0f;
  // Without g the sum stops at the end of the shorter vector, so unequal lengths are not read out
  // of bounds.
  for (std::size_t j = 0; j < u.size() && j < v.size(); ++j) {
    if (!g) {
      s += static_cast<float>(u[j]) * static_cast<float>(v[j]);
      continue;
    }
    // Indices start from the lower bounds of g, so it needs a row for every j used and a column
    // for every component of v; its shape is not checked here.
    for (std::size_t k = 0; k < v.size(); ++k)
      s += static_cast<float>(u[j]) * (*g)(g->lbound(1) + static_cast<int>(j), g->lbound(2) + static_cast<int>(k)) *
           static_cast<float>(v[k]);
  }
  return s;
}

template <class T>
float vector_angle(std::span<const T> u, std::span<const T> v, const std::optional<latx::barray2<float>>& g) {
  const float nu = std::sqrt(metric_product(u, u, g));
  const float nv = std::sqrt(metric_product(v, v, g));
  // Vectors shorter than 1e-5 have no usable direction, and returning here also keeps the
  // divisions below away from zero. Without g, u = (1, 0) and v = (1, 1) give 1 / 1 / 1.41421 =
  // 0.7071, that is 45 degrees.
  if (nu < 1.0e-5f || nv < 1.0e-5f) return 0.0f;
  return acosd_sp(metric_product(u, v, g) / nu / nv);
}

// Cr_Orth_cel turns the fractional difference x1 - x0 into Cartesian components d, whose squares
// are summed. T sets the precision of the arithmetic, which lets the float and double entry points
// share this body.
template <class T>
T distance_fractional(const vec3<T>& x0, const vec3<T>& x1, const Cell_Type& cell) {
  T s = 0;
  for (int i = 1; i <= 3; ++i) {
    T d = 0;
    for (int j = 1; j <= 3; ++j) d += static_cast<T>(cell.Cr_Orth_cel(i, j)) * (x1[j - 1] - x0[j - 1]);
    s += d * d;
  }
  return std::sqrt(s);
}

// Here p is (r, theta, phi) with theta measured from z and phi from x in the xy plane, both in
// degrees: (2, 90, 0) becomes (2, 0, 0).
vec3<float> spherical_to_cartesian(const vec3<float>& p) {
  using latx_math_general::cosd_sp;
  using latx_math_general::sind_sp;
  return {p[0] * sind_sp(p[1]) * cosd_sp(p[2]), p[0] * sind_sp(p[1]) * sind_sp(p[2]), p[0] * cosd_sp(p[1])};
}

float euclidean(const vec3<float>& a, const vec3<float>& b) {
  const vec3<float> d = b - a;
  return norm(d);
}

// Matrix elements are numbered from 1 and vector components from 0, hence the j - 1.
mat3<float> from_rows(const vec3<float>& r1, const vec3<float>& r2, const vec3<float>& r3) {
  mat3<float> m{};
  for (int j = 1; j <= 3; ++j) {
    m(1, j) = r1[j - 1];
    m(2, j) = r2[j - 1];
    m(3, j) = r3[j - 1];
  }
  return m;
}

// Index (from 0) of the component of largest magnitude, the first on ties.
int largest_component(const vec3<float>& v) {
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(v[i]) > std::abs(v[k])) k = i;
  return k;
}

}  // namespace

void init_err_geom() {
  latx::clear_error(geom_error_flag, geom_error_message);
}

float Vector_Angle_Int(std::span<const int> u, std::span<const int> v, const std::optional<latx::barray2<float>>& g) {
  return vector_angle(u, v, g);
}

float Vector_Angle_Real(std::span<const float> u, std::span<const float> v,
                        const std::optional<latx::barray2<float>>& g) {
  return vector_angle(u, v, g);
}

float Dihedral_Angle(const vec3<float>& p1, const vec3<float>& p2, const vec3<float>& p3, const vec3<float>& p4) {
  return Dihedral_Angle_From_Vectors(p2 - p1, p3 - p2, p4 - p3);
}

float Dihedral_Angle_From_Vectors(const vec3<float>& b1, const vec3<float>& b2, const vec3<float>& b3) {
  const vec3<float> na = cross_product_sp(b1, b2);
  const vec3<float> nb = cross_product_sp(b2, b3);
  const float la = norm(na), lb = norm(nb);
  // A normal vanishes when two successive bonds are collinear or one has no length; the torsion
  // angle is then undefined and 0 is returned instead of dividing by zero.
  if (la < 1.0e-5f || lb < 1.0e-5f) return 0.0f;
  const float theta = acosd_sp(dot_product(na, nb) / la / lb);
  return dot_product(cross_product_sp(na, nb), b2) < 0.0f ? theta : -theta;
}

float Wrap_Angle_Rad(float x) {
  // fmod keeps the sign of its first argument, so three full turns are added first to make it
  // non-negative; this covers x down to -6 pi. For x = 4 the remainder is 4, which exceeds pi and
  // becomes -2.28319 below; for x = -4 it is 2.28319 and stays.
  const float r = static_cast<float>(std::fmod(static_cast<double>(x) + 6.0 * pi, 2.0 * pi));
  return r > pi ? static_cast<float>(r - 2.0 * pi) : r;
}

std::vector<float> Wrap_Angles_Rad(std::span<const float> x) {
  std::vector<float> r(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) r[i] = Wrap_Angle_Rad(x[i]);
  return r;
}

float Lattice_Reduce_Coord(float x) { return latx_math_general::modulo_lat(x); }

std::vector<float> Lattice_Reduce_Coords(std::span<const float> x) {
  std::vector<float> r(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) r[i] = Lattice_Reduce_Coord(x[i]);
  return r;
}

float Distance_Fractional(const vec3<float>& x0, const vec3<float>& x1, const Cell_Type& cell) {
  return distance_fractional(x0, x1, cell);
}

double Distance_Fractional_Dp(const vec3<double>& x0, const vec3<double>& x1, const Cell_Type& cell) {
  return distance_fractional(x0, x1, cell);
}

float Distance_By_Coord_Type(const vec3<float>& x0, const vec3<float>& x1, std::optional<std::string_view> code) {
  // An empty code is treated like an absent one and selects Cartesian points.
  const char c = code && !code->empty() ? code->front() : 'C';
  if (c == 'S' || c == 's') return euclidean(spherical_to_cartesian(x0), spherical_to_cartesian(x1));
  if (c == 'C' || c == 'c') return euclidean(x0, x1);
  // An unknown code leaves geom_error_flag unchanged, so the caller cannot tell this 0 from the
  // distance between coincident points.
  return 0.0f;
}

// Matrices act on column vectors: a positive quarter turn here takes y to z, in Rotation_Matrix_Y
// z to x, and in Rotation_Matrix_Z x to y.
mat3<float> Rotation_Matrix_X(float angle, std::optional<std::string_view> code) {
  const float a = radians(angle, code), c = std::cos(a), s = std::sin(a);
  return from_rows({1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c});
}

mat3<float> Rotation_Matrix_Y(float angle, std::optional<std::string_view> code) {
  const float a = radians(angle, code), c = std::cos(a), s = std::sin(a);
  return from_rows({c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c});
}

mat3<float> Rotation_Matrix_Z(float angle, std::optional<std::string_view> code) {
  const float a = radians(angle, code), c = std::cos(a), s = std::sin(a);
  return from_rows({c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f});
}

mat3<float> Euler_Rotation_Matrix(float alpha, float beta, float gamma, std::optional<std::string_view> code) {
  const float a = radians(alpha, code), b = radians(beta, code), g = radians(gamma, code);
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
              sg = std::sin(g);
  // The product Rz Ry Rz written out. The third column, the image of z, depends on alpha and beta
  // alone; with beta = 0 the whole matrix reduces to a rotation by alpha + gamma about z.
  return from_rows({ca * cb * cg - sa * sg, -ca * cb * sg - sa * cg, ca * sb},
                   {sa * cb * cg + ca * sg, -sa * cb * sg + ca * cg, sa * sb}, {-sb * cg, sb * sg, cb});
}

void Rotation_Matrix_XYZ(const vec3<float>& angles, mat3<float>& m) {
  const std::string_view deg = "D";
  // On a column vector the z rotation acts first, then y, then x; changing the nesting order
  // changes the result.
  m = matmul(Rotation_Matrix_X(angles[0], deg), matmul(Rotation_Matrix_Y(angles[1], deg), Rotation_Matrix_Z(angles[2], deg)));
}

void Rotation_Between_Vectors(const vec3<float>& v, const vec3<float>& u, mat3<float>& r, vec3<float>* axis,
                              float* angle) {
  // Both optional outputs are zeroed first because the parallel branch returns without setting
  // them.
  if (axis) *axis = {0.0f, 0.0f, 0.0f};
  if (angle) *angle = 0.0f;
  const int iv = largest_component(v), iu = largest_component(u);
  bool parallel = iv == iu;
  // Dividing by the largest component of u keeps the ratio well conditioned. For v = (2, 4, 6) and
  // u = (1, 2, 3) both largest components have index 2, the ratio is 2 and every difference is 0,
  // so the vectors count as parallel. The tolerance is absolute, so it depends on the length of v.
  if (parallel && std::abs(u[iu]) > 1.0e-5f) {
    const float ratio = v[iv] / u[iu];
    for (int i = 0; i < 3; ++i)
      if (std::abs(v[i] - ratio * u[i]) > 1.0e-5f) parallel = false;
  }
  if (parallel) {
    const float sign = v[iv] * u[iu] >= 0.0f ? 1.0f : -1.0f;
    r = from_rows({sign, 0.0f, 0.0f}, {0.0f, sign, 0.0f}, {0.0f, 0.0f, sign});
    return;
  }
  // The cross product of parallel vectors is null and gives no axis, which is why that case has to
  // be handled earlier. The axis is returned unnormalised, with length |v| |u| sin(theta): v = (1,
  // 0, 0) and u = (0, 1, 0) give (0, 0, 1) and 90 degrees.
  const vec3<float> n = cross_product_sp(v, u);
  const float theta = acosd_sp(dot_product(v, u) / (norm(v) * norm(u)));
  r = latx_crystal_metrics::rot_matrix(n, theta);
  if (axis) *axis = n;
  if (angle) *angle = theta;
}

}  // namespace latx_geometry
