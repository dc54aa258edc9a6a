// The constant-wavelength peak model, its model function and the width decomposition.
#include "lumq_cw_profile.h"

#include <cmath>
#include <string>

#include "latx_math_general.h"
#include "latx_powderprofiles_finger.h"
#include "lumq_linefit_model.h"

namespace cw_diffraction_pv {

namespace {

namespace lf = lumq_linefit;

// Per peak and component: the chain factors of the FWHM and the component's 2theta.
struct Chain {
  float du = 0, dv = 0, dw = 0, dz = 0, two_theta = 0;
};
// Filled by set_up_peaks and indexed by peak number less 1, like the peak vectors of the header.
// They hold for one set of parameter values.
std::vector<Chain> chain1, chain2;
std::vector<float> position_factor;

// The Caglioti width d = sqrt(|(U t + V) t + W|) of a component at t = tan(theta). Where the
// sum is negative the width is that of its absolute value, so that its derivatives by U, V
// and W change sign with it: d(d)/dW = sign(sum) / (2 d).
struct Caglioti {
  float d = 0, sign = 1;
};
// With U = 1, V = -3, W = 1 and t = 1 the sum is -1, which gives width 1 and sign -1.
Caglioti caglioti(float u, float v, float w, float t) {
  const float sum = (u * t + v) * t + w;
  return {std::sqrt(std::abs(sum)), sum < 0.0f ? -1.0f : 1.0f};
}

Chain chain_of(float t, const Caglioti& width, float c, float z, float two_theta) {
  Chain ch;
  // The factors divide by d, so for a width near zero they stay 0 instead of growing without
  // bound.
  if (const float d = width.d; d > 1.0e-4f) {
    ch.du = width.sign * 0.5f * t * t / d;
    ch.dv = width.sign * 0.5f * t / d;
    ch.dw = width.sign * 0.5f / d;
  }
  ch.dz = z > 1.0e-6f ? 1.0f / c : 0.0f;
  ch.two_theta = two_theta;
  return ch;
}

bool doublet() { return lf::job_type == 1 || lf::job_type == 3; }

// Computes what depends on the parameters but not on x, so that the points of a pass can share it.
void set_up_peaks(const LSQ_State_Vector_Type& vs, int n_act) {
  const auto& v = vs.value;
  const float r = v(1), u = v(4), vv = v(5), w = v(6), z = v(7), eta0 = v(8), xx = v(9);
  // A peak's intensity parameter is the total of both components: a ratio of 0.5 gives the first
  // 2/3 and the second 1/3 of it.
  ka1_fraction = 1.0f / (1.0f + r);
  // The index of the first peak's position, after nine globals and the background heights: 14 with
  // four heights. The next peak starts four further on.
  first_peak_index = lf::n_bac + 10;
  const std::size_t n = static_cast<std::size_t>(std::max(n_act, 0));
  for (auto* a : {&peak_fwhm, &peak_eta, &peak_int1, &peak2_pos, &peak2_fwhm, &peak2_eta, &peak2_int}) a->assign(n, 0.0f);
  chain1.assign(n, {});
  chain2.assign(n, {});
  position_factor.assign(n, 1.0f);
  for (int k = 1; k <= n_act; ++k) {
    const std::size_t q = static_cast<std::size_t>(k - 1);
    const int p = lf::n_bac + 10 + 4 * (k - 1);
    const float two_theta1 = v(p);
    const float theta = 0.5f * two_theta1 / 57.29578f;
    const float t = std::tan(theta), s = std::sin(theta), c = std::cos(theta);
    peak_int1[q] = v(p + 1) * ka1_fraction;
    peak_eta[q] = xx * two_theta1 + eta0 + v(p + 3);
    const Caglioti width = caglioti(u, vv, w, t);
    peak_fwhm[q] = z / c + width.d + v(p + 2);
    chain1[q] = chain_of(t, width, c, z, two_theta1);
    if (doublet()) {
      const float s2 = s * lf::lambda_ratio;
      // Bragg's law for the second wavelength, the sine scaled by the wavelength ratio. The cap at
      // 1 keeps asin defined and puts the component at 180 degrees at most.
      const float theta2 = std::asin(std::min(s2, 1.0f));
      peak2_pos[q] = 114.59156f * theta2;
      const float t2 = std::tan(theta2), c2 = std::cos(theta2);
      peak2_eta[q] = xx * peak2_pos[q] + eta0 + v(p + 3);
      peak2_int[q] = peak_int1[q] * r;
      const Caglioti width2 = caglioti(u, vv, w, t2);
      peak2_fwhm[q] = v(p + 2) + z / c2 + width2.d;
      // The derivative of the second position by the first, cos(theta1) times the ratio over
      // cos(theta2). The floor keeps the divisor off zero near 180 degrees.
      position_factor[q] = c * lf::lambda_ratio / std::sqrt(std::max(1.0f - s2 * s2, 1.0e-12f));
      chain2[q] = chain_of(t2, width2, c2, z, peak2_pos[q]);
    } else {
      // The width of 0 is never divided by, because sum_pv_peaks asks doublet() before it uses the
      // second component.
      peak2_pos[q] = two_theta1;
      peak2_int[q] = peak2_fwhm[q] = 0.0f;
      position_factor[q] = 1.0f;
    }
  }
}

// The derivatives of one component of intensity I into the global entries.
void add_component(latx::barray1<float>& d, const Chain& ch, float I, float dpdh, float dpde, float dpds, float dpdd) {
  // Adds rather than assigns, since every component in reach of the point contributes to the same
  // globals. The caller must have cleared the derivatives first.
  d(4) += I * dpdh * ch.du;
  d(5) += I * dpdh * ch.dv;
  d(6) += I * dpdh * ch.dw;
  d(7) += I * dpdh * ch.dz;
  d(8) += I * dpde;
  d(9) += I * dpde * ch.two_theta;
  d(2) += I * dpds;
  d(3) += I * dpdd;
}

// The active peaks of the last set-up.
int n_act_of(const LSQ_State_Vector_Type& vs) { return std::max(0, (vs.npar - 9 - lf::n_bac) / 4); }

}  // namespace

void set_nampar(int n_bac, int n_peak, LSQ_State_Vector_Type& vs) {
  vs.nampar.fill(std::string(latx_optimization_lsq::name_width, ' '));
  const auto name = [&](int i, const std::string& text) {
    vs.nampar(i) = text + std::string(latx_optimization_lsq::name_width - std::min<std::size_t>(text.size(), 40), ' ');
  };
  static const char* const globals[9] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                                         "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
  for (int i = 1; i <= 9; ++i) name(i, globals[i - 1]);
  for (int j = 1; j <= n_bac; ++j) name(9 + j, "background_" + std::to_string(j));
  static const char* const per_peak[4] = {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"};
  for (int k = 1; k <= n_peak; ++k)
    for (int i = 1; i <= 4; ++i) name(9 + n_bac + 4 * (k - 1) + i, per_peak[i - 1] + std::to_string(k));
  vs.code_numbered = false;
}

// The points of a pass must start with i = 1, which refreshes the per-peak values; other points
// reuse them. A call with changed parameters and another i would work on the old widths and
// positions.
void sum_pv_peaks(int i, float x, float& y_calc, LSQ_State_Vector_Type& vs, bool want_derivs, float* peaks_sum) {
  const int n_act = n_act_of(vs);
  if (i == 1) set_up_peaks(vs, n_act);
  auto& d = vs.derivative;
  for (int p = 1; p <= vs.npar; ++p) d(p) = 0.0f;
  const auto& v = vs.value;
  const float b = lf::Background(x, 9, vs);
  // Stored only as far as the caller has sized the vector, which CW_Fit_Run does before the solver
  // starts.
  if (i >= 1 && static_cast<std::size_t>(i) <= bkg_calc.size()) bkg_calc[static_cast<std::size_t>(i - 1)] = b;
  // Peaks.
  const float s_l = v(2), d_l = v(3);
  float sum = 0.0f, ratio_sum = 0.0f;
  for (int k = 1; k <= n_act; ++k) {
    const std::size_t q = static_cast<std::size_t>(k - 1);
    const int p = first_peak_index + 4 * (k - 1);
    const float two_theta1 = v(p);
    float y1 = 0.0f, y2 = 0.0f;
    float dt1 = 0, dh1 = 0, de1 = 0, ds1 = 0, dd1 = 0, p1 = 0;
    float dt2 = 0, dh2 = 0, de2 = 0, ds2 = 0, dd2 = 0, p2 = 0;
    eta_current = std::max(1.0e-6f, peak_eta[q]);
    // A component counts within 40 times its FWHM: with a width of 0.1, up to 4 degrees from its
    // position. Beyond that its profile value and derivatives stay 0.
    const bool on1 = std::abs(2.0f * (x - two_theta1) / peak_fwhm[q]) < 80.0f;
    if (on1) {
      latx_powderprofiles_finger::prof_val(eta_current, peak_fwhm[q], s_l, d_l, x, two_theta1, dt1, dh1, de1, ds1, dd1,
                                           p1, use_asym, use_hps);
      y1 = p1 * peak_int1[q];
    }
    bool on2 = false;
    if (doublet()) {
      eta_current = peak2_eta[q];
      on2 = std::abs(2.0f * (x - peak2_pos[q]) / peak2_fwhm[q]) <= 80.0f;
      if (on2) {
        latx_powderprofiles_finger::prof_val(eta_current, peak2_fwhm[q], s_l, d_l, x, peak2_pos[q], dt2, dh2, de2, ds2,
                                             dd2, p2, use_asym, use_hps);
        y2 = p2 * peak2_int[q];
      }
    }
    sum += y1 + y2;
    ratio_sum += v(p + 1) * (p2 - p1);
    if (!want_derivs) continue;
    const float i1 = peak_int1[q], i2 = peak2_int[q];
    // The second component moves with the first, so its position derivative carries the chain
    // factor.
    d(p) = i1 * dt1 + i2 * dt2 * position_factor[q];
    // The intensity enters linearly, so the quotient is the derivative. At intensity 0 it is
    // formed from the profile values instead, to avoid 0 / 0.
    d(p + 1) = v(p + 1) != 0.0f ? (y1 + y2) / v(p + 1) : (p1 + p2 * v(1)) * ka1_fraction;
    d(p + 2) = i1 * dh1 + i2 * dh2;
    d(p + 3) = i1 * de1 + i2 * de2;
    if (on1) add_component(d, chain1[q], i1, dh1, de1, ds1, dd1);
    if (on2) add_component(d, chain2[q], i2, dh2, de2, ds2, dd2);
  }
  // d/dr of I (P1 + r P2) / (1 + r): ka1_fraction^2 times the sum of I (P2 - P1), also at r = 0.
  if (want_derivs && doublet()) d(1) = ka1_fraction * ka1_fraction * ratio_sum;
  y_calc = b + sum;
  if (peaks_sum) *peaks_sum = sum;
}

void CW_Model_Function(int m, int n, std::span<const float> xv, std::span<float> fvec, latx::barray2<float>& fjac,
                       int& iflag) {
  const lf::Point_Model point = [](int i, float x, float& y, LSQ_State_Vector_Type& vs, bool derivs) {
    sum_pv_peaks(i, x, y, vs, derivs);
  };
  lf::Model_Function(point, chi2_best, m, n, xv, fvec, fjac, iflag);
}

float zbrent(const std::function<float(float)>& f, float x1, float x2, float tol, bool& bracketed) {
  return latx_math_general::brent_root(f, x1, x2, tol, &bracketed);
}

// Zero where the cubic in q = HL / FWHM equals eta_current. The coefficients add up to 1, so the
// cubic runs from 0 at q = 0 to 1 at q = 1.
float feta(float q) { return eta_current - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q); }

// Reads hl_current and fwhm_target, which must be set before the root search.
float fgau(float hg) {
  const float hl = hl_current;
  const float s = std::pow(hg, 5.0f) + 2.69269f * std::pow(hg, 4.0f) * hl + 2.42843f * std::pow(hg, 3.0f) * hl * hl +
                  4.47163f * hg * hg * std::pow(hl, 3.0f) + 0.07842f * hg * std::pow(hl, 4.0f) + std::pow(hl, 5.0f);
  return fwhm_target - std::pow(s, 0.2f);
}

// Finds the Lorentzian share q from eta, then the Gaussian width that brings the combined width to
// h. The targets pass through module variables, so two decompositions cannot run at once. For eta
// = 1 the result is hl = h and hg = 0, for eta = 0 the reverse, within the tolerance.
void tch_decomposition(float h, float eta, float& hg, float& hl) {
  bool bracketed = false;
  eta_current = eta;
  const float q = zbrent(feta, 0.0f, 1.0f, 1.0e-6f, bracketed);
  hl = q * h;
  hl_current = hl;
  fwhm_target = h;
  hg = zbrent(fgau, 0.0f, h, 1.0e-6f, bracketed);
}

}  // namespace cw_diffraction_pv
