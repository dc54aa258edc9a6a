// The commands of the plot window that ask in dialogs: the plane through
// three points, the contour levels with their colours and line styles, the
// map box, and the reset; and the mouse.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "densivue_main_window.h"
#include "densivue_maps.h"
#include "densivue_plot.h"
#include "densivue_plot_internal.h"
#include "densivue_resources.h"
#include "densivue_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace densivue_plot {

namespace {

using namespace densivue_state;
using namespace densivue_resources;
using runtime_format::format_line;
namespace lsu = latx_string_utilities;

// Degrees in a radian, applied below to the angles from atan2 and acos.
constexpr double to_degrees = 57.29577951308232;

void mouse_messages(bool on) {
  gui::WMessageAccept(gui::MsgMouseMove, on);
  gui::WMessageAccept(gui::MsgMouseUp, on);
}

// Waits for the next push button (or, when asked, field change or mouse press) of a dialog.
int next_message(int dialog, bool field_changes, bool mouse_presses) {
  while (true) {
    event_type = gui::WMessageWait(event);
    // The dialogs that wait here are modeless, so events of other windows still arrive; they are
    // dropped. The accepted event stays in the shared event record, where the callers read its
    // value1 and value2.
    if (event.win != dialog) continue;
    if (event_type == gui::MsgPushButton || (field_changes && event_type == gui::MsgFieldChanged) ||
        (mouse_presses && event_type == gui::MsgMouseDown))
      return event_type;
  }
}

float display_extreme(bool largest) {
  // Without a map the results are the neutral starts of a search: the lowest float for the largest
  // value, the highest float for the smallest.
  if (!density_map.rho_ext.allocated() || density_map.rho_ext.empty())
    return largest ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
  return largest ? *std::max_element(density_map.rho_ext.begin(), density_map.rho_ext.end())
                 : *std::min_element(density_map.rho_ext.begin(), density_map.rho_ext.end());
}

// A sigma that is zero or negative counts as 1, so dividing by it is defined and levels in sigma
// equal levels in density.
float map_sigma() { return density_map.rho_sigma > 0.0f ? density_map.rho_sigma : 1.0f; }

// Paints a swatch of the colours dialog with a colour (palette entry 217).
void paint_swatch(int field, const std::array<int, 3>& rgb) {
  // The drawing target stays on the dialog field afterwards; colours_dialog selects the main
  // window again once its loop has ended.
  gui::IGrSelect(gui::DrawField, field);
  gui::IGrArea(0, 0, 1, 1);
  gui::IGrUnits(0, 0, 1, 1);
  gui::IGrPaletteRGB(217, rgb[0], rgb[1], rgb[2]);
  gui::IGrColourN(217);
  gui::IGrFillPattern(gui::FillSolid);
  gui::IGrRectangle(0, 0, 1, 1);
}

void colours_dialog() {
  Plot_View_Type& p = plot_view;
  static std::array<std::array<int, 3>, 20> table{};
  const int previous = p.colour_set;
  gui::WDialogLoad(Dlg_Level_Colours);
  gui::WDialogShow(gui::DialogModeless, gui::PlaceCentred, gui::PlaceCentred);
  gui::WDialogPutRadioButton(p.colour_set == 2 ? 1221 : p.colour_set == 3 ? 1242 : 1198);
  // The edits go into this copy and reach user_colour only after OK with the user set chosen. The
  // copy is refreshed at each opening, so cancelled edits do not come back.
  table = p.user_colour;
  if (p.user_colours_defined)
    for (int i = 0; i < 20; ++i) paint_swatch(1222 + i, table[i]);
  bool edited = false;
  while (true) {
    const int type = next_message(Dlg_Level_Colours, false, true);
    gui::WDialogSelect(Dlg_Level_Colours);
    int position = 0, chosen = 0;
    gui::WDialogGetRadioButton(1198, position, &chosen);
    if (type == gui::MsgMouseDown) {
      // The swatch fields 1222 to 1241 stand for levels 0 to 19. A press elsewhere, or while the
      // user set (button 1242) is not chosen, is ignored.
      const int i = event.value2 - 1222;
      if (chosen != 1242 || i < 0 || i >= 20) continue;
      // The colour is packed with red in the lowest byte: {10, 20, 30} becomes 10 + 5120 + 1966080
      // = 1971210, and the masks and shifts below take it apart again.
      int colour = table[i][0] + 256 * table[i][1] + 65536 * table[i][2];
      gui::WChooseColour(colour);
      if (gui::WCommonDialogResult() == 1) {
        table[i] = {colour & 255, (colour >> 8) & 255, (colour >> 16) & 255};
        paint_swatch(1222 + i, table[i]);
        edited = true;
      }
    } else if (event.value1 == Button_OK) {
      p.colour_set = chosen == 1221 ? 2 : chosen == 1242 ? 3 : 1;
      if (p.colour_set == 3) {
        // The twenty level colours occupy palette entries 197 to 216. The swatches use 217, just
        // past them, so painting one does not alter a level colour.
        for (int i = 0; i < 20; ++i) gui::IGrPaletteRGB(197 + i, table[i][0], table[i][1], table[i][2]);
      } else {
        densivue_main_window::load_level_colour_set(p.colour_set);
      }
      break;
    } else if (event.value1 == Button_Cancel) {
      edited = false;
      break;
    }
  }
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrSelect(gui::DrawWin, 0);
  gui::WDialogUnload(Dlg_Level_Colours);
  // The table is kept only when the user set is in force and was either newly chosen or edited.
  // After Cancel colour_set still equals previous and edited is false, so nothing is stored.
  if (p.colour_set == 3 && (p.colour_set != previous || edited)) {
    p.user_colour = table;
    p.user_colours_defined = true;
    flags.settings_changed = true;
  }
}

void styles_dialog() {
  Plot_View_Type& p = plot_view;
  std::array<Level_Style, 20> collected{};
  // Zero marks a level for which nothing was entered; the merge after the dialog skips such
  // entries and leaves their styles alone.
  for (auto& c : collected) c = {0, 0, 0};
  gui::WDialogLoad(Dlg_Level_Styles);
  gui::WDialogSetRange(1246, 1, 20);
  gui::WDialogSetRange(1245, 1, 5);
  gui::WDialogShow(gui::DialogModeless, gui::PlaceCentred, gui::PlaceCentred);
  while (true) {
    next_message(Dlg_Level_Styles, false, false);
    const int button = event.value1;
    if (button == Button_Cancel) break;
    // OK stores the style of one level and keeps the dialog open, so several levels can be set in
    // turn; 1254 stores and closes.
    if (button != Button_OK && button != 1254) continue;
    gui::WDialogSelect(Dlg_Level_Styles);
    int level = 1, width = 1, position = 0, chosen = 0;
    gui::WDialogGetInteger(1246, level);
    gui::WDialogGetInteger(1245, width);
    gui::WDialogGetRadioButton(1247, position, &chosen);
    // The radio buttons of the line types start at 1247, so subtracting 1246 numbers them from 1:
    // button 1249 gives type 3.
    if (level >= 1 && level <= 20) collected[level - 1] = {0, chosen - 1246, width};
    if (button == 1254) break;
  }
  gui::WDialogUnload(Dlg_Level_Styles);
  for (int i = 0; i < 20; ++i) {
    Level_Style& s = p.level_style[i];
    // Only a value that differs from the current one is written, so confirming an unchanged style
    // does not mark the settings as changed.
    if (collected[i].width > 0 && collected[i].width != s.width) s.width = collected[i].width, flags.settings_changed = true;
    if (collected[i].line_type > 0 && collected[i].line_type != s.line_type)
      s.line_type = collected[i].line_type, flags.settings_changed = true;
  }
}

void show_bounds(bool sigma) {
  const Plot_View_Type& p = plot_view;
  gui::WDialogSelect(Dlg_Levels);
  // While the dialog is open the sigma bounds are held divided by sigma, so both pairs can be
  // shown as they stand. The last field is the spacing: bounds 0 and 10 with 20 levels give 0.5.
  const float low = sigma ? p.sigma_level_min : p.level_min, high = sigma ? p.sigma_level_max : p.level_max;
  gui::WDialogPutInteger(1088, p.n_levels);
  gui::WDialogPutReal(1089, low);
  gui::WDialogPutReal(1090, high);
  gui::WDialogPutReal(1183, std::abs(high - low) / std::max(p.n_levels, 1));
}

void section_levels() {
  Plot_View_Type& p = plot_view;
  gui::WDialogLoad(Dlg_Levels);
  gui::WDialogSetRange(1088, 1, 20);
  const bool user = p.levels_user, in_sigma = p.levels_in_sigma;
  const int levels = p.n_levels;
  // Until the user has set levels, both pairs of bounds follow the extremes of the displayed map.
  if (!p.levels_user) {
    p.level_min = p.sigma_level_min = display_extreme(false);
    p.level_max = p.sigma_level_max = display_extreme(true);
  }
  // Taken before the division by sigma, so bounds[2] and bounds[3] are in density units, the form
  // in which the sigma bounds are kept outside this dialog. Moving this below the division would
  // make Cancel put back scaled values.
  const std::array<float, 4> bounds{p.level_min, p.level_max, p.sigma_level_min, p.sigma_level_max};
  p.sigma_level_min /= map_sigma();
  p.sigma_level_max /= map_sigma();
  gui::WDialogPutRadioButton(p.levels_in_sigma ? 1180 : 1179);
  show_bounds(p.levels_in_sigma);
  // Line styles can be edited only in view kind 1; the colours stay available in the other kinds.
  gui::WDialogFieldState(1244, p.view_kind == 1 ? gui::FieldEnabled : gui::FieldDisabled);
  gui::WDialogShow(gui::DialogModeless, gui::PlaceCentred, gui::PlaceCentred);
  // Field changes are accepted only while this dialog is open, to notice a switch between the two
  // units; they are turned off again before it is unloaded.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  while (true) {
    const int type = next_message(Dlg_Levels, true, false);
    // The colours and styles dialogs select themselves, so this dialog has to be selected again
    // before its fields are used.
    gui::WDialogSelect(Dlg_Levels);
    if (type == gui::MsgFieldChanged) {
      // The fields are refilled from plot_view when the unit changes, which replaces numbers typed
      // but not yet confirmed.
      if (event.value2 == 1179 || event.value2 == 1180) show_bounds(event.value2 == 1180);
      continue;
    }
    const int button = event.value1;
    if (button == Button_OK) {
      int n = p.n_levels, position = 0, chosen = 0;
      double low = 0, high = 0;
      gui::WDialogGetInteger(1088, n);
      gui::WDialogGetRadioButton(1179, position, &chosen);
      gui::WDialogGetReal(1089, low);
      gui::WDialogGetReal(1090, high);
      // At most 20 levels, the size of the colour and style tables.
      p.n_levels = std::clamp(n, 1, 20);
      if (chosen == 1179) {
        p.level_min = float(low), p.level_max = float(high), p.levels_in_sigma = false;
        // The sigma bounds were divided for display, so choosing density units must put their
        // undivided values back.
        p.sigma_level_min = bounds[2], p.sigma_level_max = bounds[3];
      } else {
        // The entries are in units of sigma and are stored as density: with a sigma of 0.5 an
        // entry of 3 is kept as 1.5, and the next opening divides it back to 3.
        p.sigma_level_min = float(low) * map_sigma(), p.sigma_level_max = float(high) * map_sigma();
        p.levels_in_sigma = true;
      }
      p.levels_user = true;
      break;
    }
    if (button == Button_Cancel) {
      // Cancel restores the bounds, count and unit from before the dialog. Colours and styles
      // confirmed in the nested dialogs stay, and the redraw after the loop shows them.
      p.levels_user = user, p.n_levels = levels, p.levels_in_sigma = in_sigma;
      p.level_min = bounds[0], p.level_max = bounds[1], p.sigma_level_min = bounds[2], p.sigma_level_max = bounds[3];
      break;
    }
    if (button == 1243) colours_dialog();
    if (button == 1244) styles_dialog();
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogUnload(Dlg_Levels);
  draw_map_section();
}

void section_limits() {
  Plot_View_Type& p = plot_view;
  auto& m = density_map.map_limits;
  // Layer numbers count from the lower limit of the box, so they start again at 1. This happens
  // before the dialog opens and therefore holds after Cancel too.
  p.layer = {1, 1, 1};
  p.add_layers = false;
  p.n_add_ranges = 1;
  // map_limits holds a lower and an upper limit for x, y and z in turn, while the lower fields are
  // 1071 to 1073 and the upper ones 1074 to 1076; hence the alternating order.
  const int fields[] = {1071, 1074, 1072, 1075, 1073, 1076};
  gui::WDialogLoad(Dlg_Map_Limits);
  for (int f = 0; f < 6; ++f) gui::WDialogPutReal(fields[f], m[f], "(f8.3)");
  while (true) {
    gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
    if (gui::WDialogExitButton() != Button_OK) {
      gui::WDialogUnload(Dlg_Map_Limits);
      return draw_map_section();
    }
    gui::WDialogSelect(Dlg_Map_Limits);
    // Called for its effect: an error left from earlier is dropped, so the test after the loop
    // concerns only these six reads. If one fails, the fields are refilled and the dialog is shown
    // again.
    gui::WKitLastError();
    for (int f = 0; f < 6; ++f) {
      double value = m[f];
      gui::WDialogGetReal(fields[f], value);
      m[f] = static_cast<float>(value);
    }
    if (gui::WKitLastError() == gui::ErrNone) break;
    for (int f = 0; f < 6; ++f) gui::WDialogPutReal(fields[f], m[f], "(f8.3)");
  }
  for (int c = 0; c < 3; ++c) {
    // The grid divides the box whatever its size: limits 0 and 0.5 with a grid of 50 give a step
    // of 0.01. A collapsed range gets a step of 1 instead of one near zero. Limits and steps must
    // both be set before the map is built.
    const float step = std::abs(m[2 * c + 1] - m[2 * c]) / std::max(job.grid[c], 1);
    density_map.map_step[c] = step <= 0.0001f ? 1.0f : step;
  }
  densivue_maps::build_display_map();
  gui::WDialogUnload(Dlg_Map_Limits);
  draw_map_section();
}

void read_out(float x, float y, float z, float density) {
  const std::string text = format_line("(a,f7.3,3x,a,f7.3,3x,a,f7.3,3x,a,f9.3)", "X:", x, "Y:", y, "Z:", z,
                                       "Density:", density);
  gui::WindowSelect(0);
  gui::WindowStatusText(1, text);
}

}  // namespace

void define_plane() {
  Plot_View_Type& p = plot_view;
  gui::WDialogLoad(Dlg_Plane);
  for (int i = 0; i < 3; ++i) gui::WDialogPutString(1095 + i, lsu::trim(p.plane_points_text[i]));
  std::array<Point, 3> P{};
  double radius = 5.0;
  while (true) {
    gui::WDialogShow(gui::DialogModal, gui::PlaceCentred, gui::PlaceCentred);
    if (gui::WDialogExitButton() != Button_OK) return gui::WDialogUnload(Dlg_Plane);
    gui::WDialogSelect(Dlg_Plane);
    gui::WKitLastError();
    for (int i = 0; i < 3; ++i) {
      std::string text;
      gui::WDialogGetString(1095 + i, text);
      std::array<float, 15> r{};
      std::array<int, 15> v{};
      int n = 0;
      // Only the first 80 characters are read, and a point is taken only when they hold exactly
      // three numbers. Otherwise it keeps its value from the previous round, or zeros in the
      // first.
      lsu::getnum(text.substr(0, std::min<std::size_t>(80, text.size())), r, v, n);
      if (n == 3) P[i] = {r[0], r[1], r[2]};
    }
    gui::WDialogGetReal(1059, radius);
    if (gui::WKitLastError() == gui::ErrNone) break;
  }
  gui::WDialogUnload(Dlg_Plane);
  std::array<Point, 3> Q{};
  // The points are entered as fractions of the cell; lengths and angles need Cartesian
  // coordinates.
  for (int i = 0; i < 3; ++i) Q[i] = frac_to_cart(P[i]);
  const Point d1{Q[1][0] - Q[0][0], Q[1][1] - Q[0][1], Q[1][2] - Q[0][2]};
  const Point d2{Q[2][0] - Q[0][0], Q[2][1] - Q[0][1], Q[2][2] - Q[0][2]};
  // The cross product of the two edges from the first point. Edges (10, 0, 0) and (0, 10, 0) give
  // (0, 0, 100), a normal along z, which the next test turns away.
  const Point n{d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d2[2] * d1[0], d2[1] * d1[0] - d1[1] * d2[0]};
  p.plane_normal = n;
  if (std::abs(n[0]) <= 1e-4f && std::abs(n[1]) <= 1e-4f && std::abs(n[2]) >= 1e-4f)
    return latx_gui_messages::Info_Message("For these points you don't need define a plane");
  // A length near zero means that points coincide or lie on one line. The test comes before the
  // division by length.
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length <= 1e-4f) return latx_gui_messages::Info_Message("The points aren't defining a plane");
  // Adding 360 before fmod brings the azimuth into 0 to 360: a normal (0, -1, 0) gives -90 and
  // then 270. Theta is the angle from the z axis, 45 for (1, 0, 1).
  p.plane_phi = std::fmod(static_cast<float>(std::atan2(n[1], n[0]) * to_degrees) + 360.0f, 360.0f);
  p.plane_theta = std::fmod(static_cast<float>(std::acos(n[2] / length) * to_degrees) + 360.0f, 360.0f);
  std::array<Point, 3> R{};
  // rotate_into_plane is given only the point, so the normal and both angles must already be
  // stored.
  for (int i = 0; i < 3; ++i) R[i] = rotate_into_plane(Q[i]);
  const auto centre = [&](int c) {
    // The middle of the extent, not the mean of the points: 0, 2 and 10 give 5. The view is a
    // square around it, reaching the radius to each side.
    const float low = std::min({R[0][c], R[1][c], R[2][c]}), high = std::max({R[0][c], R[1][c], R[2][c]});
    return (low + high) / 2.0f;
  };
  const float cx = centre(0), cy = centre(1), r = static_cast<float>(radius);
  p.plane_x_min = cx - r, p.plane_x_max = cx + r, p.plane_y_min = cy - r, p.plane_y_max = cy + r;
  // Once rotated, the three points lie at the same depth, so the third can stand for all.
  p.plane_offset = R[2][2];
  p.plane_mode = true;
  for (int i = 0; i < 3; ++i)
    p.plane_points_text[i] = format_line("(f12.4)", P[i][0]) + "   " + format_line("(f12.4)", P[i][1]) + "   " +
                             format_line("(f12.4)", P[i][2]);
  draw_map_section();
}

void define_levels() {
  if (plot_view.view_kind == 4) return internal::isosurface_level();
  section_levels();
}

void set_map_limits() {
  if (plot_view.view_kind == 4) return internal::isosurface_limits();
  section_limits();
}

void reset_plot_view() {
  Plot_View_Type& p = plot_view;
  p.add_layers = p.atoms_on = p.legends_on = p.plane_mode = p.levels_user = false;
  p.n_add_ranges = 1;
  p.layer = {1, 1, 1};
  p.sum_all = true, p.sum_negative = p.sum_positive = false;
  // The isosurface view has a reset of its own; the menu states, surface angles and map box below
  // concern the other kinds.
  if (p.view_kind == 4) return internal::isosurface_reset();
  gui::WindowSelect(0);
  for (const int id : {Plot_Next_Axis, Plot_Layer_Up, Plot_Layer_Down, Plot_Add_Layers, Plot_Animation, Plot_Pointer,
                       Plot_Atoms, Plot_Ascii})
    gui::WMenuSetState(id, gui::MenuEnabled, 1);
  gui::WMenuSetState(Plot_Atoms, gui::MenuChecked, 0);
  gui::WMenuSetState(Plot_Legends, gui::MenuChecked, 0);
  // The 3-D surface is turned by dragging and keeps its mouse messages.
  if (p.view_kind != 3) mouse_messages(false);
  p.surface_rotation = -90.0f;
  p.surface_tilt = 22.5f;
  densivue_main_window::reset_graphics_area();
  auto& m = density_map.map_limits;
  const std::array<float, 6> whole{0, 1, 0, 1, 0, 1};
  bool changed = false;
  // The display map is rebuilt only when the box differs from the whole cell by more than 0.0001
  // in some limit.
  for (int f = 0; f < 6; ++f) changed = changed || std::abs(m[f] - whole[f]) > 1e-4f;
  if (changed) {
    m = whole;
    for (int c = 0; c < 3; ++c) {
      const float step = 1.0f / std::max(job.grid[c], 1);
      density_map.map_step[c] = step <= 0.0001f ? 1.0f : step;
    }
    densivue_maps::build_display_map();
  }
  draw_map_section();
}

void plot_mouse_move() {
  Plot_View_Type& p = plot_view;
  const float x = static_cast<float>(event.gx), y = static_cast<float>(event.gy);
  if (p.view_kind == 1 || p.view_kind == 2) {
    if (p.plane_mode) {
      if (x < p.plane_x_min || x > p.plane_x_max || y < p.plane_y_min || y > p.plane_y_max)
        return densivue_maps::show_view_label();
      const float density = section_value_at(x, y);
      // The pointer position lies in the plane's own axes. Adding the offset as depth and rotating
      // back gives the point in space, shown as fractions.
      const Point f = cart_to_frac(rotate_out_of_plane({x, y, p.plane_offset}));
      return read_out(f[0], f[1], f[2], density);
    }
    const internal::Section_Axes a = internal::axes_of(p.view_axis);
    const int layer = p.layer[a.d];
    float h = x, w = y;
    // On an oblique section the plot axes are Cartesian. The layer's fractional depth is turned
    // into a Cartesian one, joined with the pointer position and converted back, so that the
    // limits test and the read-out use fractions.
    if (density_map.oblique[p.view_axis - 1]) {
      const float t = (layer - 1) * p.section_d_step + p.section_d_min;
      Point depth{};
      depth[a.d] = t;
      Point cart{};
      cart[a.h] = x, cart[a.v] = y, cart[a.d] = frac_to_cart(depth)[a.d];
      const Point f = cart_to_frac(cart);
      h = f[a.h], w = f[a.v];
    }
    if (h < p.section_h_min || h > p.section_h_max || w < p.section_v_min || w > p.section_v_max)
      return densivue_maps::show_view_label();
    const float density = section_value_at(x, y);
    // Layer 1 lies on the lower limit: with a step of 0.02 from 0, layer 6 is at 0.1.
    const float along = (layer - 1) * density_map.map_step[a.d] + density_map.map_limits[2 * a.d];
    Point shown{};
    shown[a.h] = h, shown[a.v] = w, shown[a.d] = along;
    return read_out(shown[0], shown[1], shown[2], density);
  }
  const float dx = x - p.mouse_x, dy = y - p.mouse_y;
  // The position is stored even when no button is held, so a drag is measured from the latest
  // position.
  p.mouse_x = x, p.mouse_y = y;
  if (p.view_kind == 3) {
    if (p.mouse_button != 1) return;
    // Only the direction of the movement counts, not its length: one degree of rotation and 0.75
    // of tilt per message, with the tilt held between 0 and 45.
    p.surface_rotation = std::fmod(p.surface_rotation + (dx > 0 ? 1.0f : -1.0f), 360.0f);
    p.surface_tilt = dy > 0 ? std::min(p.surface_tilt + 0.75f, 45.0f) : std::max(p.surface_tilt - 0.75f, 0.0f);
    return draw_map_section();
  }
  if (p.mouse_button != 1 && p.mouse_button != 3) return;
  // A drag over the full width or height of the plot turns the view by 45 degrees, half of it by
  // 22.5.
  const float ay = 45.0f * dx / (p.plot_x_max - p.plot_x_min), ax = 45.0f * dy / (p.plot_y_max - p.plot_y_min);
  // Applies one turn to the atoms, the surface vertices and the rows of view_rotation, which must
  // turn together to stay aligned. The coordinate arrays count from 1.
  const auto each = [&](auto&& turn) {
    if (p.bonds_loaded)
      for (int j = 1; j <= p.n_bond_atoms; ++j) {
        const Point q = turn(Point{p.bond_cart(1, j), p.bond_cart(2, j), p.bond_cart(3, j)});
        for (int k = 0; k < 3; ++k) p.bond_cart(k + 1, j) = q[k];
      }
    for (int v = 1; v <= p.iso_vertex_count; ++v) {
      const Point q = turn(Point{p.iso_vertices(1, v), p.iso_vertices(2, v), p.iso_vertices(3, v)});
      for (int k = 0; k < 3; ++k) p.iso_vertices(k + 1, v) = q[k];
    }
    for (auto& row : p.view_rotation) row = turn(row);
  };
  if (p.mouse_button == 1) {
    if (dx != 0) each([&](const Point& q) { return rotate_about_y(q, ay); });
    if (dy != 0) each([&](const Point& q) { return rotate_about_x(q, -ax); });
  } else {
    if (dx != 0) each([&](const Point& q) { return rotate_about_z(q, -ay); });
    if (dy != 0) {
      // Zooming changes the size by 5 percent per message, whatever the distance. view_rotation is
      // left out, so it remains a pure rotation.
      const float factor = dy > 0 ? 1.05f : 0.95f;
      if (p.bonds_loaded)
        for (int j = 1; j <= p.n_bond_atoms; ++j)
          for (int k = 1; k <= 3; ++k) p.bond_cart(k, j) *= factor;
      for (int v = 1; v <= p.iso_vertex_count; ++v)
        for (int k = 1; k <= 3; ++k) p.iso_vertices(k, v) *= factor;
    }
  }
  draw_isosurface();
}

}  // namespace densivue_plot
