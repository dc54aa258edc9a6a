// The cell volume of lumeo: the six cell parameters asked for, kept as the
// current cell and handed to the hkl list, and the volume reported.
#include <cmath>
#include <numbers>
#include <vector>

#include "lmo_tools.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

namespace lmo_tools {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

// ok is cleared first and set only after all six values have passed, so each early return counts
// as a refusal. Items go in pairs, the label at 2k and its field at 2k + 1, with OK and Cancel
// last.
void get_unit_cell_parameters(int& ok) {
  ok = 0;
  auto& cell = lp::cell_parameters;
  const char* labels[6] = {"a (A):", "b (A):", "c (A):", "alpha (deg):", "beta (deg) :", "gamma (deg):"};
  std::vector<sk::DialogItem> items(14);
  // Lengths fill the left column and angles the right. For beta, k = 4: items 8 and 9, y = 10 + 11
  // * 1 = 21, label at 105, field at 168, label width 168 - 105 - 3 = 60.
  for (std::size_t k = 0; k < 6; ++k) {
    const bool angle = k >= 3;
    const int y = 10 + 11 * int(k % 3);
    // Each field right of its whole label, as in the hkl generation's dialog.
    const int label_x = angle ? 105 : 10, field_x = angle ? 168 : 45;
    sk::set_dialog_item(items[2 * k], sk::ItemStatic,
                        {.caption = labels[k], .x = label_x, .y = y, .width = field_x - label_x - 3});
    sk::set_dialog_item(items[2 * k + 1], sk::ItemEdit,
                        {.text = rf::format_line(angle ? "(F10.3)" : "(F10.5)", cell[k]),
                         .x = field_x,
                         .y = y,
                         .width = 50,
                         .height = 10});
  }
  sk::set_dialog_item(items[12], sk::ItemOk, {.x = 66, .y = 54, .width = 30});
  sk::set_dialog_item(items[13], sk::ItemCancel, {.x = 133, .y = 54, .width = 30});
  if (sk::dialog_box(items, "Enter unit cell parameters:") != sk::ResultOk) return;
  // Blank fields are looked for before anything is stored, so one empty field leaves the whole
  // current cell as it was.
  for (std::size_t k = 0; k < 6; ++k)
    if (trimmed(items[2 * k + 1].text).empty()) return;
  for (std::size_t k = 0; k < 6; ++k) {
    float v = 0.0f;
    // A number that parses can still be infinite or NaN, hence the second test.
    if (rf::read_list(items[2 * k + 1].text, v) != 0 || !std::isfinite(v)) return;
    cell[k] = v;
    if (v < eps_value) return;
  }
  ok = 1;
  // The hkl list gets the cell only once it is complete; it keeps lengths and angles apart, so
  // entries 3 to 5 become angles 0 to 2.
  for (std::size_t k = 0; k < 3; ++k) {
    hkl_gen_module.cell[k] = cell[k];
    hkl_gen_module.angles[k] = cell[k + 3];
  }
}

// Uses V = abc * sqrt(1 - cos²α - cos²β - cos²γ + 2 cosα cosβ cosγ), with the angles in degrees.
// For a = b = 5, c = 10 and angles 90, 90, 120, the root term is 1 - 0.25 = 0.75 and the volume
// about 216.5.
void volume_calculation() {
  const auto& p = lp::cell_parameters;
  float c[3];
  for (std::size_t k = 0; k < 3; ++k) c[k] = static_cast<float>(std::cos(p[k + 3] * std::numbers::pi * (1.0 / 180.0)));
  // The term goes negative when the angles cannot close a cell: 30, 30, 90 gives 1 - 0.75 - 0.75 =
  // -0.5.
  const float root = 1.0f - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0f * c[0] * c[1] * c[2];
  // Angles that admit no cell leave no volume: 0 rather than a NaN.
  lp::cell_volume = root > 0.0f ? p[0] * p[1] * p[2] * std::sqrt(root) : 0.0f;
}

void uc_volume() {
  int ok = 0;
  get_unit_cell_parameters(ok);
  if (ok != 1) return;
  volume_calculation();
  const auto& p = lp::cell_parameters;
  const std::string left(15, ' ');
  std::string text = std::string(25, ' ') + "--------- Unit cell volume calculation ---------------\n\n";
  const char* names[3][2] = {{"     a (A) = ", "alpha (deg) = "}, {"     b (A) = ", "beta  (deg) = "},
                             {"     c (A) = ", "gamma (deg) = "}};
  for (std::size_t k = 0; k < 3; ++k)
    text += rf::format_line("(A,F12.5,A,F12.3)", left + names[k][0], p[k], left + names[k][1], p[k + 3]) + "\n";
  text += "\n" + std::string(30, ' ') + "           >>>> VOLUME (A3) = " + rf::format_line("(F15.3)", lp::cell_volume);
  // Since the lengths were accepted as positive, a zero volume here normally points to the angles.
  if (lp::cell_volume <= 0.0f) text += "\n\n" + std::string(30, ' ') + "   (these angles admit no unit cell)";
  // Pads the text with blanks to at least 1024 characters; the max keeps resize from cutting a
  // longer one.
  text.resize(std::max<std::size_t>(text.size(), 1024), ' ');
  macros::show_message(text, "", false);
}

}  // namespace lmo_tools
