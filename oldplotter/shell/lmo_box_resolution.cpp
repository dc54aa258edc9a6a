// The resolution dialogs of lumeo: diffractometer presets, own values, Caglioti and IRF parameters.
#include "lmo_box_resolution.h"

#include "lmo_box.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <vector>

namespace lmo_box {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Collects instrumental resolution parameters and 2theta limits through five dialogs. Each dialog
// builds its items at the first opening and keeps them in records, so later openings show the
// texts last left there rather than the current values or arguments. After a dialog closes, blank
// fields get defaults, then the texts are read into the shared parameters and correct_limits
// repairs the range. Presets and the U, V, W, Z dialogs write fit_params; the latter also update
// the stored resolution, which the HG/HL dialog edits directly. In the dialogs that read numbers,
// lp::ok becomes true only after the reading has succeeded.
struct preset {
  const char* label;
  float u, v, w;
};
// The diffractometers offered, the user's own values last.
constexpr std::array<preset, 8> presets = {{
    {"  conventionnal diffractometer (U=0.008; V=-0.008; W=0.009)", 0.008f, -0.008f, 0.009f},
    {"  INEL CPS120 (U=0.016; V=-0.01; W=0.008)", 0.016f, -0.01f, 0.008f},
    {"  synchrotron radiation (U=0.0; V=0.0; W=0.002)", 0.0f, 0.0f, 0.002f},
    {"  Q85 (Kelmark) l=2.343A (U=0.113; V=-0.208; W=0.223)", 0.113f, -0.208f, 0.223f},
    {"  Q84 (Kelmark) l=2.42A  (U=0.81 ; V=-0.28 ; W=0.08)", 0.81f, -0.28f, 0.08f},
    {"  7M5 (Kelmark) l=1.225A (U=0.306; V=-0.468; W=0.236)", 0.306f, -0.468f, 0.236f},
    {"  J5Q (Vestrand) l=1.59A  (U=0.086; V=-0.229; W=0.254)", 0.086f, -0.229f, 0.254f},
    {"  other diffractometer (enter your own U,V,W values)", 0.0f, 0.0f, 0.0f},
}};

// The records of the five dialogs, defined at their first opening and kept for the run.
std::array<std::vector<sk::DialogItem>, 5> records;

std::string number(float value) { return macros::transf_variable_text_formate(value); }

// Static text and edit field of a value.
void value_row(std::vector<sk::DialogItem>& items, std::size_t at, const char* label, float value, int x, int y,
               int field_x, int field_width = 40) {
  // A row takes two items, the label at and the field at + 1, so callers read the odd or even
  // slots of their block. The label is cut 2 units short of the field: from x 10 to a field at 25
  // it is 13 wide.
  sk::set_dialog_item(items[at], sk::ItemStatic, {.caption = label, .x = x, .y = y + 2, .width = field_x - x - 2});
  sk::set_dialog_item(items[at + 1], sk::ItemEdit, {.text = number(value), .x = field_x, .y = y, .width = field_width});
}

// Blank texts of the fields become "0.0"; four zeros make W 0.05.
void default_values(std::vector<sk::DialogItem>& items, std::initializer_list<std::size_t> fields, std::size_t w) {
  bool zeros = true;
  for (const std::size_t f : fields) {
    if (trimmed(items[f].text).empty()) items[f].text = "0.0";
    // The test compares text, not value: a field typed as "0" or "0.00" does not count as zero,
    // and W then keeps what was typed. With four blank fields U, V and Z become "0.0" and W
    // becomes "0.05".
    zeros = zeros && trimmed(items[f].text) == "0.0";
  }
  if (zeros) items[w].text = "0.05";
}

void default_limits(std::vector<sk::DialogItem>& items, std::size_t low, std::size_t high) {
  // Blank limits open the range from 0 to 179 degrees, the same span correct_limits falls back to.
  if (trimmed(items[low].text).empty()) items[low].text = "0.0";
  if (trimmed(items[high].text).empty()) items[high].text = "179.";
}

// Reads the texts of the fields into the values in order; false at the first that is not a number.
bool read_fields(const std::vector<sk::DialogItem>& items, std::initializer_list<std::pair<std::size_t, float*>> fields) {
  for (const auto& [f, value] : fields) {
    // Each value is stored as soon as it is read, so a failure leaves the earlier fields of the
    // list changed.
    read_real(items[f].text, *value);
    if (ios != 0) return false;
  }
  return true;
}

void correct_limits(float& low, float& high) {
  // Limits are clipped first and the span is tested after, so the result has low >= -179, high <=
  // 179 and at least 1 degree between them. For example 178.5 to 200 is clipped to 178.5 to 179,
  // which is too narrow, and becomes 0 to 179.
  if (low < -179.0f) low = 0.0f;
  if (high > 179.0f) high = 179.0f;
  if (low > high || high - low < 1.0f) low = 0.0f, high = 179.0f;
}

// The order is U, V, W, X, Y, Z. The Caglioti dialogs use elements 0 to 2 and 5 (their Z), while
// the HG/HL dialog uses the six of them; in its ETA form elements 3 to 5 hold Eta0, X and Y.
std::array<float, 6>& resolution() { return ls::resolution_uvwxyz; }

// The limit rows of the Caglioti and IRF dialogs at y and y + 12, fields at x 90 (at x 75 they
// overlap their labels).
void limit_rows(std::vector<sk::DialogItem>& items, std::size_t at, float low, float high, int y) {
  value_row(items, at, "2theta_min (deg.):", low, 10, y, 90);
  value_row(items, at + 2, "2theta_max (deg.):", high, 10, y + 12, 90);
}

}  // namespace

// The span is empty until the dialog has been opened once, and an index outside 0 to 4 throws
// std::out_of_range.
std::span<sk::DialogItem> resolution_items(int dialog) { return records.at(dialog); }

int dialog_box_diffractometer() {
  auto& items = records[0];
  if (items.empty()) {
    // The labels need 280 units rather than 220; the group box and the dialog widen with them.
    items.resize(15);
    sk::set_dialog_item(items[0], sk::ItemGroup,
                        {.caption = "X-Rays powder diffractometer:", .width = 295, .font = lp::dialog_bold_font});
    // Choice c is one-based and shows presets[c - 1]. The first button alone starts ticked and
    // goes without the ItemNoGroup flag.
    const auto radio = [&](std::size_t at, int choice) {
      sk::set_dialog_item(items[at], sk::ItemRadio,
                          {.flags = choice == 1 ? 0 : sk::ItemNoGroup, .caption = presets[choice - 1].label,
                           .state = choice == 1 ? 1 : 0, .width = 280});
    };
    for (int c = 1; c <= 3; ++c) radio(c, c);
    sk::set_dialog_item(items[4], sk::ItemStatic, {.flags = sk::ItemNoGroup});
    sk::set_dialog_item(items[5], sk::ItemStatic, {.flags = sk::ItemNoGroup, .caption = "Neutron powder diffractometer:",
                                                   .width = 220, .font = lp::dialog_bold_font});
    // Items 4 and 5 are a spacer and the neutron heading, so choice 4 sits at item 6 and choice 7
    // at item 9.
    for (int c = 4; c <= 7; ++c) radio(c + 2, c);
    sk::set_dialog_item(items[10], sk::ItemStatic, {.flags = sk::ItemNoGroup});
    radio(11, 8);
    sk::set_dialog_item(items[12], sk::ItemStatic, {.flags = sk::ItemNoGroup});
    sk::set_dialog_item(items[13], sk::ItemOk);
    sk::set_dialog_item(items[14], sk::ItemCancel);
  }
  // Cleared before the dialog opens, so that a cancel reports no diffractometer instead of the
  // previous one.
  diffractometer_choice = 0;
  if (sk::dialog_box(items, "      Select your diffractometer:      ",
                     {.x = 0.2, .y = 0.05, .width = 305, .font = lp::dialog_font}) != sk::ResultOk)
    return 0;
  // The item of each choice in order, skipping headings and spacers. It must follow the layout
  // built above: choice 8 is item 11.
  static constexpr std::array<std::size_t, 8> buttons = {1, 2, 3, 6, 7, 8, 9, 11};
  int choice = 0;
  for (int c = 1; c <= 8 && choice == 0; ++c)
    if (items[buttons[c - 1]].state == 1) choice = c;
  if (choice >= 1 && choice <= 7) {
    // A preset sets U, V and W only; Z in fit_params[6] and the stored resolution stay as they
    // were.
    fit_params[3] = presets[choice - 1].u, fit_params[4] = presets[choice - 1].v, fit_params[5] = presets[choice - 1].w;
  } else if (choice == 8) {
    dialog_box_u_v_w();
    // A cancel or a bad number in the second dialog counts as no choice at all.
    if (!lp::ok) choice = 0;
  }
  diffractometer_choice = choice;
  // A choice of 0 must leave here, since the label below is taken from presets[choice - 1].
  if (choice == 0 || !lp::write_log_file) return 0;
  std::string label = presets[choice - 1].label;
  label.resize(64, ' ');
  log_line(" => diffractometer: " + label);
  log_line("    => instrumental resolution parameters: ");
  const char* names[3] = {"U:", "V:", "W:"};
  for (int k = 0; k < 3; ++k)
    log_line(std::string(17, ' ') + names[k] + runtime_format::format_line("(F10.5)", fit_params[3 + k]));
  return 0;
}

namespace {

// The four rows U, V, W, Z from item at, of the own-values and Caglioti dialogs.
void uvwz_rows(std::vector<sk::DialogItem>& items, std::size_t at, const std::array<float, 4>& values) {
  const char* labels[4] = {"U: ", "V: ", "W: ", "Z: "};
  // Wide enough for the eight digits of a value such as 0.30000001 or -0.46800001.
  for (int k = 0; k < 4; ++k) value_row(items, at + 2 * k, labels[k], values[k], 10, 34 + 12 * k, 25, 60);
}

// Reads U, V, W, Z into fit_params 4 to 7 and, when all were read, into the stored resolution.
bool read_uvwz(const std::vector<sk::DialogItem>& items, std::size_t at) {
  // A bad number leaves the fields before it in fit_params but the stored resolution untouched,
  // because that is copied after the four have been read.
  if (!read_fields(items, {{at + 1, &fit_params[3]}, {at + 3, &fit_params[4]}, {at + 5, &fit_params[5]},
                           {at + 7, &fit_params[6]}}))
    return false;
  // Z goes to element 5, not 3: elements 3 and 4 belong to the X and Y of the HG/HL form.
  resolution()[0] = fit_params[3], resolution()[1] = fit_params[4], resolution()[2] = fit_params[5];
  resolution()[5] = fit_params[6];
  return true;
}

}  // namespace

int dialog_box_u_v_w() {
  auto& items = records[1];
  const char* formula = "(Modified Caglioti formula: (FWHM)2 = U.tg2(q) + V.tg(q) + W  + Z/cos(q))";
  if (items.empty()) {
    items.resize(12);
    sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = "Enter U,V,W,Z instrumental parameters:", .x = 5,
                                                   .y = 5, .width = 200, .font = lp::dialog_bold_font});
    sk::set_dialog_item(items[1], sk::ItemStatic, {.caption = formula, .x = 5, .y = 17, .width = 300});
    uvwz_rows(items, 2, {resolution()[0], resolution()[1], resolution()[2], resolution()[5]});
    sk::set_dialog_item(items[10], sk::ItemOk, {.x = 50, .y = 84});
    sk::set_dialog_item(items[11], sk::ItemCancel, {.x = 125, .y = 84});
  }
  const int result = sk::dialog_box(items, "Instrumental resolutions:", {.width = 310, .font = lp::dialog_font});
  // The fields U, V, W and Z are items 3, 5, 7 and 9. Defaults are filled in even after a cancel,
  // so the kept items show them at the next opening.
  default_values(items, {3, 5, 7, 9}, 7);
  lp::ok = false;
  if (result == sk::ResultOk && read_uvwz(items, 2)) lp::ok = true;
  return 0;
}

int dialog_box_caglioti_params(float& low, float& high) {
  auto& items = records[2];
  if (items.empty()) {
    items.resize(16);
    // Covers the refine flags of U, V, W and Z, elements 3 to 6. When the four are set, the dialog
    // starts from the fitted values and the fit's 2theta range, otherwise from the stored
    // resolution and the caller's limits.
    const bool from_fit = std::all_of(fit_refine.begin() + 3, fit_refine.begin() + 7, [](short f) { return f != 0; });
    const std::array<float, 4> values = from_fit ? std::array{fit_params[3], fit_params[4], fit_params[5], fit_params[6]}
                                                 : std::array{resolution()[0], resolution()[1], resolution()[2],
                                                              resolution()[5]};
    sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = "Enter U,V,W,Z  instrumental parameters:", .x = 5,
                                                   .y = 5, .width = 240, .font = lp::dialog_bold_font});
    sk::set_dialog_item(items[1], sk::ItemStatic,
                        {.caption = "[Modified Caglioti formula: (FWHM)2 = U.tg2(q) + V.tg(q) + W +Z/cos(q)]", .x = 5,
                         .y = 17, .width = 300});
    uvwz_rows(items, 2, values);
    limit_rows(items, 10, from_fit ? fit_2theta_min : low, from_fit ? fit_2theta_max : high, 94);
    sk::set_dialog_item(items[14], sk::ItemOk, {.x = 75, .y = 130});
    sk::set_dialog_item(items[15], sk::ItemCancel, {.x = 150, .y = 130});
  }
  const int result = sk::dialog_box(items, "Instrumental resolutions:", {.width = 310, .font = lp::dialog_font});
  default_values(items, {3, 5, 7, 9}, 7);
  default_limits(items, 11, 13);
  lp::ok = false;
  // The parameters are stored before the limits are read, so a bad limit returns with lp::ok false
  // but the new U, V, W and Z in place.
  if (result != sk::ResultOk || !read_uvwz(items, 2)) return 0;
  if (!read_fields(items, {{11, &low}, {13, &high}})) return 0;
  correct_limits(low, high);
  lp::ok = true;
  return 0;
}

int dialog_box_irf_hg_hl(float& low, float& high, int form) {
  auto& items = records[3];
  if (items.empty()) {
    items.resize(21);
    const bool hg_hl = form != -1;
    sk::set_dialog_item(items[0], sk::ItemStatic,
                        {.caption = "Enter IRF parameters:", .x = 5, .y = 5, .width = 240, .font = lp::dialog_bold_font});
    sk::set_dialog_item(items[1], sk::ItemStatic,
                        {.caption = hg_hl ? "  HG**2 = U.tan**2(theta) + V.tan(theta) + W"
                                          : "  FWHM** = U.tan**2(theta) + V.tan(theta) + W",
                         .x = 5, .y = 20, .width = 240});
    sk::set_dialog_item(items[2], sk::ItemStatic,
                        {.caption = hg_hl ? "  HL    = X.tan(theta) + Y/cos(theta) + Z" : "  ETA    = Eta0 + X.2theta + Y.2theta**",
                         .x = 5, .y = 32, .width = 240});
    const char* first[3] = {"U: ", "V: ", "W: "};
    const char* second_hg[3] = {"X: ", "Y: ", "Z: "};
    const char* second_eta[3] = {"Eta0: ", "X: ", "Y: "};
    // The first row fills items 3 to 8 and the second 9 to 14, which puts the fields at the even
    // items 4 to 14 read below.
    for (int k = 0; k < 3; ++k) {
      value_row(items, 3 + 2 * k, first[k], resolution()[k], 10 + 75 * k, 58, 40 + 75 * k);
      value_row(items, 9 + 2 * k, hg_hl ? second_hg[k] : second_eta[k], resolution()[3 + k], 10 + 75 * k, 70,
                40 + 75 * k);
    }
    limit_rows(items, 15, low, high, 94);
    sk::set_dialog_item(items[19], sk::ItemOk, {.x = 75, .y = 130});
    sk::set_dialog_item(items[20], sk::ItemCancel, {.x = 150, .y = 130});
  }
  const int result = sk::dialog_box(items, "Instrumental resolution:", {.width = 250, .font = lp::dialog_font});
  default_values(items, {4, 6, 8, 10}, 8);
  default_limits(items, 16, 18);
  lp::ok = false;
  if (result != sk::ResultOk) return 0;
  auto& r = resolution();
  // Writes straight into the stored resolution, in element order; fit_params is not touched by
  // this dialog.
  if (!read_fields(items, {{4, &r[0]}, {6, &r[1]}, {8, &r[2]}, {10, &r[3]}, {12, &r[4]}, {14, &r[5]},
                           {16, &low}, {18, &high}}))
    return 0;
  correct_limits(low, high);
  lp::ok = true;
  return 0;
}

int dialog_box_irf_ireso_4(float& low, float& high) {
  auto& items = records[4];
  if (items.empty()) {
    items.resize(7);
    sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = "Enter 2theta limits for IRF calculation:", .x = 5,
                                                   .y = 5, .width = 240, .font = lp::dialog_bold_font});
    limit_rows(items, 1, low, high, 58);
    sk::set_dialog_item(items[5], sk::ItemOk, {.x = 75, .y = 94});
    sk::set_dialog_item(items[6], sk::ItemCancel, {.x = 150, .y = 94});
  }
  const int result = sk::dialog_box(items, "Instrumental resolution:", {.width = 250, .font = lp::dialog_font});
  // The limit rows start at item 1, so their fields are items 2 and 4.
  default_limits(items, 2, 4);
  lp::ok = false;
  if (result != sk::ResultOk || !read_fields(items, {{2, &low}, {4, &high}})) return 0;
  correct_limits(low, high);
  lp::ok = true;
  return 0;
}

}  // namespace lmo_box
