// Laboratory exports of keyword lines and a block of counts: the PANalytical
// CSV and UDF exports and the JCP text export.
#include <cmath>
#include <string>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::begins_with;
using detail::fail;
using runtime_iostat::iostat_ok;

namespace {

// Columns from..to (from 1) of the line; empty when the range is empty.
std::string_view columns(const std::string& line, int from, int to) {
  // The first test gives an empty view for a reversed range, as when a line is too short for its
  // value, and keeps substr from starting beyond the text. A `to` past the end is cut by substr.
  if (from < 1 || to < from || static_cast<std::size_t>(from) > line.size()) return {};
  return std::string_view(line).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

// Values read in free format from the text, all finite; false otherwise
// (targets already read may have changed).
template <class... T>
bool values_from(std::string_view text, T&... targets) {
  // The finite check runs after a successful read, so a text that reads as infinity or NaN counts
  // as unreadable too.
  return runtime_format::read_list(text, targets...) == iostat_ok && (std::isfinite(double(targets)) && ...);
}

// A header value from columns from..L of the line, kept unchanged when it cannot be read.
template <class T>
void keep_or_read(const std::string& line, int from, int to, T& target) {
  // Reads into a copy, because a failed read may already have changed its target.
  T v = target;
  if (values_from(columns(line, from, to), v)) target = v;
}

void start(Diffraction_Pattern& p, bool constant_step) {
  detail::clear_error();
  detail::begin_file();
  p.constant_step = constant_step;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
}

// sigma = |y| and the extremes of y, once every value is a finite number.
void finish_counts(Diffraction_Pattern& p) {
  // sigma has to be filled first, since finite_points examines it together with x and y.
  for (int i = 1; i <= p.npts; ++i) p.sigma(i) = std::abs(p.y(i));
  if (detail::finite_points(p)) detail::set_extremes(p);
}

}  // namespace

// Takes header values from keyword lines in any order until "[Scan points]", skips the line of
// column titles and then reads one point per line. An unreadable header value is passed over, but
// an unreadable point ends the read with an error.
void Read_Pattern_Csv(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* eof_message = " Error reading a profile CSV-DATA file: end of file";
  constexpr std::size_t line_width = 180;
  Diffraction_Pattern& p = pattern;
  start(p, false);
  std::string line;
  int count_line = 0;
  for (;;) {
    if (!detail::read_text(unit, line, line_width)) {
      fail(eof_message);
      return;
    }
    // Lines are padded to the full width, so L marks the end of the real text.
    const int L = lsu::len_trim(line);
    if (line.compare(0, 7, "Title 1") == 0)
      lsu::assign_text(p.title, line.substr(7));
    else if (begins_with(line, "K-Alpha1 wavelength"))
      keep_or_read(line, 21, L, p.conv(1));
    else if (begins_with(line, "K-Alpha2 wavelength"))
      keep_or_read(line, 21, L, p.conv(2));
    else if (begins_with(line, "Ratio K-Alpha2/K-Alpha1"))
      keep_or_read(line, 25, L, p.conv(3));
    else if (begins_with(line, "Data angle range")) {
      // Both ends go through locals, so that a half-readable range does not change one limit
      // without the other.
      float lo = p.xmin, hi = p.xmax;
      if (values_from(columns(line, 18, L), lo, hi)) {
        p.xmin = lo;
        p.xmax = hi;
      }
    } else if (begins_with(line, "Scan step size"))
      keep_or_read(line, 16, L, p.step);
    else if (begins_with(line, "No. of points")) {
      keep_or_read(line, 15, L, p.npts);
      // Remembered so that a file that ends too early can be reported with the line that promised
      // the points.
      count_line = detail::lines_read;
    }
    else if (begins_with(line, "[Scan points]"))
      break;
  }
  // The column-title line; a file that ends there holds no points.
  if (!detail::read_text(unit, line, line_width)) {
    fail(eof_message);
    return;
  }
  if (p.npts < 1) {
    fail(" Error in (Csv)Intensity file, Number of points negative or zero!");
    return;
  }
  if (!detail::allocate_points(p, p.npts, eof_message)) return;
  for (int i = 1; i <= p.npts; ++i) {
    if (!detail::read_text(unit, line, line_width)) {
      detail::fail_short(eof_message, i - 1, p.npts, count_line);
      return;
    }
    // With a comma each side is read separately, so "10.01,250" gives x = 10.01 and y = 250;
    // without one both numbers are read from the whole line.
    const std::size_t comma = line.find(',');
    const bool ok = comma == std::string::npos
                        ? values_from(line, p.x(i), p.y(i))
                        : values_from(std::string_view(line).substr(0, comma), p.x(i)) &&
                              values_from(std::string_view(line).substr(comma + 1), p.y(i));
    if (!ok) {
      fail(" Error reading a profile CSV-DATA file: the point " + runtime_format::free_form(i) + ", line " +
           std::to_string(detail::lines_read) + ", is not a pair of numbers: \"" + detail::shifted(line).substr(0, 40) +
           "\"");
      return;
    }
  }
  // The ends of the points really read replace those of the header's angle range.
  p.xmin = p.x(1);
  p.xmax = p.x(p.npts);
  finish_counts(p);
}

// Takes the range and step from keyword lines until "RawScan", then reads the counts as one
// fixed-format block and computes x from the step, as the file lists no positions.
void Read_Pattern_Udf(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* eof_message = " Error reading a profile UDF-DATA file: end of file";
  constexpr std::size_t line_width = 132;
  Diffraction_Pattern& p = pattern;
  start(p, true);
  std::string line;
  int range_line = 0;
  for (bool first = true;; first = false) {
    if (!detail::read_text(unit, line, line_width)) {
      fail(eof_message);
      return;
    }
    if (first) lsu::assign_text(p.title, line);
    const int L = lsu::len_trim(line);
    if (begins_with(line, "LabdaAlpha1,")) {
      // The value ends two characters before the end of the text, here and in the keywords below:
      // a line of 30 characters is read from column 23 to 28. If nothing is left in between,
      // columns returns an empty view.
      keep_or_read(line, 23, L - 2, p.conv(1));
    } else if (begins_with(line, "LabdaAlpha2,")) {
      keep_or_read(line, 23, L - 2, p.conv(2));
    } else if (begins_with(line, "RatioAlpha21,")) {
      keep_or_read(line, 14, L - 2, p.conv(3));
    } else if (begins_with(line, "DataAngleRange,")) {
      const std::string_view range = columns(line, 16, L - 2);
      const std::size_t comma = range.find(',');
      if (comma != std::string_view::npos) {
        float lo = p.xmin, hi = p.xmax;
        // Both halves must be readable before either limit is changed.
        if (values_from(range.substr(0, comma), lo) && values_from(range.substr(comma + 1), hi)) {
          p.xmin = lo;
          p.xmax = hi;
        }
      }
    } else if (begins_with(line, "ScanStepSize,")) {
      keep_or_read(line, 14, L - 2, p.step);
      range_line = detail::lines_read;
      // The number of points is computed as soon as the step is met, from the xmin and xmax held
      // at that moment, so the DataAngleRange line has to come before this one. A range from 5 to
      // 10 in steps of 0.02 gives 250 + 1.2, cut to 251 points.
      p.npts = detail::points_of_range(p.xmin, p.step, p.xmax, 1.2f);
      if (p.npts <= 0) {
        fail(eof_message);
        return;
      }
    } else if (line.compare(0, 7, "RawScan") == 0) {
      break;
    }
  }
  if (!detail::allocate_points(p, p.npts, eof_message)) return;
  // Eight counts a line in fields of eight columns, each followed by a separator column.
  if (!detail::read_fixed_values(unit, detail::fields_of(8, {{8}, {1, 0, true}}), detail::first_points(p.y, p.npts),
                                 eof_message, range_line))
    return;
  // Uses the same xmin and step from which npts was derived, so positions and count agree.
  for (int i = 1; i <= p.npts; ++i) p.x(i) = p.xmin + static_cast<float>(i - 1) * p.step;
  finish_counts(p);
}

// Works through keyword lines up to "## END=", with the data block handled inside the same loop.
// DELTAX and NPOINTS must come before XYDATA, because the block needs the step for its positions
// and the count for its allocation.
void Read_Pattern_Jcp(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* eof_message = " Error reading a profile JCP-DATA file: end of file";
  constexpr const char* value_message = " Error reading a profile XRDML-DATA file: end of file";
  constexpr std::size_t line_width = 132;
  Diffraction_Pattern& p = pattern;
  start(p, false);
  bool have_data = false;
  int count_line = 0;
  std::string line;
  // Stricter than keep_or_read: an unreadable value raises the error, and the false result ends
  // the read at the check at the bottom of the loop.
  const auto read_value = [&](int from, auto& target, const char* message) {
    if (values_from(columns(line, from, lsu::len_trim(line)), target)) return true;
    fail(message);
    return false;
  };
  for (bool first = true;; first = false) {
    if (!detail::read_text(unit, line, line_width)) {
      fail(eof_message);
      return;
    }
    if (first) lsu::assign_text(p.title, line);
    bool ok = true;
    if (line.compare(0, 7, "## END=") == 0) break;
    if (begins_with(line, "##$WAVELENGTH ALPHA1="))
      ok = read_value(22, p.conv(1), " Error reading a profile  file: end of file");
    else if (begins_with(line, "##$WAVELENGTH ALPHA2="))
      ok = read_value(22, p.conv(2), value_message);
    else if (begins_with(line, "##$INTENSITY RATIO ALPHA2/ALPHA1="))
      ok = read_value(34, p.conv(3), value_message);
    else if (begins_with(line, "## FIRSTX="))
      ok = read_value(11, p.xmin, value_message);
    else if (line.compare(0, 10, "## LASTX= ") == 0)
      ok = read_value(11, p.xmax, value_message);
    else if (begins_with(line, "## DELTAX="))
      ok = read_value(11, p.step, value_message);
    else if (begins_with(line, "## NPOINTS=")) {
      ok = read_value(12, p.npts, value_message);
      count_line = detail::lines_read;
      // The comma expression raises the error and then yields false, so a count of zero or less
      // leaves by the same check as an unreadable one.
      if (ok && p.npts <= 0) ok = (fail(value_message), false);
    } else if (begins_with(line, "## XYDATA= X++<Y..Y>")) {
      // Lines of an abscissa and five ordinates; the abscissa is that of the line's first point.
      if (p.npts < 1 || !detail::allocate_points(p, p.npts, value_message)) {
        fail(value_message);
        return;
      }
      // Each line carries five points: 12 points take the lines that start at 1, 6 and 11. j - 1
      // is thus the number of points already stored when the file ends early.
      for (int j = 1; j <= p.npts; j += 5) {
        float x = 0.0f;
        float y[5] = {};
        if (!detail::read_text(unit, line, line_width)) {
          detail::fail_short(value_message, j - 1, p.npts, count_line);
          return;
        }
        // The format spans 9 + 1 + 55 = 65 columns; padding to 132 keeps all of them present on a
        // last line that holds fewer counts.
        if (runtime_format::read_formatted(line, "(f9.3,1x,5f11.3)", x, y[0], y[1], y[2], y[3], y[4]) != iostat_ok) {
          detail::fail_at_line(value_message, detail::lines_read,
                               "\"" + detail::shifted(line).substr(0, 40) + "\" is not an abscissa and five counts");
          return;
        }
        // The second condition drops the unused fields of the last line, which would otherwise be
        // written past the end of the arrays. With x = 20 and a step of 0.02, the third count of a
        // line lies at 20.04.
        for (int k = 0; k < 5 && j + k <= p.npts; ++k) {
          p.x(j + k) = x + static_cast<float>(k) * p.step;
          p.y(j + k) = y[k];
        }
      }
      have_data = true;
    }
    if (!ok) return;
  }
  // A file can reach "## END=" without a data block; that is reported as an error rather than
  // returned as an empty pattern.
  if (!have_data) {
    fail(eof_message);
    return;
  }
  finish_counts(p);
}

}  // namespace latx_diffraction_patterns
