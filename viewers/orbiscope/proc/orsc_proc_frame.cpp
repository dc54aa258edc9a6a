// The Cartesian frame of reciprocal space built on two reciprocal-lattice
// vectors, and the reciprocal cells of the 3-D view.
#include <algorithm>
#include <array>
#include <cmath>

#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_proc_internal.h"

namespace orsc_proc {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
namespace mg = latx_math_general;

namespace {

// The directions tried, in order, for the third axis of the frame.
constexpr std::array<vec3<float>, 16> candidate_axes = {{
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {-1, 1, 0}, {-1, 0, 1},
    {0, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}}};

// The determinant is taken on indices, where independent integer vectors give at least 1 in size,
// so this only tells zero from rounding.
constexpr float determinant_threshold = 0.1f;

}  // namespace

// The Cartesian images of u, v and a third vector w form C and their indices form H; M H = C then
// gives M.
mat3<float> get_recip_to_cart(const vec3<float>& u, const vec3<float>& v, const Cell_Type& cell) {
  const latx::barray2<float> g = detail::reciprocal_metric(cell);
  const float p = mg::norm_r(u, g);
  const float q = mg::norm_r(v, g);
  const float c12 = mg::scalar_r(u, v, g) / (p * q);
  // The min keeps rounding from making the root's argument negative.
  const float s12 = std::sqrt(1.0f - std::min(c12 * c12, 1.0f));
  const vec3<float> e1 = {p, 0.0f, 0.0f};
  const float x2 = q * c12;
  const float y2 = q * s12;
  const vec3<float> e2 = {x2, y2, 0.0f};
  // Set even when the zero matrix is returned below.
  op::symbol_length = 0.7f * p;
  // Parallel or zero axes span no plane: every point goes to the origin.
  if (!(p > 0.0f) || !(y2 > 0.0f) || !std::isfinite(y2)) return mat3<float>{};

  vec3<float> w = candidate_axes.back();
  for (const vec3<float>& t : candidate_axes) {
    const float d = m3::determ_v_r(u, v, t);
    if (d > determinant_threshold) {
      w = t;
      break;
    }
    // A left-handed choice is reversed: u = (0,1,0) and v = (1,0,0) give -1 with (0,0,1), so w
    // becomes (0,0,-1).
    if (-d > determinant_threshold) {
      w = {-t[0], -t[1], -t[2]};
      break;
    }
  }
  const float r = mg::norm_r(w, g);
  const float c13 = mg::scalar_r(u, w, g) / (p * r);
  const float volume = std::abs(m3::determ_v_r(u, v, w)) * std::sqrt(m3::determ_a_r(cell.GR));
  const float x3 = r * c13;
  // Height of the cell on u, v, w: its volume over the base area.
  const float z3 = volume / (p * q * s12);
  // Solves v.w = x2 x3 + y2 y3 for y3, which needs y2 above zero.
  const float y3 = (mg::scalar_r(v, w, g) - x2 * x3) / y2;
  const mat3<float> C = detail::columns_of(e1, e2, {x3, y3, z3});
  const mat3<float> H = detail::columns_of(u, v, w);
  return m3::matmul(C, m3::invert_sp(H));
}

// Each pass resets symbol_length, so the last cell's a* determines it.
void recip_cell_3d() {
  for (int c = 1; c <= op::n_cells; ++c) {
    const mat3<float> M = get_recip_to_cart({1, 0, 0}, {0, 1, 0}, op::cells(c));
    for (int n = 1; n <= 4; ++n) {
      vec3<float> h{};
      // n = 1 keeps the zero vector, the origin; 2 to 4 select a*, b* and c*.
      if (n > 1) h[static_cast<std::size_t>(n - 2)] = 1.0f;
      const vec3<float> e = m3::matmul(M, h);
      for (int i = 1; i <= 3; ++i) op::reciprocal_axes_ref(i, n, c) = e[static_cast<std::size_t>(i - 1)];
    }
    if (c == 1) op::recip_basis_inv = m3::invert_sp(M);
  }
  op::reciprocal_axes = op::reciprocal_axes_ref;
}

}  // namespace orsc_proc
