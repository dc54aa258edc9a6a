// Frames, rotations and angle conventions of the diffractometer; reciprocal-
// lattice vectors, Bragg angles and scattering vectors.
#include "latx_sxtal_geometry.h"

#include <cmath>

#include "latx_math_general.h"
#include "latx_sxtal_geometry_internal.h"

namespace latx_sxtal_geometry {

using latx_math_3d::cross_product_sp;
using latx_math_3d::dot_product;
using latx_math_3d::matmul;
using latx_math_3d::transpose;
using latx_math_general::acosd_sp;
using latx_math_general::asind_sp;
using latx_math_general::atan2d_sp;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;

namespace detail {

// Adding half a turn with the sign of a before truncating takes off several whole turns at once:
// 190 gives trunc(370/360) = 1 and so -170. The end points change sides, 180 becoming -180 and
// -180 becoming 180, whereas Reduce_Angle_180 returns both unchanged.
float fold_180(float a) {
  const float s = a < 0.0f ? -1.0f : 1.0f;
  return a - 360.0f * std::trunc((a + s * 180.0f) / 360.0f);
}

float norm(const vec3<float>& v) { return std::sqrt(dot_product(v, v)); }

mat3<float> from_rows(const std::array<std::array<float, 3>, 3>& rows) {
  mat3<float> m{};
  // The matrix is indexed from 1 and the array from 0, hence the shift by one.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return m;
}

mat3<float> setting_matrix(float omega, float chi, float phi) {
  // The rightmost factor acts first on a vector, so phi is turned before chi and omega last. Omega
  // shares Phi_Matrix because both turn about the z axis.
  return matmul(Phi_Matrix(omega), matmul(Chi_Matrix(chi), Phi_Matrix(phi)));
}

void polar_angles(const vec3<float>& v, float& elevation, float& azimuth) {
  if (v[0] != 0.0f || v[1] != 0.0f) {
    azimuth = atan2d_sp(v[1], v[0]);
    elevation = atan2d_sp(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
  } else {
    // A vector on the z axis has no azimuth, so 0 is chosen. The zero vector also lands here and
    // gets elevation 90, so callers that must reject it have to test the length themselves.
    azimuth = 0.0f;
    elevation = v[2] < 0.0f ? -90.0f : 90.0f;
  }
}

}  // namespace detail

// The whole turns are taken off at once (fmod is exact): steps of 360 never
// move a float of 1e11.
float Reduce_Angle_180(float a) {
  if (a >= -180.0f && a <= 180.0f) return a;
  a = std::fmod(a, 360.0f);
  // After fmod the size of a is below 360, so one step is enough: 550 leaves 190 and becomes -170.
  if (a > 180.0f) return a - 360.0f;
  if (a < -180.0f) return a + 360.0f;
  return a;
}

mat3<float> Phi_Matrix(float a) {
  const float c = cosd_sp(a), s = sind_sp(a);
  return detail::from_rows({{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}});
}

mat3<float> Chi_Matrix(float a) {
  const float c = cosd_sp(a), s = sind_sp(a);
  return detail::from_rows({{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}});
}

mat3<float> Psi_Matrix(float a) {
  const float c = cosd_sp(a), s = sind_sp(a);
  return detail::from_rows({{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}});
}

// This is Phi_Matrix(a) v multiplied out, so the signs here, in Phi_Matrix and in Unrotate_Phi
// have to change together. With a = 90 the vector (1, 0, 0) goes to (0, -1, 0).
vec3<float> Rotate_Phi(const vec3<float>& v, float a) {
  const float c = cosd_sp(a), s = sind_sp(a);
  return {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
}

vec3<float> Unrotate_Phi(const vec3<float>& v, float a) {
  const float c = cosd_sp(a), s = sind_sp(a);
  return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

vec3<float> Rotate_Chi_Phi(const vec3<float>& v, float chi, float phi) {
  return matmul(Chi_Matrix(chi), Rotate_Phi(v, phi));
}

vec3<float> Unrotate_Chi_Phi(const vec3<float>& v, float chi, float phi) {
  // A rotation is inverted by its transpose, and chi is undone first because it was applied last.
  return Unrotate_Phi(matmul(transpose(Chi_Matrix(chi)), v), phi);
}

vec3<float> Rotate_Omega_Chi_Phi(const vec3<float>& z1, float omega, float chi, float phi) {
  return Rotate_Phi(Rotate_Chi_Phi(z1, chi, phi), omega);
}

vec3<float> Unrotate_Omega_Chi_Phi(const vec3<float>& z4, float omega, float chi, float phi) {
  return Unrotate_Chi_Phi(Unrotate_Phi(z4, omega), chi, phi);
}

void Normalize_Vector(vec3<float>& v, int& ierr) {
  const float squared = dot_product(v, v);
  if (squared <= 0.0f) {
    ierr = -1;
    return;
  }
  const float length = std::sqrt(squared);
  for (float& x : v) x /= length;
  ierr = 0;
}

void Orthonormal_Frame_From_Pair(const vec3<float>& a, const vec3<float>& b, mat3<float>& t, int& ierr) {
  vec3<float> t1 = a;
  Normalize_Vector(t1, ierr);
  if (ierr != 0) return;
  // The cross product vanishes when b is zero or parallel to a, which the next normalization
  // reports. Taking t2 as t3 x t1 then makes the frame right-handed. For a = (1, 0, 0) and b = (1,
  // 1, 0), t3 is (0, 0, 1) and t2 is (0, 1, 0).
  vec3<float> t3 = cross_product_sp(t1, b);
  Normalize_Vector(t3, ierr);
  if (ierr != 0) return;
  vec3<float> t2 = cross_product_sp(t3, t1);
  Normalize_Vector(t2, ierr);
  if (ierr != 0) return;
  for (int i = 1; i <= 3; ++i) {
    t(i, 1) = t1[static_cast<std::size_t>(i - 1)];
    t(i, 2) = t2[static_cast<std::size_t>(i - 1)];
    t(i, 3) = t3[static_cast<std::size_t>(i - 1)];
  }
}

mat3<float> Busing_Levy_B_Matrix(const Cell_Type& cell) {
  const vec3<float>& r = cell.rec_lengths;
  const vec3<float>& ra = cell.rec_angles;
  mat3<float> b{};
  // The columns are the reciprocal axes in a Cartesian frame with a* along x and b* in the xy
  // plane, so everything below the diagonal keeps its initial zero. The last element is 1/c
  // without a factor 2 pi, and rec_lengths must follow the same convention for |B h| to equal 1/d.
  b(1, 1) = r[0];
  b(1, 2) = r[1] * cosd_sp(ra[2]);
  b(1, 3) = r[2] * cosd_sp(ra[1]);
  b(2, 2) = r[1] * sind_sp(ra[2]);
  b(2, 3) = -r[2] * sind_sp(ra[1]) * cosd_sp(cell.angles[0]);
  b(3, 3) = 1.0f / cell.lengths[2];
  return b;
}

void Theta_D_From_Hkl(float lambda, const vec3<float>& h, const std::array<float, 6>& cell, float& d, float& theta,
                      int& ierr) {
  const float p = h[0] / cell[0], q = h[1] / cell[1], r = h[2] / cell[2];
  const float ca = cosd_sp(cell[3]), cb = cosd_sp(cell[4]), cg = cosd_sp(cell[5]);
  // A degenerate cell leaves only the rounding residue of the cosines (of the
  // order of cos(90) squared) in delta.
  const float delta = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  if (std::abs(delta) < 1.0e-20f) {
    d = theta = 0.0f;
    ierr = -1;
    return;
  }
  // This is 1/d^2 for a general triclinic cell. For a cubic cell of edge 4 and h = (2, 0, 0), p is
  // 0.5 and s is 0.25, so d is 2; a wavelength of 2 then gives x = 0.5 and theta = 30.
  const float s = (p * p * (1.0f - ca * ca) + q * q * (1.0f - cb * cb) + r * r * (1.0f - cg * cg) +
                   2.0f * p * q * (ca * cb - cg) + 2.0f * q * r * (cb * cg - ca) + 2.0f * p * r * (ca * cg - cb)) /
                  delta;
  if (s <= 0.0f) {
    d = s;
    theta = 0.0f;
    ierr = 1;
    return;
  }
  d = 1.0f / std::sqrt(s);
  const float x = lambda / (2.0f * d);
  // The reflection has a spacing but cannot diffract at this wavelength, so d keeps its value and
  // only theta is cleared.
  if (std::abs(x) > 1.0f) {
    theta = 0.0f;
    ierr = 2;
    return;
  }
  theta = asind_sp(x);
}

void Theta_D_From_Z(float lambda, const vec3<float>& z, float& d, float& theta, int& ierr) {
  const float length = detail::norm(z);
  if (length <= 0.0001f) {
    ierr = 1;
    d = theta = 0.0f;
    return;
  }
  d = 1.0f / length;
  const float x = lambda * length / 2.0f;
  if (std::abs(x) > 1.0f) {
    ierr = 2;
    theta = 0.0f;
    return;
  }
  ierr = 0;
  theta = asind_sp(x);
}

vec3<float> Z1_From_Angles(float lambda, float two_theta, float omega, float chi, float phi) {
  const float theta = 0.5f * two_theta;
  const float length = 2.0f * sind_sp(theta) / lambda;
  // Undoing omega on the laboratory vector length (cos theta, -sin theta, 0) leaves length (a, b,
  // 0); the return line then undoes chi and phi. In the bisecting setting omega - theta is 0, so a
  // = 1, b = 0, and chi and phi are simply the polar angles of z1.
  const float a = cosd_sp(omega - theta), b = sind_sp(omega - theta);
  const float cc = cosd_sp(chi), sc = sind_sp(chi), cp = cosd_sp(phi), sp = sind_sp(phi);
  return {length * (a * cc * cp - b * sp), length * (a * cc * sp + b * cp), length * a * sc};
}

void Chi_Phi_Of_Vector(const vec3<float>& v, float& chi, float& phi) { detail::polar_angles(v, chi, phi); }

vec3<float> Scattering_Vector_Lab(float lambda, float gamma, float nu) {
  const float cn = cosd_sp(nu);
  // The unit vector of the diffracted beam minus that of the incident beam (0, 1, 0), over lambda.
  // For lambda = 1, gamma = 90 and nu = 0 it is (1, -1, 0).
  return {sind_sp(gamma) * cn / lambda, (cosd_sp(gamma) * cn - 1.0f) / lambda, sind_sp(nu) / lambda};
}

vec3<float> Scattering_Vector_Normal_Beam(float lambda, float gamma, float omega, float nu) {
  return Unrotate_Phi(Scattering_Vector_Lab(lambda, gamma, nu), omega);
}

vec3<float> Scattering_Vector_NB_Omega(float lambda, float gamma, float omega, float chi, float phi) {
  const vec3<float> z4{sind_sp(gamma) / lambda, (cosd_sp(gamma) - 1.0f) / lambda, 0.0f};
  return Unrotate_Omega_Chi_Phi(z4, omega, chi, phi);
}

vec3<float> Z1_From_Detector_Angles(float lambda, float chi, float phi, float gamma, float omega, float nu) {
  return Unrotate_Omega_Chi_Phi(Scattering_Vector_Lab(lambda, gamma, nu), omega, chi, phi);
}

}  // namespace latx_sxtal_geometry
