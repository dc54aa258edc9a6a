#pragma once
// The peak models of lumeo's time-of-flight line fit: back-to-back
// exponentials (rise alpha, decay beta) convoluted with a pseudo-Voigt whose
// Gaussian variance follows sigma^2 = Sig-0 + Sig-1 d^2 + Sig-2 d^4
// (d = TOF / d_to_tof), on a background interpolated between background points.
//
// Parameters of vs_tof, from 1: 1 alpha, 2 beta, 3 Sig-2, 4 Sig-1, 5 Sig-0, 6
// eta, 6 + b the height of background point b, then per peak j from 7 + Nbac +
// 6(j - 1): position, intensity, and the shifts of the variance, alpha, beta
// and eta.

#include <span>

#include "latx_bounded_array.h"
#include "latx_optimization_lsq.h"

namespace tof_diffraction {

inline constexpr int max_peaks = 81;
inline constexpr int max_background = 100;

// ---------------------------------------------------------------- state

inline latx_optimization_lsq::LSQ_State_Vector_Type vs_tof;
inline int Nbac = 2, Npeak = 0;
inline latx::barray1<float> bkg_pos = latx::barray1<float>(max_background);
// TOF = d_to_tof d.
inline float d_to_tof = 1.0f;

// Per-peak tables of the last evaluation at point 1.
inline latx::barray1<float> int_tof = latx::barray1<float>(max_peaks), sig2_tof = latx::barray1<float>(max_peaks);
inline latx::barray1<float> dsig2_d2 = latx::barray1<float>(max_peaks), dsig2_d1 = latx::barray1<float>(max_peaks),
                            dsig2_d0 = latx::barray1<float>(max_peaks);

// ---------------------------------------------------------------- routines

// The index in vs_tof of the position of peak j.
inline int peak_index(int j) { return 7 + Nbac + 6 * (j - 1); }

// Blanks every name of vs_tof, then names the six globals, n_bkg heights and
// n_peaks peaks.
void set_nampar(int n_bkg, int n_peaks);

// The model of the TOF fit (the convention of the constant-wavelength model):
// pseudo-Voigt convoluted pairs, a peak skipped beyond 15 (2 ln 2 / e + FWHM)
// of its position; sets the library's Lorentzian switch at point 1.
void sum_jorgensen_vondreele_peaks(int i, float x, float &ycalc, std::span<const float> a, std::span<float> *der);

// The Gaussian-convoluted model with five parameters per peak (no eta shift),
// every peak at every point.
void sum_jorgensen_peaks(int i, float x, float &ycalc, std::span<const float> a, std::span<float> *der);

// Column j of ysub(1..n, 1..m) gets the background plus peak j alone, j up to
// min(Npeak, m).
void tof_sub_profile_jorgensen_vondreele(int n, std::span<const float> x, int m, latx::barray2<float> &ysub);

}  // namespace tof_diffraction
