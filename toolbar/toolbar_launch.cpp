// The working file, the file-type items of the File menu, the editor and
// browser, the command lines of the programs the toolbar starts, and the
// "Run a Script" dialog.
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "toolbar.h"
#include "toolbar_internal.h"

namespace toolbar {

namespace {

using detail::start;
using detail::trimmed;

constexpr std::size_t Command_Line_Width = 1024;
const char* const Main_Types =
    "Input Control Files (*.pcr)|*.pcr|Dedade Input Files (*.flts)|*.flts|General Input Files (*.cfl)|*.cfl|"
    "Cristallographic Information Files (*.cif)|*.cif|Input Modevec Files (*.smb)|*.smb|"
    "Fourier Input Files (*.inp)|*.inp|General Output Information (*.out)|*.out|";

// A word of a command line in double quotes, read back as itself by the
// kit's splitting: a quote inside is preceded by a backslash and the
// backslashes before it and at the end are doubled.
std::string quoted_word(const std::string& word) {
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, '\\');
  return text + "\"";
}

// The command line that a console prefix is put before: its program named by
// the file that starting the line without the prefix runs (the suite's program
// beside the toolbar, else the one on the search path), so that the prefix,
// which finds a bare name on its own search path, starts that same program.
std::string behind_prefix(const std::string& command_line) {
  std::vector<std::string> words = gui::IOsSplitCommand(command_line);
  if (words.empty()) return command_line;
  const std::string path = runtime_system::find_program(words.front());
  if (path.empty() || path == words.front()) return command_line;
  words.front() = path;
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + quoted_word(word);
  return line;
}

// The working file chosen in a file dialog; the dialog leaves the current
// directory at the file's folder.
void choose_working_file(const std::string& filter) {
  std::string name;
  gui::WSelectFile(filter, gui::SelectChangeDir, name, "Select Quarvel Suite Files");
  if (gui::WCommonDialogResult() != 1) return;
  const std::size_t last = name.find_last_of("/\\");
  if (last == std::string::npos) return;
  Toolbar_State_Type& s = toolbar_state;
  s.working_dir = name.substr(0, last + 1);
  s.file_name = name.substr(last + 1);
  const std::size_t dot = s.file_name.rfind('.');
  s.code_file = s.file_name.substr(0, dot);
  s.file_type = dot == std::string::npos ? std::string() : latx_string_utilities::u_case(s.file_name.substr(dot + 1, 5));
  show_working_file();
}

// The kit's own editor window on a file; one at a time.
void open_editor_window(const std::string& name) {
  if (edit_window_id != -1) return;
  edit_window_id = gui::WindowOpenChild("Quarvel Suite Editor");
  gui::WindowSelect(edit_window_id);
  gui::WEditFile(name, 0, gui::EditFontFixed);
  gui::WindowSelect(0);
}

}  // namespace

void detail::start(const std::string& command_line, int process_flags) {
  const std::vector<std::string> words = gui::IOsSplitCommand(command_line);
  if (words.empty()) return;
  gui::WKitLastError();
  gui::IOsCommand(command_line, process_flags);
  if (gui::WKitLastError() == gui::ErrNoProgram)
    latx_gui_messages::Error_Message("The program " + words.front() + " could not be started");
}

void update_file_menu() {
  gui::WindowSelect(0);
  for (const detail::File_Type& type : detail::file_types()) {
    std::vector<std::string> names;
    int count = 0;
    gui::IOsDirInfo("", type.pattern, names, count);
    gui::WMenuSetState(type.command, gui::MenuEnabled, count > 0 ? 1 : 0);
  }
}

void select_working_file() { choose_working_file(Main_Types); }

void select_file_by_type(const std::string& filter) { choose_working_file(trimmed(filter)); }

void clear_working_file() {
  toolbar_state.code_file.clear();
  toolbar_state.file_type.clear();
  show_working_file();
}

void open_in_editor(const std::string& name) {
  const Toolbar_State_Type& s = toolbar_state;
  const std::string editor = trimmed(s.editor);
  if (s.platform == "MACO") {
    if (!editor.empty()) start(editor + " " + trimmed(name), No_Wait);
    return;
  }
  if (editor.empty()) return open_editor_window(trimmed(name));
  const bool quoted = editor.find('"') != std::string::npos;
  start((quoted ? editor : "\"" + editor + "\"") + "  " + trimmed(name), No_Wait);
}

void open_in_browser(const std::string& name) {
  const std::string browser = trimmed(toolbar_state.browser);
  if (!browser.empty()) start(browser + "  " + trimmed(name), No_Wait);
}

std::string program_command_line(const std::string& name, const std::optional<std::string>& arguments, bool console) {
  const Toolbar_State_Type& s = toolbar_state;
  const std::string n = trimmed(name);
  const std::string a = arguments ? trimmed(*arguments) : std::string();
  const std::string folder = console ? s.suite_dir : std::string();
  const std::string program = n.find('"') != std::string::npos ? folder + n : "\"" + folder + n + "\"";
  const std::string prefix = console ? trimmed(s.prefix) : std::string();
  std::string line = program + "  " + a;
  if (!prefix.empty() && folder.empty()) line = behind_prefix(line);
  if (console) line = prefix + " " + line;
  if (line.size() > Command_Line_Width) line.resize(Command_Line_Width);
  return latx_string_utilities::trim(line);
}

void run_program(const std::string& name, int process_flags, const std::optional<std::string>& arguments,
                 bool console) {
  if (trimmed(name).empty()) return;
  start(program_command_line(name, arguments, console), process_flags);
}

bool program_present(const std::string& name, bool console) {
  if (console && !toolbar_state.suite_dir.empty()) return detail::file_exists(toolbar_state.suite_dir + name);
  return !runtime_system::find_program(name).empty();
}

void run_script() {
  using namespace gui;
  WDialogRegister({.id = Script_Dialog, .title = "Running a Script File or a Program",
                   .fields = {{.id = 1007, .kind = FieldStatic, .caption = "Name of the Program/Script:"},
                              {.id = 1046, .kind = FieldText, .width = 50},
                              {.id = 1047, .kind = FieldPushButton, .caption = "Browse", .beside = true},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
  WDialogLoad(Script_Dialog);
  for (;;) {
    WDialogShow(DialogModal, PlaceCentred, PlaceCentred);
    const int button = WDialogExitButton();
    if (button == 1047) {
      std::string name;
      WSelectFile("Programs/Scripts files|*.exe;*;*.bat|", SelectMustExist + SelectChangeDir, name,
                  "Select Script/Program");
      if (WCommonDialogResult() == 1) WDialogPutString(1046, name);
      continue;
    }
    if (button == 1) {
      std::string text;
      WDialogGetString(1046, text);
      const std::string prefix = trimmed(toolbar_state.prefix);
      start(prefix.empty() ? trimmed(text) : prefix + " " + behind_prefix(trimmed(text)), No_Wait);
    }
    break;
  }
  WDialogUnload(Script_Dialog);
}

}  // namespace toolbar
