// The parameter dialog of lumeo's time-of-flight line fit.
#include <cmath>

#include "lmo_box.h"
#include "lmo_file.h"
#include "lmo_irf.h"
#include "lmo_prf_cif.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "tof_diffraction.h"
#include "wtof_fit.h"

namespace lmo_tempopeak {

namespace pm = lmo_peakmoss;
namespace tof = tof_diffraction;
namespace lp = lumeo_params;
namespace sk = second_kit;

namespace {

// Builds the parameter dialog of the fit, shows it and carries the answer into the shared fit
// state. While the items are created, their positions are noted in one layout record, and the
// reading side finds the answers through it, so creation order and reading order must agree. OK
// stores values and refinement codes, drops peaks and saves the parameters; the other buttons
// leave the fields unread and set the mode flags, and one of them also loads a resolution file.
constexpr float epsilon = 1.0e-6f;
// The button numbers that dialog_box returns for the two push buttons.
constexpr int add_peaks_button = 3, load_irf_button = 4;

// Items are noted by index because the vector grows during the build, and a pointer into it could
// be left dangling.
struct dialog_layout {
  std::vector<sk::DialogItem> items;
  std::vector<std::size_t> fields;                 // edit fields in reading order (the cycles last)
  std::vector<std::pair<int, std::size_t>> boxes;  // parameter index, its check box, in creation order
  std::vector<std::size_t> keep;                   // keep box of every peak
};
dialog_layout dialog;

void label(const std::string& caption, int x, int y, int width = 58) {
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemStatic,
                      {.flags = sk::ItemNoGroup, .caption = caption, .x = x, .y = y + 2, .width = width});
}

void field(float value, int x, int y) {
  // The size before the insertion is the index of the item about to be added.
  dialog.fields.push_back(dialog.items.size());
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemEdit,
                      {.text = lmo_box::field_text(value), .x = x, .y = y, .width = 50});
}

void box(int parameter, int x, int y) {
  // The first fit of a picking starts with the backgrounds, positions and intensities refined.
  const int k0 = tof::peak_index(1);
  // With two background points k0 is 9; peak 2 has its position at 15 and its intensity at 16,
  // with remainders 0 and 1.
  const bool first_default =
      parameter == 7 || parameter == 8 || (parameter >= k0 && ((parameter - k0) % 6 == 0 || (parameter - k0) % 6 == 1));
  // The other parameters show their own code even before the first fit. A code may be any nonzero
  // number, so it is reduced to ticked or not.
  const int state = !pm::fit_done && first_default ? 1 : tof::vs_tof.code(parameter) != 0;
  dialog.boxes.emplace_back(parameter, dialog.items.size());
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemCheck,
                      {.flags = sk::ItemNoGroup, .state = state, .x = x, .y = y + 1, .width = 10});
}

// The upper rows hold three columns 175 units apart (their labels need 88).
void row(const std::string& caption, int parameter, int column, int y) {
  const int x = 10 + 175 * column;
  label(caption, x, y, 88);
  field(tof::vs_tof.value(parameter), x + 90, y);
  box(parameter, x + 145, y);
}

// Global-Alpha, Global-Beta and Global-Eta from the resolution file at the middle of the range.
void resolution_start_values() {
  // Guards the division by d_to_tof below; without a loaded file the present values stay.
  if (!(tof::d_to_tof > epsilon) || !tof_resolution_loaded) return;
  const auto& [sig2, sig1, sig0, gam2, gam1, gam0, alpha0, beta0, alpha1, beta1] = tof_resolution;
  auto& v = tof::vs_tof;
  // The mean TOF turned into d: a range of 10000 to 12000 with a coefficient of 10000 gives 1.1.
  const float d = (TOF_init + TOF_fin) / (2.0f * tof::d_to_tof);
  if (d <= 0.0f) return;
  v.value(1) = alpha0 + alpha1 / d;
  v.value(2) = beta0 + beta1 / (d * d * d * d);
  // 8 ln 2 turns the variance into a squared FWHM; the floor of 0 keeps a negative variance out of
  // the square root.
  const double hg = std::sqrt(std::max(0.0, 8.0 * std::log(2.0) * (sig2 * std::pow(d, 4) + sig1 * d * d + sig0)));
  const double hl = gam2 * d * d + gam1 * d + gam0;
  // The Thompson-Cox-Hastings formula: one pseudo-Voigt width from the Gaussian width hg and the
  // Lorentzian width hl.
  const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                            0.2);
  // A zero total width counts as purely Gaussian, giving eta 0. At the other end q = 1 gives
  // 1.36603 - 0.47719 + 0.11116 = 1.
  const double q = h > 0.0 ? hl / h : 0.0;
  v.value(6) = static_cast<float>(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q);
}

void build() {
  // Indices of an earlier dialog would point at the wrong items, so everything is emptied first.
  dialog = {};
  const int n = pm::fit_npeaks;
  label("Xmin:", 10, 5, 88);
  field(TOF_init, 100, 5);
  label("Xmax:", 185, 5, 88);
  field(TOF_fin, 275, 5);
  label("d to TOF coeff.:", 10, 16, 88);
  field(tof::d_to_tof, 100, 16);
  // The backgrounds come before the globals, unlike in the parameter numbering; read_fields lists
  // its targets in this same order.
  row("Left background:", 7, 0, 27);
  row("Right background:", 8, 1, 27);
  row("Global-Alpha:", 1, 0, 38);
  row("Global-Beta:", 2, 1, 38);
  row("Sig_2:", 3, 0, 49);
  row("Sig_1:", 4, 1, 49);
  row("Sig_0:", 5, 2, 49);
  row("Global_eta:", 6, 0, 60);
  const std::array<std::pair<const char*, int>, 7> titles = {{{" Peak", 5},
                                                              {" TOF-bragg", 65},
                                                              {" Intensity", 140},
                                                              {" Shift_sigma", 225},
                                                              {" Shift_alpha", 305},
                                                              {" Shift_beta", 385},
                                                              {" Shift_Eta", 465}}};
  for (const auto& [caption, x] : titles) label(caption, x, 82, 75);
  for (int j = 1; j <= n; ++j) {
    const int y = 82 + 11 * j, k = tof::peak_index(j);
    label(std::to_string(j), 10, y, 14);
    for (int q = 0; q < 6; ++q) {
      field(tof::vs_tof.value(k + q), 50 + 80 * q, y);
      box(k + q, 105 + 80 * q, y);
    }
  }
  const int cycles_y = 104 + 11 * n, buttons_y = 126 + 11 * n;
  label("Number of cycles:", 10, cycles_y, 88);
  // Has to be the last field added, since read_fields takes the cycles from the back of the list.
  dialog.fields.push_back(dialog.items.size());
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemEdit,
                      {.text = std::to_string(cond.ncyc), .x = 100, .y = cycles_y, .width = 20});
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemOk, {.x = 50, .y = buttons_y, .width = 60});
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemCancel, {.x = 150, .y = buttons_y, .width = 60});
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemPushButton,
                      {.caption = "Add peak(s)", .x = 250, .y = buttons_y, .width = 60, .control = add_peaks_button});
  sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemPushButton,
                      {.caption = "Load IRF file", .x = 350, .y = buttons_y, .width = 50, .control = load_irf_button});
  // Created after the buttons although drawn in the peak rows, so they follow the 13 n + 43 other
  // items; inserting them earlier would renumber the buttons.
  for (int j = 1; j <= n; ++j) {
    dialog.keep.push_back(dialog.items.size());
    sk::set_dialog_item(dialog.items.emplace_back(), sk::ItemCheck,
                        {.flags = sk::ItemNoGroup, .state = 1, .x = 25, .y = 83 + 11 * j, .width = 10});
  }
}

// Reads the fields in order into their targets; false at the first that is not a number (the
// values read so far stay).
bool read_fields() {
  auto& v = tof::vs_tof;
  // Eleven targets, then six for each peak, matched to the fields by position. The peak count must
  // still be the one build used.
  std::vector<float*> in_order = {&TOF_init, &TOF_fin, &tof::d_to_tof, &v.value(7), &v.value(8), &v.value(1),
                                  &v.value(2), &v.value(3), &v.value(4), &v.value(5), &v.value(6)};
  for (int j = 1; j <= pm::fit_npeaks; ++j)
    for (int q = 0; q < 6; ++q) in_order.push_back(&v.value(tof::peak_index(j) + q));
  for (std::size_t f = 0; f < in_order.size(); ++f) {
    lmo_box::read_real(dialog.items[dialog.fields[f]].text, *in_order[f]);
    if (lmo_box::ios != 0) return false;
    // Both limits are known only after the second field; the background points follow them, even
    // if a later field fails.
    if (f == 1) tof::bkg_pos(1) = TOF_init, tof::bkg_pos(2) = TOF_fin;
    if (f == 2) {
      const int p = std::max(lmo_file::num_file_on_screen, 1);
      // Also kept with the pattern, where the picking looks for the coefficient when it starts.
      if (lp::p1.extent(1) >= p) lp::p1(p) = tof::d_to_tof;
    }
  }
  lmo_box::read_integer(dialog.items[dialog.fields.back()].text, cond.ncyc);
  return lmo_box::ios == 0;
}

// Keeps the peaks for which keep(j) holds, in their order, with their values and codes.
void keep_peaks(const std::function<bool(int)>& keep) {
  auto& v = tof::vs_tof;
  int kept = 0;
  for (int j = 1; j <= pm::fit_npeaks; ++j) {
    if (!keep(j)) continue;
    // kept never exceeds j, so a copy goes to the same slot or a lower one and overwrites no peak
    // still to be examined. Dropping peak 1 of 3 moves 2 to 1 and 3 to 2.
    ++kept;
    const int from = tof::peak_index(j), to = tof::peak_index(kept);
    for (int q = 0; q < 6; ++q) v.value(to + q) = v.value(from + q), v.code(to + q) = v.code(from + q);
  }
  pm::fit_npeaks = kept;
}

void on_ok() {
  // Must run before the reading: an emptied d to TOF field then counts as 0 and meets the warning
  // below instead of failing as a number.
  lmo_box::blank_as_zero(dialog.items);
  if (!read_fields()) {
    // A field that is not a number ends the command without a fit; the values read so far stay.
    pm::mode_add_peaks = pm::fit_dialog_again = pm::mode_line_fit = false;
    dialog_read_ok = true;
    return;
  }
  // The fields are already stored at this point; a refusal skips the codes, the removal of peaks
  // and the saving.
  if (tof::d_to_tof < epsilon) {
    pm::message(" d to TOF coefficient must absolutely be entered !", "Lumeo warning!");
    pm::mode_add_peaks = pm::fit_dialog_again = pm::mode_line_fit = false;
    dialog_read_ok = false;
    return;
  }
  cond.ncyc = std::min(cond.ncyc, 99);
  auto& v = tof::vs_tof;
  // Box numbers refer to the peaks as they were shown, so the codes are set before any peak is
  // removed; keep_peaks then moves them along with the values.
  for (const auto& [k, b] : dialog.boxes) v.code(k) = static_cast<std::int16_t>(dialog.items[b].state != 0);
  int ticked = 0;
  for (const std::size_t b : dialog.keep) ticked += dialog.items[b].state != 0;
  // Ticking none means the same as ticking all: with three peaks, only one or two ticked boxes
  // remove anything.
  if (ticked > 0 && ticked < pm::fit_npeaks)
    keep_peaks([&](int j) { return dialog.items[dialog.keep[static_cast<std::size_t>(j - 1)]].state != 0; });
  const auto inside = [&](int j) {
    const float p = v.value(tof::peak_index(j));
    return p > TOF_init && p < TOF_fin;
  };
  // Counted before the removal, so that the warning appears only when there were peaks and all of
  // them lie outside.
  int in_range = 0;
  for (int j = 1; j <= pm::fit_npeaks; ++j) in_range += inside(j);
  if (in_range == 0 && pm::fit_npeaks > 0) {
    pm::message(" !! No reflexions in the TOF range !!", "Lumeo warning!");
    pm::log_line(" => !! No reflexions in the TOF range !!");
    pm::log_line(" ");
  }
  // A peak exactly on a limit goes too: 12000 is dropped when Xmax is 12000.
  keep_peaks(inside);
  Cont = 0;
  pm::mode_add_peaks = pm::fit_dialog_again = false, pm::mode_line_fit = true;
  dialog_read_ok = true;
  // The values taken are kept as a parameter file, for a later fit of the same data file.
  tof::Npeak = pm::fit_npeaks;
  if (!lmo_file::result_file_loaded) save_tof_parameters();
}

}  // namespace

void tof_dialog_box_peakmoss_parameters() {
  // peak_index depends on this count, so it is set before anything is laid out or read.
  tof::Nbac = 2;
  // Zero stands for not yet chosen.
  if (cond.ncyc == 0) cond.ncyc = 30;
  // Comes before build so that the fields show these values; while a resolution is loaded, alpha,
  // beta and eta are replaced at each opening.
  resolution_start_values();
  build();
  const int button = sk::dialog_box(dialog.items, "Starting parameters for TOF data profile fitting procedure",
                                    {.x = 0.1, .y = 0.05, .width = 540, .font = lp::dialog_font});
  if (button == sk::ResultOk) {
    on_ok();
  } else if (button == sk::ResultCancel) {
    pm::mode_add_peaks = pm::fit_dialog_again = pm::mode_line_fit = false;
    dialog_read_ok = true;
  } else if (button == load_irf_button) {
    // The request to show the dialog again is set before the file is chosen, so it holds even if
    // that choice is cancelled.
    pm::mode_add_peaks = pm::mode_line_fit = false, pm::fit_dialog_again = true;
    dialog_read_ok = true;
    lmo_irf::select_irf_file("fit");
    if (lmo_irf::dialog_accepted && pm::ireso == 5) take_tof_resolution();
  } else {
    // Reached by "Add peak(s)": picking goes on with the present peaks, and text typed into the
    // fields is not taken over.
    pm::mode_add_peaks = pm::mode_line_fit = true, pm::fit_dialog_again = false;
    dialog_read_ok = true;
  }
}

}  // namespace lmo_tempopeak
