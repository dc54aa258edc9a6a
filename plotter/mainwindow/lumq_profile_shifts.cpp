// The progressive shift, the monitor normalisation and the focus dialogs.
#include "lumq_profile_shifts.h"

#include <algorithm>
#include <limits>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_graphics.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_io_files.h"
#include "lumq_profiles.h"
#include "runtime_format.h"

namespace lumq_profile_shifts {

namespace lpr = lumq_profiles;
namespace lcs = lumq_calc_state;
namespace lgl = lumq_graph_limits;

namespace {

// Shared by Shift_Profiles and Normalize_Profiles_Monitor, which both test prf_loaded before
// opening their dialog, so a refused call leaves the points and the stored shift as they were.
const char* const prf_refusal = "Profile PRF in memory. Operation not permitted";

// The id given here is the one that accepted fills and field reads back, so the three places must
// agree. FieldReadOnly turns the entry into a display, as in the "Last value" column.
gui::DialogField real_field(int id, const char* caption, bool beside = false, int state = gui::FieldEnabled) {
  return {.id = id, .kind = gui::FieldReal, .caption = caption, .beside = beside, .format = "(F14.5)", .width = 14,
          .state = state};
}

// Takes the field by value and hands the copy back, so that a field can be put in a group inside
// an initializer list.
gui::DialogField with_parent(gui::DialogField field, int parent) {
  field.parent = parent;
  return field;
}

void register_dialogs() {
  // The ids 1 and 2 are the exit buttons: accepted takes 1 as the confirmation and anything else
  // as a cancel.
  const gui::DialogField ok{.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true};
  const gui::DialogField cancel{.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true};
  // 1334 and 1335 take the new steps; 1336 and 1337 only show the last ones, so Shift_Profiles
  // fills all four but reads back the first two.
  gui::WDialogRegister({Shift_Dialog,
                        "Shift profiles",
                        // Each heading over its own column of fields.
                        {{.id = 1001, .kind = gui::FieldGroup, .caption = "New value"},
                         {.id = 1002, .kind = gui::FieldGroup, .caption = "Last value", .beside = true},
                         with_parent(real_field(1334, "Shift X :"), 1001),
                         with_parent(real_field(1335, "Shift Y :"), 1001),
                         with_parent(real_field(1336, "", false, gui::FieldReadOnly), 1002),
                         with_parent(real_field(1337, "", false, gui::FieldReadOnly), 1002),
                         ok,
                         cancel}});
  // Both fields start from the same proposed value, and 1346 is the one read back as the target.
  gui::WDialogRegister({Normalize_Dialog,
                        "Normalize Profiles (Same Monitor)",
                        {real_field(1345, "Average Monitor:"), real_field(1346, "Normalization Monitor:"), ok, cancel}});
  gui::WDialogRegister({Focus_Dialog,
                        "Focus",
                        {{.id = 1001, .kind = gui::FieldStatic, .caption = "Focus 2D-plot between exact values of (x,y)"},
                         real_field(1716, "Xmin ="),
                         real_field(1717, "Xmax =", true),
                         real_field(1714, "Ymin"),
                         real_field(1715, "Ymax", true),
                         ok,
                         cancel}});
}

// Shows a dialog modally after filling its fields; false on Cancel.
bool accepted(int dialog, std::initializer_list<std::pair<int, double>> values) {
  // On OK the dialog stays loaded, because the caller still has to read its fields; the caller
  // must then unload it. On Cancel it is unloaded here, and the caller just returns.
  register_dialogs();
  gui::WDialogLoad(dialog);
  for (const auto& [field, value] : values) gui::WDialogPutReal(field, value);
  gui::WDialogShow(gui::DialogModal);
  if (gui::WDialogExitButton() == 1) return true;
  gui::WDialogUnload(dialog);
  return false;
}

// The value starts as the fallback, so a field that yields nothing leaves the fallback in place.
// The dialog must still be loaded, so every call comes before WDialogUnload.
double field(int id, double fallback) {
  double value = fallback;
  gui::WDialogGetReal(id, value);
  return value;
}

// The extremes of a profile's X and Y after its points changed.
void set_limits(lpr::Diffraction_Pattern& p, bool x_too) {
  // Starting from the opposite ends of the float range lets the first point replace both limits. A
  // profile without points keeps these starting values, its minimum above its maximum.
  const float big = std::numeric_limits<float>::max();
  if (x_too) p.xmin = big, p.xmax = -big;
  p.ymin = big, p.ymax = -big;
  // Points are numbered from 1, and the second test stops the loop at the stored intensities if
  // npts is larger.
  for (int j = 1; j <= p.npts && j <= static_cast<int>(p.y.size()); ++j) {
    if (x_too) p.xmin = std::min(p.xmin, p.x(j)), p.xmax = std::max(p.xmax, p.x(j));
    p.ymin = std::min(p.ymin, p.y(j)), p.ymax = std::max(p.ymax, p.y(j));
  }
}

// What differs between the three selection dialogs.
struct Selection_Dialog {
  int dialog;
  const char* title;
  const char* heading;
  int grid;
  int max_rows;
  // Check box that leaves the work to the mouse when ticked; while it is ticked the fields of
  // numbers are disabled.
  int manual_box;
  const char* manual_caption;
  std::vector<std::pair<int, const char*>> numbers;  // offsets X, Y; or reference, present, new
  // Message returned when OK is pressed with no profile ticked.
  const char* refusal;
  char axis;  // 'O' offsets, 'X' or 'Y' the map of that axis
};

const Selection_Dialog offset{Offset_Dialog, "Offset/Align profiles", "Select profiles to offset/align", 1340, 300, 1343,
                              "Align manually from graphic", {{1341, "Offset X"}, {1342, "Offset Y"}},
                              "No files have been selected for offset/align. Operation cancelled", 'O'};
// The order of the three numbers matters: run_selection reads them by position as reference,
// present and new value.
const Selection_Dialog scaling_x{Scaling_X_Dialog, "Scaling X profiles", "Select profiles to scaling X axe", 1416, 3000,
                                 1417, "Scaling X manually from graphic",
                                 {{1418, "X reference (fixe) :"}, {1419, "Present X value :"}, {1420, "New X value :"}},
                                 "No files have been selected for scaling X. Operation cancelled", 'X'};
const Selection_Dialog scaling_y{Scaling_Y_Dialog, "Scaling Y profiles", "Select profiles to scaling Y axe", 1412, 3000,
                                 1411, "Scaling Y manually from graphic",
                                 {{1413, "Y reference (fixe) :"}, {1414, "Present Y value :"}, {1415, "New Y value :"}},
                                 "No files have been selected for scaling Y. Operation cancelled", 'Y'};

// Builds the dialog from its description, so the three selection dialogs differ only in the
// constants above and share the button ids 1, 2, 1332 and 1333 that run_selection tests.
void register_selection(const Selection_Dialog& t) {
  // The rows are labelled with their numbers (up to four digits): the grid's room holds them.
  gui::DialogField grid{.id = t.grid, .kind = gui::FieldGrid, .height = 10, .row_label_width = 4};
  // run_selection addresses these columns by position: 1 the name, 2 the kind, 3 the tick. Moving
  // a column means changing the numbers there too.
  grid.columns = {{.kind = gui::FieldText, .heading = "File name", .width = 36},
                  {.kind = gui::FieldText, .heading = "Kind", .width = 8},
                  {.kind = gui::FieldCheckBox, .heading = "Select", .width = 6}};
  grid.max_rows = t.max_rows;
  gui::DialogTable table{t.dialog, t.title, {{.id = 1008, .kind = gui::FieldStatic, .caption = t.heading}, grid}};
  // The notice appears in the two scaling dialogs, while run_selection locks the rows of
  // refinement results in all three.
  if (t.axis != 'O') table.fields.push_back({.id = 1009, .kind = gui::FieldStatic, .caption = "PRF type profiles can't be selected"});
  table.fields.push_back({.id = 1332, .kind = gui::FieldPushButton, .caption = "Select all"});
  table.fields.push_back({.id = 1333, .kind = gui::FieldPushButton, .caption = "Deselect all", .beside = true});
  // Ticked at the start, which has to match the number fields being created disabled and manual
  // starting at -1.
  table.fields.push_back({.id = t.manual_box, .kind = gui::FieldCheckBox, .caption = t.manual_caption, .checked = true});
  for (const auto& [id, caption] : t.numbers)
    table.fields.push_back({.id = id, .kind = gui::FieldReal, .caption = caption, .format = t.axis == 'O' ? "(F12.4)" : "(F12.1)",
                            .width = 12, .state = gui::FieldDisabled});
  table.fields.push_back({.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true});
  table.fields.push_back({.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true});
  gui::WDialogRegister(table);
}

// Only the first ten characters of the kind count, trimmed, and they must then equal PRF or MONO
// exactly.
bool refinement_result(int i) {
  const std::string kind = latx_string_utilities::trim(lpr::profile_refl(i).kind.substr(0, 10));
  return kind == "PRF" || kind == "MONO";
}

// The map x -> a x + b of a profile and its excluded regions (X) or of its intensities (Y).
void map_profile(lpr::Diffraction_Pattern& p, lpr::Profile_Refl_Type& r, char axis, double a, double b) {
  // Computes in double and rounds to float once, at the store.
  const auto f = [a, b](float& v) { v = static_cast<float>(a * v + b); };
  for (int j = 1; j <= p.npts && j <= static_cast<int>(p.y.size()); ++j) f(axis == 'Y' ? p.y(j) : p.x(j));
  // The excluded regions are intervals of X, so a map of the intensities ends before reaching
  // them.
  if (axis == 'Y') {
    f(p.ymin), f(p.ymax);
    return;
  }
  f(p.xmin), f(p.xmax);
  // The regions take the same map as the points, so they keep covering the same ones: with an
  // offset of 0.5, a region from 10 to 12 becomes 10.5 to 12.5.
  for (int j = 1; j <= r.nexcl; ++j) f(r.excl_low(j)), f(r.excl_high(j));
}

// Fills the grid, runs its own message loop until OK, Cancel or a close request, then reads the
// ticks. Status stays -1 until at least one ticked profile is confirmed. With manual -1 the
// profiles are untouched and the caller gets only the selection; with manual 0 the typed numbers
// are applied here.
void run_selection(const Selection_Dialog& t, int& manual, std::vector<int>& selection, int& status,
                   std::string& message) {
  manual = -1;
  register_selection(t);
  gui::WDialogLoad(t.dialog);
  gui::WGridRows(t.grid, lpr::nprof);
  gui::WGridStateColumn(t.grid, 1, gui::FieldReadOnly);
  gui::WGridStateColumn(t.grid, 2, gui::FieldReadOnly);
  for (int i = 1; i <= lpr::nprof; ++i) {
    gui::WGridLabelRow(t.grid, i, latx_string_utilities::trim(runtime_format::format_line("(I4)", i)));
    gui::WGridPutCellString(t.grid, 1, i, latx_string_utilities::trim(lpr::profile_refl(i).source_name));
    gui::WGridPutCellString(t.grid, 2, i, latx_string_utilities::trim(lpr::profile_refl(i).kind.substr(0, 10)));
    gui::WGridPutCellCheckBox(t.grid, 3, i, 0);
    // Locks the tick of a refinement result. "Select all" needs its own test for these rows, since
    // it sets the cells from code.
    if (refinement_result(i)) gui::WGridStateCell(t.grid, 3, i, gui::FieldReadOnly);
  }
  // Shown semi-modeless because the loop below must also receive messages of other windows, among
  // them the expose messages that redraw the graph.
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  // Field changes are reported only while accepted here, and the loop needs them to follow the
  // manual box. The setting is turned off again after the loop, on every way out.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  status = -1;
  bool confirmed = false;
  for (;;) {
    gui::MessageRecord m;
    const int kind = gui::WMessageWait(m);
    if (kind == gui::MsgNone) break;
    // Handled before the window test below, since the exposed window need not be this dialog.
    if (kind == gui::MsgExpose) lumq_graphics::Plot_Refresh_Overlay();
    if (m.win != t.dialog) continue;
    gui::WDialogSelect(t.dialog);
    if (kind == gui::MsgCloseRequest) break;
    // A field change carries the field's id in value2, whereas a pushed button has its id in
    // value1.
    if (kind == gui::MsgFieldChanged && m.value2 == t.manual_box) {
      int ticked = 1;
      gui::WDialogGetCheckBox(t.manual_box, ticked);
      manual = ticked == 1 ? -1 : 0;
      for (const auto& number : t.numbers)
        gui::WDialogFieldState(number.first, ticked == 1 ? gui::FieldDisabled : gui::FieldEnabled);
    } else if (kind == gui::MsgPushButton) {
      // "Select all" passes over refinement results; "Deselect all" clears every row.
      if (m.value1 == 1332 || m.value1 == 1333)
        for (int i = 1; i <= lpr::nprof; ++i)
          if (m.value1 == 1333 || !refinement_result(i)) gui::WGridPutCellCheckBox(t.grid, 3, i, m.value1 == 1332 ? 1 : 0);
      if (m.value1 == 1) {
        // The box is read again on OK, so manual reflects its state at that moment even if no
        // field change was received.
        int ticked = 1;
        gui::WDialogGetCheckBox(t.manual_box, ticked);
        manual = ticked == 1 ? -1 : 0;
        confirmed = true;
      }
      if (m.value1 == 1 || m.value1 == 2) break;
    }
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  if (!confirmed) {
    message = "Cancelled";
    gui::WDialogUnload(t.dialog);
    return;
  }
  selection.assign(static_cast<std::size_t>(lpr::nprof), 0);
  int rows = 0;
  gui::WGridGetCheckBox(t.grid, 3, selection, rows);
  // The size is set again after the read, so that an entry exists for every profile whatever
  // length the grid call leaves.
  selection.resize(static_cast<std::size_t>(lpr::nprof), 0);
  std::vector<double> numbers;
  // The numbers must be read before the dialog is unloaded; a field without a value counts as 0.
  for (const auto& number : t.numbers) numbers.push_back(field(number.first, 0.0));
  gui::WDialogUnload(t.dialog);
  if (std::none_of(selection.begin(), selection.end(), [](int s) { return s == 1; })) {
    message = t.refusal;
    return;
  }
  status = 0;
  // The mouse takes over from here: the ticked profiles are reported with status 0 and no point
  // has moved.
  if (manual == -1) return;
  double a = 1.0, b = 0.0;
  if (t.axis != 'O') {
    const double R = numbers[0], P = numbers[1], N = numbers[2];
    if (P == R) return;  // no map carries the reference itself elsewhere
    // Solves a R + b = R and a P + b = N. With R = 10, P = 20 and N = 21, a is 11 / 10 = 1.1 and b
    // is 10 * (-1) / 10 = -1, so 10 stays at 10 and 20 goes to 21.
    a = (N - R) / (P - R);
    b = R * (P - N) / (P - R);
  }
  for (int i = 1; i <= lpr::nprof; ++i) {
    // The selection counts from 0 and the profiles from 1.
    if (selection[static_cast<std::size_t>(i - 1)] != 1) continue;
    if (t.axis == 'O') {
      // An offset is the map with slope 1, applied once for each axis; the X pass also moves the
      // excluded regions.
      map_profile(lpr::profiles(i), lpr::profile_refl(i), 'X', 1.0, numbers[0]);
      map_profile(lpr::profiles(i), lpr::profile_refl(i), 'Y', 1.0, numbers[1]);
    } else {
      map_profile(lpr::profiles(i), lpr::profile_refl(i), t.axis, a, b);
    }
  }
}

}  // namespace

void Select_Profiles_OffsetAlign(int& manual, std::vector<int>& selection, int& status, std::string& message) {
  run_selection(offset, manual, selection, status, message);
}
void Select_Profiles_ScalingX(int& manual, std::vector<int>& selection, int& status, std::string& message) {
  run_selection(scaling_x, manual, selection, status, message);
}
void Select_Profiles_ScalingY(int& manual, std::vector<int>& selection, int& status, std::string& message) {
  run_selection(scaling_y, manual, selection, status, message);
}

// The typed steps are totals, and only their difference from the last ones is applied. With a last
// X step of 0.5 and 0.8 typed, dx is 0.3: profile 3 moves by 2 * 0.3 = 0.6 and ends 1.6 from its
// unshifted place. Typing 0 takes the shift back, apart from float rounding.
void Shift_Profiles(int& status, std::string& message) {
  status = -1;
  if (lpr::prf_loaded) {
    message = prf_refusal;
    return;
  }
  // Both columns start from the last steps, so pressing OK without typing gives a difference of 0.
  if (!accepted(Shift_Dialog, {{1334, lcs::Last_Shift_X}, {1336, lcs::Last_Shift_X}, {1335, lcs::Last_Shift_Y},
                               {1337, lcs::Last_Shift_Y}})) {
    message = "Cancelled";
    return;
  }
  const float sx = static_cast<float>(field(1334, lcs::Last_Shift_X));
  const float sy = static_cast<float>(field(1335, lcs::Last_Shift_Y));
  gui::WDialogUnload(Shift_Dialog);
  const float dx = sx - lcs::Last_Shift_X, dy = sy - lcs::Last_Shift_Y;
  for (int i = 1; i <= lpr::nprof; ++i) {
    // The factor is 0 for the first profile, which therefore stays put as the base of the series.
    const float k = static_cast<float>(i - 1);
    lpr::Diffraction_Pattern& p = lpr::profiles(i);
    for (int j = 1; j <= p.npts && j <= static_cast<int>(p.y.size()); ++j) {
      p.x(j) += k * dx;
      p.y(j) += k * dy;
    }
    lpr::Profile_Refl_Type& r = lpr::profile_refl(i);
    for (int j = 1; j <= r.nexcl; ++j) {
      r.excl_low(j) += k * dx;
      r.excl_high(j) += k * dx;
    }
    set_limits(p, true);
  }
  // Stored once every profile has moved, since the next call measures its difference from these
  // values. A cancelled dialog never gets here.
  lcs::Last_Shift_X = sx;
  lcs::Last_Shift_Y = sy;
  status = 0;
}

void Normalize_Profiles_Monitor(int& status, std::string& message) {
  status = -1;
  if (lpr::prf_loaded) {
    message = prf_refusal;
    return;
  }
  if (!lumq_io_files::Uniform_Profiles) {
    message = "Normalization impossible: non-uniform profiles";
    return;
  }
  double sum = 0.0;
  // Every monitor is checked before any intensity is scaled, so a refusal leaves no
  // half-normalised series, and the division by the monitor below cannot meet a zero.
  for (int i = 1; i <= lpr::nprof; ++i) {
    if (lpr::profiles(i).monitor < 1.0f) {
      message = "Normalization impossible: some profile has no valid monitor";
      return;
    }
    sum += lpr::profiles(i).monitor;
  }
  const double mean = lpr::nprof > 0 ? sum / lpr::nprof : 0.0;
  // Monitors below 1 were refused above, so the floor of 1 serves the case without profiles, where
  // the mean is set to 0.
  const double proposed = mean < 1.0 ? 1.0 : mean;
  if (!accepted(Normalize_Dialog, {{1345, proposed}, {1346, proposed}})) {
    message = "Cancelled";
    return;
  }
  double target = field(1346, proposed);
  gui::WDialogUnload(Normalize_Dialog);
  // A target below 1 is replaced by the proposed one, not refused.
  if (target < 1.0) target = proposed;
  for (int i = 1; i <= lpr::nprof; ++i) {
    lpr::Diffraction_Pattern& p = lpr::profiles(i);
    // With monitors 1000 and 3000 and the proposed target 2000, the factors are 2 and 2/3.
    const float factor = static_cast<float>(target / p.monitor);
    for (int j = 1; j <= p.npts && j <= static_cast<int>(p.y.size()); ++j) p.y(j) *= factor;
    // Only Y changed, so the X limits are kept.
    set_limits(p, false);
  }
  status = 0;
}

void Focus_Profile_Limits(int& status, std::string& message) {
  status = -1;
  if (!accepted(Focus_Dialog, {{1716, lgl::Graph_XMin}, {1717, lgl::Graph_XMax}, {1714, lgl::Graph_YMin},
                               {1715, lgl::Graph_YMax}})) {
    message = "Cancelled";
    return;
  }
  // Each limit falls back to its present value. All four are read before the unload and written
  // straight to the shared graph limits, which a cancelled dialog leaves alone.
  lgl::Graph_XMin = static_cast<float>(field(1716, lgl::Graph_XMin));
  lgl::Graph_XMax = static_cast<float>(field(1717, lgl::Graph_XMax));
  lgl::Graph_YMin = static_cast<float>(field(1714, lgl::Graph_YMin));
  lgl::Graph_YMax = static_cast<float>(field(1715, lgl::Graph_YMax));
  gui::WDialogUnload(Focus_Dialog);
  status = 0;
}

}  // namespace lumq_profile_shifts
