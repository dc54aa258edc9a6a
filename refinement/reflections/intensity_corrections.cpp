// The correction routines of constant-wavelength, time-of-flight and
// energy-dispersive reflections: the product of their factors and its
// derivatives by the parameters of each factor.
#include "intensity_corrections.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "run_messages.h"
#include "work_arrays.h"

namespace intensity_corrections {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;

// Radians per degree: angles are multiplied by it before a sine and divided by it to hand degrees
// to the plate and cylinder factors.
constexpr double Degree = 0.017453292519943295;

// Stops the run on a preferred-orientation model the pattern's Nor does not
// name, after the line and field of the control file it was read from.
void illegal_nori(const cm::Pattern_Type& pat, std::string_view text) {
  // Where_Read gets the address of Nor itself, so pat has to come in by reference; a copied
  // pattern would have another address. An empty answer leaves the stop message without a reason
  // line.
  const std::string where = control_reader::Where_Read(&pat.Nor);
  run_messages::Stop_With_Reasons(where.empty() ? std::vector<std::string>{} : std::vector<std::string>{where}, text);
}
constexpr int Bov_Slot = 2, Pref1_Slot = 12, Pref2_Slot = 13;
constexpr int First_Axis_Slot = 85;  // MD-r of direction k at 85 + 2(k - 1), its fraction next
// Five (r, fraction) pairs fill slots 85 to 94. A sixth would run into slots 95 and 96, which the
// peak-shift bound of the geometry code reads as displacements.
constexpr int Max_Axes = 5;
constexpr int Extinc_Slot = 17, Abs1_Slot = 41, Abs2_Slot = 42;  // time of flight

// The orientation factor with its derivatives by profile slots.
struct Orientation {
  double P = 1.0;
  // Holds profile slots, not parameter numbers; add_common turns each slot into its refined
  // parameter through Prof_Lcode.
  std::vector<std::pair<int, double>> dP;  // (slot, dP/d slot)
};

vec3<double> direction(const cm::Phase_Pattern_Type& kp, int a) {
  return {kp.PO_Axis(1, a), kp.PO_Axis(2, a), kp.PO_Axis(3, a)};
}

// The factor of model nor for reflection H of phase k in pattern p.
Orientation orientation(int p, int k, int nor, const vec3<float>& H, const mat3<float>& Q) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
  const vec3<double> h{H[0], H[1], H[2]};
  Orientation o;
  if (nor == 0 || nor == 1) {
    vec3<double> axis = direction(kp, 1);
    // A direction left at zero becomes 0 0 1. Without this Cos_Angle would return 1 for the null
    // vector, as if every reflection lay along the axis.
    if (std::abs(axis[0]) + std::abs(axis[1]) + std::abs(axis[2]) < 1.0e-6) axis = {0.0, 0.0, 1.0};
    const double c = Cos_Angle(h, axis, Q), g1 = kp.Prof_Par(Pref1_Slot), g2 = kp.Prof_Par(Pref2_Slot);
    if (nor == 0) {
      // The absolute cosine folds alpha into 0 to pi/2, so H and -H get the same factor.
      // March_Dollase needs no such fold because it uses only the square of the cosine.
      const Factor e = Exponential_Orientation(g1, g2, std::acos(std::abs(c)));
      o.P = e.f;
      o.dP = {{Pref1_Slot, e.d1}, {Pref2_Slot, e.d2}};
    } else {
      const Factor m = March_Dollase(g1, c);
      // March_Dollase knows nothing of G2, so the mixing and its chain rule are done here. With G2
      // = 0.2 and a density of 1.5, P = 0.2 + 0.8 * 1.5 = 1.4 and dP/dG2 = 1 - 1.5 = -0.5.
      o.P = g2 + (1.0 - g2) * m.f;
      o.dP = {{Pref1_Slot, (1.0 - g2) * m.d1}, {Pref2_Slot, 1.0 - m.f}};
    }
    return o;
  }
  const int n = std::clamp(kp.naxes, 0, Max_Axes);
  double sum_f = 0.0, sum_fp = 0.0;
  std::vector<Factor> pk;
  for (int a = 1; a <= n; ++a) {
    // Direction a = 3 has its r in slot 85 + 4 = 89 and its fraction in slot 85 + 5 = 90.
    const double r = kp.Prof_Par(First_Axis_Slot + 2 * (a - 1)), f = kp.Prof_Par(First_Axis_Slot + 2 * a - 1);
    const double c = Cos_Angle(h, direction(kp, a), Q);
    pk.push_back(nor == 3 ? March_Dollase_Cone(r, c, kp.N_Int_steps) : March_Dollase(r, c));
    sum_f += f;
    sum_fp += f * pk.back().f;
  }
  // With no directions, or fractions that cancel, the default P = 1 with no derivatives is
  // returned instead of dividing by zero.
  if (std::abs(sum_f) < 1.0e-12) return o;
  o.P = sum_fp / sum_f;
  // A second pass is needed because the derivatives use the finished P and sum_f. The fractions
  // need not add up to 1: densities 2 and 1 with fractions 1 and 3 give P = 5/4 = 1.25, and the
  // derivative by the first fraction is (2 - 1.25)/4 = 0.1875.
  for (int a = 1; a <= n; ++a) {
    const double f = kp.Prof_Par(First_Axis_Slot + 2 * a - 1);
    const Factor& m = pk[static_cast<std::size_t>(a - 1)];
    o.dP.push_back({First_Axis_Slot + 2 * (a - 1), f * m.d1 / sum_f});
    o.dP.push_back({First_Axis_Slot + 2 * a - 1, (m.f - o.P) / sum_f});
  }
  return o;
}

// Adds rather than assigns, so several slots tied to one parameter number accumulate. Number 0, a
// fixed parameter, and numbers beyond the array are ignored.
void add_derivative(int n, double value) {
  if (n >= 1 && static_cast<std::size_t>(n) <= wa::DERIV.size()) wa::DERIV(n) += static_cast<float>(value);
}

// DERIV(1..NFREE) times the product; false when no derivative is wanted.
bool scale_derivatives(bool derivatives, double c) {
  // The limit keeps the loop inside DERIV when NFREE exceeds its size.
  const int nfree = std::min(cm::Job_Options.NFREE, static_cast<int>(wa::DERIV.size()));
  if (!derivatives || nfree <= 0) return false;
  // (a product of 1, as without corrections, leaves every derivative as it is)
  if (c == 1.0) return true;
  float* d = wa::DERIV.data();
  for (int i = 0; i < nfree; ++i) d[i] = static_cast<float>(d[i] * c);
  return true;
}

// The derivatives of the Bov and orientation factors; rest is the product of the other factors.
void add_common(int p, int k, const Orientation& o, double t, double ss, double f0_rest) {
  // Each term is the uncorrected F2 times all factors but the one differentiated, so nothing is
  // divided by a factor that may be zero.
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
  add_derivative(kp.Prof_Lcode(Bov_Slot), f0_rest * o.P * t * (-2.0 * ss));
  for (const auto& [slot, dp] : o.dP) add_derivative(kp.Prof_Lcode(slot), f0_rest * t * dp);
}

// The absorption of a constant-wavelength reflection at theta by muR of its wavelength.
double absorption_cw(int p, int w, double theta) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const double x = pat.muR(std::clamp(w, 1, 2));
  // Written as a negated comparison so that a NaN muR also gives no absorption.
  if (!(x > 1.0e-6)) return 1.0;
  switch (pat.Iabscor) {
    case 1: return Flat_Plate_Transmission(x, theta).f;
    case 2: return Hewat_Cylinder(x, std::sin(theta * Degree)).f;
    case 4: return Cylinder_Transmission(x, theta).f;
    default: return 1.0;
  }
}

// sin(theta) of the bank of a time-of-flight pattern: half the ninth global
// parameter (2 sin theta), or from the bank's 2theta.
double bank_sin(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  // A ninth parameter of 1.0 gives 0.5, a Bragg angle of 30 degrees. Values outside 0 to 2 fall
  // back to the bank angle, and without one to 1, which is backscattering.
  const double s = 0.5 * pat.Glb_Par(9);
  if (s > 0.0 && s <= 1.0) return s;
  return pat.Bank_2Theta > 0.0f ? std::sin(0.5 * pat.Bank_2Theta * Degree) : 1.0;
}

// The time-of-flight absorption at the wavelength lambda with its derivatives by slots 41 and 42.
Factor absorption_tof(int p, int k, double lambda, double s) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
  const double a1 = kp.Prof_Par(Abs1_Slot), a2 = kp.Prof_Par(Abs2_Slot), x = a1 * lambda;
  Factor a;
  switch (cm::Patterns(p).Iabscor) {
    case 1: a = Normal_Plate(x, 2.0 * std::asin(std::clamp(s, 0.0, 1.0)) / Degree); break;
    case 2: a = Hewat_Cylinder(x, s); break;
    case 3: {
      // Returns directly: this form depends on both slots and its derivatives are already by them,
      // unlike the other cases, which give d/dx.
      const double e = std::exp(-a1 * lambda - a2 * lambda * lambda);
      return {e, -lambda * e, -lambda * lambda * e};
    }
    case 4: a = Cylinder_Bank_Transmission(x, s); break;
    default: return {1.0};
  }
  // Chain rule for x = a1 lambda: dx/da1 = lambda. Slot 42 does not enter these models, hence the
  // 0.
  return {a.f, a.d1 * lambda, 0.0};
}

}  // namespace

void Preferred_Orientation(int Ipat, int w, int Iref, int Iph, float M, float Ss, const vec3<float>& H,
                           const mat3<float>& Q, float sin2_theta, float& F2, bool derivatives) {
  (void)M;
  const cm::Pattern_Type& pat = cm::Patterns(Ipat);
  if (pat.Nor < 0 || pat.Nor > 3) illegal_nori(pat, " Illegal value of NORI  ");
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const double sin_t = std::sqrt(std::clamp(static_cast<double>(sin2_theta), 0.0, 1.0));
  const double theta = std::asin(sin_t) / Degree;
  const double t = std::exp(-2.0 * kp.Prof_Par(Bov_Slot) * Ss);
  const Orientation o = orientation(Ipat, Iph, pat.Nor, H, Q);
  const bool micro = (pat.Patt_More == 1 || pat.Patt_More == 3) && (pat.Ilo == 0 || pat.Ilo == 3 || pat.Ilo == -1);
  // The default Factor is 1 with zero derivatives, so the product below needs no separate case.
  const Factor mi = micro ? Microabsorption(pat.Glb_Par(10), pat.Glb_Par(11), pat.Glb_Par(12), sin_t) : Factor{};
  const double weight = w == 2 ? pat.Lambda_Ratio(2) : 1.0;
  const double rest = absorption_cw(Ipat, w, theta) * Correction_Table_Factor(Ipat, wa::REFS(Iref, 2, Ipat));
  const double c = t * o.P * mi.f * weight * rest;
  wa::CORR(Iref, Ipat) = static_cast<float>(c);
  // The uncorrected value must be kept before F2 is overwritten, as the derivative terms below are
  // built on it.
  const double f0 = F2;
  F2 = static_cast<float>(f0 * c);
  // Scaling has to come before the additions: terms added earlier would be multiplied by c a
  // second time.
  if (!scale_derivatives(derivatives, c)) return;
  add_common(Ipat, Iph, o, t, Ss, f0 * mi.f * weight * rest);
  if (micro) {
    const double f0_rest = f0 * t * o.P * weight * rest;
    add_derivative(pat.Glb_Lcode(10), f0_rest * mi.d1);
    add_derivative(pat.Glb_Lcode(11), f0_rest * mi.d2);
    add_derivative(pat.Glb_Lcode(12), f0_rest * mi.d3);
  }
  // The weight is left out of this product because the derivative is by the weight itself.
  if (w == 2) add_derivative(pat.Glb_Lcode(13), f0 * t * o.P * mi.f * rest);
}

void Preferred_Orientation_Tof(int Ipat, int Iref, int Iph, float M, float Ss, const vec3<float>& H,
                               const mat3<float>& Q, float& F2, bool derivatives) {
  const cm::Pattern_Type& pat = cm::Patterns(Ipat);
  if (pat.Nor < 0 || pat.Nor > 3) illegal_nori(pat, " Illegal value of NORI for TOF ");
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const double s = bank_sin(Ipat), d = M > 0.0f ? 1.0 / std::sqrt(static_cast<double>(M)) : 0.0;
  // Bragg's law at the fixed bank: M = 0.25 gives d = 2, and with s = 0.5 the wavelength is 2. A
  // non-positive M gives d = 0 and so a wavelength of 0.
  const double lambda = 2.0 * s * d;
  const double t = std::exp(-2.0 * kp.Prof_Par(Bov_Slot) * Ss);
  const Orientation o = orientation(Ipat, Iph, pat.Nor, H, Q);
  const Factor a = absorption_tof(Ipat, Iph, lambda, s);
  const double f0 = F2;
  // Extinction depends on the intensity, so it takes F2 as it came in, before the other factors.
  const Factor e = Powder_Extinction(kp.Prof_Par(Extinc_Slot), lambda, f0, s);
  const double table = Correction_Table_Factor(Ipat, wa::REFS(Iref, 2, Ipat));
  const double c = t * o.P * a.f * e.f * table;
  wa::CORR(Iref, Ipat) = static_cast<float>(c);
  F2 = static_cast<float>(f0 * c);
  if (!scale_derivatives(derivatives, c)) return;
  add_common(Ipat, Iph, o, t, Ss, f0 * a.f * e.f * table);
  const double f0_rest = f0 * t * o.P * table;
  add_derivative(kp.Prof_Lcode(Abs1_Slot), f0_rest * e.f * a.d1);
  add_derivative(kp.Prof_Lcode(Abs2_Slot), f0_rest * e.f * a.d2);
  add_derivative(kp.Prof_Lcode(Extinc_Slot), f0_rest * a.f * e.d1);
}

void Preferred_Orientation_Edx(int Ipat, int Iref, int Iph, float M, float Ss, const vec3<float>& H,
                               const mat3<float>& Q, float& F2, bool derivatives) {
  (void)M;
  const cm::Pattern_Type& pat = cm::Patterns(Ipat);
  if (pat.Nor == 2) run_messages::Stop_Warning(" P.Orient. Model not available ", 1);
  // This accepts only 0 and 1, so model 3, valid in the other two routines, stops the run here.
  if (pat.Nor != 0 && pat.Nor != 1) illegal_nori(pat, " Illegal value of NORI  ");
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(Iph, Ipat);
  const double t = std::exp(-2.0 * kp.Prof_Par(Bov_Slot) * Ss);
  const Orientation o = orientation(Ipat, Iph, pat.Nor, H, Q);
  const double table = Correction_Table_Factor(Ipat, wa::REFS(Iref, 2, Ipat));
  const double c = t * o.P * table;
  wa::CORR(Iref, Ipat) = static_cast<float>(c);
  const double f0 = F2;
  F2 = static_cast<float>(f0 * c);
  if (!scale_derivatives(derivatives, c)) return;
  add_common(Ipat, Iph, o, t, Ss, f0 * table);
}

}  // namespace intensity_corrections
