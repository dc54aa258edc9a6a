// The peak and background threshold dialogs of lumeo.
#include "lmo_box_search.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"

#include <array>
#include <vector>

namespace lmo_box {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Takes the thresholds and smoothing count for the peak search and for the background. Both
// dialogs build their items once and keep the typed texts, fill blank thresholds with defaults,
// then store the numbers in the shared settings. lp::ok is cleared after the dialog closes and set
// again at the very end, so a cancel or a bad number leaves it false, though values read before
// the bad one stay stored.
std::array<std::vector<sk::DialogItem>, 2> records;

// Uses two items, the label at and the field at + 1.
void row(std::vector<sk::DialogItem>& items, std::size_t at, const char* label, const std::string& text, int y,
         int field_width) {
  sk::set_dialog_item(items[at], sk::ItemStatic, {.caption = label, .x = 10, .y = y + 2, .width = 205});
  sk::set_dialog_item(items[at + 1], sk::ItemEdit, {.text = text, .x = 220, .y = y, .width = field_width});
}

void blank_as(sk::DialogItem& item, const char* text) {
  if (trimmed(item.text).empty()) item.text = text;
}

// Reads the smoothing passes; a count outside 0 to 10 becomes 3.
bool read_smoothing(const sk::DialogItem& item) {
  // A blank count is passed as "x" so that it fails, unlike the thresholds, which have defaults. A
  // typed 12 is out of range and becomes 3.
  read_integer(trimmed(item.text).empty() ? "x" : item.text, smoothing_iterations);
  if (ios != 0) return false;
  if (smoothing_iterations < 0 || smoothing_iterations > 10) smoothing_iterations = 3;
  return true;
}

}  // namespace

std::span<sk::DialogItem> search_items(int dialog) { return records.at(dialog); }

int dialog_box_peak_thresholds() {
  auto& items = records[0];
  auto& thresholds = ls::peak_detection_thresholds;
  lmo_box0::show_instructions("4.1 Automatic peak search", "4.4 Select background ");
  if (items.empty()) {
    smoothing_iterations = 3;
    items.resize(17);
    // Labels 205 units wide and fields at x 220 (at x 200 the longest label runs under its field).
    row(items, 0, "Peak threshold: [default= 0.02]:       ", field_text(thresholds[0]), 10, 40);
    row(items, 2, "Shoulder threshold: [default= 2.]:     ", field_text(thresholds[1]), 23, 40);
    row(items, 4, "Background threshold: [default= 0.05]: ", field_text(ls::background_threshold), 36, 40);
    const char* kinds[5] = {"Search single peaks", "Search Cu Ka1/Ka2 doublets", "Search Mo Ka1/Ka2 doublets",
                            "Search Co Ka1/Ka2 doublets", "Search Fe Ka1/Ka2 doublets"};
    for (int k = 0; k < 5; ++k)
      sk::set_dialog_item(items[6 + k], sk::ItemRadio,
                          {.caption = kinds[k], .state = k + 1 == peaks_search_type ? 1 : 0, .x = 10, .y = 59 + 10 * k,
                           .width = 150});
    row(items, 11, "Iterations num. for smoothing [0-10 /default= 3]: ", "3", 125, 40);
    sk::set_dialog_item(items[13], sk::ItemCheck, {.caption = "Noisy data", .x = 10, .y = 138, .width = 250});
    sk::set_dialog_item(items[14], sk::ItemCheck,
                        {.caption = "Display Bragg peaks positions", .x = 10, .y = 164, .width = 250});
    sk::set_dialog_item(items[15], sk::ItemOk, {.x = 50, .y = 190});
    sk::set_dialog_item(items[16], sk::ItemCancel, {.x = 150, .y = 190});
  }
  const int result = sk::dialog_box(items, "", {.width = 270, .font = lp::dialog_font});
  // The defaults go into the kept items before the result is checked, so they also appear at the
  // next opening after a cancel.
  blank_as(items[1], "0.02");
  blank_as(items[3], "2.");
  blank_as(items[5], "0.05");
  lp::ok = false;
  if (result != sk::ResultOk) return 0;
  for (const auto& [item, value] :
       {std::pair{1, &thresholds[0]}, {3, &thresholds[1]}, {5, &ls::background_threshold}}) {
    read_real(items[item].text, *value);
    if (ios != 0) return 0;
  }
  // The button of type k is item 5 + k. If none is ticked the previous type stays.
  for (int k = 1; k <= 5; ++k)
    if (items[5 + k].state == 1) peaks_search_type = k;
  // The K-alpha2 wavelength of the tube (copper as the others: a 0 would leave no wavelength).
  static constexpr std::array<float, 5> alpha2 = {0.0f, 1.54439f, 0.71354f, 1.79278f, 1.94002f};
  // Type 1 (single peaks) leaves the wavelength alone. The doublet types overwrite that of the
  // current pattern: type 3, molybdenum, takes alpha2[2] = 0.71354.
  if (peaks_search_type >= 2) lp::longueur_d_onde(lmo_box0::current_pattern) = alpha2[peaks_search_type - 1];
  if (!read_smoothing(items[12])) return 0;
  // Noisy data must be handled after read_smoothing, which would otherwise overwrite the 50
  // passes; that count lies outside the typed range on purpose of this override. The peak
  // threshold is raised to at least 0.05, and a shoulder threshold under 5 jumps to 10: 2 becomes
  // 10, while 7 stays 7. The texts in the fields keep the typed numbers.
  if (items[13].state == 1) {
    smoothing_iterations = 50;
    if (thresholds[0] < 0.05f) thresholds[0] = 0.05f;
    if (thresholds[1] < 5.0f) thresholds[1] = 10.0f;
  }
  lp::peak_search_write_2T = items[14].state == 1;
  lp::ok = true;
  return 0;
}

int dialog_box_background_threshold() {
  auto& items = records[1];
  if (items.empty()) {
    smoothing_iterations = 3;
    items.resize(7);
    row(items, 0, "Background threshold: [default= 0.05]: ", field_text(ls::background_threshold), 10, 40);
    row(items, 2, "Iterations num. for smoothing [0-10 / default= 3]: ", "3", 36, 40);
    sk::set_dialog_item(items[4], sk::ItemCheck, {.caption = "Noisy data", .x = 10, .y = 62, .width = 200});
    sk::set_dialog_item(items[5], sk::ItemOk, {.x = 50, .y = 88});
    sk::set_dialog_item(items[6], sk::ItemCancel, {.x = 150, .y = 88});
  }
  const int result = sk::dialog_box(items, "", {.width = 270, .font = lp::dialog_font});
  blank_as(items[1], "0.05");
  lp::ok = false;
  if (result != sk::ResultOk) return 0;
  read_real(items[1].text, ls::background_threshold);
  // The count is read only when the threshold was valid, since both reads report through the same
  // ios.
  if (ios != 0 || !read_smoothing(items[3])) return 0;
  // Replaces the typed count, so it has to come after read_smoothing.
  if (items[4].state == 1) smoothing_iterations = 50;
  lp::ok = true;
  return 0;
}

}  // namespace lmo_box
