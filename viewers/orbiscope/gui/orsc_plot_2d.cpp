// The start-up logo and the plane view: cell grid, lattice points, absences,
// resolution and intensity circles, axis triad and layer label.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "gui_kit.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "orsc_param.h"
#include "orsc_plot.h"
#include "orsc_resources.h"
#include "runtime_format.h"

namespace orsc_plot {

namespace op = orsc_param;
namespace mg = latx_math_general;
namespace lsu = latx_string_utilities;
using latx_math_3d::vec3;

namespace {

constexpr int blue = 0xff0000;
constexpr double dot_radius = 1.5;  // plot units (pixels): the kit's smallest dot that shows

int nint(double x) { return static_cast<int>(std::lround(x)); }

latx::barray2<float> gstar() {
  latx::barray2<float> g(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) g(i, j) = op::cells(1).GR(i, j);
  return g;
}

void select_window() {
  gui::IGrSelect(gui::DrawWin, 0);
  gui::IGrArea(0, 0, 1, 1);
}

void set_plot_units() { gui::IGrUnits(plot_units[0], plot_units[1], plot_units[2], plot_units[3]); }
void set_unit_square() { gui::IGrUnits(0, 0, 1, 1); }

double x_of(int n) { return op::plane_xyz(n, 1) * op::zoom; }
double y_of(int n) { return op::plane_xyz(n, 2) * op::zoom; }

// The extent of values, made usable when it is empty or flat.
void usable_extent(float& low, float& high) {
  if (low <= high && high - low > 0.0f && std::isfinite(high - low)) return;
  const float s = 1.0f / std::max(op::d_min, 1.0e-3f);
  const float mid = low <= high && std::isfinite(low) ? 0.5f * (low + high) : 0.0f;
  low = mid - s;
  high = mid + s;
}

void minmax_column(const latx::barray2<float>& a, int column, int n, std::array<float, 2>& lim) {
  lim = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (int i = 1; i <= n; ++i) {
    lim[0] = std::min(lim[0], a(i, column));
    lim[1] = std::max(lim[1], a(i, column));
  }
}

void symmetric(std::array<float, 2>& lim) {
  if (lim[0] > lim[1]) return;
  if (std::abs(lim[0]) >= std::abs(lim[1]))
    lim[1] = -lim[0];
  else
    lim[0] = -lim[1];
}

}  // namespace

vec3<int> plane_point_hkl(int n) {
  vec3<int> h = op::plane_refl.Ref(n).h;
  if (op::view_mode >= 1 && op::view_mode <= 3) h[static_cast<std::size_t>(op::view_mode - 1)] = op::layer(op::view_mode);
  return h;
}

void init_display() {
  select_window();
  gui::IGrPaletteRGB(0, 0, 0, 0);
  set_unit_square();
  gui::IGrAreaClear();
}

void write_logo_orbiscope() {
  init_display();
  gui::IGrColour("Yellow");
  gui::IGrCharJustify('C');
  gui::WGrTextFont(gui::FontTimes, gui::FontBold, 0.04, 0.06);
  gui::IGrCharOut(0.5, 0.65, "Reciprocal Lattice Visualizer");
  gui::WGrTextFont(gui::FontCourier, gui::FontBold, 0.015, 0.03);
  gui::IGrCharOut(0.5, 0.35, std::string(orsc_resources::version_text) + "  " + orsc_resources::version_date);
  gui::WGrTextFont(gui::FontCourier, 0, 0.015, 0.03);
}

void set_scale_limits() {
  op::zoom = 1.0f;
  select_window();
  const double w = gui::InfoGraphicsTarget(1);
  const double h = gui::InfoGraphicsTarget(2);
  plot_xlim = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  plot_ylim = plot_xlim;
  if (op::mode_2d) {
    minmax_column(op::plane_xyz, 1, op::plane_refl.nref, plot_xlim);
    minmax_column(op::plane_xyz, 2, op::plane_refl.nref, plot_ylim);
  } else if (op::mode_3d) {
    if (op::ed_data) {
      plot_xlim = plot_ylim = {-1.0f / op::d_min, 1.0f / op::d_min};
    } else {
      minmax_column(op::points_3d, 1, op::n_points_3d, plot_xlim);
      minmax_column(op::points_3d, 2, op::n_points_3d, plot_ylim);
      symmetric(plot_xlim);
      symmetric(plot_ylim);
    }
  }
  // An empty or flat extent has no scale: a square of 1/d_min around its middle stands for it.
  std::array<float, 2> x = plot_xlim, y = plot_ylim;
  usable_extent(x[0], x[1]);
  usable_extent(y[0], y[1]);
  op::zoom = static_cast<float>(std::min(0.9 * w / (x[1] - x[0]), 0.9 * h / (y[1] - y[0])));
  const double mx = 0.5 * (w - (x[1] - x[0]) * op::zoom);
  const double my = 0.5 * (h - (y[1] - y[0]) * op::zoom);
  plot_units = {x[0] * op::zoom - mx, y[0] * op::zoom - my, x[1] * op::zoom + mx, y[1] * op::zoom + my};
  set_plot_units();
}

void draw_plot() {
  select_window();
  set_plot_units();
  gui::IGrAreaClear();
  if (op::show_recip_cell)
    plot_reccell_grid({op::plane_u(1, 1), op::plane_u(1, 2), op::plane_u(1, 3)},
                      {op::plane_u(2, 1), op::plane_u(2, 2), op::plane_u(2, 3)}, op::d_min);
  plot_rechkl_plane();
  if (op::show_observed) plot_intensity_circles(op::intensity_kind);
  if (op::show_absences) plot_rechklabs_plane();
  if (op::show_resolution_circles) plot_resolution_circles();
  plot_system();
  if (op::view_mode >= 1 && op::view_mode <= 3) {
    static const char* prefix[] = {"H= ", "K= ", "L= "};
    const std::string number = lsu::trim(lsu::adjustl(runtime_format::format_line("(i4)", op::layer(op::view_mode))));
    info_text = lsu::fit_width(prefix[op::view_mode - 1] + number, 80);
  } else if (op::view_mode == 4) {
    const std::string number = lsu::trim(lsu::adjustl(runtime_format::format_line("(3i4)", op::zone_basis.uvw)));
    info_text = lsu::fit_width("View [uvw]= " + number, 80);
  }
  write_info_inplot(lsu::trim(info_text));
}

void plot_reccell_grid(const vec3<float>& u1, const vec3<float>& u2, float d_min) {
  const latx::barray2<float> g = gstar();
  const float m1 = mg::norm_r(u1, g);
  const float m2 = mg::norm_r(u2, g);
  const int n1 = nint(1.0 / (m1 * d_min)) + 1;
  const int n2 = nint(1.0 / (m2 * d_min)) + 1;
  const double c = mg::scalar_r(u1, u2, g) / (m1 * m2);
  const double s = std::sqrt(1.0 - std::min(c * c, 1.0));
  const double w1x = m1, w2x = m2 * c, w2y = m2 * s;
  gui::IGrColourN(op::grid_colour);
  gui::IGrLineType(gui::LineSolid);
  gui::IGrLineWidth(1.0);
  const double z = op::zoom;
  for (int i = -n1; i <= n1; ++i)
    for (int j = -n2; j <= n2; ++j) {
      const double px = i * w1x + j * w2x, py = j * w2y;
      gui::IGrColourN(i == 0 && j == 0 ? blue : op::grid_colour);
      if (i < n1) gui::IGrJoin(px * z, py * z, (px + w1x) * z, py * z);
      if (j < n2) gui::IGrJoin(px * z, py * z, (px + w2x) * z, (py + w2y) * z);
    }
}

void plot_rechkl_plane() {
  gui::IGrColourN(op::hkl_colour);
  gui::IGrFillPattern(gui::FillSolid);
  for (int n = 1; n <= op::plane_refl.nref; ++n)
    if (!latx_reflections_utilities::hkl_absenti(plane_point_hkl(n), op::space_group))
      gui::IGrCircle(x_of(n), y_of(n), dot_radius);
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrColourN(blue);
  gui::IGrMarker(0.0, 0.0, gui::MarkerPlus);
}

void plot_rechklabs_plane() {
  gui::IGrColourN(op::absence_colour);
  for (int n = 1; n <= op::plane_refl.nref; ++n) {
    if (op::plane_refl.Ref(n).s < op::d_min) continue;
    if (latx_reflections_utilities::hkl_absenti(plane_point_hkl(n), op::space_group))
      gui::IGrCircle(x_of(n), y_of(n), 0.15 * op::symbol_length * op::zoom);
  }
}

void plot_resolution_circles() {
  for (int c = 0; c < op::n_resolution_circles; ++c) {
    const op::Resolution_Circle& circle = op::resolution_circles[static_cast<std::size_t>(c)];
    if (circle.d < op::d_min) continue;
    gui::IGrColourN(circle.colour);
    double best = 10000.0;
    int nearest = 0;
    for (int n = 1; n <= op::plane_refl.nref; ++n) {
      const double diff = std::abs(op::plane_refl.Ref(n).s - circle.d);
      if (diff <= 0.001) {
        nearest = n;
        break;
      }
      if (diff < best) {
        best = diff;
        nearest = n;
      }
    }
    if (nearest == 0) continue;  // no plane point to snap to
    const double x = op::plane_xyz(nearest, 1), y = op::plane_xyz(nearest, 2), z = op::plane_xyz(nearest, 3);
    gui::IGrCircle(0.0, 0.0, std::sqrt(x * x + y * y + z * z) * op::zoom);
  }
}

void plot_intensity_circles(int kind) {
  const int nr = op::reflections.nref;
  if (nr < 1) return;
  const auto value = [kind](latx_reflections_utilities::Reflection_Record_Type& r) {
    if (kind == 2) r.extra_2 = r.f_obs - r.f_calc;
    return kind == 0 ? r.f_obs : kind == 1 ? r.f_calc : r.extra_2;
  };
  float vmin = std::numeric_limits<float>::max(), vmax = -vmin;
  for (int r = 1; r <= nr; ++r) {
    const float v = value(op::reflections.Ref(r));
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  }
  const float step = std::abs(vmax - vmin) / 18.0f;
  for (int i = 1; i <= 18; ++i) intensity_radii[static_cast<std::size_t>(i - 1)] = 0.5f * op::symbol_length * i / 18.0f;
  gui::IGrFillPattern(gui::FillSolid);
  const int mode = op::view_mode;
  for (int r = 1; r <= nr; ++r) {
    const auto& ref = op::reflections.Ref(r);
    if (mode >= 1 && mode <= 3 && ref.h[static_cast<std::size_t>(mode - 1)] != op::layer(mode)) continue;
    if (mode < 1 || mode > 4) continue;
    for (int p = 1; p <= op::plane_refl.nref; ++p) {
      const vec3<int>& h = op::plane_refl.Ref(p).h;
      const bool match = mode == 1   ? ref.h[1] == h[1] && ref.h[2] == h[2]
                         : mode == 2 ? ref.h[0] == h[0] && ref.h[2] == h[2]
                         : mode == 3 ? ref.h[0] == h[0] && ref.h[1] == h[1]
                                     : ref.h == h;
      if (!match) continue;
      const float v = kind == 0 ? ref.f_obs : kind == 1 ? ref.f_calc : ref.extra_2;
      // All values equal give no class number: the first class.
      const int cls = step > 0.0f ? std::clamp(nint((v - vmin) / step), 1, 18) : 1;
      gui::IGrColourN(op::intensity_colours(cls));
      gui::IGrCircle(x_of(p), y_of(p), intensity_radii[static_cast<std::size_t>(cls - 1)] * op::zoom);
    }
  }
  gui::IGrFillPattern(gui::FillOutline);
}

void plot_system() {
  set_unit_square();
  gui::IGrColour("White");
  gui::IGrCharJustify('L');
  gui::WGrTextFont(gui::FontCourier, gui::FontBold + gui::FontItalic, 0.008, 0.02);
  vec3<float> e1{}, e2{};
  std::string label1, label2;
  double c = 0.0;
  const latx::barray2<float> g = gstar();
  switch (op::view_mode) {
    case 1: e1 = {0, 1, 0}, e2 = {0, 0, 1}, label1 = "b*", label2 = "c*"; break;
    case 2: e1 = {0, 0, 1}, e2 = {1, 0, 0}, label1 = "c*", label2 = "a*"; break;
    case 4: {
      const vec3<int>& b1 = op::zone_basis.basis1;
      const vec3<int>& b2 = op::zone_basis.basis2;
      label1 = lsu::trim(runtime_format::format_line("(3i4)", b1));
      label2 = lsu::trim(runtime_format::format_line("(3i4)", b2));
      c = mg::scalar_i(b1, b2, g) / (mg::norm_i(b1, g) * mg::norm_i(b2, g));
      break;
    }
    default: e1 = {1, 0, 0}, e2 = {0, 1, 0}, label1 = "a*", label2 = "b*"; break;
  }
  if (op::view_mode != 4) c = mg::scalar_r(e1, e2, g) / (mg::norm_r(e1, g) * mg::norm_r(e2, g));
  if (!std::isfinite(c)) c = 0.0;
  const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
  gui::IGrArrowSize(0.015);
  gui::IGrArrow(0.02, 0.02, 0.08, 0.02, 1);
  gui::IGrCharOut(0.09, 0.02, label1);
  const double tx = 0.02 + 0.08 * c, ty = 0.02 + 0.08 * s;
  gui::IGrArrow(0.02, 0.02, tx, ty, 1);
  gui::IGrCharOut(op::view_mode == 4 ? tx : tx + 0.01, ty, label2);
  gui::WGrTextFont(gui::FontCourier, 0, 0.013333, 0.033333);
  set_plot_units();
}

void write_info_inplot(const std::string& text) {
  set_unit_square();
  gui::IGrCharJustify('R');
  gui::WGrTextFont(gui::FontCourier, gui::FontBold, 0.01, 0.03);
  gui::IGrColour("Yellow");
  gui::IGrCharOut(0.95, 0.95, lsu::trim(text));
  gui::WGrTextFont(gui::FontCourier, 0, 0.013333, 0.033333);
  set_plot_units();
}

}  // namespace orsc_plot
