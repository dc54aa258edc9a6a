// Backgrounds: estimated from the intensities, read from a background file,
// or filled from background points or a polynomial.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::fail;
using detail::first_points;

namespace {

// bgr allocated with npts zeros when the record has none.
void ensure_background(Diffraction_Pattern& p) {
  // An array already at least npts long is kept with its contents, so a caller that needs a blank
  // background must clear it.
  if (p.bgr.size() >= static_cast<std::size_t>(std::max(p.npts, 0))) return;
  p.bgr.allocate(latx::bounds{1, p.npts});
  p.has_bgr = true;
}

}  // namespace

void Estimate_Background(Diffraction_Pattern& pattern, int n_iter, int half_width, std::optional<float> x_low,
                         std::optional<float> x_high) {
  detail::clear_error();
  Diffraction_Pattern& p = pattern;
  const int npts = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  if (npts < 1) {
    fail("No Pattern points are defined");
    return;
  }
  const float lo_x = x_low.value_or(p.xmin);
  const float hi_x = x_high.value_or(p.xmax);
  int g = 0;
  for (int i = 1; i <= npts; ++i)
    if (p.x(i) >= lo_x && p.x(i) <= hi_x) ++g;
  if (g < 1) {
    fail("No background points was determined into the range");
    return;
  }
  const std::span<const float> xs = first_points(p.x, npts);
  // A limit within 1e-4 of the pattern's own end maps straight to the first or last point, so
  // rounding in xmin or xmax cannot shift the range by one.
  const auto index_of = [&](float x, float end, int end_index) {
    if (std::abs(x - end) <= 1.0e-4f) return end_index;
    return std::clamp(detail::point_at_or_below(xs, npts, x), 1, npts);
  };
  const int i1 = index_of(lo_x, p.xmin, 1);
  const int i2 = index_of(hi_x, p.xmax, npts);
  if (i1 == i2) {
    fail("Lower and Upper index for Xmin and Xmax are the same");
    return;
  }
  const int lo = std::min(i1, i2);
  const int hi = std::max(i1, i2);
  // g sizes the work arrays while lo and hi index the pattern, so the loops below are only valid
  // when both describe the same points.
  if (hi - lo + 1 != g) {
    fail("Error in total numbers of points into the defined range");
    return;
  }

  // The points of the range, padded with m copies of each end value.
  const int m = std::max(half_width, 0);
  // Point lo + k - 1 sits at a[m + k - 1]. With m = 2 and g = 5 there are 9 elements: a[2] to a[6]
  // are the points, and the two at each end let every window stay inside the array.
  std::vector<float> a(static_cast<std::size_t>(g + 2 * m));
  for (int k = 0; k < g + 2 * m; ++k) a[k] = p.y(std::clamp(lo + k - m, lo, hi));
  double sum = 0.0;
  float low = p.y(lo);
  for (int i = lo; i <= hi; ++i) {
    sum += p.y(i);
    low = std::min(low, p.y(i));
  }
  const float mean = static_cast<float>(sum / g);
  // Clipping keeps strong peaks from dominating the first windows: with mean 100 and minimum 80
  // the cap is 140, so a peak of 1000 enters as 140.
  const float cap = mean + 2.0f * (mean - low);
  for (float& v : a) v = std::min(v, cap);

  // Each pass: the mean of the 2m neighbours, never above the intensity itself.
  std::vector<float> b = a;
  // The test on m also guards the division by 2 * m; with no neighbours or no passes the result is
  // the clipped intensities.
  for (int pass = 0; pass < n_iter && m > 0; ++pass) {
    for (int k = 1; k <= g; ++k) {
      double window = 0.0;
      for (int q = k - 1; q <= k - 1 + 2 * m; ++q)
        if (q != m + k - 1) window += a[static_cast<std::size_t>(q)];
      // Results go to b while the windows read a, so a pass depends only on the values of the
      // previous one and not on the direction of the loop.
      b[static_cast<std::size_t>(m + k - 1)] =
          std::min(static_cast<float>(window / (2 * m)), p.y(lo + k - 1));
    }
    // The padding must follow the new end values, or the next pass would pull the edges back
    // towards the old intensities.
    std::fill(b.begin(), b.begin() + m, b[static_cast<std::size_t>(m)]);
    std::fill(b.begin() + m + g, b.end(), b[static_cast<std::size_t>(m + g - 1)]);
    a = b;
  }
  ensure_background(p);
  // Points outside the range end up with zero background, even where the pattern held one before.
  p.bgr.fill(0.0f);
  for (int k = 1; k <= g; ++k) p.bgr(lo + k - 1) = a[static_cast<std::size_t>(m + k - 1)];
}

void Fill_Background_From_Points(Diffraction_Pattern& pattern, std::span<const float> bkg_values,
                                 std::span<const float> bkg_positions, int n) {
  Diffraction_Pattern& p = pattern;
  n = std::min({n, static_cast<int>(bkg_values.size()), static_cast<int>(bkg_positions.size())});
  const int npts = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.bgr.size())));
  if (n < 1 || npts < 1) return;
  std::vector<float> u(bkg_positions.begin(), bkg_positions.begin() + n);
  std::vector<float> v(bkg_values.begin(), bkg_values.begin() + n);

  // The points before the first position take its value.
  int i0 = 1;
  if (u.front() >= p.xmin) {
    if (p.constant_step && p.step > 0.0f)
      i0 = latx::saturated_int((u.front() - p.xmin) / p.step + 1.5);
    else
      i0 = detail::point_at_or_below(first_points(p.x, npts), npts, u.front());
    i0 = std::clamp(i0, 1, npts);
    for (int i = 1; i <= i0; ++i) p.bgr(i) = v.front();
  }
  // A closing point holds the last value up to xmax.
  if (u.back() <= p.xmax) {
    u.push_back(p.xmax);
    v.push_back(v.back());
  }
  // Because x ascends, the search resumes near the last interval instead of at the start; s stays
  // at 1 or more so that u[j - 1] exists.
  std::size_t s = 1;
  for (int i = i0; i <= npts; ++i) {
    std::size_t j = s;
    while (j < u.size() && !(u[j] > p.x(i))) ++j;
    if (j == u.size()) continue;
    const float du = u[j] - u[j - 1];
    // Nearly coincident positions get a flat segment instead of a huge slope. Otherwise, between
    // (10, 100) and (20, 200) the slope is 10 and x = 12.5 gives 125.
    const float slope = std::abs(du) > 1.0e-4f ? (v[j] - v[j - 1]) / du : 0.0f;
    p.bgr(i) = v[j - 1] + (p.x(i) - u[j - 1]) * slope;
    s = j - 1 >= 1 ? j - 1 : 1;
  }
}

void Fill_Background_Polynomial(Diffraction_Pattern& pattern, float x0, std::span<const float> coefficients, int n) {
  Diffraction_Pattern& p = pattern;
  const int npts = std::max(p.npts, 0);
  p.bgr.allocate(latx::bounds{1, npts});
  p.has_bgr = true;
  n = std::min(n, static_cast<int>(coefficients.size()));
  for (int i = 1; i <= npts && static_cast<std::size_t>(i) <= p.x.size(); ++i) {
    // With x0 = 50 and coefficients 10 and 4, x = 75 gives t = 0.5 and a background of 12. When x0
    // is 0 only the first coefficient counts.
    const double t = x0 != 0.0f ? p.x(i) / static_cast<double>(x0) - 1.0 : 0.0;
    double term = 1.0;
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
      sum += coefficients[static_cast<std::size_t>(k - 1)] * term;
      term *= t;
    }
    p.bgr(i) = static_cast<float>(sum);
  }
}

void Read_Background_File(std::string_view bgr_file, std::string_view bgr_mode, Diffraction_Pattern& pattern) {
  detail::clear_error();
  const std::string name = lsu::trim(bgr_file);
  const int unit = detail::open_for_reading(name, " Error opening the file: ");
  if (unit == 0) return;
  // Data lines: not blank, without "!" or "#"; two numbers each.
  std::vector<float> u, v;
  std::string line;
  bool read_ok = true;
  while (read_ok && detail::read_text(unit, line, 132)) {
    // A marker anywhere drops the whole line, so numbers followed by a remark are not read.
    if (lsu::is_blank(line) || line.find_first_of("!#") != std::string::npos) continue;
    float a = 0.0f, b = 0.0f;
    read_ok = runtime_format::read_list(line, a, b) == runtime_iostat::iostat_ok && std::isfinite(a) &&
              std::isfinite(b);
    u.push_back(a);
    v.push_back(b);
  }
  // Only three characters are compared, so "polynomial" selects POL. The mode is checked after the
  // file has been read, and the background changes only if every data line was good.
  const std::string mode = lsu::trim(lsu::u_case(bgr_mode.substr(0, 3)));
  if (!read_ok) {
    fail(" Error reading background file!");
  } else if (mode == "POL") {
    // The coefficients are the first number of each line; the second must be present but is not
    // used. A file without data lines gives a zero background.
    Fill_Background_Polynomial(pattern, 50.0f, u, static_cast<int>(u.size()));
  } else if (mode == "INT") {
    if (u.empty()) {
      fail(" Error reading background file: no background points");
    } else {
      ensure_background(pattern);
      // Lines hold position then value, whereas the fill takes values first, hence v before u.
      Fill_Background_From_Points(pattern, v, u, static_cast<int>(u.size()));
    }
  } else {
    fail(" Not a valid mode");
  }
  // Reached on every path once the file is open; a failed close sets the error state even though
  // the background may already be filled.
  if (runtime_units::close(unit) != runtime_iostat::iostat_ok) fail(" Problems closing data file");
}

}  // namespace latx_diffraction_patterns
