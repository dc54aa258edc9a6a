// The pattern record: allocation of its point arrays and narrowing to a kind;
// the helpers that the readers and writers share.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_module_error.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;

namespace detail {

// Clears the note along with the flag and the message, so a remark about an earlier pattern does
// not stay behind.
void clear_error() {
  latx::clear_error(Err_Pattern, Err_Pattern_Mess);
  Pattern_Note.clear();
}

void fail(std::string_view message) { latx::raise_error(Err_Pattern, Err_Pattern_Mess, message); }

// Raises a negative n to 0 before the cast, which would otherwise turn -1 into a huge count, and
// cuts n to the array size: 8 points of an array of 5 give 5. The span points into the array and
// must not be used after the array is allocated again or freed.
std::span<float> first_points(latx::barray1<float>& a, int n) {
  return std::span<float>(a.data(), std::min(a.size(), static_cast<std::size_t>(std::max(n, 0))));
}

std::span<const float> first_points(const latx::barray1<float>& a, int n) {
  return std::span<const float>(a.data(), std::min(a.size(), static_cast<std::size_t>(std::max(n, 0))));
}

// Returns the open unit, or 0 after raising an error; units below 1 are refused, so 0 cannot be
// mistaken for a real one. A missing file gets its own message, other failures the caller's text.
// On success the unit is left open for the caller. The line count is not reset here, that is done
// by begin_file.
int open_for_reading(const std::string& name, std::string_view open_message) {
  if (!runtime_units::inquire_file(name).exists) {
    fail(" The file " + name + " doesn't exist");
    return 0;
  }
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  if (unit < 1 || runtime_units::open(unit, name, {.status = "old", .position = "rewind", .action = "read"}) !=
                      runtime_iostat::iostat_ok) {
    fail(std::string(open_message) + name);
    return 0;
  }
  return unit;
}

// The count is shared by the readers and appears in their messages; without this reset the line
// numbers would continue from the file before.
void begin_file() { lines_read = 0; }

// Widens w until the values fit with the requested blanks in front. With a fixed number of
// decimals the longest text belongs to the lowest or the highest value, so two trial prints are
// enough. With w = 8, d = 2 and one blank, -1234.5 prints as "-1234.50", 8 characters, and gives
// F9.2. No values leave w as it is.
std::string fitted_f(int w, int d, std::span<const float> values, int blanks) {
  if (!values.empty()) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const std::string format = "(F60." + std::to_string(d) + ")";
    for (const float v : {*low, *high})
      w = std::max(w, static_cast<int>(shifted(runtime_format::format_line(format, v)).size()) + blanks);
  }
  return "F" + std::to_string(w) + "." + std::to_string(d);
}

int fitted_i(int w, std::span<const int> values, int blanks) {
  for (const int v : values) w = std::max(w, static_cast<int>(std::to_string(v).size()) + blanks);
  return w;
}

// Pads or cuts the line to exactly width characters, so a caller can take fixed columns from it
// even when the file's line is shorter.
bool read_text(int unit, std::string& line, std::size_t width) {
  if (!read_whole_line(unit, line)) return false;
  line.resize(width, ' ');
  return true;
}

// Counts a line after it was read successfully, so lines_read is the number of the last line
// obtained and a failed read at the end of the file does not raise it.
bool read_whole_line(int unit, std::string& line) {
  if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok) return false;
  ++lines_read;
  return true;
}

// Lowers the count together with the file position, so a line that is read twice is counted once.
// A failed backspace leaves the count alone.
void step_back(int unit) {
  if (runtime_units::backspace(unit) == runtime_iostat::iostat_ok && lines_read > 0) --lines_read;
}

void fail_at_line(std::string_view message, int n, std::string_view detail) {
  fail(std::string(message) + " - line " + std::to_string(n) + ": " + std::string(detail));
}

void fail_short(std::string_view message, int read, int announced, int at) {
  fail(std::string(message) + " - the file ends at line " + std::to_string(lines_read) + " after " +
       std::to_string(read) + " of the " + std::to_string(announced) + " values" +
       (at > 0 ? " that line " + std::to_string(at) + " announces" : std::string()));
}

// Repeats the layout in order: a count of 10 and a layout of one skipped and one value field give
// 20 fields. A count of 0 or less gives an empty record.
std::vector<fixed_field> fields_of(int count, std::initializer_list<fixed_field> layout) {
  std::vector<fixed_field> record;
  for (int k = 0; k < count; ++k) record.insert(record.end(), layout.begin(), layout.end());
  return record;
}

namespace {

// The text of a field for a message: quoted, its blanks trimmed.
std::string quoted(std::string_view text) { return "\"" + shifted(text).substr(0, 20) + "\""; }

}  // namespace

// Fills values from lines laid out as record, and on failure raises an error and returns false
// with the values read so far already stored. before and total serve the message for a file that
// ends early: they add what earlier calls have read and replace this call's size as the expected
// count.
bool read_fixed_values(int unit, std::span<const fixed_field> record, std::span<float> values,
                       std::string_view message, int announced_at, int before, int total) {
  const std::size_t per_record = static_cast<std::size_t>(
      std::count_if(record.begin(), record.end(), [](const fixed_field& f) { return !f.skip; }));
  // Without a value field no line could add to got, and the loop would read on to the end of the
  // file. Such a record succeeds only when nothing is wanted.
  if (per_record == 0) return values.empty();
  std::size_t got = 0;
  std::string line;
  while (got < values.size()) {
    if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok) {
      fail_short(message, before + static_cast<int>(got), total > 0 ? total : static_cast<int>(values.size()),
                 announced_at);
      return false;
    }
    ++lines_read;
    // The last line may be partly filled: 23 values at 10 a line leave 3 for the third, and the
    // fields behind them are not looked at.
    const std::size_t want = std::min(per_record, values.size() - got);
    const std::size_t text_end = static_cast<std::size_t>(lsu::len_trim(line));
    std::size_t column = 0, taken = 0;
    for (const fixed_field& f : record) {
      if (taken == want) break;
      const std::size_t width = static_cast<std::size_t>(f.width);
      if (!f.skip) {
        const std::string field =
            lsu::fit_width(column < line.size() ? std::string_view(line).substr(column) : "", width);
        float x = 0.0f;
        if (!runtime_format::read_fixed_real(field, f.decimals, x)) {
          fail_at_line(message, lines_read,
                       "columns " + std::to_string(column + 1) + "-" + std::to_string(column + width) + ", " +
                           quoted(field) + ", is not a number");
          return false;
        }
        values[got + taken++] = x;
        // A line that stops inside the last wanted field may have lost digits, yet what remains
        // could still read as a number. With ten fields of width 8, text that ends at column 76 is
        // refused because the tenth value runs to column 80.
        if (taken == want && text_end < column + width) {
          fail_at_line(message, lines_read,
                       "the line ends before column " + std::to_string(column + width) + ", in value " +
                           std::to_string(taken) + " of its " + std::to_string(want));
          return false;
        }
      }
      // Skipped fields advance the column too, otherwise the values behind them would be read from
      // the wrong place.
      column += width;
    }
    got += taken;
  }
  return true;
}

// Reads words across as many lines as needed. What follows the last wanted value on its line is
// dropped, since the next read starts on a new line.
bool read_free_values(int unit, std::span<float> values, std::string_view message, int announced_at) {
  std::size_t got = 0;
  std::string line;
  while (got < values.size()) {
    if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok) {
      fail_short(message, static_cast<int>(got), static_cast<int>(values.size()), announced_at);
      return false;
    }
    ++lines_read;
    for (std::size_t at = 0; got < values.size();) {
      // A run of separators counts as one, so two commas in a row do not stand for an empty value.
      // The carriage return is among them so that files with CR LF line ends read the same.
      at = line.find_first_not_of(" \t,;\r", at);
      if (at == std::string::npos) break;
      const std::size_t end = std::min(line.find_first_of(" \t,;\r", at), line.size());
      const std::string word = line.substr(at, end - at);
      at = end;
      if (word.starts_with('/')) {
        fail_at_line(
            message, lines_read,
            "a \"/\" ends the values after " + std::to_string(got) + " of the " + std::to_string(values.size()));
        return false;
      }
      // r*v: the value v r times
      const std::size_t star = word.find('*');
      int repeat = 1;
      float x = 0.0f;
      // A count before the star must be at least 1, so "3*1.5" is accepted and "0*1.5" refused.
      // Infinity and NaN are refused even where the list reader takes them.
      const bool number =
          (star == std::string::npos ||
           (runtime_format::read_list(std::string_view(word).substr(0, star), repeat) == runtime_iostat::iostat_ok &&
            repeat >= 1)) &&
          runtime_format::read_list(
              star == std::string::npos ? std::string_view(word) : std::string_view(word).substr(star + 1), x) ==
              runtime_iostat::iostat_ok &&
          std::isfinite(x);
      if (!number) {
        fail_at_line(message, lines_read,
                     "value " + std::to_string(got + 1) + ", " + quoted(word) + ", is not a number");
        return false;
      }
      // A repeat that goes past the end is cut: 5*0 with two places left fills those two.
      for (int r = 0; r < repeat && got < values.size(); ++r) values[got++] = x;
    }
  }
  return true;
}

std::string shifted(std::string_view text) { return lsu::trim(lsu::adjustl(text)); }

// pos counts from 1. A position outside the text gives an empty string, so the 0 that find_text
// returns for a missing key can be passed on directly.
std::string text_from(std::string_view text, int pos) {
  if (pos < 1 || static_cast<std::size_t>(pos) > text.size()) return {};
  return shifted(text.substr(static_cast<std::size_t>(pos - 1)));
}

bool begins_with(std::string_view text, std::string_view key) { return text.substr(0, key.size()) == key; }

int find_text(std::string_view text, std::string_view key) {
  const std::size_t p = text.find(key);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Adds the half away from zero, so 2.5 moves to 3.0 and -2.5 to -3.0 before the conversion to int.
int nint(double x) { return latx::saturated_int(x < 0.0 ? x - 0.5 : x + 0.5); }

// The cast drops the fraction, so add has to cover both the first point and rounding errors: 10 to
// 20 in steps of 0.02 with add 1.5 gives about 501.5, hence 501. A step of 0 makes the quotient
// infinite or NaN and returns -1, as does a count above the limit.
int points_of_range(float first, float step, float last, float add) {
  const double n = (static_cast<double>(last) - first) / step + add;
  if (!std::isfinite(n) || n > max_pattern_points) return -1;
  return static_cast<int>(n);
}

// Needs x in ascending order for the binary search and returns a position counted from 1. For 1,
// 2, 3 the value 2.5 gives point 2, and so does 2 itself. Values outside the range give the first
// or last point, and 0 means there are no points.
int point_at_or_below(std::span<const float> x, int n, float v) {
  n = std::min(n, static_cast<int>(x.size()));
  if (n < 1) return 0;
  if (v <= x[0]) return 1;
  if (v >= x[static_cast<std::size_t>(n - 1)]) return n;
  return static_cast<int>(std::upper_bound(x.begin(), x.begin() + n, v) - x.begin());
}

void set_extremes(Diffraction_Pattern& pattern) {
  const std::span<const float> y = first_points(pattern.y, pattern.npts);
  if (y.empty()) {
    // Without points the limits are set the wrong way round, so the first value later compared
    // with them replaces both.
    pattern.ymin = std::numeric_limits<float>::max();
    pattern.ymax = -std::numeric_limits<float>::max();
    return;
  }
  const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
  pattern.ymin = *lo;
  pattern.ymax = *hi;
}

bool finite_points(const Diffraction_Pattern& pattern) {
  // A point beyond the end of an array counts as finite, so an array that was freed or is shorter,
  // such as sigma, does not make the pattern fail.
  const auto finite = [&](const latx::barray1<float>& a, int i) {
    return static_cast<std::size_t>(i) > a.size() || std::isfinite(a(i));
  };
  for (int i = 1; i <= pattern.npts; ++i)
    if (!finite(pattern.x, i) || !finite(pattern.y, i) || !finite(pattern.sigma, i)) {
      fail(" Error in Intensity file, a value of point " + runtime_format::free_form(i) +
           " is not a finite number");
      return false;
    }
  return true;
}

// Tests the limit before any memory is requested. The result is read from Err_Pattern, so an error
// still standing from before also gives false; clear it first.
bool allocate_points(Diffraction_Pattern& pattern, int n, std::string_view too_many_message) {
  if (n > max_pattern_points) {
    fail(too_many_message);
    return false;
  }
  Allocate_Diffraction_Pattern(pattern, n);
  return !Err_Pattern;
}

}  // namespace detail

namespace {

// Frees one point array and lowers its flag.
template <class T>
void drop(latx::barray1<T>& a, bool& flag) {
  a.deallocate();
  flag = false;
}

}  // namespace

// Without n_points the present npts is used. A given count is stored before it is checked, so a
// refused call with 0 leaves npts at 0 while the arrays stay as they were.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, std::optional<int> n_points) {
  if (n_points) pattern.npts = *n_points;
  const int n = n_points.value_or(pattern.npts);
  if (n < 1) {
    detail::fail(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  const auto real_array = [n](latx::barray1<float>& a, bool& flag) {
    a.allocate(latx::bounds{1, n});
    flag = true;
  };
  real_array(pattern.y, pattern.has_y);
  real_array(pattern.ycalc, pattern.has_ycalc);
  real_array(pattern.bgr, pattern.has_bgr);
  real_array(pattern.x, pattern.has_x);
  real_array(pattern.sigma, pattern.has_sigma);
  pattern.point_status.allocate(latx::bounds{1, n});
  // Points start with status 1; the other arrays are given no values here, so the caller has to
  // fill them before reading.
  pattern.point_status.fill(1);
  pattern.has_status = true;
  pattern.n_contrib.allocate(latx::bounds{1, n});
}

// DATA keeps x and y of the flagged arrays, DATAS also sigma, GRAPH sigma and the status, while
// RIETV loses just the status. Other kinds change nothing. Arrays are freed here and not created,
// so it has to follow the allocation, which would bring them back.
void Set_Pattern_Kind(Diffraction_Pattern& pattern, std::string_view kind) {
  const std::string k = lsu::trim(lsu::u_case(kind));
  if (k == "DATA" || k == "DATAS" || k == "GRAPH") {
    drop(pattern.ycalc, pattern.has_ycalc);
    drop(pattern.bgr, pattern.has_bgr);
  }
  if (k == "DATA") drop(pattern.sigma, pattern.has_sigma);
  if (k == "DATA" || k == "DATAS" || k == "RIETV") drop(pattern.point_status, pattern.has_status);
}

}  // namespace latx_diffraction_patterns
