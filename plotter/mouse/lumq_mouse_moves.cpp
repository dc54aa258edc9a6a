// The movements of the 2-D graph chosen by MoveMode: dragging the plot,
// sweeping an excluded region, and the offset and scaling of chosen profiles.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_excluded_regions.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_main_state.h"
#include "lumq_mouse_internal.h"
#include "lumq_mousebehavior.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "runtime_format.h"

namespace lumq_mousebehavior {

namespace lsu = latx_string_utilities;
namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
namespace lgr = lumq_graphics;
namespace lms = lumq_main_state;
using detail::Point;

namespace {

// Bounds are excluded and the current view limits are used, unlike the inclusive test against the
// last plot in inside_last_plot.
bool strictly_in_view(float x, float y) {
  return lgl::Graph_XMin < x && x < lgl::Graph_XMax && lgl::Graph_YMin < y && y < lgl::Graph_YMax;
}

// Button releases are switched on by the press that starts a drag and off again when it ends.
void release_messages(bool on) { gui::WMessageAccept(gui::MsgMouseUp, on); }

// Common end of the excluded region, offset and scaling movements. Exclusive-or drawing must be
// off before the caller redraws the plot, or the new plot would be combined with the old picture.
void leave_movement() {
  lms::MoveMode = lms::Move_Readout;
  release_messages(false);
  detail::normal_mode();
}

// ---------------------------------------------------------------- drag of the plot

bool dragging = false;
// Data coordinates of the pointer at the previous message, from which the next step of the drag is
// measured.
float drag_x = 0.0f, drag_y = 0.0f;

// ---------------------------------------------------------------- excluded region

int selecting = 0;
// Graphics abscissas of the fixed and the moving edge of the band. They are kept between messages
// because the old band has to be drawn again to erase it.
double band_start = 0.0, band_end = 0.0;

// The graphics abscissa of the band at data abscissa x and pointer abscissa gx, kept on the plot.
double band_abscissa(float x, double gx) {
  double g = gx;
  if (x < 0.0f)
    g = detail::to_graphics(0.0f, 0.0f).gx;
  else if (x < lgr::Last_XMin)
    g = lgr::Area_X1 * lgr::Units_Width;
  // Area_X2 times Units_Width is the right edge of the plot area in graphics units, so the band
  // stops there when the pointer goes further.
  if (x > lgr::Last_XMax) g = lgr::Area_X2 * lgr::Units_Width;
  return g;
}

// Spans the full height of the plot area. Under exclusive-or drawing, a second call with the same
// edges removes the band.
void band(double from, double to) {
  gui::IGrFillPattern(gui::FillHatched, 3, gui::HatchUp);
  gui::IGrRectangle(from, lgr::Area_Y1 * lgr::Units_Height, to, lgr::Area_Y2 * lgr::Units_Height);
}

// Adds an excluded region to the only loaded profile.
void add_region(float low, float high) {
  // Expects low and high already in order; the caller sorts them.
  lpr::Profile_Refl_Type& r = lpr::profile_refl(1);
  if (r.nexcl >= lpr::Max_Excluded) {
    latx_gui_messages::Error_Message("Profile No " + lsu::trim(r.source_name) + "has too much number of Excluded Regions");
    return;
  }
  // The count rises first because the region arrays start at 1, so the new count is the index of
  // the new region.
  ++r.nexcl;
  r.excl_low(r.nexcl) = low;
  r.excl_high(r.nexcl) = high;
}

// ---------------------------------------------------------------- offset and scaling

// The state of one movement: its rubber arrow and, for the scalings, the reference.
struct Movement {
  // 1 from the accepted press until the release or a cancel.
  int active = 0;
  Point start, end;
  // A scaling takes two presses: the first press and release set this flag, the second pair drags
  // out the factor.
  bool reference_set = false;
  bool start_positive = false;
  bool end_at_zero = false;  // the end was stopped at 0
};
// Each movement keeps its own state here, since every mouse message arrives as a separate call.
Movement offset, scale_x, scale_y;

// The pointer, its data coordinates clamped into the view limits when it lies outside the last plot.
Point clamped_pointer(bool clamp_x, bool clamp_y) {
  Point p = detail::pointer();
  float x = 0.0f, y = 0.0f;
  detail::to_data(p, x, y);
  // Inside the plot the pointer is returned as it is, which avoids rounding by a conversion to
  // data units and back.
  if (detail::inside_last_plot(x, y)) return p;
  if (clamp_x) x = std::clamp(x, lgl::Graph_XMin, lgl::Graph_XMax);
  if (clamp_y) y = std::clamp(y, lgl::Graph_YMin, lgl::Graph_YMax);
  const Point q = detail::to_graphics(x, y);
  // An axis that was not to be clamped keeps the pointer's own coordinate.
  return {clamp_x ? q.gx : p.gx, clamp_y ? q.gy : p.gy};
}

// Drawn in exclusive-or mode by the callers, so the same arrow drawn twice leaves the picture as
// it was.
void arrow(const Point& a, const Point& b) {
  gui::IGrLineWidth(2);
  gui::IGrArrow(a.gx, a.gy, b.gx, b.gy, 2);
}

// The readout of the offset and scaling movements; true when the pointer lies in the last plot.
bool movement_readout() {
  float x = 0.0f, y = 0.0f;
  detail::to_data(detail::pointer(), x, y);
  return detail::show_position(x, y);
}

// The confirmation box of a change of the selected profiles; true on OK.
bool confirm_change(std::string message, std::span<const int> selection) {
  // Entry k - 1 of the selection belongs to profile k, and 1 means selected. The second bound
  // allows a selection shorter than the list of profiles.
  for (int k = 1; k <= lpr::nprof && k <= static_cast<int>(selection.size()); ++k)
    if (selection[static_cast<std::size_t>(k - 1)] == 1)
      message = lsu::trim(message) + lsu::trim(lpr::profile_refl(k).source_name) + "\r";
  // The text is cut at 500 characters, so a long list of names may not be shown in full.
  gui::WMessageBox(gui::BoxOkCancel, gui::IconQuestion, 1, message.substr(0, 500), "Confirmation");
  return gui::WDialogExitButton() == 1;
}

// Applies a change to each selected profile.
template <class Change>
void change_selected(std::span<const int> selection, Change change) {
  // Same pairing and bounds as in confirm_change, so the profiles changed are those gathered for
  // the box.
  for (int k = 1; k <= lpr::nprof && k <= static_cast<int>(selection.size()); ++k)
    if (selection[static_cast<std::size_t>(k - 1)] == 1) change(lpr::profiles(k), lpr::profile_refl(k));
}

constexpr const char* offset_fault = "Fault /lumq_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine";

// The scaling movements; along_x chooses X (horizontal drag) or Y (vertical drag).
void scaling(Movement& m, bool along_x, std::span<const int> selection) {
  // One step of a movement that runs over many messages. The first press and release mark a
  // reference with a dotted guide line; the second press starts an arrow whose end follows the
  // pointer, and its release turns the two ends into a factor. A press of button 3 cancels at
  // either stage.
  const char axis = along_x ? 'X' : 'Y';
  const std::string name(1, axis);
  // The guide line across the plot area through a point.
  const auto guide = [along_x](const Point& p) {
    gui::IGrLineWidth(1);
    if (along_x)
      gui::IGrJoin(p.gx, lgr::Area_Y1 * lgr::Units_Height, p.gx, lgr::Area_Y2 * lgr::Units_Height);
    else
      gui::IGrJoin(lgr::Area_X1 * lgr::Units_Width, p.gy, lgr::Area_X2 * lgr::Units_Width, p.gy);
  };
  const auto value_of = [along_x](const Point& p) {
    float x = 0.0f, y = 0.0f;
    detail::to_data(p, x, y);
    return along_x ? x : y;
  };
  if (detail::is(gui::MsgMouseMove)) {
    // Called for every move, as it also refreshes the coordinates in the status bar, even when no
    // arrow is being dragged.
    const bool inside = movement_readout();
    detail::status(1, !inside ? std::string("Warning, out of plotting zone.")
                      : m.reference_set ? "Select multiply factor to scaling " + name + "."
                                        : "Select pivot reference point to scaling " + name + ".");
    if (m.active != 1 || !m.reference_set) return;
    // The arrow and guide are drawn once more at the old end, which erases them, before the end is
    // moved.
    detail::xor_mode();
    gui::IGrColour("Yellow");
    arrow(m.start, m.end);
    guide(m.end);
    // Only the scaled axis is clamped; the other coordinate is then taken from the start, which
    // keeps the arrow horizontal or vertical.
    Point end = clamped_pointer(along_x, !along_x);
    if (along_x)
      end.gy = m.start.gy;
    else
      end.gx = m.start.gx;
    const float v = value_of(end);
    // The end may not cross to the other side of 0. A drag from 20 to -3 is stopped at 0, and one
    // from -20 is stopped when it reaches 0 from below.
    m.end_at_zero = m.start_positive ? v <= 0.0f : v >= 0.0f;
    if (m.end_at_zero) {
      const Point zero = detail::to_graphics(0.0f, 0.0f);
      (along_x ? end.gx : end.gy) = along_x ? zero.gx : zero.gy;
      detail::status(1, "Warning, " + name + " final value can't be " + (m.start_positive ? "lower" : "upper") +
                            " that " + name + " ref selected.");
    }
    // Must hold exactly what is drawn next, because the following move erases the arrow from it.
    m.end = end;
    arrow(m.start, m.end);
    guide(m.end);
    return;
  }
  float px = 0.0f, py = 0.0f;
  detail::to_data(detail::pointer(), px, py);
  const bool inside = detail::inside_last_plot(px, py);
  if (detail::is(gui::MsgMouseDown, 1) && inside) {
    m.start = m.end = detail::pointer();
    release_messages(true);
    m.active = 1;
    if (!m.reference_set) {
      detail::status(1, "Select multiply factor to scaling " + name + ".");
      return;
    }
    // The side of 0 is fixed at the press, so that later moves know which way the end is limited.
    m.start_positive = value_of(m.start) > 0.0f;
    m.end_at_zero = false;
    // The guide at the start is drawn normally and stays in place; what follows is drawn in
    // exclusive-or mode and moves with the pointer.
    detail::normal_mode();
    gui::IGrColour("Black");
    gui::IGrLineType(gui::LineSolid);
    guide(m.start);
    detail::xor_mode();
    gui::IGrColour("Yellow");
    // Start and end coincide here, but this first drawing is needed: the first move begins by
    // erasing it.
    arrow(m.start, m.end);
    guide(m.end);
  } else if (detail::is(gui::MsgMouseDown, 3)) {
    // Clearing the reference too makes a later scaling start again with the choice of the
    // reference.
    m.active = 0;
    m.reference_set = false;
    detail::status(1, " ");
    leave_movement();
  } else if (detail::is(gui::MsgMouseUp, 1) && inside && m.active == 1) {
    m.active = 0;
    release_messages(false);
    if (!m.reference_set) {
      m.end = detail::pointer();
      float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      detail::to_data(m.start, x1, y1);
      detail::to_data(m.end, x2, y2);
      if (std::abs(along_x ? y1 - y2 : x1 - x2) <= 0.02f) {
        detail::normal_mode();
        gui::IGrColour("Black");
        gui::IGrLineType(gui::LineDotted);
        guide(m.end);
        gui::IGrLineType(gui::LineSolid);
        m.reference_set = true;
      } else {
        latx_gui_messages::Error_Message("Error selecting " + name + " ref. Try again!");
      }
      return;
    }
    // The flag is cleared whatever the box answers, so the next scaling asks for a new reference.
    m.reference_set = false;
    detail::status(1, " ");
    leave_movement();
    gui::IGrLineType(gui::LineSolid);
    gui::IGrLineWidth(1);
    // An end stopped at 0 stands at 0 exactly, whatever the conversion back from graphics units gives.
    const float from = value_of(m.start), to = m.end_at_zero ? 0.0f : value_of(m.end);
    // A drag from 20 to 30 gives 1.5, and a point at 10 then moves to 15. A start at 0 gives an
    // infinity or NaN, which the next test turns away without a box.
    const float c = to / from;
    // A drag from 0 has no factor; a factor 0 would put every X at one place.
    if (from != 0.0f && std::isfinite(c) && !(along_x && c == 0.0f)) {
      // The box shows four decimals, while the points are multiplied by the unrounded factor.
      const std::string factor = lsu::adjustl(lsu::fit_width(runtime_format::format_line("(F12.4)", c), 12));
      const std::string zero = lsu::adjustl(lsu::fit_width(runtime_format::format_line("(F12.4)", 0.0f), 12));
      const std::string equation = lsu::trim(name + "' = " + factor + name + " ") + zero;
      const std::string message = "The following profiles will be scaling at " + name + " according\rto following equation: " +
                                  lsu::trim(equation) + "\r";
      if (confirm_change(message, selection))
        change_selected(selection, [&](lpr::Diffraction_Pattern& p, lpr::Profile_Refl_Type& r) {
          for (int i = 1; i <= p.npts; ++i) (along_x ? p.x(i) : p.y(i)) *= c;
          // The limits and excluded regions are scaled with the points, or they would cover other
          // points than before. Both ends of the drag are on the same side of 0, so the factor is
          // not negative and low stays below high.
          if (along_x) {
            p.xmin *= c;
            p.xmax *= c;
            for (int j = 1; j <= r.nexcl; ++j) {
              r.excl_low(j) *= c;
              r.excl_high(j) *= c;
            }
          } else {
            // Excluded regions are ranges of X, so scaling Y leaves them alone.
            p.ymin *= c;
            p.ymax *= c;
          }
        });
    }
    // Reached after a cancel or an unusable factor as well, since the redraw also clears the arrow
    // and guide lines.
    detail::require_2d_mode(offset_fault);
    lgr::Plot_Draw_Mode();
  }
}

}  // namespace

// A press of button 1 fixes the starting point, each move shifts the view and redraws it, and a
// release ends the drag but not the mode. Button 3 leaves the mode and sets the two menu entries.
void MouseMovement_DragPlot() {
  float x = 0.0f, y = 0.0f;
  if (detail::is(gui::MsgMouseDown, 1)) {
    detail::to_data(detail::pointer(), x, y);
    // A press outside the view starts nothing, and releases stay switched off.
    if (!strictly_in_view(x, y)) return;
    release_messages(true);
    dragging = true;
    drag_x = x;
    drag_y = y;
  } else if (detail::is(gui::MsgMouseDown, 3)) {
    lms::MoveMode = lms::Move_Readout;
    gui::WCursorShape(gui::CursorArrow);
    gui::WMenuSetState(40113, gui::MenuEnabled, 0);
    gui::WMenuSetState(40105, gui::MenuEnabled, 1);
  } else if (detail::is(gui::MsgMouseUp)) {
    release_messages(false);
    dragging = false;
  } else if (detail::is(gui::MsgMouseMove)) {
    detail::to_data(detail::pointer(), x, y);
    if (dragging && strictly_in_view(x, y)) {
      // The view moves against the pointer by half its step, so the curves follow it. From 20 to
      // 22, g is -1 and a view from 10 to 50 becomes 9 to 49; the width does not change.
      const float g = (drag_x - x) * 0.5f, h = (drag_y - y) * 0.5f;
      lgl::Graph_XMin += g;
      lgl::Graph_XMax += g;
      lgl::Graph_YMin += h;
      lgl::Graph_YMax += h;
      detail::require_2d_mode("Fault /lumq_win_root/MouseMovement_DragPlot/026 operation not permited");
      lgr::Plot_Draw_Mode();
    }
    // Stored for every move, dragged or not, so a step is counted from the last pointer position
    // and a pointer coming back into view causes no jump from an old one.
    drag_x = x;
    drag_y = y;
  }
}

void MouseMovement_SelExclReg() {
  float x = 0.0f, y = 0.0f;
  detail::to_data(detail::pointer(), x, y);
  if (detail::is(gui::MsgMouseDown, 1)) {
    release_messages(true);
    selecting = 1;
    // Both edges start at the pointer, so the first band has no width.
    band_start = band_end = band_abscissa(x, detail::pointer().gx);
    detail::xor_mode();
    gui::IGrColour("Yellow");
    band(band_start, band_end);
  } else if (detail::is(gui::MsgMouseDown, 3)) {
    selecting = 0;
    gui::WMenuSetState(40110, gui::MenuEnabled, 1);
    leave_movement();
  } else if (detail::is(gui::MsgMouseMove)) {
    detail::show_position(x, y);
    if (selecting != 1) return;
    // Drawing the old band again erases it; then its moving edge follows the pointer and the band
    // is drawn anew.
    detail::xor_mode();
    gui::IGrColour("Yellow");
    band(band_start, band_end);
    band_end = band_abscissa(x, detail::pointer().gx);
    band(band_start, band_end);
  } else if (detail::is(gui::MsgMouseUp, 1) && selecting == 1) {
    selecting = 0;
    gui::WMenuSetState(40110, gui::MenuEnabled, 1);
    // The band set a hatched fill, which is put back to outline before anything else is drawn.
    gui::IGrFillPattern(gui::FillOutline);
    leave_movement();
    float xa = 0.0f, xb = 0.0f, ignored = 0.0f;
    // Only the abscissa is wanted, so any ordinate on the plot would do. The edges are converted
    // before the redraw, while the last plot is still the one the band was drawn on.
    detail::to_data({band_start, lgr::Area_Y1 * lgr::Units_Height}, xa, ignored);
    detail::to_data({band_end, lgr::Area_Y1 * lgr::Units_Height}, xb, ignored);
    if (lpr::nprof == 1) {
      // A band may be swept either way: from 30 back to 20 it is stored as low 20, high 30.
      add_region(std::min(xa, xb), std::max(xa, xb));
    } else {
      int status = -1;
      std::string message;
      lumq_excluded_regions::Insert_Excluded_Region(xa, xb, status, message);
      // A cancelled insertion also returns a status other than 0, but it is the user's choice and
      // is not reported as an error.
      if (status != 0 && lsu::trim(message) != "Cancelled") latx_gui_messages::Error_Message(lsu::trim(message));
    }
    detail::require_2d_mode("Fault /lumq_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
    if (lumq_preferences::Prefs.Excl_Ignore_Sides)
      lgr::Plot_ReMake();
    else
      lgr::Plot_Draw_Mode();
  }
}

// The arrow from press to release gives one shift in X and Y, applied after confirmation to each
// selected profile. Unlike the scalings it needs no reference and has no stop at 0.
void MouseMovement_OffsetAlign(std::span<const int> selection) {
  Movement& m = offset;
  if (detail::is(gui::MsgMouseMove)) {
    movement_readout();
    if (m.active != 1) return;
    detail::xor_mode();
    gui::IGrColour("Yellow");
    arrow(m.start, m.end);
    // Clamped on both axes, so the arrow ends at the border of the view when the pointer leaves
    // the plot.
    m.end = clamped_pointer(true, true);
    arrow(m.start, m.end);
    return;
  }
  float px = 0.0f, py = 0.0f;
  detail::to_data(detail::pointer(), px, py);
  if (detail::is(gui::MsgMouseDown, 1) && detail::inside_last_plot(px, py)) {
    release_messages(true);
    m.active = 1;
    m.start = m.end = detail::pointer();
    detail::xor_mode();
    gui::IGrColour("Yellow");
    arrow(m.start, m.end);
  } else if (detail::is(gui::MsgMouseDown, 3)) {
    m.active = 0;
    leave_movement();
  } else if (detail::is(gui::MsgMouseUp, 1) && m.active == 1) {
    // The release counts outside the plot too, because the shift is taken from the last clamped
    // end and not from the pointer.
    m.active = 0;
    leave_movement();
    gui::IGrLineWidth(1);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    detail::to_data(m.start, x1, y1);
    detail::to_data(m.end, x2, y2);
    // A drag from (20.10, 500) to (20.35, 800) gives dx 0.25 and dy 300.
    const float dx = x2 - x1, dy = y2 - y1;
    const std::string message = "The following profiles will be shift to\rthe relative position: " +
                                detail::number_text("(F8.3)", dx) + " , " + detail::number_text("(F8.1)", dy) + "\r";
    if (confirm_change(message, selection))
      change_selected(selection, [dx, dy](lpr::Diffraction_Pattern& p, lpr::Profile_Refl_Type& r) {
        for (int i = 1; i <= p.npts; ++i) {
          p.x(i) += dx;
          p.y(i) += dy;
        }
        // The stored limits get the same shift as the points, so they still bound the data without
        // a new search.
        p.xmin += dx;
        p.xmax += dx;
        p.ymin += dy;
        p.ymax += dy;
        // Regions have no Y extent, so only dx applies to them.
        for (int j = 1; j <= r.nexcl; ++j) {
          r.excl_low(j) += dx;
          r.excl_high(j) += dx;
        }
      });
    // Also done after a cancel, as the redraw removes the arrow left on the plot.
    detail::require_2d_mode(offset_fault);
    lgr::Plot_Draw_Mode();
  }
}

void MouseMovement_ScaleX(std::span<const int> selection) { scaling(scale_x, true, selection); }

void MouseMovement_ScaleY(std::span<const int> selection) { scaling(scale_y, false, selection); }

}  // namespace lumq_mousebehavior
