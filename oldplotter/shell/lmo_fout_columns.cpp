// The writers of one pattern chosen from the menu (.XY of a calculated
// curve) and of several patterns side by side (.XYN) or one after another
// under a common X column (.XYY).
#include "lmo_fout.h"
#include "lmo_fout_internal.h"

#include "lmo_box.h"
#include "lmo_box_export.h"
#include "lmo_file.h"
#include "lmo_xyy.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <vector>

namespace lmo_fout {

namespace lp = lumeo_params;
namespace lf = lmo_file;
using macros::trimmed;
using runtime_format::format_line;
using namespace detail;

namespace {

// A cell of the .XYN rows that a pattern without the point fills.
const std::string missing_cell = " " + std::string(15, '0');

// The X range shown in the frame, from side to side; every X when nothing is drawn.
std::pair<float, float> frame_range() {
  if (lmo_zoom::plot_x_max > lmo_zoom::plot_x_min && lp::frame_limits[1] > lp::frame_limits[0])
    return {lp::frame_limits[0], lp::frame_limits[1]};
  return {-1.0e30f, 1.0e30f};
}

// The file proposed the first time: the current pattern's name without its extension.
std::string proposed_name(const std::string& extension) {
  const int p = current_pattern(false);
  if (p == 0) return {};
  const std::string name = without_directory(lp::data_file_features(p).file_name);
  return name.empty() ? legend_of(p) + extension : before_extension(name) + extension;
}

// The header lines of a multicolumn file that tell where its single pattern came from.
void origin_lines(std::string& text, bool lower_case) {
  const auto line = [&text](const std::string& l) { text += l + "\n"; };
  const int p = current_pattern(false);
  if (p == 0) return;
  line(std::string(lower_case ? "! initial file:   " : "! Initial file:   ") +
       trimmed(lp::data_file_features(p).file_name));
  line(std::string(lower_case ? "! initial format: " : "! Initial format: ") +
       format_line("(I3)", lp::data_file_features(p).format_number));
  if (lp::cw_data) line("! WAVE (A): " + wave_fields(p));
  line("! X_data : " + padded(macros::utf8_text(lp::x_legend_text), 256));
  line("! Y_data : " + padded(macros::utf8_text(lf::y_legend_text), 256));
  line(rule);
}

void logged(const std::string& name) {
  if (!lp::write_log_file) return;
  menu_module::write_log_file("> Save data in " + trimmed(name));
  menu_module::write_log_file(std::string(10, ' ') + calculated_curve_text);
}

// The text right-justified in the width: cut to width - 1 characters after one blank when longer.
std::string right_justified(const std::string& text, int width) {
  const int length = static_cast<int>(text.size());
  if (length >= width) return " " + text.substr(0, width - 1);
  return std::string(width - length, ' ') + text;
}

}  // namespace

void save_as_sup_file(int p) {
  lp::ok = false;
  if (p < 1 || p > lp::Max_Patterns) return;
  if (!choose_save_file(sup_file_name, "Select a file name to save the data:", "Save data in a file (XY format)",
                        "*.*", ".XY"))
    return;
  std::string text;
  const auto line = [&text](const std::string& l) { text += l + "\n"; };
  line("! " + trimmed(calculated_curve_text));
  line("!");
  line("! Saved as Sup. File in Lumeo");
  line("! Saved in Directory: " + trimmed(lp::last_dir));
  line("! File: " + trimmed(lp::current_file));
  line(rule);
  const bool sigmas = has_sigmas(p) && lp::sigma_arrays;
  column_range values;
  for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
    values.add(lp::X(i, p)), values.add(count_of(i, p));
    if (sigmas) values.add(lp::sigma(i, p));
  }
  const std::string field = fitted_f(15, 5, values);
  for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
    if (sigmas)
      line(std::string(10, ' ') + format_line("(3(2X," + field + "))", lp::X(i, p), count_of(i, p), lp::sigma(i, p)));
    else
      line(std::string(10, ' ') + format_line("(2(2X," + field + "))", lp::X(i, p), count_of(i, p)));
  }
  if (!commit_file(sup_file_name, text)) return;
  if (lp::write_log_file) {
    menu_module::write_log_file("> Save data in \"" + trimmed(lp::current_file) + "\" file");
    menu_module::write_log_file(std::string(10, ' ') + calculated_curve_text);
  }
  inform("The " + lp::current_file + " has been created");
}

void save_as_multi_file() {
  lp::ok = false;
  const int n = lmo_box::curve_count();
  if (n < 1) return;
  std::vector<int> x_wanted, y_wanted;
  lmo_box::nb_item = 3 * n + 3;
  lmo_box::save_colonnes_dialog_box(x_wanted, y_wanted);
  if (!lp::ok) return;
  lp::ok = false;
  if (xyn_file_name.empty()) xyn_file_name = proposed_name(".xyn");
  if (!choose_save_file(xyn_file_name, "Select a file name to save the data:", "Multicolumns files", "*.XYN",
                        ".XYN"))
    return;
  const bool sigmas = lmo_xyy::draw_error_bars;
  std::string text;
  text += "! XYN file created by Lumeo\n";
  if (lf::nb_files_on_screen == 1) origin_lines(text, false);
  std::string title = "!";
  for (int k = 1; k <= n; ++k) {
    if (x_wanted[k - 1]) {
      const std::string label = k < 10    ? "  X_" + format_line("(I1)", k)
                                : k < 100 ? " X_" + format_line("(I2)", k)
                                          : "X_" + format_line("(I3)", k);
      title = trimmed(title) + std::string(title == "!" ? 10 : 11, ' ') + label;
    }
    if (y_wanted[k - 1]) {
      const std::string legend = legend_of(k);
      title = trimmed(title) + right_justified(legend, 16);
      if (sigmas) {
        const std::string cut = legend.size() >= 11 ? legend.substr(0, 10) : legend;
        const int blanks = legend.size() >= 11 ? 1 : 11 - static_cast<int>(legend.size());
        title = trimmed(title) + std::string(blanks, ' ') + "sig(" + cut + ")";
      }
    }
  }
  text += title + "\n";
  const auto [x_start, x_end] = frame_range();
  // Cells of 16 columns under their titles: fewer decimals where a value would not fit in five.
  column_range values;
  for (int k = 1; k <= n; ++k)
    for (int p = 1; p <= lp::nombre_de_points(k); ++p) {
      if (x_wanted[k - 1]) values.add(lp::X(p, k));
      if (y_wanted[k - 1]) values.add(count_of(p, k));
      if (y_wanted[k - 1] && sigmas) values.add(sigma_of(p, k));
    }
  const std::string cell = "(1X," + fitted_decimals(15, 5, values) + ")";
  for (int p = 1;; ++p) {
    int shorter = 0;
    for (int k = 1; k <= n; ++k) shorter += lp::nombre_de_points(k) < p;
    if (lp::nb_patterns - shorter < 1) break;
    std::string row;
    bool value = false;
    for (int k = 1; k <= n; ++k) {
      const bool held = p <= lp::nombre_de_points(k);
      if (x_wanted[k - 1]) {
        row += held ? format_line(cell, lp::X(p, k)) : missing_cell;
        value = value || held;
      }
      if (!y_wanted[k - 1]) continue;
      // A point outside the frame (its ends included in the frame) takes the missing cell, so
      // that every column of the row stays under its title.
      if (!held || static_cast<float>(lp::X(p, k)) < x_start || static_cast<float>(lp::X(p, k)) > x_end) {
        row += sigmas ? missing_cell + missing_cell : missing_cell;
      } else {
        row += sigmas ? format_line(cell, count_of(p, k)) + format_line(cell, sigma_of(p, k))
                      : format_line(cell, count_of(p, k));
        value = true;
      }
    }
    if (value) text += trimmed(row) + "\n";
  }
  if (!commit_file(xyn_file_name, text)) return;
  inform(" The multicolumns " + lp::current_file + " file has been created");
  logged(xyn_file_name);
}

void save_as_xyy_file() {
  lp::ok = false;
  const int n = lmo_box::curve_count();
  if (n < 1) return;
  std::vector<int> y_wanted;
  lmo_box::nb_item = 2 * n + 3;
  lmo_box::save_colonnes_yy_dialog_box(y_wanted);
  if (!lp::ok) return;
  lp::ok = false;
  if (xyy_file_name.empty()) xyy_file_name = proposed_name(".xyy");
  if (!choose_save_file(xyy_file_name, "Select a file name to save the data:", "XYY files", "*.XYY", ".XYY"))
    return;
  const std::string tab = "\t";
  const bool sigmas = lmo_xyy::draw_error_bars;
  std::vector<int> listed;
  for (int k = 1; k <= std::min(n, lp::nb_patterns); ++k)
    if (y_wanted[k - 1]) listed.push_back(k);
  std::string text = "! XYY file created by Lumeo\n";
  if (lf::nb_files_on_screen == 1) origin_lines(text, true);
  const auto cut_title = [](const std::string& legend, int keep, int width) {
    // width blanks less the length, or one blank and the legend cut to keep characters (an "Å"
    // is one, whatever its bytes).
    const int length = static_cast<int>(macros::code_points(legend).size());
    return length > keep ? " " + macros::first_characters(legend, keep) : std::string(width - length, ' ') + legend;
  };
  std::string title = "!" + cut_title(trimmed(macros::utf8_text(lp::x_legend_text)), 14, 15);
  for (const int k : listed) {
    const std::string legend = legend_of(k);
    title += tab + cut_title(legend, 14, 15);
    if (sigmas) {
      const int length = static_cast<int>(legend.size());
      title += tab + (length >= 10 ? " sig(" + legend.substr(0, 9) : std::string(10 - length, ' ') + "sig(" + legend) +
               ")";
    }
  }
  text += title + "\n";
  const int per_pattern = sigmas ? 2 : 1;
  const auto [x_start, x_end] = frame_range();
  // Fields of 15 columns, which the reader of these files holds to: fewer decimals where a value
  // would not fit in five.
  column_range values;
  for (const int k : listed)
    for (int p = 1; p <= lp::nombre_de_points(k); ++p) {
      values.add(lp::X(p, k)), values.add(count_of(p, k));
      if (sigmas) values.add(sigma_of(p, k));
    }
  const std::string field = fitted_decimals(15, 5, values);
  for (std::size_t at = 0; at < listed.size(); ++at) {
    const int k = listed[at];
    for (int p = 1; p <= lp::nombre_de_points(k); ++p) {
      const double x = lp::X(p, k);
      if (static_cast<float>(x) < x_start || static_cast<float>(x) > x_end) continue;
      std::vector<std::string> cells(1 + per_pattern * listed.size(), tab + std::string(15, ' '));
      cells[0] = format_line("(1X," + field + ")", x);
      cells[1 + per_pattern * at] = tab + format_line("(" + field + ")", count_of(p, k));
      if (sigmas) cells[2 + per_pattern * at] = tab + format_line("(" + field + ")", sigma_of(p, k));
      for (const auto& cell : cells) text += cell;
      text += "\n";
    }
  }
  if (!commit_file(xyy_file_name, text)) return;
  inform(" The multicolumns " + lp::current_file + " file has been created");
  logged(xyy_file_name);
}

}  // namespace lmo_fout
