#pragma once
// lumeo's time-of-flight line fit: back-to-back exponential peaks convoluted
// with a pseudo-Voigt (the model of tof_diffraction) on a background
// interpolated between its points, fitted from a parameter file (".pik", or the
// "_PF.new" file of refined parameters a fit writes) with the library's
// Marquardt solver; the result files <code>_PF.OUT, _PF.NEW, _PF.REF and the
// profile file <code>_TOF.prf, the result window, and the profile read back and
// plotted.
//
// It shares the state of the plotter's line fit (lmo_peakmoss): the peak count,
// the picking and file-mode switches, the data file of the fit.

#include <string>
#include <vector>

#include "latx_optimization_lsq.h"

namespace lmo_tempopeak {

// ---------------------------------------------------------------- state of the fit

// The fitting range (time of flight, microseconds).
inline float TOF_init = 0.0f, TOF_fin = 0.0f;
// The data-format code of the data, the job (1 or 2: a data file is asked for) and the
// switch of a following block of a parameter file.
inline int Inst = 10, Jobt = 1, Cont = 0;
inline latx_optimization_lsq::LSQ_Conditions_Type cond;
// The title of a parameter-file block and the base name of the result files.
inline std::string title, file_code;
// The progress window of the cycles and the result window.
inline int cycles_window = 0, results_window = 0;

// The units of the result files.
inline constexpr int unit_out = 7, unit_new = 8, unit_ref = 15, unit_prf = 22;

// ---------------------------------------------------------------- the procedure

// The entry: a fit of the peak list of the automatic search, or (fit_from_pik) of the blocks of
// a parameter file; then the profile file written by the fit is read back and drawn.
void tof_peakmoss_procedure();

// File mode: asks for the parameter file and the data file and fits every block; fail 1 when a
// fit gives nothing.
void tof_profile_fitting_start(int& fail);

// One fit with the parameters of tof_diffraction::vs_tof; fail 1 when it gives no usable result.
void tof_profile_fitting(int& fail);

// The background at a time of flight: the line between the background points around it.
float backa_tof(float tof);

// ---------------------------------------------------------------- results

// The refined parameter file <code>_PF.new and the profile file <code>_TOF.prf.
void tof_output_files(int n, const std::vector<float>& x, const std::vector<float>& yobs,
                      const std::vector<float>& ycalc);

// The result window "Time of flight data profile refinement:" and the peak table of <code>_PF.REF;
// false when it stopped on widths that the Thompson-Cox-Hastings relations cannot split.
bool tof_pmf_output_window(float chi2, int n, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                           const std::vector<float>& w);

// The lines of the parameter file of the current values (the refined file <code>_PF.new).
std::vector<std::string> parameter_file_lines(const std::string& title_text);

// Makes the fit's command "Fit with TOF .PIK/.NEW" part of the program.
void install();

}  // namespace lmo_tempopeak
