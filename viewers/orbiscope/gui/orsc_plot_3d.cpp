// The 3-D view: the points in depth order coloured by intensity class, the
// reciprocal axes of the first cell and the lattice boxes of the cells, drawn
// into the off-screen bitmap and copied onto the main window.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gui_kit.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "orsc_param.h"
#include "orsc_plot.h"

namespace orsc_plot {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
using latx_math_3d::mat3;
using namespace latx_math_3d::vector_arithmetic;

namespace {

constexpr double smallest_dot = 2.0;  // plot units (pixels): a point stays visible at any zoom

vec3<float> axis_of(const latx::barray3<float>& axes, int n, int c) { return {axes(1, n, c), axes(2, n, c), axes(3, n, c)}; }

// The projection of a Cartesian point in plot units.
double px(const vec3<float>& v) { return (op::shift_x + v[0]) * op::zoom; }
double py(const vec3<float>& v) { return (op::shift_y + v[1]) * op::zoom; }

void line(const vec3<float>& a, const vec3<float>& b) { gui::IGrJoin(px(a), py(a), px(b), py(b)); }

mat3<float> rotation_of(const latx::barray3<float>& axes) {
  mat3<float> m{};
  for (int n = 1; n <= 3; ++n)
    for (int i = 1; i <= 3; ++i) m(i, n) = axes(i, n + 1, 1);
  return m3::matmul(m, op::recip_basis_inv);
}

void draw_points() {
  const int n = op::n_points_3d;
  if (n < 1) return;
  float vmin = std::numeric_limits<float>::max(), vmax = -vmin;
  std::vector<float> depth(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    vmin = std::min(vmin, op::points_3d(k, 4));
    vmax = std::max(vmax, op::points_3d(k, 4));
    depth[static_cast<std::size_t>(k - 1)] = op::points_3d(k, 3);
  }
  const float step = std::abs(vmax - vmin) / 20.0f;
  std::vector<int> order(static_cast<std::size_t>(n));
  latx_math_general::sort_r(depth, n, order);
  for (int k : order) {
    if (op::points_3d(k, 5) < op::d_min || !op::points_3d_show(k)) continue;
    // All values equal give no class number: the first class.
    const int cls = step > 0.0f ? std::clamp(static_cast<int>(std::lround((op::points_3d(k, 4) - vmin) / step)), 1, 20) : 1;
    gui::IGrColourN(op::intensity_colours(cls));
    gui::IGrCircle(px({op::points_3d(k, 1), op::points_3d(k, 2), 0.0f}), py({op::points_3d(k, 1), op::points_3d(k, 2), 0.0f}),
                   std::max(0.004 * op::zoom, smallest_dot));
  }
}

}  // namespace

void draw_plot_3d() {
  if (op::bitmap < 1) {
    gui::IGrSelect(gui::DrawWin, 0);
    gui::WBitmapCreate(op::bitmap, std::max(1, gui::InfoGraphicsTarget(1)), std::max(1, gui::InfoGraphicsTarget(2)));
  }
  gui::IGrSelect(gui::DrawBitmap, op::bitmap);
  gui::IGrArea(0, 0, 1, 1);
  gui::IGrUnits(plot_units[0], plot_units[1], plot_units[2], plot_units[3]);
  gui::IGrPaletteRGB(0, 0, 0, 0);
  gui::IGrAreaClear();
  gui::IGrColourN(0xffffff);
  gui::IGrFillPattern(gui::FillSolid, 3);
  if (op::show_observed) draw_points();
  gui::IGrFillPattern(gui::FillOutline);
  for (int c = 1; c <= op::n_cells; ++c) {
    if (c == 1) plot_system_3d(c);
    if (op::plot_cells[static_cast<std::size_t>(c - 1)]) plot_reccell_3d(c);
  }
  gui::IGrSelect(gui::DrawWin, 0);
  gui::IGrUnits(plot_units[0], plot_units[1], plot_units[2], plot_units[3]);
  gui::WBitmapPut(op::bitmap, 0, 0);
}

void plot_system_3d(int c) {
  for (int n = 1; n <= 3; ++n) {
    gui::IGrColourN(op::cell_colours(n, c));
    line({0.0f, 0.0f, 0.0f}, axis_of(op::reciprocal_axes, n + 1, c));
  }
  get_rotcell();
}

void plot_reccell_3d(int c) {
  const vec3<float> a = axis_of(op::reciprocal_axes, 2, c);
  const vec3<float> b = axis_of(op::reciprocal_axes, 3, c);
  const vec3<float> cs = axis_of(op::reciprocal_axes, 4, c);
  const auto r = [c](int k, int j) { return static_cast<float>(op::cell_ranges(k, j, c)); };
  const auto at = [&](float h, float k, float l) { return h * a + k * b + l * cs; };
  // A family of lines needs a range of its own direction (last not below first).
  const auto empty = [c](int j) { return op::cell_ranges(2, j, c) < op::cell_ranges(1, j, c); };
  gui::IGrColourN(op::cell_colours(1, c));
  if (!empty(1))
  for (int l = op::cell_ranges(1, 3, c); l <= op::cell_ranges(2, 3, c); ++l)
    for (int k = op::cell_ranges(1, 2, c); k <= op::cell_ranges(2, 2, c); ++k)
      line(at(r(1, 1), k, l), at(r(2, 1), k, l));
  gui::IGrColourN(op::cell_colours(2, c));
  if (!empty(2))
  for (int l = op::cell_ranges(1, 3, c); l <= op::cell_ranges(2, 3, c); ++l)
    for (int h = op::cell_ranges(1, 1, c); h <= op::cell_ranges(2, 1, c); ++h)
      line(at(h, r(1, 2), l), at(h, r(2, 2), l));
  gui::IGrColourN(op::cell_colours(3, c));
  if (!empty(3))
  for (int h = op::cell_ranges(1, 1, c); h <= op::cell_ranges(2, 1, c); ++h)
    for (int k = op::cell_ranges(1, 2, c); k <= op::cell_ranges(2, 2, c); ++k)
      line(at(h, k, r(1, 3)), at(h, k, r(2, 3)));
}

void get_rotmat() { op::view_rotation = rotation_of(op::reciprocal_axes_ref); }

void get_rotcell() { op::view_matrix = rotation_of(op::reciprocal_axes); }

}  // namespace orsc_plot
