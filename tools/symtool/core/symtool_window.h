// The symmetry calculator's window: the form (dialog 102) as the client area
// of the main window, its event loop and the calculations its buttons run.
#ifndef SYMTOOL_WINDOW_H
#define SYMTOOL_WINDOW_H

#include <optional>
#include <string>
#include <vector>

#include "gui_kit_messages.h"
#include "latx_math_3d.h"

namespace symtool_window {

// Controls of the form.
enum Control : int {
  Form = 102,
  Frame = 1001,
  Wyckoff_Button = 1002,
  Calculations_Group = 1003,
  Generators_Button = 1004,
  Crystal_System_Field = 1005,
  Symbol_Operators_Button = 1006,
  Space_Group_Label = 1007,
  Space_Group_Field = 1008,
  Go_Button = 1009,
  General_Group = 1010,
  Operators_Group = 1011,
  Setting_Label = 1012,
  Number_Field = 1023,
  Reduced_Field = 1024,
  Multiplicity_Field = 1025,
  HM_Field = 1026,
  Hall_Field = 1027,
  Centrosymmetry_Field = 1028,
  Laue_Field = 1029,
  Point_Group_Field = 1030,
  Bravais_Field = 1031,
  Full_List_Radio = 1032,
  Other_Group = 1033,
  Operators_Grid = 1034,
  Output_Field = 1036,
  Generators_Field = 1037,
  Input_Group = 1038,
  Extinctions_Button = 1039,
  Orbit_Button = 1040,
  Coordinates_Label = 1041,
  Coordinates_Field = 1042,
  Setting_Field = 1043,
  General_Symbol_Field = 1044,
  Cell_Axes_Field = 1045,
  Reduced_Radio = 1046,
  No_Centring_Radio = 1047,
  Cell_Angles_Field = 1048,
  Cell_Axes_Label = 1049,
  Cell_Angles_Label = 1050,
  Metrics_Button = 1051,
};

// Registers the table of the form.
void register_form();
// Registers the form and opens the main window holding it, with field changes reported.
void open_main_window();
// Start-up and the event loop until the window is closed; the exit status.
int symtool_main();

// Handles one message of the event loop; false for the close request that ends it.
bool handle_message(int type, const gui::MessageRecord& msg);
// Runs the calculation of a push button of the form; other numbers are ignored.
void handle_push_button(int control);
// Builds the group of the space-group field and shows it ("Go!").
void build_group();
// Moves current_group into the setting of the setting field.
void apply_setting();
// Overwrites current_group with setting_group, rotations rounded to integers.
void copy_setting_group();
// Writes current_group into the information fields, the grid and the output field.
void show_group_info();
// Operators of the radio selection: all, the reduced set, or the reduced set without centring.
int operator_count();
// The setting field read into setting_text, blanks removed; a blank field is set to the identity.
void read_setting_field();

// The calculations of the buttons (symtool_listings.cpp, symtool_metrics.cpp).
void list_symbol_operators();
void list_wyckoff_positions();
void list_atom_orbit();
void list_extinctions();
void group_from_generators();
void cell_metrics();

// The three reals of a free-format text (blanks or a comma between them, each number written out
// whole; further fields are not looked at); none when one is missing or is not a number.
std::optional<latx_math_3d::vec3<float>> read_three_reals(const std::string& text);
// The generator texts of the generator field: pieces between ";", at most 10 of 60 characters.
std::vector<std::string> split_generators(std::string text);

}  // namespace symtool_window

#endif
