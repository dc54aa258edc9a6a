// The point arrays of a pattern and the readers of observed G(r) files.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "radiog_pdf.h"
#include "radiog_pdf_internal.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace radiog_pdf {

namespace {

namespace lsu = latx_string_utilities;
// Lines are brought to this fixed width after reading, so the readers can look at line[0] or take
// substr(1) even when the line in the file was empty.
constexpr std::size_t Buffer_Width = 132;

// The file of the pattern opened for reading on a free unit; its line count in n.
int open_observed(const PDF_Pattern& pattern, int& n) {
  const std::string name = lsu::trim(pattern.pdf_file);
  // The lines are counted by file name before the unit is opened, so the count does not move the
  // reading position of the unit.
  lsu::number_lines(name, n);
  int unit = 0;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  options.position = "rewind";
  if (runtime_units::open(unit, name, options) != runtime_iostat::iostat_ok) radiog_abort(" Error opening the file: " + name);
  return unit;
}

// End of file and a read error both give false, which ends the loops of the two readers in the
// same way.
bool read_buffer(int unit, std::string& line) {
  if (runtime_units::read_line(unit, line) != runtime_iostat::iostat_ok) return false;
  line = lsu::fit_width(line, Buffer_Width);
  return true;
}

// With no points the extremes keep their starting values, minimum above maximum, and the sum stays
// 0. For the values -2 and 3 the results are -2, 3 and 5.
void set_statistics(PDF_Pattern& pattern) {
  pattern.gobs_min = std::numeric_limits<float>::max();
  // The start is the negated maximum because numeric_limits<float>::min() is the smallest positive
  // normal number, which would hide a pattern whose values are all negative.
  pattern.gobs_max = -std::numeric_limits<float>::max();
  pattern.gobs_abs_sum = 0.0f;
  for (int i = 1; i <= pattern.npoints; ++i) {
    pattern.gobs_min = std::min(pattern.gobs_min, pattern.gobs(i));
    pattern.gobs_max = std::max(pattern.gobs_max, pattern.gobs(i));
    pattern.gobs_abs_sum += std::abs(pattern.gobs(i));
  }
}

}  // namespace

// npoints takes the given n even when it is below 1; in that case only a message is written and
// the four arrays stay as they were. Otherwise the arrays are replaced, so earlier points are
// lost.
void allocate_pdf_pattern(PDF_Pattern& pattern, std::optional<int> n) {
  if (n) pattern.npoints = *n;
  if (pattern.npoints < 1) {
    runtime_units::write_line(6, "    Attempt to allocate PDF_Pattern with 0-dimension ");
    return;
  }
  for (latx::barray1<float>* a : {&pattern.gobs, &pattern.gcalc, &pattern.r, &pattern.sigma})
    *a = latx::barray1<float>(pattern.npoints);
}

// The points go first into work arrays, then the window from rmin to rmax is copied into the
// pattern. Within the work arrays c is the first point of the window and b the last, both counted
// from 1.
void read_pdf_with_header(PDF_Pattern& pattern, float rmin, float rmax, bool& ok) {
  ok = false;
  int nlines = 0;
  const int unit = open_observed(pattern, nlines);
  std::string line;
  int i = 0, n = 0;
  bool four = false, marker = false;
  while (read_buffer(unit, line)) {
    ++i;
    if (line.find("start data") != std::string::npos) {
      marker = true;
      // The search starts at the second character, so the four-column form needs at least one more
      // character ahead of its "#### start data".
      four = line.substr(1).find("#### start data") != std::string::npos;
      n = nlines - i - (four ? 6 : 4);
      break;
    }
  }
  if (!marker) {
    runtime_units::write_line(6, "");
    runtime_units::write_line(6, "    Warning: There is no end in the header!!!");
    runtime_units::write_line(6, "    Will try to read 2 colomns format from file beginning!!!");
    runtime_units::write_line(6, "");
    // The search for the marker has consumed the file, so without this rewind the data loop would
    // find nothing to read.
    runtime_units::rewind(unit);
    n = nlines;
  }
  const int room = std::max(n, 0);
  std::vector<float> x(static_cast<std::size_t>(room)), y(x), s(x);
  int f = 0, c = 1, b = 0;
  while (read_buffer(unit, line)) {
    if (line[0] == '#') continue;
    // Stopping before f passes n keeps the index inside the work arrays, which hold n values.
    if (f + 1 > n) break;
    float xv = 0.0f, yv = 0.0f, skip = 0.0f, sv = 0.0f;
    const int status = four ? runtime_format::read_list(line, xv, yv, skip, sv) : runtime_format::read_list(line, xv, yv);
    if (status != runtime_iostat::iostat_ok) break;
    // Reading stops at the first distance beyond rmax, so the points must be in ascending order
    // for the window to be complete.
    if (xv > rmax) break;
    ++f;
    x[static_cast<std::size_t>(f - 1)] = xv;
    y[static_cast<std::size_t>(f - 1)] = yv;
    s[static_cast<std::size_t>(f - 1)] = sv;
    b = f;
    // Each point below rmin moves the window start past it. With rmin 1, rmax 3 and distances 0.5,
    // 1, 2, 3, 4, c ends at 2 and b at 4, giving 3 points.
    if (xv < rmin) c = f + 1;
  }
  if (!four && room > 0) {
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    // Two-column data carry no sigma, so one is made from the height above a level 1% of the span
    // below the minimum. For values from -1 to 4 the level is -1.05, and sigma runs from 0.0025 to
    // 0.2525.
    const float t = *lo - (*hi - *lo) * 0.01f;
    for (int k = 0; k < room; ++k) s[static_cast<std::size_t>(k)] = 0.05f * (y[static_cast<std::size_t>(k)] - t);
  }
  // If no point reaches rmin, c is b + 1 and m becomes 0.
  const int m = std::max(b - c + 1, 0);
  allocate_pdf_pattern(pattern, m);
  pattern.npoints = m;
  for (int k = 1; k <= m; ++k) {
    const std::size_t src = static_cast<std::size_t>(c + k - 2);
    pattern.r(k) = x[src];
    pattern.gobs(k) = y[src];
    pattern.sigma(k) = s[src];
  }
  set_statistics(pattern);
  if (m >= 1) {
    pattern.rmin = pattern.r(1);
    pattern.rmax = pattern.r(m);
    // The step is the mean spacing over the m - 1 gaps; a single point has no gap and gets 0
    // instead of a division by zero.
    pattern.dr = m > 1 ? (pattern.rmax - pattern.rmin) / static_cast<float>(m - 1) : 0.0f;
  }
  ok = true;
  runtime_units::close(unit);
}

// The first line that is not a comment decides the layout: if three numbers can be read from it
// the file has three columns, otherwise two.
void read_pdf_columns(PDF_Pattern& pattern, bool& ok) {
  ok = false;
  int nlines = 0;
  const int unit = open_observed(pattern, nlines);
  runtime_units::write_line(6, runtime_format::format_line("(A,A,A,I6)", " => Numer of lines read in the file '",
                                                           lsu::trim(pattern.pdf_file), "' :", nlines));
  // The line count serves as the size, since there cannot be more points than lines; npoints is
  // lowered to the real number after reading.
  allocate_pdf_pattern(pattern, nlines);
  std::string line;
  int i = 0;
  bool three = true;
  while (read_buffer(unit, line)) {
    ++i;
    if (line[0] == '!' || line[0] == '#') continue;
    float r = 0.0f, g = 0.0f, s = 0.0f;
    three = runtime_format::read_list(line, r, g, s) == runtime_iostat::iostat_ok;
    if (three && nlines >= 1) {
      pattern.r(1) = r;
      pattern.gobs(1) = g;
      pattern.sigma(1) = s;
    }
    break;
  }
  // At least 30 lines must follow the first data line. With 50 lines, a first data line at 20 is
  // accepted and one at 21 returns with ok still false.
  if (nlines - i < 30) {
    runtime_units::close(unit);
    return;
  }
  int k = three ? 1 : 0;
  // The first data line was used up by the three-column attempt, so it is stepped back over and
  // read again as two columns. In the three-column case it is already stored as point 1, and k
  // starts there.
  if (!three) runtime_units::backspace(unit);
  while (k < nlines && read_buffer(unit, line)) {
    float r = 0.0f, g = 0.0f, s = 0.0f;
    const int status = three ? runtime_format::read_list(line, r, g, s) : runtime_format::read_list(line, r, g);
    if (status != runtime_iostat::iostat_ok) break;
    ++k;
    pattern.r(k) = r;
    pattern.gobs(k) = g;
    if (three) pattern.sigma(k) = s;
  }
  pattern.npoints = k;
  set_statistics(pattern);
  if (!three) {
    // The level lies 1% of the span below the minimum, so the argument of the square root is not
    // negative: for values from -1 to 4 the smallest sigma is the root of 0.05, about 0.224.
    const float t = pattern.gobs_min - (pattern.gobs_max - pattern.gobs_min) * 0.01f;
    for (int p = 1; p <= k; ++p) pattern.sigma(p) = std::sqrt(pattern.gobs(p) - t);
  }
  runtime_units::close(unit);
  ok = true;
}

}  // namespace radiog_pdf
