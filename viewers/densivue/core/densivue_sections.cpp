// Sections of the loaded map for the plot window: a layer of the cell as a
// rectangle or in its true shape, a plane through three points, and sums of
// layers; the adding-layers command; the value of the section under the pointer.
#include <algorithm>
#include <cmath>
#include <limits>

#include "densivue_main_window.h"
#include "densivue_plot.h"
#include "densivue_plot_internal.h"
#include "densivue_resources.h"
#include "densivue_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"

namespace densivue_plot {

namespace internal {

// The three indices rotate cyclically in the order across, up, depth: view axis 2 gives {1, 2, 0},
// so y runs across, z up and x is the depth. Any value other than 2 or 3 is taken as layers of z.
Section_Axes axes_of(int view_axis) {
  switch (view_axis) {
    case 2: return {1, 2, 0};
    case 3: return {2, 0, 1};
    default: return {0, 1, 2};
  }
}

// Inverse of the choice in axes_of: h, v and d land in the x, y, z slots that the axes name, so
// callers can work in section terms and still call the cell conversions.
Point point_of(const Section_Axes& a, float h, float v, float d) {
  Point p{};
  p[a.h] = h;
  p[a.v] = v;
  p[a.d] = d;
  return p;
}

void set_plot_geometry(const std::array<float, 4>& area, std::array<double, 4> units) {
  // A range of no width is opened to one unit (0.5 to 0.5 becomes 0.5 to 1.5), because the scale
  // and the pixel sizes derived from it would otherwise be zero. The absolute value lets a
  // descending range through unchanged.
  for (int c = 0; c < 2; ++c)
    if (!(std::abs(units[c + 2] - units[c]) > 1e-12)) units[c + 2] = units[c] + 1.0;
  drawing.area = area;
  drawing.units = units;
  // Units per fraction of the window. The plot area's scale is extended to the window's edges, so
  // that drawing outside the area shares its coordinates: an area from 0.1 to 0.9 with units 0 to
  // 8 has sx = 10, and the window runs from -1 to 9.
  const double sx = (units[2] - units[0]) / (area[2] - area[0]), sy = (units[3] - units[1]) / (area[3] - area[1]);
  gui::IGrArea(0, 0, 1, 1);
  gui::IGrUnits(units[0] - area[0] * sx, units[1] - area[1] * sy, units[0] + (1 - area[0]) * sx,
                units[1] + (1 - area[1]) * sy);
  gui::IPgArea(area[0], area[1], area[2], area[3]);
  gui::IPgUnits(units[0], units[1], units[2], units[3]);
}

// Plot units covered by one pixel across: 8 units over 0.8 of a window 1000 pixels wide give 0.01.
// A width of 0 counts as 1 to avoid a division by zero.
double pixel_x() {
  return (drawing.units[2] - drawing.units[0]) / ((drawing.area[2] - drawing.area[0]) * std::max(drawing.width, 1));
}

double pixel_y() {
  return (drawing.units[3] - drawing.units[1]) / ((drawing.area[3] - drawing.area[1]) * std::max(drawing.height, 1));
}

// Zero counts as positive. With all three flags off no value passes.
bool passes_sign_filter(float value) {
  const auto& p = densivue_state::plot_view;
  return p.sum_all || (p.sum_positive && value >= 0.0f) || (p.sum_negative && value < 0.0f);
}

// Finds the grid point k, counted from 1, at or below the fraction f, and the weight w of the
// point after it. Expects f within 0 to 1. For n = 8, f = 0.3 gives k = 3 (the point at 0.25) and
// w = 0.4.
void grid_cell(float f, int n, int& k, float& w) {
  const int nearest = static_cast<int>(std::lround(f * n)) + 1;
  if (std::abs(f - static_cast<float>(nearest - 1) / n) <= 0.0001f) {
    // A fraction within rounding of 1 is the first point of the next cell, so it wraps to k = 1
    // instead of indexing past the grid.
    k = nearest > n ? 1 : std::max(nearest, 1);
    w = 0.0f;
    return;
  }
  k = std::clamp(static_cast<int>(std::ceil(f * n)), 1, n);
  w = (f - static_cast<float>(k - 1) / n) * n;
  if (std::abs(w) <= 0.0001f) w = 0.0f;
}

// Brings a fraction into the cell by periodicity: -0.3 becomes 0.7. Rounding noise about zero is
// removed first, or -0.00005 would jump to the far end of the cell.
float reduce(float f) {
  if (std::abs(f) <= 0.0001f) f = 0.0f;
  const float shifted = f + 10.0f;
  return shifted - std::floor(shifted);
}

}  // namespace internal

namespace {

using namespace densivue_state;
using namespace internal;

// The value of rho at (k, l) of the layer m along the depth axis of a.
float layer_value(const Section_Axes& a, int k, int l, int m) {
  std::array<int, 3> index{};
  index[a.h] = k;
  index[a.v] = l;
  index[a.d] = m;
  return density_map.rho(index[0], index[1], index[2]);
}

// The value of rho at the fractional point f by trilinear interpolation over the cell.
float cell_value(const Point& f) {
  const auto& g = job.grid;
  std::array<int, 3> k{}, k1{};
  std::array<float, 3> w{};
  for (int c = 0; c < 3; ++c) {
    grid_cell(f[c], g[c], k[c], w[c]);
    // The map is periodic, so the neighbour of the last grid point is the first.
    k1[c] = k[c] == g[c] ? 1 : k[c] + 1;
  }
  const auto& r = density_map.rho;
  float value = 0.0f;
  // Sums the eight corners of the grid box around f. Their weights add up to 1, and on a grid
  // point a single corner carries all of it.
  for (int dx = 0; dx < 2; ++dx)
    for (int dy = 0; dy < 2; ++dy)
      for (int dz = 0; dz < 2; ++dz)
        value += (dx ? w[0] : 1 - w[0]) * (dy ? w[1] : 1 - w[1]) * (dz ? w[2] : 1 - w[2]) *
                 r(dx ? k1[0] : k[0], dy ? k1[1] : k[1], dz ? k1[2] : k[2]);
  return value;
}

}  // namespace

// Lays a regular Cartesian raster, about twice as fine as the grid, over the layer and
// interpolates the map at each point. Values are added to the section, which must already be
// allocated for n_across by n_up points and hold zeros or the layers summed so far.
void add_oblique_layer(int layer, int& n_across, int& n_up) {
  Plot_View_Type& p = plot_view;
  const Section_Axes a = axes_of(p.view_axis);
  const auto& g = job.grid;
  const int nh = g[a.h], nv = g[a.v], nd = g[a.d];
  n_across = 2 * nh + 1;
  n_up = 2 * nv + 1;
  // Layer nd + 1 is the far face of the cell and repeats layer 1. The depth below still uses the
  // unwrapped number, so that face keeps its own position.
  const int m = layer == nd + 1 ? 1 : std::clamp(layer, 1, nd);
  const float depth = p.section_d_min + (layer - 1) * p.section_d_step;
  const float level = frac_to_cart(point_of(a, p.section_h_min, p.section_v_min, depth))[a.d];
  for (int i = 1; i <= n_across; ++i)
    for (int j = 1; j <= n_up; ++j) {
      Point cart{};
      cart[a.h] = p.plot_x_min + (i - 1) * p.plot_x_step;
      cart[a.v] = p.plot_y_min + (j - 1) * p.plot_y_step;
      cart[a.d] = level;
      const Point f = cart_to_frac(cart);
      int k = 0, l = 0;
      float wa = 0, wu = 0;
      // The raster can reach beyond the cell's slanted outline, where the reduced fractions repeat
      // the density of the neighbouring cell.
      grid_cell(reduce(f[a.h]), nh, k, wa);
      grid_cell(reduce(f[a.v]), nv, l, wu);
      const int k1 = k == nh ? 1 : k + 1, l1 = l == nv ? 1 : l + 1;
      const float g00 = layer_value(a, k, l, m), g01 = layer_value(a, k, l1, m), g10 = layer_value(a, k1, l, m),
                  g11 = layer_value(a, k1, l1, m);
      // Bilinear interpolation: corners g00 = 1, g01 = 3, g10 = 5, g11 = 7 with wu = 0.5 and wa =
      // 0.25 give 3.
      const float value = g00 + wu * (g01 - g00) + wa * (g10 - g00 + wu * (g11 - g10 - g01 + g00));
      // The filter acts on each layer's value before it is added, so in a sum of positive values a
      // negative layer cannot cancel another.
      if (passes_sign_filter(value)) p.section(i, j) += value;
    }
}

// Samples a 50 x 50 raster in the plane's own frame, rotates each point into Cartesian axes and
// interpolates the whole cell there. Like add_oblique_layer it adds to the section, which the
// caller must have prepared.
void compute_plane_section() {
  Plot_View_Type& p = plot_view;
  const auto step = [](float low, float high) {
    const float s = std::abs(high - low) / 49.0f;
    return s <= 0.0001f ? 1.0f : s;
  };
  const float du = step(p.plane_x_min, p.plane_x_max), dw = step(p.plane_y_min, p.plane_y_max);
  std::vector<float> depths{p.plane_offset};
  if (p.add_layers) {
    depths.clear();
    // Here the limits are distances to either side of the plane, their signs ignored: offset 2
    // with 0.5 and 1 sums eleven depths from 1.5 to 3 in steps of 0.15. If both are zero, the step
    // of 1 leaves a single depth.
    const float low = p.plane_offset - std::abs(p.add_from), high = p.plane_offset + std::abs(p.add_to);
    float dt = (high - low) / 10.0f;
    if (dt <= 0.0001f) dt = 1.0f;
    for (int n = 0; n <= 10 && low + n * dt <= high + 1e-6f; ++n) depths.push_back(low + n * dt);
  }
  for (const float t : depths)
    for (int i = 1; i <= 50; ++i)
      for (int j = 1; j <= 50; ++j) {
        const Point cart = rotate_out_of_plane({p.plane_x_min + (i - 1) * du, p.plane_y_min + (j - 1) * dw, t});
        Point f = cart_to_frac(cart);
        for (float& c : f) c = reduce(c);
        p.section(i, j) += cell_value(f);
      }
}

// Rebuilds the origin and spacing of the raster for the current mode, then interpolates between
// its four nearest points. These must agree with the code that filled the section, or the value
// shown belongs to another place.
float section_value_at(float x, float y) {
  const Plot_View_Type& p = plot_view;
  float x0 = 0, y0 = 0, sx = 1, sy = 1;
  int nx = 0, ny = 0;
  if (p.plane_mode) {
    nx = ny = 50;
    x0 = p.plane_x_min, y0 = p.plane_y_min;
    sx = std::abs(p.plane_x_max - p.plane_x_min) / 49.0f;
    sy = std::abs(p.plane_y_max - p.plane_y_min) / 49.0f;
  } else if (density_map.oblique[p.view_axis - 1]) {
    const Section_Axes a = axes_of(p.view_axis);
    nx = 2 * job.grid[a.h] + 1, ny = 2 * job.grid[a.v] + 1;
    x0 = p.plot_x_min, y0 = p.plot_y_min, sx = p.plot_x_step, sy = p.plot_y_step;
  } else {
    const Section_Axes a = axes_of(p.view_axis);
    nx = job.grid[a.h] + 1, ny = job.grid[a.v] + 1;
    x0 = p.section_h_min, y0 = p.section_v_min, sx = p.section_h_step, sy = p.section_v_step;
  }
  // The mode may ask for a larger raster than the one now held; that case, an unallocated section
  // and a step that is not positive all give 0.
  if (!p.section.allocated() || p.section.extent(1) < nx || p.section.extent(2) < ny || sx <= 0 || sy <= 0)
    return 0.0f;
  const auto index = [](float u, float u0, float s, int n) {
    for (int i = 1; i < n; ++i) {
      const float at = u0 + (i - 1) * s;
      if ((at <= u && u <= at + s) || std::abs(u - at) <= 0.0001f) return i;
    }
    return std::max(n - 1, 1);
  };
  const int i = index(x, x0, sx, nx), j = index(y, y0, sy, ny);
  // Clamping keeps a pointer outside the raster from extrapolating.
  const float wx = std::clamp((x - (x0 + (i - 1) * sx)) / sx, 0.0f, 1.0f);
  const float wy = std::clamp((y - (y0 + (j - 1) * sy)) / sy, 0.0f, 1.0f);
  const int i1 = std::min(i + 1, p.section.extent(1)), j1 = std::min(j + 1, p.section.extent(2));
  return (1 - wx) * (1 - wy) * p.section(i, j) + wx * (1 - wy) * p.section(i1, j) + (1 - wx) * wy * p.section(i, j1) +
         wx * wy * p.section(i1, j1);
}

void add_layers_dialog() {
  using namespace densivue_resources;
  Plot_View_Type& p = plot_view;
  p.add_range_from = {0, 0};
  p.add_range_to = {0, 0};
  gui::WDialogLoad(Dlg_Add_Layers);
  gui::WDialogPutReal(1115, 0.0, "(f6.4)");
  gui::WDialogPutReal(1173, 1.0, "(f6.4)");
  double a = 0, b = 1;
  int button = 0;
  while (true) {
    gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
    button = gui::WDialogExitButton();
    if (button != Button_OK) break;
    gui::WKitLastError();
    gui::WDialogGetReal(1115, a);
    gui::WDialogGetReal(1173, b);
    int position = 0, chosen = 0;
    gui::WDialogGetRadioButton(1098, position, &chosen);
    // A field that cannot be read brings the dialog back.
    if (gui::WKitLastError() != gui::ErrNone) continue;
    p.sum_all = chosen == 1098;
    p.sum_positive = chosen == 1099;
    p.sum_negative = chosen == 1100;
    break;
  }
  gui::WDialogUnload(Dlg_Add_Layers);
  if (button != Button_OK) {
    p.add_layers = false;
    p.n_add_ranges = 1;
    return;
  }
  p.add_layers = true;
  float from = static_cast<float>(a), to = static_cast<float>(b);
  if (from >= 0 && to >= 0) {
    // Limits that both lie beyond the first cell are moved into it: 1.25 and 1.75 become 0.25 and
    // 0.75.
    if (from > 1 && to > 1) from -= std::floor(from), to -= std::floor(to);
    const float lo = std::min(from, to), hi = std::max(from, to);
    p.add_from = lo, p.add_to = hi;
    // A range that crosses the cell's end is split in two: 0.75 to 1.25 becomes 0.75 to 1 and 0 to
    // 0.25.
    if (hi > 1) {
      p.n_add_ranges = 2;
      p.add_range_from = {lo, 0.0f};
      p.add_range_to = {1.0f, hi - std::floor(hi)};
    } else {
      p.n_add_ranges = 1;
      p.add_range_from[0] = lo, p.add_range_to[0] = hi;
    }
  } else if (from < 0 && to < 0) {
    // Two negative limits move up by one cell: -0.5 and -0.25 become 0.5 and 0.75.
    from += 1, to += 1;
    p.add_from = from, p.add_to = to;
    p.n_add_ranges = 1;
    p.add_range_from[0] = std::min(from, to), p.add_range_to[0] = std::max(from, to);
  } else {
    p.add_from = from, p.add_to = to;
    const float hi = std::max(from, to), lo = std::min(from, to);
    if (hi - lo > 2) return latx_gui_messages::Error_Message("Interval exceedes 2 units");
    if (hi > 1) return latx_gui_messages::Error_Message("Upper conditions exceedes the unit");
    // A range across the origin is split there, its negative part moved up by one cell: -0.25 to
    // 0.5 becomes 0 to 0.5 and 0.75 to 1.
    p.n_add_ranges = 2;
    p.add_range_from = {0.0f, lo + 1};
    p.add_range_to = {hi, 1.0f};
  }
  draw_map_section();
}

}  // namespace densivue_plot
