// The conversion steps between X spaces and the change of X space of lumeo.
#include "lmo_calc.h"
#include "lmo_calc_internal.h"

#include "lmo_box.h"
#include "lmo_box_xspace.h"
#include "lmo_plot.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace lmo_calc {

namespace lp = lumeo_params;
namespace lz = lmo_zoom;
namespace sk = second_kit;

namespace {

constexpr double pi = std::numbers::pi;
constexpr float tiny = 1.0e-6f;

// The extra curve takes the slot after the loaded patterns, and the bound keeps loops inside the
// arrays when all slots are in use.
int last_curve() { return std::min(lp::nb_patterns + lp::extra_pattern, lp::Max_Patterns); }
bool shown(int j) { return lp::trace_pattern(j) != 0; }

// sin(theta) of a 2theta value in degrees.
double sin2t(double x) { return std::sin(pi * x / 360.0); }

float bragg(double s) {
  float tt = 0.0f;
  bragg_get_2theta(static_cast<float>(s), tt);
  return tt;
}

// The wavelength of the first shown pattern (pattern 1 when none is shown).
float lam_f() {
  for (int j = 1; j <= last_curve(); ++j)
    if (shown(j)) return lp::longueur_d_onde(j);
  return lp::longueur_d_onde(1);
}
float p1_f() {
  for (int j = 1; j <= last_curve(); ++j)
    if (shown(j)) return lp::p1(j);
  return lp::p1(1);
}
// The smallest wavelength of all patterns when more than one is loaded, else pattern 1's.
float lam_min() {
  // The result covers hidden patterns too. For a given Q or d the smallest wavelength gives the
  // smallest angle, which the steps to 2theta use for the window limits.
  if (lp::nb_patterns <= 1) return lp::longueur_d_onde(1);
  float lam = lp::longueur_d_onde(1);
  for (int j = 2; j <= last_curve(); ++j) lam = std::min(lam, lp::longueur_d_onde(j));
  return lam;
}

// The patterns asked for their parameter: all of them, or pattern 1 alone (and the extra curve)
// for a single-crystal profile file.
int reduced_last() { return std::min((lmo_plot::single_crystal_prf ? 1 : lp::nb_patterns) + lp::extra_pattern, lp::Max_Patterns); }

// A wavelength below 1e-6 counts as missing and is asked for. False tells the calling step to
// return before it has changed any X value.
bool wavelength_check(int last) {
  for (int j = 1; j <= last; ++j) {
    if (!shown(j)) continue;
    if (lp::longueur_d_onde(j) >= tiny) {
      wave_ok = true;
      continue;
    }
    select_longueurdonde(j);
    if (!wave_ok) return false;
  }
  return true;
}

// The loop ends as soon as p1_ok is set, so one accepted dialog settles the question: with pattern
// 1 hidden and pattern 2 accepted, pattern 3 is not asked. If p1_ok is already set, nothing is
// asked.
bool energy_check() {
  for (int j = 1; j <= reduced_last() && !p1_ok; ++j) {
    if (!shown(j)) continue;
    coefficient_passage(j);
    z2_energy = lp::p1(j);
    if (!p1_ok) return false;
  }
  return true;
}

// One conversion: the map of a point of pattern j, of a region limit and of a plot limit; limits
// are swapped for a decreasing map and put in order afterwards when asked.
struct conversion {
  // Points are mapped with their own pattern's wavelength or coefficient. Regions and window
  // limits belong to no single pattern, so their maps use one value fixed beforehand.
  std::function<float(float, int)> point;
  std::function<float(float)> region;
  std::function<float(float)> limit;
  bool swapped = false;
  bool ordered = false;
  bool tof_check = false;
};

// Replaces the values in place, so running a step twice applies its map twice. Hidden and empty
// patterns keep their old X values.
void convert(const conversion& c) {
  for (int j = 1; j <= last_curve(); ++j) {
    if (!shown(j) || lp::nombre_de_points(j) <= 0) continue;
    if (c.tof_check) {
      if (std::fabs(lp::p1(j)) < tiny) coefficient_passage(j);
      if (!p1_ok) return;
    }
    for (int i = 1; i <= lp::nombre_de_points(j); ++i) lp::X(i, j) = c.point(lp::X(i, j), j);
  }
  for (int k = 1; k <= std::min(lmo_box::nb_excluded_regions, lp::angle_min_zone_exclue.extent(1)); ++k) {
    float& low = lp::angle_min_zone_exclue(k);
    float& high = lp::angle_max_zone_exclue(k);
    // Both ends are mapped before either is stored, since low and high refer to the stored values.
    // For d to Q, a region from 1 to 2 maps to 6.283 and 3.142, and the swap stores 3.142 as low
    // and 6.283 as high.
    const float a = c.region(low), b = c.region(high);
    low = c.swapped ? b : a;
    high = c.swapped ? a : b;
  }
  const float a = c.limit(lz::plot_x_min), b = c.limit(lz::plot_x_max);
  lz::plot_x_min = c.swapped ? b : a;
  lz::plot_x_max = c.swapped ? a : b;
  // Catches limits still reversed after the swap, as when they were already running from high to
  // low.
  if (c.ordered && lz::plot_x_max < lz::plot_x_min) std::swap(lz::plot_x_min, lz::plot_x_max);
  // The data range is not mapped separately; it takes over the converted window.
  lz::data_x_min = lz::plot_x_min;
  lz::data_x_max = lz::plot_x_max;
}

// Below the floor the result is value, which need not be the floor itself: with a floor of tiny
// and a value of 0, a negative limit becomes 0, and inverted() then sends it to 99.
float at_least(float x, float floor, float value) { return x < floor ? value : x; }

}  // namespace

// ---------------------------------------------------------------- parameter dialogs

bool ask_real(const std::string& title, const std::string& label, float& value, const char* empty) {
  // Value is assigned only after the text has been read, so a command-file run, a cancelled dialog
  // or an unreadable entry leaves it as it was.
  if (lp::command_file_run) return false;
  std::array<sk::DialogItem, 4> items;
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = label, .x = 10, .y = 12, .width = 150});
  sk::set_dialog_item(items[1], sk::ItemEdit,
                      {.text = macros::transf_variable_text_formate(value), .x = 165, .y = 10, .width = 60, .height = 10});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 40, .y = 35});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 140, .y = 35});
  if (sk::dialog_box(items, title, {.width = 240, .font = lp::dialog_font}) != sk::ResultOk) return false;
  // A blank field is replaced only when the caller gave a default; with a null one, the blank text
  // goes to the reader as it is.
  if (empty && macros::trimmed(items[1].text).empty()) items[1].text = empty;
  float read = 0.0f;
  if (runtime_format::read_list(items[1].text, read) != 0) return false;
  value = read;
  return true;
}


// The wavelength and the coefficient are asked by the shell's dialogs; a run without a window
// cannot ask them.
void select_longueurdonde(int j) {
  // Cleared first, so that a run without dialogs counts as not confirmed, whatever an earlier call
  // left.
  wave_ok = false;
  if (lp::command_file_run) return;
  // The shell's flag is raised only for the duration of this dialog and then put back; a flag that
  // was already set stays set.
  const bool changing = lmo_box::changing_wavelength;
  lmo_box::changing_wavelength = changing || new_wavelength_mode;
  lmo_box::select_longueurdonde(j);
  lmo_box::changing_wavelength = changing;
  wave_ok = lmo_box::wavelength_ok;
}

void coefficient_passage(int j) {
  p1_ok = false;
  if (lp::command_file_run) return;
  lmo_box::coefficient_passage(j);
  p1_ok = lmo_box::p1_ok;
}

// The plot's legend is copied only after success, so a cancelled dialog leaves the legend matching
// the old axis.
bool convert_x_space(const std::string& from, const std::string& to) {
  if (!transf_x_space(from, to)) return false;
  lp::x_legend_text = x_legend;
  return true;
}

void install_x_space_conversion() { lmo_box::x_space_conversion = convert_x_space; }

// ---------------------------------------------------------------- conversion steps

void bragg_get_2theta(float s, float& tt) {
  // From s = 1 on, the root below would be zero or undefined, so the angle is held at 180.
  if (s * s >= 1.0f) {
    tt = 180.0f;
    return;
  }
  // The arctangent of s / sqrt(1 - s^2) is asin(s). For s = 0.5 it is 30 degrees, and tt becomes
  // 60.
  tt = static_cast<float>(2.0 * std::atan(s / std::sqrt(1.0 - static_cast<double>(s) * s)) * 180.0 / pi);
}

// Uses Q = 4 pi sin(theta) / lambda: 60 degrees at a wavelength of 1.54 gives about 4.08. Points
// and regions stop at 0, while a window limit below 0 stays negative.
void passage_2theta_q() {
  if (!wavelength_check(last_curve())) return;
  const double lam = lam_f();
  convert({.point = [](float x, int j) { return x <= tiny ? 0.0f : float(4 * pi * sin2t(x) / lp::longueur_d_onde(j)); },
           .region = [lam](float x) { return std::max(0.0f, float(4 * pi * sin2t(x) / lam)); },
           .limit = [lam](float x) { return float(4 * pi * sin2t(x) / lam); }});
}

void passage_q_2theta() {
  if (!wavelength_check(reduced_last())) return;
  const double lam1 = lp::longueur_d_onde(1), lmin = lam_min();
  convert({.point = [](float x, int j) { return bragg(lp::longueur_d_onde(j) * x / (4 * pi)); },
           .region = [lam1](float x) { return bragg(lam1 * x / (4 * pi)); },
           .limit = [lmin](float x) { return bragg(lmin * x / (4 * pi)); }});
}

// d grows without bound towards zero angle. Points within 0.1 degree of it become 99, whereas
// regions and limits are held at 0.1 degree, which at a wavelength of 1.54 gives about 882.
void passage_2theta_d() {
  if (!wavelength_check(last_curve())) return;
  const double lam1 = lp::longueur_d_onde(1), lam = lam_f();
  convert({.point = [](float x, int j) {
             return std::fabs(x) <= 0.1f ? 99.0f : float(lp::longueur_d_onde(j) / (2 * sin2t(x)));
           },
           .region = [lam1](float x) { return float(lam1 / (2 * sin2t(at_least(x, 0.1f, 0.1f)))); },
           .limit = [lam](float x) { return float(lam / (2 * sin2t(at_least(x, 0.1f, 0.1f)))); },
           .swapped = true,
           .ordered = true});
}

// A d below half the wavelength has no reflection angle and ends at 180: 1.54 / (2 x 0.7) is 1.1,
// above the limit in bragg_get_2theta.
void passage_d_2theta() {
  if (!wavelength_check(last_curve())) return;
  const double lam1 = lp::longueur_d_onde(1), lmin = lam_min();
  // A point at d = 0 has no angle: it keeps its value.
  convert({.point = [](float x, int j) { return std::fabs(x) > tiny ? bragg(lp::longueur_d_onde(j) / (2 * x)) : x; },
           .region = [lam1](float x) { return x != 0.0f ? bragg(lam1 / (2 * x)) : 180.0f; },
           .limit = [lmin](float x) { return at_least(x, tiny, 0.0f) != 0.0f ? bragg(lmin / (2 * x)) : 180.0f; },
           .swapped = true});
}

// The inversion x -> c / x of the regions and limits; 0 maps to 99 as the points do.
float inverted(double c, float x) { return std::fabs(x) <= tiny ? 99.0f : float(c / x); }

// Serves both directions because x -> 2 pi / x undoes itself: 2 gives 3.1416, and 3.1416 gives 2.
void passage_d_q_q_d() {
  convert({.point = [](float x, int) { return inverted(2 * pi, x); },
           .region = [](float x) { return inverted(2 * pi, x); },
           .limit = [](float x) { return inverted(2 * pi, at_least(x, tiny, 0.0f)); },
           .swapped = true,
           .ordered = true});
}

// Follows from E = p1 / d and Q = 2 pi / d, hence E = p1 Q / (2 pi). The map increases with x, so
// no limits are swapped.
void passage_q_energy() {
  if (!energy_check()) return;
  const double p = lp::p1(1);
  convert({.point = [](float x, int j) { return float(lp::p1(j) * x / (2 * pi)); },
           .region = [p](float x) { return float(p * x / (2 * pi)); },
           .limit = [p](float x) { return float(p * x / (2 * pi)); }});
}

void passage_energy_q() {
  if (!energy_check()) return;
  const double p = lp::p1(1);
  convert({.point = [](float x, int j) { return float(x * 2 * pi / lp::p1(j)); },
           .region = [p](float x) { return float(x * 2 * pi / p); },
           .limit = [p](float x) { return float(x * 2 * pi / p); }});
}

// E = p1 / d is its own inverse, so one step serves both ways. Points at or below 0 keep their
// value, while a region limit at 0 becomes 99.
void passage_energy_d_d_energy() {
  if (!energy_check()) return;
  const double p = lp::p1(1);
  convert({.point = [](float x, int j) { return x > 0.0f ? float(lp::p1(j) / x) : x; },
           .region = [p](float x) { return inverted(p, x); },
           .limit = [p](float x) { return inverted(p, at_least(x, tiny, 0.0f)); },
           .swapped = true,
           .ordered = true});
}

// Regions follow the coefficient of pattern 1, and the window that of the first shown pattern.
void passage_d_tof() {
  const double p = lp::p1(1), pf = p1_f();
  convert({.point = [](float x, int j) { return lp::p1(j) * x; },
           .region = [p](float x) { return float(p * x); },
           .limit = [pf](float x) { return float(pf * x); },
           .tof_check = true});
}

void passage_tof_d() {
  const double p = lp::p1(1), pf = p1_f();
  convert({.point = [](float x, int j) { return x * (1.0f / lp::p1(j)); },
           .region = [p](float x) { return float(x / p); },
           .limit = [pf](float x) { return float(x / pf); },
           .tof_check = true});
}

// Q / (4 pi) is sin(theta) / lambda itself, so no wavelength is needed and no dialog can stop the
// step.
void passage_q_stl() {
  const auto map = [](float x) { return float(x / (4 * pi)); };
  convert({.point = [map](float x, int) { return map(x); }, .region = map, .limit = map});
}

void passage_stl_q() {
  const auto map = [](float x) { return float(4 * pi * x); };
  convert({.point = [map](float x, int) { return map(x); }, .region = map, .limit = map});
}

// 1 / (2 d) also undoes itself: 2 gives 0.25, and 0.25 gives 2.
void passage_stl_d_d_stl() {
  const auto map = [](float x) { return inverted(0.5, x); };
  convert({.point = [map](float x, int) { return map(x); }, .region = map, .limit = map, .swapped = true,
           .ordered = true});
}

// Limits are neither swapped nor put in order here, so low ends stay low only for a positive
// factor.
void multiplication_x(float factor) {
  const auto map = [factor](float x) { return factor * x; };
  convert({.point = [map](float x, int) { return map(x); }, .region = map, .limit = map});
}

}  // namespace lmo_calc
