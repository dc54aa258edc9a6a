// The time-of-flight peak model and its model function.
#include "lumq_tof_profile.h"

#include <cmath>
#include <string>

#include "lumq_linefit_model.h"
#include "tof_profiles.h"

namespace tof_diffraction {

namespace {

namespace lf = lumq_linefit;

// Active peaks are derived from npar, which holds six globals, the background heights and six
// parameters per peak: 26 parameters with n_bac 2 give (26 - 6 - 2) / 6 = 3. A vector too short
// for the globals and background gives 0.
int n_act_of(const LSQ_State_Vector_Type& vs) { return std::max(0, (vs.npar - 6 - lf::n_bac) / 6); }

}  // namespace

void set_nampar(int n_bac, int n_peak, LSQ_State_Vector_Type& vs) {
  vs.nampar.fill(std::string(latx_optimization_lsq::name_width, ' '));
  const auto name = [&](int i, const std::string& text) {
    vs.nampar(i) = text + std::string(latx_optimization_lsq::name_width - std::min<std::size_t>(text.size(), 40), ' ');
  };
  static const char* const globals[6] = {"Global-alpha", "Global-beta",  "Global-Sig-2",
                                         "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  for (int i = 1; i <= 6; ++i) name(i, globals[i - 1]);
  for (int j = 1; j <= n_bac; ++j) name(6 + j, "background_" + std::to_string(j));
  static const char* const per_peak[6] = {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  // The offsets must match those of the intensity sum: with 10 background points the position of
  // peak 9 is parameter 6 + 10 + 48 + 1 = 65.
  for (int k = 1; k <= n_peak; ++k)
    for (int i = 1; i <= 6; ++i) name(6 + n_bac + 6 * (k - 1) + i, per_peak[i - 1] + std::to_string(k));
  vs.code_numbered = false;
}

void sum_jorgensen_vondreele_peaks(int i, float x, float& y_calc, LSQ_State_Vector_Type& vs, bool want_derivs) {
  const auto& v = vs.value;
  const int n_act = n_act_of(vs);
  // The per-peak state is rebuilt at point 1 alone and reused by later points, so each pass over
  // changed values must begin with i = 1, or old intensities and variances are summed.
  if (i == 1) {
    // A refined eta turns the Lorentzian part on even at value 0; otherwise its derivative would
    // stay 0 and the fit could not move it.
    tof_profiles::tof_lorentz_on = std::abs(v(6)) > 1.0e-5f || vs.code(6) == 1;
    first_peak_index = lf::n_bac + 7;
    const std::size_t n = static_cast<std::size_t>(n_act);
    for (auto* a : {&peak_int, &peak_sig2, &fac_sig2, &fac_sig1, &fac_sig0}) a->assign(n, 0.0f);
    for (int k = 1; k <= n_act; ++k) {
      const std::size_t q = static_cast<std::size_t>(k - 1);
      const int p = lf::n_bac + 7 + 6 * (k - 1);
      peak_int[q] = v(p + 1);
      if (std::abs(v(p + 5)) > 1.0e-5f || vs.code(p + 5) == 1) tof_profiles::tof_lorentz_on = true;
      const float d = lf::d2tof != 0.0f ? v(p) / lf::d2tof : 0.0f;
      // Sig-2 d^4 + Sig-1 d^2 + Sig-0: with d2tof 10000, a peak at 25000 has d = 2.5, and
      // coefficients 0, 100 and 20 give 645.
      peak_sig2[q] = (v(3) * d * d + v(4)) * d * d + v(5);
      if (peak_sig2[q] > 1.0e-4f) {
        fac_sig2[q] = d * d * d * d;
        fac_sig1[q] = d * d;
        fac_sig0[q] = 1.0f;
      }
    }
  }
  auto& dv = vs.derivative;
  // Cleared before Background writes its entries; the globals accumulate below, and peaks skipped
  // as too distant keep 0.
  for (int p = 1; p <= vs.npar; ++p) dv(p) = 0.0f;
  const float b = lf::Background(x, 6, vs);
  float s = 0.0f;
  for (int k = 1; k <= n_act; ++k) {
    const std::size_t q = static_cast<std::size_t>(k - 1);
    const int p = first_peak_index + 6 * (k - 1);
    const float dt = x - v(p);
    // The Gaussian width is that of the absolute value of the variance: where the variance is
    // negative, the derivative by it changes sign with it.
    const float variance = peak_sig2[q] + v(p + 2);
    const float h = 2.35482f * std::sqrt(std::abs(variance));
    const float alpha = v(1) + v(p + 3), beta = v(2) + v(p + 4);
    // The cutoff uses the exponential's decay on the side of the point: alpha 0.08, beta 0.03 and
    // h 54 reach about 1070 left and 1500 right.
    const float l = 1.3862944f / (dt <= 0.0f ? alpha : beta);
    if (std::abs(dt) > 15.0f * (l + h)) continue;
    const float eta = v(6) + v(p + 5);
    float value = 0.0f;
    tof_profiles::TOF_Derivatives_Type der;
    tof_profiles::tof_jorgensen_vondreele(dt, alpha, beta, h, eta, value, want_derivs ? &der : nullptr);
    const float I = peak_int[q];
    s += I * value;
    if (!want_derivs) continue;
    if (variance < 0.0f) der.sigma2 = -der.sigma2;
    // Global and shift are added, so one profile derivative serves both: summed over peaks for the
    // global, assigned for the peak's own shift.
    dv(1) += I * der.alpha;
    dv(2) += I * der.beta;
    dv(3) += fac_sig2[q] * I * der.sigma2;
    dv(4) += fac_sig1[q] * I * der.sigma2;
    dv(5) += fac_sig0[q] * I * der.sigma2;
    dv(6) += I * der.eta;
    // Negative because dt falls as the position rises; the variance's dependence on position
    // through d is left out.
    dv(p) = -I * der.dt;
    dv(p + 1) = value;
    dv(p + 2) = I * der.sigma2;
    dv(p + 3) = I * der.alpha;
    dv(p + 4) = I * der.beta;
    dv(p + 5) = I * der.eta;
  }
  y_calc = b + s;
}

void TOF_Model_Function(int m, int n, std::span<const float> xv, std::span<float> fvec, latx::barray2<float>& fjac,
                        int& iflag) {
  const lf::Point_Model point = [](int i, float x, float& y, LSQ_State_Vector_Type& vs, bool derivs) {
    sum_jorgensen_vondreele_peaks(i, x, y, vs, derivs);
  };
  // chi2_best is passed by reference and outlives the call, so successive solver calls share it.
  lf::Model_Function(point, chi2_best, m, n, xv, fvec, fjac, iflag);
}

}  // namespace tof_diffraction
