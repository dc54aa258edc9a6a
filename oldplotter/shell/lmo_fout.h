#pragma once
// The writers of patterns into files that the suite's programs read again:
// the X,Y file (.XY), the refinement program's INSTRM=0 grid file
// (_INSTRM0.dat), the multicolumn files (.XYN, .XYY) and the single scans of a multi-scan file as INSTRM=10 files
// with the buffer file that lists them (_scans.buf).
//
// A writer builds its whole file first and puts it in place only when it was
// written entirely: a failed write leaves no file, or the file that was there.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lmo_fout {

// Puts the text in place as the file name: written beside it first, then renamed over it, so that
// a failed write leaves what was there. False, with the message (under the caption), when it fails.
// Sets lp::ok.
bool commit_file(const std::string& name, const std::string& text, const std::string& caption = "Lumeo message:");

// The save range (set by the command-file arguments) and the number of points
// the last .XY or INSTRM=0 file received.
inline float save_x_start = -1.0e30f, save_x_end = 1.0e30f, save_x_step = 0.0f;
inline int NPTS = 0;
inline bool save_header = true, save_sigma = true;
inline std::string calculated_curve_text;
// The name of the last file written.
inline std::string last_written;
// The name last chosen for each kind of file, proposed again.
inline std::string sup_file_name, xyn_file_name, xyy_file_name;

// The edit descriptor of a Y column multiplied by factor: F18.8 for factors
// below 10 (and those not above 0 or above 1e8), one decimal fewer per decade.
std::string get_yformat(float factor);

// The current pattern as X, Y (and sigma) in the save range; mode "CMD" from a
// command file (operation "SUBSTRACT" names the file after patterns 1 and 2).
// Sets lp::ok. A value to save that is beyond the range of a real (a factor
// too large for the data) is refused, the message ending with where (the
// command file and line), and nothing is written.
void save_as_xy_file(const std::string& mode, const std::string& operation, float factor,
                     const std::string& where = "");

// The current pattern resampled by cubic spline on a regular grid in the
// refinement program's INSTRM=0 layout. Sets lp::ok.
void save_as_instrm_0_file(const std::string& mode);

// Pattern p with a short header in an .XY file chosen by the user. Sets lp::ok.
void save_as_sup_file(int p);

// The X and Y columns chosen in the dialog side by side in an .XYN file chosen by the user
// (sigma columns with the error bars); rows while a pattern has points. Sets lp::ok.
void save_as_multi_file();

// The patterns chosen in the dialog one after another in an .XYY file under a common X column,
// tab-separated, each row with the other patterns' cells empty. Sets lp::ok.
void save_as_xyy_file();

// Every pattern as an INSTRM=10 file base_sNN.dat and the list base_scans.buf.
// Sets lp::ok.
void save_as_single_scans();

// ---------------------------------------------------------------- point lists

// A list of points picked with the mouse, held as the last pattern counted: its counter and the
// flag of its mode, cleared with the slot once the list is saved or dropped. A list found by the
// automatic search instead gives its points (found_x, found_y): no curve holds it as a picked
// list's, and it stays held once saved or declined.
struct picked_points {
  int& count;
  bool& mode;
  const std::vector<float>* found_x = nullptr;
  const std::vector<float>* found_y = nullptr;
};

// The peaks of the automatic search: position, intensity and the background under each.
inline std::vector<float> position_pic, intensite_pic, background_pic;
// The peaks are saved as a .PRN file (no header) instead of an .APS file.
inline bool peak_results_prn = false;
inline std::string aps_file_name, prn_file_name, bgr_file_name, pic_file_name;

// The peaks appended to an .APS (.PRN) file chosen by the user.
void save_peak_search_results();

// Asks whether the background points are saved, then appends them to a .BGR file chosen by the
// user. Declined, the list is dropped; a cancelled file dialog keeps it.
void save_background_points(picked_points list);

// Asks whether the selected points are saved, then appends them to a .PIC file chosen by the user
// with their X converted to d, Q, sin(theta)/lambda and the instrument variable. The list is
// dropped in every case.
void save_selected_points(picked_points list);

// ---------------------------------------------------------------- line-fit parameter files

// The constant-wavelength line fit as its parameter dialog has set it up: the global parameters
// P1 .. P12 and four per peak (position, intensity, two shape parameters) in p, their refinement
// flags in flags (index 0 holds P1), and the fit's width function at a position.
struct cwl_fit {
  std::string title;
  float first_angle = 0.0f, last_angle = 0.0f;
  int selected_peaks = 0;
  int cycles = 0;              // 30 when none was given, at most 99
  int first_option = 1;        // the dialog's options, written as they are
  int data_format = 0;         // the data-format code of the fitted pattern
  int wavelength_option = 2;   // 1 with both wavelengths and P2, 2 otherwise
  int second_option = 0;
  float lambda1 = 0.0f, lambda2 = 0.0f;
  std::vector<float> p = {};
  std::vector<int> flags = {};
  std::function<float(float)> fwhm = {};
};

// The time-of-flight line fit as its parameter dialog has set it up.
struct tof_fit {
  std::string title;
  float tof_init = 0.0f, tof_fin = 0.0f;
  int cycles = 0, data_format = 0, job_type = 0, weighting = 0, correlation = 0;
  float percentage = 0.0f;
  float d_to_tof = 0.0f;
  // alpha, beta, sigma-2, sigma-1, sigma-0, eta, with their flags.
  std::array<float, 6> global = {};
  std::array<int, 6> global_flags = {};
  struct background_point {
    float position = 0.0f, value = 0.0f;
    int flag = 0;
  };
  std::vector<background_point> background = {};
  struct peak {
    float position = 0.0f, intensity = 0.0f;
    std::array<float, 4> shifts = {};  // sigma, alpha, beta, eta
    std::array<int, 6> flags = {};
  };
  std::vector<peak> peaks = {};
};

// The parameter files old_peakmoss_CWL.pik and old_peakmoss_TOF.pik in the current folder,
// replaced. Set lp::ok.
void save_as_peakmoss_cwl_file(const cwl_fit& fit);
void save_as_peakmoss_tof_file(const tof_fit& fit);

// The lists still pending saved before the store is cleared or the program ends: installed by
// the part of the program that picks them.
inline std::function<void()> pending_points_hook;
inline void save_pending_points() {
  if (pending_points_hook) pending_points_hook();
}

}  // namespace lmo_fout
