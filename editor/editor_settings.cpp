/*
 * Turns a small text file of key lines into shared settings and back, and uses those settings to
 * launch outside programs. Read_Settings has to run first: it sets the system name, separator and
 * suite folder from which the file's path is built, and it fills User_Tools. Build_Tools_Menu then
 * gives the tools their menu ids, by which Start_User_Tool finds them. Showing a text file and
 * running the refinement both wait for the viewer or program to end, and the steps after them rely
 * on that.
 */
#include "editor_settings.h"

#include <vector>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_main_window.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "main_window_upkeep.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace editor_settings {

namespace {

using namespace gui;
namespace es = editor_state;
namespace lsu = latx_string_utilities;

// Reading and writing the settings share this unit, so each closes it again after a successful
// open.
constexpr int Settings_Unit = 1;
constexpr const char* Unsaved_Copy = "Unsaved.pcr";

std::string separator() { return std::string(1, Path_Separator); }

// Depends on Os_Name, Suite_Directory and Path_Separator, which must be set before the call. On
// UNIX with HOME=/home/user the result is /home/user/.qvs/parmora.set.
std::string settings_path() {
  if (Os_Name == "WIND")
    return Suite_Directory.empty() ? "parmora.set" : lsu::trim(Suite_Directory) + separator() + "parmora.set";
  std::string home;
  IOsVariable("HOME", home);
  return lsu::trim(home) + separator() + ".qvs" + separator() + "parmora.set";
}

std::string left_trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// The value of a setting line: the text after its first "=", leading blanks removed.
std::string value_of(const std::string& line) {
  // The first "=" alone splits the line, so a value may hold others: "Editor = run a=b" gives "run
  // a=b".
  const std::size_t equal = line.find('=');
  return lsu::trim(left_trimmed(equal == std::string::npos ? line : line.substr(equal + 1)));
}

// Takes a "Tools" line; false when the tenth tool is taken already (the reading stops).
bool take_tool(const std::string& line) {
  const std::size_t equal = line.find('=');
  if (equal == std::string::npos) return true;
  if (Tool_Count == Max_Tools) return false;
  // The count is raised before it is used as an index, so tools fill slots 1 to 10 and slot 0
  // stays unused; the array has one extra entry for this.
  User_Tool_Type& tool = User_Tools[static_cast<std::size_t>(++Tool_Count)];
  const std::size_t text = line.find("Text=");
  if (text != std::string::npos && text > equal) {
    // "Tools Defined = gcalc -v Text= Calculator" gives the command "gcalc -v" and the menu text
    // "Calculator". The 5 skipped below is the length of "Text=".
    tool.Command = lsu::trim(left_trimmed(line.substr(equal + 1, text - equal - 1)));
    tool.Menu_Text = lsu::trim(left_trimmed(line.substr(text + 5)).substr(0, 20));
  } else {
    // Without a "Text=" part the command itself, cut to 20 characters, serves as the menu text.
    tool.Command = value_of(line);
    tool.Menu_Text = lsu::trim(tool.Command.substr(0, 20));
  }
  return true;
}

// Quotes a name that holds a blank.
std::string quoted(const std::string& name) {
  return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

std::string without_folder(const std::string& name) {
  const std::size_t separator = name.find_last_of("/\\");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

}  // namespace

void Read_Settings() {
  IOsVariable("QUARVEL", Suite_Directory);
  Suite_Directory = lsu::trim(Suite_Directory);
  Os_Name = InfoOpSystem(OsKind) == OsWindows ? "WIND" : "UNIX";
  Path_Separator = static_cast<char>(InfoOpSystem(OsSeparator));
  // Clearing first means that a key absent from the file ends up empty instead of keeping the
  // value of an earlier read.
  Editor.clear();
  Quarvel.clear();
  Browser.clear();
  LastDirectory.clear();
  Help_Folder.clear();
  Tool_Count = 0;
  User_Tools.fill({});
  Settings_Path = settings_path();
  if (es::File_Exists(Settings_Path) &&
      runtime_units::open(Settings_Unit, Settings_Path, {.status = "old", .action = "read"}) == 0) {
    std::string line;
    while (runtime_units::read_line(Settings_Unit, line) == runtime_iostat::iostat_ok) {
      line = left_trimmed(line);
      if (line.empty() || line[0] == '!') continue;
      const std::string key = line.substr(0, 5);
      if (key == "Edito") Editor = value_of(line);
      else if (key == "Quarv") Quarvel = value_of(line);
      else if (key == "Brows") Browser = value_of(line);
      else if (key == "LastD") LastDirectory = value_of(line);
      else if (key == "Tools" && !take_tool(line)) break;
    }
    runtime_units::close(Settings_Unit);
  } else {
    // This default applies when no file could be opened; a file without a "Quarv" line leaves
    // Quarvel empty.
    Quarvel = Os_Name == "WIND" ? "wqvrun" : "qvrun";
  }
  Help_Folder = Suite_Directory + separator() + "parmora_htman" + separator();
}

void Write_Settings() {
  Settings_Path = settings_path();
  // On UNIX the file lies in a .qvs folder that may not exist yet, so the folder is made before
  // the open.
  if (Os_Name == "UNIX") IOsDirMake(es::Folder_Of(Settings_Path));
  if (Quarvel.empty()) Quarvel = "wqvrun";
  // Replaces the directory read at start-up with the current one. Run_Refinement changes the
  // directory for its run and must therefore put it back.
  IOsDirName(LastDirectory);
  LastDirectory = lsu::trim(LastDirectory);
  if (runtime_units::open(Settings_Unit, Settings_Path, {.status = "replace", .action = "write"}) != 0) return;
  std::vector<std::string> lines = {"! External ASCII Editor for Parmora", "  Editor = " + Editor, " ",
                                    "! Executable Quarvel program", "  Quarvel = " + Quarvel, " "};
  if (Os_Name == "UNIX") lines.insert(lines.end(), {"! Browser for Linux version", "  Browser = " + Browser, " "});
  lines.insert(lines.end(), {"! Last Directory Worked", "  LastDirectory = " + LastDirectory, " ", "! External Programs"});
  for (int k = 1; k <= Tool_Count; ++k) {
    const User_Tool_Type& tool = User_Tools[static_cast<std::size_t>(k)];
    lines.push_back("  Tools Defined = " + tool.Command + " Text= " + tool.Menu_Text);
  }
  lines.push_back(" ");
  // A separator line goes out as one blank; Read_Settings strips it to an empty line and skips it.
  for (const std::string& line : lines) runtime_units::write_line(Settings_Unit, line == " " ? line : lsu::trim(line));
  runtime_units::close(Settings_Unit);
}

void Build_Tools_Menu() {
  // With no tools the submenu keeps its placeholder item, and Start_User_Tool finds nothing to
  // start for it.
  if (Tool_Count == 0) return;
  WindowSelect(0);
  WMenuSetString(First_Tool_Id, User_Tools[1].Menu_Text);
  User_Tools[1].Menu_Id = First_Tool_Id;
  for (int k = 2; k <= Tool_Count; ++k) {
    User_Tool_Type& tool = User_Tools[static_cast<std::size_t>(k)];
    // Tool 2 gets 40145 and tool 10 gets 40153, clear of the Command ids, which end at 40045. Tool
    // 1 takes over the existing item instead of inserting one.
    tool.Menu_Id = 40143 + k;
    WMenuInsertItem(First_Tool_Id, tool.Menu_Id, tool.Menu_Text);
  }
}

// Menu_Command calls this for ordinary commands too, so an id that matches no tool must have no
// effect beyond the false result.
bool Start_User_Tool(int id) {
  bool started = false;
  for (int k = 1; k <= Tool_Count; ++k)
    if (User_Tools[static_cast<std::size_t>(k)].Menu_Id == id) {
      IOsCommand(User_Tools[static_cast<std::size_t>(k)].Command);
      started = true;
    }
  return started;
}

void Show_Text_File(const std::string& name) {
  if (Editor.empty()) {
    const int window = WindowOpenChild("External Parmora Text Editor");
    WindowSelect(window);
    WEditFile(name, 0, EditFontFixed);
    // A message loop of its own runs until this window asks to close. Next_Event has to be
    // evaluated first, since it fills the Event whose window is then compared; other messages
    // taken here are dropped.
    while (!(es::Next_Event() == MsgCloseRequest && es::Event.win == window)) {
    }
    WindowCloseChild(window);
    editor_main_window::Select_Panel();
    return;
  }
  // Both names are quoted so that a blank in a path does not split the argument. ProcBlocked makes
  // the call wait, which Edit_Unsaved_Copy needs because it deletes the file right afterwards.
  IOsCommand("\"" + lsu::trim(Editor) + "\" \"" + lsu::trim(name) + "\"", ProcBlocked);
}

void View_File_By_Extension(const std::string& ext) {
  const std::vector<std::string> names = main_window_upkeep::Matching_Files(es::Code(), ext);
  Show_Text_File(names.empty() ? " " : names.front());
}

void Edit_Unsaved_Copy() {
  if (!control_file_commands::Save_Sequence(Unsaved_Copy)) return;
  Show_Text_File(Unsaved_Copy);
  IOsDeleteFile(Unsaved_Copy);
}

void Run_Refinement() {
  // A held control file decides the name. Otherwise the user picks an existing .pcr file, and
  // cancelling ends the routine before anything is started.
  std::string control = es::Code();
  if (control.empty()) {
    std::string name;
    WSelectFile("Quarvel Input File|*.pcr|", SelectMustExist, name, "Quarvel Files (PCR)");
    if (WCommonDialogResult() != 1) return;
    control = es::Without_Extension(name);
  }
  if (!es::File_Saved && !es::Code().empty()) {
    control_file_commands::Save_Control_File();
    // The flag is tested again because the save may not have gone through; going on would refine
    // the older contents on disk.
    if (!es::File_Saved) return;
  }
  std::string data;
  const bool named = es::File_Exists(control + ".dat") || es::File_Exists(control + ".int") ||
                     es::File_Exists(control + ".csv");
  // A data file is asked for when a single-layout job has none under the control file's name and
  // the Job of pattern 1 lies from -1 to 1. Cancelling leaves data empty, and the run goes on
  // without that name.
  if (control_model::Head.Single_Layout && !named && std::abs(control_model::Patterns(1).Job) <= 1) {
    std::string name;
    WSelectFile("Quarvel Data File|*.dat;*.int;*.csv|", SelectMustExist, name, "Quarvel Files (DAT, INT, etc)");
    if (WCommonDialogResult() == 1) data = es::Without_Extension(name);
  }
  // The program runs in the control file's folder and is given the names without folders.
  const std::string folder = es::Folder_Of(control);
  std::string here;
  IOsDirName(here);
  // With Quarvel "qvrun" and control "/data/run1/lab", the program is started in /data/run1 as
  // "qvrun lab". A bare name has no folder, so the directory stays as it is.
  if (!folder.empty()) IOsDirChange(folder);
  // The result is dropped on purpose: an error left from earlier is taken away, so that the test
  // after the command sees the command's own failure.
  WKitLastError();
  IOsCommand(lsu::trim(Quarvel) + " " + quoted(without_folder(control)) + " " + quoted(without_folder(data)),
             ProcBlocked);
  const bool failed = WKitLastError() == ErrNoProgram;
  // The directory is restored before the failure message or the reload, so that relative names
  // again resolve from where the editor was working.
  if (!folder.empty()) IOsDirChange(here);
  if (failed) {
    latx_gui_messages::Error_Message("The refinement program " + Quarvel + " could not be started");
    return;
  }
  if (latx_gui_messages::Question_Message("Re-load PCR File?") == 1) control_file_commands::Load_Control_File();
}

void Start_Modevec() { IOsCommand("gmodevec"); }

void Open_Help_Page(const std::string& page) { WHelpFile(lsu::trim(Help_Folder) + page); }

}  // namespace editor_settings
