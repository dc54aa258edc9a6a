// The Socabim UXD reader: underscore keywords, a data-block keyword, then
// data lines of intensities (with an angle first in the angle modes).
#include <cmath>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::begins_with;
using detail::fail;

namespace {

constexpr std::size_t line_width = 132;
constexpr const char* mode_message = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr const char* instr_message = " Error on Socabim UXD Intensity file, check your instr parameter!";

enum class data_mode { counts, count_rate, angle_counts, angle_count_rate };

bool angle_mode(data_mode m) { return m == data_mode::angle_counts || m == data_mode::angle_count_rate; }
bool rate_mode(data_mode m) { return m == data_mode::count_rate || m == data_mode::angle_count_rate; }

// The header state that is not kept in the record.
struct uxd_header {
  data_mode mode = data_mode::count_rate;
  float step_time = 0.0f;
  bool step_time_given = false;
  int count_line = 0;  // the line of _STEPCOUNT, 0 without one
};

// The value after the first "=" of the line read in free format; false when
// the line holds none or it cannot be read (the target is then unchanged).
template <class T>
bool header_value(const std::string& line, T& target) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  const std::string text = lsu::trim(line.substr(eq + 1));
  if (text.empty()) return false;
  T v{};
  if (runtime_format::read_list(text, v) != runtime_iostat::iostat_ok || !std::isfinite(double(v))) return false;
  target = v;
  return true;
}

// Applies one header line; true when it is a data-block keyword.
bool header_line(const std::string& line, Diffraction_Pattern& p, uxd_header& h) {
  struct block {
    const char* key;
    data_mode mode;
  };
  for (const block& b : {block{"_COUNTS", data_mode::counts}, block{"_CPS", data_mode::count_rate},
                         block{"_2THETACOUNTS", data_mode::angle_counts},
                         block{"_2THETACPS", data_mode::angle_count_rate}})
    if (begins_with(line, b.key)) {
      h.mode = b.mode;
      return true;
    }
  if (begins_with(line, "_2THETA") || begins_with(line, "_START"))
    header_value(line, p.xmin);
  else if (begins_with(line, "_STEPSIZE"))
    header_value(line, p.step);
  else if (begins_with(line, "_STEPTIME"))
    h.step_time_given = header_value(line, h.step_time) || h.step_time_given;
  else if (begins_with(line, "_STEPCOUNT") && header_value(line, p.npts))
    h.count_line = detail::lines_read;
  else if (begins_with(line, "_WL1"))
    header_value(line, p.conv(1));
  else if (begins_with(line, "_WL2"))
    header_value(line, p.conv(2));
  else if (begins_with(line, "_WLRATIO"))
    header_value(line, p.conv(3));
  return false;
}

// The lines of the file, counted so that a failure can name its line.
struct uxd_lines {
  int unit;
  int number = 0;
  bool read(std::string& line) {
    if (!detail::read_text(unit, line, line_width)) return false;
    ++number;
    return true;
  }
  // The next line that is not blank; false at the end of the file.
  bool next_nonblank(std::string& line) {
    do {
      if (!read(line)) return false;
    } while (lsu::is_blank(line));
    return true;
  }
  void back() {
    detail::step_back(unit);
    --number;
  }
};

// The values of a data line, split by the separator or, without one, by
// blanks; false when a field is not one number, which `bad` then holds.
bool line_values(const std::string& line, char separator, std::vector<float>& values, std::string& bad) {
  values.clear();
  std::vector<std::string> texts;
  if (separator != ' ') {
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(separator, from)) != std::string::npos; from = at + 1)
      texts.push_back(line.substr(from, at - from));
    texts.push_back(line.substr(from));
  } else {
    std::size_t p = 0;
    while ((p = line.find_first_not_of(' ', p)) != std::string::npos) {
      const std::size_t end = std::min(line.find(' ', p), line.size());
      texts.push_back(line.substr(p, end - p));
      p = end;
    }
  }
  for (const std::string& t : texts) {
    const std::string field = detail::shifted(t);
    float v = 0.0f;
    if (field.empty() || field.find_first_of(" \t,;/") != std::string::npos ||
        runtime_format::read_list(field, v) != runtime_iostat::iostat_ok || !std::isfinite(v)) {
      bad = lsu::trim(t);
      return false;
    }
    values.push_back(v);
  }
  return true;
}

// The separator of the first data line: a tab, ";" or ",", else blanks.
char separator_of(const std::string& line) {
  for (const char c : {'\t', ';', ','})
    if (line.find(c) != std::string::npos) return c;
  return ' ';
}

}  // namespace

void Read_Pattern_Socabim(int unit, Diffraction_Pattern& pattern) {
  detail::clear_error();
  detail::begin_file();
  Diffraction_Pattern& p = pattern;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  uxd_header h;
  uxd_lines in{unit};
  std::string line;
  do {
    if (!in.read(line)) {
      fail(mode_message);
      return;
    }
  } while (!header_line(line, p, h));
  if (line.find('=') != std::string::npos && !in.read(line)) {
    fail(mode_message);
    return;
  }
  if (p.npts < 1) {
    if (!(p.step > 1.0e-6f)) {
      fail(" Error in Intensity file, Number of points negative or zero!");
      return;
    }
    p.npts = std::max(1, detail::nint((160.0 - p.xmin) / p.step + 1.0));
  }
  if (rate_mode(h.mode) && !(h.step_time_given && h.step_time > 0.0f)) {
    fail(" Error on Socabim UXD Intensity file, count rates without a positive _STEPTIME");
    return;
  }
  while (lsu::is_blank(line))
    if (!in.read(line)) {
      fail(instr_message);
      return;
    }
  if (h.mode != data_mode::count_rate && line.find('=') != std::string::npos && !in.next_nonblank(line)) {
    fail(instr_message);
    return;
  }
  if (!detail::allocate_points(p, p.npts, instr_message)) return;
  if (!in.next_nonblank(line)) {
    fail(instr_message);
    return;
  }
  const char separator = separator_of(line);
  in.back();

  // The data lines up to the end of the file or the header of a further range
  // (a keyword or a comment line); any other line that is not numbers is an error.
  std::vector<float> y;
  y.reserve(static_cast<std::size_t>(p.npts));
  std::vector<float> values;
  const std::size_t skip = angle_mode(h.mode) ? 1 : 0;
  while (in.read(line)) {
    if (lsu::is_blank(line)) continue;
    std::string bad;
    const std::string text = lsu::trim(lsu::adjustl(line));
    if (!line_values(lsu::trim(line), separator, values, bad) || values.size() <= skip) {
      // Before any value the file has no data: the instr message below says so.
      if (y.empty() || text.starts_with('_') || text.starts_with(';')) break;
      fail(" Error on Socabim UXD Intensity file, line " + std::to_string(in.number) + ": " +
           (bad.empty() ? "no intensity in \"" + text + "\"" : "\"" + bad + "\" is not a number"));
      return;
    }
    y.insert(y.end(), values.begin() + static_cast<std::ptrdiff_t>(skip), values.end());
    if (y.size() > static_cast<std::size_t>(detail::max_pattern_points)) {
      fail(instr_message);
      return;
    }
  }
  const int n = static_cast<int>(y.size());
  if (n < 1) {
    fail(instr_message);
    return;
  }
  // A range whose _STEPCOUNT announces more points than its data lines hold is cut.
  if (h.count_line > 0 && n < p.npts) {
    fail(" Error on Socabim UXD Intensity file, the data end at line " + std::to_string(in.number) + " after " +
         std::to_string(n) + " of the " + std::to_string(p.npts) + " points that _STEPCOUNT (line " +
         std::to_string(h.count_line) + ") announces");
    return;
  }
  if (n > p.npts && !detail::allocate_points(p, n, instr_message)) return;
  p.npts = n;
  p.xmax = p.xmin + static_cast<float>(n - 1) * p.step;
  for (int j = 1; j <= n; ++j) {
    p.y(j) = y[static_cast<std::size_t>(j - 1)];
    p.sigma(j) = rate_mode(h.mode) ? std::abs(p.y(j)) / h.step_time : p.y(j);
    p.x(j) = p.xmin + static_cast<float>(j - 1) * p.step;
  }
  if (!detail::finite_points(p)) return;
  detail::set_extremes(p);
}

}  // namespace latx_diffraction_patterns
