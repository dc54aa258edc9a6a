// The time-of-flight peak models of lumeo's line fit.
#include "tof_diffraction.h"

#include <cmath>
#include <string>

#include "cw_diffraction_pv.h"
#include "tof_profiles.h"

namespace tof_diffraction {

namespace lsq = latx_optimization_lsq;
namespace tp = tof_profiles;

namespace {

// Evaluates the time-of-flight peak models and their derivatives for a least-squares fit. A call
// with i == 1 expands the free values into the shared full vector and refreshes the per-peak
// tables; the calls for later points reuse both, so point 1 must come first. At a point the peaks
// are added to the interpolated background, derivatives are gathered in full_der, and those of the
// refined parameters are packed for the caller. The drawing routine reads vs_tof itself but relies
// on the tables left by the last evaluation.
constexpr float sigma_to_fwhm = 2.35482f;
constexpr float two_ln2 = 1.3862944f;
constexpr float cutoff = 15.0f;

latx::barray1<float> full = latx::barray1<float>(lsq::max_free_par);
latx::barray1<float> full_der = latx::barray1<float>(lsq::max_free_par);

void put_name(int k, std::string name) {
  name.resize(lsq::name_width, ' ');
  vs_tof.nampar(k) = name;
}

// The full vector from the refined values a and the fixed values of vs_tof.
void unpack(std::span<const float> a) {
  // Free values come packed in ascending parameter order: with codes 0, 1, 0, 1 a[0] goes to
  // parameter 2 and a[1] to parameter 4. If a runs short, the stored value stands in.
  std::size_t next = 0;
  for (int k = 1; k <= lsq::max_free_par; ++k) full(k) = 0.0f;
  for (int k = 1; k <= vs_tof.npar; ++k)
    full(k) = vs_tof.code(k) == 0 || next >= a.size() ? vs_tof.value(k) : a[next++];
}

// Walks the parameters in the same order as unpack, so der[m] belongs to a[m]; the two loops must
// stay in step.
void pack(std::span<float> &der) {
  std::size_t next = 0;
  for (int k = 1; k <= vs_tof.npar && next < der.size(); ++k)
    if (vs_tof.code(k) != 0) der[next++] = full_der(k);
}

// The variance tables of every peak, per_peak parameters apart.
void variance_tables(int per_peak) {
  for (int j = 1; j <= Npeak && j <= max_peaks; ++j) {
    // With two background points, peak 2 starts at 14 for five parameters per peak and at 15 for
    // six.
    const int k = 7 + Nbac + per_peak * (j - 1);
    int_tof(j) = full(k + 1);
    const float d = full(k) / d_to_tof;
    sig2_tof(j) = full(5) + (full(3) * d * d + full(4)) * d * d;
    // At or below this limit the three global variance terms get zero derivatives from this peak,
    // while the variance itself is kept as computed.
    const bool law = sig2_tof(j) > 1.0e-4f;
    dsig2_d2(j) = law ? d * d * d * d : 0.0f;
    dsig2_d1(j) = law ? d * d : 0.0f;
    dsig2_d0(j) = law ? 1.0f : 0.0f;
  }
}

float background(float x, const latx::barray1<float> &p, int &b, float &u) {
  return cw_diffraction_pv::interpolated_background(x, Nbac, bkg_pos, p, 6, b, u);
}

// Peak j of the pseudo-Voigt model at x for the parameters p: false beyond the
// cut-off. The Gaussian width is that of the absolute value of the variance
// sig2_tof(j) + shift: where the variance is negative, the derivative by it
// changes sign with it.
bool vondreele_peak(int j, float x, const latx::barray1<float> &p, float &value, tp::TOF_Derivatives_Type *d) {
  const int k = peak_index(j);
  const float P = p(k);
  const float dt = x - P;
  const float variance = sig2_tof(j) + p(k + 2);
  const float fwhm_g = sigma_to_fwhm * std::sqrt(std::abs(variance));
  const float alpha = p(1) + p(k + 3), beta = p(2) + p(k + 4);
  const float e = x <= P ? alpha : beta;
  // The reach grows with the exponential on the side where x lies: e = 0.1 and a FWHM of 20 give
  // 15 (13.86 + 20), about 508. Written as a negated test so that a NaN also skips the peak. On
  // false, value and d are left untouched.
  if (!(std::abs(dt) <= cutoff * (two_ln2 / e + fwhm_g))) return false;
  tp::tof_jorgensen_vondreele(dt, alpha, beta, fwhm_g, p(6) + p(k + 5), value, d);
  if (d && variance < 0.0f) d->sigma2 = -d->sigma2;
  return true;
}

}  // namespace

void set_nampar(int n_bkg, int n_peaks) {
  for (int k = 1; k <= lsq::max_free_par; ++k) vs_tof.nampar(k) = std::string(lsq::name_width, ' ');
  static const char *const globals[6] = {"Global-alpha", "Global-beta",  "Global-Sig-2",
                                         "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  for (int k = 1; k <= 6; ++k) put_name(k, globals[k - 1]);
  for (int b = 1; b <= n_bkg; ++b) put_name(6 + b, "background_" + std::to_string(b));
  static const char *const stems[6] = {"Bragg_Pos_", "Intensity_", "Shf_Sigma_",
                                       "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  for (int j = 1; j <= n_peaks; ++j)
    for (int q = 0; q < 6; ++q) put_name(7 + n_bkg + 6 * (j - 1) + q, stems[q] + std::to_string(j));
}

void sum_jorgensen_vondreele_peaks(int i, float x, float &ycalc, std::span<const float> a, std::span<float> *der) {
  if (i == 1) {
    unpack(a);
    // Refined: a code other than 0 (the fit numbers its free parameters).
    tp::tof_lorentz_on = std::abs(full(6)) > 1.0e-5f || vs_tof.code(6) != 0;
    // The switch is shared by all peaks, so one peak with a nonzero or refined eta shift is enough
    // to turn it on.
    for (int j = 1; j <= Npeak; ++j) {
      const int k = peak_index(j);
      if (std::abs(full(k + 5)) > 1.0e-5f || vs_tof.code(k + 5) != 0) tp::tof_lorentz_on = true;
    }
    variance_tables(6);
  }
  // Cleared at each point because the globals are summed and a peak beyond its cut-off writes
  // nothing, which would leave the last point's derivatives in place.
  for (int k = 1; k <= vs_tof.npar; ++k) full_der(k) = 0.0f;
  int b = 1;
  float u = 0.0f;
  ycalc = background(x, full, b, u);
  for (int j = 1; j <= Npeak; ++j) {
    tp::TOF_Derivatives_Type d;
    float p = 0.0f;
    if (!vondreele_peak(j, x, full, p, der ? &d : nullptr)) continue;
    const float I = int_tof(j);
    ycalc += I * p;
    if (!der) continue;
    const int k = peak_index(j);
    // A global is added to the matching shift of every peak, so its derivative sums over the
    // peaks; a peak's own slots are simply assigned.
    full_der(1) += I * d.alpha;
    full_der(2) += I * d.beta;
    full_der(3) += I * d.sigma2 * dsig2_d2(j);
    full_der(4) += I * d.sigma2 * dsig2_d1(j);
    full_der(5) += I * d.sigma2 * dsig2_d0(j);
    full_der(6) += I * d.eta;
    // The minus sign comes from dt = x - position.
    full_der(k) = -I * d.dt;
    full_der(k + 1) = p;
    full_der(k + 2) = I * d.sigma2;
    full_der(k + 3) = I * d.alpha;
    full_der(k + 4) = I * d.beta;
    full_der(k + 5) = I * d.eta;
  }
  if (!der) return;
  // The two neighbouring heights share the point linearly: u = 0.25 gives 0.75 to height b and
  // 0.25 to the next.
  full_der(6 + b) += 1.0f - u;
  full_der(7 + b) += u;
  pack(*der);
}

void sum_jorgensen_peaks(int i, float x, float &ycalc, std::span<const float> a, std::span<float> *der) {
  if (i == 1) {
    unpack(a);
    variance_tables(5);
  }
  for (int k = 1; k <= vs_tof.npar; ++k) full_der(k) = 0.0f;
  int b = 1;
  float u = 0.0f;
  ycalc = background(x, full, b, u);
  for (int j = 1; j <= Npeak; ++j) {
    // peak_index counts six parameters per peak and does not fit this model, so the index is
    // worked out here with five.
    const int k = 7 + Nbac + 5 * (j - 1);
    const float alpha = full(1) + full(k + 3), beta = full(2) + full(k + 4);
    tp::TOF_Derivatives_Type d;
    float p = 0.0f;
    tp::tof_jorgensen(x - full(k), alpha, beta, sig2_tof(j) + full(k + 2), p, der ? &d : nullptr);
    const float I = int_tof(j);
    ycalc += I * p;
    if (!der) continue;
    full_der(1) += I * d.alpha;
    full_der(2) += I * d.beta;
    full_der(3) += I * d.sigma2 * dsig2_d2(j);
    full_der(4) += I * d.sigma2 * dsig2_d1(j);
    full_der(5) += I * d.sigma2 * dsig2_d0(j);
    full_der(k) = -I * d.dt;
    full_der(k + 1) = p;
    full_der(k + 2) = I * d.sigma2;
    full_der(k + 3) = I * d.alpha;
    full_der(k + 4) = I * d.beta;
  }
  if (!der) return;
  full_der(6 + b) += 1.0f - u;
  full_der(7 + b) += u;
  pack(*der);
}

void tof_sub_profile_jorgensen_vondreele(int n, std::span<const float> x, int m, latx::barray2<float> &ysub) {
  latx::barray1<float> p(lsq::max_free_par);
  // Takes the stored values whatever their codes, but int_tof and sig2_tof are not rebuilt here:
  // an evaluation at point 1 must have filled them for the same peaks.
  for (int k = 1; k <= vs_tof.npar; ++k) p(k) = vs_tof.value(k);
  for (int j = 1; j <= Npeak && j <= m; ++j)
    for (int i = 1; i <= n; ++i) {
      const float xi = x[static_cast<std::size_t>(i - 1)];
      int b = 1;
      float u = 0.0f, value = 0.0f;
      ysub(i, j) = background(xi, p, b, u);
      if (vondreele_peak(j, xi, p, value, nullptr)) ysub(i, j) += int_tof(j) * value;
    }
}

}  // namespace tof_diffraction
