// Least-squares fitting of a caller's model: Levenberg-Marquardt fits on the
// MINPACK kernels (analytic or forward-difference Jacobian) and the classic
// Marquardt curve fitter, with their records, the standard deviations and the
// correlation matrix of the result, and the listings that close a fit.
//
// A caller fills the conditions record and the state vector, passes its model
// function, and after the fit calls one of the final reports, which read the
// module state the fit left: the names of the free parameters, the curvature
// (normal) matrix and the inverse of the scaled curvature matrix. Only the
// leading nfree x nfree block of the two matrices is used; they are allocated
// (3000 x 3000, zero) by the first routine of the module that needs them.
//
// Reals are 32-bit. Every per-parameter array holds 3000 elements numbered
// from 1; parameter i of the state vector keeps its number in every array,
// listing and message, and free parameters are numbered k = 1 .. nfree.
//
// Module state: lsq_error / lsq_error_message, raised by the fits on a
// singular matrix and on input they refuse; no fit clears them, so a caller
// that tests them clears them first (init_err_lsq).
#ifndef LATX_OPTIMIZATION_LSQ_H
#define LATX_OPTIMIZATION_LSQ_H

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "latx_bounded_array.h"

namespace latx_optimization_lsq {

// Capacity of the state vector and of the module arrays, in parameters.
inline constexpr int max_free_par = 3000;
// Width of a parameter name.
inline constexpr int name_width = 40;
// Width of the outcome message of the Levenberg-Marquardt drivers.
inline constexpr int lm_message_width = 167;

// n texts numbered 1..n, each of width blanks.
inline latx::barray1<std::string> blank_texts(int n, int width) {
  latx::barray1<std::string> texts(n);
  texts.fill(std::string(width, ' '));
  return texts;
}

// ----------------------------------------------------------------------- types

// The conditions of one run.
struct LSQ_Conditions_Type {
  bool constr = false;   // apply box_constraints in the Marquardt cycles
  bool reached = false;  // set by every fit on return: convergence reached
  int corrmax = 50;      // threshold of the correlation listing, in percent
  int nfev = 0;          // model evaluations, counted by the caller's model function
  int njev = 0;          // Jacobian evaluations, counted likewise
  int ncyc = 0;          // Marquardt: cycles; Levenberg-Marquardt: largest number of model calls
  int nfree = 0;         // number of free (refined) parameters
  int weighting = 0;     // 1: the Marquardt cycle takes each weight as 1/y_calc
  int nprint = 0;        // interval of the report calls (iflag 0) of the kernel; <= 0: none
  float tol = 0.0f;      // tolerance of the Levenberg-Marquardt fits
  float percent = 0.0f;  // largest change of a parameter in one Marquardt cycle, in percent
};

// The parameters of a model. With code_numbered false every parameter with a
// non-zero code is free, the free ones numbered k = 1, 2, ... in order; with
// code_numbered true code(i) is the number k of the free parameter that drives
// parameter i, which moves by multiplier(i) times the shift of k.
struct LSQ_State_Vector_Type {
  int npar = 0;                                                           // parameters in use
  bool code_numbered = false;
  latx::barray1<float> multiplier = latx::barray1<float>(max_free_par);  // of the free shift
  latx::barray1<float> value = latx::barray1<float>(max_free_par);
  latx::barray1<float> sigma = latx::barray1<float>(max_free_par);       // 0 for fixed parameters
  latx::barray1<float> derivative = latx::barray1<float>(max_free_par);  // set by a variant-2 model
  latx::barray1<std::int16_t> code = latx::barray1<std::int16_t>(max_free_par);  // 0 = fixed
  latx::barray1<std::string> nampar = blank_texts(max_free_par, name_width);    // names
};

// The observations of a Marquardt variant-2 fit; the arrays hold at least
// nobs elements, from 1.
struct LSQ_Data_Type {
  int nobs = 0;
  latx::barray1<float> x;       // abscissae
  latx::barray1<float> y_obs;   // observed values
  latx::barray1<float> weight;  // weights, the inverse variances
  latx::barray1<float> y_calc;  // calculated values, written by the fit
};

// Model of lm_der and lm_derv, called as model(m, n, x, fvec, fjac, iflag):
// iflag 1 asks for the residuals fvec(1..m) at x(1..n), 2 for the Jacobian
// fjac(1..m, 1..n), 0 is a report call (x and fvec hold the current point);
// a negative iflag set by the model ends the fit.
using lm_der_model = std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec,
                                        latx::barray2<float>& fjac, int& iflag)>;
// Model of lm_dif, called as model(m, n, x, fvec, iflag): the residuals for
// iflag 1 and 2 (2 while the difference Jacobian is built), 0 a report call.
using lm_dif_model =
    std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec, int& iflag)>;
// Model of the Marquardt variant 1, called as model(i, xi, yi, a, der): the
// value yi at observation i, abscissa xi, for the free parameters a(1..nfree);
// when der is given, der(k) = dyi/da(k) for every k.
using curfit_v1_model =
    std::function<void(int i, float xi, float& yi, std::span<const float> a, std::span<float>* der)>;
// Model of the Marquardt variant 2, called as model(i, xi, yi, vsw, with_der):
// the value yi for the parameters in vsw.value; when with_der is given, the
// derivative of yi by every free parameter p goes to vsw.derivative(p).
using curfit_v2_model =
    std::function<void(int i, float xi, float& yi, LSQ_State_Vector_Type& vsw, const bool* with_der)>;

// ---------------------------------------------------------------- module state

// Names of the free parameters, in free-parameter order.
inline latx::barray1<std::string> free_names = blank_texts(max_free_par, name_width);
// Per model parameter: the value proposed by the last Marquardt cycle and its shift.
inline latx::barray1<float> new_values = latx::barray1<float>(max_free_par);
inline latx::barray1<float> changes = latx::barray1<float>(max_free_par);
// Curvature matrix of the last fit, unscaled (allocated by allocate_lsq_matrices).
inline latx::barray2<float> curvature;
// After a fit, the inverse of the scaled curvature matrix; the final reports
// turn it in place into correlations in percent.
inline latx::barray2<float> correl;
inline bool lsq_error = false;                   // the last failing fit raised it
inline std::string lsq_error_message(150, ' ');  // its message, blank-padded to 150

// Clears the error flag and blanks the message.
void init_err_lsq();
// Allocates curvature and correl, 3000 x 3000 and zero, unless already done.
void allocate_lsq_matrices();

// ------------------------------------------------- operations of the cycles

// Sum of w(i) (y(i) - yc(i))^2 over i = 1..n, in single precision, divided by nu.
float fchisq(int nu, int n, std::span<const float> y, std::span<const float> w, std::span<const float> yc);

// Restores each free parameter (the k-th, trial value a(k)) whose value is above
// 1e-7 in magnitude and would change by more than cond.percent percent: a(k)
// and new_values(i) get value(i) back, sa(k) and changes(i) become 0, and
// free_names(k) is marked "-*"; restored tells whether any was.
void box_constraints(std::span<float> a, std::span<float> sa, bool& restored, const LSQ_Conditions_Type& cond,
                     const LSQ_State_Vector_Type& vs);

// ---------------------------------------------------------------- reports

// Final report of a fit made on separate arrays: correlations above
// cond.corrmax, then values v and deviations sv of the free parameters under
// their names, and chi2. Overwrites correl with the correlations.
void info_lsq_lm_v(float chi2, int unit, const LSQ_Conditions_Type& cond, std::span<const float> v,
                   std::span<const float> sv, std::span<const std::string> names);
// Final report of a fit made on a state vector. Each free parameter i is
// listed under its number in the model, model_numbers[i - 1] when given (the
// parameter of a quantity listed on a line of its own), i otherwise.
void info_lsq_lm_vs(float chi2, int unit, const LSQ_Conditions_Type& cond, const LSQ_State_Vector_Type& vs,
                    std::span<const int> model_numbers = {});
// Final report with agreement factors over the n points and the last Marquardt
// lambda; with fit_file_flag given (whatever its value) the points are written
// to the fit file "LM_fit.xy" (unit 22).
void info_lsq_output(float chi2, float f_lambda, int n, std::span<const float> x, std::span<const float> y,
                     std::span<const float> yc, std::span<const float> w, int unit,
                     const LSQ_Conditions_Type& cond, const LSQ_State_Vector_Type& vs,
                     const bool* fit_file_flag = nullptr);
// Listing of one Marquardt cycle: old value, change, new value and deviation of
// each free parameter.
void output_cyc(int icyc, int unit, float chi2, const LSQ_State_Vector_Type& vs);

// ------------------------------------------------- Levenberg-Marquardt drivers
//
// Each driver checks its input, packs the free parameters, runs the kernel
// with ftol = xtol = cond.tol, builds the curvature matrix and the standard
// deviations from the kernel's QR factorisation, unpacks the result and sets
// cond.reached, the reduced chi2 and a message of lm_message_width characters.
// Refused input leaves the parameters untouched, chi2 = 1.0e35, the reason in
// message and in the module error state. residuals, when given, receives the
// final residual vector (reallocated 1..m when shorter).

// Fits the free parameters of vs with the model's Jacobian.
void lm_der(const lm_der_model& model, int m, LSQ_Conditions_Type& cond, LSQ_State_Vector_Type& vs,
            float& chi2, bool jacobian_flag, std::string& message, latx::barray1<float>* residuals = nullptr);
// The same on the free values v(1..nfree) themselves, their deviations into sv.
void lm_derv(const lm_der_model& model, int m, LSQ_Conditions_Type& cond, std::span<float> v,
             std::span<float> sv, float& chi2, bool jacobian_flag, std::string& message,
             latx::barray1<float>* residuals = nullptr);
// Fits the free parameters of vs with a forward-difference Jacobian; with
// diag_unit given, the curvature matrix and its inverse are described there.
void lm_dif(const lm_dif_model& model, int m, LSQ_Conditions_Type& cond, LSQ_State_Vector_Type& vs,
            float& chi2, std::string& message, latx::barray1<float>* residuals = nullptr,
            std::optional<int> diag_unit = std::nullopt);

// ------------------------------------------------- Marquardt curve fitting
//
// The drivers run up to cond.ncyc cycles of their worker, list each cycle on
// the listing unit, stop at convergence (relative change of chi2) or when no
// step lowers chi2, and end with info_lsq_output. Status lines go to the
// caller's list (emptied first, one element per line of at most 180
// characters, without trailing blanks) or, without a list, to standard output.

// Variant 1: observations in separate arrays x, y, w, yc (nobs each).
void marquardt_fit_v1(const curfit_v1_model& model, std::span<const float> x, std::span<const float> y,
                      std::span<float> w, std::span<float> yc, int nobs, LSQ_Conditions_Type& cond,
                      LSQ_State_Vector_Type& vs, int unit, float& chi2,
                      latx::barray1<std::string>* lines = nullptr);
// Variant 2: observations in the data record, the model sees a copy of vs.
void marquardt_fit_v2(const curfit_v2_model& model, LSQ_Data_Type& data, LSQ_Conditions_Type& cond,
                      LSQ_State_Vector_Type& vs, int unit, float& chi2,
                      latx::barray1<std::string>* lines = nullptr);

// One cycle of variant 1 on the free values a(1..nfree): normal matrix from the
// derivatives, trial steps with lambda raised tenfold until chi2 does not rise.
// ifail 0: step accepted (or, for lambda < 1e-20, none tried); 1: no step
// accepted; 2: singular normal matrix or refused input (module error state set).
void curfit_v1(const curfit_v1_model& model, std::span<const float> x, std::span<const float> y,
               std::span<float> w, int nobs, const LSQ_Conditions_Type& cond, std::span<float> a,
               std::span<float> sa, float& lambda, std::span<float> yc, float& chi2, int& ifail, int& ntrials);
// One cycle of variant 2 on vs, whose values stay unchanged: the results go to
// new_values, changes and, for an accepted step, vs.sigma.
void curfit_v2(const curfit_v2_model& model, LSQ_Data_Type& data, const LSQ_Conditions_Type& cond,
               LSQ_State_Vector_Type& vs, float& lambda, float& chi2, int& ifail, int& ntrials);

}  // namespace latx_optimization_lsq

#endif
