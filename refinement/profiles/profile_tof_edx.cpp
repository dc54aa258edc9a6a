// The time-of-flight and energy-dispersive pairs.
#include <algorithm>
#include <cmath>

#include "latx_powderprofiles_finger.h"
#include "microstructure.h"
#include "peak_shapes.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "profile_calculation.h"
#include "profiles_internal.h"
#include "resolution_file.h"
#include "runtime_io.h"
#include "tof_profiles.h"

namespace profile_calculation {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace pa = profile_arrays;
namespace pi_ = profiles_internal;
namespace pc = profile_classes;
namespace ms = microstructure;
using pi_::add;

// 8 ln 2, the ratio of a squared Gaussian FWHM to its variance; Fwhm_Sigma below is its square
// root, so a variance of 4 gives a FWHM of 2 * 2.35482 = 4.70964.
constexpr float Eight_Ln2 = 5.5451775f;
constexpr float Fwhm_Sigma = 2.35482f;

// the background's interval search of each thread (the time-of-flight point loop may run on several)
thread_local profile_background::Interval_State tof_background;
// One state for the whole program, unlike the thread-local one above: the energy point routine
// must not run on several threads at once.
profile_background::Interval_State edx_background;

// What the reflection routines of both kinds share: the reflection, its
// scattering vector, metric and d-spacing.
struct Reflection_Geometry {
  pa::Reflection_Code rc;
  // r is the slot of the derivative row. g is the code of the first of the reflection's own five
  // parameters, 0 when it has none. kv numbers the propagation vector, 0 for none.
  int iph = 0, r = 0, g = 0, kv = 0;
  latx_math_3d::vec3<float> v{};
  ms::mat3<float> Q{};
  // s is 1/d^2 and Ss is s/4. For P(6) = P(7) = P(8) = 0.0625 with zero cross terms, reflection 2
  // 0 0 has s = 0.25, d = 2 and Ss = 0.0625.
  float s = 0, d = 0, Ss = 0;
};

// Fills rg from the reflection's packed code and the phase's cell coefficients. Returns false for
// a phase with Cont 0, with only rc and iph set, so the caller must stop there. The indices must
// give s > 0, since d is its inverse root.
bool geometry(int n, int p, Reflection_Geometry& rg) {
  rg.rc = pa::Decode_Reflection(wa::IREFS(n, p));
  rg.iph = rg.rc.phase;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(rg.iph, p);
  if (kp.Cont == 0) return false;
  const latx::barray1<float>& P = kp.Prof_Par;
  rg.r = pa::Ring_Slot(n);
  rg.g = wa::SPEC_REF(n, p) ? wa::ICOD(n, p) : 0;
  rg.kv = wa::IHKL(n, p);
  for (int i = 0; i < 3; ++i) rg.v[i] = static_cast<float>(rg.rc.hkl[i]);
  // A satellite's vector is hkl plus its propagation vector, so v need not be whole; everything
  // derived from the metric uses v, not rc.hkl.
  if (rg.kv != 0)
    for (int i = 0; i < 3; ++i) rg.v[i] += cm::Phases(rg.iph).PVK(rg.kv, i + 1);
  // Only the upper triangle is set. The off-diagonal entries hold the full cross coefficients,
  // which multiply a product such as v[1] * v[2] once, without a factor 2.
  rg.Q(1, 1) = P(6), rg.Q(2, 2) = P(7), rg.Q(3, 3) = P(8), rg.Q(2, 3) = P(9), rg.Q(1, 3) = P(10), rg.Q(1, 2) = P(11);
  const auto& v = rg.v;
  rg.s = P(6) * v[0] * v[0] + P(7) * v[1] * v[1] + P(8) * v[2] * v[2] + P(9) * v[1] * v[2] + P(10) * v[0] * v[2] +
         P(11) * v[0] * v[1];
  rg.d = 1.0f / std::sqrt(rg.s);
  rg.Ss = rg.s / 4.0f;
  return true;
}

// Cell and propagation-vector entries: P times d(s)/d(coefficient).
void add_cell(const Reflection_Geometry& rg, int p, float Pf) {
  // Pf is the intensity times the derivative of the peak's place in s, with the sign already
  // chosen by the caller. As s is linear in the six coefficients, each derivative is just the
  // index product that goes with it.
  const latx::barray1<int>& num = cm::Phase_Patterns(rg.iph, p).Prof_Lcode;
  const latx::barray1<float>& P = cm::Phase_Patterns(rg.iph, p).Prof_Par;
  const auto& v = rg.v;
  add(num(6), Pf * v[0] * v[0]), add(num(7), Pf * v[1] * v[1]), add(num(8), Pf * v[2] * v[2]);
  add(num(9), Pf * v[1] * v[2]), add(num(10), Pf * v[0] * v[2]), add(num(11), Pf * v[0] * v[1]);
  if (rg.kv == 0) return;
  const cm::Phase_Type& ph = cm::Phases(rg.iph);
  // The gradient of s in the three components of v. A propagation vector component shifts v
  // directly, so the same gradient serves for it.
  const float G[3] = {2 * P(6) * v[0] + P(11) * v[1] + P(10) * v[2], 2 * P(7) * v[1] + P(11) * v[0] + P(9) * v[2],
                      2 * P(8) * v[2] + P(9) * v[1] + P(10) * v[0]};
  // A negative code reverses the sign of the component's dependence on its parameter.
  for (int j = 1; j <= 3; ++j) add(ph.PVK_Lcode(rg.kv, j), (ph.PVK_Code(rg.kv, j) < 0 ? -1.0f : 1.0f) * Pf * G[j - 1]);
}

void add_shift(int iph, int p, float scale, const ms::Micro_Derivatives& sh) {
  // The first three terms of sh serve two sets of parameters, 38 to 40 and 64 to 66; the rest
  // belong to 67 to 84 alone. scale carries the intensity and the sign of a position derivative.
  const latx::barray1<int>& num = cm::Phase_Patterns(iph, p).Prof_Lcode;
  add(num(38), scale * sh[0]), add(num(39), scale * sh[1]), add(num(40), scale * sh[2]);
  for (int e = 0; e <= 19; ++e) add(num(64 + e), scale * sh[e]);
  add(num(84), scale * sh[20]);
}

}  // namespace

// --------------------------------------------------------------- time of flight

float Pattern_Zero(int p) { return cm::Patterns(p).Glb_Par(1) + resolution_file::Irf_Values(p).Irf_Zero; }

namespace {

// The reflection routine of time of flight; with widths_only, its position,
// widths and rates alone, and no line for a clamped width.
void tof_reflection(int n, int p, bool& negG, bool& negL, bool widths_only) {
  // The pass starts before the phase is tested, so that reflection 1 renews the pattern's stamp,
  // and with it the class tables, even if its phase does not contribute. A widths-only call leaves
  // both the row and the stamp alone.
  if (!widths_only) {
    pi_::Clear_Deriv();
    if (n == 1) pi_::New_Pass(p);
  }
  Reflection_Geometry rg;
  if (!geometry(n, p, rg)) return;
  const int iph = rg.iph, r = rg.r, g = rg.g;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const cm::Phase_Type& ph = cm::Phases(iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(iph, p);
  const latx::barray1<float>& P = kp.Prof_Par;
  const latx::barray1<int>& num = kp.Prof_Lcode;
  const resolution_file::Resolution_Type& in = resolution_file::Irf_Values(p);
  const float d = rg.d, s = rg.s, lambda = pat.Glb_Par(9) * d;
  // The reflection's own block of five: a variance, a Lorentzian width, a position shift, then the
  // d^2 terms of the variance and of the Lorentzian width. All are zero without a block.
  const float dHG2 = g ? P(g) : 0.0f, dHL = g ? P(g + 1) : 0.0f, dPos = g ? P(g + 2) : 0.0f;
  const float dU = g ? P(g + 3) : 0.0f, dY = g ? P(g + 4) : 0.0f;
  float layer = 0.0f;
  // Layer_Type picks axis a, and the term applies only if one of the other two indices rounds to
  // nonzero. With type 3, a is 2: reflection 0 0 4 gets nothing, while 1 0 4 gets Dtt1_Eff * d^3 *
  // 4 times the squared third reciprocal length.
  if (ph.Layer_Type >= 1 && ph.Layer_Type <= 3) {
    const int a = ph.Layer_Type - 1;
    if (std::lround(rg.v[(a + 1) % 3]) != 0 || std::lround(rg.v[(a + 2) % 3]) != 0) {
      const float ra = cm::Cells.Phase_Cell(iph).rec_lengths[a];
      layer = pat.Dtt1_Eff * d * d * d * rg.v[a] * ra * ra;
    }
  }
  float S = 0, Z = 0, shift = 0;
  ms::Micro_Derivatives es{}, zs{}, sh{};
  ms::STRAIN(p, n, rg.v[0], rg.v[1], rg.v[2], iph, S, s, rg.Q, &es);
  ms::Size_Broadening(p, n, 1, rg.v[0], rg.v[1], rg.v[2], iph, Z, s, rg.Q, &zs);
  ms::Anisotropic_Shift(p, n, 1, rg.v[0], rg.v[1], rg.v[2], iph, d, shift, s, rg.Q, &sh);
  const float HS = Fwhm_Sigma * std::sqrt(std::abs(S));
  wa::HSS(r) = HS;
  const int code = kp.Npr;
  const float Dtt1 = pat.Dtt1_Eff, Dtt2t = pat.Dtt2t_Eff, Dtt1t = pat.Dtt1t_Eff;
  // Refined values are added to those of the resolution file, so a refined value of 0 leaves the
  // instrument's own.
  const float alph0 = P(14) + in.Alfbe[0], beta0 = P(35) + in.Alfbe[1], alph1 = P(36) + in.Alfbe[2],
              beta1 = P(37) + in.Alfbe[3];
  const float alph0t = P(60) + in.Alfbt[0], beta0t = P(61) + in.Alfbt[1], alph1t = P(62) + in.Alfbt[2],
              beta1t = P(63) + in.Alfbt[3];
  float alpha = 0, beta = 0, nw = 1, Te = 0, Tt = 0, dn = 0;
  const float xcross = pat.Glb_Par(7) + in.Irf_Xcross, width = pat.Glb_Par(8) + in.Irf_Wcross;
  // Profile 10 blends two time scales: nw weighs Te and 1 - nw weighs Tt, both in the position and
  // in the reciprocals of alpha and beta. The argument xc is zero where 1/d equals xcross, and
  // width sets how fast the weight changes.
  if (code == 10) {
    Te = Pattern_Zero(p) + Dtt1 * d;
    Tt = pat.Glb_Par(4) + in.Irf_Zerot - Dtt2t / d + Dtt1t * d;
    const float xc = width * (xcross - 1.0f / d);
    nw = 0.5f * tof_profiles::erfcc(xc);
    dn = 0.5f * tof_profiles::erfccp(xc);
    // This position already holds the pattern's zero, through Te. For the other profiles the zero
    // and the Dtt2 term are left out here and added wherever the time is formed; adding them to
    // this one would count the zero twice.
    wa::REFS(n, 2, p) = dPos + nw * Te + (1.0f - nw) * Tt;
    alpha = 1.0f / (nw * (alph0 + alph1 * d) + (1.0f - nw) * (alph0t - alph1t / d));
    beta = 1.0f / (nw * (beta0 + beta1 * d) + (1.0f - nw) * (beta0t - beta1t / d));
  } else if (code == 9 || code == 13 || code == 7) {
    wa::REFS(n, 2, p) = shift + wa::SL_I(n, p) + dPos + Dtt1 * d;
    if (code == 9) {
      alpha = alph0 + alph1 / d + wa::ALFI(n, p);
      beta = beta0 + beta1 / (d * d * d * d) + wa::BETI(n, p);
    } else if (code == 13) {
      // a sum of 0 adds no rate: the resolution file's list then gives the whole of it
      const auto reciprocal = [](float sum) { return sum != 0.0f ? 1.0f / sum : 0.0f; };
      alpha = reciprocal(alph0 + alph1 * lambda) + wa::ALFI(n, p);
      // beta1 takes no part in this rate: for profile 13 the same sum, P(37) plus the file's
      // value, goes to the point routine as kappa.
      beta = reciprocal(beta0) + wa::BETI(n, p);
    }
  }
  wa::REFS(n, 4, p) = d, wa::REFS(n, 5, p) = alpha, wa::REFS(n, 6, p) = beta;
  // the peak's time, where the point routine places it
  const float time = code == 10 ? wa::REFS(n, 2, p) : Pattern_Zero(p) + wa::REFS(n, 2, p) + pat.Dtt2_Eff * d * d;
  pa::Record_Formed_Position(n, p, time);
  pi_::Take_Intensity_Factor(n, p, rg.iph, rg.rc.wavelength, rg.d);
  const float xi = P(33);
  // A variance, not a width: a polynomial in d^2 plus the Gaussian share of the strain. With P(5)
  // = 4, P(4) = 10, P(3) = 1, d = 2 and the rest zero it is 4 + 4 * (10 + 1 * 4) = 60. The layer
  // term is a FWHM, hence the division by 8 ln 2.
  const float sig2 = dHG2 + wa::GGI(n, p) + P(5) + in.Sigma[2] + layer * layer / Eight_Ln2 +
                     d * d * (dU + P(4) + in.Sigma[1] + (P(3) + in.Sigma[0] + P(34)) * d * d + (1 - xi) * (1 - xi) * S);
  // A FWHM, added linearly: strain enters with d and size with d^2. xi divides the strain, xi * HS
  // going here and (1 - xi)^2 * S to the variance above.
  const float gamma = dHL + P(48) + in.Gamma[2] + d * (P(47) + in.Gamma[1] + P(49) + xi * HS) +
                      d * d * (dY + Z + P(46) + in.Gamma[0]) + wa::CCI(n, p);
  const float pos = wa::REFS(n, 2, p);
  // A negative variance would have no real root, so a tiny positive one takes its place and the
  // caller is told through negG, which is never reset here.
  if (sig2 < 0.0f) {
    if (!widths_only)
      runtime_io::write_formatted(pa::Listing_Unit, "(a,g14.6,a,i4,a,f12.3,a)", " => Square of Gaussian-FWHM <0 :",
                                  sig2, " for phase no. ", iph, " at TOF:", pos, " Fixing to HG=1.0e-10");
    negG = true;
    wa::HALFG(n, p) = 1.0e-10f;
  } else {
    // HALFG holds the variance for time of flight, whereas the energy routine below stores a FWHM
    // in it.
    wa::HALFG(n, p) = sig2;
  }
  if (gamma < 0.0f) {
    if (!widths_only)
      runtime_io::write_formatted(pa::Listing_Unit, "(a,g14.6,a,i4,a,f12.3,a)", " => Lorentzian-FWHM <0 :", gamma,
                                  " for phase no. ", iph, " at TOF:", pos, " Fixing to HL=1.0e-10");
    negL = true;
    wa::HALFL(n, p) = 1.0e-10f;
  } else {
    wa::HALFL(n, p) = gamma;
  }
  const float HG = Fwhm_Sigma * std::sqrt(wa::HALFG(n, p));
  float H = HG, eta = 0.0f;
  // Below this limit the peak is a pure Gaussian with H = HG and eta = 0. The point routines apply
  // the same 0.001 to HALFL, and the limits must stay equal for widths and profile to agree.
  if (gamma > 0.001f) peak_shapes::Tch_Fwhm_Eta(HG, gamma, H, eta);
  wa::REFS(n, 1, p) = H;
  wa::GAM(n, p) = eta;
  if (widths_only) return;

  float I = pi_::Phase_Structure_Factor(n, p, iph, rg.v, rg.rc.hkl, rg.Ss, pi_::Sf_Kinds::time_of_flight);
  // The point routine multiplies FF by CORR, so CORR has to be set to 1 when no preferred
  // orientation service is installed.
  wa::FF(n, p) = I;
  const bool derivatives = cm::Job_Options.NFREE > 0;
  if (pa::Services.Preferred_Orientation_Tof)
    pa::Services.Preferred_Orientation_Tof(p, n, iph, s, rg.Ss, rg.v, rg.Q, I, derivatives);
  else
    wa::CORR(n, p) = 1.0f;
  if (!derivatives) return;
  // The first three profiles are differentiated in t - T, so a later T counts negatively; profile
  // 7 takes t and T apart and its derivative is used with a positive sign.
  const float sign = code == 7 ? 1.0f : -1.0f;  // profiles 9, 10, 13 are functions of t - T
  // From here on the row is filled. The point routine multiplies it by c, which contains P(1), so
  // the scale's own entry divides that out again; P(1) must not be zero.
  add(num(1), I / P(1));
  if (code == 10) {
    add(pi_::glbnum(1, p), -I * nw), add(pi_::glbnum(2, p), -I * nw * d);
    add(pi_::glbnum(4, p), -I * (1 - nw)), add(pi_::glbnum(5, p), -I * (1 - nw) * d);
    // The sign turns because Dtt2t enters Tt as -Dtt2t / d.
    add(pi_::glbnum(6, p), I * (1 - nw) / d);
    // The crossover parameters move the peak only through nw, hence the factor Te - Tt: the two
    // time scales agreeing would leave no effect. The 0.5 and the 2 cancel.
    add(pi_::glbnum(7, p), -I * width * 0.5f * (Te - Tt) * 2.0f * dn);
    add(pi_::glbnum(8, p), -I * (xcross - 1.0f / d) * 0.5f * (Te - Tt) * 2.0f * dn);
    // With alpha = 1/u, a change of u changes alpha by -alpha^2 times as much; alph1t and beta1t
    // are subtracted inside u, so their entries are positive.
    const float a2 = alpha * alpha, b2 = beta * beta;
    add(num(14), -I * a2 * nw), add(num(36), -I * a2 * nw * d), add(num(35), -I * b2 * nw),
        add(num(37), -I * b2 * nw * d);
    add(num(60), -I * a2 * (1 - nw)), add(num(62), I * a2 * (1 - nw) / d), add(num(61), -I * b2 * (1 - nw)),
        add(num(63), I * b2 * (1 - nw) / d);
  } else if (code == 9 || code == 13 || code == 7) {
    add(pi_::glbnum(1, p), sign * I), add(pi_::glbnum(2, p), sign * I * d), add(pi_::glbnum(3, p), sign * I * d * d);
    if (ph.ModS != 0) add_shift(iph, p, sign * I, sh);
    if (code == 9) add(num(14), I), add(num(36), I / d), add(num(35), I), add(num(37), I / (d * d * d * d));
    if (code == 13) {
      // Only the reciprocal part depends on the parameters, so the tabulated part is taken off
      // first. A sum of 4 gives wa0 = 0.25 and a factor of -0.0625; a sum of 0 gives wa0 = 0 and
      // no derivative.
      const float wa0 = alpha - wa::ALFI(n, p), wb0 = beta - wa::BETI(n, p);
      add(num(14), -I * wa0 * wa0), add(num(36), -I * wa0 * wa0 * lambda), add(num(35), -I * wb0 * wb0);
      add(num(37), I);
    }
  }
  if (g != 0) {
    add(num(g), I), add(num(g + 1), I), add(num(g + 2), sign * I);
    add(num(g + 3), I * d * d), add(num(g + 4), I * d * d);
  }
  float Pf = 0.0f;
  // As d is s^(-1/2), dd/ds is -d^3 / 2, so Dtt1 * d + Dtt2 * d^2 changes by -d^3 * (Dtt1 / 2 +
  // Dtt2 * d). The minus sign cancels against that of t - T for profiles 9 and 13 and stays for
  // profile 7.
  const float d3 = d * d * d;
  if (code == 9 || code == 13) Pf = I * d3 * (Dtt1 / 2 + pat.Dtt2_Eff * d);
  else if (code == 7) Pf = -I * d3 * (Dtt1 / 2 + pat.Dtt2_Eff * d);
  else if (code == 10)
    Pf = I * 0.5f * d3 * (nw * Dtt1 + (1 - nw) * (Dtt2t / (d * d) + Dtt1t) + width * 0.5f * (Te - Tt) * 2.0f * dn / (d * d));
  add_cell(rg, p, Pf);
  // These powers of d must mirror the variance formula above, and those of 46 to 49 the Lorentzian
  // one.
  add(num(3), I * d * d * d * d), add(num(4), I * d * d), add(num(5), I), add(num(34), I * d * d * d * d);
  // Only one d is put in for strain and for xi (33). Their effect on both widths depends on xi and
  // HS, and the classes tstrain and txi supply the rest at each point.
  for (int i = 0; i < 15; ++i) add(num(18 + i), I * d * es[i]);
  add(num(46), I * d * d), add(num(47), I * d), add(num(48), I), add(num(49), I * d), add(num(33), I * d);
  for (int i = 0; i < 9; ++i) add(num(51 + i), I * d * d * zs[i]);
  // The row stays in the ring slot until another reflection takes it; the point routine must read
  // it before then.
  pi_::Store_Ring_Row(r);
}

}  // namespace

void Reflection_Profile_Tof(int n, int p, bool& negG, bool& negL) { tof_reflection(n, p, negG, negL, false); }

// Refreshes position, rates and widths without touching FF, CORR or the derivative rows. The
// clamps still apply, but their flags are dropped.
void Reflection_Widths_Tof(int n, int p) {
  bool negG = false, negL = false;
  tof_reflection(n, p, negG, negL, true);
}

// Partials of the Thompson-Cox-Hastings width and mixing, where H^5 is a polynomial in HG and
// gamma. H and sigma2 must be positive, as both are divided by. At gamma = 0, H equals HG and
// dH_dHG is 5/5 = 1, while dH_dgamma is 2.69269 / 5 = 0.5385.
void Tch_Width_Partials(float sigma2, float gamma, float H, float& dH_dHG, float& dH_dgamma, float& deta_dH,
                        float& deta_dgamma, float& deta_dsigma2) {
  const float HG = std::sqrt(Eight_Ln2 * sigma2), g2 = HG * HG, c2 = gamma * gamma, h4 = H * H * H * H;
  dH_dHG = (5 * g2 * g2 + 4 * 2.69269f * g2 * HG * gamma + 3 * 2.42843f * g2 * c2 + 2 * 4.47163f * HG * c2 * gamma +
            0.07842f * c2 * c2) / (5 * h4);
  dH_dgamma = (2.69269f * g2 * g2 + 2 * 2.42843f * g2 * HG * gamma + 3 * 4.47163f * g2 * c2 +
               4 * 0.07842f * HG * c2 * gamma + 5 * c2 * c2) / (5 * h4);
  // eta is a cubic in q = gamma / H and de is its slope. deta_dH holds gamma fixed, while
  // deta_dgamma and deta_dsigma2 include the change of H.
  const float q = gamma / H, de = 1.36603f - 2 * 0.47719f * q + 3 * 0.11116f * q * q;
  deta_dH = -de * q / H;
  deta_dgamma = de * (1 - q * dH_dgamma) / H;
  // 2.7725887 / HG is the derivative of HG in the variance, from HG^2 = 8 ln 2 * sigma2.
  deta_dsigma2 = -de * q * dH_dHG * 2.7725887f / (H * HG);
}

// Adds up the peaks that reach point i at time t and gathers their derivatives in DERIV, then
// hands both to Point_Tail. The reflection routine must already have run for the whole range. A
// first reflection of 0 means none, and the background is still handled.
void Point_Profile_Tof(int i, int p, float t) {
  const int nfree = cm::Job_Options.NFREE;
  std::fill(wa::DERIV.data(), wa::DERIV.data() + std::max(nfree, 0), 0.0f);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const bool derivatives = std::abs(pat.Job) < 2 && nfree > 0;
  const int first = pa::FirstRefl(p), last = pa::LastRefl(p);
  float sum = 0.0f;
  float f[pc::count];
  // the normalised peak values that the cycle's Bragg R-factors apportion by
  float* const formed = first != 0 ? pa::Formed_Row(i, p) : nullptr;
  for (int n = first; first != 0 && n <= last; ++n) {
    const int phase = pa::Reflection_Phase(wa::IREFS(n, p));
    const int r = pa::Ring_Slot(n), g = wa::SPEC_REF(n, p) ? wa::ICOD(n, p) : 0;
    const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, p);
    const int code = kp.Npr;
    const float gamma = wa::HALFL(n, p), sig2 = wa::HALFG(n, p), H = wa::REFS(n, 1, p), eta = wa::GAM(n, p);
    const float d = wa::REFS(n, 4, p), alpha = wa::REFS(n, 5, p), beta = wa::REFS(n, 6, p);
    // Set for each reflection before its profile is calculated, since the flag lies outside the
    // arguments of the call.
    tof_profiles::tof_lorentz_on = gamma > 0.001f;
    // The values of a pure Gaussian, where H follows HG one to one and the mixing does not change.
    float dHG = 1, dHgam = 0, detaH = 0, detagam = 0;
    if (derivatives && gamma > 0.001f) {
      float unused = 0;
      Tch_Width_Partials(sig2, gamma, H, dHG, dHgam, detaH, detagam, unused);
    }
    // The same rule as in the reflection routine: profile 10 stores the full time, the others need
    // the zero and the Dtt2 term.
    const float T = code == 10 ? wa::REFS(n, 2, p) : Pattern_Zero(p) + wa::REFS(n, 2, p) + pat.Dtt2_Eff * d * d;
    float omega = 0.0f;
    tof_profiles::TOF_Derivatives_Type der;
    if (code == 9 || code == 10) {
      tof_profiles::tof_jorgensen_vondreele(t - T, alpha, beta, H, eta, omega, &der);
    } else if (code == 13) {
      const float kappa = kp.Prof_Par(37) + resolution_file::Irf_Values(p).Alfbe[3];
      tof_profiles::tof_moderator_profile(t - T, d, alpha, beta, H, eta, kappa, pat.Glb_Par(9), omega, &der);
    } else if (code == 7) {
      float ds = 0, dd = 0;
      // The finger-asymmetry function serves here as a plain symmetric pseudo-Voigt: both
      // asymmetry arguments are 0 and their derivatives ds and dd are discarded.
      if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
      latx_powderprofiles_finger::prof_val(eta, H, 0.0f, 0.0f, t, T, der.dt, der.gamma, der.eta, ds, dd, omega, false,
                                           false);
    }
    if (formed != nullptr) formed[n] = std::max(omega, 0.0f);
    const float c = kp.Prof_Par(1) * wa::REFS(n, 3, p) * omega;
    sum += wa::FF(n, p) * wa::CORR(n, p) * c;
    if (!derivatives) continue;
    // Factors are logarithmic derivatives, divided by omega because c already contains it. Where
    // omega is too small to divide by, only the intensity class keeps its factor of 1 and the
    // others stay 0.
    std::fill(f, f + pc::count, 0.0f);
    f[pc::one] = 1.0f;
    if (omega > 1.0e-10f) {
      const float xi = kp.Prof_Par(33), HS = wa::HSS(r);
      f[pc::pos] = der.dt / omega;
      // 1.17741 / sqrt(sig2) turns a change of variance into one of HG: 0.5887 for a variance of
      // 4. The mixing moves as well, through H.
      f[pc::sig2] = (1.17741f / std::sqrt(sig2)) * dHG * (der.gamma + der.eta * detaH) / omega;
      f[pc::gam] = (der.gamma * dHgam + der.eta * detagam) / omega;
      f[pc::alpha] = der.alpha / omega;
      f[pc::beta] = der.beta / omega;
      f[pc::kappa] = der.kappa / omega;
      // The strain factors divide by HS, so a reflection without strain broadening gets none.
      if (HS >= 1.0e-10f) {
        f[pc::tstrain] = xi * 2.7725887f * f[pc::gam] / HS + (1 - xi) * (1 - xi) * d * f[pc::sig2];
        f[pc::txi] = HS * f[pc::gam] + 2 * (xi - 1) * (HS / Fwhm_Sigma) * (HS / Fwhm_Sigma) * d * f[pc::sig2];
      }
    }
    // Class_Row must come directly before Add_Classified, which uses the exceptions it has just
    // noted. The table is built without regard to single reflections, so the last call replaces
    // the factor for the parameters of this reflection's own block.
    const std::uint8_t* cls = pi_::Class_Row(pi_::tof, phase, p, 0);
    const float* row = pa::Dersto_Row(r);
    pi_::Add_Classified(row, c, f, cls, nfree);
    pi_::Add_Special_Corrections(pi_::tof, row, c, f, cls, phase, p, 0, g);
  }
  pi_::Point_Tail(i, p, sum, profile_background::Variable::time_of_flight, tof_background);
}

// The value of one peak at one point, without scale or structure factor, from the widths and
// position stored by the reflection routine. A profile code outside 9, 10 and 13 gives 0.
void Tof_Peak_Value_At_Point(int i, int n, int p, float& value) {
  const float t = wa::TXV(i, p);
  const int phase = pa::Reflection_Phase(wa::IREFS(n, p));
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const float d = wa::REFS(n, 4, p), H = wa::REFS(n, 1, p), alpha = wa::REFS(n, 5, p), beta = wa::REFS(n, 6, p);
  const float eta = wa::GAM(n, p);
  tof_profiles::tof_lorentz_on = wa::HALFL(n, p) > 0.001f;
  float v0 = 0.0f;
  const int code = cm::Phase_Patterns(phase, p).Npr;
  const float T9 = wa::REFS(n, 2, p) + Pattern_Zero(p) + pat.Dtt2_Eff * d * d;
  if (code == 10) tof_profiles::tof_jorgensen_vondreele(t - wa::REFS(n, 2, p), alpha, beta, H, eta, v0);
  else if (code == 9) tof_profiles::tof_jorgensen_vondreele(t - T9, alpha, beta, H, eta, v0);
  else if (code == 13) {
    const float kappa = resolution_file::Irf_Values(p).Alfbe[3] + cm::Phase_Patterns(phase, p).Prof_Par(37);
    tof_profiles::tof_moderator_profile(t - T9, d, alpha, beta, H, eta, kappa, pat.Glb_Par(9), v0);
  }
  value = wa::REFS(n, 3, p) * v0 * wa::CORR(n, p);
}

// --------------------------------------------------------------- energy dispersive

namespace {

// The reflection routine of energies; with widths_only, its position and
// widths alone, and no line for a clamped width.
void edx_reflection(int n, int p, bool& negG, bool& negL, bool widths_only) {
  if (!widths_only) {
    pi_::Clear_Deriv();
    if (n == 1) pi_::New_Pass(p);
  }
  Reflection_Geometry rg;
  if (!geometry(n, p, rg)) return;
  const int iph = rg.iph, r = rg.r, w = rg.rc.wavelength;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const cm::Phase_Type& ph = cm::Phases(iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(iph, p);
  const latx::barray1<float>& P = kp.Prof_Par;
  const latx::barray1<int>& num = kp.Prof_Lcode;
  // The peak's energy before shift, zero and Dtt2 term, proportional to 1/d; the widths below are
  // polynomials in it. TANN carries it in this kind of pattern.
  const float d = rg.d, s = rg.s, E0 = pat.Dtt1_Eff / d;
  wa::TANN(r) = E0;
  float S = 0, Z = 0, shift = 0;
  ms::Micro_Derivatives es{}, zs{}, sh{};
  ms::STRAIN(p, n, rg.v[0], rg.v[1], rg.v[2], iph, S, s, rg.Q, &es);
  ms::Size_Broadening(p, n, w, rg.v[0], rg.v[1], rg.v[2], iph, Z, s, rg.Q, &zs);
  ms::Anisotropic_Shift(p, n, w, rg.v[0], rg.v[1], rg.v[2], iph, 1.0f / d, shift, s, rg.Q, &sh);
  const int code = kp.Npr;
  const float xi = P(33);
  float Sp = S, L1 = 0, L0 = 0;
  // Only profile 7 divides strain between the two shapes. With xi = 0.25 the Gaussian part takes
  // 0.5625 * S and the Lorentzian part 0.25 * sqrt(|S|); other profiles put all of S into the
  // Gaussian width.
  if (code == 7) {
    Sp = (1 - xi) * (1 - xi) * S;
    wa::HSS(r) = std::sqrt(std::abs(S));
    L1 = xi * std::sqrt(std::abs(S)) + P(15);
    L0 = Z + P(16);
  }
  wa::REFS(n, 2, p) = shift + E0;
  wa::REFS(n, 4, p) = d;
  pi_::Take_Intensity_Factor(n, p, rg.iph, rg.rc.wavelength, rg.d);
  const float pos = wa::REFS(n, 2, p);
  // A squared FWHM, quadratic in the energy. With E0 = 10, P(5) = 1, P(4) = 0.2, P(3) = 0.01 and
  // the rest zero it is 1 + 2 + 1 = 4, so a width of 2 is stored.
  const float HG2 = wa::GGI(n, p) + P(5) + P(34) + P(4) * E0 + (Sp + P(3)) * E0 * E0;
  if (HG2 < 0.0f) {
    negG = true;
    wa::HALFG(n, p) = 1.0e-10f;
    if (!widths_only)
      runtime_io::write_formatted(pa::Listing_Unit, "(a,f8.3,a,i4,a)", " => Square of FWHM(G) < 0 at 2theta: ", pos,
                                  " for phase no. ", iph, " -> Fixing to HG=1.0e-10");
  } else {
    wa::HALFG(n, p) = std::sqrt(HG2);
  }
  // The full width of every profile but 7, which replaces it below by the combined width.
  wa::REFS(n, 1, p) = wa::HALFG(n, p);
  if (code == 7) {
    float gamma = L1 * E0 + wa::CCI(n, p) + L0;
    if (gamma < 0.0f) {
      gamma = 1.0e-10f;
      negL = true;
      if (!widths_only)
        runtime_io::write_formatted(pa::Listing_Unit, "(a,f8.3,a,i4,a)", " => Lorentzian FWHM < 0 at Energy: ", pos,
                                    " for phase no. ", iph, " -> Fixing to HL=1.0e-10");
    }
    wa::HALFL(n, p) = gamma;
    float H = 0, eta = 0;
    peak_shapes::Tch_Fwhm_Eta(wa::HALFG(n, p), gamma, H, eta);
    wa::GAM(n, p) = eta;
    wa::REFS(n, 1, p) = H;
  }
  if (widths_only) return;
  float I = pi_::Phase_Structure_Factor(n, p, iph, rg.v, rg.rc.hkl, rg.Ss, pi_::Sf_Kinds::energy);
  wa::FF(n, p) = I;
  const bool derivatives = cm::Job_Options.NFREE > 0;
  if (pa::Services.Preferred_Orientation_Edx)
    pa::Services.Preferred_Orientation_Edx(p, n, iph, s, rg.Ss, rg.v, rg.Q, I, derivatives);
  else
    wa::CORR(n, p) = 1.0f;
  if (!derivatives) return;
  add(num(1), I / P(1));
  if (ph.ModS != 0) add_shift(iph, p, I, sh);
  // Derivatives of the squared width, matching the class dh, which is taken in H^2 and not in H.
  add(num(3), I * E0 * E0), add(num(4), I * E0), add(num(5), I), add(num(34), I);
  for (int k = 0; k < 15; ++k) add(num(18 + k), (code == 7 ? 0.5f * E0 : E0 * E0) * I * es[k]);
  if (code == 7) {
    add(num(33), I * E0 * std::sqrt(std::abs(S)));
    add(num(15), I), add(num(16), I);
    // Size entries are filled only when a size model is in use.
    if (ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3)
      for (int k = 0; k < 9; ++k) add(num(51 + k), I * zs[k]);
  } else {
    // For profile 5 the mixing is P(15) times the energy plus P(17), formed in the point routine.
    add(num(15), I * E0);
    add(num(17), I);
  }
  add(pi_::glbnum(1, p), I), add(pi_::glbnum(2, p), I / d), add(pi_::glbnum(3, p), I * s);
  // The energy is Dtt1 * sqrt(s) + Dtt2 * s, whose derivative in s is Dtt1 * d / 2 + Dtt2.
  add_cell(rg, p, I * (0.5f * pat.Dtt1_Eff * d + pat.Dtt2_Eff));
  pi_::Store_Ring_Row(r);
}

}  // namespace

void Reflection_Profile_Edx(int n, int p, bool& negG, bool& negL) { edx_reflection(n, p, negG, negL, false); }

void Reflection_Widths_Edx(int n, int p) {
  bool negG = false, negL = false;
  edx_reflection(n, p, negG, negL, true);
}

// Sums the peaks near energy e and passes the sum to Point_Tail, after a reflection pass has
// filled positions and widths. It works through the shared Current_Peak: the fields set here
// describe the peak to the shape function, which leaves its slope in dlnf.
void Point_Profile_Edx(int i, int p, float e) {
  const int nfree = cm::Job_Options.NFREE;
  std::fill(wa::DERIV.data(), wa::DERIV.data() + std::max(nfree, 0), 0.0f);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const bool derivatives = std::abs(pat.Job) < 2 && nfree > 0;
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  cp.x_point = e;
  cp.sl = cp.dl = 0.0f;
  cp.below_asylim = false;
  cp.dl_zero = false;
  const int first = pa::FirstRefl(p), last = pa::LastRefl(p);
  float sum = 0.0f;
  float f[pc::count];
  for (int n = first; first != 0 && n <= last; ++n) {
    const int phase = pa::Reflection_Phase(wa::IREFS(n, p));
    cp.phase = phase;
    const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, p);
    const int code = kp.Npr, r = pa::Ring_Slot(n);
    // ETA has one entry per phase and pattern, so it must be set again for each reflection before
    // the shape is evaluated.
    if (code == 5) pa::ETA(phase, p) = kp.Prof_Par(15) * wa::REFS(n, 2, p) + kp.Prof_Par(17);
    if (code == 7) pa::ETA(phase, p) = wa::GAM(n, p);
    const float d = wa::REFS(n, 4, p);
    const float T = Pattern_Zero(p) + wa::REFS(n, 2, p) + pat.Dtt2_Eff / (d * d);
    const float H = wa::REFS(n, 1, p), delta = e - T, x = delta * delta / (H * H);
    cp.fwhm = H, cp.delta = delta, cp.x_peak = T;
    // x is the squared distance in units of H, so peaks further than Wdt widths are left out. With
    // Wdt = 5 and H = 0.2 the limit is 1.0 on either side.
    if (x > pat.Wdt * pat.Wdt) continue;
    const float omega = peak_shapes::Peak_Shape_Value(p, code, x, T);
    const float D = cp.dlnf, c = kp.Prof_Par(1) * omega * wa::REFS(n, 3, p);
    sum += wa::FF(n, p) * c * wa::CORR(n, p);
    if (!derivatives) continue;
    // f is not cleared: the factors set in this loop cover every class that the edx table can
    // hold. A new class there needs its factor here.
    f[pc::one] = 1.0f, f[pc::zero] = 0.0f;
    const float* row = pa::Dersto_Row(r);
    if (code == 7) {
      const pi_::Asymmetry none;
      // When no factors can be formed, the peak stays in the sum but adds no derivatives.
      if (!pi_::Tch_Factors(p, n, r, omega, none, 1.0f, pi_::Tch_Width_Derivatives(n, p), f)) continue;
      pi_::Add_Classified(row, c, f, pi_::Class_Row(pi_::cw7, phase, p, 0), nfree);
      continue;
    }
    // D is used as minus the slope of ln f in x, and omega as f(x) / H. Hence the -1, from the 1/H
    // of the normalisation, and the positive sign of dz for a peak moving towards e.
    f[pc::dh] = 0.5f * (2 * D * x - 1) / (H * H);
    f[pc::dz] = 2 * D * delta / (H * H);
    f[pc::shape] = code == 5 ? peak_shapes::Pv_Deta(x) / (H * omega) : 1.0f;
    pi_::Add_Classified(row, c, f, pi_::Class_Row(pi_::edx, phase, p, 0), nfree);
  }
  pi_::Point_Tail(i, p, sum, profile_background::Variable::energy, edx_background);
}

}  // namespace profile_calculation
