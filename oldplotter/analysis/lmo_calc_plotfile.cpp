// The opening of a plot file: its state read, then its data files read again and given the
// shifts, multipliers and offsets it records.
#include "lmo_calc.h"

#include "lmo_box0.h"
#include "lmo_box_sections.h"
#include "lmo_file.h"
#include "lmo_lmo.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "second_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lmo_calc {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace lz = lmo_zoom;
namespace sk = second_kit;

namespace {

void log_line(const std::string& line) {
  if (lp::write_log_file) menu_module::write_log_file(line);
}

void reset_program() {
  lp::reinitialisation();
  lp::allocate_tmp_arrays();
}

// What the plot file gives a curve and its reader would replace.
struct curve_record {
  lp::pattern_record file;
  lp::style_record pattern, prf, pmf, mic;
  std::array<float, 4> scaling;  // multipliers of X and Y, offsets of X and Y
};

curve_record kept(int n) {
  const auto prf = [&](const latx::barray1<lp::style_record>& table) {
    return n <= table.extent(1) ? table(n) : lp::style_record{};
  };
  return {lp::data_file_features(n), lp::pattern_features(n), prf(lp::PRF_pattern_features),
          prf(lp::PMF_pattern_features), prf(lp::MIC_pattern_features),
          {lp::total_coef_mult_X(n), lp::total_coef_mult_Y(n), lp::total_offset_X(n), lp::total_offset_Y(n)}};
}

void restore(int n, const curve_record& c) {
  lp::data_file_features(n).title = c.file.title;
  lp::pattern_features(n) = c.pattern;
  if (n <= lp::PRF_pattern_features.extent(1)) lp::PRF_pattern_features(n) = c.prf;
  if (n <= lp::PMF_pattern_features.extent(1)) lp::PMF_pattern_features(n) = c.pmf;
  if (n <= lp::MIC_pattern_features.extent(1)) lp::MIC_pattern_features(n) = c.mic;
}

// Whether the curves listed are counters of one multi-counter file (formats 51 to 53), whose one
// reading gives every counter as a pattern of its own.
bool counters_of_one_file(const std::vector<curve_record>& curves) {
  for (const curve_record& c : curves)
    if (c.file.format_number < 51 || c.file.format_number > 53 || c.file.file_name != curves[0].file.file_name)
      return false;
  return !curves.empty();
}

// The counters of a multi-counter file read once: those the plot file lists, found by their names,
// are shown with what it gives them, the others hidden, and so are the sections of ten counters
// of a multi-detector file that none of them is in. False when the file cannot be read.
bool read_listed_counters(const std::vector<curve_record>& curves) {
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::numero_format = curves[0].file.format_number;
  lf::data_file_name = lp::current_file = curves[0].file.file_name;
  lf::lecture_fichier();
  if (!lp::ok) return false;
  for (int k = 1; k <= lp::nb_patterns; ++k) lp::trace_pattern(k) = 0;
  for (const curve_record& c : curves)
    for (int k = 1; k <= lp::nb_patterns; ++k)
      if (macros::trimmed(lp::data_file_features(k).short_name) == macros::trimmed(c.file.title)) {
        restore(k, c);
        lp::total_coef_mult_X(k) = c.scaling[0], lp::total_coef_mult_Y(k) = c.scaling[1];
        lp::total_offset_X(k) = c.scaling[2], lp::total_offset_Y(k) = c.scaling[3];
        lp::trace_pattern(k) = 1;
      }
  if (!lf::mpd_loaded) return true;
  int shown = 0;
  for (int s = 1; s <= lp::trace_section.ubound(1); ++s) {
    lp::trace_section(s) = 0;
    for (int k = 10 * (s - 1) + 1; k <= std::min(10 * s, lp::nb_patterns); ++k)
      if (lp::trace_pattern(k)) lp::trace_section(s) = 1;
    if (lp::trace_section(s)) ++shown, lmo_box::shown_section = s;
  }
  lmo_box::n_sections_shown = shown;
  return true;
}

// Reads the data files listed; false at the first that cannot be read.
bool read_listed_files(const std::vector<curve_record>& curves) {
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  if (lf::result_file_loaded) {
    // The curves of a result file come from its one file.
    lf::numero_format = curves[0].file.format_number;
    lf::data_file_name = curves[0].file.file_name;
    lp::current_file = lf::data_file_name;
    lf::lecture_rietveld_file();
    return lp::ok;
  }
  for (const curve_record& c : curves) {
    lf::numero_format = c.file.format_number;
    lf::data_file_name = lp::current_file = c.file.file_name;
    lf::lecture_fichier();
    if (!lp::ok) return false;
  }
  return true;
}

}  // namespace

void open_plot_file() {
  log_line("> Open a Lumeo file:");
  std::string name;
  if (!sk::get_open_file_name(name, "Select a template file:", lp::last_dir, "Lumeo file", "*.lmo",
                              sk::FileMustExist))
    return;
  name = macros::trimmed(name);
  log_line(" ");
  log_line("file name: " + name);
  reset_program();
  lp::current_file = name;
  if (!lmo_lmo::lecture_fichier_lmo()) {
    macros::show_message("! Error reading the " + name + " file: " + lmo_lmo::read_context + " line !",
                         "Lumeo message: ");
    reset_program();
    lmo_plot::dessin();
    return;
  }
  const int files = lmo_lmo::n_files;
  std::vector<curve_record> curves;
  for (int n = 1; n <= files; ++n) curves.push_back(kept(n));
  // The window saved stays in force whatever the readers find.
  const std::array<float, 4> window = {lz::plot_x_min, lz::plot_x_max, lz::plot_y_min, lz::plot_y_max};
  // (and the title and axis legends it gives, which a reader starting afresh would put back to
  // its own)
  const std::string title = lmo_box0::main_legend, x_legend = lp::x_legend_text, y_legend = lf::y_legend_text;
  lmo_plot::keep_plot_limits = true;
  const bool counters = counters_of_one_file(curves);
  const bool read = counters ? read_listed_counters(curves) : read_listed_files(curves);
  lmo_plot::keep_plot_limits = false;
  if (!read) return;
  lmo_box0::main_legend = title, lp::x_legend_text = x_legend, lf::y_legend_text = y_legend;
  if (!counters) {
    lp::nb_patterns = files;
    lf::nb_files_on_screen = files;
    for (int n = 1; n <= files; ++n) restore(n, curves[n - 1]);
  }
  if (files == 1) lp::selected_pattern = 1;
  if (std::fabs(lp::shift_x) > 1.0e-6f) shift_calc("X", lp::shift_x);
  if (std::fabs(lp::shift_y) > 1.0e-6f) shift_calc("Y", lp::shift_y);
  for (int n = 1; n <= lp::nb_patterns; ++n) {
    for (int i = 1; i <= lp::nombre_de_points(n); ++i) {
      lp::X(i, n) *= lp::total_coef_mult_X(n);
      lp::Y(i, n) *= lp::total_coef_mult_Y(n);
      if (lp::sigma_arrays && lp::sigma_read(n) != 0 && n <= lp::sigma.ubound(2) && i <= lp::sigma.ubound(1))
        lp::sigma(i, n) *= lp::total_coef_mult_Y(n);
    }
    if (std::fabs(lp::total_offset_X(n)) > 1.0e-6f) offset_calc("X", lp::total_offset_X(n), n);
    if (std::fabs(lp::total_offset_Y(n)) > 1.0e-6f) offset_calc("Y", lp::total_offset_Y(n), n);
  }
  lz::plot_x_min = window[0], lz::plot_x_max = window[1], lz::plot_y_min = window[2], lz::plot_y_max = window[3];
  lz::zoom_on = true;
  lmo_plot::dessin();
  menu_module::modification_menus();
}

}  // namespace lmo_calc
