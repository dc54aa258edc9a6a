#pragma once
// lumeo's constant-wavelength line fit: the driver that runs a fit from the
// peaks picked with the mouse, from a parameter file (".pik", or the ".new"
// file of refined parameters a fit writes) or from the automatic modes; the
// parameter dialog; the picking of background points and peaks on the plot;
// the result files <code>_PF.OUT, .REF, .RST, .IRF, .new and the profile file
// <name>_PF.PMF with the result window; and the final plot of the fitted window.
//
// The model and its parameters are those of cw_diffraction_pv. <code> is the
// data file's name before its last "." ("lmo" without one).

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "second_kit.h"

namespace lmo_peakmoss {

// ---------------------------------------------------------------- state of the line fit

inline int fit_npeaks = 0;       // peaks in the list of the fit
inline int fit_click_count = 0;  // accepted left clicks of the picking
inline bool mode_line_fit = false, mode_add_peaks = false, fit_done = false, fit_dialog_again = false;
inline bool fit_from_pik = false, peaks_from_search = false, pmf_mode = false;
// The windows of the converged fits, kept across data reloads.
inline std::vector<std::pair<float, float>> kept_zones;
inline bool create_irf = false, create_ipc = false, create_irf_at_dialog = false, ipc_appended = false;
// The instrumental resolution function of the fit, as the resolution-file reader leaves it: its
// type, file, the coefficients U, V, W, X, Y, Z of the analytic types and the table of 2theta,
// HG and HL of types 4 and 8.
inline bool irf_loaded = false;
inline int ireso = 0;
inline std::string irf_file_name;
inline std::array<float, 6> irf_params = {};
inline std::vector<float> irf_table_x, irf_table_hg, irf_table_hl;
// The data file of the fit, its format, folder and bare name, and the parameter file of file mode.
inline std::string fit_file_name, data_directory, file_base_name, pik_file_name;
inline int fit_data_format = 1;
// The wavelengths of the fit's data and their intensity ratio.
inline std::array<float, 3> wave = {0.0f, 0.0f, 0.5f};
// The windows: the solver's cycles and the results.
inline int cycles_window = 0, results_window = 0;
// The outcome of the last dialog or file-mode command (1 went through).
inline int dialog_ok = 0;
// The extremes of the observed intensities of the last final plot.
inline float fit_ymin = 0.0f, fit_ymax = 0.0f, fit_yrange = 0.0f;

// ---------------------------------------------------------------- the procedure

// The entry of the line fit: mode_text blank (the command or the picking's right click) or
// "fit_auto_single_peak".
void cwl_peakmoss_procedure(const std::string& mode_text);

// File mode: asks for the parameter file and the data file and fits every block of the file.
void cwl_profile_fitting_start(int& ier);

// One fit with the parameters of cw_diffraction_pv::vs; ier 1 when it gives no usable result.
void cwl_profile_fitting(int& ier);

// The parameter dialog "Starting parameters for CWL data profile fitting procedure"; returns 0.
int cwl_dialog_box_peakmoss_parameters();

// ---------------------------------------------------------------- results

// The refined parameter file <code>_PF.new and the profile file <name>_PF.PMF, left open on their
// units; false, with the message, when one of them cannot be written.
bool cwl_output_files(int nobs, const std::vector<float>& x, const std::vector<float>& yobs,
                      const std::vector<float>& ycalc, int inst, float chi2);

// The result window and the result lines of <code>_PF.REF, .IRF and .RST; false when it stopped
// on widths that the Thompson-Cox-Hastings relations cannot split.
bool cwl_pmf_output_window(float chi2, int nobs, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                           const std::vector<float>& w);

// The observed, calculated, separate-peak, difference and peak-position curves of the fit as the
// plotter's patterns and as small curve files; the calculated ones only when ier is 0.
void cwl_fit_final_plot(const std::vector<float>& x, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                        const std::vector<std::vector<float>>& peaks, int nobs, int ier);

// The instrumental Gaussian and Lorentzian FWHM at a 2theta position from the resolution
// function (types -2, -1, 1, 2 and 3); HG -0.1, with the message, when its square is negative.
void calcul_hg_hl(float position, float& hg, float& hl);

// The instrumental HG and HL at a 2theta position interpolated by a cubic spline in the width table
// of types 4 and 8 (0 and 0 without rows).
void table_widths(float position, float& hg, float& hl);

// The integral breadth of a Voigt function from its Gaussian and Lorentzian breadths.
float calcul_beta(float beta_g, float beta_l);

// The Gaussian and Lorentzian widths of a pseudo-Voigt peak of FWHM h and mixing eta by the
// Thompson-Cox-Hastings relations; false, with the message, when a root cannot be bracketed.
bool tch_widths(float h, float eta, float& hg, float& hl);

// ---------------------------------------------------------------- picking

// The mouse callback of the picking: left clicks take the two background points, then the top
// and a half-height point of every peak; the right click hands over to the dialog.
int cwl_peakmoss_proc(int event, second_kit::Point point, second_kit::Point second, int window, second_kit::Rect rect,
                      int keys);

// Makes the line fit's commands and mouse mode part of the program.
void install();

}  // namespace lmo_peakmoss
