// The pattern writers.
#include "lmo_fout.h"
#include "lmo_fout_internal.h"

#include "lmo_box_export.h"
#include "lmo_file.h"
#include "lumeo_math.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace lmo_fout {

namespace lp = lumeo_params;
namespace lf = lmo_file;
using macros::trimmed;
using runtime_format::format_line;
using namespace detail;

namespace {

// Tells the user of a written file and its number of points; a command run gets no message here.
void created(const std::string& name, int points, bool command) {
  if (command) return;
  inform(" The " + trimmed(name) + " has been created: it contains " + format_line("(I5)", points) + " points");
}

// Whether the n points of pattern p lie on the grid of the save range, within a thousandth of its
// step: the interpolation then gives their counts back.
bool on_grid(int p, int n) {
  // The grid is the one save_as_instrm_0_file leaves in save_x_start, save_x_step and NPTS, so
  // this is called after they are set. With a step of 0.5, a point may lie at most 0.0005 from its
  // place.
  for (int i = 1; i <= n; ++i) {
    const double at = save_x_start + static_cast<double>(i - 1) * save_x_step;
    if (std::fabs(lp::X(i, p) - at) > 1.0e-3 * save_x_step) return false;
  }
  // Matching positions are not enough: the grid must also hold as many points as the pattern.
  return NPTS == n;
}

// The range asked for, in the single reals it is typed in: a point the range names is saved.
bool within_saved_range(double x) {
  // Without the cast, a double X of 10.1 would fall below a typed start of 10.1, which as a single
  // real is about 10.1000004, and the first point would be lost. Both ends of the range are
  // included.
  const float at = static_cast<float>(x);
  return at >= save_x_start && at <= save_x_end;
}

}  // namespace

// Gives the Fortran descriptor of the counts for a factor: each power of ten in the factor takes
// one from both the width and the decimals. A factor of 250 has a log of 2.39, so n is 2 and the
// result is F16.6; 1.0e8 gives F10.0. Zero, negative, NaN, below 1 or above 1.0e8 all fall back to
// F18.8. save_as_xy_file cuts the result apart at its "F" and ".", so that shape must stay.
std::string get_yformat(float factor) {
  if (!(factor > 0.0f)) return "F18.8";
  const double l = std::log10(static_cast<double>(factor));
  if (l < 0.0 || l > 8.0) return "F18.8";
  const int n = static_cast<int>(l);
  return "F" + format_line("(I2)", 18 - n) + "." + format_line("(I1)", 8 - n);
}

// The factor of the remark of a saved file in ten columns, or in as many as it takes.
std::string factor_field(float factor) {
  // Ten columns hold up to 99999.9999; beyond that a Fortran field comes back as asterisks, which
  // is what the loop looks for.
  std::string field = format_line("(F10.4)", factor);
  // 123456 stops at width 11, as "123456.0000". The largest single real has 39 digits before the
  // point, 44 columns with the decimals, so the limit of 48 is enough for any finite factor.
  for (int width = 11; width <= 48 && field.find('*') != std::string::npos; ++width)
    field = format_line("(F" + std::to_string(width) + ".4)", factor);
  return field;
}

// Saves one pattern, or the difference of patterns 1 and 2, as X,Y or X,Y,sigma columns. In "CMD"
// mode no dialog is shown, so the caller must have set save_x_start, save_x_end, save_header and
// save_sigma beforehand. The points are gone through twice, first to check the values and measure
// the columns, then to format them, and the text goes to commit_file only when complete.
void save_as_xy_file(const std::string& mode, const std::string& operation, float factor, const std::string& where) {
  const bool command = mode == "CMD";
  const bool difference = command && operation == "SUBSTRACT";
  // The difference of patterns 1 and 2 is the selected pattern, after them.
  const bool made = lp::selected_pattern >= 1 && lp::selected_pattern <= lp::nb_patterns + lp::extra_pattern;
  // 0 stands for no pattern: a difference is refused unless a valid pattern is selected.
  const int p = difference ? (made ? lp::selected_pattern : 0) : current_pattern(command);
  lp::ok = false;
  if (p == 0 || (difference && lp::nb_patterns < 2)) {
    macros::show_message("! No data on screen!", "Lumeo message:");
    return;
  }
  if (!command) {
    // The range, the header and the sigmas asked; nothing written when the dialog is cancelled.
    int header = 1, esd = 0;
    // The dialog answers through lp::ok, which is put back to false once read, so that an accepted
    // dialog does not pass for a finished save if a later step returns early.
    lmo_box::dialog_box_2theta_limits_xy(header, esd);
    if (!lp::ok) return;
    save_x_start = lmo_box::export_x_min, save_x_end = lmo_box::export_x_max;
    save_header = header == 1, save_sigma = esd == 1;
    lp::ok = false;
  }
  std::string name;
  if (difference) {
    name = before_extension(without_directory(lp::data_file_features(1).file_name)) + "-" +
           before_extension(without_directory(lp::data_file_features(2).file_name)) + ".xy";
  } else {
    const std::string source = command ? trimmed(lf::data_file_name)
                                       : without_directory(lp::data_file_features(p).file_name);
    if (trimmed(source).empty()) {
      name = trimmed(lp::data_file_features(p).short_name) + ".XY";
    } else {
      // The old extension is kept within the name, so that scan.dat and scan.txt give two files,
      // scan_dat.XY and scan_txt.XY. Only the last point counts: run.1.dat becomes run.1_dat.XY.
      const std::string base = command ? without_directory(source) : source;
      const auto point = base.rfind('.');
      name = point == std::string::npos ? base + ".XY"
                                        : base.substr(0, point) + "_" + trimmed(base.substr(point + 1)) + ".XY";
    }
  }
  if (!may_replace(name, command)) return;
  // A difference has a deviation only when both its patterns have one, and then writes it whatever
  // save_sigma says; a single pattern also needs save_sigma.
  const bool both_sigmas = difference && has_sigmas(1) && has_sigmas(2);
  const bool sigmas = difference ? both_sigmas : has_sigmas(p) && save_sigma;
  // The points of patterns 1 and 2 that a difference point was made of.
  const auto made_of = [&](int n) {
    // Point numbers run from 1, the vector from 0. A point without an entry is taken to come from
    // the points of the same number in both patterns.
    if (n >= 1 && n <= static_cast<int>(lp::difference_points.size()))
      return lp::difference_points[static_cast<std::size_t>(n - 1)];
    return std::pair{n, n};
  };
  // A difference point as the two counts give it, on the linear scale whatever scale the
  // difference was made on.
  const auto count = [&](int n) {
    // The stored Y of the difference pattern is not used: its counts are formed again from
    // patterns 1 and 2, through the pair of points that made_of gives.
    if (!difference) return count_of(n, p) * factor;
    const auto [i, k] = made_of(n);
    return (count_of(i, 1) - count_of(k, 2)) * factor;
  };
  // The deviation of a difference point from those of the two points it was made of. A store of
  // one sigma column holds the last pattern read (2) there, and pattern 1's in the saved first pattern.
  const auto difference_sigma = [&](int n) {
    // Independent deviations add in quadrature: 3 and 4 give 5, then 10 with a factor of 2.
    const auto [i, k] = made_of(n);
    const double first = lp::sigma_arrays ? lp::sigma(i, 1) : lp::tmp_sigY(i), second = sigma_of(k, 2);
    return std::sqrt(first * first + second * second) * factor;
  };
  std::string text;
  const auto line = [&text](const std::string& l) { text += l + "\n"; };
  if (save_header) {
    if (difference) {
      line("! File 1 : " + trimmed(lp::data_file_features(1).file_name));
      line("! File 2 : " + trimmed(lp::data_file_features(2).file_name));
      line("! File_1 - file_2 data");
      if (factor > eps_small)
        line("! REM : data (and sigmas) have been multiplied by " + factor_field(factor));
    } else {
      line("! Initial file:   " + trimmed(lp::data_file_features(p).file_name));
      line("! Initial format: " + format_line("(I3)", lp::data_file_features(p).format_number));
      if (lp::cw_data) line("! WAVE (A): " + wave_fields(p));
      if (factor > eps_small) line("! REM : data have been multiplied by " + factor_field(factor));
      line("! X_data : " + padded(macros::utf8_text(lp::x_legend_text), 256));
      line("! Y_data : " + padded(macros::utf8_text(lf::y_legend_text), 256));
    }
    line(sigmas ? "!     X         Y        sig_Y" : "!     X         Y");
    line(rule);
  }
  // The deviation written with point i, and the columns' extremes: each field is widened where a
  // value would not fit it (a time of flight of 100000 or more, ten million counts).
  const auto deviation = [&](int i) { return both_sigmas ? difference_sigma(i) : sigma_of(i, p) * factor; };
  // This pass must choose points and compute values exactly as the writing pass does, or a width
  // could be too small for a value written later. The deviations go into ys with the counts
  // because the two share one field descriptor.
  column_range xs, ys;
  bool finite = true;
  for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
    const double x = lp::X(i, p);
    if (!within_saved_range(x)) continue;
    xs.add(x), ys.add(count(i));
    finite = finite && lp::real_value(x) && lp::real_value(count(i));
    if (sigmas) ys.add(deviation(i)), finite = finite && lp::real_value(deviation(i));
  }
  // The factor can push a good count out of range: 1.0e30 times 1.0e10 is past the 3.4e38 or so of
  // a single real. The return comes before commit_file, so no partial text is handed over.
  if (!finite) {
    macros::show_message("! A value to save in " + name + " is beyond the range of a real" +
                             (factor != 1.0f ? " once multiplied by " + trimmed(runtime_format::free_form(factor)) : "") +
                             " !" + where,
                         "Lumeo message:");
    return;
  }
  // For a factor of 250, F16.6 is split into width 16 and 6 decimals, the starting sizes of the
  // time-of-flight count fields.
  const std::string d = get_yformat(factor);
  const int d_decimals = std::stoi(d.substr(d.find('.') + 1));
  // The 2 is a repeat count: one descriptor serves both the count and its deviation.
  const std::string tof_format = "(1x," + fitted_f(15, 5, xs) + ",2" +
                                 fitted_f(std::stoi(d.substr(1, d.find('.') - 1)), d_decimals, ys, 1) + ")";
  const std::string x_field = fitted_f(10, 4, xs), y_field = fitted_f(15, 5, ys, 1);
  // NPTS is shared with the rest of the program and here counts the points written, not those of
  // the whole pattern.
  NPTS = 0;
  for (int i = 1; i <= lp::nombre_de_points(p); ++i) {
    const double x = lp::X(i, p), y = count(i);
    if (!within_saved_range(x)) continue;
    ++NPTS;
    // The time-of-flight layout applies only to a difference with deviations, since both_sigmas is
    // false for a single pattern.
    if (both_sigmas && lp::tof_data)
      line(format_line(tof_format, x, y, deviation(i)));
    else if (sigmas)
      line(format_line("(1X," + x_field + ",2" + y_field + ")", x, y, deviation(i)));
    else
      line(format_line("(1X," + x_field + "," + y_field + ")", x, y));
  }
  if (!commit_file(name, text)) return;
  created(name, NPTS, command);
}

// Resamples a pattern on an even grid, as this layout stores only start, step and end with the
// counts. A cubic spline through the pattern's points gives the count at each grid position,
// rounded to a whole number. The save range, step and NPTS are set here and are still needed by
// on_grid at the end.
void save_as_instrm_0_file(const std::string& mode) {
  const bool command = mode == "CMD";
  const int p = current_pattern(command);
  lp::ok = false;
  if (p == 0) {
    macros::show_message("! No data on screen!", "Lumeo message:");
    return;
  }
  const int n = lp::nombre_de_points(p);
  const int format = lp::data_file_features(p).format_number;
  const bool multidetector = format == 3 || format == 7;
  const bool raw_sigma = lp::sigma_kind(lp::nb_patterns) == 1;
  if (command) {
    // The grid of the pattern's own points: its mean step.
    if (n < 2) {
      macros::show_message("! One point: nothing to resample on an INSTRM=0 grid !", "Lumeo message:");
      return;
    }
    save_header = true;
    save_x_start = lp::X(1, p), save_x_end = lp::X(n, p);
    // Five points from 10 to 12 give a step of 2 / 4 = 0.5; the test above keeps n - 1 from being
    // zero.
    save_x_step = (lp::X(n, p) - lp::X(1, p)) / static_cast<float>(n - 1);
  } else {
    if (raw_sigma)
      macros::show_message(multidetector ? " !! Data will be multiplied by the mean number of detector for each "
                                           "counting: sigmas will not be rigourously right !!"
                                         : " !! Warning: Sigmas will not be rigourously right !!",
                           "Lumeo message:", false);
    // The range, the step and the layout asked; nothing written when the dialog is cancelled.
    int layout = 1;
    lmo_box::dialog_box_2theta_limits(layout);
    if (!lp::ok) return;
    lp::ok = false;
    save_x_start = lmo_box::export_x_min, save_x_end = lmo_box::export_x_max, save_x_step = lmo_box::export_x_step;
    save_header = layout == 1;
    if (n < 2) {
      macros::show_message("! One point: nothing to resample on an INSTRM=0 grid !", "Lumeo message:");
      return;
    }
  }
  // Written as a negation so that a NaN step is refused too. Later lines divide by the step, and a
  // pattern whose X runs downwards has a negative mean step.
  if (!(save_x_step > 0.0f) || save_x_end < save_x_start) {
    macros::show_message("! The X values of the pattern do not increase !", "Lumeo message:");
    return;
  }
  const std::string source =
      command ? trimmed(lf::data_file_name) : without_directory(lp::data_file_features(p).file_name);
  const std::string name = (trimmed(source).empty() ? trimmed(lp::data_file_features(p).short_name)
                                                    : before_extension(source)) +
                           "_INSTRM0.dat";
  if (!may_replace(name, command)) return;
  std::string text;
  const auto line = [&text](const std::string& l) { text += l + "\n"; };
  if (!save_header) {
    for (int k = 0; k < 4; ++k) line("");
  } else {
    line("! INSTRM_0 file created by Lumeo:");
    line("!  Initial file:   " + trimmed(lp::data_file_features(p).file_name));
    // The table of format labels is indexed from 1; a number outside it is printed as it is.
    const std::string label = format >= 1 && format <= lp::lumeo_data_file.extent(1)
                                  ? lp::lumeo_data_file(format).text
                                  : format_line("(I3)", format);
    line("!  Initial format: " + padded(label, 256));
    if (lp::cw_data) line("!  WAVE (A):          " + wave_fields(p));
    line("! ");
    if (multidetector) {
      line("!   Initial data have been multiplied by the mean number of detector");
      line("!   for each counting: sigmas will not be rigourously right !!");
    } else if (raw_sigma) {
      line("! !! Warning: Sigmas will not be rigourously right !!");
    }
    line("! ");
  }
  // Rounds to the nearest whole number of steps, plus one for the first point. From 10 with a step
  // of 0.5, an end of 12.2 gives 4.4 + 1.5 = 5.9, so 5 points; an end of 12.3 gives 6.
  const int points = static_cast<int>((save_x_end - save_x_start) / save_x_step + 1.5f);
  NPTS = points;
  // The end is moved onto the grid so that the range line agrees with the number of counts: 12.2
  // becomes 12.0 and 12.3 becomes 12.5.
  save_x_end = save_x_start + static_cast<float>(points - 1) * save_x_step;
  column_range range;
  for (const float v : {save_x_start, save_x_step, save_x_end}) range.add(v);
  line(format_line("(3(1X," + fitted_f(14, 6, range) + "),2X,A)", save_x_start, save_x_step, save_x_end,
                   trimmed(lf::plot_title)));
  // The counts of the old multidetector formats were divided by the counters of each point.
  const float scale = multidetector ? lf::mean_nb_counters : 1.0f;
  // The spline works on arrays from 1.
  std::vector<float> x(n + 1), y(n + 1), y2;
  // Element 0 is left unused, hence the size n + 1.
  for (int i = 1; i <= n; ++i) x[i] = lp::X(i, p), y[i] = scale * count_of(i, p);
  lumeo_math::derivee_seconde(x, y, n, y2);
  std::vector<long long> values(points);
  column_range counts;
  for (int k = 0; k < points; ++k) {
    float v = k == 0 ? y[1] : y[n];
    // Rounding may put the last grid position past the last measured X; the spline is then
    // evaluated at x[n] rather than extrapolated.
    lumeo_math::splint(x, y, n, y2, std::min(save_x_start + static_cast<float>(k) * save_x_step, x[n]), v);
    // Rounds to nearest with halves upwards, 12.5 to 13. The clamp comes before the conversion
    // because a double outside the range of long long has no defined result.
    values[k] = static_cast<long long>(std::clamp(std::floor(static_cast<double>(v) + 0.5), -1.0e18, 1.0e18));
    counts.add(static_cast<double>(values[k]));
  }
  // Ten counts a line, (10I8), or wider fields where a count would not fit with a blank before it.
  const std::string count_field = "(I" + std::to_string(fitted_i(8, counts, 1)) + ")";
  // The last line may be shorter: 23 counts make lines of 10, 10 and 3.
  for (int k = 0; k < points; k += 10) {
    const int m = std::min(10, points - k);
    std::string record;
    for (int j = 0; j < m; ++j) record += format_line(count_field, values[k + j]);
    line(record);
  }
  if (!commit_file(name, text)) return;
  created(name, NPTS, command);
  // Only a command takes the mean step unasked, so it reports when that step misses the points. X
  // of 10, 10.5, 11.5 and 12 gives a step of 0.667, and the second grid position, 10.667, is far
  // from 10.5.
  if (command && !on_grid(p, n)) {
    macros::show_message(name + ": the " + std::to_string(n) + " points of " + trimmed(source) +
                             " are not evenly spaced: their counts are interpolated on " + std::to_string(NPTS) +
                             " points of step " + trimmed(macros::left_adjusted(format_line("(F14.6)", save_x_step))),
                         "Lumeo message:", false);
  }
}

// Writes each pattern to its own file of X, count and deviation, then a list of these files with
// their temperatures. Names and the common header come from the first pattern's file.
void save_as_single_scans() {
  lp::ok = false;
  if (lp::nb_patterns < 1) {
    macros::show_message("! No data on screen!", "Lumeo message:");
    return;
  }
  const std::string base = before_extension(without_directory(lp::data_file_features(1).file_name));
  // Numbers are padded with zeros to the width of the largest, so that the files sort in scan
  // order: with 12 patterns the third is "_s03".
  const int digits = static_cast<int>(std::to_string(lp::nb_patterns).size());
  std::string list;
  for (int k = 1; k <= lp::nb_patterns; ++k) {
    std::string number = std::to_string(k);
    const std::string scan = base + "_s" + std::string(digits - number.size(), '0') + number;
    std::string text;
    const auto line = [&text](const std::string& l) { text += l + "\n"; };
    line("! File created by Lumeo ");
    line("! INITIAL .UXD FILE: " + trimmed(lp::data_file_features(1).file_name));
    line("! SCAN #:            " + format_line("(I4)", k));
    line("! QUARVEL format:   INSTRM_10 (X,Y,sig)");
    line("! DATE:              " + trimmed(lf::date_measured));
    line("! SAMPLE:            " + macros::utf8_text(trimmed(lf::plot_title)));
    line("! DIFFRACTOMETER:    ");
    line("! WAVE (A):          " + wave_fields(k));
    const float temperature = lp::Temperature(k);
    // A temperature of 0.01 or less is taken as not given, here and in the list.
    if (temperature > 0.01f) line("! TEMPERATURE        " + format_line("(F7.2)", temperature));
    line("! NUMBER OF DATA:    " + format_line("(I6)", lp::nombre_de_points(k)));
    line("! ");
    column_range xs, ys;
    // Deviations need no measuring: the root of a count above 1 is smaller than the count, and
    // that of a lower one is at most 1, so it needs no more digits before the point.
    for (int i = 1; i <= lp::nombre_de_points(k); ++i) xs.add(lp::X(i, k)), ys.add(count_of(i, k));
    const std::string columns = "(1X," + fitted_f(15, 5, xs) + ",2" + fitted_f(15, 5, ys, 1) + ")";
    for (int i = 1; i <= lp::nombre_de_points(k); ++i) {
      const double counts = count_of(i, k);
      // The deviation is the square root of the count, 10 for 100, not a stored sigma. A negative
      // count gets 0, as its root would be NaN.
      line(format_line(columns, lp::X(i, k), counts, std::sqrt(std::max(counts, 0.0))));
    }
    // Files are committed one by one, so a failure at the third scan leaves the first two in place
    // and the list unwritten.
    if (!commit_file(scan + ".dat", text)) return;
    list += scan + ".dat" + (temperature > 0.01f ? "     " + format_line("(F7.2)", temperature) : std::string()) + "\n";
  }
  if (!commit_file(base + "_scans.buf", list)) return;
  macros::show_message(format_line("(I4)", lp::nb_patterns) +
                           " individual scan files have been created (INSTRM10 format).",
                       "Lumeo message:", false);
}

}  // namespace lmo_fout
