// One-dimensional diffraction patterns: the pattern record and the module
// error state; peak width, averaging onto a common grid, backgrounds and
// noisy points; the readers of observed-pattern files (one per format, chosen
// by a format keyword), the reader of files of several banks, and the writers
// of the free, monitor and XYDATA formats.
//
// Texts of the record have fixed widths and are blank-padded. Point arrays are
// numbered from 1 (element i is point i) and are allocated together by
// Allocate_Diffraction_Pattern. `sigma` holds variances unless
// `sigma_is_variance` is false, when it holds standard deviations.
//
// Readers. Read_Pattern_File opens the file, runs the reader of the format
// keyword on the open unit and closes the file; the per-format readers read
// from a unit opened by their caller at the start of the file and leave it
// open. A reader reports success only with every point of the pattern read:
// a file that ends before the points it announces, a field that is not a
// number, a value that is not a finite number or a count of points that
// cannot be held gives the error state, never a pattern padded with zeros.
// The one exception is a GSAS bank whose data end early: its pattern holds
// the points present, and Pattern_Note says how many were announced.
//
// Module state: Err_Pattern and Err_Pattern_Mess (150 characters). Every
// routine clears them on entry (except Read_Pattern_Gsas, whose caller does,
// and Allocate_Diffraction_Pattern and the two background fills, which do not
// touch them unless they fail) and sets them on failure; callers test the
// flag after the call. The library is called from one thread at a time.
#ifndef LATX_DIFFRACTION_PATTERNS_H
#define LATX_DIFFRACTION_PATTERNS_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"

namespace latx_diffraction_patterns {

// ----------------------------------------------------------------------- types

// An observed or calculated pattern: header and seven point arrays of equal length.
struct Diffraction_Pattern {
  std::string title = std::string(180, ' ');           // identification of the pattern
  std::string radiation_kind = std::string(20, ' ');   // "neutrons_cw", "xrays_cw", "neutrons_tof", ...
  std::string scat_var = std::string(20, ' ');         // what x holds: "2theta", "TOF", "Distance", ...
  std::string legend_x = std::string(30, ' ');         // legend of the x axis
  std::string legend_y = std::string(30, ' ');         // legend of the y axis
  std::string instr_name = std::string(20, ' ');       // instrument, or the reader's format label
  std::string source_file = std::string(512, ' ');     // file the pattern came from, without directory
  std::string source_dir = std::string(512, ' ');      // its directory with the final separator
  float xmin = 0.0f;                                   // smallest (first) x
  float xmax = 0.0f;                                   // largest (last) x
  float ymin = 0.0f;                                   // smallest y
  float ymax = 0.0f;                                   // largest y
  float monitor = 0.0f;                                // monitor counts
  float norm_monitor = 0.0f;                           // monitor the intensities are normalised to
  float count_time = 0.0f;                             // counting time, seconds
  float step = 0.0f;                                   // x step (constant or nominal)
  float t_sample = 0.0f;                               // sample temperature
  float t_setting = 0.0f;                              // set-point temperature
  int npts = 0;                                        // points in use
  bool constant_step = false;                          // x(i) = xmin + (i - 1) step
  bool sigma_is_variance = true;                       // sigma holds variances
  bool has_x = false, has_y = false, has_ycalc = false;  // allocation flags of the arrays
  bool has_bgr = false, has_sigma = false, has_status = false;
  latx::barray1<float> conv = latx::barray1<float>(4);  // (1) lambda1 or Dtt1, (2) lambda2 or Dtt2,
                                                        // (3) I(lambda2)/I(lambda1), (4) K-beta lambda
  latx::barray1<float> x;              // scattering variable of each point, ascending
  latx::barray1<float> y;              // intensity
  latx::barray1<float> sigma;          // variance (or standard deviation) of y
  latx::barray1<int> point_status;     // 1 at allocation
  latx::barray1<float> ycalc;          // calculated intensity
  latx::barray1<float> bgr;            // background
  latx::barray1<int> n_contrib;        // measurements that contributed to each point
};

// ---------------------------------------------------------------- module state

inline bool Err_Pattern = false;                 // the last pattern routine failed
inline std::string Err_Pattern_Mess(150, ' ');   // its message, blank-padded to 150
// What a reader that succeeded has to say of its file in one line (a bank
// holding fewer points than its BANK line announces); empty when nothing.
// Cleared with the error state.
inline std::string Pattern_Note;

// ------------------------------------------------------------------ the record

// (Re)allocates the seven point arrays for n_points (stored in npts first) or
// npts points: zeros, point_status 1. Fewer than one point is an error that
// leaves the arrays as they were.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, std::optional<int> n_points = {});
// Drops the arrays that the kind "DATA", "DATAS", "RIETV" or "GRAPH" (any case)
// does not use; any other kind changes nothing.
void Set_Pattern_Kind(Diffraction_Pattern& pattern, std::string_view kind);

// ------------------------------------------------------------------ processing

// Full width at half maximum of the peak at x0 (height y_peak over the
// background y_bgr), searched within half_window (default 0.5) on each side;
// -1.0 on failure.
float Peak_Fwhm(const Diffraction_Pattern& pattern, float x0, float y_peak, float y_bgr,
                std::optional<float> half_window = {});
// The mean of the patterns 1..n_patt whose active entry is true, each scaled
// to norm (default: the largest ymax of them) and interpolated by cubic
// splines onto a common constant-step grid.
void Add_Diffraction_Patterns(std::span<const Diffraction_Pattern> patterns, int n_patt,
                              std::span<const bool> active, Diffraction_Pattern& result,
                              std::optional<float> norm = {});
// Background of the points between x_low and x_high (default: the whole
// pattern) by n_iter passes of a window mean over 2 half_width neighbours
// that never rises above the data.
void Estimate_Background(Diffraction_Pattern& pattern, int n_iter, int half_width,
                         std::optional<float> x_low = {}, std::optional<float> x_high = {});
// The background from a file of polynomial coefficients (mode "POL") or of
// points joined by straight lines (mode "INT"), modes in any case.
void Read_Background_File(std::string_view bgr_file, std::string_view bgr_mode, Diffraction_Pattern& pattern);
// bgr from the background points (bkg_positions(1..n) ascending, bkg_values(1..n))
// joined by straight lines and held at the last value up to xmax; bgr must be
// allocated; points before the first position are set to its value. Does not
// touch the error state.
void Fill_Background_From_Points(Diffraction_Pattern& pattern, std::span<const float> bkg_values,
                                 std::span<const float> bkg_positions, int n);
// bgr reallocated and set to sum c(k) t^(k-1), k = 1..n, with t = x/x0 - 1
// (t = 0 when x0 is 0). Does not touch the error state.
void Fill_Background_Polynomial(Diffraction_Pattern& pattern, float x0, std::span<const float> coefficients, int n);
// Replaces isolated oscillating spikes by the mean of their two neighbours;
// n_noisy counts them; with report, explains and lists them in the file
// "NoisyPoints.inf" of the current directory.
void Check_Noisy_Points(Diffraction_Pattern& pattern, int& n_noisy, bool report = false);

// --------------------------------------------------------------------- readers

// Reads the pattern file by the format keyword mode (any case; absent or not
// a keyword of the table: free format) and writes the header texts. header,
// when given, receives the header lines of an XYSIGMA file, each ended by a NUL;
// with want_std_dev given (its value is not read) sigma holds standard
// deviations on return.
void Read_Pattern_File(std::string_view file_name, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> mode = {}, std::string* header = nullptr,
                       const bool* want_std_dev = nullptr);

// Older instrument formats: old J4P (range line, then count and intensity
// pairs), HRPT/DMC (title, range, intensities, optional deviations) and NLS
// (title, "!" lines, range, blocks of intensities and deviations).
void Read_Pattern_J4P_Old(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Hrpt(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Nls(int unit, Diffraction_Pattern& pattern);
// One bank of a GSAS powder file: constant wavelength (bank 1) without
// tof_spec; time of flight with tof_spec "TOF" (bank 1) or "TOFn" (bank n).
// Where no bank n is named, a file of one bank gives that bank whatever its number.
void Read_Pattern_Gsas(int unit, Diffraction_Pattern& pattern, std::optional<std::string_view> tof_spec = {});
// Lines of x, y and optionally sigma and ycalc (plain XYSIGMA and XYDATA
// files), or a pair-distribution file when gr_file is given (its value is not
// read); header, when given, receives the header lines, each ended by a NUL.
void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& pattern, const bool* gr_file = nullptr,
                          std::string* header = nullptr);
// A range line (first x, step, last x) or a BANK line, then free-format intensities.
void Read_Pattern_Free(int unit, Diffraction_Pattern& pattern);
// Instrument layouts: J4Q/J53, Q84 and J4P/J5Q/7M5/Q85.
void Read_Pattern_J4Q(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Q84(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_J4P(int unit, Diffraction_Pattern& pattern);
// Socabim UXD files, in the counts, count-rate and angle modes.
void Read_Pattern_Socabim(int unit, Diffraction_Pattern& pattern);
// Laboratory exports: PANalytical CSV and UDF, and the JCP text export.
void Read_Pattern_Csv(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Udf(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Jcp(int unit, Diffraction_Pattern& pattern);
// PANalytical XRDML files; the counts of all scans are summed.
void Read_Pattern_Xrdml(int unit, Diffraction_Pattern& pattern);
// Pairs of counting time and counts, normalised to the mean counting time.
void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern& pattern);

// Files of several patterns: mode "ISIS" reads the banks of an ISIS profile
// file into patterns(1..n_patt); "XYSIGMA" and "GSAS" only fill the file
// names. n_patt is in: the records offered, out: the patterns read.
void Read_Multi_Pattern_File(std::string_view file_name, std::span<Diffraction_Pattern> patterns, int& n_patt,
                             std::optional<std::string_view> mode = {});
// The banks of the ISIS profile file open on the unit.
void Read_Isis_Banks(int unit, std::span<Diffraction_Pattern> patterns, int& n_patt);

// --------------------------------------------------------------------- writers
//
// Each writes the points between first_x and last_x (default: all) to a new
// file (an existing one is replaced). excluded(i), when given, marks point i
// as excluded: the free and monitor writers replace its intensity in the
// pattern by the mean of its nearest kept neighbours, the XYDATA writer
// leaves it out.

// First x, step and last x, then the counts as integers, ten per line.
void Write_Pattern_Free(std::string_view file_name, Diffraction_Pattern& pattern,
                        std::optional<std::span<const bool>> excluded = {}, std::optional<float> first_x = {},
                        std::optional<float> last_x = {});
// Temperatures and monitors, the range, the intensities and, with with_sigma
// given (its value is not read), their standard deviations.
void Write_Pattern_Monitor_Format(std::string_view file_name, Diffraction_Pattern& pattern,
                                  std::optional<std::span<const bool>> excluded = {},
                                  std::optional<float> first_x = {}, std::optional<float> last_x = {},
                                  const bool* with_sigma = nullptr);
// The XYDATA file: five header lines, comments, then x, y and the standard
// deviation of each point; read back by Read_Pattern_XYSigma.
void Write_Pattern_XYSigma(std::string_view file_name, const Diffraction_Pattern& pattern,
                           std::optional<std::span<const bool>> excluded = {}, std::optional<float> first_x = {},
                           std::optional<float> last_x = {});

}  // namespace latx_diffraction_patterns

#endif
