// The main program of lumeo-2006 and its root window: the start-up (command
// line, configuration, preferences, the window with its menu, tool bar and
// five-part status bar, the file named on the command line), the event loop
// that hands each message to the handler of its window, and the root window's
// command dispatch: the File, Plot, Profiles, Options, X space, Calculations,
// Ext. Applications, Tools and Help menus, the tool bars, the mouse by graph
// mode and MoveMode, repaint, resize and the close request.
//
// Command line: lumeo-2006 [datafile [width height]], the data file of
// extension prf, pmf (result files) or dat, xys, xy, uxd, xrdml, csv, xye, udf
// (pattern files). At the end the last working directory is written to
// "lumeo.dir" in the settings folder and the recent-files list to
// "lumeo.mlf". Commands whose work belongs to parts of the plotter that this
// version does not have say so and do nothing.
#ifndef LUMQ_WIN_ROOT_H
#define LUMQ_WIN_ROOT_H

#include <string>
#include <vector>

namespace lumq_win_root {

// ---------------------------------------------------------------- module state

inline std::string Command_Line_File(256, ' ');
inline int Window_Width = 800, Window_Height = 500;
inline bool Program_Ended = false;  // the root window's close request or "E&xit" ran

// Dialogs of the root window.
inline constexpr int About_Dialog = 103;

// ---------------------------------------------------------------- main program

// Starts the program with its command-line arguments (without the program's name) and runs
// the event loop until the program ends; returns the exit status. The GUI kit must be started.
int Plotter_Main(const std::vector<std::string>& arguments);
// The start-up of Plotter_Main, up to the event loop.
void Plotter_Start(const std::vector<std::string>& arguments);
// Hands the current message to the handler of its window.
void Dispatch_Current_Message();

// ---------------------------------------------------------------- handlers

void ihand_winroot();
void ihand_wineditor();
void ihand_clipboard();

// ---------------------------------------------------------------- states

// Empties the profile store and the calculation state, closes the modeless dialogs.
void Reset_All_Profiles();
// Says that a command belongs to a part of the program that is not available yet.
void Not_Available(const std::string& what);

}  // namespace lumq_win_root

#endif
