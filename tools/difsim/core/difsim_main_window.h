// The main window of Difsim: dialog 102 as its client area with menu 30001
// and toolbar 30101, the command loop, the transfer between the dialog and
// the state, and the commands that need no file format of their own.
#ifndef DIFSIM_MAIN_WINDOW_H
#define DIFSIM_MAIN_WINDOW_H

#include "gui_kit_messages.h"

namespace difsim_main_window {

// The last message of the loop.
inline gui::MessageRecord event;

// The program: start-up, command loop, exit; 0 at a normal end.
int difsim_main();
// The system tag and path separator; the kit started, the root window opened.
void Open_Pattern_Window();
// Runs the commands until Exit or a close request.
void Pattern_Dialog_Loop();
// Acts on one message of the loop; false when the loop is to end.
bool pattern_message(int type);
// State and structure into the dialog; menus and fields enabled.
void Fill_Pattern_Dialog();
// The dialog into state and structure; command state 1 on the first field that cannot be read.
void Read_Pattern_Dialog();
// New: default state and a cleared dialog.
void Reset_Pattern_Dialog();
// The five menu items of a structure in work and the fields get the state (1 or 0).
void Set_Pattern_Menu_State(int state);
void On_Pattern_Field_Changed(int field);
void Select_Work_Directory();
// Starts lumeo-2006 on the pattern file without waiting.
void Launch_Pattern_Plot();
// Shows base + ".powder" in an editor window until it is closed.
void View_Powder_Listing();

}  // namespace difsim_main_window

#endif
