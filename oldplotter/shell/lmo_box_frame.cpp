// The frame-width, frame-features and 3-D line dialogs of lumeo.
#include "lmo_box_frame.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <vector>

namespace lmo_box {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// The position of a pair is the index of its value in lumeo_settings::frame_features, so the order
// must match it. The first text is the dialog's caption, the second the log's, padded so that the
// colons and values line up.
constexpr std::array<std::pair<const char*, const char*>, 9> feature_labels = {{
    {"Frame line thickness:", "Frame line thickness   : "},
    {"Major X tics thickness:", "Major X tics thickness : "},
    {"Major Y tics thickness:", "Major Y tics thickness : "},
    {"Minor X tics thickness:", "Minor X tics thickness : "},
    {"Minor Y tics thickness:", "Minor Y tics thickness : "},
    {"Major X tics length:", "Major X tics length    : "},
    {"Major Y tics length:", "Major Y tics length    : "},
    {"Minor X tics length:", "Minor X tics length    : "},
    {"Minor Y tics length:", "Minor Y tics length    : "},
}};
// Same pairing of caption and log text, in the order of frame_sides: down X, up X, left Y, right
// Y.
constexpr std::array<std::pair<const char*, const char*>, 4> side_labels = {{{"Draw down X line ", "Draw down  X line    : "},
                                                                             {"Draw up X line ", "Draw up    X line    : "},
                                                                             {"Draw left Y line", "Draw left  Y line    : "},
                                                                             {"Draw right Y line", "Draw right Y line    : "}}};

// The records of the 3-D step dialog, empty until its first call builds them and then reused for
// the rest of the run.
std::vector<sk::DialogItem> step_records;
int step_range = 0;

// The count test keeps nombre_de_points from being asked for pattern 0 when no pattern is held.
int points_of_last() { return lp::nb_patterns >= 1 ? lp::nombre_de_points(lp::nb_patterns) : 0; }

}  // namespace

// Takes the width from one edit field and derives both frame edges from it. The outcome is handed
// back through lumeo_params::ok, not through the return value, which is 0 on every path.
int dialog_box_frame_width() {
  // The width of the last drawing: every redraw takes the chosen width.
  plot_frame_width = lp::frame_width;
  std::array<sk::DialogItem, 4> items;
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = "Frame width [0.2-0.8]: ", .x = 10, .y = 10, .width = 110,
                                                 .font = lp::dialog_bold_font});
  sk::set_dialog_item(items[1], sk::ItemEdit,
                      {.text = runtime_format::format_line("(F4.2)", plot_frame_width), .x = 125, .y = 8, .width = 40,
                       .value_type = sk::ValueReal, .low = 0.2, .high = 0.8, .step = 0.01, .format = "(F4.2)",
                       .value = plot_frame_width});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 20, .y = 30});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 90, .y = 30});
  const int result = sk::dialog_box(items, "", {.width = 175, .font = lp::dialog_font});
  // A cleared field is read as 0, which the range test below turns down, so the width in force
  // stays.
  if (trimmed(items[1].text).empty()) items[1].text = "0.0";
  // Cleared after the dialog has closed and before the result is tested, so that both Cancel and
  // an unreadable number leave it false.
  lp::ok = false;
  if (result == sk::ResultOk) {
    float value = 0.0f;
    read_real(items[1].text, value);
    // Leaves before the legend is moved and the width is logged.
    if (ios != 0) return 0;
    if (value >= 0.2f && value <= 0.8f) {
      lp::frame_width = value;
      // The frame stays centred on 0.5, so both edges must be set together: a width of 0.6 gives a
      // left edge of 0.2 and a right edge of 0.8.
      lp::frame_left_edge = 0.5f - 0.5f * value;
      frame_right_edge = 0.5f * value + 0.5f;
    }
    lp::ok = true;
  }
  // Reached after Cancel as well. The Y legend is tied to the left edge: with the edge at 0.15 it
  // stands at 0.07.
  lp::y_legend_position.x = lp::frame_left_edge - 0.08f;
  log_line(". frame width = " + runtime_format::format_line("(F6.3)", lp::frame_width));
  return 0;
}

int dialog_box_frame_features() {
  // Nine rows of three records (caption, scroll bar, value) fill 0 to 26, the four side boxes 27
  // to 30, then come OK at 31 and Cancel at 32. Another feature or side shifts all the indices
  // after it.
  std::vector<sk::DialogItem> items(33);
  for (std::size_t k = 0; k < feature_labels.size(); ++k) {
    // Rows stand 12 units apart, the last at y 106, which leaves the side boxes free to begin at
    // 122.
    const int y = 10 + 12 * static_cast<int>(k), value = ls::frame_features[k];
    sk::set_dialog_item(items[3 * k], sk::ItemStatic, {.caption = feature_labels[k].first, .x = 5, .y = y + 1,
                                                       .width = 110});
    // The bar's state is the value itself, 0 to 9, and is what OK reads back; the record after it
    // holds the text of the starting value.
    sk::set_dialog_item(items[3 * k + 1], sk::ItemScrollBar,
                        {.state = value, .x = 120, .y = y, .width = 80, .callback = horiz_scroll_proc, .low = 0.0,
                         .high = 9.0, .step = 1.0});
    sk::set_dialog_item(items[3 * k + 2], sk::ItemStatic,
                        {.caption = macros::transf_variable_text_formate(static_cast<float>(value)), .x = 205,
                         .y = y + 1, .width = 25});
  }
  for (std::size_t s = 0; s < side_labels.size(); ++s)
    sk::set_dialog_item(items[27 + s], sk::ItemCheck, {.caption = side_labels[s].first, .state = frame_sides[s],
                                                       .x = 10, .y = 122 + 11 * static_cast<int>(s), .width = 110});
  sk::set_dialog_item(items[31], sk::ItemOk, {.x = 50, .y = 170});
  sk::set_dialog_item(items[32], sk::ItemCancel, {.x = 120, .y = 170});
  lp::ok = false;
  if (sk::dialog_box(items, "Select frame features:", {.width = 235, .font = lp::dialog_font}) == sk::ResultOk) {
    lp::ok = true;
    // The settings are written on OK alone, from the middle record of each row: feature 2 comes
    // from record 7.
    for (std::size_t k = 0; k < feature_labels.size(); ++k) ls::frame_features[k] = items[3 * k + 1].state;
    for (std::size_t s = 0; s < side_labels.size(); ++s) frame_sides[s] = items[27 + s].state == 1;
  }
  // The list is logged after Cancel too, and then shows the values that were already in force.
  log_line("> New frame features:");
  for (std::size_t k = 0; k < feature_labels.size(); ++k)
    log_line(std::string(5, ' ') + feature_labels[k].second + runtime_format::format_line("(I4)", ls::frame_features[k]));
  for (std::size_t s = 0; s < side_labels.size(); ++s)
    log_line(std::string(5, ' ') + side_labels[s].second + (frame_sides[s] ? "yes" : "no"));
  return 0;
}

// Asks for the step in a single integer field, on records that outlive the call. The caller must
// make sure that a pattern is held, because the limits come from the number of points of the last
// one.
int dialog_box_3dlines_step() {
  auto& items = step_records;
  const int points = points_of_last();
  if (items.empty()) {
    // A step of 0 means no lines, so the first dialog proposes 1 instead.
    if (ls::plot_3d_lines_step == 0) ls::plot_3d_lines_step = 1;
    // Held at 0 or above, so that the field's upper limit cannot fall below its lower one when
    // there are no points.
    step_range = std::max(points - 1, 0);
    items.resize(3);
    sk::set_dialog_item(items[0], sk::ItemEdit,
                        {.text = std::to_string(ls::plot_3d_lines_step), .state = ls::plot_3d_lines_step, .x = 60,
                         .y = 10, .width = 50, .value_type = sk::ValueInteger, .low = 0.0,
                         .high = static_cast<double>(step_range), .step = 1.0});
    sk::set_dialog_item(items[1], sk::ItemOk, {.x = 30, .y = 30});
    sk::set_dialog_item(items[2], sk::ItemCancel, {.x = 100, .y = 30});
  }
  const std::string title =
      "Enter the step to plot 3D lines (1-" + runtime_format::format_line("(I6)", points - 1) + "):";
  const int result = sk::dialog_box(items, title, {.width = 200, .font = lp::dialog_font});
  // A cleared field stands for 0, which switches the lines off below.
  if (trimmed(items[0].text).empty()) items[0].text = "0";
  lp::ok = false;
  if (result != sk::ResultOk) return 0;
  lp::ok = true;
  read_integer(items[0].text, ls::plot_3d_lines_step);
  if (ios != 0) return 0;
  // The entry also decides whether lines are drawn at all: 0 switches them off, 5 draws them with
  // a step of 5.
  ls::plot_3d_lines = ls::plot_3d_lines_step > 0;
  // With 500 points, an entry of 600 is brought down to 499.
  if (ls::plot_3d_lines_step > points) ls::plot_3d_lines_step = points - 1;
  return 0;
}

// Runs the dialog of the command, then logs and redraws according to lumeo_params::ok, which the
// dialog has just set. A command other than 212 and 316 is taken for the 3-D lines.
void frame_command(int command) {
  if (command == 212) {
    dialog_box_frame_width();
    log_line("> Enter frame width:" + runtime_format::format_line("(F5.2)", plot_frame_width));
    // The frame width is redrawn only when patterns are plotted; the return below keeps this
    // command away from the redraw shared by the other two.
    if (lmo_box0::n_patterns_shown != 0 && lp::ok) lumeo_commands::redraw_plot();
    return;
  }
  if (command == 316) {
    dialog_box_frame_features();
  } else {
    if (lp::nb_patterns == 0) return;  // no pattern: no number of points to step through
    dialog_box_3dlines_step();
    if (lp::ok)
      log_line(ls::plot_3d_lines ? "> Plot 3d lines: step = " + runtime_format::format_line("(I3)", ls::plot_3d_lines_step)
                                 : "> Don't plot 3d lines");
  }
  if (lp::ok) lumeo_commands::redraw_plot();
}

}  // namespace lmo_box
