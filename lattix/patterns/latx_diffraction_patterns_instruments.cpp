// The fixed layouts of three families of powder diffractometers: J4Q, Q84 and J4P.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::fail;
using runtime_iostat::iostat_ok;

namespace {

// Turns the text of a unit into a Diffraction_Pattern for three fixed layouts. Each reader clears
// the error state and restarts the line count, takes title and scalars from the header lines,
// allocates the points, fills x, y and sigma, and ends by checking that the points are finite and
// setting the extremes. Two of the readers hand count and intensity pairs to set_pairs, while Q84
// works out sigma itself. A failure returns at once, so the pattern may then be only partly
// filled.
constexpr std::size_t line_width = 180;
constexpr const char* points_message = " Error in Intensity file, Number of points negative or zero!";
constexpr const char* instr_message = " Error in Intensity file, check your instr parameter!";

// Points from the count of measurements c and the intensity y of each pair
// (c as read, or 1 where it is below 1 with at_least_one, or where it is 0).
void set_pairs(Diffraction_Pattern& p, const std::vector<float>& pairs, bool at_least_one, float factor) {
  // Needs npts, xmin and step set and the points allocated beforehand; pairs may be longer than 2
  // * npts, the rest being ignored. A count of 2 with intensity 500 and factor 1 gives sigma 250.
  for (int j = 1; j <= p.npts; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    float count = std::round(pairs[2 * k]);
    if (at_least_one ? count < 1.0f : count == 0.0f) count = 1.0f;
    p.y(j) = pairs[2 * k + 1];
    p.sigma(j) = factor * std::abs(p.y(j)) / count;
    p.x(j) = p.xmin + static_cast<float>(j - 1) * p.step;
  }
}

}  // namespace

void Read_Pattern_J4Q(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* lines_message = " Error in  Intensity file, check your instr parameter!";
  detail::clear_error();
  detail::begin_file();
  Diffraction_Pattern& p = pattern;
  std::string line1, line2, line3;
  if (!detail::read_text(unit, line1, line_width) || !detail::read_text(unit, line2, line_width) ||
      !detail::read_text(unit, line3, line_width)) {
    fail(lines_message);
    return;
  }
  lsu::assign_text(p.title, lsu::trim(line2) + " " + lsu::trim(line3));

  std::string line;
  // Takes the third of the four f9.3 fields, columns 95-103, so that the sample temperature is
  // read from columns 104-112.
  float dropped = 0.0f;
  if (!detail::read_text(unit, line, line_width) ||
      runtime_format::read_formatted(line, "(f13.0,10x,f8.3,45x,4f9.3)", p.monitor, p.xmin, p.step, p.t_setting,
                                     dropped, p.t_sample) != iostat_ok) {
    fail(instr_message);
    return;
  }
  int n = 0;
  if (!detail::read_text(unit, line, line_width) || runtime_format::read_formatted(line, "(i4)", n) != iostat_ok) {
    fail(instr_message);
    return;
  }
  p.npts = n;
  if (n < 1) {
    fail(points_message);
    return;
  }
  if (!detail::allocate_points(p, n, points_message)) return;
  std::vector<float> pairs(2 * static_cast<std::size_t>(n));
  const int count_line = detail::lines_read;
  if (!detail::read_fixed_values(unit, detail::fields_of(10, {{2}, {8}}), pairs, lines_message, count_line)) return;
  // Set here because set_pairs fills x but not xmax: 101 points from 10 in steps of 0.1 end at 20.
  p.xmax = p.xmin + static_cast<float>(n - 1) * p.step;
  // One more line must follow the data, though its text is not used; a file that stops at its last
  // data record is refused.
  if (!detail::read_text(unit, line, line_width)) {
    fail(instr_message);
    return;
  }
  set_pairs(p, pairs, true, 1.0f);
  if (!detail::finite_points(p)) return;
  detail::set_extremes(p);
}

// The title line and two skipped lines come first, then any lines starting with "!", then the
// control line in free format. The range, the intensities and, when flag is not 0, the deviations
// follow in that order, which the chained reads must keep.
void Read_Pattern_Q84(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* q84_message = " Error in Intensity file, check your instr parameter! ";
  detail::clear_error();
  detail::begin_file();
  Diffraction_Pattern& p = pattern;
  std::string line;
  if (!detail::read_text(unit, line, line_width)) {
    fail(q84_message);
    return;
  }
  lsu::assign_text(p.title, line);
  for (int k = 0; k < 2; ++k)
    if (!detail::read_text(unit, line, line_width)) {
      fail(q84_message);
      return;
    }
  do {
    if (!detail::read_text(unit, line, line_width)) {
      fail(q84_message);
      return;
    }
    line = lsu::adjustl(line);
  } while (line[0] == '!');

  int n = 0;
  int flag = 0;
  float monitor = 0.0f;
  if (runtime_format::read_list(line, n, p.t_sample, p.t_setting, flag, p.monitor, monitor) != iostat_ok) {
    fail(q84_message);
    return;
  }
  p.npts = n;
  if (n < 1) {
    fail(points_message);
    return;
  }
  if (!detail::allocate_points(p, n, points_message)) return;
  const int count_line = detail::lines_read;
  std::array<float, 3> range{};
  if (!detail::read_free_values(unit, range, q84_message) ||
      !detail::read_free_values(unit, detail::first_points(p.y, n), q84_message, count_line) ||
      (flag != 0 && !detail::read_free_values(unit, detail::first_points(p.sigma, n), q84_message, count_line)))
    return;
  // Unlike the other two readers, xmax is taken as the file gives it, not worked out from the
  // count and step.
  p.xmin = range[0], p.step = range[1], p.xmax = range[2];
  // Monitors of 2000 and 1000 give 2, so an intensity of 100 gets sigma 200; y itself is not
  // scaled.
  const float factor = p.monitor > 1.0f && monitor > 1.0f ? p.monitor / monitor : 1.0f;
  for (int j = 1; j <= n; ++j) {
    p.x(j) = p.xmin + static_cast<float>(j - 1) * p.step;
    if (flag != 0) {
      // The deviations were read straight into sigma and are squared in place: 3 becomes 9, while
      // 0.0005 squares to below the limit and becomes 1.
      const float v = p.sigma(j) * p.sigma(j);
      p.sigma(j) = v < 1.0e-6f ? 1.0f : v;
    } else {
      p.sigma(j) = factor * p.y(j);
    }
  }
  if (!detail::finite_points(p)) return;
  detail::set_extremes(p);
}

void Read_Pattern_J4P(int unit, Diffraction_Pattern& pattern) {
  detail::clear_error();
  detail::begin_file();
  Diffraction_Pattern& p = pattern;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  std::string line;
  float reference = 0.0f;
  if (!detail::read_text(unit, line, line_width)) {
    fail(instr_message);
    return;
  }
  lsu::assign_text(p.title, line);
  if (!detail::read_text(unit, line, line_width) ||
      runtime_format::read_formatted(line, "(16x,f8.3)", p.step) != iostat_ok ||
      !detail::read_text(unit, line, line_width) ||
      runtime_format::read_formatted(line, "(f8.3)", p.xmin) != iostat_ok ||
      !detail::read_text(unit, line, line_width) ||
      runtime_format::read_formatted(line, "(2f8.0)", p.monitor, reference) != iostat_ok) {
    fail(instr_message);
    return;
  }
  const float factor = reference >= 1.0f ? p.monitor / reference : 1.0f;

  // Ten points a line, at most the lines of 180 degrees, up to an end-marker line.
  const double budget = 18.0 / p.step;
  const int lines = std::isfinite(budget) && budget * 10.0 <= detail::max_pattern_points ? detail::nint(budget) : -1;
  if (lines < 1) {
    fail(points_message);
    return;
  }
  std::vector<float> pairs(20 * static_cast<std::size_t>(lines));
  int n = 0;
  // A pair line that ends before its tenth pair: allowed only as the last
  // line before the marker, whose points are dropped.
  int short_line = 0;
  std::string short_detail;
  for (int i = 1; i <= lines; ++i) {
    // n grows by ten per accepted line, so this window stays inside pairs even on the last pass.
    const std::span<float> ten(pairs.data() + 2 * n, 20);
    std::string record;
    if (runtime_units::read_line(unit, record) != iostat_ok) {
      detail::fail_short(instr_message, n, 10 * lines);
      return;
    }
    // The line is read without detail::read_text, so the count quoted in error messages is
    // advanced here.
    ++detail::lines_read;
    for (std::size_t k = 0; k < 20; ++k) {
      // Even k is a count, odd k its intensity: k = 5 starts at offset 18 with width 6, which is
      // columns 19-24.
      const std::size_t column = 8 * (k / 2) + (k % 2 == 0 ? 0 : 2), width = k % 2 == 0 ? 2 : 6;
      const std::string field = lsu::fit_width(column < record.size() ? record.substr(column) : "", width);
      // a lone sign or point holds no number, though a fixed-field read takes it for 0
      const bool mark = !lsu::is_blank(field) && field.find_first_of("0123456789") == std::string::npos;
      if (mark || !runtime_format::read_fixed_real(field, 0, ten[k])) {
        detail::fail_at_line(instr_message, detail::lines_read,
                             "columns " + std::to_string(column + 1) + "-" + std::to_string(column + width) + ", \"" +
                                 detail::shifted(field) + "\", is not a number");
        return;
      }
    }
    // the data end at a line whose first intensity is the marker -1000
    if (std::abs(ten[1] + 1000.0f) < 0.001f) break;
    if (short_line > 0) {
      detail::fail_at_line(instr_message, short_line, short_detail);
      return;
    }
    // Text ending at column 37 is reported as pair 5. The error is held back until another data
    // line follows.
    if (const int end = lsu::len_trim(record); end < 80) {
      short_line = detail::lines_read;
      short_detail = "the line ends before column 80, in pair " + std::to_string((end + 7) / 8) + " of its 10";
    }
    n += 10;
  }
  // The ten points of the last line before the marker are not data.
  if (n - 10 < 1) {
    fail(points_message);
    return;
  }
  if (!detail::allocate_points(p, n - 10, points_message)) return;
  p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
  set_pairs(p, pairs, false, factor);
  if (!detail::finite_points(p)) return;
  detail::set_extremes(p);
}

}  // namespace latx_diffraction_patterns
