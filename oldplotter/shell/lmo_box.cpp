// The shared dialog state and helpers of lumeo, the scroll-bar callback and the integer entry.
#include "lmo_box.h"

#include "lmo_box_regions.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <array>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// The records of the integer entry and the mode it last showed.
std::array<sk::DialogItem, 4> enter_integer_records;
std::string enter_integer_label(64, ' ');
// Filled by the mode chosen at each call; the maximum is used again after the dialog closes, to
// cap the answer.
int enter_integer_width = 0, enter_integer_min = 0, enter_integer_max = 0;

}  // namespace

// ---------------------------------------------------------------- helpers

void read_integer(const std::string& text, int& value) {
  int read = 0;
  // The number is read into a local first, so a text that fails to read leaves the caller's value
  // as it was. The status is shared and the next reading overwrites it, so test it right after the
  // call.
  ios = runtime_format::read_list(text, read);
  if (ios == 0) value = read;
}

void read_real(const std::string& text, float& value) {
  float read = 0.0f;
  ios = runtime_format::read_list(text, read);
  if (ios == 0) value = read;
}

std::string field_text(float value) {
  std::string text = macros::transf_variable_text_formate(value);
  // Pads short texts with blanks and would cut longer ones, so the length is 16 in every case.
  text.resize(16, ' ');
  return text;
}

void blank_as_zero(std::span<sk::DialogItem> items) {
  for (sk::DialogItem& item : items)
    if (item.kind == sk::ItemEdit && trimmed(item.text).empty()) item.text = "0.0";
}

int curve_count() { return lp::nb_patterns + lp::extra_pattern; }

void log_line(const std::string& line) {
  if (lp::write_log_file) menu_module::write_log_file(trimmed(line));
}

// ---------------------------------------------------------------- dialogs

int horiz_scroll_proc(int, std::span<sk::DialogItem> items, int k) {
  // k counts from 1, so the bar is items[k - 1] and its caption items[k]. A bar in the last place
  // has no record after it and is left alone: with 5 items, k may be 1 to 4.
  if (k < 1 || k >= static_cast<int>(items.size())) return 1;
  sk::DialogItem& bar = items[k - 1];
  sk::update_dialog_item_s(items[k], {.caption = runtime_format::format_line("(I4)", bar.state) + " "});
  sk::update_dialog_item_s(bar, {.state = bar.state});
  return 1;
}

int dialog_box_enter_integer(const std::string& key, int& value) {
  const std::string mode = trimmed(key);
  std::string label;
  if (mode == "iterations") {
    label = "Number of " + mode + " for smoothing procedure:";
    enter_integer_width = 200, enter_integer_min = 0, enter_integer_max = 100;
  } else if (mode == "excluded regions") {
    label = "Number of " + mode + " (<10):";
    enter_integer_width = 150, enter_integer_min = 0, enter_integer_max = 10;
  } else if (mode == "points in window") {
    label = "Number of " + mode + " for Fourier filtering:";
    enter_integer_width = 200, enter_integer_min = 0, enter_integer_max = 1000;
  } else if (mode == "only_one_file") {
    label = "Select the numor of file:";
    // The bound counts the held patterns only, so the calculated pattern after them cannot be
    // chosen here.
    enter_integer_width = 200, enter_integer_min = 1, enter_integer_max = lp::nb_patterns;
  }
  label.resize(64, ' ');
  enter_integer_label = label;
  // The pattern chosen opens at the first one while none has been chosen.
  const int opening = mode == "only_one_file" ? std::clamp(value, 1, std::max(1, enter_integer_max)) : value;

  // The label, 250 units wide at its mode's widths, is given the dialog's width less its margins, and
  // the dialog widens to a label that needs more (a bold character is about five units wide).
  const std::string shown = trimmed(enter_integer_label);
  // The 49 characters of the Fourier label need 5 * 49 + 10 = 255 units, more than the mode's 200,
  // so the dialog becomes 255 wide; the 25 of the file label need 135 and leave it at 200.
  const int width = std::max(enter_integer_width, 5 * static_cast<int>(shown.size()) + 10);
  auto& items = enter_integer_records;
  sk::set_dialog_item(items[0], sk::ItemStatic,
                      {.caption = shown, .x = 5, .y = 10, .width = width - 10,
                       .font = lp::dialog_bold_font});
  sk::set_dialog_item(items[1], sk::ItemEdit,
                      {.flags = sk::ItemNoGroup, .text = std::to_string(opening), .state = opening, .x = 50,
                       .width = 25, .value_type = sk::ValueInteger,
                       .low = static_cast<double>(enter_integer_min),
                       .high = static_cast<double>(enter_integer_max), .step = 1.0});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 25, .y = 43});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 75, .y = 43});
  const int result = sk::dialog_box(items, "", {.width = width, .font = lp::dialog_font});

  // An emptied field counts as 0, not as a reading error.
  if (trimmed(items[1].text).empty()) items[1].text = "0";
  lp::ok = false;
  if (result == sk::ResultOk) {
    int read = value;
    read_integer(items[1].text, read);
    // Leaves with ok false and value untouched, before the cap below.
    if (ios != 0) return 0;
    value = read;
    lp::ok = true;
  }
  // With a maximum of 100, a 150 that was read becomes 100 and ok stays true. A Cancel passes here
  // too, so the caller's own value is also capped.
  if (value > enter_integer_max) value = enter_integer_max;
  return 0;
}

std::span<sk::DialogItem> enter_integer_items() { return enter_integer_records; }

// ---------------------------------------------------------------- commands

void excluded_regions_command() {
  // Set before the question, so a Cancel leaves the regions undrawn while their number is kept.
  hide_excluded_regions = true;
  dialog_box_enter_integer("excluded regions", nb_excluded_regions);
  if (!lp::ok) return;
  hide_excluded_regions = false;
  // The next dialog takes its item count from here, so this must come before it: 2 regions give 10
  // items.
  nb_item = 3 * nb_excluded_regions + 4;
  // With no regions there are no limits to ask, and the plot is redrawn at once; otherwise the
  // redraw waits for ok after the limits dialog.
  bool redraw = nb_excluded_regions == 0;
  if (!redraw) {
    dialog_box_excluded_regions();
    redraw = lp::ok;
  }
  if (redraw && lp::nb_patterns > 0) lumeo_commands::redraw_plot();
  // Logged whether or not the limits were accepted, with the values then held.
  log_line("> Excluded regions:     " + runtime_format::format_line("(I3)", nb_excluded_regions));
  for (int i = 1; i <= nb_excluded_regions; ++i)
    log_line(runtime_format::format_line("(2F10.4)", lp::angle_min_zone_exclue(i), lp::angle_max_zone_exclue(i)));
}

}  // namespace lmo_box
