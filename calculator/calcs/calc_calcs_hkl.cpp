// The reflections that the current space group allows in a range of one
// scattering variable, listed by increasing sinθ/λ.
#include <cmath>
#include <cstdio>
#include <vector>

#include "calc_calcs.h"
#include "calc_calcs_text.h"
#include "calc_geometry.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace lru = latx_reflections_utilities;

namespace {

constexpr float pi_sp = 3.1415927f;
constexpr float four_pi = 12.566371f;

using text::f;
using text::i;
void out(const std::string& line) { sh::write_screen_and_log(lsu::trim(line)); }

// The generation, or a part of it, refused for what it lacks.
void refused(const char* message) { sh::refuse_request(message); }

}  // namespace

int reflection_capacity(float s_max) {
  return lru::get_maxnumref(s_max, calc_geometry::cell_volume) + 64;
}

void generate_HKL() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "generate_HKL");
  cs::Hkl_Generation& g = cs::hkl_generation;
  using R = cs::Hkl_Range;
  const bool wave = sh::flag("WAVE") && cs::current_wavelength > 0.0f;
  const float lambda = cs::current_wavelength;
  // The listing is off for this call in a pattern run that keeps none.
  const bool saved_listing = cs::results_output;
  if (sh::pattern_run_silent()) cs::results_output = false;
  struct Restore {
    bool value;
    ~Restore() { cs::results_output = value; }
  } restore{saved_listing};
  const bool listing = cs::results_output;
  if (cs::nb_atoms <= 0 && g.pattern) {
    refused("  !! No input atoms : diffraction pattern can not be calculated !!");
    g.pattern = false;
  }
  if (!listing) {
    sh::write_screen_and_log("     ... generation of hkl reflections ...");
  } else if (wave) {
    sh::write_screen_and_log("");
    out("    . hkl list generation (l=" + f(lambda, 8, 5) + " A)");
    sh::write_screen_and_log("      ---------------------------------");
    sh::write_screen_and_log("");
  } else {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("    . hkl list generation");
    sh::write_screen_and_log("      -------------------");
    sh::write_screen_and_log("");
  }
  if (!sh::flag("SPGR") || cs::current_space_group.Multiplicity <= 0)
    return refused(" SPGR parameter (space group) is a mandatory parameter for this calculation !");
  if (!sh::flag("CELL")) return refused(" CELL parameters (in A) are mandatory parameters for this calculation !");
  if ((g.range == R::two_theta || g.range == R::theta) && !wave)
    return refused(" WAVE parameter (wavelength in A) is a mandatory parameter for this calculation !");

  float s_min = 0.0f, s_max = 0.0f;
  const char* label = "";
  bool angle_limits = false;
  if (g.range == R::stl) {
    s_min = g.x_min, s_max = g.x_max, label = " SinTheta/lambda (A-1) range: ";
  } else if (g.range == R::q) {
    s_min = g.x_min / four_pi, s_max = g.x_max / four_pi, label = " Q (A-1) range: ";
  } else if (g.range == R::d) {
    // A zero limit of d means no lower bound of s beyond the other limit.
    s_min = g.x_max > 0 ? 0.5f / g.x_max : 0.0f, s_max = g.x_min > 0 ? 0.5f / g.x_min : 0.0f;
    label = " d_hkl(A) range: ";
  } else if (g.range == R::two_theta) {
    s_min = std::sin(pi_sp * g.x_min / 360.0f) / lambda, s_max = std::sin(pi_sp * g.x_max / 360.0f) / lambda;
    label = " 2Theta (deg.) range: ", angle_limits = true;
  } else if (g.range == R::theta) {
    s_min = std::sin(pi_sp * g.x_min / 180.0f) / lambda, s_max = std::sin(pi_sp * g.x_max / 180.0f) / lambda;
    label = " Theta (deg.) range: ", angle_limits = true;
  } else {
    return refused(" GEN_HKL needs a range: STL, Q, D, 2THETA or THETA with its two limits !");
  }

  latx_crystal_metrics::Cell_Type cell;
  const auto& p = cs::current_cell.par;
  latx_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  if (calc_geometry::cell_volume < 0.1f) calc_geometry::volume_calculation("no_out");
  const int capacity = reflection_capacity(s_max);
  latx::barray1<lru::Reflect_Type> list(capacity);
  const bool friedel = cs::current_space_group.Centre_Kind == 2;
  int m = 0;
  lru::hkl_gen(cell, cs::current_space_group, friedel, s_min, s_max, m, list);
  // Without Friedel's law h k l and -h -k -l are two reflections: the library
  // lists one of each pair, so the other is added, unless the group makes the
  // two equivalent.
  if (!friedel) {
    const int listed = m;
    for (int k = 1; k <= listed && m < capacity; ++k) {
      const lru::Reflect_Type r = list(k);
      const vec3<int> mate{-r.h[0], -r.h[1], -r.h[2]};
      if (lru::hkl_equivi(r.h, mate, cs::current_space_group, false)) continue;
      list(++m) = {mate, r.mult, r.s, r.nuc_mag};
    }
  }
  generated_reflections.assign(static_cast<std::size_t>(m), {});
  if (listing) {
    sh::write_screen_and_log("");
    out("   Nb of reflections in the " + (angle_limits ? f(g.x_min, 7, 2) : f(g.x_min, 8, 5)) + " - " +
        (angle_limits ? f(g.x_max, 7, 2) : f(g.x_max, 8, 5)) + label + i(m, 6));
    sh::write_screen_and_log("");
  }
  if (m == 0) return;
  // Sorted by increasing s, kept for the later stages.
  std::vector<float> s(static_cast<std::size_t>(m));
  for (int k = 1; k <= m; ++k) s[std::size_t(k - 1)] = list(k).s;
  std::vector<int> order(static_cast<std::size_t>(m));
  latx_math_general::sort_r(s, m, order);
  for (int k = 0; k < m; ++k) {
    const lru::Reflect_Type& r = list(order[std::size_t(k)]);
    generated_reflections[std::size_t(k)] = {r.h, r.mult, r.s};
  }
  if (listing) {
    vec3<int> lo{9999, 9999, 9999}, hi{-9999, -9999, -9999};
    for (const Generated_Reflection& r : generated_reflections)
      for (int c = 0; c < 3; ++c) {
        lo[std::size_t(c)] = std::min(lo[std::size_t(c)], r.h[std::size_t(c)]);
        hi[std::size_t(c)] = std::max(hi[std::size_t(c)], r.h[std::size_t(c)]);
      }
    const char* names[3] = {"  h range: ", "  k range: ", "  l range: "};
    for (int c = 0; c < 3; ++c) out(names[c] + i(lo[std::size_t(c)], 4) + i(hi[std::size_t(c)], 4));
    sh::write_screen_and_log("");
  }
  // The PM2K file gives the wavelength of its peaks: without one there is
  // none to write. Asked for alone, it is written without the list.
  const bool pm2k = g.pm2k && wave;
  if (g.pm2k && !wave) refused("  > No PM2K file: the wavelength (WAVE) is not known.");
  if (!g.out && !g.pattern && !pm2k) return;
  if (pm2k) open_PM2K_file();
  if (!(listing && g.out))
    out("     ... calculation of (" + lsu::trim(cs::current_beam.beam_type.substr(0, 16)) + ") structure factors for the " +
        i(m, 6) + " reflections ...");
  if (cs::nb_atoms > 0 && wave) return structure_factor_stage(s_min, s_max, m);
  // The plain list: no atoms or no wavelength. Structure factors asked for
  // and not computed are said to be so, with the reason.
  if (g.out && cs::nb_atoms > 0) refused("  > No structure factors: the wavelength (WAVE) is not known.");
  const bool angle = wave || g.range == R::two_theta || g.range == R::theta;
  const char* head = "   num    h   k   l     m           STL      Q(A-1)        d(A)";
  std::string header = head;
  if (g.range == R::theta) header += "    theta(deg).";
  else if (angle) header += "   2theta(deg).";
  const bool plain_list = g.out || g.pattern;
  if (plain_list) {
    sh::write_screen_and_log(header);
    sh::write_screen_and_log("");
  }
  for (int k = 0; k < m; ++k) {
    const Generated_Reflection& r = generated_reflections[std::size_t(k)];
    std::string line = i(k + 1, 6) + " " + i(r.h[0], 4) + i(r.h[1], 4) + i(r.h[2], 4) + i(r.mult, 6) + "      " +
                       f(r.s, 8, 5) + "    " + f(four_pi * r.s, 8, 5) + "    " + f(0.5f / r.s, 8, 5);
    if (angle) {
      float two_theta = 0.0f;
      calc_geometry::calcul_2theta(r.s, two_theta);
      line += "        " + f(g.range == R::theta ? 0.5f * two_theta : two_theta, 7, 3);
    }
    if (plain_list) out(line);
    write_PM2K_addPeak(k + 1, r.h, -999.0f);
  }
  close_PM2K_file();
}

}  // namespace calc_calcs
