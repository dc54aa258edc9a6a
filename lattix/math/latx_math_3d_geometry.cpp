// Rotations about the axes, cylindrical and spherical coordinates, polyhedron
// volumes, centroids and planes through three points.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

#include "latx_math_3d.h"
#include "latx_math_general.h"

namespace latx_math_3d {

namespace {

using latx_math_general::DTR;
using latx_math_general::RTD;

using namespace vector_arithmetic;
// Norm over the three components; the thresholds in the helpers below are compared with this
// unsquared length.
float length(const vec3<float>& a) { return latx_math_general::euclidean_norm(3, std::span(a)); }

// Only the first character counts, so "D", "deg" and "Degrees" all select degrees; an empty mode
// or any other first letter leaves the angles in radians.
bool in_degrees(std::string_view mode) {
  return !mode.empty() && (mode.front() == 'D' || mode.front() == 'd');
}

// Angle conversions in double precision, stored back in the caller's kind.
template <class T>
T to_radians(T angle) {
  return static_cast<T>(static_cast<double>(angle) * DTR);
}
template <class T>
T to_degrees(T angle) {
  return static_cast<T>(static_cast<double>(angle) * RTD);
}

template <class T>
void cart_from_cylin(T rho, T phi, T z, vec3<T>& xo, std::string_view mode) {
  // phi is a by-value copy, so the conversion does not reach the caller.
  if (in_degrees(mode)) phi = to_radians(phi);
  xo = {rho * std::cos(phi), rho * std::sin(phi), z};
}

template <class T>
void cylindr_coord(const vec3<T>& xo, T& rho, T& phi, T& z, std::string_view mode) {
  const T eps = static_cast<T>(eps_math3d);
  z = xo[2];
  rho = std::sqrt(xo[0] * xo[0] + xo[1] * xo[1]);
  // On the z axis the azimuth is undefined, so phi is set to 0 when both x and y are within eps.
  // rho keeps its small computed value in that case.
  phi = std::abs(xo[1]) > eps || std::abs(xo[0]) > eps ? std::atan2(xo[1], xo[0]) : T(0);
  if (in_degrees(mode)) phi = to_degrees(phi);
}

template <class T>
void cart_from_spher(T r, T theta, T phi, vec3<T>& xo, std::string_view mode) {
  if (in_degrees(mode)) {
    theta = to_radians(theta);
    phi = to_radians(phi);
  }
  // theta is measured from the +z axis and phi in the xy plane from +x: r = 2, theta = 90 and phi
  // = 0 in degrees give (2, 0, 0) up to rounding.
  xo = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
        r * std::cos(theta)};
}

template <class T>
void spheric_coord(const vec3<T>& xo, T& r, T& theta, T& phi, std::string_view mode) {
  const T eps = static_cast<T>(eps_math3d);
  const T pi = std::numbers::pi_v<T>;
  r = std::sqrt(xo[0] * xo[0] + xo[1] * xo[1] + xo[2] * xo[2]);
  theta = 0;
  phi = 0;
  // Rounding can push z / r just past 1 in size, where acos returns NaN, hence the clamp. At the
  // origin the division is skipped and theta stays 0, which also counts as on the axis below, so
  // phi stays 0.
  if (r > 0) theta = std::acos(std::clamp(xo[2] / r, T(-1), T(1)));
  // Both poles are tested, theta near 0 and near pi. The comparison is in radians, so it has to
  // come before the conversion to degrees.
  const bool on_z_axis = eps > std::abs(theta) || eps > std::abs(theta - pi);
  if (!on_z_axis) phi = std::atan2(xo[1], xo[0]);
  if (in_degrees(mode)) {
    theta = to_degrees(theta);
    phi = to_degrees(phi);
  }
}

// Vertex k (from 1) of a vertex list, whatever the declared bounds.
vec3<float> vertex(const latx::barray2<float>& v, int k) {
  // A vertex is one column: its x, y, z sit in three consecutive rows from the first row. With a
  // second lower bound of 0, vertex 1 is column 0.
  const int i = v.lbound(1);
  const int col = v.lbound(2) + k - 1;
  return {v(i, col), v(i + 1, col), v(i + 2, col)};
}

// The pyramid volume over the triangle (i, j, k) of vertices p seen from the
// origin, or 0 when the triangle is not on the surface: some vertex lies beyond
// its plane, the plane passes through the origin or the triangle is degenerate.
// A triangle with a fourth vertex in its plane is part of a quadrilateral face
// covered by four triangles and counts half (divisor 6 instead of 3).
float face_pyramid(const std::vector<vec3<float>>& p, std::size_t i, std::size_t j, std::size_t k) {
  // The length of this cross product is twice the triangle area, so 2 * area below serves as the
  // divisor that normalises it.
  const vec3<float> normal = cross_product(p[j] - p[i], p[k] - p[i]);
  const float area = length(normal) / 2.0f;
  if (area == 0.0f) return 0.0f;
  // Signed distance from the origin to the plane; its sign depends on the order of i, j, k.
  const float h = dot_product(p[i], normal) / (2.0f * area);
  if (std::abs(h) < 1.0e-5f) return 0.0f;
  float divisor = 3.0f;
  for (std::size_t m = 0; m < p.size(); ++m) {
    if (m == i || m == j || m == k) continue;
    // h times the signed distance of vertex m from the plane. Swapping two corners flips both
    // signs, so s does not depend on the winding: it is positive when m lies on the origin's side
    // and negative when it lies beyond.
    const float s = h * dot_product(p[i] - p[m], normal) / (2.0f * area);
    if (s < -0.001f) return 0.0f;
    // No early exit here, since a later vertex may still lie beyond the plane and reject the
    // triangle. In a cube of side 2 about the origin each face triangle has area 2 and h = 1,
    // giving 1/3; four per face and six faces add up to 8.
    if (std::abs(s) < 0.001f) divisor = 6.0f;
  }
  return area * std::abs(h) / divisor;
}

// Solution of the 3x3 system a c = b by Cramer's rule; false when |det a| is
// not above 1.0e-4.
bool solve_cramer(const mat3<float>& a, const vec3<float>& b, vec3<float>& c) {
  const float det = determ_a_r(a);
  // The limit is absolute, so it depends on the scale of the coefficients. On failure c is left
  // untouched.
  if (std::abs(det) <= 1.0e-4f) return false;
  for (int k = 1; k <= 3; ++k) {
    // A fresh copy for each unknown, so that only column k holds the right side.
    mat3<float> ak = a;
    for (int i = 1; i <= 3; ++i) ak(i, k) = b[i - 1];
    c[k - 1] = determ_a_r(ak) / det;
  }
  return true;
}

// The elements are listed column by column: the first three are the x components of the three
// rows.
mat3<float> from_rows(const vec3<float>& r1, const vec3<float>& r2, const vec3<float>& r3) {
  return mat3<float>{{r1[0], r2[0], r3[0], r1[1], r2[1], r3[1], r1[2], r2[2], r3[2]}};
}

// Centre of the circle through three points: the intersection of their plane
// with the two bisecting planes of p1p2 and p1p3.
void circle_centre(const vec3<float>& p1, const vec3<float>& p2, const vec3<float>& p3,
                   vec3<float>& centroid) {
  const vec3<float> normal = cross_product(p2 - p1, p3 - p1);
  const float d = -dot_product(normal, p2);
  // Twice the triangle area, so collinear points are rejected here. centroid keeps the caller's
  // value on every error return.
  if (length(normal) <= 1.0e-4f) {
    set_err_math3d("Imposible to define a Plane with the three given points ");
    return;
  }
  const vec3<float> u = p2 - p1;
  const vec3<float> v = p3 - p1;
  const float lu = length(u);
  const float lv = length(v);
  if (lu <= 1.0e-4f || lv <= 1.0e-4f) {
    set_err_math3d("Check your points! Seems that two of them are equal");
    return;
  }
  const vec3<float> mu = p1 + u / 2.0f;
  const vec3<float> mv = p1 + v / 2.0f;
  const vec3<float> u1 = u / lu;
  const vec3<float> v1 = v / lv;
  vec3<float> c{};
  // The rows state normal . c = -d, u1 . c = mu . u1 and v1 . c = mv . v1. For (0,0,0), (2,0,0),
  // (0,2,0) they read 4z = 0, x = 1, y = 1, so the centre is (1, 1, 0).
  if (!solve_cramer(from_rows(normal, u1, v1), {-d, dot_product(mu, u1), dot_product(mv, v1)}, c)) {
    set_err_math3d("Determinant is singular to calculate Centroid point");
    return;
  }
  centroid = c;
}

// Centre of the least-squares sphere through the n >= 4 points p: the
// solution of S c = b with S the scatter matrix of the points.
void sphere_centre(const std::vector<vec3<float>>& p, vec3<float>& centroid) {
  vec3<float> sum{};      // sums of x, y, z
  mat3<float> sum2{};     // sums of the products x_i x_j
  vec3<float> cube{};     // sums of x^3, y^3, z^3
  vec3<float> mixed_a{};  // sums of x y^2, x^2 y, x^2 z
  vec3<float> mixed_b{};  // sums of x z^2, y z^2, y^2 z
  for (const vec3<float>& q : p) {
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    sum = sum + q;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) sum2(i, j) += q[i - 1] * q[j - 1];
    cube = cube + vec3<float>{x * x * x, y * y * y, z * z * z};
    mixed_a = mixed_a + vec3<float>{x * y * y, x * x * y, x * x * z};
    mixed_b = mixed_b + vec3<float>{x * z * z, y * z * z, y * y * z};
  }
  const float n = static_cast<float>(p.size());
  // Sum of the squared distances of the points from the origin, the trace of sum2.
  const float q_sum = sum2(1, 1) + sum2(2, 2) + sum2(3, 3);
  mat3<float> s{};
  vec3<float> b{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) s(i, j) = sum2(i, j) - sum[i - 1] * sum[j - 1] / n;
    // Cube and mixed sums together give the sum of x_i |q|^2, so b is half the covariance sum of
    // x_i with |q|^2. In one dimension, points 1 and 3 give S = 10 - 16/2 = 2 and b = (28 - 4 *
    // 10/2)/2 = 4, hence the centre 2.
    b[i - 1] = (cube[i - 1] - sum[i - 1] * q_sum / n + mixed_a[i - 1] + mixed_b[i - 1]) / 2.0f;
  }
  vec3<float> c{};
  // Points that all lie in one plane make S singular, so four or more coplanar points end in this
  // error.
  if (!solve_cramer(s, b, c)) {
    set_err_math3d("Determinant is singular to calculate Centroid point");
    return;
  }
  centroid = c;
}

}  // namespace

// ------------------------------------------------------------------ rotations

vec3<float> rotate_ox(const vec3<float>& x, float angle) {
  // A positive angle turns y towards z: with c = 0 and s = 1, (0, 1, 0) goes to (0, 0, 1).
  const float c = latx_math_general::cosd_sp(angle);
  const float s = latx_math_general::sind_sp(angle);
  return {x[0], c * x[1] - s * x[2], s * x[1] + c * x[2]};
}

// The minus sign sits in the z row here, because a positive angle turns z towards x: with c = 0
// and s = 1, (0, 0, 1) goes to (1, 0, 0).
vec3<float> rotate_oy(const vec3<float>& x, float angle) {
  const float c = latx_math_general::cosd_sp(angle);
  const float s = latx_math_general::sind_sp(angle);
  return {c * x[0] + s * x[2], x[1], -s * x[0] + c * x[2]};
}

// A positive angle turns x towards y.
vec3<float> rotate_oz(const vec3<float>& x, float angle) {
  const float c = latx_math_general::cosd_sp(angle);
  const float s = latx_math_general::sind_sp(angle);
  return {c * x[0] - s * x[1], s * x[0] + c * x[1], x[2]};
}

// ------------------------------------------------------ coordinate conversions

void get_cart_from_cylin_sp(float rho, float phi, float z, vec3<float>& xo, std::string_view mode) {
  cart_from_cylin(rho, phi, z, xo, mode);
}
void get_cart_from_cylin_dp(double rho, double phi, double z, vec3<double>& xo,
                            std::string_view mode) {
  cart_from_cylin(rho, phi, z, xo, mode);
}
// The unsuffixed overloads are picked by argument type and share one template with the _sp and _dp
// names, so a change to the template reaches all of them.
void get_cart_from_cylin(float rho, float phi, float z, vec3<float>& xo, std::string_view mode) {
  cart_from_cylin(rho, phi, z, xo, mode);
}
void get_cart_from_cylin(double rho, double phi, double z, vec3<double>& xo,
                         std::string_view mode) {
  cart_from_cylin(rho, phi, z, xo, mode);
}

void get_cylindr_coord_sp(const vec3<float>& xo, float& rho, float& phi, float& z,
                          std::string_view mode) {
  cylindr_coord(xo, rho, phi, z, mode);
}
void get_cylindr_coord_dp(const vec3<double>& xo, double& rho, double& phi, double& z,
                          std::string_view mode) {
  cylindr_coord(xo, rho, phi, z, mode);
}
void get_cylindr_coord(const vec3<float>& xo, float& rho, float& phi, float& z,
                       std::string_view mode) {
  cylindr_coord(xo, rho, phi, z, mode);
}
void get_cylindr_coord(const vec3<double>& xo, double& rho, double& phi, double& z,
                       std::string_view mode) {
  cylindr_coord(xo, rho, phi, z, mode);
}

void get_cart_from_spher_sp(float r, float theta, float phi, vec3<float>& xo,
                            std::string_view mode) {
  cart_from_spher(r, theta, phi, xo, mode);
}
void get_cart_from_spher_dp(double r, double theta, double phi, vec3<double>& xo,
                            std::string_view mode) {
  cart_from_spher(r, theta, phi, xo, mode);
}
void get_cart_from_spher(float r, float theta, float phi, vec3<float>& xo, std::string_view mode) {
  cart_from_spher(r, theta, phi, xo, mode);
}
void get_cart_from_spher(double r, double theta, double phi, vec3<double>& xo,
                         std::string_view mode) {
  cart_from_spher(r, theta, phi, xo, mode);
}

void get_spheric_coord_sp(const vec3<float>& xo, float& r, float& theta, float& phi,
                          std::string_view mode) {
  spheric_coord(xo, r, theta, phi, mode);
}
void get_spheric_coord_dp(const vec3<double>& xo, double& r, double& theta, double& phi,
                          std::string_view mode) {
  spheric_coord(xo, r, theta, phi, mode);
}
void get_spheric_coord(const vec3<float>& xo, float& r, float& theta, float& phi,
                       std::string_view mode) {
  spheric_coord(xo, r, theta, phi, mode);
}
void get_spheric_coord(const vec3<double>& xo, double& r, double& theta, double& phi,
                       std::string_view mode) {
  spheric_coord(xo, r, theta, phi, mode);
}

// ------------------------------------------------------------------ polyhedra

float polyhedron_volume(int n, const latx::barray2<float>& vertices, const vec3<float>& centre) {
  init_err_math3d();
  if (n < 4) {
    set_err_math3d("The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  std::vector<vec3<float>> p;
  // Moving the centre to the origin is what face_pyramid relies on. The centre must lie inside the
  // polyhedron for the pyramids to fill it exactly.
  for (int k = 1; k <= n; ++k) p.push_back(vertex(vertices, k) - centre);
  float volume = 0.0f;
  // Visits each set of three vertices once, i < j < k; the bounds add to the index rather than
  // subtract from the unsigned size. Each triple is checked against all vertices, so the work
  // grows as n to the fourth power.
  for (std::size_t i = 0; i + 2 < p.size(); ++i)
    for (std::size_t j = i + 1; j + 1 < p.size(); ++j)
      for (std::size_t k = j + 1; k < p.size(); ++k) volume += face_pyramid(p, i, j, k);
  return volume;
}

// The error state is cleared first because the later test of err_math3d must see only errors
// raised by this call. Both outputs start at zero and stay so on any error.
void get_centroid_coord(int n, const latx::barray2<float>& vertices, vec3<float>& centroid,
                        vec3<float>& barycentre) {
  init_err_math3d();
  centroid = {0, 0, 0};
  barycentre = {0, 0, 0};
  if (n < 3) {
    set_err_math3d("Centroid calculation needs 3 vertives as minimum");
    return;
  }
  std::vector<vec3<float>> p;
  for (int k = 1; k <= n; ++k) p.push_back(vertex(vertices, k));
  if (n == 3) circle_centre(p[0], p[1], p[2], centroid);
  else sphere_centre(p, centroid);
  if (err_math3d) return;
  // The barycentre is the plain mean of the vertices, whereas the centroid is the point fitted as
  // equidistant from them.
  vec3<float> sum{};
  for (const vec3<float>& q : p) sum = sum + q;
  barycentre = sum / static_cast<float>(n);
}

void get_plane_from_points(const vec3<float>& p1, const vec3<float>& p2, const vec3<float>& p3,
                           float& a, float& b, float& c, float& d) {
  // The plane is a x + b y + c z + d = 0 with an unnormalised normal: (0,0,1), (1,0,1), (0,1,1)
  // give 0, 0, 1, -1. Collinear points give four zeros, and the error state is not touched.
  const vec3<float> normal = cross_product(p2 - p1, p3 - p1);
  a = normal[0];
  b = normal[1];
  c = normal[2];
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

}  // namespace latx_math_3d
