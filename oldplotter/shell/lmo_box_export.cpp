// The range dialogs of lumeo's INSTRM_0 and XY exports.
#include "lmo_box_export.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <array>
#include <cmath>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

constexpr float eps = 1.0e-6f;

// A number in fixed point in its edit descriptor, as the 16-character text of a field.
std::string field(const char* format, float value) {
  std::string text = runtime_format::format_line(format, value);
  text.resize(16, ' ');
  return text;
}

// A label around a number: the number keeps its leading blanks, the label loses its trailing ones.
std::string label(const std::string& before, const char* format, float value, const std::string& after) {
  const std::string text = before + runtime_format::format_line(format, value) + after;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool refused(const std::string& text) {
  macros::show_message(text.substr(0, text.find_last_not_of(' ') + 1), "Lumeo message:");
  return true;
}

}  // namespace

int dialog_box_2theta_limits(int& layout) {
  namespace lz = lmo_zoom;
  const int points = lp::nombre_de_points(lmo_box0::current_pattern);
  export_x_min = lz::data_x_min, export_x_max = lz::data_x_max;
  export_x_step = points > 1 ? (lz::data_x_max - lz::data_x_min) / static_cast<float>(points - 1) : 0.0f;
  std::array<sk::DialogItem, 10> items;
  // Labels 140 units wide (at 100 they are cut), fields at x 155 and the dialog 230 wide.
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = label("2theta_min (", "(F12.6)", lz::data_x_min, " deg.) :"),
                                                 .x = 10, .y = 12, .width = 140});
  sk::set_dialog_item(items[1], sk::ItemEdit, {.text = field("(F12.6)", export_x_min), .x = 155, .y = 10, .width = 60});
  sk::set_dialog_item(items[2], sk::ItemStatic, {.caption = label("2theta_max (", "(F12.6)", lz::data_x_max, " deg.) :"),
                                                 .x = 10, .y = 25, .width = 140});
  sk::set_dialog_item(items[3], sk::ItemEdit, {.text = field("(F12.6)", export_x_max), .x = 155, .y = 23, .width = 60});
  sk::set_dialog_item(items[4], sk::ItemStatic,
                      {.caption = label("Step in 2theta (", "(F12.6)", export_x_step, " deg.):"), .x = 10, .y = 38,
                       .width = 140});
  sk::set_dialog_item(items[5], sk::ItemEdit, {.text = field("(F12.6)", export_x_step), .x = 155, .y = 36, .width = 60});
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
  if (export_x_min > export_x_max && refused("!! 2theta_min > 2theta_max !!")) return 0;
  // A step of 0 (a cleared field) would make a grid without end.
  if (export_x_step <= 0.0f && refused("!! Step in 2theta <= 0 !!")) return 0;
  if (export_x_min < lz::data_x_min - export_x_step &&
      refused(" !! 2theta_min < " + field("(F12.6)", lz::data_x_min) + " !!"))
    return 0;
  if (export_x_min > lz::data_x_max && refused(" !! 2theta_min > " + field("(F12.6)", lz::data_x_max) + " !!"))
    return 0;
  if (export_x_max > lz::data_x_max + export_x_step &&
      refused(" !! 2theta_max > " + field("(F12.6)", lz::data_x_max) + " !!"))
    return 0;
  lp::ok = true;
  return 0;
}

int dialog_box_2theta_limits_xy(int& header, int& esd) {
  namespace lz = lmo_zoom;
  if (export_x_min < eps && export_x_max < eps) export_x_min = lz::data_x_min, export_x_max = lz::data_x_max;
  const std::string title = trimmed(lp::x_legend_text);
  const bool two_theta = !title.empty() && lp::axis_titles[0].starts_with(title);
  std::array<sk::DialogItem, 8> items;
  sk::set_dialog_item(items[0], sk::ItemStatic,
                      {.caption = two_theta ? label("2Theta_min (", "(F10.5)", lz::data_x_min, " deg.) :")
                                            : label("X_min (", "(F10.5)", lz::data_x_min, ") :"),
                       .x = 10, .y = 12, .width = 140});
  sk::set_dialog_item(items[1], sk::ItemEdit, {.text = field("(F10.5)", export_x_min), .x = 155, .y = 10, .width = 60});
  sk::set_dialog_item(items[2], sk::ItemStatic,
                      {.caption = two_theta ? label("2Theta_max (", "(F10.5)", lz::data_x_max, " deg.) :")
                                            : label("X_max (", "(F10.5)", lz::data_x_max, ") :"),
                       .x = 10, .y = 25, .width = 140});
  sk::set_dialog_item(items[3], sk::ItemEdit, {.text = field("(F10.5)", export_x_max), .x = 155, .y = 23, .width = 60});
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
  if (export_x_min > export_x_max && refused("!! 2theta_min > 2theta_max !!")) return 0;
  if (export_x_min < lz::data_x_min && refused(" !! 2theta_min < " + field("(F10.5)", lz::data_x_min) + " !!"))
    return 0;
  if (export_x_min > lz::data_x_max && refused(" !! 2theta_min > " + field("(F10.5)", lz::data_x_max) + " !!"))
    return 0;
  lp::ok = true;
  return 0;
}

}  // namespace lmo_box
