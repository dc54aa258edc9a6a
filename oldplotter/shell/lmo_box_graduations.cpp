// The graduation, grid, graduation-label and tick-position dialogs of lumeo.
#include "lmo_box_graduations.h"

#include "lmo_box.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <array>
#include <optional>
#include <tuple>
#include <utility>

namespace lmo_box {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace lz = lmo_zoom;
namespace sk = second_kit;
using macros::trimmed;

namespace {

void redraw() { lumeo_commands::redraw_plot(); }

// Two check boxes showing the two states in force, OK and Cancel; the two states after an OK.
std::optional<std::pair<bool, bool>> ask_two_boxes(const char* first, const char* second, bool first_on,
                                                   bool second_on, const std::string& title) {
  // The boxes must stay at records 0 and 1, from which the answer is read.
  std::array<sk::DialogItem, 4> items;
  sk::set_dialog_item(items[0], sk::ItemCheck, {.caption = first, .state = first_on, .x = 20, .y = 10, .width = 110});
  sk::set_dialog_item(items[1], sk::ItemCheck, {.caption = second, .state = second_on, .x = 20, .y = 22, .width = 110});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 15, .y = 42});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 75, .y = 42});
  // Cancel gives an empty optional, which callers can tell from an OK with both boxes cleared, a
  // pair of two false values.
  if (sk::dialog_box(items, title, {.width = 130, .font = lp::dialog_font}) != sk::ResultOk) return std::nullopt;
  return std::pair{items[0].state == 1, items[1].state == 1};
}

}  // namespace

// Shows four scroll bars from 0 to 10 and stores their positions on OK. For the major intervals 0
// is not a count but the request for automatic graduations.
int dialog_box_graduations() {
  std::array<sk::DialogItem, 14> items;
  // An axis on automatic graduations is shown as 0 whatever count is stored for it, so that an OK
  // without a change keeps it automatic. The order of the rows fixes which record each count is
  // read from below.
  const std::array<std::pair<const char*, int>, 4> rows = {{
      {"Number of major X intervals:", lz::auto_x_graduations ? 0 : lz::x_major_intervals},
      {"Number of major Y intervals:", lz::auto_y_graduations ? 0 : lz::y_major_intervals},
      {"Number of minor X intervals:", lz::x_minor_intervals},
      {"Number of minor Y intervals:", lz::y_minor_intervals},
  }};
  // Row r takes records 3r to 3r + 2: caption, bar and value. The minor X row, r = 2, thus has its
  // bar at record 7.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int y = 10 + 16 * static_cast<int>(r);
    // A stored count may lie outside the bar's range: 12 is shown as 10, and an OK with the bar
    // left there stores 10.
    const int position = std::clamp(rows[r].second, 0, 10);
    sk::set_dialog_item(items[3 * r], sk::ItemStatic, {.caption = rows[r].first, .x = 5, .y = y + 1, .width = 120});
    sk::set_dialog_item(items[3 * r + 1], sk::ItemScrollBar,
                        {.state = position, .x = 130, .y = y, .width = 80, .callback = horiz_scroll_proc, .low = 0.0,
                         .high = 10.0, .step = 1.0});
    sk::set_dialog_item(items[3 * r + 2], sk::ItemStatic,
                        {.caption = runtime_format::format_line("(I4)", position) + " ", .x = 215, .y = y + 1,
                         .width = 25});
  }
  sk::set_dialog_item(items[12], sk::ItemOk, {.x = 60, .y = 78});
  sk::set_dialog_item(items[13], sk::ItemCancel, {.x = 130, .y = 78});
  if (sk::dialog_box(items, "Select numbers of X and Y graduations:", {.width = 245, .font = lp::dialog_font}) ==
      sk::ResultOk) {
    // The bars of the four rows are records 1, 4, 7 and 10.
    lz::x_major_intervals = items[1].state, lz::y_major_intervals = items[4].state;
    lz::x_minor_intervals = items[7].state, lz::y_minor_intervals = items[10].state;
    // Derived from the counts just stored, so these lines must follow them: 0 major X intervals
    // switches the automatic choice on, 5 switches it off.
    lz::auto_x_graduations = lz::x_major_intervals == 0;
    lz::auto_y_graduations = lz::y_major_intervals == 0;
    redraw();
  }
  // Logged after Cancel too, with the counts in force; after an OK the redraw has already taken
  // place.
  log_line("> Number of major X and Y intervals: " + runtime_format::format_line("(2I3)", lz::x_major_intervals,
                                                                                 lz::y_major_intervals));
  log_line("> Number of minor X and Y intervals: " + runtime_format::format_line("(2I3)", lz::x_minor_intervals,
                                                                                 lz::y_minor_intervals));
  return 0;
}

int dialog_box_grille() {
  if (const auto grid = ask_two_boxes("X Grid", "Y Grid", ls::grid_x, ls::grid_y, "- Plot Grid -")) {
    // Both flags are set before the redraw, so that the plot is drawn with the new pair. Cancel
    // skips the block and neither changes a flag nor redraws.
    std::tie(ls::grid_x, ls::grid_y) = *grid;
    redraw();
  }
  return 0;
}

int dialog_box_write_grad() {
  if (const auto written = ask_two_boxes("Write X graduations", "Write Y graduations", write_x_graduations,
                                         write_y_graduations, "- Write graduations -")) {
    // Follows the same rule as the grid: an accepted pair is stored whole, then drawn.
    std::tie(write_x_graduations, write_y_graduations) = *written;
    redraw();
  }
  return 0;
}

// Edits three real numbers, then logs them, calls the hook and redraws, in that order. Row r has
// its caption at record 2r and its field at 2r + 1, with OK at 6 and Cancel at 7.
int dialog_box_tics_positions() {
  std::array<sk::DialogItem, 8> items;
  const std::array<std::pair<const char*, float>, 3> rows = {
      {{"Tics shift (for phase #1):", lp::prf_tics[0]}, {"Tics interval:", lp::prf_tics[1]},
       {"Prf diff. shift:", lp::prf_diff_shift}}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int y = 10 + 14 * static_cast<int>(r);
    sk::set_dialog_item(items[2 * r], sk::ItemStatic, {.caption = rows[r].first, .x = 5, .y = y + 2, .width = 130,
                                                       .font = lp::dialog_bold_font});
    sk::set_dialog_item(items[2 * r + 1], sk::ItemEdit, {.text = field_text(rows[r].second), .x = 140, .y = y,
                                                         .width = 60});
  }
  sk::set_dialog_item(items[6], sk::ItemOk, {.x = 40, .y = 58});
  sk::set_dialog_item(items[7], sk::ItemCancel, {.x = 110, .y = 58});
  // Cancel leaves before any field is read, so nothing is stored, logged or redrawn.
  if (sk::dialog_box(items, "Enter tics and diff. position criteria:", {.width = 210, .font = lp::dialog_font}) !=
      sk::ResultOk)
    return 0;
  // Must come before the reading loop, so that a cleared field counts as 0.
  blank_as_zero(items);
  // Items 1, 3 and 5 are the edit fields, read in the order of the rows. A number that cannot be
  // read ends the call before the log, the hook and the redraw.
  for (const auto& [item, value] : {std::pair{1, &lp::prf_tics[0]}, {3, &lp::prf_tics[1]}, {5, &lp::prf_diff_shift}}) {
    read_real(items[item].text, *value);
    if (ios != 0) return 0;
  }
  // A second table is needed because rows holds copies of the values taken before the dialog; this
  // one picks up the numbers just read.
  const std::array<std::pair<const char*, float>, 3> logged = {
      {{"Tics shift (for phase #1):", lp::prf_tics[0]}, {"Tics interval:", lp::prf_tics[1]},
       {"Diff. shift coef.:", lp::prf_diff_shift}}};
  for (const auto& [label, value] : logged) {
    std::string text = label;
    // The longest label has exactly 26 characters, so the numbers line up in the log; a longer one
    // would be cut here.
    text.resize(26, ' ');
    log_line(std::string(18, ' ') + text + runtime_format::format_line("(F10.4)", value));
  }
  // The hook is optional, hence the test, and runs before the redraw so that the plot drawn next
  // comes after whatever it does.
  if (tics_positions_hook) tics_positions_hook();
  redraw();
  return 0;
}

// Starts the dialog of a command and logs the settings. The dialogs redraw the plot themselves
// after an OK, so no redraw belongs here.
void graduation_command(int command) {
  switch (command) {
    case 306:
      log_line("> Select number of X and Y graduations");
      dialog_box_graduations();
      break;
    case 307:
      // The dialog comes first, since the lines after it report the flags as it leaves them,
      // unchanged after Cancel.
      dialog_box_grille();
      log_line("> Grid: ");
      log_line(ls::grid_x ? "        grid on X axis" : "        no grid on X axis");
      log_line(ls::grid_y ? "        grid on Y axis" : "        no grid on Y axis");
      break;
    case 705:
      dialog_box_tics_positions();
      break;
    // A command other than 306, 307 and 705 opens the dialog for writing the graduations.
    default:
      dialog_box_write_grad();
      log_line("> Write or not graduations: ");
      log_line(std::string(10, ' ') + (write_x_graduations ? " . on X axis: Y" : " . on X axis: N"));
      log_line(std::string(10, ' ') + (write_y_graduations ? " . on Y axis: Y" : " . on Y axis: N"));
  }
}

}  // namespace lmo_box
