// The line-fit model of the plotter's two embedded line-fitting programs (the
// constant-wavelength and the time-of-flight fit): the job header, the global
// profile parameters with their refine flags, the background table and the
// peak table, the least-squares conditions and state vector of the fits, and
// the parameter file (".pik", also read as ".new") that is its text form.
//
// The model is module state of the program's lifetime; tables count from 1.
// The main window's picks reach it through Take_Main_Window_Picks.
#ifndef LUMQ_LINEFIT_MODEL_H
#define LUMQ_LINEFIT_MODEL_H

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_optimization_lsq.h"

namespace lumq_linefit {

inline constexpr int Max_Points = 300;    // capacity of the background and peak tables
inline constexpr int Max_Fit_Bac = 120;   // background points of a fit
inline constexpr int Max_Fit_Peaks = 300;

struct Fit_Peak {
  std::string peak_label = std::string(10, ' ');
  float pos = 0.0f;
  float intens = 0.0f;      // integrated intensity; the height of a peak picked with the mouse
  bool marked = false;
  float shf_alpha = 0.0f;   // TOF alpha shift; for a picked peak the point half a width left of it
  float shf_beta = 0.0f;    // TOF beta shift; for a picked peak the half-height level
  float shf_width = 0.0f;   // CW FWHM shift, TOF sigma shift; for a picked peak its FWHM
  float shf_eta = 0.0f;
  bool width_marked = false;
  int active = 0;
  std::array<int, 6> flag = {0, 0, 0, 0, 0, 0};  // flag[0] is flag(1)
};

// The observations of a fit.
struct Fit_Data {
  int n_obs = 0;
  std::vector<float> x, y_obs, sigma, y_calc;  // index i - 1 holds point i
};

// ---------------------------------------------------------------- job header
inline float x_init = 0.0f, x_fin = 0.0f, y_init = 0.0f, y_fin = 0.0f;
inline int n_bac = 0;
inline int n_peak = 0;
inline latx_optimization_lsq::LSQ_Conditions_Type fit_conditions;
inline int job_type = 0;
inline int inst_code = 0, cont_code = 0;
inline float d2tof = 0.0f;
inline float lambda1 = 0.0f, lambda2 = 0.0f;
inline float ka_ratio = 0.0f;
inline int ka_ratio_flag = 0;
inline std::array<float, 2> asym = {0.0f, 0.0f};
inline std::array<int, 2> asym_flag = {0, 0};
inline std::array<float, 6> glob = {0, 0, 0, 0, 0, 0};
inline std::array<int, 6> glob_flag = {0, 0, 0, 0, 0, 0};
inline bool pik_loaded = false;
inline bool fit_done = false;

// ---------------------------------------------------------------- tables
inline int bac_count = 0;
inline latx::barray1<float> bac_x{Max_Points}, bac_y{Max_Points};
inline latx::barray1<int> bac_flag{Max_Points};
inline latx::barray1<Fit_Peak> fit_peaks{Max_Points};
inline int peak_count = 0;  // peaks of the main window's list

// The main window's list of detected peaks: position and background level under each.
struct Listed_Peak {
  float pos = 0.0f, intens = 0.0f, bgr = 0.0f;
};
inline std::vector<Listed_Peak> peak_list;

// ---------------------------------------------------------------- set-up and run state
inline int n_cycles_default = 30;
inline bool plot_peaks = false;
inline bool make_irf = false;
inline float lambda_ratio = 1.0f;
inline bool peaks_auto_detected = false;
inline latx_optimization_lsq::LSQ_State_Vector_Type state_vector;
inline Fit_Data fit_data;

// ---------------------------------------------------------------- routines

// Initial state: counts 0, flags false, corr_max 50, every value 0.
void Reset_Model();

// Reads a parameter file into the model; on failure shows the reader's message, sets failed
// and keeps the records read so far (pik_loaded, bac_count and peak_count stay as they were
// unless the read got that far).
void Read_Pik_File(const std::string& file_name, bool& failed);

// The refined model as a parameter file named after the data file; the name written.
// failed when the file cannot be written.
std::string Write_Pik_Cw(float chi2, const std::string& data_file_name, const std::string& title, bool& failed);
std::string Write_Pik_Tof(float chi2, const std::string& data_file_name, const std::string& title, bool& failed);

// The data file's name up to its last "." (the whole trimmed name without one, or when the
// only "." is its first character).
std::string Base_Name(const std::string& data_file_name);

// Number of active peaks among 1..n_peak.
int Active_Peaks();

// The main window's reset of its fit table: range, counts, global parameters and flags 0, 30
// cycles, every peak record cleared, active, with flags 1 to 3 set.
void Reset_Picked_Model();

// Follows a reset of the main window's fit table, then brings the main window's range, background points and fit peaks into the model when they
// changed since they were last taken.
void Take_Main_Window_Picks();

// Entry of both set-ups: the two checks (message, failed) and the range and background
// points of the fit.
void Prepare_Range_And_Background(bool& failed);

// The background at x interpolated between the heights of the background points, which are
// parameters first + 1 .. first + n_bac of vs; their derivatives into vs.derivative.
float Background(float x, int first, latx_optimization_lsq::LSQ_State_Vector_Type& vs);

// The intensity at fitted point i of abscissa x, with the derivatives by every parameter.
using Point_Model = std::function<void(int i, float x, float& y_calc,
                                       latx_optimization_lsq::LSQ_State_Vector_Type& vs, bool want_derivs)>;
// The model function of lm_der of both fits on fit_data: the free values xv written into a
// copy of state_vector; iflag 1 the residuals, with an iteration line in the Info Window at
// each Chi2 not above chi2_best, 2 the Jacobian.
void Model_Function(const Point_Model& point, float& chi2_best, int m, int n, std::span<const float> xv,
                    std::span<float> fvec, latx::barray2<float>& fjac, int& iflag);

// The row message of a bad grid row: text, the row left-adjusted in 4 characters, "!".
std::string Row_Message(const std::string& text, int row);

}  // namespace lumq_linefit

#endif
