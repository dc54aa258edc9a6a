// The zero-shift, shift, offset and orientation dialogs of lumeo.
#include "lmo_box_offsets.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Moves the X and Y data of the patterns in place and then redraws the plot, and also holds the
// page orientation choice. The numeric dialogs build their rows with ask_values, and read_rows
// writes the typed numbers straight into the shared state. The zero-shift and shift dialogs move
// the data themselves, while offsets typed for one pattern are just recorded by dialog_box_offsets
// and applied afterwards by offsets_command. lp::ok carries the outcome of an offsets dialog back
// to that command. Shifts and offsets no larger than eps in size count as zero and move nothing.
constexpr float eps = 1.0e-6f;


void value_line(const char* label, float value) {
  log_line(std::string(18, ' ') + label + runtime_format::format_line("(F10.4)", value));
}

// Rows of a bold label and a field, then OK and Cancel; true after an OK.
bool ask_values(std::vector<sk::DialogItem>& items, const std::vector<std::pair<const char*, float>>& rows,
                const std::string& title, int label_width) {
  // Row r takes items 2r (label) and 2r + 1 (field), the layout read_rows relies on, and the last
  // two items are the buttons. With two rows the fields sit at y 10 and 24 and the buttons at 44.
  items.assign(2 * rows.size() + 2, {});
  int y = 10;
  for (std::size_t r = 0; r < rows.size(); ++r, y += 14) {
    sk::set_dialog_item(items[2 * r], sk::ItemStatic, {.caption = rows[r].first, .x = 5, .y = y + 2,
                                                       .width = label_width, .font = lp::dialog_bold_font});
    sk::set_dialog_item(items[2 * r + 1], sk::ItemEdit,
                        {.text = field_text(rows[r].second), .x = label_width + 10, .y = y, .width = 60});
  }
  sk::set_dialog_item(items[items.size() - 2], sk::ItemOk, {.x = 15, .y = y + 6});
  sk::set_dialog_item(items[items.size() - 1], sk::ItemCancel, {.x = 75, .y = y + 6});
  // The title gets 5 units per character, so a long one can widen the box: 27 characters need 135,
  // more than the 130 of a label width of 50.
  const int width = std::max(label_width + 80, 5 * static_cast<int>(title.size()));
  return sk::dialog_box(items, title, {.width = width, .font = lp::dialog_font}) == sk::ResultOk;
}

// Reads the fields of the rows straight into the values; false at the first that is not a number.
bool read_rows(const std::vector<sk::DialogItem>& items, std::initializer_list<float*> values) {
  std::size_t r = 0;
  for (float* value : values) {
    const std::string text = trimmed(items[2 * r++ + 1].text);
    // An empty field is passed as "x" so that it fails as a number. Values read before a failing
    // field have already been overwritten.
    read_real(text.empty() ? "x" : text, *value);
    if (ios != 0) return false;
  }
  return true;
}

// Adds value to the X (or Y) values of pattern p.
void offset_calc(bool x_axis, float value, int p) {
  for (int j = 1; j <= lp::nombre_de_points(p); ++j) (x_axis ? lp::X(j, p) : lp::Y(j, p)) += value;
}

std::vector<sk::DialogItem> orientation_records;

void redraw() { lumeo_commands::redraw_plot(); }

// The offsets command: the scope, the dialogs, then the offsets of the patterns whose dialog was
// accepted applied to their data.
void offsets_command() {
  log_line("> Offset X and Y values for all the patterns");
  lp::ok = false;
  std::vector<int> accepted;
  // dialog_box_offsets sets or clears lp::ok at each call, so it must be read before another
  // dialog opens.
  const auto ask = [&](int p) {
    dialog_box_offsets(p);
    if (lp::ok) accepted.push_back(p);
    return lp::ok;
  };
  if (lmo_box0::n_patterns_shown > 1) {
    lmo_box0::dialog_box_same_for_all("offset value");
    if (!lp::ok) return;
    if (lmo_box0::only_one_pattern) {
      dialog_box_enter_integer("only_one_file", lp::selected_pattern);
      if (!lp::ok) return;
    }
    if (lmo_box0::same_for_all) {
      // The parameter is a non-const reference and needs a variable. The -1 is not used as an
      // index, because with same_for_all set the dialog takes its title and values from the common
      // offsets.
      int all = -1;
      dialog_box_offsets(all);
      if (lp::ok) redraw();
      return;
    }
    // The first dialog that is cancelled or holds a bad number ends the questions; patterns
    // accepted before it stay in the list.
    bool go_on = true;
    for (int p = 1; p <= curve_count() && go_on; ++p)
      if (lp::trace_pattern(p) && (p == lp::selected_pattern || !lmo_box0::only_one_pattern)) go_on = ask(p);
  } else {
    // A true left by an earlier command would send dialog_box_offsets down its common branch,
    // which moves the data itself, and the loop below would then move them again.
    lmo_box0::same_for_all = false;
    if (!ask(lmo_box0::current_pattern)) return;
  }
  // Only the offsets just entered move the data: they are what the totals recorded.
  for (const int p : accepted) {
    if (std::fabs(lp::offset_X(p)) > eps) offset_calc(true, lp::offset_X(p), p);
    if (std::fabs(lp::offset_Y(p)) > eps) offset_calc(false, lp::offset_Y(p), p);
  }
  if (lp::ok) redraw();
}

}  // namespace

int dialog_box_zero_shifts() {
  std::vector<sk::DialogItem> items;
  if (!ask_values(items,
                  {{"Constant zero shift (z1):", zero_shift_z1},
                   {"Cos(Theta) dependent shift (z2):", zero_shift_z2},
                   {"Sin(Theta) dependent shift (z3):", zero_shift_z3}},
                  "Enter 2theta zero shift values:", 160))
    return 0;
  blank_as_zero(items);
  if (!read_rows(items, {&zero_shift_z1, &zero_shift_z2, &zero_shift_z3})) return 0;
  // The data move for constant-wavelength patterns alone; for other data the terms are still
  // stored and logged.
  if (lp::cw_data && !lp::tof_data && !lp::ed_data) {
    for (int p = 1; p <= curve_count(); ++p)
      for (int j = 1; j <= lp::nombre_de_points(p); ++j) {
        // X holds 2theta in degrees, so pi / 360 gives theta in radians. With z1 = 0.1, z2 = 0 and
        // z3 = 0.05, a point at 60 has theta = 30 degrees and moves by 0.1 + 0.05 sin(60) = 0.143,
        // to 59.857. A second OK starts from the moved values, so corrections add up.
        const double two_theta = lp::X(j, p), theta = two_theta * std::numbers::pi / 360.0;
        lp::X(j, p) -= static_cast<float>(zero_shift_z1 + zero_shift_z2 * std::cos(theta) +
                                          zero_shift_z3 * std::sin(2.0 * theta));
      }
  }
  value_line("Constant 2theta zero shift:", zero_shift_z1);
  value_line("Cos(Theta) zero shift:", zero_shift_z2);
  value_line("Sin(Theta) zero shift:", zero_shift_z3);
  redraw();
  return 0;
}

int dialog_box_shifts() {
  std::vector<sk::DialogItem> items;
  if (!ask_values(items, {{"X shift:", lp::shift_x}, {"Y shift:", lp::shift_y}}, "Enter X and Y shift values:", 50)) {
    x_shifted = y_shifted = false;
    return 0;
  }
  blank_as_zero(items);
  if (!read_rows(items, {&lp::shift_x, &lp::shift_y})) return 0;
  // The totals sum the steps, not the multiples that the patterns move by.
  total_shift_x += lp::shift_x;
  total_shift_y += lp::shift_y;
  for (const bool x_axis : {true, false}) {
    const float step = x_axis ? lp::shift_x : lp::shift_y;
    if (std::fabs(step) <= eps) continue;
    // Pattern 1 is the fixed reference and pattern p moves by p - 1 steps: with a step of 0.5,
    // pattern 3 moves by 1.0. A pattern that is not traced stays put but keeps its place in the
    // count, so hiding pattern 2 does not change the move of pattern 3.
    for (int p = 2; p <= curve_count(); ++p)
      if (lp::trace_pattern(p)) offset_calc(x_axis, static_cast<float>(p - 1) * step, p);
    (x_axis ? x_shifted : y_shifted) = true;
  }
  value_line("X:", lp::shift_x);
  value_line("Y:", lp::shift_y);
  redraw();
  return 0;
}

int dialog_box_offsets(int& n) {
  std::vector<sk::DialogItem> items;
  const bool all = lmo_box0::same_for_all;
  const std::string title = all ? "Same offset values for all curves:"
                                : runtime_format::format_line("(I3)", n) + "- " +
                                      trimmed(lp::data_file_features(n).file_name);
  const bool accepted = ask_values(
      items, {{"X offset: ", all ? lp::offset_x : lp::offset_X(n)}, {"Y offset: ", all ? lp::offset_y : lp::offset_Y(n)}},
      title, 50);
  // Blank fields are turned to zero for the common offsets only; for one pattern an emptied field
  // makes read_rows fail and the dialog is not accepted.
  if (all) blank_as_zero(items);
  lp::ok = false;
  if (!accepted) return 0;
  if (!all) {
    if (!read_rows(items, {&lp::offset_X(n), &lp::offset_Y(n)})) return 0;
    // The totals grow here although the data have not moved yet; offsets_command must apply the
    // same offsets once, after an accepted dialog.
    lp::total_offset_X(n) += lp::offset_X(n);
    lp::total_offset_Y(n) += lp::offset_Y(n);
    log_line(std::string(5, ' ') + ". " + title);
    value_line("X:", lp::offset_X(n));
    value_line("Y:", lp::offset_Y(n));
    lp::ok = true;
    return 0;
  }
  if (!read_rows(items, {&lp::offset_x, &lp::offset_y})) return 0;
  for (const bool x_axis : {true, false}) {
    const float common = x_axis ? lp::offset_x : lp::offset_y;
    if (std::fabs(common) <= eps) continue;
    // The common value is stored as the offset of hidden patterns too, but data and totals change
    // just for the traced ones.
    for (int p = 1; p <= curve_count(); ++p) {
      (x_axis ? lp::offset_X(p) : lp::offset_Y(p)) = common;
      if (!lp::trace_pattern(p)) continue;
      offset_calc(x_axis, common, p);
      // The totals that a plot file stores follow what moved, so that a reloaded plot is the same.
      (x_axis ? lp::total_offset_X(p) : lp::total_offset_Y(p)) += common;
    }
  }
  value_line("X:", lp::offset_x);
  value_line("Y:", lp::offset_y);
  lp::ok = true;
  return 0;
}

int orientation_box() {
  auto& items = orientation_records;
  // The buttons are built once, so later openings start from the states left by the previous one,
  // not from landscape.
  if (items.empty()) {
    items.resize(3);
    sk::set_dialog_item(items[0], sk::ItemRadio,
                        {.caption = "Lanscape", .state = landscape ? 1 : 0, .x = 20, .y = 10, .width = 90});
    sk::set_dialog_item(items[1], sk::ItemRadio,
                        {.caption = "Portrait (Half)", .state = landscape ? 0 : 1, .x = 20, .y = 22, .width = 90});
    sk::set_dialog_item(items[2], sk::ItemOk, {.x = 40, .y = 40});
  }
  std::string title = "      Orientation";
  title.resize(24, ' ');
  if (sk::dialog_box(items, title, {.width = 130, .font = lp::dialog_font}) == sk::ResultOk)
    landscape = items[0].state == 1;
  return 0;
}

void shift_command(int command) {
  // Other command numbers fall through without effect.
  switch (command) {
    case 203:
      log_line("> Zero shift on 2theta: constant, COS, SIN");
      dialog_box_zero_shifts();
      break;
    case 204:
      log_line("> Shifts X and Y values with respect to the first pattern");
      dialog_box_shifts();
      break;
    case 205:
      offsets_command();
      break;
  }
}

}  // namespace lmo_box
