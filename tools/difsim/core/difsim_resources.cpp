// The menu, toolbar and dialog tables of Difsim.
#include "difsim_resources.h"

#include <string>

#include "gui_kit.h"

namespace difsim_resources {

namespace {

using namespace gui;

// Hands the menu and the toolbar to the kit as two tables tied together by command number. The
// toolbar numbers also occur in the menu, so a button and its menu item name the same command; a
// renumbering in Command reaches both.
void register_menu() {
  // The order of the entries gives the tree: an entry with level 2 belongs to the nearest entry
  // above it without a level. New to Exit thus hang under File, About and Manual under Help, while
  // Pattern Calculation and View Results have nothing below them and are commands themselves.
  // Moving a line can move an item to another menu; the numeric order of the ids plays no part.
  WMenuRegister(Main_Menu, {
      {.id = Cmd_File, .text = "&File", .hint = "File"},
      {.id = Cmd_New, .text = "&New", .level = 2, .hint = "New File"},
      {.id = Cmd_Template, .text = "&Template", .level = 2},
      {.id = Cmd_Open, .text = "&Open", .level = 2, .hint = "Open File"},
      {.id = Cmd_Close, .text = "&Close", .level = 2, .hint = "Close File"},
      {.id = Cmd_Save, .text = "&Save", .level = 2, .hint = "Save file"},
      {.id = Cmd_Save_As, .text = "Save &as ...", .level = 2, .hint = "Save as ..."},
      {.id = Cmd_Print, .text = "&Print", .level = 2, .hint = "Print file"},
      {.id = Cmd_Exit, .text = "E&xit", .level = 2, .hint = "Exit"},
      {.id = Cmd_Calculate, .text = "&Pattern Calculation", .hint = "Pattern calculation"},
      {.id = Cmd_View_Results, .text = "&View Results"},
      {.id = Cmd_Help, .text = "&Help", .hint = "Help"},
      {.id = Cmd_About, .text = "&About", .level = 2, .hint = "About..."},
      {.id = Cmd_Manual, .text = "&Manual", .level = 2, .hint = "Manual"},
  });
  // The entries with id 0 have neither tooltip nor image; they part the buttons into four groups:
  // file commands, calculation, manual and exit.
  WToolbarRegister(Main_Toolbar, {
      {.id = Cmd_New, .tooltip = "New File", .image = "new"},
      {.id = Cmd_Open, .tooltip = "Open file", .image = "open"},
      {.id = Cmd_Close, .tooltip = "Close file", .image = "close"},
      {.id = Cmd_Save, .tooltip = "Save file", .image = "save"},
      {.id = Cmd_Print, .tooltip = "Print file", .image = "print"},
      {.id = 0},
      {.id = Cmd_Calculate, .tooltip = "Pattern calculation", .image = "run"},
      {.id = 0},
      {.id = Cmd_Manual, .tooltip = "Help", .image = "help"},
      {.id = 0},
      {.id = Cmd_Exit, .tooltip = "Exit of the program", .image = "exit"},
  });
}

// A bound left out stays nullopt and not zero, which matters for values that may be negative: V
// starts at -0.02 in the settings, so the FWHM columns pass no bounds, while T_min passes only a
// lower one.
GridColumn real_column(const std::string& heading, const std::string& format, std::optional<double> low = std::nullopt,
                       std::optional<double> high = std::nullopt) {
  return {.kind = FieldReal, .heading = heading, .width = 10, .format = format, .low = low, .high = high};
}

// Fixes rows and max_rows at 1, so the grid serves as a line of named values, such as the six cell
// parameters, and cannot grow as the atom grid can. A parent of 0 puts it in none of the groups.
DialogField one_row_grid(int id, const std::string& caption, std::vector<GridColumn> columns, int parent,
                         bool beside = false) {
  // Designated initializers must follow the order in which DialogField declares its members, here
  // and in the tables below.
  return {.id = id, .kind = FieldGrid, .caption = caption, .parent = parent, .beside = beside, .height = 1,
          .columns = std::move(columns), .rows = 1, .max_rows = 1};
}

DialogField real_field(int id, const std::string& caption, const std::string& format, int parent, bool beside = false) {
  return {.id = id, .kind = FieldReal, .caption = caption, .parent = parent, .beside = beside, .format = format,
          .width = 12};
}

// Fields join a group by giving its id as parent. The group ids (1001, 1003, 1011, 1024, 1029,
// 1040) are bare numbers absent from Dialog_Field, so a new field must avoid them too. Some limits
// are tied to the state: the text lengths 140, 255 and 80 equal the padded widths of title,
// work_dir and output_file, and the atom count ends at 100 like the rows of the atom grid. Change
// such pairs together.
void register_dialog() {
  // Upper bound for the cell lengths, just under the largest float (about 3.40282e38), so that an
  // accepted length still fits single precision.
  const double big = 0.34028e39;
  // Two columns of groups where the rows have room, so that the window fits a screen of 768 lines.
  WDialogRegister({.id = Main_Dialog, .title = "Difsim", .fields = {
      {.id = 1001, .kind = FieldGroup, .caption = "Title"},
      {.id = Fld_Title, .kind = FieldText, .parent = 1001, .max_length = 140, .width = 80},
      {.id = 1003, .kind = FieldGroup, .caption = "Crystallographic parameters"},
      {.id = Fld_Space_Group, .kind = FieldText, .caption = "Space Group:", .parent = 1003, .max_length = 40,
       .width = 20},
      one_row_grid(Fld_Cell, "", {real_column("a", "(f14.5)", 0.0, big), real_column("b", "(f14.5)", 0.0, big),
                                  real_column("c", "(f14.5)", 0.0, big), real_column("Alpha", "(f8.3)", 0.0, 180.0),
                                  real_column("Beta", "(f8.3)", 0.0, 180.0), real_column("Gamma", "(f8.3)", 0.0, 180.0)},
                   1003),
      {.id = 1024, .kind = FieldGroup, .caption = "Size", .beside = true},
      real_field(Fld_Lorentzian_Size, "Lorentzian:", "(f12.3)", 1024),
      real_field(Fld_Gaussian_Size, "Gaussian:", "(f12.3)", 1024),
      {.id = 1011, .kind = FieldGroup, .caption = "Instrumental parameters"},
      {.id = Fld_Xrays, .kind = FieldRadio, .caption = "X-Rays", .parent = 1011, .checked = true},
      {.id = Fld_Neutrons, .kind = FieldRadio, .caption = "Neutrons", .parent = 1011, .beside = true},
      real_field(Fld_Lambda, "Wavelength:", "(F12.5)", 1011, true),
      real_field(Fld_Background, "Background level:", "(f12.3)", 1011, true),
      one_row_grid(Fld_Fwhm, "FWHM:", {real_column("U", "(f10.5)"), real_column("V", "(f10.5)"),
                                       real_column("W", "(f10.5)"), real_column("X", "(f10.5)")}, 1011),
      one_row_grid(Fld_Range, "Range:", {real_column("T_min", "(f12.2)", 0.0), real_column("Step", "(f12.4)", 0.0),
                                         real_column("T_max", "(f12.2)", 0.0)}, 1011, true),
      {.id = Fld_Supercell, .kind = FieldCheckBox, .caption = "Activate Overlatt calculations"},
      real_field(Fld_Distortion, "Random distortion:", "(f10.2)", 0, true),
      one_row_grid(Fld_Supercell_Dims, "Overlatt:", {{.kind = FieldInteger, .heading = "N1", .low = 1, .high = 200},
                                                     {.kind = FieldInteger, .heading = "N2", .low = 1, .high = 200},
                                                     {.kind = FieldInteger, .heading = "N3", .low = 1, .high = 200}},
                   0, true),
      {.id = Fld_Save_Atoms, .kind = FieldCheckBox, .caption = "Save a list for all Atoms generated", .beside = true},
      {.id = 1029, .kind = FieldGroup, .caption = "Atoms Information"},
      {.id = Fld_Atom_Count, .kind = FieldIntegerSpin, .caption = "Number of Atoms:", .parent = 1029, .text = "0",
       .low = 0, .high = 100},
      {.id = Fld_Atoms, .kind = FieldGrid, .parent = 1029, .height = 5,
       .columns = {{.kind = FieldText, .heading = "Label", .width = 10, .max_length = 20},
                   {.kind = FieldText, .heading = "Chem", .width = 5, .max_length = 2},
                   real_column("x/a", "(f10.4)"), real_column("y/b", "(f10.4)"), real_column("z/c", "(f10.4)"),
                   real_column("Biso", "(f12.4)"), real_column("Occ", "(f10.4)")},
       .rows = 5, .max_rows = 100},
      {.id = 1040, .kind = FieldGroup, .caption = "Output Information", .beside = true},
      {.id = Fld_Work_Dir, .kind = FieldText, .caption = "Work Directory:", .parent = 1040, .max_length = 255,
       .width = 32},
      {.id = Fld_Browse, .kind = FieldPushButton, .caption = "Browse...", .parent = 1040, .beside = true},
      {.id = Fld_Output, .kind = FieldText, .caption = "Output Data File:", .parent = 1040, .max_length = 80,
       .width = 32},
      {.id = Fld_Save_Reflections, .kind = FieldCheckBox, .caption = "Save a list of Reflections generated",
       .parent = 1040},
  }});
}

}  // namespace

// The only function here visible outside, as the helpers sit in an unnamed namespace. It returns
// nothing, so a caller gets no result to test. The ids in the header are the keys under which the
// tables are registered, so it has to run before anything refers to them.
void register_resources() {
  register_menu();
  register_dialog();
}

}  // namespace difsim_resources
