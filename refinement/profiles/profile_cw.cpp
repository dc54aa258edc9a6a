// The general constant-wavelength pair: reflection parameters, intensity and
// stored derivative factors; the point sum with the derivative classes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "crystal_structure_factors.h"
#include "latx_math_general.h"
#include "latx_powderprofiles_finger.h"
#include "magnetic_structure_factors.h"
#include "microstructure.h"
#include "modulated_structure_factors.h"
#include "peak_shapes.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "profile_calculation.h"
#include "profile_slots.h"
#include "profiles_internal.h"
#include "run_dimensions.h"
#include "runtime_io.h"

namespace sl = profile_slots;

namespace {

// Fa/A and Fb/A: without the divisions when A is 1 (no asymmetry at the
// point), where they give Fa and Fb as they are.
void set_asymmetry_factors(const profiles_internal::Asymmetry& a, float* f) {
  namespace pc = profile_classes;
  if (a.A == 1.0f) {
    f[pc::fa] = a.Fa, f[pc::fb] = a.Fb;
  } else {
    f[pc::fa] = a.Fa / a.A, f[pc::fb] = a.Fb / a.A;
  }
}

}  // namespace

namespace profile_calculation {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace pa = profile_arrays;
namespace pi_ = profiles_internal;
namespace pc = profile_classes;
namespace ms = microstructure;
using pi_::add;

constexpr float Rad_Deg = 57.29578f;
constexpr float Two_Rad_Deg = 114.59155f;

thread_local profile_background::Interval_State background_state;

// While set, the lines of the reflections that a thread forms apart from
// the pass's order wait here for the calling thread to write them.
thread_local std::vector<Held_Line>* held_lines = nullptr;

void clamp_line(int n, const char* text, float position, int phase, const char* tail) {
  if (held_lines)
    held_lines->push_back({n, text, position, phase, tail});
  else
    Write_Held_Line({n, text, position, phase, tail});
}

// The derivative factors of the profile codes of the generic family.
void generic_factors(int p, int code, float y, float W, float x2, float cN, bool left_width, float H,
                     const pi_::Asymmetry& a, float tan_theta, float N, float Hs, float eta, float gauss, float* f) {
  const pa::Current_Peak_Type& cp = pa::Current_Peak;
  const float s = cp.dlnf, delta = cp.delta, W2 = W * W;
  // (without asymmetry dlnA_dH is 0: its term adds +0, as 0.0f does)
  f[pc::dh] = (2.0f * s * x2 - cN) / (2.0f * W2) + (left_width && a.dlnA_dH != 0.0f ? a.dlnA_dH / (2.0f * H) : 0.0f);
  f[pc::dz] = 2.0f * s * delta / W2 + a.dlnA_dpos;
  f[pc::dc] = 0.5f * f[pc::dz];
  set_asymmetry_factors(a, f);
  switch (code) {
    case 5:
      f[pc::shape] = peak_shapes::Pv_Deta_Of(x2, gauss) / (H * y);
      break;
    case 11:
      f[pc::shape] = (peak_shapes::Pv_Deta_Plain(x2) / y - 0.2531646f * Hs) / N;
      break;
    case 6: {
      const pa::Pearson7_Type& c = pa::Pearson7_Consts(cp.phase, p);
      const float q = 1.0f + c.kcoef * x2;
      f[pc::shape] = c.dkm * x2 / q + c.dlnc - std::log(q);
      break;
    }
    case 4: {
      const float sum = y * H;
      float t = 0.0f;
      peak_shapes::Triple_Pv_Deriv(p, 1, t), f[pc::t4_eta] = t / sum;
      peak_shapes::Triple_Pv_Deriv(p, 2, t), f[pc::t4_w1] = t / sum;
      peak_shapes::Triple_Pv_Deriv(p, 3, t), f[pc::t4_w2] = t / sum;
      peak_shapes::Triple_Pv_Deriv(p, 4, t), f[pc::t4_sl] = t * H * tan_theta * Rad_Deg / sum;
      const float xm = (delta - cp.offset4) / H;
      f[pc::t4_dl] = (peak_shapes::Pv_Value(eta, xm * xm) - peak_shapes::Pv_Value(eta, x2)) * tan_theta / sum;
      break;
    }
    default:
      break;
  }
}

// The shape parameters of reflection n of the phase (profile code) at the
// points of pattern p: the mixing, or the Pearson VII exponent with its
// constants, in ETA (the right half's mixing of profile 11 in ETAR), and the
// axial-divergence terms of profiles 7 and 12. H and tt are the reflection's
// FWHM and position REFS(n, 1) and REFS(n, 2).
bool plain_shape(int code) { return code == 5 || code == 7 || code == 12; }

// The shape parameters of the pseudo-Voigt (5) and axial-divergence (7, 12)
// profiles: eta and S/L, D/L; fixed for a reflection in a pass.
struct Shape_Terms {
  float eta = 0, sl = 0, dl = 0;
};
Shape_Terms shape_terms(int n, int p, const latx::barray1<float>& P, int code, float H, float tt) {
  Shape_Terms s;
  if (code == 5 || code == 12) s.eta = P(sl::EtaPV) + P(sl::X) * tt + P(sl::LorStr) * H;
  if (code == 7) s.eta = wa::GAM(n, p);
  if (code == 7 || code == 12) s.sl = wa::SL_I(n, p) + P(sl::SL_asym), s.dl = wa::DL_I(n, p) + P(sl::DL_asym);
  return s;
}

void set_point_shape(int n, int p, int phase, int code, float H, float tt) {
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  const latx::barray1<float>& P = cm::Phase_Patterns(phase, p).Prof_Par;
  float& eta = pa::ETA(phase, p);
  if (plain_shape(code)) {
    const Shape_Terms s = shape_terms(n, p, P, code, H, tt);
    eta = s.eta;
    if (code != 5) cp.sl = s.sl, cp.dl = s.dl;
    return;
  }
  if (code == 11) eta = P(sl::EtaPV) + P(sl::X) * tt + P(sl::LorStr) * H;
  if (code == 11) pa::ETAR(phase, p) = P(sl::X_Rght) * tt + P(sl::EtaRght0);
  if (code == 6) {
    eta = P(sl::EtaPV) + 100.0f * P(sl::X) / tt + 1.0e4f * P(sl::Y) / (tt * tt);
    peak_shapes::Pearson_VII_Norm(p);
  }
}

// What the point loop reads of a reflection besides its columns, fixed for
// the pass: formed with its peak in the ring, by ring slot. The loop takes an
// entry only for the reflection, width and position it was formed with.
struct Point_Setup {
  int n = 0, phase = 0, code = -1;
  float H = 0, tt = 0, Hr = 0, scale = 0, tan_t = 0, tan_2t = 0, inv_H = 0;
  Shape_Terms shape;
  float HG = 0, hss = 0, xi = 0;  // the Thompson-Cox-Hastings factors' inputs (profile 7)
  float c_a = 0, c_b = 0;         // the asymmetry's coefficients (Asymmetry_Factor_Of)
  pa::Peak_Ring_Type peak;        // its peak in the ring
};
std::vector<Point_Setup> point_setups;

// A reflection's share of a point's derivatives, formed before any row is
// added: the point's peak values first, then its rows in the same order.
// Its row, weight and factors (in factor_store) are in run_terms, its class
// row and profile slots here; key tells the class rows apart.
struct Row_Term {
  int n = 0, key = 0, g = 0;  // key: family, phase and variant
  static int key_of(pi_::Family family, int phase, int variant) { return family << 16 | phase << 3 | variant; }
  pi_::Family family() const { return static_cast<pi_::Family>(key >> 16); }
  int phase() const { return (key >> 3) & 0x1fff; }
  int variant() const { return key & 7; }
};
static_assert(pi_::n_variants == 8 && run_dimensions::NPHT < 0x2000);

// What the point loop of the pseudo-Voigt reads of the set-ups, by ring
// slot in columns, so that eight slots in turn load as vectors.
struct Setup_Columns {
  std::vector<std::int32_t> n, below;  // below: -1 at or below AsyLim
  std::vector<std::int32_t> key;       // of the reflection's class row (Row_Term)
  std::vector<float> H, tt, x_peak, eta, c_a, c_b, scale;
  void fit(std::size_t slots) {
    if (n.size() >= slots) return;
    for (std::vector<std::int32_t>* c : {&n, &below, &key}) c->resize(slots, 0);
    for (std::vector<float>* c : {&H, &tt, &x_peak, &eta, &c_a, &c_b, &scale}) c->resize(slots, 0.0f);
  }
  void set(std::size_t r, const Point_Setup& s, float asy_lim) {
    n[r] = s.n, below[r] = s.tt <= asy_lim ? -1 : 0;
    key[r] = Row_Term::key_of(pi_::cw_generic, s.phase, below[r] != 0 ? pi_::below_bit : 0);
    H[r] = s.H, tt[r] = s.tt, x_peak[r] = s.peak.x_peak, eta[r] = s.shape.eta;
    c_a[r] = s.c_a, c_b[r] = s.c_b, scale[r] = s.scale;
  }
};
Setup_Columns setup_columns;

Point_Setup make_point_setup(int n, int p, int r) {
  Point_Setup s;
  s.n = n, s.phase = pa::Reflection_Phase(wa::IREFS(n, p));
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(s.phase, p);
  const latx::barray1<float>& P = kp.Prof_Par;
  s.code = kp.Npr;
  s.H = wa::REFS(n, 1, p), s.tt = wa::REFS(n, 2, p);
  s.inv_H = 1.0f / s.H;
  s.Hr = s.code == 11 ? wa::HALFL(n, p) : s.H;
  s.scale = P(sl::Scale);
  s.tan_t = wa::TANN(r), s.tan_2t = wa::TANN2(r);
  s.peak = pa::Peak_Ring(r);
  if (plain_shape(s.code)) s.shape = shape_terms(n, p, P, s.code, s.H, s.tt);
  if (s.code == 7) s.HG = wa::HALFG(n, p), s.hss = wa::HSS(r), s.xi = P(sl::LorStr);
  if (s.tt <= cm::Patterns(p).AsyLim)
    s.c_a = P(14) / s.tan_t + P(36) / s.tan_2t, s.c_b = P(35) / s.tan_t + P(37) / s.tan_2t;
  return s;
}

void store_point_setup(int n, int p) {
  const int r = pa::Ring_Slot(n);
  if (point_setups.size() <= static_cast<std::size_t>(r)) {
    // Grown at once to the slots of the pattern's reflections (up to the
    // ring's end), and by half again at least, not slot by slot: the set-ups
    // and their columns are laid out anew once or a few times.
    const std::size_t ring = static_cast<std::size_t>(pa::Ring_Length > 0 ? pa::Ring_Length : run_dimensions::MaxOVERL);
    int nref = 0;
    for (int k = 1; k <= cm::Job_Options.Nph; ++k) nref += std::max(cm::Phase_Patterns(k, p).Nref, 0);
    const std::size_t wider = std::max<std::size_t>({64, point_setups.size() + point_setups.size() / 2,
                                                     static_cast<std::size_t>(nref) + 1});
    point_setups.resize(std::max(static_cast<std::size_t>(r), std::min(wider, ring)) + 1);
    setup_columns.fit(point_setups.size());
  }
  const Point_Setup& s = point_setups[static_cast<std::size_t>(r)] = make_point_setup(n, p, r);
  setup_columns.set(static_cast<std::size_t>(r), s, cm::Patterns(p).AsyLim);
}

// The side peaks of profile 4 for a reflection of tangent tan_t.
void set_triple_peaks(int p, int phase, float tan_t) {
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  const latx::barray1<float>& P = cm::Phase_Patterns(phase, p).Prof_Par;
  pa::ETA(phase, p) = P(sl::EtaPV);
  cp.mix1 = P(sl::X);
  cp.mix2 = P(sl::Shp2) * tan_t + P(sl::Y);
  cp.offset4 = P(sl::Shp1) * tan_t * Rad_Deg;
}

// Profile 11: the factors of the half of the split peak the point is not on,
// whose width Hf and mixing eta_f enter the value through the area N only;
// the asymmetry always follows the left width H.
void split_far_factors(float N, float Hf, float eta_f, bool right, float H, const pi_::Asymmetry& a, float* f) {
  f[pc::far_dh] = -0.25f * (eta_f * 1.0126586f + 2.128934f) / (2.0f * Hf * N) + (right ? a.dlnA_dH / (2.0f * H) : 0.0f);
  f[pc::far_shape] = -0.2531646f * Hf / N;
  f[pc::dh_both] = f[pc::dh] + f[pc::far_dh];
}

}  // namespace

// ------------------------------------------------------------ shared helpers

}  // namespace profile_calculation

namespace profiles_internal {

namespace pa = profile_arrays;
namespace pc = profile_classes;

void Take_Intensity_Factor(int n, int p, int iph, int w, float d) {
  if (pa::Services.Intensity_Factor)
    wa::REFS(n, 3, p) = static_cast<float>(wa::MLT(n, p)) * pa::Services.Intensity_Factor(p, iph, w, d);
}

void Clear_Deriv() { std::fill(wa::DERIV.data(), wa::DERIV.data() + run_dimensions::MaxPARAM, 0.0f); }

void Store_Ring_Row(int r) {
  const int n = cm::Job_Options.NFREE;
  std::copy(wa::DERIV.data(), wa::DERIV.data() + n, pa::Dersto_Row(r));
}

pa::Peak_Ring_Type Tch_Width_Derivatives(int n, int p) {
  pa::Peak_Ring_Type t;
  peak_shapes::Tch_Fwhm_Eta_Deriv(wa::HALFG(n, p), wa::HALFL(n, p), wa::REFS(n, 1, p), t.dH_dHG, t.dH_dHL, t.deta_dHG,
                                  t.deta_dHL);
  return t;
}

void Store_Peak_Ring(int n, int p, int phase, int r, bool with_phase, bool tch) {
  pa::Peak_Ring_Type& ring = pa::Peak_Ring(r);
  if (tch) ring = Tch_Width_Derivatives(n, p);
  ring.x_peak = Cw_Peak_Position(phase, p, wa::REFS(n, 2, p), with_phase);
  pa::Record_Formed_Position(n, p, ring.x_peak);
}

namespace {

// The factors of Tch_Factors from the reflection's HG, sqrt|strain| hss,
// Lorentzian strain mixing xi and tangent; the strain factor only where a
// parameter takes it (strain).
bool tch_factors_of(float y, const Asymmetry& a, float cell_factor, const pa::Peak_Ring_Type& t, float HG, float hss,
                    float xi, float tan_theta, float* f, bool strain = true) {
  const pa::Current_Peak_Type& cp = pa::Current_Peak;
  if (y * a.A <= 1.0e-10f) return false;
  const float inv_y = 1.0f / y;
  const float dHG = t.dH_dHG, dHL = t.dH_dHL, deG = t.deta_dHG, deL = t.deta_dHL;
  const float DG = HG > 0.0f ? ((cp.dydh * dHG + cp.dyde * deG) * inv_y + a.dlnA_dH * dHG) / HG : 0.0f;
  const float DL = (cp.dydh * dHL + cp.dyde * deL) * inv_y + a.dlnA_dH * dHL;
  const float DP = cp.dydt * inv_y + a.dlnA_dpos;
  f[pc::dg2] = 0.5f * DG;
  if (strain) {
    const float DS = hss > 0.0f ? DL / hss : 0.0f;
    f[pc::strain7] = xi * DS + DG * tan_theta * (1.0f - xi) * (1.0f - xi);
  }
  f[pc::dg] = 0.5f * DG;
  f[pc::dl_tan] = DL * tan_theta;
  f[pc::dl] = DL;
  f[pc::dp] = DP;
  f[pc::dp_cell] = cell_factor * DP;
  f[pc::xi7] = (xi - 1.0f) * hss * DG * tan_theta + DL;
  f[pc::sl] = cp.dydsl * inv_y;
  f[pc::dll] = cp.dyddl * inv_y;
  if (a.A == 1.0f) {
    f[pc::fa] = a.Fa, f[pc::fb] = a.Fb;  // the same as by 1/A
  } else {
    const float inv_A = 1.0f / a.A;
    f[pc::fa] = a.Fa * inv_A;
    f[pc::fb] = a.Fb * inv_A;
  }
  return true;
}

}  // namespace

bool Tch_Factors(int p, int n, int r, float y, const Asymmetry& a, float cell_factor, const pa::Peak_Ring_Type& t,
                 float* f) {
  if (y * a.A <= 1.0e-10f) return false;
  const float xi = cm::Phase_Patterns(pa::Current_Peak.phase, p).Prof_Par(sl::LorStr);
  return tch_factors_of(y, a, cell_factor, t, wa::HALFG(n, p), wa::HSS(r), xi, wa::TANN(r), f);
}

bool Axial_Pv_Factors(int p, float y, const Asymmetry& a, float* f) {
  (void)p;
  const pa::Current_Peak_Type& cp = pa::Current_Peak;
  if (y * a.A <= 1.0e-10f) return false;
  f[pc::dh] = (cp.dydh / y + a.dlnA_dH) / (2.0f * cp.fwhm);
  f[pc::de] = cp.dyde / y;
  f[pc::dz] = cp.dydt / y + a.dlnA_dpos;
  f[pc::dc] = 0.5f * f[pc::dz];
  f[pc::sl] = cp.dydsl / y;
  f[pc::dll] = cp.dyddl / y;
  set_asymmetry_factors(a, f);
  return true;
}

namespace {

void store_magnetic(int n, int p, float f2m) {
  // The magnetic part sits in the rows of BK kept for the reflections, above
  // the points of the pattern or below point 1.
  const int at = wa::Magnetic_Row(n);
  if ((at < 1 || at > cm::Patterns(p).NPTS) && at <= wa::BK.ubound(1)) wa::BK(at, p) = f2m;
}

float magnetic_part(int n, int p, int iph, int Nsym, int Nat, int Iat0, int Cen, const latx_math_3d::vec3<float>& H,
                    float Ss) {
  const cm::Phase_Type& ph = cm::Phases(iph);
  pa::Sf_Routine routine = ph.Hel == 2   ? pa::Services.Magnetic_Sf_Multi_Helix
                           : ph.Isy == -2 ? pa::Services.Magnetic_Sf_Basis
                                          : pa::Services.Magnetic_Structure_Factor;
  float f2 = 0.0f;
  if (routine) routine(p, n, iph, Nsym, Nat, Iat0, Cen, H, Ss, f2);
  return f2;
}

}  // namespace

float Phase_Structure_Factor(int n, int p, int iph, const latx_math_3d::vec3<float>& H,
                             const latx_math_3d::vec3<int>& hkl, float Ss, Sf_Kinds kinds) {
  const cm::Phase_Type& ph = cm::Phases(iph);
  const int Nsym = ph.Nsym, Nat = ph.Nat, Cen = ph.Cen, Iat0 = cm::Atom_Offset(iph);
  const int jbt = ph.Jbt, kv = wa::IHKL(n, p);
  float f2 = 0.0f;
  const bool energy = kinds == Sf_Kinds::energy;
  switch (std::abs(jbt)) {
    case 0:
      crystal_structure_factors::Crystal_Structure_Factor(p, n, iph, Nsym, Nat, Iat0, Cen, H, Ss, f2);
      return f2;
    case 2:
    case 3:
      return wa::FF(n, p);
    case 4:
      if (jbt == 4 && pa::Services.Rigid_Body_Structure_Factor)
        pa::Services.Rigid_Body_Structure_Factor(p, n, iph, Nsym, Nat, Iat0, Cen, H, Ss, f2);
      return f2;
    default:
      break;
  }
  if (energy) return 0.0f;
  switch (std::abs(jbt)) {
    case 1:
      return magnetic_part(n, p, iph, Nsym, Nat, Iat0, Cen, H, Ss);
    case 5:
      if (pa::Services.Conical_Structure_Factor)
        pa::Services.Conical_Structure_Factor(p, n, iph, Nsym, Nat, Iat0, Cen, hkl, H, Ss, f2);
      return f2;
    case 6:
      crystal_structure_factors::Sym_Modes_Structure_Factor(p, n, iph, Nsym, Nat, Iat0, Cen, H, Ss, f2);
      return f2;
    case 10: {
      if (ph.Isy == 2) {
        float f2n = 0.0f, f2m = 0.0f;
        magnetic_structure_factors::Magnetic_Ff_Structure_Factor(p, n, iph, Nat, Iat0, Cen, H, Ss, f2n, f2m);
        store_magnetic(n, p, f2m);
        return f2n + f2m;
      }
      if (kv != 0) return magnetic_part(n, p, iph, Nsym, Nat, Iat0, Cen, H, Ss);
      crystal_structure_factors::Crystal_Structure_Factor(p, n, iph, Nsym, Nat, Iat0, Cen, H, Ss, f2);
      if (ph.MagMat >= 1 && ph.Nvk == 0) {
        pa::Sf_Routine routine = ph.Isy == -2 ? pa::Services.Magnetic_Sf_Basis : pa::Services.Magnetic_Structure_Factor;
        float f2m = 0.0f;
        if (routine) routine(p, n, iph, Nsym, Nat, Iat0, Cen, H, Ss, f2m);
        store_magnetic(n, p, f2m);
        f2 += f2m;
      }
      return f2;
    }
    case 15: {
      if (kinds != Sf_Kinds::constant_wavelength) return 0.0f;
      modulated_structure_factors::Modulated_Structure_Factor(p, n, iph, Nsym, Nat, Iat0, Cen, H, Ss, f2);
      if (kv >= 1 && kv <= cm::Max_Kvectors && ph.Kvec_Used(kv) == 1 && ph.MagMat >= 1) {
        float f2m = 0.0f;
        if (pa::Services.Magnetic_Structure_Factor)
          pa::Services.Magnetic_Structure_Factor(p, n, iph, Nsym, Nat, Iat0, Cen, H, Ss, f2m);
        store_magnetic(n, p, f2m);
        f2 += f2m;
      }
      return f2;
    }
    default:
      return 0.0f;
  }
}

}  // namespace profiles_internal

namespace profile_calculation {

namespace {

// What the value and the derivative factors of a reflection share: its
// indices, angles, broadening terms and width.
struct Cw_Reflection {
  int iph = 0, w = 0, r = 0, code = 0;
  int uvw = sl::U;  // the Caglioti widths of its wavelength
  int g = 0;        // the first slot of its special-reflection corrections, 0 for none
  int kv = 0;
  latx_math_3d::vec3<float> H{};
  ms::mat3<float> Q{};
  float M = 0, lambda = 0, sin2 = 0, Ss = 0, cos2 = 0, cos_t = 0, tan2 = 0, tan_t = 0;
  float tt = 0, sin_tt = 0, cos_tt = 0, pos = 0, fwhm = 0;
  bool below = false;  // below the asymmetry limit
  ms::Micro_Derivatives es{}, zs{}, sh{};
};

// The reciprocal metric, the scattering vector (with its propagation vector)
// and the angles of reflection n; false when it lies beyond the sphere.
// The reflection's scattering vector H, its Q, M = |H|^2 in the reciprocal
// metric, wavelength and sin^2 theta; false beyond the wavelength's reach.
bool cw_vector(int n, int p, Cw_Reflection& c, const pa::Reflection_Code& rc) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const latx::barray1<float>& P = cm::Phase_Patterns(c.iph, p).Prof_Par;
  ms::mat3<float>& Q = c.Q;
  Q(1, 1) = P(sl::Cell_A), Q(2, 2) = P(sl::Cell_B), Q(3, 3) = P(sl::Cell_C);
  Q(2, 3) = P(sl::Cell_D), Q(1, 3) = P(sl::Cell_E), Q(1, 2) = P(sl::Cell_F);
  c.kv = wa::IHKL(n, p);
  latx_math_3d::vec3<float>& H = c.H;
  H = {static_cast<float>(rc.hkl[0]), static_cast<float>(rc.hkl[1]), static_cast<float>(rc.hkl[2])};
  if (c.kv != 0)
    for (int i = 0; i < 3; ++i) H[i] += cm::Phases(c.iph).PVK(c.kv, i + 1);
  c.M = P(sl::Cell_A) * H[0] * H[0] + P(sl::Cell_B) * H[1] * H[1] + P(sl::Cell_C) * H[2] * H[2] +
        P(sl::Cell_D) * H[1] * H[2] + P(sl::Cell_E) * H[0] * H[2] + P(sl::Cell_F) * H[0] * H[1];
  c.lambda = pat.Lambda(c.w == 2 ? 2 : 1);
  c.sin2 = c.M * c.lambda * c.lambda / 4.0f;
  return c.sin2 <= 1.0f;
}

bool cw_geometry(int n, int p, Cw_Reflection& c, const pa::Reflection_Code& rc) {
  if (!cw_vector(n, p, c, rc)) return false;
  c.Ss = c.M / 4.0f, c.cos2 = 1.0f - c.sin2, c.cos_t = std::sqrt(c.cos2), c.tan2 = c.sin2 / c.cos2;
  c.tan_t = std::sqrt(c.tan2);
  wa::TANN(c.r) = c.tan_t;
  c.tt = 2.0f * std::atan(c.tan_t), c.sin_tt = std::sin(c.tt), c.cos_tt = std::cos(c.tt);
  wa::TANN2(c.r) = std::tan(c.tt);
  return true;
}

// The layer broadening of a phase of stacked layers (none on the optimised path).
float layer_broadening(const Cw_Reflection& c, bool tch) {
  const cm::Phase_Type& ph = cm::Phases(c.iph);
  if (tch || ph.Layer_Type < 1 || ph.Layer_Type > 3) return 0.0f;
  const int a = ph.Layer_Type - 1;
  if (std::lround(c.H[(a + 1) % 3]) == 0 && std::lround(c.H[(a + 2) % 3]) == 0) return 0.0f;
  const float ca = cm::Cells.Phase_Cell(c.iph).rec_lengths[a];
  return ca * ca * c.H[a] / std::sqrt(c.M) * c.lambda * Two_Rad_Deg / c.cos_t;
}

// The strain, size and shift of reflection n, its position REFS(n, 2) and
// d-spacing REFS(n, 4), its Gaussian and Lorentzian (or right-half) widths
// HALFG and HALFL and its FWHM REFS(n, 1).
void cw_widths(int n, int p, Cw_Reflection& c, bool tch, bool& negG, bool& negL) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const latx::barray1<float>& P = cm::Phase_Patterns(c.iph, p).Prof_Par;
  const latx_math_3d::vec3<float>& H = c.H;
  const float Ug = P(c.uvw), Vg = P(c.uvw + 1), Wg = P(c.uvw + 2);
  const float dHG2 = c.g ? P(c.g + sl::D_HG2) : 0.0f, dHL = c.g ? P(c.g + sl::D_HL) : 0.0f;
  const float dPos = c.g ? P(c.g + sl::D_Shift) : 0.0f, dU = c.g ? P(c.g + sl::Del_U) : 0.0f;
  const float dY = c.g ? P(c.g + sl::Del_Y) : 0.0f;
  const float layer = layer_broadening(c, tch);
  float S = 0.0f, Z = 0.0f, shift = 0.0f;
  ms::STRAIN(p, n, H[0], H[1], H[2], c.iph, S, c.M, c.Q, &c.es);
  ms::Size_Broadening(p, n, c.w, H[0], H[1], H[2], c.iph, Z, c.M, c.Q, &c.zs);
  const float xi = P(sl::LorStr);
  float Ueff = Ug + S, Xeff = P(sl::X), Yeff = P(sl::Y);
  if (c.code == 7) {
    wa::HSS(c.r) = std::sqrt(std::abs(S));
    Xeff = xi * std::sqrt(std::abs(S)) + P(sl::X);
    Ueff = dU + Ug + (1.0f - xi) * (1.0f - xi) * S;
    Yeff = Z + dY + P(sl::Y);
  }
  ms::Anisotropic_Shift(p, n, c.w, H[0], H[1], H[2], c.iph, c.tan_t, shift, c.M, c.Q, &c.sh);
  wa::REFS(n, 2, p) = shift + dPos + Rad_Deg * c.tt;
  wa::REFS(n, 4, p) = std::sqrt(1.0f / c.M);
  const float pos = c.pos = wa::REFS(n, 2, p);
  c.below = pat.AsyLim >= pos;
  const float tan_t = c.tan_t, tan2 = c.tan2, cos2 = c.cos2;
  float HG2 = tan_t * (Ueff * tan_t + Vg) + layer * layer + P(sl::G_Size) / cos2 + Wg + wa::GGI(n, p) + dHG2;
  const float T = pat.Glb_Par(sl::SySin) * c.sin_tt +
                  pat.Glb_Par(sl::SyCos) * (pat.Shift_Form_Flag ? c.cos_tt : c.cos_t) + pos;
  if (c.code == 11 && T <= 90.0f) HG2 += P(sl::Shp1) / tan2;
  if (HG2 >= 0.0f) {
    wa::HALFG(n, p) = std::sqrt(HG2);
  } else {
    negG = true;
    wa::HALFG(n, p) = 1.0e-10f;
    clamp_line(n, " => Square of FWHM(G) < 0 at 2theta: ", pos, c.iph, " -> Fixing to HG=1.0e-10");
  }
  c.fwhm = wa::HALFG(n, p);
  if (c.code == 7) {
    float HL = Xeff * tan_t + Yeff / c.cos_t + dHL + wa::CCI(n, p);
    if (HL < 0.0f) {
      negL = true;
      HL = 1.0e-10f;
      clamp_line(n, " => Lorentzian FWHM < 0 at 2theta: ", Rad_Deg * c.tt, c.iph, " -> Fixing to HL=1.0e-10");
    }
    wa::HALFL(n, p) = HL;
    float eta = 0.0f;
    peak_shapes::Tch_Fwhm_Eta(wa::HALFG(n, p), HL, c.fwhm, eta);
    wa::GAM(n, p) = eta;
  }
  if (c.code == 11) {
    float HR2 = P(sl::G_Size) / cos2 + P(sl::W_Rght) + tan_t * (tan_t * (S + P(sl::U_Rght)) + P(sl::V_Rght));
    if (T > 90.0f) HR2 += P(sl::Shp2) / tan2;
    wa::HALFL(n, p) = HR2 >= 0.0f ? std::sqrt(HR2) : 1.0e-10f;
  }
  wa::REFS(n, 1, p) = c.fwhm;
}

// The derivative factors of the widths and shape parameters: the Thompson-
// Cox-Hastings pseudo-Voigt (profile 7) or the other profiles.
void cw_width_factors(const Cw_Reflection& c, const latx::barray1<int>& num, float I) {
  const float tan_t = c.tan_t, tan2 = c.tan2, pos = c.pos;
  const int code = c.code;
  if (code == 7) {
    add(num(sl::G_Size), I / c.cos2);
    for (int i = 0; i < 15; ++i) add(num(sl::Strain1 + i), I * tan_t * 0.5f * c.es[i]);
    add(num(sl::LorStr), I * tan_t * wa::HSS(c.r));
    add(num(sl::X), I);
    add(num(sl::Y), I / c.cos_t);
    const cm::Phase_Type& ph = cm::Phases(c.iph);
    if (ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3)
      for (int i = 0; i < 9; ++i) add(num(sl::L_Size + i), I * c.zs[i] / c.cos_t);
    if (c.below) add(num(sl::SL_asym), I), add(num(sl::DL_asym), I);
    return;
  }
  if (code == 11) add(num(sl::U_Rght), I * tan2), add(num(sl::V_Rght), I * tan_t), add(num(sl::W_Rght), I);
  add(num(sl::G_Size), I / c.cos2);
  for (int i = 0; i < 15; ++i) add(num(sl::Strain1 + i), I * tan2 * c.es[i]);
  if (code == 4 || code == 5 || code == 6 || code == 11 || code == 12) add(num(sl::EtaPV), I);
  // The mixing of profile 11 is linear in 2theta through X and Xr, as for profiles 5 and 12.
  if (code == 11) add(num(sl::EtaRght0), I), add(num(sl::X_Rght), I * pos), add(num(sl::X), I * pos);
  add(num(sl::LorStr), I * c.fwhm);
  if (code == 4) add(num(sl::X), I), add(num(sl::Y), I);
  if (code == 5 || code == 12) add(num(sl::X), I * pos);
  if (code == 6) add(num(sl::X), I * 100.0f / pos), add(num(sl::Y), I * 1.0e4f / (pos * pos));
  if (code == 4) add(num(sl::Shp1), I), add(num(sl::Shp2), I);
  if (code == 11) add(num(sl::Shp1), I / tan2), add(num(sl::Shp2), I / tan2);
  if (code == 12 && c.below) add(num(sl::SL_asym), I), add(num(sl::DL_asym), I);
}

// The derivative factors of reflection n of intensity I: scale, shifts,
// cell, propagation vector, widths, special reflection, zero and
// sample shifts, wavelength and asymmetry.
void cw_intensity_factors(int p, const Cw_Reflection& c, float I, bool tch) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(c.iph, p);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const cm::Phase_Type& ph = cm::Phases(c.iph);
  const latx::barray1<float>& P = kp.Prof_Par;
  const latx::barray1<int>& num = kp.Prof_Lcode;
  const latx_math_3d::vec3<float>& H = c.H;
  add(num(sl::Scale), I / P(sl::Scale));
  if (ph.ModS != 0) {
    add(num(sl::Shift1), I * c.sh[0]), add(num(sl::Shift2), I * c.sh[1]), add(num(sl::Shift3), I * c.sh[2]);
    for (int e = 0; e <= 20; ++e) add(num(sl::Shf1 + e), I * c.sh[e]);
  }
  const float D = Two_Rad_Deg * (c.lambda * c.lambda / 4.0f) * I / std::sqrt(c.sin2 * c.cos2);
  add(num(sl::Cell_A), D * H[0] * H[0]), add(num(sl::Cell_B), D * H[1] * H[1]), add(num(sl::Cell_C), D * H[2] * H[2]);
  add(num(sl::Cell_D), D * H[1] * H[2]), add(num(sl::Cell_E), D * H[0] * H[2]), add(num(sl::Cell_F), D * H[0] * H[1]);
  if (c.kv != 0) {
    const float G[3] = {2 * P(sl::Cell_A) * H[0] + P(sl::Cell_F) * H[1] + P(sl::Cell_E) * H[2],
                        2 * P(sl::Cell_B) * H[1] + P(sl::Cell_D) * H[2] + P(sl::Cell_F) * H[0],
                        2 * P(sl::Cell_C) * H[2] + P(sl::Cell_D) * H[1] + P(sl::Cell_E) * H[0]};
    for (int j = 1; j <= 3; ++j)
      add(ph.PVK_Lcode(c.kv, j), (ph.PVK_Code(c.kv, j) < 0 ? -1.0f : 1.0f) * G[j - 1] * D);
  }
  add(num(c.uvw), I * c.tan2), add(num(c.uvw + 1), I * c.tan_t), add(num(c.uvw + 2), I);
  cw_width_factors(c, num, I);
  if (c.g != 0) {
    add(num(c.g + sl::D_HG2), I), add(num(c.g + sl::D_HL), I), add(num(c.g + sl::D_Shift), I);
    add(num(c.g + sl::Del_U), I * c.tan2), add(num(c.g + sl::Del_Y), I / c.cos_t);
  }
  const float cos_shift = pat.Shift_Form_Flag ? c.cos_tt : c.cos_t;
  add(pi_::glbnum(sl::Zero, p), I);
  add(pi_::glbnum(sl::SyCos, p), I * cos_shift);
  add(pi_::glbnum(sl::SySin, p), I * c.sin_tt);
  add(pi_::glbnum(sl::Lambda, p), I * Two_Rad_Deg * c.tan_t / pat.Lambda(1));
  if (!tch && kp.Ph_Shift != 0)
    add(num(sl::phZero), I), add(num(sl::phSyCos), I * cos_shift), add(num(sl::phSySin), I * c.sin_tt);
  if (c.below) {
    add(num(sl::Asym1), -I / c.tan_t), add(num(sl::Asym2), -I / c.tan_t);
    add(num(sl::Asym3), -I / wa::TANN2(c.r)), add(num(sl::Asym4), -I / wa::TANN2(c.r));
  }
}

// The crystal structure factors of a pass's reflections, formed on the
// threads before the pass by the code of the reflection routine, each alone
// from derivatives cleared, as the routine forms them: F^2, the derivatives
// by the refined parameters (nfree from reflection 1 on) and the vector and
// sin^2 theta / lambda^2 they were formed for. Written before the pass and
// only read in it.
struct Prepared_Factors {
  int p = 0, nfree = 0, count = 0;
  std::vector<char> ready;
  std::vector<latx_math_3d::vec3<float>> H;
  std::vector<float> Ss, F2, rows;
};
Prepared_Factors prepared;

void prepare_factor(int n) {
  const int p = prepared.p;
  const pa::Reflection_Code rc = pa::Decode_Reflection(wa::IREFS(n, p));
  Cw_Reflection c;
  c.iph = rc.phase, c.w = rc.wavelength;
  if (cm::Phase_Patterns(c.iph, p).Cont == 0 || cm::Phases(c.iph).Jbt != 0 || !cw_vector(n, p, c, rc)) return;
  c.Ss = c.M / 4.0f;
  const int nfree = prepared.nfree;
  if (wa::DERIV.size() < static_cast<std::size_t>(run_dimensions::MaxPARAM))
    wa::DERIV = latx::barray1<float>(run_dimensions::MaxPARAM);
  float* d = wa::DERIV.data();
  std::fill(d, d + nfree, 0.0f);
  const std::size_t at = static_cast<std::size_t>(n - 1);
  prepared.F2[at] = pi_::Phase_Structure_Factor(n, p, c.iph, c.H, rc.hkl, c.Ss, pi_::Sf_Kinds::constant_wavelength);
  std::copy(d, d + nfree, prepared.rows.data() + at * nfree);
  prepared.H[at] = c.H, prepared.Ss[at] = c.Ss;
  prepared.ready[at] = 1;
}

// The structure factor of reflection n prepared for the vector and Ss of c,
// its derivatives in DERIV (cleared before), as Phase_Structure_Factor
// leaves them.
bool take_prepared_factor(int n, int p, const Cw_Reflection& c, float& F2) {
  if (prepared.p != p || n < 1 || n > prepared.count || prepared.nfree != cm::Job_Options.NFREE) return false;
  const std::size_t at = static_cast<std::size_t>(n - 1);
  if (!prepared.ready[at] || prepared.Ss[at] != c.Ss || prepared.H[at][0] != c.H[0] || prepared.H[at][1] != c.H[1] ||
      prepared.H[at][2] != c.H[2])
    return false;
  F2 = prepared.F2[at];
  const float* row = prepared.rows.data() + at * prepared.nfree;
  std::copy(row, row + prepared.nfree, wa::DERIV.data());
  return true;
}

// The general reflection routine; on the optimised path of profile 7 (tch)
// without layer broadening and without the derivatives of the phase shifts.
// With widths_only, the geometry and the widths alone.
void cw_reflection_values(int n, int p, bool& negG, bool& negL, bool tch, bool widths_only = false) {
  if (!widths_only) {
    pi_::Clear_Deriv();
    if (n == 1) pi_::New_Pass(p);
  }
  const pa::Reflection_Code rc = pa::Decode_Reflection(wa::IREFS(n, p));
  Cw_Reflection c;
  c.iph = rc.phase, c.w = rc.wavelength;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(c.iph, p);
  c.r = pa::Ring_Slot(n), c.code = tch ? 7 : kp.Npr;
  if (kp.Cont == 0) return;
  c.uvw = c.w == 2 && cm::Patterns(p).Ratio_Neg != 0 ? sl::U_Lam2 : sl::U;
  c.g = wa::SPEC_REF(n, p) ? wa::ICOD(n, p) : 0;
  if (!cw_geometry(n, p, c, rc)) return;
  cw_widths(n, p, c, tch, negG, negL);
  if (widths_only) return;
  pi_::Take_Intensity_Factor(n, p, c.iph, c.w == 2 ? 2 : 1, wa::REFS(n, 4, p));

  // Intensity and stored derivative factors.
  float I = 0.0f;
  if (!take_prepared_factor(n, p, c, I))
    I = pi_::Phase_Structure_Factor(n, p, c.iph, c.H, rc.hkl, c.Ss, pi_::Sf_Kinds::constant_wavelength);
  wa::FF(n, p) = I;
  const bool derivatives = cm::Job_Options.NFREE != 0;
  if (pa::Services.Preferred_Orientation)
    pa::Services.Preferred_Orientation(p, c.w, n, c.iph, c.M, c.Ss, c.H, c.Q, c.sin2, I, derivatives);
  else
    wa::CORR(n, p) = 1.0f;
  if (!derivatives) return;
  cw_intensity_factors(p, c, I, tch);
  pi_::Store_Ring_Row(c.r);
}

// The reflection's values, then its peak in the ring for the point routine
// (also when the routine returned early: the point routine reads the ring as
// it would read the reflection's arrays).
void cw_reflection(int n, int p, bool& negG, bool& negL, bool tch) {
  cw_reflection_values(n, p, negG, negL, tch);
  const int iph = pa::Reflection_Phase(wa::IREFS(n, p));
  pi_::Store_Peak_Ring(n, p, iph, pa::Ring_Slot(n), !tch, tch || cm::Phase_Patterns(iph, p).Npr == 7);
  if (!tch) store_point_setup(n, p);
}

}  // namespace

void Reflection_Profile_Cw(int n, int p, bool& negG, bool& negL) { cw_reflection(n, p, negG, negL, false); }

void Reflection_Widths_Cw(int n, int p, bool tch) {
  std::vector<Held_Line> unlisted;  // (the pass lists a clamped width)
  std::vector<Held_Line>* const held = std::exchange(held_lines, &unlisted);
  bool negG = false, negL = false;
  cw_reflection_values(n, p, negG, negL, tch, true);
  held_lines = held;
}

bool Reflections_Apart_Possible(int p) {
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    if (cm::Phase_Patterns(k, p).Cont == 0) continue;
    const int jbt = cm::Phases(k).Jbt;
    if (jbt != 0 && std::abs(jbt) != 2 && std::abs(jbt) != 3) return false;
  }
  return true;
}

void Reflection_Profile_Cw_Apart(int n, int p, bool& negG, bool& negL, std::vector<Held_Line>& lines) {
  if (wa::DERIV.size() < static_cast<std::size_t>(run_dimensions::MaxPARAM))
    wa::DERIV = latx::barray1<float>(run_dimensions::MaxPARAM);
  held_lines = &lines;
  cw_reflection(n, p, negG, negL, false);
  held_lines = nullptr;
}

void Write_Held_Line(const Held_Line& line) {
  runtime_io::write_formatted(pa::Listing_Unit, "(a,f8.3,a,i4,a)", line.text, line.position, " for phase no. ",
                              line.phase, line.tail);
}

void Prepare_Structure_Factors(int p, int count, Chunk_Runner run) {
  Drop_Prepared_Structure_Factors();
  const int nfree = std::max(cm::Job_Options.NFREE, 0);
  const std::size_t size = static_cast<std::size_t>(std::max(count, 0));
  prepared.p = p, prepared.nfree = nfree, prepared.count = count;
  prepared.ready.assign(size, 0);
  prepared.H.resize(size), prepared.Ss.resize(size), prepared.F2.resize(size);
  prepared.rows.resize(size * static_cast<std::size_t>(nfree));
  constexpr int Chunk = 32;
  run((count + Chunk - 1) / Chunk,
      [](int chunk, void* context) {
        const int last = std::min(*static_cast<const int*>(context), (chunk + 1) * Chunk);
        for (int n = chunk * Chunk + 1; n <= last; ++n) prepare_factor(n);
      },
      &count);
}

void Drop_Prepared_Structure_Factors() { prepared = Prepared_Factors{}; }
void Lay_Out_Point_Setups(int slots) {
  if (point_setups.size() <= static_cast<std::size_t>(slots)) point_setups.resize(static_cast<std::size_t>(slots) + 1);
  setup_columns.fit(point_setups.size());
}
void Reflection_Profile_Cw_Opt_Tch(int n, int p, bool& negG, bool& negL) { cw_reflection(n, p, negG, negL, true); }

namespace {

pi_::Family general_family(int phase, int p) {
  const int code = cm::Phase_Patterns(phase, p).Npr;
  return code == 7 ? pi_::cw7 : code == 12 ? pi_::cw12 : pi_::cw_generic;
}

// Eight reflections of the pseudo-Voigt (profile 5) at a point, from ring
// slot r and reflection n: what the loop forms of each, as it forms them one
// at a time. Its window (bit l for lane l: x2 <= Wdt^2, or not a number);
// the weight w of the reflection, its share F2 corr w of the point's value,
// its formed value max(y A, 0), and its factors.
struct Pv_Lanes {
  unsigned inside = 0;
  alignas(32) float delta[8], dlnf[8], w[8], term[8], formed[8];
  alignas(32) float dh[8], dz[8], dc[8], fa[8], fb[8], shape[8];
};

// The reflections' columns by n of Pass_Columns, for the lanes.
struct Lane_Columns {
  const float *fwhm, *position, *K3, *F2, *corr;
};

// The values and factors at point x of the lanes of given (bit l for lane
// l) among the eight reflections from n at ring slot r: false (none formed)
// where a set-up in the slots is not that of its reflection, width and
// position. In each lane the operations of the loop (Asymmetry_Factor_Of,
// the pseudo-Voigt's value, slope and eta factor, generic_factors) in their
// order and precision, without contraction, the exponentials by the same
// calls one lane at a time.
__attribute__((target("avx2"))) bool pv_lanes(float x, float wdt2, int n, std::size_t r, unsigned given,
                                               const Setup_Columns& sc, const Lane_Columns& rc, Pv_Lanes& l) {
  const __m256 H = _mm256_loadu_ps(sc.H.data() + r);
  const __m256i ns = _mm256_add_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256 same_n =
      _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sc.n.data() + r)), ns));
  const __m256 same = _mm256_and_ps(same_n, _mm256_and_ps(_mm256_cmp_ps(H, _mm256_loadu_ps(rc.fwhm + n), _CMP_EQ_OQ),
                                                          _mm256_cmp_ps(_mm256_loadu_ps(sc.tt.data() + r),
                                                                        _mm256_loadu_ps(rc.position + n), _CMP_EQ_OQ)));
  if ((static_cast<unsigned>(_mm256_movemask_ps(same)) & given) != given) return false;
  const __m256 delta = _mm256_sub_ps(_mm256_set1_ps(x), _mm256_loadu_ps(sc.x_peak.data() + r));
  const __m256 x2 = _mm256_div_ps(_mm256_mul_ps(delta, delta), _mm256_mul_ps(H, H));
  l.inside = static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(x2, _mm256_set1_ps(wdt2), _CMP_NGT_UQ))) & given;
  if (l.inside == 0) return true;
  const __m256 below = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sc.below.data() + r)));
  const unsigned asym = static_cast<unsigned>(_mm256_movemask_ps(below)) & l.inside;
  const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f), zero = _mm256_setzero_ps();
  // The exponentials of the lanes in the window (the Gaussian term) and of
  // those that take the asymmetry, in turn.
  alignas(32) float gauss_of[8], z_of[8];
  float gk[8] = {}, ek[8] = {};
  _mm256_store_ps(gauss_of, _mm256_mul_ps(_mm256_set1_ps(-peak_shapes::Four_Ln2), x2));
  const __m256 z = asym != 0 ? _mm256_div_ps(delta, H) : zero;
  if (asym != 0) _mm256_store_ps(z_of, _mm256_mul_ps(_mm256_xor_ps(z, _mm256_set1_ps(-0.0f)), z));
  for (unsigned b = l.inside; b != 0; b &= b - 1) {
    const int k = __builtin_ctz(b);
    gk[k] = peak_shapes::Exp_Tail(gauss_of[k]);
  }
  for (unsigned b = asym; b != 0; b &= b - 1) {
    const int k = __builtin_ctz(b);
    ek[k] = peak_shapes::Exp_Tail(z_of[k]);
  }
  // The asymmetry (A 1, no factors above AsyLim; A 1e-4 without its
  // derivatives where 1 - Z is not positive).
  __m256 A = one, Fa_b = zero, Fb_b = zero, dlnA_dpos = zero, dlnA_dH = zero;
  if (asym != 0) {
    const __m256 e = _mm256_setr_ps(ek[0], ek[1], ek[2], ek[3], ek[4], ek[5], ek[6], ek[7]);
    const __m256 c_a = _mm256_loadu_ps(sc.c_a.data() + r), c_b = _mm256_loadu_ps(sc.c_b.data() + r);
    const __m256 Fa = _mm256_mul_ps(_mm256_mul_ps(two, z), e);
    const __m256 z4 = _mm256_sub_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(4.0f), z), z), _mm256_set1_ps(3.0f));
    const __m256 Fb = _mm256_mul_ps(z4, Fa);
    const __m256 Z = _mm256_add_ps(_mm256_mul_ps(c_a, Fa), _mm256_mul_ps(c_b, Fb));
    const __m256 A_raw = _mm256_sub_ps(one, Z);
    const __m256 clamped = _mm256_cmp_ps(A_raw, zero, _CMP_LE_OQ);
    const __m256 dFa =
        _mm256_mul_ps(_mm256_mul_ps(two, e), _mm256_sub_ps(one, _mm256_mul_ps(_mm256_mul_ps(two, z), z)));
    const __m256 dFb = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(8.0f), z), Fa), _mm256_mul_ps(z4, dFa));
    const __m256 dZ_dz = _mm256_add_ps(_mm256_mul_ps(c_a, dFa), _mm256_mul_ps(c_b, dFb));
    const __m256 HA = _mm256_mul_ps(H, A_raw), formed_lnA = _mm256_andnot_ps(clamped, below);
    dlnA_dpos = _mm256_and_ps(formed_lnA, _mm256_div_ps(dZ_dz, HA));
    dlnA_dH = _mm256_and_ps(formed_lnA, _mm256_div_ps(_mm256_mul_ps(dZ_dz, z), HA));
    A = _mm256_blendv_ps(one, _mm256_blendv_ps(A_raw, _mm256_set1_ps(1.0e-4f), clamped), below);
    Fa_b = _mm256_and_ps(below, Fa), Fb_b = _mm256_and_ps(below, Fb);
  }
  // The pseudo-Voigt's value, -dPv/dx and dPv/deta of the Gaussian term formed once.
  const __m256 g = _mm256_setr_ps(gk[0], gk[1], gk[2], gk[3], gk[4], gk[5], gk[6], gk[7]);
  const __m256 eta = _mm256_loadu_ps(sc.eta.data() + r), one_eta = _mm256_sub_ps(one, eta);
  const __m256 f = _mm256_add_ps(one, _mm256_mul_ps(_mm256_set1_ps(4.0f), x2));
  const __m256 v =
      _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(one_eta, _mm256_set1_ps(peak_shapes::Pv_Gauss_Norm)), g),
                    _mm256_div_ps(_mm256_mul_ps(eta, _mm256_set1_ps(peak_shapes::Pv_Lorentz_Norm)), f));
  const __m256 dx = _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(eta, _mm256_set1_ps(peak_shapes::Pv_Lorentz_Dx)), _mm256_mul_ps(f, f)),
                                  _mm256_mul_ps(_mm256_mul_ps(one_eta, _mm256_set1_ps(peak_shapes::Pv_Gauss_Dx)), g));
  const __m256 dlnf = _mm256_div_ps(dx, v), y = _mm256_div_ps(v, H);
  const __m256 w = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(y, _mm256_loadu_ps(rc.K3 + n)), A),
                                 _mm256_loadu_ps(sc.scale.data() + r));
  _mm256_store_ps(l.delta, delta), _mm256_store_ps(l.dlnf, dlnf), _mm256_store_ps(l.w, w);
  _mm256_store_ps(l.term, _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(rc.F2 + n), _mm256_loadu_ps(rc.corr + n)), w));
  _mm256_store_ps(l.formed, _mm256_max_ps(zero, _mm256_mul_ps(y, A)));
  // generic_factors of profile 5 (W = H, cN = 1, the left width).
  const __m256 W2 = _mm256_mul_ps(H, H), s2 = _mm256_mul_ps(two, dlnf);
  const __m256 dH_term = asym != 0 ? _mm256_and_ps(_mm256_cmp_ps(dlnA_dH, zero, _CMP_NEQ_UQ),
                                                   _mm256_div_ps(dlnA_dH, _mm256_mul_ps(two, H)))
                                   : zero;
  _mm256_store_ps(l.dh, _mm256_add_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(s2, x2), one), _mm256_mul_ps(two, W2)),
                                      dH_term));
  const __m256 dz = _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(s2, delta), W2), dlnA_dpos);
  _mm256_store_ps(l.dz, dz), _mm256_store_ps(l.dc, _mm256_mul_ps(_mm256_set1_ps(0.5f), dz));
  // (Fa / A is Fa where A is 1, as set_asymmetry_factors takes it)
  _mm256_store_ps(l.fa, asym != 0 ? _mm256_div_ps(Fa_b, A) : zero);
  _mm256_store_ps(l.fb, asym != 0 ? _mm256_div_ps(Fb_b, A) : zero);
  const __m256 deta = _mm256_sub_ps(_mm256_div_ps(_mm256_set1_ps(peak_shapes::Pv_Lorentz_Norm), f),
                                    _mm256_mul_ps(_mm256_set1_ps(peak_shapes::Pv_Gauss_Norm), g));
  _mm256_store_ps(l.shape, _mm256_div_ps(deta, _mm256_mul_ps(H, y)));
  return true;
}

// The reflections' columns of pattern p, indexed by n (the loop calls out,
// and through the arrays every access would be recomputed), and the profile
// code of every phase: fixed through a pass, so taken at its first point;
// taken again where the arrays were laid out anew.
struct Pass_Columns {
  int p = 0;
  std::array<const void*, 5> arrays{};
  const bool* special = nullptr;
  const int* icod = nullptr;
  const float *fwhm = nullptr, *position = nullptr, *K3 = nullptr, *F2 = nullptr, *corr = nullptr;
  // With the pseudo-Voigt (5) or the axial-divergence profile (7) for every
  // phase the loop is compiled for that code alone: the same expressions,
  // without the other codes' tests (0: the code of each reflection).
  int every_code = 0;
  static std::array<const void*, 5> arrays_now() {
    return {wa::SPEC_REF.data(), wa::ICOD.data(), wa::REFS.data(), wa::FF.data(), wa::CORR.data()};
  }
  bool of(int pattern) const { return p == pattern && arrays == arrays_now(); }
  void take(int pattern, int first) {
    p = pattern, arrays = arrays_now();
    special = &wa::SPEC_REF(first, p) - first;
    icod = &wa::ICOD(first, p) - first;
    fwhm = &wa::REFS(first, 1, p) - first;
    position = &wa::REFS(first, 2, p) - first;
    K3 = &wa::REFS(first, 3, p) - first;
    F2 = &wa::FF(first, p) - first;
    corr = &wa::CORR(first, p) - first;
    every_code = cm::Job_Options.Nph >= 1 ? cm::Phase_Patterns(1, p).Npr : 0;
    for (int k = 2; k <= cm::Job_Options.Nph; ++k)
      if (cm::Phase_Patterns(k, p).Npr != every_code) every_code = 0;
  }
};

// A class row of the point loop, with its exceptions and slots.
struct Held_Row {
  int family = -1, phase = 0, variant = -1;
  const std::uint8_t* cls = nullptr;
  pi_::Row_Exceptions exceptions;
  bool strain = true;  // whether a parameter of the row takes the strain class of profile 7
  pi_::Class_Slots slots;
  bool is(int f, int ph, int v) const { return f == family && ph == phase && v == variant; }
};

// The class row the point loop took last on this thread, and the one before
// it (points where reflections on both sides of the asymmetry limit go from
// one to the other), kept from point to point through the pass.
struct Class_Row_Held {
  int stamp = -1, p = 0, nfree = -1;
  Held_Row rows[2];
  int at = 0;  // the row taken last, rows[at]
  Pass_Columns columns;
  Point_Setup made;  // the set-up of a reflection that has none in the ring, made at the point
  Pv_Lanes lanes;
};
thread_local Class_Row_Held class_row_held;

// Makes the class row of family, phase and variant the one taken last: the
// row before it if it is that one, otherwise formed in place of that row.
__attribute__((noinline)) Held_Row& change_row(Class_Row_Held& held, pi_::Family family, int phase, int p,
                                               int variant) {
  held.at ^= 1;
  Held_Row& row = held.rows[held.at];
  if (row.is(family, phase, variant)) return row;
  row.family = family, row.phase = phase, row.variant = variant;
  row.cls = pi_::Class_Row(family, phase, p, variant);
  row.exceptions = pi_::Last_Row_Exceptions();
  pi_::Make_Class_Slots(row.cls, held.nfree, row.slots);
  row.strain = false;
  for (int e = 0; e < row.exceptions.count; ++e) row.strain = row.strain || row.exceptions.c[e] == pc::strain7;
  return row;
}

thread_local std::vector<Row_Term> row_terms;
thread_local std::vector<pi_::Classified_Term> run_terms;
thread_local std::vector<float> factor_store;

}  // namespace

void Point_Profile_Cw(int i, int p, float x) {
  const int nfree = cm::Job_Options.NFREE;
  float* const deriv = wa::DERIV.data();
  std::fill(deriv, deriv + std::max(nfree, 0), 0.0f);
  pi_::Route_Point_Start(p, general_family);
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  cp.x_point = x;
  float sum = 0.0f;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int first = pa::FirstRefl(p), last = pa::LastRefl(p);
  const bool derivatives = std::abs(pat.Job) < 2 && nfree > 0;
  if (first == 0) {
    pi_::Point_Tail(i, p, sum, profile_background::Variable::two_theta, background_state);
    return;
  }
  const float wdt2 = pat.Wdt * pat.Wdt;
  Class_Row_Held& held = class_row_held;
  if (held.stamp != pi_::Pass_Stamp(p) || held.p != p || held.nfree != nfree) {
    held = Class_Row_Held{};
    held.stamp = pi_::Pass_Stamp(p), held.p = p, held.nfree = nfree;
  }
  Pass_Columns& columns = held.columns;
  if (!columns.of(p)) columns.take(p, first);
  const bool* const special = columns.special;
  const int* const icod = columns.icod;
  const float *const fwhm = columns.fwhm, *const position = columns.position, *const K3 = columns.K3;
  const float *const F2 = columns.F2, *const corr = columns.corr;
  Held_Row* row = &held.rows[held.at];
  // The class row of the last reflection serves the next one of the same
  // family, phase and variant, at this point and the next ones of the pass
  // (the tables change only with a new pass), as does the row before it.
  const auto take_row = [&](pi_::Family family, int phase, int variant) {
    if (!row->is(family, phase, variant)) row = &change_row(held, family, phase, p, variant);
  };
  float* formed = pa::Formed_Row(i, p);
  const std::size_t setups = point_setups.size();
  // The ring slots of first..last follow each other round the ring.
  const int ring = pa::Ring_Length > 0 ? pa::Ring_Length : run_dimensions::MaxOVERL;
  const int every_code = columns.every_code;
  // The terms of the point's reflections: their values and factors are
  // formed apart from the rows, so that the divisions of one reflection do
  // not wait for the row of the one before.
  const std::size_t reach = static_cast<std::size_t>(last - first + 1);
  if (row_terms.size() < reach) {
    row_terms.resize(reach), run_terms.resize(reach);
    factor_store.resize(reach * pc::count);
  }
  Row_Term* const terms = row_terms.data();
  pi_::Classified_Term* const run = run_terms.data();
  std::size_t stride = 0;
  const float* const rows = pa::Dersto_Rows(stride);
  int count = 0;
  // The reflections from n (at ring slot r, advanced past them) eight at a
  // time, when the pattern's every phase is of profile 5: how many were
  // taken. Fewer than eight at the end are taken as the last lanes of the
  // eight that end with them (the reflections before them formed, their
  // columns and set-ups filled in), so that no lane reads past the point's
  // reflections. None are taken where the slots wrap round the ring, or
  // where one has no set-up there for its width and position (the loop then
  // takes the first alone).
  Pv_Lanes& lanes = held.lanes;
  const Lane_Columns lane_columns{fwhm, position, K3, F2, corr};
  const auto pv_group = [&](int n, int& r) {
    const int m = std::min(8, last - n + 1), n0 = n + m - 8, r0 = r + m - 8;
    if (n0 < 1 || r0 < 1 || r + m - 1 > ring ||
        !pv_lanes(x, wdt2, n0, static_cast<std::size_t>(r0), 0xffu << (8 - m) & 0xffu, setup_columns, lane_columns,
                  lanes))
      return 0;
    const unsigned inside = lanes.inside;
    float point_sum = sum;
    for (unsigned b = inside; b != 0; b &= b - 1) {
      const int l = __builtin_ctz(b);
      if (formed != nullptr) formed[n0 + l] = lanes.formed[l];
      point_sum += lanes.term[l];
    }
    sum = point_sum;
    if (derivatives) {
      // (held apart from the loop's references, which the stores could reach)
      int c = count;
      Row_Term* const term = terms;
      pi_::Classified_Term* const term_run = run;
      float* const store = factor_store.data();
      for (unsigned b = inside; b != 0; b &= b - 1, ++c) {
        const int l = __builtin_ctz(b), k = n0 + l;
        float* const factor = store + static_cast<std::size_t>(c) * pc::count;
        factor[pc::one] = 1.0f, factor[pc::zero] = 0.0f;
        factor[pc::dh] = lanes.dh[l], factor[pc::dz] = lanes.dz[l], factor[pc::dc] = lanes.dc[l];
        factor[pc::fa] = lanes.fa[l], factor[pc::fb] = lanes.fb[l], factor[pc::shape] = lanes.shape[l];
        const std::size_t at = static_cast<std::size_t>(r0 + l);
        term[c] = {k, setup_columns.key[at], special[k] ? icod[k] : 0};
        term_run[c] = {rows + (at - 1) * stride, lanes.w[l], factor};
      }
      count = c;
    }
    // The peak of the last reflection in the window, as the loop leaves it.
    cp.phase = point_setups[static_cast<std::size_t>(r + m - 1)].phase;
    if (inside != 0) {
      const int l = 31 - __builtin_clz(inside);
      const std::size_t at = static_cast<std::size_t>(r0 + l);
      cp.x_peak = setup_columns.x_peak[at], cp.delta = lanes.delta[l], cp.fwhm = setup_columns.H[at];
      cp.below_asylim = setup_columns.below[at] != 0, cp.dlnf = lanes.dlnf[l];
    }
    r = r + m > ring ? r + m - ring : r + m;
    return m;
  };
  const auto loop = [&](auto one_code) {
    constexpr int only_code = decltype(one_code)::value;
    Point_Setup& made = held.made;
    const auto one = [&](int n, int r) __attribute__((always_inline)) {
      const float H = fwhm[n], tt = position[n];
      const Point_Setup* s = static_cast<std::size_t>(r) < setups ? &point_setups[static_cast<std::size_t>(r)] : nullptr;
      if (s == nullptr || s->n != n || s->H != H || s->tt != tt) made = make_point_setup(n, p, r), s = &made;
      const int phase = s->phase, code = only_code != 0 ? only_code : s->code;
      cp.phase = phase;
      const int g = special[n] ? icod[n] : 0;
      const pa::Peak_Ring_Type& peak = s->peak;
      const float delta = x - peak.x_peak;
      // The point's side of the peak gives the width (the right half of profile 11).
      const float Hr = s->Hr;
      const float W = code == 11 && delta > 0.0f ? Hr : H;
      const float x2 = delta * delta / (W * W);
      if (x2 > wdt2) return;
      cp.x_peak = peak.x_peak;
      cp.delta = delta;
      cp.fwhm = H;
      cp.below_asylim = tt <= pat.AsyLim;
      const bool plain = plain_shape(code);
      float eta = s->shape.eta;
      if (plain) {
        if (code != 5) cp.sl = s->shape.sl, cp.dl = s->shape.dl;
      } else {
        set_point_shape(n, p, phase, code, H, tt);
        eta = pa::ETA(phase, p);
      }
      float N = 0.0f, Hs = H, eta_s = eta, Hf = 0.0f, eta_f = 0.0f;
      if (code == 11) {
        const float etar = pa::ETAR(phase, p);
        cp.fwhm_right = Hr;
        N = ((eta * 1.0126586f + 2.128934f) * H + (etar * 1.0126586f + 2.128934f) * Hr) * 0.25f;
        Hf = Hr, eta_f = etar;
        if (delta > 0.0f) Hs = Hr, eta_s = etar, Hf = H, eta_f = eta;
      }
      const float tan_t = s->tan_t;
      if (code == 4) set_triple_peaks(p, phase, tan_t), eta = pa::ETA(phase, p);
      pi_::Asymmetry a;
      if (cp.below_asylim) a = pi_::Asymmetry_Factor_Of(cp.delta, H, s->c_a, s->c_b);
      // The pseudo-Voigt's Gaussian term serves its value, slope and eta factor.
      float gauss = 0.0f, y = 0.0f;
      if (code == 5) {
        gauss = peak_shapes::Exp_Tail(-peak_shapes::Four_Ln2 * x2);
        const float v = peak_shapes::Pv_Value_Of(eta, x2, gauss);
        cp.dlnf = peak_shapes::Pv_Dx_Of(eta, x2, gauss) / v;
        y = v / H;
      } else if (plain && !cp.below_asylim) {
        // The symmetric pseudo-Voigt, in line (as the axial-divergence routine gives it without asymmetry).
        cp.dlnf = 0.0f;
        latx_powderprofiles_finger::psvoigtian_of(cp.x_point, cp.x_peak, eta, H, s->inv_H, cp.dydt, cp.dydh, cp.dyde,
                                                  y);
        cp.dydsl = cp.dyddl = 0.0f;
      } else if (plain) {
        cp.dlnf = 0.0f;
        if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
        latx_powderprofiles_finger::prof_val(eta, H, cp.sl, cp.dl, cp.x_point, cp.x_peak, cp.dydt, cp.dydh, cp.dyde,
                                             cp.dydsl, cp.dyddl, y, cp.below_asylim, cp.dl_zero);
      } else {
        y = peak_shapes::Peak_Shape_Value(p, code, x2, cp.x_peak);
      }
      const float w = y * K3[n] * a.A * s->scale;
      if (formed != nullptr) formed[n] = std::max(y * a.A, 0.0f);
      sum += F2[n] * corr[n] * w;
      if (!derivatives) return;
      float* const factor = factor_store.data() + static_cast<std::size_t>(count) * pc::count;
      factor[pc::one] = 1.0f, factor[pc::zero] = 0.0f;
      pi_::Family family = pi_::cw_generic;
      int variant = cp.below_asylim ? pi_::below_bit : 0;
      if (code == 7) {
        family = pi_::cw7;
        take_row(family, phase, variant);
        if (!pi_::tch_factors_of(y, a, 0.5f, peak, s->HG, s->hss, s->xi, tan_t, factor, row->strain || g != 0))
          return;
      } else if (code == 12) {
        family = pi_::cw12;
        if (!pi_::Axial_Pv_Factors(p, y, a, factor)) return;
      } else {
        const bool right = code == 11 && cp.delta > 0.0f;
        if (code == 11) {
          if (right) variant |= pi_::right_bit;
          if (cp.x_peak > 90.0f) variant |= pi_::high_angle_bit;
        }
        const float cN = code == 11 ? Hs * 0.25f * (eta_s * 1.0126586f + 2.128934f) / N : 1.0f;
        generic_factors(p, code, y, W, x2, cN, !right, H, a, tan_t, N, Hs, eta, gauss, factor);
        if (code == 11) split_far_factors(N, Hf, eta_f, right, H, a, factor);
      }
      terms[count] = {n, Row_Term::key_of(family, phase, variant), g};
      run[count] = {rows + static_cast<std::size_t>(r - 1) * stride, w, factor};
      ++count;
    };
    for (int n = first, r = pa::Ring_Slot(first); n <= last;) {
      if constexpr (only_code == 5) {
        if (pi_::Pv_Lanes_On) {
          const int m = pv_group(n, r);
          if (m > 0) {
            n += m;
            continue;
          }
        }
      }
      one(n, r);
      ++n, r = r == ring ? 1 : r + 1;
    }
  };
  if (every_code == 5) loop(std::integral_constant<int, 5>{});
  else if (every_code == 7) loop(std::integral_constant<int, 7>{});
  else loop(std::integral_constant<int, 0>{});
  const int terms_count = count;
  for (int t = 0; t < terms_count; ++t) {
    const Row_Term& term = terms[t];
    take_row(term.family(), term.phase(), term.variant());
    if (!pi_::Route_On && row->slots.fits) {
      // The terms that follow with the same class row, up to one with its
      // own profile slots (whose corrections follow its row), added at once.
      const int key = term.key;
      int end = t + 1;
      if (term.g == 0)
        while (end < terms_count && terms[end].key == key && terms[end].g == 0) ++end;
      if (end < terms_count && terms[end].key == key && terms[end - 1].g == 0) ++end;
      pi_::Add_Classified_Rows(deriv, run + t, end - t, row->slots, nfree);
      t = end - 1;
    } else if (pi_::Route_On) {
      pi_::Route_Add(term.n, run[t].row, run[t].w, run[t].factor, row->cls);
    } else {
      pi_::Add_Classified_To(deriv, run[t].row, run[t].w, run[t].factor, row->exceptions, nfree);
    }
    const Row_Term& last_term = terms[t];
    if (last_term.g != 0)
      pi_::Add_Special_Corrections(last_term.family(), run[t].row, run[t].w, run[t].factor, row->cls, last_term.phase(), p,
                                   last_term.variant(), last_term.g);
  }
  pi_::Point_Tail(i, p, sum, profile_background::Variable::two_theta, background_state);
}

void Tch_Point_Derivatives(int p, int n, int r, int g, float w, float y, float Fa, float Fb, float A,
                           bool skip_size) {
  (void)skip_size;  // the size coefficients of the phase's class table follow the same rule
  const pa::Current_Peak_Type& cp = pa::Current_Peak;
  pi_::Asymmetry a;
  a.A = A, a.Fa = Fa, a.Fb = Fb;
  float factor[pc::count];
  factor[pc::one] = 1.0f, factor[pc::zero] = 0.0f;
  if (!pi_::Tch_Factors(p, n, r, y, a, 0.5f, pi_::Tch_Width_Derivatives(n, p), factor)) return;
  const int variant = cp.below_asylim ? pi_::below_bit : 0;
  const std::uint8_t* cls = pi_::Class_Row(pi_::cw7, cp.phase, p, variant);
  const float* row = pa::Dersto_Row(r);
  pi_::Add_Classified(row, w, factor, cls, cm::Job_Options.NFREE);
  pi_::Add_Special_Corrections(pi_::cw7, row, w, factor, cls, cp.phase, p, variant, g);
}

void Axial_Pv_Point_Derivatives(int p, int r, int g, float w, float y, float Fa, float Fb, float Z, float A) {
  (void)Z;
  const pa::Current_Peak_Type& cp = pa::Current_Peak;
  pi_::Asymmetry a;
  a.A = A, a.Fa = Fa, a.Fb = Fb;
  float factor[pc::count];
  factor[pc::one] = 1.0f, factor[pc::zero] = 0.0f;
  if (!pi_::Axial_Pv_Factors(p, y, a, factor)) return;
  const int variant = cp.below_asylim ? pi_::below_bit : 0;
  const std::uint8_t* cls = pi_::Class_Row(pi_::cw12, cp.phase, p, variant);
  const float* row = pa::Dersto_Row(r);
  pi_::Add_Classified(row, w, factor, cls, cm::Job_Options.NFREE);
  pi_::Add_Special_Corrections(pi_::cw12, row, w, factor, cls, cp.phase, p, variant, g);
}

void Cw_Peak_Values(int n, int p, int first, int last, float* values) {
  pa::Current_Peak_Type& cp = pa::Current_Peak;
  const int phase = pa::Reflection_Phase(wa::IREFS(n, p));
  cp.phase = phase;
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, p);
  const int code = kp.Npr;
  const float tt = wa::REFS(n, 2, p), H = wa::REFS(n, 1, p);
  const float Hr = code == 11 ? wa::HALFL(n, p) : H;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  cp.below_asylim = tt <= pat.AsyLim;
  cp.fwhm = H;
  cp.fwhm_right = Hr;
  cp.x_peak = pi_::Cw_Peak_Position(phase, p, tt, true);
  set_point_shape(n, p, phase, code, H, tt);
  const float theta = tt / 2.0f;
  const float t = latx_math_general::sind_sp(theta) / latx_math_general::cosd_sp(theta);
  const float t2 = cp.below_asylim ? std::tan(2.0f * std::atan(t)) : 0.0f;
  if (code == 4) set_triple_peaks(p, phase, t);
  const float K = wa::REFS(n, 3, p) * wa::CORR(n, p);
  for (int i = first; i <= last; ++i) {
    cp.x_point = wa::TXV(i, p);
    cp.delta = cp.x_point - cp.x_peak;
    const float W = cp.delta > 0.0f ? Hr : H;
    const float x2 = cp.delta * cp.delta / (W * W);
    const float A = cp.below_asylim ? pi_::Asymmetry_Factor(phase, p, cp.delta, H, t, t2).A : 1.0f;
    const float y = peak_shapes::Peak_Shape_Value(p, code, x2, cp.x_peak);
    values[i - first] = A * K * y;
  }
}

void Cw_Peak_Value_At_Point(int i, int n, int p, float& value) { Cw_Peak_Values(n, p, i, i, &value); }

}  // namespace profile_calculation
