// The command groups of the root window's dispatch.
#ifndef LUMQ_WIN_ROOT_INTERNAL_H
#define LUMQ_WIN_ROOT_INTERNAL_H

#include <string>

namespace lumq_win_root::detail {

// Each handles the command when it is one of its group and returns whether it was.
bool view_and_calculation_command(int command);   // view navigation, mouse modes, calculation sub-modes
bool program_command(int command);                // suite programs, utilities, documents, About
bool menu_command(int command);                   // File, Plot, Profiles, Options, X space, Tools

// After the indexing input (40098) or the propagation-vector input (40177) was written: asks
// whether to run the suite's program on it and starts it on Yes (the indexing waited for).
void offer_peak_file_run(int command, const std::string& written);

// The end of the program: the last working directory and the recent files written, the
// windows closed.
void exit_program();

// Shows the message of a routine that failed unless it is "Cancelled"; true when it did not fail.
bool completed(bool failed, const std::string& message);

}  // namespace lumq_win_root::detail

#endif
