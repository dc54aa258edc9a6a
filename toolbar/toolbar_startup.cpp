// Start-up of the toolbar: platform, directories, defaults, the settings
// file, the working file of the command line, the window and the About box.
#include <cstdio>
#include <filesystem>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "toolbar.h"
#include "toolbar_internal.h"

namespace toolbar {

namespace detail {

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text of blanks and tabs alone yields an empty string; going on would call substr with npos as
  // start, which throws.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Makes a directory ready for a file name to be appended: with "/" as separator "/opt/q" becomes
// "/opt/q/", and "/opt/q/" stays. Empty stays empty, as a lone separator would mean the root.
// Needs toolbar_state.separator to be set.
std::string with_separator(const std::string& directory) {
  const std::string d = trimmed(directory);
  return d.empty() || d.back() == toolbar_state.separator ? d : d + toolbar_state.separator;
}

bool file_exists(const std::string& name) { return runtime_system::file_exists(name); }

// Returns a unit the caller has to close, or -1 when no unit is free or the file cannot be opened
// for reading.
int open_to_read(const std::string& name) {
  int unit = 0;
  latx_string_utilities::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  return unit >= 0 && runtime_units::open(unit, name, options) == runtime_iostat::iostat_ok ? unit : -1;
}

bool write_lines(const std::string& name, const std::vector<std::string>& lines) {
  int unit = 0;
  latx_string_utilities::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  int status = unit < 0 ? runtime_iostat::iostat_open_failed : runtime_units::open(unit, name, options);
  // After the first failed write the remaining lines are skipped, as status keeps that error.
  for (const std::string& line : lines)
    if (status == runtime_iostat::iostat_ok) status = runtime_units::write_line(unit, line);
  // The status of the close counts as well, since buffered data may fail to reach the disk only
  // then.
  if (status == runtime_iostat::iostat_ok) return runtime_units::close(unit) == runtime_iostat::iostat_ok;
  // A file that broke off part-way is closed with "delete" so that no truncated one is left to be
  // read as complete. With no unit there is nothing to close.
  if (unit >= 0) runtime_units::close(unit, "delete");
  return false;
}

const std::string& code() { return toolbar_state.code_file; }

// Tool numbers run from 1, with 0 for any other command, so tool n is found in tools[n - 1].
int tool_of_command(int command) {
  return command == Cmd_Tool_1 ? 1 : command == Cmd_Tool_2 ? 2 : command == Cmd_Tool_3 ? 3 : 0;
}

}  // namespace detail

namespace {

using detail::trimmed;
using detail::with_separator;

std::string variable(const std::string& name) {
  std::string value;
  gui::IOsVariable(name, value);
  return value;
}

// Day first, each part padded with zeros: 3 June 2015 becomes "03/06/2015".
std::string today() {
  int year = 0, month = 0, day = 0;
  gui::IOsDate(year, month, day);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
  return text;
}

}  // namespace

// Puts toolbar_state into its starting condition: platform, directories and defaults first, then
// the settings file over them. It has to run before read_command_line, which uses start_dir and
// the separator, and before open_toolbar_frame, which reads the behaviour.
void init_toolbar() {
  Toolbar_State_Type& s = toolbar_state;
  s = Toolbar_State_Type{};
  // Recorded before tqv.set is read, because a LastDirectory line there changes the current
  // directory. read_command_line resolves relative names against this one.
  s.start_dir = runtime_system::current_directory();
  const int kind = gui::InfoOpSystem(gui::OsKind);
  s.platform = kind == gui::OsWindows ? "WIND" : kind == gui::OsLinux ? "LINU" : "MACO";
  // Has to precede the first with_separator call, which reads it from the state.
  s.separator = static_cast<char>(gui::InfoOpSystem(gui::OsSeparator));
  s.suite_dir = with_separator(variable("QUARVEL"));
  s.dim_file = s.suite_dir + "quarvel.dim";
  // This and the platform's defaults below must be set before read_tqv_set, which would otherwise
  // have its values overwritten.
  s.refinement_program = "wqvrun";
  s.behaviour = "Expose";
  if (s.platform == "WIND") {
    s.settings_file = s.suite_dir + "tqv.set";
    s.browser = "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe";
    s.prefix = "cmd /t:0e /c";
    s.terminal = "cmd.exe";
    s.file_manager = "explorer.exe";
  } else {
    // The same place as in settings_path, but the folder is not created for mere reading.
    s.settings_file = trimmed(variable("HOME")) + s.separator + ".qvs" + s.separator + "tqv.set";
    s.browser = s.platform == "LINU" ? "firefox" : "open";
    s.editor = s.platform == "LINU" ? "" : "open";
    // A console program inherits the toolbar's terminal; a prefix such as
    // "xterm -e" in the settings gives it a window of its own.
    s.prefix = "";
    s.terminal = s.platform == "LINU" ? "xterm" : "";
    s.file_manager = s.platform == "LINU" ? "gnome-open" : "";
  }
  // Without a settings file the defaults above stand.
  if (detail::file_exists(s.settings_file)) read_tqv_set();
  s.help_dir = s.suite_dir + (s.platform == "WIND" ? "Help" : "Html") + s.separator;
  s.docs_dir = s.suite_dir + "Docs" + s.separator;
}

// Settles the working directory and file. One or two arguments are accepted and the first is the
// file; with none, or more than two, no file is set.
void read_command_line(const std::vector<std::string>& arguments) {
  Toolbar_State_Type& s = toolbar_state;
  s.working_dir.clear();
  s.file_name.clear();
  s.code_file.clear();
  s.data_file.clear();
  s.file_type.clear();
  if (arguments.size() == 1 || arguments.size() == 2) s.file_name = trimmed(arguments.front());
  // Both kinds of slash are recognised on every platform: "data/lab.pcr" gives directory "data/"
  // and name "lab.pcr".
  if (const std::size_t last = s.file_name.find_last_of("/\\"); last != std::string::npos) {
    s.working_dir = s.file_name.substr(0, last + 1);
    s.file_name.erase(0, last + 1);
  }
  // A file the user names is one of the folder the toolbar was started in, as is the folder of a
  // relative path; without a file the toolbar stays where tqv.set took it.
  const bool relative = !s.working_dir.empty() && !std::filesystem::path(s.working_dir).is_absolute();
  // Started in "/home/u", "data/" becomes "/home/u/data/", and a bare file name gets "/home/u/".
  // This undoes the move a LastDirectory line may have made.
  if (!s.start_dir.empty() && (relative || (s.working_dir.empty() && !s.file_name.empty())))
    s.working_dir = with_separator(s.start_dir) + s.working_dir;
  // Still empty with no file named: the current directory, possibly set by tqv.set, is taken over.
  // Otherwise the process moves to the chosen folder.
  if (s.working_dir.empty())
    s.working_dir = with_separator(runtime_system::current_directory());
  else
    gui::IOsDirChange(s.working_dir);
  if (s.file_name.empty()) return;
  // The name is split at its first dot and at most five characters of the rest are kept: "lab.pcr"
  // gives code "lab" and type "pcr". Without a dot the whole name is the code and the type stays
  // empty.
  const std::size_t dot = s.file_name.find('.');
  s.code_file = s.file_name.substr(0, dot);
  if (dot != std::string::npos) s.file_type = s.file_name.substr(dot + 1, 5);
}

std::string shortened_directory(const std::string& directory) {
  const std::string d = trimmed(directory);
  // From 76 characters on, the first 5 and the last 67 are joined by "...", 75 in all, so both the
  // root and the innermost folders remain visible.
  return d.size() >= 76 ? d.substr(0, 5) + "..." + d.substr(d.size() - 67) : d;
}

// Fills the even status parts that belong to the labels written in open_toolbar_frame, so the
// window has to be open.
void show_working_file() {
  gui::WindowSelect(0);
  gui::WindowStatusText(2, shortened_directory(toolbar_state.working_dir));
  gui::WindowStatusText(4, toolbar_state.code_file);
  gui::WindowStatusText(6, toolbar_state.file_type);
}

void open_toolbar_frame() {
  gui::WKitStart();
  // Registered before WindowOpen, which refers to Main_Menu and Button_Bar.
  detail::register_frame_tables();
  int flags = gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar;
  if (toolbar_state.behaviour == "onTop") flags += gui::WinOnTop;
  gui::WindowOpen(flags, {.x = 10, .y = 10, .width = 1100, .height = 1}, Main_Menu, "Quarvel Suite ToolBar",
                  Button_Bar);
  // Eight parts in pairs: a flat one for a label, then a sunken one for its value. The part
  // numbers used below and in show_working_file depend on this order.
  gui::WindowStatusParts({1200, 4350, 650, 1400, 410, 560, 425, -1},
                         {gui::StatusFlat, gui::StatusSunken, gui::StatusFlat, gui::StatusSunken, gui::StatusFlat,
                          gui::StatusSunken, gui::StatusFlat, gui::StatusSunken});
  gui::WindowStatusText(1, "Working Directory:");
  gui::WindowStatusText(3, "Code File:");
  gui::WindowStatusText(5, "Type:");
  gui::WindowStatusText(7, "Date:");
  gui::WindowStatusText(8, today());
  show_working_file();
}

void about_toolbar() {
  using namespace gui;
  WDialogRegister({.id = About_Dialog, .title = "About...",
                   .fields = {{.id = 1021, .kind = FieldStatic, .caption = "Toolbar Quarvel Suite Program (3.00)",
                               .font_size = 12, .bold = true},
                              {.id = 1013, .kind = FieldStatic, .caption = "Version"},
                              {.id = 1023, .kind = FieldStatic, .caption = "June-2015", .beside = true},
                              {.id = 1022, .kind = FieldStatic,
                               .caption = "The launcher of the programs of the Quarvel suite"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true}}});
  // The dialog has a single button, so the way it was closed is not asked for.
  WDialogLoad(About_Dialog);
  WDialogShow(DialogModal, PlaceCentred, PlaceCentred);
  WDialogUnload(About_Dialog);
}

}  // namespace toolbar
