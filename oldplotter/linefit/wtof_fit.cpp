// The driver of lumeo's time-of-flight line fit: the entry routine, the
// parameter-file mode and one fit from its parameters to its result files.
#include "wtof_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "latx_powderprofiles_finger.h"
#include "lmo_box.h"
#include "lmo_box_resolution.h"
#include "lmo_file.h"
#include "lmo_irf.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lmo_plot.h"
#include "lmo_prf_cif.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "tof_diffraction.h"

namespace lmo_tempopeak {

namespace pm = lmo_peakmoss;
namespace tof = tof_diffraction;
namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace sk = second_kit;
namespace ru = runtime_units;
namespace lsq = latx_optimization_lsq;
using macros::trimmed;
using runtime_format::format_line;

// The heights of the background points sit in vs_tof from place 7 on, so point k has its height at
// 6 + k. With points at 1000, 2000 and 3000 and heights 10, 20 and 40, a time of 2500 falls in the
// second interval and gives 20 + 500 * 20 / 1000 = 30.
float backa_tof(float x) {
  const auto& v = tof::vs_tof;
  const int n = tof::Nbac;
  for (int k = 1; k < n; ++k) {
    const float a = tof::bkg_pos(k), b = tof::bkg_pos(k + 1);
    // Two points at the same position would divide by zero, so the height of the left one is
    // taken. A time on an inner point is answered by the interval to its left, where the line ends
    // at that point's height.
    if (a <= x && x <= b) return b != a ? v.value(6 + k) + (x - a) * (v.value(7 + k) - v.value(6 + k)) / (b - a) : v.value(6 + k);
  }
  const float a = tof::bkg_pos(1), b = tof::bkg_pos(std::max(n, 1));
  return b != a ? v.value(7) + (x - a) * (v.value(8) - v.value(7)) / (b - a) : v.value(7);
}

namespace {

// The blocks of the parameter file fitted by the last file-mode command.
int blocks_fitted = 0;

const std::string cycles_title = "L.S. refinement of T.O.F. data:";

std::string fit_title() { return pm::fit_legend(); }

// The head of the listing; the log takes it without the blank lines and with its own banner.
std::vector<std::string> listing_head(bool log) {
  const std::string rule = "            ------------------------------------ ";
  std::vector<std::string> lines = {" ", " ", rule,
                                    log ? "                   --- PROGRAM: TEMPOPEAK ---"
                                        : "                  --- PROGRAM: TEMPOPEAK ---",
                                    log ? "                 (version 0.1 January 2003) "
                                        : "                (version 0.1 January 2003) ",
                                    rule};
  if (!log) lines.push_back("");
  lines.push_back(" => TITLE: " + fit_title());
  if (!log) lines.push_back("");
  lines.push_back(" => TOF range, peaks and cycles read ");
  // These are the limits as asked for: the fit narrows them to the first and last data point only
  // after this head is written.
  lines.push_back(format_line("(A,F14.3)", " => TOF(init)       : ", TOF_init));
  lines.push_back(format_line("(A,F14.3)", " => TOF(fin )       : ", TOF_fin));
  lines.push_back(format_line("(A,I5)", " => Number of peaks : ", pm::fit_npeaks));
  lines.push_back(format_line("(A,I5)", " => Number of background points : ", tof::Nbac));
  lines.push_back(format_line("(A,I5)", " => Number of cycles: ", cond.ncyc));
  return lines;
}

// The starting values and codes, for the listing or (in shorter formats) the log.
std::vector<std::string> start_values(bool log) {
  // The parameters lie in one row: places 1 to 6 are global, the next Nbac are the background
  // heights, then come six for each peak, starting at peak_index(j). A code of 0 keeps a parameter
  // fixed. The background positions are kept apart in bkg_pos and have no code.
  const auto& v = tof::vs_tof;
  std::vector<std::string> lines;
  if (!log) lines.push_back("");
  lines.push_back(log ? " => Global parameters        Flag" : " => Global parameters          Flag");
  static const char* const names[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                                       " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int k = 1; k <= 6; ++k)
    lines.push_back(format_line(log ? "(A,F12.4,I3)" : "(A,F14.6,I3)", names[k - 1], v.value(k), v.code(k)));
  if (!log) lines.push_back("");
  lines.push_back(" => Background parameters");
  lines.push_back("      Scatt. Variable     Background  Flag");
  for (int b = 1; b <= tof::Nbac; ++b)
    lines.push_back(format_line("(2F18.4,I4)", tof::bkg_pos(b), v.value(6 + b), v.code(6 + b)));
  if (!log) lines.push_back("");
  lines.push_back(
      "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  if (!log) lines.push_back("");
  for (int j = 1; j <= pm::fit_npeaks; ++j) {
    const int k = tof::peak_index(j);
    lines.push_back(format_line(log ? "(F14.4,F14.2,4F14.5,5X,6I2)" : "(F14.6,F14.2,4F14.6,5X,6I2)", v.value(k),
                                v.value(k + 1), v.value(k + 2), v.value(k + 3), v.value(k + 4), v.value(k + 5),
                                v.code(k), v.code(k + 1), v.code(k + 2), v.code(k + 3), v.code(k + 4),
                                v.code(k + 5)));
  }
  if (!log) lines.push_back("");
  // cond.nfree is only printed here, so the caller has to count the nonzero codes first.
  lines.push_back(format_line("(A,I4)", " => Total number of refined parameters: ", cond.nfree));
  if (!log) lines.push_back("");
  return lines;
}

constexpr std::array<int, 4> result_units = {unit_out, unit_ref, unit_new, unit_prf};

// Closes the result files; false, with the message, when one of them could not be written whole.
bool close_units() {
  // A failed close does not stop the loop, so the remaining units are still closed. Units not
  // opened yet are passed over, which lets a fit that fails early, with only the listing and the
  // summary open, come through here too.
  bool written = true;
  for (const int unit : result_units) {
    if (!ru::unit_opened(unit)) continue;
    std::string reason;
    if (ru::close(unit, "keep", &reason) != 0) {
      pm::message("! A result file of the fit cannot be written: " + trimmed(reason) + " !", "Lumeo message:", true);
      written = false;
    }
  }
  return written;
}

// A fit that fails keeps its listing, which says why; one whose results cannot all be written or
// are no finite numbers (abandon) keeps none of its files, and the summary it appends to keeps
// what it held.
void fit_failed(int& fail, const std::string& text, const std::string& log_text, bool abandon = false) {
  // An empty text leaves out the message, or the log line, on its own. The answer of close_units
  // is not needed here because fail is set in either case.
  if (!text.empty()) pm::message(text, "Lumeo message: Profile fitting", true);
  if (!log_text.empty()) pm::log_line(log_text);
  if (abandon)
    for (const int unit : result_units) ru::abandon_unit(unit);
  else
    close_units();
  fail = 1;
}

// True when the fit's agreement, its parameters, their deviations and the calculated profile are
// all finite numbers.
bool finite_results(float chi2, const std::vector<float>& ycalc) {
  if (!std::isfinite(chi2)) return false;
  for (int k = 1; k <= tof::vs_tof.npar; ++k)
    if (!std::isfinite(tof::vs_tof.value(k)) || !std::isfinite(tof::vs_tof.sigma(k))) return false;
  return std::all_of(ycalc.begin(), ycalc.end(), [](float y) { return std::isfinite(y); });
}

}  // namespace

// ---------------------------------------------------------------- one fit

void tof_profile_fitting(int& fail) {
  // cond outlives the fit, so a convergence flag left by the fit before is cleared here. fail, on
  // the other hand, is only ever raised in this routine: the caller has to set it to 0 beforehand.
  cond.reached = false;
  // The data file of the fit: the pattern on screen, except in file mode.
  const int on_screen = std::max(lf::num_file_on_screen, 1);
  // Format numbers from 100 on mark a result profile, which holds no data to fit. In file mode
  // neither branch runs, and fit_file_name stays as tof_profile_fitting_start left it.
  if (!pm::fit_from_pik && lf::result_file_loaded && lp::data_file_features(on_screen).format_number >= 100) {
    // A result profile on screen: the data are those of the last fit, when they are known.
    if (trimmed(pm::fit_file_name).empty() || pm::fit_data_format >= 100 ||
        !std::filesystem::exists(trimmed(pm::fit_file_name))) {
      pm::message("! The data file of the profile on screen is unknown: load the data file !",
                  "Lumeo message: Profile fitting", true);
      fail = 1;
      return;
    }
    lp::current_file = pm::fit_file_name, lp::current_format = pm::fit_data_format;
  } else if (!pm::fit_from_pik) {
    const int p = std::max(lf::num_file_on_screen, 1);
    lp::current_format = lp::data_file_features(p).format_number;
    lp::current_file = lp::data_file_features(p).file_name;
    // Remembered so that a later fit, started while the result profile is on screen, finds its way
    // back to the data.
    pm::fit_file_name = lp::current_file;
    pm::fit_data_format = lp::current_format;
  }
  // Set before any result file is opened, as all their names begin with it; tof_peakmoss_procedure
  // uses it again afterwards to find the profile file. When before_last_point gives nothing, the
  // names start with "lmo".
  file_code = pm::before_last_point(pm::fit_file_name).value_or("lmo");
  const std::string ref = file_code + "_PF.REF";
  // The summary is appended to, so it gathers the fits of one data file, while the listing is
  // replaced by each fit. Several blocks fitted to the same data therefore leave one listing, that
  // of the last block.
  if (!pm::open_result(unit_ref, ref, {.status = std::filesystem::exists(ref) ? "old" : "new", .position = "append"}) ||
      !pm::open_result(unit_out, file_code + "_PF.OUT", {.status = "replace"}))
    return fit_failed(fail, "", "", true);
  pm::write_lines(unit_out, listing_head(false));
  tof::Npeak = pm::fit_npeaks;
  latx::barray1<std::string> scroll_lines(std::max(cond.ncyc, 1) + 2);
  for (const std::string& line : listing_head(true)) pm::log_line(line);
  pm::write_window_line(cycles_window, cycles_title, 0.05, " TITLE: " + fit_title());

  auto& v = tof::vs_tof;
  // With 3 background points and 2 peaks this is 12 + 3 + 6 = 21. The limit below is put on this
  // total, fixed parameters included, and not on the number refined.
  v.npar = 6 * pm::fit_npeaks + tof::Nbac + 6;
  if (v.npar > lsq::max_free_par) return fit_failed(fail, " => Too many parameters", " => Too many parameters !");
  cond.nfree = 0;
  // Each nonzero code adds one. This must precede start_values, which prints the count, and the
  // test further down that compares it with the number of points.
  for (int k = 1; k <= v.npar; ++k) cond.nfree += v.code(k) != 0;
  pm::write_lines(unit_out, start_values(false));
  tof::set_nampar(tof::Nbac, pm::fit_npeaks);
  for (const std::string& line : start_values(true)) pm::log_line(line);

  macros::get_name_directory(trimmed(pm::fit_file_name), pm::file_base_name, pm::data_directory);
  if (!pm::load_data()) return fit_failed(fail, "", "");
  pm::sort_pattern_1();

  const int p = lp::nb_patterns;
  std::vector<float> x, yobs, w;
  // The two limits may come in either order.
  const float low = std::min(TOF_init, TOF_fin), high = std::max(TOF_init, TOF_fin);
  for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
    const float xi = lp::X(i, p);
    if (xi < low || xi > high) continue;
    // The weight is the inverse of the variance: a point with a sigma of 5 weighs 1 / 25 = 0.04.
    const float s = pm::sigma_of(i, p, lp::Y(i, p));
    x.push_back(xi), yobs.push_back(lp::Y(i, p)), w.push_back(1.0f / (s * s));
  }
  const int n = static_cast<int>(x.size());
  // Fewer points than refined parameters leave the normal matrix without a solution.
  if (n < 2 || n <= cond.nfree)
    return fit_failed(fail, " => Too few points in the TOF range",
                      " => Profile fitting: too few points in the TOF range !");
  std::vector<float> ycalc(x.size());
  // Taking the first and last point as limits relies on rising times of flight, so the pattern has
  // to be sorted before the points are selected.
  TOF_init = x.front(), TOF_fin = x.back();
  // The outer background points move onto the first and last data point and keep their heights.
  // For a range of 1000 to 9000 with data from 1003 to 8996, they go to 1003 and 8996. This needs
  // two points at least: with a single one the second assignment would overwrite the first.
  tof::bkg_pos(1) = TOF_init, tof::bkg_pos(tof::Nbac) = TOF_fin;

  float chi2 = 0.0f;
  // Each pass is one call of the solver with up to cond.ncyc cycles. Going on after the question
  // starts the next pass from the values held in v, not from those of the parameter file or the
  // dialog.
  while (true) {
    // The loop that shows the lines stops at the first blank one, so lines left from a longer pass
    // before would be shown again if they were not cleared.
    for (int k = 1; k <= scroll_lines.extent(1); ++k) scroll_lines(k).clear();
    lsq::init_err_lsq();
    {
      // The braces end the life of ranked right after the solver call, before v is used for the
      // checks and the result files.
      const pm::ranked_codes ranked(v);
      lsq::marquardt_fit_v1(tof::sum_jorgensen_vondreele_peaks, x, yobs, w, ycalc, n, cond, v, unit_out, chi2,
                            &scroll_lines);
    }
    for (int k = 1; k <= scroll_lines.extent(1) && !trimmed(scroll_lines(k)).empty(); ++k)
      pm::write_window_line(cycles_window, cycles_title, 0.05, scroll_lines(k));
    // The error is tested before cond.reached, so a pass that reports both counts as an error.
    if (lsq::lsq_error) {
      // A refused input fails with the solver's message, the start values kept; so does a singular
      // normal matrix in a command file. On the screen a singular matrix leaves the fit not
      // converged: the user is asked whether to go on, the values reached written out otherwise.
      const bool singular = lsq::lsq_error_message.find("Singular matrix") != std::string::npos;
      // The kind of error is known only from the wording of the solver's message. If that text
      // changed, a singular matrix would end the fit on the screen as well.
      if (lp::command_file_run || !singular)
        return fit_failed(fail, trimmed(lsq::lsq_error_message), " => " + trimmed(lsq::lsq_error_message));
      pm::message(trimmed(lsq::lsq_error_message), "Lumeo message: Profile fitting", true);
      pm::log_line(" => " + trimmed(lsq::lsq_error_message));
    } else if (cond.reached) {
      if (!lp::command_file_run) {
        pm::message(" Convergence Reached!", "Lumeo message: Profile fitting");
        pm::log_line(" => Profile fitting:  Convergence Reached !");
        pm::log_line(" ");
      }
      // Only the first fit of a picking keeps its window; picked_fit sets fit_done afterwards.
      if (!pm::fit_done) pm::keep_fitted_window(TOF_init, TOF_fin);
      lmo_plot::show_excluded = true;
      break;
    }
    // A command file gets one pass and nobody is asked: without convergence the values reached are
    // still checked and written. On the screen any answer but Yes does the same.
    if (lp::command_file_run ||
        sk::message_box("Continue ?", "Profile fitting", sk::BoxYesNo + sk::BoxIconQuestion) != sk::ResultYes)
      break;
  }
  if (!finite_results(chi2, ycalc))
    return fit_failed(fail,
                      "! The fit of " + trimmed(pm::fit_file_name) +
                          " diverged (its Chi2 or a parameter is not a finite number): no result file is written !",
                      " => Profile fitting: the fit diverged, no result file is written !", true);
  // A Chi2 below this limit counts as no result. The listing and the summary are closed and kept,
  // no refined or profile file is begun, and fail is raised without a message.
  if (chi2 < 1.0e-5f) return fit_failed(fail, "", "");
  // The two files stay open after this call, so that a failure can still abandon them together
  // with the listing and the summary.
  if (!tof_output_files(n, x, yobs, ycalc)) return fit_failed(fail, "", "", true);
  // A false answer does not make the fit fail: the files are closed as usual and only the final
  // plot is left out. The units are closed after this call because the peak table goes into the
  // summary.
  const bool window_done = tof_pmf_output_window(chi2, n, yobs, ycalc, w);
  if (!close_units()) {
    fail = 1;
    return;
  }
  // The final plot belongs to picked fits. The other ways in read the profile file back in
  // tof_peakmoss_procedure instead.
  if (window_done && Cont != 1 && !pm::fit_from_pik && !pm::peaks_from_search && !lp::command_file_run)
    tof_fit_final_plot(x, yobs, ycalc, n, fail);
}

// ---------------------------------------------------------------- file mode

namespace {

// Reads one block of the open parameter file into the model; false, with the message, on a
// line it cannot read.
bool read_block(pm::pik_reader& r) {
  // A block is a title line, a line of twelve values, the d to TOF coefficient, six global lines,
  // then one line for each background point and each peak. The reader keeps its place, so the next
  // call goes on with the next block. Values go straight into the shared model as they are read.
  std::string line;
  if (!r.next(line)) return pm::fail_pik(" ! Wrong PIK file format !");
  title = line.substr(0, std::min<std::size_t>(line.size(), 132));
  int nbac = 0, npeak = 0, ncyc = 0, constr = 0;
  float percent = 0.0f;
  if (!r.next(line) || runtime_format::read_list(line, TOF_init, TOF_fin, nbac, npeak, ncyc, Inst, Jobt, Cont,
                                                 cond.weighting, cond.corrmax, constr, percent) != 0)
    return pm::fail_pik(" ! Wrong PIK file format !");
  if (!r.next(line) || runtime_format::read_list(line, tof::d_to_tof) != 0)
    return pm::fail_pik(" ! Wrong PIK file format !");
  if (constr != 0) cond.constr = true;
  cond.ncyc = ncyc, cond.percent = percent;
  // The counts are checked before they serve as indices in the loops below. From 2 to 60
  // background points pass, and no peaks at all is allowed, which leaves a fit of nbac + 6
  // parameters.
  if (nbac > 60) return pm::fail_pik(" ! WARNING: too many background parameters !");
  if (nbac < 2) return pm::fail_pik(" ! The background needs two points at least !");
  if (npeak < 0 || npeak > tof::max_peaks) return pm::fail_pik(" ! Too many peaks (81 at most) !");
  tof::Nbac = nbac, pm::fit_npeaks = npeak;
  auto& v = tof::vs_tof;
  for (int k = 1; k <= 6; ++k) {
    // The code is read as an int and then narrowed to the 16 bits in which vs_tof keeps it.
    int c = 0;
    if (!r.next(line) || runtime_format::read_list(line, v.value(k), c) != 0)
      return pm::fail_pik(" ! Wrong PIK file format !");
    v.code(k) = static_cast<std::int16_t>(c);
  }
  for (int b = 1; b <= nbac; ++b) {
    int c = 0;
    if (!r.next(line) || runtime_format::read_list(line, tof::bkg_pos(b), v.value(6 + b), c) != 0)
      return pm::fail_pik(" ! Wrong PIK file format !");
    v.code(6 + b) = static_cast<std::int16_t>(c);
  }
  // The range is widened to take in the outer background points: 2000 to 8000 with points at 1500
  // and 7900 becomes 1500 to 8000. The fit later narrows it again to the data found there.
  TOF_init = std::min(TOF_init, tof::bkg_pos(1));
  TOF_fin = std::max(TOF_fin, tof::bkg_pos(nbac));
  for (int j = 1; j <= npeak; ++j) {
    // A peak line holds six values followed by their six codes in the same order, so c[q] belongs
    // to place k + q. The order is position, intensity, then the shifts of sigma, alpha, beta and
    // eta.
    const int k = tof::peak_index(j);
    std::array<int, 6> c = {};
    if (!r.next(line) || runtime_format::read_list(line, v.value(k), v.value(k + 1), v.value(k + 2), v.value(k + 3),
                                                   v.value(k + 4), v.value(k + 5), c[0], c[1], c[2], c[3], c[4],
                                                   c[5]) != 0)
      return pm::fail_pik(" ! Wrong PIK file format !");
    for (int q = 0; q < 6; ++q) v.code(k + q) = static_cast<std::int16_t>(c[static_cast<std::size_t>(q)]);
  }
  return true;
}

}  // namespace

void tof_profile_fitting_start(int& fail) {
  // Stays 0 until the file has proved readable and its format known; tof_peakmoss_procedure stops
  // on 0, so leaving any dialog with Cancel ends the command.
  pm::dialog_ok = 0;
  std::string chosen;
  if (!sk::get_open_file_name(chosen, "Select Profile fitting input file to edit", pm::data_directory,
                              "Profile fitting input files", "*.PIK;*.NEW", sk::FileMustExist))
    return;
  std::string name, directory;
  macros::get_name_directory(trimmed(chosen), name, directory);
  pm::data_directory = directory;
  const std::string file = trimmed(chosen);
  // The file is read twice. This first look skips the title and takes the leading seven values of
  // the second line, because the data format and the job must be known before a data file can be
  // asked for.
  pm::pik_reader head{std::ifstream(file)};
  std::string line;
  float tof_init = 0.0f, tof_fin = 0.0f;
  int nbac = 0, npeak = 0, ncyc = 0, inst = 0, jobt = 0;
  if (!head.in || !head.next(line) || !head.next(line) ||
      runtime_format::read_list(line, tof_init, tof_fin, nbac, npeak, ncyc, inst, jobt) != 0) {
    pm::fail_pik("! Unknown format !");
    return;
  }
  head.in.close();
  const int format = pm::format_of_inst(inst);
  if (format == 0) {
    pm::fail_pik("!  Format non compatible with Lumeo !");
    pm::message(file, "Lumeo message:");
    return;
  }
  lp::current_format = format;
  pm::pik_file_name = file;
  pm::dialog_ok = 1;
  // Any other job asks for nothing and fits the data file already held in fit_file_name.
  if (jobt == 1 || jobt == 2) {
    std::string data;
    // The clamp keeps the index inside the table of formats, whose entry gives the dialog its text
    // and file pattern.
    const lp::format_entry& entry = lp::lumeo_data_file(std::clamp(format, 1, lp::lumeo_data_file.extent(1)));
    if (!sk::get_open_file_name(data, "Select a data file:", pm::data_directory, trimmed(entry.text),
                                trimmed(entry.pattern), sk::FileMustExist)) {
      pm::dialog_ok = 0;
      return;
    }
    pm::fit_file_name = lp::current_file = trimmed(data);
    macros::get_name_directory(pm::fit_file_name, pm::file_base_name, pm::data_directory);
    pm::fit_data_format = format;
  }
  pm::pik_reader r{std::ifstream(file)};
  blocks_fitted = 0;
  // Cont is read anew with each block, so every block decides whether another follows it.
  do {
    if (!read_block(r)) {
      // An unreadable first block cancels the command, whereas a later one leaves dialog_ok at 1,
      // so the results of the blocks before it can still be shown.
      if (blocks_fitted == 0) pm::dialog_ok = 0;
      return;
    }
    // Cleared for each block, so one failed block does not mark the next. On return fail tells
    // only about the last block fitted.
    fail = 0;
    tof_profile_fitting(fail);
    if (fail == 0) ++blocks_fitted;
  } while (Cont != 0);
}

// ---------------------------------------------------------------- the entry

namespace {

// Every way out of picked_fit ends here, so the picking switches are off and the menu item is
// enabled again after a fit, a Cancel or a failed resolution file.
void end_picking() {
  pm::fit_dialog_again = pm::mode_add_peaks = pm::mode_line_fit = false;
  if (sk::MenuItemRecord* item = menu_module::menu_item(612)) sk::update_menu_item(*item, sk::MenuItemEnabled);
  lumeo_commands::redraw_plot();
}

// The fit of the peaks picked with the mouse: the resolution file on a first fit, then the
// dialog until it ends with a fit or a Cancel.
void picked_fit() {
  // The name chosen here is kept, so a later first fit reads the same file without asking. With no
  // reader installed the whole step is passed over.
  if (!pm::fit_done && read_tof_resolution_file) {
    if (trimmed(pm::irf_file_name).empty()) {
      std::string chosen;
      if (!sk::get_open_file_name(chosen, "Select an IRF file (IRESO=5):", pm::data_directory, "IRF files", "*.IRF",
                                  sk::FileMustExist) ||
          trimmed(chosen).empty())
        return end_picking();
      pm::irf_file_name = trimmed(chosen);
    }
    pm::ireso = 5;
    if (!read_tof_resolution_file(true)) return end_picking();
  }
  // Restricted to the first fit, since a repeat would multiply intensities that are already areas.
  if (!pm::fit_done && tof_resolution_loaded && pm::fit_npeaks > 0 && tof::d_to_tof > 0.0f) {
    // The picked heights become areas with the Gaussian width at the first peak.
    const float d = tof::vs_tof.value(tof::peak_index(1)) / tof::d_to_tof;
    const auto& r = tof_resolution;
    // The variance is sig2 d^4 + sig1 d^2 + sig0. With coefficients 1, 20 and 4 and d = 2 it is 16
    // + 80 + 4 = 100, which gives a full width at half maximum of 23.55, so a height of 1000
    // becomes 23548. The same factor serves every peak, and a variance of zero or less leaves the
    // heights alone.
    const float variance = r[0] * d * d * d * d + r[1] * d * d + r[2];
    if (variance > 0.0f)
      for (int j = 1; j <= pm::fit_npeaks; ++j)
        tof::vs_tof.value(tof::peak_index(j) + 1) *= std::sqrt(8.0f * std::log(2.0f) * variance);
  }
  int fail = 0;
  while (true) {
    do tof_dialog_box_peakmoss_parameters();
    while (!dialog_read_ok);
    if (pm::mode_add_peaks || (pm::fit_npeaks > 0 && pm::mode_line_fit)) {
      if (pm::mode_add_peaks) pm::message("! This option is not currenly available !", "Lumeo message:");
      pm::mode_add_peaks = false;
      tof_profile_fitting(fail);
      lmo_plot::calcul_extrema();
      pm::mode_line_fit = false, pm::fit_done = true;
      menu_module::general_status_bar();
      break;
    }
    // mode_line_fit can still be set here only when there are no peaks to fit; the dialog then
    // comes back, as it does when it asks to be shown again.
    if (pm::fit_dialog_again || pm::mode_line_fit) continue;
    // What remains is a Cancel: the peaks are dropped and the next picking counts as a first fit,
    // with its resolution file and its change from heights to areas.
    pm::fit_done = false;
    menu_module::new_status();
    pm::fit_npeaks = 0;
    pm::status_text("");
    break;
  }
  end_picking();
}

}  // namespace

void tof_peakmoss_procedure() {
  int fail = 0;
  if (pm::peaks_from_search) {
    if (lmo_box::diffractometer_choice == 0) lmo_box::dialog_box_diffractometer();
    // The second test catches a dialog closed without a choice.
    if (lmo_box::diffractometer_choice == 0) return;
    tof_profile_fitting(fail);
  } else if (pm::fit_from_pik) {
    tof_profile_fitting_start(fail);
    if (pm::dialog_ok == 0) {
      pm::peaks_from_search = false;
      return;
    }
  } else {
    // A picked fit draws its own curves, so it returns before the profile file is read back.
    picked_fit();
    return;
  }
  // The profile file of the last fit, read back and drawn; none when no block was fitted.
  if (fail == 1 || (pm::fit_from_pik && blocks_fitted == 0)) return;
  // The number 101 lies in the range from 100 on that tof_profile_fitting takes for a result
  // profile.
  pm::show_result_file(file_code + "_TOF.prf", 101);
}

// After a failed read the old coefficients stay in tof_resolution, so tof_resolution_loaded has to
// be tested before they are used.
bool take_tof_resolution() {
  if (!lmo_irf::read_ok) return tof_resolution_loaded = false;
  const auto& t = lmo_irf::tof_irf;
  // picked_fit relies on this order: the first three are the factors of d^4, d^2 and the constant
  // term.
  tof_resolution = {t.sigma[0], t.sigma[1], t.sigma[2], t.gamma[0], t.gamma[1], t.gamma[2],
                    t.alfbe[0], t.alfbe[1], t.alfbe[2], t.alfbe[3]};
  return tof_resolution_loaded = true;
}

bool read_tof_resolution(bool show) {
  lmo_irf::read_irf_file(show ? "yes" : "no");
  return take_tof_resolution();
}

void install() {
  read_tof_resolution_file = read_tof_resolution;
  lumeo_commands::installed_commands[615] = [] {
    pm::log_line("> Profile fitting from a PIK file:");
    lp::reinitialisation();
    lp::allocate_tmp_arrays();
    // Set only while the command runs: it makes the fit keep the data file of the parameter file
    // and skip the final plot, so it must be off again before a picked fit.
    pm::fit_from_pik = true;
    if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
    tof_peakmoss_procedure();
    pm::fit_from_pik = false;
    if (lp::nb_patterns > 0) menu_module::modification_menus();
  };
  install_picking();
}

}  // namespace lmo_tempopeak
