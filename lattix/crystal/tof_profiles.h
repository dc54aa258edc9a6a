// Peak shapes of time-of-flight powder diffraction, each of unit area over the
// time offset x = t - t_hkl: back-to-back exponentials convoluted with a
// Gaussian (tof_jorgensen) or a pseudo-Voigt (tof_jorgensen_vondreele), and a
// moderator pulse of four exponential decays convoluted with a pseudo-Voigt
// (tof_moderator_profile); with the complementary error function and the
// scaled exponential integral they are built on.
//
// Inputs and outputs of the shapes are single precision; they compute in
// double and round value and derivatives once. The Lorentzian part is
// computed only while tof_lorentz_on is true; the caller sets it before each
// call, on its own thread. No routine reports an error.
#ifndef TOF_PROFILES_H
#define TOF_PROFILES_H

#include <complex>

namespace tof_profiles {

// Derivatives of the profile value with respect to its parameters.
struct TOF_Derivatives_Type {
  float alpha = 0.0f;   // rise rate alpha
  float beta = 0.0f;    // decay rate beta
  float dt = 0.0f;      // time offset x
  float sigma2 = 0.0f;  // Gaussian variance sigma^2
  float gamma = 0.0f;   // FWHM (for tof_jorgensen the Gaussian FWHM)
  float eta = 0.0f;     // Lorentzian fraction eta
  float kappa = 0.0f;   // moderator parameter kappa
};

// The Lorentzian part of the pseudo-Voigt shapes is evaluated while true (each thread has its own).
inline thread_local bool tof_lorentz_on = false;

// erfc(x) by a Chebyshev-type fit (fractional error below 1.2e-7).
double derfcc(double x);
float erfcc(float x);
// d erfc(x)/dx.
double derfccp(double x);
float erfccp(float x);
// exp(z) E1(z) to a relative error below 1e-13: on the negative real axis
// its value from above, below the axis the conjugate of its value at conj z;
// 1e300 at z = 0.
std::complex<double> expi_e1(std::complex<double> z);

// Back-to-back exponentials (alpha, beta) convoluted with a Gaussian of variance sigma2.
void tof_jorgensen(float x, float alpha, float beta, float sigma2, float& value,
                   TOF_Derivatives_Type* deriv = nullptr);
// The same pair convoluted with a pseudo-Voigt of FWHM gamma and Lorentzian fraction eta.
void tof_jorgensen_vondreele(float x, float alpha, float beta, float gamma, float eta, float& value,
                             TOF_Derivatives_Type* deriv = nullptr);
// Moderator pulse of a reflection of spacing d (wavelength d f) convoluted with a pseudo-Voigt.
void tof_moderator_profile(float x, float d, float alpha, float beta, float gamma, float eta, float kappa,
                           float f, float& value, TOF_Derivatives_Type* deriv = nullptr);

}  // namespace tof_profiles

#endif
