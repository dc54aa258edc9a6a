// The model of the time-of-flight line fit: a background interpolated between
// the background points plus back-to-back exponentials convoluted with a
// pseudo-Voigt, whose Gaussian variance follows a law in the d-spacing of the
// peak; the names of its parameters, the calculated intensity with its
// derivatives at one point and the model function of the solver.
//
// Parameter layout of the state vector: 1 alpha, 2 beta, 3..5 Sig-2, Sig-1,
// Sig-0, 6 eta, 6+j the height of background point j, then per active peak k
// at 6+n_bac+6(k-1)+1..6 position, intensity, variance shift, alpha shift,
// beta shift and eta shift.
#ifndef LUMQ_TOF_PROFILE_H
#define LUMQ_TOF_PROFILE_H

#include <span>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_optimization_lsq.h"

namespace tof_diffraction {

using latx_optimization_lsq::LSQ_State_Vector_Type;

inline int first_peak_index = 0;
inline std::vector<float> peak_int, peak_sig2, fac_sig2, fac_sig1, fac_sig0;
inline float chi2_best = 1.0e30f;

// Blanks every name, then names the six globals, n_bac background heights and n_peak peaks.
void set_nampar(int n_bac, int n_peak, LSQ_State_Vector_Type& vs);

// The calculated intensity at fitted point i (time of flight x); with want_derivs the
// derivatives by every parameter in vs.derivative.
void sum_jorgensen_vondreele_peaks(int i, float x, float& y_calc, LSQ_State_Vector_Type& vs, bool want_derivs = false);

// The model function of lm_der on the fit data of the line-fit model.
void TOF_Model_Function(int m, int n, std::span<const float> xv, std::span<float> fvec, latx::barray2<float>& fjac,
                        int& iflag);

}  // namespace tof_diffraction

#endif
