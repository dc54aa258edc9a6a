// The excluded-region and fit-point dialogs of lumeo.
#include "lmo_box_regions.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

#include <utility>
#include <vector>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Lets the user set the limits of the excluded regions and choose the points of the linear fit.
// The region dialog keeps its items between openings and writes the limits back in ascending
// order, whereas the two fit dialogs build theirs afresh. The point dialog marks its choice in
// lp::fit_point, with 1 for a point in the fit and 0 for one left out.
std::vector<sk::DialogItem> region_records;
int region_items_built = -1;

}  // namespace

int dialog_box_excluded_regions() {
  const int n = nb_excluded_regions;
  auto& items = region_records;
  // The items are kept until nb_item or the number of regions changes, so until then the fields
  // show the texts last left in them, not limits set elsewhere.
  if (nb_item != region_items_built || static_cast<int>(items.size()) != 3 * n + 4) {
    items.assign(3 * n + 4, {});
    sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = "Lower limit", .x = 30, .y = 8, .width = 50,
                                                   .font = lp::dialog_bold_font});
    sk::set_dialog_item(items[1], sk::ItemStatic, {.caption = "Upper limit", .x = 90, .y = 8, .width = 50,
                                                   .font = lp::dialog_bold_font});
    // Region i uses items 3i - 1 (number), 3i (lower) and 3i + 1 (upper), after the two headings.
    // For two regions that is items 2 to 7, with OK at 8 and Cancel at 9.
    for (int i = 1; i <= n; ++i) {
      const int y = 9 + 11 * i;
      sk::set_dialog_item(items[3 * i - 1], sk::ItemStatic,
                          {.caption = trimmed(macros::transf_variable_text_formate(static_cast<float>(i))), .x = 10,
                           .y = y + 1, .width = 15});
      sk::set_dialog_item(items[3 * i], sk::ItemEdit,
                          {.text = field_text(lp::angle_min_zone_exclue(i)), .x = 30, .y = y, .width = 45, .height = 10});
      sk::set_dialog_item(items[3 * i + 1], sk::ItemEdit,
                          {.text = field_text(lp::angle_max_zone_exclue(i)), .x = 90, .y = y, .width = 45, .height = 10});
    }
    const int y = 9 + 11 * n + 20;
    sk::set_dialog_item(items[3 * n + 2], sk::ItemOk, {.x = 20, .y = y});
    sk::set_dialog_item(items[3 * n + 3], sk::ItemCancel, {.x = 90, .y = y});
    region_items_built = nb_item;
  }
  lp::ok = false;
  if (sk::dialog_box(items, "Enter excluded regions limits:", {.width = 150, .font = lp::dialog_font}) != sk::ResultOk)
    return 0;
  // Here ok means that OK was pressed. It is set before the texts are read, so it does not tell
  // whether the numbers were valid.
  lp::ok = true;
  blank_as_zero(items);
  for (int i = 1; i <= n; ++i) {
    // A bad number stops the reading with the earlier limits already stored and
    // hide_excluded_regions as it was.
    read_real(items[3 * i].text, lp::angle_min_zone_exclue(i));
    if (ios != 0) return 0;
    read_real(items[3 * i + 1].text, lp::angle_max_zone_exclue(i));
    if (ios != 0) return 0;
    // Limits typed the wrong way round are exchanged, so 50 and 40 become 40 and 50.
    if (lp::angle_min_zone_exclue(i) > lp::angle_max_zone_exclue(i))
      std::swap(lp::angle_min_zone_exclue(i), lp::angle_max_zone_exclue(i));
  }
  hide_excluded_regions = true;
  return 0;
}

int fit_all_points_dialog_box(int& all) {
  std::array<sk::DialogItem, 2> items;
  sk::set_dialog_item(items[0], sk::ItemYes, {.x = 20, .y = 10, .width = 50});
  sk::set_dialog_item(items[1], sk::ItemNo, {.x = 80, .y = 10, .width = 50});
  // Any result other than YES, not just NO, gives 0.
  all = sk::dialog_box(items, "Fit all points ?", {.x = 0.4, .y = 0.4, .width = 150, .font = lp::dialog_font}) ==
                sk::ResultYes
            ? 1
            : 0;
  return 0;
}

int fit_points_dialog_box() {
  const int n = lp::nombre_de_points(lmo_box0::current_pattern);
  std::vector<sk::DialogItem> items(n + 2);
  for (int i = 1; i <= n; ++i) {
    // The flag is set before the dialog opens, so a cancel leaves every point in the fit.
    lp::fit_point(i) = 1;
    // Points fill columns of 20: point 21 opens the second column at x 110, y 10.
    const int column = (i - 1) / 20, row = (i - 1) % 20;
    // There may be more points than H_ref entries; those beyond its extent get a number without a
    // label.
    const std::string label = i <= lp::H_ref.extent(1) ? trimmed(lp::H_ref(i).label) : std::string();
    const std::string caption = runtime_format::format_line("(I3)", i) + ": " + label;
    sk::set_dialog_item(items[i - 1], sk::ItemCheck, {.caption = trimmed(caption), .state = 1, .x = 10 + 100 * column,
                                                      .y = 10 + 10 * row, .width = 100});
  }
  // Rounds up, with at least one column when there are no points. For 45 points this gives 3
  // columns, a width of 450 and the buttons at y 215 under the last column.
  const int columns = std::max(1, (n + 19) / 20);
  const int y = 10 + 10 * (std::min(n, 20) - 1) + 15;
  sk::set_dialog_item(items[n], sk::ItemOk, {.x = 10 + 100 * (columns - 1), .y = y});
  sk::set_dialog_item(items[n + 1], sk::ItemCancel, {.x = 60 + 100 * (columns - 1), .y = y});
  if (sk::dialog_box(items, "Select points for the linear fit", {.width = 150 * columns, .font = lp::dialog_font}) !=
      sk::ResultOk)
    return 0;
  for (int i = 1; i <= n; ++i)
    if (items[i - 1].state != 1) lp::fit_point(i) = 0;
  return 0;
}

}  // namespace lmo_box
