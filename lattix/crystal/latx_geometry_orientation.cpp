// Orientation angles of rotation matrices (z-y-z Euler angles and four-circle
// angles) and the reference frame of three atoms.
#include <cmath>

#include "latx_crystal_internal.h"
#include "latx_geometry.h"
#include "latx_module_error.h"

namespace latx_geometry {

namespace {

using latx_crystal_internal::matmul;
using latx_crystal_internal::norm;
using namespace latx_math_3d::vector_arithmetic;

// Sum over all elements of |M^T M - I|, at most 5e-5 for an orthogonal matrix.
bool orthogonal(const mat3<float>& m) {
  float sum = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // The product of columns i and j, which is 1 for i = j and 0 otherwise in an orthogonal
      // matrix. One column stretched by 1.00001 adds about 2e-5 and passes; 1.0001 adds 2e-4 and
      // is refused.
      const float p = m(1, i) * m(1, j) + m(2, i) * m(2, j) + m(3, i) * m(3, j);
      sum += std::abs(p - (i == j ? 1.0f : 0.0f));
    }
  return sum <= 5.0e-5f;
}

// Callers return straight after this, so their output angles keep the values they had on entry.
void fail(const char* message) {
  latx::raise_error(geom_error_flag, geom_error_message, message);
}

// Only the first letter of the code counts. With no code, an empty one or another letter the
// angles stay in radians.
void to_degrees(std::optional<std::string_view> code, float& a, float& b, float& c) {
  if (!code || code->empty() || (code->front() != 'D' && code->front() != 'd')) return;
  constexpr double rtd = 57.29577951308232;
  a = static_cast<float>(a * rtd);
  b = static_cast<float>(b * rtd);
  c = static_cast<float>(c * rtd);
}

// v normalised; false for a vector shorter than 1e-5.
bool unit(vec3<float>& v) {
  const float l = norm(v);
  if (l < 1.0e-5f) return false;
  for (float& x : v) x /= l;
  return true;
}

}  // namespace

void Get_PhiTheChi(const mat3<float>& m, float& phi, float& theta, float& chi, std::optional<std::string_view> code) {
  if (!orthogonal(m)) return fail(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
  constexpr float pi = 3.14159265f;
  // Where sin(theta) vanishes, the outer elements of the third row and column carry no direction,
  // and phi and chi turn about the same axis. Phi is therefore fixed at 0 in this branch and the
  // next.
  if (std::abs(m(3, 3) - 1.0f) < 1.0e-5f) {
    theta = 0.0f;
    phi = 0.0f;
    chi = std::acos(m(1, 1));
  } else if (std::abs(m(3, 3) + 1.0f) < 1.0e-5f) {
    theta = pi;
    phi = 0.0f;
    chi = std::acos(-m(1, 1));
  } else {
    theta = std::acos(m(3, 3));
    // The elements used here are sin(theta) times the cosine or sine of phi or chi. Theta from
    // acos lies in 0 to pi, so the factor is positive and cancels without changing the quadrant.
    phi = std::atan2(m(2, 3), m(1, 3));
    chi = std::atan2(m(3, 2), -m(3, 1));
  }
  to_degrees(code, phi, theta, chi);
}

void Get_OmegaChiPhi(const mat3<float>& m, float& omega, float& chi, float& phi,
                     std::optional<std::string_view> code) {
  if (!orthogonal(m)) return fail(" Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
  constexpr float pi = 3.14159265f;
  if (std::abs(m(3, 3) - 1.0f) < 1.0e-5f) {
    omega = 0.0f;
    chi = 0.0f;
    phi = std::atan2(m(1, 2), m(1, 1));
  } else if (std::abs(m(3, 3) + 1.0f) < 1.0e-5f) {
    omega = 0.0f;
    chi = pi;
    phi = std::atan2(-m(1, 2), m(1, 1));
  } else {
    omega = std::atan2(-m(2, 3), m(1, 3));
    // The root is never negative, which puts chi in 0 to pi; the signs of omega and phi rely on
    // that choice.
    chi = std::atan2(std::sqrt(m(3, 1) * m(3, 1) + m(3, 2) * m(3, 2)), m(3, 3));
    phi = std::atan2(-m(3, 2), -m(3, 1));
  }
  to_degrees(code, omega, chi, phi);
}

// Atom x0 is the origin, x1 gives the direction of e1, and x2 only fixes the plane. With t the
// identity, x1 along x and x2 along y, the angles come out as phi = 0, theta = 90 and chi = 90
// degrees. On failure neither the frame nor the angles are written.
void Euler_Frame_From_Atoms(const vec3<float>& x1, const vec3<float>& x2, const vec3<float>& x0,
                            const mat3<float>& t, float& phi, float& theta, float& chi, mat3<float>* frame,
                            std::optional<std::string_view> code) {
  vec3<float> e1 = matmul(t, x1 - x0);
  vec3<float> w = matmul(t, x2 - x0);
  bool defined = unit(e1) && unit(w);
  vec3<float> e3 = latx_math_3d::cross_product_sp(e1, w);
  // The length of e3 is the sine of the angle between e1 and w, so atoms on one line fail here.
  defined = defined && unit(e3);
  if (!defined) return fail(" Error in Euler_Frame_From_Atoms ... the three atoms do not define a plane! ");
  // Needs no normalising, being the product of two perpendicular unit vectors.
  const vec3<float> e2 = latx_math_3d::cross_product_sp(e3, e1);
  mat3<float> f{};
  // The column order e2, e3, e1 is right-handed and makes e1 the third axis, the one phi and theta
  // are read from.
  for (int i = 1; i <= 3; ++i) {
    f(i, 1) = e2[i - 1];
    f(i, 2) = e3[i - 1];
    f(i, 3) = e1[i - 1];
  }
  if (frame) *frame = f;
  Get_PhiTheChi(f, phi, theta, chi, code);
}

}  // namespace latx_geometry
