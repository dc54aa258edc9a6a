// Points between fractional and Cartesian coordinates of the job's cell, into
// and out of the frame of the shown plane, and turned about an axis.
#include <cmath>

#include "densivue_plot.h"
#include "densivue_state.h"
#include "latx_math_general.h"

namespace densivue_plot {

namespace {

using densivue_state::job;
using densivue_state::plot_view;
namespace mg = latx_math_general;

constexpr float tol = 0.0001f;

// Components within tol of zero, of either sign, become exactly 0, so a rounding remainder of
// 0.00005 vanishes. The limit is in the units of the result: after cart_to_frac, 0.0001 along a 20
// Angstrom edge means 0.002 Angstrom.
Point zero_small(Point p) {
  for (float& c : p)
    if (std::abs(c) <= tol) c = 0.0f;
  return p;
}

// The matrix counts its elements from 1, the point from 0.
Point times(const latx_math_3d::mat3<float>& m, const Point& v) {
  Point out{};
  for (int i = 0; i < 3; ++i) out[i] = m(i + 1, 1) * v[0] + m(i + 1, 2) * v[1] + m(i + 1, 3) * v[2];
  return out;
}

}  // namespace

Point frac_to_cart(const Point& x) { return zero_small(times(job.cell_par.Cr_Orth_cel, x)); }

Point cart_to_frac(const Point& X) { return zero_small(times(job.cell_par.Orth_Cr_cel, X)); }

// Turns about z by plane_phi, then about y by plane_theta, which brings the direction (sin theta
// cos phi, sin theta sin phi, cos theta) onto (0, 0, 1).
Point rotate_into_plane(const Point& v) {
  const float ct = mg::cosd_sp(plot_view.plane_theta), st = mg::sind_sp(plot_view.plane_theta);
  const float cp = mg::cosd_sp(plot_view.plane_phi), sp = mg::sind_sp(plot_view.plane_phi);
  const float u = v[0] * cp + v[1] * sp;
  const float wy = -v[0] * sp + v[1] * cp;
  return {u * ct - v[2] * st, wy, u * st + v[2] * ct};
}

// The inverse of rotate_into_plane: it undoes theta first and phi second, and gives the point back
// only while both angles are unchanged.
Point rotate_out_of_plane(const Point& v) {
  const float ct = mg::cosd_sp(plot_view.plane_theta), st = mg::sind_sp(plot_view.plane_theta);
  const float cp = mg::cosd_sp(plot_view.plane_phi), sp = mg::sind_sp(plot_view.plane_phi);
  const float u = v[0] * ct + v[2] * st;
  const float wz = -v[0] * st + v[2] * ct;
  return {u * cp - v[1] * sp, u * sp + v[1] * cp, wz};
}

// The frame turns, not the point: at 90 degrees (0, 1, 0) becomes (0, 0, -1). The turns about y
// and z keep the same sense.
Point rotate_about_x(const Point& v, float angle) {
  const float c = mg::cosd_sp(angle), s = mg::sind_sp(angle);
  return {v[0], v[1] * c + v[2] * s, -v[1] * s + v[2] * c};
}

Point rotate_about_y(const Point& v, float angle) {
  const float c = mg::cosd_sp(angle), s = mg::sind_sp(angle);
  return {v[0] * c - v[2] * s, v[1], v[0] * s + v[2] * c};
}

Point rotate_about_z(const Point& v, float angle) {
  const float c = mg::cosd_sp(angle), s = mg::sind_sp(angle);
  return {v[0] * c + v[1] * s, -v[0] * s + v[1] * c, v[2]};
}

}  // namespace densivue_plot
