// The Overlatt input of lumeo: its two dialogs and the .sat file.
#include "lmo_sat.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_cf06.h"
#include "lmo_file.h"
#include "lmo_mous.h"
#include "lmo_peak.h"
#include "lmo_peakmoss.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"

namespace lmo_sat {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

namespace {

const char* const dialog_title = "Input parameters for Overlatt";

// Counts kept as int, such as NSOL, are cast to float to pass through here; NOBS is the exception,
// written with std::to_string.
std::string field(float value) { return macros::transf_variable_text_formate(value); }

// The items of a dialog and the helpers that lay them out (items numbered from 1).
struct dialog_items {
  // Carries data both ways: the callers lay the items out here, and after show they read the text
  // and state back from the same items.
  std::vector<sk::DialogItem> items;
  // The size is fixed here and must cover the highest number used, which is the Cancel button at
  // ok + 1: buttons(35, ...) needs 36 items.
  explicit dialog_items(int n) : items(n) {}
  // Item 1 is items[0]. The number must lie between 1 and the size given to the constructor, as
  // nothing checks it here.
  sk::DialogItem& operator[](int item) { return items[item - 1]; }
  void label(int item, const std::string& text, int x, int y, int width = 0) {
    sk::set_dialog_item((*this)[item], sk::ItemStatic, {.caption = text, .x = x, .y = y});
    // A width of 0 leaves the width as set_dialog_item put it.
    if (width > 0) (*this)[item].width = width;
  }
  void edit(int item, const std::string& text, int x, int y, int width = 40) {
    sk::set_dialog_item((*this)[item], sk::ItemEdit, {.text = text, .x = x, .y = y, .width = width, .height = 10});
  }
  // A label and its edit box.
  void pair(int item, const std::string& text, const std::string& value, int x, int y, int edit_x) {
    // Uses two numbers, item for the label and item + 1 for the edit box. So pair(21 + 2 * k, ...)
    // puts its edit boxes at 22, 24 and so on, and these are the numbers read back later.
    label(item, text, x, y), edit(item + 1, value, edit_x, y);
  }
  void radio(int item, const std::string& text, bool on, int x, int y, int width) {
    sk::set_dialog_item((*this)[item], sk::ItemRadio,
                        {.caption = text, .state = on ? 1 : 0, .x = x, .y = y, .width = width});
  }
  void check(int item, const std::string& text, int x, int y) {
    // A check box opens cleared, whatever the last accepted dialog stored.
    sk::set_dialog_item((*this)[item], sk::ItemCheck, {.caption = text, .state = 0, .x = x, .y = y});
  }
  void buttons(int ok, int x_ok, int x_cancel, int y) {
    sk::set_dialog_item((*this)[ok], sk::ItemOk, {.x = x_ok, .y = y});
    sk::set_dialog_item((*this)[ok + 1], sk::ItemCancel, {.x = x_cancel, .y = y});
  }
  // True only for OK. On false the callers return at once, with dialog_accepted still false and
  // the typed values dropped.
  bool show(int width, int height) {
    return sk::dialog_box(items, dialog_title, {.width = width, .height = height, .font = lp::dialog_font}) ==
           sk::ResultOk;
  }
  std::string text(int item) { return trimmed((*this)[item].text); }
  bool on(int item) { return (*this)[item].state == 1; }
  // The set radio button among first..first+count-1, from 1; fallback when none is set.
  int choice(int first, int count, int fallback) {
    // The lowest set button wins: choice(14, 3, 1) with only item 16 set stops at k = 2 and
    // returns 3.
    for (int k = 0; k < count; ++k)
      if (on(first + k)) return k + 1;
    return fallback;
  }
  // An empty edit box takes the text given.
  void default_text(int item, const char* text) {
    if (trimmed((*this)[item].text).empty()) (*this)[item].text = text;
  }
};

// Free-format reads of the first number of an edit text; false when it is not one of that kind.
bool read_integer(const std::string& text, int& value) {
  // Read into a local first, so that a failed read leaves the caller's value as it was.
  int v = 0;
  if (trimmed(text).empty() || rf::read_list(text, v) != 0) return false;
  value = v;
  return true;
}
bool read_real(const std::string& text, float& value) {
  float v = 0.0f;
  // The finite test matters because an infinity would pass the lower bound in verif_edit_box.
  if (trimmed(text).empty() || rf::read_list(text, v) != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The number of listed peaks or points.
int listed_count() {
  // A peak list that is switched on comes first, then the mouse points, then the peak list even
  // when switched off. With the list off, 12 peaks and 3 points give 3; the same 12 peaks and no
  // points give 12.
  if (lmo_peak::peak_list_on && lmo_peak::peak_list_count > 0) return lmo_peak::peak_list_count;
  if (lmo_mous::nb_selected_points > 0) return lmo_mous::nb_selected_points;
  return lmo_peak::peak_list_count;
}

}  // namespace

void plot_wavelength(float& wavelength) {
  if (lmo_box0::n_patterns_shown == 1) {
    // The clamp keeps the index within the pattern arrays, whatever the current pattern number is.
    const int p = std::clamp(lmo_box0::current_pattern, 1, lp::Max_Patterns);
    wavelength = lp::longueur_d_onde(p);
    return;
  }
  // With several patterns or none shown, the lowest-numbered drawn pattern decides; when none is
  // drawn the caller's value stays, and dialog_box_overlatt has its own fallback for that.
  for (int p = 1; p <= std::min(lp::nb_patterns, lp::Max_Patterns); ++p)
    if (lp::trace_pattern(p) != 0) {
      wavelength = lp::longueur_d_onde(p);
      return;
    }
}

// Sets error on both outcomes, so callers need not clear it. "5.43" gives 0; "0.00005", a zero, a
// negative number or an empty text gives 1.
void verif_edit_box(const std::string& text, int& error) {
  float value = 0.0f;
  error = read_real(text, value) && value >= 0.0001f ? 0 : 1;
}

// First of the two dialogs. It fills in starting values, lays out the items, then reads them back
// under two policies: a bad count or tolerance is quietly replaced by a default, while a bad cell
// value or wavelength ends the command with a message.
void dialog_box_overlatt() {
  overlatt_parameters& m = overlatt_module;
  // Cleared first, so that leaving by Cancel or by a refused value tells save_as_overlatt_file to
  // stop.
  dialog_accepted = false;
  // Values still unset, as all six are at the first opening, start at 5 for the lengths (k below
  // 3) and 90 for the angles.
  for (int k = 0; k < 6; ++k)
    if (m.cell[k] < 0.001f) m.cell[k] = k < 3 ? 5.0f : 90.0f;
  // Taken again from the plot at each opening, so a wavelength typed earlier is proposed again
  // only when no pattern supplies one.
  plot_wavelength(m.wavelength);
  if (m.wavelength < 0.001f) m.wavelength = 1.0f;

  dialog_items d(36);
  d.label(1, "* line_1: TITLE", 10, 10);
  d.edit(2, trimmed(lmo_file::plot_title).substr(0, 64), 70, 10, 200);
  d.label(3, "* line_2:", 10, 32);
  // Proposes the current number of listed peaks or points, not the NOBS accepted last time.
  d.pair(4, "NOBS:", std::to_string(listed_count()), 20, 43, 50);
  d.pair(6, "TOL:", field(m.tol), 100, 43, 130);
  d.pair(8, "NSOL:", field(static_cast<float>(m.nsol)), 180, 43, 210);
  d.label(10, "IDAT:", 20, 54);
  // The opening choice follows the plot's axis: X_space 1 with cw_data sets 2Theta and X_space 5
  // sets 1/d. On another axis both buttons open clear.
  d.radio(11, "1: 2Theta (deg)", lp::X_space == 1 && lp::cw_data, 50, 65, 80);
  d.radio(12, "2: 1/d (A-1)", lp::X_space == 5, 50, 75, 80);
  d.label(13, "IND:", 150, 54);
  const char* systems[3] = {"triclinic", "monoclinic", "orthorhombic"};
  // Opens at triclinic each time; the ind accepted last is not used to set the button.
  for (int k = 0; k < 3; ++k) d.radio(14 + k, systems[k], k == 0, 180, 65 + 10 * k, 80);
  d.label(17, "KVT:", 270, 54);
  // Wider than the captions of the kit's font need at these places.
  d.radio(18, "0: commensurate", true, 300, 65, 95);
  d.radio(19, "1: incommensurate", false, 300, 75, 95);
  d.label(20, "* line_3: Cell parameters and wavelength:", 10, 107, 250);
  const char* names[6] = {"a (A):", "b (A):", "c (A):", "Alfa (\xC2\xB0):", "Beta (\xC2\xB0):", "Gamma (\xC2\xB0):"};
  // Three columns and two rows. For k = 4, Beta, the column is 1 and the row 1: label 29 at x 120,
  // y 129, and edit box 30 at x 170.
  for (int k = 0; k < 6; ++k)
    d.pair(21 + 2 * k, names[k], field(m.cell[k]), 20 + 100 * (k % 3), 118 + 11 * (k / 3), 70 + 100 * (k % 3));
  d.pair(33, "wavelength (A):", field(m.wavelength), 20, 140, 85);
  d.buttons(35, 150, 250, 165);
  if (!d.show(400, 185)) return;

  m.title = d.text(2).substr(0, 80);
  // A text that is not an integer, or a zero, becomes 1.
  if (!read_integer(d.text(5), m.nobs) || m.nobs == 0) m.nobs = 1;
  // An emptied TOL box becomes 0.0, which is below the 1.0e-5 limit of the next step and so ends
  // as 0.03.
  d.default_text(7, "0.0");
  if (!read_real(d.text(7), m.tol) || m.tol < 1.0e-5f) m.tol = 0.03f;
  d.default_text(9, "5");
  if (!read_integer(d.text(9), m.nsol) || m.nsol <= 0) m.nsol = 5;
  if (d.on(11)) m.idat = 1;
  if (d.on(12)) m.idat = 2;
  m.ind = d.choice(14, 3, 1);
  // Only the second button is tested, so anything else means the commensurate search. This value
  // picks the second dialog and the last block of the file.
  m.kvt = d.on(19) ? 1 : 0;
  static const char* const messages[7] = {"! Erroneous A parameter value !",     "! Erroneous B parameter value !",
                                          "! Erroneous C parameter value !",     "! Erroneous Alfa parameter value !",
                                          "! Erroneous Beta parameter value !",  "! Erroneous Gamma parameter value !",
                                          "! Erroneous Wavelength value !"};
  // The six cell values and the wavelength sit in boxes 22, 24 up to 34, the last at k = 6. All
  // seven are checked before the first is stored, so one bad value leaves the whole cell in the
  // module unchanged.
  for (int k = 0; k < 7; ++k) {
    int error = 0;
    verif_edit_box(d.text(22 + 2 * k), error);
    if (error != 0) {
      macros::show_message(messages[k], "Lumeo message:");
      // The dialog is not reopened: the command ends here and has to be given again.
      return;
    }
  }
  // The results of these reads can be ignored, because the loop above has already read the same
  // texts with success.
  for (int k = 0; k < 6; ++k) read_real(d.text(22 + 2 * k), m.cell[k]);
  read_real(d.text(34), m.wavelength);
  dialog_accepted = true;
}

// Second dialog when kvt is 0. It resets the flag that the first dialog set, so afterwards
// dialog_accepted speaks for this dialog alone.
void dialog_box_kvt_0() {
  overlatt_parameters& m = overlatt_module;
  dialog_accepted = false;
  m.header_text = "=> Input parameter for a commensurate Overlatt search:";
  // Limits still at 0 are proposed as 5. This is stored in the module before the dialog opens, so
  // it stays even after Cancel.
  for (int* v : {&m.ia_max, &m.ib_max, &m.ic_max})
    if (*v == 0) *v = 5;
  dialog_items d(34);
  d.label(1, m.header_text, 10, 10, 300);
  d.label(2, "* line_5:", 10, 32);
  d.pair(3, "i_Amax:", field(static_cast<float>(m.ia_max)), 20, 43, 55);
  d.pair(5, "i_Bmax:", field(static_cast<float>(m.ib_max)), 110, 43, 145);
  d.pair(7, "i_Cmax:", field(static_cast<float>(m.ic_max)), 200, 43, 235);
  d.label(9, "* line_6:", 10, 65);
  d.pair(10, "NTRIALS:", field(static_cast<float>(m.ntrials)), 20, 76, 62);
  d.label(12, "CSYSTEM:", 110, 76);
  const char* systems[7] = {"1: triclinic",   "2: monoclinic", "3: orthorhombic", "4: tetragonal",
                            "5: rhomboedric", "6: hexagonal",  "7: cubic"};
  for (int k = 0; k < 7; ++k) d.radio(13 + k, systems[k], k == 0, 145, 87 + 10 * k, 100);
  d.label(20, "* line_7:", 10, 179);
  const char* names[6] = {"delta_A:", "delta_B:", "delta_C:", "delta_Alfa:", "delta_Beta:", "delta_Gamma:"};
  for (int k = 0; k < 6; ++k)
    d.pair(21 + 2 * k, names[k], field(m.delta[k]), 20 + 105 * (k % 3), 190 + 11 * (k / 3), 78 + 105 * (k % 3));
  d.buttons(33, 100, 200, 226);
  if (!d.show(370, 246)) return;

  for (const int item : {4, 6, 8, 11}) d.default_text(item, "1");
  for (const int item : {22, 24, 26, 28, 30, 32}) d.default_text(item, "0.0");
  // Pairs each edit box with its destination. A zero or unreadable entry becomes 1, so NTRIALS,
  // which opens at 0 the first time, ends as 1 if left alone.
  const std::pair<int, int*> counts[4] = {{4, &m.ia_max}, {6, &m.ib_max}, {8, &m.ic_max}, {11, &m.ntrials}};
  for (const auto& [item, value] : counts)
    if (!read_integer(d.text(item), *value) || *value == 0) *value = 1;
  m.csystem = d.choice(13, 7, 1);
  // The deltas have no lower bound; only a text that does not read as a finite number is turned
  // into 0.
  for (int k = 0; k < 6; ++k)
    if (!read_real(d.text(22 + 2 * k), m.delta[k])) m.delta[k] = 0.0f;
  dialog_accepted = true;
}

// Second dialog when kvt is not 0, with the same use of dialog_accepted as dialog_box_kvt_0. The
// numbers shown come straight from the module, without presets.
void dialog_box_kvt_1() {
  overlatt_parameters& m = overlatt_module;
  dialog_accepted = false;
  m.header_text = "=> Input parameters for a incommensurate supercell search:";
  dialog_items d(47);
  d.label(1, m.header_text, 10, 10, 300);
  d.label(2, "* line_5:", 10, 32);
  d.label(3, "ILAT:", 20, 43);
  const char* lattices[5] = {"1. primitive lattice", "2. rhomboedral lattice on hexagonal indices",
                             "3. F-centered lattice", "4. I-centered lattice", "5. C-centered lattice"};
  for (int k = 0; k < 5; ++k) d.radio(4 + k, lattices[k], k == 0, 50, 54 + 10 * k, 160);
  d.pair(9, "N_harmonic:", field(static_cast<float>(m.n_harmonic)), 225, 43, 280);
  d.label(11, "* line_6:", 10, 115);
  d.label(12, "IAXE:", 20, 126);
  const char* axes[3] = {"1. K // a*", "2. K // b*", "3. K // c*"};
  for (int k = 0; k < 3; ++k) d.radio(13 + k, axes[k], k == 0, 50, 137 + 10 * k, 150);
  const char* equal[3] = {"Kx = Ky", "Ky = Kz", "Kx = Kz"};
  const char* zero[3] = {"Kx = 0.", "Ky = 0.", "Kz = 0."};
  // Each pass places two boxes side by side, an equality at 16 + k and a zero condition at 19 + k:
  // k = 1 gives "Ky = Kz" as item 17 and "Ky = 0." as item 20.
  for (int k = 0; k < 3; ++k) d.check(16 + k, equal[k], 100, 136 + 10 * k), d.check(19 + k, zero[k], 150, 136 + 10 * k);
  d.check(22, "ICOND", 225, 125);
  d.label(23, "* line_7:", 10, 177);
  // The three minima come first, then the three maxima, to fill two rows. The read-back after the
  // dialog must keep this order.
  const std::pair<const char*, float> limits[6] = {{"Kx_min:", m.kx_min}, {"Ky_min:", m.ky_min}, {"Kz_min:", m.kz_min},
                                                   {"Kx_max:", m.kx_max}, {"Ky_max:", m.ky_max}, {"Kz_max:", m.kz_max}};
  for (int k = 0; k < 6; ++k)
    d.pair(24 + 2 * k, limits[k].first, field(limits[k].second), 20 + 90 * (k % 3), 188 + 11 * (k / 3),
           58 + 90 * (k % 3));
  d.label(36, "* line_8:", 10, 221);
  const char* divisions[3] = {"N_div_a:", "N_div_b:", "N_div_c:"};
  for (int k = 0; k < 3; ++k)
    d.pair(37 + 2 * k, divisions[k], field(static_cast<float>(m.ndiv[k])), 20 + 90 * k, 232, 60 + 90 * k);
  d.label(43, "* line_9:", 10, 254);
  d.pair(44, "R_admis:", field(m.r_admis), 20, 265, 60);
  d.buttons(46, 100, 200, 290);
  if (!d.show(360, 310)) return;

  // An emptied box counts as 1, whereas a text that is there but cannot be read takes the fallback
  // of its own line below.
  for (const int item : {10, 25, 27, 29, 31, 33, 35, 38, 40, 42, 45}) d.default_text(item, "1");
  m.ilat = d.choice(4, 5, 1);
  if (!read_integer(d.text(10), m.n_harmonic)) m.n_harmonic = 0;
  m.iaxe = d.choice(13, 3, 1);
  // The button states are stored as 0 or 1, since the file writes them as integers.
  m.ixy = d.on(16), m.iyz = d.on(17), m.ixz = d.on(18);
  m.ix0 = d.on(19), m.iy0 = d.on(20), m.iz0 = d.on(21);
  m.icond = d.on(22);
  // Limits and divisions are taken only with ICOND set. Otherwise what was typed in those boxes is
  // dropped, the module keeps its earlier values and create_sat_file leaves their lines out.
  if (m.icond == 1) {
    // Same order as the limits laid out above: k = 3 reads box 31, the one of Kx_max.
    float* values[6] = {&m.kx_min, &m.ky_min, &m.kz_min, &m.kx_max, &m.ky_max, &m.kz_max};
    for (int k = 0; k < 6; ++k)
      if (!read_real(d.text(25 + 2 * k), *values[k])) *values[k] = 0.0f;
    for (int k = 0; k < 3; ++k)
      if (!read_integer(d.text(38 + 2 * k), m.ndiv[k])) m.ndiv[k] = 1;
  }
  if (!read_real(d.text(45), m.r_admis)) m.r_admis = 1.0f;
  dialog_accepted = true;
}

// Relies on both dialogs having been accepted, since it writes the module's values without
// checking them again.
void create_sat_file() {
  const overlatt_parameters& m = overlatt_module;
  // A copy, so that the last name is proposed and a cancelled save dialog leaves sat_file_name
  // unchanged.
  std::string name = sat_file_name;
  const std::string title = "Save as Overlatt input file";
  if (!sk::get_save_file_name(name, title, lp::last_dir, title, "*.sat")) return;
  name = trimmed(name);
  if (name.empty()) return;
  std::string file, directory;
  macros::get_name_directory(name, file, directory);
  sat_file_name = name;
  lp::current_file = file;
  // A name without a folder keeps the last folder used.
  if (!directory.empty()) lp::last_dir = directory;

  // The positions of the last curve, as many as NOBS asks within the room of a curve.
  const int c = std::clamp(lp::nb_patterns, 1, lp::Max_Patterns);
  // Caps the count at the points a curve can hold: with room for 1000, a NOBS of 1200 gives 1000,
  // both in the count line and in the list of positions.
  const int positions = std::min(m.nobs, lp::X.extent(1));
  // Each line of values follows a heading that starts with "!". The count must equal the number of
  // positions listed below, and kvt tells which block ends the file. With 12 positions and a
  // tolerance of 0.03 the values begin "   12   0.030".
  std::vector<std::string> lines = {
      m.title,
      "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT",
      rf::format_line("(1X,I4,1X,F7.3,1X,I3,7X,I1,22X,I1,21X,I1)", std::min(m.nobs, positions), m.tol, m.nsol, m.idat,
                      m.ind, m.kvt),
      "!    a          b         c         alpha       beta      gamma   Wavelength",
      rf::format_line("(1X,F9.5,5(2X,F9.5),2X,F8.5)", m.cell[0], m.cell[1], m.cell[2], m.cell[3], m.cell[4], m.cell[5],
                      m.wavelength),
      m.idat == 1 ? "! 2*theta (deg.)" : "! 1/d (A-1)"};
  // Both indexes of X start at 1, the point first and then the curve.
  for (int i = 1; i <= positions; ++i) lines.push_back(rf::format_line("(F9.5)", lp::X(i, c)));
  // Only the block of the chosen search is written, matching the kvt of the count line.
  if (m.kvt == 0) {
    lines.push_back("!     IAmax   IBmax   ICmax");
    lines.push_back(rf::format_line("(3(5X,I3))", m.ia_max, m.ib_max, m.ic_max));
    lines.push_back("!     NTRIALS  CSYSTEM");
    lines.push_back(rf::format_line("(2(5X,I4))", m.ntrials, m.csystem));
    lines.push_back("! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA");
    lines.push_back(rf::format_line("(3(2X,F7.4),3(5X,F7.4))", m.delta[0], m.delta[1], m.delta[2], m.delta[3],
                                    m.delta[4], m.delta[5]));
  } else {
    lines.push_back("!     Lattice_Type   Harmonics");
    lines.push_back(rf::format_line("(2(10X,I2))", m.ilat, m.n_harmonic));
    lines.push_back("!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions");
    // The order is that of the heading, not of the dialog: each equality is followed by the zero
    // condition of the remaining axis. Axis 1 with nothing checked gives "   1 0 0 0 0 0 0 0".
    lines.push_back(rf::format_line("(2X,8I2)", m.iaxe, m.ixy, m.iz0, m.iyz, m.ix0, m.ixz, m.iy0, m.icond));
    // Here each minimum stands next to its maximum, unlike the rows of the dialog. Limits of 0 and
    // 1 are written "    0.00    1.00".
    if (m.icond != 0) {
      lines.push_back("! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max");
      lines.push_back(
          rf::format_line("(2F8.2,2(4X,2F8.2))", m.kx_min, m.kx_max, m.ky_min, m.ky_max, m.kz_min, m.kz_max));
      lines.push_back("!    ndiv_a  ndiv_b  ndiv_c");
      lines.push_back(rf::format_line("(3(4X,I4))", m.ndiv[0], m.ndiv[1], m.ndiv[2]));
    }
    lines.push_back("! R_admis (max. value)");
    lines.push_back(rf::format_line("(2X,F6.3)", m.r_admis));
  }
  // The file is written under the full name, while the message shows the name without its folder.
  lmo_tools::write_indexing_input(name, lines, "Lumeo message:", file + " has been created ");
}

void save_as_overlatt_file() {
  dialog_box_overlatt();
  if (!dialog_accepted) return;
  // The kvt just accepted decides which second dialog opens.
  if (overlatt_module.kvt == 0)
    dialog_box_kvt_0();
  else
    dialog_box_kvt_1();
  // The flag now comes from the second dialog, so cancelling that one also prevents the file.
  if (dialog_accepted) create_sat_file();
}

void install() {
  lumeo_commands::installed_commands[415] = [] {
    lmo_box::log_line("> Save selected points as Overlatt points");
    // Refused only when there are neither listed points nor fitted peaks. With fitted peaks alone
    // the dialog opens with NOBS at 0, and accepting that gives 1.
    if (listed_count() == 0 && lmo_peakmoss::fit_npeaks == 0)
      return macros::show_warning("!No selected points !");
    save_as_overlatt_file();
  };
}

}  // namespace lmo_sat
