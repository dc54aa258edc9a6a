// The result files and the result window of lumeo's time-of-flight line fit.
#include <cmath>
#include <numbers>

#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "tof_diffraction.h"
#include "wtof_fit.h"

namespace lmo_tempopeak {

namespace pm = lmo_peakmoss;
namespace tof = tof_diffraction;
namespace lp = lumeo_params;
namespace ru = runtime_units;
using macros::trimmed;
using runtime_format::format_line;

namespace {

const std::string results_title = "Time of flight data profile refinement:";

// Gives each line of the report the same window and title, so the callers below pass text alone.
void window_line(const std::string& line) { pm::write_window_line(results_window, results_title, 0.5, line); }

// The refined parameters in the layout of the parameter file, from the line of d_to_tof on.
std::vector<std::string> parameter_lines() {
  // The parameter vector counts from 1: six global values, then one value per background point,
  // then a block of six per reflection. The code printed beside each value is the one stored under
  // the same index.
  const auto& v = tof::vs_tof;
  std::vector<std::string> lines = {format_line("(F14.6,A)", tof::d_to_tof, "  <=  d to T.O.F. coefficient"),
                                    "!  Global Profile Parameters:"};
  // The order must match indices 1 to 6 of the vector. The window report relies on the same order
  // when it takes 3, 4 and 5 as the variance terms and 6 as eta.
  static const char* const names[6] = {" <= Global-Alpha &  Flag  ", " <= Global-Beta  &   ''   ",
                                       " <= Sig-2        &   ''   ", " <= Sig-1        &   ''   ",
                                       " <= Sig-0        &   ''   ", " <= Global-Eta   &   ''   "};
  for (int k = 1; k <= 6; ++k) lines.push_back(format_line("(F14.4,4X,I2,5X,A)", v.value(k), v.code(k), names[k - 1]));
  lines.push_back("!  Background Parameters:");
  lines.push_back("!       TOF        Background   Flag ");
  // Background values follow the six globals, so point b sits at 6 + b: with three points they
  // occupy 7 to 9.
  for (int b = 1; b <= tof::Nbac; ++b)
    lines.push_back(format_line("(2F14.4,I6)", tof::bkg_pos(b), v.value(6 + b), v.code(6 + b)));
  lines.push_back("!  Reflection Parameters:");
  lines.push_back(
      "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags");
  for (int j = 1; j <= tof::Npeak; ++j) {
    // peak_index gives the start of the reflection's block: position, intensity, then the shifts
    // of sigma, alpha, beta and eta.
    const int k = tof::peak_index(j);
    lines.push_back(format_line("(6F14.4,2X,6I2)", v.value(k), v.value(k + 1), v.value(k + 2), v.value(k + 3),
                                v.value(k + 4), v.value(k + 5), v.code(k), v.code(k + 1), v.code(k + 2),
                                v.code(k + 3), v.code(k + 4), v.code(k + 5)));
  }
  return lines;
}

// The profile-file formats of the largest observed intensity: the line with a peak, the others.
std::pair<std::string, std::string> profile_formats(float ymax) {
  // Decimals are given up as the intensity grows, so that a value still fits eight columns with
  // room for a sign: a maximum of 2500 selects f8.2 and prints as 2500.00.
  const char* decimals = ymax < 100.0f ? "f8.4" : ymax < 1000.0f ? "f8.3" : ymax < 10000.0f ? "f8.2"
                         : ymax < 100000.0f                        ? "f8.1"
                                                                   : "f8.0";
  const std::string d = decimals;
  return {"(f12.4,4(a," + d + "),a,f12.4,a,i8,a,3i3,a,i3)", "(f12.4,4(a," + d + "))"};
}

}  // namespace

// Builds the whole parameter file: title, a control line of two reals and ten integers, then the
// lines that the window report shows too. The control values must stay in the order of the heading
// above them.
std::vector<std::string> parameter_file_lines(const std::string& title_text) {
  std::vector<std::string> lines = {
      "TITLE: " + trimmed(title_text),
      "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ",
      format_line("(2F15.4,10I6)", TOF_init, TOF_fin, tof::Nbac, tof::Npeak, cond.ncyc, Inst, 1, Cont,
                  cond.weighting, cond.corrmax, 0, static_cast<int>(std::lround(cond.percent)))};
  const std::vector<std::string> rest = parameter_lines();
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

// Writes the refined parameter file and the profile file, both named from file_code. The three
// vectors must hold at least n points, and n must be at least 1 because the extrema start from the
// first observation.
bool tof_output_files(int n, const std::vector<float>& x, const std::vector<float>& yobs,
                      const std::vector<float>& ycalc) {
  // The data-format code of the data: that of the fitted pattern, or of the parameter file.
  if (const int inst = pm::inst_of_format(pm::fit_data_format); inst >= 0) Inst = inst;
  // Both files are opened before anything is written; if either fails, the function returns false
  // with no line output.
  if (!pm::open_result(unit_new, file_code + "_PF.new", {.status = "replace"}) ||
      !pm::open_result(unit_prf, file_code + "_TOF.prf", {.status = "replace"}))
    return false;
  pm::write_lines(unit_new, parameter_file_lines(pm::file_base_name));

  float ymin = yobs[0], ymax = yobs[0];
  for (int i = 0; i < n; ++i) ymin = std::min(ymin, yobs[i]), ymax = std::max(ymax, yobs[i]);
  const auto [with_peak, other] = profile_formats(ymax);
  const std::string tab = "\t";
  // Moves the difference curve below the data, and the line after puts the reflection ticks
  // between the two. With observations from 100 to 1100, a zero difference is drawn at -100 and
  // the ticks at 0.
  const float shift = ymin - 0.2f * (ymax - ymin);
  const int tick = static_cast<int>(ymin - 0.1f * (ymax - ymin));
  ru::write_line(unit_prf, "TITLE: " + trimmed(pm::file_base_name));
  ru::write_line(unit_prf, format_line("(I3,I7,5F12.5,I5)", 1, n, 1.0f, 1.0f, 0.0f, tof::d_to_tof, 0.0f, 1));
  ru::write_line(unit_prf, format_line("(3I5)", tof::Npeak, 0, 0));
  std::string head;
  for (const char* field : {" T.O.F.", "Yobs", "Ycal", "Yobs-Ycal", "Backg", "Bragg", "Posr", "(hkl)"})
    head += std::string(field) + tab;
  ru::write_line(unit_prf, head + "K");
  for (int i = 0; i < n; ++i) {
    const float diff = yobs[i] - ycalc[i] + shift, bkg = backa_tof(x[i]);
    // The reflection list shares rows with the pattern: row i also carries reflection i + 1,
    // whatever the x of that point. The indices are written as zeros, since this fit holds none.
    if (i < tof::Npeak)
      ru::write_line(unit_prf, format_line(with_peak, x[i], tab, yobs[i], tab, ycalc[i], tab, diff, tab, bkg, tab,
                                           tof::vs_tof.value(tof::peak_index(i + 1)), tab, tick, tab + "(", 0, 0, 0,
                                           ")" + tab, 0));
    else
      ru::write_line(unit_prf, format_line(other, x[i], tab, yobs[i], tab, ycalc[i], tab, diff, tab, bkg));
  }
  return true;
}

// Reports the fit in the window and repeats title and reflection table on unit_ref, which must
// already be open. It also resets file_code from the fitted file's name, keeping the old value if
// before_last_point yields none.
bool tof_pmf_output_window(float chi2, int n, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                           const std::vector<float>& w) {
  const auto& v = tof::vs_tof;
  file_code = pm::before_last_point(pm::fit_file_name).value_or(file_code);
  const std::string legend = pm::fit_legend();
  ru::write_line(unit_ref, "");
  ru::write_line(unit_ref, " => TITLE: " + legend);
  if (pm::fit_done) {
    window_line("");
    window_line("");
  }
  window_line(" Data file            : " + trimmed(pm::fit_file_name));
  if (pm::fit_from_pik) window_line(" Input parameters file: " + trimmed(pm::pik_file_name));
  window_line("");
  window_line(" => TITLE: " + legend);
  window_line("! TOF(init)    TOF(fin)    No. of Peaks ");
  window_line(format_line("(2F12.4,I9)", TOF_init, TOF_fin, tof::Npeak));
  for (const std::string& line : parameter_lines()) window_line(trimmed(line));
  window_line("");

  const std::string heading = std::string("!    TOF-Bragg          d(A)     Intensity      Variance          FWHM") +
                              "         Alpha          Beta           Eta         HG**2            HG            HL" +
                              "        beta*G        beta*L         beta*";
  window_line(heading);
  ru::write_line(unit_ref, heading);
  const float pi = std::numbers::pi_v<float>, ln2 = std::numbers::ln2_v<float>;
  for (int j = 1; j <= tof::Npeak; ++j) {
    const int k = tof::peak_index(j);
    const float t = v.value(k), intensity = v.value(k + 1), d = t / tof::d_to_tof;
    // Sig-1 scales with d squared, Sig-2 with its fourth power, and Sig-0 and the reflection's own
    // shift are constant. For d = 2 with Sig-2 = 1, Sig-1 = 3, Sig-0 = 5 and no shift, the
    // variance is 16 + 12 + 5 = 33 and the width about 13.53.
    const float variance = v.value(4) * d * d + v.value(3) * d * d * d * d + v.value(5) + v.value(k + 2);
    // The width of the model: that of the absolute value of the variance.
    const float fwhm = std::sqrt(8.0f * ln2 * std::abs(variance));
    // Each reflection's shift adds to the global value, so a zero shift leaves the global one in
    // force.
    const float alpha = v.value(1) + v.value(k + 3), beta = v.value(2) + v.value(k + 4),
                eta = v.value(6) + v.value(k + 5);
    float hg = 0.0f, hl = 0.0f;
    // Splits the total width into its Gaussian and Lorentzian parts. A failure ends the report
    // here: rows already written stay, but the agreement factors are not shown.
    if (!pm::tch_widths(fwhm, eta, hg, hl)) return false;
    // Integral breadths from widths at half maximum: a width of 2 gives about 3.142 for a
    // Lorentzian and 2.129 for a Gaussian.
    const float beta_l = hl * pi / 2.0f, beta_g = hg / 2.0f * std::sqrt(pi / ln2);
    // Breadth of the mixed profile; eta = 1 reduces it to the Lorentzian formula above and eta = 0
    // to the Gaussian one.
    const float beta_star = pi / 2.0f * fwhm / (eta + (1.0f - eta) * std::sqrt(pi * ln2));
    const std::string line = format_line("(14F14.4)", t, d, intensity, variance, fwhm, alpha, beta, eta, hg * hg, hg,
                                         hl, beta_g, beta_l, beta_star);
    // The 14 blank columns skip d(A), which has no sigma here, so the second sigma falls under the
    // intensity.
    const std::string sigmas = format_line("(F14.4,14X,F14.4)", v.sigma(k), v.sigma(k + 1));
    for (const std::string& l : {line, sigmas}) {
      window_line(l);
      ru::write_line(unit_ref, l);
    }
  }
  ru::flush(unit_ref);
  const auto [rp, rwp, rexp] = pm::agreement_factors(n, yobs, ycalc, w, cond.nfree);
  window_line(std::string(256, ' '));
  window_line(format_line("(A)", "!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 "));
  window_line(format_line("(2F10.1,2X,F10.4,2X,G14.6)", rp, rwp, rexp, chi2));
  const std::string base = pm::before_last_point(trimmed(pm::file_base_name)).value_or(trimmed(pm::file_base_name));
  window_line("");
  window_line(" Output files:");
  window_line("    . " + base + "_PF.new:  input file with refined parameters ");
  window_line("    . " + base + "_PF.out:  summary of the fitting procedure");
  window_line("    . " + base + "_PF.ref:  refined profile parameters (positions, intensities, H ... )");
  return true;
}

}  // namespace lmo_tempopeak
