// Rotation quaternions: products, axis and angle, matrices.
#include "tdw_quaternions.h"

#include <algorithm>
#include <cmath>

#include "latx_math_general.h"
#include "tdw_elements.h"

namespace tdw_quaternions {

using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;

// The cross product makes the order of the factors matter. Two quarter turns about z, (0.7071, 0,
// 0, 0.7071) each, give w = 0.5 - 0.5 = 0 and z = 0.5 + 0.5 = 1, a half turn.
quaternion quaternion_product(const quaternion& p, const quaternion& q) {
  const vec3<float> pv = {p[1], p[2], p[3]};
  const vec3<float> qv = {q[1], q[2], q[3]};
  const vec3<float> c = latx_math_3d::cross_product_sp(pv, qv);
  quaternion r;
  r[0] = p[0] * q[0] - tdw_elements::dot_product(pv, qv);
  for (int i = 0; i < 3; ++i) r[i + 1] = p[0] * qv[i] + q[0] * pv[i] + c[i];
  return r;
}

quaternion axis_angle_to_quaternion(float angle, const vec3<float>& axis) {
  const float length = tdw_elements::vector_length(axis);
  // Written as a negation so that a NaN length also yields the identity.
  if (!(length >= 1.0e-8f)) return identity_quaternion;
  // Dividing by the length here normalises the axis: 90 degrees about (0, 0, 2) gives s = 0.7071 /
  // 2 and z = 0.7071.
  const float s = sind_sp(0.5f * angle) / length;
  return {cosd_sp(0.5f * angle), s * axis[0], s * axis[1], s * axis[2]};
}

void quaternion_to_axis_angle(const quaternion& q, float& angle, vec3<float>& axis) {
  // Rounding in products can push w slightly past 1, outside the domain of the arc cosine.
  angle = 2.0f * latx_math_general::acosd_sp(std::clamp(q[0], -1.0f, 1.0f));
  const float s = sind_sp(0.5f * angle);
  axis = {q[1], q[2], q[3]};
  if (std::fabs(s) > 1.0e-10f)
    for (float& a : axis) a /= s;
}

// Expects a unit quaternion, since nothing is normalised here. A quarter turn about z, w = z =
// 0.7071, has the first column (0, 1, 0): x turns onto y.
matrix4 quaternion_to_matrix(const quaternion& q) {
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  return {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z),        2.0f * (x * z - w * y),        0.0f,
          2.0f * (x * y - w * z),        1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x),        0.0f,
          2.0f * (x * z + w * y),        2.0f * (y * z - w * x),        1.0f - 2.0f * (x * x + y * y), 0.0f,
          0.0f,                          0.0f,                          0.0f,                          1.0f};
}

}  // namespace tdw_quaternions
