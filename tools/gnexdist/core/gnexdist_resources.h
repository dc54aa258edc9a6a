// The resources of gnexdist: the command numbers of its menu and toolbar,
// the fields of its main dialog, and their registration with the GUI kit.
#ifndef GNEXDIST_RESOURCES_H
#define GNEXDIST_RESOURCES_H

namespace gnexdist_resources {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Main_Dialog = 101;
inline constexpr int Running_Dialog = 105;

enum Command : int {
  Cmd_Run = 40002,
  Cmd_Help = 40003,
  Cmd_Quit = 40004,
  Cmd_New = 40005,
  Cmd_Open = 40006,
  Cmd_View_Bvs = 40007,
  Cmd_Save = 40008,
  Cmd_Save_As = 40009,
  Cmd_View_Restraints = 40010,
  Cmd_Exit = 40011,
  Cmd_View_Results = 40012,
  Cmd_Import_Cif = 40013,
  Cmd_View_Summary = 40014,
  Cmd_Run_Vesta = 40015,
  Cmd_Edit_Input = 40102,
};

enum Dialog_Field : int {
  Fld_Code = 1002,
  Fld_Title = 1004,
  Fld_Space_Group = 1006,
  Fld_Distances = 1009,
  Fld_Restraints = 1011,
  Fld_Cell = 1012,
  Fld_Atom_Grid = 1013,
  Fld_Distance_Limits = 1014,
  Fld_Bv_Grid = 1015,
  Fld_Tolerance = 1016,
  Fld_Atom_Count = 1020,
  Fld_Working_Dir = 1022,
  Fld_Browse = 1023,
  Fld_Bv_Count = 1025,
  Fld_Bvel_Map = 1028,
  Fld_Map_Spec = 1029,
  Fld_Bv_Map = 1031,
  Fld_No_Map = 1032,
  Fld_Tdw_Grid = 1033,
  Fld_Tdw_Count = 1035,
  Fld_Soft_Bvs = 1036,
  Fld_No_Ascii_Map = 1037,
  Fld_Restraint_Limits = 1040,
  Fld_Restraints_File = 1041,
};

inline constexpr int Button_Help = 9;

void register_resources();

}  // namespace gnexdist_resources

#endif
