#pragma once
// The model of lumeo's constant-wavelength line fit: pseudo-Voigt peaks, each
// a Kalpha1/Kalpha2 doublet or a single component, on a background
// interpolated between background points. The width follows
//   FWHM = sqrt(|(U tan(theta) + V) tan(theta) + W|) + Z / cos(theta) + shift,
// the mixing parameter eta = Eta0 + X 2theta + shift; the line shape and its
// axial-divergence asymmetry are the library's unit-area profile.
//
// Parameters of the state vector vs, from 1: 1 the Kalpha2/Kalpha1 ratio, 2
// S_L, 3 D_L, 4 U, 5 V, 6 W, 7 Z, 8 Eta0, 9 X, 9 + b the height of background
// point b, then per peak j from 10 + Nbac + 4(j - 1): position, intensity, FWHM
// shift, mixing shift. Abscissae and widths in degrees of 2theta.

#include <span>
#include <string>

#include "latx_bounded_array.h"
#include "latx_optimization_lsq.h"

namespace cw_diffraction_pv {

inline constexpr int max_peaks = 100;
inline constexpr int max_background = 100;

// ---------------------------------------------------------------- state

// The parameters, their deviations, codes and names, handed whole to the
// solver.
inline latx_optimization_lsq::LSQ_State_Vector_Type vs;
// The conditions of the solver.
inline latx_optimization_lsq::LSQ_Conditions_Type cond;

// The job: 1 fit with the doublet, 2 fit with one wavelength, 3 and 4 the
// simulations.
inline int Jobt = 1;
inline int Nbac = 2, Npeak = 0, Inte = 1, Inst = 0, Cont = 0;
inline float Ang_init = 0.0f, Ang_fin = 0.0f;
inline float Lambda1 = 0.0f, Lambda2 = 0.0f, lambda_ratio = 1.0f;
// The abscissae of the background points, increasing.
inline latx::barray1<float> bkg_pos = latx::barray1<float>(max_background);
inline bool use_asym = false, use_hps = false;
// The title of the fit and the base name of its output files.
inline std::string title, file_code;

// Per-peak tables, rebuilt at point 1 of every evaluation; column 1 of the
// two-column tables is the Kalpha1 component, column 2 the Kalpha2 one.
inline float ka1_fraction = 1.0f;
inline float hw_caglioti = 0.0f;
inline latx::barray1<float> int_ka1 = latx::barray1<float>(max_peaks), int_ka2 = latx::barray1<float>(max_peaks);
inline latx::barray1<float> pos_ka2 = latx::barray1<float>(max_peaks), dpos_ka2 = latx::barray1<float>(max_peaks);
inline latx::barray1<float> fwhm_ka1 = latx::barray1<float>(max_peaks), fwhm_ka2 = latx::barray1<float>(max_peaks);
inline latx::barray1<float> eta_ka1 = latx::barray1<float>(max_peaks), eta_ka2 = latx::barray1<float>(max_peaks);
inline latx::barray2<float> dfwhm_du = latx::barray2<float>(max_peaks, 2),
                            dfwhm_dv = latx::barray2<float>(max_peaks, 2);
inline latx::barray2<float> dfwhm_dw = latx::barray2<float>(max_peaks, 2),
                            dfwhm_dz = latx::barray2<float>(max_peaks, 2);
inline latx::barray2<float> deta_dx = latx::barray2<float>(max_peaks, 2);

// ---------------------------------------------------------------- routines

// Blanks every name of vs, then names the nine globals, n_bkg background
// heights and n_peaks peaks.
void set_nampar(int n_bkg, int n_peaks);

// The index in vs of the position of peak j.
inline int peak_index(int j) { return 10 + Nbac + 4 * (j - 1); }

// The model of the Marquardt solver: the intensity ycalc at point i of abscissa
// x for the refined values a (the parameters of non-zero code, in increasing
// index) and, with der, its derivatives packed the same way. The per-peak
// tables are rebuilt at i = 1 only.
void sum_pv_peaks(int i, float x, float &ycalc, std::span<const float> a, std::span<float> *der);

// The value of the model at x with the tables and parameters of the last
// evaluation.
float model_value(float x);

// Column j of ysub(1..n, 1..m) gets the background plus peak j alone at the
// abscissae x, for j up to min(Npeak, m); from vs and the tables of the last
// evaluation.
void cwl_sub_profile(int n, std::span<const float> x, int m, latx::barray2<float> &ysub);

// The background at x, from the heights in vs.
float backa_cwl(float x);

// The background at x between n background points at the abscissae pos, whose
// heights are p(offset + b): the first interval [pos(b), pos(b + 1)] holding x
// (the lower at a shared point); outside every interval the heights of points 1
// and 2 over the span pos(1) .. pos(n). The interval's first point into b and
// the fraction of x along it into u.
float interpolated_background(float x, int n, const latx::barray1<float> &pos, const latx::barray1<float> &p,
                              int offset, int &b, float &u);

}  // namespace cw_diffraction_pv
