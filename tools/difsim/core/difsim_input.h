// The input file of Difsim: a CIF file, of which the structure is used, or a
// CFL file holding the structure and Difsim's calculation keywords (TITLE,
// JOBTYPE, LAMBDA, UVWX, PATTERN, BACKGD, SIZE_LG, SUPCEL, RANDOMB, REFLIST,
// POWFILE, before the first ATOM line); its choice, reading and writing, and
// the template file of the Template command. Files are opened in the
// current directory; the names live in difsim_settings::settings.
#ifndef DIFSIM_INPUT_H
#define DIFSIM_INPUT_H

#include <string>
#include <string_view>
#include <vector>

namespace difsim_input {

// The decimals with which a number is written, trailing zeros left out ("0.18817(3)" 5,
// "1.5E-3" 4, "8.4800" 2, "2" 0, blanks around it skipped); -1 for a word that is no number.
int decimals_written(std::string_view word);
// Open: the input and base names from a file dialog; both blank when it is cancelled.
void Select_Pattern_Input();
// Reads the file of the input name into the state and the structure: command state 0 on success,
// 1 on failure (said in an error box), -1 when the input name is blank (nothing read).
void Read_Pattern_Input();
// The lines of the CFL file that Write_Pattern_Input writes of the state.
std::vector<std::string> pattern_input_lines();
// Writes the state as base name + ".cfl", or, with a blank base name, under a name from a save dialog.
void Write_Pattern_Input();
// Writes the template file under a name from a save dialog and sets the input, base and output names.
void Write_Pattern_Template();

}  // namespace difsim_input

#endif
