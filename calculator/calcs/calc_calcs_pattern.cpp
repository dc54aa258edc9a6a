// Simulation of a constant-wavelength powder pattern: pseudo-Voigt peaks of
// the reflections' intensities on a regular 2θ grid, on a constant
// background, written as an XY file and a PRF file with the reflection marks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "calc_calcs.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;

namespace {

// Computes a powder pattern on an even 2θ grid and writes it to two text files. At each grid point
// the settings give the peak width and the Lorentzian share, a particle size broadens them if
// given, and the reflections near enough add their profiles. All sums are finished before an
// intensity is written, because the scale depends on the greatest; a second pass scales them, adds
// the background and fills both files and pattern_y. The small functions ahead of it format number
// fields and relate the Gaussian and Lorentzian widths to the total width and the mixing.
constexpr float pi_sp = 3.1415927f;

// A real in w columns with d decimals; with no decimal the point ends the number.
std::string f(double v, int w, int d) {
  char b[64];
  // The point takes the last of the w columns, so the number gets w - 1: 30 in 6 columns is three
  // blanks and "30.".
  if (d == 0) std::snprintf(b, sizeof b, "%*.0f.", w - 1, v);
  else std::snprintf(b, sizeof b, "%*.*f", w, d, v);
  return b;
}

std::string i(int v, int w) {
  char b[32];
  std::snprintf(b, sizeof b, "%*d", w, v);
  return b;
}

// Total full width at half maximum of a pseudo-Voigt peak from its Gaussian width hg and
// Lorentzian width hl. With one of them zero the sum keeps a single fifth power, and the root
// gives back the other.
float tch_width(float hg, float hl) {
  return std::pow(std::pow(hg, 5.0f) + 2.69269f * std::pow(hg, 4.0f) * hl + 2.42843f * std::pow(hg, 3.0f) * hl * hl +
                      4.47163f * hg * hg * std::pow(hl, 3.0f) + 0.07842f * hg * std::pow(hl, 4.0f) + std::pow(hl, 5.0f),
                  0.2f);
}

// Lorentzian share for the ratio q of the Lorentzian width to the total one. It rises from 0 at q
// = 0 to 1.36603 - 0.47719 + 0.11116 = 1 at q = 1, so root can invert it.
float eta_of_ratio(float q) { return 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q; }

// The root of g in [a, b] by bisection to 1e-6 (g changes sign on the bracket).
template <class G>
float root(G&& g, float a, float b) {
  float ga = g(a);
  // A bracket of width 1 is below 1e-6 after 20 halvings; the cap of 100 ends the loop where
  // single precision can narrow the bracket no further.
  for (int n = 0; n < 100 && b - a > 1.0e-6f; ++n) {
    const float m = 0.5f * (a + b), gm = g(m);
    if ((gm < 0) == (ga < 0)) a = m, ga = gm;
    else b = m;
  }
  return 0.5f * (a + b);
}

std::string base_of(const std::string& name) { return name.substr(0, calc_shell::name_dot(name)); }

}  // namespace

void calcul_TCH_profile(float hg, float hl, float& h, float& eta) {
  h = tch_width(hg, hl);
  // The test keeps a zero total width out of the division.
  eta = h > 0.0f ? eta_of_ratio(hl / h) : 0.0f;
}

void create_diffraction_pattern(std::string_view letter, float lambda, float tt_min, float tt_max,
                                const std::vector<Structure_Factor_Line>& reflections) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "create_diffraction_pattern (" + std::string(letter) + ")");
  const bool xrays = letter == "x" || letter == "X";
  const calc_settings::Pattern_Set& p = xrays ? calc_settings::x_pattern : calc_settings::n_pattern;
  // Written as a negated comparison so that a NaN step is refused along with zero and negative
  // ones, before the step divides the range.
  if (!(p.step > 0.0f)) {
    return sh::refuse_request(" !! The pattern step of the settings must be positive: no pattern is simulated !!");
  }
  // The quotient is cut to a whole number and the upper limit gets no point of its own: 10 to 20
  // in steps of 0.5 gives 20 points, the last at 19.5.
  const int points = static_cast<int>((tt_max - tt_min) / p.step);
  // The size is a divisor in the broadening below, so one that is not positive counts as not
  // given.
  const bool size_given = cs::hkl_generation.size_given && cs::hkl_generation.particle_size > 0.0f;
  const float particle_size = cs::hkl_generation.particle_size;
  std::string base;
  if (!lsu::trim(cs::CIF_file_name).empty()) base = base_of(lsu::trim(cs::CIF_file_name));
  else if (!lsu::trim(cs::INS_file_name).empty()) base = base_of(lsu::trim(cs::INS_file_name));
  const bool from_file = !lsu::trim(cs::CIF_file_name).empty() || !lsu::trim(cs::INS_file_name).empty();
  pattern_prf_name = from_file ? base + "_tabulon.PRF" : "tabulon_pat.prf";
  pattern_xy_name = from_file ? base + "_pat.XY" : "tabulon_pat.xy";
  // Both files are gathered in memory and written whole at the end.
  std::ostringstream xy, prf;
  // Both files are attempted: the PRF commit stands before the &&, so a failed XY file does not
  // skip it.
  const auto commit = [&] {
    const bool xy_written = sh::commit_output(pattern_xy_name, xy);
    return sh::commit_output(pattern_prf_name, prf) && xy_written;
  };
  const char* kind = xrays ? "X-ray" : "neutron";
  std::string title = std::string("Simulation of ") + kind + " diffraction pattern. PRF file created by TABULON";
  if (size_given) title += " (particle size=" + f(particle_size, xrays ? 8 : 6, 2) + " A)";
  else if (xrays && !lsu::trim(cs::CIF_file_name).empty())
    title += " (input CIF file :" + lsu::trim(cs::CIF_file_name) + ")";
  else if (xrays && !lsu::trim(cs::INS_file_name).empty())
    title += " (input INS file :" + lsu::trim(cs::INS_file_name) + ")";
  const int L = static_cast<int>(reflections.size());
  prf << title << "\n";
  prf << "  1" << i(points, 7) << f(lambda, 12, 5) << f(lambda, 12, 5) << f(0, 12, 5) << f(0, 12, 5) << f(0, 12, 5)
      << i(0, 5) << "\n";
  prf << i(L, 5) << i(0, 5) << i(0, 5) << "\n";
  prf << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";

  // The profile sums first: the scale that the pattern is written with
  // depends on their greatest.
  std::vector<double> sums(static_cast<std::size_t>(std::max(points, 0)), 0.0);
  double greatest = 0.0;
  for (int j = 1; j <= points; ++j) {
    // Computed from the index rather than by adding steps, so rounding does not pile up. The
    // writing loop repeats the expression to pair each sum with its angle.
    const float tt = static_cast<float>(j - 1) * p.step + tt_min;
    const float th = 0.5f * tt * pi_sp / 180.0f, t = std::tan(th);
    // The squared width is a quadratic in tan θ that the settings can take below zero; it is held
    // at 0 there. With H = 0 no reflection passes the distance test below, so nothing is divided
    // by it.
    float H = std::sqrt(std::max(0.0f, p.u * t * t + p.v * t + p.w));
    float eta = p.eta0 + p.eta1 * tt;
    // Size broadening is Lorentzian, so it cannot be added to H itself. H and eta are first split
    // into hl and hg, the size term is added to hl, and the two are combined again into a new H
    // and eta.
    if (size_given && H > 0.0f) {
      const float target = eta;
      const float q = root([&](float x) { return eta_of_ratio(x) - target; }, 0.0f, 1.0f);
      float hl = q * H;
      // hl is no greater than H, so the total width is at most H with no Gaussian part and at
      // least H with a Gaussian part of H: the bracket holds the solution.
      const float hg = root([&](float x) { return tch_width(x, hl) - H; }, 0.0f, H);
      // The Scherrer breadth λ / (size · cos θ), times 2/π to make it the full width at half
      // maximum of a Lorentzian, then turned from radians to degrees. For 1.54 A and 100 A at
      // small angles this adds about 0.56 degrees.
      hl += (2.0f * lambda / (particle_size * pi_sp * std::cos(th))) * 180.0f / pi_sp;
      calcul_TCH_profile(hg, hl, H, eta);
    }
    double sum = 0.0;
    for (const Structure_Factor_Line& r : reflections) {
      const float d = tt - r.two_theta;
      // Reflections 40 widths away or more are skipped; the Lorentzian has fallen there to 1/6401
      // of its top.
      if (!(std::fabs(d) < 2.0f * 20.0f * H)) continue;
      const float x2 = d * d / (H * H);
      // Both shapes have unit area, so the intensity is the area of the peak. At d = H/2, x2 is
      // 0.25 and each shape is at half its top, which makes H their common full width at half
      // maximum.
      sum += r.intensity * ((1.0f - eta) * (2.0f / H) * 0.46971864f * std::exp(-2.7725887f * x2) +
                            eta * (2.0f / (pi_sp * H)) / (1.0f + 4.0f * x2));
    }
    sums[std::size_t(j - 1)] = sum;
    greatest = std::max(greatest, sum);
  }
  // The counts of the PRF file stand in columns of eight: a pattern whose
  // peaks the scale of the settings takes to a million or more is written
  // with that scale divided by ten as often as it takes, and the scale used said.
  float scale = p.scale;
  while (scale > 0.0f && double(scale) * greatest >= 1.0e6) scale /= 10.0f;
  // Differs only if the loop above has divided. With a scale of 1 and a greatest sum of 2.5e6, one
  // division gives 0.1 and a peak of 2.5e5.
  if (scale != p.scale) {
    const auto e = [](double v) {
      char b[32];
      std::snprintf(b, sizeof b, "%.4G", v);
      return std::string(b);
    };
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  > The scale factor " + e(p.scale) + " of the settings takes the greatest peak to " +
                             e(double(p.scale) * greatest) + ", beyond the columns of the PRF file:");
    sh::write_screen_and_log("    the pattern is written with the scale factor " + e(scale) + ".");
  }
  xy << "! Simulation of " << kind << " diffraction pattern. XY file created by TABULON\n";
  if (!lsu::trim(cs::CIF_file_name).empty()) xy << "! Input CIF file : " << lsu::trim(cs::CIF_file_name) << "\n";
  else if (!lsu::trim(cs::INS_file_name).empty()) xy << "! Input INS file : " << lsu::trim(cs::INS_file_name) << "\n";
  xy << "! Wavelength  (A)            = " << f(lambda, 12, 5) << "\n";
  xy << "! 2theta_min  (deg.)         = " << f(tt_min, 8, 3) << "\n";
  xy << "! 2theta_max  (deg.)         = " << f(tt_max, 8, 3) << "\n";
  xy << "! 2theta_step (deg.)         = " << f(p.step, 8, 3) << "\n";
  xy << "! Scale factor               = " << f(scale, 10, 6) << "\n";
  xy << "! Constant background value  = " << f(p.background, 6, 0) << "\n";
  xy << "! Profile function : pseudo-Voigt PV =  eta*L + (1-eta)*G\n";
  xy << "!                                  eta = eta0 + 2Theta*eta1\n";
  xy << "! Pseudo-Voigt profile : eta = " << f(p.eta0, 8, 3) << f(p.eta1, 8, 3) << "\n";
  xy << "! Resolution UVW parameters  = " << f(p.u, 8, 4) << f(p.v, 8, 4) << f(p.w, 8, 4) << "\n";
  if (size_given) xy << "! Particle size = " << f(particle_size, 8, 2) << " A\n";
  xy << "! Constant background value  = " << f(p.background, 6, 0) << "\n";
  xy << "!" << std::string(80, '-') << "\n";


  pattern_y.assign(static_cast<std::size_t>(std::max(points, 0)), 0.0f);
  float ymax = 0.0f;
  for (int j = 1; j <= points; ++j) {
    const float tt = static_cast<float>(j - 1) * p.step + tt_min;
    const float y = scale * static_cast<float>(sums[std::size_t(j - 1)]) + p.background;
    pattern_y[std::size_t(j - 1)] = y;
    ymax = std::max(ymax, scale * static_cast<float>(sums[std::size_t(j - 1)]));
    // Decimals are given up as the greatest scaled sum so far grows, to stay within eight columns:
    // 99.9999 and 99999.9 both take seven. As ymax never falls, points after a strong peak keep
    // the fewer decimals.
    const int dec = ymax < 100 ? 4 : ymax < 1000 ? 3 : ymax < 10000 ? 2 : ymax < 100000 ? 1 : 0;
    xy << "  " << f(tt, 15, 5) << "  " << f(y, 15, 5) << "\n";
    // The simulated value fills both the observed and the calculated column, so the difference is
    // written as 0.
    prf << f(tt, 12, 4) << "\t" << f(y, 8, dec) << "\t" << f(y, 8, dec) << "\t" << f(0.0, 8, dec) << "\t"
        << f(p.background, 8, dec) << "\n";
  }
  for (const Structure_Factor_Line& r : reflections) {
    prf << f(r.two_theta, 12, 4);
    // Four blank fields skip the intensity columns, which places the 0 under Posr and the indices
    // under (hkl).
    for (int n = 0; n < 4; ++n) prf << "\t        ";
    prf << "\t       0\t(" << i(r.h[0], 3) << i(r.h[1], 3) << i(r.h[2], 3) << ")\t" << i(0, 3) << i(1, 3) << "\n";
  }
  // If either file could not be written, neither the success message nor the plotter follows.
  if (!commit()) return;
  sh::write_screen_and_log("");
  sh::write_screen_and_log(std::string(xrays ? "   X-ray" : "   Neutrons") + " diffraction pattern has been created (" +
                           pattern_xy_name + " and " + pattern_prf_name + " files).");
  // The plotter, when its path is set, shows the pattern written.
  calc_settings::start_plotter(pattern_prf_name);
}

}  // namespace calc_calcs
