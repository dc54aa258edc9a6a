// The constant-wavelength peak model of lumeo's line fit.
#include "cw_diffraction_pv.h"

#include <algorithm>
#include <cmath>

#include "latx_powderprofiles_finger.h"

namespace cw_diffraction_pv {

namespace lsq = latx_optimization_lsq;

namespace {

// Computes the fitted curve as an interpolated background plus peaks of one or two wavelength
// components, along with its derivatives for the least-squares fit. Parameters 1 to 9 are shared
// by the peaks, then come the background heights, then four values per peak. The call for point 1
// loads the parameters and builds the per-peak tables of positions, widths and intensities. Later
// points and the plotting functions reuse these tables, so point 1 has to be evaluated first.
constexpr float deg_to_rad = 0.0174533f;
// Twice 180 / pi, which turns theta in radians straight into 2theta in degrees.
constexpr float rad_to_2theta = 114.59156f;
// The cutoffs are compared with twice the distance over the width, so 80 reaches 40 full widths
// from the peak and 25 reaches 12.5.
constexpr float fit_cutoff = 80.0f;
constexpr float plot_cutoff = 25.0f;

// The full parameter vector and the full derivative vector of the last
// evaluation.
latx::barray1<float> full = latx::barray1<float>(lsq::max_free_par);
latx::barray1<float> full_der = latx::barray1<float>(lsq::max_free_par);

std::string numbered(const char *stem, int k) { return std::string(stem) + std::to_string(k); }

void put_name(int k, const std::string &name) {
  std::string padded = name;
  // Resizing pads a short name with blanks and cuts a long one to the fixed width.
  padded.resize(lsq::name_width, ' ');
  vs.nampar(k) = padded;
}

// Width, mixing and the width derivatives of component c of peak j at the
// position p. The Caglioti width is H = sqrt(|W + (V + U t) t|): where the sum
// is negative the width is that of its absolute value, and its derivatives by
// U, V and W change sign with the sum (dH/dW = sign(sum) / (2 H)).
void component_tables(int j, int c, float p, float theta, float U, float V, float W, float Z, float eta0, float X,
                      float shift_fwhm, float shift_eta, float &fwhm, float &eta) {
  const float t = std::tan(theta), cs = std::cos(theta);
  const float sum = W + (V + U * t) * t;
  const float h = std::sqrt(std::abs(sum)), sign = sum < 0.0f ? -1.0f : 1.0f;
  hw_caglioti = h;
  eta = eta0 + X * p + shift_eta;
  fwhm = Z / cs + h + shift_fwhm;
  // The derivatives divide by h, so they are set to zero when it nearly vanishes. With U = V = 0
  // and W = 0.04, h is 0.2 and the derivative by W is 0.5 / 0.2 = 2.5; with W = -0.04 it is -2.5.
  const bool width_law = h > 1.0e-4f;
  dfwhm_du(j, c) = width_law ? sign * 0.5f * t * t / h : 0.0f;
  dfwhm_dv(j, c) = width_law ? sign * 0.5f * t / h : 0.0f;
  dfwhm_dw(j, c) = width_law ? sign * 0.5f / h : 0.0f;
  dfwhm_dz(j, c) = Z > 1.0e-6f ? 1.0f / cs : 0.0f;
  deta_dx(j, c) = p;
}

void build_tables() {
  const float r = full(1);
  // Splits a peak's intensity between the components: a ratio of 0.5 gives 2/3, so an intensity of
  // 300 becomes 200 and 100.
  ka1_fraction = 1.0f / (1.0f + r);
  const bool doublet = Jobt == 1 || Jobt == 3;
  for (int j = 1; j <= Npeak; ++j) {
    const int k = peak_index(j);
    const float P = full(k), I = full(k + 1), dG = full(k + 2), dE = full(k + 3);
    int_ka1(j) = ka1_fraction * I;
    const float theta = 0.5f * P * deg_to_rad;
    component_tables(j, 1, P, theta, full(4), full(5), full(6), full(7), full(8), full(9), dG, dE, fwhm_ka1(j),
                     eta_ka1(j));
    if (doublet) {
      // Both components come from the same lattice spacing, so by Bragg's law their sines are in
      // the ratio of the wavelengths.
      const float s = lambda_ratio * std::sin(theta);
      const float theta2 = std::asin(s);
      pos_ka2(j) = rad_to_2theta * theta2;
      // The derivative of the second position by the first, needed because only the first is a
      // parameter. Both are in degrees, so the unit factors cancel.
      dpos_ka2(j) = lambda_ratio * std::cos(theta) / std::sqrt(1.0f - s * s);
      int_ka2(j) = r * int_ka1(j);
      // The second call overwrites hw_caglioti, so the first component's value is saved and put
      // back.
      const float kept = hw_caglioti;
      component_tables(j, 2, pos_ka2(j), theta2, full(4), full(5), full(6), full(7), full(8), full(9), dG, dE,
                       fwhm_ka2(j), eta_ka2(j));
      hw_caglioti = kept;
    } else {
      // The zero width is not used in a division, because the callers test for the doublet before
      // evaluating the second component.
      pos_ka2(j) = P, int_ka2(j) = 0.0f, dpos_ka2(j) = 1.0f, fwhm_ka2(j) = 0.0f;
    }
  }
}

// One component of a peak: its profile value and derivatives at x.
struct component {
  // The derivatives are by position, width, mixing and the two asymmetry parameters, numbers 2 and
  // 3.
  float value = 0.0f, dpos = 0.0f, dfwhm = 0.0f, deta = 0.0f, dsl = 0.0f, ddl = 0.0f;
};

bool evaluate(float x, float pos, float fwhm, float eta, float cutoff, const latx::barray1<float> &p, component &out) {
  // Written as a negation so that a zero width, which gives infinity or not-a-number, is also
  // refused. On false, out is left untouched and may hold an earlier component, so it must not be
  // read.
  if (!(2.0f * std::abs(x - pos) / fwhm < cutoff)) return false;
  latx_powderprofiles_finger::prof_val(eta, fwhm, p(2), p(3), x, pos, out.dpos, out.dfwhm, out.deta, out.dsl, out.ddl,
                                       out.value, use_asym, use_hps);
  return true;
}

// The peak j alone (both components) at x for the parameters p.
float peak_alone(int j, float x, const latx::barray1<float> &p, float cutoff) {
  // Only the first position and the asymmetry come from p; widths, mixing, intensities and the
  // second position come from the tables of the last build.
  component c;
  float y = 0.0f;
  if (evaluate(x, p(peak_index(j)), fwhm_ka1(j), std::max(eta_ka1(j), 1.0e-6f), cutoff, p, c))
    y += int_ka1(j) * c.value;
  if ((Jobt == 1 || Jobt == 3) && evaluate(x, pos_ka2(j), fwhm_ka2(j), eta_ka2(j), cutoff, p, c))
    y += int_ka2(j) * c.value;
  return y;
}

}  // namespace

void set_nampar(int n_bkg, int n_peaks) {
  // Blanking the whole list first removes names left from a longer model.
  for (int k = 1; k <= lsq::max_free_par; ++k) vs.nampar(k) = std::string(lsq::name_width, ' ');
  static const char *const globals[9] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                                         "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
  for (int k = 1; k <= 9; ++k) put_name(k, globals[k - 1]);
  for (int b = 1; b <= n_bkg; ++b) put_name(9 + b, numbered("background_", b));
  static const char *const stems[4] = {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"};
  // With 3 background points, the names of peak 2 begin at 10 + 3 + 4 = 17 and end at 20.
  for (int j = 1; j <= n_peaks; ++j)
    for (int q = 0; q < 4; ++q) put_name(10 + n_bkg + 4 * (j - 1) + q, numbered(stems[q], j));
}

float interpolated_background(float x, int n, const latx::barray1<float> &pos, const latx::barray1<float> &p,
                              int offset, int &b, float &u) {
  b = 0;
  // The first interval that holds x wins, so a point on a shared node belongs to the lower
  // interval.
  for (int k = 1; k < n && b == 0; ++k)
    if (pos(k) <= x && x <= pos(k + 1)) b = k;
  float span = 0.0f;
  if (b == 0) {
    b = 1;
    span = pos(n) - pos(1);
  } else {
    span = pos(b + 1) - pos(b);
  }
  // Returned together with b for the derivatives. Between nodes 10 and 20 with heights 100 and
  // 200, x = 12.5 gives u = 0.25 and a background of 125. Nodes at the same place give u = 0
  // instead of a division by zero.
  u = span != 0.0f ? (x - pos(b)) / span : 0.0f;
  return p(offset + b) + (p(offset + b + 1) - p(offset + b)) * u;
}

void sum_pv_peaks(int i, float x, float &ycalc, std::span<const float> a, std::span<float> *der) {
  const int np = vs.npar;
  if (i == 1) {
    std::size_t next = 0;
    for (int k = 1; k <= lsq::max_free_par; ++k) full(k) = 0.0f;
    // The fit passes only the free parameters, packed in order; those with code 0, or beyond the
    // end of a, keep their stored value.
    for (int k = 1; k <= np; ++k) full(k) = vs.code(k) == 0 || next >= a.size() ? vs.value(k) : a[next++];
    build_tables();
  }
  for (int k = 1; k <= np; ++k) full_der(k) = 0.0f;
  int b = 1;
  float u = 0.0f;
  const float background = interpolated_background(x, Nbac, bkg_pos, full, 9, b, u);
  const bool doublet = Jobt == 1 || Jobt == 3;
  const float f = ka1_fraction;
  float peaks = 0.0f, ratio_sum = 0.0f;
  for (int j = 1; j <= Npeak; ++j) {
    const int k = peak_index(j);
    component c;
    // Adds the derivatives of a component of intensity I whose widths and
    // mixing follow column col.
    const auto add = [&](float I, int col, float dpos_factor) {
      full_der(k) += I * c.dpos * dpos_factor;
      full_der(k + 2) += I * c.dfwhm;
      full_der(k + 3) += I * c.deta;
      full_der(2) += I * c.dsl;
      full_der(3) += I * c.ddl;
      // U, V, W and Z act only through the width, so the chain rule multiplies the width
      // derivative by the table entry for this component.
      full_der(4) += I * c.dfwhm * dfwhm_du(j, col);
      full_der(5) += I * c.dfwhm * dfwhm_dv(j, col);
      full_der(6) += I * c.dfwhm * dfwhm_dw(j, col);
      full_der(7) += I * c.dfwhm * dfwhm_dz(j, col);
      full_der(8) += I * c.deta;
      full_der(9) += I * c.deta * deta_dx(j, col);
    };
    if (evaluate(x, full(k), fwhm_ka1(j), std::max(eta_ka1(j), 1.0e-6f), fit_cutoff, full, c)) {
      peaks += int_ka1(j) * c.value;
      if (der) {
        full_der(k + 1) += f * c.value;
        add(int_ka1(j), 1, 1.0f);
      }
    }
    if (doublet && evaluate(x, pos_ka2(j), fwhm_ka2(j), eta_ka2(j), fit_cutoff, full, c)) {
      peaks += int_ka2(j) * c.value;
      if (der) {
        full_der(k + 1) += f * full(1) * c.value;
        // Gathers the part of the derivative by the ratio that comes from the second component's
        // growth.
        ratio_sum += int_ka1(j) * c.value;
        add(int_ka2(j), 2, dpos_ka2(j));
      }
    }
  }
  ycalc = background + peaks;
  if (!der) return;
  // The peaks are f * I * (c1 + r * c2) with f = 1 / (1 + r). As df/dr = -f * f, the derivative by
  // r is the gathered sum less f times the peak total.
  full_der(1) = doublet ? ratio_sum - f * peaks : 0.0f;
  // The background is linear in its two node heights, with weights 1 - u and u.
  full_der(9 + b) += 1.0f - u;
  full_der(10 + b) += u;
  std::size_t next = 0;
  // Packed in the order in which the free parameters were read from a, so the two vectors match
  // entry by entry.
  for (int k = 1; k <= np && next < der->size(); ++k)
    if (vs.code(k) != 0) (*der)[next++] = full_der(k);
}

// Uses the parameters loaded by the last evaluation of point 1, not the current contents of vs.
float model_value(float x) {
  int b = 1;
  float u = 0.0f;
  float y = interpolated_background(x, Nbac, bkg_pos, full, 9, b, u);
  for (int j = 1; j <= Npeak; ++j) y += peak_alone(j, x, full, fit_cutoff);
  return y;
}

// Positions and background are taken from vs, but widths and intensities from tables already
// built, so a fit evaluation has to come before. Peaks beyond the m columns of ysub are left out.
void cwl_sub_profile(int n, std::span<const float> x, int m, latx::barray2<float> &ysub) {
  latx::barray1<float> p(lsq::max_free_par);
  for (int k = 1; k <= vs.npar; ++k) p(k) = vs.value(k);
  ka1_fraction = 1.0f / (1.0f + p(1));
  for (int j = 1; j <= Npeak && j <= m; ++j)
    for (int i = 1; i <= n; ++i) {
      int b = 1;
      float u = 0.0f;
      const float xi = x[static_cast<std::size_t>(i - 1)];
      // Column j holds the background plus peak j alone, not the sum of the peaks.
      ysub(i, j) = interpolated_background(xi, Nbac, bkg_pos, p, 9, b, u) + peak_alone(j, xi, p, plot_cutoff);
    }
}

float backa_cwl(float x) {
  int b = 1;
  float u = 0.0f;
  // Reads the stored values directly, so it needs no earlier evaluation of the model.
  return interpolated_background(x, Nbac, bkg_pos, vs.value, 9, b, u);
}

}  // namespace cw_diffraction_pv
