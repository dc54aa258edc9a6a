// The line and focus dialogs of lumeo.
#include "lmo_box_lines.h"

#include "lmo_box.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <algorithm>
#include <array>

namespace lmo_box {

namespace lp = lumeo_params;
namespace lz = lmo_zoom;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// A label of 32 characters: the prefix, then the pieces in order as far as they fit, trimmed.
std::string range_label(const std::string& prefix, std::initializer_list<std::string> pieces) {
  std::string text = prefix;
  for (const std::string& piece : pieces) text += piece.substr(0, 32 - std::min<std::size_t>(32, text.size()));
  text.resize(32, ' ');
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string number(float value) { return trimmed(macros::transf_variable_text_formate(value)); }

void redraw() { lumeo_commands::redraw_plot(); }

}  // namespace

int select_xy_line_value(char axis) {
  const bool horizontal = axis == 'Y';
  // The frame as last drawn: X minimum and maximum, then Y.
  const float low = lp::frame_limits[horizontal ? 2 : 0], high = lp::frame_limits[horizontal ? 3 : 1];
  float& value = horizontal ? horizontal_line_y : vertical_line_x;
  bool& drawn = horizontal ? draw_horizontal_line : draw_vertical_line;
  std::array<sk::DialogItem, 5> items;
  sk::set_dialog_item(items[0], sk::ItemStatic,
                      {.caption = range_label(horizontal ? "Enter Y value (" : "Enter X value (",
                                              {number(low), " - ", number(high), ") : "}),
                       .x = 5, .y = 12, .width = 135});
  sk::set_dialog_item(items[1], sk::ItemEdit, {.text = field_text(value), .x = 145, .y = 10, .width = 60});
  sk::set_dialog_item(items[2], sk::ItemCheck, {.caption = horizontal ? "Draw horizontal line" : "Draw vertical line",
                                                .state = drawn, .x = 5, .y = 28, .width = 120});
  sk::set_dialog_item(items[3], sk::ItemOk, {.x = 40, .y = 46});
  sk::set_dialog_item(items[4], sk::ItemCancel, {.x = 110, .y = 46});
  const int result = sk::dialog_box(items, horizontal ? "Draw horizontal line:" : "Draw vertical line:",
                                    {.width = 215, .font = lp::dialog_font});
  if (trimmed(items[1].text).empty()) items[1].text = "0.0";
  if (result != sk::ResultOk) return 0;
  float read = value;
  read_real(items[1].text, read);
  if (ios != 0) return 0;
  // A value outside the frame is kept for the line, which a drawing places there once the frame
  // reaches it, but is not taken: the drawing of the line and ok stay as they were.
  value = read;
  if (read < low || read > high) return 0;
  drawn = items[2].state == 1;
  lp::ok = true;
  return 0;
}

int dialog_box_focus() {
  std::array<sk::DialogItem, 6> items;
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = range_label("Xmin (", {number(lz::data_x_min), ") : "}),
                                                 .x = 5, .y = 12, .width = 100});
  sk::set_dialog_item(items[1], sk::ItemEdit, {.text = field_text(lz::plot_x_min), .x = 110, .y = 10, .width = 60});
  sk::set_dialog_item(items[2], sk::ItemStatic, {.caption = range_label("Xmax (", {number(lz::data_x_max), ") : "}),
                                                 .x = 5, .y = 26, .width = 100});
  sk::set_dialog_item(items[3], sk::ItemEdit, {.text = field_text(lz::plot_x_max), .x = 110, .y = 24, .width = 60});
  sk::set_dialog_item(items[4], sk::ItemOk, {.x = 30, .y = 44});
  sk::set_dialog_item(items[5], sk::ItemCancel, {.x = 100, .y = 44});
  const int result = sk::dialog_box(items, "Select X plot extrema:", {.width = 180, .font = lp::dialog_font});
  blank_as_zero(items);
  focus_on = false;
  if (result != sk::ResultOk) return 0;
  focus_on = true;
  for (const auto& [item, value] : {std::pair{1, &lz::plot_x_min}, {3, &lz::plot_x_max}}) {
    read_real(items[item].text, *value);
    if (ios != 0) return 0;
  }
  macros::test_min_max(lz::plot_x_min, lz::plot_x_max, lz::plot_y_min, lz::plot_y_max, lz::data_x_min, lz::data_x_max,
                       lz::data_y_min, lz::data_y_max);
  // The Y range of the plotted points inside the new X window.
  float y_min = 1.0e30f, y_max = -1.0e30f;
  for (int p = 1; p <= curve_count(); ++p) {
    if (!lp::trace_pattern(p)) continue;
    for (int j = 1; j <= lp::nombre_de_points(p); ++j)
      if (const float x = lp::X(j, p); x >= lz::plot_x_min && x <= lz::plot_x_max)
        y_min = std::min(y_min, static_cast<float>(lp::Y(j, p))), y_max = std::max(y_max, static_cast<float>(lp::Y(j, p)));
  }
  if (y_min <= y_max) lz::plot_y_min = y_min, lz::plot_y_max = y_max;
  log_line(std::string(18, ' ') + "X:" + runtime_format::format_line("(2F10.4)", lz::plot_x_min, lz::plot_x_max));
  redraw();
  return 0;
}

void line_command(int command) {
  if (command == 201) {
    log_line("> Focus on plot:");
    if (lp::nb_patterns == 0) return macros::warning_no_file();
    dialog_box_focus();
    return;
  }
  log_line(command == 218 ? "> Draw an horizontal line (Y constant): " : "> Draw a vertical line (X constant):");
  // ok as the command before left it: a value refused, or the dialog cancelled, after a command
  // that ended well still has the plot drawn again.
  select_xy_line_value(command == 218 ? 'Y' : 'X');
  if (lp::ok) redraw();
}

}  // namespace lmo_box
