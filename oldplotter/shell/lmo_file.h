#pragma once
// The reading of pattern files into the plotter's store: the driver that every
// data-format read goes through (it opens the file, passes over the comment
// lines at the top while taking their header keywords, raises the pattern
// count, calls the reader of the format and then names the pattern, sets the
// axis legends, completes the wavelengths and keeps a copy of the first
// pattern), and the readers of the formats.
//
// The store itself lives in lumeo_params: X, Y, nombre_de_points, QV_Format,
// longueur_d_onde, Diffractometer, data_file_features; the standard deviations
// in `sigma` (one column, the reading buffer, or one column per pattern when
// sigma_arrays is set), the per-pattern flags "has sigmas" in sigma_read and
// "sigmas from the file" in sigma_kind. lp::ok is the outcome of a read,
// lp::ier the status of its last line. A failed read leaves the store as it
// was: readers gather their points first and store them at the end.

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lmo_file {

// ---------------------------------------------------------------- state of the reads

inline int numero_format = 1;           // format number of the next read
inline std::string data_file_name;      // file of the next read
inline int nb_files_on_screen = 0;      // patterns selected for display
inline int num_file_on_screen = 0;      // current pattern (the first displayed)
inline int nb_calculated_curves = 0;    // a calculated curve follows the patterns
inline bool room_for_patterns = true;   // nb_patterns + 2 differs from Max_Patterns
inline bool multi_column_file = false;  // the last format-1 file held several Y columns
inline bool fit_data_available = false;
inline bool caller_counts = false;  // the caller raises nb_patterns itself
inline bool counts_by_2m5 = false;
inline bool reload_mode = false;  // the loaded files are read again in place
inline bool scan_2m5_mode = false;
// The colours of the curves are those given to them (a plot file, the scan shown of a 2M5 file),
// not those of the settings.
inline bool features_color_given = false;
inline bool user_legends = false;
inline bool batch_mode = true;  // reading from a command line or command file
inline int plot_type = 1;
inline float THmin = 0.0f, THmax = 0.0f, THstep = 0.0f;
inline float wavelength = 0.0f, lambda2 = 0.0f, ratio_l2_l1 = 0.5f;
inline bool same_wavelength = true;
inline float common_wavelength = 0.0f;
inline std::string plot_title;
inline float mean_nb_counters = 1.0f;    // mean counters per point of the last INSTRM 1 file
inline std::string y_legend_text;
// The Y legend of the Y scale shown (SQRT[...], log[...]), set by the Y scales; empty until one is chosen.
inline std::string scaled_y_legend;
// The Y legend shown: that of the Y scale in force.
std::string shown_y_legend();
inline constexpr float eps_small = 1.0e-6f;

// The extension flags of formats 9, 13 and 15.
inline bool ext_udf = false, ext_csv = false, ext_jcp = false, ext_xrdml = false;
inline bool ext_txt = false, ext_asc = false, ext_uxd = false, ext_dql = false;

// The saved copy of the first pattern.
inline int saved_nb_points = 0, saved_format = 0;
inline bool saved_tof = false, saved_cw = true;
inline std::string saved_title, saved_file_name;

// ---------------------------------------------------------------- the lines of the file read

// The lines of the data file being read (line ends removed) and the index of
// the next one.
struct data_lines {
  std::vector<std::string> lines;
  std::size_t next = 0;
  // The next line into line; false at the end of the file.
  bool read(std::string& line);
  // The number (from 1) of the line last read.
  std::size_t number() const { return next; }
};
inline data_lines data_unit;

// The lines of a file, their line ends (and a carriage return before them)
// removed; nothing when it cannot be opened.
std::optional<std::vector<std::string>> file_lines(const std::string& name);

// quarvel.dir, the refinement program's record of its last run (in the QUARVEL folder): its two
// lines, the last directory and the last control file's code, when QUARVEL is defined and the file
// can be read.
std::optional<std::pair<std::string, std::string>> read_quarvel_dir();
// Rewrites quarvel.dir, when it exists, with the directory and the code of a new run; false when it
// exists and cannot be written.
bool write_quarvel_dir(const std::string& directory, const std::string& code);

// ---------------------------------------------------------------- the driver

// A new store of the sizes given, the settings read again and the parameters
// set to their starting values; the file being read, its format, the batch
// mode, the current file and the data folder are kept. full_sigmas: one
// column of standard deviations per pattern.
void fresh_store(int patterns, int points, bool full_sigmas);
// The standard deviation of a count: its square root, 1 when that is 1e-5 or less.
inline double root_sigma(double y) {
  const double s = std::sqrt(std::fabs(y));
  return s > 1.0e-5 ? s : 1.0;
}
// The Y scale that a file lumeo wrote names in its header line "! Y_data :", the legend of the
// scale its values were saved on ("SQRT[...]", "log[...]", "Y(Q).Q**2"): its values and their
// deviations are read back to the linear scale, on which the store holds what it reads. A file
// with no such header line, or one naming another legend, is on the linear scale.
enum class written_scale { linear, sqrt, log, yq2 };
written_scale written_y_scale(const std::vector<std::string>& lines);
// A value y at X x written on the scale, on the linear scale (a point at X = 0 of Y.Q**2 keeps its
// value, as the scale's undo keeps it).
double linear_from_written(double y, double x, written_scale scale);
// The deviation s written with a value whose linear value is y at X x, on the linear scale: the
// deviation whose half-width in the scale, as the writers give it, is s.
double linear_deviation_from_written(double s, double y, double x, written_scale scale);
// From now on one column of standard deviations per pattern, the reading
// column kept.
void full_sigma_store();

// Reads the file data_file_name in the format numero_format into the store;
// sets lp::ok.
void lecture_fichier();

// The extension of a file name after its last ".", lower-cased; blank when
// there is none.
std::string extension_of(const std::string& name);

// True when the reader of the data format is part of this build.
bool format_available(int format);

// Opens the file on data_unit and positions it on its first data line, taking
// the header keywords of the comment lines before it; sets lp::ok.
void lecture_lignes_commentaires(const std::string& file_name);

// Takes the DIFFRACTOMETER and WAVE keywords of one comment line into pattern
// nb_patterns.
void get_header_info(const std::string& line);

// Reports that a file holds more points (npts) than MaxPoints; the read fails.
void increase_maxpoints(int npts);
// The points of a pattern of npts points that the store keeps: all of them, or the first
// MaxPoints, which the message names with the file and npts (the read goes on).
int points_kept(int npts);

// Sets the axis legends from the X space.
void definition_legendes();
// The file name of the path without its directory, trimmed.
std::string without_directory(const std::string& path);

// Makes the saved first pattern the only pattern again.
void get_data_file_features();

// ---------------------------------------------------------------- the readers

// Formats 1 and 16: free columns of X, Y (and sigma), behind a header of a
// known kind, or a multicolumn table of one X and several Y. The deviations are
// those of the file, zeros among them (the fits take 1 where they need a
// positive value, and the exports write them), or else the square roots of the
// counts, 1 where the root is 1e-5 or less.
void lecture_fichier_format1();

// Format 2 (INSTRM 0): a line of the first X, the step and the last X (and a
// title), found within the first 15 lines, then the intensities in free form.
void lecture_fichier_instrm0();

// Format 3 (INSTRM 1): the first X, step and last X in free form, then records
// of ten pairs of counter number and intensity (10(F2.0,F6.0)).
void lecture_fichier_instrm1();

// Format 8 (INSTRM 8, HRPT/DMC): a title, a line not used, the first X, step
// and last X in free form, then the intensities and their standard deviations
// in free form.
void lecture_fichier_instrm8();

// Format 5 (INSTRM 4, Brookhaven synchrotron): the first X, step and last X in
// free form, then pairs of records of ten intensities (10F8.0) and their ten
// standard deviations (10F8.1).
void lecture_fichier_instrm4();

// Format 4 (INSTRM 3, J4Q): three header lines (the title from column 33 of the
// second), nine numbers of which the first X and the step, the point count
// (I4), then records of ten pairs of counter number and intensity
// (10(F2.0,F8.0)); 2theta above 180 is refused.
void lecture_fichier_instrm3();

// Format 6 (INSTRM 5, Q8.4): a title, two lines not used, a line of the sigma
// switch and the two monitors, the grid in free form, the intensities in free
// form and, with the switch on, their standard deviations in records of ten
// (10F8.2).
void lecture_fichier_instrm5();

// Format 7 (INSTRM 6, J5Q/7M5/Q8.5): a title, the step, the first X and the two monitors on lines
// of their own, then records of ten pairs of counter number and intensity up to an end record.
void lecture_fichier_instrm6();

// Format 10 (INSTRM 11, variable time step): four lines not used, the grid in free form, then
// records of five pairs of counting time and count (5(F6.0,F10.0)), normalised to the mean time
// unless the user, asked first outside batch_mode, keeps the raw counts.
void lecture_fichier_instrm11();

// Format 11 (GSAS raw data): every bank of the file, the first into the
// pattern reserved by the driver, each further one into a new pattern; STD,
// ESD, ALT, FXYE and FXY layouts. Without a window the data are of the kind
// the first bank shows (time of flight for SLOG bins or a first position
// beyond 180 degrees), else of the GSAS data read before (2theta at first). The counts and deviations are
// those of the file, zero counts among them: the logarithmic scale and the
// fits take 1 where they need a positive value, and the exports write what
// the file holds. Where the file gives no deviations (STD, FXY) they are the
// square roots of the counts (per counter cell), 1 where the root is 1e-5 or less.
void read_gsas();

// Format 14 (INSTRM 14, ISIS normalised data): every BANK section of X, Y and
// sigma lines into a pattern of its own, the sigmas in the pattern's column,
// the intensities times 1000 (divided by the interval widths for RALF data).
void lecture_fichier_instrm14();
inline bool isis_data = false;
inline int first_bank_pattern = 0;  // the pattern of the first bank of the last INSTRM 14 file

// Format 13 (PANalytical and Philips files, chosen by the extension): UDF,
// JCAMP-DX (.jcp), CSV, XRDML (first scan) and, without an extension, the
// old Philips blocks. Format 58: every scan of an XRDML file, as patterns
// 1, 2, ...
void data_panalytical_udf();
void data_panalytical_jcp();
void data_panalytical_csv();
void data_old_philips();
// mode "single" or "multi". The deviations are the square roots of the counts
// (per second where the counts are); the file gives none of its own, and one of
// 1.0e-5 or less (a count of 0) becomes 1.
void data_panalytical_xrdml(const std::string& mode);
inline bool monochromator_used = false, philips_multi = false;
// Whether scan intensities become counts per second (without a window: the data_cps setting).
inline bool intensity_per_second = false;

// Format 9 (laboratory X-ray, chosen by the extension): Socabim UXD files
// (mode "single": the first scan) and BAXS DQL files; format 56: every scan
// of a UXD file as patterns 1, 2, ...
void data_socabim(const std::string& mode);
void data_baxs_dql();
inline float step_time = 0.0f;  // seconds per step, kept from the last scan that gave it
inline bool other_scan_axis = false;
inline std::string date_measured;

// Brings the scans of a multi-scan file (formats 56 and 58) to their mean
// counting time per step and merges them, ordered by angle, into the X, Y,
// sigma file base_INSTRM10.dat beside the data file; option "CMD" (a command
// file) leaves the scans loaded, otherwise the merged file replaces them.
// Sets lp::ok.
void constant_time_normalization(const std::string& option);
// The text window of the last normalisation's summary.
inline int normalisation_window = 0;

// Reads the file chosen by the open commands of the File menu (101 data
// files, 102 raw multi-scan files, 103 result files) in the format chosen,
// with the program's dialogs; the chosen folder becomes the data folder.
void open_chosen_file(int command, const std::string& name, int format);

// Format 12 (CPI files) and format 15 (Rigaku RINT text exports, .txt and
// .asc).
void data_cpi();
void data_rigaku_txt();
void data_rigaku_asc();

// The multi-counter instruments, whose patterns replace the store (one per
// analyser or counter, without standard deviations): format 51, the ESRF
// multi-analyser files (X, three fields, the counts, two fields per record);
// format 52, the 7M5 files (a header of 12 lines with the counter shifts on
// line 5: up to n counters, or 20); format 53, the Q85 MPD files (7 banks of
// 10 detectors). A file that cannot be read leaves the store as it was.
void data_esrf_multi_analysers();
// The number of counters read; 0 when the read fails.
int read_7m5(int n);
void read_mpd();
// Format 54 (Q84 files of 400 counts, Q24 files of 800) and format 55 (2M4
// scans): one pattern, the square roots of the counts as standard deviations.
void data_q84_q24();
void read_2m4();
inline bool esrf_loaded = false, multi_7m5_loaded = false, mpd_loaded = false;
// The last file read was one of the multi-counter formats.
inline bool multi_counter_file = false;

// 1 constant wavelength, -1 time of flight: the kind of the first GSAS file
// read since the parameters were set (0 none yet).
inline int gsas_data_kind = 0;

}  // namespace lmo_file

// ---------------------------------------------------------------- lists of files

namespace lmo_file {

inline std::string buffer_title;  // the TITLE or COMMENT text of the last buffer file

// Reads the buffer file data_file_name: the names of the data files it lists
// go into data_file_features(1..n).file_name, relative to the buffer file's
// folder, n into nb_files_on_screen; caller_counts is set for the reads that
// follow. Sets lp::ok.
void lecture_fichier_tampon();

// Reads every file of the buffer file data_file_name into the store, the
// patterns 1..n: in the format given, or by each file's extension when
// format is 0. Sets lp::ok; a failed read keeps the patterns read before it.
void read_buffer_files(int format);

}  // namespace lmo_file
