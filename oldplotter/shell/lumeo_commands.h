#pragma once
// The commands of lumeo: the command routine that the kit calls with the
// number of every menu item and toolbar button, the outside programs it
// starts, the command line and the command files that run without a window.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lumeo_commands {

// ---------------------------------------------------------------- dispatcher

// Carries out command number `command`; 1 when handled, 0 to leave it to the kit.
int rw_control(int command, int window, int wparam, int lparam);

// Whether a command number lies in one of the command ranges and has a command there.
bool has_command(int command);

// Says that a command of a part of the program not yet in this build is not available.
void not_available(const std::string& what);

// The redraw of the plot, installed by the program (the plot engine lies above the shell).
inline std::function<void()> redraw_hook;

// The reader of plot graphic files (lmo_file::data_file_name), installed by the program; true when
// the plot was read.
inline std::function<bool()> plot_file_reader;

// The reader of microstructure files (formats 201 to 204) of the given file, installed by the
// program; true when the file was read and shown.
inline std::function<bool(const std::string&, int)> microstructure_reader;

// The reader of a sequential refinement's summary (.seq, format -10) of the given file, installed
// by the program; true when curves of it were chosen and read.
inline std::function<bool(const std::string&)> sequential_reader;

// Shows the file-information window again when it is open, installed by the program (the window
// belongs to the plot engine).
inline std::function<void()> file_infos_hook;

// Puts the patterns held on a Y scale without redrawing: 0 linear, 1 log, 2 square root, 3 Y.Q^2;
// installed by the program (the scales belong to the plot engine).
inline std::function<void(int)> y_scale_hook;

// The Y scale in force, numbered as y_scale_hook takes it.
int y_scale_in_force();

// Puts a first pattern just read on the Y scale that the settings choose, without redrawing.
void apply_settings_y_scale();

// Commands carried out by the parts above the shell, by command number, installed by the program.
inline std::map<int, std::function<void()>> installed_commands;

// Redraws the plot through the installed redraw; without one, says that drawing is not available.
void redraw_plot();

// ---------------------------------------------------------------- outside programs

// Starts a program by its command line (program and arguments, quoted where they hold blanks),
// keeps it for the REDO button and shows it there; a program that cannot be started is reported.
void run_outside_program(const std::string& command_line);

// Keeps a command line for the REDO button and shows it there, with what it starts: a refinement
// whose result is plotted after each run, or another program.
void keep_for_redo(const std::string& command_line, bool refinement = false);

// The REDO button: the command line kept run again and waited for (unless it runs on by itself),
// its failure to start or its exit status other than 0 reported; after a refinement that ended
// well, what after_refinement_redo does (the refinement link's plot of the result).
void redo_command();
inline std::function<void()> after_refinement_redo;

// ---------------------------------------------------------------- command line

// Decides from the program's arguments between the empty window, a command file and a data file.
void ligne_commande(const std::vector<std::string>& arguments);

// The format number of a file from its extension; unchanged when the name has none.
void get_numero_format(const std::string& file_name, int& format);

// Whether a format number is one of the plotter's.
void test_format(int format, bool& valid);

// The format number of an INSTRM code of the refinement program; -999 for codes without one.
int instrm_format(int instrm);

// Reads current_file with the reader of the format; error 1 for an unknown format.
void lecture_fichier_cmd(int format, int& error);

// Opens the main window on what was read and runs the message loop.
void plot_from_cmd(bool read_ok);

// Whether the program has a screen to show a window on: a display named by the environment
// (DISPLAY, WAYLAND_DISPLAY) or a platform chosen for the GUI kit (QT_QPA_PLATFORM).
bool display_available();

// Starts the GUI kit drawing off the screen, unless it has started already.
void start_kit_off_screen();

// ---------------------------------------------------------------- command files

// What a keyword of a command file does.
enum class file_command {
  none,
  file,
  substract,
  save_as_xy,
  save_as_instrm_0,
  reset,
  plot,
  bitmap,
  postscript,
  normalise,
  shift_x,
  shift_y,
  offset_x,
  offset_y,
  multiply_x,
  multiply_y,
  fit_single_peak,
  fit_doublet,
  wave,
  transf,
};

// A keyword of the command files: what it does, whether it needs a loaded file, and for the
// conversions and doublet fits the spaces or anode.
struct keyword_entry {
  const char* keyword;
  file_command command;
  bool needs_file;
  const char* from = "";
  const char* to = "";
};

// The routines of command-file keywords carried out by the parts above the shell (exports, the
// calculations), installed by the program; each gets its keyword entry and the line's arguments.
inline std::map<file_command, std::function<void(const keyword_entry&, const std::vector<std::string>&)>>
    command_file_routines;

// The keyword table; the entry of a keyword (compared without regard to case), or nullptr.
const std::vector<keyword_entry>& keyword_table();
const keyword_entry* find_keyword(const std::string& keyword);

// Runs the lines of a command file; on failure the run is marked failed (run_failed).
void run_command_file(const std::string& name);

// Puts two reals in ascending order.
void permut_real(float& a, float& b);

}  // namespace lumeo_commands

namespace lumeo_commands {

// The program: start-up, settings, command line, then the main window and its loop. A command
// file named as the only argument runs without a window; the result is the exit status (1 when
// a line of it failed).
int lumeo_main(int argc, char** argv);

}  // namespace lumeo_commands
