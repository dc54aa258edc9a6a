// The point lists of the views: the lattice points of a reciprocal plane or
// of the resolution sphere, the reflections as 3-D points, and the range of
// indices of the reflection list.
#include <algorithm>
#include <cmath>
#include <limits>

#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_proc_internal.h"

namespace orsc_proc {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
namespace ru = latx_reflections_utilities;
using detail::nint;
using detail::recip_length;
using namespace latx_math_3d::vector_arithmetic;

namespace {

// More lattice points than a list takes (a d_min far below any cell's spacings).
constexpr double most_points = 2.0e7;

// The half-width n = nint(1/(d_min |axis*|)) + 1 of a loop; -1 when it is
// not finite or beyond what a list takes.
int half_width(float d_min, float length) {
  const float x = 1.0f / (d_min * length);
  if (!std::isfinite(x) || x > most_points) return -1;
  return nint(x) + 1;
}

// Allocates the lattice lists for n points; false, with the error shown, when
// the estimate gives no point or more than a list takes.
bool allocate_lattice_lists(double n) {
  if (!(n >= 1.0)) {
    detail::input_failure("Number of estimated reflections was zero!");
    return false;
  }
  if (n > most_points) {
    detail::input_failure("Too many reciprocal-lattice points are expected above d_min: give a larger d_min");
    return false;
  }
  ru::init_reflist(op::plane_refl, static_cast<int>(n));
  op::plane_xyz.allocate(latx::bounds{1, static_cast<int>(n)}, latx::bounds{1, 3});
  return true;
}

void store_point(int m, const vec3<int>& h, float s, const vec3<float>& xyz) {
  op::plane_refl.Ref(m).h = h;
  op::plane_refl.Ref(m).s = s;
  for (int c = 1; c <= 3; ++c) op::plane_xyz(m, c) = xyz[static_cast<std::size_t>(c - 1)];
}

// The reflections as observed points, coloured by the intensity chosen.
void reflections_to_points(const mat3<float>& M) {
  const int nr = op::reflections.nref;
  op::points_3d.allocate(latx::bounds{1, nr}, latx::bounds{1, 5});
  op::points_3d_hkl.allocate(latx::bounds{1, 3}, latx::bounds{1, nr});
  op::points_3d_show.allocate(latx::bounds{1, nr});
  for (int r = 1; r <= nr; ++r) {
    const ru::Reflection_Record_Type& ref = op::reflections.Ref(r);
    const vec3<float> xyz = m3::matmul(M, m3::as_real(ref.h));
    for (int c = 1; c <= 3; ++c) op::points_3d(r, c) = xyz[static_cast<std::size_t>(c - 1)];
    op::points_3d(r, 5) = 1.0f / (2.0f * ref.s);
    op::points_3d_show(r) = true;
    for (int c = 1; c <= 3; ++c) op::points_3d_hkl(c, r) = ref.h[static_cast<std::size_t>(c - 1)];
    switch (op::intensity_kind) {
      case 0: op::points_3d(r, 4) = ref.f_obs; break;
      case 1: op::points_3d(r, 4) = ref.f_calc; break;
      case 2: op::points_3d(r, 4) = ref.f_obs - ref.f_calc; break;
      default: break;
    }
  }
  op::n_points_3d = nr;
}

}  // namespace

void list_reflec_plane(const vec3<float>& u, const vec3<float>& v, float d_min) {
  const mat3<float> M = get_recip_to_cart(u, v, op::cells(1));
  const latx::barray2<float> g = detail::reciprocal_metric(op::cells(1));
  const int ni = half_width(d_min, recip_length(u, g));
  const int nj = half_width(d_min, recip_length(v, g));
  const double n = ni < 0 || nj < 0 ? most_points + 1.0 : (2.0 * ni + 1.0) * (2.0 * nj + 1.0);
  if (!allocate_lattice_lists(n)) return;
  int m = 0;
  for (int i = -ni; i <= ni; ++i)
    for (int j = -nj; j <= nj; ++j) {
      if (i == 0 && j == 0) continue;
      const vec3<float> p = static_cast<float>(i) * u + static_cast<float>(j) * v;
      const float d = 1.0f / recip_length(p, g);
      if (!(d >= d_min)) continue;
      m += 1;
      store_point(m, {nint(p[0]), nint(p[1]), nint(p[2])}, d, m3::matmul(M, p));
    }
  op::plane_refl.nref = m;
}

void list_reflec_3d() {
  const mat3<float> M = get_recip_to_cart({1, 0, 0}, {0, 1, 0}, op::cells(1));
  const latx::barray2<float> g = detail::reciprocal_metric(op::cells(1));
  const float d_min = op::d_min;
  const int nh = half_width(d_min, recip_length({1, 0, 0}, g));
  const int nk = half_width(d_min, recip_length({0, 1, 0}, g));
  const int nl = half_width(d_min, recip_length({0, 0, 1}, g));
  const double n = nh < 0 || nk < 0 || nl < 0 ? most_points + 1.0
                                              : (2.0 * nh + 1.0) * (2.0 * nk + 1.0) * (2.0 * nl + 1.0);
  if (!allocate_lattice_lists(n)) return;
  int m = 0;
  for (int h = -nh; h <= nh; ++h)
    for (int k = -nk; k <= nk; ++k)
      for (int l = -nl; l <= nl; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const vec3<float> hkl = m3::as_real(vec3<int>{h, k, l});
        const float s = recip_length(hkl, g);
        if (!(1.0f / s >= d_min)) continue;
        m += 1;
        store_point(m, {h, k, l}, s, m3::matmul(M, hkl));
      }
  op::plane_refl.nref = m;
  if (op::reflections.nref != 0) reflections_to_points(M);
}

void reflec_obs_limits() {
  op::layer_limits.fill(0);
  op::layer.fill(0);
  const int n = op::reflections.nref;
  if (n <= 0) return;
  for (int axis = 1; axis <= 3; ++axis) {
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (int r = 1; r <= n; ++r) {
      const int index = op::reflections.Ref(r).h[static_cast<std::size_t>(axis - 1)];
      low = std::min(low, index);
      high = std::max(high, index);
    }
    op::layer_limits(1, axis) = low;
    op::layer_limits(2, axis) = high;
    op::layer(axis) = std::max(low, 0);
  }
}

}  // namespace orsc_proc
