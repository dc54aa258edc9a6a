// The observed spots of the 3-D view: scattering vectors of diffractometer
// angles, and the 2-D lattices of electron-diffraction planes spread into 3-D.
#include <cmath>
#include <optional>

#include "latx_geometry.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_sxtal_geometry.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_proc_internal.h"
#include "runtime_format.h"

namespace orsc_proc {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
namespace geo = latx_geometry;
namespace mg = latx_math_general;
namespace sx = latx_sxtal_geometry;
using detail::nint;
using namespace latx_math_3d::vector_arithmetic;

namespace {

constexpr vec3<float> beam = {0.0f, 1.0f, 0.0f};  // the incident beam, along +y

float length(const vec3<float>& v) { return std::sqrt(m3::dot_product(v, v)); }

// The unit vector of a pixel at (x, z) on a flat detector at distance D, its centre on +y.
vec3<float> pixel_direction(float x, float z) {
  const vec3<float> k = {x, op::det_distance, z};
  return k / length(k);
}

// The scattering vector of an angle record by the geometry; (0, 0, 0) for an unknown geometry.
vec3<float> scattering_vector(const op::Obs_Angles_Type& a) {
  const float lambda = op::wavelength;
  const auto w = [&a](int k) { return a.w[static_cast<std::size_t>(k - 1)]; };
  switch (op::geometry) {
    case 0: {
      const vec3<float> kf = m3::matmul(geo::Rotation_Matrix_Z(2.0f * w(3), "D"), beam);
      const mat3<float> U = m3::matmul(m3::matmul(geo::Rotation_Matrix_Z(w(3), "D"), geo::Rotation_Matrix_Y(w(4), "D")),
                                       geo::Rotation_Matrix_Z(w(5), "D"));
      return m3::matmul(m3::transpose(U), kf - beam) / lambda;
    }
    case 1:
      return sx::Scattering_Vector_NB_Omega(lambda, w(1), w(3), w(4), w(5));
    case 2: {
      const vec3<float> kf = m3::matmul(geo::Rotation_Matrix_Z(w(1), "D"), pixel_direction(w(6), w(7)));
      const mat3<float> U = m3::matmul(m3::matmul(geo::Rotation_Matrix_Z(w(3), "D"), geo::Rotation_Matrix_Y(w(4), "D")),
                                       geo::Rotation_Matrix_Z(w(5), "D"));
      return m3::matmul(m3::transpose(U), kf - beam) / lambda;
    }
    case 3:
      return sx::Scattering_Vector_Normal_Beam(lambda, w(1), w(3), w(2));
    case 4: {
      // The detector centre at the normal-beam angles (gamma, nu) of code 3,
      // the pixel turned with it, and the sample turned by omega as there.
      const mat3<float> D = m3::matmul(geo::Rotation_Matrix_Z(-w(1), "D"), geo::Rotation_Matrix_X(w(2), "D"));
      const vec3<float> kf = m3::matmul(D, pixel_direction(w(6), w(7)));
      return m3::matmul(geo::Rotation_Matrix_Z(w(3), "D"), kf - beam) / lambda;
    }
    default:
      return {0.0f, 0.0f, 0.0f};
  }
}

// Inside the box of xyz_limits, faces included.
bool inside_limits(const vec3<float>& z) {
  for (int c = 1; c <= 3; ++c) {
    const float v = z[static_cast<std::size_t>(c - 1)];
    if (v < op::xyz_limits(c, 1) || v > op::xyz_limits(c, 2)) return false;
  }
  return true;
}

// Reallocates the 3-D point arrays for n rows, cleared.
void allocate_points(int n) {
  op::points_3d.allocate(latx::bounds{1, n}, latx::bounds{1, 5});
  op::points_3d_hkl.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
  op::points_3d_show.allocate(latx::bounds{1, n});
}

void set_point(int k, const vec3<float>& xyz, float value, float d) {
  for (int c = 1; c <= 3; ++c) op::points_3d(k, c) = xyz[static_cast<std::size_t>(c - 1)];
  op::points_3d(k, 4) = value;
  op::points_3d(k, 5) = d;
}

// Columns 1-3 of rows 1..n turned by R.
void turn_points(int n, const mat3<float>& R) {
  for (int k = 1; k <= n; ++k) {
    const vec3<float> turned = m3::matmul(R, vec3<float>{op::points_3d(k, 1), op::points_3d(k, 2), op::points_3d(k, 3)});
    for (int c = 1; c <= 3; ++c) op::points_3d(k, c) = turned[static_cast<std::size_t>(c - 1)];
  }
}

}  // namespace

void reflec_ang_3d(std::optional<mat3<float>> R) {
  // Only the records the angle file gave; none when no angle file was read.
  const int n = op::angle_records.allocated() ? std::min(op::n_file_points, op::angle_records.extent(1)) : 0;
  for (int k = 1; k <= n; ++k) {
    const vec3<float> z = scattering_vector(op::angle_records(k));
    for (int c = 0; c < 3; ++c) op::angle_records(k).w[static_cast<std::size_t>(7 + c)] = z[static_cast<std::size_t>(c)];
  }
  allocate_points(n);
  for (int k = 1; k <= n; ++k) {
    const auto& w = op::angle_records(k).w;
    const vec3<float> z = {w[7], w[8], w[9]};
    const float d = 1.0f / length(z);
    set_point(k, z, 100.0f, d);
    // A record of no known geometry has no vector and no place in the view.
    op::points_3d_show(k) = std::isfinite(d) && inside_limits(z);
  }
  if (R) turn_points(n, *R);
  op::n_points_3d = n;
}

void gen_cartesian_ed(latx::barray1<op::ED_Plane_Type>& planes, int np, float d_min, std::optional<mat3<float>> R) {
  for (op::ED_Plane_Type& plane : planes) plane.spot_u1 = plane.spot_u2 = 0;
  const auto half_width = [d_min](float modulus) { return nint(1.0f / (d_min * modulus)) + 1; };
  const auto usable = [](const op::ED_Plane_Type& p) { return p.selected && p.mod_u1 > 0.0f && p.mod_u2 > 0.0f; };
  int n = 0;
  for (int p = 1; p <= np; ++p)
    if (usable(planes(p))) n += (2 * half_width(planes(p).mod_u1) + 1) * (2 * half_width(planes(p).mod_u2) + 1);
  allocate_points(n);
  const float s_max = 1.0f / d_min;
  int k = 0;
  for (int p = 1; p <= np; ++p) {
    op::ED_Plane_Type& plane = planes(p);
    if (!usable(plane)) continue;
    const int ni = half_width(plane.mod_u1);
    const int nj = half_width(plane.mod_u2);
    const vec3<float> a = {plane.mod_u1, 0.0f, 0.0f};
    const float gamma = plane.angle_u1u2;
    const vec3<float> b = {plane.mod_u2 * mg::cosd_sp(gamma), plane.mod_u2 * mg::sind_sp(gamma), 0.0f};
    const mat3<float> T = geo::Rotation_Matrix_X(plane.ref_angle, "D");
    for (int i = -ni; i <= ni; ++i)
      for (int j = -nj; j <= nj; ++j) {
        if (i == 0 && j == 0) continue;
        const vec3<float> q = static_cast<float>(i) * a + static_cast<float>(j) * b;
        if (!(m3::dot_product(q, q) <= s_max * s_max)) continue;
        k += 1;
        if (i == 1 && j == 0) plane.spot_u1 = k;
        if (i == 0 && j == 1) plane.spot_u2 = k;
        const vec3<float> spot = m3::matmul(T, q);
        set_point(k, spot, 10.0f * static_cast<float>(p), 1.0f / length(q));
        op::points_3d_show(k) = inside_limits(spot);
      }
  }
  if (R) turn_points(k, *R);
  op::n_points_3d = k;
  detail::write_screen(runtime_format::format_line("(a,f8.3,a,i6)", " => D_min=", d_min, "   N_refobs=", k));
}

}  // namespace orsc_proc
