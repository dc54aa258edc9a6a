// The graduations of lumeo's plot and the drawing of its frame.
#include "lmo_grad.h"

#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "lumeo_services.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <algorithm>
#include <cmath>

namespace lmo_grad {

namespace sk = second_kit;
namespace ls = lumeo_settings;
namespace lz = lmo_zoom;

namespace {

// The plotted range as graduated (an empty range widened).
float plotted_x_min = 0.0f, plotted_y_min = 0.0f, plotted_y_max = 1.0f;

// The nearest integer, halves away from zero.
int nint(double value) { return static_cast<int>(std::lround(value)); }

// The scaled range of the automatic searches: s and the power p of its tenth, the range scaled by
// ten until p is at least 1; c counts the scalings.
struct scaled_range {
  // xmin and xmax are the scaled ends, so a result computed from them must be divided by 10^c to
  // return to data units.
  double xmin, xmax, s;
  int p, c;
};

// The range must be above zero, since its logarithm is taken. `rounded` picks how p is found and
// so how fine the step is: for 0..7 rounding stops at 0..70 with p = 1, while truncation goes on
// to 0..700 with p = 1. A wide range such as 0..50000 is not scaled at all.
scaled_range scale_range(double xmin, double xmax, bool rounded) {
  scaled_range r{xmin, xmax, 0.0, 0, 0};
  const auto measure = [&] {
    r.s = 0.1 * (r.xmax - r.xmin);
    r.p = rounded ? nint(std::log10(r.s)) : static_cast<int>(std::trunc(std::log10(r.s)));
  };
  measure();
  while (r.p < 1) {
    ++r.c;
    r.xmin *= 10.0;
    r.xmax *= 10.0;
    measure();
  }
  return r;
}

// The step is a tenth of the range raised to a whole multiple of u = 10^p: s = 23 with u = 10
// gives 30. The eps_small test keeps a ratio like 2.0000000001 at 2 instead of raising it to 3.
double step_of(const scaled_range& r, double& u) {
  u = std::pow(10.0, r.p);
  int k = static_cast<int>(std::trunc(r.s / u));
  if (std::fabs(k - r.s / u) > eps_small) ++k;
  return k * u;
}

int intervals_to(double first, double step, double xmax) {
  return std::max(0, static_cast<int>(std::ceil((xmax - first) / step - 1.0e-9)));
}

// One axis of new_graduations: the settings of the axis and the graduations and ends in use.
struct axis {
  // The values are copies, while the references write through to lmo_zoom's settings and to the
  // graduations in use. new_graduations fills the members by position, and neighbours share a
  // type, so a changed order here would swap values without an error.
  float plot_min, plot_max;
  bool auto_intervals;
  int set_intervals;
  bool first_auto, last_auto;
  float& first_set;
  float& last_set;
  int& intervals;
  float& step;
  float& first;
  float& last;
  float& axis_min;
  float& axis_max;
};

// Without a usable interval count the step is searched from the range; with one, the span between
// the ends is simply divided. The axis ends are settled afterwards from whichever graduations came
// out.
void graduate(axis a) {
  float lo = a.plot_min, hi = a.plot_max;
  if (a.auto_intervals || a.set_intervals < 1) {
    if (a.first_auto) {
      graduations_automatiques(lo, hi, a.step, a.intervals, a.first, a.last);
      if (!a.last_auto) {
        // The first search supplies the first graduation, and the second replaces step, count and
        // last graduation starting from it.
        float first = a.first;
        new_graduations_automatiques(lo, hi, a.step, a.intervals, first, a.last);
        // Writes through the reference, so the setting in lmo_zoom follows the graduation found.
        a.last_set = a.last;
      }
    } else {
      a.first = a.first_set;
      new_graduations_automatiques(lo, hi, a.step, a.intervals, a.first, a.last);
    }
  } else {
    // A set count is taken as it is, with no rounding to neat values: 0 to 10 in 4 intervals gives
    // a step of 2.5. An automatic end is the plotted limit itself here.
    a.first = a.first_auto ? a.plot_min : a.first_set;
    a.last = a.last_auto ? a.plot_max : a.last_set;
    a.intervals = a.set_intervals;
    a.step = (a.last - a.first) / a.intervals;
  }
  // The drawing divides the frame by this count, so it may not fall below one whatever the search
  // returned.
  a.intervals = std::max(a.intervals, 1);
  // An automatic end moves the frame side to its graduation; a set end leaves the side at the
  // plotted limit.
  a.axis_min = a.first_auto ? a.first : a.plot_min;
  a.axis_max = a.last_auto ? a.last : a.plot_max;
  // new_graduations divides by axis_max - axis_min, so ends that are equal or reversed fall back
  // to the plotted range. The negated test also catches a NaN.
  if (!(a.axis_max > a.axis_min)) a.axis_min = a.plot_min, a.axis_max = a.plot_max;
}

// A range with its maximum above its minimum, as the automatic searches need: an unset range
// (maximum below minimum) becomes 0..1, a single value is widened around it.
void widen(float& lo, float& hi) {
  if (hi > lo) return;
  if (hi < lo || !std::isfinite(lo) || !std::isfinite(hi)) {
    // A single value that is NaN or infinite ends here too, since neither comparison of the ends
    // tells it from an ordinary one.
    lo = 0.0f, hi = 1.0f;
  } else if (std::fabs(lo) < 1.0e-4f && std::fabs(hi) < 1.0e-4f) {
    // Five percent of a value this close to zero would leave almost no range, so a fixed margin is
    // used: 0..0 becomes -1..1.
    lo -= 1.0f, hi += 1.0f;
  } else {
    // A single value of 200 becomes 190..210.
    const float a = std::max(std::fabs(lo), std::fabs(hi));
    lo -= 0.05f * a, hi += 0.05f * a;
  }
}

// The label text of a graduation value with the decimals of its axis.
std::string label(float value, int decimals) {
  // The second character of the format tells an integer edit from a real one, and the argument
  // passed must be of the matching type.
  const std::string format = macros::format_ecriture(value, decimals);
  const std::string text = format[1] == 'I'
                               ? runtime_format::format_line(format, static_cast<int>(std::trunc(value)))
                               : runtime_format::format_line(format, value);
  return macros::trimmed(text);
}

// Takes the largest number of decimals needed by a graduation of the axis, so that its labels all
// look alike: if one needs two, all are written with two.
int axis_decimals(float first, float step, int intervals) {
  int decimals = 0;
  for (int i = 0; i <= intervals; ++i) decimals = std::max(decimals, macros::determ_format(first + i * step, 4));
  return decimals;
}

// A grid line spans the whole frame and ignores the choice of sides. Tics point inwards: y runs
// downward, so the bottom tic subtracts its length and the top one adds it.
void x_tic(int target, float x, float length, bool grid) {
  if (grid) {
    sk::draw_line(target, x, frame_bottom - frame_height, x, frame_bottom);
    return;
  }
  if (frame_bottom_side) sk::draw_line(target, x, frame_bottom - length, x, frame_bottom);
  if (frame_top_side) sk::draw_line(target, x, frame_top + length, x, frame_top);
}

// The same rule for the Y axis, with left tics running to the right and right tics to the left.
void y_tic(int target, float y, float length, bool grid) {
  if (grid) {
    sk::draw_line(target, frame_left + frame_width, y, frame_left, y);
    return;
  }
  if (frame_left_side) sk::draw_line(target, frame_left + length, y, frame_left, y);
  if (frame_right_side) sk::draw_line(target, frame_right - length, y, frame_right, y);
}

void pen(int target, int width_units) { sk::new_pen(target, ls::plot_frame_color, sk::PenSolid, pen_width_unit * width_units); }

// The frame features of the settings: frame line, tic widths, tic lengths.
int frame_line_thickness() { return ls::frame_features[0]; }
// frame_features holds the frame line at 0, the widths of major x, major y, minor x and minor y at
// 1 to 4, and the lengths in the same order at 5 to 8. An axis other than 'x' is read as y.
int major_tics_thickness(char axis) { return ls::frame_features[axis == 'x' ? 1 : 2]; }
int minor_tics_thickness(char axis) { return ls::frame_features[axis == 'x' ? 3 : 4]; }
float major_tics_length(char axis) { return tic_length_unit * ls::frame_features[axis == 'x' ? 5 : 6]; }
float minor_tics_length(char axis) { return tic_length_unit * ls::frame_features[axis == 'x' ? 7 : 8]; }

}  // namespace

// ---------------------------------------------------------------- automatic graduations

void graduations_automatiques(float& xmin, float& xmax, float& step, int& n, float& first, float& last) {
  // Worked for -2.5..7.5: scaled to -25..75, u and the step are 10, the first graduation is -30
  // and 11 intervals reach 80, which gives a step of 1 from -3 to 8.
  const scaled_range r = scale_range(xmin, xmax, true);
  double u = 0.0;
  const double s = step_of(r, u);
  const double q = r.xmin / u;
  // Truncation goes towards zero, so a negative quotient is lowered by one to stay at or below
  // xmin: -2.5 gives -3. The first graduation is a multiple of u, not necessarily of the step.
  double m = std::trunc(q);
  if (q < 0.0 && m != q) m -= 1.0;
  const double f = m * u;
  n = intervals_to(f, s, r.xmax);
  const double scale = std::pow(10.0, r.c);
  step = static_cast<float>(s / scale);
  first = static_cast<float>(f / scale);
  last = static_cast<float>((f + n * s) / scale);
}

void new_graduations_automatiques(float& xmin, float& xmax, float& step, int& n, float& first, float& last) {
  // Truncating the logarithm can give a finer step than the rounded search: 0..7 is stepped by 0.7
  // here and by 1 there.
  const scaled_range r = scale_range(xmin, xmax, false);
  double u = 0.0;
  const double s = step_of(r, u);
  const double scale = std::pow(10.0, r.c);
  // The given first graduation is in data units and has to be scaled like the range before the two
  // are compared.
  const double f = first * scale;
  n = intervals_to(f, s, r.xmax) - 2;
  step = static_cast<float>(s / scale);
  last = static_cast<float>((f + n * s) / scale);
}

// ---------------------------------------------------------------- graduations in use

void new_graduations() {
  // Widening works on copies, so lmo_zoom's plot window stays as the user left it.
  float xlo = lz::plot_x_min, xhi = lz::plot_x_max, ylo = lz::plot_y_min, yhi = lz::plot_y_max;
  widen(xlo, xhi);
  widen(ylo, yhi);
  graduate({xlo, xhi, lz::auto_x_graduations, lz::x_major_intervals, lz::first_x_graduation_auto,
            lz::last_x_graduation_auto, lz::first_x_graduation, lz::last_x_graduation, x_major_intervals,
            x_grad_step, x_first_grad, x_last_grad, x_axis_min, x_axis_max});
  graduate({ylo, yhi, lz::auto_y_graduations, lz::y_major_intervals, lz::first_y_graduation_auto,
            lz::last_y_graduation_auto, lz::first_y_graduation, lz::last_y_graduation, y_major_intervals,
            y_grad_step, y_first_grad, y_last_grad, y_axis_min, y_axis_max});
  // With the default frame width of 0.7, an axis from 0 to 10 gives 0.07 window units per data
  // unit.
  x_scale_factor = frame_width / (x_axis_max - x_axis_min);
  y_scale_factor = frame_height / (y_axis_max - y_axis_min);
  // new_trace_cadre and draw_extra_minor_tics place graduations from these values and the two
  // ranges, so this routine has to run before them whenever the plot window changes.
  plotted_x_min = xlo, plotted_y_min = ylo, plotted_y_max = yhi;
  x_range = xhi - xlo;
  y_range = yhi - ylo;
}

// ---------------------------------------------------------------- drawing

void new_trace_cadre(int target) {
  pen(target, frame_line_thickness());
  if (frame_line_thickness() != 0) {
    if (frame_top_side) sk::draw_line(target, frame_right, frame_top, frame_left, frame_top);
    if (frame_right_side) sk::draw_line(target, frame_right, frame_bottom, frame_right, frame_top);
    if (frame_bottom_side) sk::draw_line(target, frame_left, frame_bottom, frame_right, frame_bottom);
    if (frame_left_side) sk::draw_line(target, frame_left, frame_top, frame_left, frame_bottom);
  }

  // With both ends automatic the graduations divide the frame evenly. Otherwise each stands at its
  // value within the plotted range: for 0..10, a first graduation of 2 lies 0.14 from the left
  // side of a 0.7 frame.
  const bool x_even = lz::first_x_graduation_auto && lz::last_x_graduation_auto;
  const int dx = axis_decimals(x_first_grad, x_grad_step, x_major_intervals);
  const auto px = [&](int i) {
    return x_even ? i * frame_width / x_major_intervals
                  : (x_first_grad + i * x_grad_step - plotted_x_min) / x_range * frame_width;
  };
  const float x_spacing = px(1) - px(0);
  const int x_minor = lz::x_minor_intervals;
  for (int i = 0; i <= x_major_intervals; ++i) {
    const float x = frame_left + px(i);
    if (major_tics_thickness('x') != 0) {
      pen(target, major_tics_thickness('x'));
      x_tic(target, x, major_tics_length('x'), x_grid);
    }
    // Minor tics are drawn backwards from graduation i towards the one before, hence none at i =
    // 0. Five minor intervals make four tics.
    if (x_minor > 1 && i >= 1 && minor_tics_thickness('x') != 0) {
      pen(target, minor_tics_thickness('x'));
      for (int k = 1; k < x_minor; ++k)
        x_tic(target, x - static_cast<float>(k) / x_minor * x_spacing, minor_tics_length('x'), false);
    }
    if (write_x_graduations) {
      const std::string text = label(x_first_grad + i * x_grad_step, dx);
      // Centres the label by counting 0.01 of the window per character: four characters start 0.02
      // left of the graduation.
      sk::write_text(target, text, x - 0.01 * text.size() * 0.5, frame_bottom + 0.02, lumeo_params::x_graduations_color,
                     -1, lumeo_params::x_graduations_font);
    }
  }
  if (x_minor > 1 && lz::extra_x_minor_tics && minor_tics_thickness('x') != 0)
    draw_extra_minor_tics(target, "x", x_spacing);

  const bool y_even = lz::first_y_graduation_auto && lz::last_y_graduation_auto;
  const int dy = axis_decimals(y_first_grad, y_grad_step, y_major_intervals);
  const int points = sk::get_font_data(lumeo_params::y_graduations_font).points;
  // The labels' font made current, in which their widths are measured.
  lumeo_services::use_font(target, lumeo_params::y_graduations_font, 0.0f);
  const auto py = [&](int i) {
    return y_even ? i * frame_height / y_major_intervals
                  : (y_first_grad + i * y_grad_step - plotted_y_min) / y_range * frame_height;
  };
  const float y_spacing = py(1) - py(0);
  const int y_minor = lz::y_minor_intervals;
  // Starts at the frame, so with no Y label written it still holds a usable position.
  y_labels_left = frame_left;
  for (int i = 0; i <= y_major_intervals; ++i) {
    const float value = y_first_grad + i * y_grad_step;
    // Only the label of a negative graduation is suppressed; its tic is still drawn below.
    if (write_y_graduations && (value >= 0.0f || ls::write_Y_negative_graduations)) {
      const std::string text = label(value, dy);
      // The estimate of the label's width from its font's size, or the width measured where the
      // label is wider than that: its end never reaches the frame.
      const float clear = frame_left - 0.01f - static_cast<float>(sk::get_text_extent(target, text));
      // Three characters at 10 points start 0.035 left of the frame.
      float x = frame_left - 0.02f - 0.0005f * text.size() * points;
      if (printing || clear < x) x = clear;
      y_labels_left = std::min(y_labels_left, x);
      // py counts upward from the frame's bottom while window y runs downward, hence the
      // subtraction; 0.015 more raises the text beside its tic.
      sk::write_text(target, text, x, frame_bottom - py(i) - 0.015, lumeo_params::y_graduations_color, -1,
                     lumeo_params::y_graduations_font);
    }
    const float y = frame_bottom - py(i);
    if (major_tics_thickness('y') != 0) {
      pen(target, major_tics_thickness('y'));
      y_tic(target, y, major_tics_length('y'), y_grid);
    }
    if (y_minor > 1 && i >= 1 && minor_tics_thickness('y') != 0) {
      pen(target, minor_tics_thickness('y'));
      for (int k = 1; k < y_minor; ++k)
        y_tic(target, frame_bottom - (py(i) - static_cast<float>(k) / y_minor * y_spacing), minor_tics_length('y'),
              false);
    }
  }
  if (y_minor > 1 && lz::extra_y_minor_tics && minor_tics_thickness('y') != 0)
    draw_extra_minor_tics(target, "y", y_spacing);
}

void draw_extra_minor_tics(int target, const std::string& axis, float spacing) {
  if (axis != "x" && axis != "y") return;
  const char a = axis[0];
  const int n = a == 'x' ? lz::x_minor_intervals : lz::y_minor_intervals;
  pen(target, minor_tics_thickness(a));
  const float length = minor_tics_length(a);
  if (a == 'x') {
    // Tics go outwards from the first graduation, and those that would fall left of the frame are
    // left out.
    const float x0 = frame_left + frame_width * (x_first_grad - plotted_x_min) / x_range;
    for (int k = 1; k < n; ++k) {
      const float x = x0 - static_cast<float>(k) / n * spacing;
      if (x >= frame_left) x_tic(target, x, length, false);
    }
    const float x1 = frame_left + frame_width * (x_last_grad - plotted_x_min) / x_range;
    for (int k = 1; k < n; ++k) {
      const float x = x1 + static_cast<float>(k) / n * spacing;
      // Later tics lie still further out, so the loop can end at the first one past the side.
      if (x > frame_right) break;
      x_tic(target, x, length, false);
    }
    return;
  }
  // Measured down from the top side, which stands for plotted_y_max; a first graduation equal to
  // the plotted minimum falls on frame_bottom.
  const float y0 = frame_top - frame_height * (y_first_grad - plotted_y_max) / y_range;
  for (int k = 1; k < n; ++k) {
    const float y = y0 + static_cast<float>(k) / n * spacing;
    if (y > frame_bottom) break;
    y_tic(target, y, length, false);
  }
  const float y1 = frame_top - frame_height * (y_last_grad - plotted_y_max) / y_range;
  for (int k = 1; k < n; ++k) {
    const float y = y1 - static_cast<float>(k) / n * spacing;
    if (y < frame_top) break;
    y_tic(target, y, length, false);
  }
}

}  // namespace lmo_grad
