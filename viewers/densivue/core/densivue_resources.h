// The resources of densivue: the numbers of its menus, toolbars, commands and
// dialogs, and the registration of their tables with the GUI kit.
#ifndef DENSIVUE_RESOURCES_H
#define DENSIVUE_RESOURCES_H

namespace densivue_resources {

// Menus and toolbars.
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Plot_Toolbar_1 = 30102;
inline constexpr int Plot_Toolbar_2 = 30103;

// Commands of the main window.
enum Main_Command : int {
  Cmd_New = 40025,
  Cmd_Open = 40026,
  Cmd_Save = 40027,
  Cmd_Print_File = 40028,
  Cmd_Exit = 40007,
  Cmd_Title = 40010,
  Cmd_Data_Files = 40017,
  Cmd_Cell = 40013,
  Cmd_Space_Group = 40014,
  Cmd_Atoms = 40009,
  Cmd_List = 40019,
  Cmd_Fourier_Procedure = 40015,
  Cmd_Reflections = 40012,
  Cmd_Scan_Peaks = 40020,
  Cmd_Fourier_Program = 40005,
  Cmd_Output_Fourier = 40008,
  Cmd_Plot = 40022,
  Cmd_Help = 40029,
  Cmd_About = 40016,
  Cmd_Quit = 40024,
};

// Commands of the plot window's toolbars.
enum Plot_Command : int {
  Plot_Background = 40002,
  Plot_Foreground = 40003,
  Plot_Animation = 40004,
  Plot_Perspective = 40006,
  Plot_Pointer = 40030,
  Plot_Atoms = 40032,
  Plot_Leave = 40033,
  Plot_Next_Axis = 40034,
  Plot_Map_Limits = 40035,
  Plot_Layer_Up = 40036,
  Plot_Layer_Down = 40037,
  Plot_Plane = 40038,
  Plot_Print = 40040,
  Plot_Vector_File = 40041,   // PDF or SVG, in place of a Windows metafile
  Plot_PostScript = 40042,
  Plot_Ascii = 40043,
  Plot_Reset = 40044,
  Plot_Levels = 40047,
  Plot_Add_Layers = 40048,
  Plot_Legends = 40049,
  Plot_Contour_2D = 40072,
  Plot_Fill_2D = 40074,
  Plot_Contour_3D = 40075,
  Plot_Isosurface = 40076,
};

// Dialogs.
enum Dialog_Number : int {
  Dlg_Plane = 101,
  Page_Data_Files = 102,
  Page_Cell = 103,
  Page_Space_Group = 104,
  Page_List = 105,
  Page_Fourier = 106,
  Dlg_Running = 107,
  Dlg_Add_Layers = 108,
  Page_Peaks = 109,
  Dlg_Map_Limits = 110,
  Dlg_Level_Colours = 112,
  Dlg_About = 113,
  Dlg_Levels = 114,
  Page_Reflections = 115,
  Dlg_Input = 116,
  Dlg_Level_Styles = 117,
  Page_Atoms = 118,
  Dlg_Iso_Level = 120,
  Dlg_Iso_Limits = 121,
};

// The standard button numbers.
inline constexpr int Button_OK = 1;
inline constexpr int Button_Cancel = 2;
inline constexpr int Button_Help = 9;

// Registers every menu, toolbar and dialog table of densivue.
void register_resources();

}  // namespace densivue_resources

#endif
