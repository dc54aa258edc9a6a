// What the editor's dialogs share: the loop of a dialog shown semi-modeless,
// the reading of its fields into the model's numbers, and the texts that
// name a pattern or phase in their titles.
#ifndef DIALOG_FIELDS_H
#define DIALOG_FIELDS_H

#include <functional>
#include <initializer_list>
#include <string>

namespace dialog_fields {

// Yellow as the kit's RGB number: the background of the dialogs' highlighted fields.
inline constexpr int Yellow = 65535;

// Shows the loaded dialog semi-modeless at the kit's default position and
// hands each message to handle (its type; the message is editor_state::Event),
// with the dialog current, until handle returns true; button 9 of the dialog
// opens its help page.
// The dialog is unloaded on return.
void Run_Dialog(int dialog, const std::string& help_page, const std::function<bool(int type)>& handle);

// True when the message is a press of the push button of the dialog.
bool Pressed(int type, int dialog, int button);
// True when the message is a change of the field itself (a click on it).
bool Clicked(int type, int field);

// Shows a real in a field or grid cell of the current dialog with an edit
// format, and keeps the number shown: while the text is still the one shown,
// the field reads back as the number itself, not as its rounded text, so
// that a number only shown keeps its precision through OK.
void Show_Real(int field, double value, const std::string& format = "");
void Show_Cell_Real(int grid, int column, int row, double value, const std::string& format = "");
// Reads a real field or grid cell of the current dialog (the number shown
// while the text is unchanged); false, with the value as it was, when it
// cannot be read.
bool Read_Real(int field, double& value);
bool Read_Cell_Real(int grid, int column, int row, double& value);

// Reads a real field or grid cell of the current dialog into a model real;
// false, with the real as it was, when it cannot be read.
bool Get_Real(int field, float& value);
bool Get_Cell_Real(int grid, int column, int row, float& value);
// The position (from 1; 0 none) of the button chosen in the radio group of field.
int Radio_Position(int field);
// The option (from 1; 0 none) chosen in a combo box.
int Menu_Option(int field);
// The tick of a check box: 1 or 0.
int Check_State(int field);
// The value of an integer field or spin.
int Integer_Value(int field);
// Puts each of the fields of the current dialog in the state.
void Set_States(std::initializer_list<int> fields, int state);

// The position (from 1) of a code in the table of the codes of a list's
// entries, in the list's order; 0 when the table holds none.
template <class Table>
int Entry_Of(const Table& table, int code) {
  int entry = 0;
  for (const int value : table) {
    ++entry;
    if (value == code) return entry;
  }
  return 0;
}

// "Pattern", a blank, the number and a blank ("Pattern 2 ").
std::string Pattern_Text(int p);
// "Phase", a blank, the number and three blanks ("Phase 2   ").
std::string Phase_Text(int n);

// Says that a model held by the model of the control file is not one the
// dialog edits, so that the dialog is not opened and the model keeps it
// ("The size-strain model of Phase 3 (...) is not one this dialog edits ...").
void Model_Not_Offered(const std::string& what);

// Clears the kit's error indicator; Kit_Failed tells whether a call since failed.
void Clear_Kit_Error();
bool Kit_Failed();

}  // namespace dialog_fields

#endif
