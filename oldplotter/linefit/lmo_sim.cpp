// The profile simulation of lumeo's constant-wavelength line fit.
#include "lmo_sim.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "cw_diffraction_pv.h"
#include "lmo_peakmoss_internal.h"
#include "runtime_format.h"

namespace lmo_sim {

namespace cw = cw_diffraction_pv;
using runtime_format::format_line;

// The width terms at indices 4 to 7 are shared by the peaks, while peak + 2 holds this peak's own
// shift. The absolute value keeps the square root real where the polynomial in tan(theta) goes
// negative.
float calcul_fwhm(float two_theta, int peak) {
  const auto& v = cw::vs;
  const float theta = static_cast<float>(0.5 * two_theta * 0.017453292519943295);
  const float t = std::tan(theta);
  return std::sqrt(std::abs((v.value(4) * t + v.value(5)) * t + v.value(6))) + v.value(7) / std::cos(theta) +
         v.value(peak + 2);
}

// Here 2theta enters in degrees as passed, not as the half angle in radians that the width uses.
float calcul_eta(float two_theta, int peak) {
  const auto& v = cw::vs;
  return v.value(8) + v.value(9) * two_theta + v.value(peak + 3);
}

float calcul_pv_function(float two_theta, int peak, float h, float eta) {
  const float d = two_theta - cw::vs.value(peak), ln2 = std::numbers::ln2_v<float>;
  const float gauss_factor = static_cast<float>(2.0 / h * std::sqrt(ln2 * std::numbers::inv_pi));
  const float lorentz_factor = static_cast<float>(2.0 * std::numbers::inv_pi / h);
  // At d = h / 2 the exponential and the Lorentzian both fall to half their top, so the mix keeps
  // the FWHM h for any eta. h must not be zero.
  const float g = gauss_factor * std::exp(-4.0f * ln2 * d * d / (h * h));
  const float l = lorentz_factor / (1.0f + 4.0f * d * d / (h * h));
  return eta * l + (1.0f - eta) * g;
}

int determination_nombre_de_points() {
  float smallest = 999999.0f;
  for (int j = 1; j <= cw::Npeak; ++j) {
    const int k = cw::peak_index(j);
    smallest = std::min(smallest, calcul_fwhm(cw::vs.value(k), k));
  }
  // The test comes before the division, which needs a positive width.
  if (cw::Npeak == 0 || !(smallest > 0.0f)) return 0;
  // The cast truncates before the factor 20: a window of 10 over a width of 0.3 gives 33, hence
  // 660 points, and a window narrower than the width gives 0.
  return 20 * static_cast<int>((cw::Ang_fin - cw::Ang_init) / smallest);
}

bool cwl_profile_simulation() {
  const int n = determination_nombre_de_points();
  std::vector<std::string> total;
  std::vector<std::vector<std::string>> per_peak(cw::Npeak > 1 ? cw::Npeak : 0);
  // Dividing by n - 1 puts the first point on Ang_init and the last on Ang_fin, up to rounding.
  const float step = n > 1 ? (cw::Ang_fin - cw::Ang_init) / static_cast<float>(n - 1) : 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float x = cw::Ang_init + static_cast<float>(i - 1) * step, b = cw::backa_cwl(x);
    float sum = 0.0f;
    for (int j = 1; j <= cw::Npeak; ++j) {
      const int k = cw::peak_index(j);
      const float y = calcul_pv_function(x, k, calcul_fwhm(x, k), calcul_eta(x, k)) * cw::vs.value(k + 1);
      sum += y;
      // Each single-peak curve carries the full background, so these curves do not add up to the
      // total.
      if (cw::Npeak > 1) per_peak[j - 1].push_back(format_line("(2F15.5)", x, b + y));
    }
    total.push_back(format_line("(2F15.5)", x, b + sum));
  }
  const auto write = lmo_peakmoss::write_text_file;
  // The first failed write ends the output, and files already written stay.
  if (!write("profile.som", total)) return false;
  for (std::size_t j = 0; j < per_peak.size(); ++j)
    if (!write("profile_" + std::to_string(j + 1) + ".sim", per_peak[j])) return false;
  return true;
}

}  // namespace lmo_sim
