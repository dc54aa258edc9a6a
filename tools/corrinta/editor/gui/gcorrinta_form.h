// Form 102 of the reduction-file editor gcorrinta: the one page that shows
// and edits the document (gcorrinta_document.h), its twin law with a grid of
// domain matrices included. The form is the contents of the main window; it
// is filled from the document, read back with its checks, and follows the
// live rules while the user edits it.
#ifndef GCORRINTA_FORM_H
#define GCORRINTA_FORM_H

#include <string>
#include <vector>

namespace gcorrinta_form {

// ---------------------------------------------------------------- controls

inline constexpr int Form_Id = 102;

inline constexpr int Code_Field = 1004;
inline constexpr int Title_Field = 1002;
inline constexpr int Powder_Box = 1024;
inline constexpr int Cell_Field = 1006;
inline constexpr int Space_Group_Field = 1008;
inline constexpr int Wavelength_Field = 1016;
inline constexpr int File_Field = 1011;
inline constexpr int Browse_Button = 1012;
inline constexpr int Format_List = 1014;
inline constexpr int Transformation_Field = 1019;
inline constexpr int Friedel_Box = 1017;
inline constexpr int Scale_Field = 1045;
inline constexpr int Kvector_Field = 1021;
inline constexpr int Kdomains_Box = 1022;
inline constexpr int Twin_Box = 1025;
inline constexpr int Twin_Name_Field = 1027;
inline constexpr int Diffractometer_Field = 1034;
inline constexpr int Twin_Type_List = 1030;
inline constexpr int Domain_Group_Field = 1032;
inline constexpr int Domains_Spin = 1037;
inline constexpr int Domain_Grid = 1038;
inline constexpr int Ub_Field = 1042;
inline constexpr int Ub_Transform_Field = 1043;
inline constexpr int Help_Button = 9;

// The controls that the Twin box enables and greys.
inline const std::vector<int> Twin_Controls = {Twin_Name_Field, Diffractometer_Field, Twin_Type_List,
                                               Domain_Group_Field, Domains_Spin, Domain_Grid, Ub_Field,
                                               Ub_Transform_Field};

// The labels of the kinds of reflection file, option hkl_type + 1 of the format list.
extern const std::vector<std::string> Format_Labels;

// ---------------------------------------------------------------- module state

inline bool kvector_present = false;  // the K-vector field held three numbers when last left

// ---------------------------------------------------------------- routines

// Registers the table of form 102 with the kit.
void register_red_form();

// Puts the document into the form (the current dialog becomes the form).
void fill_red_form();

// Reads the form into the document with its checks; a rejected entry shows its message, sets
// the editor's error flag to 1 and ends the reading (the fields before it are already read).
bool get_red_form();

// The live rules on a change of the form: left and entered are the fields of the change.
void red_field_changed(int left, int entered);

// A push button of the form: Browse chooses the reflection file.
void red_push_button(int control);

}  // namespace gcorrinta_form

#endif
