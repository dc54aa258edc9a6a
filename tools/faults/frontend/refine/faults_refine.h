// The refinement of the stacking-fault program: the observed data it is
// refined against, the copy of the input record into the engine, the store
// of refined values into the engine, and the cost function that the
// Levenberg-Marquardt solver calls, with its residuals and iteration report.
//
// The cost function works on the parameter vector of the solver, indexed by
// parameter number; each refinable entry moves by its multiplier times the
// change of its parameter since the last full evaluation. Each evaluation
// repeats only the engine steps that the refined kinds of quantities need.
#ifndef FAULTS_REFINE_H
#define FAULTS_REFINE_H

#include <span>

#include "faults_engine.h"
#include "faults_input.h"
#include "latx_bounded_array.h"
#include "latx_diffraction_patterns.h"
#include "latx_optimization_lsq.h"

namespace faults_refine {

// ---------------------------------------------------------------- observed data

inline latx_diffraction_patterns::Diffraction_Pattern obs_pattern;
inline latx::barray2<float> bgr_patt_table;     // (point, background pattern)
inline latx::barray3<int> bgr_ref_hkl;          // (h k l, reflection, background pattern)
inline latx::barray2<float> bgr_ref_value;      // (reflection, background pattern)
inline latx::barray1<int> bgr_ref_count{faults_input::max_bgr_patterns};
inline int max_ref = 0;

// Reads the observed pattern, its background and the background patterns named in
// the EXPERIMENTAL section; takes the calculation range from the pattern when none
// was given, and the streak range when an observed streak is refined. False (with a
// message) when the pattern cannot be read or holds no points, or when a
// background pattern or its reflection file cannot be read.
bool READ_OBSERVED_DATA();
// Reads the background patterns and their reflection files; false (with a message)
// when one cannot be read.
bool READ_BACKGROUND_PATTERNS();

// ---------------------------------------------------------------- the engine's copy

// The multipliers of the refinable entries, as the engine's copy holds them.
inline latx::barray1<float> eng_ref_mult{faults_input::max_refinable};

// Copies the input record into the engine's variables.
void COPY_INPUT_TO_ENGINE(const faults_input::Struct_Input_Type& record);
// Writes the values of the refinable entries 1..n_ref into the variables the
// calculation uses, chosen by the entries' names.
void STORE_REFINED_VALUES(std::span<const float> values);
// The entry values moved by the shifts of the state vector since the start, stored.
void STORE_SHIFTED_VALUES(const latx_optimization_lsq::LSQ_State_Vector_Type& state,
                          faults_input::Struct_Input_Type& record);

// ---------------------------------------------------------------- the cost function

// The kinds of quantities refined, from the names of the entries.
inline bool ref_trans = false, ref_cell = false, ref_alpha = false, ref_num = false, ref_biso = false,
            ref_struct = false;
// Sets the kinds from the names of the refinable entries.
void SET_REFINED_KINDS();

inline latx::barray1<float> par_prev{faults_input::max_refinable};    // vector of the last full evaluation
inline latx::barray1<float> eval_shift{faults_input::max_refinable};  // trial vector minus par_prev
inline latx::barray1<float> ref_new{faults_input::max_refinable};     // entry values of this evaluation
inline int& eval_count = faults_engine::n_evaluations;               // full evaluations done
inline int iter_count = -1;
inline float chi2_best = 1.0e35f;
inline float eval_chi2 = 0.0f, eval_rfactor = 0.0f;
inline bool eval_failed = false;  // an evaluation of the refinement could not calculate the pattern

// Second names of engine results, as the front end calls them.
inline latx::barray1<double>& calc_intensity = faults_engine::broadened_spectrum;
inline latx::barray1<double>& unbroadened_intensity = faults_engine::raw_spectrum;
inline latx::barray1<double>& layer_existence = faults_engine::layer_prob;

// The model function of lm_dif: flag 1 full evaluation, 2 a Jacobian column, 0 a report.
// An evaluation whose pattern cannot be calculated sets eval_failed and a
// negative flag, which ends the fit: its residuals are none to fit.
void LMA_COST(int m, int n, std::span<const float> x, std::span<float> fvec, int& flag);
// The calculated profile of the pattern, its residuals, reduced chi2 and R-factor (percent).
void CALC_RESIDUALS(latx_diffraction_patterns::Diffraction_Pattern& pattern, std::span<float> fvec, float& chi2,
                    float& rfactor);
// The values stored and the engine steps of one evaluation.
void CALC_PATTERN(std::span<const float> values, bool& ok);
// The calculated intensities interpolated to the observed angles less the aberrations.
void INTERPOLATE_PATTERN();
// The Chebyshev background at every observed point.
void CHEBYSHEV_BACKGROUND(std::span<float> bkg);

}  // namespace faults_refine

#endif
