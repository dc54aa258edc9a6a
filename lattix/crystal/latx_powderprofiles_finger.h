// Constant-wavelength powder peak broadened asymmetrically by axial
// divergence: a pseudo-Voigt of FWHM gamma and mixing eta convoluted with the
// axial-divergence weight function of the two geometric parameters S_L and
// D_L, evaluated by Gauss-Legendre quadrature whose number of points follows
// the width of the asymmetric tail. Angles are degrees of 2theta except where
// a routine says radians; all values are single precision.
//
// Module state: the quadrature tables (each rule filled once, when first used) and the
// set-up of the last peak, shared by prof_val and calc_pseudo_voigt; with the
// set-up the quadrature angles and their weight-function terms are kept, so
// that a point of the peak costs only the pseudo-Voigt at each angle; the
// set-ups of recent peaks are kept too (each taken again for its very same
// key only), since a point routine visits the peaks at a point in turn. The
// S_L and D_L derivatives are those of the profile as the quadrature gives it
// (its own sums of the weight function's derivatives normalise them); the
// closed-form normalisation N and its terms A_S, A_D stay in the set-up.
#ifndef LATX_POWDERPROFILES_FINGER_H
#define LATX_POWDERPROFILES_FINGER_H

#include <array>
#include <cmath>
#include <span>

#include "latx_bounded_array.h"

namespace latx_powderprofiles_finger {

// ----------------------------------------------------------------------- types

// The set-up of the last peak evaluated in the asymmetric mode.
struct Setup_Cache_Type {
  float cache_a2 = 0.0f;          // second asymmetry argument (key)
  float cache_a1 = 0.0f;          // first asymmetry argument (key)
  float cache_two_theta0 = 0.0f;  // peak position, degrees (key)
  float two_phi_min = 0.0f;       // lower end of the weight function, degrees
  float cos_two_theta0 = 0.0f;    // cos 2theta0
  float two_phi_infl = 0.0f;      // inflection angle of the weight function, degrees
  float s_plus_d = 0.0f;          // s + d
  float s_l = 0.0f;               // effective S_L
  float d_l = 0.0f;               // effective D_L
  float norm_integral = 0.0f;     // normalisation integral N of the weight function
  int rule_points = 0;            // points of the selected Gauss-Legendre rule
  int rule_half = 0;              // half of them
  int rule_start = 0;             // Rule_Offset of the selected rule
  float cos_two_phi_infl = 0.0f;  // cosine of the inflection angle
  float dnorm_s = 0.0f;           // term A_S of the S_L derivative
  float dnorm_d = 0.0f;           // term A_D of the D_L derivative
};

// ---------------------------------------------------------------- module state

// Points of the 14 Gauss-Legendre rules; rule k is Rule_Points[k - 1].
inline constexpr std::array<int, 14> Rule_Points = {6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
// Offset of rule k in the tables: the sum of Rule_Points(i)/2 over i < k.
inline constexpr std::array<int, 14> Rule_Offset = {0, 3, 8, 18, 38, 68, 108, 158, 233, 333, 483, 683, 983, 1383};

// Positive abscissas of every rule in ascending order, and their weights
// (1..1883); a rule's entries are filled by ensure_rule, which the set-up of
// a peak calls for the rule it selects.
inline latx::barray1<float> Gauss_Legendre_Nodes = latx::barray1<float>(1883);
inline latx::barray1<float> Gauss_Legendre_Weights = latx::barray1<float>(1883);
// True once init_prof_val has run.
inline bool Tables_Ready = false;
// The set-up of the last peak of the calling thread.
inline thread_local Setup_Cache_Type setup_cache;

// ------------------------------------------------------------------- routines

// Sets Tables_Ready; the rules themselves are filled as peaks need them.
void init_prof_val();
// Fills the entries of rule k (1..14) once per process; safe from any thread.
void ensure_rule(int k);
// Profile value (unit area in 2theta) at twoth of the peak at twoth0 and its
// derivatives; asym1/asym2 are S_L and D_L, or their sum and difference when
// use_hps is true; without use_asym the symmetric pseudo-Voigt.
void prof_val(float eta, float gamma, float asym1, float asym2, float twoth, float twoth0, float& dprdt,
              float& dprdg, float& dprde, float& dprds, float& dprdd, float& profval, bool use_asym, bool use_hps);
// The asymmetric profile at every point x(i) into y(i), without derivatives.
void calc_pseudo_voigt(std::span<const float> x, std::span<float> y, float twoth0, float eta, float gamma,
                       float asym1, float asym2);
// The pseudo-Voigt primitives, inline: the quadrature and the point
// routines call them at every angle and point.

// Normalised Gaussian at pos for a peak at pos0 (zero beyond six FWHM) and
// its derivatives, inv being 1/gamma (the points of a peak share it).
inline void gaussian_of(float pos, float pos0, float inv, float& dgdt, float& dgdg, float& gauss) {
  const float delta = pos - pos0;
  if (std::abs(delta) * inv > 6.0f) {
    dgdt = dgdg = gauss = 0.0f;
    return;
  }
  const float r = 1.6651093f * delta * inv;
  const float e = r * r;
  gauss = 0.93943727f * std::exp(-e) * inv;
  dgdt = 5.545178f * delta * gauss * (inv * inv);
  dgdg = (2.0f * e - 1.0f) * gauss * inv;
}

// The same of FWHM gamma.
inline void gaussian(float pos, float pos0, float gamma, float& dgdt, float& dgdg, float& gauss) {
  gaussian_of(pos, pos0, 1.0f / gamma, dgdt, dgdg, gauss);
}

// Normalised Lorentzian at pos for a peak at pos0 and its derivatives.
inline void lorentzian(float pos, float pos0, float gamma, float& dldt, float& dldg, float& lorentz) {
  const float delta = pos - pos0;
  const float d = 4.0f * delta * delta + gamma * gamma, inv = 1.0f / d, inv2 = inv * inv;
  lorentz = 0.63661975f * gamma * inv;
  dldt = 5.092958f * gamma * delta * inv2;
  dldg = 0.63661975f * (4.0f * delta * delta - gamma * gamma) * inv2;
}

// Pseudo-Voigt (1 - eta) G + eta L and its derivatives, inv_gamma being 1/gamma.
inline void psvoigtian_of(float pos, float pos0, float eta, float gamma, float inv_gamma, float& dprdt, float& dprdg,
                          float& dprde, float& psvoigt) {
  float dgdt = 0, dgdg = 0, g = 0, dldt = 0, dldg = 0, l = 0;
  gaussian_of(pos, pos0, inv_gamma, dgdt, dgdg, g);
  lorentzian(pos, pos0, gamma, dldt, dldg, l);
  psvoigt = (1.0f - eta) * g + eta * l;
  dprdt = (1.0f - eta) * dgdt + eta * dldt;
  dprdg = (1.0f - eta) * dgdg + eta * dldg;
  dprde = l - g;
}

// The same of FWHM gamma.
inline void psvoigtian(float pos, float pos0, float eta, float gamma, float& dprdt, float& dprdg, float& dprde,
                       float& psvoigt) {
  psvoigtian_of(pos, pos0, eta, gamma, 1.0f / gamma, dprdt, dprdg, dprde, psvoigt);
}

// Closed-form term DF of the weight function between psi and t0 (radians).
float dfunc_int(float twopsi, float twoth0);
// Closed-form term EI(psi) (radians).
float extra_int(float twopsi);

}  // namespace latx_powderprofiles_finger

#endif
