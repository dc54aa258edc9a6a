// The menu, toolbar and dialog tables of gnexdist.
#include "gnexdist_resources.h"

#include <string>

#include "gui_kit.h"

namespace gnexdist_resources {

namespace {

using namespace gui;

// Registers the menu and toolbar. A menu entry with level 2 belongs to the nearest entry above it
// without a level; such a top entry either heads a submenu, with id 0, or is itself a command, as
// Run and Help are. The ids come back as the command numbers that main_window_command switches on,
// so a new entry needs a case there too.
void register_menu() {
  WMenuRegister(Main_Menu, {
      {.id = 0, .text = "&File"},
      {.id = Cmd_New, .text = "&New", .level = 2, .hint = "New Data"},
      {.id = Cmd_Open, .text = "&Open...", .level = 2, .hint = "Open file"},
      {.id = Cmd_Import_Cif, .text = "&Import CIF", .level = 2},
      {.level = 2, .separator = true},
      {.id = Cmd_Save, .text = "&Save", .level = 2, .hint = "Save data"},
      {.id = Cmd_Save_As, .text = "Save &as ...", .level = 2, .hint = "Save data as..."},
      {.level = 2, .separator = true},
      {.id = Cmd_Exit, .text = "E&xit", .level = 2, .hint = "Exit of the  program"},
      {.id = Cmd_Run, .text = "&Run", .hint = "Run Calculations"},
      {.id = Cmd_Run_Vesta, .text = "Run-&VESTA"},
      {.id = 0, .text = "R&esults"},
      {.id = Cmd_View_Bvs, .text = "&BVS Files", .level = 2, .hint = "View a BVS extension files"},
      {.id = Cmd_View_Restraints, .text = "&Restraints File", .level = 2, .hint = "View a Restraint file"},
      {.id = Cmd_View_Summary, .text = "&Summary File", .level = 2},
      {.id = Cmd_Help, .text = "&Help", .hint = "Help"},
      {.id = Cmd_Quit, .text = "E&xit", .hint = "Quit of the Program"},
  });
  // The entries with id 0 carry no command and divide the buttons into groups. Cmd_View_Results
  // and Cmd_Edit_Input are offered here and not in the menu, while Run-VESTA and the restraints
  // and summary files are in the menu alone.
  WToolbarRegister(Main_Toolbar, {
      {.id = Cmd_New, .tooltip = "New Data", .image = "new"},
      {.id = Cmd_Open, .tooltip = "Open File", .image = "open"},
      {.id = Cmd_Import_Cif, .tooltip = "Import a CIF file", .image = "view_cif"},
      {.id = Cmd_Save, .tooltip = "Save data on File", .image = "save"},
      {.id = Cmd_Save_As, .tooltip = "Save Data File as...", .image = "export"},
      {.id = 0},
      {.id = Cmd_Run, .tooltip = "Run Nexdist program", .image = "run"},
      {.id = Cmd_View_Results, .tooltip = "View results of Nexdist calculations", .image = "find",
       .hint = "View Calculations"},
      {.id = 0},
      {.id = Cmd_Help, .tooltip = "Help", .image = "help"},
      {.id = Cmd_Edit_Input, .tooltip = "Edit current input file", .image = "edit"},
      {.id = 0},
      {.id = Cmd_Quit, .tooltip = "Quit of program", .image = "exit"},
  });
}

// Builds a text field. width is the size on screen and max_length the number of characters
// accepted, so a field can hold more than it shows. The default of 130 matches the 130-character
// texts of the job record; title, space group, code and directory pass their own lengths. The
// designated initializers must keep the order in which DialogField declares its members.
DialogField text(int id, const std::string& caption, int width, int max_length = 130, bool beside = false) {
  return {.id = id, .kind = FieldText, .caption = caption, .beside = beside, .max_length = max_length, .width = width};
}

// Builds a grid with a single text column, one row per input line. It starts disabled and with
// rows empty rows showing, and size_grid enables it once its count is above zero; max_rows is the
// limit up to which it may grow.
DialogField line_grid(int id, const std::string& heading, int max_rows, int rows, const std::string& label,
                      int max_length, int width, bool beside = false) {
  std::vector<std::string> labels;
  // Labels count from 1, as in size_grid, so "Tdw #" with 2 rows gives "Tdw #1" and "Tdw #2" and
  // the labels stay the same in form when the grid is resized.
  for (int i = 1; i <= rows; ++i) labels.push_back(label + std::to_string(i));
  return {.id = id, .kind = FieldGrid, .beside = beside, .height = rows, .state = FieldDisabled,
          .columns = {{.kind = FieldText, .heading = heading, .width = width, .max_length = max_length}}, .rows = rows,
          .max_rows = max_rows, .row_labels = labels};
}

// Registers both dialogs. The order of the entries is the layout, with beside placing a field on
// the row of the one before it. The order also matters for the radio buttons: the map buttons must
// stay in the sequence map, landscape, none, and the ASCII buttons must keep the consecutive
// numbers 1037 to 1039, because the record stores the chosen position. The ASCII buttons name
// group 1100 as parent, which keeps their choice apart from that of the map buttons.
void register_dialogs() {
  // Short fields two a row, and the two small grids side by side, so that the window fits a screen
  // of 768 lines; the cell and the atom lines are wide enough for what a CIF file gives them.
  WDialogRegister({.id = Main_Dialog, .title = "Nexdist GU-Interface", .fields = {
      {.id = 1024, .kind = FieldStatic, .caption = "Nexdist: bond distances and bond-valence sums", .font_size = 14,
       .bold = true, .colour = 0x80 * 65536},
      text(Fld_Code, "Code of files:", 30, 150),
      text(Fld_Restraints_File, "Restraints File:", 30, 130, true),
      text(Fld_Working_Dir, "Working Directory:", 60, 256),
      {.id = Fld_Browse, .kind = FieldPushButton, .caption = "Browse...", .beside = true, .default_button = true},
      text(Fld_Title, "Title:", 60, 80),
      text(Fld_Space_Group, "SpaceGroup (HM or Hall symbol):", 20, 80),
      text(Fld_Cell, "Cell parameters: (Sigmas are optional)", 80),
      {.id = Fld_Distances, .kind = FieldCheckBox, .caption = "Distances Output"},
      {.id = Fld_Restraints, .kind = FieldCheckBox, .caption = "Restraints output    D_max, Angl_min:", .beside = true},
      text(Fld_Restraint_Limits, "", 14, 130, true),
      text(Fld_Distance_Limits, "Dmax (Dist, Angl)", 14),
      text(Fld_Tolerance, "Tolerance(%)", 8, 130, true),
      {.id = Fld_Atom_Count, .kind = FieldIntegerSpin, .caption = "Number of Atoms:", .text = "0", .low = 0,
       .high = 450000},
      {.id = 1026, .kind = FieldStatic,
       .caption = "Example of atom string:    Fe-a      Fe+3     0.2311(2)     0.00     0.1234(2)     0.45(1)      0.5",
       .beside = true},
      line_grid(Fld_Atom_Grid, "Write as follows: Label  Spec.   x/a    y/b   z/c   Biso   Occ", 10000, 5, "Atom #", 130,
                100),
      {.id = Fld_Bv_Map, .kind = FieldRadio, .caption = "Bond-Valence Map"},
      {.id = Fld_Bvel_Map, .kind = FieldRadio, .caption = "BV-Energy-Landscape Map", .beside = true},
      {.id = Fld_No_Map, .kind = FieldRadio, .caption = "No Map", .beside = true, .checked = true},
      {.id = Fld_Soft_Bvs, .kind = FieldCheckBox, .caption = "softBVS", .beside = true},
      {.id = 1030, .kind = FieldStatic, .caption = "Example for BVS/BVEL Map:   50      50      70      Li+1     8.0    0.2",
       .beside = true},
      text(Fld_Map_Spec, "Number of Divisions along x,y,z, Atom Species, Drmax && delta", 40),
      {.id = 1100, .kind = FieldGroup, .caption = "", .beside = true},
      {.id = Fld_No_Ascii_Map, .kind = FieldRadio, .caption = "No ASCII Map output", .parent = 1100, .checked = true},
      {.id = 1038, .kind = FieldRadio, .caption = "x,y,z,Energy Format", .parent = 1100, .beside = true},
      {.id = 1039, .kind = FieldRadio, .caption = "Densivue Format", .parent = 1100, .beside = true},
      {.id = Fld_Bv_Count, .kind = FieldIntegerSpin, .caption = "Number of user-given Bond-Valence parameters",
       .text = "0", .low = 0, .high = 15},
      {.id = Fld_Tdw_Count, .kind = FieldIntegerSpin, .caption = "Number of TDW/VESTA commands", .beside = true,
       .text = "0", .low = 0, .high = 15},
      line_grid(Fld_Bv_Grid, "\"C-A, d0, B0\" as: FE+3 O-2 1.760 0.37", 15, 2, "BVSpar #", 178, 56),
      line_grid(Fld_Tdw_Grid, "Ex: conn Fe O 0.0 2.4", 15, 2, "Tdw #", 80, 56, true),
  }});
  // The notice that Run_Nexdist loads before it starts the program and unloads when the call
  // returns. It holds a static text alone, so it gives the user nothing to press.
  WDialogRegister({.id = Running_Dialog, .title = "Running program Nexdist", .fields = {
      {.id = 1001, .kind = FieldStatic, .caption = "The program   Nexdist   is running", .font_size = 18, .bold = true,
       .colour = 255},
  }});
}

}  // namespace

// Called by Open_Main_Window after WKitStart and before WindowOpen, which needs the menu, toolbar
// and main dialog by number. The running notice is registered here as well, so that Run_Nexdist
// can load it later.
void register_resources() {
  register_menu();
  register_dialogs();
}

}  // namespace gnexdist_resources
