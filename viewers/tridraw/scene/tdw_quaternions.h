// Rotation quaternions of the structure viewer: (w, x, y, z), w the scalar
// part. Angles in degrees. Matrices are 4 x 4, stored column by column as
// OpenGL takes them: element (row r, column c) at index 4 (c - 1) + r - 1.
#ifndef TDW_QUATERNIONS_H
#define TDW_QUATERNIONS_H

#include <array>

#include "latx_math_3d.h"

namespace tdw_quaternions {

using latx_math_3d::vec3;

using quaternion = std::array<float, 4>;
using matrix4 = std::array<float, 16>;

inline constexpr quaternion identity_quaternion = {1.0f, 0.0f, 0.0f, 0.0f};

// The Hamilton product p q: the rotation q followed by p.
quaternion quaternion_product(const quaternion& p, const quaternion& q);
// The rotation by angle about the axis; the identity for an axis shorter than 1e-8.
quaternion axis_angle_to_quaternion(float angle, const vec3<float>& axis);
// Angle 2 acos(w) and axis (x, y, z) / sin(angle / 2), the vector part itself when that sine is
// 1e-10 or less.
void quaternion_to_axis_angle(const quaternion& q, float& angle, vec3<float>& axis);
// The rotation matrix of q.
matrix4 quaternion_to_matrix(const quaternion& q);

}  // namespace tdw_quaternions

#endif
