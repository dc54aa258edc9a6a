// The sum, average and difference of profiles, the multiply dialog and the
// efficiency file.
#include "lumq_arith.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_graphics.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace lumq_arith {

namespace lpr = lumq_profiles;
namespace lsu = latx_string_utilities;
using lumq_profiles::Diffraction_Pattern;

namespace {

// The ids of a dialog's fields are also the values next_button hands back for its push buttons.
// select_all and deselect_all serve both the sum dialog and the multiply dialog, so a press is
// told apart by its window before its id is looked at.
constexpr int sum_label = 1338, sum_grid = 1331, select_all = 1332, deselect_all = 1333;
constexpr int list_a = 1226, list_b = 1227;
constexpr int multiply_grid = 1527, target_max = 1666, normalise = 1665, shift_field = 1530, set_shift = 1528,
              factor_field = 1531, set_factor = 1529, apply = 1532, save_totals = 1534, close_button = 1533;

// Builds the tables of the three dialogs at once; the commands call it before WDialogLoad. OK and
// Cancel carry the ids 1 and 2, which the commands compare as plain numbers.
void register_dialogs() {
  const gui::DialogField ok{.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true};
  const gui::DialogField cancel{.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true};
  const gui::DialogField all{.id = select_all, .kind = gui::FieldPushButton, .caption = "Selec. All", .beside = true};
  const gui::DialogField none{.id = deselect_all, .kind = gui::FieldPushButton, .caption = "Deselec. All",
                              .beside = true};
  gui::DialogField grid{.id = sum_grid, .kind = gui::FieldGrid, .height = 12};
  grid.columns = {{.kind = gui::FieldText, .heading = "File name", .width = 36},
                  {.kind = gui::FieldText, .heading = "Kind", .width = 8},
                  {.kind = gui::FieldInteger, .heading = "Points", .width = 8},
                  {.kind = gui::FieldCheckBox, .heading = "Select", .width = 6}};
  // Row i of the grid stands for profile slot i, so the grid needs room for as many rows as the
  // store has slots.
  grid.max_rows = lpr::Max_Profiles;
  gui::WDialogRegister({Sum_Dialog,
                        "Summation/Average of profiles",
                        {{.id = sum_label, .kind = gui::FieldStatic, .caption = " ", .width = 30}, grid, ok, cancel,
                         all, none}});

  gui::WDialogRegister({Difference_Dialog,
                        "Difference of profiles",
                        // Each heading over its own list.
                        {{.id = 1008, .kind = gui::FieldGroup, .caption = "Profile A"},
                         {.id = 1031, .kind = gui::FieldGroup, .caption = "Profile B", .beside = true},
                         {.id = list_a, .kind = gui::FieldList, .parent = 1008, .width = 22, .height = 10},
                         {.id = list_b, .kind = gui::FieldList, .parent = 1031, .width = 22, .height = 10},
                         ok,
                         cancel}});

  gui::DialogField factors{.id = multiply_grid, .kind = gui::FieldGrid, .height = 12};
  factors.columns = {{.kind = gui::FieldText, .heading = "File name", .width = 36},
                     {.kind = gui::FieldCheckBox, .heading = "Select", .width = 6},
                     {.kind = gui::FieldReal, .heading = "X shift", .width = 12, .format = "(F12.5)"},
                     {.kind = gui::FieldReal, .heading = "Y factor", .width = 12, .format = "(F12.5)"}};
  factors.max_rows = lpr::Max_Profiles;
  // The three number fields of the dialog differ in id and starting text alone. The texts match
  // the neutral values: 0 for a shift, 1 for a factor.
  const auto real = [](int id, const char* text) {
    return gui::DialogField{.id = id, .kind = gui::FieldReal, .text = text, .format = "(F12.4)", .width = 12};
  };
  gui::WDialogRegister(
      {Multiply_Dialog,
       "Multiply Y / Shift X",
       {{.id = 1008, .kind = gui::FieldStatic, .caption = "Multiply-Y / Shift-X patterns by user given values"},
        factors,
        real(target_max, "0.0000"),
        {.id = normalise, .kind = gui::FieldPushButton,
         .caption = "Set Y-Multipliers to normalize maxima to the given value", .beside = true},
        real(shift_field, "0.0000"),
        {.id = set_shift, .kind = gui::FieldPushButton, .caption = "Set X-Shift", .beside = true},
        real(factor_field, "1.0000"),
        {.id = set_factor, .kind = gui::FieldPushButton, .caption = "Set Y-Multiplier", .beside = true},
        {.id = select_all, .kind = gui::FieldPushButton, .caption = "Selec. All"},
        {.id = deselect_all, .kind = gui::FieldPushButton, .caption = "Deselec. All", .beside = true},
        {.id = apply, .kind = gui::FieldPushButton, .caption = "Apply", .default_button = true},
        {.id = save_totals, .kind = gui::FieldPushButton, .caption = "Save Shifts/Mult", .beside = true},
        {.id = close_button, .kind = gui::FieldPushButton, .caption = "Close", .beside = true}}});
}

// The kind is cut to ten characters and trimmed before it is compared, so trailing padding in the
// stored text does not stop "PRF" or "MONO" from matching.
std::string kind_of(int i) { return lsu::trim(lpr::profile_refl(i).kind.substr(0, 10)); }
// Profiles of these two kinds are kept out of sums, averages and differences; the multiply dialog
// accepts them.
bool refinement_result(int i) { return kind_of(i) == "PRF" || kind_of(i) == "MONO"; }
int point_count(int i) { return static_cast<int>(lpr::profiles(i).x.size()); }

// The push button (or close box) that ends the wait, after the expose messages have redrawn
// the main window; 0 when the kit has stopped.
int next_button(int dialog) {
  for (;;) {
    gui::MessageRecord m;
    const int kind = gui::WMessageWait(m);
    if (kind == gui::MsgNone) return 0;
    // Handled before the window test below, because an expose message may belong to the main
    // window, and that test would drop it.
    if (kind == gui::MsgExpose) lumq_graphics::Plot_Refresh_Overlay();
    if (m.win != dialog) continue;
    // The close box gives -1 and a stopped kit 0, so callers treat a result of zero or less as the
    // end of the dialog. Real button ids are positive.
    if (kind == gui::MsgCloseRequest) return -1;
    if (kind == gui::MsgPushButton) {
      // Makes this dialog the current one again, so that the field calls which follow the press
      // act on it even if another dialog was selected meanwhile.
      gui::WDialogSelect(dialog);
      return m.value1;
    }
  }
}

// The same X at every point; a NaN on either side counts as different.
bool same_positions(const Diffraction_Pattern& a, const Diffraction_Pattern& b) {
  // The sizes are compared first so that the loop cannot index past the end of b. The comparison
  // after it is exact, with no tolerance: grids that differ by one rounding step are refused.
  if (a.x.size() != b.x.size()) return false;
  for (int j = 1; j <= static_cast<int>(a.x.size()); ++j)
    if (!(a.x(j) == b.x(j))) return false;
  return true;
}

// Recomputes both limits from the points, needed after the intensities were combined since the
// copied limits belong to the source. A NaN fails both comparisons and is passed over. With no
// points the limits stay reversed, ymin at the largest float and ymax at its negative.
void set_y_limits(Diffraction_Pattern& p) {
  p.ymin = std::numeric_limits<float>::max();
  p.ymax = -std::numeric_limits<float>::max();
  for (const float y : p.y) {
    p.ymin = std::min(p.ymin, y);
    p.ymax = std::max(p.ymax, y);
  }
}

// A copy of profile source after the loaded ones; its slot.
int appended_copy(int source) {
  // The caller must have checked that nprof is below Max_Profiles, since nothing here does. The
  // slot is cleared before the copy, and nprof is raised last, once the new slot is filled.
  const int n = lpr::nprof + 1;
  lpr::Clear_Profile(lpr::profiles(n));
  lpr::Clear_Profile_Refl(lpr::profile_refl(n));
  lpr::Copy_Profile(lpr::profiles(source), lpr::profiles(n));
  lpr::Copy_Profile_Refl(lpr::profile_refl(source), lpr::profile_refl(n));
  lpr::nprof = n;
  return n;
}

// Replaces the kind, title and source name that appended_copy brought over from the source
// profile, so the result is listed under its own name.
void label(int slot, const std::string& kind, const std::string& title, const std::string& file) {
  lsu::assign_text(lpr::profile_refl(slot).kind, kind);
  lsu::assign_text(lpr::profiles(slot).title, title);
  lsu::assign_text(lpr::profile_refl(slot).source_name, file);
}

void fail(std::string_view text, int& status, std::string& message) {
  status = -1;
  message = text;
}

// Ticks column of every row of grid that may be ticked.
void tick_all(int grid, int column, bool combinable_only, int state) {
  // With combinable_only set, ticking skips the PRF and MONO rows, whose check boxes the sum
  // dialog makes read-only. Clearing (state 0) reaches every row, as an empty box is harmless
  // anywhere.
  for (int i = 1; i <= lpr::nprof; ++i)
    if (state == 0 || !combinable_only || !refinement_result(i)) gui::WGridPutCellCheckBox(grid, column, i, state);
}

// The rows ticked in the column of a grid, ascending; rows is the number of rows read.
std::vector<int> ticked_rows(int grid, int column, int& rows) {
  // One state per loaded profile, starting unticked. The vector counts from 0 and the grid rows
  // from 1, so row 3 is read from states[2] and returned as 3, which is also the slot number.
  std::vector<int> states(static_cast<std::size_t>(lpr::nprof), 0);
  rows = 0;
  gui::WGridGetCheckBox(grid, column, states, rows);
  std::vector<int> ticked;
  for (int i = 1; i <= rows && i <= static_cast<int>(states.size()); ++i)
    if (states[static_cast<std::size_t>(i - 1)] == 1) ticked.push_back(i);
  return ticked;
}

// The checks of the sum and average before anything is made; the failure text or empty.
std::string sum_refusal(const std::vector<int>& s) {
  // The order of the tests matters: the empty selection must be caught before s[0] is read, and
  // the point counts are compared before the positions so that the message names the simpler
  // cause. The room for the result is checked last, ahead of appended_copy.
  if (s.empty()) return "ERROR: No profile selected to make sum/average";
  if (s.size() == 1) return "ERROR: Only one profile selected to make sum/average";
  for (const int k : s)
    if (point_count(k) != point_count(s[0])) return "ERROR: The X step size of selected profiles are not equal";
  for (const int k : s)
    if (!same_positions(lpr::profiles(s[0]), lpr::profiles(k)))
      return "ERROR: The points of selected profiles are at different positions ";
  if (lpr::nprof >= lpr::Max_Profiles) return Store_Full_Message;
  return {};
}

}  // namespace

// Runs in three stages: the dialog loop until OK or cancel, the checks of the ticked rows, then
// the arithmetic on an appended copy. The store is not touched before the checks have passed, so a
// refusal leaves the profiles unchanged.
void Sum_Average_Profiles(int mode, int& status, std::string& message) {
  register_dialogs();
  gui::WDialogLoad(Sum_Dialog);
  gui::WDialogPutString(sum_label, mode == 0 ? "Sum of profiles" : "Average of profiles");
  gui::WGridRows(sum_grid, lpr::nprof);
  for (int i = 1; i <= lpr::nprof; ++i) {
    gui::WGridPutCellString(sum_grid, 1, i, lsu::trim(lpr::profile_refl(i).source_name));
    gui::WGridPutCellString(sum_grid, 2, i, kind_of(i));
    gui::WGridPutCellInteger(sum_grid, 3, i, point_count(i));
    gui::WGridPutCellCheckBox(sum_grid, 4, i, 0);
    // The row stays visible but cannot be ticked by hand; tick_all leaves it out as well, so
    // "Selec. All" does not get round this.
    if (refinement_result(i)) gui::WGridStateCell(sum_grid, 4, i, gui::FieldReadOnly);
  }
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceDefault, gui::PlaceDefault);
  for (;;) {
    const int button = next_button(Sum_Dialog);
    if (button == 1) break;
    if (button == 2 || button <= 0) {
      fail("Cancelled", status, message);
      gui::WDialogUnload(Sum_Dialog);
      return;
    }
    if (button == select_all) tick_all(sum_grid, 4, true, 1);
    if (button == deselect_all) tick_all(sum_grid, 4, false, 0);
  }
  int rows = 0;
  // The ticks are read while the dialog is still loaded, and the unload comes after.
  const std::vector<int> s = ticked_rows(sum_grid, 4, rows);
  gui::WDialogUnload(Sum_Dialog);
  if (const std::string refusal = sum_refusal(s); !refusal.empty()) {
    fail(refusal, status, message);
    return;
  }
  status = 0;
  // The first ticked profile becomes the starting sum, which is why the loop below begins at k =
  // 1; beginning at 0 would count it twice.
  const int n = appended_copy(s[0]);
  Diffraction_Pattern& result = lpr::profiles(n);
  for (std::size_t k = 1; k < s.size(); ++k) {
    const Diffraction_Pattern& p = lpr::profiles(s[k]);
    // The checks compared the X arrays; the loop is bounded by both Y arrays, so a shorter one
    // ends the addition instead of being read past its end.
    for (int i = 1; i <= static_cast<int>(result.y.size()) && i <= static_cast<int>(p.y.size()); ++i)
      result.y(i) = p.y(i) + result.y(i);
  }
  // The divisor is the number of ticked profiles. Three profiles with 10, 20 and 60 at one point
  // add up to 90 and average to 30. For a sum the division is skipped.
  if (mode != 0)
    for (float& y : result.y) y = y / static_cast<float>(s.size());
  set_y_limits(result);
  if (mode == 0)
    label(n, "SUMM", "Summation of profiles ", "<summation>");
  else
    label(n, "AVER", "Average of profiles ", "<Average>");
}

// Sets status to -1 at the start and to 0 at the very end, so each early return needs to supply
// just its message.
void Difference_Profiles(int& status, std::string& message) {
  status = -1;
  if (lpr::nprof < 1) {
    message = "No profile is loaded to make a difference";
    return;
  }
  std::vector<std::string> entries;
  // Entry i of both lists is profile i, so the chosen position can be used as a slot number
  // directly. Slot 3 from sample.dat is listed as "3. sample.dat", fitted to 20 characters.
  for (int i = 1; i <= lpr::nprof; ++i)
    entries.push_back(lsu::fit_width(lsu::trim(runtime_format::format_line("(i5)", i)) + ". " +
                                         lsu::trim(lpr::profile_refl(i).source_name),
                                     20));
  register_dialogs();
  gui::WDialogLoad(Difference_Dialog);
  gui::WDialogPutMenu(list_a, entries, 1);
  gui::WDialogPutMenu(list_b, entries, 1);
  gui::WDialogShow(gui::DialogModal);
  // Zero is no valid slot, so a list that yields no choice is caught by the range test below.
  // Choosing the same profile in both lists is allowed and gives zero at each finite point.
  int a = 0, b = 0;
  const bool accepted = gui::WDialogExitButton() != 2;
  if (accepted) {
    gui::WDialogGetMenu(list_a, a);
    gui::WDialogGetMenu(list_b, b);
  }
  gui::WDialogUnload(Difference_Dialog);
  if (!accepted) {
    message = "Cancelled";
    return;
  }
  if (a < 1 || a > lpr::nprof || b < 1 || b > lpr::nprof) {
    message = "No profile chosen to make a difference";
    return;
  }
  if (refinement_result(a) || refinement_result(b)) {
    message = "Difference operation in PRF file is not permitted";
    return;
  }
  if (point_count(a) != point_count(b)) {
    message = "Size of selected profiles must be the same";
    return;
  }
  if (!same_positions(lpr::profiles(a), lpr::profiles(b))) {
    message = "X arrays of each profiles are diferents";
    return;
  }
  if (lpr::nprof >= lpr::Max_Profiles) {
    message = Store_Full_Message;
    return;
  }
  const std::string title = "Difference of profiles: " + lsu::trim(lpr::profile_refl(a).source_name) + " - " +
                            lsu::trim(lpr::profile_refl(b).source_name);
  // The result starts as a copy of A and keeps its X grid, and B is then subtracted in place. With
  // 50 in A and 20 in B the new point holds 30; swapping the lists gives -30.
  const int n = appended_copy(a);
  Diffraction_Pattern& result = lpr::profiles(n);
  const Diffraction_Pattern& subtrahend = lpr::profiles(b);
  for (int i = 1; i <= static_cast<int>(result.y.size()) && i <= static_cast<int>(subtrahend.y.size()); ++i)
    result.y(i) = result.y(i) - subtrahend.y(i);
  set_y_limits(result);
  label(n, "DIFF", title, "<difference>");
  status = 0;
}

bool Write_Efficiency_File(std::span<const float> shift, std::span<const float> efficiency, std::string& message) {
  std::vector<std::string> lines;
  // The efficiencies decide the number of lines; an index beyond the end of shift is written with
  // a shift of 0. The index starts at 1, as the reader in Apply_Efficiency_Correction expects.
  for (std::size_t j = 0; j < efficiency.size(); ++j)
    lines.push_back(runtime_format::format_line("(i5,2f14.5)", static_cast<int>(j + 1),
                                                j < shift.size() ? shift[j] : 0.0f, efficiency[j]));
  // write_lines returns the reason as text, and an empty text means success; message is therefore
  // overwritten even when the file was written.
  message = lumq_checked_write::write_lines(Efficiency_File, lines);
  return message.empty();
}

namespace {

// The value starts as the fallback, so a cell from which the kit stores nothing counts as no shift
// or a factor of 1, as the caller asks.
double cell_real(int grid, int column, int row, double fallback) {
  double value = fallback;
  gui::WGridGetCellReal(grid, column, row, value);
  return value;
}

double field_real(int field, double fallback) {
  double value = fallback;
  gui::WDialogGetReal(field, value);
  return value;
}

// Applies the shift and the factor of every ticked row to its profile; false when none is ticked.
bool applied(int& count) {
  // count receives the number of grid rows read, not the number ticked. The caller keeps it as the
  // upper bound of its normalise and save loops.
  const std::vector<int> ticked = ticked_rows(multiply_grid, 2, count);
  if (count < 1 || ticked.empty()) return false;
  for (const int i : ticked) {
    if (i > lpr::nprof) continue;
    const float s = static_cast<float>(cell_real(multiply_grid, 3, i, 0.0));
    const float f = static_cast<float>(cell_real(multiply_grid, 4, i, 1.0));
    Diffraction_Pattern& p = lpr::profiles(i);
    for (float& x : p.x) x += s;
    for (float& y : p.y) y *= f;
    // Uncertainties scale with the data: a variance goes with the square of the factor, a standard
    // deviation with its size. For f = -2 a variance is multiplied by 4 and a standard deviation
    // by 2, so neither turns negative.
    const float sigma_factor = p.sigma_is_variance ? f * f : std::fabs(f);
    for (float& v : p.sigma) v *= sigma_factor;
    // The stored limits are scaled along with the points because the normalise button computes its
    // factors from ymax.
    p.ymin *= f;
    p.ymax *= f;
    // Shifts add up and factors multiply over repeated applies. Two rounds with shift 0.1 and
    // factors 2 and 3 leave totals of 0.2 and 6, and "Save Shifts/Mult" then writes 1/6 as the
    // efficiency.
    Total_XShift(i) += s;
    Total_YFactor(i) *= f;
  }
  return true;
}

}  // namespace

// The set and normalise buttons change grid cells alone; the profiles change when Apply is
// pressed. The cells keep their values afterwards, so a second Apply shifts and scales the ticked
// profiles once more. Work already applied stays when the dialog is closed.
void Multiply_Shift_Normalize(int& status, std::string& message) {
  register_dialogs();
  gui::WDialogLoad(Multiply_Dialog);
  gui::WGridRows(multiply_grid, lpr::nprof);
  gui::WGridStateColumn(multiply_grid, 1, gui::FieldReadOnly);
  for (int i = 1; i <= lpr::nprof; ++i) {
    gui::WGridPutCellString(multiply_grid, 1, i, lsu::trim(lpr::profile_refl(i).source_name));
    gui::WGridPutCellCheckBox(multiply_grid, 2, i, 0);
    gui::WGridPutCellReal(multiply_grid, 3, i, 0.0);
    gui::WGridPutCellReal(multiply_grid, 4, i, 1.0);
  }
  int count = lpr::nprof;
  gui::WDialogShow(gui::DialogModeless, gui::PlaceDefault, gui::PlaceDefault);
  status = -1;
  for (;;) {
    const int button = next_button(Multiply_Dialog);
    if (button == close_button || button <= 0) {
      message = "Cancelled";
      break;
    }
    if (button == apply) {
      if (!applied(count)) {
        message = "ERROR: No profile selected to multiply";
        break;
      }
      // The profiles were changed in place, so the plot is drawn again while the dialog stays
      // open.
      lumq_graphics::Plot_Draw_Mode();
    } else if (button == select_all) {
      tick_all(multiply_grid, 2, false, 1);
    } else if (button == deselect_all) {
      tick_all(multiply_grid, 2, false, 0);
    } else if (button == set_shift || button == set_factor) {
      // One branch serves both buttons: the shift goes to column 3 with 0 as its fallback, the
      // factor to column 4 with 1. The value is put in every row, ticked or not.
      const double value = field_real(button == set_shift ? shift_field : factor_field, button == set_shift ? 0.0 : 1.0);
      for (int i = 1; i <= lpr::nprof; ++i) gui::WGridPutCellReal(multiply_grid, button == set_shift ? 3 : 4, i, value);
    } else if (button == normalise) {
      const double target = field_real(target_max, 0.0);
      // A profile without a positive maximum keeps the factor 1.
      for (int t = 1; t <= count && t <= lpr::nprof; ++t) {
        const float ymax = lpr::profiles(t).ymax;
        // Target 1000 with a maximum of 250 gives the factor 4. After Apply has scaled ymax to
        // 1000, pressing the button again gives 1. The test for zero avoids a division by zero.
        gui::WGridPutCellReal(multiply_grid, 4, t, ymax != 0.0f ? target / ymax : 1.0);
      }
    } else if (button == save_totals) {
      std::vector<float> shifts, efficiencies;
      for (int i = 1; i <= count; ++i) {
        shifts.push_back(Total_XShift(i));
        // The file holds the divisor that undoes or repeats a correction, not the multiplier: a
        // total factor of 2 is stored as 0.5, and dividing by 0.5 doubles the intensity again. A
        // total of zero has no inverse and is written as 1.
        efficiencies.push_back(Total_YFactor(i) != 0.0f ? 1.0f / Total_YFactor(i) : 1.0f);
      }
      std::string failure;
      if (!Write_Efficiency_File(shifts, efficiencies, failure)) latx_gui_messages::Error_Message(failure);
    }
  }
  gui::WDialogUnload(Multiply_Dialog);
}

void Apply_Efficiency_Correction(int& status, std::string& message) {
  status = -1;
  int n = 0;
  bool any_points = false;
  for (int p = 1; p <= lpr::nprof; ++p) {
    // The longest profile sets the size of the two tables, so one file can serve profiles of
    // different lengths.
    n = std::max(n, lpr::profiles(p).npts);
    any_points = any_points || lpr::profiles(p).npts > 0;
  }
  if (lpr::nprof > 0 && !any_points) {
    message = "ERROR zero points in profiles!";
    return;
  }
  // Starting from shift 0 and efficiency 1 leaves points that the file does not mention unchanged.
  std::vector<float> shift(static_cast<std::size_t>(n), 0.0f), eff(static_cast<std::size_t>(n), 1.0f);
  std::string name;
  gui::WSelectFile("Input Efficiency File |*.eff;*.xy|", gui::SelectChangeDir + gui::SelectMultiple, name,
                   "Select Eff files to open");
  if (gui::WCommonDialogResult() != 1) {
    message = "Cancelled";
    return;
  }
  int unit = 0;
  lsu::get_logunit(unit);
  // The negative unit is tested first, so no open is attempted without a usable unit number.
  if (unit < 0 ||
      runtime_units::open(unit, lsu::trim(name), {.status = "old", .position = "rewind", .action = "read"}) != 0) {
    message = "ERROR opening the file " + lsu::trim(name);
    return;
  }
  status = 0;
  const runtime_format::record_source next_line = [unit](std::string& line) {
    return runtime_units::read_line(unit, line) == 0;
  };
  // Reads at most n records and stops at the first that cannot be read, the end of the file
  // included. Records may come in any order, since the index k places them; for a repeated index
  // the last one read counts.
  for (int entry = 1; entry <= n; ++entry) {
    int k = 0;
    float s = 0.0f, e = 1.0f;
    if (runtime_format::read_list(next_line, k, s, e) != 0) break;
    if (k < 1 || k > n) continue;  // no room for an index outside the longest profile
    shift[static_cast<std::size_t>(k - 1)] = s;
    eff[static_cast<std::size_t>(k - 1)] = e;
  }
  runtime_units::close(unit);
  // A zero, negative or very small efficiency would blow up or flip the intensity in the division
  // below, so such entries count as 1.
  for (float& e : eff)
    if (e < 1.0e-4f) e = 1.0f;
  for (int p = 1; p <= lpr::nprof; ++p) {
    Diffraction_Pattern& pattern = lpr::profiles(p);
    // The correction goes by point index, not by X: entry j acts on point j of each profile. With
    // shift 0.1 and efficiency 0.5, a point at 20 with intensity 100 moves to 20.1 with 200.
    for (int j = 1; j <= pattern.npts && j <= n; ++j) {
      pattern.x(j) += shift[static_cast<std::size_t>(j - 1)];
      pattern.y(j) = pattern.y(j) / eff[static_cast<std::size_t>(j - 1)];
    }
  }
}

}  // namespace lumq_arith
