// The normalised peak shapes of the refinement program and the primitives
// around them. x is the normalised squared distance (delta/H)^2, H the full
// width at half maximum; every shape has unit area over delta: Omega = S(x)/H
// with S the unit-width form. The dispatcher reads the shape parameters of
// Current_Peak.phase (ETA, ETAR, Pearson7_Consts) and leaves in
// Current_Peak.dlnf the factor -d ln(Omega)/dx of the shapes that have one.
//
// Profile codes: 0 Gaussian, 1 Lorentzian, 2 and 3 modified Lorentzians
// (powers 2 and 3/2), 4 pseudo-Voigt with two satellites, 5 pseudo-Voigt, 6
// Pearson VII, 7 and 12 axial-divergence asymmetric pseudo-Voigt, 8 numerical
// profile, 9, 10 and 13 time-of-flight shapes, 11 split pseudo-Voigt.
//
// The Thompson-Cox-Hastings width and mixing follow Thompson, Cox & Hastings,
// J. Appl. Cryst. 20 (1987) 79: H^5 = HG^5 + 2.69269 HG^4 HL + 2.42843 HG^3
// HL^2 + 4.47163 HG^2 HL^3 + 0.07842 HG HL^4 + HL^5, eta = 1.36603 q -
// 0.47719 q^2 + 0.11116 q^3 with q = HL/H.
#ifndef PEAK_SHAPES_H
#define PEAK_SHAPES_H

#include <cmath>

#include "resolution_file.h"

namespace peak_shapes {

inline constexpr float Pv_Gauss_Norm = 0.93943727f;   // 2 sqrt(ln2/pi)
inline constexpr float Pv_Lorentz_Norm = 0.63661975f; // 2/pi
inline constexpr float Four_Ln2 = 2.7725887f;          // 4 ln 2
// The pseudo-Voigt's derivative factors by x: 4 (2/pi) and 4 ln2 2 sqrt(ln2/pi).
inline constexpr float Pv_Lorentz_Dx = 2.546479f;
inline constexpr float Pv_Gauss_Dx = 2.6046731f;

// Value of the profile of the code at x for the current peak; position (the
// peak position) is read by the numerical profile only. An unknown code stops
// the run (" Illegal profile function request").
float Peak_Shape_Value(int pattern, int code, float x, float position);
// The Pearson VII constants of (Current_Peak.phase, pattern) for m = ETA; m
// below 0.6 stops the run.
void Pearson_VII_Norm(int pattern);

// The unit-width pseudo-Voigt, -dPv/dx and dPv/deta; without the normalisations.
inline float Pv_Value(float eta, float x);
inline float Pv_Dx(float eta, float x);
inline float Pv_Deta(float x);
// The same of the Gaussian term e = Exp_Tail(-Four_Ln2 x) formed once: the
// values are those of the three above.
inline float Pv_Value_Of(float eta, float x, float e);
inline float Pv_Dx_Of(float eta, float x, float e);
inline float Pv_Deta_Of(float x, float e);
float Pv_Value_Plain(float eta, float x);
float Pv_Deta_Plain(float x);

// Thompson-Cox-Hastings total width H and mixing eta (at least 1e-6).
void Tch_Fwhm_Eta(float HG, float HL, float& H, float& eta);
// dH/dHG, dH/dHL, deta/dHG, deta/dHL at the width H of (HG, HL).
void Tch_Fwhm_Eta_Deriv(float HG, float HL, float H, float& dH_dHG, float& dH_dHL, float& deta_dHG,
                        float& deta_dHL);
// The entry of the optimised routines: mode 0 H (and q = HL/H; eta when
// given), mode 1 dH/dHG and dH/dHL when both are given, mode 2 deta/dq at q.
void Tch_Fwhm_Eta_Mode(int mode, float HG, float HL, float& H, float& q, float* eta = nullptr,
                       float* dHG = nullptr, float* dHL = nullptr, float* dq = nullptr);
// Gaussian and Lorentzian widths of a pseudo-Voigt of width H and mixing eta
// (the resolution function's own, for its total-width form).
using resolution_file::Split_Pv_Widths;
// The two functions of the Berar-Baldinozzi asymmetry: 2a exp(-a^2) and (4a^2 - 3) times it.
void Gauss_Derivative_Terms(float a, float& Fa, float& Fb);
// One derivative of the profile-4 shape for the current peak: mode 1 by eta,
// 2 by the first side weight, 3 by the second, 4 by the side offset; other
// modes leave out unchanged.
void Triple_Pv_Deriv(int pattern, int mode, float& out);
// sqrt(s max(0, v^T C v)) for the symmetric 6x6 matrix C (upper triangle read).
float Covariance6_Sigma(const float C[6][6], const float v[6], float s);

// ------------------------------------------------------------- inline bodies

// exp(a), taken as 0 below -104 without the library's underflow path: expf
// gives 0 there too, by a path that costs more than the profile point itself.
inline float Exp_Tail(float a) { return a < -104.0f ? 0.0f : std::exp(a); }
inline float Pv_Value_Of(float eta, float x, float e) {
  return (1.0f - eta) * Pv_Gauss_Norm * e + eta * Pv_Lorentz_Norm / (1.0f + 4.0f * x);
}
inline float Pv_Dx_Of(float eta, float x, float e) {
  const float f = 1.0f + 4.0f * x;
  return eta * Pv_Lorentz_Dx / (f * f) + (1.0f - eta) * Pv_Gauss_Dx * e;
}
inline float Pv_Deta_Of(float x, float e) { return Pv_Lorentz_Norm / (1.0f + 4.0f * x) - Pv_Gauss_Norm * e; }
inline float Pv_Value(float eta, float x) { return Pv_Value_Of(eta, x, Exp_Tail(-Four_Ln2 * x)); }
inline float Pv_Dx(float eta, float x) { return Pv_Dx_Of(eta, x, Exp_Tail(-Four_Ln2 * x)); }
inline float Pv_Deta(float x) { return Pv_Deta_Of(x, Exp_Tail(-Four_Ln2 * x)); }

}  // namespace peak_shapes

#endif
