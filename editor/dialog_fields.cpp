#include "dialog_fields.h"

#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"

namespace dialog_fields {

namespace {

namespace es = editor_state;

bool failed = false;  // a kit call failed since the indicator was cleared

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

bool Get_Real(int field, float& value) {
  double v = value;
  gui::WKitLastError();
  gui::WDialogGetReal(field, v);
  if (gui::WKitLastError() != gui::ErrNone) {
    failed = true;
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

bool Get_Cell_Real(int grid, int column, int row, float& value) {
  double v = value;
  gui::WKitLastError();
  gui::WGridGetCellReal(grid, column, row, v);
  if (gui::WKitLastError() != gui::ErrNone) {
    failed = true;
    return false;
  }
  value = static_cast<float>(v);
  return true;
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

std::string Pattern_Text(int p) { return "Pattern " + std::to_string(p) + " "; }

std::string Phase_Text(int n) { return "Phase " + std::to_string(n) + "   "; }

void Clear_Kit_Error() {
  gui::WKitLastError();
  failed = false;
}

bool Kit_Failed() { return failed || gui::WKitLastError() != gui::ErrNone; }

}  // namespace dialog_fields
