// The optimised constant-wavelength paths and their crystal structure factor.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "crystal_structure_factors.h"
#include "latx_powderprofiles_finger.h"
#include "peak_shapes.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "profile_calculation.h"
#include "profiles_internal.h"
#include "run_messages.h"
#include "runtime_io.h"
#include "scattering_species.h"
#include "structure_factors_internal.h"

namespace profile_calculation {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace pa = profile_arrays;
namespace pi_ = profiles_internal;
namespace pc = profile_classes;
namespace sfi = structure_factors_internal;
namespace ss = scattering_species;
using pi_::add;

// Computes constant-wavelength powder profiles in two stages. The reflection stage turns each
// reflection into a 2theta position, widths, an intensity and a row of derivative terms, kept in
// shared arrays and in a ring slot. The point stage walks the reflections from FirstRefl to
// LastRefl, weighs each stored intensity by its peak shape at x, and combines the stored row with
// factors that depend on the point. A reflection must therefore be processed before a point reads
// its slot. Both stages use DERIV as scratch, and the current peak is handed to the shape code
// through Current_Peak.
constexpr float Two_Rad_Deg = 114.59155f;

// One state for each point routine, so the two never share an interval when they call Point_Tail.
thread_local profile_background::Interval_State opt_background, tch_background;

// The fifth character of the text selects the ending: 'S' of "Square" reports HG, anything else
// HL. A reworded message must keep that letter in place.
void clamp_line(const char* text, float position, int phase) {
  runtime_io::write_formatted(pa::Listing_Unit, "(a,f8.3,a,i4,a)", text, position, " for phase no. ", phase,
                              text[4] == 'S' ? "  Fixing to HG=1.0e-10" : "  Fixing to HL=1.0e-10");
}

// Per-atom sums of the optimised structure factor.
struct Atom_Terms {
  // C1 and S1 sum T*cos and T*sin over the operators; P and Q are the real and imaginary
  // scattering, already multiplied by occupancy and isotropic factor. For a centric phase S1, cx
  // and sb stay zero, so the derivative formulas need no separate centric form.
  double C1 = 0, S1 = 0, P = 0, Q = 0;
  std::array<double, 3> sx{}, cx{};  // sine-type and cosine-type position sums
  std::array<double, 6> cb{}, sb{};  // cosine-type and sine-type beta sums
};
std::vector<Atom_Terms> atom_terms;
sfi::operator_terms ops;

// Every atom of the phase has a species of analytic coefficients.
bool coefficient_species_only(int Ipat, int Nat, int Iat0) {
  for (int j = 1; j <= Nat; ++j) {
    // The range test comes first, so Has_Form_Table is asked only about a species number within
    // 1..NSPEC.
    const int sp = ss::ATOM_SPE(Iat0 + j, Ipat);
    if (sp < 1 || sp > ss::NSPEC(Ipat) || ss::Has_Form_Table(sp, Ipat)) return false;
  }
  return true;
}

}  // namespace

// Works in two passes over the atoms, because each derivative needs the totals over all atoms. The
// first pass fills atom_terms and the totals o, v, f and e; the second combines both and adds to
// DERIV, which the caller must have cleared.
void Crystal_Structure_Factor_Opt(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                  const vec3<float>& H, float Ss, float& F2) {
  // Atoms outside the coefficient species take the general routine.
  if (!coefficient_species_only(Ipat, Nat, Iat0)) {
    // One unsuitable atom sends the whole phase to the general routine.
    crystal_structure_factors::Crystal_Structure_Factor(Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2);
    return;
  }
  const cm::Phase_Type& ph = cm::Phases(Iph);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const bool electron = std::abs(kp.Jtyp) == 4, acentric = Cen == 1;
  sfi::rotate_scattering_vector({H[0], H[1], H[2]}, ph.Space_Group, Nsym, ops);
  const int nops = std::min(Nsym, sfi::Max_Operators);
  atom_terms.assign(static_cast<std::size_t>(std::max(Nat, 0)), Atom_Terms{});
  double o = 0, v = 0, f = 0, e = 0;
  // Index pairs in the order 11, 22, 33, 12, 13, 23, the same order as parameters 13 to 18. The
  // loops over q and q6 rely on this match.
  static constexpr int pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const latx::barray1<float>& A = cm::Atoms(g).Atom_Par;
    Atom_Terms& t = atom_terms[j - 1];
    const double Tiso = std::exp(-A(4) * static_cast<double>(Ss));
    const int sp = ss::ATOM_SPE(g, Ipat);
    double fx = ss::Coefficient_Form_Factor(sp, Ipat, Ss);
    // The SPE_DFP term is added only when the pattern is not an electron one.
    fx = electron ? ss::Electron_Form_Factor(sp, Ipat, fx, Ss) : fx + ss::SPE_DFP(sp, Ipat);
    const double fpp = ss::SPE_DFPP(sp, Ipat);
    const std::array<double, 6> beta{A(13), A(14), A(15), A(16), A(17), A(18)};
    for (int k = 0; k < nops; ++k) {
      const vec3<double>& h = ops.hr[k];
      double sn = 0, cs = 0;
      sfi::sincos_cycles(h[0] * A(1) + h[1] * A(2) + h[2] * A(3) + ops.ht[k], sn, cs);
      const double T = sfi::anisotropic_factor(beta, ops.hh[k]);
      const double tc = T * cs, ts = T * sn;
      t.C1 += tc;
      if (acentric) t.S1 += ts;
      for (int i = 0; i < 3; ++i) {
        t.sx[i] += ts * h[i];
        if (acentric) t.cx[i] += tc * h[i];
      }
      for (int q = 0; q < 6; ++q) {
        const double hh = h[pair[q][0]] * h[pair[q][1]];
        t.cb[q] += tc * hh;
        if (acentric) t.sb[q] += ts * hh;
      }
    }
    t.P = fx * A(5) * Tiso;
    t.Q = fpp * A(5) * Tiso;
    // With F = sum of (C1 + i*S1)(P + i*Q), the real part is o - e and the imaginary part v + f.
    // The four sums stay apart because the averaged intensity below needs them singly.
    o += t.C1 * t.P, v += t.C1 * t.Q;
    if (acentric) f += t.S1 * t.P, e += t.S1 * t.Q;
  }
  const double q = ph.SFMULT;
  double Af = o - e, Bf = v + f;
  // For these Irf values ASFA and BSFA are input: a fixed contribution added to the atoms' sums,
  // divided by q because the arrays hold values multiplied by SFMULT. Otherwise they are output.
  if (kp.Irf == 3 || kp.Irf == -4) {
    o += wa::ASFA(Iref, Ipat) / q, f += wa::BSFA(Iref, Ipat) / q;
    Af = o - e, Bf = v + f;
  } else {
    wa::ASFA(Iref, Ipat) = static_cast<float>(q * Af);
    wa::BSFA(Iref, Ipat) = static_cast<float>(q * Bf);
  }
  // This is the mean of |F|^2 over hkl and its Friedel mate, in which the cross terms cancel. With
  // o=3, e=1, v=1, f=2 the two give 2^2+3^2=13 and 4^2+1^2=17; their mean 15 equals 9+1+1+4.
  double I = o * o + e * e + v * v + f * f;
  if (cm::Patterns(Ipat).Fou != 0) {
    const double K = Af * Af + Bf * Bf;
    double sigma = std::abs(K) >= 1.0e-5 ? Bf / std::sqrt(K) : 0.0;
    // Rounding can push the ratio just past 1, where asin would return NaN.
    sigma = std::clamp(sigma, -1.0, 1.0);
    double phi = std::abs(K) >= 1.0e-7 ? std::asin(sigma) : 0.0;
    // asin covers only the right half-plane, so a negative real part is reflected about pi/2. For
    // Af=Bf=-1, asin gives -pi/4 and phi becomes 5*pi/4.
    if (Af < 0) phi = sfi::twopi / 2 - phi;
    wa::FHASEN(Iref, Ipat) = static_cast<float>(phi < 0 ? phi + sfi::twopi : phi);
  }
  // Here the intensity is |F|^2 of this hkl alone, not the Friedel mean. The derivative branches
  // below must follow the same choice.
  const bool exact = std::abs(kp.Irf) == 4 && std::abs(kp.ipow) < 2;
  if (exact) I = Af * Af + Bf * Bf;
  const double q2 = static_cast<double>(ph.F2MULT);
  F2 = static_cast<float>(I * q2);
  // F2 is already set at this point; only the derivatives are skipped.
  if (cm::Job_Options.NFREE == 0 || std::abs(cm::Job_Options.Cry) == 2) return;
  constexpr double four_pi = 2.0 * sfi::twopi;
  for (int j = 1; j <= Nat; ++j) {
    const int g = Iat0 + j;
    const cm::Atom_Type& atom = cm::Atoms(g);
    const Atom_Terms& t = atom_terms[j - 1];
    const double Occ = atom.Atom_Par(5);
    // A zero code means the parameter is not refined. Terms are added, not assigned, so that
    // parameters sharing one number accumulate, each with the sign of its own code.
    auto put = [&](int slot, double G) {
      const int n = atom.Atom_Lcode(slot);
      if (n != 0) wa::DERIV(n) += static_cast<float>(sfi::sign_of(atom.Atom_Code(slot)) * q2 * G);
    };
    const double P = t.P, Q = t.Q;
    if (!exact) {
      for (int i = 0; i < 3; ++i) put(i + 1, -four_pi * (P * (o * t.sx[i] - f * t.cx[i]) + Q * (v * t.sx[i] - e * t.cx[i])));
      // W is this atom's share of the intensity sum. The isotropic factor and the occupancy both
      // scale the atom's whole amplitude, so both derivatives are multiples of W, the 2 coming
      // from the square.
      const double W = P * (o * t.C1 + f * t.S1) + Q * (v * t.C1 + e * t.S1);
      put(4, -2.0 * Ss * W);
      put(5, 2.0 / Occ * W);
      // The mixed terms, q6 from 3 to 5, are doubled because each occurs twice in the symmetric
      // quadratic form.
      if (atom.N_t >= 2)
        for (int q6 = 0; q6 < 6; ++q6)
          put(13 + q6, (q6 >= 3 ? 2.0 : 1.0) * -2.0 * (P * (o * t.cb[q6] + f * t.sb[q6]) + Q * (v * t.cb[q6] + e * t.sb[q6])));
    } else {
      // Same derivatives for |F|^2 itself, from 2*(Af*dAf + Bf*dBf).
      for (int i = 0; i < 3; ++i)
        put(i + 1, -four_pi * (Af * (P * t.sx[i] + Q * t.cx[i]) + Bf * (Q * t.sx[i] - P * t.cx[i])));
      const double W = Af * (P * t.C1 - Q * t.S1) + Bf * (Q * t.C1 + P * t.S1);
      put(4, -2.0 * Ss * W);
      put(5, 2.0 / Occ * W);
      if (atom.N_t >= 2)
        for (int q6 = 0; q6 < 6; ++q6)
          put(13 + q6, (q6 >= 3 ? 2.0 : 1.0) * -2.0 *
                           (Af * (P * t.cb[q6] - Q * t.sb[q6]) + Bf * (Q * t.cb[q6] + P * t.sb[q6])));
    }
  }
}

namespace {

// With widths_only, the geometry and the widths alone, and no line for a clamped width.
void opt_reflection_values(int n, int p, bool& negG, bool& negL, bool widths_only = false) {
  // A call for widths alone must leave DERIV and the pass state untouched. Reflection 1 marks the
  // start of a pass.
  if (!widths_only) {
    pi_::Clear_Deriv();
    if (n == 1) pi_::New_Pass(p);
  }
  const pa::Reflection_Code rc = pa::Decode_Reflection(wa::IREFS(n, p));
  const int iph = rc.phase, w = rc.wavelength;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(iph, p);
  if (kp.Cont == 0) return;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const cm::Phase_Type& ph = cm::Phases(iph);
  const latx::barray1<float>& P = kp.Prof_Par;
  const latx::barray1<int>& num = kp.Prof_Lcode;
  const vec3<float> H{static_cast<float>(rc.hkl[0]), static_cast<float>(rc.hkl[1]), static_cast<float>(rc.hkl[2])};
  // M is 1/d^2, so M/4 is (sin theta/lambda)^2. For P(6)=0.0625 and hkl 200, M=0.25 and d=2; with
  // lambda 1.54, sin2 is 0.148 and 2theta about 45.3 degrees.
  const float M = P(6) * H[0] * H[0] + P(7) * H[1] * H[1] + P(8) * H[2] * H[2] + P(9) * H[1] * H[2] +
                  P(10) * H[0] * H[2] + P(11) * H[0] * H[1];
  const float lambda = pat.Lambda(w == 2 ? 2 : 1);
  const float sin2 = M * lambda * lambda / 4.0f;
  // The reflection cannot diffract at this wavelength; its stored values are left as they were.
  if (sin2 > 1.0f) return;
  const int r = pa::Ring_Slot(n);
  latx_math_3d::mat3<float> Q{};
  Q(1, 1) = P(6), Q(2, 2) = P(7), Q(3, 3) = P(8), Q(2, 3) = P(9), Q(1, 3) = P(10), Q(1, 2) = P(11);
  const float cos2 = 1.0f - sin2, tan_t = std::sqrt(sin2 / cos2), theta = std::atan(tan_t), tan2 = tan_t * tan_t;
  const float tt = 57.29578f * (2.0f * theta);  // degrees 2theta, as the general routine has it
  wa::TANN(r) = tan_t;
  wa::REFS(n, 2, p) = tt;
  wa::REFS(n, 4, p) = std::sqrt(1.0f / M);
  pi_::Take_Intensity_Factor(n, p, iph, w == 2 ? 2 : 1, wa::REFS(n, 4, p));
  wa::TANN2(r) = std::tan(2.0f * theta);
  const float cos_2t = std::cos(2.0f * theta), cos_t = std::sqrt(cos2);
  const bool below = pat.AsyLim >= tt;
  // The second wavelength may have its own width parameters, at 43 to 45. The derivative terms
  // below reuse uvw so that they reach the parameters really used.
  const int uvw = (w == 2 && pat.Ratio_Neg != 0) ? 43 : 3;
  // The squared Gaussian width can turn negative, since its terms may have either sign. With
  // P(3)=0.04, P(4)=-0.06, P(5)=0.05, the other terms zero and tan_t=0.5, it is
  // 0.01-0.03+0.05=0.03, giving a width of 0.173.
  const float HG2 = P(uvw) * tan2 + P(uvw + 1) * tan_t + P(uvw + 2) + wa::GGI(n, p) + P(34) / cos2;
  if (HG2 >= 0.0f) {
    wa::HALFG(n, p) = std::sqrt(HG2);
  } else {
    // A tiny positive width keeps later divisions by it finite. The flag is only set here, never
    // cleared, so the caller must initialise it.
    wa::HALFG(n, p) = 1.0e-10f;
    negG = true;
    if (!widths_only) clamp_line(" => Square of FWHM(G) < 0 at 2theta: ", tt, iph);
  }
  const int code = kp.Npr;
  float fwhm = wa::HALFG(n, p);
  if (code == 7) {
    float HL = P(15) * tan_t + wa::CCI(n, p) + P(16) * std::sqrt(1.0f + tan2);
    if (HL < 0.0f) {
      HL = 1.0e-10f;
      negL = true;
      if (!widths_only) clamp_line(" => Lorentzian FWHM <0 at 2theta: ", tt, iph);
    }
    wa::HALFL(n, p) = HL;
    float q = 0, eta = 0;
    // Combines the Gaussian and Lorentzian widths into one total width and the mixing eta. For
    // other codes the Gaussian width is already the total.
    peak_shapes::Tch_Fwhm_Eta_Mode(0, wa::HALFG(n, p), HL, fwhm, q, &eta);
    wa::GAM(n, p) = eta;
  }
  wa::REFS(n, 1, p) = fwhm;
  if (widths_only) return;
  float I = 0.0f;
  // Other phases are not calculated here: their intensity is whatever FF already holds.
  if (ph.Jbt == 0) {
    Crystal_Structure_Factor_Opt(p, n, iph, ph.Nsym, ph.Nat, cm::Atom_Offset(iph), ph.Cen, H, M / 4.0f, I);
    wa::FF(n, p) = I;
  } else {
    I = wa::FF(n, p);
  }
  const bool derivatives = cm::Job_Options.NFREE != 0;
  if (pa::Services.Preferred_Orientation)
    pa::Services.Preferred_Orientation(p, w, n, iph, M, M / 4.0f, H, Q, sin2, I, derivatives);
  else
    wa::CORR(n, p) = 1.0f;
  if (!derivatives) return;
  // From here on the terms hold only what depends on the reflection; the point routines supply the
  // shape factors. Their weight w contains P(1), so the scale term divides it out.
  add(num(1), I / P(1));
  // The chain rule gives 57.29578*(lambda^2/4)/(sin theta*cos theta) degrees of 2theta per unit of
  // M. D carries twice that, while the point routine sets pc::dc to half of pc::dz.
  const float D = Two_Rad_Deg * (lambda * lambda / 4.0f) * I / std::sqrt(sin2 * cos2);
  add(num(6), H[0] * H[0] * D), add(num(7), H[1] * H[1] * D), add(num(8), H[2] * H[2] * D);
  add(num(9), H[1] * H[2] * D), add(num(10), H[0] * H[2] * D), add(num(11), H[0] * H[1] * D);
  if (code == 7) {
    float dHG = 0, dHL = 0, h = fwhm, q = 0;
    peak_shapes::Tch_Fwhm_Eta_Mode(1, wa::HALFG(n, p), wa::HALFL(n, p), h, q, nullptr, &dHG, &dHL);
    add(num(uvw), I * dHG * tan2), add(num(uvw + 1), I * dHG * tan_t), add(num(uvw + 2), I * dHG);
    add(num(34), I * dHG / cos2);
    add(num(15), 2.0f * I * dHL * tan_t), add(num(16), 2.0f * I * dHL / cos_t);
  } else {
    add(num(uvw), I * tan2), add(num(uvw + 1), I * tan_t), add(num(uvw + 2), I), add(num(34), I / cos2);
    // Matches eta = P(17) + P(15)*2theta in the point routine; code 7 uses P(15) for the
    // Lorentzian width instead.
    add(num(17), I), add(num(15), I * tt);
  }
  // S/L and D/L act on the axial-divergence profiles only.
  if (below && code != 5) add(num(41), I), add(num(42), I);
  add(pi_::glbnum(1, p), I);
  add(pi_::glbnum(2, p), I * (pat.Shift_Form_Flag ? cos_2t : cos_t));
  add(pi_::glbnum(3, p), I * std::sin(tt / 57.2958f));
  add(pi_::glbnum(9, p), Two_Rad_Deg * I * tan_t / pat.Lambda(1));
  if (below) {
    add(num(14), -I / tan_t), add(num(35), -I / tan_t);
    add(num(36), -I / wa::TANN2(r)), add(num(37), -I / wa::TANN2(r));
  }
  // The row has to be saved now, because the point routines clear DERIV for their own use.
  pi_::Store_Ring_Row(r);
}

}  // namespace

void Reflection_Profile_Cw_Opt(int n, int p, bool& negG, bool& negL) {
  // Must run before Store_Peak_Ring, which is called with the same reflection's ring slot.
  opt_reflection_values(n, p, negG, negL);
  const int iph = pa::Reflection_Phase(wa::IREFS(n, p));
  pi_::Store_Peak_Ring(n, p, iph, pa::Ring_Slot(n), false, cm::Phase_Patterns(iph, p).Npr == 7);
}

void Reflection_Widths_Cw_Opt(int n, int p) {
  bool negG = false, negL = false;
  opt_reflection_values(n, p, negG, negL, true);
}

// Takes its inputs from Current_Peak and ETA, so the caller must set both first. It leaves the
// derivatives in Current_Peak: dlnf for code 5, the dyd members for 7 and 12. x2, the squared
// distance in units of FWHM, matters only for code 5.
float Peak_Shape_Value_Opt(int p, int code, float x2) {
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  const float eta = pa::ETA(cp.phase, p);
  cp.dlnf = 0.0f;
  if (code == 5) {
    const float v = peak_shapes::Pv_Value(eta, x2);
    cp.dlnf = peak_shapes::Pv_Dx(eta, x2) / v;
    return v / cp.fwhm;
  }
  if (code == 7 || code == 12) {
    float value = 0.0f;
    // The tables are built on first use, before prof_val needs them.
    if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
    latx_powderprofiles_finger::prof_val(eta, cp.fwhm, cp.sl, cp.dl, cp.x_point, cp.x_peak, cp.dydt, cp.dydh, cp.dyde,
                                         cp.dydsl, cp.dyddl, value, cp.below_asylim, cp.dl_zero);
    return value;
  }
  run_messages::Stop_Warning(" Illegal profile function request", 1);
  return 0.0f;
}

namespace {

// Makes the same split as the Class_Row calls in the point loop: cw12 for code 12, cw_opt for the
// rest.
pi_::Family opt_family(int phase, int p) { return cm::Phase_Patterns(phase, p).Npr == 12 ? pi_::cw12 : pi_::cw_opt; }
pi_::Family tch_family(int, int) { return pi_::cw7; }

}  // namespace

// Sums the peaks that reach x, accumulates their derivatives in DERIV, and leaves the background
// and the finish to Point_Tail, which also runs when there are no reflections.
void Point_Profile_Cw_Opt(int i, int p, float x) {
  const int nfree = cm::Job_Options.NFREE;
  std::fill(wa::DERIV.data(), wa::DERIV.data() + std::max(nfree, 0), 0.0f);
  pi_::Route_Point_Start(p, opt_family);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const bool derivatives = std::abs(pat.Job) <= 1 && nfree >= 1;
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  cp.x_point = x;
  cp.dl_zero = false;
  const int first = pa::FirstRefl(p), last = pa::LastRefl(p);
  // Wdt is the peak's reach in FWHM, squared to compare with x2 without a root. With Wdt=10 and
  // H=0.2, a point 2.1 degrees away has x2=110.25, above 100, and is skipped.
  const float wdt2 = pat.Wdt * pat.Wdt;
  float sum = 0.0f;
  float f[pc::count];
  // A first index of 0 means no reflections: no row is requested and the loop does not start.
  float* formed = first != 0 ? pa::Formed_Row(i, p) : nullptr;
  for (int n = first; first != 0 && n <= last; ++n) {
    const int phase = pa::Reflection_Phase(wa::IREFS(n, p));
    const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, p);
    const latx::barray1<float>& P = kp.Prof_Par;
    const int r = pa::Ring_Slot(n), code = kp.Npr;
    const float T = wa::REFS(n, 2, p), H = wa::REFS(n, 1, p);
    const pa::Peak_Ring_Type& peak = pa::Peak_Ring(r);
    const float pos = peak.x_peak, delta = x - pos;
    const float x2 = delta * delta / (H * H);
    if (x2 > wdt2) continue;
    cp.phase = phase;
    cp.below_asylim = pat.AsyLim >= T;
    cp.x_peak = pos, cp.delta = delta, cp.fwhm = H;
    const float eta = code == 7 ? wa::GAM(n, p) : P(17) + P(15) * T;
    // Peak_Shape_Value_Opt reads eta from here, so each reflection must store its own value before
    // that call.
    pa::ETA(phase, p) = eta;
    cp.sl = P(41) + wa::SL_I(n, p), cp.dl = P(42) + wa::DL_I(n, p);
    pi_::Asymmetry a;
    if (cp.below_asylim) a = pi_::Asymmetry_Factor(phase, p, delta, H, wa::TANN(r), wa::TANN2(r));
    const float v = Peak_Shape_Value_Opt(p, code, x2);
    const float w = wa::REFS(n, 3, p) * v * a.A * P(1);
    // Kept without intensity, scale or REFS weight and floored at zero; the sum itself uses the
    // unfloored value.
    if (formed != nullptr) formed[n] = std::max(v * a.A, 0.0f);
    sum += wa::FF(n, p) * wa::CORR(n, p) * w;
    if (!derivatives) continue;
    f[pc::one] = 1.0f, f[pc::zero] = 0.0f;
    const int variant = cp.below_asylim ? pi_::below_bit : 0;
    const float* row = pa::Dersto_Row(r);
    if (code == 12) {
      // A false return drops only the derivatives; the peak has already been added to sum.
      if (!pi_::Axial_Pv_Factors(p, v, a, f)) continue;
      pi_::Add_Reflection_Terms(n, row, w, f, pi_::Class_Row(pi_::cw12, phase, p, variant), nfree);
      continue;
    }
    if (code == 7) {
      const float HG = wa::HALFG(n, p);
      const float dHG = peak.dH_dHG, dHL = peak.dH_dHL, deG = peak.deta_dHG, deL = peak.deta_dHL;
      // The factors are logarithmic derivatives, hence the division by v: w, which already
      // contains v, multiplies them later.
      const float dlnH = cp.dydh / v + a.dlnA_dH, dlneta = cp.dyde / v;
      // The stored row already carries dHG, so the eta part is divided by it here. The 1/(2*HG)
      // turns a derivative by HG into one by HG^2, the quantity linear in the width parameters.
      f[pc::dh] = (dlnH + dlneta * deG / dHG) / (2.0f * HG);
      // The 0.5 cancels the factor 2 in the stored terms for P(15) and P(16).
      f[pc::dl] = 0.5f * (dlnH + dlneta * deL / dHL);
      f[pc::dz] = cp.dydt / v + a.dlnA_dpos;
      f[pc::sl] = cp.dydsl / v, f[pc::dll] = cp.dyddl / v;
    } else {
      const float s = cp.dlnf;
      f[pc::dh] = (2.0f * s * x2 - 1.0f) / (2.0f * H * H) + a.dlnA_dH / (2.0f * H);
      f[pc::dz] = 2.0f * s * delta / (H * H) + a.dlnA_dpos;
      // v is the pseudo-Voigt already divided by H, so H*v restores the bare value for the
      // logarithmic derivative.
      f[pc::shape] = peak_shapes::Pv_Deta(x2) / (H * v);
    }
    f[pc::dc] = 0.5f * f[pc::dz];
    f[pc::fa] = a.Fa / a.A, f[pc::fb] = a.Fb / a.A;
    pi_::Add_Reflection_Terms(n, row, w, f, pi_::Class_Row(pi_::cw_opt, phase, p, variant), nfree);
  }
  pi_::Point_Tail(i, p, sum, profile_background::Variable::two_theta, opt_background);
}

// Follows the same course as Point_Profile_Cw_Opt, but treats each reflection as code 7: eta comes
// from GAM and prof_val is called directly.
void Point_Profile_Cw_Opt_Tch(int i, int p, float x) {
  const int nfree = cm::Job_Options.NFREE;
  std::fill(wa::DERIV.data(), wa::DERIV.data() + std::max(nfree, 0), 0.0f);
  pi_::Route_Point_Start(p, tch_family);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const bool derivatives = std::abs(pat.Job) < 2 && nfree != 0;
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  cp.x_point = x;
  const int first = pa::FirstRefl(p), last = pa::LastRefl(p);
  const float wdt2 = pat.Wdt * pat.Wdt;
  float sum = 0.0f;
  float f[pc::count];
  float* formed = first != 0 ? pa::Formed_Row(i, p) : nullptr;
  for (int n = first; first != 0 && n <= last; ++n) {
    const int phase = pa::Reflection_Phase(wa::IREFS(n, p));
    const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, p);
    const latx::barray1<float>& P = kp.Prof_Par;
    // Zero stands for a reflection not flagged in SPEC_REF; the number goes to
    // Add_Special_Corrections.
    const int r = pa::Ring_Slot(n), g = wa::SPEC_REF(n, p) ? wa::ICOD(n, p) : 0;
    const float T = wa::REFS(n, 2, p), H = wa::REFS(n, 1, p);
    const pa::Peak_Ring_Type& peak = pa::Peak_Ring(r);
    const float pos = peak.x_peak, delta = x - pos;
    if (delta * delta / (H * H) > wdt2) continue;
    cp.phase = phase;
    cp.below_asylim = pat.AsyLim >= T;
    cp.x_peak = pos, cp.delta = delta, cp.fwhm = H;
    pa::ETA(phase, p) = wa::GAM(n, p);
    cp.sl = P(41) + wa::SL_I(n, p), cp.dl = P(42) + wa::DL_I(n, p);
    // A D/L below 1e-5 is taken as exactly zero and prof_val is told so by the flag.
    cp.dl_zero = cp.dl < 1.0e-5f;
    if (cp.dl_zero) cp.dl = 0.0f;
    pi_::Asymmetry a;
    if (cp.below_asylim) a = pi_::Asymmetry_Factor(phase, p, delta, H, wa::TANN(r), wa::TANN2(r));
    float v = 0.0f;
    if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
    latx_powderprofiles_finger::prof_val(wa::GAM(n, p), H, cp.sl, cp.dl, x, pos, cp.dydt, cp.dydh, cp.dyde, cp.dydsl,
                                         cp.dyddl, v, cp.below_asylim, cp.dl_zero);
    // Current_Peak is shared, so the flag is reset before other shape code can read it.
    cp.dl_zero = false;
    const float w = a.A * v * P(1) * wa::REFS(n, 3, p);
    if (formed != nullptr) formed[n] = std::max(a.A * v, 0.0f);
    sum += w * wa::FF(n, p) * wa::CORR(n, p);
    if (!derivatives) continue;
    f[pc::one] = 1.0f, f[pc::zero] = 0.0f;
    // As above, a false result skips the derivatives but keeps the peak's intensity.
    if (!pi_::Tch_Factors(p, n, r, v, a, 0.5f, peak, f)) continue;
    const int variant = cp.below_asylim ? pi_::below_bit : 0;
    const std::uint8_t* cls = pi_::Class_Row(pi_::cw7, phase, p, variant);
    const float* row = pa::Dersto_Row(r);
    pi_::Add_Reflection_Terms(n, row, w, f, cls, nfree);
    pi_::Add_Special_Corrections(pi_::cw7, row, w, f, cls, phase, p, variant, g);
  }
  pi_::Point_Tail(i, p, sum, profile_background::Variable::two_theta, tch_background);
}

}  // namespace profile_calculation
