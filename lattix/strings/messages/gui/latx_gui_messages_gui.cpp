// The message layer on the GUI kit: modal message boxes and the Info Window,
// a child window holding a scrolling text editor.
#include <cmath>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_gui_messages_echo.h"
#include "latx_string_utilities.h"

namespace latx_gui_messages {

namespace lsu = latx_string_utilities;

namespace {

// The two option words differ only in bit 0x08; the call that opens the window decides which of
// them the editor gets.
constexpr int view_only_editor = 0x80002C;  // editor options of mode 0
constexpr int editable_editor = 0x800024;   // editor options of mode 1
constexpr int editor_font = gui::EditFontFixed;

// Opens the Info Window, half the screen high, with the editor of the mode.
void open_scroll_window(int mode) {
  gui::WKitStart();
  // lround takes a half away from zero, so a screen of 1081 rows gives 540.5 and a window of 541.
  const int height = static_cast<int>(std::lround(gui::WScreenQuery(gui::ScreenHeight) / 2.0));
  scroll_window_handle = gui::WindowOpenChild("Info Window", {.height = height});
  // WEditFile is given no handle, so the new child has to be the selected window before the editor
  // is made.
  gui::WindowSelect(scroll_window_handle);
  if (mode == 0) gui::WEditFile(" ", view_only_editor, editor_font);
  if (mode == 1) gui::WEditFile(" ", editable_editor, editor_font);
  scroll_window_open = true;
}

}  // namespace

void Info_Message(std::string_view message, std::optional<int> unit) {
  gui::WMessageBox(gui::BoxOk, gui::IconInformation, 1, std::string(message), "Information Message");
  if (unit) echo::write_lines(*unit, echo::info_lines(message));
}

void Warning_Message(std::string_view message, std::optional<int> unit) {
  gui::WMessageBox(gui::BoxOk, gui::IconExclamation, 1, std::string(message), "Warning Message");
  if (unit) echo::write_lines(*unit, echo::warning_lines(message));
}

void Error_Message(std::string_view message, std::optional<int> unit, std::optional<std::string_view> routine,
                   bool stop) {
  gui::WMessageBox(gui::BoxOk, gui::IconStop, 1, std::string(message), "Error Message");
  // Without a unit the routine's name appears nowhere and a stop request has no effect.
  if (!unit) return;
  echo::write_lines(*unit, echo::error_lines(message, routine, stop));
  // Comes last because the exit does not return, so the echo lines have to be written before it.
  if (stop) echo::stop_program();
}

int Question_Message(std::string_view message, std::optional<std::string_view> title) {
  // Blanks the old title first, so a question without a title does not show the one before it.
  echo::set_title(question_title, title);
  gui::WMessageBox(gui::BoxYesNo, gui::IconQuestion, 1, std::string(message), question_title);
  return gui::WDialogExitButton();
}

int Confirm_Message(std::string_view message, std::optional<std::string_view> title) {
  echo::set_title(confirm_title, title);
  gui::WMessageBox(gui::BoxYesNo, gui::IconExclamation, 1, std::string(message), confirm_title);
  return gui::WDialogExitButton();
}

void Write_Scroll_Text(std::string_view line, std::optional<int> mode) {
  // The mode counts only on the call that opens the window; while it stays open, another mode
  // changes nothing.
  if (!scroll_window_open) open_scroll_window(mode.value_or(0));
  gui::WindowSelect(scroll_window_handle);
  // Inserting one place past the present length appends the line.
  gui::WEditPutTextPart(lsu::trim(line) + "\r\n", gui::WEditQuery(gui::EditTextLength) + 1);
  gui::WindowSelect(0);
}

void Close_Scroll_Window() {
  if (scroll_window_open) gui::WindowCloseChild(scroll_window_handle);
  // Reset even when nothing was open, so a repeated close does nothing and the next line opens a
  // new window.
  scroll_window_handle = -1;
  scroll_window_open = false;
}

}  // namespace latx_gui_messages
