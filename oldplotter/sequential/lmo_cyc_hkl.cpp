// lumeo's plot of one reflection along a sequential refinement: its intensity,
// Bragg position or width in every data file of the list file gathered after
// the run, against the files' external parameter or their order.
#include <algorithm>
#include <cmath>
#include <limits>

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_cyc.h"
#include "lmo_cyc_internal.h"
#include "lmo_file.h"
#include "lmo_plot.h"
#include "lmo_seq_mic.h"
#include "lmo_seq_words.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

namespace lmo_cyc {

namespace {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;
using lmo_box::log_line;
using macros::trimmed;

using lines_type = std::vector<std::string>;

// At the line after the next "Pattern#" line from at: the count line. Returns false at the end.
bool to_pattern(const lines_type& lines, std::size_t& at) {
  while (at < lines.size() && !has(lines[at], "Pattern#")) ++at;
  // Running out of lines means that fewer patterns are there than the caller expected.
  if (at >= lines.size()) return false;
  ++at;
  return at < lines.size();
}

// Passes over the propagation vectors that may follow the count line; false when their count
// cannot be read. Returns whether the file has vectors.
bool skip_vectors(const lines_type& lines, std::size_t& at, bool& vectors) {
  vectors = false;
  // A file without this line is valid: at stays where it is, on the first reflection.
  if (at >= lines.size() || !has(lines[at], "Number of propagation vectors:")) return true;
  int nk = 0;
  const std::string& line = lines[at];
  if (rf::read_list(line.substr(line.find(':') + 1), nk) != 0 || nk < 0 || nk > 8) return false;
  vectors = true;
  // One line for the count and one per vector: with 2 vectors, at moves on by 3.
  at += 1 + static_cast<std::size_t>(nk);
  // Standing just past the last line is accepted here; the callers test at again before they read
  // a reflection.
  return at <= lines.size();
}

// The fields of a reflection line (4I4,I5,2F15.3,2F13.4).
struct reflection {
  int h = 0, k = 0, l = 0, vector = 0;
  double intensity = 0.0, sigma = 0.0, position = 0.0, fwhm = 0.0;
};
bool read_reflection(const std::string& line, reflection& r) {
  int code = 0;
  // code is read only to pass over its five columns. Values that are not finite are refused, as
  // they would upset the comparisons and limits of the curve.
  return rf::read_formatted(line, "(4I4,I5,2F15.3,2F13.4)", r.h, r.k, r.l, r.vector, code, r.intensity, r.sigma,
                            r.position, r.fwhm) == 0 &&
         std::isfinite(r.intensity) && std::isfinite(r.sigma) && std::isfinite(r.position) && std::isfinite(r.fwhm);
}

}  // namespace

bool has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// With "?" the title is just the text and a colon; with a suffix such as "_2" it ends in "for
// phase #2: ". Only one character is taken as the phase number.
std::string phase_title(const std::string& phase, const std::string& text) {
  if (phase.empty() || phase[0] == '?' || phase.size() < 2) return text + ":";
  return text + " for phase #" + phase.substr(1, 1) + ": ";
}

// Must be called before lp::nb_patterns is raised: it makes sure the next pattern exists and that
// sigma and sigma_read can hold it.
bool room_for_seq_pattern() {
  if (lp::nb_patterns >= lp::Max_Patterns) {
    macros::show_message("! No room for another pattern: please Reset !", "Lumeo message:");
    return false;
  }
  // The array is replaced only when absent or too small, because a new one drops the deviations of
  // the patterns already plotted.
  if (!lp::sigma_arrays || lp::sigma.ubound(2) < lp::Max_Patterns || lp::sigma.ubound(1) < lp::Max_Points) {
    lp::sigma_arrays = true;
    lp::sigma = latx::barray2<double>(lp::Max_Points, lp::Max_Patterns);
  }
  if (lp::sigma_read.size() < static_cast<std::size_t>(lp::Max_Patterns))
    lp::sigma_read = latx::barray1<int>(lp::Max_Patterns);
  return true;
}

// Writes the points into pattern lp::nb_patterns. x, y and sig must have the same length, at least
// 1 because the extremes are dereferenced, and at most lp::Max_Points; seq_data_files checks both
// limits on n.
void fill_seq_pattern(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& sig,
                      const std::string& file, const std::string& label, const std::string& title) {
  const int p = lp::nb_patterns, n = static_cast<int>(x.size());
  const auto [low, high] = std::minmax_element(x.begin(), x.end());
  // A parameter that does not vary would put all points on one vertical: 300, 300, 300 is plotted
  // at 1, 2, 3, whereas 10, 20, 30 is kept. The choice is made anew for each curve.
  seq_x_file_order = std::fabs(*high - *low) < 1.0e-4f ? 1 : 0;
  for (int i = 1; i <= n; ++i) {
    lp::X(i, p) = seq_x_file_order == 1 ? static_cast<float>(i) : x[i - 1];
    lp::Y(i, p) = y[i - 1];
    lp::sigma(i, p) = sig[i - 1];
  }
  // This replaces the legend typed in the dialog, which would no longer describe the axis.
  if (seq_x_file_order == 1) lp::x_legend_text = "File order";
  lp::nombre_de_points(p) = n;
  lp::data_file_features(p) = {.format_number = -10, .file_name = file, .short_name = label, .title = label};
  lmo_file::plot_title = p != 1 ? "" : title;
  // Bars are drawn when at least one deviation reaches 0.0001; positions and widths come with
  // zeros and so have none.
  const bool bars = *std::max_element(sig.begin(), sig.end()) >= 1.0e-4f;
  lmo_plot::error_bars_on = bars;
  lp::sigma_read(p) = bars ? 1 : 0;
  lp::X_space = 0;
  lp::trace_pattern(p) = 1;
  lmo_file::num_file_on_screen = lmo_file::nb_files_on_screen = p;
  // The callers clear this flag first, so it tells them that a curve was really filled.
  lp::ok = true;
}

// Reads n after the colon of the second line. A count of zero or less is refused with a message,
// one above lp::Max_Points silently, so that the curve fits its arrays.
bool seq_data_files(const std::vector<std::string>& lines, int& n) {
  if (lines.size() < 2 || !has(lines[1], "Number of data files:")) return false;
  const std::string& second = lines[1];
  if (rf::read_list(second.substr(second.find(':') + 1), n) != 0) return false;
  if (n <= 0) {
    macros::show_message("Number of data files = 0 !", "Lumeo");
    return false;
  }
  return n <= lp::Max_Points;
}

// Takes the reflection at the same rank, hkl_index, in each pattern of the list; one pattern
// lacking it makes the whole reading fail before anything is plotted.
bool read_qvseq_hkl_file() {
  const auto lines = lmo_file::file_lines(trimmed(hkl_list_file));
  int n = 0;
  if (!lines || !seq_data_files(*lines, n)) return false;
  std::vector<float> x, y, sig;
  std::size_t at = 2;
  for (int i = 1; i <= n; ++i) {
    // at still stands on the reflection read in the previous round; the search passes over the
    // remaining ones up to the next pattern.
    if (!to_pattern(*lines, at)) return false;
    int count = 0, code = 0;
    float parameter = 0.0f;
    if (rf::read_list((*lines)[at], count, code, parameter) != 0) return false;
    ++at;
    bool vectors = false;
    if (!skip_vectors(*lines, at, vectors)) return false;
    // at is on the first reflection, so hkl_index 3 moves it by 2.
    at += static_cast<std::size_t>(hkl_index) - 1;
    reflection r;
    // The comparison with count keeps a rank that is too high from reaching into the next
    // pattern's lines.
    if (hkl_index > count || at >= lines->size() || !read_reflection((*lines)[at], r)) return false;
    x.push_back(parameter);
    const bool intensity = hkl_quantity == "intensity";
    y.push_back(static_cast<float>(intensity ? r.intensity : hkl_quantity == "position" ? r.position : r.fwhm));
    sig.push_back(intensity ? static_cast<float>(r.sigma) : 0.0f);
  }
  const std::string label = trimmed(hkl_labels[static_cast<std::size_t>(hkl_index - 1)]);
  // A reflection of a propagation vector: its number shown after "k#".
  const std::string title = label.size() > 14 ? label.substr(0, 13) + "  \\ k#" + label.substr(13) : label;
  lmo_file::y_legend_text = hkl_quantity == "intensity" ? "Intensity (arb. units)"
                            : hkl_quantity == "position" ? "Bragg position"
                                                         : "FWHM (\xc2\xb0)";
  fill_seq_pattern(x, y, sig, trimmed(hkl_list_file), label, title);
  // hkl_seq_mode also tells plot_following_hkl to step through the reflections rather than the
  // microstructure lines.
  hkl_seq_mode = lmo_plot::seq_hkl_plot = lmo_box0::qvseq_hkl_plot = true;
  return true;
}

bool hkl_list_dialog_box(const std::string& phase) {
  std::vector<sk::DialogItem> items(8);
  // The clamp needs nb_hkl_seq to be at least 1, which lecture_qvseq_hkl_list ensures by returning
  // on a count of zero or less.
  sk::set_dialog_item(items[0], sk::ItemList,
                      {.state = std::clamp(hkl_index, 1, nb_hkl_seq), .x = 10, .y = 10, .width = 100, .height = 80,
                       .font = lp::dialog_font, .lines = hkl_labels});
  const char* const quantities[] = {"intensity", "position", "fwhm"};
  const char* const captions[] = {"Intensity", "Position", "FWHM(\xc2\xb0)"};
  // The three buttons become items 1 to 3, in the order of quantities; the answer below is read
  // from items 2 and 3.
  for (int k = 0; k < 3; ++k)
    sk::set_dialog_item(items[1 + k], sk::ItemRadio,
                        {.caption = captions[k], .state = hkl_quantity == quantities[k] ? 1 : 0, .x = 20,
                         .y = 100 + 15 * k});
  sk::set_dialog_item(items[4], sk::ItemStatic, {.caption = "X legend: ", .x = 10, .y = 145, .width = 150});
  sk::set_dialog_item(items[5], sk::ItemEdit,
                      {.text = trimmed(lp::x_legend_text), .x = 60, .y = 145, .width = 80, .height = 10});
  sk::set_dialog_item(items[6], sk::ItemOk, {.x = 20, .y = 170});
  sk::set_dialog_item(items[7], sk::ItemCancel, {.x = 70, .y = 170});
  if (sk::dialog_box(items, phase_title(phase, "Select reflexion to plot"), {.font = lp::dialog_font}) != sk::ResultOk)
    return false;
  hkl_index = std::clamp(items[0].state, 1, nb_hkl_seq);
  // Intensity is what remains when neither of the other two buttons is set.
  hkl_quantity = items[2].state == 1 ? "position" : items[3].state == 1 ? "fwhm" : "intensity";
  lp::x_legend_text = trimmed(items[5].text);
  return read_qvseq_hkl_file();
}

void lecture_qvseq_hkl_list(const std::string& phase) {
  lp::ok = false;
  const auto lines = lmo_file::file_lines(trimmed(hkl_list_file));
  if (!lines) {
    macros::show_message("! ERROR OPENING THE " + trimmed(hkl_list_file) + " FILE !", "Lumeo message:");
    return;
  }
  hkl_labels.clear();
  std::size_t at = 0;
  int count = 0;
  // Only the first pattern is listed. Leaving here or further down without a message still tells
  // the caller of the failure, since lp::ok was cleared above.
  if (!to_pattern(*lines, at) || rf::read_list((*lines)[at], count) != 0 || count <= 0) return;
  ++at;
  bool vectors = false;
  if (!skip_vectors(*lines, at, vectors)) return;
  // The list is cut at lp::Max_Refl entries, so later reflections cannot be chosen.
  for (int k = 0; k < std::min(count, lp::Max_Refl); ++k, ++at) {
    int h = 0, kk = 0, l = 0, v = 0;
    if (at >= lines->size() || rf::read_formatted((*lines)[at], "(4I4)", h, kk, l, v) != 0) return;
    // The fourth field is shown only when the file has propagation vectors; this sets the label
    // length that read_qvseq_hkl_file relies on.
    hkl_labels.push_back("(" + (vectors ? rf::format_line("(4I4)", h, kk, l, v) : rf::format_line("(3I4)", h, kk, l)) +
                         ")");
  }
  nb_hkl_seq = static_cast<int>(hkl_labels.size());
  if (!room_for_seq_pattern()) return;
  // The new pattern is counted before the dialog, because its OK already fills pattern
  // lp::nb_patterns; cancelling restores the count.
  const int kept_patterns = lp::nb_patterns;
  ++lp::nb_patterns;
  if (!hkl_list_dialog_box(phase)) {
    lp::nb_patterns = kept_patterns;
    lp::ok = false;
    return;
  }
  log_line(" > " + trimmed(hkl_list_file) + ": " + hkl_quantity + " of " + hkl_labels[hkl_index - 1]);
  if (!lp::command_file_run) {
    menu_module::modification_menus();
    if (!menu_module::hkl_buttons_shown) menu_module::modif_toolbar("hkl");
    lumeo_commands::redraw_plot();
  }
}

void plot_following_hkl(int step) {
  namespace sm = lmo_seq_mic;
  // A reference, so that the step changes the index of whichever list is in use and the reader
  // called below sees it.
  int& index = hkl_seq_mode ? hkl_index : sm::hkl_index;
  const int count = hkl_seq_mode ? nb_hkl_seq : sm::nb_hkl_seq;
  index += step;
  if (index < 1 || index > count) {
    // At either end the index goes back to the nearest valid one: stepping from 1 to 0 gives 1
    // again and the plot stays as it is.
    index = std::clamp(index, 1, std::max(count, 1));
    return;
  }
  // The new curve overwrites pattern 1, so stepping leaves a single curve instead of adding one
  // each time.
  lp::nb_patterns = 1;
  const bool read = hkl_seq_mode ? read_qvseq_hkl_file() : sm::read_qvseq_mic_file();
  if (!read) return;
  log_line(" > " + (hkl_seq_mode ? hkl_quantity + " of " + hkl_labels[index - 1]
                                 : sm::hkl_quantity + " of " + sm::hkl_labels[index - 1]));
  if (!lp::command_file_run) lumeo_commands::redraw_plot();
}

}  // namespace lmo_cyc
