// The menu, toolbar and form tables of gmodevec.
#include "gmodevec_resources.h"

#include <string>
#include <vector>

#include "gui_kit.h"

namespace gmodevec_resources {

namespace {

using namespace gui;

// The list is flat: a level 2 entry belongs to the nearest entry above it without a level, so
// moving a line can move it into another submenu. The File heading's 40001 has no name in Command.
// The two exits keep separate numbers, Cmd_Exit (40011) and Cmd_Quit (40004), each with its own
// hint. EveryCommandShowsItsStatusText compares the hints letter by letter, down to the two blanks
// in "Exit of the  program", so a changed hint needs the test changed too.
void register_menu() {
  WMenuRegister(Main_Menu, {
      {.id = 40001, .text = "&File"},
      {.id = Cmd_New, .text = "&New", .level = 2, .hint = "New Data"},
      {.id = Cmd_Open, .text = "&Open...", .level = 2, .hint = "Open file"},
      {.level = 2, .separator = true},
      {.id = Cmd_Save, .text = "&Save", .level = 2, .hint = "Save data"},
      {.id = Cmd_Save_As, .text = "Save &as ...", .level = 2, .hint = "Save data as..."},
      {.level = 2, .separator = true},
      {.id = Cmd_Exit, .text = "E&xit", .level = 2, .hint = "Exit of the  program"},
      {.id = Cmd_Run, .text = "&Run", .hint = "Run Calculations"},
      {.id = Cmd_View_Results, .text = "R&esults", .hint = "View Calculations"},
      {.id = Cmd_View_Mvb, .text = "&MVB Files", .level = 2, .hint = "View a MVB extension files"},
      {.id = Cmd_View_Qv, .text = "&QV Files", .level = 2, .hint = "View a QV extenxion files"},
      {.id = Cmd_Help, .text = "&Help", .hint = "Help"},
      {.id = Cmd_Quit, .text = "E&xit", .hint = "Quit of the Program"},
  });
}

// Entries of id 0 carry no command and only divide the buttons into groups. The status text test
// expects a button to show the same text as the menu entry of its number, so the hint given here
// for Cmd_View_Results must stay equal to the menu's. Cmd_Edit_Input has no menu entry, and its
// status text is expected to be empty.
void register_toolbar() {
  WToolbarRegister(Main_Toolbar, {
      {.id = Cmd_New, .tooltip = "New Data", .image = "new"},
      {.id = Cmd_Open, .tooltip = "Open File", .image = "open"},
      {.id = Cmd_Save, .tooltip = "Save data on File", .image = "save"},
      {.id = Cmd_Save_As, .tooltip = "Save Data File as...", .image = "export"},
      {.id = 0},
      {.id = Cmd_Run, .tooltip = "Run Modevec program", .image = "run"},
      {.id = Cmd_View_Results, .tooltip = "View results of Modevec calculations", .image = "find",
       .hint = "View Calculations"},
      {.id = 0},
      {.id = Cmd_Help, .tooltip = "Help", .image = "help"},
      {.id = Cmd_Edit_Input, .tooltip = "Edit current input file", .image = "edit"},
      {.id = 0},
      {.id = Cmd_Quit, .tooltip = "Quit of program", .image = "exit"},
  });
}

// Shared by the k-vector and atom grids. Five decimals match the f9.5 of the ATOM and position
// lines, but KVEC is written with f8.4: a component shown as 0.33333 goes to the file as 0.3333.
GridColumn coordinate(const std::string& heading) {
  return {.kind = FieldReal, .heading = heading, .width = 10, .format = "(f9.5)"};
}

// Text limits follow the fixed widths of the record: 80 for title and space group, 2 for the zone
// label, 4 for an atom symbol. The atom count stops at 10, the size of form.atoms (max_atoms),
// although the grid allows 24 rows; raise both limits together. The grid starts disabled with
// three rows to agree with a count of 0. The group's number 1018 is a bare literal repeated as
// parent by its fields, so it must change in all of them at once.
void register_form() {
  WDialogRegister({.id = Form_Dialog, .title = "Modevec Gui Interface", .fields = {
      {.id = Fld_Banner, .kind = FieldStatic, .caption = "Modevec: basis functions of irreducible representations",
       .font_size = 14, .bold = true, .colour = 0x80 * 65536},
      {.id = Fld_Code, .kind = FieldText, .caption = "Code of files:", .width = 30},
      {.id = Fld_Working_Dir, .kind = FieldText, .caption = "Working Directory:", .width = 40},
      {.id = Fld_Browse, .kind = FieldPushButton, .caption = "Browse...", .beside = true, .default_button = true},
      {.id = 1018, .kind = FieldGroup, .caption = ""},
      {.id = Fld_Title, .kind = FieldText, .caption = "Title:", .parent = 1018, .max_length = 80, .width = 50},
      {.id = Fld_Space_Group, .kind = FieldText,
       .caption = "SpaceGroup (HM/Hall symbols) or generators separated by \";\"", .parent = 1018, .max_length = 80,
       .width = 30},
      {.id = Fld_Kvec_Grid, .kind = FieldGrid, .parent = 1018, .height = 1,
       .columns = {coordinate("k1"), coordinate("k2"), coordinate("k3")}, .rows = 1, .max_rows = 1,
       .row_labels = {"K-Vector"}},
      {.id = Fld_Zone_Label, .kind = FieldText, .caption = "Brillouin Zone Label:", .parent = 1018, .max_length = 2,
       .upper_case = true, .width = 3},
      {.id = Fld_Polar, .kind = FieldRadio, .caption = "Polar Vector", .parent = 1018, .checked = true},
      {.id = Fld_Axial, .kind = FieldRadio, .caption = "Axial Vector", .parent = 1018, .beside = true},
      {.id = Fld_Full_Irreps, .kind = FieldCheckBox, .caption = "Use Full Physically Irreps (PIR_data.txt)",
       .parent = 1018},
      {.id = Fld_Irreps_Note, .kind = FieldStatic, .caption = "", .parent = 1018, .beside = true},
      {.id = Fld_Atom_Count, .kind = FieldIntegerSpin, .caption = "Number of Atoms:", .parent = 1018, .text = "0",
       .low = 0, .high = 10},
      {.id = Fld_Subl, .kind = FieldCheckBox, .caption = "Explicit Sublattices", .parent = 1018, .beside = true},
      {.id = Fld_Cel, .kind = FieldCheckBox, .caption = "Atoms in unit cell", .parent = 1018, .beside = true},
      {.id = Fld_Atom_Grid, .kind = FieldGrid, .parent = 1018, .height = 6, .state = FieldDisabled,
       .columns = {{.kind = FieldText, .heading = "Symbol", .width = 6, .max_length = 4}, coordinate("x/a"),
                   coordinate("y/a"), coordinate("z/a")},
       .rows = 3, .max_rows = 24, .row_labels = {"Atom #1", "Atom #2", "Atom #3"}},
  }});
}

}  // namespace

// The tables are registered under Main_Menu, Main_Toolbar and Form_Dialog, the numbers by which
// other code addresses them.
void register_resources() {
  register_menu();
  register_toolbar();
  register_form();
}

}  // namespace gmodevec_resources
