#include "dialog_fields.h"

#include <array>
#include <map>

#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"

namespace dialog_fields {

namespace {

namespace es = editor_state;

bool failed = false;  // a kit call failed since the indicator was cleared

// The numbers shown in fields ({0, field, 0, 0}) and grid cells ({1, grid,
// column, row}) with the text that shows them.
struct Shown {
  double value = 0.0;
  std::string text;
};
std::map<std::array<int, 4>, Shown> shown;

// The number shown at the place when its text is still the one shown; false when it is not.
bool take_shown(const std::array<int, 4>& place, const std::string& text, double& value) {
  const auto found = shown.find(place);
  if (found == shown.end() || found->second.text != text) return false;
  value = found->second.value;
  return true;
}

}  // namespace

void Run_Dialog(int dialog, const std::string& help_page, const std::function<bool(int type)>& handle) {
  gui::WDialogSelect(dialog);
  gui::WDialogShow(gui::DialogSemiModeless);
  for (;;) {
    const int type = es::Next_Event();
    gui::WDialogSelect(dialog);
    if (Pressed(type, dialog, 9)) {
      editor_settings::Open_Help_Page(help_page);
      continue;
    }
    if (handle(type)) break;
  }
  gui::WDialogUnload(dialog);
}

bool Pressed(int type, int dialog, int button) {
  return type == gui::MsgPushButton && es::Event.win == dialog && es::Event.value1 == button;
}

bool Clicked(int type, int field) {
  return type == gui::MsgFieldChanged && es::Event.value1 == field && es::Event.value2 == field;
}

void Show_Real(int field, double value, const std::string& format) {
  gui::WDialogPutReal(field, value, format);
  std::string text;
  gui::WDialogGetString(field, text);
  shown[{0, field, 0, 0}] = {value, text};
}

void Show_Cell_Real(int grid, int column, int row, double value, const std::string& format) {
  gui::WGridPutCellReal(grid, column, row, value, format);
  std::string text;
  gui::WGridGetCellString(grid, column, row, text);
  shown[{1, grid, column, row}] = {value, text};
}

// A text still the one shown reads as the number shown, also when it does not read as a number
// (a number wider than its format shows as asterisks): a number the user only saw is kept.
bool Read_Real(int field, double& value) {
  std::string text;
  gui::WKitLastError();
  gui::WDialogGetString(field, text);
  gui::WKitLastError();
  double v = value;
  if (!take_shown({0, field, 0, 0}, text, v)) {
    gui::WDialogGetReal(field, v);
    if (gui::WKitLastError() != gui::ErrNone) return false;
  }
  value = v;
  return true;
}

bool Read_Cell_Real(int grid, int column, int row, double& value) {
  std::string text;
  gui::WKitLastError();
  gui::WGridGetCellString(grid, column, row, text);
  gui::WKitLastError();
  double v = value;
  if (!take_shown({1, grid, column, row}, text, v)) {
    gui::WGridGetCellReal(grid, column, row, v);
    if (gui::WKitLastError() != gui::ErrNone) return false;
  }
  value = v;
  return true;
}

bool Get_Real(int field, float& value) {
  double v = value;
  if (!Read_Real(field, v)) {
    failed = true;
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

bool Get_Cell_Real(int grid, int column, int row, float& value) {
  double v = value;
  if (!Read_Cell_Real(grid, column, row, v)) {
    failed = true;
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

void Model_Not_Offered(const std::string& what) {
  latx_gui_messages::Info_Message(what + " is not one this dialog edits: it is kept as it is.");
}

int Radio_Position(int field) {
  int position = 0;
  gui::WDialogGetRadioButton(field, position);
  return position;
}

int Menu_Option(int field) {
  int option = 0;
  gui::WDialogGetMenu(field, option);
  return option;
}

int Check_State(int field) {
  int state = 0;
  gui::WDialogGetCheckBox(field, state);
  return state;
}

int Integer_Value(int field) {
  int value = 0;
  gui::WDialogGetInteger(field, value);
  return value;
}

void Set_States(std::initializer_list<int> fields, int state) {
  for (const int field : fields) gui::WDialogFieldState(field, state);
}

std::string Pattern_Text(int p) { return "Pattern " + std::to_string(p) + " "; }

std::string Phase_Text(int n) { return "Phase " + std::to_string(n) + "   "; }

void Clear_Kit_Error() {
  gui::WKitLastError();
  failed = false;
}

bool Kit_Failed() { return failed || gui::WKitLastError() != gui::ErrNone; }

}  // namespace dialog_fields
