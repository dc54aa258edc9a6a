// lumeo's region integration.
#include "lmo_int.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "lmo_box0.h"
#include "lmo_mous.h"
#include "lmo_peakmoss_internal.h"
#include "lmo_plot.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

namespace lmo_int {

namespace lp = lumeo_params;
namespace sk = second_kit;
using runtime_format::format_line;

// The checks come first, then the sums over the points against the background line, then the
// output. Either early return leaves last, the window and the results file as they were, though
// first and second may already have changed places.
void calcul_integration(int& first, int& second) {
  if (first > second) std::swap(first, second);
  // The upper bound is raised to at least 1 because std::clamp needs it no lower than the lower
  // bound, which nb_patterns = 0 would break.
  const int p = std::clamp(lmo_box0::current_pattern, 1, std::max(lp::nb_patterns, 1));
  const int limits = lp::nb_patterns + 1;
  const int i1 = first, i2 = second;
  if (i1 < 1 || i2 > lp::nombre_de_points(p)) return;
  const auto x = [p](int i) { return static_cast<float>(lp::X(i, p)); };
  const auto y = [p](int i) { return static_cast<float>(lp::Y(i, p)); };
  // Equal abscissae are refused as well as equal indices, since slope and vb both divide by x(i2)
  // - x(i1).
  if (i1 == i2 || x(i2) == x(i1)) {
    lmo_peakmoss::message("! Both limits of the integration are on the same point: nothing is integrated !",
                          "Lumeo message:");
    return;
  }
  integration_result r;
  r.points = i2 - i1 + 1;
  // The column after the last pattern holds the background heights, row 1 for the left limit and
  // row 2 for the right one.
  const float h_left = lp::Y(1, limits), h_right = lp::Y(2, limits);
  const float slope = (h_right - h_left) / (x(i2) - x(i1));
  // From a height of 100 at x = 10 to 150 at x = 20 the slope is 5, so b(14) = 100 - 50 + 70 =
  // 120.
  const auto b = [&](float at) { return h_left - slope * x(i1) + slope * at; };
  // The extent is tested first, so that sigma_read is not indexed past its end.
  const bool sigmas = lp::sigma_read.extent(1) >= p && lp::sigma_read(p) == 1;
  const int column = lp::sigma_arrays ? p : 1;
  const auto s2 = [&](int i) {
    const float s = static_cast<float>(lp::sigma(i, column));
    return s * s;
  };
  // The variance of the background runs linearly between those of the two end points: 4 and 8 give
  // 6 halfway.
  const auto vb = [&](float at) { return s2(i1) + (s2(i2) - s2(i1)) * (at - x(i1)) / (x(i2) - x(i1)); };
  for (int k = i1 + 1; k <= i2; ++k) {
    const float dx = x(k) - x(k - 1);
    // A trapezoid goes whole into one part by its sign, so positive and negative add up to area
    // but for rounding. Net heights of -2 and 4 over a step of 0.1 give 0.5 * 0.1 * 2 = 0.1, all
    // of it in positive.
    const float trapezoid = 0.5f * dx * ((y(k) - b(x(k))) + (y(k - 1) - b(x(k - 1))));
    r.area += trapezoid;
    (trapezoid >= 0.0f ? r.positive : r.negative) += trapezoid;
    if (sigmas) r.error += 0.5f * dx * std::sqrt(s2(k - 1) + s2(k) + vb(x(k - 1)) + vb(x(k)));
  }
  r.has_error = sigmas;
  // The centroid is the mean abscissa weighted by net height: heights of 1 and 3 at x = 10 and 11
  // give 43 / 4 = 10.75.
  double moment = 0.0, net = 0.0;
  // Starting from the lowest float lets a region of negative intensities find its true maximum,
  // which a start at 0 would hide.
  r.y_max = -std::numeric_limits<float>::max();
  for (int i = i1; i <= i2; ++i) {
    moment += double(y(i) - b(x(i))) * x(i), net += y(i) - b(x(i));
    r.y_max = std::max(r.y_max, y(i));
  }
  // A region on its background line has no centroid, a peak of height 0 no breadth: the middle of
  // the region and 0 stand for them, with a word to the user.
  if (net == 0.0) {
    r.centroid = 0.5f * (x(i1) + x(i2));
    lmo_peakmoss::message("! No intensity above the background: the centroid is the middle of the region !",
                          "Lumeo message:");
  } else {
    r.centroid = static_cast<float>(moment / net);
  }
  if (r.y_max == 0.0f) {
    lmo_peakmoss::message("! The highest intensity is 0: the integral breadth is not defined !", "Lumeo message:");
    r.breadth = 0.0f;
  } else {
    r.breadth = r.area / r.y_max;
  }
  last = r;
  lmo_plot::filled_polygone(p, r.points, i1, i2);

  std::vector<std::string> lines = {
      "",
      " INTEGRATION:",
      " ",
      format_line("(A,F12.4)", "   . low limit            = ", x(i1)),
      format_line("(A,F12.4)", "   . up limit             = ", x(i2)),
      format_line("(A,F12.4)", "   . left background      = ", y(i1)),
      format_line("(A,F12.4)", "   . right background     = ", y(i2)),
      format_line("(A,F12.2)", "   . integrated intensity = ", r.area)};
  if (sigmas) lines.push_back(format_line("(A,F12.2)", "                        +/-", r.error));
  for (const std::string& line :
       {format_line("(A,F12.2)", "   . positive part        = ", r.positive),
        format_line("(A,F12.2)", "   . negative part        = ", r.negative), std::string(),
        format_line("(A,F12.2)", "   . Centroid position    = ", r.centroid), std::string(),
        format_line("(A,F12.2)", "   . Max. of intensity    = ", r.y_max), std::string(),
        format_line("(A,F8.4)", "   . Estimated integral breath = ", r.breadth)})
    lines.push_back(line);
  // A reference, so the new window's number goes back to the integration mode and the next run can
  // close that window.
  int& window = lmo_mous::integration_window;
  if (sk::window_exists(window)) sk::destroy_window(window);
  window = sk::create_window({.title = macros::trimmed(lp::data_file_features(p).file_name),
                              .x = 0.6,
                              .y = 0.05,
                              .width = 0.35,
                              .height = 0.3,
                              .style = sk::WindowScrollingText,
                              .icon = sk::load_icon("lumeo_icon")});
  // The heading in red, the values in black.
  constexpr int red = 255, black = 0;
  for (const std::string& line : lines) {
    // The heading is found by its exact text, leading blank included; a change in the list above
    // must be made here too.
    const int colour = line == " INTEGRATION:" ? red : black;
    sk::redefine_window(window, {.text_colour = colour});
    sk::write_scroll_line(window, line);
    if (lp::write_log_file) menu_module::write_log_file(macros::trimmed(line));
  }
  // Five positions and heights, then three areas, match the two groups of the format. The flush
  // puts the row in the file at once.
  if (lmo_mous::integration_results.is_open() && lmo_mous::integration_results)
    lmo_mous::integration_results << format_line("(5F10.2,3F15.2)", x(i1), x(i2), r.centroid, y(i1), y(i2), r.area,
                                                 r.positive, r.negative)
                                  << "\n"
                                  << std::flush;
}

void install() {
  // The hook passes its points by value, so the reordering touches just the lambda's own copies.
  lmo_mous::integration_hook = [](int first, int second) { calcul_integration(first, second); };
}

}  // namespace lmo_int
