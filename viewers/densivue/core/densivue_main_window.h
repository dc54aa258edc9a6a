// The shell of densivue: the start-up, the main window with its menu,
// toolbar, three-part status bar and start screen, the event loop with the
// command table, the menu states and the exit questions; the settings file
// and the last directory; the commands that move a job between the screen,
// the files and the console program fourier.
//
// Every operation works on the module state of densivue_state.h. A failing
// step shows its message in a box titled "Error Message", sets
// `flags.error_flag` and returns; the caller stops.
#ifndef DENSIVUE_MAIN_WINDOW_H
#define DENSIVUE_MAIN_WINDOW_H

#include <string>
#include <string_view>

namespace densivue_main_window {

// ---------------------------------------------------------------- the program

// The program: start-up, event loop, exit; 0 at a normal end.
int densivue_main();
// Acts on one message of the main window's loop (the kit's last message, `event`); false when the
// program is to end.
bool main_window_message(int type);
// Acts on a command of the main window; false when the program is to end.
bool main_window_command(int id);
// The exit questions and the last directory; the window and the kit are closed by the caller.
void exit_sequence();

// Resets the job record and the flags.
void init_job();
// Sets up the kit, opens the main window and reads the settings file.
void start_main_window();
// Resets the plot view to its defaults and the graphics area.
void init_plot_state();
// The graphics area and its units 0..1 over the whole main window, cleared.
void reset_graphics_area();
// The title screen of the main window.
void draw_start_screen();
// The help file in the help viewer: <QUARVEL>/Html/fourier.html.
void show_help();
// The about dialog 113.
void show_about();
// Keep and put back the enabled states of Plot, Save, Print File and Fourier Program.
void save_menu_state();
void restore_menu_state();
// Enables or greys a command of the main window's menu.
void set_command(int id, bool enabled);

// Shows a message box titled "Error Message" and sets the error flag.
void fail(std::string_view message);

// ---------------------------------------------------------------- settings and last directory

// The built-in level-colour set 1 or 2 into palette entries 197 to 216.
void load_level_colour_set(int set);
// The 20 user colours into palette entries 197 to 216.
void load_user_colours();
// Reads densivue.set (on Unix $HOME/.qvs/densivue.set) and applies it; program_dir := $variable.
void read_settings(std::string_view variable);
// Writes densivue.set from the plot settings.
void write_settings(std::string_view variable);
// "w..." writes the current directory into the last-directory file; any other mode reads the
// last directory (from tqv.set when it exists) and makes it the current directory.
void last_directory(std::string_view mode = "");

// ---------------------------------------------------------------- job files and fourier

// Calculations > Fourier Program: fourier on the job's control file, waited for.
void run_fourier_program();
// Calculations > Output Fourier: the listing in a child window.
void view_fourier_output();
// File > New: the input dialog with its defaults, then the control file written.
void new_fourier_job();
// File > Open: a control file or a map chosen and read.
void open_input_file();
// The file named on the command line (in `job.code`): its folder, name and kind; a control file
// read into the job as Open reads it.
void open_command_line_file();
// File > Save.
void save_fourier_job();
// File > Print File.
void print_fourier_file();
// The path of the program fourier: beside densivue, else found on the search path.
std::string fourier_program();

}  // namespace densivue_main_window

#endif
