#pragma once
// The global parameters of the pattern plotter lumeo: the array limits, the
// pattern arrays that all of its parts share, the plot styles, the reflection
// records, the outside-program tables and the scalar state. Every part of the
// plotter reads and writes these variables directly.
//
// Also the start-up of the program: the directories from the environment,
// the array limits from the settings file, the defaults, the plot styles of
// the settings file, the reset, and the two small decoders of the outside
// programs' run mode and of the toolbar's working directory.

#include "latx_bounded_array.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace lumeo_params {

// ---------------------------------------------------------------- types

// The source file of a pattern.
struct pattern_record {
  int format_number = 0;
  std::string file_name = {};
  std::string short_name = {};
  std::string title = {};
};

// The plot style of a curve: Windows colour value, marker, marker size, line style, pen width.
struct style_record {
  int color = 0;
  int marker = 0;
  float size = 0.0f;
  int style = 0;
  int pen_width = 0;
  friend bool operator==(const style_record&, const style_record&) = default;
};

// A reflection of a result file (point k of pattern 4): the packed code of the old profile layout,
// its propagation vector (0 none, else its number within the phase), phase, wavelength component
// (1 or 2) and its wavelength, the text shown beside it, and the indices and structure factors that
// only some readers give.
struct reflection_record {
  int hkl_code = 0;
  int kvec_index = 0;
  int phase = 0;
  int lambda_index = 0;
  float lambda = 0.0f;
  std::string label = {};
  int h = 0, k = 0, l = 0;
  float F2obs = 0.0f, F2calc = 0.0f, phase_calc = 0.0f;
};

// A filter entry of a format: file pattern and file-type text.
struct format_entry {
  std::string pattern = {};
  std::string text = {};
};

// ---------------------------------------------------------------- limits and arrays

inline int Max_Patterns = 15;
inline int Max_Points = 15000;
inline int Max_Refl = 6000;

inline latx::barray1<pattern_record> data_file_features;
inline latx::barray1<format_entry> lumeo_data_file, lumeo_raw_data_file, prof_fit_file, MIC_file;
inline latx::barray1<int> MIC_Format_fichier, QV_Format, nombre_de_points;
// The points of the patterns: their X and Y, as the files give them (double: an export writes
// them back as they were read).
inline latx::barray2<double> X, Y;
// A value the store takes: finite and within the range of a single real, the width of the values
// the plotter computes with them.
inline bool real_value(double value) {
  return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}
inline latx::barray1<float> coef_mult_X, coef_mult_Y, total_coef_mult_X, total_coef_mult_Y;
inline latx::barray1<float> offset_X, offset_Y, total_offset_X, total_offset_Y;
inline latx::barray1<int> fit_point, code;
inline latx::barray1<float> Xmin, Xmax, Ymin, Ymax;
inline latx::barray1<std::string> Diffractometer;
inline latx::barray1<float> Moniteur, Step_size, longueur_d_onde, p1, p2, Temperature;
inline latx::barray1<style_record> pattern_features, pattern_features_in_setting_file;
inline latx::barray1<style_record> PRF_pattern_features, PRF_pattern_features_in_setting_file;
inline latx::barray1<style_record> PMF_pattern_features, PMF_pattern_features_in_setting_file;
inline latx::barray1<style_record> MIC_pattern_features, MIC_pattern_features_in_setting_file;
inline latx::barray1<int> trace_pattern, trace_section;
inline latx::barray1<reflection_record> H_ref;
inline latx::barray1<float> angle_min_zone_exclue, angle_max_zone_exclue;
inline latx::barray2<std::string> vecteur_k;
inline latx::barray1<int> display_indices, display_position, display_d;
inline latx::barray1<std::string> version;
inline latx::barray1<int> nb_dos_arg, quarvel_progr;
inline latx::barray1<std::string> user_prog_name, user_progr, user_progr_help;
inline latx::barray1<int> user_progr_link;
inline latx::barray1<std::string> link_exe, link_exe_help;
inline latx::barray1<int> link_exe_log;
inline latx::barray1<std::string> web_site_name, web_site_address, web_site_comment;
inline latx::barray1<std::string> User_file_extension, User_file_name;

// Scratch copies of the arithmetic, smoothing and excluded-region commands.
inline latx::barray1<float> tmp_angle_min_zone_exclue, tmp_angle_max_zone_exclue;
inline latx::barray1<double> tmp_X, tempo_X, tmp_Y, tempo_Y, tmp_sigY, tmp_int;
// The points of the two patterns that each point of the last difference curve was made of (first
// pattern, second pattern), in the order of the curve.
inline std::vector<std::pair<int, int>> difference_points;

// Standard deviations of the points (allocated by the settings reader and the readers).
inline latx::barray2<double> sigma;
inline latx::barray1<int> sigma_read, sigma_kind;

// ---------------------------------------------------------------- scalar state

inline std::string last_dir, prog_dir, quarvel_dir, lumeo_dir_file, quarvel_dir_file, setting_file;
inline std::string celfind_ini_file, treor_ini_file, log_file_name;
inline bool prog_dir_defined = false, quarvel_dir_defined = false;
inline std::string current_file, last_file, previous_file, last_command;
// What the REDO button repeats, besides last_command: a refinement run from the plotter, whose
// result is plotted once it has ended, and one that runs on without being waited for.
inline bool last_run_refinement = false, last_run_console = false;
inline int current_format = 1;
inline bool command_line_plot = false, command_file_run = false;
inline std::string command_file_extension = ".cmd";
inline int nb_patterns = 0, extra_pattern = 0, selected_pattern = 0, chosen_pattern = 1;
inline int X_space = 1;
inline bool cw_data = true, tof_data = false, ed_data = false;
inline bool y_scale_linear = true, y_scale_sqrt = false, y_scale_log = false, y_scale_yq2 = false;
// The Y scale in force: the stored Y values are the linear ones transformed by it (standard
// deviations stay as read, on the linear scale).
inline bool y_linear = true, y_sqrt = false, y_log = false, y_q2 = false;
inline int ier = 0;
inline bool ok = true;
inline std::string message;
inline int message_answer = 0;
inline float wavelength_tolerance = 1.0e-6f;
inline std::array<float, 8> reference_wavelengths = {1.540598f, 1.544390f, 0.709260f, 0.713540f,
                                                     1.788920f, 1.792850f, 1.936080f, 1.940020f};
inline constexpr std::array<int, 8> format_ranges = {1, 16, 51, 58, 100, 106, 201, 204};
inline constexpr std::array<int, 22> named_formats = {-10, -2, -1, 1,  2,  9,  11, 12,  13,  14,  15,
                                                      16,  52, 53, 54, 56, 57, 58, 201, 202, 203, 204};
inline std::array<float, 6> cell_parameters = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
inline float cell_volume = 1000.0f;
inline std::array<std::string, 32> axis_titles = {};
inline int powder_toolbar_shown = 1;
inline int navigation_buttons_shown = 0;
inline bool single_crystal_data = false;
inline float shift_x = 0.0f, shift_y = 0.0f, offset_x = 0.0f, offset_y = 0.0f;
inline std::array<float, 2> prf_tics = {20.0f, 1.0f};
inline float prf_diff_shift = 0.1875f;
inline std::array<float, 12> plot_extrema = {};
inline std::array<float, 4> frame_limits = {-1.0f, -1.0f, -1.0f, -1.0f};
inline float instrm_scale = 1.0f;
inline int seq_first_numor = -1, seq_last_numor = -1;

// The settings (lumeo.set) that more than one part reads; the rest live with the settings file.
inline bool write_log_file = false;
inline bool help_files = false;
inline bool skip_exit_message = false;
inline bool sigma_arrays = false;
inline bool follow_tqv_folder = false;
inline std::array<float, 4> main_window_frame = {0.1f, 0.1f, 0.8f, 0.8f};
inline int background_screen_color = 166 + 256 * 202 + 65536 * 240;
inline std::array<int, 3> default_formats = {1, 56, 101};
inline std::array<int, 2> command_line_formats = {1, 56};  // .dat, .uxd
inline int rietveld_file_format = 101;                     // .prf
inline float frame_width = 0.7f;

// The texts around a plot: colours (Windows colour values), places and rotations, fonts (handles
// of the kit).
struct position_record {
  float x = 0.0f;
  float y = 0.0f;
  float angle = 0.0f;
};
inline int title_color = 0, x_legend_color = 0, y_legend_color = 0;
inline int x_graduations_color = 0, y_graduations_color = 0, hkl_indices_color = 0;
inline position_record x_legend_position, y_legend_position, title_position, file_names_position;
inline float frame_left_edge = 0.15f;
inline int title_font = 0, x_legend_font = 0, y_legend_font = 0, x_graduations_font = 0, y_graduations_font = 0;
inline int file_name_font = 0, hkl_indices_font = 0, symbol_font = 0, dialog_font = 0, dialog_bold_font = 0;
inline float hkl_indices_angle = 90.0f;
inline std::string x_legend_text;
inline bool peak_search_write_2T = false;

// The outcome of a run without a window: a command failed or was not available.
inline bool run_failed = false;

// The windows the reset closes (handles of the kit; 0 none).
inline std::array<int, 28> secondary_windows = {};

// ---------------------------------------------------------------- arrays

// Allocates the arrays of the limits (each freed first) and clears X and Y.
void allocate_arrays();

// Allocates the scratch arrays of Max_Points.
void allocate_tmp_arrays();

// Frees every array that is allocated.
void deallocate_arrays();

// Reports that the named array cannot be allocated, frees the arrays and ends the program.
[[noreturn]] void write_err(const std::string& name);

// ---------------------------------------------------------------- start-up

// Finds the directories and the settings, last-directory and indexing front ends' files, then
// reads the array limits.
void read_dimensions();

// The start-up of the store: the dimensions read, the arrays allocated, the defaults given; the
// run keeps its kind (a command file without a window or not).
void start_store(bool command_file);

// Reads Max_Patterns, Max_Points and Max_Refl from the settings file.
void get_dimensions_arrays();

// Gives every parameter its default value.
void init_param();

// Copies the plot styles of the settings file into the working styles.
void definition_couleurs();

// Brings the running program back to its state just after start-up.
void reinitialisation();
// What the parts above the shell forget at a reset (their search results and modes), installed by
// the program.
inline std::function<void()> reset_hook;

// The number of console arguments of outside program k from its run-mode text.
void windows_or_dos_version(int k);

// Takes the working directory from the launcher toolbar's settings when the toolbar runs.
void get_tqv_working_directory();

// Joins a directory and a name with one separator.
std::string join_path(const std::string& directory, const std::string& name);

// ---------------------------------------------------------------- the Y scale in force

// The linear value of a point stored as y at x (a point at X = 0 of the Y.X^2 scale, whose linear
// value is lost, keeps its value).
double linear_y(double y, double x);

// The standard deviation sigma of the linear value of a point stored as y at x, carried into the
// Y scale in force: half the width that the interval of one deviation about its linear value
// takes there, so that it stands beside the stored y (sigma on the linear scale, sigma X^2 on
// Y.X^2, about sigma / (2 sqrt(Y)) on the square root and sigma / Y on the logarithm).
double sigma_in_y_scale(double sigma, double y, double x);

}  // namespace lumeo_params
