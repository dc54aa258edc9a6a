// lumeo's plot of the microstructure results of a sequential refinement.
#include "lmo_seq_mic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "lmo_box.h"
#include "lmo_cyc.h"
#include "lmo_file.h"
#include "lmo_plot.h"
#include "lmo_seq_words.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

namespace lmo_seq_mic {

namespace {

namespace lp = lumeo_params;
namespace sk = second_kit;
using lmo_box::log_line;
using macros::left_adjusted;
using macros::trimmed;

// The order of the titles is the order of the fields the reader takes from a row: App-size is the
// 10th and Max-strain the 11th. The blanks between the titles are part of the match, so they must
// stay exactly as the tables have them.
const std::string table_header =
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain";

// With start position 0 rfind can match only at the very beginning, so the titles must come first
// on the adjusted line, while any text after them is accepted.
bool is_header(const std::string& line) { return left_adjusted(line).rfind(table_header, 0) == 0; }

using lmo_seq_words::number;
using lmo_seq_words::words_of;

// The label "(   h   k   l)" of a reflection line: h k l are its 12th to 14th fields.
bool reflection_label(const std::string& line, std::string& label) {
  const std::vector<std::string> words = words_of(line);
  if (words.size() < 14) return false;
  double h = 0.0, k = 0.0, l = 0.0;
  // The indices are parsed as real numbers and rounded below, so 1 and 1.0 give the same label; a
  // word that is not a number as a whole rejects the line.
  if (!number(words[11], h) || !number(words[12], k) || !number(words[13], l)) return false;
  // Four columns per index: 1 0 0 becomes (   1   0   0).
  label = "(" +
          runtime_format::format_line("(3I4)", static_cast<int>(std::lround(h)), static_cast<int>(std::lround(k)),
                                      static_cast<int>(std::lround(l))) +
          ")";
  return true;
}

// The phase number shown in the dialog titles: the second character of the suffix.
std::string phase_title(const std::string& phase, const std::string& text) {
  // A suffix _2.mic ends the title with "for phase #2: "; the phase "?", an empty one or a single
  // character adds just the colon.
  if (phase.empty() || phase[0] == '?' || phase.size() < 2) return text + ":";
  return text + " for phase #" + phase.substr(1, 1) + ": ";
}

}  // namespace

// The values are gathered in y first and stored only when every table has given one, so a false
// return leaves the pattern arrays and legends as they were. The caller must already have counted
// the new pattern in nb_patterns and chosen hkl_index, from 1.
bool read_qvseq_mic_file() {
  const auto lines = lmo_file::file_lines(trimmed(mic_list_file));
  if (!lines || lines->size() < 2) return false;
  const std::string& second = (*lines)[1];
  const auto colon = second.find("Number of data files:");
  if (colon == std::string::npos) return false;
  // The colon is searched from the start of the phrase, so one standing earlier on the line is not
  // mistaken for it; of the words that follow only the first is used.
  const std::vector<std::string> count = words_of(second.substr(second.find(':', colon) + 1));
  double n_value = 0.0;
  if (count.empty() || !number(count[0], n_value)) return false;
  const int n = static_cast<int>(n_value);
  if (n <= 0) {
    macros::show_message("Number of data files = 0 !", "Lumeo");
    return false;
  }
  // A run with more data files than Max_Points is refused whole, not cut.
  if (n > lp::Max_Points) return false;
  const bool size = hkl_quantity == "Size";
  std::vector<float> y;
  std::size_t at = 2;
  for (int i = 1; i <= n; ++i) {
    while (at < lines->size() && !is_header((*lines)[at])) ++at;
    // The rows follow their header directly: with the header at index 2 and hkl_index 3, the row
    // read is at index 5. A table cut off by the end of the file fails here, before the access.
    if (at + static_cast<std::size_t>(hkl_index) >= lines->size()) return false;
    const std::vector<std::string> words = words_of((*lines)[at + static_cast<std::size_t>(hkl_index)]);
    double value = 0.0;
    if (words.size() < 11 || !number(words[size ? 9 : 10], value)) return false;
    y.push_back(static_cast<float>(value));
    // Leaves this header behind; without the step the next search would stop at the same table and
    // all points would repeat its value.
    ++at;
  }
  const int p = lp::nb_patterns;
  for (int i = 1; i <= n; ++i) {
    lp::X(i, p) = static_cast<float>(i);
    lp::Y(i, p) = y[i - 1];
    // The deviations may be unallocated or smaller than the point arrays, so both bounds are
    // tested before the old value is cleared.
    if (lp::sigma.allocated() && i <= lp::sigma.ubound(1) && p <= lp::sigma.ubound(2)) lp::sigma(i, p) = 0.0f;
  }
  lp::nombre_de_points(p) = n;
  const std::string label = trimmed(hkl_labels[static_cast<std::size_t>(hkl_index - 1)]);
  lp::data_file_features(p) = {.format_number = -10, .file_name = trimmed(mic_list_file), .short_name = label,
                               .title = label};
  // Only the first pattern gives its label to the plot title; with several on screen the title is
  // emptied.
  lmo_file::plot_title = p == 1 ? label : "";
  lmo_file::y_legend_text = size ? "size (\xc3\x85)" : "strain (%% x10000)";
  // X is the rank of the data file: with a single one it is marked as the file order.
  if (n == 1) lmo_cyc::seq_x_file_order = 1, lp::x_legend_text = "File order";
  mic_seq_mode = true;
  lmo_plot::error_bars_on = false;
  if (static_cast<std::size_t>(p) <= lp::sigma_read.size()) lp::sigma_read(p) = 0;
  lp::X_space = 0;
  lp::trace_pattern(p) = 1;
  lmo_file::num_file_on_screen = lmo_file::nb_files_on_screen = p;
  lp::ok = true;
  return true;
}

// Needs at least one reflection: std::clamp is undefined when its upper bound is below 1, and
// lecture_seq_mic returns before the call when the list is empty. An hkl_index still at 0
// preselects the first reflection.
bool mic_hkl_list_dialog_box(const std::string& phase) {
  std::vector<sk::DialogItem> items(7);
  sk::set_dialog_item(items[0], sk::ItemList,
                      {.state = std::clamp(hkl_index, 1, nb_hkl_seq), .x = 10, .y = 10, .width = 100, .height = 80,
                       .lines = hkl_labels});
  sk::set_dialog_item(items[1], sk::ItemRadio,
                      {.caption = "Size", .state = hkl_quantity == "Max_strain" ? 0 : 1, .x = 20, .y = 100});
  sk::set_dialog_item(items[2], sk::ItemRadio,
                      {.caption = "Max_strain", .state = hkl_quantity == "Max_strain" ? 1 : 0, .x = 20, .y = 115});
  sk::set_dialog_item(items[3], sk::ItemStatic, {.caption = "X legend: ", .x = 10, .y = 130, .width = 50});
  sk::set_dialog_item(items[4], sk::ItemEdit,
                      {.text = trimmed(lp::x_legend_text), .x = 60, .y = 130, .width = 80, .height = 10});
  sk::set_dialog_item(items[5], sk::ItemOk, {.x = 20, .y = 155});
  sk::set_dialog_item(items[6], sk::ItemCancel, {.x = 70, .y = 155});
  // The globals are written only after OK, so a cancelled dialog keeps the former reflection,
  // quantity and legend.
  if (sk::dialog_box(items, phase_title(phase, "Select reflexion to plot"), {.font = lp::dialog_font}) != sk::ResultOk)
    return false;
  hkl_index = std::clamp(items[0].state, 1, nb_hkl_seq);
  hkl_quantity = items[2].state == 1 ? "Max_strain" : "Size";
  lp::x_legend_text = trimmed(items[4].text);
  return true;
}

void lecture_seq_mic(const std::string& phase) {
  lp::ok = false;
  const auto lines = lmo_file::file_lines(trimmed(mic_list_file));
  if (!lines) {
    macros::show_message("! ERROR OPENING THE " + trimmed(mic_list_file) + " FILE !", "Lumeo message:");
    return;
  }
  hkl_labels.clear();
  std::size_t at = 0;
  while (at < lines->size() && !is_header((*lines)[at])) ++at;
  // The first step passes the header. When none was found, at is already the end, the loop does
  // not run and the empty list ends the read below.
  for (++at; at < lines->size() && !trimmed((*lines)[at]).empty(); ++at) {
    std::string label;
    if (!reflection_label((*lines)[at], label)) return;
    // A list longer than Max_Refl is cut here and the read goes on with the reflections kept.
    if (static_cast<int>(hkl_labels.size()) == lp::Max_Refl) break;
    hkl_labels.push_back(label);
  }
  nb_hkl_seq = static_cast<int>(hkl_labels.size());
  if (nb_hkl_seq == 0) return;
  if (lp::nb_patterns >= lp::Max_Patterns) {
    macros::show_message("! No room for another pattern: please Reset !", "Lumeo message:");
    return;
  }
  // read_qvseq_mic_file fills pattern nb_patterns, so the new one is counted before the call and
  // the former count restored on a cancel or a failed read.
  const int kept_patterns = lp::nb_patterns;
  ++lp::nb_patterns;
  if (!mic_hkl_list_dialog_box(phase) || !read_qvseq_mic_file()) {
    lp::nb_patterns = kept_patterns;
    lp::ok = false;
    return;
  }
  log_line(" > " + trimmed(mic_list_file) + ": " + hkl_quantity + " of " + hkl_labels[hkl_index - 1]);
  // Menus, toolbar and redraw are left out while a command file runs; the pattern itself is
  // already complete.
  if (!lp::command_file_run) {
    menu_module::modification_menus();
    // The reflection toolbar steps through the reflections of the list.
    if (!menu_module::hkl_buttons_shown) menu_module::modif_toolbar("hkl");
    lumeo_commands::redraw_plot();
  }
}

void install() {
  lumeo_commands::installed_commands[922] = [] {
    log_line("> Display microstructural parameters from sequential refinement with Quarvel");
    lmo_cyc::select_qvseq_file("mic");
  };
}

}  // namespace lmo_seq_mic
