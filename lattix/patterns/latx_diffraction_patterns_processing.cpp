// Peak width at half maximum, and the average of several patterns on one grid.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_math_general.h"

namespace latx_diffraction_patterns {

using detail::fail;
using detail::first_points;

namespace {

// The abscissa where the straight line through two points reaches the level;
// the middle of the interval when the two values are equal.
float crossing(float x1, float y1, float x2, float y2, float level) {
  // Equal values would make the divisor below zero. Otherwise the line is interpolated: points
  // (10.0, 40) and (10.1, 80) with level 60 give 10.05.
  if (y2 == y1) return 0.5f * (x1 + x2);
  return x1 + (x2 - x1) * (level - y1) / (y2 - y1);
}

}  // namespace

// Walks outwards from the point at or below x0 to the first value under half height on each side,
// then interpolates both crossings and returns their distance in units of x. A return of -1 goes
// with a raised error, so callers must test for it before using the width.
float Peak_Fwhm(const Diffraction_Pattern& pattern, float x0, float y_peak, float y_bgr,
                std::optional<float> half_window) {
  detail::clear_error();
  const Diffraction_Pattern& p = pattern;
  const int n = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  // Half height is measured from the background, not from zero: a peak of 100 over a background of
  // 20 gives a level of 60.
  const float half = y_bgr + 0.5f * (y_peak - y_bgr);
  const int i0 = detail::point_at_or_below(first_points(p.x, n), n, x0);
  if (i0 < 1 || i0 > n) {
    fail("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  if (n < 2) {
    fail("A peak width needs a pattern of at least two points");
    return -1.0f;
  }
  // The window is given in units of x and becomes a number of points through the first spacing:
  // 0.5 with a spacing of 0.02 gives 25 points. Two equal first abscissas make this infinite or
  // NaN, and the next line then searches the whole pattern.
  const double width = std::abs(half_window.value_or(0.5f) / (p.x(2) - p.x(1)));
  const int w = std::isfinite(width) && width < n ? detail::nint(width) : n;

  int left = i0 - 1;
  for (int j = i0; j >= std::max(i0 - w, 1); --j)
    if (p.y(j) < half) {
      left = j;
      break;
    }
  int right = i0;
  for (int j = i0; j <= std::min(i0 + w, n); ++j)
    if (p.y(j) < half) {
      right = j;
      break;
    }
  // Both crossings are taken inside the pattern.
  left = std::clamp(left, 1, n - 1);
  // The left crossing also reads point left + 1 and the right one point right - 1, hence the
  // different limits.
  right = std::clamp(right, 2, n);
  const float x_left = crossing(p.x(left), p.y(left), p.x(left + 1), p.y(left + 1), half);
  const float x_right = crossing(p.x(right - 1), p.y(right - 1), p.x(right), p.y(right), half);
  return x_right - x_left;
}

// Resamples the patterns taking part on one grid with the finest step and the widest range, scales
// each to a common maximum and averages them point by point. The result is cleared before the
// inputs are read, so it must not be one of them.
void Add_Diffraction_Patterns(std::span<const Diffraction_Pattern> patterns, int n_patt,
                              std::span<const bool> active, Diffraction_Pattern& result, std::optional<float> norm) {
  result = Diffraction_Pattern{};
  detail::clear_error();
  result.npts = 0;
  const int count = std::min({n_patt, static_cast<int>(patterns.size()), static_cast<int>(active.size())});
  // With nothing to add, the result stays empty and no error is raised.
  if (count < 1) return;
  // Takes a 1-based index. The same test guards each loop below, so a pattern that is inactive,
  // empty or has arrays shorter than npts affects neither the grid nor the average.
  const auto used = [&](int i) {
    const Diffraction_Pattern& p = patterns[static_cast<std::size_t>(i - 1)];
    return active[static_cast<std::size_t>(i - 1)] && p.npts >= 1 && p.x.size() >= static_cast<std::size_t>(p.npts) &&
           p.y.size() >= static_cast<std::size_t>(p.npts);
  };

  float x1 = std::numeric_limits<float>::max();
  float x2 = -std::numeric_limits<float>::max();
  float s = std::numeric_limits<float>::max();
  float y_top = -std::numeric_limits<float>::max();
  int m = 0;
  for (int i = 1; i <= count; ++i) {
    if (!used(i)) continue;
    const Diffraction_Pattern& p = patterns[static_cast<std::size_t>(i - 1)];
    x1 = std::min(x1, p.xmin);
    x2 = std::max(x2, p.xmax);
    m = std::max(m, p.npts);
    s = std::min(s, p.step);
    y_top = std::max(y_top, p.ymax);
  }
  if (m < 1) {
    fail("Number of Points in the new Pattern was zero! ");
    return;
  }
  if (std::abs(s) <= 1.0e-5f) {
    fail("Step size in the new Pattern was close to zero! ");
    return;
  }

  // Second derivatives of the spline through each pattern taking part.
  std::vector<std::vector<float>> d2(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    if (!used(i)) continue;
    const Diffraction_Pattern& p = patterns[static_cast<std::size_t>(i - 1)];
    d2[static_cast<std::size_t>(i - 1)].assign(static_cast<std::size_t>(p.npts), 0.0f);
    latx_math_general::second_derivative(first_points(p.x, p.npts), first_points(p.y, p.npts), p.npts,
                                         d2[static_cast<std::size_t>(i - 1)]);
  }
  const double intervals = (static_cast<double>(x2) - x1) / s;
  // The count is compared in double before rounding, so that a huge range over a tiny step cannot
  // overflow an int. A range of 10 to 20 with step 0.02 has 500 intervals and so 501 points.
  const int n = intervals < detail::max_pattern_points ? detail::nint(intervals) + 1 : detail::max_pattern_points + 1;
  if (!detail::allocate_points(result, n, "Number of Points in the new Pattern was zero! ")) {
    result.npts = 0;
    return;
  }
  const float scale = norm.value_or(y_top);
  for (int j = 1; j <= n; ++j) {
    const float xj = x1 + static_cast<float>(j - 1) * s;
    result.x(j) = xj;
    int c = 0;
    for (int i = 1; i <= count; ++i) {
      if (!used(i)) continue;
      const Diffraction_Pattern& p = patterns[static_cast<std::size_t>(i - 1)];
      const std::span<const float> xs = first_points(p.x, p.npts);
      const int k = detail::point_at_or_below(xs, p.npts, xj);
      // The grid point lies before the start of this pattern, which then adds nothing here and is
      // not counted in c.
      if (k == 0) continue;
      ++c;
      // A single-point pattern has no spline, so its only value is used as it is.
      float value = p.y(1);
      if (p.npts >= 2) latx_math_general::splint(xs, first_points(p.y, p.npts), d2[static_cast<std::size_t>(i - 1)],
                                                 p.npts, xj, value);
      // Brings the maximum of each pattern to the common scale: with scale 1000 a pattern peaking
      // at 500 is doubled. A maximum of zero leaves the values unscaled.
      const float factor = p.ymax != 0.0f ? scale / p.ymax : 1.0f;
      result.y(j) += factor * value;
      if (static_cast<std::size_t>(k) <= p.sigma.size()) result.sigma(j) += p.sigma(k);
    }
    if (c >= 1) {
      result.y(j) /= static_cast<float>(c);
      result.sigma(j) = std::abs(result.sigma(j)) / static_cast<float>(c * c);
    } else {
      // No pattern covers this grid point, for example in a gap between two ranges; n_contrib of 0
      // tells it from a measured zero.
      result.y(j) = 0.0f;
      result.sigma(j) = 1.0f;
    }
    result.n_contrib(j) = c;
  }
  result.monitor = scale;
  result.xmin = x1;
  result.xmax = x2;
  result.step = s;
  detail::set_extremes(result);
}

}  // namespace latx_diffraction_patterns
