// The range dialogs of lumeo's INSTRM_0 and XY exports.
#include "lmo_box_export.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

constexpr float eps = 1.0e-6f;

// A number in fixed point with d decimals in w columns, as (Fw.d) writes it, or in as many more
// columns as it needs where (Fw.d) would give asterisks (a time of flight of a million microseconds).
std::string fixed(float value, int w, int d) {
  const std::string text = trimmed(macros::left_adjusted(
      runtime_format::format_line("(F60." + std::to_string(d) + ")", value)));
  return std::string(static_cast<std::size_t>(std::max(0, w - static_cast<int>(text.size()))), ' ') + text;
}

// The decimals of a number in the 16 characters of a field: d, or fewer where they would not
// hold it.
int shown_decimals(int w, int d, float value) {
  while (fixed(value, w, d).size() > 16 && d > 0) --d;
  return d;
}

// A number in fixed point as the 16-character text of a field: (Fw.d), wider where the value
// needs it, with fewer decimals where even 16 characters would not hold it.
std::string field(int w, int d, float value) {
  std::string text = fixed(value, w, shown_decimals(w, d, value));
  text.resize(16, ' ');
  return text;
}

// A number read from a field is taken for the value that the dialog showed, in a field or a label,
// when it lies within half the last decimal shown of it: the range offered, the data's own limits
// rounded to the decimals shown (a minimum of 0.7109122 shown as 0.71091), is the range itself.
void taken_as_shown(float& read, float value, int w, int d) {
  const double half = 0.5 * std::pow(10.0, -shown_decimals(w, d, value)) +
                      4.0 * std::numeric_limits<float>::epsilon() * std::fabs(value);
  if (std::fabs(static_cast<double>(read) - value) <= half) read = value;
}

// A label around a number: the number keeps its leading blanks, the label loses its trailing ones.
std::string label(const std::string& before, int w, int d, float value, const std::string& after) {
  const std::string text = before + fixed(value, w, d) + after;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool refused(const std::string& text) {
  macros::show_message(text.substr(0, text.find_last_not_of(' ') + 1), "Lumeo message:");
  return true;
}

// The two column dialogs: their records and the item count they were built for.
struct column_dialog {
  std::vector<sk::DialogItem> items;
  int built_for = 0;
};
column_dialog xy_columns, y_columns;

// The label of pattern i: its number in 3 columns, "- " and its name, 22 characters at most.
std::string pattern_label(int i) {
  return (runtime_format::format_line("(I3)", i) + "- " + trimmed(lp::data_file_features(i).short_name)).substr(0, 22);
}

// Builds (when the count changed) and shows a column dialog of boxes per pattern; the states of
// the boxes after an OK with one ticked at least. Columns stand 140 units apart, not 100: a label
// of 22 characters needs 97 units before its boxes.
bool ask_columns(column_dialog& dialog, int boxes, const char* heading, const std::string& title,
                 std::vector<std::vector<int>*> selected) {
  const int n = curve_count();
  const int per_row = boxes + 1;
  if (nb_item != dialog.built_for || static_cast<int>(dialog.items.size()) != per_row * n + 3) {
    dialog.items.assign(per_row * n + 3, {});
    auto& items = dialog.items;
    sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = heading, .x = 112, .y = 10, .width = 100});
    for (int i = 1; i <= n; ++i) {
      const int c = (i - 1) / 20, r = (i - 1) % 20, y = 20 + 10 * r;
      const std::size_t at = 1 + per_row * (i - 1);
      sk::set_dialog_item(items[at], sk::ItemStatic, {.caption = pattern_label(i), .x = 10 + 140 * c, .y = y,
                                                      .width = 97});
      for (int k = 0; k < boxes; ++k)
        sk::set_dialog_item(items[at + 1 + k], sk::ItemCheck,
                            {.state = lp::trace_pattern(i) ? 1 : 0, .x = 112 + 14 * k + 140 * c, .y = y, .width = 12});
    }
    const int columns = std::max(1, (n + 19) / 20);
    const int y = 20 + 10 * (std::min(n, 20) - 1) + 20;
    sk::set_dialog_item(items[items.size() - 2], sk::ItemOk, {.x = 10 + 140 * (columns - 1), .y = y});
    sk::set_dialog_item(items[items.size() - 1], sk::ItemCancel, {.x = 60 + 140 * (columns - 1), .y = y});
    dialog.built_for = nb_item;
  }
  const int columns = std::max(1, (n + 19) / 20);
  lp::ok = false;
  if (sk::dialog_box(dialog.items, title, {.width = 140 * columns + 20, .font = lp::dialog_font}) != sk::ResultOk)
    return false;
  int ticked = 0;
  for (int k = 0; k < boxes; ++k) {
    selected[k]->assign(n, 0);
    for (int i = 1; i <= n; ++i) ticked += (*selected[k])[i - 1] = dialog.items[1 + per_row * (i - 1) + 1 + k].state == 1;
  }
  if (ticked == 0) {
    macros::show_message("! No selected column !", "Lumeo message:");
    return false;
  }
  lp::ok = true;
  return true;
}

}  // namespace

int save_colonnes_dialog_box(std::vector<int>& x_selected, std::vector<int>& y_selected) {
  ask_columns(xy_columns, 2, "X    Y", "Select X and Y columns to save:", {&x_selected, &y_selected});
  return 0;
}

int save_colonnes_yy_dialog_box(std::vector<int>& y_selected) {
  ask_columns(y_columns, 1, "Y", "Select Y columns to save:", {&y_selected});
  return 0;
}

void reset_column_dialogs() { xy_columns.built_for = y_columns.built_for = 0; }

int dialog_box_2theta_limits(int& layout) {
  namespace lz = lmo_zoom;
  const int points = lp::nombre_de_points(lmo_box0::current_pattern);
  export_x_min = lz::data_x_min, export_x_max = lz::data_x_max;
  export_x_step = points > 1 ? (lz::data_x_max - lz::data_x_min) / static_cast<float>(points - 1) : 0.0f;
  const float offered_step = export_x_step;
  std::array<sk::DialogItem, 10> items;
  // Labels 140 units wide (at 100 they are cut), fields at x 155 and the dialog 230 wide.
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = label("2theta_min (", 12, 6, lz::data_x_min, " deg.) :"),
                                                 .x = 10, .y = 12, .width = 140});
  sk::set_dialog_item(items[1], sk::ItemEdit, {.text = field(12, 6, export_x_min), .x = 155, .y = 10, .width = 60});
  sk::set_dialog_item(items[2], sk::ItemStatic, {.caption = label("2theta_max (", 12, 6, lz::data_x_max, " deg.) :"),
                                                 .x = 10, .y = 25, .width = 140});
  sk::set_dialog_item(items[3], sk::ItemEdit, {.text = field(12, 6, export_x_max), .x = 155, .y = 23, .width = 60});
  sk::set_dialog_item(items[4], sk::ItemStatic,
                      {.caption = label("Step in 2theta (", 12, 6, export_x_step, " deg.):"), .x = 10, .y = 38,
                       .width = 140});
  sk::set_dialog_item(items[5], sk::ItemEdit, {.text = field(12, 6, export_x_step), .x = 155, .y = 36, .width = 60});
  sk::set_dialog_item(items[6], sk::ItemRadio, {.caption = "Quarvel/Lumeo format", .state = 1, .x = 10, .y = 54,
                                                .width = 125});
  sk::set_dialog_item(items[7], sk::ItemRadio, {.caption = "Checkcell format", .x = 10, .y = 65, .width = 125});
  sk::set_dialog_item(items[8], sk::ItemOk, {.x = 73, .y = 87, .width = 30});
  sk::set_dialog_item(items[9], sk::ItemCancel, {.x = 146, .y = 87, .width = 30});
  const int result = sk::dialog_box(items, "Create INSTRM_0 file:", {.width = 230, .font = lp::dialog_font});
  blank_as_zero(items);
  lp::ok = false;
  if (result != sk::ResultOk) return 0;
  for (const auto& [item, value] : {std::pair{1, &export_x_min}, {3, &export_x_max}, {5, &export_x_step}}) {
    read_real(items[item].text, *value);
    if (ios != 0) return 0;
  }
  layout = items[6].state == 1 ? 1 : 0;
  taken_as_shown(export_x_min, lz::data_x_min, 12, 6);
  taken_as_shown(export_x_max, lz::data_x_max, 12, 6);
  taken_as_shown(export_x_step, offered_step, 12, 6);
  if (export_x_min > export_x_max && refused("!! 2theta_min > 2theta_max !!")) return 0;
  // A step of 0 (a cleared field) would make a grid without end.
  if (export_x_step <= 0.0f && refused("!! Step in 2theta <= 0 !!")) return 0;
  if (export_x_min < lz::data_x_min - export_x_step &&
      refused(" !! 2theta_min < " + field(12, 6, lz::data_x_min) + " !!"))
    return 0;
  if (export_x_min > lz::data_x_max && refused(" !! 2theta_min > " + field(12, 6, lz::data_x_max) + " !!"))
    return 0;
  if (export_x_max > lz::data_x_max + export_x_step &&
      refused(" !! 2theta_max > " + field(12, 6, lz::data_x_max) + " !!"))
    return 0;
  lp::ok = true;
  return 0;
}

int dialog_box_2theta_limits_xy(int& header, int& esd) {
  namespace lz = lmo_zoom;
  if (export_x_min < eps && export_x_max < eps) export_x_min = lz::data_x_min, export_x_max = lz::data_x_max;
  const float offered_min = export_x_min, offered_max = export_x_max;
  const std::string title = trimmed(lp::x_legend_text);
  const bool two_theta = !title.empty() && lp::axis_titles[0].starts_with(title);
  std::array<sk::DialogItem, 8> items;
  sk::set_dialog_item(items[0], sk::ItemStatic,
                      {.caption = two_theta ? label("2Theta_min (", 10, 5, lz::data_x_min, " deg.) :")
                                            : label("X_min (", 10, 5, lz::data_x_min, ") :"),
                       .x = 10, .y = 12, .width = 140});
  sk::set_dialog_item(items[1], sk::ItemEdit, {.text = field(10, 5, export_x_min), .x = 155, .y = 10, .width = 60});
  sk::set_dialog_item(items[2], sk::ItemStatic,
                      {.caption = two_theta ? label("2Theta_max (", 10, 5, lz::data_x_max, " deg.) :")
                                            : label("X_max (", 10, 5, lz::data_x_max, ") :"),
                       .x = 10, .y = 25, .width = 140});
  sk::set_dialog_item(items[3], sk::ItemEdit, {.text = field(10, 5, export_x_max), .x = 155, .y = 23, .width = 60});
  sk::set_dialog_item(items[4], sk::ItemCheck, {.caption = "Write header", .state = 1, .x = 10, .y = 38, .width = 100});
  sk::set_dialog_item(items[5], sk::ItemCheck, {.caption = "Save esd's", .x = 10, .y = 49, .width = 100});
  sk::set_dialog_item(items[6], sk::ItemOk, {.x = 73, .y = 67, .width = 30});
  sk::set_dialog_item(items[7], sk::ItemCancel, {.x = 146, .y = 67, .width = 30});
  const int result =
      sk::dialog_box(items, "Save data as XY file in a selected X range:", {.width = 230, .font = lp::dialog_font});
  blank_as_zero(items);
  lp::ok = false;
  if (result != sk::ResultOk) return 0;
  for (const auto& [item, value] : {std::pair{1, &export_x_min}, {3, &export_x_max}}) {
    read_real(items[item].text, *value);
    if (ios != 0) return 0;
  }
  header = items[4].state == 1 ? 1 : 0;
  esd = items[5].state == 1 ? 1 : 0;
  for (const auto& [value, offered, limit] : {std::tuple{&export_x_min, offered_min, lz::data_x_min},
                                              {&export_x_max, offered_max, lz::data_x_max}}) {
    taken_as_shown(*value, limit, 10, 5);
    taken_as_shown(*value, offered, 10, 5);
  }
  if (export_x_min > export_x_max && refused("!! 2theta_min > 2theta_max !!")) return 0;
  if (export_x_min < lz::data_x_min && refused(" !! 2theta_min < " + field(10, 5, lz::data_x_min) + " !!"))
    return 0;
  if (export_x_min > lz::data_x_max && refused(" !! 2theta_min > " + field(10, 5, lz::data_x_max) + " !!"))
    return 0;
  lp::ok = true;
  return 0;
}

}  // namespace lmo_box
