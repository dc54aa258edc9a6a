// The shell of gmodevec: the start-up, the main window with its menu,
// toolbar, three-part status bar and form, the event loop with its command
// table, the transfer of the form to and from its record with the checks
// that guard every save and run, the run of Modevec and the editor window
// that shows its files.
//
// Every operation works on the module state of gmodevec_state.h.
#ifndef GMODEVEC_MAIN_WINDOW_H
#define GMODEVEC_MAIN_WINDOW_H

#include <string>
#include <string_view>

namespace gmodevec_main_window {

// The program: start-up, event loop, exit; 0 at a normal end.
int gmodevec_main();
// Acts on one message of the main loop (the kit's last message, `event`); false when the program is to end.
bool main_window_message(int type);

// The code of the first command-line argument into full_code and codefil; a file in another
// folder makes that folder the current directory.
void get_command_line_code();
// Starts the kit, opens the main window with its resources and reads QUARVEL.
void open_main_window();
// Resets the record for New and Open.
void clear_form_data();
// Shows the record in the form; working_dir becomes the current directory.
void put_form_data();
// Reads the form into the record with its checks; input_error 0 when they all passed.
void get_form_data();
// Adapts the atom grid to the number-of-atoms spin field.
void atom_count_changed();
// File-open dialog for an .smb file: full_code and codefil.
void select_input_file();
// Directory dialog "Select Working Directory": working_dir, the current directory and field 1022.
void select_working_directory();
// Shows codefil + "." + ext in the editor window and returns when it is closed.
void view_code_file(std::string_view ext);
// Runs Modevec on the code of files and waits for its end.
void run_modevec();
// The help file of the suite's folder in the help viewer.
void show_help();

// Whether the suite's folder holds the irreps data file PIR_data.txt.
bool irreps_data_installed();
// The program Modevec: beside gmodevec, else found on the search path.
std::string modevec_program();
// The label of row i of the atom grid.
std::string atom_row_label(int i);

}  // namespace gmodevec_main_window

#endif
