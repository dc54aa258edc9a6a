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

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "latx_optimization_lsq.h"
#include "second_kit.h"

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

// The time-of-flight coefficients of the resolution file (IRESO 5) of the fit: the Gaussian
// sig2, sig1, sig0, the Lorentzian gam2, gam1, gam0 and the exponential alpha0, beta0, alpha1,
// beta1; set by the resolution-file reader, which reads lmo_peakmoss::irf_file_name (its argument
// shows the resolution window) and answers false when it fails. install() sets it to
// read_tof_resolution.
inline std::array<float, 10> tof_resolution = {};
inline bool tof_resolution_loaded = false;
inline std::function<bool(bool)> read_tof_resolution_file;

// The resolution file lmo_peakmoss::irf_file_name read as IRESO 5 by the line fits' reader, with
// its listing when show is set; false when it cannot be read.
bool read_tof_resolution(bool show);

// The coefficients of the last read of the line fits' resolution reader into tof_resolution;
// false, with nothing taken, when that read failed.
bool take_tof_resolution();

// The dialog's answer: false when it must be shown again (no d to TOF coefficient).
inline bool dialog_read_ok = true;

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

// The dialog "Starting parameters for TOF data profile fitting procedure": the range, the d to
// TOF coefficient, the background, global and peak values with their refinement boxes, and the
// cycles; its buttons set the line fit's switches (mode_line_fit, mode_add_peaks and
// fit_dialog_again for "Load IRF file").
void tof_dialog_box_peakmoss_parameters();

// ---------------------------------------------------------------- picking and final plot

// The mouse callback of the picking: left clicks take the two background points, then the top of
// every peak; the right click hands over to the dialog and the fit.
int tof_peakmoss_proc(int event, second_kit::Point point, second_kit::Point second, int window,
                      second_kit::Rect rect, int keys);

// The observed, calculated, difference and peak-position curves of a picked fit as the plotter's
// patterns and small curve files; the calculated ones only when fail is 0.
void tof_fit_final_plot(const std::vector<float>& x, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                        int n, int fail);

// The command "Profile fitting" and the mouse mode of the picking on time-of-flight data.
void install_picking();

// ---------------------------------------------------------------- results

// The refined parameter file <code>_PF.new and the profile file <code>_TOF.prf, left open on
// their units; false, with the message, when one of them cannot be written.
bool tof_output_files(int n, const std::vector<float>& x, const std::vector<float>& yobs,
                      const std::vector<float>& ycalc);

// The result window "Time of flight data profile refinement:" and the peak table of <code>_PF.REF;
// false when it stopped on widths that the Thompson-Cox-Hastings relations cannot split.
bool tof_pmf_output_window(float chi2, int n, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                           const std::vector<float>& w);

// The backup parameter file old_peakmoss_TOF.pik of the values the dialog took.
void save_tof_parameters();

// The lines of the parameter file of the current values (the refined file <code>_PF.new).
std::vector<std::string> parameter_file_lines(const std::string& title_text);

// Makes the fit's commands ("Fit with TOF .PIK/.NEW", and "Profile fitting" on time-of-flight
// data) and its mouse mode part of the program.
void install();

}  // namespace lmo_tempopeak
