#pragma once
// What the pattern writers and the point-list writers share: the names of
// the files, the store's sigmas and legends, the file put in place whole, the
// questions and messages.

#include <algorithm>
#include <string>

#include "lmo_fout.h"

namespace lmo_fout::detail {

inline constexpr float eps_small = 1.0e-6f;
// "!" followed by 80 "-".
extern const std::string rule;

std::string without_directory(const std::string& path);
// The name before its last "." (the whole name without one).
std::string before_extension(const std::string& name);
// The current pattern: the last one read in a command file, else the one shown first; 0 when none.
int current_pattern(bool command);
// The count of point i of pattern p on the linear scale, whatever Y scale the plot shows it on:
// the files hold the counts as the refinement program and the readers take them.
double count_of(int i, int p);
// The standard deviation of point i of pattern p (the reading column when the store keeps one),
// as read: on the linear scale of the count it is written beside.
double sigma_of(int i, int p);
bool has_sigmas(int p);
// The legend of pattern p (its short name), else its title, trimmed.
std::string legend_of(int p);
// The three wavelength fields of pattern p, 3(2X,F10.5): its wavelength, then the plotter's second
// wavelength and intensity ratio when they go with it (else 0 and 0.5); the plotter's wavelength
// pair when the pattern has none.
std::string wave_fields(int p);
// The extremes of a column of values, to fit its field to them.
struct column_range {
  double low = 0.0, high = 0.0;
  void add(double v) { low = std::min(low, v), high = std::max(high, v); }
};
// The descriptor "Fw.d" of a column: the layout's width w, or the width at
// which its widest value is written whole with `blanks` blanks before it,
// where w would give asterisks.
std::string fitted_f(int w, int d, const column_range& values, int blanks = 0);
// The descriptor "Fw.d" of a column whose width w a reader holds to: the
// layout's decimals d, or fewer until every value is written whole.
std::string fitted_decimals(int w, int d, const column_range& values);
// The width of an Iw field of the column: w, or wider as fitted_f widens.
int fitted_i(int w, const column_range& values, int blanks = 0);

// The text at the width: cut or padded with blanks.
std::string padded(const std::string& text, std::size_t width);

using lmo_fout::commit_file;
// Adds the text at the end of the file (created when absent); false, with the message, when the
// write fails, the file then as it was. Sets lp::ok.
bool append_file(const std::string& name, const std::string& text);

// The save dialog on the name last chosen for the kind of file; the name with the default
// extension added when it has none, current_file and the data directory following it. False
// when cancelled.
bool choose_save_file(std::string& remembered, const std::string& title, const std::string& description,
                      const std::string& pattern, const std::string& extension);

// An information box of the writers (caption "Lumeo message:"), not a failure.
void inform(const std::string& text);
// A question answered Yes or No; true unless the answer is No. In a run without a window the
// question is written and taken as answered Yes.
bool ask_yes(const std::string& text, const std::string& caption);
// Outside a command file, the question before the writer replaces a file that exists; true to write.
bool may_replace(const std::string& name, bool command);

}  // namespace lmo_fout::detail
