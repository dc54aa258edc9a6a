// The parameter dialog of lumeo's constant-wavelength line fit.
#include <algorithm>

#include "cw_diffraction_pv.h"
#include "lmo_box.h"
#include "lmo_irf.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"

namespace lmo_peakmoss {

namespace cw = cw_diffraction_pv;
namespace lp = lumeo_params;
namespace sk = second_kit;

namespace {

// Wavelengths and intensity ratios below this count as not given.
constexpr float epsilon = 1.0e-6f;
// The button numbers that dialog_box returns for the two push buttons.
constexpr int load_irf_button = 3, add_peaks_button = 4;

// The items of the last dialog and where its fields and boxes lie.
struct dialog_layout {
  // The other members hold indices into this list, not pointers, because the list may move its
  // items in memory as it grows.
  std::vector<sk::DialogItem> items;
  std::vector<std::size_t> fields;                 // edit fields in reading order (the cycles last)
  std::vector<std::pair<int, std::size_t>> boxes;  // parameter index, its check box
  std::vector<std::size_t> keep;                   // keep box of every peak
  std::array<std::size_t, 3> radios = {};
};
// build() fills this afresh for each dialog; read_fields() and on_ok() then find the user's
// entries through its indices.
dialog_layout dialog;

void add_static(const std::string& caption, int x, int y, int width = 58) {
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemStatic,
                      {.flags = sk::ItemNoGroup, .caption = caption, .x = x, .y = y + 2, .width = width});
}

// The index is noted before the item is appended, so fields lists the edit boxes in the order of
// the calls. read_fields() relies on that order alone to match a text to its parameter.
void add_field(const std::string& text, int x, int y, int width = 50) {
  dialog.fields.push_back(dialog.items.size());
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemEdit, {.text = text, .x = x, .y = y, .width = width});
}

void add_box(int parameter, int state, int x, int y) {
  dialog.boxes.emplace_back(parameter, dialog.items.size());
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemCheck,
                      {.flags = sk::ItemNoGroup, .state = state, .x = x, .y = y + 1, .width = 10});
}

// A value with its label in column 0, 1 or 2 of the upper rows, with its refinement box when
// the parameter is refinable (parameter > 0).
// The columns are 170 units apart (their labels need 88), the fields 50 wide.
void value_row(const std::string& label, float value, int column, int y, int parameter = 0, int state = 0) {
  // Column 1, for instance, puts the label at 180, the field at 270 and the box at 325.
  add_static(label, 10 + 170 * column, y, 88);
  add_field(lmo_box::field_text(value), 100 + 170 * column, y);
  if (parameter > 0) add_box(parameter, state, 155 + 170 * column, y);
}

// The state shown by the refinement box of a parameter.
int box_state(int k, bool first_fit_default) { return fit_done ? cw::vs.code(k) != 0 : first_fit_default; }

// Lays out the whole dialog from the current state of the fit. The order of the value rows, then
// of the four fields of each peak, then of the cycles, must stay the same as the target list in
// read_fields(); a row added or moved here alone would shift every later value into the wrong
// parameter.
void build() {
  // Indices left from the last dialog would point at wrong items, above all when the number of
  // peaks has changed.
  dialog = {};
  auto& v = cw::vs;
  const int n = fit_npeaks;
  const auto code_of = [&](int k) { return v.code(k) != 0 ? 1 : 0; };
  value_row("Xmin:", cw::Ang_init, 0, 5);
  value_row("Xmax:", cw::Ang_fin, 1, 5);
  value_row("lambda1 (Å):", wave[0], 0, 16);
  value_row("lambda2 (Å):", wave[1], 1, 16);
  value_row("I(Ka2)/I(Ka1) ratio:", v.value(1), 2, 16, 1, code_of(1));
  value_row("Left background:", v.value(10), 0, 27, 10, box_state(10, true));
  value_row("Right background:", v.value(11), 1, 27, 11, box_state(11, true));
  value_row("Asymmetry (S_L):", v.value(2), 0, 38, 2, code_of(2));
  value_row("Asymmetry (D_L):", v.value(3), 1, 38, 3, code_of(3));
  value_row("U:", v.value(4), 0, 49, 4, code_of(4));
  value_row("V:", v.value(5), 1, 49, 5, code_of(5));
  // Before the first fit, W is ticked only with several peaks and ireso 0. A single peak has its
  // own FWHM shift ticked instead, so that the common width and the shift do not both start as
  // free.
  value_row("W:", v.value(6), 2, 49, 6, box_state(6, n > 1 && ireso == 0));
  value_row("Z:", v.value(7), 0, 60, 7, code_of(7));
  value_row("Eta0:", v.value(8), 0, 71, 8, box_state(8, ireso != -1 && ireso != 1));
  value_row("X:", v.value(9), 1, 71, 9, code_of(9));
  const std::array<std::pair<const char*, int>, 5> titles = {
      {{" Peak", 5}, {" Position", 65}, {" Intensity", 140}, {" Shift FWHM", 225}, {" Shift eta", 305}}};
  for (const auto& [caption, x] : titles) add_static(caption, x, 93 - 2, 70);
  for (int j = 1; j <= n; ++j) {
    // Parameters 1 to 11 are common to all peaks and each peak takes four from 12 on: peak 1 has
    // 12 to 15, peak 2 has 16 to 19, as position, intensity, FWHM shift and eta shift.
    const int y = 93 + 11 * j, k = 8 + 4 * j;
    add_static(std::to_string(j), 10, y, 14);
    dialog.keep.push_back(dialog.items.size());
    sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemCheck,
                        {.flags = sk::ItemNoGroup, .state = 1, .x = 25, .y = y + 1, .width = 10});
    for (int q = 0; q < 4; ++q) {
      add_field(lmo_box::field_text(v.value(k + q)), 50 + 80 * q, y);
      const bool default_state = q < 2 || (q == 2 && n == 1);
      add_box(k + q, box_state(k + q, default_state), 105 + 80 * q, y);
    }
  }
  // The lower rows move down with the peak list: two peaks put the cycles at 137 and the buttons
  // at 159.
  const int cycles_y = 93 + 11 * n + 22;
  add_static("Number of cycles:", 10, cycles_y, 88);
  add_field(std::to_string(cw::cond.ncyc), 100, cycles_y, 20);
  const std::array<const char*, 3> radio_captions = {"no .IRF/.IPC output file", "Create .IRF file",
                                                     "Create .IPC file"};
  // Exactly one of the three is on; if both output flags are set, .IRF wins.
  const std::array<bool, 3> radio_on = {!create_irf && !create_ipc, create_irf, create_ipc && !create_irf};
  for (std::size_t r = 0; r < 3; ++r) {
    dialog.radios[r] = dialog.items.size();
    sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemRadio,
                        {.flags = r == 0 ? 0 : sk::ItemNoGroup,
                         .caption = radio_captions[r],
                         .state = radio_on[r] ? 1 : 0,
                         .x = 150 + 125 * static_cast<int>(r),
                         .y = cycles_y + 1,
                         .width = 120});
  }
  const int buttons_y = cycles_y + 22;
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemOk, {.x = 50, .y = buttons_y, .width = 60});
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemCancel, {.x = 160, .y = buttons_y, .width = 60});
  // The two push buttons close the dialog with their numbers.
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemPushButton,
                      {.caption = "Add peak(s)", .x = 250, .y = buttons_y, .width = 60, .control = add_peaks_button});
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemPushButton,
                      {.caption = "Load IRF file", .x = 330, .y = buttons_y, .width = 60, .control = load_irf_button});
}

// Reads the fields in order into the targets; false at the first that is not a number.
bool read_fields() {
  auto& v = cw::vs;
  // The targets stand in the order in which build() adds the fields. Both lists must be changed
  // together.
  std::vector<float*> in_order = {&cw::Ang_init, &cw::Ang_fin, &wave[0],    &wave[1],    &v.value(1),
                                  &v.value(10),  &v.value(11), &v.value(2), &v.value(3), &v.value(4),
                                  &v.value(5),   &v.value(6),  &v.value(7), &v.value(8), &v.value(9)};
  for (int j = 1; j <= fit_npeaks; ++j)
    for (int q = 0; q < 4; ++q) in_order.push_back(&v.value(8 + 4 * j + q));
  for (std::size_t f = 0; f < in_order.size(); ++f) {
    // A bad entry ends the reading, but the fields before it have already been stored in the fit's
    // state.
    lmo_box::read_real(dialog.items[dialog.fields[f]].text, *in_order[f]);
    if (lmo_box::ios != 0) return false;
    // Fields 0 and 1 are the window limits. The two background points sit on them, so the heights
    // entered as left and right background apply at Xmin and Xmax.
    if (f == 1) cw::bkg_pos(1) = cw::Ang_init, cw::bkg_pos(2) = cw::Ang_fin;
    if (f == 3) cw::Lambda1 = wave[0], cw::Lambda2 = wave[1];
    // The ratio is also kept in wave[2], from which the next dialog restores it when parameter 1
    // is below epsilon.
    if (f == 4) wave[2] = v.value(1);
  }
  lmo_box::read_integer(dialog.items[dialog.fields.back()].text, cw::cond.ncyc);
  return lmo_box::ios == 0;
}

// Keeps the peaks for which keep(j) holds, in their order; false when every peak stays.
bool keep_peaks(const std::function<bool(int)>& keep) {
  // Closes the gaps in place. Since kept never exceeds j, a peak is tested and copied before its
  // slot can be overwritten. With three peaks and the second dropped, parameters 20 to 23 move to
  // 16 to 19, with their refinement codes.
  auto& v = cw::vs;
  int kept = 0;
  for (int j = 1; j <= fit_npeaks; ++j) {
    if (!keep(j)) continue;
    ++kept;
    for (int q = 0; q < 4; ++q)
      v.value(8 + 4 * kept + q) = v.value(8 + 4 * j + q), v.code(8 + 4 * kept + q) = v.code(8 + 4 * j + q);
  }
  if (kept == fit_npeaks) return false;
  fit_npeaks = kept;
  // Restores the click count that picking these peaks would have given, two for the background and
  // two per peak: three peaks make 8.
  fit_click_count = 2 * fit_npeaks + 2;
  return true;
}

// Takes the entries over in a fixed order: values, refinement boxes, ticked peaks, then the
// angular range. The boxes must be read before keep_peaks() renumbers the peaks, as they carry the
// old parameter indices.
void on_ok() {
  lmo_box::blank_as_zero(dialog.items);
  // lmo_box::ios stays nonzero here, which tells the caller not to save the parameters.
  if (!read_fields()) return;
  cw::cond.ncyc = std::min(cw::cond.ncyc, 99);
  auto& v = cw::vs;
  // The boxes of U, V, Z and X (4, 5, 7 and 9) are not taken over; their codes stay as they were
  // when the dialog opened.
  for (const auto& [k, box] : dialog.boxes)
    if (k != 4 && k != 5 && k != 7 && k != 9) v.code(k) = static_cast<std::int16_t>(dialog.items[box].state != 0);
  if (dialog.items[dialog.radios[0]].state == 1) create_irf = create_ipc = false;
  if (dialog.items[dialog.radios[1]].state == 1) create_irf = true, create_ipc = false;
  if (dialog.items[dialog.radios[2]].state == 1) {
    create_irf = false, create_ipc = true;
    if (!irf_loaded) message("!! I.R.F. missing : intrinsic components can not be calculated !!", "Lumeo message:");
  }
  int ticked = 0;
  for (const std::size_t box : dialog.keep) ticked += dialog.items[box].state != 0;
  // With no box ticked the whole list stays, so unticking everything does not empty the fit.
  if (ticked > 0 && ticked < fit_npeaks)
    keep_peaks([&](int j) { return dialog.items[dialog.keep[static_cast<std::size_t>(j - 1)]].state != 0; });
  // The limits themselves are outside: a peak exactly at Xmin or Xmax is dropped.
  const auto inside = [&](int j) {
    const float p = v.value(8 + 4 * j);
    return p > cw::Ang_init && p < cw::Ang_fin;
  };
  int in_range = 0;
  for (int j = 1; j <= fit_npeaks; ++j) in_range += inside(j);
  if (in_range == 0) {
    message(" !! No reflexions in the angular range !!", "Lumeo warning:");
    log_line(" => !! No reflexions in the angular range !!");
    log_line(" ");
    fit_npeaks = 0;
  } else {
    keep_peaks(inside);
  }
  // One missing value among the two wavelengths and the ratio is enough to select Jobt 2 with a
  // ratio of 1, which also keeps a zero Lambda1 out of the division below. Otherwise 1.5406 and
  // 1.5444 give a ratio of about 1.0025.
  if (cw::Lambda1 < epsilon || cw::Lambda2 < epsilon || v.value(1) < epsilon) {
    cw::Jobt = 2, cw::lambda_ratio = 1.0f;
  } else {
    cw::lambda_ratio = cw::Lambda2 / cw::Lambda1, cw::Jobt = 1;
  }
  cw::Cont = 0, cw::Inte = 1;
  mode_add_peaks = false, fit_dialog_again = false, mode_line_fit = true;
}

}  // namespace

// Puts the parameters into a state the dialog can show, runs it and turns the button pressed into
// the mode flags, through which the outcome is passed on, since the return value is 0 in every
// case.
int cwl_dialog_box_peakmoss_parameters() {
  // Keeps the .IRF choice as it stood before OK can change it.
  create_irf_at_dialog = create_irf;
  cw::Nbac = 2;
  auto& v = cw::vs;
  // Without a resolution function U and V are held at 0, which leaves W as the only Caglioti term.
  if (!irf_loaded) v.value(4) = v.value(5) = 0.0f, v.code(4) = v.code(5) = 0;
  v.value(7) = 0.0f, v.code(7) = 0;
  if (ireso != -1) v.value(9) = 0.0f;
  v.code(9) = 0;
  // Eta0 is lifted to a small positive start value and its code cleared, so that after a fit its
  // box comes up unticked.
  if (v.value(8) < 1.0e-4f) v.value(8) = 1.0e-4f, v.code(8) = 0;
  if (cw::cond.ncyc == 0) cw::cond.ncyc = 30;
  if (v.value(1) < epsilon) v.value(1) = wave[2];
  build();
  const int button = sk::dialog_box(dialog.items, "Starting parameters for CWL data profile fitting procedure",
                                    {.x = 0.1, .y = 0.05, .width = 520, .font = lp::dialog_font});
  if (button == sk::ResultOk) {
    on_ok();
    // A field that could not be read also skips the adjustments at the end of this function.
    if (lmo_box::ios != 0) return 0;
    // With no peak left in the range, the file says so: an earlier fit's parameters do not stand for these.
    if (lp::nb_patterns > 0) save_cwl_parameters();
  } else if (button == sk::ResultCancel) {
    mode_add_peaks = false, fit_dialog_again = false, mode_line_fit = false;
  } else if (button == load_irf_button) {
    mode_add_peaks = false, fit_dialog_again = true, mode_line_fit = false;
    lmo_irf::select_irf_file("fit");
  } else {
    // Every other result lands here, the "Add peak(s)" button among them.
    mode_add_peaks = true, fit_dialog_again = false, mode_line_fit = true;
  }
  // The user may have typed a smaller Eta0 than the floor set before the dialog, so it is checked
  // again.
  if (v.value(8) < 1.0e-4f) v.value(8) = 2.0e-4f;
  if (v.value(2) > 1.0e-6f || v.value(3) > 1.0e-6f) cw::use_asym = true;
  if (v.value(3) < 1.0e-6f) cw::use_hps = true, v.value(3) = 0.0f;
  return 0;
}

}  // namespace lmo_peakmoss
