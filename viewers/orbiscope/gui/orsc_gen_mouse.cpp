// The mouse in the plane view (pick, hover, the contour window's surface) and
// in the 3-D view (turn, move, zoom), repaints and resizes, the push buttons
// of the modeless dialogs and their field changes.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_math_3d.h"
#include "orsc_gen.h"
#include "orsc_init.h"
#include "orsc_param.h"
#include "orsc_plot.h"
#include "orsc_proc.h"
#include "orsc_resources.h"
#include "runtime_format.h"

namespace orsc_gen {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
using latx_math_3d::vec3;
using namespace orsc_resources;

namespace {

// Answers the window messages held in current_message, with each handler changing state shared
// through orsc_param. In the plane view a left click stores picked_hkl, and a right click hands it
// to plot_contour and keeps it as contour_hkl for later turns of the surface. In the 3-D view
// button down records a start position, each move applies the difference from the last position
// and redraws, and button up ends the drag. Dialog changes are read into the same state before the
// visible view is drawn again.
constexpr double pick_distance = 5.0;  // plot units (pixels)

// The indices of the first plane point within reach of the plot position; false when none.
bool pick(double gx, double gy, vec3<int>& hkl) {
  // The first match in list order wins, not the nearest. On a miss hkl is left as it was, so
  // evento_mousebutdown clears picked_hkl beforehand, while hover_hkl keeps its last reflection.
  for (int i = 1; i <= op::plane_refl.nref; ++i) {
    // Coordinates times zoom give plot units, so the reach is a square of constant size on the
    // screen: at zoom 200 a point at x = 0.5 stands at 100 and answers from 95 to 105.
    if (std::abs(gx - op::plane_xyz(i, 1) * op::zoom) > pick_distance ||
        std::abs(gy - op::plane_xyz(i, 2) * op::zoom) > pick_distance)
      continue;
    hkl = op::plane_refl.Ref(i).h;
    // The index along the view direction comes from the layer shown: mode 3 with layer 2 turns (1,
    // 1, 0) into (1, 1, 2).
    if (op::view_mode >= 1 && op::view_mode <= 3) hkl[static_cast<std::size_t>(op::view_mode - 1)] = op::layer(op::view_mode);
    return true;
  }
  return false;
}

// Turns a vector of the rotation set about an axis (1 x, 2 y, 3 z).
vec3<float> turned(const vec3<float>& v, int axis, float angle) {
  return axis == 1 ? m3::rotate_ox(v, angle) : axis == 2 ? m3::rotate_oy(v, angle) : m3::rotate_oz(v, angle);
}

void turn_points(int axis, float angle) {
  for (int k = 1; k <= op::n_points_3d; ++k) {
    // All three coordinates are read before any is written back, because a turned component
    // depends on the old values of the others. Column 4 is not changed by a turn.
    const vec3<float> v = turned({op::points_3d(k, 1), op::points_3d(k, 2), op::points_3d(k, 3)}, axis, angle);
    for (int c = 1; c <= 3; ++c) op::points_3d(k, c) = v[static_cast<std::size_t>(c - 1)];
  }
}

void turn_axes(latx::barray3<float>& axes, int axis, float angle) {
  for (int c = 1; c <= op::n_cells; ++c) {
    // A cell whose move flag is off keeps its axes. Cells count from 1 in the axes array and from
    // 0 in the flags, hence c - 1.
    if (!op::move_cells[static_cast<std::size_t>(c - 1)]) continue;
    for (int n = 1; n <= 4; ++n) {
      const vec3<float> v = turned({axes(1, n, c), axes(2, n, c), axes(3, n, c)}, axis, angle);
      for (int i = 1; i <= 3; ++i) axes(i, n, c) = v[static_cast<std::size_t>(i - 1)];
    }
  }
}

// Turns what the held keys and buttons select: 4 the points and both sets of
// axes, 5 (Ctrl) the drawn axes alone, 6 (Shift) the points and the reference axes.
void turn_set(int held, int axis, float angle) {
  // Any other value of held turns nothing. With 5 or 6 the drawn axes and the points move relative
  // to each other, which is how a cell is laid over the points by hand.
  if (held == 4 || held == 6) turn_points(axis, angle);
  if (held == 4 || held == 6) turn_axes(op::reciprocal_axes_ref, axis, angle);
  if (held == 4 || held == 5) turn_axes(op::reciprocal_axes, axis, angle);
}

void contour_drag(double gx, double gy) {
  const double dx = gx - op::last_gx;
  const double dy = gy - op::last_gy;
  // The step is 2 degrees a message, however far the pointer went. fmod keeps the sign, so the
  // angle stays between -360 and 360: 359 + 2 gives 1.
  op::contour_azim = std::fmod(op::contour_azim + (dx > 0 ? 2.0f : -2.0f), 360.0f);
  // The elevation stops at its ends instead of wrapping: 44 + 2 gives 45.
  op::contour_elev = std::clamp(op::contour_elev + (dy > 0 ? 2.0f : -2.0f), 0.0f, 45.0f);
  op::last_gx = static_cast<float>(gx);
  op::last_gy = static_cast<float>(gy);
  // The surface turned is the one shown, whatever reflection the pointer passed over on its way
  // from the plane to the contour window.
  orsc_plot::plot_contour(contour_hkl, 1);
}

void drag_3d() {
  const gui::MessageRecord& m = current_message;
  const int dx = m.value3 - op::last_px;
  const int dy = m.value4 - op::last_py;
  gui::WindowSelect(0);
  // The lower bound of 1 keeps the divisions below defined when the window reports no size.
  const int width = std::max(1, gui::WindowQuery(gui::WindowWidth));
  const int height = std::max(1, gui::WindowQuery(gui::WindowHeight));
  // A drag across the whole window is half a turn: at width 900, a move of 45 pixels gives 180 /
  // 900 * 45 = 9 degrees.
  const float ax = 180.0f / static_cast<float>(width) * static_cast<float>(dx);
  const float ay = 180.0f / static_cast<float>(height) * static_cast<float>(dy);
  if (op::rot_xy_mode) {
    // Horizontal movement turns about y and vertical movement about x. A diagonal move does both,
    // y first; turns do not commute, so swapping the two lines changes the result.
    if (dx != 0 && op::show_observed) turn_set(m.value2, 2, ax);
    if (dy != 0 && op::show_observed) turn_set(m.value2, 1, ay);
  }
  if (op::rot_z_mode && dx != 0 && op::show_observed) turn_set(m.value2, 3, ax);
  if (op::translate_mode) {
    // Dividing by zoom brings plot units back to the units of the points: 50 pixels at zoom 200
    // shift the picture by 0.25.
    op::shift_x += static_cast<float>((m.gx - op::last_gx) / op::zoom);
    op::shift_y += static_cast<float>((m.gy - op::last_gy) / op::zoom);
  }
  if (op::zoom_mode && op::show_observed) {
    // The sign of dy alone picks the factor. One step each way does not restore the size exactly,
    // since 0.9 * 1.1 = 0.99.
    const float f = dy >= 1 ? 0.9f : dy == 0 ? 1.0f : 1.1f;
    for (int k = 1; k <= op::n_points_3d; ++k)
      for (int c = 1; c <= 4; ++c) op::points_3d(k, c) *= f;
    // The drawn axes of all cells are scaled, whatever their move flags, so they keep their
    // proportion to the points. The reference axes keep their length, and scale_3d accumulates the
    // factor.
    for (float& e : op::reciprocal_axes) e *= f;
    op::scale_3d *= f;
  }
  orsc_plot::draw_plot_3d();
  // The position is stored last, so that the next message measures its movement from here and not
  // from the start of the drag.
  op::last_px = m.value3;
  op::last_py = m.value4;
  op::last_gx = static_cast<float>(m.gx);
  op::last_gy = static_cast<float>(m.gy);
}

// "(  h  k  l)" of four positions an index.
std::string indices_text(const vec3<int>& h) { return runtime_format::format_line("(3i4)", h); }

void calculate_cell() {
  bool found = false;
  orsc_proc::search_shortest_vectors(found);
  if (!found) {
    latx_gui_messages::Error_Message(" Problem! The unit cell has not been determined! ");
    return;
  }
  gui::WDialogSelect(DlgEdAngles);
  for (int i = 1; i <= op::n_ed_planes; ++i) {
    const op::ED_Plane_Type& plane = op::ed_planes(i);
    // The range is tested first, because spot_u2 then serves as an index into points_3d_show. A
    // plane whose second spot is out of range or hidden keeps the cells its row already has.
    if (plane.spot_u2 < 1 || plane.spot_u2 > op::n_points_3d || !op::points_3d_show(plane.spot_u2)) continue;
    gui::WGridPutCellString(GridEdPlanes, 5, i, "(" + indices_text(plane.hkl_u1) + ")  (" + indices_text(plane.hkl_u2) + ")");
    const vec3<int> zone = {op::ed_plane_zones(1, i), op::ed_plane_zones(2, i), op::ed_plane_zones(3, i)};
    gui::WGridPutCellString(GridEdPlanes, 6, i, "[" + indices_text(zone) + "]");
  }
}

}  // namespace

void evento_mousebutdown() {
  const gui::MessageRecord& m = current_message;
  const int button = m.value1;
  // Both buttons start a drag here; which movement it makes is decided in drag_3d by the mode
  // flags.
  if (op::mode_3d && (button == 1 || button == 3)) {
    gui::WMessageAccept(gui::MsgMouseUp, true);
    op::dragging = true;
    op::last_gx = static_cast<float>(m.gx);
    op::last_gy = static_cast<float>(m.gy);
    op::last_px = m.value3;
    op::last_py = m.value4;
    return;
  }
  if (!op::mode_2d) return;
  if (button == 1) {
    if (m.win == op::contour_handle && op::contour_handle >= 1) {
      gui::WMessageAccept(gui::MsgMouseUp, true);
      op::dragging = true;
      op::last_gx = static_cast<float>(m.gx);
      op::last_gy = static_cast<float>(m.gy);
    }
    // A click in the contour window clears the pick too, which is why contour_drag works from
    // contour_hkl.
    picked_hkl = {0, 0, 0};
    if (m.win == 0) pick(m.gx, m.gy, picked_hkl);
  } else if (button == 3) {
    // The reflection is the one picked by an earlier left click, not one under the pointer now;
    // without a pick it is (0, 0, 0).
    contour_hkl = picked_hkl;
    orsc_plot::plot_contour(picked_hkl);
  }
}

void evento_mousebutup() {
  if (op::mode_3d || (op::mode_2d && current_message.win == op::contour_handle)) {
    gui::WMessageAccept(gui::MsgMouseUp, false);
    op::dragging = false;
  }
}

void evento_mousemove() {
  const gui::MessageRecord& m = current_message;
  if (op::mode_2d) {
    if (m.win == 0 && pick(m.gx, m.gy, hover_hkl)) orsc_init::write_hkl_statusbar(hover_hkl);
    if (op::dragging && m.win == op::contour_handle) contour_drag(m.gx, m.gy);
    return;
  }
  if (op::mode_3d && op::dragging && m.win == 0) drag_3d();
}

void evento_expose() {
  if (current_message.win != 0) return;
  if (op::mode_2d) {
    orsc_plot::draw_plot();
  } else if (op::mode_3d) {
    gui::IGrSelect(gui::DrawWin, 0);
    // The last picture is copied from the bitmap, so uncovering the window needs no new 3-D
    // drawing.
    gui::WBitmapPut(op::bitmap, 0, 0);
  } else {
    orsc_plot::write_logo_orbiscope();
  }
}

void evento_resize() {
  if (current_message.win != 0) return;
  if (op::mode_2d) {
    // The zoom depends on the window size, so it is set anew before drawing; pick uses the same
    // zoom.
    orsc_plot::set_scale_limits();
    orsc_plot::draw_plot();
  } else if (op::mode_3d) {
    // The old bitmap is released before its handle is overwritten. The new one has the size from
    // the message, at least 1 by 1.
    if (op::bitmap >= 1) gui::WBitmapDestroy(op::bitmap);
    gui::WBitmapCreate(op::bitmap, std::max(1, current_message.value1), std::max(1, current_message.value2));
    orsc_plot::draw_plot_3d();
  } else {
    orsc_plot::write_logo_orbiscope();
  }
}

void evento_pushbutton() {
  const int control = current_message.value1;
  const int dialog = current_message.win;
  if (control == ButtonExit || control == 1 || control == 2) {
    gui::WDialogUnload(dialog);
    if (dialog == DlgEdAngles) op::ed_dialog_open = false;
    if (dialog == DlgRecipCells) {
      op::cells_dialog_open = false;
      gui::WindowSelect(0);
      gui::WMenuSetState(CmdRecipCell, gui::MenuChecked, 0);
      op::show_recip_cell = false;
      // With the dialog gone, the flags go back to true so that turn_axes moves every cell again.
      for (int c = 1; c <= op::n_cells; ++c) op::move_cells[static_cast<std::size_t>(c - 1)] = true;
    }
  } else if (control == ButtonCalculateCell) {
    calculate_cell();
  }
}

void evento_fieldchanged() {
  const gui::MessageRecord& m = current_message;
  // Messages whose two values differ are dropped, so below this line value1 alone names the field.
  if (m.value1 != m.value2) return;
  const int field = m.value1;
  const int dialog = m.win;
  if (dialog == DlgRecipCells && (field == GridPlotCells || field == GridMoveCells)) {
    gui::WDialogSelect(DlgRecipCells);
    auto& flags = field == GridPlotCells ? op::plot_cells : op::move_cells;
    for (int i = 1; i <= op::n_cells; ++i) {
      int state = 0;
      gui::WGridGetCellCheckBox(field, i, 1, state);
      flags[static_cast<std::size_t>(i - 1)] = state == 1;
    }
  } else if (dialog == DlgRecipCells && field == GridCellRanges) {
    gui::WDialogSelect(DlgRecipCells);
    orsc_plot::read_dialog_recip_cells();
  } else if (dialog == DlgEdAngles && field == GridEdPlanes) {
    gui::WDialogSelect(DlgEdAngles);
    orsc_plot::read_dialog_ed_angles();
  } else if (dialog == DlgEdAngles && (field == BoxCheckAll || field == BoxUncheckAllExcept)) {
    gui::WDialogSelect(DlgEdAngles);
    int state = 0;
    gui::WDialogGetCheckBox(field, state);
    if (state == 1) {
      // The two boxes exclude each other: ticking one clears the other.
      gui::WDialogPutCheckBox(field == BoxCheckAll ? BoxUncheckAllExcept : BoxCheckAll, 0);
      // Zero matches no row. With five planes and a plane number of 3, the loop writes 0, 0, 1, 0,
      // 0; for BoxCheckAll it writes 1 throughout.
      int keep = 0;
      if (field == BoxUncheckAllExcept) gui::WDialogGetInteger(SpinPlaneNumber, keep);
      for (int i = 1; i <= op::n_ed_planes; ++i)
        gui::WGridPutCellCheckBox(GridEdPlanes, 3, i, field == BoxCheckAll || i == keep ? 1 : 0);
      if (field == BoxUncheckAllExcept && keep >= 1 && keep <= op::max_ed_planes)
        gui::WGridPutCellCheckBox(GridEdPlanes, 3, keep, 1);
    }
    orsc_plot::read_dialog_ed_angles();
  } else if (dialog == DlgDynamicCell && field == FieldDynSpaceGroup) {
    // The dialog is set up for the new space group before its values are read back.
    orsc_plot::dynamiccell_configdialog();
    orsc_plot::dynamiccell_getdialogvalues();
  } else if (dialog == DlgDynamicCell && parameter_of_slider(field) >= 0) {
    orsc_plot::dynamiccell_slider(field);
    orsc_plot::dynamiccell_getdialogvalues();
  } else if (dialog == DlgDynamicCell && parameter_of_fine_box(field) >= 0) {
    orsc_plot::dynamiccell_fine(field);
  }
  // The view shown follows the change: the 3-D view is drawn again, a plane
  // view is rebuilt for a cell the dynamic-cell dialog changed.
  if (op::mode_3d) orsc_plot::draw_plot_3d();
  if (op::mode_2d && dialog == DlgDynamicCell) redo_plot_2d();
}

}  // namespace orsc_gen
