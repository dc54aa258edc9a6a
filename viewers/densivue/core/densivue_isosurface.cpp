// The isosurface view: the surface of density mean + k sigma of the whole map
// as a mesh coloured by depth, with the bond list of <code>.enl; its level,
// its box and its reset.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "densivue_main_window.h"
#include "densivue_plot.h"
#include "densivue_plot_internal.h"
#include "densivue_resources.h"
#include "densivue_state.h"
#include "gui_kit.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_maps.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace densivue_plot {

namespace {

using namespace densivue_state;
using namespace densivue_resources;
namespace lsu = latx_string_utilities;

// Vertex count of each record type, indexed by type - 1. The cases of the switch in
// draw_isosurface read this many vertices, and its loop steps by the same number, so a change here
// must go with a change there.
constexpr int group_sizes[] = {3, 4, 7, 10, 4, 7};

// The plot window over the x and y of points, widened by a fifth of each range on both sides (framing).
void frame_window(const std::vector<std::array<float, 2>>& points, bool framing) {
  Plot_View_Type& p = plot_view;
  // With no points a window of -1 to 1 is set, so the drawing code still gets a usable range.
  if (points.empty()) {
    p.plot_x_min = p.plot_y_min = -1.0f;
    p.plot_x_max = p.plot_y_max = 1.0f;
    return;
  }
  float x0 = std::numeric_limits<float>::max(), x1 = -x0, y0 = x0, y1 = -x0;
  for (const auto& q : points) x0 = std::min(x0, q[0]), x1 = std::max(x1, q[0]), y0 = std::min(y0, q[1]), y1 = std::max(y1, q[1]);
  // For x from 0 to 10 with framing, wx is 2 and the window runs from -2 to 12.
  const float wx = framing ? 0.2f * std::abs(x1 - x0) : 0.0f, wy = framing ? 0.2f * std::abs(y1 - y0) : 0.0f;
  p.plot_x_min = x0 - wx, p.plot_x_max = x1 + wx, p.plot_y_min = y0 - wy, p.plot_y_max = y1 + wy;
  // A single point, or points in a line along an axis, give no width; the window then grows by one
  // unit on either side, so that the drawing units do not collapse.
  if (p.plot_x_max - p.plot_x_min <= 1e-6f) p.plot_x_min -= 1.0f, p.plot_x_max += 1.0f;
  if (p.plot_y_max - p.plot_y_min <= 1e-6f) p.plot_y_min -= 1.0f, p.plot_y_max += 1.0f;
}

std::vector<std::array<float, 2>> vertex_xy() {
  std::vector<std::array<float, 2>> xy;
  for (int v = 1; v <= plot_view.iso_vertex_count; ++v) xy.push_back({plot_view.iso_vertices(1, v), plot_view.iso_vertices(2, v)});
  return xy;
}

std::vector<std::array<float, 2>> bond_xy() {
  std::vector<std::array<float, 2>> xy;
  for (int j = 1; j <= plot_view.n_bond_atoms; ++j) xy.push_back({plot_view.bond_cart(1, j), plot_view.bond_cart(2, j)});
  return xy;
}

// The surface of the level: its vertices in Cartesian coordinates about the centroid.
void isosurface_pass(std::optional<std::array<float, 6>> box) {
  Plot_View_Type& p = plot_view;
  // With mean 0.1, sigma 0.2 and iso_sigma 1.5 the level is 0.4.
  const float level = p.iso_sigma * density_map.rho_sigma + density_map.rho_mean;
  std::array<int, 1> count{};
  const std::array<float, 1> levels{level};
  latx_maps::Marching_Cubes_Isosurface(density_map.rho, job.grid, 1, levels, "TT", count, p.iso_vertices, box);
  p.iso_vertex_count = count[0];
  std::array<double, 3> sum{};
  for (int v = 1; v <= p.iso_vertex_count; ++v) {
    const Point c = frac_to_cart({p.iso_vertices(1, v), p.iso_vertices(2, v), p.iso_vertices(3, v)});
    // Rows 1 to 3 are converted in place from fractional to Cartesian. Row 4 must stay as it is,
    // because draw_isosurface reads the record type there.
    for (int k = 0; k < 3; ++k) p.iso_vertices(k + 1, v) = c[k], sum[k] += c[k];
  }
  if (!p.bonds_loaded)
    for (int k = 0; k < 3; ++k) p.bond_centroid[k] = p.iso_vertex_count > 0 ? float(sum[k] / p.iso_vertex_count) : 0.0f;
  for (int v = 1; v <= p.iso_vertex_count; ++v)
    for (int k = 0; k < 3; ++k) p.iso_vertices(k + 1, v) -= p.bond_centroid[k];
}

// Must be set whenever the stored coordinates are fresh and shown unturned; isosurface_level later
// applies view_rotation to new coordinates and relies on it matching the view.
void identity_rotation() { plot_view.view_rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Draws the polygon of vertices first .. first + n - 1 of the store.
void polygon(int first, int n) {
  std::vector<float> x, y;
  for (int v = first; v < first + n; ++v) x.push_back(plot_view.iso_vertices(1, v)), y.push_back(plot_view.iso_vertices(2, v));
  gui::IGrPolygonSimple(std::span<const float>(x), std::span<const float>(y));
}

}  // namespace

// Linear in a, from 95 at a = b down to 83 at a = c, the fraction being cut off. For b = 0 and c =
// 10, a = 5 gives (5 * 83 + 5 * 95) / 10 = 89. A flat range would divide by zero, so it takes that
// middle value, and the min keeps rounding from passing 95.
int iso_colour_index(float a, float b, float c) {
  if (std::abs(c - b) <= std::numeric_limits<float>::epsilon() * std::max(1.0f, std::abs(b))) return 89;
  return std::min(95, static_cast<int>(((a - b) * 83 - (a - c) * 95) / (c - b)));
}

// Rebuilds bond_cart from bond_frac, which drops any rotation or shift made since, then moves it
// to its own centroid and frames the window on it. The centroid stays in bond_centroid for
// isosurface_pass, so this has to run before that pass.
void center_bond_list() {
  Plot_View_Type& p = plot_view;
  std::array<double, 3> sum{};
  for (int j = 1; j <= p.n_bond_atoms; ++j) {
    const Point c = frac_to_cart({p.bond_frac(1, j), p.bond_frac(2, j), p.bond_frac(3, j)});
    for (int k = 0; k < 3; ++k) p.bond_cart(k + 1, j) = c[k], sum[k] += c[k];
  }
  for (int k = 0; k < 3; ++k) p.bond_centroid[k] = p.n_bond_atoms > 0 ? float(sum[k] / p.n_bond_atoms) : 0.0f;
  for (int j = 1; j <= p.n_bond_atoms; ++j)
    for (int k = 0; k < 3; ++k) p.bond_cart(k + 1, j) -= p.bond_centroid[k];
  frame_window(bond_xy(), true);
}

// Turns the stored coordinates in place, so it must be called once on fresh ones; a second call
// would turn them again. Bonds and surface get the same matrix and stay in register.
void apply_view_rotation() {
  Plot_View_Type& p = plot_view;
  const auto& r = p.view_rotation;
  const auto turn = [&](float& x, float& y, float& z) {
    // The arguments are references, so the old values are kept before x is overwritten. The point
    // is multiplied as a row vector: (1, 0, 0) becomes the first row of the matrix.
    const float a = x, b = y, c = z;
    x = a * r[0][0] + b * r[1][0] + c * r[2][0];
    y = a * r[0][1] + b * r[1][1] + c * r[2][1];
    z = a * r[0][2] + b * r[1][2] + c * r[2][2];
  };
  if (p.bonds_loaded)
    for (int j = 1; j <= p.n_bond_atoms; ++j) turn(p.bond_cart(1, j), p.bond_cart(2, j), p.bond_cart(3, j));
  for (int v = 1; v <= p.iso_vertex_count; ++v) turn(p.iso_vertices(1, v), p.iso_vertices(2, v), p.iso_vertices(3, v));
}

// Reads into local lists and fills the shared arrays only after the whole file has been accepted.
// A list of fewer than two lines, or one that cannot be opened, is passed over without a message.
void read_bond_list() {
  Plot_View_Type& p = plot_view;
  const std::string file = lsu::trim(job.code) + ".enl";
  int n = 0;
  lsu::number_lines(file, n);
  if (n < 2) return;
  int unit = -1;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, file, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok) return;
  std::vector<Bond_Atom> entries;
  std::vector<Point> positions;
  std::string line;
  int number = 0;
  bool refused = false;
  while (!refused && runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok) {
    // Blank lines and lines starting with an exclamation mark are counted too, so the error
    // message gives the line as an editor shows it. Neighbour numbers, in contrast, count only the
    // entries.
    ++number;
    const std::string text = lsu::trim(lsu::adjustl(lsu::fit_width(line, 150)));
    if (text.empty() || text[0] == '!') continue;
    std::array<float, 25> r{};
    std::array<int, 25> v{};
    int count = 0;
    lsu::getnum(text, r, v, count);
    const int atom = v[0], op = v[1];
    // An entry holds atom number, operator number, neighbour count and then the neighbours. Both
    // numbers are checked here, before they index the atoms and the operators below.
    refused = count < 3 || atom < 1 || atom > density_map.atoms.natoms || op < 1 || op > job.spg.Multiplicity;
    if (refused) break;
    Bond_Atom entry;
    entry.atom = atom;
    // The count in the file is cut to the numbers really present, and to 0 to 10. For "5 1 4 2 3"
    // it says 4, but five numbers less three leave 2 neighbours.
    entry.count = std::clamp(std::min(v[2], count - 3), 0, 10);
    for (int k = 0; k < entry.count; ++k) entry.neighbours[k] = v[3 + k];
    entries.push_back(entry);
    // The atom is moved by its operator, so one atom can appear several times in the list at
    // different symmetry positions.
    const auto x = latx_crystallographic_symmetry::applyso(job.spg.SymOp(op), density_map.atoms.atoms(atom).x);
    positions.push_back({x[0], x[1], x[2]});
  }
  runtime_units::close(unit);
  if (refused) {
    densivue_main_window::fail("The bond list " + file + " names no atom or operator of the map in its line " +
                               std::to_string(number));
    // fail has raised the flag; it is lowered again because the isosurface can be shown without
    // this list.
    flags.error_flag = false;
    return;
  }
  if (entries.empty()) return;
  p.n_bond_atoms = static_cast<int>(entries.size());
  p.bond_atom.allocate(latx::bounds{1, p.n_bond_atoms});
  p.bond_frac.allocate(latx::bounds{1, 3}, latx::bounds{1, p.n_bond_atoms});
  p.bond_cart.allocate(latx::bounds{1, 3}, latx::bounds{1, p.n_bond_atoms});
  for (int j = 1; j <= p.n_bond_atoms; ++j) {
    p.bond_atom(j) = entries[j - 1];
    for (int k = 0; k < 3; ++k) p.bond_frac(k + 1, j) = positions[j - 1][k];
  }
  // Needs n_bond_atoms and bond_frac filled, and sets the centroid that isosurface_pass uses once
  // bonds_loaded is true.
  center_bond_list();
  p.bonds_loaded = true;
}

void show_isosurface() {
  Plot_View_Type& p = plot_view;
  // When the view is already the isosurface nothing is recomputed, and the present rotation is
  // kept.
  if (p.view_kind == 4) return;
  p.view_kind = 4;
  for (const int b : {Plot_Contour_2D, Plot_Fill_2D, Plot_Contour_3D}) gui::WMenuSetState(b, gui::MenuChecked, 0);
  gui::WMenuSetState(Plot_Isosurface, gui::MenuChecked, 1);
  for (const int b : {Plot_Next_Axis, Plot_Layer_Up, Plot_Layer_Down, Plot_Add_Layers, Plot_Animation, Plot_Pointer,
                      Plot_Atoms, Plot_Ascii, Plot_Legends, Plot_Plane, Plot_Foreground})
    gui::WMenuSetState(b, gui::MenuEnabled, 0);
  gui::WindowStatusText(1, " ");
  // The bonds come before the surface, because isosurface_pass takes its origin from them when
  // they are loaded.
  read_bond_list();
  isosurface_pass(std::nullopt);
  // With a bond list center_bond_list has already framed the window, and under a limiting box the
  // window is left alone.
  if (!p.iso_limited && !p.bonds_loaded) frame_window(vertex_xy(), true);
  identity_rotation();
  gui::WMessageAccept(gui::MsgMouseMove, true);
  gui::WMessageAccept(gui::MsgMouseUp, true);
  draw_isosurface();
}

void draw_isosurface() {
  Plot_View_Type& p = plot_view;
  // Everything is drawn into the bitmap and copied to the window in one step at the end, so the
  // partly drawn picture is not seen.
  gui::IGrSelect(gui::DrawBitmap, p.image);
  gui::IGrArea(0, 0, 1, 1);
  gui::IGrUnits(0, 0, 1, 1);
  gui::IGrAreaClear();
  if (p.plot_x_max - p.plot_x_min <= 1e-6f) p.plot_x_min -= 1.0f, p.plot_x_max += 1.0f;
  if (p.plot_y_max - p.plot_y_min <= 1e-6f) p.plot_y_min -= 1.0f, p.plot_y_max += 1.0f;
  gui::IGrUnits(p.plot_x_min, p.plot_y_min, p.plot_x_max, p.plot_y_max);
  gui::IGrFillPattern(gui::FillOutline);
  if (p.bonds_loaded && p.n_bond_atoms > 0) {
    std::vector<float> z(p.n_bond_atoms);
    for (int j = 1; j <= p.n_bond_atoms; ++j) z[j - 1] = p.bond_cart(3, j);
    std::vector<int> order(p.n_bond_atoms);
    // order receives atom numbers counted from 1, hence z[t - 1] below.
    latx_math_general::sort_r(z, p.n_bond_atoms, order);
    gui::IGrColourN(120);
    for (const int t : order)
      for (int k = 0; k < p.bond_atom(t).count; ++k) {
        const int e = p.bond_atom(t).neighbours[k];
        // A bond is drawn from its end with the lower z, so one listed at both atoms is normally
        // drawn once: with z of -1 and 2 it comes from the atom at -1. After a rotation either
        // atom can be the lower one, so the list should name the bond at both.
        if (e < 1 || e > p.n_bond_atoms || z[e - 1] < z[t - 1]) continue;
        gui::IGrJoin(p.bond_cart(1, t), p.bond_cart(2, t), p.bond_cart(1, e), p.bond_cart(2, e));
      }
  }
  float zmin = std::numeric_limits<float>::max(), zmax = -zmin;
  for (int v = 1; v <= p.iso_vertex_count; ++v) zmin = std::min(zmin, p.iso_vertices(3, v)), zmax = std::max(zmax, p.iso_vertices(3, v));
  for (int v = 1; v <= p.iso_vertex_count;) {
    // The z of the first vertex colours the whole record.
    gui::IGrColourN(iso_colour_index(p.iso_vertices(3, v), zmin, zmax));
    const int type = static_cast<int>(std::lround(p.iso_vertices(4, v)));
    // An unknown type or a record cut short is stepped over by one vertex, so nothing beyond the
    // count is read. Type 3 at vertex 10 needs vertices up to 16 and is not drawn if there are 15.
    if (type < 1 || type > 6 || v + group_sizes[type - 1] - 1 > p.iso_vertex_count) {
      ++v;
      continue;
    }
    switch (type) {
      case 1: polygon(v, 3); break;
      case 2: polygon(v, 4); break;
      case 3: polygon(v, 3), polygon(v + 3, 4); break;
      case 4: polygon(v, 3), polygon(v + 3, 3), polygon(v + 6, 4); break;
      // A triangle, and a line from its first vertex to the fourth vertex of the record.
      case 5:
        polygon(v, 3);
        gui::IGrJoin(p.iso_vertices(1, v), p.iso_vertices(2, v), p.iso_vertices(1, v + 3), p.iso_vertices(2, v + 3));
        break;
      // Type 6: two triangles, and a line from the first vertex of the second one to the seventh
      // vertex.
      default:
        polygon(v, 3), polygon(v + 3, 3);
        gui::IGrJoin(p.iso_vertices(1, v + 3), p.iso_vertices(2, v + 3), p.iso_vertices(1, v + 6),
                     p.iso_vertices(2, v + 6));
        break;
    }
    v += group_sizes[type - 1];
  }
  gui::IGrColourN(120);
  gui::IGrSelect(gui::DrawWin, 0);
  gui::WBitmapPut(p.image, 0, 0);
}

// ---------------------------------------------------------------- the isosurface branches of the commands

namespace internal {

void isosurface_level() {
  Plot_View_Type& p = plot_view;
  gui::WDialogLoad(Dlg_Iso_Level);
  gui::WDialogPutReal(1256, p.iso_sigma, "(f4.1)");
  gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
  const bool ok = gui::WDialogExitButton() == Button_OK;
  double value = p.iso_sigma;
  if (ok) gui::WDialogGetReal(1256, value);
  gui::WDialogUnload(Dlg_Iso_Level);
  // A cancelled dialog or a change below 0.0001 leaves the surface as it is and saves the costly
  // pass over the map.
  if (!ok || std::abs(value - p.iso_sigma) < 1e-4) return;
  p.iso_sigma = static_cast<float>(value);
  // Puts the bonds back to unrotated coordinates, as the pass does for the surface. Without it
  // apply_view_rotation would turn the bonds twice and the surface once.
  if (p.bonds_loaded) center_bond_list();
  isosurface_pass(std::nullopt);
  if (!p.iso_limited && !p.bonds_loaded) frame_window(vertex_xy(), true);
  apply_view_rotation();
  draw_isosurface();
}

// The box holds a minimum and a maximum for each axis in fractional coordinates, while the dialog
// takes a fractional centre and the full width as a length.
void isosurface_limits() {
  Plot_View_Type& p = plot_view;
  gui::WDialogLoad(Dlg_Iso_Limits);
  for (const int id : {1261, 1262, 1263}) gui::WDialogPutReal(id, 0.0, "(f8.4)");
  gui::WDialogPutReal(1260, 3.0, "(f4.2)");
  gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
  if (gui::WDialogExitButton() != Button_OK) return gui::WDialogUnload(Dlg_Iso_Limits);
  double c[3] = {0, 0, 0}, range = 3.0;
  gui::WDialogGetReal(1261, c[0]);
  gui::WDialogGetReal(1262, c[1]);
  gui::WDialogGetReal(1263, c[2]);
  gui::WDialogGetReal(1260, range);
  gui::WDialogUnload(Dlg_Iso_Limits);
  const float half = static_cast<float>(range) / 2.0f;
  std::array<float, 6> box{};
  for (int k = 0; k < 3; ++k) {
    // The lower bound keeps an edge of zero from dividing by zero. With range 3, edge 10 and
    // centre 0.5 the box runs from 0.35 to 0.65.
    const float edge = std::max(job.cell_par.lengths[k], 1e-6f);
    box[2 * k] = static_cast<float>(c[k]) - half / edge;
    box[2 * k + 1] = static_cast<float>(c[k]) + half / edge;
  }
  p.iso_limited = true;
  const Point centre = frac_to_cart({float(c[0]), float(c[1]), float(c[2])});
  if (p.bonds_loaded) {
    center_bond_list();
    // Moves the bonds from their centroid to the chosen centre: adding the centroid back and
    // taking the centre off. This has to come before bond_centroid is overwritten below.
    for (int j = 1; j <= p.n_bond_atoms; ++j)
      for (int k = 0; k < 3; ++k) p.bond_cart(k + 1, j) += p.bond_centroid[k] - centre[k];
    // With a bond list the box becomes the fractional extent of its atoms, so the range typed in
    // no longer bounds the surface.
    for (int k = 0; k < 3; ++k) {
      box[2 * k] = std::numeric_limits<float>::max();
      box[2 * k + 1] = -std::numeric_limits<float>::max();
      for (int j = 1; j <= p.n_bond_atoms; ++j)
        box[2 * k] = std::min(box[2 * k], p.bond_frac(k + 1, j)), box[2 * k + 1] = std::max(box[2 * k + 1], p.bond_frac(k + 1, j));
    }
  }
  p.bond_centroid = centre;
  isosurface_pass(box);
  // No margin here: the window closes tightly around the atoms or the surface.
  frame_window(p.bonds_loaded ? bond_xy() : vertex_xy(), false);
  identity_rotation();
  draw_isosurface();
}

void isosurface_reset() {
  Plot_View_Type& p = plot_view;
  p.iso_limited = false;
  // Also restores the centroid that isosurface_limits replaced by its centre, and frames the
  // window, which is why the framing below is left to the case without bonds.
  if (p.bonds_loaded) center_bond_list();
  isosurface_pass(std::nullopt);
  if (!p.bonds_loaded) frame_window(vertex_xy(), true);
  identity_rotation();
  draw_isosurface();
}

}  // namespace internal

}  // namespace densivue_plot
