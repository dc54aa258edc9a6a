// The main program and main window of the graphical build of the refinement
// program (wqvrun): a text pane for the message lines beside a plot pane, the
// menu that loads and runs control files, and the mouse zoom of the plot.
//
// Command line: a control file and, optionally, its data file,
//   wqvrun [control-file[.pcr] [data-file]]
// or "cyc" or "seq" followed by the arguments of sequential mode (the first
// three letters of the first argument decide, in any case). Without arguments
// the program starts in the last working directory and waits for "Load".
//
// A run goes to its end inside the command that started it; the plot is
// redrawn after each cycle. A run that stops on bad input shows its text in the
// stop box "Stop/Warning Box", and after OK the whole program ends with status
// 1, the listing and summary keeping what the run wrote. A run that ends, its
// cycles aborted or not, leaves the window for the next command; the program
// then ends with status 1 when the cycles of its last run (or of a job of its
// last series) were aborted.
//
// Files: the last-directory file quarvel.dir (line 1 the working directory,
// line 2 the code of the last control file) in the suite's settings folder
// $HOME/.qvs, which the pattern plotters read; the window factor "shorten" of
// quarvel.dim in the folder that QUARVEL names (else HOME), where the toolbar
// writes it.
#ifndef REFINEMENT_WINDOW_H
#define REFINEMENT_WINDOW_H

#include <string>
#include <vector>

namespace refinement_window {

// Command numbers of the main menu 30001.
enum Command : int {
  Cmd_Load = 40001,
  Cmd_Run = 40003,
  Cmd_Exit = 40004,
  Cmd_Sequential = 40005,
  Cmd_Normal = 40006,
  Cmd_Edit_Pcr = 40007,
};
inline constexpr int Main_Menu = 30001;

// ---------------------------------------------------------------- shell state

inline std::string Suite_Directory;          // QUARVEL (or HOME) with the separator; blank when unset
inline std::string Working_Directory;        // directory of the current control file, with the separator
inline std::string Last_Directory_File;      // path of quarvel.dir
inline bool Last_Directory_Usable = false;   // the file could be opened or made at start
inline float Shorten_Factor = 0.7f;          // fraction of the screen given to the main window
inline std::string Sequential_Arguments;     // what followed "cyc"/"seq"; consumed by the series
inline bool Control_Loaded = false;          // a control file came from the command line or "Load"
inline bool Last_Run_Failed = false;         // the cycles of the last run were aborted, or of a job of its series

// ------------------------------------------------------------------ routines

// The whole program: start-up, the event loop and the end; returns the exit status.
int Gui_Main(const std::vector<std::string>& arguments);
// Start-up: settings, last directory, main window, and the run the command line asks for.
void Gui_Start(const std::vector<std::string>& arguments);
// Takes the window's events until "Exit" or the close box.
void Gui_Event_Loop();
// Saves the last directory and closes the main window; returns the exit status.
int Gui_End();

// The "Load" dialogs of normal mode: cancelled becomes -1 when a dialog was cancelled, else 0.
void Select_Input_Files(int& cancelled);
// directory: the path up to its last separator, included (blank without one); name: the rest.
void Split_Path(const std::string& path, std::string& name, std::string& directory);
// Runs the current job, or the series of sequential mode.
void Start_Run();

}  // namespace refinement_window

#endif
