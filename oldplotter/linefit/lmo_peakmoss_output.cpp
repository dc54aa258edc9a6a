// The result files and the result window of lumeo's constant-wavelength line fit.
#include <cmath>
#include <numbers>

#include "cw_diffraction_pv.h"
#include "latx_math_general.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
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

const std::string results_title = "Constant wavelength data profile refinement:";
// Fills the width columns of a peak whose shape cannot be split into Gaussian and Lorentzian
// parts.
const std::string stars = "    ******";

// The derived values of one fitted peak.
struct peak_result {
  // derive fills everything but the last group. hg, hl and the three betas stay 0 until
  // cwl_pmf_output_window computes them, and it does so only when voigt is set.
  float pos = 0, sd_pos = 0, intensity = 0, sd_intensity = 0, shift_fwhm = 0, sd_shift_fwhm = 0, shift_eta = 0,
        sd_shift_eta = 0;
  float H = 0, sd_H = 0, eta = 0, sd_eta = 0, imax = 0;
  bool voigt = false;
  float hg = 0, hl = 0, beta_g = 0, beta_l = 0, beta = 0;
};

// Collects one peak from the parameter list, where position, intensity, width shift and shape
// shift stand in four successive places from peak_index(j), with their sigmas at the same indices.
// The total width, shape and derivatives come from the arrays of the model, which must already
// match the current parameters.
peak_result derive(int j) {
  const auto& v = cw::vs;
  const int k = cw::peak_index(j);
  peak_result r;
  r.pos = v.value(k), r.sd_pos = v.sigma(k), r.intensity = v.value(k + 1), r.sd_intensity = v.sigma(k + 1);
  r.shift_fwhm = v.value(k + 2), r.sd_shift_fwhm = v.sigma(k + 2), r.shift_eta = v.value(k + 3),
  r.sd_shift_eta = v.sigma(k + 3);
  r.H = cw::fwhm_ka1(j), r.eta = cw::eta_ka1(j);
  const auto sq = [](float a) { return a * a; };
  // Adds the errors in quadrature, each sigma times the derivative of the width, leaving out
  // correlations between parameters. The peak's own shift enters with derivative 1. Two
  // contributions of 0.003 and 0.004 give 0.005.
  r.sd_H = std::sqrt(sq(v.sigma(4) * cw::dfwhm_du(j, 1)) + sq(v.sigma(5) * cw::dfwhm_dv(j, 1)) +
                     sq(v.sigma(6) * cw::dfwhm_dw(j, 1)) + sq(v.sigma(7) * cw::dfwhm_dz(j, 1)) + sq(v.sigma(k + 2)));
  r.sd_eta = std::sqrt(sq(v.sigma(9) * cw::deta_dx(j, 1)) + sq(v.sigma(8)) + sq(v.sigma(k + 3)));
  r.imax = cw::model_value(r.pos);
  // The split into two widths has a solution only for a shape between 0 and 1 and a width above
  // zero. Values that are not numbers fail these tests too.
  r.voigt = r.H >= 1.0e-6f && r.eta >= 0.0f && r.eta <= 1.0f;
  return r;
}

// Builds the line for the .ref file, or the wider one for the window with the four shift columns.
// The flag hides the function window_line inside this body. For a voigt peak, the widths and betas
// must be filled in before the call.
std::string ref_line(const peak_result& r, bool window_line) {
  std::string head = format_line("(2F12.6,1X,2F12.2,1X)", r.pos, r.sd_pos, r.intensity, r.sd_intensity);
  if (window_line) head += format_line("(4F12.6)", r.shift_fwhm, r.sd_shift_fwhm, r.shift_eta, r.sd_shift_eta);
  head += format_line("(4F12.6)", r.H, r.sd_H, r.eta, r.sd_eta);
  // Area over height is the integral breadth, so it can be given without the split: 100 over a
  // height of 500 gives 0.2. A zero height gives 0 instead of a division by zero.
  const float ratio = r.imax != 0.0f ? r.intensity / r.imax : 0.0f;
  if (!r.voigt)
    return head + stars + stars + stars + stars +
           format_line(window_line ? "(F12.6,1X,F12.2)" : "(F12.6,1X,F12.1)", ratio, r.imax);
  return head + format_line("(6F12.6,F12.2)", r.hg * r.hg, r.hg, r.hl, r.beta_g, r.beta_l, r.beta, r.imax);
}

}  // namespace

void window_line(const std::string& line) { write_window_line(results_window, results_title, 0.5, line); }

// Inverts the Thompson-Cox-Hastings formulae in two steps: the cubic gives the ratio of Lorentzian
// to total width from eta, then the fifth-power sum gives the Gaussian width. Returns false when a
// root is not bracketed, and hg and hl may then be unset.
bool tch_widths(float h, float eta, float& hg, float& hl) {
  bool bracketed = false;
  const auto feta = [eta](float q) { return eta - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q); };
  // The cubic runs from 0 at q = 0 to 1 at q = 1, so any eta between these has its root in the
  // interval. An eta of about 0.578 gives q = 0.5, and a total width of 0.2 then has a Lorentzian
  // part of 0.1.
  const float q = latx_math_general::brent_root(feta, 0.0f, 1.0f, 1.0e-6f, &bracketed);
  if (bracketed && q <= 0.0f) {
    // A pure Gaussian: its root lies on the end of the interval, where rounding may hide it.
    hl = 0.0f, hg = h;
  } else if (bracketed) {
    // Must be set before the next function object is made, as that captures hl by value.
    hl = q * h;
    const auto fgau = [h, hl](float g) {
      // Summed in double because the terms are tiny: a width of 0.01 to the fifth power is 1e-10.
      const double s = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * hl + 2.42843 * std::pow(g, 3) * hl * hl +
                       4.47163 * g * g * std::pow(hl, 3) + 0.07842 * g * std::pow(hl, 4) + std::pow(hl, 5);
      return static_cast<float>(h - std::pow(s, 0.2));
    };
    // With g = 0 the sum gives hl, which is not above h, and with g = h it gives at least h, so
    // the root lies between them. The flag is reused, so a failure in either step ends in the same
    // message.
    hg = latx_math_general::brent_root(fgau, 0.0f, h, 1.0e-6f, &bracketed);
  }
  if (!bracketed) {
    message(" Wrong values to apply T.C.H. formulae !!", "Lumeo message:", true);
    lp::ok = false;
  }
  return bracketed;
}

// Writes the refined parameters as a new input file and the profile point by point. Both files are
// opened before anything is written, and a failure of either returns false. Needs at least one
// point, since the range starts from yobs[0].
bool cwl_output_files(int nobs, const std::vector<float>& x, const std::vector<float>& yobs,
                      const std::vector<float>& ycalc, int inst, float chi2) {
  const auto& v = cw::vs;
  if (!open_result(unit_new, cw::file_code + "_PF.new", {.status = "replace"}) ||
      !open_result(unit_pmf, profile_file_name(fit_file_name), {.status = "replace"}))
    return false;
  ru::write_line(unit_new, " => TITLE: " + trimmed(file_base_name));
  ru::write_line(unit_new,
                 "! Ang_init   Ang_fin  Nbac Npeak  Ncyc  Inte  Inst  Jobt  Cont Weight Corr Constr  Percent   IRF");
  // The values follow the order of the heading above: two angles, then twelve whole numbers. The
  // switches become 1 or 0, and the percentage is rounded because its field takes an integer.
  ru::write_line(unit_new, format_line("(2F10.4,9I6,1X,I6,3X,I6,I6)", cw::Ang_init, cw::Ang_fin, cw::Nbac, cw::Npeak,
                                       cw::cond.ncyc, cw::Inte, inst, cw::Jobt, cw::Cont, cw::cond.weighting,
                                       cw::cond.corrmax, cw::cond.constr ? 1 : 0,
                                       static_cast<int>(std::lround(cw::cond.percent)), create_irf ? 1 : 0));
  ru::write_line(unit_new, format_line("(2F12.6,A)", cw::Lambda1, cw::Lambda2, "  <=  Lambda1 & Lambda2"));
  ru::write_line(unit_new, "!  Global Profile Parameters:");
  static const char* const labels[9] = {
      " <= Kalph2/Kalph1 ratio      &  Flag ", " <= Asymmetry parameter(S_L) ", " <= Asymmetry parameter(D_L) ",
      " <= Parameter  U             ",         " <= Parameter  V             ", " <= Parameter  W             ",
      " <= Parameter  Z             ",         " <= Parameter Eta0           ", " <= Parameter  X             "};
  for (int k = 1; k <= 9; ++k) {
    // The first label names the flag column itself; the others get a ditto mark under it.
    const std::string label = k == 1 ? labels[0] : std::string(labels[k - 1]) + "&    \"  ";
    ru::write_line(unit_new, format_line("(F16.6,4X,I2,5X,A)", v.value(k), v.code(k), label));
  }
  ru::write_line(unit_new, "!  Background Parameters:");
  ru::write_line(unit_new, "!    2Theta/TOF/Energy   Background    Flag");
  // The background levels follow the nine global parameters, so point 1 is value(10), the same
  // place where the mouse picking stores it.
  for (int b = 1; b <= cw::Nbac; ++b)
    ru::write_line(unit_new, format_line("(2F14.4,I6)", cw::bkg_pos(b), v.value(9 + b), v.code(9 + b)));
  ru::write_line(unit_new, "!  Reflection Parameters:");
  ru::write_line(unit_new, "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
  for (int j = 1; j <= cw::Npeak; ++j) {
    const int k = cw::peak_index(j);
    // The four flags are the refinement codes of the four values, in the same order.
    ru::write_line(unit_new, format_line("(F14.6,F14.2,2F14.6,4I3)", v.value(k), v.value(k + 1), v.value(k + 2),
                                         v.value(k + 3), v.code(k), v.code(k + 1), v.code(k + 2), v.code(k + 3)));
  }
  ru::write_line(unit_new, format_line("(A,G14.6)", "!  Chi2 = ", chi2));

  // The parameter file's title in file mode, else the plot's title.
  const std::string title = fit_from_pik ? trimmed(cw::title) : fit_title();
  // A title that already carries the prefix is written as it is, so the prefix does not appear
  // twice.
  ru::write_line(unit_pmf,
                 fit_from_pik && title.find("=> TITLE:") != std::string::npos ? title : " => TITLE: " + title);
  ru::write_line(unit_pmf, " => Data file name: " + trimmed(data_directory) + trimmed(file_base_name));
  ru::write_line(unit_pmf, format_line("(A,I4)", " => Instrm        : ", lp::current_format));
  ru::write_line(unit_pmf, format_line("(A,2F9.5)", " => Lambda(1&2)   : ", cw::Lambda1, cw::Lambda2));
  ru::write_line(unit_pmf, format_line("(A,I9)", " => Numb.of.points: ", nobs));
  ru::write_line(unit_pmf, format_line("(A,I9)", " => Numb.of.peaks : ", cw::Npeak));
  ru::write_line(unit_pmf,
                 "    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   FWHM    Eta");
  float ymin = yobs[0], ymax = yobs[0];
  for (int i = 0; i < nobs; ++i) ymin = std::min(ymin, yobs[i]), ymax = std::max(ymax, yobs[i]);
  for (int i = 1; i <= nobs; ++i) {
    const std::size_t q = static_cast<std::size_t>(i - 1);
    // The same shift as in the final plot, so this column is not the plain difference: with data
    // from 100 to 1100, equal values print -100.
    const float diff = yobs[q] - ycalc[q] + ymin - 0.2f * (ymax - ymin);
    std::string line = format_line("(F10.4,4F10.2)", x[q], yobs[q], ycalc[q], diff, cw::backa_cwl(x[q]));
    // The peak list shares the first rows of the profile: with three peaks, rows 1 to 3 carry one
    // each. The point and the peak in a row have nothing to do with each other, and nobs must
    // reach Npeak for the list to be complete.
    if (i <= cw::Npeak) {
      const int k = cw::peak_index(i);
      // The position in the field of four decimals, the level of its mark after it: the layout the
      // profile reader takes.
      line += format_line("(F10.4,F10.2,1X,F10.2,2F8.4)", v.value(k), ymin - 0.1f * (ymax - ymin), v.value(k + 1),
                          cw::fwhm_ka1(i), cw::eta_ka1(i));
    }
    ru::write_line(unit_pmf, line);
  }
  return true;
}

// Gives the profile, weighted and expected factors in percent. The weighted ones divide by the
// plain sum of the counts, which equals the usual sum of w times y squared when the weights are
// 1/y. For observed 100 and 200, calculated 90 and 210, such weights and no free parameter, the
// results are about 6.7, 7.1 and 8.2.
std::array<double, 3> agreement_factors(int nobs, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                                        const std::vector<float>& w, int nfree) {
  double sum_diff = 0.0, sum_y = 0.0, sum_w = 0.0;
  for (int i = 0; i < nobs; ++i) {
    sum_diff += std::abs(double(yobs[i]) - ycalc[i]);
    sum_y += yobs[i];
    sum_w += double(w[i]) * (double(yobs[i]) - ycalc[i]) * (double(yobs[i]) - ycalc[i]);
  }
  const double rp = sum_y != 0.0 ? 100.0 * sum_diff / sum_y : 0.0;
  // The sum stands under a square root here, so it must be positive, while the first factor needs
  // only a nonzero sum.
  const double rwp = sum_y > 0.0 ? 100.0 * std::sqrt(sum_w / sum_y) : 0.0;
  // The difference is held at 0 when there are more free parameters than points, which keeps the
  // root real.
  const double rexp = sum_y > 0.0 ? 100.0 * std::sqrt(std::max(0, nobs - nfree) / sum_y) : 0.0;
  return {rp, rwp, rexp};
}

// Checks the results, then writes them peak by peak to the window and the open result files,
// followed by the agreement factors and the list of files. Returns false on a value that is not
// finite, or when the split of a width or the intrinsic components fail; in the last two cases
// lines are already written.
bool cwl_pmf_output_window(float chi2, int nobs, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                           const std::vector<float>& w) {
  const auto& v = cw::vs;
  // The widths, shapes and heights derived from the parameters are results too.
  for (int j = 1; j <= cw::Npeak; ++j) {
    const peak_result r = derive(j);
    // All peaks are tested before the first line goes out, so a bad fit adds nothing to the
    // results.
    for (const float value : {r.pos, r.sd_pos, r.intensity, r.sd_intensity, r.H, r.sd_H, r.eta, r.sd_eta, r.imax})
      if (!std::isfinite(value)) {
        message("! The fit of " + trimmed(fit_file_name) + " gives peak " + std::to_string(j) +
                    " a width, shape or height that is not a finite number: no result file is written !",
                "Lumeo message: profile fitting", true);
        return false;
      }
  }
  // The file code is the data name up to its last point; a name without one keeps the former code.
  cw::file_code = before_last_point(fit_file_name).value_or(cw::file_code);
  ru::write_line(unit_ref, "");
  ru::write_line(unit_ref, " => TITLE: " + trimmed(fit_file_name));
  // A refit adds to the text already in the window, so a ruled line parts it from the last fit.
  if (fit_done) {
    window_line("");
    window_line(std::string(120, '-'));
    window_line("");
  }
  window_line("");
  window_line(" Data file            : " + trimmed(fit_file_name));
  if (!fit_from_pik) {
    window_line(" => TITLE: " + trimmed(fit_file_name));
  } else {
    window_line(" Input parameters file: " + trimmed(pik_file_name));
    window_line("");
    window_line(" => TITLE: " + trimmed(file_base_name));
  }
  window_line("! 2Theta(in)    2Theta(fin)    No. of Peaks ");
  window_line(format_line("(2F12.4,I9)", cw::Ang_init, cw::Ang_fin, cw::Npeak));
  window_line(format_line("(A,2F14.6)", " => Wave (A)                :", wave[0], wave[1]));
  static const char* const labels[9] = {
      " => Kalph2/Kalph1 ratio     :", " => Asymmetry parameter(S_L):", " => Asymmetry parameter(D_L):",
      " => Parameter  U            :", " => Parameter  V            :", " => Parameter  W            :",
      " => Parameter  Z            :", " => Parameter Eta0          :", " => Parameter  X            :"};
  for (int k = 1; k <= 9; ++k) window_line(format_line("(A,2F14.6)", labels[k - 1], v.value(k), v.sigma(k)));
  window_line("   Scatt. Variable       Background           Sigma");
  for (int b = 1; b <= cw::Nbac; ++b)
    window_line(format_line("(3F18.4)", cw::bkg_pos(b), v.value(9 + b), v.sigma(9 + b)));
  ru::write_line(unit_ref,
                 "!   Position      Sigma     Intensity       Sigma       FWHM        Sigma       Eta         Sigma"
                 "       HG**2          HG        HL       Beta_G       Beta_L       Beta        Imax");
  window_line("");
  window_line(
      "!   Position      Sigma     Intensity       Sigma     Shf_FWHM       Sigma     Shf_Eta       Sigma"
      "        FWHM       Sigma         eta       Sigma       HG**2          HG          HL      Beta_G"
      "      Beta_L        Beta        Imax");
  if (fit_done) {
    // A refit of the fit on screen replaces the per-peak lines of the last fit in these files.
    for (int j = 1; j <= cw::Npeak; ++j) {
      // Steps back one record per peak, so the loop below writes over the old lines. This counts
      // on exactly one line for each peak and on the same number of peaks as in the last fit.
      if (create_irf && create_irf_at_dialog && ru::unit_opened(unit_irf)) ru::backspace(unit_irf);
      if (ru::unit_opened(unit_rst)) ru::backspace(unit_rst);
    }
  }
  // The spacing needs a wavelength; without one its column is left out of the .rst lines.
  const bool known_wave = wave[0] > 1.0e-6f;
  for (int j = 1; j <= cw::Npeak; ++j) {
    peak_result r = derive(j);
    if (r.voigt) {
      if (!tch_widths(r.H, r.eta, r.hg, r.hl)) return false;
      // Integral breadths, area over height, of the Lorentzian part and then of the Gaussian part.
      r.beta_l = r.hl * std::numbers::pi_v<float> / 2.0f;
      r.beta_g = r.hg / 2.0f * std::sqrt(std::numbers::pi_v<float> / std::numbers::ln2_v<float>);
      // The breadth of the whole pseudo-Voigt, which agrees with the two pure cases: for H = 0.2
      // it is about 0.314 at eta = 1 and 0.213 at eta = 0.
      r.beta = (std::numbers::pi_v<float> * r.H / 2.0f) /
               (r.eta + (1.0f - r.eta) * std::sqrt(std::numbers::pi_v<float> * std::numbers::ln2_v<float>));
    }
    ru::write_line(unit_ref, ref_line(r, false));
    window_line(ref_line(r, true));
    if (create_irf && ru::unit_opened(unit_irf))
      ru::write_line(unit_irf,
                     r.voigt ? format_line("(1X,F12.6,1X,4F12.6)", r.pos, r.hg, r.hl, v.value(2), v.value(3))
                             : format_line("(1X,F12.6,1X,2A,2F12.6)", r.pos, stars, stars, v.value(2), v.value(3)));
    if (lp::X_space == 1 && ru::unit_opened(unit_rst)) {
      // The position is 2Theta in degrees, so it is halved and turned into radians for Bragg's
      // law. A peak at 60 degrees with a wavelength of 1.54 gives a spacing of 1.54, since the
      // sine of 30 degrees is 0.5.
      const float theta = 0.5f * r.pos * std::numbers::pi_v<float> / 180.0f;
      ru::write_line(unit_rst, known_wave ? format_line("(2F12.6,F12.5,2F12.2,1X,4F12.6)", r.pos, r.sd_pos,
                                                        wave[0] / (2.0f * std::sin(theta)), r.intensity, r.sd_intensity,
                                                        r.H, r.sd_H, r.eta, r.sd_eta)
                                          : format_line("(2F12.6,2F12.2,1X,4F12.6)", r.pos, r.sd_pos, r.intensity,
                                                        r.sd_intensity, r.H, r.sd_H, r.eta, r.sd_eta));
    }
  }
  const auto [rp, rwp, rexp] = agreement_factors(nobs, yobs, ycalc, w, cw::cond.nfree);
  window_line("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ");
  window_line(format_line("(2F10.1,2X,F10.4,2X,G14.6)", rp, rwp, rexp, chi2));
  // Runs when an instrument file is loaded and the components are asked for. A failure returns
  // before the flush and the list of files.
  if (irf_loaded && create_ipc && !intrinsic_profile_components()) return false;
  // The units stay open for a refit, so the lines are pushed out to the files now.
  for (const int unit : {unit_ref, unit_irf, unit_rst})
    if (ru::unit_opened(unit)) ru::flush(unit);
  // A base name without a point is used whole; scan.dat gives scan_PF.new and its companions.
  const std::string base = before_last_point(trimmed(file_base_name)).value_or(trimmed(file_base_name));
  window_line("");
  window_line(" Output files:");
  window_line("    . " + base + "_PF.new:  input file with refined parameters ");
  window_line("    . " + base + "_PF.out:  summary of the fitting procedure");
  window_line("    . " + base + "_PF.ref:  refined profile parameters (positions, intensities, H ... and sigmas)");
  window_line("    . " + base + "_PF.pmf:  calculated and observed profiles");
  if (create_irf)
    window_line("    . " + base + "_PF.IRF:  instrumental resolution file");
  else if (create_ipc)
    window_line("    . " + base + "_PF.IPC:  intrinsic profile components*");
  window_line(std::string(80, '*'));
  return true;
}

}  // namespace lmo_peakmoss
