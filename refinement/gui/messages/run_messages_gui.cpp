// The message layer of the graphical build: message lines appended to the
// editor of the text window, modal boxes for stops and errors, and a blank
// answer where the console build reads the keyboard.
#include "run_messages_gui.h"

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_format.h"

namespace run_messages {

namespace {

namespace lsu = latx_string_utilities;

// The first or the second character is "=": the text brings its own prefix.
bool has_own_prefix(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

// One line to the current message unit: the end of the text window, or a record.
void put_line(const std::string& line) {
  if (Message_Unit == Screen_Unit && Text_Window >= 0) {
    gui::WindowSelect(Text_Window);
    gui::WEditPutTextPart(line + "\r\n", gui::WEditQuery(gui::EditTextLength) + 1);
  } else {
    Write_Record(Message_Unit, line.empty() ? std::string("  ") : line);
  }
}

}  // namespace

void Put_Message(std::string_view text) {
  const std::string trimmed = lsu::trim(text);
  if (trimmed.empty())
    put_line("");
  else
    put_line(has_own_prefix(trimmed) ? trimmed : " =>" + trimmed);
}

void Put_Message_Values(std::string_view text, int ival, float rval, int mode) {
  const char* prefix = has_own_prefix(text) ? "   " : " =>";
  const std::string trimmed = lsu::trim(text);
  std::string line;
  switch (mode) {
    case 1: line = runtime_format::format_line("(a,a,i8)", prefix, trimmed, ival); break;
    case 2: line = runtime_format::format_line("(a,a,g14.6)", prefix, trimmed, rval); break;
    case 3: line = runtime_format::format_line("(a,a,i8,a,g14.6)", prefix, trimmed, ival, "and ", rval); break;
    default: line = std::string(prefix) + trimmed; break;
  }
  line.resize(std::min<std::size_t>(line.size(), 132));
  put_line(lsu::trim(line));
}

void Stop_Warning(std::string_view text, int stop) {
  gui::WMessageBox(gui::BoxOk, gui::IconStop, 1, lsu::trim(text), "Stop/Warning Box");
  if (stop != 0) Stop_Program(text);
}

void Error_Box(std::string_view text, std::optional<std::string_view> title) {
  gui::WMessageBox(gui::BoxOk, gui::IconExclamation, 1, lsu::trim(text),
                   title ? lsu::trim(*title) : std::string("Error Message"));
}

void Read_Answer(std::string& answer) { answer.assign(answer.size(), ' '); }

}  // namespace run_messages
