// The readers of powder-profile CIF files (result format 105) and of the
// calculated-profile files of the Jana programs (format 102), the exchange of
// the CIF abscissae between time of flight and d spacing, and the ordering of
// single-crystal points by abscissa.
#include "lmo_box.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lmo_file {

namespace lp = lumeo_params;
using macros::trimmed;

namespace {

// A line left-adjusted (leading blanks and tabs removed).
std::string left_adjusted(const std::string& line) {
  // A line of nothing but blanks and tabs gives an empty string, which is how the callers
  // recognise a blank line. Trailing blanks are kept.
  const auto at = line.find_first_not_of(" \t");
  return at == std::string::npos ? std::string() : line.substr(at);
}

// The text must be left-adjusted already: a leading blank would give an empty word. Without a
// blank or tab find_first_of returns npos and the whole text is the word.
std::string first_word(const std::string& adjusted) { return adjusted.substr(0, adjusted.find_first_of(" \t")); }

// rfind with position 0 can match at the start of the text and nowhere else, so the rest of a long
// line is not searched.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The values of a loop line: blanks, tabs and commas separate them.
std::vector<std::string> split_values(const std::string& line) {
  std::vector<std::string> values;
  std::string value;
  // The blank appended to the line closes the last value, which would otherwise be lost. Runs of
  // separators count as one: "1.0, 2.0" and "1.0,,2.0" both give two values, so an empty field
  // between commas does not hold its column.
  for (const char c : line + " ") {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!value.empty()) values.push_back(value), value.clear();
    } else {
      value += c;
    }
  }
  return values;
}

std::optional<double> number(const std::string& text) {
  double value = 0.0;
  // The three refusals, an empty text, a text read_list cannot read and a value real_value
  // rejects, all come back as no value. The caller therefore has one test to make and reports the
  // error with its own message.
  if (text.empty() || runtime_format::read_list(text, value) != 0 || !lp::real_value(value)) return std::nullopt;
  return value;
}

// A CIF read that failed: the standard error box naming the file.
void cif_failure(const std::string& message) {
  // The shared failure path of the readers in this namespace: lp::ok is left false here, so a
  // caller has nothing more to do than return before it stores anything.
  lp::ier = 1;
  macros::gestion_des_erreurs(data_file_name, message);
  lp::ok = false;
}

std::string at_line(std::size_t number) { return " (line " + std::to_string(number) + ")"; }

// A profile of one point is refused before anything goes into the store; true when it is.
bool one_point_refused(std::size_t points) {
  // Zero points are not refused here; the callers test for an empty profile first, with a message
  // of their own. The refusal clears lp::ok, so the caller just returns.
  if (points != 1) return false;
  macros::show_message("! Erroneous format: NPTS = 1 !", "Lumeo message: " + trimmed(data_file_name));
  if (lp::write_log_file) {
    menu_module::write_log_file(" => ! Erroneous format: NPTS = 1 !");
    menu_module::write_log_file(" ");
  }
  lp::ok = false;
  return true;
}

// What one powder block holds, gathered before anything goes into the store.
struct cif_block {
  // x, d, yobs and ycalc run in parallel, one entry per point, and bragg and reflections run in
  // parallel, one entry per reflection. store_block indexes them together, so a row must be added
  // to all of its group or to none. Without a d column, d is filled with zeros and has_d stays
  // false.
  bool block_id = false, wavelength_read = false;
  std::string title;
  double lambda = 0.0;
  int space = 0;  // 0 none met, 1 2theta, 2 time of flight
  std::vector<double> x, d, yobs, ycalc;
  bool has_d = false;
  std::vector<double> bragg;
  std::vector<lp::reflection_record> reflections;
};

// The index of the "loop_" line at or before line index i; none when the
// file has none before it.
std::optional<std::size_t> loop_start(std::size_t i) {
  // The index is lowered in the test itself, so the lines from i down to 0 are tried and the
  // unsigned index never wraps inside the body.
  for (std::size_t j = i + 1; j-- > 0;)
    if (starts_with(left_adjusted(data_unit.lines[j]), "loop_")) return j;
  return std::nullopt;
}

// The "loop_" line of the loop whose item is on line index here; reports
// when there is none.
std::optional<std::size_t> opening_of(std::size_t here, const char* kind) {
  // here is a line index from 0, while messages count lines from 1, hence the + 1. When there is
  // no loop_ line the error has already been reported, and the caller only returns false.
  const auto start = loop_start(here);
  if (!start) cif_failure(std::string("Error reading CIF file: the ") + kind + " loop has no loop_ line" + at_line(here + 1));
  return start;
}

// The values of a loop line, at least one per column of the header; false
// (with the message naming the line) when it holds fewer.
bool row_values(const std::string& text, std::size_t columns, const std::string& message,
                std::vector<std::string>& values) {
  values = split_values(text);
  // More values than columns are accepted and the surplus is ignored. Fewer are an error, so a row
  // may not be continued on the next line. After a true result each column index found in the
  // header can be used on values.
  if (values.size() >= columns) return true;
  cif_failure(message + ": " + std::to_string(values.size()) + " values for " + std::to_string(columns) + " columns" +
              at_line(data_unit.number()));
  return false;
}

// The header of the loop opened at index start: the item names of the lines
// that begin with prefix; data_unit is left on the first other line.
std::vector<std::string> loop_header(std::size_t start, const char* prefix) {
  std::vector<std::string> items;
  // This moves the reading position back to just after the loop_ line. The caller was started by
  // one item in the middle of the header, and the columns before that item have to be counted too.
  data_unit.next = start + 1;
  while (data_unit.next < data_unit.lines.size()) {
    const std::string item = left_adjusted(data_unit.lines[data_unit.next]);
    if (!starts_with(item, prefix)) break;
    items.push_back(first_word(item));
    ++data_unit.next;
  }
  return items;
}

// The column (from 0) of the last of the names in items; -1 without one.
int column_of(const std::vector<std::string>& items, std::initializer_list<const char*> names) {
  // The search runs on after a match, so when a header holds two of the accepted names the later
  // column wins.
  int column = -1;
  for (std::size_t c = 0; c < items.size(); ++c)
    for (const char* name : names)
      if (items[c] == name) column = static_cast<int>(c);
  return column;
}

bool read_profile_loop(cif_block& b, std::size_t here) {
  const auto start = opening_of(here, "profile");
  if (!start) return false;
  // The header is read again from its loop_ line, so the order of the columns is free. Afterwards
  // data_unit stands on the first line that is not a _pd_ item, where the rows are expected.
  const std::vector<std::string> items = loop_header(*start, "_pd_");
  const int cx = column_of(items, {"_pd_proc_2theta_corrected", "_pd_meas_time_of_flight"});
  const int cd = column_of(items, {"_pd_proc_d_spacing"});
  const int cobs = column_of(items, {"_pd_proc_intensity_total", "_pd_meas_intensity_total"});
  const int ccalc = column_of(items, {"_pd_calc_intensity_total"});
  if (cx < 0 || cobs < 0 || ccalc < 0) {
    cif_failure(std::string("Error reading CIF file: the profile loop has no ") +
                (cx < 0 ? "abscissa" : cobs < 0 ? "observed intensity" : "calculated intensity") + " column" +
                at_line(*start + 1));
    return false;
  }
  b.has_d = cd >= 0;
  // Starting from empty vectors makes a second profile loop in the same block replace the points
  // of the first instead of extending them.
  b.x.clear(), b.d.clear(), b.yobs.clear(), b.ycalc.clear();
  const std::string message = "Error reading X, Yobs and Ycalc data in CIF file";
  std::string line;
  bool limit_shown = false;
  while (data_unit.read(line)) {
    const std::string text = left_adjusted(line);
    if (starts_with(text, "_pd_proc_number_of_points") || starts_with(text, "_pd_meas_number_of_points")) break;
    // A blank line ends the loop once a point has been kept. Before that it is skipped, so blank
    // lines between the header and the first row do no harm.
    if (text.empty()) {
      if (b.x.empty()) continue;
      break;
    }
    // A row is dropped when one of its header columns holds ".", the CIF mark for a value that
    // does not apply, even if that column is not used here. With five columns, "10.02 . 153 150
    // 12" is left out whole, which keeps x, yobs and ycalc in step.
    std::vector<std::string> values;
    if (!row_values(text, items.size(), message, values)) return false;
    if (std::any_of(values.begin(), values.begin() + static_cast<long>(items.size()),
                    [](const std::string& v) { return v == "."; }))
      continue;
    // The limit is tested before the values are converted, so rows past it are checked for their
    // number of values but not for being numbers. limit_shown keeps increase_maxpoints to one call
    // for the loop.
    if (static_cast<int>(b.x.size()) >= lp::Max_Points) {
      // The pattern keeps its first Max_Points points; the scan goes on after the loop.
      if (!limit_shown) increase_maxpoints(static_cast<int>(b.x.size()) + 1), limit_shown = true;
      // Reaching the limit does not count as a failed read: lp::ok is set again and the block is
      // stored with the points it has.
      lp::ok = true;
      continue;
    }
    // CIF writes a standard uncertainty in parentheses after the value, and number is given the
    // part before it: "1234(35)" is read as 1234. The cut is made for the observed intensity
    // alone; the abscissa and the calculated intensity go to number as they are written.
    std::string observed = values[cobs];
    if (const auto open = observed.find('('); open != std::string::npos && observed.find(')') != std::string::npos)
      observed.resize(open);
    const auto x = number(values[cx]), yo = number(observed), yc = number(values[ccalc]);
    // Without a d column a zero stands in, so the common test below passes and d stays as long as
    // x.
    const auto d = b.has_d ? number(values[cd]) : std::optional<double>(0.0);
    if (!x || !yo || !yc || !d) {
      cif_failure(message + at_line(data_unit.number()));
      return false;
    }
    b.x.push_back(*x), b.d.push_back(*d);
    b.yobs.push_back(*yo), b.ycalc.push_back(*yc);
  }
  return true;
}

std::string index_label(const std::vector<double>& hkl, bool integers) {
  // Whole indices take four columns each: 1, 0, -1 becomes "(   1   0  -1)".
  if (integers)
    return runtime_format::format_line("(A1,3I4,A1)", std::string("("), static_cast<int>(std::lround(hkl[0])),
                                       static_cast<int>(std::lround(hkl[1])), static_cast<int>(std::lround(hkl[2])),
                                       std::string(")"));
  // Indices with decimals take seven columns each: 1, 0, 0.5 becomes "(   1.00   0.00   0.50)".
  return runtime_format::format_line("(A1,3F7.2,A1)", std::string("("), static_cast<float>(hkl[0]),
                                     static_cast<float>(hkl[1]), static_cast<float>(hkl[2]), std::string(")"));
}

bool read_reflection_loop(cif_block& b, std::size_t here) {
  const auto start = opening_of(here, "reflection");
  if (!start) return false;
  // The prefix is a bare underscore because this header mixes _refln_ and _pd_refln_ items. Each
  // of them must be counted, or the columns after it would be shifted.
  const std::vector<std::string> items = loop_header(*start, "_");
  const int ch = column_of(items, {"_refln_index_h"}), ck = column_of(items, {"_refln_index_k"});
  const int cl = column_of(items, {"_refln_index_l"}), cd = column_of(items, {"_refln_d_spacing"});
  const int cphase = column_of(items, {"_pd_refln_phase_id"});
  const int cfo = column_of(items, {"_refln_F_squared_meas"}), cfc = column_of(items, {"_refln_F_squared_calc"});
  const int cpc = column_of(items, {"_refln_phase_calc"});
  for (const auto& [column, name] : {std::pair{ch, "_refln_index_h"}, {ck, "_refln_index_k"}, {cl, "_refln_index_l"},
                                     {cfo, "_refln_F_squared_meas"}, {cfc, "_refln_F_squared_calc"},
                                     {cpc, "_refln_phase_calc"}})
    if (column < 0) {
      cif_failure(std::string("Error reading CIF file: the reflection loop has no ") + name + at_line(*start + 1));
      return false;
    }
  // The rows give d spacings and a 2theta pattern needs angles, which cannot be worked out without
  // the wavelength. The wavelength item must therefore come before the reflection loop in the
  // block. In time of flight the d spacings are kept and no wavelength is asked for.
  if (b.space == 1 && !b.wavelength_read) {
    macros::show_message("Wavelength is missing in the CIF file.", "Lumeo message: CIF file:");
    lp::ok = false;
    return false;
  }
  const std::string message = "Error reading reflections in CIF file";
  // Declared outside the row loop on purpose of its value being kept: a row with d within 1e-6 of
  // zero is not divided by and takes the angle of the row before it, or 0 when it is the first.
  double sin_theta = 0.0;
  std::string line;
  while (data_unit.read(line)) {
    const std::string text = left_adjusted(line);
    // Unlike in the profile loop, a blank line ends the reading even before the first row, and the
    // block then has no reflections.
    if (text.empty() || starts_with(text, "_reflns_number_total")) break;
    std::vector<std::string> values;
    if (!row_values(text, items.size(), message, values)) return false;
    std::vector<double> read;
    // The order of this list fixes the places used below: read[0] to read[2] are h, k, l, read[3]
    // is d, read[4] and read[5] are the measured and calculated F squared, and read[6] is the
    // phase angle. A column added here must go at the end or those indices change.
    for (const int column : {ch, ck, cl, cd, cfo, cfc, cpc}) {
      const auto value = number(values[column]);
      if (!value) {
        cif_failure(message + ": " + items[column] + " " + values[column] + at_line(data_unit.number()));
        return false;
      }
      read.push_back(*value);
    }
    lp::reflection_record r;
    // A decimal point in the text of h selects the label with decimals. In that case h, k and l of
    // the record keep their defaults, and the label alone carries the indices.
    const bool integers = values[ch].find('.') == std::string::npos;
    r.label = index_label(read, integers);
    if (integers)
      r.h = static_cast<int>(std::lround(read[0])), r.k = static_cast<int>(std::lround(read[1])),
      r.l = static_cast<int>(std::lround(read[2]));
    // The phase column is optional: without it the reflections belong to phase 1.
    r.phase = 1;
    if (cphase >= 0) {
      const auto phase = number(values[cphase]);
      // The range is tested before the rounding, so the result fits an int and is at least 1. The
      // largest phase read later becomes nb_phases.
      if (!phase || *phase < 1.0 || *phase > 1.0e6) {
        cif_failure(message + ": _pd_refln_phase_id " + values[cphase] + at_line(data_unit.number()));
        return false;
      }
      r.phase = static_cast<int>(std::lround(*phase));
    }
    r.F2obs = static_cast<float>(read[4]), r.F2calc = static_cast<float>(read[5]);
    r.phase_calc = static_cast<float>(read[6]);
    const double d = read[3];
    // In time of flight the position stays the d spacing itself; store_block hides these marks
    // until the abscissa is d as well.
    double position = d;
    if (b.space != 2) {
      // Bragg's law, sin(theta) = lambda / 2d: a wavelength of 1.54 and d = 3.08 give 0.25, so
      // theta is 14.48 and the mark stands at 28.96 degrees 2theta.
      if (std::fabs(d) > 1.0e-6) sin_theta = b.lambda / (2.0 * d);
      // A d below half the wavelength gives a sine above 1, for which asin has no real result. For
      // instance 1.54 with d = 0.70 gives 1.1, and the mark is put at 180 degrees.
      position = std::fabs(sin_theta) >= 1.0 ? 180.0 : 2.0 * std::asin(sin_theta) * 180.0 / std::numbers::pi;
    }
    b.bragg.push_back(position), b.reflections.push_back(r);
  }
  return true;
}

// Stores a block read whole into patterns 1 to 4.
bool store_block(const cif_block& b) {
  const int n = static_cast<int>(b.x.size()), nref = static_cast<int>(b.bragg.size());
  // X and Y have one row count for all patterns, so there must be room for the larger of points
  // and reflections. Both allocations come before the first assignment: when either fails, title,
  // wavelength and counts are still those from before.
  verif_allocate_xy(std::max(n, nref));
  if (alloc_ok == 0) return false;
  verif_allocate_reflexions(nref);
  if (alloc_ok == 0) return false;
  plot_title = b.title;
  wavelength_given = b.wavelength_read;
  if (b.wavelength_read) {
    // The four patterns get the same wavelength. When the block gave none, this step is left out
    // and the wavelengths already in the store remain.
    for (int p = 1; p <= 4; ++p) lp::longueur_d_onde(p) = static_cast<float>(b.lambda);
    same_wavelength = true, common_wavelength = wavelength = static_cast<float>(b.lambda);
  }
  if (b.space != 0) {
    lp::cw_data = b.space == 1, lp::tof_data = b.space == 2, lp::ed_data = false;
    plot_type = 1;
  }
  for (int i = 1; i <= n; ++i) {
    for (int p = 1; p <= 3; ++p) lp::X(i, p) = b.x[i - 1];
    // The zero in pattern 3 is a placeholder; position_y3y4 puts the difference curve there at the
    // end.
    lp::Y(i, 1) = b.yobs[i - 1], lp::Y(i, 2) = b.ycalc[i - 1], lp::Y(i, 3) = 0.0f;
    // The d spacing of each point waits in tmp_X, from where passage_tof_d_cif exchanges it with
    // the abscissa. Anything else that writes tmp_X while this file is shown would spoil that
    // exchange.
    if (b.has_d) lp::tmp_X(i) = b.d[i - 1];
  }
  int phases = 0;
  for (int k = 1; k <= nref; ++k) {
    lp::X(k, 4) = b.bragg[k - 1], lp::Y(k, 4) = 0.0f;
    lp::H_ref(k) = b.reflections[k - 1];
    phases = std::max(phases, b.reflections[k - 1].phase);
  }
  // The highest phase number, not the number of different phases: reflections of phases 1 and 3
  // give 3.
  nb_phases = phases;
  for (int p = 1; p <= 3; ++p) lp::nombre_de_points(p) = n;
  lp::nombre_de_points(4) = nref;
  // The true count is kept apart because the count of pattern 4 is set to zero for time of flight.
  // passage_tof_d_cif restores it from here.
  cif_reflection_count = nref;
  // In time of flight the Bragg positions are d spacings: they show once the abscissa is d.
  if (b.space == 2) lp::nombre_de_points(4) = 0;
  lmo_box::nb_excluded_regions = 0;
  // The range is taken from the first and last points as stored, without a search for the
  // extremes, so it relies on the rows being in order of abscissa.
  if (n > 0) plot_xmin = lp::X(1, 1), plot_xmax = lp::X(n, 1);
  // This must come last: it works on the curves, reflections, counts and phases stored above.
  position_y3y4();
  return true;
}

}  // namespace

void lecture_fichier_cif_profile_nb_pattern() {
  lp::ok = true;
  series_count = 0;
  // The count starts from the top of the file, wherever the reading position was.
  data_unit.next = 0;
  std::string line;
  bool found = false;
  while (data_unit.read(line)) {
    if (first_word(left_adjusted(line)) == "_pd_block_diffractogram_id") {
      found = true;
      break;
    }
  }
  if (found)
    while (data_unit.read(line) && !trimmed(line).empty()) ++series_count;
  // With several identifiers data_unit stays just after their list, so the next read begins with
  // the first block. For example, an item line followed by three identifiers and a blank line
  // gives series_count 3. With one or none the position goes back to the start, because the single
  // block may have items above the point reached.
  if (series_count > 1) {
    multi_pattern_series = true, series_index = 1;
  } else {
    data_unit.next = 0;
  }
}

void lecture_fichier_cif_profile() {
  lp::ok = true;
  // Everything is gathered in b and handed to store_block after the last check; the failure
  // returns before that leave the patterns untouched.
  cif_block b;
  std::string line;
  while (data_unit.read(line)) {
    const std::string text = left_adjusted(line);
    if (text.empty()) continue;
    const std::string word = first_word(text);
    const std::string rest = left_adjusted(trimmed(text.substr(word.size())));
    if (word == "_pd_block_id") {
      b.block_id = true;
      // The title may stand on the item's own line or on the line after it. In the second case
      // that line is used up here and is not looked at as an item.
      if (!rest.empty()) {
        b.title = rest;
      } else if (data_unit.read(line)) {
        b.title = left_adjusted(trimmed(line));
      } else {
        cif_failure("Error reading CIF file: _pd_block_id" + at_line(data_unit.number() + 1));
        return;
      }
    } else if (word == "_diffrn_radiation_wavelength") {
      // As for the title, the value may follow on the next line. Its first word alone is
      // converted, so a remark after the number does not matter.
      std::string value = rest;
      if (value.empty() && data_unit.read(line)) value = left_adjusted(trimmed(line));
      const auto lambda = value.empty() ? std::nullopt : number(split_values(value)[0]);
      if (!lambda) {
        cif_failure("Error reading CIF file: _diffrn_radiation_wavelength" + at_line(data_unit.number()));
        return;
      }
      b.lambda = *lambda, b.wavelength_read = true;
    } else if (word == "_pd_proc_2theta_corrected") {
      // The abscissa items just record the mode. Their values are read when the calculated
      // intensity item starts read_profile_loop, which goes back to the loop_ line of the header.
      b.space = 1;
    } else if (word == "_pd_meas_time_of_flight" || word == "_pd_proc_d_spacing") {
      b.space = 2;
    } else if (word == "_pd_calc_intensity_total") {
      // number() counts lines from 1 and the loop readers take an index from 0, hence the - 1.
      // After the call data_unit is behind the loop, so its rows never reach this dispatch.
      if (!read_profile_loop(b, data_unit.number() - 1)) return;
    } else if (word == "_refln_d_spacing") {
      if (!read_reflection_loop(b, data_unit.number() - 1)) return;
      // The first reflection loop closes the block. data_unit is left behind it, which lets the
      // next call go on with the following block of a series.
      break;
    }
  }
  if (!b.block_id) {
    macros::show_message("'_pd_block_id' not detected: No profile data included in the CIF file !!",
                         "Lumeo message: CIF file");
    lp::ok = false;
    return;
  }
  if (b.x.empty()) {
    cif_failure("Error reading X, Yobs and Ycalc data in CIF file: no profile points");
    return;
  }
  if (!store_block(b)) {
    lp::ok = false;
    return;
  }
  // Legends set by the user are kept; otherwise the legend follows the abscissa of the block.
  if (!user_legends) {
    if (b.space == 2) lp::x_legend_text = "t.o.f. (microsec.)";
    if (b.space == 1) lp::x_legend_text = "2 Theta (deg.)";
  }
}

}  // namespace lmo_file

namespace lmo_file {

// ---------------------------------------------------------------- Jana profiles

namespace {

constexpr int jana_max_phases = 15, jana_max_dimension = 6;
const std::string jana = "Jana      ";

// x, yobs, ycalc, sig and code have one entry per point, bragg and reflections one per mark. code
// is 0 for an excluded point and 1 for a used one; regions holds the first and last abscissa of
// each run of excluded points.
struct jana_profile {
  int space = 0;  // 0 2theta, 1 time of flight, 2 energy
  int plot = 1;
  std::vector<double> x, yobs, ycalc, sig;
  std::vector<int> code;
  std::vector<double> bragg;
  std::vector<lp::reflection_record> reflections;
  std::vector<std::pair<float, float>> regions;
};

std::vector<int> first_line_integers(const std::string& line) {
  std::vector<int> values;
  for (const std::string& word : split_values(line)) {
    int value = 0;
    // One word that is not an integer empties the whole result, which then fails the caller's test
    // for at least two values.
    if (runtime_format::read_list(word, value) != 0) return {};
    values.push_back(value);
  }
  return values;
}

std::string jana_label(std::span<const int> indices) {
  std::string label = "(";
  // Three columns for each index and as many indices as the dimension: 1, 0, -2 becomes "(  1  0
  // -2)".
  for (const int h : indices) label += runtime_format::format_line("(I3)", h);
  return label + ")";
}

bool read_jana(jana_profile& f) {
  std::string line;
  // Returning false lets each error exit be a single return statement. The line named is the last
  // one read.
  const auto failure = [](const std::string& text) {
    cif_failure(text + at_line(data_unit.number()));
    return false;
  };
  if (!data_unit.read(line)) return failure("Error reading first line of " + jana + "file !");
  if (starts_with(left_adjusted(line), "Block")) {
    macros::show_message(" ! Only the first data block of the " + jana + "file will be displayed  !",
                         "Lumeo message: " + trimmed(data_file_name), false);
    if (!data_unit.read(line)) return failure("Error reading first line of " + jana + "file !");
  }
  const std::vector<int> a = first_line_integers(line);
  // The upper bound matches the longest accepted first line: four leading values and one index
  // count for each of the 15 phases.
  if (a.size() < 2 || a.size() > 19) return failure("Error reading first line of " + jana + "file !");
  const bool two_waves = a[1] == 1;
  int dimension = 0, group = 3;
  // Two forms of the file part here. With a leading 2, the first line gives the kind of abscissa,
  // the number of phases and the index count of each phase. Otherwise the number of indices has to
  // be found from the layout of the first reflection line.
  if (a[0] == 2) {
    if (a.size() < 4 || a[3] == 0) return failure("Error reading first line of " + jana + "file !");
    const int kind = a[2];
    if (kind == 1 || kind == 2) f.space = 1;
    if (kind == 2) f.plot = 3;
    if (kind == 3) f.space = 2;
    if (a[3] > jana_max_phases)
      return failure("Max. number of phases > " + runtime_format::format_line("(I2)", jana_max_phases) + " !");
    // The number of phases is compared with the values present before a[4 + n] is used, so the
    // loop below stays inside the line's values.
    if (a[3] < 0 || static_cast<int>(a.size()) < 4 + a[3])
      return failure("Error reading first line of " + jana + "file: " + std::to_string(a[3]) +
                     " phases and fewer index counts");
    for (int n = 0; n < a[3]; ++n) {
      if (a[4 + n] <= 0) return failure("Error reading first line of " + jana + "file !");
      // One format serves all the reflection lines, so it needs the largest index count: phases
      // with 3 and 4 indices give 4.
      dimension = std::max(dimension, a[4 + n]);
    }
    if (dimension > jana_max_dimension) return failure("Dimension limited to 6 !");
  } else {
    // The next two lines are read just to find the layout. Their place is kept so that they can be
    // read again as reflections.
    const std::size_t first = data_unit.next;
    if (!data_unit.read(line)) return failure("Error reading " + jana + "file !");
    const auto dot = line.find('.');
    // The first decimal point belongs to the F5.0 field and stands in its last column. Three
    // indices of four columns put it in column 12 + 5 = 17, and each further index moves it by
    // four: column 21 gives dimension 4. A column that does not fit this step means another
    // layout.
    const long p = dot == std::string::npos ? 0 : static_cast<long>(dot) + 1;
    if (p == 0 || (p - 17) % 4 != 0) return failure("Error reading first line of " + jana + "file !");
    dimension = 3 + static_cast<int>((p - 17) / 4);
    if (dimension < 1) return failure("Error reading first line of " + jana + "file !");
    if (dimension > jana_max_dimension) return failure("Dimension limited to 6 !");
    if (!data_unit.read(line)) return failure("Error reading " + jana + "file !");
    // The number of values tells how many go with each wavelength. For dimension 3, 9 or 13 values
    // mean three numbers and an intensity per wavelength (group 3), and 8 or 11 mean two numbers
    // and an intensity (group 2). The group matters when the format for two wavelengths is chosen.
    const int fields = static_cast<int>(split_values(line).size());
    if (fields == dimension + 6 || fields == dimension + 10) {
      group = 3;
    } else if (fields == dimension + 5 || fields == dimension + 8) {
      group = 2;
    } else {
      return failure("Unknown " + jana + "file format !");
    }
    // Back to the first reflection line; without this the two lines examined would be missing from
    // the marks.
    data_unit.next = first;
  }
  const std::string d = std::to_string(dimension);
  // The format for one wavelength stops after the two numbers that make the position, so what
  // follows on the line is not read. Dimension 3 gives "(3I4,F5.0,I4,2F10.4)".
  const std::string format = !two_waves    ? "(" + d + "I4,F5.0,I4,2F10.4)"
                             : group == 2 ? "(" + d + "I4,F5.0,I4,2(2F10.4,E15.6))"
                                          : "(" + d + "I4,F5.0,I4,2(3F10.4,E15.6))";
  while (true) {
    if (!data_unit.read(line)) return failure("Error reading \"number of reflection\" line !");
    // The end mark is compared over the first index field, blank included, before the line is read
    // with the format. A file that ends without it is an error.
    if (line.substr(0, 4) == " 999") break;
    std::vector<int> indices(dimension);
    // p2 and s2 start at zero so that the test of the four position values also holds for one
    // wavelength, where they are not read.
    double skipped = 0.0, p1 = 0.0, s1 = 0.0, t1 = 0.0, p2 = 0.0, s2 = 0.0, t2 = 0.0, e1 = 0.0, e2 = 0.0;
    int phase = 0;
    int status = 0;
    if (!two_waves)
      status = macros::read_fields(line, format, std::span<int>(indices), skipped, phase, p1, s1);
    else if (group == 2)
      status = macros::read_fields(line, format, std::span<int>(indices), skipped, phase, p1, s1, e1, p2,
                                              s2, e2);
    else
      status = macros::read_fields(line, format, std::span<int>(indices), skipped, phase, p1, s1, t1, e1,
                                              p2, s2, t2, e2);
    if (status != 0 || !lp::real_value(p1) || !lp::real_value(s1) || !lp::real_value(p2) || !lp::real_value(s2))
      return failure("Error reading h, k, l indices!");
    lp::reflection_record r;
    r.label = jana_label(indices), r.phase = phase, r.lambda_index = 1;
    // The mark stands at the first number less the second: 25.3210 and 0.0120 give 25.3090.
    f.bragg.push_back(p1 - s1), f.reflections.push_back(r);
    if (two_waves) {
      r.lambda_index = 2;
      f.bragg.push_back(p2 - s2), f.reflections.push_back(r);
      r.label = runtime_format::format_line("(A1,3I3,A1)", std::string("("), indices[0], dimension > 1 ? indices[1] : 0,
                                            dimension > 2 ? indices[2] : 0, std::string(")"));
      f.bragg.push_back(p2 - s2), f.reflections.push_back(r);
    }
  }
  // The first point line is looked at for its number of columns and then read again. Six columns
  // mean that the line carries its own exclusion code.
  const std::size_t after = data_unit.next;
  if (!data_unit.read(line)) return failure("Error reading \"Excluded region\" line !");
  const bool coded = split_values(line).size() == 6;
  data_unit.next = after;
  bool open = false;
  while (true) {
    if (!data_unit.read(line)) return failure("Error reading \"Excluded region\" line !");
    if (starts_with(left_adjusted(line), "999.")) break;
    const std::vector<std::string> values = split_values(line);
    std::vector<double> v;
    // The reading stops at the first word that is not a number, and the size test after the loop
    // turns that into an error. Columns beyond the fifth or sixth are ignored.
    for (std::size_t j = 0; j < values.size() && j < (coded ? 6u : 5u); ++j) {
      const auto value = number(values[j]);
      if (!value) break;
      v.push_back(*value);
    }
    if (v.size() < (coded ? 6u : 5u)) return failure("Error reading \"X Yobs Ycalc\" line !");
    // The abscissa is the fifth column, not the first. The observed and calculated intensities are
    // the second and third and sigma the fourth.
    const double x = v[4], sig = v[3];
    // Without a code column, a sigma below 1e-6 marks the point as excluded.
    const int code = coded ? (v[5] == 0.0 ? 0 : 1) : (sig < 1.0e-6 ? 0 : 1);
    // A region opens at the first excluded point, with both ends there, so a lone excluded point
    // gives a region of zero width.
    if (code == 0 && !open) f.regions.push_back({static_cast<float>(x), static_cast<float>(x)}), open = true;
    // The current point has not been added yet, so f.x.back() is the last excluded one. With 10
    // and 11 excluded and 12 used, the region is 10 to 11. Moving the push_back calls above this
    // line would make it end at 12.
    if (code == 1 && open) f.regions.back().second = static_cast<float>(f.x.back()), open = false;
    f.x.push_back(x), f.yobs.push_back(v[1]), f.ycalc.push_back(v[2]);
    f.sig.push_back(sig), f.code.push_back(code);
  }
  // Closes a run of excluded points that reaches the end of the profile.
  if (open) f.regions.back().second = static_cast<float>(f.x.back());
  // When no point at all is marked as used, for instance in a file whose sigmas are all zero, the
  // marks are taken to say nothing and no region is kept, instead of one covering the whole
  // profile.
  if (std::none_of(f.code.begin(), f.code.end(), [](int c) { return c == 1; })) f.regions.clear();
  if (f.x.empty()) return failure("Error reading \"X Yobs Ycalc\" line: no point");
  if (one_point_refused(f.x.size())) return false;
  return true;
}

}  // namespace

void lecture_fichier_jana2000_2006_prf() {
  lp::ok = true;
  jana_profile f;
  // read_jana has reported its error and cleared lp::ok, and nothing has been stored yet.
  if (!read_jana(f)) return;
  const int n = static_cast<int>(f.x.size()), nref = static_cast<int>(f.bragg.size());
  verif_allocate_xy(std::max(n, nref));
  if (alloc_ok == 0) return void(lp::ok = false);
  verif_allocate_reflexions(nref);
  if (alloc_ok == 0) return void(lp::ok = false);
  lp::cw_data = f.space == 0, lp::tof_data = f.space == 1, lp::ed_data = f.space == 2;
  plot_type = f.plot;
  // The whole array is set to 1 first, so that exclusion codes of an earlier, longer profile do
  // not remain behind the last point of this one.
  for (int i = 1; i <= lp::code.extent(1); ++i) lp::code(i) = 1;
  for (int i = 1; i <= n; ++i) {
    for (int p = 1; p <= 3; ++p) lp::X(i, p) = f.x[i - 1];
    lp::Y(i, 1) = f.yobs[i - 1], lp::Y(i, 2) = f.ycalc[i - 1], lp::Y(i, 3) = 0.0f;
    lp::sigma(i, 1) = f.sig[i - 1];
    // The array of codes has its own extent, so points beyond it are stored without a code.
    if (i <= lp::code.extent(1)) lp::code(i) = f.code[i - 1];
  }
  int phases = 0;
  for (int k = 1; k <= nref; ++k) {
    lp::X(k, 4) = f.bragg[k - 1], lp::Y(k, 4) = 0.0f, lp::H_ref(k) = f.reflections[k - 1];
    phases = std::max(phases, f.reflections[k - 1].phase);
  }
  nb_phases = phases;
  for (int p = 1; p <= 3; ++p) lp::nombre_de_points(p) = n;
  lp::nombre_de_points(4) = nref;
  // The region arrays have a fixed extent; regions beyond it are dropped and the count agrees with
  // what is stored.
  const int regions = std::min<int>(static_cast<int>(f.regions.size()), lp::angle_min_zone_exclue.extent(1));
  lmo_box::nb_excluded_regions = regions;
  for (int r = 1; r <= regions; ++r)
    lp::angle_min_zone_exclue(r) = f.regions[r - 1].first, lp::angle_max_zone_exclue(r) = f.regions[r - 1].second;
  plot_xmin = lp::X(1, 1), plot_xmax = lp::X(n, 1);
  position_y3y4();
}

}  // namespace lmo_file

namespace lmo_file {

// ---------------------------------------------------------------- DEBVIN and XND profiles

namespace {

// x, yobs, ycalc and y4 run in parallel. A profile has either a fourth curve or reflections, since
// both end up in pattern 4.
struct curve_profile {
  std::vector<double> x, yobs, ycalc, y4;
  std::vector<double> bragg;
  std::vector<lp::reflection_record> reflections;
  std::string title;
};

// The profile of patterns 1 to 3 and, without reflections, the fourth curve
// as pattern 4 on the same abscissae.
void store_curves(const curve_profile& f, bool fourth) {
  // The caller must have made room beforehand, for the larger of points and reflections, and must
  // pass at least one point because X(1, 1) and X(n, 1) are read below.
  const int n = static_cast<int>(f.x.size()), nref = static_cast<int>(f.bragg.size());
  lp::cw_data = true, lp::tof_data = lp::ed_data = false;
  for (int i = 1; i <= n; ++i) {
    for (int p = 1; p <= 3; ++p) lp::X(i, p) = f.x[i - 1];
    lp::Y(i, 1) = f.yobs[i - 1], lp::Y(i, 2) = f.ycalc[i - 1], lp::Y(i, 3) = 0.0f;
    // With fourth set the reflection list must be empty, or the loop below would write marks over
    // the first points of this curve. The callers keep to this: DEBVIN has no reflections, and XND
    // reads them just when there is no fourth curve.
    if (fourth) lp::X(i, 4) = f.x[i - 1], lp::Y(i, 4) = f.y4[i - 1];
  }
  int phases = 0;
  for (int k = 1; k <= nref; ++k) {
    lp::X(k, 4) = f.bragg[k - 1], lp::Y(k, 4) = 0.0f, lp::H_ref(k) = f.reflections[k - 1];
    phases = std::max(phases, f.reflections[k - 1].phase);
  }
  for (int p = 1; p <= 3; ++p) lp::nombre_de_points(p) = n;
  lp::nombre_de_points(4) = fourth ? n : nref;
  nb_phases = fourth ? 1 : phases;
  fourth_curve = fourth;
  // Cleared for all three kinds of file, which is why the Rietan reader sets its regions after
  // this method has returned.
  lmo_box::nb_excluded_regions = 0;
  plot_xmin = lp::X(1, 1), plot_xmax = lp::X(n, 1);
  position_y3y4();
}

bool room_for(const curve_profile& f) {
  const int n = static_cast<int>(f.x.size());
  // Called before a point is added. At the limit the callers give up the read and store nothing,
  // whereas the CIF and Rietan readers keep the first Max_Points points.
  if (n < lp::Max_Points) return true;
  increase_maxpoints(n + 1);
  return false;
}

// The free-format values of a profile line: false when fewer than count numbers.
bool line_numbers(const std::string& text, std::size_t count, std::vector<double>& v) {
  v.clear();
  for (const std::string& word : split_values(text)) {
    // The line may hold more than count values; the rest is not even converted, so text after the
    // numbers is accepted. After a false result v may hold the values read up to the failure.
    if (v.size() == count) break;
    const auto value = number(word);
    if (!value) return false;
    v.push_back(*value);
  }
  return v.size() == count;
}

std::optional<std::string> companion_hkl(const std::string& name) {
  // The extension is searched in an upper-case copy of the same length, so the position found also
  // fits the name as written: "Run.plg" gives "Run.hkl". A name without this extension has no
  // companion.
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto at = upper.rfind(".PLG");
  if (at == std::string::npos) return std::nullopt;
  // The companion as written, then in either case.
  for (const char* extension : {".hkl", ".HKL"}) {
    const std::string candidate = name.substr(0, at) + extension;
    if (std::filesystem::exists(candidate)) return candidate;
  }
  return std::nullopt;
}

bool read_xnd_reflections(const std::string& name, curve_profile& f) {
  const auto lines = file_lines(name);
  // This file is read apart from data_unit, so errors must name it and its own line numbers;
  // cif_failure would name the profile file instead.
  const auto failure = [&](const std::string& text, std::size_t line) {
    lp::ier = 1;
    macros::gestion_des_erreurs(name, text + at_line(line));
    lp::ok = false;
    return false;
  };
  if (!lines || lines->size() < 2) return failure("Error reading header of XND hkl file !", lines ? lines->size() : 0);
  // The first two lines are the header. i counts from 0, hence i + 1 in the messages.
  for (std::size_t i = 2; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    if (trimmed(line).empty()) continue;
    int phase = 0, h = 0, k = 0, l = 0, wave = 0;
    double position = 0.0;
    const auto field = [&](std::size_t first, std::size_t width) {
      // Columns count from 1. A line that ends before the field gives an empty string, where
      // substr alone would throw for a start beyond the end.
      return first - 1 < line.size() ? line.substr(first - 1, width) : std::string();
    };
    if (macros::read_fields(field(7, 1), "(I1)", phase) != 0)
      return failure("Error reading phase index!", i + 1);
    if (macros::read_fields(field(9, 9), "(3I3)", h, k, l) != 0)
      return failure("Error reading h, k, l indices!", i + 1);
    if (macros::read_fields(field(20, 1), "(I1)", wave) != 0)
      return failure("Error reading wavelength index!", i + 1);
    if (macros::read_fields(field(22, 8), "(F8.0)", position) != 0 || !lp::real_value(position))
      return failure("Error reading Bragg position !", i + 1);
    lp::reflection_record r;
    // The file numbers its phases from 0 and the store from 1, so 0 becomes phase 1.
    r.phase = phase + 1, r.lambda_index = wave, r.h = h, r.k = k, r.l = l;
    r.label = runtime_format::format_line("(A1,3I3,A1)", std::string("("), h, k, l, std::string(")"));
    f.bragg.push_back(position), f.reflections.push_back(r);
  }
  return true;
}

}  // namespace

void lecture_fichier_debvin_gra() {
  lp::ok = true;
  curve_profile f;
  std::string line;
  std::vector<double> v;
  data_unit.next = 0;
  while (data_unit.read(line)) {
    if (trimmed(line).empty()) continue;
    if (!line_numbers(line, 4, v)) {
      cif_failure("Error reading \"X Yobs Ycalc ...\" line ! " + at_line(data_unit.number()));
      return;
    }
    // At the limit the whole read stops here, before the store has been touched.
    if (!room_for(f)) return;
    f.x.push_back(v[0]), f.yobs.push_back(v[1]), f.ycalc.push_back(v[2]), f.y4.push_back(v[3]);
  }
  if (f.x.empty()) {
    cif_failure("Error reading \"X Yobs Ycalc ...\" line ! : no point");
    return;
  }
  if (one_point_refused(f.x.size())) return;
  verif_allocate_xy(static_cast<int>(f.x.size()));
  if (alloc_ok == 0) return void(lp::ok = false);
  store_curves(f, true);
}

void lecture_fichier_xnd() {
  lp::ok = true;
  curve_profile f;
  // The companion is looked for before the profile is read, because it decides whether a line
  // needs three values or four.
  const std::optional<std::string> hkl = companion_hkl(data_file_name);
  const bool fourth = !hkl;
  std::string line;
  std::vector<double> v;
  data_unit.next = 0;
  while (data_unit.read(line)) {
    const std::string text = left_adjusted(trimmed(line));
    if (text.empty()) continue;
    if (text[0] == '#') {
      // The title comes from the very first line of the file and from no later comment.
      if (data_unit.number() == 1) f.title = left_adjusted(text.substr(1));
      // A comment line also drops the points gathered so far, so the profile is the run of points
      // after the last such line.
      f.x.clear(), f.yobs.clear(), f.ycalc.clear(), f.y4.clear();
      continue;
    }
    if (!line_numbers(text, fourth ? 4 : 3, v)) {
      cif_failure("Error reading \"X Yobs Ycalc ...\" line ! " + at_line(data_unit.number()));
      return;
    }
    if (!room_for(f)) return;
    // y4 is filled with zeros when it is not read, to stay as long as x.
    f.x.push_back(v[0]), f.yobs.push_back(v[1]), f.ycalc.push_back(v[2]), f.y4.push_back(fourth ? v[3] : 0.0);
  }
  if (f.x.empty()) {
    cif_failure("Error reading \"X Yobs Ycalc ...\" line ! : no point");
    return;
  }
  if (one_point_refused(f.x.size())) return;
  // The reflections are read before anything is allocated or stored, so an error in their file
  // leaves the profile shown before as it was.
  if (hkl && !read_xnd_reflections(*hkl, f)) return;
  verif_allocate_xy(static_cast<int>(std::max(f.x.size(), f.bragg.size())));
  if (alloc_ok == 0) return void(lp::ok = false);
  verif_allocate_reflexions(static_cast<int>(f.bragg.size()));
  if (alloc_ok == 0) return void(lp::ok = false);
  xnd_hkl_file_present = !fourth;
  if (!f.title.empty()) plot_title = f.title;
  store_curves(f, fourth);
}


// ---------------------------------------------------------------- Rietan-2000 profiles

void lecture_fichier_rietan2000_pat() {
  lp::ok = true;
  curve_profile f;
  std::vector<std::string> labels;
  std::vector<std::pair<float, float>> regions;
  std::string line;
  const auto failure = [](const std::string& text) {
    cif_failure(text + at_line(data_unit.number()));
    return false;
  };
  const auto begin = [&]() {
    // The line after a WAVES line must be BEGIN; anything else is reported as a wrong format.
    if (data_unit.read(line) && trimmed(line) == "BEGIN") return true;
    info_erroneous_format();
    return false;
  };
  // The lines of a block up to its END, each handed to take; false when the file ends first or take fails.
  const auto block = [&](const std::string& message, const auto& take) {
    while (true) {
      // A block without its END line is an error, so a file cut short is not taken for a complete
      // one.
      if (!data_unit.read(line)) return failure(message + ": the file ends inside the block");
      if (trimmed(line) == "END") return true;
      if (!take(line)) return false;
    }
  };
  const auto digit = [&](std::size_t column, int& value) {
    // Columns count from 1. "WAVES/O xphase_" has 15 characters and "WAVES Excrg" 11, so their
    // digits stand in columns 16 and 12. A line that is too short gives false.
    if (line.size() < column || !std::isdigit(static_cast<unsigned char>(line[column - 1]))) return false;
    value = line[column - 1] - '0';
    return true;
  };
  bool limit_shown = false;
  std::vector<double> v;
  data_unit.next = 0;
  while (data_unit.read(line)) {
    if (starts_with(line, "IGOR")) continue;
    if (starts_with(line, "X") || starts_with(line, "END")) break;
    if (starts_with(line, "WAVES/O twoth, yobs, ycal, delta, bg")) {
      if (!begin()) return;
      const bool read = block("Error reading line !", [&](const std::string& text) {
        // A row of five NaN is a gap in the curves and not a point; line_numbers is not asked to
        // read it.
        if (trimmed(left_adjusted(text)) == "NaN NaN NaN NaN NaN") return true;
        if (!line_numbers(text, 5, v)) return failure("Error readind X, Y, background values");
        if (static_cast<int>(f.x.size()) >= lp::Max_Points) {
          // The pattern keeps its first Max_Points points.
          if (!limit_shown) increase_maxpoints(static_cast<int>(f.x.size()) + 1), limit_shown = true;
          // The pattern is kept as far as it goes. Returning true lets the block be read on to its
          // END, so that the blocks after it are still found.
          lp::ok = true;
          return true;
        }
        // Five values are required but three kept: the difference is worked out again by
        // position_y3y4, and the background is not stored.
        f.x.push_back(v[0]), f.yobs.push_back(v[1]), f.ycalc.push_back(v[2]);
        return true;
      });
      if (!read) return;
    } else if (starts_with(line, "WAVES/O xrefl, yrefl") || starts_with(line, "WAVES/O xppp")) {
      // These blocks are read to their END and thrown away, which puts the reading position on the
      // next WAVES line.
      if (!begin() || !block("Error reading \"X_ref Ydiff\" line !", [](const std::string&) { return true; })) return;
    } else if (starts_with(line, "WAVES/O xphase_")) {
      int phase = 0;
      if (!digit(16, phase)) return void(failure("Error reading the phase number of \"WAVES/O xphase_\""));
      if (!begin()) return;
      const bool read = block("Error reading \"X_ref Ydiff\" line !", [&](const std::string& text) {
        // The first number of the line is the position of the reflection; the ordinate after it is
        // not needed, because position_y3y4 places the marks.
        if (!line_numbers(text, 1, v)) return failure("Error reading \"X_ref Ydiff\" line !");
        lp::reflection_record r;
        r.phase = phase, r.lambda_index = 1;
        f.bragg.push_back(v[0]), f.reflections.push_back(r);
        return true;
      });
      if (!read) return;
    } else if (starts_with(line, "WAVES/B/O h_")) {
      if (!begin()) return;
      const bool read = block("Error reading \"h k l\" line !", [&](const std::string& text) {
        int h = 0, k = 0, l = 0;
        if (macros::read_fields(text, "(I3,2I4)", h, k, l) != 0)
          return failure("Error reading \"h k l\" line !");
        // The indices come in blocks of their own, apart from the positions, so the labels are
        // gathered here and joined to the reflections after the whole file has been read.
        labels.push_back(runtime_format::format_line("(A1,3I3,A1)", std::string("("), h, k, l, std::string(")")));
        return true;
      });
      if (!read) return;
    } else if (starts_with(line, "WAVES Excrg")) {
      int region = 0;
      if (!digit(12, region)) return void(failure("Error reading the region number of \"WAVES Excrg\""));
      if (!begin()) return;
      float low = 0.0f, high = 0.0f;
      if (!data_unit.read(line) || !line_numbers(line, 1, v)) return void(failure("Error reading \"ALOW Ydiff\" line !"));
      low = static_cast<float>(v[0]);
      if (!data_unit.read(line) || !line_numbers(line, 1, v)) return void(failure("Error reading \"AHIGH Ydiff\" line !"));
      high = static_cast<float>(v[0]);
      // The limits may come in either order; a region is stored with its lower end first.
      if (high < low) std::swap(low, high);
      regions.push_back({low, high});
    } else {
      // Not a file of this kind: the driver says so.
      lp::ok = false;
      return;
    }
  }
  if (f.x.empty()) return void(failure("Error reading line !: no point"));
  if (one_point_refused(f.x.size())) return;
  // Labels and reflections are matched by their order in the file, across all phases: the third
  // label goes to the third position read. The phases must therefore come in the same order in
  // both kinds of block. Reflections beyond the last label stay without one.
  for (std::size_t k = 0; k < f.reflections.size() && k < labels.size(); ++k) f.reflections[k].label = labels[k];
  verif_allocate_xy(static_cast<int>(std::max(f.x.size(), f.bragg.size())));
  if (alloc_ok == 0) return void(lp::ok = false);
  verif_allocate_reflexions(static_cast<int>(f.bragg.size()));
  if (alloc_ok == 0) return void(lp::ok = false);
  store_curves(f, false);
  const int count = std::min<int>(static_cast<int>(regions.size()), lp::angle_min_zone_exclue.extent(1));
  // This must follow store_curves, which sets the number of regions to zero.
  lmo_box::nb_excluded_regions = count;
  for (int r = 1; r <= count; ++r)
    lp::angle_min_zone_exclue(r) = regions[r - 1].first, lp::angle_max_zone_exclue(r) = regions[r - 1].second;
  position_y3y4();
  lp::ok = true;
}

void passage_tof_d_cif() {
  const int n = lp::nombre_de_points(1);
  for (int i = 1; i <= n; ++i) {
    // The abscissa and tmp_X change places, with tmp_Y as scratch, so its contents are lost. A
    // point at 15000 with d = 2.1 ends with X = 2.1 and 15000 in tmp_X. Nothing is computed, hence
    // the way back is exact. tmp_X must hold the d spacings that store_block put there from the
    // file's d column.
    lp::tmp_Y(i) = lp::X(i, 1);
    lp::X(i, 1) = lp::X(i, 2) = lp::X(i, 3) = lp::tmp_X(i);
    lp::tmp_X(i) = lp::tmp_Y(i);
  }
  // The marks of pattern 4 have been in the store as d spacings since the read; giving back their
  // number is enough to show them on the new abscissa.
  lp::nombre_de_points(4) = cif_reflection_count;
  lp::nb_patterns = 4;
  lp::data_file_features(4).short_name = "Bragg_position";
}

void passage_d_tof_cif() {
  const int n = lp::nombre_de_points(1);
  for (int i = 1; i <= n; ++i) {
    // The same exchange as in passage_tof_d_cif: tmp_X now holds the times of flight and takes the
    // d spacings back. The two methods must be called in turn, since a second call of the same one
    // would undo the first.
    lp::tmp_Y(i) = lp::X(i, 1);
    lp::X(i, 1) = lp::X(i, 2) = lp::X(i, 3) = lp::tmp_X(i);
    lp::tmp_X(i) = lp::tmp_Y(i);
  }
  // The marks are d spacings and have no place on a time axis. Their positions stay in pattern 4
  // and their number in cif_reflection_count, ready for the next change to d.
  lp::nombre_de_points(4) = 0;
  lp::nb_patterns = 3;
}

}  // namespace lmo_file

namespace lmo_file {

void sort_single_crystal_data() {
  const int n = lp::nombre_de_points(1);
  // The sort works on copies counted from 0, while the store counts from 1.
  std::vector<double> x(n), y1(n), y2(n);
  std::vector<std::string> labels(n);
  std::vector<int> phases(n);
  for (int i = 1; i <= n; ++i) {
    x[i - 1] = lp::X(i, 1), y1[i - 1] = lp::Y(i, 1), y2[i - 1] = lp::Y(i, 2);
    // H_ref may hold fewer records than there are points; points beyond it get an empty label and
    // phase 0 and are not written back.
    if (i <= lp::H_ref.extent(1)) labels[i - 1] = lp::H_ref(i).label, phases[i - 1] = lp::H_ref(i).phase;
  }
  // An exchange sort: a later point moves before an earlier one only when its abscissa is smaller.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (x[j] < x[i]) {
        // The five arrays are exchanged together, so each point keeps its two ordinates, its label
        // and its phase.
        std::swap(x[i], x[j]), std::swap(y1[i], y1[j]), std::swap(y2[i], y2[j]);
        std::swap(labels[i], labels[j]), std::swap(phases[i], phases[j]);
      }
  for (int i = 1; i <= n; ++i) {
    // The three curves share one abscissa, so pattern 3 must get the new order too.
    lp::X(i, 1) = lp::X(i, 2) = lp::X(i, 3) = x[i - 1];
    if (lp::nombre_de_points(4) == n) lp::X(i, 4) = x[i - 1];  // the reflection marks stay on their points
    lp::Y(i, 1) = y1[i - 1], lp::Y(i, 2) = y2[i - 1];
    if (i <= lp::H_ref.extent(1)) lp::H_ref(i).label = labels[i - 1], lp::H_ref(i).phase = phases[i - 1];
  }
}

}  // namespace lmo_file
