// lumeo's resolution curves: the modified Caglioti FWHM and the widths of the instrumental
// resolution function against 2theta, written to small X Y files and plotted.
#include <cmath>
#include <numbers>

#include "cw_diffraction_pv.h"
#include "lmo_box_resolution.h"
#include "lmo_file.h"
#include "lmo_irf.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "runtime_format.h"

namespace lmo_irf {

namespace cw = cw_diffraction_pv;
namespace lf = lmo_file;
namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace pm = lmo_peakmoss;
using runtime_format::format_line;

namespace {

// Two calculations turn resolution parameters into curves sampled at whole degrees of 2theta: one
// FWHM curve, or the Gaussian, Lorentzian and combined widths of the resolution function. Both
// take the same path: a dialog supplies range and parameters when diffractometer_choice is 0, the
// lines are gathered behind "!" headers, then the files are written, read back as patterns and
// drawn. Dialogs and file reading share the flag lp::ok, so it is set before a dialog and tested
// right after it.
constexpr double degree = std::numbers::pi / 180.0;

// Loads the curve files as new patterns of free X Y columns; true when the last read went through.
bool load_curves(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    lf::data_file_name = lp::current_file = name;
    lf::numero_format = lp::current_format = 1;
    lf::lecture_fichier();
  }
  return lp::ok;
}

void show_curves() {
  lumeo_commands::redraw_plot();
  menu_module::modification_menus();
}

// The middle number is the step and must match the loops that write the points, which advance by
// one degree: limits of 10 and 150 give "!   10.0   1.0 150.0".
std::string limits_line(const std::array<float, 2>& limits) {
  return format_line("(A,3F6.1)", "! ", limits[0], 1.0f, limits[1]);
}

}  // namespace

// Slots 4 to 7 of cw::vs hold U, V, W and Z, so they must be filled before the call. With 0.2,
// -0.1, 0.2 and 0 at 2theta = 90, theta is 45 degrees, the tangent is 1, the square is 0.3 and the
// width 0.548.
float caglioti_formula(float two_theta) {
  const auto& v = cw::vs;
  const double theta = 0.5 * two_theta * degree;
  const float t = static_cast<float>(std::tan(theta));
  const float h2 = static_cast<float>(v.value(4) * t * t + v.value(5) * t + v.value(6) + v.value(7) / std::cos(theta));
  // The square root needs a non-negative sum; -0.1 is no width but the mark that callers test with
  // h < 0.
  if (h2 < 0.0f) {
    pm::message("! Square of FWHM negative: check your U,V,W,Z parameters !", "Lumeo message:");
    return -0.1f;
  }
  return std::sqrt(h2);
}

void fwhm_calculation() {
  lp::ok = true;
  if (lmo_box::diffractometer_choice == 0) {
    caglioti_limits = {10.0f, 150.0f};
    lmo_box::dialog_box_caglioti_params(caglioti_limits[0], caglioti_limits[1]);
    if (!lp::ok) return;
    pm::irf_params = ls::resolution_uvwxyz;
  }
  // The formula reads the same parameter table that the line fit's starting model fills, so this
  // overwrites its slots 4 to 7. fit_params counts from 0: slot 4 comes from fit_params[3].
  for (int k = 4; k <= 7; ++k) cw::vs.value(k) = lmo_box::fit_params[k - 1];
  const auto& p = pm::irf_params;
  std::vector<std::string> lines = {
      format_line("(A,F7.4,A,F7.4,A,F7.4,A,F7.4)", "! Instrumental resolution fonction: U = ", p[0], " V = ", p[1],
                  " W = ", p[2], " Z = ", p[5]),
      "! Modified Caglioti formula: (FWHM)2 = U*TAN2(theta) + V.TAN(theta) + W +Z/cos(theta)",
      limits_line(caglioti_limits)};
  // Fractions of the limits are cut off: 10.7 to 20.3 gives points at 10, 11 and so on to 20. A
  // high limit below the low one leaves a file of header lines only.
  const int low = static_cast<int>(caglioti_limits[0]), high = static_cast<int>(caglioti_limits[1]);
  for (int a = low; a <= high; ++a) {
    const float h = caglioti_formula(static_cast<float>(a));
    // Stopping at the first negative square also keeps the message in caglioti_formula from
    // appearing again for every further angle.
    if (h < 0.0f) {
      lines.push_back(format_line("(A,F6.2,A)", " ", static_cast<float>(a), " problem"));
      break;
    }
    lines.push_back(format_line("(A,F6.2,A,F8.4)", " ", static_cast<float>(a), " ", h));
  }
  if (!pm::write_text_file("caglioti.xy", lines)) return;
  pm::message("Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file", "Lumeo message:");
  if (load_curves({"caglioti.xy"})) show_curves();
}

void irf_calculation() {
  const int ireso = pm::ireso;
  // Modes 1 and -1 calculate the widths from the laws, 4 and 8 take them from a table; with
  // another value nothing is changed, not even lp::ok.
  if (ireso != 1 && ireso != -1 && ireso != 4 && ireso != 8) return;
  lp::ok = true;
  if (lmo_box::diffractometer_choice == 0) {
    irf_limits = {10.0f, 150.0f};
    if (ireso == 4 || ireso == 8) {
      lmo_box::dialog_box_irf_ireso_4(irf_limits[0], irf_limits[1]);
    } else {
      // The dialog edits the stored resolution (the settings' values at start, those of the
      // last IRF file read or dialog accepted); a Cancel leaves it as it was.
      lmo_box::dialog_box_irf_hg_hl(irf_limits[0], irf_limits[1], ireso);
      if (lp::ok) pm::irf_params = ls::resolution_uvwxyz;
    }
    if (!lp::ok) return;
  }
  const auto& p = pm::irf_params;
  const std::string dashes = "!  -----------------------------------------------------------------";
  const std::string defined = "!  Instrumental resolution fonction:";
  const bool analytic = ireso == 1 || ireso == -1;
  const std::string hg_law = ireso == 1 ? "!   HG**2 = U.tan**2(theta) + V.tan(theta) + W"
                                        : "!   FWHM**2 = U.tan**2(theta) + V.tan(theta) + W";
  const std::string hl_law = ireso == 1 ? "!   HL    = X.tan(theta) + Y/cos(theta) + Z"
                                        : "!   ETA     = Eta_0 + X.2theta  + Y.2theta**2";
  // Drops the four leading characters "!   " and puts the rest in brackets, so "!   HL    = ..."
  // becomes "!   (HL    = ...)". Each law must therefore start with exactly those four.
  const auto bracketed = [](const std::string& law) { return "!   (" + law.substr(4) + ")"; };
  std::vector<std::string> hg_lines = {"!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.", dashes,
                                       defined};
  std::vector<std::string> hl_lines = {"!  LORENTZIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.", dashes,
                                       defined};
  std::vector<std::string> h_lines = {"!  VOIGT PROFILE FONCTION USED FOR THE I.R.F.", dashes, defined};
  if (analytic) {
    hg_lines.insert(hg_lines.end(), {hg_law, bracketed(hl_law),
                                     format_line("(3(A,F7.4))", "!      U = ", p[0], ";  V = ", p[1], ";  W = ", p[2])});
    hl_lines.insert(hl_lines.end(), {bracketed(hg_law), hl_law});
    h_lines.insert(h_lines.end(), {hg_law, hl_law});
  }
  hl_lines.push_back(format_line("(3(A,F7.4))", "!      X = ", p[3], ";  Y = ", p[4], ";  Z = ", p[5]));
  h_lines.push_back("!   T.C.H.: H = f(HG; HL)");
  for (auto* lines : {&hg_lines, &hl_lines, &h_lines}) lines->push_back(limits_line(irf_limits));

  const int low = static_cast<int>(irf_limits[0]), high = static_cast<int>(irf_limits[1]);
  for (int a = low; a <= high; ++a) {
    const float two_theta = static_cast<float>(a);
    float hg = 0.0f, hl = 0.0f;
    if (analytic) {
      pm::calcul_hg_hl(two_theta, hg, hl);
      // A negative Gaussian width means that the law has no solution here. Only the Gaussian file
      // gets the "problem" line; all three curves end at the angle before.
      if (hg < 0.0f) {
        hg_lines.push_back(format_line("(A,F6.2,A)", " ", two_theta, " problem"));
        break;
      }
    } else {
      pm::table_widths(two_theta, hg, hl);
    }
    hg_lines.push_back(format_line("(A,F6.2,A,F8.4)", " ", two_theta, " ", hg));
    hl_lines.push_back(format_line("(A,F6.2,A,F8.4)", " ", two_theta, " ", hl));
    const double g = hg, l = hl;
    // The Thompson-Cox-Hastings sum is the fifth power of the total width. With hl = 0 it returns
    // hg itself; with both widths 1 the sum is 11.67117 and its fifth root 1.6346.
    const double s = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                     4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5);
    h_lines.push_back(format_line("(A,F6.2,A,F8.4)", " ", two_theta, " ", static_cast<float>(std::pow(s, 0.2))));
  }
  // The files are written in turn and the first failure ends the calculation: files already
  // written stay on disk, but irf_loaded is not set and no curve is loaded.
  if (!pm::write_text_file("IRF_HG.xy", hg_lines) || !pm::write_text_file("IRF_HL.xy", hl_lines) || !pm::write_text_file("IRF_Hpv.xy", h_lines))
    return;
  pm::message("\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" (lorentzian part) files have been created",
              "Lumeo message:");
  pm::irf_loaded = true;
  if (load_curves({"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"})) show_curves();
}

void install() {
  lumeo_commands::installed_commands[625] = [] {
    pm::log_line("> Select and read IRF file");
    select_irf_file("calc");
  };
  lumeo_commands::installed_commands[623] = [] {
    pm::log_line("> FWHM calculation (Caglioti formula)");
    fwhm_calculation();
  };
  lumeo_commands::installed_commands[624] = [] {
    pm::log_line("> IRF calculation");
    // The mode is set for the whole lmo_peakmoss module, not just for this run, and sends the
    // calculation through the analytic laws.
    pm::ireso = 1;
    irf_calculation();
  };
}

}  // namespace lmo_irf
