// The shared records of the powder indexing program: the run files, the job
// settings and observed lines read from the input, the state of the search
// passes, and the candidate store and hand-over that the dichotomy searches
// share with the refinement of trial cells. Every record is one program-wide
// object that the routines read and write directly; the program runs in one
// thread.
//
// The searches and the refinement know several fields of the records by
// names of their own (D_OBS for obs_d, N_LINES for N, ...); those names are
// declared below as second names of the same fields, so that each routine
// reads as its formulas are written and nothing is kept twice.
//
// Arrays declared with bounds keep them: observed lines 1..150, dichotomy
// levels 1..8, candidates 1..200 per line and level.
//
// A run that has to end (a fatal input error, too many solutions) raises
// run_stopped with its exit status; every routine that can be reached after
// that returns at once, and the program ends with that status.
#ifndef CELFIND_SHARED_H
#define CELFIND_SHARED_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"

namespace celfind_shared {

inline constexpr int max_lines = 150;      // capacity of the observed-line arrays
inline constexpr int max_candidates = 200; // candidate triples per line and level
inline constexpr int n_levels = 8;         // dichotomy levels 1..7 and the refinement's level 8
inline constexpr int max_solutions = 100;  // solutions stored in one run

inline constexpr int input_unit = 7;       // the input file
inline constexpr int OUT_UNIT = 8;         // the listing .ind
inline constexpr int ordered_unit = 9;     // the ordered listing .ord
inline constexpr int CONDENSED_UNIT = 22;  // the condensed results .ucp
inline constexpr int screen_unit = 6;      // standard output
inline constexpr int keyboard_unit = 5;    // standard input

inline constexpr float DEG_TO_RAD = 0.017453292f;
inline constexpr float RAD_TO_DEG = 57.29578f;
inline constexpr float PI_CONST = 3.1415927f;

// ------------------------------------------------------------------ records

// The files of the run.
struct run_files_type {
  int input_unit = 7;               // unit of the input file
  int listing_unit = 8;             // unit of the listing .ind
  std::string command_arg;          // first command-line argument
  std::string input_name;           // input file name as typed or passed
  std::string input_name_copy;      // at the end: the file part of the name
  int root_length = 0;              // length of the name before its last "."
  std::string line_buffer;          // the input line just read
  std::string message_buffer;       // the screen line being composed
  int io_status = 0;                // status of the last read
  int input_line_no = 0;            // line counter for read-error reports
  double start_time = 0.0;          // clock_seconds at the start of the search
};

// The instructions of the input file.
struct job_settings_type {
  std::string title;                // first 64 characters of the title line
  int INSTRM = -99;                 // instrument data format, -99 without "! INSTRM:" line
  float lambda1 = 0.0f, lambda2 = 0.0f, lambda_ratio = 1.0f;
  int wave_line_given = 0;          // -1 when the "! WAVE:" line was read
  int N = 0;                        // lines used by the search, at most 50
  int ITYPE = 2;                    // 1 theta, 2 2-theta, 3 d-spacings, 4 Q values
  int JC = 0, JT = 0, JH = 0, JO = 0, JM = 0, JTR = 0;  // crystal systems searched
  float AMAX = 0.0f, BMAX = 0.0f, CMAX = 0.0f;          // largest cell edges
  float VOLMIN = 0.0f, VOLMAX = 0.0f;                   // volume range
  float BEMIN = 0.0f, BEMAX = 0.0f;                     // range of beta, degrees (radians while searching)
  float WAVE = 0.0f;                                    // wavelength of all conversions
  float POIMOL = 0.0f, DENS = 0.0f, DELDEN = 0.0f;      // molecular weight, density and its error
  float EPS = 0.0f;                 // error on the positions, degrees 2-theta; 1 = per line
  float FOM = 0.0f;                 // lowest M(N) of a printed solution
  int N_IMP = 0;                    // unindexed lines tolerated; negative: stepwise
  float ZERO_search = 0.0f;         // zero-point request or value
  int ZERO_refinement = 0;          // refine a zero shift with the cell
  int CELFIND06_OPTION = 0;         // 0 standard, 1 extended search
  int ISUP = 0;                     // supplementary columns per observed line
  int zero_mode = 0;                // 0 none, 1 estimate, 2 given; -1 estimation failed
};

// The observed lines, sorted by increasing 2-theta.
struct observed_lines_type {
  latx::barray1<float> obs_d{latx::bounds{1, max_lines}};
  latx::barray1<float> obs_q{latx::bounds{1, max_lines}};
  latx::barray1<int> obs_q_int{latx::bounds{1, max_lines}};
  latx::barray1<float> obs_2theta{latx::bounds{1, max_lines}};
  latx::barray1<float> obs_d_err{latx::bounds{1, max_lines}};
  latx::barray1<float> obs_q_err{latx::bounds{1, max_lines}};
  latx::barray1<int> obs_q_err_int{latx::bounds{1, max_lines}};
  latx::barray1<float> obs_raw{latx::bounds{1, max_lines}};     // positions as read, reading order
  latx::barray1<float> obs_extra1{latx::bounds{1, max_lines}};  // supplementary columns, reading order
  latx::barray1<float> obs_extra2{latx::bounds{1, max_lines}};
  int n_read = 0;        // lines counted while reading
  int n_lines_read = 0;  // lines after removal of duplicates
  int n_lines_fom = 0;   // N once the lines are sorted: the N of M(N)
};

// The state of the search passes.
struct search_state_type {
  float tol_2theta = 0.0f;                   // largest accepted 2-theta error, degrees
  float tol_q_first = 0.0f, tol_q_last = 0.0f;  // Q tolerance at line N and at the last line
  float zero_shift = 0.0f;                   // zero correction of the pass, degrees 2-theta
  float vol_ceiling = 0.0f;                  // volume limit lowered by accepted solutions
  float vol_low = 0.0f, vol_high = 0.0f;     // volume domain being scanned
  float step_a0 = 0.4f, step_a1 = 0.2f, step_a2 = 0.1f, step_a3 = 0.05f;
  float step_a4 = 0.025f, step_a5 = 0.0125f, step_a6 = 0.00625f;  // dichotomy steps
  float q_scale = 1.0e8f;                    // scale of the integer Q values
  float mol_volume = 0.0f;                   // POIMOL / 0.602253
  int density_mode = 1;                      // 1 no density, 2 density given
  int z_current = 0;                         // formula units of the current domain
  int unindexed_stepwise = 0;                // 1 when N_IMP < 0
  int unindexed_max1 = 1;                    // |N_IMP| + 1
  int unindexed_now1 = 1;                    // unindexed lines tolerated now, plus one
  int harmonic_flag = 1;                     // 0 when line 2 was removed as a half order
  float edge1_min = 0.0f, edge2_min = 0.0f, edge_min = 2.5f;  // lower bounds of the edges
  int n_steps_a = 0, n_steps_a2 = 0, n_steps_b = 0, n_steps_c = 0;
  float mono_a_limit = 0.0f;                 // limit on the true a of the monoclinic search
  int mono_limited = 0;                      // 1 while the monoclinic search has its reduced limits
  float prev_a_max = 0.0f, prev_b_max = 0.0f, prev_c_max = 0.0f;  // limits of the previous monoclinic loop
  int n_solutions = 0;                       // solutions kept in the run
  float pi_value = 3.1415927f, rad_per_deg = 0.017453292f, deg_per_rad = 57.29578f;
  float half_wave = 0.0f;                    // WAVE / 2
  float V_est = 0.0f;                        // volume estimate of the triclinic scan
};

inline run_files_type run_files;
inline job_settings_type job_settings;
inline observed_lines_type observed_lines;
inline search_state_type search_state;

// ------------------------------------------- the shared data by the searches' names

inline latx::barray1<float>& D_OBS = observed_lines.obs_d;
inline latx::barray1<float>& D_ERR = observed_lines.obs_d_err;
inline latx::barray1<float>& Q_OBS = observed_lines.obs_q;
inline latx::barray1<float>& Q_ERR = observed_lines.obs_q_err;
inline latx::barray1<int>& IQ_OBS = observed_lines.obs_q_int;
inline latx::barray1<int>& IQ_ERR = observed_lines.obs_q_err_int;
inline latx::barray1<float>& TTH_OBS = observed_lines.obs_2theta;
inline int& N_LINES = job_settings.N;              // lines that set the index bounds
inline int& N_SEARCH = observed_lines.n_lines_fom; // lines every domain must index
inline int& N_READ = observed_lines.n_lines_read;  // all lines read
inline float& Q_SCALE = search_state.q_scale;
inline int& NUNIND_LIMIT = search_state.unindexed_now1;
inline int& NUNIND_MAX1 = search_state.unindexed_max1;
inline int& PROGRESSIVE_IMP = search_state.unindexed_stepwise;
inline int& EXTENDED_SEARCH = job_settings.CELFIND06_OPTION;
inline float& A_MAX_IN = job_settings.AMAX;
inline float& A_START = search_state.edge1_min;
inline float& B_START = search_state.edge2_min;
inline float& VOL_MAX_GLOBAL = search_state.vol_ceiling;
inline float& VOL_SHELL_MIN = search_state.vol_low;
inline float& VOL_SHELL_MAX = search_state.vol_high;
inline float& HALF_WAVE = search_state.half_wave;
inline float& TTH_TOL = search_state.tol_2theta;
inline float& QTOL_LAST_N = search_state.tol_q_first;
inline float& QTOL_LAST_ALL = search_state.tol_q_last;
inline int& ZERO_REFINE = job_settings.ZERO_refinement;
inline float& FOM_MIN = job_settings.FOM;
inline int& DENSITY_MODE = search_state.density_mode;
inline int& Z_MOLECULES = search_state.z_current;
inline int& HYP_ORDER_FLAG = search_state.harmonic_flag;
inline float& A_LIM_PASS = search_state.mono_a_limit;
inline int& FIRST_PASS = search_state.mono_limited;
inline float& PREV_A_MAX = search_state.prev_a_max;
inline float& PREV_B_MAX = search_state.prev_b_max;
inline float& PREV_C_MAX = search_state.prev_c_max;
inline int& N_TRIALS = search_state.n_solutions;   // solutions kept in the run
inline double& START_TIME = run_files.start_time;
inline std::string& MSG_LINE = run_files.message_buffer;

// Domain width of dichotomy level L (1..7): 0.4 angstrom halved at every level.
float& STEP(int L);

// ------------------------------------------------ search state and candidate store

inline int HMAX_5 = 0, HMAX_N = 0, HMAX_ALL = 0;  // index bounds of the current domain
inline int KMAX_5 = 0, KMAX_N = 0, KMAX_ALL = 0;
inline int LMAX_5 = 0, LMAX_N = 0, LMAX_ALL = 0;

inline latx::barray1<int> NUNIND{latx::bounds{1, n_levels}};  // unindexed lines per level
inline latx::barray2<int> NCAND{latx::bounds{1, max_lines}, latx::bounds{1, n_levels}};
inline latx::barray3<int> HCAND{latx::bounds{1, max_lines}, latx::bounds{1, max_candidates},
                                latx::bounds{1, n_levels}};
inline latx::barray3<int> KCAND{latx::bounds{1, max_lines}, latx::bounds{1, max_candidates},
                                latx::bounds{1, n_levels}};
inline latx::barray3<int> LCAND{latx::bounds{1, max_lines}, latx::bounds{1, max_candidates},
                                latx::bounds{1, n_levels}};

inline latx::barray1<float> LAST_SOL{latx::bounds{1, 3}};  // the trial cell handed over
inline float LAST_SOL_BETA = 0.0f;                         // its beta, degrees (monoclinic)
inline float REFINE_STATUS = 0.0f;                         // -1000 when the trial cell was not kept
inline int N_SOL_SYSTEM = 0;                               // solutions of the current search call
inline latx::barray1<float> TRI_TRIAL_CELL{latx::bounds{1, 6}};  // triclinic trial: a, b, c, alpha, beta, gamma
inline latx::barray1<float> TRI_TRIAL_DEF{latx::bounds{1, 3}};   // its cross terms D, E, F
inline bool CAND_COPY_FLAG = true;  // the refinement takes the level-7 lists as its level 8

// Appends (h, k, l) to the candidates of line i at level L; a full list keeps
// its 200 triples, the last one replaced by the newest.
inline void append_candidate(int i, int L, int h, int k, int l) {
  int& n = NCAND(i, L);
  if (n < max_candidates) ++n;
  HCAND(i, n, L) = h;
  KCAND(i, n, L) = k;
  LCAND(i, n, L) = l;
}

// ------------------------------------------------------------- the end of a run

inline bool run_stopped = false;  // the run has to end
inline int stop_status = 0;       // the exit status it ends with

// Ends the run with the exit status: callers return as soon as they see it.
void stop_run(int status);

// ------------------------------------------------------------- listing and screen

// Writes one record to the listing, keeping count of its characters.
void write_listing(std::string_view record);
// Writes every record of a formatted write to the listing.
void write_listing(const std::vector<std::string>& records);
// Position in the listing of the next character to be written, from 1.
std::int64_t listing_position();
// Starts counting the characters of a newly opened listing.
void reset_listing_position();

// Writes one record to the condensed results.
void write_condensed(std::string_view record);

// Seconds on a clock that never goes back: elapsed times are differences of two readings.
double clock_seconds();

}  // namespace celfind_shared

#endif
