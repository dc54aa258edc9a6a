// The dialog of the plot window and its graduations.
#include "lmo_zoom.h"

#include "lmo_box.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace lmo_zoom {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

std::string number_text(float value) { return trimmed(macros::transf_variable_text_formate(value)); }

// The label of an extremum row: its name and the data's extremum.
std::string extremum_label(const char* name, float data) { return trimmed(name + number_text(data) + ") : "); }

// Binds one axis's settings by reference, so that read_axis serves X and Y alike and writes
// straight into the plot's variables. It is filled by position, so the order of the members must
// match the lists in new_dialog_box_zoom.
struct axis {
  float &plot_min, &plot_max, &zoom_min, &zoom_max;
  bool &min_auto, &max_auto;
  int& major;
  bool& auto_graduations;
  float &first, &last;
  bool &first_auto, &last_auto;
  char name;
  double identical;  // below this ratio the end graduations count as identical
  const char* tail;  // ends the message of a bad number of intervals read first
};

// One message ends the reading; false.
bool refused(const std::string& text) {
  macros::show_message(text, "Lumeo message:");
  return false;
}

// Leaves the value unchanged when the text is not a number, and leaves the status in lmo_box::ios.
bool read_real(const std::string& text, float& value) {
  float read = 0.0f;
  lmo_box::ios = runtime_format::read_list(text, read);
  if (lmo_box::ios == 0) value = read;
  return lmo_box::ios == 0;
}

// Reads the rows of one axis from item `at` (its Xmin field's row); false at the first refusal.
bool read_axis(const std::span<sk::DialogItem> items, int at, axis& a) {
  const std::string n(1, a.name);
  // Each row takes three items, namely label, field and box, so the fields are 3 apart and each
  // box follows its field. With at = 2, row 3 has its field in item 11 and its box in item 12.
  auto field = [&](int row) { return items[at + 3 * row].text; };
  auto box = [&](int row) { return items[at + 3 * row + 1].state == 1; };
  // The extremum is read from its field whether or not the box is ticked; the box only sets the
  // flag.
  a.min_auto = box(0);
  if (!read_real(field(0), a.plot_min)) return refused(" ! Erroneous value for " + n + "min !");
  // Copied before the graduations are read: a first graduation below the minimum moves plot_min
  // later on, but not zoom_min.
  a.zoom_min = a.plot_min;
  a.max_auto = box(1);
  if (!read_real(field(1), a.plot_max)) return refused(" ! Erroneous value for " + n + "max !");
  a.zoom_max = a.plot_max;
  // Used twice, with different message endings. It reads the status that read_integer leaves in
  // lmo_box::ios.
  auto read_intervals = [&](const char* tail) {
    lmo_box::read_integer(field(2), a.major);
    return lmo_box::ios == 0 || refused(" ! Erroneous value for the number of " + n + " intervals" + tail);
  };
  if (box(2))
    a.major = 0;
  else if (!read_intervals(a.tail))
    return false;
  a.auto_graduations = a.major == 0;
  a.first_auto = box(3);
  if (a.first_auto) {
    a.first = 0.0f;
  } else {
    if (!read_real(field(3), a.first)) return refused(" ! Erroneous value for the first " + n + " graduation !");
    // The axis is widened to take in the graduation: a minimum of 10 with a first graduation of 5
    // gives a minimum of 5. The last graduation extends the maximum in the same way.
    if (a.first < a.plot_min) a.plot_min = a.first;
  }
  a.last_auto = box(4);
  if (a.last_auto) {
    a.last = 0.0f;
  } else {
    if (!read_real(field(4), a.last)) return refused(" ! Erroneous value for the last " + n + " graduation !");
    if (a.last > a.plot_max) a.plot_max = a.last;
  }
  // Compared only when both are typed, as an automatic one holds 0 here. On an X axis from 0 to
  // 100, graduations at 20 and 20.5 give 0.005, below the limit of 0.01, and are refused.
  if (!a.first_auto && !a.last_auto) {
    if (a.last < a.first) return refused(" ! Warning: last " + n + " graduation < first " + n + " graduation !");
    if (std::fabs((a.last - a.first) / (a.plot_max - a.plot_min)) < a.identical)
      return refused(a.name == 'X' ? " ! Warning: First and last X graduations are identical !"
                                   : " ! First and last Y graduations are identical !");
  }
  // One typed graduation is enough to end the automatic mode. The number of intervals is then read
  // from its field even if its box is ticked, and 0 becomes 5.
  if (!a.first_auto || !a.last_auto) {
    if (!read_intervals(" !")) return false;
    if (a.major == 0) a.major = 5;
    a.auto_graduations = false;
  }
  return true;
}

// The minor intervals of a row: the integer part of a real, at least 1; 1 when not a number.
int minor_intervals(const std::string& text) {
  // "2.7" gives 2, while "0.5" and "-3" give 1, so the result can serve as a divisor.
  float read = 0.0f;
  if (runtime_format::read_list(text, read) != 0) return 1;
  return std::max(1, static_cast<int>(read));
}

}  // namespace

// Builds the dialog from a table of rows, then reads it back axis by axis. The result is 0 on
// every path, so success shows only in zoom_on.
int new_dialog_box_zoom() {
  struct row {
    std::string label;
    std::string text;
    bool box;
    int y;
  };
  // The order of the rows fixes the item numbers used below: 0 to 4 are X, 5 to 9 are Y in the
  // same sequence, which lets read_axis handle both, and 10 and 11 are the minor intervals.
  const std::array<row, 12> rows = {{
      {extremum_label("Xmin (", data_x_min), number_text(zoom_x_min), xmin_auto, 21},
      {extremum_label("Xmax (", data_x_max), number_text(zoom_x_max), xmax_auto, 32},
      {"Number of major X intervals:", number_text(x_major_intervals), auto_x_graduations, 43},
      {"First X graduation:", number_text(first_x_graduation), first_x_graduation_auto, 54},
      {"Last X graduation:", number_text(last_x_graduation), last_x_graduation_auto, 65},
      {extremum_label("Ymin (", data_y_min), number_text(zoom_y_min), ymin_auto, 87},
      {extremum_label("Ymax (", data_y_max), number_text(zoom_y_max), ymax_auto, 98},
      {"Number of major Y intervals:", number_text(y_major_intervals), auto_y_graduations, 109},
      {"First Y graduation:", number_text(first_y_graduation), first_y_graduation_auto, 120},
      {"Last Y graduation:", number_text(last_y_graduation), last_y_graduation_auto, 131},
      {"Number of minor X intervals:", number_text(x_minor_intervals), extra_x_minor_tics, 153},
      {"Number of minor Y intervals:", number_text(y_minor_intervals), extra_y_minor_tics, 164},
  }};
  // Labels at x 10, 120 wide, fields 50 wide after them and the boxes under "Auto"; the fields and
  // boxes stand 15 and 5 units right of the columns 120 and 200 so that the labels are not cut.
  std::array<sk::DialogItem, 39> items;
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = "Auto", .x = 202, .y = 10, .width = 30});
  for (int r = 0; r < 12; ++r) {
    const row& w = rows[r];
    sk::set_dialog_item(items[1 + 3 * r], sk::ItemStatic, {.caption = w.label, .x = 10, .y = w.y + 2, .width = 120});
    sk::set_dialog_item(items[2 + 3 * r], sk::ItemEdit, {.text = w.text, .x = 135, .y = w.y, .width = 50, .height = 10});
    sk::set_dialog_item(items[3 + 3 * r], sk::ItemCheck, {.state = w.box ? 1 : 0, .x = 205, .y = w.y, .width = 10});
  }
  sk::set_dialog_item(items[37], sk::ItemOk, {.x = 83, .y = 186});
  sk::set_dialog_item(items[38], sk::ItemCancel, {.x = 166, .y = 186});
  const int result =
      sk::dialog_box(items, "Select plot extrema and graduations:", {.width = 250, .font = lp::dialog_font});
  // An extremum field that was emptied gets back the text it showed at the opening, so clearing it
  // is not an error. These are the rows of the X and Y minima and maxima; the others get no such
  // replacement.
  for (const int r : {0, 1, 5, 6})
    if (trimmed(items[2 + 3 * r].text).empty()) items[2 + 3 * r].text = rows[r].text;
  // Cleared before the result is looked at, so Cancel and a refused value both leave the zoom off.
  zoom_on = false;
  if (result != sk::ResultOk) return 0;
  axis x{plot_x_min, plot_x_max,         zoom_x_min,         zoom_x_max,        xmin_auto,
         xmax_auto,  x_major_intervals,  auto_x_graduations, first_x_graduation, last_x_graduation,
         first_x_graduation_auto, last_x_graduation_auto, 'X', 0.01, ""};
  axis y{plot_y_min, plot_y_max,         zoom_y_min,         zoom_y_max,        ymin_auto,
         ymax_auto,  y_major_intervals,  auto_y_graduations, first_y_graduation, last_y_graduation,
         first_y_graduation_auto, last_y_graduation_auto, 'Y', 0.0001, " !"};
  // Item 2 is the Xmin field and item 17, or 2 + 3 * 5, the Ymin field. A refusal on X leaves Y
  // unread, and the values stored before a refusal stay in the plot's variables.
  if (!read_axis(items, 2, x) || !read_axis(items, 17, y)) return 0;
  // Rows 10 and 11 have their fields in items 32 and 35 and their boxes in items 33 and 36.
  x_minor_intervals = minor_intervals(items[32].text);
  extra_x_minor_tics = items[33].state == 1;
  y_minor_intervals = minor_intervals(items[35].text);
  extra_y_minor_tics = items[36].state == 1;
  if (lp::write_log_file) {
    namespace rf = runtime_format;
    lmo_box::log_line(rf::format_line("(10X,'X:',2F10.4)", plot_x_min, plot_x_max));
    lmo_box::log_line(rf::format_line("(10X,'Y:',2F10.4)", plot_y_min, plot_y_max));
    lmo_box::log_line(rf::format_line("(10X,'. Number of X major intervals:',I4)", x_major_intervals));
    lmo_box::log_line(rf::format_line("(10X,'. Number of Y major intervals:',I4)", y_major_intervals));
    lmo_box::log_line(rf::format_line("(10X,'. Number of X minor intervals:',I4)", x_minor_intervals));
    lmo_box::log_line(rf::format_line("(10X,'. Number of Y minor intervals:',I4)", y_minor_intervals));
    lmo_box::log_line(std::string(10, ' ') + ". Extra X minor tics         : " + (extra_x_minor_tics ? "1" : "0"));
    lmo_box::log_line(std::string(10, ' ') + ". Extra Y minor tics         : " + (extra_y_minor_tics ? "1" : "0"));
  }
  // Set only once all rows are accepted, and before the redraw so that the new plot is drawn with
  // the zoom on.
  zoom_on = true;
  lumeo_commands::redraw_plot();
  return 0;
}

void zoom_command() {
  lmo_box::log_line("> Zoom on plot:");
  // Without a pattern there are no extrema to propose, so the user gets a warning in place of the
  // dialog.
  if (lp::nb_patterns == 0) return macros::warning_no_file();
  new_dialog_box_zoom();
}

}  // namespace lmo_zoom
