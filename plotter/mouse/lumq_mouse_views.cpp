// The mouse in the contour map (readout and rubber-band zoom over X and a range
// of profiles) and in the 3-D pictures (dragging turns them).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_mouse_internal.h"
#include "lumq_mousebehavior.h"
#include "lumq_profiles.h"
#include "runtime_format.h"

namespace lumq_mousebehavior {

namespace lsu = latx_string_utilities;
namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
namespace lgm = lumq_graph_modes;
namespace lgr = lumq_graphics;
using detail::Point;

namespace {

// 1 from the left press until release_in_map, otherwise 0. Moves stretch the rectangle, and a
// release is acted on, just while it is 1.
int contour_active = 0;
// The fixed corner and the corner last drawn; the second one is needed to erase the rectangle.
Point contour_start, contour_previous;

bool turning = false;
Point turn_last;

// The data coordinates of a point of the contour map, whose plot units span the grid.
void to_map(const Point& p, float& x, float& y) {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // The ranges are taken from the grid itself and not from the last view limits, so the result
  // depends on the grid now held.
  gui::IPgMinMax(lgr::Grid_X, x1, x2);
  gui::IPgMinMax(lgr::Grid_Y, y1, y2);
  lgr::Window_Units();
  gui::IPgArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  gui::IPgUnits(x1, y1, x2, y2);
  double dx = 0.0, dy = 0.0;
  gui::IPgUnitsFromGrUnits(p.gx, p.gy, dx, dy);
  x = static_cast<float>(dx);
  y = static_cast<float>(dy);
}

// Uses the current mode, colour and line width, so these must be the same when a rectangle is
// drawn a second time to erase it.
void rectangle(const Point& a, const Point& b) {
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrRectangle(a.gx, a.gy, b.gx, b.gy);
}

// Draws the map again for the view X range and the contour range, rebuilding the grid first
// when asked; a grid that cannot be built is reported and the last map's ranges are kept.
void redraw_map(bool rebuild, bool whole_message) {
  if (rebuild) {
    bool failed = true;
    std::string message;
    lgr::Build_Contour_Grid(lgl::Graph_XMin, lgl::Graph_XMax, lgl::Contour_First, lgl::Contour_Last, failed, message);
    if (failed) {
      // The message is either fitted to a width of 100 or trimmed, as the caller chose.
      latx_gui_messages::Error_Message("ERROR: " + (whole_message ? lsu::fit_width(message, 100) : lsu::trim(message)));
      // The requested ranges were already stored by the caller. They are put back so that the plot
      // call below matches the map still in place.
      lgl::Graph_XMin = lgr::Last_XMin;
      lgl::Graph_XMax = lgr::Last_XMax;
      lgl::Contour_First = lgr::Last_First;
      lgl::Contour_Last = lgr::Last_Last;
    }
  }
  lgr::Plot_Graph2d_Contour(lgl::Graph_XMin, lgl::Graph_XMax, lgl::Contour_First, lgl::Contour_Last);
}

// The profiles between two Y values of the map: profile numbers, or temperatures looked up.
void profile_range(float y1, float y2, int& first, int& last) {
  // Ordered first, so that dragging upwards or downwards selects the same profiles.
  const float low = std::min(y1, y2), high = std::max(y1, y2);
  if (lgr::Grid_Y_Quantity.find("Patt") != std::string::npos) {
    // Adding one half before the cut rounds to the nearest profile: Y from 2.6 to 5.4 gives
    // profiles 3 to 5. The caller limits the numbers to those that exist.
    first = static_cast<int>(low + 0.5f);
    last = static_cast<int>(high + 0.5f);
    return;
  }
  // The temperatures are gathered in slot order, so a position k - 1 in the table belongs to
  // profile k.
  std::vector<float> t(static_cast<std::size_t>(lpr::nprof));
  for (int k = 1; k <= lpr::nprof; ++k) t[static_cast<std::size_t>(k - 1)] = lpr::profiles(k).t_sample;
  first = latx_math_general::locate_r(t, lpr::nprof, low);
  if (first <= 1) first = 1;
  last = latx_math_general::locate_r(t, lpr::nprof, high);
  if (last <= 0) last = lpr::nprof;
}

void release_in_map() {
  contour_active = 0;
  gui::WMessageAccept(gui::MsgMouseUp, false);
  detail::xor_mode();
  // Erases the rectangle in exclusive-or mode while the line width of the drag is still in force;
  // the width goes back to 1 further down.
  rectangle(contour_start, contour_previous);
  detail::normal_mode();
  rectangle(contour_start, detail::pointer());
  contour_previous = detail::pointer();
  gui::IGrLineWidth(1);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Both corners are converted before any redrawing, because to_map depends on the present grid.
  to_map(contour_start, x1, y1);
  to_map(contour_previous, x2, y2);
  lgl::Graph_XMin = std::min(x1, x2);
  lgl::Graph_XMax = std::max(x1, x2);
  int first = 1, last = 1;
  profile_range(y1, y2, first, last);
  // A drag wider than 0.02 in X is a zoom. From 30.00 to 30.01 counts as a click, which puts the
  // last ranges back and redraws the map without the rectangle.
  if (std::abs(x1 - x2) > 0.02f) {
    // Keeps the profile range within 1 and nprof when the drag ran past the edge of the map.
    lgl::Contour_First = first <= 1 ? 1 : first;
    lgl::Contour_Last = last > lpr::nprof ? lpr::nprof : last;
    // The view can shrink but not grow: with a last minimum of 20, a drag that began at 18 still
    // starts at 20.
    lgl::Graph_XMin = std::max(lgl::Graph_XMin, lgr::Last_XMin);
    lgl::Graph_XMax = std::min(lgl::Graph_XMax, lgr::Last_XMax);
    redraw_map(true, true);
  } else {
    lgl::Graph_XMin = lgr::Last_XMin;
    lgl::Graph_XMax = lgr::Last_XMax;
    lgl::Contour_First = lgr::Last_First;
    lgl::Contour_Last = lgr::Last_Last;
    // The grid still fits the restored ranges, so it is not built again.
    redraw_map(false, false);
  }
}

}  // namespace

void MouseMovement_graph2dcontour() {
  if (detail::is(gui::MsgMouseDown, 1)) {
    gui::WMessageAccept(gui::MsgMouseUp, true);
    contour_active = 1;
    // Both corners start at the pointer, so the first move erases exactly the rectangle drawn
    // here.
    contour_start = contour_previous = detail::pointer();
    detail::xor_mode();
    gui::IGrLineWidth(2);
    gui::IGrColour("Yellow");
    rectangle(contour_start, contour_previous);
  } else if (detail::is(gui::MsgMouseDown, 3)) {
    if (!lgm::Mode_Is("graph2dcontour"))
      lumq_initialize::Program_Fault("Fault : /lumq_graphics/MouseMovement_graph2dcontour/013");
    // Must run before the grid is built, which takes its X range from the data limits.
    lgl::Compute_Graph_Limits();
    bool failed = true;
    std::string message;
    lgr::Build_Contour_Grid(lgl::Data_XMin, lgl::Data_XMax, 1, lpr::nprof, failed, message);
    if (failed) {
      latx_gui_messages::Error_Message("ERROR: " + lsu::trim(message));
    } else {
      // The full ranges are adopted after the grid has been built, so a failure leaves the stored
      // ones as they were.
      lgl::Graph_XMin = lgl::Data_XMin;
      lgl::Graph_XMax = lgl::Data_XMax;
      lgl::Contour_First = 1;
      lgl::Contour_Last = lpr::nprof;
    }
    lgr::Plot_Graph2d_Contour(lgl::Graph_XMin, lgl::Graph_XMax, 1, lpr::nprof);
  } else if (detail::is(gui::MsgMouseMove)) {
    float x = 0.0f, y = 0.0f;
    to_map(detail::pointer(), x, y);
    const bool inside = lgr::Last_XMin <= x && x <= lgr::Last_XMax && 1.0f <= y && y <= static_cast<float>(lpr::nprof);
    detail::status(3, inside ? " X= " + detail::number_text("(F12.4)", x) : std::string(" "));
    // Rounded to the nearest whole number: a y of 3.6 is shown as 4.
    detail::status(4, inside ? " Pattern: " + lsu::trim(runtime_format::format_line("(I3)", static_cast<int>(y + 0.5f)))
                             : std::string(" "));
    // The position is shown on plain moves too; what follows belongs to a drag.
    if (contour_active != 1) return;
    // Mode, width and colour are set again before the old rectangle is erased, so that it is drawn
    // exactly as before and vanishes.
    detail::xor_mode();
    gui::IGrLineWidth(2);
    gui::IGrColour("Yellow");
    rectangle(contour_start, contour_previous);
    rectangle(contour_start, detail::pointer());
    contour_previous = detail::pointer();
  } else if (detail::is(gui::MsgMouseUp, 1) && contour_active == 1) {
    release_in_map();
  }
}

void MouseMovement_graph3d() {
  const Point p = detail::pointer();
  // No button is named, so the picture turns with whichever one is pressed.
  if (detail::is(gui::MsgMouseDown)) {
    gui::WMessageAccept(gui::MsgMouseUp, true);
    turning = true;
    turn_last = p;
  } else if (detail::is(gui::MsgMouseUp)) {
    gui::WMessageAccept(gui::MsgMouseUp, false);
    turning = false;
  } else if (detail::is(gui::MsgMouseMove) && turning) {
    // The direction of the move counts and not its length: one message turns the picture by one
    // degree. The limit is tested before the step, so a rotation of 179 goes to 180 and then
    // stays.
    if (p.gx > turn_last.gx) {
      if (lgr::Rotation < 180.0f) lgr::Rotation += 1.0f;
    } else if (lgr::Rotation > -180.0f) {
      lgr::Rotation -= 1.0f;
    }
    // Works like the rotation, with the elevation held between 0 and 45 in steps of one degree.
    if (p.gy > turn_last.gy) {
      if (lgr::Elevation < 45.0f) lgr::Elevation += 1.0f;
    } else if (lgr::Elevation > 0.0f) {
      lgr::Elevation -= 1.0f;
    }
    detail::status(3, " Rotation : " + detail::number_text("(F8.2)", lgr::Rotation));
    detail::status(4, " Elevation : " + detail::number_text("(F8.2)", lgr::Elevation));
    // Stored on each move, so the next direction is measured from here and not from the press.
    turn_last = p;
    if (lgm::Mode_Is("graph3d"))
      lgr::Plot_Graph3d(lpr::nprof, lgl::Data_XMin, lgl::Data_XMax, lgl::Data_YMin, lgl::Data_YMax, lgr::Rotation,
                        lgr::Elevation);
    else if (lgm::Mode_Is("graph3dsurf"))
      lgr::Plot_Graph3d_Surface(lgr::Rotation, lgr::Elevation);
  }
}

}  // namespace lumq_mousebehavior
