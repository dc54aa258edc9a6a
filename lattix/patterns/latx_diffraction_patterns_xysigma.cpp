// The XYSigma reader: plain XYSIGMA files, XYDATA files and pair-distribution
// (G(r)) files. The file is read once into memory; its points are read line
// by line as the free-format field reader reads them: directly when a line is
// plain numbers between blanks, through the field reader otherwise.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_math_general.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::fail;
using detail::find_text;
using detail::text_from;

namespace {

constexpr std::size_t line_width = 180;
constexpr const char* points_message = " Error in Intensity/Profile file, Number of points negative or zero!";
constexpr const char* xysigma_message = " Error reading a profile DATA file of XYSigma format";
constexpr const char* gr_marker = "#L r(A)";

// What the header lines set besides the record's texts.
struct header_values {
  float x_factor = 1.0f;
  float y_factor = 1.0f;
  int interpolation = 0;
  float interpolation_step = 0.0f;
  std::string text;  // header lines, each ended by a NUL
};

void append_header(header_values& h, const std::string& line) { h.text += lsu::trim(line) + '\0'; }

// The label keywords of a header line; true when one of them was found. With
// first_only the first match decides.
bool read_labels(Diffraction_Pattern& p, const std::string& line, bool first_only) {
  struct label {
    const char* key;
    int offset;
    std::string& target;
  };
  const label labels[] = {{"TITLE", 5, p.title},
                          {"Scattering variable:", 20, p.scat_var},
                          {"Legend_X", 9, p.legend_x},
                          {"Legend_Y", 9, p.legend_y}};
  bool found = false;
  for (const label& l : labels) {
    const int k = find_text(line, l.key);
    if (k == 0) continue;
    lsu::assign_text(l.target, text_from(line, k + l.offset));
    found = true;
    if (first_only) return true;
  }
  return found;
}

// The INTER line: keyword, the two scale factors, the interpolation flag and step.
bool read_inter(std::string line, header_values& h) {
  std::string format(180, ' ');
  lsu::init_findfmt();
  lsu::FindFMT(0, line, "5ffif", format);
  std::string keyword(5, ' ');
  if (lsu::findfmt_error != 0 ||
      runtime_format::read_formatted(line, lsu::trim(format), keyword, h.x_factor, h.y_factor, h.interpolation,
                                     h.interpolation_step) != runtime_iostat::iostat_ok) {
    fail(" Error reading");
    return false;
  }
  if (!(h.x_factor > 0.0f)) h.x_factor = 1.0f;
  if (!(h.y_factor > 0.0f)) h.y_factor = 1.0f;
  return true;
}

// The lines of a file, read once, and the next one to take.
class file_lines {
 public:
  // Every line left on the unit.
  explicit file_lines(int unit) {
    std::string record;
    while (runtime_units::read_line(unit, record) == runtime_iostat::iostat_ok) {
      text_ += record;
      starts_.push_back(text_.size());
    }
  }

  int count() const { return static_cast<int>(starts_.size()) - 1; }
  // Line k, from 0, as read.
  std::string_view at(int k) const {
    return std::string_view(text_).substr(starts_[k], starts_[k + 1] - starts_[k]);
  }
  // The next line, as read; none at the end.
  std::optional<std::string_view> next() {
    if (next_ >= count()) return std::nullopt;
    return at(next_++);
  }
  // The next line in a text of width characters, blank-padded or cut; false at the end.
  bool next(std::string& line, std::size_t width) {
    const std::optional<std::string_view> l = next();
    if (!l) return false;
    line.assign(l->substr(0, std::min(l->size(), width)));
    line.resize(width, ' ');
    return true;
  }
  // Steps back over the line taken last.
  void back() { --next_; }
  // The number of the line taken last (from 1).
  int line() const { return next_; }

 private:
  std::string text_;
  std::vector<std::size_t> starts_{0};
  int next_ = 0;
};

// The five header lines of an XYDATA file.
bool read_xydata_header(file_lines& lines, Diffraction_Pattern& p, header_values& h) {
  std::string line;
  for (int n = 1; n <= 5; ++n) {
    if (!lines.next(line, line_width)) {
      fail(xysigma_message);
      return false;
    }
    append_header(h, line);
    read_labels(p, line, false);
    if (line.compare(0, 5, "INTER") == 0 && !read_inter(line, h)) return false;
    if (line.compare(0, 4, "TEMP") == 0) {
      float t = 0.0f;
      if (runtime_format::read_list(std::string_view(line).substr(4, 76), t) != runtime_iostat::iostat_ok)
        t = 0.0f;
      p.t_sample = t;
      p.t_setting = t;
    }
  }
  return true;
}

// The header lines of a plain file, up to the first data line, which is stepped back over.
bool read_plain_header(file_lines& lines, Diffraction_Pattern& p, header_values& h) {
  std::string line;
  for (;;) {
    if (!lines.next(line, line_width)) {
      fail(xysigma_message);
      return false;
    }
    line = lsu::adjustl(line);
    if (read_labels(p, line, true) || line[0] == '!' || line[0] == '#') {
      append_header(h, line);
      continue;
    }
    float a = 0.0f, b = 0.0f;
    if (runtime_format::read_list(line, a, b) == runtime_iostat::iostat_ok) break;
    append_header(h, line);
  }
  lines.back();
  lsu::init_findfmt();
  return true;
}

// The first h lines of a G(r) file.
void read_gr_header(file_lines& lines, Diffraction_Pattern& p, header_values& h, int count) {
  std::string line;
  for (int n = 1; n <= count && lines.next(line, line_width); ++n) {
    append_header(h, line);
    if (const int k = find_text(line, "title="); k > 0) lsu::assign_text(p.title, text_from(line, k + 6));
  }
  lsu::assign_text(p.scat_var, "Distance");
  lsu::assign_text(p.legend_x, "Distance R(Angstroms)");
  lsu::assign_text(p.legend_y, "G(R)x1000");
}

// Resamples y and sigma onto the grid xmin + (k - 1) step, k = 1..npts, by
// natural cubic splines through the n points read.
void resample(Diffraction_Pattern& p, int n) {
  if (n < 2) return;
  const std::vector<float> x(p.x.data(), p.x.data() + n);
  for (latx::barray1<float>* a : {&p.y, &p.sigma}) {
    const std::vector<float> v(a->data(), a->data() + n);
    std::vector<float> d2(static_cast<std::size_t>(n));
    latx_math_general::spline(x, v, n, 9.9e32f, 9.9e32f, d2);
    std::vector<float> g(static_cast<std::size_t>(p.npts));
    for (int k = 1; k <= p.npts; ++k)
      latx_math_general::splint(x, v, d2, n, p.xmin + static_cast<float>(k - 1) * p.step, g[k - 1]);
    for (int k = 1; k <= p.npts; ++k) (*a)(k) = a == &p.sigma ? std::abs(g[k - 1]) : g[k - 1];
  }
  for (int k = 1; k <= p.npts; ++k) p.x(k) = p.xmin + static_cast<float>(k - 1) * p.step;
  p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
}

// The float nearest to m 10^e, from one rounding in double precision: m <
// 2^53 and 10^|e| are exact doubles, so that m 10^e is rounded once, and its
// nearest float is that of m 10^e unless it lies halfway between two floats;
// none then, and for values beyond the normal floats (but 0).
std::optional<float> nearest_float(std::uint64_t m, int e) {
  static constexpr std::array<double, 23> powers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (m >= (std::uint64_t{1} << 53) || e < -22 || e > 22) return std::nullopt;
  const double d = e < 0 ? static_cast<double>(m) / powers[-e] : static_cast<double>(m) * powers[e];
  const float f = static_cast<float>(d);
  if (m != 0 && !(f >= std::numeric_limits<float>::min() && f <= std::numeric_limits<float>::max()))
    return std::nullopt;
  // Halfway: the 29 bits of the double beyond the float's are 1 and 28 zeros.
  constexpr std::uint64_t beyond_float = (std::uint64_t{1} << 29) - 1;
  if ((std::bit_cast<std::uint64_t>(d) & beyond_float) == std::uint64_t{1} << 28) return std::nullopt;
  return f;
}

// The first four numbers of a data line (0 for those it lacks) when the line
// is plain numbers separated by blanks, each [sign] digits [. digits]
// [exponent] as FindFMT takes a real field, with the value that its format
// reads (the float nearest to the decimal written); nothing for any other
// line. What follows the fourth number is not looked at. count, when given,
// receives the count of numbers read (at most four).
std::optional<std::array<float, 4>> plain_numbers(std::string_view line, int* count = nullptr) {
  std::array<float, 4> values{};
  std::size_t i = 0;
  const std::size_t n = line.size();
  if (count) *count = 0;
  for (float& value : values) {
    while (i < n && line[i] == ' ') ++i;
    if (i == n) return values;
    if (count) ++*count;
    const std::size_t start = i;
    const bool negative = line[i] == '-';
    if (line[i] == '+' || line[i] == '-') ++i;
    std::uint64_t m = 0;
    int digits = 0, significant = 0, exponent = 0;
    const auto take_digits = [&](bool fraction) {
      for (; i < n && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        if (m == 0 && line[i] == '0') {
          if (fraction) --exponent;
          continue;
        }
        if (++significant > 19) continue;  // beyond a 64-bit mantissa: left to from_chars
        m = 10 * m + static_cast<std::uint64_t>(line[i] - '0');
        if (fraction) --exponent;
      }
    };
    take_digits(false);
    if (i < n && line[i] == '.') {
      ++i;
      take_digits(true);
    }
    if (digits == 0) return std::nullopt;
    std::size_t exponent_at = 0;
    if (i < n && (line[i] == 'e' || line[i] == 'E' || line[i] == 'd' || line[i] == 'D')) {
      exponent_at = i++;
      const bool minus = i < n && line[i] == '-';
      if (i < n && (line[i] == '+' || line[i] == '-')) ++i;
      int written = 0, exponent_digits = 0;
      for (; i < n && line[i] >= '0' && line[i] <= '9'; ++i, ++exponent_digits)
        written = std::min(10 * written + (line[i] - '0'), 100000);
      if (exponent_digits == 0) return std::nullopt;
      exponent += minus ? -written : written;
    }
    if (i < n && line[i] != ' ') return std::nullopt;
    if (const std::optional<float> f = significant <= 19 ? nearest_float(m, exponent) : std::nullopt) {
      value = negative ? -*f : *f;
      continue;
    }
    // from_chars reads the number as written but for a leading "+" and a "D" exponent.
    std::string_view number = line.substr(start, i - start);
    if (number[0] == '+') number.remove_prefix(1);
    std::string text(number);
    if (exponent_at > 0) text[exponent_at - (i - number.size())] = 'e';
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  }
  return values;
}

// The count of numbers of a line made of plain numbers between blanks or
// tabs, each read as a point line's number; 0 for any other line.
int plain_count(std::string_view line) {
  int count = 0;
  for (std::size_t at = 0;;) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return count;
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    if (!plain_numbers(line.substr(at, end - at))) return 0;
    ++count;
    at = end;
  }
}

// The first number of a line of plain numbers (see plain_count).
float first_number(std::string_view line) {
  const std::size_t at = line.find_first_not_of(" \t");
  return (*plain_numbers(line.substr(at, std::min(line.find_first_of(" \t", at), line.size()) - at)))[0];
}

// True when the first line of a plain file is a point that the data lines
// after it continue rather than a title: two to four numbers, as many as the
// next line that is not blank or a comment holds, and an x one step before
// theirs: the points run one way from it, and its step to the second point
// lies within the steps of the next points (up to ten of them), widened by a
// tenth of their size for the rounding of the x written. A line "2 3" before
// points that run from 4.00 in steps of 0.02 is a title. A file of two data
// lines keeps its first line as a point when it holds as many numbers.
bool first_line_is_point(const file_lines& lines) {
  const auto text = [&](int k) { return lines.at(k).substr(0, std::min(lines.at(k).size(), line_width)); };
  const auto next_data = [&](int k) {
    for (++k; k < lines.count(); ++k) {
      const std::size_t at = text(k).find_first_not_of(" \t");
      if (at != std::string_view::npos && text(k)[at] != '!' && text(k)[at] != '#') break;
    }
    return k;
  };
  const int n = plain_count(text(0));
  if (n < 2 || n > 4) return false;
  int k = next_data(0);
  if (k == lines.count() || plain_count(text(k)) != n) return false;
  constexpr int following_steps = 10;
  std::vector<float> x{first_number(text(0)), first_number(text(k))};
  for (k = next_data(k); k < lines.count() && x.size() < following_steps + 2 && plain_count(text(k)) >= 2;
       k = next_data(k))
    x.push_back(first_number(text(k)));
  if (x.size() == 2) return true;
  const float first_step = x[1] - x[0];
  float low = x[2] - x[1], high = low;
  for (std::size_t i = 2; i + 1 < x.size(); ++i) {
    low = std::min(low, x[i + 1] - x[i]);
    high = std::max(high, x[i + 1] - x[i]);
  }
  const bool one_way = first_step > 0.0f ? low >= 0.0f : first_step < 0.0f && high <= 0.0f;
  const float margin = 0.1f * std::max(std::abs(low), std::abs(high));
  return one_way && first_step >= low - margin && first_step <= high + margin;
}

// The count of the fields of a FindFMT format "(f8.0,f6.0,f1.0,f1.0)" that
// lie on a line of the given trimmed length: the fields present cover the
// line up to its end, those that it lacks come after it.
int fields_on_line(std::string_view format, int length) {
  int count = 0;
  int end = 0;
  for (std::size_t at = format.find('f'); at != std::string_view::npos; at = format.find('f', at + 1)) {
    int width = 0;
    for (std::size_t k = at + 1; k < format.size() && format[k] >= '0' && format[k] <= '9'; ++k)
      width = 10 * width + (format[k] - '0');
    end += width;
    if (end > length) break;
    ++count;
  }
  return count;
}

// Takes the next data line of the points and its first four numbers,
// passing over blank lines and lines beginning with "!" or "#", as FindFMT
// with the fields "ffff" and the format it builds for the line read them:
// line receives the line's first 180 characters, and the line count and the
// error state of FindFMT end as they would. False at the end of the lines
// (FindFMT then meets the end of the unit: error -1) or with the error state
// of FindFMT or of the formatted read set.
// count receives the count of the line's numbers, at most four.
bool read_point_line(file_lines& lines, int unit, std::string& line, std::string& format,
                     std::array<float, 4>& values, int& count, bool& read_error) {
  read_error = false;
  std::string_view data;
  for (;;) {
    const std::optional<std::string_view> record = lines.next();
    if (!record) {
      lsu::FindFMT(unit, line, "ffff", format);
      return false;
    }
    data = record->substr(0, std::min(record->size(), line_width));
    if (!lsu::is_blank(data) && data[0] != '!' && data[0] != '#') break;
    lsu::inc_linenum(1);
  }
  if (const std::optional<std::array<float, 4>> plain = plain_numbers(data, &count); plain) {
    lsu::inc_linenum(1);
    lsu::findfmt_error = 0;
    values = *plain;
    return true;
  }
  lsu::assign_text(line, data);
  lsu::FindFMT(0, line, "ffff", format);
  if (lsu::findfmt_error != 0) return false;
  values = {};
  read_error = runtime_format::read_formatted(line, lsu::trim(format), values[0], values[1], values[2], values[3]) !=
               runtime_iostat::iostat_ok;
  count = fields_on_line(format, lsu::len_trim(line));
  return !read_error;
}

// Whether a line ends the header of a G(r) file: one holding the marker
// "#L r(A)", or, in a G(r) file, the column line "#L" that names its columns
// however it spells them ("#L r G(r) dr dG(r)", "#L r($\AA$)  G($\AA^{-2}$)").
bool gr_header_end(std::string_view line, bool gr) {
  if (line.find(gr_marker) != std::string_view::npos) return true;
  if (!gr) return false;
  const std::size_t at = line.find_first_not_of(" \t");
  return at != std::string_view::npos && line.substr(at, 2) == "#L" &&
         (at + 2 == line.size() || line[at + 2] == ' ' || line[at + 2] == '\t');
}

// The lines of the file counted after the last line that ends a G(r) header,
// and the header length h: the lines from the start of the file up to and
// including that line. A header may hold tables of its own, each under its
// own "#L" line, before the column line of the points: the header ends at the
// last of them, and every line before it is the header's.
void count_lines(const file_lines& lines, bool gr, int& points, int& header_lines) {
  points = 0;
  header_lines = 1;
  for (int k = 0; k < lines.count(); ++k) {
    ++points;
    if (gr_header_end(lines.at(k), gr)) {
      header_lines = k + 1;
      points = 0;
    }
  }
}

}  // namespace

void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& pattern, const bool* gr_file, std::string* header) {
  detail::clear_error();
  Diffraction_Pattern& p = pattern;
  p.t_sample = 0.0f;
  p.t_setting = 0.0f;
  p.monitor = 0.0f;
  lsu::assign_text(p.scat_var, "");
  if (header) lsu::set_text(*header, "");

  file_lines lines(unit);
  const bool gr = gr_file != nullptr;
  int n0 = 0;
  int h_lines = 1;
  count_lines(lines, gr, n0, h_lines);
  if (n0 == 0) {
    fail(points_message);
    return;
  }

  header_values h;
  if (gr) {
    read_gr_header(lines, p, h, h_lines);
  } else {
    std::string line;
    if (!lines.next(line, line_width)) {
      fail(xysigma_message);
      return;
    }
    const bool xydata = line.compare(0, 6, "XYDATA") == 0;
    if (!xydata && first_line_is_point(lines)) {
      // A file of points alone, without a title line.
      lsu::assign_text(p.title, "");
      lines.back();
      lsu::init_findfmt();
    } else {
      lsu::assign_text(p.title, line);
      if (!(xydata ? read_xydata_header(lines, p, h) : read_plain_header(lines, p, h))) return;
    }
    if (h.interpolation == 0)
      p.constant_step = false;
    else if (h.interpolation == 1 || h.interpolation == 2)
      p.constant_step = true;
  }
  if (header) lsu::set_text(*header, h.text);
  if (!detail::allocate_points(p, n0, points_message)) return;

  // The points, up to the end of the file or an end-marker line of zeros.
  float variance_sum = 0.0f;
  float difference_sum = 0.0f;
  int n = 0;
  std::string line(line_width, ' ');
  std::string format(line_width, ' ');
  // Whether the first point line gives a deviation: a line of a file whose
  // points have theirs that lacks it (a cut line), or the other way round,
  // would take a deviation unlike those of the other points.
  const int sigma_column = gr ? 4 : 3;
  bool deviations = false;
  while (n < n0) {
    std::array<float, 4> fields{};
    int count = 0;
    bool read_error = false;
    if (!read_point_line(lines, unit, line, format, fields, count, read_error)) {
      if (lsu::findfmt_error == -1) {  // the end of the file ends the points; it is no error of the caller's
        lsu::findfmt_error = 0;
        break;
      }
      detail::fail_at_line(read_error ? " Error in Intensity file, check your instr parameter!"
                                      : " Error reading X,Y, Sigma Ycalc in profile DATA file",
                           lines.line(), "\"" + detail::shifted(line).substr(0, 60) + "\"");
      return;
    }
    const int j = n + 1;
    const float x = fields[0], y = fields[1];
    const float s = gr ? fields[3] : fields[2];
    const float c = gr ? 0.0f : fields[3];
    if (j > 10 && std::abs(x) < 1.0e-6f && y < 1.0e-6f && s < 1.0e-6f) break;
    if (j == 1) deviations = count >= sigma_column;
    if (count < 2 || (count >= sigma_column) != deviations) {
      const std::string what = count < 2 ? "a point takes X and Y"
                               : deviations ? "the points before it give a deviation"
                                            : "the points before it give none";
      detail::fail_at_line(" Error reading X,Y, Sigma Ycalc in profile DATA file", lines.line(),
                           std::to_string(count) + (count == 1 ? " value, " : " values, ") + what + ": \"" +
                               detail::shifted(lines.at(lines.line() - 1)).substr(0, 24) + "\"");
      return;
    }
    p.x(j) = x * h.x_factor;
    p.y(j) = y * h.y_factor;
    if (!gr) p.ycalc(j) = c * h.y_factor;
    const float scaled = s * h.y_factor;
    const float v = scaled * scaled;
    variance_sum += v;
    p.sigma(j) = v < 1.0e-6f ? 1.0f : v;
    if (j >= 2) difference_sum += p.x(j) - p.x(j - 1);
    n = j;
  }
  if (n < 1) {
    fail(points_message);
    return;
  }
  p.xmin = p.x(1);
  p.xmax = p.x(n);
  if (variance_sum < 1.0e-6f)
    for (int i = 1; i <= n; ++i) p.sigma(i) = std::abs(p.y(i));

  const float mean_step = n > 1 ? difference_sum / static_cast<float>(n - 1) : 0.0f;
  p.step = mean_step;
  p.npts = n;
  const bool interpolate = h.interpolation != 0 && h.interpolation != 2 && h.interpolation_step > 0.0f;
  if (interpolate) {
    const int m = latx::saturated_int((p.xmax - p.xmin) / h.interpolation_step + 1.05);
    if (m >= 1 && m <= n0) {
      p.step = h.interpolation_step;
      p.npts = m;
    }
    resample(p, n);
  } else if (h.interpolation != 0 && h.interpolation != 2) {
    p.constant_step = false;
  }
  if (!detail::finite_points(p)) return;
  detail::set_extremes(p);
}

}  // namespace latx_diffraction_patterns
