// The readout of the pointer, the reflection searches, the clipboard lines,
// the rubber-band zoom and the spectral-line markers of the 2-D graph.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_graphics.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_mouse_internal.h"
#include "lumq_mousebehavior.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "runtime_format.h"

namespace lumq_mousebehavior {

namespace lsu = latx_string_utilities;
namespace lmg = latx_math_general;
namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
namespace lgm = lumq_graph_modes;
namespace lgr = lumq_graphics;
namespace lms = lumq_main_state;
namespace lcs = lumq_calc_state;

// ---------------------------------------------------------------- shared helpers

namespace detail {

Point pointer() { return {lms::Current_Message.gx, lms::Current_Message.gy}; }

// The conversion works through the plot area and units in force, so both are set from the last
// drawn plot on each call. They stay set afterwards, and a caller that draws in window units must
// call Window_Units again.
void to_data(const Point& p, float& x, float& y) {
  lgr::Window_Units();
  gui::IPgArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  gui::IPgUnits(lgr::Last_XMin, lgr::Last_YMin, lgr::Last_XMax, lgr::Last_YMax);
  double dx = 0.0, dy = 0.0;
  gui::IPgUnitsFromGrUnits(p.gx, p.gy, dx, dy);
  x = static_cast<float>(dx);
  y = static_cast<float>(dy);
}

// Inverse of to_data: it sets the same area and units, so a point taken through both comes back to
// its place apart from rounding.
Point to_graphics(float x, float y) {
  lgr::Window_Units();
  gui::IPgArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  gui::IPgUnits(lgr::Last_XMin, lgr::Last_YMin, lgr::Last_XMax, lgr::Last_YMax);
  Point p;
  gui::IPgUnitsToGrUnits(x, y, p.gx, p.gy);
  return p;
}

// The edges count as inside. The test assumes that each minimum is not above its maximum, and a
// NaN coordinate gives false.
bool inside_last_plot(float x, float y) {
  return lgr::Last_XMin <= x && x <= lgr::Last_XMax && lgr::Last_YMin <= y && y <= lgr::Last_YMax;
}

// The root window is selected first, since the status text goes to the window currently selected.
void status(int part, const std::string& text) {
  gui::WindowSelect(lms::Root_Window);
  gui::WindowStatusText(part, text);
}

std::string number_text(const char* format, float value) {
  return lsu::trim(runtime_format::format_line(format, value));
}

// Outside the last plot parts 3 and 4 are blanked, so that no stale position stays on show, and
// the result is false.
bool show_position(float x, float y) {
  if (!inside_last_plot(x, y)) {
    status(3, " ");
    status(4, " ");
    return false;
  }
  status(3, " X= " + number_text("(F12.4)", x));
  status(4, " Y= " + number_text("(F12.1)", y));
  return true;
}

// Button 0 matches whichever button the message carries; other values must equal value1.
bool is(int kind, int button) {
  return lms::Current_Message_Kind == kind && (button == 0 || lms::Current_Message.value1 == button);
}

// Selects the root window as the drawing target as well as the mode. What follows is drawn
// exclusive-or until normal_mode is called, so a drag that starts with this must end with that.
void xor_mode() {
  gui::IGrSelect(gui::DrawWin, lms::Root_Window);
  lgr::Window_Units();
  gui::IGrPlotMode(gui::PlotXor);
}

void normal_mode() { gui::IGrPlotMode(gui::PlotNormal); }

void require_2d_mode(const char* fault) {
  if (!lgm::Mode_Is("single") && !lgm::Mode_Is("multi")) lumq_initialize::Program_Fault(fault);
}

}  // namespace detail

using detail::Point;

namespace {

// ---------------------------------------------------------------- state

bool pointer_inside = false;
// Set by press_left and cleared by release_left. While it is set a move goes to drag_update, and
// the reflection searches rest.
bool drag_active = false;
// drag_start is the fixed corner. drag_previous is the place of the figure now on the screen,
// which must be drawn once more there to erase it.
Point drag_start, drag_previous;

// The reflections found at the last search of each kind.
struct Found_List {
  std::vector<int> list;
};
// The two searches keep separate memories, so that a hit of one kind is not taken for a change in
// the other.
Found_List prf_memory, generated_memory;
// It outlives the move because click_handling sends this same list to the clipboard.
std::vector<int> prf_found;  // the reflections of the refinement result found at the last move

std::string clipboard_text;

// The changed and clear flags of a search against the list found at the last one, which it
// replaces.
void detect_change(Found_List& memory, const std::vector<int>& found, bool& changed, bool& clear) {
  // At most one flag ends up true. With {4, 5} remembered, finding {4, 5} sets neither, {5, 6}
  // sets changed, and an empty list sets clear. An empty list after an empty list sets neither, so
  // an idle pointer causes no redrawing.
  changed = false;
  clear = false;
  if (memory.list.empty())
    changed = !found.empty();
  else if (found.empty())
    clear = true;
  else
    changed = found != memory.list;
  // The memory is replaced last, since the comparisons above need the old list.
  memory.list = found;
}

// ---------------------------------------------------------------- spectral lines

struct Spectral_Line {
  // Points at the switch itself rather than holding its value, so the table built once still
  // follows a later change of the setting.
  const int* shown;
  const char* colour;
  int wavelength;  // 1 lambda1, 2 lambda2, 4 K-beta; 0 the tungsten L-alpha1 line
};

const std::array<Spectral_Line, 4>& spectral_lines() {
  static const std::array<Spectral_Line, 4> lines = {{{&lms::Show_Kalpha1, "Yellow", 1},
                                                      {&lms::Show_Kalpha2, "Magenta", 2},
                                                      {&lms::Show_Kbeta, "Green", 4},
                                                      {&lms::Show_Lalpha1, "Cyan", 0}}};
  return lines;
}

constexpr float tungsten_lalpha1 = 1.4763f;

// The switched-on markers at the data abscissa x0, over the Y range of the last plot.
void draw_spectral_markers(float x0) {
  const lpr::Diffraction_Pattern& p = lpr::profiles(1);
  gui::IGrArea(lgr::Area_X1, lgr::Area_Y1, lgr::Area_X2, lgr::Area_Y2);
  gui::IGrUnits(lgr::Last_XMin, lgr::Last_YMin, lgr::Last_XMax, lgr::Last_YMax);
  for (const Spectral_Line& line : spectral_lines()) {
    // A switch counts as on at exactly 1.
    if (*line.shown != 1) continue;
    gui::IGrColour(line.colour);
    // Wavelength 0 marks the line that has no entry in conv and takes the constant instead.
    const float lambda = line.wavelength == 0 ? tungsten_lalpha1 : p.conv(line.wavelength);
    // The lambda1 marker stands at x0 itself and the others are shifted from it. With conv(1) =
    // 1.5 and x0 = 40, the tungsten line has the ratio 1.4763 / 1.5 = 0.9842 and lands near 39.34.
    const float x = line.wavelength == 1 ? x0 : Spectral_Line_Position(x0, p.conv(1), lambda);
    gui::IGrJoin(x, lgr::Last_YMin, x, lgr::Last_YMax);
  }
  // Goes back from data units to window units, in which the rubber band and the pointer are
  // expressed.
  lgr::Window_Units();
}

float data_x(const Point& p) {
  float x = 0.0f, y = 0.0f;
  detail::to_data(p, x, y);
  return x;
}

// Draws in the current mode and colour. In exclusive-or mode a second call with the same corners
// removes the first outline.
void rubber_band(const Point& a, const Point& b) {
  gui::IGrFillPattern(gui::FillOutline);
  gui::IGrRectangle(a.gx, a.gy, b.gx, b.gy);
}

// ---------------------------------------------------------------- the searches, drawn

void draw_found(bool changed, bool clear, float x, float y, const std::vector<int>& found, bool generated) {
  // The refresh of the overlay wipes the old marks, and there is nothing new to draw.
  if (clear) {
    lgr::Plot_Refresh_Overlay();
    return;
  }
  // An unchanged list returns here, which leaves the marks already on the screen untouched.
  if (!changed || found.empty()) return;
  std::vector<std::string> labels;
  for (const int j : found)
    labels.push_back(lsu::fit_width(generated ? lcs::HKLGen_Refl(j).Label : lpr::profile_refl(lpr::prf_index).ref_label(j), 30));
  // The refresh must come before the highlighting, or the new marks would be wiped with the old
  // ones.
  lgr::Plot_Refresh_Overlay();
  const int count = static_cast<int>(found.size());
  if (generated)
    lgr::Highlight_HKLGen_Reflections(count, found);
  else
    lgr::Highlight_Prf_Reflections(count, found);
  // The label box is placed at x, y in data units, so the units of the last plot are put in force
  // first.
  gui::IPgUnits(lgr::Last_XMin, lgr::Last_YMin, lgr::Last_XMax, lgr::Last_YMax);
  lgr::Draw_Label_Box(x, y, count, generated ? 12 : 30, labels);
}

void searches(float x, float y) {
  bool changed = false, clear = false;
  int count = 0;
  // The loaded test also guards the call, because Search_PRF_Refl raises a program fault when
  // prf_index names no slot.
  if (lumq_preferences::Prefs.Prf_Live_Reflections && lpr::prf_loaded && lcs::Show_Refl) {
    Search_PRF_Refl(x, y, changed, clear, count, prf_found);
    draw_found(changed, clear, x, y, prf_found, false);
  }
  if (lcs::HKLGen_Active && lcs::HKLGen_Count >= 1) {
    // A local list is enough here, as no later click uses the generated reflections.
    std::vector<int> found;
    Search_HKLGen_Refl(x, y, changed, clear, count, found);
    draw_found(changed, clear, x, y, found, true);
  }
}

// ---------------------------------------------------------------- readout and clicks

void readout(float& x, float& y) {
  // x and y are filled before the range test, so the caller gets the data coordinates even when
  // the pointer is outside the plot.
  detail::to_data(detail::pointer(), x, y);
  if (!detail::inside_last_plot(x, y)) {
    // This also blocks the clicks of the calculation mode until a move brings the pointer back
    // inside.
    pointer_inside = false;
    for (const int part : {2, 3, 4}) detail::status(part, " ");
    return;
  }
  const lpr::Diffraction_Pattern& p = lpr::profiles(1);
  // An empty profile gives N = 0 without a search, so locate_r is not handed an empty array.
  const int n = p.npts >= 1 ? lmg::locate_r(lpr::points(p.x, p.npts), p.npts, x) : 0;
  pointer_inside = true;
  detail::status(2, " N= " + lsu::trim(runtime_format::format_line("(I6)", n)));
  detail::show_position(x, y);
}

void click_handling(float x, float y) {
  // A click is not a zoom, so the view limits are set back to the ranges on the screen before
  // anything is redrawn.
  lgl::Graph_XMin = lgr::Last_XMin;
  lgl::Graph_XMax = lgr::Last_XMax;
  lgl::Graph_YMin = lgr::Last_YMin;
  lgl::Graph_YMax = lgr::Last_YMax;
  if (lgm::Mode_Is("single") || lgm::Mode_Is("multi")) {
    // One of three things follows in the single and multi modes: the stored bitmap is put back,
    // the graph is plotted again at the same limits, or the reflections under the pointer go to
    // the clipboard.
    if (!lumq_preferences::Prefs.Prf_Live_Reflections) {
      gui::IGrSelect(gui::DrawWin, lms::Root_Window);
      gui::WBitmapPut(lgr::Plot_Bitmap, 0, 0);
    } else if (!lpr::prf_loaded || !lcs::Show_Refl) {
      lgr::plot_graph2d(lpr::nprof, lgl::Graph_XMin, lgl::Graph_XMax, lgl::Graph_YMin, lgl::Graph_YMax);
    } else if (!prf_found.empty()) {
      Reflections_To_Clipboard(static_cast<int>(prf_found.size()), prf_found);
    }
    if (lgm::Mode_Is("multi")) {
      // Search_Pointed_Pattern leaves pattern alone when no profile spans x, hence the starting
      // value.
      int pattern = 0;
      Search_Pointed_Pattern(x, y, pattern);
    }
    return;
  }
  // pointer_inside comes from the last move, not from the click itself.
  if (!lgm::Mode_Is("calculation") || !pointer_inside) return;
  switch (lgm::Calc_Submode) {
    case 1: {
      // Trimmed and in lower case, so that padding and capitals in the stored name do not matter.
      // With a name other than these two the click edits nothing.
      const std::string scat_var = lsu::l_case(lsu::trim(lpr::profiles(1).scat_var));
      if (scat_var == "2theta" || scat_var == "tof") Select_Fit_Peak(x, y, scat_var == "tof");
      break;
    }
    case 2: Edit_Detected_Peak(x, y); break;
    case 3: Edit_Background_Point(x, y); break;
    default: break;
  }
  lgr::Plot_Draw_Mode();
}

// ---------------------------------------------------------------- the drag of the left button

void press_left() {
  // Release messages are asked for at the press and switched off again in release_left.
  gui::WMessageAccept(gui::MsgMouseUp, true);
  drag_active = true;
  // Both corners start at the pointer, so the first figure drawn is the one the first move erases.
  drag_start = drag_previous = detail::pointer();
  detail::xor_mode();
  if (lms::Spectral_Lines_Enabled) {
    draw_spectral_markers(data_x(drag_previous));
  } else {
    // Set once per drag: drag_update and release_left draw the band in whatever colour is current,
    // while the spectral markers set their own.
    gui::IGrColour("Yellow");
    rubber_band(drag_start, drag_previous);
  }
}

void drag_update(float x) {
  detail::xor_mode();
  if (lms::Spectral_Lines_Enabled) {
    // Outside the X range the function returns before drag_previous changes, so the marker stays
    // where it was last drawn and can still be erased there. The limits are ordered first because
    // the axis may run backwards.
    if (x < std::min(lgr::Last_XMin, lgr::Last_XMax) || x > std::max(lgr::Last_XMin, lgr::Last_XMax)) return;
    // The first call erases the old markers and the second draws the new ones. Both abscissas come
    // from to_data, so the next erasure falls on the same place.
    draw_spectral_markers(data_x(drag_previous));
    draw_spectral_markers(x);
  } else {
    rubber_band(drag_start, drag_previous);
    rubber_band(drag_start, detail::pointer());
  }
  // Must follow the drawing, since the old corner is needed to erase the old figure.
  drag_previous = detail::pointer();
}

void release_left() {
  // A release without a press seen here is ignored, as there is no figure to erase.
  if (!drag_active) return;
  drag_active = false;
  gui::WMessageAccept(gui::MsgMouseUp, false);
  detail::xor_mode();
  if (lms::Spectral_Lines_Enabled)
    draw_spectral_markers(data_x(drag_previous));
  else
    rubber_band(drag_start, drag_previous);
  detail::normal_mode();
  // A drag of the spectral markers ends here, without a zoom and without counting as a click.
  if (lms::Spectral_Lines_Enabled) return;
  rubber_band(drag_start, detail::pointer());
  drag_previous = detail::pointer();
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  detail::to_data(drag_start, x1, y1);
  detail::to_data(drag_previous, x2, y2);
  // The width in X decides between zoom and click. From 20.0 to 25.0 zooms to that range, whereas
  // from 20.000 to 20.001 is a click at the point of the press.
  if (std::abs(x1 - x2) > 0.002f) {
    // Minimum and maximum make the result the same for a drag in either direction.
    lgl::Graph_XMin = std::min(x1, x2);
    lgl::Graph_XMax = std::max(x1, x2);
    lgl::Graph_YMin = std::min(y1, y2);
    lgl::Graph_YMax = std::max(y1, y2);
    lgr::plot_graph2d(lpr::nprof, lgl::Graph_XMin, lgl::Graph_XMax, lgl::Graph_YMin, lgl::Graph_YMax);
    if (lgm::Mode_Is("calculation")) lgr::Plot_Draw_Mode();
  } else {
    click_handling(x1, y1);
  }
}

void press_right() {
  if (lgm::Mode_Is("calculation")) {
    lgl::Graph_XMin = lgl::Data_XMin;
    lgl::Graph_XMax = lgl::Data_XMax;
    // A margin of 5 % of the data height goes below and above: data from 0 to 1000 give h = 50 and
    // a view from -50 to 1050.
    const float h = 0.05f * (lgl::Data_YMax - lgl::Data_YMin);
    lgl::Graph_YMin = lgl::Data_YMin - h;
    lgl::Graph_YMax = lgl::Data_YMax + h;
    lgr::Plot_Draw_Mode();
  } else {
    lgr::Plot_ReMake();
  }
}

}  // namespace

// ---------------------------------------------------------------- public

float Spectral_Line_Position(float x, float lambda_a, float lambda_b) {
  // By Bragg's law sin(theta) is proportional to the wavelength for one lattice spacing, and theta
  // is half of x. For x = 60 and a ratio of 1.5, the sine goes from 0.5 to 0.75 and the result is
  // about 97.2. lambda_a must not be zero.
  return 2.0f * lmg::asind_sp((lambda_b / lambda_a) * lmg::sind_sp(x / 2.0f));
}

void Search_PRF_Refl(float x, float y, bool& changed, bool& clear, int& count, std::vector<int>& list) {
  list.clear();
  if (lpr::prf_index < 1) lumq_initialize::Program_Fault("Fault: /lumq_win_root/ ProfilePRFactive=0");
  if (lpr::prf_index > lpr::nprof) lumq_initialize::Program_Fault("Fault: /lumq_win_root/ ProfilePRFactive>nperfiles");
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(lpr::prf_index);
  // Half width of the catch: a view from 20 to 70 gives t = 1, so a reflection must lie strictly
  // between x - 1 and x + 1.
  const float t = 0.02f * (lgl::Graph_XMax - lgl::Graph_XMin);
  // The clamp keeps the index of Tick_Lower valid even with no phases; the test of Tick_Phases
  // further down then rejects that case.
  const int n = std::clamp(lgl::Tick_Phases, 1, lgl::Max_Tick_Phases);
  // The band reaches from the lower edge of row n to the upper edge of row 1, both taken relative
  // to Diff_Base.
  const bool in_band = lgl::Graph_XMin <= x && x <= lgl::Graph_XMax && lgl::Diff_Base + lgl::Tick_Lower(n) <= y &&
                       y <= lgl::Diff_Base + lgl::Tick_Upper(1);
  if (r.nref >= 1 && lgl::Tick_Phases >= 1 && in_band)
    for (int k = 1; k <= r.nref && static_cast<int>(list.size()) < Max_Found; ++k)
      if (x - t < r.ref_pos(k) && r.ref_pos(k) < x + t) list.push_back(k);
  count = static_cast<int>(list.size());
  // Called for an empty list too, which is how leaving the band raises the clear flag.
  detect_change(prf_memory, list, changed, clear);
}

void Search_HKLGen_Refl(float x, float y, bool& changed, bool& clear, int& count, std::vector<int>& list) {
  list.clear();
  // Half the catch of the other search: a view from 20 to 70 gives t = 0.5.
  const float t = 0.01f * (lgl::Graph_XMax - lgl::Graph_XMin);
  // The count is limited by the size of the array, so the loop cannot run past its end.
  const int n = std::min(lcs::HKLGen_Count, static_cast<int>(lcs::HKLGen_Refl.size()));
  if (lgl::Graph_XMin <= x && x <= lgl::Graph_XMax && lgl::Graph_YMin <= y && y <= lgl::Graph_YMax)
    for (int i = 1; i <= n && static_cast<int>(list.size()) < Max_Found; ++i)
      if (x - t < lcs::HKLGen_Refl(i).X && lcs::HKLGen_Refl(i).X < x + t && y < lcs::HKLGen_Refl(i).Y) list.push_back(i);
  count = static_cast<int>(list.size());
  detect_change(generated_memory, list, changed, clear);
}

void Search_Pointed_Pattern(float x, float y, int& pattern) {
  float best = 1.0e30f;
  bool found = false;
  for (int i = 1; i <= lpr::nprof; ++i) {
    const lpr::Diffraction_Pattern& p = lpr::profiles(i);
    // Empty profiles and those that do not reach x are passed over before the lookup.
    if (p.npts < 1 || x < p.xmin || x > p.xmax) continue;
    const int j = lmg::locate_r(lpr::points(p.x, p.npts), p.npts, x);
    if (j < 1) continue;
    found = true;
    const float d = std::abs(p.y(j) - y);
    // The strict comparison lets the lower profile number win a tie.
    if (d < best) {
      best = d;
      pattern = i;
    }
  }
  if (found) detail::status(2, runtime_format::format_line("(A,I4)", "Pointed Pattern ", pattern));
}

void Reflections_To_Clipboard(int count, std::span<const int> list) {
  if (!lpr::prf_loaded) return;
  // The dialog is registered and shown once for as long as the flag stays set; later calls just
  // add text to it.
  if (!lms::Clipboard_Shown) {
    lms::Clipboard_Shown = true;
    gui::WDialogRegister({lms::Clipboard_Dialog,
                          "Lumeo ClipBoard",
                          {{.id = 1264, .kind = gui::FieldText, .multi_line = true, .width = 60, .height = 14,
                            .fixed_pitch = true},
                           {.id = 1266, .kind = gui::FieldPushButton, .caption = "Clear"},
                           {.id = 1267, .kind = gui::FieldPushButton, .caption = "Close", .beside = true,
                            .default_button = true}}});
    gui::WDialogLoad(lms::Clipboard_Dialog);
    gui::WDialogShow(gui::DialogModeless, 200, 100);
  }
  gui::WDialogSelect(lms::Clipboard_Dialog);
  // The text is read back from the field first, so what was changed or cleared there is respected.
  gui::WDialogGetString(1264, clipboard_text);
  const lpr::Profile_Refl_Type& r = lpr::profile_refl(lpr::prf_index);
  std::string block;
  for (int k = 1; k <= count && k <= static_cast<int>(list.size()); ++k) {
    const int j = list[static_cast<std::size_t>(k - 1)];
    // Indices that the current result does not have are skipped, though their number k is used up.
    if (j < 1 || j > r.nref) continue;
    // Each line goes in front of the earlier ones, so a list of two reflections reads 2) and then
    // 1).
    block = lsu::trim(runtime_format::format_line("(I4)", k)) + ") " + runtime_format::format_line("(F10.4)", r.ref_pos(j)) +
            lsu::trim(r.ref_label(j)) + lumq_initialize::Line_End + lsu::trim(block);
    block = block.substr(0, 2000);
  }
  // The new block stands above a dashed line and the older text, so the cut at 10000 characters
  // drops the oldest lines first.
  clipboard_text = (lsu::trim(block) + "---------" + lumq_initialize::Line_End + lsu::trim(clipboard_text)).substr(0, 10000);
  gui::WDialogPutString(1264, clipboard_text);
}

void MouseMovement_Readout() {
  if (detail::is(gui::MsgMouseDown, 1)) {
    press_left();
  } else if (detail::is(gui::MsgMouseDown, 3)) {
    press_right();
  } else if (detail::is(gui::MsgMouseMove)) {
    float x = 0.0f, y = 0.0f;
    // Comes first because it supplies the coordinates and updates pointer_inside for both branches
    // below.
    readout(x, y);
    if (drag_active)
      drag_update(x);
    else
      searches(x, y);
  } else if (detail::is(gui::MsgMouseUp, 1)) {
    release_left();
  }
}

}  // namespace lumq_mousebehavior
