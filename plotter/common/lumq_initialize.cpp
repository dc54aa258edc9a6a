// The start-up configuration: identity texts, operating system, outside
// programs and the directories of the plotter.
#include "lumq_initialize.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "latx_system_utilities.h"
#include "lumq_preferences.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_initialize {

namespace lsu = latx_string_utilities;
namespace lp = lumq_preferences;

namespace {

// What the kit answers when asked for a second item on a Unix system.
constexpr int unix_family = 4;
constexpr int unix_variant_item = 19;
constexpr int linux_variant = 14;

// The operating system as "WIND", "LINU" or "MACO"; blank when unknown.
std::string detect_system() {
  const int family = gui::InfoOpSystem(gui::OsKind);
  if (family == gui::OsWindows) return "WIND";
  if (family == gui::OsLinux) return "LINU";
  if (family == unix_family) return gui::InfoOpSystem(unix_variant_item) == linux_variant ? "LINU" : "MACO";
  return "";
}

// The outside programs and suite program names of a known system.
void set_environment(const std::string& os) {
  const bool windows = os == "WIND";
  const bool linux_system = os == "LINU";
  Dir_Separator = windows ? "\\" : "/";
  Line_End = "\r\n";
  lsu::assign_text(File_Manager_Program, windows ? "explorer.exe" : linux_system ? "gnome-open" : "open .");
  lsu::assign_text(lp::Browser_Program, windows ? "C:\\Program Files\\Internet Explorer\\iexplore.exe"
                                        : linux_system ? "firefox" : "open -a firefox");
  lsu::assign_text(lp::Pdf_Reader_Program, windows ? "" : linux_system ? "acroread" : "open -a acroread");
  lsu::assign_text(Terminal_Program, windows ? "cmd.exe" : "xterm");
  // A console program runs in the terminal of the plotter, as the toolbar's
  // do: no terminal program is on every machine. A prefix of the
  // preferences ("xterm -e") gives it a window of its own.
  lsu::assign_text(lp::Console_Prefix, windows ? "cmd /t:0e /c" : "");
  lsu::assign_text(lp::Editor_Program, windows ? "notepad.exe" : linux_system ? "gedit" : "bbedit");
  lsu::assign_text(lp::Compression_Program, windows ? "7zFM " : linux_system ? "gzip -d" : "");
  lsu::assign_text(lp::Cif_Viewer_Program, "");
  lsu::assign_text(lp::Ps_Viewer_Program, "");
  const std::string exe = windows ? ".exe" : "";
  Programs = {"wqvrun" + exe,
              "parmora" + exe,
              "tridraw" + exe,
              "gnexdist" + exe,
              "gmodevec" + exe,
              "densivue" + exe,
              windows ? "wcelfind06.exe" : "celfind06",
              "propscan" + exe,
              windows ? "wtreor90.exe" : "treor90",
              windows ? "wito15.exe" : "ito15",
              "Numfetch"};
  lsu::assign_text(lp::Refinement_Program, Programs.Refinement_Gui);
  lsu::assign_text(Pdf_Calc_Program, "Radiog");  // the name the suite builds it under
}

// Removes one separator at the last non-blank character of a directory.
void drop_trailing_separator(std::string& directory) {
  const int n = lsu::len_trim(directory);
  if (n > 0 && (directory[n - 1] == '/' || directory[n - 1] == '\\')) directory[n - 1] = ' ';
}

// Opens a file of the settings folder for reading; 0 when it is missing or cannot be opened.
int open_settings_file(const std::string& name) {
  const std::string path = lsu::trim(Settings_Dir) + Dir_Separator + name;
  if (!runtime_system::file_exists(path)) return 0;
  int unit = 0;
  lsu::get_logunit(unit);
  if (unit < 0) return 0;
  if (runtime_units::open(unit, path, {.status = "old", .action = "read"}) != 0) return 0;
  return unit;
}

// Makes the last working directory the current one when it is not blank.
void change_to_last_directory() {
  if (!lsu::is_blank(Last_Work_Dir)) runtime_system::change_directory(lsu::trim(Last_Work_Dir));
}

// The LASTD line of the launcher's settings; false when the file does not exist.
bool read_launcher_settings() {
  const int unit = open_settings_file("tqv.set");
  if (unit == 0) return runtime_system::file_exists(lsu::trim(Settings_Dir) + Dir_Separator + "tqv.set");
  std::string line;
  while (runtime_units::read_line(unit, line) == 0) {
    // the whole line: a folder deeper than the 132 columns of the file's lines is kept whole
    const std::string text = lsu::adjustl(line);
    if (lsu::is_blank(text) || text[0] == '!') continue;
    if (lsu::u_case(text.substr(0, 5)) != "LASTD") continue;
    const std::size_t equal = text.find('=');
    const std::string value = equal == std::string::npos ? std::string() : text.substr(equal + 1);
    lsu::assign_text(Last_Work_Dir, lsu::trim(lsu::adjustl(value)));
    change_to_last_directory();
    break;
  }
  runtime_units::close(unit);
  return true;
}

void read_last_directory() {
  const int unit = open_settings_file("lumeo.dir");
  if (unit == 0) return;
  std::string line;
  if (runtime_units::read_line(unit, line) == 0) {
    lsu::assign_text(Last_Work_Dir, lsu::trim(line));
    change_to_last_directory();
  }
  runtime_units::close(unit);
}

// The control file of the last refinement: line 2 of "quarvel.dir", inside line 1's directory
// when it holds no separator.
void read_last_control_file() {
  const int unit = open_settings_file("quarvel.dir");
  if (unit == 0) return;
  std::string directory, name;
  const bool read_first = runtime_units::read_line(unit, directory) == 0;
  const bool read_second = read_first && runtime_units::read_line(unit, name) == 0;
  runtime_units::close(unit);
  name = lsu::trim(name);
  if (!read_second || lsu::is_blank(name)) return;
  if (name.find(Dir_Separator) != std::string::npos)
    lsu::assign_text(Last_Pcr_File, name);
  else
    lsu::assign_text(Last_Pcr_File, lsu::trim(lsu::fit_width(directory, 512)) + name);
}

}  // namespace

void Program_Fault(const std::string& text) {
  if (Fault_Handler) Fault_Handler(text);
  std::fprintf(stderr, "%s\n", text.c_str());
  latx_gui_messages::Error_Message(lsu::trim(text));
  runtime_units::abandon_all_units();
  std::exit(EXIT_FAILURE);
}

void init_configure() {
  lsu::assign_text(Program_Name, "Lumeo-2006");
  lsu::assign_text(Version_Text, "Version: 0.50");
  lsu::assign_text(Date_Text, "June 2013");
  lsu::assign_text(Start_Lines[0], "a Powder Diffraction graphic tool");
  lsu::assign_text(Start_Lines[1], "for Windows, Linux and MacOS");
  lsu::assign_text(Credit_Line, "The Quarvel suite developers");
  lsu::assign_text(Web_Page, "https://quarvel-suite.org");
  lsu::assign_text(Download_Page, "https://quarvel-suite.org/download");
  lsu::assign_text(Contact_Address, "support@quarvel-suite.org");
  lp::MainWin_Width = 800;
  lp::MainWin_Height = 500;
  lp::MainWin_Back_Colour = lp::Graph_Preferences::rgb(130, 200, 130);
  lp::MainWin_Text_Colour = lp::Graph_Preferences::rgb(0, 0, 255);
  lp::MainWin_Flag = true;

  const std::string os = detect_system();
  if (os.empty()) Program_Fault("Fault: Unknown Operating System ");
  lsu::assign_text(OS_Code, os);
  set_environment(os);

  lsu::assign_text(Start_Dir, runtime_system::current_directory());

  const std::string version = lsu::trim(Version_Text);
  const std::size_t dot = version.rfind('.');
  if (dot == std::string::npos || dot == 0) Program_Fault("Fault: /lumq_initialize/init_configure/03 bad setfilename");
  lsu::assign_text(Pref_File_Name, "vintra" + version.substr(dot - 1, 1) + lsu::fit_width(version.substr(dot + 1), 2) +
                                       ".set");
  lsu::assign_text(Recent_File_Name, "lumeo.mlf");
  for (std::string& slot : Recent_Files) slot = lsu::fit_width("-", 200);
}

void Init_Directories() {
  if (!latx_system_utilities::Directory_Exists(lsu::trim(lp::Refinement_Dir))) {
    const std::string suite = runtime_system::get_environment_variable("QUARVEL").value_or("");
    lsu::assign_text(lp::Refinement_Dir,
                     latx_system_utilities::Directory_Exists(suite) ? suite : std::string());
  }
  if (lsu::trim(OS_Code) == "WIND") {
    Settings_Dir = lp::Refinement_Dir;
  } else {
    const std::string home = runtime_system::get_environment_variable("HOME").value_or("");
    lsu::assign_text(Settings_Dir, home + Dir_Separator + ".qvs");
    if (!latx_system_utilities::Directory_Exists(lsu::trim(Settings_Dir))) gui::IOsDirMake(lsu::trim(Settings_Dir));
  }
  lsu::assign_text(Last_Pcr_File, "");
  lsu::assign_text(Last_Data_File, "");
  lsu::assign_text(Last_Work_Dir, "");
  // The settings folder holds the shared files whether or not QUARVEL names the suite's folder:
  // on Linux and macOS it lies in HOME, as for every program of the suite; on Windows it is the
  // suite's folder, and without one there is none.
  drop_trailing_separator(lp::Refinement_Dir);
  drop_trailing_separator(Settings_Dir);
  if (lsu::is_blank(Settings_Dir)) return;
  if (!read_launcher_settings()) read_last_directory();
  read_last_control_file();
}

}  // namespace lumq_initialize
