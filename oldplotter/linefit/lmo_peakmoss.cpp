// The driver of lumeo's constant-wavelength line fit: the entry routine, the
// parameter-file mode and one fit from its parameters to its result files.
#include "lmo_peakmoss.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "cw_diffraction_pv.h"
#include "latx_math_general.h"
#include "latx_powderprofiles_finger.h"
#include "lmo_box.h"
#include "lmo_box_lines.h"
#include "lmo_box_resolution.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_int.h"
#include "lmo_irf.h"
#include "lmo_peak.h"
#include "lmo_sfit.h"
#include "lmo_sim.h"
#include "lmo_mous.h"
#include "lmo_peakmoss_internal.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace lmo_peakmoss {

namespace cw = cw_diffraction_pv;
namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace sk = second_kit;
namespace ru = runtime_units;
namespace lsq = latx_optimization_lsq;
using macros::trimmed;
using runtime_format::format_line;

// ---------------------------------------------------------------- helpers shared by the line fit

void log_line(const std::string& line) {
  // Logging is optional for the whole run, so callers may pass lines freely and nothing is written
  // while write_log_file is off.
  if (lp::write_log_file) menu_module::write_log_file(line);
}

// In a command-file run no box may wait for an answer, so the text goes to stderr and a failure
// sets run_failed. Interactively the failure argument has no effect and the text is shown in a
// box.
void message(const std::string& text, const std::string& title, bool failure) {
  if (lp::command_file_run) {
    std::fprintf(stderr, "%s %s\n", trimmed(title).c_str(), trimmed(text).c_str());
    if (failure) lp::run_failed = true;
    return;
  }
  sk::message_box(text, title);
}

void write_lines(int unit, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) ru::write_line(unit, line);
}

// Returns false once the failure has been shown and logged, so a caller has only to clean up.
// Since the message is a failure, a command-file run is marked as failed too.
bool open_result(int unit, const std::string& name, const ru::open_options& options) {
  std::string reason;
  if (ru::open(unit, name, options, &reason) == 0) return true;
  message("! The file " + trimmed(name) + " cannot be written: " + trimmed(reason) + " !", "Lumeo message:", true);
  log_line(" => The file " + trimmed(name) + " cannot be written: " + trimmed(reason));
  return false;
}

// The point must lie in the file name itself: "run/a.dat" gives "run/a", while "run.v2/a" has its
// last point before the separator and gives nothing. Callers choose their own fallback for that
// case.
std::optional<std::string> before_last_point(const std::string& path) {
  const std::string name = trimmed(path);
  const auto point = name.rfind('.');
  const auto separator = name.find_last_of("/\\");
  if (point == std::string::npos || (separator != std::string::npos && point < separator)) return std::nullopt;
  return name.substr(0, point);
}

// The suffix is not doubled: "a.dat" gives "a_PF.PMF" and "a_PF.new" gives "a_PF.PMF" as well. A
// name without an extension falls back to the fixed name.
std::string profile_file_name(const std::string& data_file) {
  const std::optional<std::string> base = before_last_point(data_file);
  if (!base) return "lmo_PF.PMF";
  return base->size() >= 3 && base->ends_with("_PF") ? *base + ".PMF" : *base + "_PF.PMF";
}

// The window is made on the first line written to it, and made again if it no longer exists. The
// handle is returned through the reference, so the caller must keep it between calls; title and x
// matter only at creation.
void write_window_line(int& window, const std::string& title, double x, const std::string& line) {
  if (!sk::window_exists(window)) {
    window = sk::create_window({.title = title,
                                .x = x,
                                .y = 0.05,
                                .width = 0.45,
                                .height = 0.35,
                                .style = sk::WindowScrollingText,
                                .icon = sk::load_icon("lumeo_icon")});
    sk::capture_mouse_events(window, lmo_mous::drag_proc, sk::MouseTextMark);
  }
  sk::write_scroll_line(window, line);
}

// The text is stored in the status bar record before the window is tested, so it is kept even when
// there is no main window to draw it in.
void status_text(const std::string& text) {
  sk::StatusBarRecord& bar = menu_module::status_bar_items;
  if (bar.count < 1) return;
  sk::set_status_item(bar.fields[0], text);
  if (sk::window_exists(menu_module::main_window)) sk::set_status_bar(bar);
}

// The INSTRM codes of the parameter files and the plotter's data formats they stand for; GSAS data
// (format 11) are INSTRM 12, as on the command line, so that the refined file of their fit is read
// back.
constexpr std::array<std::pair<int, int>, 11> inst_formats = {
    {{0, 2}, {1, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {8, 8}, {9, 9}, {10, 1}, {11, 10}, {12, 11}}};

// For example code 10 gives format 1 and code 12 gives format 11. An unknown code gives 0, which
// cwl_profile_fitting_start takes as a refusal.
int format_of_inst(int inst) {
  for (const auto& [code, format] : inst_formats)
    if (code == inst) return format;
  return 0;
}

// The inverse lookup reports failure as -1 and not 0, because 0 is itself a valid code (that of
// format 2).
int inst_of_format(int format) {
  for (const auto& [code, f] : inst_formats)
    if (f == format) return code;
  return -1;
}

// The number of the pattern on screen is raised to 1 when it is 0, since the records are counted
// from 1. A fit from a parameter file is named after its data file instead.
std::string fit_title() {
  if (fit_from_pik) return trimmed(file_base_name);
  return trimmed(lp::data_file_features(std::max(lf::num_file_on_screen, 1)).title);
}

std::string fit_legend() {
  if (fit_from_pik) return trimmed(file_base_name);
  // The legend of the pattern: its title, else the name of its file as the plot shows it.
  const auto& f = lp::data_file_features(std::max(lf::num_file_on_screen, 1));
  if (!trimmed(f.title).empty()) return trimmed(f.title);
  return !trimmed(f.short_name).empty() ? trimmed(f.short_name) : trimmed(f.file_name);
}

namespace {

// ---------------------------------------------------------------- result files

// Opens a result file for appending; its header lines are written when it is created. False,
// with the message, when it cannot be written.
bool open_appended(int unit, const std::string& name, const std::vector<std::string>& header) {
  // Existence has to be tested before the file is opened, because opening creates it and the
  // header would then never be written. A later fit of the same data thus adds its results below
  // the first header.
  const bool exists = std::filesystem::exists(name);
  if (!open_result(unit, name, {.status = "unknown", .position = "append"})) return false;
  if (!exists) write_lines(unit, header);
  return true;
}

std::vector<std::string> out_banner(const char* version) {
  const std::string rule = "            ------------------------------------ ";
  return {" ",
          " ",
          rule,
          "                  --- PROGRAM: PEAKMOSS ---",
          "            (profile fitting of the Quarvel plotter)",
          std::string("                 ") + version,
          rule};
}

// These lines go to both the output file and the log. They show the range asked for, as they are
// written before cwl_profile_fitting narrows it to the points found.
std::vector<std::string> window_lines() {
  std::vector<std::string> lines = {"", " => TITLE: " + fit_title(), "", " => 2Theta range, peaks and cycles read "};
  lines.push_back(format_line("(A,1X,F12.6)", " => 2Theta(init)    :", cw::Ang_init));
  lines.push_back(format_line("(A,1X,F12.6)", " => 2Theta(fin )    :", cw::Ang_fin));
  lines.push_back(format_line("(A,1X,I5)", " => Number of peaks :", fit_npeaks));
  lines.push_back(format_line("(A,1X,I5)", " => Number of background points :", cw::Nbac));
  lines.push_back(format_line("(A,1X,I5)", " => Number of cycles:", cw::cond.ncyc));
  return lines;
}

// The listing of the parameters and their codes; the labels of the output file or of the log.
std::vector<std::string> parameter_listing(bool log) {
  // The table has one fixed layout, counted from 1: 1 to 3 are the global parameters, 4 to 9 the
  // profile (U, V, W, Z, Eta0, X), 9 + b the background height b, and four places from
  // peak_index(j) hold peak j.
  const auto& v = cw::vs;
  std::vector<std::string> lines;
  const auto add = [&](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
  add({format_line("(A,2F14.6)", log ? " => Wave (A)                :" : " => Wave (A)               :", wave[0],
                   wave[1]),
       "", log ? " => Global parameters                   Flag" : " => Global parameters                 Flag"});
  static const char* const out_globals[3] = {
      " => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:", " => Asymmetry parameter D_L:"};
  static const char* const log_globals[3] = {
      " => Kalph2/Kalph1 ratio     : ", " => Asymmetry parameter(S_L): ", " => Asymmetry parameter(D_L): "};
  for (int k = 1; k <= 3; ++k)
    lines.push_back(format_line("(A,F14.6,I3)", (log ? log_globals : out_globals)[k - 1], v.value(k), v.code(k)));
  add({"", "      Profile Parameters for Pseudo-Voigt", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)",
       "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT", "    ETA  = Eta0 + X * 2T ", ""});
  static const char* const names[6] = {"U", "V", "W", "Z", "Eta0", "X"};
  for (int k = 4; k <= 9; ++k) {
    // Index k - 4 picks the name, so k = 8 is Eta0. Its longer name takes one leading blank less,
    // and padding to a fixed width puts the colons in one column.
    std::string label = std::string(" => Parameter ") + (k == 8 ? "" : " ") + names[k - 4];
    label.resize(log ? 24 : 27, ' ');
    lines.push_back(format_line("(A,F14.6,I3)", label + ":", v.value(k), v.code(k)));
  }
  add({"", " => Background parameters", "      Scatt. Variable     Background  Flag"});
  for (int b = 1; b <= cw::Nbac; ++b)
    lines.push_back(format_line("(2F18.4,I4)", cw::bkg_pos(b), v.value(9 + b), v.code(9 + b)));
  add({"", "      Position      Intensity      D-Gamma         D-Eta          Flags", ""});
  for (int j = 1; j <= fit_npeaks; ++j) {
    const int k = cw::peak_index(j);
    lines.push_back(format_line("(F14.6,F14.2,2F14.6,5X,4I3)", v.value(k), v.value(k + 1), v.value(k + 2),
                                v.value(k + 3), v.code(k), v.code(k + 1), v.code(k + 2), v.code(k + 3)));
  }
  // The slashes of the output file's format start new records, so one call can give several lines;
  // that is why the result is added as a list.
  add(runtime_format::format_records(log ? "(A,I4)" : "(/,A,I4,/)",
                                     " => Total number of refined parameters: ", cw::cond.nfree));
  return lines;
}

// The d column needs a wavelength, so without one the header leaves it out and the rule below is
// shorter.
std::vector<std::string> rst_header() {
  std::vector<std::string> lines = {"! Lumeo profile fitting results:", "!   data file: " + trimmed(file_base_name)};
  if (wave[0] > 1.0e-6f) {
    lines.push_back(format_line("(A,3(2X,F10.5))", "!    wave (A): ", wave[0], wave[1], wave[2]));
    lines.push_back("!");
    lines.push_back(
        "!   2theta(deg.) sig_2th        d(A)   Intensity     sig_int         FWHM    FWHM_sig         ETA     "
        "ETA_sig");
    lines.push_back("!" + std::string(114, '-'));
  } else {
    lines.push_back("!");
    lines.push_back(
        "!   2theta(deg.) sig_2th    Intensity     sig_int         FWHM    FWHM_sig         ETA     ETA_sig");
    lines.push_back("!" + std::string(103, '-'));
  }
  return lines;
}

// Closing and abandoning both walk this list. A unit for a further result file must be entered
// here, or neither of them will deal with it.
constexpr std::array<int, 7> result_units = {unit_out, unit_ref, unit_irf, unit_rst, unit_ipc, unit_new, unit_pmf};

// Closes the result files; false, with the message, when one of them could not be written whole.
bool close_result_units() {
  // The loop goes on after a failure so that the remaining units are closed as well; units that
  // were not opened are skipped. One failure is enough to make the result false.
  bool written = true;
  for (const int unit : result_units) {
    if (!ru::unit_opened(unit)) continue;
    std::string reason;
    if (ru::close(unit, "keep", &reason) != 0) {
      message("! A result file of the fit cannot be written: " + trimmed(reason) + " !", "Lumeo message:", true);
      written = false;
    }
  }
  return written;
}

// The result files of a fit that fails: none of them is kept, those it appends to keep what they
// held before.
void abandon_result_units() {
  for (const int unit : result_units) ru::abandon_unit(unit);
}

// True when the fit's agreement, its parameters, their deviations and the calculated profile are
// all finite numbers.
bool finite_results(float chi2, const std::vector<float>& ycalc) {
  // Chi2 is tested first as the cheapest check. A single NaN or infinity in a value, a deviation
  // or the profile is enough to reject the fit.
  if (!std::isfinite(chi2)) return false;
  for (int k = 1; k <= cw::vs.npar; ++k)
    if (!std::isfinite(cw::vs.value(k)) || !std::isfinite(cw::vs.sigma(k))) return false;
  return std::all_of(ycalc.begin(), ycalc.end(), [](float y) { return std::isfinite(y); });
}

}  // namespace

// ---------------------------------------------------------------- the data of the fit

// The standard deviation of point i of pattern p: the one read, else that of the counts.
float sigma_of(int i, int p, float y) {
  // The extent is tested before the flag of pattern p is read, so an array not yet allocated for p
  // is not indexed. A deviation read as zero or negative is passed over in favour of the counts: y
  // = 100 gives 10, and y = 0 gives 1, which keeps the weight 1/s² finite.
  if (lp::sigma_read.extent(1) >= p && lp::sigma_read(p) == 1) {
    // Without separate sigma arrays the patterns share the first column.
    const float s = lp::sigma(i, lp::sigma_arrays ? p : 1);
    if (s > 0.0f) return s;
  }
  const float s = std::sqrt(std::abs(y));
  return s > 1.0e-5f ? s : 1.0f;
}

// Puts pattern 1 in ascending X order, its standard deviations with it.
void sort_pattern_1() {
  const int n = lp::nombre_de_points(1);
  if (n < 2) return;
  std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), s(x.size());
  // The three columns are copied out first, because the loop below writes back into the arrays it
  // would otherwise still be reading from.
  for (int i = 1; i <= n; ++i) x[i - 1] = lp::X(i, 1), y[i - 1] = lp::Y(i, 1), s[i - 1] = sigma_of(i, 1, lp::Y(i, 1));
  std::vector<int> order(x.size());
  latx_math_general::sort_r(x, n, order);
  // Deviations are put back only if they were read. Otherwise sigma_of derives them from Y, which
  // has already moved with its point.
  const bool sigmas = lp::sigma_read.extent(1) >= 1 && lp::sigma_read(1) == 1;
  for (int i = 1; i <= n; ++i) {
    // The order holds positions counted from 1, while the copies are counted from 0.
    const std::size_t from = static_cast<std::size_t>(order[i - 1] - 1);
    lp::X(i, 1) = x[from], lp::Y(i, 1) = y[from];
    if (sigmas) lp::sigma(i, 1) = s[from];
  }
}

// Loads the data of the fit into pattern 1; false when they cannot be read.
bool load_data() {
  // For a multi-column file the Y values of the pattern on screen are copied over those of pattern
  // 1, and the pattern count becomes 1. The fit then takes pattern 1, with the X values of that
  // pattern.
  if (lf::multi_column_file && !fit_from_pik) {
    const int p = std::max(lf::num_file_on_screen, 1);
    for (int i = 1; i <= lp::nombre_de_points(p); ++i) lp::Y(i, 1) = lp::Y(i, p);
    lp::nb_patterns = 1;
    return true;
  }
  // The counts are cleared before the read so that the file becomes the first pattern and does not
  // join those already loaded. A parameter-file fit always reads its data again, even when a plot
  // is present.
  if (lp::nb_patterns == 0 || fit_from_pik) {
    lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
    lf::data_file_name = trimmed(fit_file_name);
    lf::numero_format = fit_data_format;
    lf::lecture_fichier();
    return lp::ok && lp::nb_patterns >= 1;
  }
  // The data already in memory are used as they are; no file is read for them here.
  lf::get_data_file_features();
  return lp::nb_patterns >= 1;
}

void keep_fitted_window(float from, float to) {
  // A zone kept of its own: the plot's excluded regions, drawn in the exclusion colour, stay those
  // of the data and of the regions dialog (the final plot lies inside the fitted window).
  kept_zones.emplace_back(from, to);
}

// ---------------------------------------------------------------- one fit

void cwl_profile_fitting(int& ier) {
  // A flag left by an earlier fit would end the refinement loop below after one pass. The code
  // here sets ier to 1 when there is no result to show but does not set it to 0, so the caller
  // must clear it first.
  cw::cond.reached = false;
  // The data file of the fit names the result files and heads them.
  if (!fit_from_pik && !pmf_mode) {
    const int p = std::max(lf::num_file_on_screen, 1);
    lp::current_format = lp::data_file_features(p).format_number;
    lp::current_file = lp::data_file_features(p).file_name;
    fit_file_name = lp::current_file;
    fit_data_format = lp::current_format;
  }
  // The base name heads the result files and the directory is where the next file dialogs open.
  macros::get_name_directory(trimmed(fit_file_name), file_base_name, data_directory);
  // The code keeps the directory: "run/a.dat" gives "run/a", so the results go beside the data as
  // "run/a_PF.REF" and so on. A name without an extension gives "lmo".
  cw::file_code = before_last_point(fit_file_name).value_or("lmo");
  log_line(" > fit_file_name : " + trimmed(fit_file_name));
  log_line(" > file_code     : " + trimmed(cw::file_code));
  const std::string code = cw::file_code;
  // The data are read, and their points in the window counted, before any result file is opened:
  // a fit that finds nothing to fit says so and leaves none.
  const bool simulation = cw::Jobt == 3 || cw::Jobt == 4;
  std::vector<float> x, yobs, w;
  if (!simulation) {
    if (!load_data()) {
      message("! No data were read from " + trimmed(fit_file_name) + ": no fit is made !",
              "Lumeo message: profile fitting", true);
      log_line(" => Profile fitting: no data read from " + trimmed(fit_file_name) + " !");
      ier = 1;
      return;
    }
    // Ascending order is needed below, where the first and last points kept are taken as the ends
    // of the range.
    sort_pattern_1();
    const int p = lp::nb_patterns;
    for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
      const float xi = lp::X(i, p);
      // Taking the smaller and the larger limit lets the range be given in either order. Points
      // lying exactly on a limit are kept.
      if (xi < std::min(cw::Ang_init, cw::Ang_fin) || xi > std::max(cw::Ang_init, cw::Ang_fin)) continue;
      const float s = sigma_of(i, p, lp::Y(i, p));
      // The weight is the inverse variance: 100 counts without a deviation read give s = 10 and a
      // weight of 0.01.
      x.push_back(xi), yobs.push_back(lp::Y(i, p)), w.push_back(1.0f / (s * s));
    }
    if (x.size() < 2) {
      message(" => Too few points in the X range", "Lumeo message: profile fitting", true);
      log_line(" => Profile fitting: too few points in the X range !");
      ier = 1;
      return;
    }
  }
  // Every result file is opened before the fit runs: a fit whose results cannot all be written
  // writes none of them.
  bool opened = open_appended(unit_ref, code + "_PF.REF", {});
  if (opened && create_irf)
    opened = open_appended(
        unit_irf, code + "_PF.IRF",
        {"! Resolution function (IRESO=8) : 2theta(deg.)  HG(deg.)   HL(deg.)     S_L    D_L",
         format_line("(5X,I3,A)", fit_npeaks, "      ! <<== include number of points in the following list")});
  if (opened && create_ipc && irf_loaded && lp::X_space == 1) {
    // This must be noted before the file is opened for appending, since from then on it exists in
    // either case.
    ipc_appended = std::filesystem::exists(code + "_PF.IPC");
    opened = open_appended(unit_ipc, code + "_PF.IPC", {});
  }
  if (opened && lp::X_space == 1) opened = open_appended(unit_rst, code + "_PF.RST", rst_header());
  if (opened) opened = open_result(unit_out, code + "_PF.OUT", {.status = "replace"});
  // Files opened before the one that failed are given up too, so a partial set of results is not
  // left behind.
  if (!opened) {
    abandon_result_units();
    ier = 1;
    return;
  }
  write_lines(unit_out, out_banner("(version 3.0 October 1998) "));
  write_lines(unit_out, window_lines());
  cw::Npeak = fit_npeaks;
  // At least one cycle is allowed for, so the array of solver lines has room for three lines or
  // more even when the cycle count is 0.
  const int ncyc = std::max(cw::cond.ncyc, 1);
  latx::barray1<std::string> scroll_lines(ncyc + 2);
  if (lp::write_log_file) {
    for (const std::string& line : out_banner("(version 4.0 December 2003) ")) log_line(line);
    for (const std::string& line : window_lines()) log_line(line);
  }
  const std::string cycles_title = "L.S. refinement of CWL data:";
  write_window_line(cycles_window, cycles_title, 0.05, " TITLE: " + fit_title());
  write_window_line(cycles_window, cycles_title, 0.05, "");

  // Four parameters for each peak, one height for each background point and the nine fixed places:
  // 2 peaks and 2 background points give 8 + 2 + 9 = 19.
  cw::vs.npar = 4 * fit_npeaks + cw::Nbac + 9;
  // These jobs have no second line, so its intensity ratio is set to 0 and fixed. This comes
  // before the count of free parameters, which would otherwise include it.
  if (cw::Jobt == 2 || cw::Jobt == 4) cw::vs.value(1) = 0.0f, cw::vs.code(1) = 0;
  cw::cond.nfree = 0;
  // Each nonzero code adds one. The count must be ready before the listings below, which print it.
  for (int k = 1; k <= cw::vs.npar; ++k) cw::cond.nfree += cw::vs.code(k) != 0;
  cw::set_nampar(cw::Nbac, fit_npeaks);
  write_lines(unit_out, parameter_listing(false));
  if (lp::write_log_file)
    for (const std::string& line : parameter_listing(true)) log_line(line);

  if (simulation) {
    // A simulation: the model of the parameters on a grid, no fit and no result to show.
    lmo_sim::cwl_profile_simulation();
    close_result_units();
    ier = 1;
    return;
  }
  const int nobs = static_cast<int>(x.size());
  std::vector<float> ycalc(x.size());
  // The range shrinks to the points really present, and the outer background points move with it:
  // 20 to 30 asked, with data from 20.05 to 29.95, becomes 20.05 to 29.95. The background then
  // spans exactly the fitted points.
  cw::Ang_init = x.front(), cw::Ang_fin = x.back();
  cw::bkg_pos(1) = cw::Ang_init, cw::bkg_pos(cw::Nbac) = cw::Ang_fin;

  // With 16 peaks or more the separate curves are not calculated, and the final plot is given
  // none.
  const bool separate_peaks = fit_npeaks < 16;
  latx::barray2<float> peak_table(std::max(nobs, 1), std::max(fit_npeaks, 1));
  float chi2 = 0.0f;
  // Each pass starts from the values the last one left in the table, so answering Yes carries the
  // refinement on. A command-file run makes one pass.
  while (true) {
    // The lines are shown up to the first blank one, so any left from the previous pass would be
    // shown again after a shorter one.
    for (int k = 1; k <= scroll_lines.extent(1); ++k) scroll_lines(k).clear();
    lsq::init_err_lsq();
    {
      // The inner braces matter: the object lives just for the solver call and is destroyed before
      // anything after it uses the parameter table.
      const ranked_codes ranked(cw::vs);
      lsq::marquardt_fit_v1(cw::sum_pv_peaks, x, yobs, w, ycalc, nobs, cw::cond, cw::vs, unit_out, chi2,
                            &scroll_lines);
    }
    for (int k = 1; k <= scroll_lines.extent(1) && !trimmed(scroll_lines(k)).empty(); ++k)
      write_window_line(cycles_window, cycles_title, 0.05, scroll_lines(k));
    if (lsq::lsq_error) {
      // A singular normal matrix or a refused input: the solver's message, the start values kept.
      message(trimmed(lsq::lsq_error_message), "Lumeo message: profile fitting", true);
      log_line(" => " + trimmed(lsq::lsq_error_message));
      // The files are closed here and not abandoned, so the parameter listing already written to
      // the output file is kept for the user.
      close_result_units();
      ier = 1;
      return;
    }
    // Calculated again in each pass, so the table belongs to the latest parameters when the loop
    // ends.
    if (separate_peaks) cw::cwl_sub_profile(nobs, x, fit_npeaks, peak_table);
    if (cw::cond.reached) {
      if (!lp::command_file_run) {
        message("Convergence Reached!", "Lumeo message: profile fitting");
        log_line(" => Profile fitting:  Convergence Reached !");
        log_line(" ");
      }
      // A window is kept only while no fit has yet been marked as done, so repeated fits do not
      // pile up zones.
      if (!fit_done) keep_fitted_window(cw::Ang_init, cw::Ang_fin);
      lmo_plot::show_excluded = true;
      break;
    }
    // The test of the command-file run comes first, so the question is not asked when nobody can
    // answer it.
    if (lp::command_file_run ||
        sk::message_box("Continue ?", "Profile fitting", sk::BoxYesNo + sk::BoxIconQuestion) != sk::ResultYes)
      break;
  }
  if (!finite_results(chi2, ycalc)) {
    // A fit that diverged: no result holds a number that is not one.
    const auto limit = [](float x) { return trimmed(macros::left_adjusted(format_line("(F12.4)", x))); };
    message("! The fit of " + trimmed(fit_file_name) + " between " + limit(cw::Ang_init) + " and " + limit(cw::Ang_fin) +
                " diverged (its Chi2 or a parameter is not a finite number): no result file is written !",
            "Lumeo message: profile fitting", true);
    log_line(" => Profile fitting: the fit diverged, no result file is written !");
    abandon_result_units();
    ier = 1;
    return;
  }
  // A Chi2 of practically zero is treated as no result: the files are closed without results and
  // ier keeps the caller from showing a profile.
  if (chi2 < 1.0e-6f) {
    ier = 1;
    close_result_units();
    return;
  }
  if (!cwl_output_files(nobs, x, yobs, ycalc, cw::Inst, chi2)) {
    abandon_result_units();
    ier = 1;
    return;
  }
  // The option is copied before the next call, so the message after closing follows the value it
  // has at this point.
  const bool irf_written = create_irf;
  if (!cwl_pmf_output_window(chi2, nobs, yobs, ycalc, w)) {
    abandon_result_units();
    ier = 1;
    return;
  }
  // A write error may show only when a file is closed, so success is reported and the plot drawn
  // after this step.
  if (!close_result_units()) {
    ier = 1;
    return;
  }
  if (irf_written) {
    log_line(" Create IRF file  :");
    log_line("  > fit_file_name : " + trimmed(fit_file_name));
    if (const auto base = before_last_point(fit_file_name))
      message(*base + "_PF.IRF" + " FILE has been created", "Lumeo message:");
  }
  // Parameter files and peak searches show the written profile through cwl_peakmoss_procedure
  // instead, and a command-file run has no plot to show. A fit with a following block (Cont = 1)
  // does not get this plot either.
  if (cw::Cont != 1 && !fit_from_pik && !peaks_from_search && !lp::command_file_run) {
    // No curves are passed when the separate peaks were not calculated. The copy turns the table,
    // counted from 1, into one vector per peak, counted from 0.
    std::vector<std::vector<float>> peaks(static_cast<std::size_t>(separate_peaks ? fit_npeaks : 0),
                                          std::vector<float>(x.size()));
    for (std::size_t j = 0; j < peaks.size(); ++j)
      for (int i = 1; i <= nobs; ++i) peaks[j][i - 1] = peak_table(i, static_cast<int>(j) + 1);
    cwl_fit_final_plot(x, yobs, ycalc, peaks, nobs, ier);
  }
}

// ---------------------------------------------------------------- the entry

void show_result_file(const std::string& name, int format) {
  lp::current_file = name, lp::current_format = format;
  // With the counts cleared, the result file replaces the patterns shown instead of being added to
  // them.
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::data_file_name = name, lf::numero_format = format;
  lf::lecture_rietveld_file();
  // After a failed read the function leaves before the zoom is reset or the plot redrawn.
  if (!lp::ok) return;
  lmo_zoom::zoom_on = false, lmo_box::focus_on = false;
  lumeo_commands::redraw_plot();
  // The menu item is looked up first, since it may not exist.
  if (sk::MenuItemRecord* item = menu_module::menu_item(613)) sk::update_menu_item(*item, sk::MenuItemEnabled);
}

namespace {

void end_step() {
  if (sk::MenuItemRecord* item = menu_module::menu_item(613)) sk::update_menu_item(*item, sk::MenuItemEnabled);
  // While peaks are being picked before a first fit the redraw is left out; in the other cases the
  // plot is brought up to date.
  if (!(mode_add_peaks && !fit_done)) lumeo_commands::redraw_plot();
}

}  // namespace

// There are two ways through. Peaks from a search or a parameter file are fitted and the profile
// file is then read back for display; otherwise the dialog, or the automatic single-peak setting,
// fills the model and the loop below acts on what was chosen.
void cwl_peakmoss_procedure(const std::string& mode_text) {
  int ier = 0;
  // The tables are built once, on first use, and must be ready before a profile is calculated.
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
  if (peaks_from_search || fit_from_pik) {
    // A search that found more than two peaks supplies a full starting model and goes straight to
    // the fit. The other cases ask for a parameter file.
    if (fit_npeaks > 2 && peaks_from_search) {
      if (lmo_box::diffractometer_choice == 0) lmo_box::dialog_box_diffractometer();
      // A choice still at 0 after the dialog means that none was made, so no fit is started.
      if (lmo_box::diffractometer_choice == 0) return;
      if (cw::cond.ncyc == 0) cw::cond.ncyc = 20;
      cwl_profile_fitting(ier);
    } else {
      cwl_profile_fitting_start(ier);
      // dialog_ok stays 0 when the file mode stopped early, whether by a cancelled dialog or a
      // file that cannot be read. The search flag is dropped so that the next call does not enter
      // this branch because of it.
      if (dialog_ok == 0) {
        peaks_from_search = false;
        return;
      }
    }
    // A nonzero ier means there is no new profile to read back, as after a simulation or a failed
    // fit.
    if (ier != 0) return;
    show_result_file(profile_file_name(fit_file_name), 100);
    return;
  }
  const bool automatic = mode_text.starts_with("fit_auto_single_peak");
  // The resolution file is asked for only before a first fit, when no mode was given and no file
  // is named. A mode of blanks counts as none.
  if (macros::trimmed(mode_text).empty() && macros::trimmed(irf_file_name).empty() && !fit_done) {
    lmo_irf::select_irf_file("fit");
    // Unless ireso is 4 or 8, the third value of each peak, the D-Gamma of the listing, starts
    // from 0 once the dialog is accepted.
    if (lmo_irf::dialog_accepted && ireso != 4 && ireso != 8)
      for (int j = 1; j <= fit_npeaks; ++j) cw::vs.value(cw::peak_index(j) + 2) = 0.0f;
  }
  while (true) {
    if (automatic) {
      // The automatic mode fills in what the dialog would ask: one peak and up to 99 cycles. Eta0
      // starts at a tiny positive value.
      mode_line_fit = true, fit_npeaks = 1, cw::cond.ncyc = 99, cw::vs.value(8) = 1.0e-5f;
      create_ipc = create_irf = fit_dialog_again = false;
      // Freed here are the first two background heights (10 and 11), Eta0 (8), and the peak's
      // position, intensity and D-Gamma. Other codes keep the values they have.
      for (const int k : {10, 11, 8, cw::peak_index(1), cw::peak_index(1) + 1, cw::peak_index(1) + 2})
        cw::vs.code(k) = 1;
    } else {
      cwl_dialog_box_peakmoss_parameters();
    }
    // Picking goes on through mouse events after this routine has returned, so the loop must end
    // here for them to be handled.
    if (mode_add_peaks) {
      menu_module::new_status();
      status_text("Mouse: Left: select intensity / Right: Valid & cancel");
      break;
    }
    if (fit_npeaks != 0 && mode_line_fit) {
      cwl_profile_fitting(ier);
      // A command-file run leaves at once: the flags below, the status bar and the redraw serve
      // the interactive session.
      if (lp::command_file_run) return;
      lmo_plot::calcul_extrema();
      mode_line_fit = false, fit_done = true;
      menu_module::general_status_bar();
      break;
    }
    // The dialog was left without a fit or a request to open it again, so the peaks are dropped
    // and the line fit is back at its starting state.
    if (!fit_dialog_again && !mode_line_fit) {
      fit_done = false;
      menu_module::new_status();
      fit_npeaks = 0;
      status_text("");
      break;
    }
    // The dialog comes back only when fit_dialog_again is set; otherwise one pass is enough.
    if (!fit_dialog_again) break;
  }
  end_step();
}

// ---------------------------------------------------------------- file mode

bool pik_reader::next(std::string& line) {
  line = macros::get_texte(in);
  // A last line without a line end may leave the stream failed although text was read, so it still
  // counts. A blank line inside the file counts too, as the stream is then still good.
  return static_cast<bool>(in) || !trimmed(line).empty();
}

// Returns false in all cases, so a reader can report and fail in one return statement.
bool fail_pik(const std::string& text) {
  message(text, "Lumeo message:", true);
  log_line(" => " + trimmed(text));
  return false;
}

namespace {

// Reads one block of the open parameter file into the model; false, with the message, on a
// line it cannot read.
// The peaks of a block: the four values and the four codes of each.
bool read_peaks(pik_reader& r, int npeak) {
  std::string line;
  for (int j = 1; j <= npeak; ++j) {
    const int k = cw::peak_index(j);
    // The codes are read as int and then narrowed to the 16-bit type of the table. Peaks read
    // before a bad line stay in the model, so the caller must not fit after a false result.
    std::array<int, 4> c = {};
    if (!r.next(line) || runtime_format::read_list(line, cw::vs.value(k), cw::vs.value(k + 1), cw::vs.value(k + 2),
                                                   cw::vs.value(k + 3), c[0], c[1], c[2], c[3]) != 0)
      return fail_pik(" ! Wrong PIK file format !");
    for (int q = 0; q < 4; ++q) cw::vs.code(k + q) = static_cast<std::int16_t>(c[static_cast<std::size_t>(q)]);
  }
  return true;
}

// A block of the backup file that the parameter dialog writes (old_peakmoss_CWL.pik), its header
// line given: the range, peaks, cycles and options, a line of the wavelengths and six globals (the
// two background heights, S_L, D_L, the mean FWHM of the peaks and Eta0), their six codes, then
// the peaks. The background points are the ends of the range; U, V, Z and X are 0 and fixed, and W
// gives the mean FWHM less the mean shift of the peaks.
bool read_dialog_block(pik_reader& r, const std::string& header) {
  // one and zero only take up the fields of the header that are not used; they are needed to keep
  // the later fields in step.
  int npeak = 0, ncyc = 0, one = 0, zero = 0;
  if (runtime_format::read_list(header, cw::Ang_init, cw::Ang_fin, npeak, ncyc, one, cw::Inte, cw::Inst, cw::Jobt,
                                cw::Cont, zero) != 0)
    return fail_pik("! read ain, afin ...: unknown format !");
  std::array<float, 6> g = {};
  std::array<int, 6> c = {};
  std::string line;
  if (!r.next(line) ||
      runtime_format::read_list(line, cw::Lambda1, cw::Lambda2, g[0], g[1], g[2], g[3], g[4], g[5]) != 0 ||
      !r.next(line) || runtime_format::read_list(line, c[0], c[1], c[2], c[3], c[4], c[5]) != 0)
    return fail_pik(" ! Wrong PIK file format !");
  // The count is checked before the peaks are read, because it decides how far the table is
  // filled.
  if (npeak > cw::max_peaks || npeak < 0) return fail_pik(" ! Too many peaks (100 at most) !");
  cw::cond.ncyc = ncyc;
  create_irf = false;
  // A wavelength of 0 would divide by zero, so the ratio is then taken as 1.
  cw::lambda_ratio = cw::Lambda1 > 0.0f ? cw::Lambda2 / cw::Lambda1 : 1.0f;
  const bool doublet = cw::Jobt == 1 || cw::Jobt == 3;
  // This layout carries no intensity ratio: the one in use is kept if it is not practically 0, and
  // 0.5 is taken otherwise. It becomes parameter 1 for the doublet jobs just below.
  wave = {cw::Lambda1, cw::Lambda2, wave[2] >= 1.0e-6f ? wave[2] : 0.5f};
  cw::Nbac = 2, fit_npeaks = npeak;
  cw::bkg_pos(1) = cw::Ang_init, cw::bkg_pos(2) = cw::Ang_fin;
  auto& v = cw::vs;
  const auto set = [&](int k, float value, int code) { v.value(k) = value, v.code(k) = static_cast<std::int16_t>(code); };
  set(1, doublet ? wave[2] : 0.0f, 0);
  // These places are U, V, Z and X; with them at 0 the FWHM is the square root of W at every
  // angle.
  for (const int k : {4, 5, 7, 9}) set(k, 0.0f, 0);
  set(10, g[0], c[0]), set(11, g[1], c[1]), set(2, g[2], c[2]), set(3, g[3], c[3]), set(8, g[5], c[5]);
  // The peaks must be read before W is set, as their shifts enter the width below.
  if (!read_peaks(r, npeak)) return false;
  float shifts = 0.0f;
  for (int j = 1; j <= npeak; ++j) shifts += v.value(cw::peak_index(j) + 2);
  // A mean FWHM of 0.20 with shifts of 0.02 and 0.04 has a mean shift of 0.03, so the width is
  // 0.17 and W = 0.0289. The lower limit of 0 keeps a negative difference from turning into a
  // positive W when squared.
  const float width = std::max(g[4] - (npeak > 0 ? shifts / static_cast<float>(npeak) : 0.0f), 0.0f);
  set(6, width * width, c[4]);
  // The flag is only ever switched on here, so it stays set through later blocks even if their S_L
  // and D_L are 0.
  cw::use_asym = cw::use_asym || v.value(2) > 1.0e-6f || v.value(3) > 1.0e-6f;
  if (v.value(3) <= 1.0e-6f) cw::use_hps = true, v.value(3) = 0.0f;
  return true;
}

// Two layouts are accepted and told apart by the second line: ten words mean a block of the
// dialog, while the full layout has fourteen fields. On a false result the model may be partly
// overwritten.
bool read_block(pik_reader& r) {
  std::string line;
  if (!r.next(line)) return fail_pik("! read title: unknown format !");
  // The title is cut to 132 characters; a shorter one is kept whole.
  cw::title = line.substr(0, std::min<std::size_t>(line.size(), 132));
  if (!r.next(line)) return fail_pik("! read ain, afin ...: unknown format !");
  if (std::vector<std::string> words; macros::read_words(line, words) && words.size() == 10)
    return read_dialog_block(r, line);
  int nbac = 0, npeak = 0, ncyc = 0, constr = 0, irf = 0;
  float percent = 0.0f;
  if (runtime_format::read_list(line, cw::Ang_init, cw::Ang_fin, nbac, npeak, ncyc, cw::Inte, cw::Inst, cw::Jobt,
                                cw::Cont, cw::cond.weighting, cw::cond.corrmax, constr, percent, irf) != 0)
    return fail_pik("! read ain, afin ...: unknown format !");
  if (constr != 0) cw::cond.constr = true;
  cw::cond.ncyc = ncyc, cw::cond.percent = percent;
  create_irf = irf != 0;
  if (!r.next(line) || runtime_format::read_list(line, cw::Lambda1, cw::Lambda2) != 0)
    return fail_pik(" ! Wrong PIK file format !");
  cw::lambda_ratio = cw::Lambda1 > 0.0f ? cw::Lambda2 / cw::Lambda1 : 1.0f;
  // The third element is not in this line and keeps its value, whereas the two wavelengths are
  // replaced.
  wave = {cw::Lambda1, cw::Lambda2, wave[2]};
  if (nbac > cw::max_background) return fail_pik(" ! WARNING: too many background parameters !");
  // Two points are needed because cwl_profile_fitting moves the first and the last one to the ends
  // of the data.
  if (nbac < 2) return fail_pik(" ! The background needs two points at least !");
  if (npeak > cw::max_peaks || npeak < 0) return fail_pik(" ! Too many peaks (100 at most) !");
  cw::Nbac = nbac, fit_npeaks = npeak;
  // The code is stored only after its line has been read in full. On a bad line it keeps its old
  // value, though the parameter's value may already have changed.
  const auto value_and_code = [&](float& value, std::int16_t& code) {
    int c = 0;
    if (!r.next(line) || runtime_format::read_list(line, value, c) != 0) return false;
    code = static_cast<std::int16_t>(c);
    return true;
  };
  // One line for each of the nine fixed places, in the order of the table; the background lines
  // that follow carry a position as well.
  for (int k = 1; k <= 9; ++k)
    if (!value_and_code(cw::vs.value(k), cw::vs.code(k))) return fail_pik(" ! Wrong PIK file format !");
  cw::use_asym = cw::use_asym || cw::vs.value(2) > 1.0e-6f || cw::vs.value(3) > 1.0e-6f;
  if (cw::vs.value(3) <= 1.0e-6f) cw::use_hps = true, cw::vs.value(3) = 0.0f;
  for (int b = 1; b <= nbac; ++b) {
    int c = 0;
    if (!r.next(line) || runtime_format::read_list(line, cw::bkg_pos(b), cw::vs.value(9 + b), c) != 0)
      return fail_pik(" ! Wrong PIK file format !");
    cw::vs.code(9 + b) = static_cast<std::int16_t>(c);
  }
  // The range is widened to take in the outer background points: 20 to 30 with points at 19.5 and
  // 30.2 becomes 19.5 to 30.2.
  cw::Ang_init = std::min(cw::Ang_init, cw::bkg_pos(1));
  cw::Ang_fin = std::max(cw::Ang_fin, cw::bkg_pos(nbac));
  if (!read_peaks(r, npeak)) return false;
  if (cw::Jobt == 2 || cw::Jobt == 4) cw::vs.value(1) = 0.0f, cw::vs.code(1) = 0;
  return true;
}

}  // namespace

// The head of the file is read first for the data format and the kind of job, since these decide
// whether and how to ask for data. The file is then opened again and its blocks are read and
// fitted in turn. Each early return leaves dialog_ok at 0, which tells the caller to stop.
void cwl_profile_fitting_start(int& ier) {
  dialog_ok = 0;
  std::string chosen;
  if (!sk::get_open_file_name(chosen, "Select Profile fitting input file to edit", data_directory,
                              "Profile fitting input files", "*.PIK;*.NEW", sk::FileMustExist))
    return;
  std::string name, directory;
  macros::get_name_directory(trimmed(chosen), name, directory);
  data_directory = directory;
  std::string file = trimmed(chosen);
  pik_reader head{std::ifstream(file)};
  std::string line;
  if (!head.in || !head.next(line)) {
    fail_pik("! read title: unknown format !");
    return;
  }
  float ang_init = 0.0f, ang_fin = 0.0f;
  // Eight numbers are enough for both layouts, because the instrument code and the job stand
  // seventh and eighth in each. The counts before them differ in meaning and are not used here.
  int nbac = 0, npeak = 0, ncyc = 0, inte = 0, inst = 0, jobt = 0;
  if (!head.next(line) ||
      runtime_format::read_list(line, ang_init, ang_fin, nbac, npeak, ncyc, inte, inst, jobt) != 0) {
    fail_pik("! read ain, afin ...: unknown format !");
    return;
  }
  // The file is closed before it may be copied and read again from its start.
  head.in.close();
  const int format = format_of_inst(inst);
  if (format == 0) {
    fail_pik("!  Format non compatible with Lumeo !");
    message(file, "Lumeo message:");
    return;
  }
  lp::current_format = format;
  const std::string extension = lf::extension_of(name);
  // A refined file such as "a_PF.new" is copied to "a_PF.pik", and the copy becomes the parameter
  // file that is read from here on.
  if (extension == "new") {
    const std::string copy = before_last_point(file).value_or(file) + ".pik";
    if (!sk::copy_file(file, copy)) {
      fail_pik("! The file " + copy + " cannot be written !");
      return;
    }
    file = copy;
  }
  pik_file_name = file;
  // Jobs 1 and 2 fit observed data and need a file; 3 and 4 are simulations and do not.
  if (jobt == 1 || jobt == 2) {
    std::string data;
    // Clamping keeps the index inside the table of file types, whose text and pattern fill the
    // dialog.
    const lp::format_entry& entry = lp::lumeo_data_file(std::clamp(format, 1, lp::lumeo_data_file.extent(1)));
    if (!sk::get_open_file_name(data, "Select a data file:", data_directory, trimmed(entry.text),
                                trimmed(entry.pattern), sk::FileMustExist))
      return;
    fit_file_name = lp::current_file = trimmed(data);
    macros::get_name_directory(fit_file_name, file_base_name, data_directory);
    fit_data_format = format;
  }
  pik_reader r{std::ifstream(file)};
  // Blocks follow one another while Cont is not 0. ier is cleared for each, so the caller sees the
  // outcome of the last one alone; a block that cannot be read ends the run with dialog_ok still
  // 0.
  do {
    if (!read_block(r)) return;
    ier = 0;
    cwl_profile_fitting(ier);
  } while (cw::Cont != 0);
  dialog_ok = 1;
}

// ---------------------------------------------------------------- commands

namespace {

// Command 613: the data file of the fit (or of the pattern shown) read again into a fresh plot,
// with the wavelengths, the resolution file and the excluded regions it had.
void reload_data_file() {
  // What must survive is copied to locals, the plotter is reset, and the copies are put back
  // before the data are read again.
  log_line("> Reload data file");
  const lp::pattern_record& shown = lp::data_file_features(std::max(lf::num_file_on_screen, 1));
  const bool from_fit = !trimmed(fit_file_name).empty();
  // The name and the format are copied out because shown refers to a record that the reset below
  // may change.
  const std::string file = trimmed(from_fit ? fit_file_name : shown.file_name);
  const int format = from_fit ? fit_data_format : shown.format_number;
  if (file.empty()) return;
  const std::array<float, 3> kept_wave = wave;
  const bool kept_irf = irf_loaded, kept_show_excluded = lmo_plot::show_excluded;
  const bool isis = lf::isis_data, scans = lf::scan_2m5_mode;
  const int kept_selected = lp::selected_pattern;
  std::vector<std::pair<float, float>> regions;
  // The smaller of the count and the array's extent is used, so no place beyond the array is read.
  for (int r = 1; r <= std::min(lmo_box::nb_excluded_regions, lp::angle_min_zone_exclue.extent(1)); ++r)
    regions.emplace_back(lp::angle_min_zone_exclue(r), lp::angle_max_zone_exclue(r));
  lp::reinitialisation();
  wave = kept_wave;
  lmo_plot::show_excluded = kept_show_excluded;
  lp::selected_pattern = kept_selected;
  // The regions of banks and single-reflection scans belong to the file shown, not to the one read.
  if (isis || scans) regions.clear();
  // The count is built up again one region at a time and stops at the array's extent, so it
  // matches the places actually filled.
  lmo_box::nb_excluded_regions = 0;
  for (const auto& [low, high] : regions) {
    if (lmo_box::nb_excluded_regions >= lp::angle_min_zone_exclue.extent(1)) break;
    ++lmo_box::nb_excluded_regions;
    lp::angle_min_zone_exclue(lmo_box::nb_excluded_regions) = low;
    lp::angle_max_zone_exclue(lmo_box::nb_excluded_regions) = high;
  }
  if (kept_irf) lmo_irf::read_irf_file("no");
  lp::current_file = lf::data_file_name = file;
  lp::current_format = lf::numero_format = format;
  lf::lecture_fichier();
  // After a failed read the menus and the plot are not touched.
  if (!lp::ok) return;
  lf::get_data_file_features();
  lf::room_for_patterns = true;
  lumeo_commands::redraw_plot();
  menu_module::modification_menus();
}

}  // namespace

void install() {
  // Commands are reached through their numbers; 613 is also the menu item enabled after a fit.
  lumeo_commands::installed_commands[613] = reload_data_file;
  lumeo_commands::installed_commands[614] = [] {
    log_line("> Profile fitting from a PIK file:");
    lp::reinitialisation();
    lp::allocate_tmp_arrays();
    // The flag is raised just for this call and lowered afterwards, since several routines read it
    // to choose between the parameter file and the pattern on screen. It is set after the reset
    // and lowered on a cancelled dialog too.
    fit_from_pik = true;
    if (lp::cw_data) cwl_peakmoss_procedure(" ");
    fit_from_pik = false;
    if (lp::nb_patterns > 0) menu_module::modification_menus();
  };
  // A reset clears the line fit's table of parameters, their values and refinement codes, and
  // forgets that the peaks of a search are its starting model: the next fit starts afresh.
  lp::reset_hook = [other = lp::reset_hook] {
    for (int k = 1; k <= cw::vs.value.extent(1); ++k) cw::vs.value(k) = 0.0f;
    for (int k = 1; k <= cw::vs.code.extent(1); ++k) cw::vs.code(k) = 0;
    peaks_from_search = false;
    // The hook found at installation is kept and called last, so the resets registered before this
    // one still run; it may be empty, hence the test.
    if (other) other();
  };
  install_picking();
  lmo_irf::install();
  lmo_sfit::install();
  lmo_peak::install();
  lmo_int::install();
}

}  // namespace lmo_peakmoss
