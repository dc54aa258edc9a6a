// Helpers that the sources of the single-crystal geometry share.
#ifndef LATX_SXTAL_GEOMETRY_INTERNAL_H
#define LATX_SXTAL_GEOMETRY_INTERNAL_H

#include <array>

#include "latx_sxtal_geometry.h"

namespace latx_sxtal_geometry::detail {

// The fold to +-180: a - 360 trunc((a + s 180)/360), s the sign of a (+1 for 0);
// 180 folds to -180 and -180 to 180.
float fold_180(float a);
// The length of v.
float norm(const vec3<float>& v);
// The matrix of three rows.
mat3<float> from_rows(const std::array<std::array<float, 3>, 3>& rows);
// R = Omega(omega) Chi(chi) Phi(phi).
mat3<float> setting_matrix(float omega, float chi, float phi);
// The azimuth atan2(v2, v1) and elevation of v; on the vertical axis azimuth 0
// and elevation -90 (v3 < 0) or +90.
void polar_angles(const vec3<float>& v, float& elevation, float& azimuth);

}  // namespace latx_sxtal_geometry::detail

#endif
