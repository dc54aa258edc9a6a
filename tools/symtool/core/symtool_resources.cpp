// The form of the symmetry calculator (dialog 102) and its operator grid.
#include <string>

#include "gui_kit.h"
#include "symtool_window.h"

namespace symtool_window {

namespace {

using namespace gui;

// The id passed as parent is that of the enclosing group. Only the two cell captions pass a font
// size, 10, to match the fields they describe.
DialogField label(int id, const std::string& text, int parent, bool beside = false, int font_size = 0) {
  return {.id = id, .kind = FieldStatic, .caption = text, .parent = parent, .beside = beside, .font_size = font_size,
          .bold = true};
}

// Read-only to the user; show_group_info fills these fields from current_group.
DialogField shown_text(int id, int parent, int width, bool beside = false) {
  return {.id = id, .kind = FieldText, .parent = parent, .beside = beside, .width = width, .state = FieldReadOnly,
          .bold = true};
}

// Starts at 0, which is what the form shows before any group is built. The value of high must
// cover whatever show_group_info puts there: 230 for the group number, 48 for the reduced
// operators, and the largest 32-bit integer for the multiplicity, which a double holds exactly.
DialogField shown_integer(int id, int parent, double high, bool beside = false) {
  return {.id = id, .kind = FieldInteger, .parent = parent, .beside = beside, .text = "0", .low = 0, .high = high,
          .width = 10, .state = FieldReadOnly, .bold = true};
}

// A new button also needs a case in handle_push_button, which ignores ids it does not list.
DialogField button(int id, const std::string& caption, int parent, bool beside = false) {
  return {.id = id, .kind = FieldPushButton, .caption = caption, .parent = parent, .beside = beside, .bold = true};
}

// Fields join a group by giving its id as their parent; the outermost group has parent 0.
DialogField group(int id, const std::string& caption, int parent, bool beside = false) {
  return {.id = id, .kind = FieldGroup, .caption = caption, .parent = parent, .beside = beside, .bold = true};
}

}  // namespace

// Has to run before WindowOpen is given Form. Each group stands in the table ahead of the fields
// that name it as parent. The captions with bare numbers, 1013 to 1022 and 1035, have no name in
// Control; the enum leaves these values free, and a new control must not take one of them. The
// order of the three radio buttons matters too: operator_count reads the choice as a position,
// with 1 for the full list, 2 for the reduced set and 3 for no centring.
void register_form() {
  // Several values here are tied to code elsewhere. The default setting text differs from
  // identity_setting only by blanks, which read_setting_field removes, so an untouched form
  // changes no setting. The cell fields take 40 characters, as many as cell_metrics reads. The
  // grid starts with 6 rows, equal to least_grid_rows, and may grow to 192, the operators of F d
  // -3 m. The output field holds 65535 characters, above the 65500 of output_capacity, and its
  // fixed pitch keeps the matrix columns aligned. Its background has all three colour bytes at
  // 255, which is white.
  WDialogRegister({.id = Form, .title = "Symmetry Calculator", .fields = {
      group(Frame, "", 0),
      group(Input_Group, "Space Group Information", Frame),
      label(Space_Group_Label, "Space Group:", Input_Group),
      {.id = Space_Group_Field, .kind = FieldText, .parent = Input_Group, .beside = true, .max_length = 60,
       .width = 24, .bold = true},
      {.id = Go_Button, .kind = FieldPushButton, .caption = "Go!", .parent = Input_Group, .beside = true,
       .default_button = true, .bold = true},
      label(Setting_Label, "(Hermman-Mauguin, Hall, IT Number)   Setting:", Input_Group, true),
      {.id = Setting_Field, .kind = FieldText, .parent = Input_Group, .beside = true, .text = "a,b,c ;  0,0,0",
       .width = 26, .font_size = 10},
      button(Generators_Button, "SG from Generators", Input_Group),
      {.id = Generators_Field, .kind = FieldText, .parent = Input_Group, .beside = true, .max_length = 512,
       .width = 60, .bold = true},
      group(General_Group, "General Information", Frame),
      label(1013, "Number of Sp.Group:", General_Group),
      shown_integer(Number_Field, General_Group, 230, true),
      label(1014, "Hermann-Mauguin:", General_Group, true),
      shown_text(HM_Field, General_Group, 20, true),
      label(1015, "Hall Symbol:", General_Group),
      shown_text(Hall_Field, General_Group, 16, true),
      label(1035, "General Symbol:", General_Group, true),
      shown_text(General_Symbol_Field, General_Group, 24, true),
      label(1016, "Crystal System:", General_Group),
      shown_text(Crystal_System_Field, General_Group, 12, true),
      label(1017, "Laue class:", General_Group, true),
      shown_text(Laue_Field, General_Group, 6, true),
      label(1018, "Point group:", General_Group, true),
      shown_text(Point_Group_Field, General_Group, 6, true),
      label(1019, "Bravais Lattice:", General_Group),
      shown_text(Bravais_Field, General_Group, 3, true),
      label(1021, "Reduced # of S.O.:", General_Group, true),
      shown_integer(Reduced_Field, General_Group, 48, true),
      label(1020, "General multiplicity:", General_Group, true),
      shown_integer(Multiplicity_Field, General_Group, 2147483647, true),
      label(1022, "Centrosymmetry:", General_Group),
      shown_text(Centrosymmetry_Field, General_Group, 50, true),
      label(Cell_Axes_Label, "Cell axes", General_Group, false, 10),
      {.id = Cell_Axes_Field, .kind = FieldText, .parent = General_Group, .beside = true, .max_length = 40,
       .width = 24, .font_size = 10},
      label(Cell_Angles_Label, "Cell angles", General_Group, true, 10),
      {.id = Cell_Angles_Field, .kind = FieldText, .parent = General_Group, .beside = true, .max_length = 40,
       .width = 24, .font_size = 10},
      group(Operators_Group, "Symmetry Operators", Frame, true),
      {.id = Full_List_Radio, .kind = FieldRadio, .caption = "Full List", .parent = Operators_Group, .checked = true,
       .bold = true},
      {.id = Reduced_Radio, .kind = FieldRadio, .caption = "Reduced set", .parent = Operators_Group, .beside = true,
       .bold = true},
      {.id = No_Centring_Radio, .kind = FieldRadio, .caption = "No centring", .parent = Operators_Group,
       .beside = true, .bold = true},
      {.id = Operators_Grid, .kind = FieldGrid, .parent = Operators_Group, .height = 6, .bold = true,
       .columns = {{.kind = FieldText, .heading = "Symmetry Operators", .width = 34}}, .rows = 6, .max_rows = 192,
       .row_label_width = 3},
      group(Calculations_Group, "Calculations", Frame),
      button(Symbol_Operators_Button, "Symbol Operators", Calculations_Group),
      button(Metrics_Button, "Metrics Data", Calculations_Group, true),
      button(Wyckoff_Button, "Wyckoff positions", Calculations_Group, true),
      button(Extinctions_Button, "Systematic Extinctions", Calculations_Group, true),
      button(Orbit_Button, "Orbit of an Atom", Calculations_Group, true),
      label(Coordinates_Label, "(x, y, z)", Calculations_Group, true),
      {.id = Coordinates_Field, .kind = FieldText, .parent = Calculations_Group, .beside = true,
       .text = "Enter coordinates in this field", .max_length = 90, .width = 28, .bold = true},
      group(Other_Group, "Other Information", Frame),
      {.id = Output_Field, .kind = FieldText, .parent = Other_Group, .max_length = 65535, .multi_line = true,
       .width = 120, .height = 12, .state = FieldReadOnly, .font_size = 8, .bold = true, .fixed_pitch = true,
       .background = 255 + 256 * 255 + 65536 * 255},
  }});
}

}  // namespace symtool_window
