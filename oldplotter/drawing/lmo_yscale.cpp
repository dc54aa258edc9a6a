// The Y scales of lumeo's plot.
#include "lmo_yscale.h"

#include "menu_module.h"

#include "lmo_file.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lmo_yscale {

namespace lp = lumeo_params;
namespace lz = lmo_zoom;

namespace {

template <class F>
void each_point(F&& f) {
  for (int k = 1; k <= std::min(lp::nb_patterns + lp::extra_pattern, lp::Max_Patterns); ++k)
    for (int i = 1; i <= lp::nombre_de_points(k); ++i) f(lp::Y(i, k), lp::X(i, k));
}

// Brings the stored values back to the linear scale. A point at X = 0 of the Y.X^2 scale keeps
// its value: its linear value cannot be recovered.
void undo_scale() {
  if (lp::y_sqrt || lp::y_log || lp::y_q2) each_point([](double& y, double x) { y = lp::linear_y(y, x); });
}

// The legend of the scale around the linear one: prefix, trimmed legend cut to fit, "]".
std::string wrapped_legend(const std::string& prefix) {
  std::string legend = prefix + macros::trimmed(lmo_file::y_legend_text).substr(0, 256 - prefix.size() - 1);
  return legend.size() < 256 ? legend + "]" : legend;
}

void finish(bool linear, bool sqrt, bool log, bool q2, const std::string& plot) {
  lp::y_linear = linear, lp::y_sqrt = sqrt, lp::y_log = log, lp::y_q2 = q2;
  if (lp::current_format == 101 && position_y3y4_hook) position_y3y4_hook();
  get_ymin_ymax();
  if (plot.substr(0, 4) == "plot") lmo_plot::dessin();
}

}  // namespace

std::pair<float, float> extremes(std::span<const double> values) {
  // The smallest and largest value as one pass from the first value on finds them (a value that
  // is not a number is passed over, and of two zeros the first is kept), in lanes that a vector
  // unit takes at once: the array as allocated holds millions of slots.
  constexpr std::size_t lanes = 16;
  std::array<float, lanes> low, high;
  low.fill(std::numeric_limits<float>::max());
  high.fill(-std::numeric_limits<float>::max());
  const std::size_t whole = values.size() / lanes * lanes;
  for (std::size_t i = 0; i < whole; i += lanes)
    for (std::size_t j = 0; j < lanes; ++j) {
      const float y = values[i + j];
      low[j] = y < low[j] ? y : low[j];
      high[j] = y > high[j] ? y : high[j];
    }
  float smallest = std::numeric_limits<float>::max(), largest = -std::numeric_limits<float>::max();
  for (std::size_t j = 0; j < lanes; ++j) {
    smallest = low[j] < smallest ? low[j] : smallest;
    largest = high[j] > largest ? high[j] : largest;
  }
  for (std::size_t i = whole; i < values.size(); ++i) {
    smallest = values[i] < smallest ? values[i] : smallest;
    largest = values[i] > largest ? values[i] : largest;
  }
  // A zero found is the first zero of the values, whose sign a lane may not have kept.
  if (smallest == 0.0f || largest == 0.0f) {
    const float first_zero = *std::find(values.begin(), values.end(), 0.0f);
    if (smallest == 0.0f) smallest = first_zero;
    if (largest == 0.0f) largest = first_zero;
  }
  return {smallest, largest};
}

void linear_y_scale(const std::string& plot) {
  undo_scale();
  y_legend = lmo_file::y_legend_text;
  finish(true, false, false, false, plot);
}

void sqrt_y_scale(const std::string& plot) {
  undo_scale();
  each_point([](double& y, double) { y = y > 0.0f ? std::sqrt(y) : -std::sqrt(std::fabs(y)); });
  y_legend = wrapped_legend("SQRT[");
  finish(false, true, false, false, plot);
}

void log_y_scale(const std::string& plot) {
  if (lz::data_y_min < 0.0f && lp::current_format != 101) {
    macros::show_message(" >> At least one point has a negative Y value: LOG(Y) can not be calculated !",
                         "Lumeo message: From linear to LOG scale:");
    return;
  }
  undo_scale();
  each_point([](double& y, double) { y = y > 1.0e-5f ? std::log(y) : 0.0f; });
  y_legend = wrapped_legend("log[");
  finish(false, false, true, false, plot);
}

void y_q2_scale(const std::string& plot) {
  undo_scale();
  each_point([](double& y, double x) { y *= x * x; });
  y_legend = "Y(Q).Q**2";
  finish(false, false, false, true, plot);
}

void get_ymin_ymax() {
  lmo_plot::calcul_yextrema_range();
  const auto [low, high] = extremes(std::span<const double>(lp::Y.data(), lp::Y.size()));
  lz::data_y_min = low;
  lz::data_y_max = high;
  lmo_plot::ymin_full = lz::data_y_min;
  lmo_plot::ymax_full = lz::data_y_max;
}

void y_scale_command(int command) {
  if (lp::nb_patterns == 0) {
    macros::show_message("! No data on screen!", "Lumeo message: ");
    return;
  }
  // A scale already in force is left without a word.
  const auto log = [](const char* line) {
    if (lp::write_log_file) menu_module::write_log_file(line);
  };
  switch (command) {
    case 302:
      if (lp::y_linear) break;
      log("> Change Y scale to linear Y");
      linear_y_scale("plot");
      break;
    case 303:
      if (lp::y_log) break;
      log("> Change Y scale to log(Y)");
      log_y_scale("plot");
      break;
    case 304:
      if (lp::y_sqrt) break;
      log("> Change Y scale to SQRT(Y)");
      sqrt_y_scale("plot");
      break;
    case 305:
      if (lp::y_q2) break;
      log("> Change Y scale to Y(Q).Q2");
      if (lp::X_space == 2) y_q2_scale("plot");
      break;
    default:
      break;
  }
}

}  // namespace lmo_yscale
