// What the structure-factor routines share: the scattering amplitude of an
// atom's species, the scattering vector rotated by the operators of a phase,
// the operator sums of one atom and the eight partial sums of a phase, the
// derivative of the intensity through them, and the storage of the results.
//
// Sums of an atom over its operators (gr, gi the real and imaginary parts of
// its form factor, T the anisotropic factor, phi the phase of the operator):
//   C1 = sum T gr cos(phi), C2 = sum T gi cos(phi),
//   S1 = sum T gr sin(phi), S2 = sum T gi sin(phi),
// with the weights P = f Occ Tiso and Q = f'' Occ Tiso. The partial sums of
// the phase are o = sum C1 P, t = sum C2 Q, u = sum C2 P, v = sum C1 Q,
// d = sum S2 P, e = sum S1 Q, g = sum S2 Q, f = sum S1 P, and the structure
// factor is A + iB with A = o - d - e - t, B = v - g + f + u. The intensity is
// the exact A^2 + B^2, or the average over h and -h,
// (o - t)^2 + (d + e)^2 + (v + u)^2 + (f - g)^2.
#ifndef STRUCTURE_FACTORS_INTERNAL_H
#define STRUCTURE_FACTORS_INTERNAL_H

#include <array>
#include <cmath>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace structure_factors_internal {

using latx_math_3d::vec3;

inline constexpr double twopi = 6.283185307179586;
inline constexpr int Max_Operators = 384;

// Derivatives of the atom parameters of the phase are formed: NFREE != 0,
// |Cry| < 2 and bit 0 of NOATREF clear.
bool atom_derivatives_wanted(int Iph);

// f (with f') and f'' of species sp of the pattern at s^2 = Ss: the user
// table, or the analytic factor (the Mott-Bethe factor when electron is set);
// (1, 0) for sp < 1.
struct amplitude {
  double f = 1.0, fpp = 0.0;
};
amplitude species_amplitude(int sp, int Ipat, double Ss, bool electron);

// The scattering vector h rotated by each operator: h' = h R, the phase
// h.t of the translation in cycles and the six products of the anisotropic form
// (h'1^2, h'2^2, h'3^2, 2 h'1 h'2, 2 h'1 h'3, 2 h'2 h'3).
struct operator_terms {
  int n = 0;
  std::array<vec3<double>, Max_Operators> hr{};
  std::array<double, Max_Operators> ht{};  // cycles
  std::array<std::array<double, 6>, Max_Operators> hh{};
  void set(int k, const vec3<double>& h, const latx_math_3d::mat3<int>& R, const vec3<float>& t);
};
// The terms of operators 1..Nsym of the space group.
void rotate_scattering_vector(const vec3<double>& h, const latx_crystallographic_symmetry::Space_Group_Type& SpG,
                              int Nsym, operator_terms& ops);

// sin and cos of 2 pi t for a phase t in cycles: t reduced to [-1/2, 1/2] and
// to an eighth of a turn, where the Taylor series to the 11th and 12th orders
// are exact to 1e-11; the quarter turns q = -2..2 are put back by arithmetic
// alone, without branches.
inline void sincos_cycles(double t, double& s, double& c) {
  constexpr double round_shift = 6755399441055744.0;  // 1.5 * 2^52: adding and taking it away rounds to an integer
  t -= (t + round_shift) - round_shift;
  const double q = (4.0 * t + round_shift) - round_shift;
  const double a = twopi * (t - 0.25 * q), a2 = a * a;
  const double sn =
      a * (1.0 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 * (1.0 / 362880 + a2 * (-1.0 / 39916800))))));
  const double cs =
      1.0 + a2 * (-0.5 + a2 * (1.0 / 24 + a2 * (-1.0 / 720 + a2 * (1.0 / 40320 + a2 * (-1.0 / 3628800 + a2 / 479001600)))));
  const double r = q - 2.0 * ((0.5 * q + round_shift) - round_shift);
  const double odd = r * r, even = 1.0 - odd;  // q = +-1, or q = 0, +-2
  const double turn = 1.0 - 0.5 * q * q;       // of an even q: +1 for 0, -1 for +-2
  s = odd * q * cs + even * turn * sn;
  c = -odd * q * sn + even * turn * cs;
}

// sin and cos of 2 pi t(i), i = 0..n-1, four at a time.
void sincos_cycles(const double* t, double* s, double* c, int n);

// exp(-(beta11 h'1^2 + ... + 2 beta23 h'2 h'3)) for the six betas.
inline double anisotropic_factor(const std::array<double, 6>& beta, const std::array<double, 6>& hh) {
  return std::exp(-(beta[0] * hh[0] + beta[1] * hh[1] + beta[2] * hh[2] + beta[3] * hh[3] + beta[4] * hh[4] +
                    beta[5] * hh[5]));
}

// The operator sums and weights of one atom; Pu, Qu the weights per unit occupancy.
struct atom_sums {
  double C1 = 0, C2 = 0, S1 = 0, S2 = 0;
  double P = 0, Q = 0, Pu = 0, Qu = 0;
};

// The eight partial sums of a phase, or their derivatives by one parameter.
struct phase_sums {
  double o = 0, t = 0, u = 0, v = 0, d = 0, e = 0, g = 0, f = 0;
  void add(const atom_sums& a) {
    o += a.C1 * a.P, t += a.C2 * a.Q, u += a.C2 * a.P, v += a.C1 * a.Q;
    d += a.S2 * a.P, e += a.S1 * a.Q, g += a.S2 * a.Q, f += a.S1 * a.P;
  }
  double A() const { return o - d - e - t; }
  double B() const { return v - g + f + u; }
  double averaged() const { return (o - t) * (o - t) + (d + e) * (d + e) + (v + u) * (v + u) + (f - g) * (f - g); }
};

// Derivatives of the partial sums through the operator sums of one atom.
inline phase_sums through_sums(const atom_sums& a, double dC1, double dC2, double dS1, double dS2) {
  phase_sums d;
  d.o = dC1 * a.P, d.t = dC2 * a.Q, d.u = dC2 * a.P, d.v = dC1 * a.Q;
  d.d = dS2 * a.P, d.e = dS1 * a.Q, d.g = dS2 * a.Q, d.f = dS1 * a.P;
  return d;
}
// Derivatives of the partial sums through the weights of one atom.
inline phase_sums through_weights(const atom_sums& a, double dP, double dQ) {
  phase_sums d;
  d.o = a.C1 * dP, d.t = a.C2 * dQ, d.u = a.C2 * dP, d.v = a.C1 * dQ;
  d.d = a.S2 * dP, d.e = a.S1 * dQ, d.g = a.S2 * dQ, d.f = a.S1 * dP;
  return d;
}
// Derivative of the intensity (exact or averaged) from those of the partial sums.
inline double intensity_derivative(const phase_sums& s, const phase_sums& ds, bool exact) {
  if (exact) return 2.0 * (s.A() * ds.A() + s.B() * ds.B());
  return 2.0 * ((s.o - s.t) * (ds.o - ds.t) + (s.d + s.e) * (ds.d + ds.e) + (s.v + s.u) * (ds.v + ds.u) +
                (s.f - s.g) * (ds.f - ds.g));
}

// The derivatives of the four operator sums of an atom by one of its slots.
struct slot_terms {
  int slot = 0;
  double dC1 = 0, dC2 = 0, dS1 = 0, dS2 = 0;
};

// DERIV(n) += value, for n within DERIV.
void add_derivative(int n, double value);
// -1 for a negative multiplier, else +1.
inline double sign_of(float code) { return code < 0.0f ? -1.0 : 1.0; }

// The phase angle in [0, 2 pi) of A + iB: the arc sine of B/|F| (0 when
// A^2 + B^2 < 1e-5), turned to pi minus it when A < 0.
float phase_angle(double A, double B);

// Per-call scratch that the structure-factor routines reuse: the atoms' sums
// and the slot derivatives of every atom.
struct atom_scratch {
  std::vector<atom_sums> sums;
  std::vector<int> first_slot;  // index in slots of the atom's first slot; one more entry at the end
  std::vector<slot_terms> slots;
  void reset(int Nat) {
    sums.assign(static_cast<std::size_t>(Nat), atom_sums{});
    first_slot.assign(static_cast<std::size_t>(Nat) + 1, 0);
    slots.clear();
  }
};

}  // namespace structure_factors_internal

#endif
