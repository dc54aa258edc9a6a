// The drawing of a section: its frame and extraction, the levels, the
// contour lines, filled contours or 3-D surface of the GUI kit, the axes,
// the atoms near the section, the legend and the title.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "densivue_maps.h"
#include "densivue_plot.h"
#include "densivue_plot_internal.h"
#include "densivue_state.h"
#include "gui_kit.h"
#include "latx_atoms.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace densivue_plot {

namespace {

using namespace densivue_state;
using namespace internal;
namespace lsu = latx_string_utilities;

// Draws one section of the density map into an image and then puts that image on the window.
// draw_map_section leads: it sets the frame, has the section values extracted, spreads the levels
// between their bounds, draws lines, fills or a surface, and adds atoms, axes and legend on top.
// The steps pass their results on through the shared plot_view, so the order matters: the outline,
// the units and the section array must be set before anything is drawn from them. A plane through
// three points and an oblique layer take their own branches in most steps.
const char* const across_titles[] = {"x/a", "y/b", "z/c"};
// Views 1, 2 and 3 show x across and y up, y across and z up, z across and x up. The axis left
// over is the depth: z, x and y. shown_layer and the indexing in extract_section follow the same
// cycle.
const char* const up_titles[] = {"y/b", "z/c", "x/a"};

// A plane section has its own geometry, so plane mode answers no here whatever the flag of the
// view axis says. View axes count from 1 and the flags from 0.
bool oblique_layer() { return !plot_view.plane_mode && density_map.oblique[plot_view.view_axis - 1]; }

// Returns the layer number of the depth axis: z for view 1, x for view 2, y for view 3. It is a
// reference into plot_view, so assigning to the result would change the view.
int& shown_layer() {
  Plot_View_Type& p = plot_view;
  return p.view_axis == 1 ? p.layer[2] : p.view_axis == 2 ? p.layer[0] : p.layer[1];
}

// The frame of the section along the view axis: ranges and steps of the map box.
void set_section_frame() {
  Plot_View_Type& p = plot_view;
  const Section_Axes a = axes_of(p.view_axis);
  const auto& m = density_map.map_limits;
  const auto& g = job.grid;
  // map_limits holds a minimum and a maximum for each axis in turn, so axis 1 has entries 2 and 3.
  p.section_h_min = m[2 * a.h], p.section_h_max = m[2 * a.h + 1];
  p.section_v_min = m[2 * a.v], p.section_v_max = m[2 * a.v + 1];
  p.section_d_min = m[2 * a.d], p.section_d_max = m[2 * a.d + 1];
  // A grid of 0 counts as 1 to avoid dividing by zero. Limits of 0 and 1 with a grid of 50 give a
  // step of 0.02; the absolute value keeps the step from going negative when the limits are
  // reversed.
  p.section_h_step = std::abs(p.section_h_max - p.section_h_min) / std::max(g[a.h], 1);
  p.section_v_step = std::abs(p.section_v_max - p.section_v_min) / std::max(g[a.v], 1);
  p.section_d_step = std::abs(p.section_d_max - p.section_d_min) / std::max(g[a.d], 1);
}

// The true-shape outline of the layer and its Cartesian box; the extents across and up.
void oblique_outline(float& dx, float& dy) {
  Plot_View_Type& p = plot_view;
  const Section_Axes a = axes_of(p.view_axis);
  // Layers count from 1, so layer 1 lies at the lower limit itself. With a limit of 0 and a step
  // of 0.02, layer 6 lies at 0.10.
  const float depth = p.section_d_min + (shown_layer() - 1) * p.section_d_step;
  // The order of the corners is a contract with the drawing functions: 0 to 3 is the lower edge,
  // running across, and 0 to 1 is the left edge, running up.
  const float corners[4][2] = {{p.section_h_min, p.section_v_min}, {p.section_h_min, p.section_v_max},
                               {p.section_h_max, p.section_v_max}, {p.section_h_max, p.section_v_min}};
  p.plot_x_min = p.plot_y_min = std::numeric_limits<float>::max();
  p.plot_x_max = p.plot_y_max = -std::numeric_limits<float>::max();
  for (int c = 0; c < 4; ++c) {
    const Point cart = frac_to_cart(point_of(a, corners[c][0], corners[c][1], depth));
    p.section_outline[c] = {cart[a.h], cart[a.v]};
    p.plot_x_min = std::min(p.plot_x_min, cart[a.h]), p.plot_x_max = std::max(p.plot_x_max, cart[a.h]);
    p.plot_y_min = std::min(p.plot_y_min, cart[a.v]), p.plot_y_max = std::max(p.plot_y_max, cart[a.v]);
  }
  const auto& g = job.grid;
  // An oblique section has 2 * g + 1 points along an axis and so 2 * g steps: a grid of 50 gives
  // 101 points and 100 steps.
  p.plot_x_step = (p.plot_x_max - p.plot_x_min) / (2 * std::max(g[a.h], 1));
  p.plot_y_step = (p.plot_y_max - p.plot_y_min) / (2 * std::max(g[a.v], 1));
  const auto& o = p.section_outline;
  // 2 means that the lower edge runs level, 1 that the left edge stands upright, and 0 neither. If
  // both hold, the level edge wins. draw_section_outline uses this to choose which sides to mask.
  p.outline_orientation = std::abs(o[3][1] - o[0][1]) <= 0.0001f ? 2 : std::abs(o[1][0] - o[0][0]) <= 0.0001f ? 1 : 0;
  dx = p.plot_x_max - p.plot_x_min;
  dy = p.plot_y_max - p.plot_y_min;
}

// Steps 3 to 5 of the drawing: the drawing area, the section array and its values; the plot units.
std::array<double, 4> extract_section() {
  // Sizes the drawing box, sets the plot geometry and fills the section array. A failed allocation
  // leaves as std::bad_alloc, which draw_map_section catches.
  Plot_View_Type& p = plot_view;
  const Section_Axes a = axes_of(p.view_axis);
  const auto& g = job.grid;
  const double width = std::max(gui::InfoGraphicsTarget(1), 1), height = std::max(gui::InfoGraphicsTarget(2), 1);
  drawing.width = static_cast<int>(width), drawing.height = static_cast<int>(height);
  // The legend needs room at the right, so with it the section gets less width and a centre
  // further left. Its right edge is then at most 0.45 + 0.34 = 0.79, clear of the key area, which
  // starts at 0.85.
  const double avail_w = (p.legends_on ? 0.68 : 0.75) * width, avail_h = 0.68 * height;
  const double centre = p.legends_on ? 0.45 : 0.5;
  double f = 0, e = 0;
  std::array<double, 4> units{};
  int n_across = 0, n_up = 0;
  if (p.plane_mode || oblique_layer()) {
    float dx = 0, dy = 0;
    if (p.plane_mode) {
      // Same corner order as in oblique_outline, since draw_oblique_axes serves both.
      p.section_outline = {{{p.plane_x_min, p.plane_y_min}, {p.plane_x_min, p.plane_y_max},
                            {p.plane_x_max, p.plane_y_max}, {p.plane_x_max, p.plane_y_min}}};
      dx = p.plane_x_max - p.plane_x_min, dy = p.plane_y_max - p.plane_y_min;
      units = {p.plane_x_min, p.plane_y_min, p.plane_x_max, p.plane_y_max};
      n_across = n_up = 50;
    } else {
      oblique_outline(dx, dy);
      units = {p.plot_x_min, p.plot_y_min, p.plot_x_max, p.plot_y_max};
      n_across = 2 * g[a.h] + 1, n_up = 2 * g[a.v] + 1;
    }
    dx = std::max(dx, 1e-6f), dy = std::max(dy, 1e-6f);
    // One scale for both directions keeps the true shape, and the factor 0.5 makes f and e half
    // sizes about the centre. For a 1000 by 1000 target without legend, with dx = 10 and dy = 5, s
    // is 0.5 * min(75, 136) = 37.5, so f = 0.375 and e = 0.1875, and the box runs from 0.125 to
    // 0.875 across.
    const double s = 0.5 * std::min(avail_w / dx, avail_h / dy);
    f = dx * s / width, e = dy * s / height;
  } else {
    const double edges[] = {job.cell_par.lengths[a.h], job.cell_par.lengths[a.v]};
    // The limits are fractions of the cell, so they are multiplied by the cell edges to get the
    // true proportions of the box. The units of the plot stay fractional. The floor of 1e-6 keeps
    // an empty range from dividing by zero.
    const double lh = std::max(edges[0] * std::abs(p.section_h_max - p.section_h_min), 1e-6);
    const double lv = std::max(edges[1] * std::abs(p.section_v_max - p.section_v_min), 1e-6);
    const double s = std::min(avail_w / lh, avail_h / lv);
    f = 0.5 * lh * s / width, e = 0.5 * lv * s / height;
    units = {p.section_h_min, p.section_v_min, p.section_h_max, p.section_v_max};
    n_across = g[a.h] + 1, n_up = g[a.v] + 1;
  }
  set_plot_geometry({float(centre - f), float(0.5 - e), float(centre + f), float(0.5 + e)}, units);
  // Made anew for each drawing: its size depends on the view, and the layers are added in with +=,
  // so sums of the last drawing must not remain.
  p.section.deallocate();
  p.section.allocate(latx::bounds{1, n_across}, latx::bounds{1, n_up});
  // Without added layers the loop below has to run just once, for the shown layer.
  if (!p.add_layers) p.n_add_ranges = 1;
  if (p.plane_mode) {
    compute_plane_section();
    return units;
  }
  const int nd = g[a.d];
  for (int r = 0; r < p.n_add_ranges; ++r) {
    int first = shown_layer(), last = shown_layer();
    if (p.add_layers) {
      // A flat map has a depth step of 0; dividing by 1 instead keeps the layer numbers finite.
      const float step = p.section_d_step > 0 ? p.section_d_step : 1.0f;
      first = std::clamp(static_cast<int>(std::lround(p.add_range_from[r] / step)), 1, nd);
      last = std::clamp(static_cast<int>(std::lround(p.add_range_to[r] / step)), 1, nd);
    }
    // A range that ends before it starts adds nothing, and a layer that lies in two ranges is
    // added twice.
    for (int layer = first; layer <= last; ++layer) {
      if (oblique_layer()) {
        int na = 0, nu = 0;
        add_oblique_layer(layer, na, nu);
        continue;
      }
      const auto& ext = density_map.rho_ext;
      for (int i = 1; i <= n_across; ++i)
        for (int j = 1; j <= n_up; ++j) {
          // rho_ext is indexed by x, y, z, while i runs across and j up, so each view puts them in
          // other places: view 2 has x as its depth and y across, hence (layer, i, j).
          const float v = p.view_axis == 1 ? ext(i, j, layer) : p.view_axis == 2 ? ext(layer, i, j) : ext(j, layer, i);
          // The filter judges the value of each layer before it is added, not the finished sum.
          if (passes_sign_filter(v)) p.section(i, j) += v;
        }
    }
  }
  return units;
}

// The bounds of the levels.
void level_bounds(float& lo, float& hi) {
  // Added layers come first, as their sums can leave the range of the map, and they override the
  // user's bounds too. The automatic case takes the whole map, so the levels stay the same from
  // layer to layer. It needs a map that is not empty, which draw_map_section checks before.
  const Plot_View_Type& p = plot_view;
  if (p.add_layers) {
    lo = *std::min_element(p.section.begin(), p.section.end());
    hi = *std::max_element(p.section.begin(), p.section.end());
  } else if (p.levels_user) {
    lo = p.levels_in_sigma ? p.sigma_level_min : p.level_min;
    hi = p.levels_in_sigma ? p.sigma_level_max : p.level_max;
  } else {
    // Automatic bounds are the extremes of the whole map, in density units.
    lo = *std::min_element(density_map.rho.begin(), density_map.rho.end());
    hi = *std::max_element(density_map.rho.begin(), density_map.rho.end());
  }
}

// The kit's line type of a level's type (0 and 1 solid, 2 dots, 3 dashes, 4 dot-dash).
int kit_line_type(int type) {
  switch (type) {
    case 2: return gui::LineDotted;
    case 3: return gui::LineDashed;
    case 4: return gui::LineDotDash;
    default: return gui::LineSolid;
  }
}

void draw_levels(int n, std::span<const float> levels, int nx, int ny) {
  Plot_View_Type& p = plot_view;
  // A view of the section's own storage, not a copy, so the section must not be allocated again
  // while it is in use.
  const std::span<const float> z(p.section.data(), p.section.size());
  const int kind = p.view_kind;
  gui::IPgNewPlot(gui::PgGrid, n, nx * ny, kind == 3 ? gui::PgSurfaceBands : 0);
  // Styles count from 1 in the kit and from 0 in level_style. A level's own line type matters only
  // for contour lines; filled contours take just its colour.
  for (int k = 1; k <= n; ++k) {
    const Level_Style& s = p.level_style[k - 1];
    if (kind == 1) gui::IPgStyle(k, kit_line_type(s.line_type), 0, 0, s.colour, s.colour);
    else gui::IPgStyle(k, gui::LineSolid, gui::FillSolid, 0, s.colour, s.colour);
  }
  if (kind == 1) {
    gui::IPgContour2(z, nx, ny, levels);
  } else if (kind == 2) {
    gui::IPgConGranularity(10);
    gui::IPgConFill2(z, nx, ny, levels);
  }
}

void draw_surface(int n, float lo, float hi, int nx, int ny) {
  Plot_View_Type& p = plot_view;
  std::vector<float> transposed(static_cast<std::size_t>(nx) * ny);
  // Stores the section with the up direction running fastest, because the surface has up along the
  // kit's X axis. For ny = 4, the point (2, 3) goes to 2 + 4 * 1 = 6. The units and the last two
  // arguments of IPgSurf3Data are swapped to match.
  for (int i = 1; i <= nx; ++i)
    for (int j = 1; j <= ny; ++j) transposed[static_cast<std::size_t>(j - 1) + std::size_t(ny) * (i - 1)] = p.section(i, j);
  gui::IPgNewPlot(gui::PgGrid, 2, nx * ny, gui::PgSurfaceBands);
  gui::IPgStyle(1, gui::LineSolid, gui::FillSolid, 0, p.level_style[0].colour, p.level_style[0].colour);
  gui::IPgStyle(2, gui::LineSolid, gui::FillSolid, 0, p.level_style[n - 1].colour, p.level_style[n - 1].colour);
  gui::IPgUnits(p.section_v_min, p.section_h_min, p.section_v_max, p.section_h_max);
  // A constant section would give an empty height range, so the top is then set 1 above the
  // bottom.
  gui::IPgUnitsZ(lo, hi > lo ? hi : lo + 1.0f);
  // n levels cut the range into n + 1 bands.
  gui::IPgConGranularity(n + 1);
  gui::IPgElevation(p.surface_tilt);
  gui::IPgRotate(p.surface_rotation);
  gui::IPgSurf3Data(transposed, ny, nx);
}

void draw_axes_and_titles() {
  Plot_View_Type& p = plot_view;
  const int axis = p.view_axis - 1;
  gui::IGrColourN(120);
  gui::WGrTextFont(103, 1, 0.012, 0.03);
  // The titles are exchanged against the flat views because draw_surface has transposed the data.
  // A change to one needs the same change in the other.
  if (p.view_kind == 3) {
    gui::IPgAxes();
    gui::IPgXScale("TN");
    gui::IPgYScale("TN");
    gui::IGrColourN(60);
    gui::IPgZScale("TN");
    gui::IGrColourN(120);
    if (!p.plane_mode) {
      gui::IPgXLabel(up_titles[axis]);
      gui::IPgYLabel(across_titles[axis], "9");
      gui::IPgZLabel("Density");
    }
    return;
  }
  // A free plane follows no cell axis, so it gets no axis titles.
  if (p.plane_mode) return draw_oblique_axes();
  if (oblique_layer()) {
    draw_oblique_axes();
  } else {
    gui::IPgBorder();
    gui::IPgXScale("TN");
    gui::IPgYScale("TN");
  }
  gui::IPgXLabel(across_titles[axis]);
  gui::IPgYLabel(up_titles[axis], "9");
}

// Needs level_value to be filled for the first n levels, which draw_map_section does beforehand.
// Each label is 15 characters long: 0.5 becomes five blanks and "0.500", then five more blanks.
void draw_legend(int n) {
  Plot_View_Type& p = plot_view;
  std::vector<std::string> labels;
  for (int k = 0; k < n; ++k) {
    p.level_label[k] = runtime_format::format_line("(f10.3)", p.level_value[k]) + std::string(5, ' ');
    labels.push_back(p.level_label[k]);
  }
  gui::IPgTitle(lsu::trim(job.title), 'L');
  gui::IPgKeyArea(0.85, 0.1, 0.98, 0.9);
  gui::IPgKeyAll(labels);
}

}  // namespace

void draw_map_section() {
  Plot_View_Type& p = plot_view;
  // Without a map it returns before the image is selected, so the last picture stays as it is.
  if (!density_map.rho.allocated() || density_map.rho.empty() || !density_map.rho_ext.allocated()) return;
  // Everything is drawn into the bitmap first and reaches the window in one go through WBitmapPut,
  // after the target has been switched back.
  gui::IGrSelect(gui::DrawBitmap, p.image);
  gui::IGrArea(0, 0, 1, 1);
  gui::IGrUnits(0, 0, 1, 1);
  gui::IGrAreaClear();
  if (!p.plane_mode) set_section_frame();
  try {
    extract_section();
  } catch (const std::bad_alloc&) {
    return;
  }
  const int nx = p.section.extent(1), ny = p.section.extent(2);
  float lo = 0, hi = 0;
  level_bounds(lo, hi);
  const int n = std::clamp(p.n_levels, 1, 20);
  // Levels lie strictly between the bounds, which would themselves give no useful contour: lo = 0,
  // hi = 10 and n = 4 give 2, 4, 6 and 8.
  for (int k = 1; k <= n; ++k) p.level_value[k - 1] = lo + k * (hi - lo) / (n + 1);
  const std::span<const float> levels(p.level_value.data(), static_cast<std::size_t>(n));
  if (p.view_kind == 3) {
    draw_surface(n, lo, hi, nx, ny);
  } else {
    draw_levels(n, levels, nx, ny);
    if (p.atoms_on) draw_atoms_overlay();
    // Masks the corners after the contours and atoms, so that what runs past the oblique outline
    // is covered. The axes come later still, or the mask would paint over them.
    if (oblique_layer()) draw_section_outline();
  }
  draw_axes_and_titles();
  gui::IGrFillPattern(gui::FillOutline);
  if (p.legends_on) draw_legend(n);
  gui::WGrTextFont(101, 0, 0.013333, 0.04);
  gui::IGrSelect(gui::DrawWin, 0);
  gui::WBitmapPut(p.image, 0, 0);
  densivue_maps::show_view_label();
}

void draw_oblique_axes() {
  const Plot_View_Type& p = plot_view;
  const auto& o = p.section_outline;
  gui::IGrColourN(120);
  gui::IGrMoveTo(o[0][0], o[0][1]);
  for (const int c : {1, 2, 3, 0}) gui::IGrLineTo(o[c][0], o[c][1]);
  const double px = pixel_x(), py = pixel_y();
  // Eleven ticks at the tenths of the lower and left edges, found by going along the slanted edge
  // itself: halfway from (0, 0) to (10, 2) is (5, 1). Each is 4 pixels long, whatever the units of
  // the plot.
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0;
    const double x4 = o[0][0] + t * (o[3][0] - o[0][0]), y4 = o[0][1] + t * (o[3][1] - o[0][1]);
    gui::IGrJoin(x4, y4, x4, y4 - 4 * py);
    const double x2 = o[0][0] + t * (o[1][0] - o[0][0]), y2 = o[0][1] + t * (o[1][1] - o[0][1]);
    gui::IGrJoin(x2, y2, x2 - 4 * px, y2);
  }
  // Plane mode does not run set_section_frame, so the limits printed below would be those of an
  // earlier view.
  if (p.plane_mode) return;
  using runtime_format::format_line;
  gui::IGrCharJustify('C');
  gui::IGrCharOut(o[0][0], o[0][1] - 15 * py, format_line("(f4.1)", p.section_h_min));
  gui::IGrCharOut(o[3][0], o[3][1] - 15 * py, format_line("(f4.1)", p.section_h_max));
  gui::IGrCharJustify('R');
  gui::IGrCharOut(o[0][0] - 15 * px, o[0][1], format_line("(f4.1)", p.section_v_min));
  gui::IGrCharOut(o[1][0] - 15 * px, o[1][1], format_line("(f4.1)", p.section_v_max));
  gui::IGrCharJustify('C');
}

// Paints two triangles in colour 0 between the outline and its upright bounding box.
void draw_section_outline() {
  const Plot_View_Type& p = plot_view;
  const auto& o = p.section_outline;
  gui::IGrColourN(0);
  gui::IGrFillPattern(gui::FillSolid);
  const auto triangle = [](std::array<float, 2> a, std::array<float, 2> b, float cx, float cy) {
    const std::array<float, 3> x{a[0], b[0], cx}, y{a[1], b[1], cy};
    gui::IGrPolygonSimple(std::span<const float>(x), std::span<const float>(y));
  };
  const auto min_x = [](auto a, auto b) { return std::min(a[0], b[0]); };
  const auto max_x = [](auto a, auto b) { return std::max(a[0], b[0]); };
  const auto min_y = [](auto a, auto b) { return std::min(a[1], b[1]); };
  const auto max_y = [](auto a, auto b) { return std::max(a[1], b[1]); };
  // With upright sides the slanted edges are the lower and upper ones. For o[0] = (0, 0) and o[3]
  // = (10, 2) the third corner is (10, 0), which fills the wedge under the lower edge. The other
  // branch does the same for the left and right edges.
  if (p.outline_orientation == 1) {
    triangle(o[0], o[3], o[3][1] >= o[0][1] ? max_x(o[0], o[3]) : min_x(o[0], o[3]), min_y(o[0], o[3]));
    triangle(o[1], o[2], o[2][1] >= o[1][1] ? min_x(o[1], o[2]) : max_x(o[1], o[2]), max_y(o[1], o[2]));
  } else {
    triangle(o[0], o[1], min_x(o[0], o[1]), o[1][0] >= o[0][0] ? max_y(o[0], o[1]) : min_y(o[0], o[1]));
    triangle(o[2], o[3], max_x(o[2], o[3]), o[2][0] >= o[3][0] ? min_y(o[2], o[3]) : max_y(o[2], o[3]));
  }
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrColourN(120);
}

void draw_atoms_overlay() {
  Plot_View_Type& p = plot_view;
  // The expansion to the full cell is done once and kept in plot_view. Code that changes the atom
  // list has to clear cell_atoms_ready, or the old atoms go on being drawn.
  if (!p.cell_atoms_ready) {
    latx_atoms::Expand_Atom_List_To_Cell(job.spg, density_map.atoms, p.cell_atoms, true);
    p.cell_atoms_ready = true;
  }
  const Section_Axes a = axes_of(p.view_axis);
  const auto& m = density_map.map_limits;
  std::array<float, 3> low{}, high{};
  std::array<int, 3> t_low{-1, -1, -1}, t_high{1, 1, 1};
  const float step = p.section_d_step;
  const int layer = shown_layer();
  if (p.plane_mode) {
    // In plane mode the limits are in the plane's own coordinates, and the third one allows 0.1 to
    // either side of the plane.
    low = {p.plane_x_min, p.plane_y_min, p.plane_offset - 0.1f};
    high = {p.plane_x_max, p.plane_y_max, p.plane_offset + 0.1f};
  } else {
    low[a.h] = p.section_h_min, high[a.h] = p.section_h_max;
    low[a.v] = p.section_v_min, high[a.v] = p.section_v_max;
    // Reaches one step to either side of the layer: layer 6 with a step of 0.02 from 0 lies at
    // 0.10 and takes atoms from 0.08 to 0.12.
    low[a.d] = p.add_layers ? p.add_from : p.section_d_min + (layer - 2) * step;
    high[a.d] = p.add_layers ? p.add_to : p.section_d_min + layer * step;
    for (int c = 0; c < 3; ++c) {
      // Whole-cell shifts wide enough for the map: limits of 0 and 2 give shifts from -1 to 2.
      // Copies that fall outside are dropped by the test below.
      t_low[c] = static_cast<int>(std::lround(m[2 * c])) - 1;
      t_high[c] = static_cast<int>(std::lround(m[2 * c + 1]));
    }
  }
  // Lets an atom that lies on the upper limit pass in spite of rounding.
  for (float& h : high) h += 0.0001f;
  const float radius = static_cast<float>(15 * pixel_x());
  gui::IGrCharJustify('C');
  for (int i = 1; i <= p.cell_atoms.natoms; ++i) {
    const auto& atom = p.cell_atoms.atoms(i);
    // Labels that begin with PK in either case are peaks and are skipped unless peaks are switched
    // on.
    if (!p.peaks_on && lsu::u_case(atom.label.substr(0, 2)) == "PK") continue;
    for (int tx = t_low[0]; tx <= t_high[0]; ++tx)
      for (int ty = t_low[1]; ty <= t_high[1]; ++ty)
        for (int tz = t_low[2]; tz <= t_high[2]; ++tz) {
          const Point x{atom.x[0] + tx, atom.x[1] + ty, atom.x[2] + tz};
          Point q = x;
          float e = 0, dx = 0, dy = 0;
          if (p.plane_mode) {
            q = rotate_into_plane(frac_to_cart(x));
            e = q[2] - p.plane_offset;
            dx = q[0], dy = q[1];
          } else {
            // An oblique layer is drawn in Cartesian units, but q stays fractional, because low
            // and high are fractional outside plane mode.
            const Point shown = oblique_layer() ? frac_to_cart(x) : x;
            dx = shown[a.h], dy = shown[a.v];
            e = x[a.d] - p.section_d_min - (layer - 1) * step;
          }
          bool inside = true;
          for (int c = 0; c < 3; ++c) inside = inside && q[c] >= low[c] && q[c] <= high[c];
          if (!inside) continue;
          // The colour tells the side: 16 on the section, 128 below it and 192 above. For a layer
          // at 0.10, an atom at 0.09 gets 128.
          gui::IGrColourN(std::abs(e) <= 0.0001f ? 16 : e < 0 ? 128 : 192);
          gui::IGrFillPattern(gui::FillSolid);
          gui::IGrCircle(dx, dy, radius);
          gui::IGrFillPattern(gui::FillOutline);
          gui::IGrColourN(120);
          gui::IGrCharOut(dx, dy, lsu::trim(atom.label));
        }
  }
}

}  // namespace densivue_plot
