// The format dialogs of lumeo, the questions of its readers and the reading box.
#include "lmo_box0.h"

#include "lmo_file.h"

#include "lmo_box.h"
#include "lmo_box_sections.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"
#include "second_kit_windows.h"

#include <algorithm>
#include <map>
#include <span>
#include <optional>
#include <vector>

namespace lmo_box0 {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// One of the three format dialogs: its list, texts and sizes, and its records, defined at its
// first showing only, so that later showings keep the ticks of the last OK.
struct format_dialog {
  latx::barray1<lp::format_entry>* list;
  int count;
  const char* heading;
  std::optional<int> heading_width;
  int group_width;
  int radio_width;
  bool placed_buttons;  // OK and Cancel side by side under the last button, else placed by the kit
  const char* title;
  int width;
  std::vector<sk::DialogItem> items = {};
};

format_dialog data_dialog{&lp::lumeo_data_file, 16, "Format of data file:", std::nullopt, 150, 150, true,
                          "      Format of the data file      ", 170};
format_dialog raw_dialog{&lp::lumeo_raw_data_file, 8, "Format of raw data file:", std::nullopt, 110, 130, true,
                         "      Format of the raw data file      ", 150};
format_dialog profile_dialog{&lp::prof_fit_file, 7, "Format of Rietveld/profile data file:", 110, 140, 140, false,
                             "      Format of Rietveld data file      ", 160};

// Shows a format dialog with the button at position chosen on at its first showing; the position
// ticked after an OK (0 none), -1 after a Cancel.
int ask_format(format_dialog& dialog, int chosen) {
  if (dialog.items.empty()) {
    // The buttons widen to the longest label (about five units a character and the button's
    // circle), the heading to its text, and the group box and the dialog with them.
    std::size_t longest = 0;
    for (int k = 1; k <= dialog.count; ++k) longest = std::max(longest, trimmed((*dialog.list)(k).text).size());
    dialog.radio_width = std::max(dialog.radio_width, 5 * static_cast<int>(longest) + 20);
    dialog.group_width = std::max(dialog.group_width, dialog.radio_width + 15);
    const int heading = std::max(dialog.heading_width.value_or(80),
                                 5 * static_cast<int>(std::string(dialog.heading).size()));
    dialog.heading_width = heading;
    dialog.width = std::max({dialog.width, dialog.group_width + 15, heading + 15});
    dialog.items.resize(dialog.count + 4);
    auto& items = dialog.items;
    sk::set_dialog_item(items[0], sk::ItemStatic,
                        {.caption = dialog.heading, .width = dialog.heading_width, .font = lp::dialog_bold_font});
    sk::set_dialog_item(items[1], sk::ItemGroup, {.width = dialog.group_width});
    int y = 31;
    for (int k = 1; k <= dialog.count; ++k, y += 11)
      sk::set_dialog_item(items[k + 1], sk::ItemRadio,
                          {.caption = trimmed((*dialog.list)(k).text), .state = k == chosen ? 1 : 0, .x = 10, .y = y,
                           .width = dialog.radio_width});
    y += 11;  // 22 units under the last button
    const int n = dialog.count + 2;
    if (dialog.placed_buttons) {
      sk::set_dialog_item(items[n], sk::ItemOk, {.x = 10, .y = y});
      sk::set_dialog_item(items[n + 1], sk::ItemCancel, {.x = 60, .y = y});
    } else {
      sk::set_dialog_item(items[n], sk::ItemOk);
      sk::set_dialog_item(items[n + 1], sk::ItemCancel);
    }
  }
  if (sk::dialog_box(dialog.items, dialog.title, {.width = dialog.width, .font = lp::dialog_font}) != sk::ResultOk)
    return -1;
  for (int k = 1; k <= dialog.count; ++k)
    if (dialog.items[k + 1].state == 1) return k;
  return 0;
}

// The format k of a list as the filter of the open-file dialog.
void set_filter(std::array<std::string, 2>& filter, const latx::barray1<lp::format_entry>& list, int k) {
  filter[0] = list(k).text;
  filter[1] = list(k).pattern;
  filter[0].resize(256, ' ');
  filter[1].resize(256, ' ');
}


// Two exclusive answers, the first on when first_on: the position of the one on after an OK, else 0.
int ask_two(const char* first, const char* second, bool first_on, const std::string& title) {
  std::array<sk::DialogItem, 4> items;
  sk::set_dialog_item(items[0], sk::ItemRadio, {.caption = first, .state = first_on ? 1 : 0, .x = 30, .y = 10,
                                                .width = 100});
  sk::set_dialog_item(items[1], sk::ItemRadio, {.caption = second, .state = first_on ? 0 : 1, .x = 30, .y = 20,
                                                .width = 100});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 30, .y = 50});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 80, .y = 50});
  lp::ok = false;
  if (sk::dialog_box(items, title, {.width = 150, .height = 70, .font = lp::dialog_font}) != sk::ResultOk) return 0;
  lp::ok = true;
  return items[0].state == 1 ? 1 : 2;
}

}  // namespace

// ---------------------------------------------------------------- dialogs

void show_instructions(const std::string& begin, const std::string& end) {
  if (lp::help_files && instructions_hook) instructions_hook(begin, end);
}

int dialog_box_format(std::array<std::string, 2>& filter) {
  show_instructions("the data files format:", "1.2  open ");
  const int k = ask_format(data_dialog, lp::default_formats[0]);
  file_format = std::max(k, 0);
  if (k > 0) set_filter(filter, lp::lumeo_data_file, k);
  sk::destroy_window(instructions_window);
  instructions_window = 0;
  return 0;
}

int dialog_box_format_raw_data(std::array<std::string, 2>& filter) {
  show_instructions("the raw data files format:", "1.2  open ");
  const int k = ask_format(raw_dialog, lp::default_formats[1] - 50);
  file_format = k > 0 ? 50 + k : 0;
  if (k > 0) set_filter(filter, lp::lumeo_raw_data_file, k);
  if (sk::window_exists(instructions_window)) sk::destroy_window(instructions_window);
  instructions_window = 0;
  return 0;
}

int select_rietveld_format(std::array<std::string, 2>& filter) {
  lp::ok = false;
  const int k = ask_format(profile_dialog, lp::default_formats[2] - 99);
  file_format = 0;
  lp::ok = k >= 0;
  if (k <= 0) return 0;
  file_format = 99 + k;
  set_filter(filter, lp::prof_fit_file, k);
  raise_result_kind(file_format);
  return 0;
}

namespace {

std::array<bool*, 7> result_kinds() {
  return {&pmf_result, &rietveld_plot, &jana_result, &rietan_result, &debvin_result, &cif_result, &xnd_result};
}

}  // namespace

void raise_result_kind(int format) {
  if (format >= 100 && format <= 106) *result_kinds()[format - 100] = true;
}

void clear_result_kinds() {
  for (bool* kind : result_kinds()) *kind = false;
}

int instrm11_data_type(int& normalised) {
  const int answer = ask_two("normalised data", "raw un-normalised data", true, "INSTRM = 11 data file:");
  if (answer) normalised = answer == 1 ? 1 : 0;
  return 0;
}

int dialog_box_cps(bool& cps, const std::string& title) {
  const int answer = ask_two("Countings", "Counts per second", !cps, trimmed(title));
  if (answer) cps = answer == 2;
  return 0;
}

void close_reading_data_box() {
  if (sk::window_exists(reading_box)) sk::destroy_window(reading_box);
  if (sk::window_exists(box_parent_window)) sk::destroy_window(box_parent_window);
  reading_box = box_parent_window = 0;
}

int create_reading_data_box(const std::string& kind) {
  close_reading_data_box();
  box_parent_window = sk::create_window(
      {.title = "Lumeo", .x = 0.4, .y = 0.4, .width = 0.2, .height = 0.1, .style = sk::WindowScrollingText});
  static std::array<sk::DialogItem, 1> item;
  if (kind.substr(0, 7) == "process")
    sk::set_dialog_item(item[0], sk::ItemStatic, {.caption = "Processing data for plot. Please wait ...", .width = 200});
  else
    sk::set_dialog_item(item[0], sk::ItemStatic, {.caption = "Lumeo is reading the data", .width = 130});
  reading_box = sk::dialog_box(item, trimmed(data_file_name) + ":",
                               {.width = 250, .font = lp::dialog_font, .parent = box_parent_window, .modeless = true});
  return 0;
}

namespace {

// The label of pattern i: its number in three columns, "- " and its name.
std::string pattern_label(int i) {
  return trimmed(runtime_format::format_line("(I3)", i) + "- " + trimmed(lp::data_file_features(i).short_name));
}

// The item records of the selections of 2 to 31 patterns, kept for the whole run.
std::array<sk::DialogItem, 33> fixed_selection_items;

// Shows a selection of the held patterns in items, two a pattern (bare box and label) or one. The
// columns of the bare boxes are 200 units apart, so that their 170-unit labels stay clear of the
// next column, and the dialog is 200 units a column.
void select_files(bool labelled_boxes, std::span<sk::DialogItem> items) {
  const int n = lp::nb_patterns + lp::extra_pattern;
  const int per_pattern = labelled_boxes ? 1 : 2;
  const int column_step = labelled_boxes ? 125 : 200;
  const int row_step = labelled_boxes ? 11 : 10;
  const int top = labelled_boxes ? 11 : 10;
  auto defined = [&](int k, int kind, const sk::ItemSettings& settings) {
    if (sk::set_dialog_item(items[k - 1], kind, settings) == 0) return true;
    macros::show_message(" Problem with dialog box definition: item = " + runtime_format::format_line("(I3)", k),
                         "Lumeo message:");
    return false;
  };
  int k = 0, last_x = 10, last_y = top;
  for (int i = 1; i <= n; ++i) {
    last_x = 10 + column_step * ((i - 1) / 20);
    last_y = top + row_step * ((i - 1) % 20);
    const int state = lp::trace_pattern(i) ? 1 : 0;
    if (labelled_boxes) {
      if (!defined(++k, sk::ItemCheck, {.caption = pattern_label(i), .state = state, .x = last_x, .y = last_y,
                                        .width = 120}))
        return;
    } else {
      if (!defined(++k, sk::ItemCheck, {.state = state, .x = last_x, .y = last_y, .width = 10}) ||
          !defined(++k, sk::ItemStatic, {.caption = pattern_label(i), .x = last_x + 20, .y = last_y, .width = 170}))
        return;
      last_x += 20;
    }
  }
  const int y = last_y + (n > 20 ? top + row_step * 19 - last_y : 0) + (labelled_boxes ? 20 : 15);
  if (!defined(++k, sk::ItemOk, {.x = last_x, .y = y}) || !defined(++k, sk::ItemCancel, {.x = last_x + 50, .y = y}))
    return;
  const int columns = (n + 19) / 20;
  const int width = std::max(1, columns) * (labelled_boxes ? 150 : 200) + (labelled_boxes ? 0 : 10);
  const int result = sk::dialog_box(std::span(items).first(k),
                                    multi_columns ? "Select columns to plot -" : "Select files to plot -",
                                    {.width = width, .font = lp::dialog_font});
  n_patterns_shown = 0;
  select_files_ok = false;
  if (result == sk::ResultOk) {
    select_files_ok = true;
    int first = 0;
    for (int i = 1; i <= n; ++i) {
      const bool ticked = items[per_pattern * (i - 1)].state == 1;
      lp::trace_pattern(i) = ticked ? 1 : 0;
      if (!ticked) continue;
      ++n_patterns_shown;
      if (!first) first = i;
    }
    if (first) current_pattern = first;
  } else {
    n_patterns_shown = lp::nb_patterns;
  }
  if (labelled_boxes && n_patterns_shown == 1 && !qvseq_hkl_plot)
    main_legend = lp::data_file_features(current_pattern).short_name;
}

// A selection whose item list is made for this call: nb_item records for n patterns.
void select_files_in_new_list(bool labelled_boxes) {
  const int n = lp::nb_patterns + lp::extra_pattern;
  if (lmo_box::nb_item < (labelled_boxes ? 1 : 2) * n + 2 || static_cast<std::size_t>(n) > lp::trace_pattern.size()) {
    macros::show_message(" >> Allocation problem: dialog_item !", "Lumeo message:");
    return;
  }
  std::vector<sk::DialogItem> items(lmo_box::nb_item);
  select_files(labelled_boxes, items);
}

}  // namespace

void dialog_box_select_files() { select_files_in_new_list(false); }

void new_dialog_box_select_files() { select_files_in_new_list(true); }

void dialob_box_select_files_nb_item() {
  const int n = lmo_box::nb_item;
  if (n < 4 || n > 33 || lp::nb_patterns + lp::extra_pattern != n - 2) return;
  select_files(true, std::span(fixed_selection_items).first(n));
}

void dialog_box_same_for_all(const std::string& text) {
  static std::array<sk::DialogItem, 5> items;
  const std::string t = trimmed(text);
  const std::string first = ("same " + t.substr(0, std::min<std::size_t>(t.size(), 27)) + " for all files").substr(0, 32);
  sk::set_dialog_item(items[0], sk::ItemRadio, {.caption = first, .state = 1, .width = 150});
  sk::set_dialog_item(items[1], sk::ItemRadio, {.caption = "one file, one " + text.substr(0, 18), .width = 150});
  sk::set_dialog_item(items[2], sk::ItemRadio, {.caption = "for a particular file", .width = 150});
  sk::set_dialog_item(items[3], sk::ItemOk);
  sk::set_dialog_item(items[4], sk::ItemCancel);
  lp::ok = false;
  // The buttons are wide enough for their 32 characters, the dialog for them and the kit's margins.
  if (sk::dialog_box(items, "Select " + t, {.width = 170, .font = lp::dialog_font}) != sk::ResultOk) return;
  lp::ok = true;
  same_for_all = items[0].state == 1;
  only_one_pattern = items[2].state == 1;
}

void dialog_box_select_every_or_single() {
  static std::array<sk::DialogItem, 4> items;
  sk::set_dialog_item(items[0], sk::ItemRadio, {.caption = "for every file", .state = 1, .width = 125});
  sk::set_dialog_item(items[1], sk::ItemRadio, {.caption = "for a particular file", .width = 125});
  sk::set_dialog_item(items[2], sk::ItemOk);
  sk::set_dialog_item(items[3], sk::ItemCancel);
  lp::ok = false;
  // The dialog is as wide as its buttons and the kit's margins.
  if (sk::dialog_box(items, "Multiply data", {.width = 145, .font = lp::dialog_font}) != sk::ResultOk) return;
  lp::ok = true;
  single_pattern = items[1].state == 1;
}

void get_extension_box(std::string& extension) {
  static std::array<sk::DialogItem, 4> items;
  read_ok = false;
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = "Enter files extension:", .x = 10, .y = 10, .width = 100,
                                                 .font = lp::dialog_bold_font});
  // The field stands clear of the label's 100 units.
  sk::set_dialog_item(items[1], sk::ItemEdit, {.text = trimmed(extension), .x = 112, .y = 10, .width = 50});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 66, .y = 32, .width = 30});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 133, .y = 32, .width = 30});
  if (sk::dialog_box(items, "Lumeo: create buffer file", {.width = 200, .font = lp::dialog_font}) != sk::ResultOk)
    return;
  std::string field;
  lmo_box::ios = runtime_format::read_list(items[1].text, field);
  if (lmo_box::ios != 0 || trimmed(field).empty()) {
    if (lmo_box::ios == 0) lmo_box::ios = -1;
    return;
  }
  field = macros::left_adjusted(field.substr(0, 16));
  if (const auto semicolon = field.find(';'); semicolon != std::string::npos) field.resize(semicolon);
  if (field.starts_with('.'))
    field = "*" + field;
  else if (!field.starts_with("*."))
    field = "*." + field;
  read_ok = true;
  extension = field;
  extension.resize(256, ' ');
}

// ---------------------------------------------------------------- commands

void select_files_command() {
  lmo_box::log_line("> Select files to plot:");
  if (lmo_box::mpd_file_loaded && lmo_box::n_sections_shown == 1) {
    // One section of a multi-detector file shown: its counters.
    lmo_box::dialog_box_select_detecteurs();
    if (n_patterns_shown != 0) lumeo_commands::redraw_plot(), menu_module::modification_menus();
    return;
  }
  lmo_box::nb_item = lp::nb_patterns + lp::extra_pattern + 2;
  if (lmo_box::nb_item < 4) return;
  if (lmo_box::nb_item <= 33)
    dialob_box_select_files_nb_item();
  else
    new_dialog_box_select_files();
  if (!select_files_ok) return;
  // The menus follow the patterns now plotted (the commands of one pattern, of two, ...).
  menu_module::modification_menus();
  if (n_patterns_shown != 0) {
    main_legend.clear();
    lumeo_commands::redraw_plot();
    menu_module::modification_menus();
  }
  // Which patterns the choice plots, one line each.
  for (int i = 1; i <= lp::nb_patterns + lp::extra_pattern; ++i) {
    std::string name = trimmed(lp::data_file_features(i).short_name);
    name.resize(32, ' ');
    lmo_box::log_line(std::string(10, ' ') + name + (lp::trace_pattern(i) ? ": Y" : ": N"));
  }
}

namespace {

// A warning of the open commands: its box, and the text logged after " => " and a blank line.
void warn(const std::string& text, const std::string& title, const std::string& logged) {
  lp::message = text;
  lp::message_answer = sk::message_box(text, title);
  lmo_box::log_line(logged);
  lmo_box::log_line(" ");
}

}  // namespace

void open_file_command(int command) {
  static const std::map<int, const char*> titles = {
      {101, "> Open a data file:"}, {102, "> Open a raw data file: "}, {103, "> Open a Rietveld file: "}};
  lmo_box::log_line(titles.at(command));
  if (command == 103) lp::reinitialisation();
  // No room for one more pattern: said before any format is asked.
  if (command != 103 && lp::nb_patterns >= lp::Max_Patterns) {
    const std::string text =
        "!! Max_Patterns = " + runtime_format::format_line("(I3)", lp::Max_Patterns) + " in Lumeo.set !!";
    warn(text, "Lumeo Warning!", " => WARNING: " + text);
    return;
  }
  // A format that cannot join the patterns held is refused and the format asked again.
  for (;;) {
    file_format = 0;
    if (command == 101) dialog_box_format(file_filter);
    if (command == 102) dialog_box_format_raw_data(file_filter);
    if (command == 103) select_rietveld_format(file_filter);
    if (file_format == 0) return;
    if (command == 103 || lp::nb_patterns == 0 || !lp::tof_data) break;
    if (command == 101 && (file_format == 11 || file_format == 1 || file_format == 14)) break;
    const std::string text = command == 101
                                 ? "! Constant wavelength data cannot be mixed with time of flight data !"
                                 : "! Constant wavelength data cannot be mixed with time of flight data: please reset !";
    warn(text, "Lumeo message: ", " => " + text);
  }
  std::string name;
  const char* title = command == 103 ? "Select a Rietveld file:" : "Select a data file:";
  if (!sk::get_open_file_name(name, title, lp::last_dir, trimmed(file_filter[0]), trimmed(file_filter[1]),
                              sk::FileMustExist))
    return;
  if (command != 103) {
    lmo_box::log_line("          format:    " + trimmed(file_filter[0]));
    lmo_box::log_line("          file name: " + trimmed(name));
  }
  lmo_file::open_chosen_file(command, name, file_format);
}

}  // namespace lmo_box0
