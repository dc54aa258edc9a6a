// The model of the constant-wavelength line fit: a background interpolated
// between the background points plus pseudo-Voigt peaks with Caglioti widths,
// a mixing parameter linear in 2theta, the axial-divergence asymmetry of the
// library's profile and an optional Kalpha1/Kalpha2 doublet; the names of its
// parameters, the calculated intensity with its derivatives at one point, the
// model function of the Levenberg-Marquardt solver and the decomposition of a
// peak's FWHM and mixing into Gaussian and Lorentzian widths.
//
// Parameter layout of the state vector: 1 Kalpha2/Kalpha1 ratio, 2 S_L, 3 D_L,
// 4..9 U, V, W, Z, Eta0, X, 9+j the height of background point j, then per
// active peak k at 9+n_bac+4(k-1)+1..4 position, intensity, FWHM shift and
// mixing shift. Degrees of 2theta throughout.
#ifndef LUMQ_CW_PROFILE_H
#define LUMQ_CW_PROFILE_H

#include <functional>
#include <span>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_optimization_lsq.h"

namespace cw_diffraction_pv {

using latx_optimization_lsq::LSQ_State_Vector_Type;

// ---------------------------------------------------------------- module state
inline int first_peak_index = 0;
inline float ka1_fraction = 1.0f;
inline std::vector<float> peak_fwhm, peak_eta, peak_int1, peak2_pos, peak2_fwhm, peak2_eta, peak2_int;
inline float eta_current = 0.0f, fwhm_target = 0.0f, hl_current = 0.0f;
inline std::vector<float> bkg_calc;  // the background at each fitted point, index i - 1
inline float chi2_best = 1.0e30f;
// Fixed for a run by the run itself.
inline bool use_asym = false;
inline bool use_hps = false;

// ---------------------------------------------------------------- routines

// Blanks every name, then names the nine globals, n_bac background heights and n_peak peaks.
void set_nampar(int n_bac, int n_peak, LSQ_State_Vector_Type& vs);

// The calculated intensity at fitted point i (scattering variable x); with want_derivs the
// derivatives by every parameter in vs.derivative; peaks_sum the peaks without background.
void sum_pv_peaks(int i, float x, float& y_calc, LSQ_State_Vector_Type& vs, bool want_derivs = false,
                  float* peaks_sum = nullptr);

// The model function of lm_der on the fit data of the line-fit model.
void CW_Model_Function(int m, int n, std::span<const float> xv, std::span<float> fvec, latx::barray2<float>& fjac,
                       int& iflag);

// Brent's root of f in [x1, x2]; bracketed tells whether f changes sign there.
float zbrent(const std::function<float(float)>& f, float x1, float x2, float tol, bool& bracketed);
float feta(float q);
float fgau(float hg);
// The Gaussian and Lorentzian FWHM of a peak of FWHM h and mixing eta.
void tch_decomposition(float h, float eta, float& hg, float& hl);

}  // namespace cw_diffraction_pv

#endif
