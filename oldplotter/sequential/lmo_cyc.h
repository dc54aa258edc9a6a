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

// Makes the command that plots a summary part of the program.
void install();

}  // namespace lmo_cyc
