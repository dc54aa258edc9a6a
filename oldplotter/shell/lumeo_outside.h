#pragma once
// The outside programs of lumeo: the editor and the programs of the
// settings, the indexing programs, the user's programs, a program or command
// file picked by the user and a terminal; the viewers of graphic files and
// documents and the web browser; and the small system services of the Tools
// and Help menus. Programs are started with an argument list, never through
// a shell, and every start is kept for the REDO button.

#include <functional>
#include <string>
#include <vector>

namespace lumeo_outside {

// The command line of a program and an optional file: both in double quotes.
std::string quoted_command(const std::string& program, const std::string& file = "");

// Starts a program with an optional file as its one argument, by the run mode of its slot
// (a console program is asked for its argument files first).
void execute(int slot, const std::string& program, const std::string& file = "");

// Asks the argument files of the console program of a slot and appends them to the command;
// false when the user cancelled. The bare names chosen go to names when it is given.
bool get_dos_arguments(int slot, std::string& command, std::vector<std::string>* names = nullptr);

// Opens a file in the editor of the settings.
void edition_fichier(const std::string& file);

// The guide of the program that reads a kind of file edited ("*.pcr", "*.cfd", "*.inp", "*.sat"),
// shown while the help files are on; installed by the program (the guides belong to the tools).
inline std::function<void(const std::string& kind)> edited_kind_guide;

// The Edit a file commands: a kind ("*.pcr", "*.cfd", "*.inp", "*.ito", "*.pik", "*.sat", "*.*"),
// a user edit slot (1 to 4), the settings file.
void edit_file(const std::string& kind);
void edit_user_file(int k);
void edit_lumeo_set();

// The Run commands of the indexing and superstructure programs.
void calcul_celfind();
void calcul_treor();
// Starts the TREOR program of the settings on the input file.
void run_treor(const std::string& file);
void calcul_ito();
void calcul_overlatt();

// Starts user program i (1 to 12). A refinement program of the user's is waited for and its
// result plotted; the pattern tools (detjoin, x_stack, inel, rowcut) are waited for and the file
// they made is loaded; the structure-solution program expo gets its settings file pointed at the
// working directory first.
void run_progr(int i);
// What run_progr does after a user's refinement program has ended: the refinement link's plot of
// the last control file's profile (installed by the tools).
inline std::function<void()> after_user_refinement;

// Loads the file an outside program made, as a fresh plot: the program is reset, the file read
// in the format given and, when it was read, drawn.
void load_after_run(const std::string& file, int format, bool update_menus = true);

// Starts an executable, a script or (kind "cmd") a second lumeo on a command file picked by the user.
void select_exe_file_to_run(const std::string& kind);

// Opens a terminal; opens the plotter's help file.
void open_dos_window();
void lumeo_hlp();

// The browser on a page of the table or a link; a document of the suite's docs folder in the PDF
// reader; a file of a kind ("PDF", "POSTSCRIPT", "BITMAP", "HGL", "CIF") in its viewer.
void launch_browser(const std::string& key);
void run_pdf_reader(const std::string& document);
void run_viewer(const std::string& kind);

// The graphic files last written, for the viewers asked after a write (blank: asked for).
inline std::string ps_file_name, bmp_file_name, hgl_file_name;

// The viewers of the graphic files written; each asks for a file when its name is blank.
void run_ps_viewer();
void run_bmp_viewer();
void run_hgl_viewer();

// Asks whether to open the graphic file just written (kind "BMP", "PS", "EPS" or "HGL") in its
// viewer, and opens it on Yes.
void launch_appli(const std::string& kind);

// The address of a key of the browser table; the key itself when it is none.
std::string browser_address(const std::string& key);

// Where a guide of the help menu lies: the docs folder of the QUARVEL folder for quarvel.ins, of the
// LUMEO folder for the others; the working folder when that folder is not known.
std::string user_guide_path(const std::string& file);

// Opens a guide of the help menu in the editor of the settings; says so when it is not there.
void edit_user_guide(const std::string& file);

// The settings window: the settings file, or without one the array limits and the sigma choice in
// force, after a message that the defaults are used.
std::vector<std::string> default_settings_lines();
void lumeo_set();

// The lines of the About box: the program and its version, its authors, the contact and web addresses.
const std::vector<std::string>& about_lumeo_lines();
// The About box "About Lumeo:", its text also logged between two blank lines.
void text_about_lumeo();

// Shows the two environment variables of the program's folders.
void get_environment_variables();

// The time of day in seconds.
float get_time();

// Copies a text file picked by the user without its blank lines.
void remove_empty_lines();

}  // namespace lumeo_outside
