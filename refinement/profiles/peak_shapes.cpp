// Peak shapes and the pseudo-Voigt and Thompson-Cox-Hastings primitives.
#include "peak_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "control_model.h"
#include "latx_math_general.h"
#include "latx_powderprofiles_finger.h"
#include "profile_arrays.h"
#include "run_messages.h"
#include "runtime_io.h"
#include "tof_profiles.h"

namespace peak_shapes {

namespace {

namespace pa = profile_arrays;

// Both constants enter only the split pseudo-Voigt's area: half a Gaussian of width H and unit
// height covers H sqrt(pi/ln2)/4, half a Lorentzian H pi/4, and eta moves linearly from the first
// to the second.
constexpr float Sqrt_Pi_Ln2 = 2.128934f;  // sqrt(pi/ln2)
constexpr float Pi_Less = 1.0126586f;     // pi - sqrt(pi/ln2)

// B(m) = Gamma(m)/Gamma(m - 1/2) and A = dB/dm on the grid m_j = 0.6 + 0.02 (j - 1), j = 1..52.
struct Gamma_Ratio_Table {
  // Entry 0 is unused so that j stays 1-based. The grid ends at 1.62, one node past the 1.6 below
  // which the reduced exponent stays, so interpolation has an upper neighbour.
  std::array<double, 53> B{}, A{};
  Gamma_Ratio_Table() {
    auto ratio = [](double m) { return std::tgamma(m) / std::tgamma(m - 0.5); };
    for (int j = 1; j <= 52; ++j) {
      const double m = 0.6 + 0.02 * (j - 1), h = 1.0e-5;
      B[j] = ratio(m);
      // A is a central difference of the ratio, since only the gamma function itself is at hand.
      A[j] = (ratio(m + h) - ratio(m - h)) / (2 * h);
    }
  }
};
const Gamma_Ratio_Table& gamma_ratios() {
  static const Gamma_Ratio_Table table;
  return table;
}

// Interpolates linearly in the tabulated shape along delta/H and, with two or more tables, between
// the tables whose tags bracket position. Without usable tables, or past the last abscissa, both
// the value and dlnf are 0.
float numerical_profile(float delta, float H, float position, float& dlnf) {
  const pa::Numerical_Profile_Type& np = pa::Numerical_Profile;
  dlnf = 0.0f;
  if (np.n < 2 || np.nt < 1) return 0.0f;
  const float l = delta / H;
  int j = 1;
  float h = 0.0f;
  if (np.nt >= 2) {
    j = latx_math_general::locate_r(std::span<const float>(np.tag.data(), np.nt), np.nt, position);
    if (j >= np.nt) j = np.nt, h = 0.0f;  // at or beyond the last tag: the last table alone
    else h = (position - np.tag[j - 1]) / (np.tag[j] - np.tag[j - 1]);
  }
  const int i = latx_math_general::locate_r(std::span<const float>(np.abscissa.data(), np.n), np.n, l);
  if (i >= np.n) return 0.0f;
  // Row a is 1-based and pairs with abscissa[a - 1]. Table j + 1 is read only when there is one
  // and its weight h is not zero.
  auto value = [&](int a) {
    const float v = np.value(a, j);
    return (j < np.nt && h != 0.0f) ? v + h * (np.value(a, j + 1) - v) : v;
  };
  const float vi = value(i), vi1 = value(i + 1);
  const float w = (vi1 - vi) / (np.abscissa[i] - np.abscissa[i - 1]);
  const float omega_h = vi + (l - np.abscissa[i - 1]) * w;
  // The slope w is by l, while dlnf is by x = l^2, hence the division by 2l. Near the centre or
  // where the shape vanishes the quotient would blow up, so dlnf stays 0.
  if (std::abs(l) > 1.0e-5f && omega_h > 1.0e-5f) dlnf = -w / (2.0f * l * omega_h);
  return omega_h / H;
}

}  // namespace

// Height is 1 at x = 0 and 0.5 at x = 0.25 (delta = H/2) for any eta, because both terms halve
// there.
float Pv_Value_Plain(float eta, float x) { return (1.0f - eta) * Exp_Tail(-Four_Ln2 * x) + eta / (1.0f + 4.0f * x); }
float Pv_Deta_Plain(float x) { return 1.0f / (1.0f + 4.0f * x) - Exp_Tail(-Four_Ln2 * x); }

// The caller must have filled Current_Peak first: codes 4, 8 and 11 read delta as well as x, so
// the two must describe the same point. dlnf is cleared on entry, so no factor from the previous
// point survives in branches that assign none.
float Peak_Shape_Value(int pattern, int code, float x, float position) {
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  cp.dlnf = 0.0f;
  const float eta1 = pa::ETA(cp.phase, pattern), eta2 = pa::ETAR(cp.phase, pattern);
  const float H = cp.fwhm;
  switch (code) {
    case 0:
      cp.dlnf = Four_Ln2;
      return Pv_Gauss_Norm * Exp_Tail(-Four_Ln2 * x) / H;
    case 1: {
      const float f = 1.0f + 4.0f * x;
      cp.dlnf = 4.0f / f;
      return Pv_Lorentz_Norm / f / H;
    }
    // The factor 4 (sqrt(2) - 1) puts the half height at x = 0.25: f = 1.41421 and f^2 = 2. Code 3
    // does the same with 4 (2^(2/3) - 1) and the power 3/2.
    case 2: {
      const float f = 1.0f + 1.6568543f * x;
      cp.dlnf = 3.3137085f / f;
      return 0.81944966f / (f * f) / H;
    }
    case 3: {
      const float f = 1.0f + 2.3496041f * x;
      const float r = 1.0f / std::sqrt(f);
      cp.dlnf = 3.5244062f / f;
      return 0.76642096f * r * r * r / H;
    }
    // The part weighted w1 is centred at delta = -d, the one weighted w2 at +d. The central part
    // takes the remaining weight, so the area stays 1 whatever the weights.
    case 4: {
      const float w1 = cp.mix1, w2 = cp.mix2, d = cp.offset4;
      const float xp = (cp.delta + d) / H, xm = (cp.delta - d) / H;
      const float sum =
          w1 * Pv_Value(eta1, xp * xp) + (1.0f - w1 - w2) * Pv_Value(eta1, x) + w2 * Pv_Value(eta1, xm * xm);
      cp.dlnf = (w1 * Pv_Dx(eta1, xp * xp) + (1.0f - w1 - w2) * Pv_Dx(eta1, x) + w2 * Pv_Dx(eta1, xm * xm)) / sum;
      return sum / H;
    }
    case 5: {
      const float v = Pv_Value(eta1, x);
      cp.dlnf = Pv_Dx(eta1, x) / v;
      return v / H;
    }
    // Pearson_VII_Norm must have run for this phase and pattern since ETA last changed; kcoef and
    // norm are only read here.
    case 6: {
      const pa::Pearson7_Type& c = pa::Pearson7_Consts(cp.phase, pattern);
      const float f = 1.0f + c.kcoef * x;
      cp.dlnf = eta1 * c.kcoef / f;
      return c.norm / std::pow(f, eta1) / H;
    }
    case 7:
    case 12: {
      float value = 0.0f;
      if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
      latx_powderprofiles_finger::prof_val(eta1, H, cp.sl, cp.dl, cp.x_point, cp.x_peak, cp.dydt, cp.dydh, cp.dyde,
                                           cp.dydsl, cp.dyddl, value, cp.below_asylim, cp.dl_zero);
      return value;
    }
    case 8:
      return numerical_profile(cp.delta, H, position, cp.dlnf);
    case 9:
    case 10: {
      float value = 0.0f;
      tof_profiles::tof_jorgensen_vondreele(cp.delta, cp.tof_alpha, cp.tof_beta, cp.tof_fwhm, cp.tof_eta, value);
      return value;
    }
    case 13: {
      float value = 0.0f;
      tof_profiles::tof_moderator_profile(cp.delta, cp.tof_d, cp.tof_alpha, cp.tof_beta, cp.tof_fwhm, cp.tof_eta,
                                          cp.tof_kappa, control_model::Patterns(pattern).Glb_Par(9), value);
      return value;
    }
    // The sides meet without a step, since L = G = 1 at delta = 0 gives S = 1 for either eta. The
    // area adds a left half of width H and a right half of width fwhm_right, so x must be formed
    // with the width of the side delta lies on. With both eta 0 and both widths 1 the area is
    // 1.06447, the inverse of Pv_Gauss_Norm.
    case 11: {
      const float eta = cp.delta <= 0.0f ? eta1 : eta2;
      const float L = 1.0f / (1.0f + 4.0f * x), G = Exp_Tail(-Four_Ln2 * x);
      const float S = eta * L + (1.0f - eta) * G;
      if (std::abs(S) > 1.0e-6f) cp.dlnf = (4.0f * eta * L * L + Four_Ln2 * (1.0f - eta) * G) / S;
      const float area = 0.25f * ((Sqrt_Pi_Ln2 + Pi_Less * eta1) * H + (Sqrt_Pi_Ln2 + Pi_Less * eta2) * cp.fwhm_right);
      return S / area;
    }
    default:
      run_messages::Stop_Warning(" Illegal profile function request", 1);
      return 0.0f;
  }
}

void Pearson_VII_Norm(int pattern) {
  const int phase = pa::Current_Peak.phase;
  const float m = pa::ETA(phase, pattern);
  // The negated comparison also rejects a NaN, which m < 0.6 would let through.
  if (!(m >= 0.6f)) {
    runtime_io::write_formatted(pa::Listing_Unit, "(a,g14.6)",
                                " => Unacceptable M value in calculating Pearson VII function", m);
    run_messages::Stop_Warning(" Pearson VII M-value unacceptable!", 1);
    return;
  }
  const Gamma_Ratio_Table& t = gamma_ratios();
  const int n = static_cast<int>(m - 0.6f);
  const double m0 = m - n;
  // The extra 0.0001 keeps a value rounded just below a node on that node; the upper clamp of 51
  // keeps j + 1 inside the table.
  const int j = std::clamp(static_cast<int>((m0 - 0.6) / 0.02 + 1.0001), 1, 51);
  const double dt = m0 - (0.6 + 0.02 * (j - 1));
  double B = t.B[j] + (t.B[j + 1] - t.B[j]) * dt / 0.02;
  double A = t.A[j] + (t.A[j + 1] - t.A[j]) * dt / 0.02;
  for (int i = 0; i < n; ++i) {
    const double s = m0 + i, sh = s - 0.5;
    // A must be updated before B: the product rule for B s/(s - 0.5) needs the B of the previous
    // step.
    A = A * s / sh - 0.5 * B / (sh * sh);
    B = B * s / sh;
  }
  // k = 4 (2^(1/m) - 1) makes (1 + k x)^m equal 2 at x = 0.25, so H remains the full width at half
  // maximum for every m.
  const double p = std::pow(2.0, 1.0 / m), root = std::sqrt(p - 1.0), k = 4.0 * (p - 1.0);
  pa::Pearson7_Type& c = pa::Pearson7_Consts(phase, pattern);
  c.root = static_cast<float>(root);
  // lnterm/m^2 is minus the derivative of ln(root) by m, so dlnc below is the derivative of
  // ln(norm) by m. Likewise dkm is -m dk/dm.
  c.lnterm = static_cast<float>(std::log(2.0) * p / (2.0 * (p - 1.0)));
  c.dkm = static_cast<float>(4.0 * std::log(2.0) * p / m);
  c.km = static_cast<float>(m * k);
  c.dlnc = static_cast<float>(A / B - c.lnterm / (static_cast<double>(m) * m));
  c.kcoef = static_cast<float>(k);
  c.norm = static_cast<float>(2.0 * B * root / std::sqrt(3.14159265358979));
}

// With HL = 0, H = HG and eta sits at its floor; with HG = 0, H = HL and eta = 1. For HG = HL = 1,
// H is about 1.635, q 0.612 and eta 0.683. Two zero widths give H = 0, and the test on H avoids
// 0/0.
void Tch_Fwhm_Eta(float HG, float HL, float& H, float& eta) {
  const float g2 = HG * HG, l2 = HL * HL;
  const float poly = g2 * g2 * HG + 2.69269f * g2 * g2 * HL + 2.42843f * g2 * HG * l2 + 4.47163f * g2 * l2 * HL +
                     0.07842f * HG * l2 * l2 + l2 * l2 * HL;
  H = std::pow(poly, 0.2f);
  const float q = H > 0.0f ? HL / H : 0.0f;
  eta = std::max(1.0e-6f, q * (1.36603f + q * (-0.47719f + q * 0.11116f)));
}

// H must be the non-zero width already computed from this same HG and HL: differentiating H^5
// leaves 5 H^4 as divisor. HG acts on q = HL/H through H alone, whereas HL also acts directly,
// which gives the extra 1 in deta_dHL.
void Tch_Fwhm_Eta_Deriv(float HG, float HL, float H, float& dH_dHG, float& dH_dHL, float& deta_dHG,
                        float& deta_dHL) {
  const float g2 = HG * HG, l2 = HL * HL, h4 = H * H * H * H;
  dH_dHG = 0.2f / h4 *
           (5.0f * g2 * g2 + 10.77076f * g2 * HG * HL + 7.28529f * g2 * l2 + 8.94326f * HG * l2 * HL + 0.07842f * l2 * l2);
  dH_dHL = 0.2f / h4 *
           (2.69269f * g2 * g2 + 4.85686f * g2 * HG * HL + 13.41489f * g2 * l2 + 0.31368f * HG * l2 * HL + 5.0f * l2 * l2);
  const float q = HL / H;
  const float deta = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  deta_dHG = -deta * q * dH_dHG / H;
  deta_dHL = deta * (1.0f - q * dH_dHL) / H;
}

// Mode 0 writes H and q; mode 1 reads H and mode 2 reads q, so mode 0 has to come first for the
// same widths.
void Tch_Fwhm_Eta_Mode(int mode, float HG, float HL, float& H, float& q, float* eta, float* dHG, float* dHL,
                       float* dq) {
  switch (mode) {
    case 0: {
      const float g2 = HG * HG, l2 = HL * HL;
      const float poly = g2 * g2 * HG + 2.69269f * g2 * g2 * HL + 2.42843f * g2 * HG * l2 + 4.47163f * g2 * l2 * HL +
                         0.07842f * HG * l2 * l2 + l2 * l2 * HL;
      // A negative width can make the polynomial negative, and pow with the exponent 0.2 would
      // then return NaN; abs prevents that.
      H = std::pow(std::abs(poly), 0.2f);
      q = H > 0.0f ? HL / H : 0.0f;
      if (eta) *eta = std::max(1.0e-6f, q * (1.36603f + q * (-0.47719f + q * 0.11116f)));
      break;
    }
    case 1:
      if (dHG && dHL) {
        float de1 = 0, de2 = 0;
        Tch_Fwhm_Eta_Deriv(HG, HL, H, *dHG, *dHL, de1, de2);
      }
      break;
    case 2:
      if (dq) *dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
      break;
    default:
      break;
  }
}

// Both results are odd in a and vanish at a = 0; Fb changes sign again at a^2 = 0.75.
void Gauss_Derivative_Terms(float a, float& Fa, float& Fb) {
  Fa = 2.0f * a * std::exp(-a * a);
  Fb = Fa * (4.0f * a * a - 3.0f);
}

// Derivatives are those of the unit-width sum, before its division by H. Raising a side weight
// lowers the central one equally, hence the subtracted central value in modes 2 and 3. In mode 4
// the side terms have opposite signs because the offset moves them apart.
void Triple_Pv_Deriv(int pattern, int mode, float& out) {
  const pa::Current_Peak_Type& cp = pa::Current_Peak;
  const float eta = pa::ETA(cp.phase, pattern), H = cp.fwhm;
  const float w1 = cp.mix1, w2 = cp.mix2;
  const float cp_ = (cp.delta + cp.offset4) / H, cm_ = (cp.delta - cp.offset4) / H, x = (cp.delta / H) * (cp.delta / H);
  switch (mode) {
    case 1:
      out = w1 * Pv_Deta(cp_ * cp_) + (1.0f - w1 - w2) * Pv_Deta(x) + w2 * Pv_Deta(cm_ * cm_);
      break;
    case 2:
      out = Pv_Value(eta, cp_ * cp_) - Pv_Value(eta, x);
      break;
    case 3:
      out = Pv_Value(eta, cm_ * cm_) - Pv_Value(eta, x);
      break;
    case 4:
      out = 2.0f * (-w1 * cp_ * Pv_Dx(eta, cp_ * cp_) + w2 * cm_ * Pv_Dx(eta, cm_ * cm_)) / H;
      break;
    default:
      break;
  }
}

float Covariance6_Sigma(const float C[6][6], const float v[6], float s) {
  double q = 0.0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) q += v[i] * static_cast<double>(i <= j ? C[i][j] : C[j][i]) * v[j];
  // Rounding can leave a vanishing quadratic form slightly negative, so it is clamped before the
  // root; s itself must not be negative.
  return static_cast<float>(std::sqrt(s * std::max(0.0, q)));
}

}  // namespace peak_shapes
