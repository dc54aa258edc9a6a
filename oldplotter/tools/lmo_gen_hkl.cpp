// The hkl list of lumeo: the reflections of a cell, a wavelength and a space
// group within a 2theta range, unique and not systematically absent, sorted by
// sin(theta)/lambda and written to gen_hkl.out and gen_hkl_out.txt.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "lmo_mous.h"
#include "lmo_tools.h"
#include "lmo_tools_internal.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_dialogs.h"
#include "second_kit_windows.h"

namespace lmo_tools {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
namespace lru = latx_reflections_utilities;
using macros::trimmed;

namespace {

// Gives exactly width characters, cutting a longer text and filling a shorter one with blanks.
std::string padded(const std::string& text, std::size_t width) {
  std::string t = text.substr(0, width);
  t.resize(width, ' ');
  return t;
}

// Static text and edit field of one value of the dialog.
void value_row(std::vector<sk::DialogItem>& items, std::size_t at, const char* label, int x, int y, int field_x,
               int field_width, const std::string& text) {
  // The label ends 3 units before its field: the title row, at 10 with its field at 45, gets a
  // width of 32. The label goes to index at and the field to at + 1, so with the even indices used
  // below the fields have odd ones.
  sk::set_dialog_item(items[at], sk::ItemStatic, {.caption = label, .x = x, .y = y, .width = field_x - x - 3});
  sk::set_dialog_item(items[at + 1], sk::ItemEdit,
                      {.text = text, .x = field_x, .y = y, .width = field_width, .height = 10});
}

}  // namespace

void init_hkl_generation_parameters() {
  auto& m = hkl_gen_module;
  for (int k = 0; k < 3; ++k) {
    m.cell[std::size_t(k)] = lp::cell_parameters[std::size_t(k)];
    m.angles[std::size_t(k)] = lp::cell_parameters[std::size_t(k) + 3];
  }
  // A wavelength of 0.1 or more already in the module is kept; the first reference wavelength only
  // fills a missing one.
  if (m.wave < 0.1f) m.wave = lp::reference_wavelengths[0];
  m.tt_min = 0.0f;
  m.tt_max = 180.0f;
  m.title.clear();
  m.initialised = 1;
}

// ok is 1 only when all numbers were read and accepted; cancelling or a bad field returns with 0,
// and hkl_generation then stops.
void get_hkl_generation_parameters(int& ok) {
  auto& m = hkl_gen_module;
  ok = 0;
  // Lengths and angles below 0.1 become 10 angstroms and 90 degrees, so that the dialog opens on a
  // usable cell.
  for (float& v : m.cell)
    if (v < 0.1f) v = 10.0f;
  for (float& v : m.angles)
    if (v < 0.1f) v = 90.0f;
  if (m.spg_number == 0) m.spg_number = 1;
  std::vector<std::string> lines;
  // One line per group in the order of the numbers, so the position selected in the list, counted
  // from 1, is the group number itself.
  for (int n = 1; n <= 230; ++n)
    lines.push_back(rf::format_line("(I3,A)", n, ". ") + trimmed(space_group_table[std::size_t(n - 1)]));

  // The fields stand right of their whole labels, and the buttons under the list of groups.
  std::vector<sk::DialogItem> items(24);
  value_row(items, 0, "TITLE :", 10, 10, 45, 100, trimmed(m.title));
  const char* labels[6] = {"a (A):", "b (A):", "c (A):", "alpha (deg):", "beta (deg) :", "gamma (deg):"};
  for (int k = 0; k < 3; ++k) {
    value_row(items, std::size_t(2 + 2 * k), labels[k], 10, 32 + 11 * k, 45, 50,
              rf::format_line("(F10.5)", m.cell[std::size_t(k)]));
  }
  for (int k = 0; k < 3; ++k) {
    value_row(items, std::size_t(8 + 2 * k), labels[3 + k], 105, 32 + 11 * k, 168, 50,
              rf::format_line("(F10.3)", m.angles[std::size_t(k)]));
  }
  value_row(items, 14, "Enter wavelength (A):", 10, 76, 100, 50, rf::format_line("(F10.5)", m.wave));
  value_row(items, 16, "2Theta_min (deg):", 10, 87, 100, 50, macros::transf_variable_text_formate(m.tt_min));
  value_row(items, 18, "2Theta_max (deg):", 10, 98, 100, 50, macros::transf_variable_text_formate(m.tt_max));
  sk::set_dialog_item(items[20], sk::ItemStatic, {.caption = "Space group:", .x = 10, .y = 111, .width = 85});
  sk::set_dialog_item(items[21], sk::ItemList,
                      {.state = m.spg_number, .x = 100, .y = 111, .width = 100, .height = 100, .lines = lines});
  sk::set_dialog_item(items[22], sk::ItemOk, {.x = 66, .y = 218, .width = 30});
  sk::set_dialog_item(items[23], sk::ItemCancel, {.x = 133, .y = 218, .width = 30});
  if (sk::dialog_box(items, "Enter HKL generation parameters:") != sk::ResultOk) return;
  // Indices 3 to 13 are the fields of the three lengths and three angles. A blank one ends the
  // call before anything typed is stored.
  for (std::size_t f = 3; f <= 13; f += 2)
    if (trimmed(items[f].text).empty()) return;

  m.title = trimmed(macros::left_adjusted(items[1].text)).substr(0, 32);
  float* values[7] = {&m.cell[0], &m.cell[1], &m.cell[2], &m.angles[0], &m.angles[1], &m.angles[2], &m.wave};
  // Value k is read from item 3 + 2k: the cell from 3 to 13, then the wavelength from 15. Each
  // must be finite and at least eps_value, as write_hkl_lists divides by the wavelength. A refusal
  // part way leaves the earlier fields stored.
  for (std::size_t k = 0; k < 7; ++k) {
    float v = 0.0f;
    if (rf::read_list(items[3 + 2 * k].text, v) != 0 || !std::isfinite(v)) return;
    *values[k] = v;
    if (v < eps_value) return;
  }
  float low = 0.0f, high = 0.0f;
  if (rf::read_list(items[17].text, low) != 0 || !std::isfinite(low)) return;
  // A lower bound below eps_value counts as 0, and an upper one as 180.
  m.tt_min = low < eps_value ? 0.0f : low;
  if (rf::read_list(items[19].text, high) != 0 || !std::isfinite(high)) return;
  m.tt_max = high < eps_value ? 180.0f : high;
  // A reversed range falls back to the full one: 60 to 30 becomes 0 to 180. Equal bounds are kept.
  if (m.tt_max < m.tt_min) m.tt_min = 0.0f, m.tt_max = 180.0f;
  ok = 1;

  const int chosen = items[21].state;
  // A selection outside the list keeps the earlier group and its symbol, and the call still
  // succeeds.
  if (chosen >= 1 && chosen <= 230) {
    m.spg_number = chosen;
    m.spg_symbol = " " + trimmed(space_group_table[std::size_t(chosen - 1)]);
  }
  // The plotter receives the cell as typed; hkl_generation applies the constraints of the group to
  // the module's copy afterwards.
  for (int k = 0; k < 3; ++k) {
    lp::cell_parameters[std::size_t(k)] = m.cell[std::size_t(k)];
    lp::cell_parameters[std::size_t(k) + 3] = m.angles[std::size_t(k)];
  }
}

// Imposes the constraints of the crystal system on the cell, found from the group number. The
// ranges are tested from the highest down, so each needs only its lower bound: cubic, hexagonal
// axes (trigonal groups included), tetragonal, orthorhombic, monoclinic with b unique; groups 1
// and 2 are left free. The length a wins: a cell of 4, 5, 6 in group 83 becomes 4, 4, 6.
void verif_cell_parameters() {
  auto& m = hkl_gen_module;
  const int n = m.spg_number;
  // The bindings are references, so the assignments below change the module's cell itself.
  auto& [a, b, c] = m.cell;
  auto& [alpha, beta, gamma] = m.angles;
  if (n >= 195) {
    b = c = a;
    alpha = beta = gamma = 90.0f;
  } else if (n >= 143) {
    b = a;
    alpha = beta = 90.0f;
    gamma = 120.0f;
  } else if (n >= 75) {
    b = a;
    alpha = beta = gamma = 90.0f;
  } else if (n >= 16) {
    alpha = beta = gamma = 90.0f;
  } else if (n >= 3) {
    alpha = gamma = 90.0f;
  }
}

void calcul_2theta(float stl, float wave, float& two_theta) {
  // By Bragg's law the product is sin(theta): 1.5406 times 0.25 is 0.38515, which gives a 2theta
  // of about 45.306 degrees. From 1 up there is no such angle, and 180 is returned instead of the
  // NaN of asin.
  const double x = static_cast<double>(wave) * stl;
  two_theta = x * x < 1.0 ? static_cast<float>(2.0 * std::asin(x) * 180.0 / std::numbers::pi) : 180.0f;
}

bool write_hkl_lists() {
  auto& m = hkl_gen_module;
  // Dividing by 360 halves 2theta and turns degrees into radians at once: 180 degrees at 1.5406
  // angstroms gives a limit of 0.6491.
  m.stl_min = static_cast<float>(std::sin(std::numbers::pi * m.tt_min / 360.0) / m.wave);
  m.stl_max = static_cast<float>(std::sin(std::numbers::pi * m.tt_max / 360.0) / m.wave);
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({m.cell[0], m.cell[1], m.cell[2]}, {m.angles[0], m.angles[1], m.angles[2]},
                                         cell);
  // First an estimate that sizes the list, at least 1 so the array is never empty; after hkl_gen
  // it becomes the number of reflections found, which the header prints.
  m.num_ref = std::max(1, lru::get_maxnumref(m.stl_max, cell.volume, m.stl_min));
  latx::barray1<lru::Reflect_Type> list(m.num_ref);
  // The group must be set before hkl_gen, which takes it; trimming removes the blank put before
  // the symbol by the dialog.
  latx_crystallographic_symmetry::Set_SpaceGroup(trimmed(m.spg_symbol), m.SpG);
  int num = 0;
  lru::hkl_gen(cell, m.SpG, true, m.stl_min, m.stl_max, num, list);
  m.num_ref = num;
  std::vector<float> s(std::size_t(std::max(num, 1)));
  for (int k = 1; k <= num; ++k) s[std::size_t(k - 1)] = list(k).s;
  std::vector<int> order(s.size());
  // The sort leaves the list in place and gives an order of positions counted from 1, which the
  // output loop uses directly as list indices.
  if (num > 0) latx_math_general::sort_r(s, num, order);

  const std::string dir = std::filesystem::current_path().string();
  m.out_file = dir + "/gen_hkl.out";
  m.txt_file = dir + "/gen_hkl_out.txt";
  std::ostringstream out, txt;
  const std::string symbol = padded(m.SpG.HM_Symb, 20);
  const std::string title = padded(m.title, 32);
  // Both files share this header; the mark before each line is a blank in the .out file and "!" in
  // the .txt file.
  for (const auto& [f, mark] : {std::pair<std::ostringstream*, const char*>{&out, " "}, {&txt, "!"}}) {
    std::ostringstream& o = *f;
    const std::string k = mark;
    o << k << "HKL list generation:\n" << k << "-------------------\n" << k << "\n";
    o << k << "Title:       " << title << "\n";
    o << rf::format_line("(A,F10.5)", k + "Wavelength:  ", m.wave) << "\n";
    o << rf::format_line("(A,F10.5)", k + "2theta_min:  ", m.tt_min) << "\n";
    o << rf::format_line("(A,F10.5)", k + "2theta_max:  ", m.tt_max) << "\n";
    o << k << "Space group: " << symbol << "\n";
    o << rf::format_line("(A,3F10.5)", k + "Cell parameters: ", m.cell[0], m.cell[1], m.cell[2]) << "\n";
    o << rf::format_line("(A,3F10.5)", k + "Cell angles:     ", m.angles[0], m.angles[1], m.angles[2]) << "\n";
    o << k << "\n" << rf::format_line("(A,I6)", k + "> Number of reflexions: ", m.num_ref) << "\n" << k << "\n";
  }
  out << "          h   k   l   mult     stl(A-1)    d_hkl(A)    2theta(deg)\n \n";
  txt << "!         2theta(deg)    h   k   l\n!\n";
  for (int n = 1; n <= num; ++n) {
    const lru::Reflect_Type& r = list(order[std::size_t(n - 1)]);
    float tt = 0.0f;
    calcul_2theta(r.s, m.wave, tt);
    // s is sin(theta)/lambda, so d is 1/(2s): an s of 0.25 gives 2 angstroms.
    const float d = 0.5f / r.s;
    out << rf::format_line("(I6,1X,3I4,I6,6X,F8.5,4X,F8.5,8X,F7.3)", n, r.h[0], r.h[1], r.h[2], r.mult, r.s, d, tt)
        << "\n";
    txt << rf::format_line("(F7.3,3X,A,3I4,A)", tt, "(", r.h[0], r.h[1], r.h[2], ")") << "\n";
  }
  // An empty reason means the file was written. The first failure is reported and ends the loop,
  // so when gen_hkl.out fails the .txt file is not tried, and when the .txt file fails the new
  // gen_hkl.out remains.
  for (const auto& [name, text] : {std::pair{m.out_file, out.view()}, std::pair{m.txt_file, txt.view()}})
    if (const std::string reason = macros::write_whole_file(name, text); !reason.empty()) {
      macros::report_unwritten_file(name, reason);
      return false;
    }
  return true;
}

void hkl_generation() {
  auto& m = hkl_gen_module;
  take_control_file_values();
  // The presets are set while the module is not initialised; later calls open on the values it
  // holds.
  if (m.initialised == 0) {
    init_hkl_generation_parameters();
    definition_space_groups();
  }
  int ok = 0;
  get_hkl_generation_parameters(ok);
  if (ok != 1) return;
  // Must come after the dialog and before the lists, which compute the volume and the reflections
  // from the constrained cell.
  verif_cell_parameters();
  if (!write_hkl_lists()) return;
  // The window is given the file's name, not the text, so it is created only once the lists are
  // written.
  m.list_window = sk::create_window({.title = "HKL list: " + trimmed(m.out_file),
                                     .x = 0.5,
                                     .y = 0.05,
                                     .width = 0.45,
                                     .height = 0.45,
                                     .style = sk::WindowScrollingText,
                                     .icon = sk::load_icon("lumeo_icon"),
                                     .file = trimmed(m.out_file)});
  sk::capture_mouse_events(m.list_window, lmo_mous::drag_proc, sk::MouseTextMark);
  macros::show_message("hkl list stored in the " + trimmed(m.out_file) + " and " + trimmed(m.txt_file) + " file",
                       "Lumeo message:", false);
}

}  // namespace lmo_tools
