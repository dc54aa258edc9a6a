// Older instrument formats: old J4P, HRPT/DMC and NLS, each with a range line
// of first x, step and last x.
#include <algorithm>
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

constexpr std::size_t line_width = 180;
constexpr const char* points_message = " Error in Intensity file, Number of points negative or zero!";

// First x, step and last x read in free format from the line.
bool read_range(const std::string& line, float& first, float& step, float& last) {
  return runtime_format::read_list(line, first, step, last) == iostat_ok;
}

// Must run before the first read: begin_file restarts the line count that error messages quote,
// and clearing the error state lets a later error be told as one of this read.
void start(Diffraction_Pattern& p) {
  detail::clear_error();
  detail::begin_file();
  p.t_sample = p.t_setting = p.monitor = 0.0f;
}

// x(i) = first + (i - 1) step over the pattern, xmin and xmax the ends of the range.
void set_range(Diffraction_Pattern& p, float first, float step, float last) {
  // Needs npts set and x allocated. xmax is the end as announced, which the last point may not
  // reach: 10, 0.1, 10.22 gives three points with 1.5 added, the last at 10.2, while xmax is
  // 10.22. Each x comes from its index, so rounding does not build up along the pattern.
  p.xmin = first;
  p.step = step;
  p.xmax = last;
  for (int i = 1; i <= p.npts; ++i) p.x(i) = first + static_cast<float>(i - 1) * step;
}

void finish(Diffraction_Pattern& p) {
  // When a value is not finite, finite_points has raised the error and the extremes are left as
  // they were.
  if (detail::finite_points(p)) detail::set_extremes(p);
}

}  // namespace

void Read_Pattern_J4P_Old(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* instr_message = " Error in Intensity file, check your instr parameter!";
  start(pattern);
  Diffraction_Pattern& p = pattern;
  lsu::assign_text(p.title, " No title: data format -> old J4P");
  std::string line;
  float first = 0.0f, step = 0.0f, last = 0.0f;
  if (!detail::read_text(unit, line, line_width) || !read_range(line, first, step, last)) {
    fail(instr_message);
    return;
  }
  // The added 1.5 is one for the first point and a half to round to the nearest step: 10, 0.05, 20
  // gives 200 steps and 201 points, even if the quotient comes out as 199.999.
  const int n = detail::points_of_range(first, step, last, 1.5f);
  p.npts = n;
  if (n < 1) {
    fail(points_message);
    return;
  }
  if (!detail::allocate_points(p, n, points_message)) return;
  std::vector<float> pairs(2 * static_cast<std::size_t>(n));
  // Each line holds ten pairs, a two-column number and a six-column intensity, 80 columns in all.
  // The pairs lie flat in the vector, so point i has elements 2(i - 1) and 2(i - 1) + 1.
  if (!detail::read_fixed_values(unit, detail::fields_of(10, {{2}, {6}}), pairs, instr_message, 1)) return;
  for (int i = 1; i <= n; ++i) {
    float count = std::round(pairs[2 * (i - 1)]);
    // A zero counts as 1 to avoid dividing by it. An intensity of 400 with the number 4 gets sigma
    // = 100.
    if (count == 0.0f) count = 1.0f;
    p.y(i) = pairs[2 * (i - 1) + 1];
    p.sigma(i) = std::abs(p.y(i)) / count;
  }
  set_range(p, first, step, last);
  finish(p);
}

void Read_Pattern_Hrpt(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* intensities_message =
      " Error in Intensity file (intensities), check your instr parameter!";
  start(pattern);
  Diffraction_Pattern& p = pattern;
  std::string line;
  if (!detail::read_text(unit, line, line_width)) {
    fail(" Error in Intensity file (first line), check your instr parameter!");
    return;
  }
  lsu::assign_text(p.title, line);
  // The second line must exist, but its content is not used; the next read overwrites it.
  if (!detail::read_text(unit, line, line_width)) {
    fail(" Error in Intensity file (second line), check your instr parameter!");
    return;
  }
  float first = 0.0f, step = 0.0f, last = 0.0f;
  if (!detail::read_text(unit, line, line_width) || !read_range(line, first, step, last)) {
    fail(" Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
    return;
  }
  // Unlike the 1.5 of the other two readers, 1.005 forgives just a small rounding error: a range
  // that ends 0.6 of a step past a point gains no extra point.
  const int n = detail::points_of_range(first, step, last, 1.005f);
  p.npts = n;
  // This also catches the -1 that points_of_range returns for an undefined or too large range.
  if (n < 20) {
    fail(" Number of points too low! check your instr parameter!");
    return;
  }
  if (!detail::allocate_points(p, n, intensities_message)) return;
  const std::vector<detail::fixed_field> ten = detail::fields_of(10, {{8}});
  if (!detail::read_fixed_values(unit, ten, detail::first_points(p.y, n), intensities_message, 3)) return;
  // An optional block of standard deviations in the same layout: a line after
  // the intensities starts it.
  std::string next;
  // The end of the file and a blank line both mean that there are no deviations, and neither is an
  // error.
  const bool deviations = detail::read_text(unit, next, line_width) && !lsu::is_blank(next);
  if (deviations) {
    // The test above has consumed the first line of the block, so without this step its ten values
    // would be lost.
    detail::step_back(unit);
    if (!detail::read_fixed_values(unit, ten, detail::first_points(p.sigma, n),
                                   " Error in Intensity file (sigmas), check your instr parameter!", 3))
      return;
    // The file gives deviations and sigma holds variances, hence the square; without the block the
    // intensity itself serves as the variance.
    for (int i = 1; i <= n; ++i) p.sigma(i) *= p.sigma(i);
  } else {
    for (int i = 1; i <= n; ++i) p.sigma(i) = p.y(i);
  }
  set_range(p, first, step, last);
  finish(p);
}

void Read_Pattern_Nls(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* range_message = " Error in  Intensity file, check your instr parameter!";
  start(pattern);
  Diffraction_Pattern& p = pattern;
  std::string line;
  bool first_line = true;
  // Skips lines that start with "!", also indented ones because of adjustl. The first line of the
  // file becomes the title whether it is a comment or already the range line; the loop leaves the
  // range line in `line`.
  do {
    if (!detail::read_text(unit, line, line_width)) {
      fail(range_message);
      return;
    }
    line = lsu::adjustl(line);
    if (first_line) lsu::assign_text(p.title, line);
    first_line = false;
  } while (line[0] == '!');
  float first = 0.0f, step = 0.0f, last = 0.0f;
  if (!read_range(line, first, step, last)) {
    fail(range_message);
    return;
  }
  const int n = detail::points_of_range(first, step, last, 1.5f);
  p.npts = n;
  if (n <= 0) {
    fail(" Error in Intensity file, Number of points negative or zero!");
    return;
  }
  if (!detail::allocate_points(p, n, points_message)) return;
  // Blocks of ten intensities and their ten deviations; the last block holds the rest.
  const int range_line = detail::lines_read;
  const std::vector<detail::fixed_field> ten = detail::fields_of(10, {{8}});
  // Intensities and deviations alternate, so neither array can be read in one call. For n = 25 the
  // blocks start at 1, 11 and 21 and hold 10, 10 and 5 points; from - 1 and n let a message tell
  // the progress over the whole pattern.
  for (int from = 1; from <= n; from += 10) {
    const std::size_t count = static_cast<std::size_t>(std::min(10, n - from + 1));
    if (!detail::read_fixed_values(unit, ten, std::span<float>(p.y.data() + from - 1, count),
                                   " Error in (NLS) Intensity file, check your instr parameter!1", range_line, from - 1,
                                   n) ||
        !detail::read_fixed_values(unit, ten, std::span<float>(p.sigma.data() + from - 1, count),
                                   " Error in (NLS) Intensity file, check your instr parameter!2", range_line, from - 1,
                                   n))
      return;
  }
  for (int i = 1; i <= n; ++i) {
    // Zero, tiny and negative deviations become 1, so that no variance ends up practically zero. A
    // NaN passes this test and is caught in finish.
    const float deviation = p.sigma(i) < 1.0e-5f ? 1.0f : p.sigma(i);
    p.sigma(i) = deviation * deviation;
  }
  set_range(p, first, step, last);
  finish(p);
}

}  // namespace latx_diffraction_patterns
