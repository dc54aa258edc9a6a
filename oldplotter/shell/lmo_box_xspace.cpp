// The X-space, wavelength, coefficient and GSAS data-type dialogs of lumeo.
#include "lmo_box_xspace.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_prf_cif.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Settles what the X axis of the patterns means and what is needed to convert it: the native
// space, the wavelength, the time-of-flight or energy coefficient and the kind of GSAS data.
// X_space holds the current space, 1 for the native one and 2 to 5 for q, d, sin(theta)/lambda and
// 1/d. The conversion itself is a function installed from outside, and X_space moves to the new
// space after it has reported success. The one-number dialogs share a helper and report through
// flags, which callers must read because the return value is 0 in each case.
constexpr float eps = 1.0e-6f;

// Kept between calls, so that these two dialogs are built once and not reset to their first button
// at each opening.
std::vector<sk::DialogItem> native_records, gsas_records;

// The spaces of the transformation dialog last accepted (0 none).
int initial_space = 0, final_space = 0;

std::string pattern_label(int n) {
  return runtime_format::format_line("(I3)", n) + "- " + trimmed(lp::data_file_features(n).short_name);
}

// The dialog of one number of pattern n: a label, the field, OK and Cancel; the field's text after
// an OK, nullopt otherwise.
std::optional<std::string> ask_number(const std::string& label, float value, const std::string& title) {
  std::array<sk::DialogItem, 4> items;
  // Counts 5 units per character plus margins, with a floor of 100: a label of 30 characters gives
  // 160.
  const int width = std::max(100, 5 * static_cast<int>(label.size()) + 10);
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = label.substr(0, 128), .x = 5, .y = 5, .width = width - 10});
  sk::set_dialog_item(items[1], sk::ItemEdit, {.text = field_text(value), .x = 5, .y = 17, .width = 60});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 5, .y = 35});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 50, .y = 35});
  const int title_width = 5 * static_cast<int>(title.size());
  const int result =
      sk::dialog_box(items, title, {.width = std::max(width, title_width), .font = lp::dialog_font});
  // An OK on a blank field counts as a Cancel, so callers need not test for an empty text.
  if (trimmed(items[1].text).empty() || result != sk::ResultOk) return std::nullopt;
  return items[1].text;
}

// Converts the plotted patterns from one space (1 to 5) to another through the installed
// conversion; false when nothing was converted.
bool convert_x_space(int from, int to) {
  // Spaces count from 1, so entry 0 is a filler; from and to must lie in 1 to 5.
  static constexpr std::array<const char*, 6> codes = {"", "2theta", "q", "d", "stl", "1sd"};
  // Calling an empty std::function would throw, so the user is told instead and the data stay as
  // they are.
  if (!x_space_conversion) {
    lumeo_commands::not_available("Conversion between X spaces");
    return false;
  }
  return x_space_conversion(codes[from], codes[to]);
}

}  // namespace

int dialog_box_x_space() {
  auto& items = native_records;
  if (items.empty()) {
    items.resize(6);
    const char* captions[3] = {"2Theta (deg.)", "t.o.f. (microsec.)", "Energy (KeV)"};
    for (int k = 0; k < 3; ++k)
      sk::set_dialog_item(items[k], sk::ItemRadio,
                          {.caption = captions[k], .state = k == 0 ? 1 : 0, .x = 20, .y = 10 + 12 * k, .width = 100});
    sk::set_dialog_item(items[3], sk::ItemStatic, {.x = 20, .y = 46, .width = 100});
    sk::set_dialog_item(items[4], sk::ItemOk, {.x = 15, .y = 58});
    sk::set_dialog_item(items[5], sk::ItemCancel, {.x = 75, .y = 58});
  }
  if (sk::dialog_box(items, "Select the X data space:", {.width = 130, .font = lp::dialog_font}) != sk::ResultOk)
    return 0;
  const int space = items[0].state == 1 ? 1 : items[1].state == 1 ? 2 : items[2].state == 1 ? 3 : 0;
  if (space == 0) return 0;
  lp::x_legend_text = lp::axis_titles[space - 1];
  // Exactly one of the three flags ends up true, since space is 1, 2 or 3 here.
  lp::cw_data = space == 1, lp::tof_data = space == 2, lp::ed_data = space == 3;
  return 0;
}

// Each group takes six records, its frame and five buttons: the initial spaces are items 1 to 5
// and the final ones items 7 to 11.
int change_x_space_from_x1_to_x2() {
  std::array<sk::DialogItem, 14> items;
  const char* captions[5] = {"2theta/tof/Energy", "Q (Å-1)", "d (Å)", "SinTheta/l (Å-1)", "s=1/d (Å-1)"};
  const int x_space = lp::X_space;
  // Proposes the next space as the target: 1 gives 2 and 3 gives 4, while 4 and 5 go back to 1. A
  // negative X_space gives 0, which leaves the final buttons off.
  const int final_on = x_space < 0 ? 0 : x_space + 2 > 5 ? 1 : x_space + 1;
  for (int group = 0; group < 2; ++group) {
    const int x = 5 + 110 * group;
    sk::set_dialog_item(items[6 * group], sk::ItemGroup,
                        {.caption = group == 0 ? "Initial space:" : "Final space:", .x = x, .y = 5, .width = 100,
                         .height = 72, .font = lp::dialog_bold_font});
    for (int k = 1; k <= 5; ++k)
      sk::set_dialog_item(items[6 * group + k], sk::ItemRadio,
                          {.caption = captions[k - 1], .state = k == (group == 0 ? x_space : final_on) ? 1 : 0,
                           .x = x + 8, .y = 5 + 12 * k, .width = 88});
  }
  sk::set_dialog_item(items[12], sk::ItemOk, {.x = 55, .y = 84});
  sk::set_dialog_item(items[13], sk::ItemCancel, {.x = 125, .y = 84});
  if (sk::dialog_box(items, "X space transformation", {.width = 220, .font = lp::dialog_font}) != sk::ResultOk)
    return 0;
  // A group with no button on keeps the space of the last accepted dialog, or 0 if there was none;
  // the test for 1 and above below stops that 0 from reaching the conversion.
  for (int k = 1; k <= 5; ++k) {
    if (items[k].state == 1) initial_space = k;
    if (items[6 + k].state == 1) final_space = k;
  }
  if (initial_space == final_space) return 0;
  if (initial_space >= 1 && final_space >= 1 && convert_x_space(initial_space, final_space))
    lp::X_space = final_space;  // the menu marks follow the data
  lumeo_commands::redraw_plot();
  return 0;
}

int select_longueurdonde(int& n) {
  std::string label = pattern_label(n);
  if (lmo_box0::rietveld_plot && lmo_file::prf_loaded) {
    std::string directory;
    macros::get_name_directory(trimmed(lp::current_file), label, directory);
  }
  // The title says "new" just while the wavelength is being changed and the pattern asked is not
  // the current one.
  const std::string title = changing_wavelength && n != lmo_box0::current_pattern ? " Enter new wavelength (Å):"
                                                                                   : " Enter wavelength (Å):";
  const auto text = ask_number(label, lp::longueur_d_onde(n), title);
  // Both flags are cleared before the checks, so that each early return reports failure.
  lp::ok = wavelength_ok = false;
  if (!text) return 0;
  float value = 0.0f;
  read_real(*text, value);
  // Written as a negated comparison so that a NaN is refused as well; 0.1 itself is refused, 1.54
  // accepted.
  if (ios != 0 || !(value > 0.1f)) return 0;
  lp::longueur_d_onde(n) = value;
  lp::ok = wavelength_ok = true;
  return 0;
}

int coefficient_passage(int& n) {
  const std::string title = lp::tof_data ? "Enter p1 coefficient: t.o.f. = p1 . d(Å):"
                                         : "Enter p1 coefficient: energy (KeV) = p1 / d(Å):";
  const auto text = ask_number(pattern_label(n), lp::p1(n), title);
  p1_ok = false;
  if (!text) return 0;
  // Starts from the stored coefficient, which stays in the record if the text cannot be read.
  float value = lp::p1(n);
  read_real(*text, value);
  if (ios != 0) return 0;
  lp::p1(n) = value;
  // The number is stored either way, but only one above eps is reported as usable: entering 0
  // stores 0 and leaves p1_ok false.
  p1_ok = value > eps;
  return 0;
}

int dialog_box_2theta_tof() {
  auto& items = gsas_records;
  if (items.empty()) {
    items.resize(3);
    sk::set_dialog_item(items[0], sk::ItemRadio,
                        {.caption = "Constant Wavelength data", .state = 1, .x = 20, .y = 10, .width = 120});
    sk::set_dialog_item(items[1], sk::ItemRadio, {.caption = "Time of flight data", .x = 20, .y = 22, .width = 120});
    sk::set_dialog_item(items[2], sk::ItemOk, {.x = 55, .y = 40});
  }
  std::string title = "      Type of GSAS data";
  title.resize(30, ' ');
  if (sk::dialog_box(items, title, {.width = 150, .font = lp::dialog_font}) != sk::ResultOk) return 0;
  const bool tof = items[1].state == 1;
  // The kind changes only if it agrees with the patterns already held; a refusal leaves tof_data
  // as it was and clears read_ok.
  if (data_kind_fits(tof)) lp::tof_data = tof;
  return 0;
}

bool data_kind_fits(bool tof) {
  // With one pattern there is nothing to clash with, so either kind passes. With three
  // constant-wavelength patterns, a time-of-flight one is refused.
  if (lp::nb_patterns == 1 || lp::tof_data == tof) return true;
  const std::string text = tof ? "! Time of flight data cannot be mixed with constant wavelength data !"
                               : "! Constant wavelength data can not be midex with time of flight data !";
  macros::show_message(text, "Lumeo message:");
  if (lp::write_log_file) {
    menu_module::write_log_file(tof ? " => ! Time of flight data cannot be mixed with constant wavelength data !"
                                    : " => ! Constant wavelength data cannot be mixed with time of flight data !");
    menu_module::write_log_file(" ");
  }
  read_ok = false;
  return false;
}

void wavelength_command() {
  log_line("> Enter wavelength (A)");
  lmo_box0::same_for_all = false;
  lp::ok = true;
  if (lmo_box0::n_patterns_shown > 1) {
    lmo_box0::dialog_box_same_for_all("wavelength");
    if (!lp::ok) return;
    if (lmo_box0::only_one_pattern) dialog_box_enter_integer("only_one_file", lp::selected_pattern);
  }
  // The one-pattern choice counts only if it was asked in this command; with a single pattern
  // shown, a value left from an earlier command is ignored.
  const bool one = lmo_box0::n_patterns_shown > 1 && lmo_box0::only_one_pattern;
  for (int i = 1; i <= curve_count(); ++i) {
    if (!lp::trace_pattern(i) || (one && i != lp::selected_pattern)) continue;
    select_longueurdonde(i);
    if (lmo_box0::same_for_all) {
      // Patterns before i were skipped as not plotted, so copying from i + 1 onwards reaches the
      // remaining plotted ones.
      for (int j = i + 1; j <= curve_count(); ++j)
        if (lp::trace_pattern(j)) lp::longueur_d_onde(j) = lp::longueur_d_onde(i);
      return;
    }
  }
}

void native_x_space_command() {
  log_line("> Plot in 2Theta/tof/energy space");
  if (lp::X_space == 1 && !lp::cw_data && !lp::tof_data && !lp::ed_data) {
    dialog_box_x_space();
  } else if (lp::X_space >= 2 && lp::X_space <= 5) {
    // A failed conversion returns before X_space is set to 1, so the recorded space still matches
    // the data.
    if (!convert_x_space(lp::X_space, 1)) return;
  }
  lp::X_space = 1;
  lumeo_commands::redraw_plot();
}

}  // namespace lmo_box
