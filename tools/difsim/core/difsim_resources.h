// The resources of Difsim: the command numbers of its menu and toolbar, the
// fields of its main dialog, and their registration with the GUI kit.
#ifndef DIFSIM_RESOURCES_H
#define DIFSIM_RESOURCES_H

namespace difsim_resources {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Main_Dialog = 102;

enum Command : int {
  Cmd_File = 40001,
  Cmd_Open = 40002,
  Cmd_Save = 40003,
  Cmd_New = 40004,
  Cmd_Close = 40005,
  Cmd_Save_As = 40006,
  Cmd_Print = 40007,
  Cmd_Exit = 40008,
  Cmd_Calculate = 40009,
  Cmd_Help = 40010,
  Cmd_Manual = 40011,
  Cmd_About = 40012,
  Cmd_View_Results = 40013,
  Cmd_Template = 40014,
};

enum Dialog_Field : int {
  Fld_Title = 1002,
  Fld_Cell = 1004,
  Fld_Space_Group = 1013,
  Fld_Xrays = 1014,
  Fld_Neutrons = 1015,
  Fld_Lambda = 1017,
  Fld_Fwhm = 1018,
  Fld_Range = 1019,
  Fld_Background = 1023,
  Fld_Supercell_Dims = 1028,
  Fld_Distortion = 1031,
  Fld_Atom_Count = 1033,
  Fld_Atoms = 1034,
  Fld_Save_Atoms = 1036,
  Fld_Supercell = 1037,
  Fld_Lorentzian_Size = 1038,
  Fld_Gaussian_Size = 1039,
  Fld_Work_Dir = 1042,
  Fld_Browse = 1044,
  Fld_Output = 1045,
  Fld_Save_Reflections = 1046,
};

void register_resources();

}  // namespace difsim_resources

#endif
