// The XYSigma reader: plain XYSIGMA files, XYDATA files and pair-distribution
// (G(r)) files, points read line by line through the free-format field reader.
#include <cmath>
#include <string>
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

// The five header lines of an XYDATA file.
bool read_xydata_header(int unit, Diffraction_Pattern& p, header_values& h) {
  std::string line;
  for (int n = 1; n <= 5; ++n) {
    if (!detail::read_text(unit, line, line_width)) {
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
bool read_plain_header(int unit, Diffraction_Pattern& p, header_values& h) {
  std::string line;
  for (;;) {
    if (!detail::read_text(unit, line, line_width)) {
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
  runtime_units::backspace(unit);
  lsu::init_findfmt();
  return true;
}

// The first h lines of a G(r) file.
void read_gr_header(int unit, Diffraction_Pattern& p, header_values& h, int lines) {
  std::string line;
  for (int n = 1; n <= lines && detail::read_text(unit, line, line_width); ++n) {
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

// The lines of the file, counted after the last G(r) marker line, and the
// header length h: the lines up to that marker.
void count_lines(int unit, int& points, int& header_lines) {
  std::string line;
  points = 0;
  header_lines = 1;
  while (runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok) {
    ++points;
    if (line.find(gr_marker) != std::string::npos) {
      header_lines = points;
      points = 0;
    }
  }
  runtime_units::rewind(unit);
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

  int n0 = 0;
  int h_lines = 1;
  count_lines(unit, n0, h_lines);
  if (n0 == 0) {
    fail(points_message);
    return;
  }

  header_values h;
  const bool gr = gr_file != nullptr;
  if (gr) {
    read_gr_header(unit, p, h, h_lines);
  } else {
    std::string line;
    if (!detail::read_text(unit, line, line_width)) {
      fail(xysigma_message);
      return;
    }
    const bool xydata = line.compare(0, 6, "XYDATA") == 0;
    lsu::assign_text(p.title, line);
    if (!(xydata ? read_xydata_header(unit, p, h) : read_plain_header(unit, p, h))) return;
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
  while (n < n0) {
    lsu::FindFMT(unit, line, "ffff", format);
    if (lsu::findfmt_error == -1) {  // the end of the file ends the points; it is no error of the caller's
      lsu::findfmt_error = 0;
      break;
    }
    if (lsu::findfmt_error != 0) {
      fail(" Error reading X,Y, Sigma Ycalc in profile DATA file");
      return;
    }
    const int j = n + 1;
    float x = 0.0f, y = 0.0f, s = 0.0f, c = 0.0f, dropped = 0.0f;
    const int status = gr ? runtime_format::read_formatted(line, lsu::trim(format), x, y, dropped, s)
                          : runtime_format::read_formatted(line, lsu::trim(format), x, y, s, c);
    if (status != runtime_iostat::iostat_ok) {
      fail(" Error in Intensity file, check your instr parameter!");
      return;
    }
    if (j > 10 && std::abs(x) < 1.0e-6f && y < 1.0e-6f && s < 1.0e-6f) break;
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
