#pragma once
// What the page exports of lumeo's plot share: an axis of the graduations in use laid on a page
// (its origin and length in page units), the page offset of a major graduation and the texts of
// the graduation values.
#include "lmo_grad.h"
#include "lmo_plot.h"

#include "lmo_box.h"
#include "lumeo_params.h"

#include "lumeo_settings.h"
#include "macros.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace lmo_page_axes {

namespace lg = lmo_grad;
namespace ls = lumeo_settings;

// The graduation value as the shortest text of its decimals (integer part when there are none).
inline std::string graduation_text(float value, int decimals) {
  if (decimals <= 0) return std::to_string(static_cast<long long>(std::trunc(value)));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

struct axis_view {
  int intervals;
  float first, step, axis_min, axis_range, length, origin;
  int minor;
};

inline axis_view x_axis(float origin, float length) {
  return {lg::x_major_intervals, lg::x_first_grad, lg::x_grad_step, lg::x_axis_min,
          lg::x_axis_max - lg::x_axis_min, length, origin, ls::minor_tics_x};
}
inline axis_view y_axis(float origin, float length) {
  return {lg::y_major_intervals, lg::y_first_grad, lg::y_grad_step, lg::y_axis_min,
          lg::y_axis_max - lg::y_axis_min, length, origin, ls::minor_tics_y};
}

inline float tic_offset(const axis_view& a, int j) {
  return a.axis_range != 0.0f ? (j * a.step + a.first - a.axis_min) / a.axis_range * a.length : 0.0f;
}

inline int decimals_of(const axis_view& a, int maximum) {
  int decimals = 0;
  for (int j = 0; j <= a.intervals; ++j) decimals = std::max(decimals, macros::determ_format(j * a.step + a.first, maximum));
  return decimals;
}

// The frame on the page and the page units per data unit.
struct page_frame {
  float left, right, bottom, top, x_scale, y_scale;
};

// Point i of curve k on the page into the plot engine's (xpix, ypix), y upward; false when it lies
// outside the frame's horizontal span, else y clamped to the frame.
inline bool page_point(int i, int k, const page_frame& f) {
  namespace lp = lumeo_params;
  lmo_plot::xpix = (static_cast<float>(lp::X(i, k)) - lg::x_axis_min) * f.x_scale + f.left;
  lmo_plot::ypix = (static_cast<float>(lp::Y(i, k)) - lg::y_axis_min) * f.y_scale + f.bottom;
  if (!(lmo_plot::xpix >= f.left && lmo_plot::xpix <= f.right)) return false;
  lmo_plot::ypix = std::clamp(lmo_plot::ypix, f.bottom, f.top);
  return true;
}

// Whether a page export leaves point i of curve k out: inside an excluded region, or, without
// regions, a point where both curves of a two-curve result are empty.
inline bool skipped_point(int i, int k) {
  namespace lp = lumeo_params;
  if (lmo_box::nb_excluded_regions == 0)
    return lp::current_format == 102 && lp::Y(i, 1) < 1.0e-6f && lp::Y(i, 2) < 1.0e-6f;
  int excluded = 0;
  lmo_plot::test_zone_exclue(i, k, excluded);
  return excluded != 0;
}

}  // namespace lmo_page_axes
