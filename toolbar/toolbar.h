// The launcher toolbar tqv: a small window of menus and buttons that picks a
// working file, starts the suite's programs on it (the refinement program
// first, then the follow-up programs its settings select), opens documents,
// keeps its settings file tqv.set and writes the refinement program's
// dimension file quarvel.dim.
//
// Programs are started by a command line that run_program builds and the
// kit's process start splits into the program and its words (no command
// interpreter sees it): a console program of the suite is taken from the
// suite's directory (QUARVEL), else beside the toolbar, else from the search
// path, behind the console prefix of the settings (blank on Linux: the program
// inherits the toolbar's terminal), which is handed the program's path; a
// graphical program is named as the toolbar names it and found on the search
// path. Only the refinement run and the Fourier runs after it are waited
// for. A program that cannot be started is named in a message box.
//
// Settings: tqv.set in the suite's settings folder $HOME/.qvs (on Windows in
// the suite's directory); it holds the last working directory that the
// toolbar reopens and the other programs of the suite read.
#ifndef TOOLBAR_H
#define TOOLBAR_H

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace toolbar {

// ---------------------------------------------------------------- types

// One user tool of the "External Programs" submenu.
struct Tool_Type {
  std::string label;    // at most 20 characters
  std::string command;  // at most 80 characters
};

// The toolbar's one state record. Texts are kept without trailing blanks;
// directories end in the separator when they are not blank.
struct Toolbar_State_Type {
  std::string platform;            // "WIND", "LINU" or "MACO"
  char separator = '/';            // directory separator of the system
  std::string suite_dir;           // QUARVEL
  std::string dim_file;            // suite_dir + "quarvel.dim"
  std::string settings_file;       // path of tqv.set as computed at start
  std::string help_dir;            // suite_dir + "Help" (Windows) or "Html"
  std::string docs_dir;            // suite_dir + "Docs"
  std::string editor;              // command of the text editor; blank: the toolbar's own editor window
  std::string browser;             // command of the web browser
  std::string pdf_viewer;
  std::string ps_viewer;
  std::string vesta;               // command of the VESTA structure viewer
  std::string terminal;            // command that opens a terminal
  std::string file_manager;        // command that opens a file manager
  std::string prefix;              // console prefix put before console programs
  std::string refinement_program;  // "wqvrun" (graphical build) or "qvrun" (console build)
  std::string behaviour;           // "onTop" or "Expose"
  std::string last_directory;      // as read from or written to tqv.set
  std::string start_dir;           // the current directory when the toolbar started, before tqv.set moved it
  bool r_fourier = false, r_l2006 = false, r_lum = false, r_tdw = false, r_vesta = false, r_qvrun = false;
  int n_tools = 0;                 // user tools defined, 0 to 3
  std::array<Tool_Type, 3> tools{};
  std::string working_dir;         // current working directory
  std::string file_name;           // the working file without its directory
  std::string code_file;           // the code from which the programs form their file names
  std::string file_type;           // the extension of the working file, at most 5 characters
  std::string data_file;           // data file chosen for a refinement run
};

// Process flags of run_program (those of the kit's process start).
enum Process_Flag : int {
  No_Wait = 0,
  Wait = 2,         // wait until the program ends
  Hidden_Wait = 3,  // no window of its own, and wait
};

// Dialog numbers.
inline constexpr int Dimensions_Dialog = 101;
inline constexpr int About_Dialog = 102;
inline constexpr int Script_Dialog = 103;
inline constexpr int Settings_Dialog = 108;
inline constexpr int Main_Menu = 30001;
inline constexpr int Button_Bar = 30101;

// Command numbers that other parts of the toolbar name.
enum Command : int {
  Cmd_Editor = 40003,
  Cmd_Search_Input_Files = 40005,
  Cmd_Exit = 40009,
  Cmd_Settings = 40010,
  Cmd_About = 40014,
  Cmd_Working_Directory = 40043,
  Cmd_External_Programs = 40044,
  Cmd_Remove_File = 40055,
  Cmd_Run_Script = 40070,
  Cmd_Dimensions = 40071,
  Cmd_Run_Quarvel = 40104,
  Cmd_Tool_2 = 40112,
  Cmd_Tool_3 = 40114,
  Cmd_Tool_1 = 40117,
};

inline constexpr const char* Undefined_Tool = "---- Not Defined ----";

// ---------------------------------------------------------------- module state

inline Toolbar_State_Type toolbar_state;
inline int exit_requested = 0;   // set by the Exit command
inline int edit_window_id = -1;  // the toolbar's own editor window; -1 while none is open

// ---------------------------------------------------------------- main program and loop

// The whole program for its arguments; returns the exit status.
int toolbar_main(const std::vector<std::string>& arguments);
// Labels the user tools, then takes the kit's messages until the user quits.
void toolbar_event_loop();

// ---------------------------------------------------------------- start-up and window

// Platform, suite directory and defaults, then tqv.set over them.
void init_toolbar();
// The working file and directory from the program's arguments.
void read_command_line(const std::vector<std::string>& arguments);
// The toolbar window with its menu bar, button bar and status bar.
void open_toolbar_frame();
// The About dialog.
void about_toolbar();
// A directory as status-bar part 2 shows it: 76 characters or more as the first
// 5, "..." and the last 67.
std::string shortened_directory(const std::string& directory);
// Writes the working directory, code and type into status-bar parts 2, 4 and 6.
void show_working_file();

// ---------------------------------------------------------------- settings

// Writes tqv.set; a mode beginning with "dialog_box" then says where. A file
// that cannot be written is said in a box; the settings stay in memory.
void write_tqv_set(const std::string& mode);
// Reads tqv.set from settings_file over the settings in memory.
void read_tqv_set();
// The settings dialog 108.
void toolbar_settings();
// Gives the "External Programs" items the tools' labels (greying the others).
void label_tool_items();

// ---------------------------------------------------------------- array limits

// The dimension dialog 101: reads dim_file, shows its limits and on OK writes them back.
void set_dimensions();

// ---------------------------------------------------------------- working file and programs

// Enables the File-menu item of each file type that the current directory holds.
void update_file_menu();
// Chooses the working file among the suite's main file types.
void select_working_file();
// Chooses the working file with the caller's file-dialog filter.
void select_file_by_type(const std::string& filter);
// Forgets the working code and type.
void clear_working_file();
// Opens a file in the configured editor or in the toolbar's own editor window.
void open_in_editor(const std::string& name);
// Opens a file or address in the browser.
void open_in_browser(const std::string& name);
// The command line that run_program starts (without trailing blanks).
std::string program_command_line(const std::string& name, const std::optional<std::string>& arguments = std::nullopt,
                                 bool console = false);
// Starts a program (nothing for a blank name); a program that cannot be started is named in a box.
void run_program(const std::string& name, int process_flags, const std::optional<std::string>& arguments = std::nullopt,
                 bool console = false);
// The "Run a Script" dialog 103.
void run_script();
// Whether run_program can find a program: a console program in the suite's
// directory (QUARVEL) when it is set; otherwise, and for a graphical one, the
// suite's program beside the toolbar, else one on the search path.
bool program_present(const std::string& name, bool console);

// ---------------------------------------------------------------- commands

// Carries out one menu or button command.
void toolbar_command(int command);

// ---------------------------------------------------------------- refinement run and viewers

// Command 40104: the refinement run on the working control file, waited for, then the follow-ups.
void run_refinement();
// Whether the first five lines of code.pcr name the data (NPATT) or need none (|Job| above 1).
bool data_named_in_pcr();
// The Fourier runs after a refinement: code.inp, else code_1.inp, code_2.inp ... while they exist.
void run_fourier();
// The viewers on the working code's result files; from_toolbar: started without a file when none exists.
void run_densivue(bool from_toolbar = false);
void run_lumeo(bool from_toolbar = false);
void run_lumeo_2006(bool from_toolbar = false);
void run_tridraw(bool from_toolbar = false);
void run_vesta(bool from_toolbar = false);

}  // namespace toolbar

#endif
