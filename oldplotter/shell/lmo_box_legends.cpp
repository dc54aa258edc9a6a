// The legend-text and legend-position dialogs of lumeo.
#include "lmo_box_legends.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"
#include "second_kit_drawing.h"

#include <array>
#include <limits>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Title rotations up to this many degrees count as zero when a centred title is checked.
constexpr float eps = 1.0e-6f;

// A legend text as the plot keeps it: trimmed and padded with blanks to 256 characters.
std::string legend_text(const std::string& text) {
  // Longer texts are cut at 256 characters and shorter ones filled up, so the length is fixed: a
  // text of 6 characters gets 250 blanks. Readers of the stored text trim it again before showing
  // or logging it.
  std::string padded = trimmed(text).substr(0, 256);
  padded.resize(256, ' ');
  return padded;
}

// A font like `font` drawn at `angle` degrees.
int turned(int font, float angle) {
  // The angle is part of the font, so turning a text means selecting a new font with the same
  // face, size and style. The caller has to store the returned number in place of the old one.
  const sk::FontData f = sk::get_font_data(font);
  return sk::select_font(f.face, f.points, f.italic, f.underline, f.strikeout, f.bold, angle);
}

// One field of the position dialog: where it is stored, its range and the message of a value
// outside it.
struct position_field {
  // Points at the stored setting itself, so an accepted value takes effect at once, before the
  // later fields are checked. Both bounds belong to the range.
  float* value;
  float low, high;
  const char* message;
};

}  // namespace

int dialog_box_legende() {
  std::array<sk::DialogItem, 8> items;
  const std::array<std::pair<const char*, std::string>, 3> rows = {
      {{"X legend:", lp::x_legend_text}, {"Y legend:", lmo_file::y_legend_text}, {"Main title:", lmo_box0::main_legend}}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Row r holds its label in item 2r and its edit field in item 2r + 1, which is why the texts
    // are read back from items 1, 3 and 5.
    const int y = 10 + 16 * static_cast<int>(r);
    sk::set_dialog_item(items[2 * r], sk::ItemStatic, {.caption = rows[r].first, .x = 5, .y = y + 2, .width = 45});
    sk::set_dialog_item(items[2 * r + 1], sk::ItemEdit,
                        {.text = trimmed(rows[r].second), .x = 55, .y = y, .width = 240});
  }
  sk::set_dialog_item(items[6], sk::ItemOk, {.x = 90, .y = 62});
  sk::set_dialog_item(items[7], sk::ItemCancel, {.x = 170, .y = 62});
  const int result = sk::dialog_box(items, "Enter plot legend:", {.width = 305, .font = lp::dialog_font});
  // Cleared whatever the answer and set again only on OK; legends_command uses the flag to decide
  // whether to redraw.
  lmo_file::user_legends = false;
  if (result != sk::ResultOk) return 0;
  lmo_file::user_legends = true;
  lp::x_legend_text = legend_text(items[1].text);
  lmo_file::y_legend_text = legend_text(items[3].text);
  lmo_box0::main_legend = legend_text(items[5].text);
  log_line(std::string(10, ' ') + ". legend on X: " + trimmed(lp::x_legend_text));
  log_line(std::string(10, ' ') + ". legend on Y: " + trimmed(lmo_file::y_legend_text));
  log_line(std::string(10, ' ') + ". main legend: " + trimmed(lmo_box0::main_legend));
  return 0;
}

int select_legends_positions() {
  static constexpr const char* headers[3] = {"X position [0.-1.]:", "Y position [0.-1.]:", "Rotation [0.-360.]:"};
  static constexpr const char* labels[4] = {"X legend:", "Y legend:", "Main legend:", "Files names:"};
  lp::position_record* records[4] = {&lp::x_legend_position, &lp::y_legend_position, &lp::title_position,
                                     &lp::file_names_position};
  // Three column headings, four rows of a label and three edit fields, and two buttons: 3 + 4 * 4
  // + 2 = 21. The array is local, so each showing starts from the stored positions.
  std::array<sk::DialogItem, 21> items;
  for (int c = 0; c < 3; ++c)
    sk::set_dialog_item(items[c], sk::ItemStatic, {.caption = headers[c], .x = 65 + 80 * c, .y = 5, .width = 78});
  for (int r = 0; r < 4; ++r) {
    // Row r begins at item 3 + 4r with its label, and its X, Y and rotation fields follow; the
    // main title, row 2, has its label in item 11 and its fields in items 12 to 14.
    const int y = 20 + 14 * r, k = 3 + 4 * r;
    const lp::position_record& p = *records[r];
    sk::set_dialog_item(items[k], sk::ItemStatic,
                        {.caption = labels[r], .x = 5, .y = y + 2, .width = 58, .font = lp::dialog_bold_font});
    const float values[3] = {p.x, p.y, p.angle};
    for (int c = 0; c < 3; ++c)
      sk::set_dialog_item(items[k + 1 + c], sk::ItemEdit,
                          {.text = field_text(values[c]), .x = 65 + 80 * c, .y = y, .width = 65});
  }
  sk::set_dialog_item(items[19], sk::ItemOk, {.x = 95, .y = 82});
  sk::set_dialog_item(items[20], sk::ItemCancel, {.x = 175, .y = 82});
  const int result =
      sk::dialog_box(items, "Enter positions and rotation values:", {.width = 310, .font = lp::dialog_font});
  // Stays false on every early return below, so legends_command redraws only after all twelve
  // fields have been accepted.
  lp::ok = false;
  if (result != sk::ResultOk) return 0;

  constexpr const char* x_range = "!! X position in the 0. - 1. range !!";
  constexpr const char* y_range = "!! Y position in the 0. - 1. range !!";
  // The order must follow the dialog, text by text and then X, Y, rotation, because the loop
  // derives the item number from the position in this table.
  const position_field fields[12] = {
      {&lp::x_legend_position.x, 0.0f, 1.0f, x_range},
      {&lp::x_legend_position.y, 0.0f, 1.0f, y_range},
      {&lp::x_legend_position.angle, 0.0f, 360.0f, "!! Rotation value 0. - 360. range !!"},
      {&lp::y_legend_position.x, 0.0f, 1.0f, x_range},
      {&lp::y_legend_position.y, 0.0f, 1.0f, y_range},
      {&lp::y_legend_position.angle, 0.0f, 360.0f, "!! Rotation value in the 0. - 360. range !!"},
      // A negative X centres the main title.
      {&lp::title_position.x, -std::numeric_limits<float>::infinity(), 1.0f, "!! X < 1. !!"},
      {&lp::title_position.y, 0.0f, 1.0f, y_range},
      {&lp::title_position.angle, 0.0f, 360.0f, "!! Rotation in the 0. - 360. range !!"},
      {&lp::file_names_position.x, 0.0f, 1.0f, x_range},
      {&lp::file_names_position.y, 0.0f, 1.0f, y_range},
      {&lp::file_names_position.angle, 0.0f, 360.0f, "!! Rotation in the 0. - 360. range !!"},
  };
  for (int f = 0; f < 12; ++f) {
    // Field f sits in row f / 3, column f % 3: f = 8, the title rotation, gives 4 + 4 * 2 + 2 =
    // 14.
    const std::string text = trimmed(items[4 + 4 * (f / 3) + f % 3].text);
    float value = 0.0f;
    // An empty field is passed on as "x", which is no number, so that it is treated as unreadable
    // and not as zero.
    read_real(text.empty() ? "x" : text, value);
    if (ios != 0) return 0;
    // Written as a negated "inside" test so that a NaN, for which every comparison is false, is
    // refused as well.
    if (!(value >= fields[f].low && value <= fields[f].high)) {
      macros::show_message(fields[f].message, "Lumeo WARNING !", false);
      return 0;
    }
    *fields[f].value = value;
    // The rotation is the last of the three title fields, so X and the angle are both new by now
    // and can be checked against each other. X = -1 with 90 degrees is refused, X = -1 with 0
    // degrees accepted.
    if (f == 8 && lp::title_position.x < 0.0f && lp::title_position.angle > eps) {
      macros::show_message("!! Centered format and non zero rotation value are incompatible !!", "Lumeo WARNING !",
                           false);
      return 0;
    }
  }
  // Reached only when every field has passed; an early return keeps the fonts at their former
  // angles. The symbol font turns with the X legend, whose angle it shares.
  lp::title_font = turned(lp::title_font, lp::title_position.angle);
  lp::x_legend_font = turned(lp::x_legend_font, lp::x_legend_position.angle);
  lp::symbol_font = turned(lp::symbol_font, lp::x_legend_position.angle);
  lp::y_legend_font = turned(lp::y_legend_font, lp::y_legend_position.angle);
  lp::file_name_font = turned(lp::file_name_font, lp::file_names_position.angle);
  lp::ok = true;
  const std::pair<const char*, const lp::position_record*> lines[4] = {{" X legend:       ", records[0]},
                                                                       {" Y legend:       ", records[1]},
                                                                       {" Main legend:    ", records[2]},
                                                                       {" files names:    ", records[3]}};
  // The records point at the stored settings, so the log shows the new values; 0.5, 0.95 and 90
  // are written as " 0.500 0.950 90.0".
  for (const auto& [label, p] : lines)
    log_line(label + runtime_format::format_line("(2F6.3,F5.1)", p->x, p->y, p->angle));
  return 0;
}

void legends_command(int command) {
  if (command == 805) {
    log_line(" Enter X, Y, main legends");
    dialog_box_legende();
    // After Cancel the dialog has left user_legends false, so the plot is not redrawn.
    if (lmo_file::user_legends) lumeo_commands::redraw_plot();
    return;
  }
  log_line(" > Change X_axis, Y_axis, main legend positions and rotation values: ");
  select_legends_positions();
  if (lp::ok) lumeo_commands::redraw_plot();
}

}  // namespace lmo_box
