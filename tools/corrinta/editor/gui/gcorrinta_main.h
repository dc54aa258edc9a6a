// The reduction-file editor gcorrinta: its start, its main window (menu
// 30001, toolbar 30101, form 102 as its contents, a status bar of six parts),
// its message loop and its commands: new, open, save and print a control
// file, run the reduction program Corrinta on the file as last saved, and
// show the program's output files in a text-editor window.
#ifndef GCORRINTA_MAIN_H
#define GCORRINTA_MAIN_H

#include <string>

#include "gui_kit_messages.h"

namespace gcorrinta_main {

// ---------------------------------------------------------------- resources

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int About_Dialog = 104;
inline constexpr int About_Version = 1047;

// Commands of the menu and the toolbar.
enum Command : int {
  Cmd_New = 40002,
  Cmd_Open = 40003,
  Cmd_Save = 40005,
  Cmd_Print = 40006,
  Cmd_Exit = 40007,
  Cmd_Run = 40008,
  Cmd_Final_Output = 40009,
  Cmd_Manual = 40010,
  Cmd_About = 40011,
  Cmd_View_Out = 40012,
  Cmd_View_Red = 40013,
  Cmd_View_Rej = 40014,
  Cmd_View_Int = 40015,
};

inline constexpr const char* Program_Title = "GUI Corrinta Program";
inline constexpr const char* Editor_Title = "Corrinta Text Editor";

// ---------------------------------------------------------------- module state

inline std::string os_kind = "UNIX";        // "WIND" on Windows
inline char separator = '/';                // of the system's paths
inline std::string help_dir(150, ' ');      // the environment variable QUARVEL
inline bool save_failed = false;            // a save could not write its file: the program ends with status 1

// ---------------------------------------------------------------- routines

// The whole program: start-up, message loop, end; returns the exit status.
int gcorrinta_main(int argc, char** argv);

// Start-up: the file of the command line (path: its folder becomes the working directory),
// the main window, the first reading of the file. False when the file given cannot be read:
// the window is then closed.
bool start_up(const std::string& argument);

// Handles one message of the main loop; false when the loop is to be left.
bool handle_message(int type, const gui::MessageRecord& msg);

// Carries out a command of the menu or the toolbar.
void red_menu_command(int command);

// Shows a text file in a text-editor window until that window is closed.
void view_file(const std::string& name);

// Enables or greys Save, Print and Run; a change of the form enables Save and Run.
void file_commands(bool enabled);
void enable_save_and_run();

}  // namespace gcorrinta_main

#endif
