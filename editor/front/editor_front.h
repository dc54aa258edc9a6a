// The main program of the control-file editor: start-up (command line,
// settings, main window, the control file named on the command line) and the
// message loop that dispatches every menu command and panel button until the
// user leaves.
#ifndef EDITOR_FRONT_H
#define EDITOR_FRONT_H

#include "gui_kit.h"

namespace editor_front {

// Runs the editor from its start to its exit (the command line recorded by
// runtime_system::set_command_line); returns when the user leaves.
void Editor_Main();

// Carries out a menu command; false when it is Exit.
bool Menu_Command(int id);
// Carries out a push button of the main panel.
void Panel_Button(int id);

}  // namespace editor_front

#endif
