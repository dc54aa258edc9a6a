// Sequential mode of the graphical build: one control file refined against a
// numbered series of data files, one job per file in the order of their
// numbers, the messages of every job in the log codfil.log, one summary line
// per data file in the text window, and the result files chosen in the options
// copied under each data file's name.
//
// The series is described by the text that followed "cyc" or "seq" on the
// command line,
//   control-code data-file first last flags [start-count] [-temp file]
// with five flag characters (y or n: save the profile, reflection,
// microstructure and distance files, and the calculated patterns), or, when
// that text is blank, by the options dialog 101.
#ifndef REFINEMENT_SEQUENTIAL_H
#define REFINEMENT_SEQUENTIAL_H

#include <array>
#include <string>

namespace refinement_sequential {

inline constexpr int Options_Dialog = 101;
inline constexpr int Log_Unit = 34;

// The options dialog: the starting control code, the data code and extension,
// the first and the last number and the five save switches; cancelled becomes
// -1 when the user cancelled, else 0.
void Sequential_Options_Dialog(std::string& control_code, std::string& data_code, std::string& extension,
                               int& first, int& last, std::array<bool, 5>& save, int& cancelled);

// Runs the series; false when it ran no file, could not find its first data
// file or one of its jobs failed (that job's results are not copied). The
// arguments are consumed in place: on return they hold what followed the five
// flag characters (blank when nothing did). A command line it cannot read
// stops with "Quarvel stopped!".
bool Run_Sequential_Mode(std::string& arguments);

}  // namespace refinement_sequential

#endif
