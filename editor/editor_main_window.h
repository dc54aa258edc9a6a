// The editor's main window: its menu, its main panel (dialog 181) with the
// section buttons, its status bar of five parts, and the two enable groups
// switched together (the menu commands that need a file, the panel buttons).
#ifndef EDITOR_MAIN_WINDOW_H
#define EDITOR_MAIN_WINDOW_H

#include <string>

namespace editor_main_window {

// ---------------------------------------------------------------- numbers

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Panel = 181;
inline constexpr int About_Dialog_Id = 102;

// Menu commands.
enum Command : int {
  Cmd_Exit_Bar = 40005, Cmd_New = 40006, Cmd_Open = 40007, Cmd_Save = 40008, Cmd_Save_As = 40009,
  Cmd_View_Irf = 40010, Cmd_View_Shp = 40011, Cmd_Exit = 40012, Cmd_Quarvel = 40013, Cmd_Cif_To_Pcr = 40015,
  Cmd_Ins_To_Pcr = 40017, Cmd_Template = 40018, Cmd_View_Cor = 40019, Cmd_Manual = 40020, Cmd_About = 40021,
  Cmd_Print = 40022, Cmd_View_Pcr = 40023, Cmd_View_Sum = 40024, Cmd_View_Out = 40025, Cmd_View_Bac = 40026,
  Cmd_View_Sub = 40027, Cmd_View_Hkl = 40028, Cmd_View_Dat = 40029, Cmd_View_Mic = 40030, Cmd_View_Int = 40031,
  Cmd_View_Sym = 40032, Cmd_View_Atm = 40033, Cmd_View_Dis = 40034, Cmd_View_Inp = 40035, Cmd_Reload = 40036,
  Cmd_Unsaved = 40037, Cmd_Tabulo = 40038, Cmd_Modevec = 40039, Cmd_Moment = 40040, Cmd_Close = 40041,
  Cmd_Empty_Tool = 40043, Cmd_Irf_Tool = 40045,
};

// Fields of the main panel.
enum Panel_Field : int {
  Panel_Picture = 1287, Panel_General = 1002, Panel_Patterns = 1004, Panel_Phases = 1005, Panel_Refinement = 1030,
  Panel_Constraints = 1457, Panel_Restraints = 1006, Panel_Output = 1008, Panel_Notice = 1389, Panel_Help = 9,
};

// ---------------------------------------------------------------- routines

// Sets File_Code from the first command-line argument: its folder dropped and
// its extension, from its last ".", cut off.
void Read_Command_Line();
// Starts the kit and opens the main window with its menu, status bar and panel.
void Open_Main_Window();
// Enables or disables the menu commands that need a control file.
void Set_File_Menu_State(bool on);
// Whether the menu commands that need a control file are enabled: a model is held.
bool File_Menu_State();
// Enables or disables the section buttons of the panel.
void Set_Panel_Buttons_State(bool on);
// Draws the editor's own picture into the picture field of the panel.
void Draw_Default_Picture();
// Makes the panel the current dialog.
void Select_Panel();
// Shows the About dialog.
void About_Dialog();

}  // namespace editor_main_window

#endif
