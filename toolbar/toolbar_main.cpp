// The toolbar's main program and event loop.
#include "gui_kit.h"
#include "toolbar.h"
#include "toolbar_internal.h"

namespace toolbar {

namespace {

// The programs that the toolbar starts by name only and that the suite does
// not deliver: their items are greyed when the program is not there. The
// newer editor's button stays enabled: it says itself that it is missing.
struct Optional_Program {
  int command;
  const char* name;
  bool console;
};
const Optional_Program Optional_Programs[] = {
    {40069, "tabulonk", true}, {40113, "tabulo", false}, {40123, "Spinport", true}};

void grey_absent_programs() {
  gui::WindowSelect(0);
  for (const Optional_Program& p : Optional_Programs)
    gui::WMenuSetState(p.command, gui::MenuEnabled, program_present(p.name, p.console) ? 1 : 0);
}

// Whether the user confirms the end of the toolbar.
bool confirm_exit() {
  gui::WMessageBox(gui::BoxYesNo, gui::IconQuestion, 1, "Do you really want to quit the Quarvel Suite toolbar ?",
                   "Exit");
  return gui::WDialogExitButton() == 1;
}

}  // namespace

void toolbar_event_loop() {
  exit_requested = 0;
  update_file_menu();
  label_tool_items();
  grey_absent_programs();
  for (;;) {
    gui::MessageRecord msg;
    switch (gui::WMessageWait(msg)) {
      case gui::MsgCommand:
        toolbar_command(msg.value1);
        if (exit_requested == 1) return;
        break;
      case gui::MsgCloseRequest:
        if (msg.win == edit_window_id && edit_window_id != -1) {
          gui::WindowCloseChild(edit_window_id);
          edit_window_id = -1;
        } else if (confirm_exit()) {
          return;
        }
        break;
      case gui::MsgNone: return;
      default: break;
    }
  }
}

int toolbar_main(const std::vector<std::string>& arguments) {
  init_toolbar();
  read_command_line(arguments);
  open_toolbar_frame();
  toolbar_event_loop();
  write_tqv_set("");
  gui::WindowCloseMain();
  edit_window_id = -1;
  return 0;
}

}  // namespace toolbar
