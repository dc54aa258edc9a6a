#pragma once
// lumeo's plots of a sequential refinement's summary (.seq): one curve per
// refined quantity (the global chi-square, per phase the two R-factors, the
// cell volume and the weight fraction, then every refined parameter), one
// point per refinement of the series, against the external parameter of the
// runs (PARVAL, usually the temperature) or against their order; the user
// ticks the curves to show.

#include <string>
#include <vector>

namespace lmo_cyc {

// ---------------------------------------------------------------- state

inline std::string seq_file;  // the summary read next (full path)
inline bool seq_mode = false;  // a summary is plotted
// Kept between reads: X is the file number (1) or the external parameter (0); the "Bck_"
// parameters are left out (1).
inline int seq_x_file_order = 0, skip_background = 1;
inline std::string first_refinement_name, last_refinement_name;

// One refined quantity of the summary, as read: its legend, whether it has error bars, and per
// refinement its value and standard deviation.
struct seq_curve {
  std::string legend;
  bool error_bars = true;
  std::vector<float> y, sigma;
};

// What a summary holds: per refinement its external parameter and file number, and the curves.
struct seq_summary {
  std::vector<float> parval;
  std::vector<int> file_number;
  std::vector<seq_curve> curves;
};

// ---------------------------------------------------------------- reading

// Reads the summary seq_file (the "Bck_" parameters left out when skip_background is 1 and the
// file has some: asked in skip_background_box) into summary; false, with the message, when the
// file cannot be used.
bool read_seq_summary(seq_summary& summary);

// Reads seq_file, lets the user tick its curves and plots them; the outcome in lumeo_params::ok.
void lecture_seq_file();

// The question whether to leave out the refined background parameters; sets skip_background.
void skip_background_box();

// The selection dialog of the n new curves (patterns first + 1 ... first + n); false when cancelled.
bool dialog_box_select_files_seq(int n, int first);

// ---------------------------------------------------------------- sequential runs

// The series of a sequential run, kept for the next use of its dialog.
struct seq_run_fields {
  int first = -1, last = -1;      // data-file numbers; -1 at start (taken as 1 and 2)
  int found = 0;                  // data files of the series that exist
  std::string code;               // the data-file name before its number
  std::string extension;          // with its dot
  std::string temperature_file = {};   // handed to the refinement program (blank: none)
  bool run = true, script = false;
  std::string script_name = {};
};
inline seq_run_fields seq_run;
// The control file of the run (the name, in the working folder).
inline std::string control_file_name;
// The list files gathered after a run (or opened), and whether their plot is shown.
inline std::string hkl_list_file, dis_list_file;
inline bool hkl_seq_mode = false, dis_seq_mode = false;

// What the dialog of a run asks besides the series: the five save answers ('y' or 'n': profiles,
// reflections, microstructure, distances, calculated patterns) and the plot shown afterwards.
struct seq_run_choices {
  std::string save = "ynnnn";
  enum plot_kind { plot_seq, plot_hkl, plot_dis, plot_mic } plot = plot_seq;
};

// The edit descriptor "(a,iN,a)" writing n with its own digits N (1 to 8; 9 for n below 1 or
// above 99999999).
void forma(int n, std::string& descriptor, int& digits);
// The name of data file n of the series: code, n (in width digits with leading zeros; its own
// digits when width is 0 or too small), extension.
std::string seq_data_file(const std::string& code, int n, int width, const std::string& extension);
// The numbering of the series from the lower of its two numbers: 0 for plain numbers, the width of
// zero-padded ones, or -1 when no first file is found (tried holds the last name tried).
int seq_numbering(const seq_run_fields& run, std::string& tried);
// The data files of the series, numbered so, that exist.
int seq_count(const seq_run_fields& run, int width);
// The command line starting the refinement program on the series ("cyc", or "seq" for the script);
// no_wait adds the answer telling the console build not to wait for Enter at the end.
std::string seq_command_line(const std::string& program, const std::string& control_code, const seq_run_fields& run,
                             const std::string& save, const std::string& mode = "cyc", bool no_wait = false);
// Writes the list file gathering the result files ending in suffix ("_1.hkl" ...) of the data
// files of the series, labelled kind ("HKL", "DIS", "MIC"), put in place whole; false, with why
// in reason when asked, when it cannot be written.
bool write_seq_list(const std::string& list_file, const std::string& kind, const std::string& suffix,
                    const seq_run_fields& run, int width, std::string* reason = nullptr);

// The sequential-run dialog; false when cancelled or left incomplete (with its message).
bool get_qvseq_arguments(seq_run_choices& choices);
// The command: the control file and the series asked, the refinement program run on it and
// waited for, the control file put back, the result lists gathered and the chosen one plotted.
void run_qv_seq();
// Opens a result file of a sequential run and plots it: kind "seq", "hkl", "dis" or "mic".
void select_qvseq_file(const std::string& kind);
// Reads the summary of the file name (full path), lets the user tick its curves and plots them;
// the outcome in lumeo_params::ok.
void open_seq_file(const std::string& name);

// ---------------------------------------------------------------- one reflection along the series

inline int hkl_index = 0;                    // the reflection chosen, from 1 (0: none yet)
inline int nb_hkl_seq = 0;                   // reflections of the list
inline std::string hkl_quantity = "intensity";  // "intensity", "position" or "fwhm"
inline std::vector<std::string> hkl_labels;  // "(   h   k   l)" or "(   h   k   l   v)" of the first file

// Reads the reflections of the first data file of hkl_list_file, lets the user choose one and a
// quantity and plots it along the series as a new pattern; phase "?" or a per-phase suffix whose
// second character is the phase number. The outcome in lumeo_params::ok.
void lecture_qvseq_hkl_list(const std::string& phase);
// The selection dialog; on OK reads the values. False when cancelled or unreadable.
bool hkl_list_dialog_box(const std::string& phase);
// Fills the last pattern with the chosen quantity of reflection hkl_index in every data file;
// false when the file does not give it.
bool read_qvseq_hkl_file();
// Steps to the next (+1) or previous (-1) reflection or microstructure line and plots it; nothing
// is redrawn at either end of the list.
void plot_following_hkl(int step);

// ---------------------------------------------------------------- one distance along the series

inline int dist_index = 0;                   // the distance chosen, from 1 (0: none yet)
inline int nb_dist_seq = 0;                  // distances of the list
inline std::vector<std::string> dist_list;   // "(Pb   - O1_555)" ... of the first data file
inline constexpr int max_dist_seq = 1000;

// The label of a distance line of a distance table: "(" the two atoms ")" with the translation of the
// second, each component plus 5 as one digit; false when the line gives no such label.
bool seq_distance_label(const std::string& line, std::string& label);
// Reads the distances of the first data file of dis_list_file, lets the user choose one and plots it
// along the series as a new pattern; phase as for the reflections. The outcome in lumeo_params::ok.
void lecture_seq_dist(const std::string& phase);
// The selection dialog; on OK reads the values. False when cancelled or unreadable.
bool seq_dist_list_dialog_box(const std::string& phase);
// Fills the last pattern with distance dist_index of every data file; false when the file does
// not give it.
bool read_seq_dis_file();
// Steps to the next (+1) or previous (-1) distance and plots it; nothing is redrawn at either end.
void plot_next_dist(int step);

// Makes the commands that run a series and plot a summary part of the program.
void install();

}  // namespace lmo_cyc
