// The resources of gmodevec: the command numbers of its menu and toolbar,
// the numbers of the form's fields, and the registration of the menu,
// toolbar and form with the GUI kit.
#ifndef GMODEVEC_RESOURCES_H
#define GMODEVEC_RESOURCES_H

namespace gmodevec_resources {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Form_Dialog = 101;

// Commands of the menu and the toolbar.
enum Command : int {
  Cmd_Run = 40002,
  Cmd_Help = 40003,
  Cmd_Quit = 40004,
  Cmd_New = 40005,
  Cmd_Open = 40006,
  Cmd_View_Mvb = 40007,
  Cmd_Save = 40008,
  Cmd_Save_As = 40009,
  Cmd_View_Qv = 40010,
  Cmd_Exit = 40011,
  Cmd_View_Results = 40012,
  Cmd_Edit_Input = 40102,
};

// Fields of the form.
enum Form_Field : int {
  Fld_Code = 1002,
  Fld_Title = 1004,
  Fld_Space_Group = 1006,
  Fld_Kvec_Grid = 1007,
  Fld_Zone_Label = 1012,
  Fld_Atom_Grid = 1013,
  Fld_Polar = 1015,
  Fld_Axial = 1016,
  Fld_Cel = 1017,
  Fld_Atom_Count = 1020,
  Fld_Working_Dir = 1022,
  Fld_Browse = 1023,
  Fld_Banner = 1024,
  Fld_Full_Irreps = 1025,
  Fld_Subl = 1026,
  Fld_Irreps_Note = 1027,
};

inline constexpr int Button_Help = 9;   // the kit's help request (F1)

// Registers the menu, the toolbar and the form.
void register_resources();

}  // namespace gmodevec_resources

#endif
