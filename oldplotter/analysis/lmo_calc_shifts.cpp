// Zero shifts, the staggering and offsets of lumeo's patterns and the placement of a profile
// file's difference curve and reflection ticks.
#include "lmo_calc.h"

#include "lmo_box.h"
#include "lmo_box_graduations.h"
#include "lmo_box_xspace.h"
#include "lmo_mous.h"
#include "lmo_plot.h"
#include "lmo_yscale.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_module.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lmo_calc {

namespace lp = lumeo_params;
namespace lz = lmo_zoom;

namespace {

// The X or Y values of pattern j named by the axis text ("X" or "Y", blanks ignored); nullptr else.
latx::barray2<double>* axis_values(const std::string& axis) {
  const std::string a = macros::trimmed(axis);
  return a == "X" ? &lp::X : a == "Y" ? &lp::Y : nullptr;
}

// Adds to the stored values themselves, so repeated calls accumulate.
void add_to(latx::barray2<double>& values, int j, float amount) {
  for (int i = 1; i <= lp::nombre_de_points(j); ++i) values(i, j) += amount;
}

}  // namespace

// The shift is z1 + z2 cos(x/2) + z3 sin(x) with x in degrees; dividing by 360 gives half the
// angle in radians. At x = 180 both trigonometric terms vanish and z1 alone remains.
void decalage_angulaire(float x, float& shift) {
  const double pi = std::numbers::pi;
  shift = static_cast<float>(z1 + z2 * std::cos(pi * x / 360.0) + z3 * std::sin(pi * x / 180.0));
}

// Solves t = z1 + z2 d + z3 d² for d. With t_lin = z2 d this reads a t_lin² + t_lin + c = 0, so z2
// must not be zero. For z1 = 0, z2 = z3 = 1000 and t = 2000, a is 0.001 and c is -2000; the roots
// are 1000 and -2000, which gives t_lin = 1000 and d = 1.
void calcul_tof(float t, float& t_lin, float& d) {
  const float a = z3 / (z2 * z2);
  const float c = z1 - t;
  if (t < 0.1f) {
    t_lin = d = 0.0f;
    return;
  }
  // With a negligible quadratic term t_lin is t - z1, and no division by a tiny number is needed.
  if (std::fabs(a) <= 1.0e-4f) {
    t_lin = -c;
  } else {
    const float s = std::sqrt(1.0f - 4.0f * a * c);
    float r1 = (s - 1.0f) / (2.0f * a);
    float r2 = (-1.0f - s) / (2.0f * a);
    // The root smaller in size can lose its digits in the subtraction, so it is recomputed from
    // the product of the roots, c / a.
    if (std::fabs(r1) <= std::fabs(r2))
      r1 = (c / a) / r2;
    else
      r2 = (c / a) / r1;
    t_lin = r1 > 0.0f ? r1 : r2;
  }
  d = t_lin / z2;
}

// Staggers the patterns: number j moves by (j - 1) steps and the first stays put. With a step of
// 10, pattern 3 moves by 20 even when pattern 2 is hidden, since hidden patterns are skipped but
// still counted. An unknown axis changes nothing.
void shift_calc(const std::string& axis, float step) {
  latx::barray2<double>* values = axis_values(axis);
  if (!values) return;
  for (int j = 2; j <= std::min(lp::nb_patterns + lp::extra_pattern, lp::Max_Patterns); ++j)
    if (lp::trace_pattern(j) != 0) add_to(*values, j, static_cast<float>(j - 1) * step);
}

// Moves one pattern, shown or hidden. The test on j also covers the offset keywords, which pass 0
// when no pattern is loaded.
void offset_calc(const std::string& axis, float value, int j) {
  latx::barray2<double>* values = axis_values(axis);
  if (values && j >= 1 && j <= lp::Max_Patterns) add_to(*values, j, value);
}

// Column 3 is rebuilt from columns 1 and 2 and column 4 is overwritten, so repeated calls do not
// accumulate as those of shift_calc do.
void position_y3y4() {
  if (lp::Max_Patterns < 4) return;
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (const int curve : {1, 2})
    for (int i = 1; i <= lp::nombre_de_points(1); ++i) {
      int excluded = 0;
      lmo_plot::test_zone_exclue(i, curve, excluded);
      const float x = lp::X(i, curve);
      // Only points strictly inside the X window and outside the excluded zones count, so the
      // placement follows the zoom.
      if (excluded || !(lz::plot_x_min < x && x < lz::plot_x_max)) continue;
      ymax = std::max(ymax, static_cast<float>(lp::Y(i, curve)));
      ymin = std::min(ymin, static_cast<float>(lp::Y(i, curve)));
    }
  const float range = ymax - ymin;
  // With ymin 0, ymax 1000, prf_diff_shift 0.5 and two phases this gives 0.2 * 1000 * 2 = 400, and
  // the difference curve lies around -400.
  lmo_plot::diff_shift = std::fabs(ymin - 0.2f * range * (1.0f + lp::prf_diff_shift * n_phases));
  for (int i = 1; i <= lp::nombre_de_points(1); ++i) lp::Y(i, 3) = lp::Y(i, 1) - lp::Y(i, 2) - lmo_plot::diff_shift;
  if (!((prf_xnd && xnd_with_reflections) || (!lmo_plot::single_crystal_prf && !prf_gra))) return;
  const float tics_shift = lp::prf_tics[0], tics_interval = lp::prf_tics[1];
  for (int k = 1; k <= lp::nombre_de_points(4); ++k) {
    const int phase = k <= lp::H_ref.extent(1) ? lp::H_ref(k).phase : 1;
    // With ymin 0, range 1000, tics_shift 20 and tics_interval 1, phases 1, 2 and 3 get ticks at
    // -50, -100 and -150. The interval has no effect on phase 1.
    lp::Y(k, 4) = phase == 1 || prf_gr_file ? ymin - range / tics_shift
                                            : ymin - tics_interval * phase * range / tics_shift;
  }
}

void plot_3d_options(const std::string& sign) {
  namespace pl = lmo_plot;
  namespace ls = lumeo_settings;
  if (lp::nb_patterns == 0) return;
  const float direction = sign == "-" ? -1.0f : 1.0f;
  // These are steps per pattern: an X range of 100 with 5 patterns gives 2, so the last pattern
  // moves by 8. A step already set is used as it is, whatever the sign.
  if (!x_3d_shift_set) x_3d_shift = direction * 0.1f * pl::x_range_ref / lp::nb_patterns;
  if (!y_3d_shift_set) y_3d_shift = direction * 2.0f * pl::y_range_ref / lp::nb_patterns;
  // Each call staggers the data further, and the totals keep the sum of the steps.
  x_3d_shift_total += x_3d_shift;
  y_3d_shift_total += y_3d_shift;
  for (int p = 1; p <= lp::nb_patterns; ++p)
    lp::pattern_features(p) = {ls::plot_3d_color, ls::plot_3d_marker, ls::plot_3d_size, ls::plot_3d_style,
                               ls::plot_3d_pen_width};
  if (std::fabs(x_3d_shift) >= 1.0e-5f) shift_calc("X", x_3d_shift);
  if (std::fabs(y_3d_shift) >= 1.0e-5f) shift_calc("Y", y_3d_shift);
  pl::user_colors = pl::user_markers = pl::user_pen_widths = pl::user_styles = true;
  plot_3d_positive = sign != "-";
  pl::show_file_names = false;
}

void install() {
  // The command-file keywords of the calculations.
  using lumeo_commands::file_command;
  using entry = lumeo_commands::keyword_entry;
  using words = std::vector<std::string>;
  auto& routines = lumeo_commands::command_file_routines;
  // A conversion that cannot be made (no wavelength or coefficient, which a command file cannot
  // ask) fails the run instead of saving the data unconverted.
  routines[file_command::transf] = [](const entry& e, const words&) {
    if (!transf_x_space(e.from, e.to) && !lmo_plot::single_crystal_prf) {
      lp::ok = false;
      macros::show_message("! " + std::string(e.keyword) + ": no wavelength or conversion coefficient for the patterns !",
                           "Lumeo message: ");
      return;
    }
    static const std::string spaces[] = {"2theta", "q", "d", "stl", "1sd"};
    for (int k = 0; k < 5; ++k)
      if (spaces[k] == e.to) lp::X_space = k + 1;
    lp::x_legend_text = x_legend;
  };
  routines[file_command::shift_x] = [](const entry&, const words&) { shift_calc("X", lp::shift_x); };
  routines[file_command::shift_y] = [](const entry&, const words&) { shift_calc("Y", lp::shift_y); };
  // An offset acts on the last pattern loaded when the keyword runs, whereas a shift staggers all
  // those loaded by then.
  routines[file_command::offset_x] = [](const entry&, const words&) { offset_calc("X", lp::offset_x, lp::nb_patterns); };
  routines[file_command::offset_y] = [](const entry&, const words&) { offset_calc("Y", lp::offset_y, lp::nb_patterns); };
  routines[file_command::substract] = [](const entry&, const words&) { soustraction("CMD"); };
  for (const auto& [command, sign] : {std::pair{207, "-"}, std::pair{208, "+"}})
    lumeo_commands::installed_commands[command] = [sign] {
      plot_3d_options(sign);
      lmo_plot::dessin();
    };
  lmo_yscale::position_y3y4_hook = position_y3y4;
  lmo_box::tics_positions_hook = position_y3y4;
  // The shell's X-space transformation converts through the chains of steps.
  install_x_space_conversion();
  for (const int command : {503, 504, 505, 506})
    lumeo_commands::installed_commands[command] = [command] { x_space_command(command); };
  // Back to the native space; the shell's dialog asks it while it is not known.
  lumeo_commands::installed_commands[502] = [] {
    // x_space_command(502) would not act here, because its target, 502 - 501 = 1, already equals
    // X_space; hence the dialog.
    if (lp::X_space == 1 && !lp::cw_data && !lp::tof_data && !lp::ed_data)
      lmo_box::native_x_space_command();
    else
      x_space_command(502);
  };
  lmo_plot::centroid_hook = calcul_centroide;
  lumeo_commands::installed_commands[610] = centroid_command;
  lumeo_commands::installed_commands[626] = linear_fit;
  lumeo_commands::installed_commands[627] = crystallinity_procedure;
  lmo_mous::crystallinity_hook = crystallinity_rate;
  lumeo_commands::installed_commands[512] = [] {
    if (lp::nb_patterns > 0) change_wave_length();
  };
  lumeo_commands::installed_commands[608] = [] {
    if (lp::nb_patterns == 0) return;
    if (lp::write_log_file) menu_module::write_log_file("> Normalization of data");
    data_normalization();
  };
  for (const int command : {605, 606, 607})
    lumeo_commands::installed_commands[command] = [command] { filtering_command(command); };
  for (const int command : {601, 602, 603})
    lumeo_commands::installed_commands[command] = [command] { arithmetic_command(command); };
  lumeo_commands::installed_commands[604] = multiply_command;
  lumeo_commands::installed_commands[111] = open_plot_file;
}

}  // namespace lmo_calc
