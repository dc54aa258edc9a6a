// The intrinsic profile components of lumeo's constant-wavelength line fit: the instrumental
// and sample parts of the fitted widths, apparent sizes and strains, in <code>_PF.IPC.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cw_diffraction_pv.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lumeo_math.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace lmo_peakmoss {

namespace cw = cw_diffraction_pv;
namespace lp = lumeo_params;
namespace ru = runtime_units;
using macros::trimmed;
using runtime_format::format_line;

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Integral breadth (area over height) of a Lorentzian from its FWHM: 0.1 gives about 0.157.
float lorentz_breadth(float hl) { return hl * pi / 2.0f; }
// The same for a Gaussian, whose factor is about 1.064: 0.1 gives about 0.106.
float gauss_breadth(float hg) { return hg / 2.0f * std::sqrt(pi / std::numbers::ln2_v<float>); }

// The result window gets the line in any case, the .IPC file only on request.
void both(const std::string& line, bool to_file) {
  window_line(line);
  if (to_file) ru::write_line(unit_ipc, line);
}

// When results are appended to an .IPC file that already has its heading, to_file comes in false
// and the heading goes to the window alone.
void header(bool to_file, bool known_wave) {
  const auto out = [&](const std::string& line) { both(line, to_file); };
  out("! ");
  out("! => Data file name: " + trimmed(fit_file_name));
  out("! ");
  out("!" + std::string(94, '-'));
  out("!  Instrumental resolution function is defined : ");
  out("!  intrinsic profile components can be determined.      ");
  if (!trimmed(irf_file_name).empty()) {
    out("!  IRF file: " + trimmed(irf_file_name));
    window_line(format_line("(A,I1)", "!  IRESO = ", ireso));
  }
  out("!  ");
  // Only the type 1 law is spelled out, with its coefficients in the order U, V, W, X, Y, Z of
  // irf_params.
  if (ireso == 1) {
    const auto& c = irf_params;
    out("!  IRF: HGi**2 = U.tan**2(theta) + V.tan(theta) + W     ");
    out("!       HLi    = X.tan(theta) + Y/cos(theta) + Z        ");
    out(format_line("(3(A,F7.4))", "!  with: U = ", c[0], ";  V = ", c[1], ";  W = ", c[2]));
    out(format_line("(3(A,F7.4))", "!        X = ", c[3], ";  Y = ", c[4], ";  Z = ", c[5]));
  }
  for (const char* line :
       {"! ", "! The following items are output:",
        "!  d* : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM",
        "!                              HLo, HLi: observed and instrumental Lorentzian FWHM",
        "!                    betaG*, betaL*, beta*: Gaussian, Lorentzian and total Sample Integral Breadth"})
    out(line);
  out("!  \"beta*\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)");
  for (const char* line : {"!  Integral breadths (Beta*) are given in reciprocal lattice units (1/angstroms) x 1000",
                           "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
                           "!  Apparent size     = 1/beta* ", "!  Max_strain (%%)   = 1/2 beta*_strain * d(hkl)", "! "})
    out(line);
  if (known_wave) {
    const std::string wave_line = format_line("(A,F15.5)", "! WAVE (\u00c5) = ", wave[0]);
    window_line(wave_line);
    if (to_file) ru::write_line(unit_ipc, wave_line);
    out("! ");
  }
  out("! Position        d*      HGo     HGi      HG     HLo     HLi      HL   BetaGo* BetaGi*  BetaG* BetaLo* BetaLi* "
      " "
      "BetaL*    Beta*  beta*/(d*)**2  (beta*/d*)**2     app_size   max_strain");
  out("! ");
}

// The instrumental widths at a position: the analytic law, or the table interpolated.
void instrumental_widths(float position, float& hg, float& hl) {
  // Types 4 and 8 carry measured widths in a table; all other types go through the analytic laws.
  if (ireso == 4 || ireso == 8) {
    table_widths(position, hg, hl);
    return;
  }
  calcul_hg_hl(position, hg, hl);
}

}  // namespace

void calcul_hg_hl(float position, float& hg, float& hl) {
  const auto& [U, V, W, X, Y, Z] = irf_params;
  // The position is 2theta in degrees, hence the half and the conversion to radians.
  const float theta = 0.5f * position * pi / 180.0f, t = std::tan(theta), c = std::cos(theta);
  // Types 2 and 3 give HL, and type 3 HG^2 too, as quadratics in 2theta (degrees), as the
  // listing of the resolution file states their laws.
  float hg2 = ireso == 3 ? (U * position + V) * position + W : U * t * t + V * t + W;
  // Types without a Lorentzian law, such as -2, keep this 0 and are purely Gaussian.
  hl = 0.0f;
  if (ireso == 1) hl = X * t + Y / c + Z;
  if (ireso == 2 || ireso == 3) hl = (X * position + Y) * position + Z;
  // This term is added to the squared width, not to the width itself.
  if (ireso == -2) hg2 += Z / c;
  // Tested before the square root, which would otherwise give NaN. The caller recognises the
  // failure by the impossible width -0.1.
  if (hg2 < 0.0f) {
    message(ireso == -1 ? "! Square of H negative: check your U,V,W parameters !"
                        : "! Square of HG negative: check U,V,W parameters !",
            "Lumeo message:");
    hg = -0.1f;
    return;
  }
  hg = std::sqrt(hg2);
  // Type -1 describes the total width, so the value just found is H and not HG; it has to be split
  // into its two parts with the mixing at this angle.
  if (ireso == -1) {
    // H from the Caglioti law, the mixing from Eta0 + X 2theta + Y 2theta^2 (the last three).
    const float h = hg;
    if (!tch_widths(h, X + Y * position + Z * position * position, hg, hl)) {
      message("! Problem to solve the TCH equations !", "Lumeo message:");
      hg = -0.1f;
    }
  }
}

void table_widths(float position, float& hg, float& hl) {
  // Set first, so that an empty table means no instrumental broadening.
  hg = hl = 0.0f;
  const int n = static_cast<int>(irf_table_x.size());
  if (n == 0) return;
  // The spline routines number their points from 1.
  const auto from_one = [](const std::vector<float>& v) {
    // Slot 0 is padding: three rows become a vector of four, while n stays 3.
    std::vector<float> w(v.size() + 1, 0.0f);
    std::copy(v.begin(), v.end(), w.begin() + 1);
    return w;
  };
  const std::vector<float> x = from_one(irf_table_x);
  // Both width columns are interpolated over the same positions, so each needs as many rows as
  // irf_table_x.
  lumeo_math::interpolation_cubic_spline(x, from_one(irf_table_hg), n, position, hg);
  lumeo_math::interpolation_cubic_spline(x, from_one(irf_table_hl), n, position, hl);
}

float calcul_beta(float beta_g, float beta_l) {
  // A pure Lorentzian or pure Gaussian is its own breadth (the ratio k would be infinite or 0).
  if (beta_g <= 0.0f) return beta_l;
  // k compares the two breadths. At k = 0 the divisor below is 1 and the result is beta_g; with
  // both breadths 0.1, k is about 0.564, the divisor about 0.579 and the result about 0.173, less
  // than the plain sum of 0.2.
  const float k = beta_l / (beta_g * std::sqrt(pi));
  return beta_g / (0.5f * (std::sqrt(pi * k * k + 4.0f) - std::sqrt(pi) * k) - 0.234f * k * std::exp(-2.176f * k));
}

// For each peak, splits the fitted width into Gaussian and Lorentzian parts, takes off the
// instrumental ones, recombines the rest into one integral breadth and derives size and strain
// from it. The rows of the peaks go to the file only; the window shows the heading and the
// averages.
bool intrinsic_profile_components() {
  // The formulas need angles. Returning true lets the remaining results go on without the
  // components.
  if (lp::X_space != 1) {
    message("!! Data are not angular dispersive: IRF corrections can not be performed !!", "Lumeo message:");
    return true;
  }
  const bool known_wave = wave[0] > 1.0e-6f;
  const bool to_file = ru::unit_opened(unit_ipc);
  header(to_file && !ipc_appended, known_wave);
  double size_sum = 0.0, size_sq = 0.0, strain_sum = 0.0, strain_sq = 0.0;
  for (int j = 1; j <= cw::Npeak; ++j) {
    const float pos = cw::vs.value(cw::peak_index(j)), h = cw::fwhm_ka1(j), eta = cw::eta_ka1(j);
    const float theta = 0.5f * pos * pi / 180.0f;
    // d* is 2 sin(theta) / lambda: at 2theta = 60 and a wavelength of 1 it is 1.
    const float d_star = known_wave ? 2.0f * std::sin(theta) / wave[0] : 0.0f;
    const auto line = [&](const std::string& text) {
      if (to_file) ru::write_line(unit_ipc, text);
    };
    // Written as a negated condition so that a NaN width or mixing is rejected too. The peak then
    // gets a remark instead of its row.
    if (!(h >= 1.0e-6f && eta >= 0.0f && eta <= 1.0f)) {
      line(known_wave ? format_line("(2(1X,F9.4),A)", pos, d_star, "   <<< problem: non Voigtian profile !")
                      : format_line("(1X,F9.4,A)", pos, "   <<< problem: non Voigtian profile !"));
      continue;
    }
    float hgo = 0.0f, hlo = 0.0f, hgi = 0.0f, hli = 0.0f;
    // Ends the components at the first peak that cannot be split; the rows before it are already
    // written.
    if (!tch_widths(h, eta, hgo, hlo)) return false;
    instrumental_widths(pos, hgi, hli);
    const float bgo = gauss_breadth(hgo), blo = lorentz_breadth(hlo);
    const float bgi = gauss_breadth(hgi), bli = lorentz_breadth(hli);
    // Gaussian widths subtract as squares, Lorentzian ones directly: HG 0.10 observed and 0.06
    // instrumental leave 0.08, while HL 0.05 and 0.02 leave 0.03.
    const float hg2 = hgo * hgo - hgi * hgi, bg2 = bgo * bgo - bgi * bgi;
    if (hg2 < 0.0f || bg2 < 0.0f) {
      line(format_line("(1X,F9.4,A)", pos, "   <<< problem: HG_sample negative !!"));
      continue;
    }
    const float hg = std::sqrt(hg2), bg = std::sqrt(bg2), hl = hlo - hli, bl = blo - bli;
    const float beta = calcul_beta(bg, bl);
    // Turns a breadth in degrees 2theta into reciprocal angstroms times 1000. At 2theta = 60 and a
    // wavelength of 1.5 the factor is about 10.08, so a breadth of 0.1 becomes about 1.008.
    const float star = known_wave ? 1000.0f * std::cos(theta) * (pi / 180.0f) / wave[0] : 0.0f;
    const float beta_star = beta * star;
    float size = 0.0f, strain = 0.0f, ratio2 = 0.0f, ratio_sq = 0.0f;
    // Without a wavelength beta_star and d_star are both 0, so the divisions are skipped and the
    // columns show 0. The 1000 in the size cancels the scale of beta_star: 1.008 gives about 992
    // angstroms.
    if (known_wave) {
      size = 1000.0f / beta_star, strain = 5.0f * beta_star / d_star;
      ratio2 = beta_star / (d_star * d_star), ratio_sq = (beta_star / d_star) * (beta_star / d_star);
      size_sum += size, size_sq += double(size) * size, strain_sum += strain, strain_sq += double(strain) * strain;
    }
    line(format_line("(2(1X,F9.4),1X,6(1X,F7.4),4X,6(1X,F7.4),2X,F7.4,8X,F7.4,8X,F7.2,4X,F9.2,4X,F9.4)", pos, d_star,
                     hgo, hgi, hg, hlo, hli, hl, bgo * star, bgi * star, bg * star, blo * star, bli * star, bl * star,
                     beta_star, ratio2, ratio_sq, size, strain));
  }
  // A single peak has no spread to report.
  if (cw::Npeak > 1) {
    const double n = cw::Npeak;
    const double size = size_sum / n, strain = strain_sum / n;
    // Mean square minus squared mean, taken with the opposite sign and made positive by abs, which
    // also absorbs rounding when the values are nearly equal. Sizes 100 and 200 have mean 150 and
    // give sqrt(|22500 - 25000|) = 50.
    const double size_sd = std::sqrt(std::abs(size * size - size_sq / n));
    const double strain_sd = std::sqrt(std::abs(strain * strain - strain_sq / n));
    both(" ", to_file);
    both(format_line("(2(A,F9.2),A)", "   >> Average apparent size and standard deviation (anisotropy): ", size, " (",
                     size_sd, ")"),
         to_file);
    both(format_line("(2(A,F9.4),A)", "   >> Average max strain and standard deviation (anisotropy)   : ", strain, " (",
                     strain_sd, ")"),
         to_file);
    if (to_file) ru::write_line(unit_ipc, "");
  }
  if (to_file) ru::close(unit_ipc);
  message(before_last_point(fit_file_name).value_or(trimmed(fit_file_name)) + "_PF.IPC" + " FILE has been created",
          "Lumeo message:");
  return true;
}

}  // namespace lmo_peakmoss
