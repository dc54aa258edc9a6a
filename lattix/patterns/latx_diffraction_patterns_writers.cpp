// Pattern file writers: free format, monitor format and XYDATA.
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
using runtime_format::format_line;
using runtime_io::write_formatted;
using runtime_units::write_line;

namespace {

using excluded_list = std::optional<std::span<const bool>>;

// The points i1..i2 to write.
struct point_range {
  // The defaults describe an empty range, with a count of 0.
  int i1 = 1;
  int i2 = 0;
  int count() const { return i2 - i1 + 1; }
};

// A new file on a free unit for a pattern with points; -1 with the error
// raised when the pattern has none (no file is then touched) or the file
// cannot be opened.
int open_output(std::string_view file_name, const Diffraction_Pattern& p) {
  detail::clear_error();
  // The writers index x, y and sigma up to npts without further checks, so all three arrays must
  // be that long.
  if (p.npts < 1 || p.x.size() < static_cast<std::size_t>(p.npts) || p.y.size() < static_cast<std::size_t>(p.npts) ||
      p.sigma.size() < static_cast<std::size_t>(p.npts)) {
    fail(" The pattern has no points to write");
    return -1;
  }
  const std::string name = lsu::trim(file_name);
  int unit = -1;
  lsu::get_logunit(unit);
  // A unit below 1 means none was obtained, and the open is then not tried. An existing file of
  // this name is replaced.
  if (unit < 1 || runtime_units::open(unit, name, {.status = "replace", .action = "write"}) !=
                      runtime_iostat::iostat_ok) {
    fail(" Error opening the file: " + name + " for writing!");
    return -1;
  }
  return unit;
}

// Turns the optional limits in x into 1-based inclusive indices, assuming x ascends. A limit that
// no point satisfies leaves its end of the pattern in place. Limits that fall between two
// neighbouring points give an empty range: x of 10, 11, 12 with limits 10.2 and 10.8 gives i1 = 2
// and i2 = 1.
point_range selected_range(const Diffraction_Pattern& p, std::optional<float> first_x, std::optional<float> last_x) {
  point_range r{1, p.npts};
  if (first_x) {
    for (int i = 1; i <= p.npts; ++i)
      if (p.x(i) >= *first_x) {
        r.i1 = i;
        break;
      }
  }
  if (last_x) {
    for (int i = p.npts; i >= 1; --i)
      if (p.x(i) <= *last_x) {
        r.i2 = i;
        break;
      }
  }
  return r;
}

// The mask is 0-based while points count from 1. A mask shorter than the pattern leaves the points
// beyond its end included.
bool is_excluded(const excluded_list& excluded, int i) {
  return excluded && i >= 1 && static_cast<std::size_t>(i) <= excluded->size() && (*excluded)[i - 1];
}

// Excluded points inside the range take the mean of their nearest kept neighbours.
void replace_excluded(Diffraction_Pattern& p, const excluded_list& excluded, const point_range& r) {
  // The two end points of the range are never replaced, so at least one point must lie between
  // them.
  if (!excluded || !(r.i1 < r.i2 - 1)) return;
  for (int i = r.i1 + 1; i <= r.i2 - 1; ++i) {
    if (!is_excluded(excluded, i)) continue;
    // Replaced points stay marked as excluded, so this search passes over them and an average
    // never builds on an earlier one. With points 4 and 5 excluded, y(3) = 10 and y(6) = 30, both
    // become 20. The search to the left may go before the range, the one to the right stops at its
    // end.
    int j1 = i - 1;
    while (j1 >= 1 && is_excluded(excluded, j1)) --j1;
    int j2 = i + 1;
    while (j2 <= r.i2 && is_excluded(excluded, j2)) ++j2;
    // Without a kept neighbour on both sides the point keeps its own value.
    if (j1 >= 1 && j2 <= r.i2) p.y(i) = 0.5f * (p.y(j1) + p.y(j2));
  }
}

// Gives the standard deviation whichever way sigma is stored: a variance of 25 yields 5. A
// negative variance counts as 0, which keeps the square root from returning NaN.
float deviation(const Diffraction_Pattern& p, int i) {
  return p.sigma_is_variance ? std::sqrt(std::max(p.sigma(i), 0.0f)) : p.sigma(i);
}

}  // namespace

// Writes a header line with the range and title, then the intensities rounded to whole counts, ten
// to a line. The averages for excluded points are stored in the caller's pattern and remain there
// after the call.
void Write_Pattern_Free(std::string_view file_name, Diffraction_Pattern& pattern, excluded_list excluded,
                        std::optional<float> first_x, std::optional<float> last_x) {
  const int unit = open_output(file_name, pattern);
  if (unit < 0) return;
  Diffraction_Pattern& p = pattern;
  const point_range r = selected_range(p, first_x, last_x);
  replace_excluded(p, excluded, r);
  // Each field as wide as its layout, or wider where a value would not fit with a blank before it.
  const float range[] = {p.x(r.i1), p.step, p.x(r.i2)};
  write_line(unit, format_line("(3(1x," + detail::fitted_f(14, 6, range, 0) + "),2x,a)", p.x(r.i1), p.step, p.x(r.i2),
                               lsu::trim(p.title)));
  std::vector<int> counts;
  for (int i = r.i1; i <= r.i2; ++i) counts.push_back(detail::nint(p.y(i)));
  if (!counts.empty())
    write_formatted(unit, "(10i" + std::to_string(detail::fitted_i(8, counts, 1)) + ")", counts);
  runtime_units::close(unit);
}

// Writes the header lines, then the intensities and, on request, the deviations as a second block
// of the same layout. As in the free format, the caller's pattern keeps the values put in for
// excluded points. Only whether with_sigma is null matters; the bool it points to is not read.
void Write_Pattern_Monitor_Format(std::string_view file_name, Diffraction_Pattern& pattern, excluded_list excluded,
                                  std::optional<float> first_x, std::optional<float> last_x,
                                  const bool* with_sigma) {
  const int unit = open_output(file_name, pattern);
  if (unit < 0) return;
  Diffraction_Pattern& p = pattern;
  const point_range r = selected_range(p, first_x, last_x);
  replace_excluded(p, excluded, r);
  write_line(unit, lsu::trim(p.title));
  write_line(unit, format_line("(a,a,f10.5)", lsu::trim(p.radiation_kind) + " " + lsu::trim(p.scat_var),
                               ", Wavelength (angstroms): ", p.conv(1)));
  write_line(unit, "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
  if (p.ymax > 1.0e9f) {
    write_line(unit, format_line("(a,f16.1)",
                                 "!  Warning! Maximum number of counts above the allowed format ", p.ymax));
    // This raises the error but does not stop the writer: the warning goes into the file, the data
    // follow and the unit is closed as usual.
    fail(" Too high counts ... format error in the file: " + lsu::trim(file_name) + " at writing!");
  }
  write_line(unit, format_line("(i6,1x,2f10.3,i5,2f18.1)", r.count(), p.t_sample, p.t_setting, with_sigma ? 1 : 0,
                               p.norm_monitor, p.monitor));
  // The column width is fitted to all three numbers together, so that they share one format.
  const float range[] = {p.x(r.i1), p.step, p.x(r.i2)};
  write_line(unit, format_line("(3" + detail::fitted_f(12, 5, range, 1) + ")", p.x(r.i1), p.step, p.x(r.i2)));
  std::vector<float> values;
  for (int i = r.i1; i <= r.i2; ++i) values.push_back(p.y(i));
  if (!values.empty()) write_formatted(unit, "(8" + detail::fitted_f(14, 2, values, 1) + ")", values);
  if (with_sigma) {
    values.clear();
    for (int i = r.i1; i <= r.i2; ++i) values.push_back(deviation(p, i));
    if (!values.empty()) write_formatted(unit, "(8" + detail::fitted_f(14, 2, values, 1) + ")", values);
  }
  runtime_units::close(unit);
}

// Writes one line of x, y and deviation per point after the XYDATA header. Excluded points are
// left out rather than averaged, which is why the pattern can be const here.
void Write_Pattern_XYSigma(std::string_view file_name, const Diffraction_Pattern& pattern, excluded_list excluded,
                           std::optional<float> first_x, std::optional<float> last_x) {
  const int unit = open_output(file_name, pattern);
  if (unit < 0) return;
  const Diffraction_Pattern& p = pattern;
  const point_range r = selected_range(p, first_x, last_x);
  // Every excluded point is listed, those beyond the range written too.
  std::string list(256, ' ');
  if (excluded)
    for (std::size_t k = 1; k <= excluded->size(); ++k)
      if ((*excluded)[k - 1]) lsu::assign_text(list, lsu::trim(list) + format_line("(i6)", static_cast<int>(k)));
  // The points written: those of the range that are not excluded.
  std::vector<float> xs, values;
  // Collected before anything is written, because the header needs the number of points and the
  // columns need a width that suits every value. The list values holds y and deviation in turn and
  // serves only to choose that width.
  for (int i = r.i1; i <= r.i2; ++i)
    if (!is_excluded(excluded, i)) xs.push_back(p.x(i)), values.push_back(p.y(i)), values.push_back(deviation(p, i));
  const std::string name = lsu::trim(file_name);
  // Upper case makes the searches below independent of how the variable is spelled, so 2theta and
  // 2THETA both match THET.
  const std::string var = lsu::u_case(p.scat_var);
  std::string file_line = "FILE: " + name;
  if (var.find("THET") != std::string::npos)
    file_line += format_line("(a,3f9.5)", "   Wavelengths: ", p.conv(1), p.conv(2), p.conv(3));
  else if (var.find("TOF") != std::string::npos)
    file_line += format_line("(a,2" + detail::fitted_f(9, 5, std::vector<float>{p.conv(1), p.conv(2)}, 1) + ")",
                             "   TOF Dtt1, Dtt2: ", p.conv(1), p.conv(2));
  // A constant step is written as mode 2 with its size; otherwise both the mode and the step are
  // 0.
  const int mode = p.constant_step ? 2 : 0;
  const float step = p.constant_step ? p.step : 0.0f;
  write_line(unit, "XYDATA");
  write_line(unit, "TITLE " + lsu::trim(p.title));
  write_line(unit, "COND: " + lsu::trim(p.radiation_kind) + "-" + lsu::trim(p.scat_var) + "-" +
                       lsu::trim(p.instr_name));
  write_line(unit, file_line);
  write_line(unit, format_line("(a,2f10.3)", "TEMP", p.t_sample, p.t_setting));
  const float step_field[] = {step};
  write_line(unit, format_line("(a,2f8.4,i3," + detail::fitted_f(8, 5, step_field, 1) + ",a)", "INTER ", 1.0f, 1.0f, mode, step,
                               " <- internal multipliers for X, Y-Sigma, Interpol, StepIn"));
  write_line(unit, format_line("(a,f12.1,i8)", "! MONITOR & N POINTS ", p.monitor, static_cast<int>(xs.size())));
  write_line(unit, "! Scatt. Var., Profile Intensity, Standard Deviation ");
  if (excluded) write_line(unit, "! Excluded points (absent in the file):" + lsu::trim(list));
  write_line(unit, "!     " + lsu::fit_width(p.scat_var, 10) + "        Y          Sigma ");
  const std::string point = "(" + detail::fitted_f(14, 5, xs, 1) + ",2" + detail::fitted_f(14, 5, values, 1) + ")";
  // The exclusion test must stay the same as in the collecting loop above, or the number of lines
  // would differ from the N POINTS value in the header.
  for (int i = r.i1; i <= r.i2; ++i)
    if (!is_excluded(excluded, i)) write_line(unit, format_line(point, p.x(i), p.y(i), deviation(p, i)));
  runtime_units::close(unit);
}

}  // namespace latx_diffraction_patterns
