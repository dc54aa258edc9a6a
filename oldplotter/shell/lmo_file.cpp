// The driver of the pattern-file reads and the readers of the data formats.
#include "lmo_file.h"

#include "lmo_2m5.h"
#include "lmo_box.h"
#include "lmo_box0.h"

#include "latx_string_utilities.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_system.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace lmo_file {

namespace lp = lumeo_params;
using latx_string_utilities::l_case;
using latx_string_utilities::u_case;
using macros::trimmed;

namespace {

const char* const title = "Lumeo message: ";

// Lines reach the log only while write_log_file is set, so callers need no test of their own.
void log_line(const std::string& line) {
  if (lp::write_log_file) menu_module::write_log_file(line);
}

// The log's lines of a file that holds more points than MaxPoints.
void maxpoints_logged() {
  log_line(" => ! Increase MaxPoints in \"Lumeo.set\" to plot all data points ! ");
  log_line(" ");
}

}  // namespace

std::string without_directory(const std::string& path) {
  std::string name, directory;
  macros::get_name_directory(trimmed(path), name, directory);
  return name;
}

std::string extension_of(const std::string& name) {
  // The last dot counts only if it stands after the last separator: "run.1/scan" has its dot at 3
  // and its separator at 5, so it has no extension, while "run.1/scan.UDF" gives "udf". Both kinds
  // of slash are looked for.
  const auto point = name.rfind('.');
  const auto separator = name.find_last_of("/\\");
  if (point == std::string::npos || (separator != std::string::npos && point < separator)) return {};
  return l_case(trimmed(name.substr(point + 1)));
}

// The index moves on before the caller sees the line, so after a read it equals the one-based
// number of the line returned, which is what number() reports. At the end neither line nor next
// changes.
bool data_lines::read(std::string& line) {
  if (next >= lines.size()) return false;
  line = lines[next++];
  return true;
}

// ---------------------------------------------------------------- header lines

std::optional<std::vector<std::string>> file_lines(const std::string& name) {
  // Binary mode keeps the stream from translating line ends, so a file with carriage returns gives
  // the same lines on each platform once they are taken off below.
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  // A last line without a line end is still kept, and a line end at the very end of the file adds
  // no empty line.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::optional<std::pair<std::string, std::string>> read_quarvel_dir() {
  if (!lp::quarvel_dir_defined || !runtime_system::file_exists(lp::quarvel_dir_file)) return std::nullopt;
  const auto lines = file_lines(lp::quarvel_dir_file);
  if (!lines || lines->empty()) return std::nullopt;
  // A file of one line is accepted: its second value is then an empty string.
  return std::pair{(*lines)[0], lines->size() > 1 ? (*lines)[1] : std::string()};
}

bool write_quarvel_dir(const std::string& directory, const std::string& code) {
  // Having nothing to rewrite counts as success. Below, an empty text from write_whole_file is the
  // sign of a good write.
  if (!lp::quarvel_dir_defined || !runtime_system::file_exists(lp::quarvel_dir_file)) return true;
  return macros::write_whole_file(lp::quarvel_dir_file, trimmed(directory) + "\n" + trimmed(code) + "\n").empty();
}

// Loads the whole file into data_unit, then walks down from its top. Blank lines and lines whose
// first visible character is "!" or "#" go to get_header_info; the first other line ends the walk
// and is left unread, so data_unit.next points at it when the reader of the format starts.
void lecture_lignes_commentaires(const std::string& file_name) {
  data_unit = {};
  auto lines = file_lines(trimmed(file_name));
  if (!lines) {
    lp::ier = 1;
    macros::gestion_des_erreurs(file_name, "Error reading comment line");
    lp::ok = false;
    return;
  }
  data_unit.lines = std::move(*lines);
  for (const std::string& line : data_unit.lines) {
    const std::string text = macros::left_adjusted(line);
    // The emptiness test has to come first, since text[0] is meaningful only for a line with
    // characters.
    if (!trimmed(text).empty() && text[0] != '!' && text[0] != '#') {
      lp::ok = true;
      return;
    }
    get_header_info(text);
    ++data_unit.next;
  }
  // Reached when no line was taken as data, an empty file included. lp::ok is cleared last because
  // a WAVE keyword met on the way may have set it.
  macros::show_message(trimmed(file_name) + " file contains no data !!", title);
  lp::ok = false;
}

// Works on pattern nb_patterns, so the driver must have raised the count before the comment lines
// are read; outside 1 to Max_Patterns the line is ignored. Keywords are searched in an upper-case
// copy but values are cut from the line itself, which requires that both have the same length.
void get_header_info(const std::string& line) {
  const int p = lp::nb_patterns;
  if (p < 1 || p > lp::Max_Patterns) return;
  const std::string upper = u_case(line);
  // The value starts after the first colon of the line, else after the first equal sign, else
  // right behind the keyword. For "! Diffractometer = D1: hot" the colon wins and the value is "
  // hot".
  auto after_mark = [&](std::size_t keyword_end) {
    const auto colon = line.find(':'), equal = line.find('=');
    if (colon != std::string::npos) return line.substr(colon + 1);
    if (equal != std::string::npos) return line.substr(equal + 1);
    return line.substr(keyword_end);
  };
  if (const auto at = upper.find("DIFFRACTOMETER"); at != std::string::npos) {
    lp::Diffractometer(p) = after_mark(at + 14).substr(0, 64);
    return;
  }
  // The search is for a part of a word, so "Wavelength" and "WAVE" both match. Unlike the other
  // keyword, this one needs a colon or an equal sign before its values.
  if (upper.find("WAVE") == std::string::npos) return;
  const auto colon = line.find(':'), equal = line.find('=');
  const auto mark = colon != std::string::npos ? colon : equal;
  if (mark == std::string::npos) return;
  const std::string values = line.substr(mark + 1);
  if (trimmed(values).empty()) return;
  const int count = macros::nombre_de_colonnes(values);
  lp::ok = true;
  float w[3] = {0.0f, 0.0f, 0.0f};
  // The pattern takes the first value whatever the count, while the shared values depend on it:
  // "WAVE: 1.54" also sets wavelength, and "WAVE: 1.54 1.55 0.5" sets wavelength, lambda2 and
  // ratio_l2_l1. Two values, or more than three, leave the shared ones alone. Numbers that are not
  // finite are refused.
  if (count >= 1 && runtime_format::read_list(values, w[0]) == 0 && std::isfinite(w[0])) {
    lp::longueur_d_onde(p) = w[0];
    if (count == 1) wavelength = w[0];
    if (count == 3 && runtime_format::read_list(values, w[0], w[1], w[2]) == 0 && std::isfinite(w[1]) &&
        std::isfinite(w[2])) {
      wavelength = w[0], lambda2 = w[1], ratio_l2_l1 = w[2];
    }
  }
  // wavelength is shared by all reads, so it may still hold the value of an earlier file; the
  // settings step in only when it is practically zero, for instance after a first header line with
  // two values.
  if (wavelength < eps_small) {
    wavelength = lumeo_settings::my_wavelengths[0];
    lambda2 = lumeo_settings::my_wavelengths[1];
    ratio_l2_l1 = 0.5f;
  }
}

void increase_maxpoints(int npts) {
  macros::show_message("! NPTS = " + std::to_string(npts) + ". Please increase MaxPoints in \"lumeo.set !", title);
  maxpoints_logged();
  lp::ok = false;
}

int points_kept(int npts) {
  if (npts <= lp::Max_Points) return npts;
  macros::show_message("! " + trimmed(data_file_name) + " holds " + std::to_string(npts) + " points: its first " +
                           std::to_string(lp::Max_Points) + " are read. Please increase MaxPoints in \"lumeo.set\" !",
                       title, false);
  maxpoints_logged();
  return lp::Max_Points;
}

// Legends given by the user are kept. A first position above 180 cannot be a 2theta angle, so it
// switches the data to time of flight before the X legend is chosen; the data kind flags must
// therefore be set before this call.
void definition_legendes() {
  if (user_legends) return;
  if (THmin > 180.0f) lp::cw_data = false, lp::tof_data = true, lp::ed_data = false;
  lp::x_legend_text = lp::tof_data ? "t.o.f. (microsec.)" : lp::ed_data ? "Energy (Kev)" : "2 Theta (deg.)";
  y_legend_text = intensity_per_second ? "Intensity (arb. units /s)" : "Intensity (arb. units)";
}

// The first "!" line with Y_DATA and a colon decides, and later ones are not looked at. The
// keyword is matched in either case but the legend exactly: "! Y_data : SQRT[Counts]" gives the
// square root scale, "sqrt[Counts]" the linear one.
written_scale written_y_scale(const std::vector<std::string>& lines) {
  for (const std::string& text : lines) {
    const std::string line = macros::left_adjusted(text);
    if (line.empty() || line[0] != '!') continue;
    const std::string rest = macros::left_adjusted(line.substr(1));
    if (u_case(rest.substr(0, 6)) != "Y_DATA") continue;
    const std::string after = macros::left_adjusted(rest.substr(6));
    if (after.empty() || after[0] != ':') continue;
    const std::string legend = macros::left_adjusted(after.substr(1));
    if (legend.rfind("SQRT[", 0) == 0) return written_scale::sqrt;
    if (legend.rfind("log[", 0) == 0) return written_scale::log;
    if (trimmed(legend) == "Y(Q).Q**2") return written_scale::yq2;
    return written_scale::linear;
  }
  return written_scale::linear;
}

double linear_from_written(double y, double x, written_scale scale) {
  switch (scale) {
    // The square keeps the sign of the written value: 3 becomes 9 and -3 becomes -9, the inverse
    // of the signed root used for the deviations below.
    case written_scale::sqrt: return y > 0.0 ? y * y : -y * y;
    case written_scale::log: return std::exp(y);
    case written_scale::yq2: return x != 0.0 ? y / (x * x) : y;
    default: return y;
  }
}

double linear_deviation_from_written(double s, double y, double x, written_scale scale) {
  // The y passed here is already linear, so the value has to be converted before its deviation.
  // The negated test also returns a zero, negative or NaN deviation as it came.
  if (scale == written_scale::linear || !(s > 0.0)) return s;
  if (scale == written_scale::yq2) return x != 0.0 ? s / (x * x) : s;
  // The writers give half the width in the scale of y -+ sigma; that width grows with sigma along
  // the branch where y - sigma stays inside the logarithm's range, so sigma is found there by
  // bisection (past it, only log(y + sigma) counts).
  const auto scaled = [scale](double v) {
    if (scale == written_scale::sqrt) return v > 0.0 ? std::sqrt(v) : -std::sqrt(std::fabs(v));
    return v > 1.0e-5 ? std::log(v) : 0.0;
  };
  const auto half_width = [&](double sigma) { return 0.5 * (scaled(y + sigma) - scaled(y - sigma)); };
  // Upper end of the search. For the square root scale with y = 100 and s = 0.5 it starts at 100,
  // where the half-width is about 7.07, so no doubling is needed and the bisection ends near sigma
  // = 10.
  double high = std::max(std::fabs(y), 1.0);
  if (scale == written_scale::log) {
    // The largest sigma that keeps y - sigma within the logarithm's range.
    high = y - 1.0e-5;
    // No sigma on that branch is wide enough, so the lower term counts as 0 and s = log(y + sigma)
    // / 2, which gives sigma = exp(2s) - y. With y = 1 the branch reaches about 6.1, so s = 7
    // takes this path. The factor just under 1 keeps the trial from rounding past the cut at 1e-5.
    if (!(high > 0.0) || half_width(high * (1.0 - 1.0e-12)) < s) return std::max(std::exp(2.0 * s) - y, 0.0);
  } else {
    while (half_width(high) < s && high < 1.0e300) high *= 2.0;
  }
  double low = 0.0;
  // Each step keeps the half-width below s at low and not below s at high. The tolerance is
  // relative to high, and the count of 200 ends the loop if rounding keeps the gap from closing.
  for (int k = 0; k < 200 && high - low > 1.0e-15 * high; ++k) {
    const double middle = 0.5 * (low + high);
    (half_width(middle) < s ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

std::string shown_y_legend() {
  return lp::y_linear || scaled_y_legend.empty() ? y_legend_text : scaled_y_legend;
}

// Counterpart of keep_first_pattern: the points come back from the tmp arrays and the rest from
// the saved values. The time of flight flag is restored before the legends are set, because they
// depend on it.
void get_data_file_features() {
  lp::nb_patterns = 1;
  if (!scan_2m5_mode) num_file_on_screen = 1;
  nb_files_on_screen = num_file_on_screen;
  lp::nombre_de_points(1) = saved_nb_points;
  for (int i = 1; i <= saved_nb_points; ++i) {
    lp::X(i, 1) = lp::tmp_X(i), lp::Y(i, 1) = lp::tmp_Y(i), lp::sigma(i, 1) = lp::tmp_sigY(i);
  }
  lp::ok = true;
  lp::data_file_features(1).file_name = saved_file_name;
  lp::data_file_features(1).short_name = without_directory(saved_file_name);
  lp::tof_data = saved_tof, lp::cw_data = saved_cw;
  plot_type = 1;
  fit_data_available = true;
  definition_legendes();
  plot_title = saved_title;
}

// Resetting the parameters and reading the settings overwrite shared state, so what must survive
// is copied first and put back after. The log flag is restored only once the settings have been
// read, and the two sizes are set again at the end so that they agree with the arrays allocated.
void fresh_store(int patterns, int points, bool full_sigmas) {
  const int format = numero_format;
  const std::string name = data_file_name, current = lp::current_file, directory = lp::last_dir;
  const bool command_file = lp::command_file_run, batch = batch_mode, log = lp::write_log_file;
  // A file named on the command line is still to be plotted once read.
  const bool command_line = lp::command_line_plot;
  lp::deallocate_arrays();
  lp::Max_Patterns = patterns, lp::Max_Points = points;
  lp::allocate_arrays();
  lp::allocate_tmp_arrays();
  lp::init_param();
  lp::command_file_run = command_file;
  lp::command_line_plot = command_line;
  lumeo_settings::read_lumeo_set(false);
  lp::write_log_file = log;
  lp::definition_couleurs();
  lp::Max_Patterns = patterns, lp::Max_Points = points;
  numero_format = format, data_file_name = name, batch_mode = batch;
  lp::current_file = current, lp::last_dir = directory;
  // Done last, when both sizes are final. The arrays of flags get one entry per pattern to match
  // the columns.
  if (full_sigmas) {
    lp::sigma_arrays = true;
    lp::sigma.allocate(latx::bounds{1, lp::Max_Points}, latx::bounds{1, lp::Max_Patterns});
    lp::sigma_read.allocate(latx::bounds{1, lp::Max_Patterns});
    lp::sigma_kind.allocate(latx::bounds{1, lp::Max_Patterns});
  }
}

// Does nothing once the columns exist, so it can be called before each read that needs them.
void full_sigma_store() {
  if (lp::sigma_arrays) return;
  // One column of standard deviations per pattern from now on.
  latx::barray2<double> columns(latx::bounds{1, lp::Max_Points}, latx::bounds{1, lp::Max_Patterns});
  // The single column holds the deviations of the pattern read last. As the driver has already
  // counted the pattern about to be read, that one is nb_patterns - 1: with a count of 3, the
  // buffer goes to column 2 and also stays in column 1.
  for (int i = 1; i <= lp::Max_Points; ++i) {
    columns(i, 1) = lp::sigma(i, 1);
    if (lp::nb_patterns > 1) columns(i, lp::nb_patterns - 1) = lp::sigma(i, 1);
  }
  lp::sigma = std::move(columns);
  lp::sigma_arrays = true;
}

// ---------------------------------------------------------------- the driver

bool format_available(int format) {
  // These ranges must match the cases of call_reader: lecture_fichier refuses a format here and
  // does not look at the result of call_reader afterwards.
  return (format >= 1 && format <= 16) || (format >= 51 && format <= 58);
}

namespace {

// Reads the pattern with the reader of its format; false when the format is not
// in this build.
bool call_reader(int format) {
  // The result tells only whether the format is known; whether the read succeeded is in lp::ok.
  // The flags of a pattern are therefore set only when lp::ok holds, and nb_patterns is looked up
  // after the read because a reader may have added patterns.
  switch (format) {
    case 1:
    case 16:
      lecture_fichier_format1();
      if (lp::ok) {
        // A table of several Y columns has no deviations, so each of its patterns is flagged 0,
        // not just the last.
        lp::sigma_read(lp::nb_patterns) = multi_column_file ? 0 : 1;
        if (multi_column_file)
          for (int p = 1; p <= lp::nb_patterns; ++p) lp::sigma_read(p) = 0;
        fit_data_available = format == 1;
      }
      return true;
    case 11:
      read_gsas();
      if (lp::ok) lp::QV_Format(lp::nb_patterns) = 12, lp::sigma_read(lp::nb_patterns) = 1, fit_data_available = true;
      return true;
    case 12:
    case 15:
      if (format == 12)
        data_cpi();
      else if (ext_txt)
        data_rigaku_txt();
      else
        data_rigaku_asc();
      if (lp::ok) lp::QV_Format(lp::nb_patterns) = format, lp::sigma_read(lp::nb_patterns) = 1;
      if (lp::ok) fit_data_available = true;
      return true;
    case 9:
    case 56:
      // extension_fits leaves all extension flags false for formats 56 and 58, so the format
      // itself has to be tested beside the flag.
      if (format == 56 || ext_uxd)
        data_socabim(format == 56 ? "multi" : "single");
      else
        data_baxs_dql();
      if (lp::ok) {
        // A file of several scans fills the patterns from 1 on, so all of them are flagged; a
        // single scan flags only the newest pattern.
        for (int p = format == 56 ? 1 : lp::nb_patterns; p <= lp::nb_patterns; ++p)
          lp::QV_Format(p) = 9, lp::sigma_read(p) = 1;
        fit_data_available = true;
      }
      return true;
    case 13:
    case 58:
      // For format 13 the last branch is reached only without an extension, since extension_fits
      // has refused the unknown ones.
      if (format == 58 || ext_xrdml)
        data_panalytical_xrdml(format == 58 ? "multi" : "single");
      else if (ext_udf)
        data_panalytical_udf();
      else if (ext_jcp)
        data_panalytical_jcp();
      else if (ext_csv)
        data_panalytical_csv();
      else
        data_old_philips();
      if (lp::ok) {
        for (int p = format == 58 ? 1 : lp::nb_patterns; p <= lp::nb_patterns; ++p)
          lp::QV_Format(p) = 13, lp::sigma_read(p) = 1;
        fit_data_available = true;
      }
      return true;
    case 14:
      // Must come before the reader, which stores the deviations of each bank in that pattern's
      // own column.
      full_sigma_store();
      lecture_fichier_instrm14();
      if (lp::ok) isis_data = true, fit_data_available = true;
      return true;
    case 2:
      lecture_fichier_instrm0();
      if (lp::ok) lp::QV_Format(lp::nb_patterns) = 0, lp::sigma_read(lp::nb_patterns) = 1, fit_data_available = true;
      return true;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10: {
      // Pairs each format with its reader and the number stored in QV_Format, which can differ
      // from the format: format 4 stores 3. A case added above needs an entry here, or at()
      // throws.
      static const std::map<int, std::pair<void (*)(), int>> grid_readers = {
          {3, {lecture_fichier_instrm1, 1}},   {4, {lecture_fichier_instrm3, 3}}, {5, {lecture_fichier_instrm4, 4}},
          {6, {lecture_fichier_instrm5, 5}},   {7, {lecture_fichier_instrm6, 6}}, {8, {lecture_fichier_instrm8, 8}},
          {10, {lecture_fichier_instrm11, 11}}};
      const auto& [reader, instrm] = grid_readers.at(format);
      reader();
      if (lp::ok) lp::QV_Format(lp::nb_patterns) = instrm;
      if (lp::ok) lp::sigma_read(lp::nb_patterns) = 1, fit_data_available = true;
      return true;
    }
    case 51:
    case 52:
    case 53:
      // Cleared first, so that a failed read does not leave the flags of an earlier multi-counter
      // file standing.
      esrf_loaded = multi_7m5_loaded = mpd_loaded = multi_counter_file = false;
      if (format == 51) data_esrf_multi_analysers();
      if (format == 52) read_7m5(50);
      if (format == 53) read_mpd();
      return true;
    case 57:
      lmo_2m5::read_2m5();
      if (lp::ok) scan_2m5_mode = user_legends = other_scan_axis = fit_data_available = true;
      return true;
    case 54:
    case 55:
      if (format == 54)
        data_q84_q24();
      else
        read_2m4();
      if (lp::ok) lp::sigma_read(lp::nb_patterns) = 1, fit_data_available = true;
      return true;
    default:
      return false;
  }
}

// The order of the tests matters: formats that number their own patterns come first, then the
// flags set by the reader, and the plain file name is the fallback. In reload_mode that fallback
// is skipped and the existing name stays.
void name_patterns() {
  if (numero_format == 14) {
    // Banks are numbered from the first pattern of this file: if it is pattern 3, patterns 3 and 4
    // become BANK_1 and BANK_2.
    for (int p = first_bank_pattern; p <= lp::nb_patterns; ++p)
      lp::data_file_features(p).short_name = "BANK_" + std::to_string(p - first_bank_pattern + 1);
  } else if (numero_format == 11) {
    // The last bank: after its number in the store where the reader gave it a legend (FXY and
    // FXYE banks), else after the file.
    std::string& legend = lp::data_file_features(lp::nb_patterns).short_name;
    legend = trimmed(legend).empty() ? without_directory(data_file_name) : "BANK_" + std::to_string(lp::nb_patterns);
  } else if (multi_counter_file) {
    for (int k = 1; k <= lp::nb_patterns; ++k)
      lp::data_file_features(k).short_name = (esrf_loaded ? "analyser_" : "counter_") + std::to_string(k);
  } else if (multi_column_file) {
    // Column 1 of the file is X, so pattern 1 is named after column 2.
    for (int k = 1; k <= lp::nb_patterns; ++k)
      lp::data_file_features(k).short_name = "column " + runtime_format::format_line("(I2)", k + 1);
    // On the screen the columns to plot are chosen at once; the display goes on as the choice left it.
    if (!batch_mode && lp::nb_patterns <= 80) {
      lmo_box::nb_item = 2 * (lp::nb_patterns + lp::extra_pattern) + 2;
      lmo_box0::dialog_box_select_files();
    }
  } else if ((numero_format == 13 && philips_multi) || numero_format == 58) {
    // The scans of one file, in file order.
    for (int k = 1; k <= lp::nb_patterns; ++k) lp::data_file_features(k).short_name = "scan_#" + std::to_string(k);
  } else if (!reload_mode && !scan_2m5_mode) {
    lp::data_file_features(lp::nb_patterns).short_name = without_directory(data_file_name);
  }
}

void complete_wavelengths() {
  // The driver zeroes this entry before the read, so a value still near zero means that neither
  // the header nor the reader gave one.
  if (lp::longueur_d_onde(lp::nb_patterns) < eps_small) lp::longueur_d_onde(lp::nb_patterns) = wavelength;
  same_wavelength = true;
  for (int p = 2; p <= lp::nb_patterns; ++p)
    if (std::fabs(lp::longueur_d_onde(p) - lp::longueur_d_onde(1)) >= 0.001f) same_wavelength = false;
  // Patterns count as equal when they differ from the first by less than 0.001: 1.5406 and 1.5410
  // do, 1.5406 and 1.5444 do not. In the second case common_wavelength keeps its former value.
  if (same_wavelength) common_wavelength = lp::longueur_d_onde(1);
}

// Two tasks: a lone pattern is copied to the tmp arrays, from which get_data_file_features can
// bring it back, and a later pattern's deviations are moved out of the reading column.
void keep_first_pattern() {
  if (scan_2m5_mode) return;
  const int n = lp::nb_patterns;
  if (n == 1) {
    saved_nb_points = lp::nombre_de_points(1);
    for (int i = 1; i <= saved_nb_points; ++i)
      lp::tmp_X(i) = lp::X(i, 1), lp::tmp_Y(i) = lp::Y(i, 1), lp::tmp_sigY(i) = lp::sigma(i, 1);
    saved_tof = lp::tof_data, saved_cw = lp::cw_data;
    saved_title = plot_title;
    // A current pattern of 0 means none is shown, and would index before the first record.
    if (num_file_on_screen != 0) saved_format = lp::data_file_features(num_file_on_screen).format_number;
    saved_file_name = data_file_name;
  }
  // Column 1 serves as the reading buffer even when each pattern has its own column. The new
  // deviations go to column n, then column 1 gets back those of the first pattern from tmp_sigY.
  // Format 14 is left out because its reader fills the columns directly.
  if (lp::sigma_arrays && n > 1 && lp::sigma_read(n) == 1 && numero_format != 14) {
    for (int i = 1; i <= lp::nombre_de_points(n); ++i) lp::sigma(i, n) = lp::sigma(i, 1);
    // All rows are restored, not just those of the first pattern, since a longer pattern n has
    // also overwritten the rows beyond them.
    if (lp::nombre_de_points(1) > 0)
      for (int i = 1; i <= lp::Max_Points; ++i) lp::sigma(i, 1) = lp::tmp_sigY(i);
  }
}

// The extension check of the formats that read several kinds of file; false
// when the extension does not fit the format.
bool extension_fits(int format, const std::string& name) {
  // Cleared on each call, whatever the format, because lecture_fichier tests ext_jcp for every
  // read and must not see the flag of an earlier file.
  ext_udf = ext_csv = ext_jcp = ext_xrdml = ext_txt = ext_asc = ext_uxd = ext_dql = false;
  if (format != 9 && format != 13 && format != 15) return true;
  const std::string extension = extension_of(name);
  const std::pair<const char*, bool*> flags[] = {{"udf", &ext_udf},     {"csv", &ext_csv}, {"jcp", &ext_jcp},
                                                 {"xrdml", &ext_xrdml}, {"txt", &ext_txt}, {"asc", &ext_asc},
                                                 {"uxd", &ext_uxd},     {"dql", &ext_dql}};
  for (const auto& [text, flag] : flags)
    if (extension == text) *flag = true;
  if (format == 9) return ext_uxd || ext_dql;
  if (format == 13) return ext_udf || ext_csv || ext_jcp || ext_xrdml || extension.empty();
  return ext_txt || ext_asc;
}

}  // namespace

// Checks the file, reserves a pattern, checks extension and format, reads the header, calls the
// reader, then completes the store. Input and outcome both pass through shared variables, so
// data_file_name and numero_format must be set before the call and lp::ok tested after it.
void lecture_fichier() {
  data_file_name = trimmed(data_file_name);
  lp::ok = true;
  // Tried before any count or record is touched, so a missing file needs no undoing.
  if (!std::ifstream(data_file_name)) {
    macros::show_message("! ERROR OPENING THE " + data_file_name + " FILE !", title);
    lp::ok = false;
    return;
  }
  nb_files_on_screen = std::min(nb_files_on_screen, lp::nb_patterns);
  // A 2M5 file of several scans makes its own store during its read; every other read adds a pattern.
  counts_by_2m5 = false;
  if (numero_format != 57) scan_2m5_mode = false;
  bool raised = false;
  // No pattern is added when the caller counts them itself, or when the read before this one gave
  // a table of several columns. raised remembers the choice, so a failure takes back only what was
  // added here.
  if (!caller_counts && !multi_column_file && !counts_by_2m5) {
    ++lp::nb_patterns, ++nb_files_on_screen;
    raised = true;
    if (nb_files_on_screen == 1 && !scan_2m5_mode) num_file_on_screen = 1;
  }
  if (!caller_counts) room_for_patterns = lp::nb_patterns + 2 != lp::Max_Patterns;
  // Cleared only now, because the count above depends on the flag left by the previous read.
  multi_column_file = multi_counter_file = false;
  lp::nb_patterns = std::max(lp::nb_patterns, 1);
  const int p = lp::nb_patterns;
  const lp::pattern_record kept = lp::data_file_features(p);
  // Takes the count back by exactly one, which relies on a failing reader leaving nb_patterns as
  // it found it. The record goes back to index p, fixed before the read.
  const auto undo = [&] {
    if (raised) --lp::nb_patterns, --nb_files_on_screen;
    lp::data_file_features(p) = kept;
    lp::ok = false;
  };
  lp::data_file_features(p).format_number = numero_format;
  lp::data_file_features(p).file_name = data_file_name;
  nb_calculated_curves = 0;
  if (!extension_fits(numero_format, data_file_name)) {
    macros::show_message("Extension and data file format not compatible", "Lumeo warning: ");
    return undo();
  }
  if (!format_available(numero_format)) {
    lumeo_commands::not_available("Reading the file " + data_file_name + " (format " + std::to_string(numero_format) +
                                  ")");
    return undo();
  }
  // Both header values are emptied so that those of a former pattern in this place cannot pass for
  // values of the new file; the copies serve a failed read.
  const float kept_wavelength = lp::longueur_d_onde(p);
  const std::string kept_diffractometer = lp::Diffractometer(p);
  lp::longueur_d_onde(p) = 0.0f;
  lp::Diffractometer(p).clear();
  // For failures after the reading box is opened and the header values are emptied; the earlier
  // checks use undo alone.
  const auto undo_header = [&] {
    if (!batch_mode) lmo_box0::close_reading_data_box();
    lp::longueur_d_onde(p) = kept_wavelength;
    lp::Diffractometer(p) = kept_diffractometer;
    undo();
  };
  if (!batch_mode) lmo_box0::create_reading_data_box("read");
  if (!ext_jcp) {
    lecture_lignes_commentaires(data_file_name);
  } else {
    // JCAMP-DX keywords begin with "##": the file is read from its first line.
    data_unit = {};
    data_unit.lines = file_lines(data_file_name).value_or(std::vector<std::string>{});
  }
  if (!lp::ok) return undo_header();
  lp::sigma_kind(p) = 0;
  call_reader(numero_format);
  // Releases the lines of the file, after a failed read as well.
  data_unit = {};
  if (!lp::ok) return undo_header();
  // The patterns held are the columns of one file, or files.
  lmo_box0::multi_columns = multi_column_file;
  name_patterns();
  if (!reload_mode) definition_legendes();
  complete_wavelengths();
  // Comes after definition_legendes, which may switch the data to time of flight, so that the
  // saved flags describe the data as shown.
  keep_first_pattern();
  lp::current_format = numero_format;
  log_line(" > " + data_file_name + " read: " + std::to_string(lp::nombre_de_points(lp::nb_patterns)) + " points");
  if (!batch_mode) lmo_box0::create_reading_data_box("process");
}

}  // namespace lmo_file
