/*
 * Drives the main window of the graphical build, from its opening to the exit code of the program.
 * Gui_Main calls Gui_Start, which sets the folders, opens the panes and may run what the command
 * line names, then Gui_Event_Loop, which turns menu commands and mouse actions into runs and
 * redraws, and last Gui_End. The control code and data file pass to the run through the run_files
 * globals, and the plot's limits and bitmap are shared with refinement_plot. Control_Loaded keeps
 * the mouse and repaint handling off until a control file has been taken in.
 */
#include "refinement_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "control_model.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lsq_cycles.h"
#include "refinement_plot.h"
#include "refinement_sequential.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "run_job.h"
#include "run_messages.h"
#include "run_messages_gui.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "search_common.h"
#include "shell_settings.h"
#include "stop_request.h"

namespace refinement_window {

namespace {

namespace lsu = latx_string_utilities;
namespace rf = run_files;
namespace rm = run_messages;
namespace rp = refinement_plot;
namespace sh = shell_settings;
using control_model::Shell_Switches;

constexpr int Last_Directory_Unit = 33;
constexpr int Scan_Unit = 73;
constexpr int Dim_Unit = 89;
constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;
constexpr int Editor_Flags = 8388644;
constexpr float Standard_Shorten = 0.7f;
const char* const Data_Filter = "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";
// Tried in this order by search_data_file, the first hit winning. "1.int" is no extension but the
// end of a name: for "lab" it finds "lab1.int".
const char* const Data_Extensions[] = {".dat", ".uxd", ".int", "1.int", ".udf", ".csv", ".xrdml", ".xys"};

// The rubber band of the plot zoom, in the graphics units of the plot window.
struct Drag_State {
  // state is 1 while a band is being drawn. x0, y0 is where it began and x1, y1 the corner drawn
  // last, which must be kept so that the same rectangle can be drawn again and so erased.
  int state = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Drag_State drag;

std::string trim(const std::string& text) { return lsu::trim(lsu::adjustl(text)); }

bool exists(const std::string& name) { return runtime_units::inquire_file(name).exists; }

std::string variable(const std::string& name) {
  std::string value;
  gui::IOsVariable(name, value);
  return trim(value);
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A blank directory stays blank, so that a name put after it stays relative instead of starting at
// the root. Needs Dir_Separator from set_platform.
std::string with_separator(const std::string& directory) {
  const std::string d = trim(directory);
  return d.empty() || is_separator(d.back()) ? d : d + sh::Dir_Separator;
}

// Text between the first and the last double quote, when the text holds one.
std::string unquoted(const std::string& text) {
  // The text "lab 1.pcr" with its quotes gives lab 1.pcr without them. With a single quote mark
  // first and last coincide, and what follows the mark is returned.
  const std::size_t first = text.find('"');
  if (first == std::string::npos) return text;
  const std::size_t last = text.rfind('"');
  return last > first ? text.substr(first + 1, last - first - 1) : text.substr(first + 1);
}

// Must run before the folders are set: their paths depend on the family and the separator stored
// here.
void set_platform() {
  const bool windows = gui::InfoOpSystem(gui::OsKind) == gui::OsWindows;
  sh::Os_Family = windows ? "WIND" : "UNIX";
  sh::Os_Code = windows ? "WIN" : "LIN";
  sh::Dir_Separator = static_cast<char>(gui::InfoOpSystem(gui::OsSeparator));
}

// The suite's folder (QUARVEL; on other systems than Windows HOME when QUARVEL
// is blank) and the last-directory file in the settings folder.
void set_directories() {
  const bool windows = sh::Os_Family == "WIND";
  std::string suite = variable("QUARVEL");
  if (suite.empty() && !windows) suite = variable("HOME");
  Suite_Directory = with_separator(suite);
  if (windows) {
    Last_Directory_File = Suite_Directory + "quarvel.dir";
  } else {
    const std::string settings = with_separator(variable("HOME")) + ".qvs";
    gui::IOsDirMake(settings);
    Last_Directory_File = settings + sh::Dir_Separator + "quarvel.dir";
  }
}

// The window factor: the first line of quarvel.dim holding "shorten", its value after "=".
void read_shorten() {
  // The standard value is set first and stays when the file is missing or its value is unusable:
  // "shorten = 0.5" gives 0.5, while "shorten = 1.4" is above 1 and leaves 0.7.
  Shorten_Factor = Standard_Shorten;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(Dim_Unit, Suite_Directory + "quarvel.dim", options) != runtime_iostat::iostat_ok) return;
  std::string line;
  while (runtime_units::read_line(Dim_Unit, line) == runtime_iostat::iostat_ok) {
    if (line.find("shorten") == std::string::npos) continue;
    const std::size_t equals = line.find('=');
    float value = 0.0f;
    if (equals != std::string::npos &&
        runtime_format::read_list(line.substr(equals + 1), value) == runtime_iostat::iostat_ok && value > 0.0f &&
        value <= 1.0f)
      Shorten_Factor = value;
    break;
  }
  runtime_units::close(Dim_Unit);
}

// With arguments the file is only written (at "Run" and at the end); without,
// its first line is the working directory, and a missing file is made empty.
void open_last_directory(bool with_arguments) {
  runtime_units::open_options options;
  // Opening also tests whether the file can be used, and the result decides if
  // write_last_directory does anything later. Only the status "old" leads to a read, so with
  // arguments the Working_Directory set by Gui_Start is not replaced.
  options.status = with_arguments ? "unknown" : exists(Last_Directory_File) ? "old" : "new";
  options.action = with_arguments ? "readwrite" : "read";
  if (options.status == "new") options.action = "write";
  Last_Directory_Usable =
      runtime_units::open(Last_Directory_Unit, Last_Directory_File, options) == runtime_iostat::iostat_ok;
  std::string line;
  if (Last_Directory_Usable && options.status == "old" &&
      runtime_units::read_line(Last_Directory_Unit, line) == runtime_iostat::iostat_ok)
    Working_Directory = with_separator(line);
  runtime_units::close(Last_Directory_Unit);
}

// The two lines of the last-directory file, written whole.
void write_last_directory() {
  if (!Last_Directory_Usable) return;
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  if (runtime_units::open(Last_Directory_Unit, Last_Directory_File, options) != runtime_iostat::iostat_ok) return;
  runtime_units::write_line(Last_Directory_Unit, lsu::trim(Working_Directory));
  // Only the directory line above is read back at the next start; open_last_directory does not use
  // this one.
  runtime_units::write_line(Last_Directory_Unit, lsu::trim(rf::codfil));
  runtime_units::close(Last_Directory_Unit);
}

void register_menu() {
  gui::WMenuRegister(Main_Menu, {{.id = Cmd_Load, .text = "Load"},
                                 {.id = Cmd_Edit_Pcr, .text = "Edit PCR"},
                                 {.text = "Mode"},
                                 {.id = Cmd_Sequential, .text = "Sequential", .level = 2},
                                 {.id = Cmd_Normal, .text = "Normal", .level = 2, .checked = true},
                                 {.id = Cmd_Run, .text = "Run"},
                                 {.id = Cmd_Exit, .text = "Exit"}});
}

void open_window() {
  const int width = static_cast<int>(std::lround(gui::WScreenQuery(gui::ScreenWidth) * Shorten_Factor));
  const int height = static_cast<int>(std::lround(gui::WScreenQuery(gui::ScreenHeight) * Shorten_Factor));
  register_menu();
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable, {.width = width, .height = height}, Main_Menu,
                  "Quarvel Program");
  // the text pane shows whole message lines (80 columns after the blank that
  // begins them, and a column to spare); the plot takes the rest
  const int text = gui::WEditWidthFor(82, gui::EditFontFixed);
  // The plot gets what is left, but at least a quarter of the text width: with a text width of
  // 660, a window of 1344 leaves 684, while one of 700 would leave 40 and gets 165 instead.
  const std::array<int, 2> panes = gui::WindowSplit(1, text, std::max(width - text, text / 4));
  rm::Text_Window = panes[0];
  rp::Plot_Window = panes[1];
  gui::WindowSelect(rm::Text_Window);
  gui::WEditFile("", Editor_Flags, gui::EditFontFixed);
  // The zoom band needs both kinds of message: the moves redraw it and the release ends it.
  gui::WMessageAccept(gui::MsgMouseUp, true);
  gui::WMessageAccept(gui::MsgMouseMove, true);
}

// The plot after every cycle and the stop-request file of the run.
void install_run_services() {
  // Gui_Start calls this before a command-line start, since that runs a job at once and the job
  // reaches the plot through these hooks.
  lsq_cycles::Shell.Refresh_Pattern_Plot = rp::Refresh_Pattern_Plot;
  lsq_cycles::Shell.Check_Stop_Request = run_driver::Check_Stop_Request;
  search_common::Services.Refresh_Pattern_Plot = rp::Refresh_Pattern_Plot;
}

void set_mode(int mode) {
  Shell_Switches.Sequential_Mode = mode;
  gui::WindowSelect(0);
  gui::WMenuSetState(Cmd_Sequential, gui::MenuChecked, mode == 1 ? 1 : 0);
  gui::WMenuSetState(Cmd_Normal, gui::MenuChecked, mode == 1 ? 0 : 1);
}

void run_sequential() {
  // This function sets Last_Run_Failed but does not clear it, so its callers clear it first. Blank
  // arguments make Run_Sequential_Mode ask with its dialog, and it then looks for "multi_pattern"
  // in the data code itself.
  if (Sequential_Arguments.find("multi_pattern") != std::string::npos) Shell_Switches.Multi_Pattern_Input = true;
  if (!refinement_sequential::Run_Sequential_Mode(Sequential_Arguments)) Last_Run_Failed = true;
}

// The data file chosen in the dialog; a file outside the current directory keeps its folder.
bool data_file_dialog() {
  std::string name = lsu::trim(rf::Data_File_Name(1));
  gui::WSelectFile(Data_Filter, gui::SelectMustExist, name, "Select data file");
  if (gui::WCommonDialogResult() != 1) return false;
  std::string file, directory;
  Split_Path(name, file, directory);
  std::error_code error;
  // equivalent answers false on an error, so a folder that cannot be compared is kept in the name.
  // With /d/run as the current directory, /d/run/a.dat becomes "a" and ".dat", while /d/old/a.dat
  // keeps its folder as "/d/old/a".
  const bool here = directory.empty() || std::filesystem::equivalent(directory, ".", error);
  if (!here) file = name;
  const std::size_t dot = file.rfind('.');
  const std::size_t base = file.find_last_of("/\\");
  // The dot must come after the last separator: in "/d/v1.2/scan" it belongs to the folder, and
  // there is no extension.
  const bool has_extension = dot != std::string::npos && (base == std::string::npos || dot > base);
  rf::Data_File_Ext(1) = lsu::fit_width(has_extension ? file.substr(dot, rf::Ext_Width) : "", rf::Ext_Width);
  rf::Data_File_Name(1) = lsu::fit_width(has_extension ? file.substr(0, dot) : file, rf::Name_Width);
  return true;
}

// The first existing file of the control code with one of the data extensions.
bool search_data_file() {
  const std::string code = lsu::trim(rf::codfil);
  for (const std::string extension : Data_Extensions) {
    if (!exists(code + extension)) continue;
    rf::Data_File_Name(1) = lsu::fit_width(code, rf::Name_Width);
    // A find of "lab1.int" is recorded as the name "lab" with the extension ".int", without the 1.
    rf::Data_File_Ext(1) = lsu::fit_width(extension == "1.int" ? ".int" : extension, rf::Ext_Width);
    return true;
  }
  return false;
}

void blank_data_file() {
  rf::Data_File_Name(1) = std::string(rf::Name_Width, ' ');
  rf::Data_File_Ext(1) = std::string(rf::Ext_Width, ' ');
}

// After a success the caller has to close Scan_Unit.
bool open_scan(const std::string& name) {
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  return runtime_units::open(Scan_Unit, name, options) == runtime_iostat::iostat_ok;
}

// Step 3 and 4 of a command-line start: the first ten lines say whether the
// control file names its data or needs none.
void scan_control_file() {
  const std::string code = lsu::trim(rf::codfil);
  Shell_Switches.Multi_Pattern_Input = false;
  if (!open_scan(code + ".pcr")) {
    rm::Error_Box("! Error opening the " + code + ".pcr file !");
    return;
  }
  std::string line;
  for (int n = 0; n < 10 && runtime_units::read_line(Scan_Unit, line) == runtime_iostat::iostat_ok; ++n) {
    if (line.find("NPATT") != std::string::npos) {
      Shell_Switches.Multi_Pattern_Input = true;
      break;
    }
    if (line.find("!Job") == std::string::npos) continue;
    // The job code is the first number on the line after the "!Job" heading, so "3 7 1" there
    // gives 3. The scan ends after it, whether or not the code could be read.
    int job = 0;
    if (runtime_units::read_line(Scan_Unit, line) == runtime_iostat::iostat_ok &&
        runtime_format::read_list(line, job) == runtime_iostat::iostat_ok && (std::abs(job) == 2 || std::abs(job) == 3)) {
      // Here the switch also says that there is no data file to look for: start_from_command_line
      // skips its search when it is set. The data name becomes the control code.
      rf::Data_File_Name(1) = rf::codfil;
      Shell_Switches.Multi_Pattern_Input = true;
    }
    break;
  }
  runtime_units::close(Scan_Unit);
}

// The second argument names the data file when the file (or its .int) exists.
bool data_file_argument(const std::string& argument) {
  const std::string text = trim(unquoted(argument));
  const std::size_t dot = text.rfind('.');
  const std::string name = dot == std::string::npos ? text : text.substr(0, dot);
  const std::string extension = dot == std::string::npos ? ".dat" : text.substr(dot, rf::Ext_Width);
  if (name.empty() || !(exists(name + extension) || exists(name + ".int"))) return false;
  rf::Data_File_Name(1) = lsu::fit_width(name, rf::Name_Width);
  rf::Data_File_Ext(1) = lsu::fit_width(extension, rf::Ext_Width);
  return true;
}

void start_from_command_line(const std::vector<std::string>& arguments) {
  const std::string first = arguments.front();
  // Three letters decide, in either case, so "seq", "SEQ" and "sequential" all start a series.
  if (lsu::l_case(first.substr(0, 3)) == "cyc" || lsu::l_case(first.substr(0, 3)) == "seq") {
    Sequential_Arguments.clear();
    for (std::size_t k = 1; k < arguments.size(); ++k) Sequential_Arguments += " " + lsu::trim(arguments[k]);
    Sequential_Arguments = trim(Sequential_Arguments);
    set_mode(1);
    Last_Run_Failed = false;
    run_sequential();
    return;
  }
  // The control file, relative to the current directory unless its path is absolute.
  std::string control = unquoted(first);
  // Working_Directory still holds the current directory from Gui_Start. Split_Path then replaces
  // it with the control file's own folder, and the program moves there because codfil keeps only
  // the name.
  if (!std::filesystem::path(runtime_system::native_path(control)).is_absolute()) control = Working_Directory + control;
  std::string code;
  Split_Path(control, code, Working_Directory);
  gui::IOsDirChange(Working_Directory);
  const std::size_t dot = code.rfind('.');
  if (dot != std::string::npos) {
    const std::string extension = code.substr(dot + 1, 3);
    if (extension == "pcr" || extension == "PCR" || extension == "Pcr" || extension == "PCr") code.erase(dot);
  }
  rf::codfil = lsu::fit_width(code, rf::Name_Width);
  scan_control_file();
  if (!Shell_Switches.Multi_Pattern_Input) {
    const bool given = arguments.size() > 1 && data_file_argument(arguments[1]);
    // The tries stop at the first success: the second argument, a file named after the control
    // code, the dialog. When none succeeds the names are blanked and the run is still started.
    if (!given && !search_data_file() && !data_file_dialog()) blank_data_file();
  }
  set_mode(0);
  Start_Run();
}

// The job code of a control file chosen by "Load": the first line after the
// title that is not a comment, an NPATT or a W_PAT line.
void scan_loaded_file(int& job) {
  // codfil still carries its extension here, so it is opened as it stands; Select_Input_Files
  // strips the extension only after this scan.
  const std::string code = lsu::trim(rf::codfil);
  Shell_Switches.Multi_Pattern_Input = false;
  if (!open_scan(code)) {
    rm::Error_Box("! error opening the " + code + " file !");
    return;
  }
  std::string line;
  // The title is read and dropped, so one that begins with "NPATT" or a number is not taken for
  // such a line.
  bool readable = runtime_units::read_line(Scan_Unit, line) == runtime_iostat::iostat_ok;
  while (readable) {
    readable = runtime_units::read_line(Scan_Unit, line) == runtime_iostat::iostat_ok;
    if (!readable) break;
    if (line.starts_with("!") || line.starts_with("W_PAT")) continue;
    if (line.starts_with("NPATT")) {
      Shell_Switches.Multi_Pattern_Input = true;
      continue;
    }
    readable = runtime_format::read_list(line, job) == runtime_iostat::iostat_ok;
    break;
  }
  // readable is false when the file ended before a job line was found or that line held no number.
  if (!readable) rm::Error_Box("! Error reading the " + code + " file !");
  runtime_units::close(Scan_Unit);
}

void put_banner() {
  const std::string stars = "  " + std::string(58, '*');
  rm::Put_Message(" ");
  rm::Put_Message(stars);
  // substr throws when the text is shorter than 6 characters, so Program_Line must keep at least
  // that length.
  rm::Put_Message(run_driver::Program_Line().substr(6));
  rm::Put_Message(stars);
  rm::Put_Message("                  M U L T I -- P A T T E R N                ");
  rm::Put_Message("       Rietveld, Profile Matching & Integrated Intensity");
  rm::Put_Message("           Refinement of X-ray and/or Neutron Data");
  if (sh::Os_Family == "WIND") rm::Put_Message("              (Multi_Pattern: Windows-version)");
  if (sh::Os_Family == "UNIX" && sh::Os_Code == "LIN") rm::Put_Message("              (Multi_Pattern:  Linux-version)");
  if (sh::Os_Family == "UNIX" && sh::Os_Code == "MAC") rm::Put_Message("              (Multi_Pattern:  MAC OS-version)");
  rm::Put_Message(" ");
}

void edit_control_file() {
  if (!Control_Loaded) return;
  gui::WKitLastError();
  gui::IOsCommand("parmora", {lsu::trim(rf::codfil) + ".pcr"}, 0);
  if (gui::WKitLastError() == gui::ErrNoProgram) rm::Error_Box("The control-file editor parmora cannot be started");
}

// ---------------------------------------------------------------- the plot's mouse

// The rubber band from the start corner to the last one (drawn twice, it is gone).
void draw_band() { gui::IGrRectangle(drag.x0, drag.y0, drag.x1, drag.y1); }

void press(const gui::MessageRecord& msg) {
  gui::WindowSelect(rp::Plot_Window);
  // Button 3 undoes a zoom: the limits are computed from the data again before the frame is mapped
  // and the picture drawn.
  if (msg.value1 == 3) {
    rp::Compute_Plot_Limits();
    rp::Set_Plot_Area();
    rp::Draw_Pattern_Plot(true);
    return;
  }
  if (msg.value1 != 1) return;
  // In exclusive-or mode a second drawing of the same rectangle restores what was below it, so the
  // band can move without the picture being drawn anew.
  gui::IGrPlotMode(gui::PlotXor);
  gui::IGrColour("Red");
  gui::IGrFillPattern(gui::FillOutline);
  drag = {1, msg.gx, msg.gy, msg.gx, msg.gy};
  // Drawn at once, though it has no size yet, because the first move begins by drawing it again to
  // erase it.
  draw_band();
}

void move(const gui::MessageRecord& msg) {
  gui::IGrSelect(gui::DrawWin, rp::Plot_Window);
  // Erases the old band, so it must come before x1 and y1 change.
  draw_band();
  drag.x1 = msg.gx;
  drag.y1 = msg.gy;
  draw_band();
}

void release(const gui::MessageRecord& msg) {
  gui::IGrSelect(gui::DrawWin, rp::Plot_Window);
  draw_band();
  gui::IGrPlotMode(gui::PlotNormal);
  drag.state = 0;
  // A click that moved no more than 0.001 both ways is no zoom and leaves the limits alone.
  if (std::abs(msg.gx - drag.x0) <= 0.001 && std::abs(msg.gy - drag.y0) <= 0.001) return;
  double xa = 0, ya = 0, xb = 0, yb = 0;
  gui::IPgUnitsFromGrUnits(drag.x0, drag.y0, xa, ya);
  gui::IPgUnitsFromGrUnits(msg.gx, msg.gy, xb, yb);
  // Sorted, so a band drawn in any direction gives limits in rising order.
  rp::Plot_Xmin = static_cast<float>(std::min(xa, xb));
  rp::Plot_Xmax = static_cast<float>(std::max(xa, xb));
  rp::Plot_Ymin = static_cast<float>(std::min(ya, yb));
  rp::Plot_Ymax = static_cast<float>(std::max(ya, yb));
  // The frame is built from the margin, which has to follow the new limits: intensities from 100
  // to 600 give 40, and so a frame from 100 - 120 = -20 to 600 + 40 = 640.
  rp::Plot_Margin = 0.08f * (rp::Plot_Ymax - rp::Plot_Ymin);
  rp::Set_Plot_Area();
  rp::Draw_Pattern_Plot(true);
}

void mouse(int type, const gui::MessageRecord& msg) {
  if (rp::Plot_Window == 0 || !Control_Loaded || msg.win != rp::Plot_Window) return;
  if (type == gui::MsgMouseDown) press(msg);
  if (type == gui::MsgMouseMove && drag.state == 1) move(msg);
  if (type == gui::MsgMouseUp && msg.value1 == 1 && drag.state == 1) release(msg);
}

// A command of the menu; false for "Exit".
bool command(int id) {
  switch (id) {
    case Cmd_Load:
      if (Shell_Switches.Sequential_Mode == 0) {
        int cancelled = 0;
        Select_Input_Files(cancelled);
        // Leaves the switch and so skips Control_Loaded below; a file loaded earlier stays marked
        // as loaded.
        if (cancelled != 0) break;
        Start_Run();
      } else {
        Sequential_Arguments.clear();
        Last_Run_Failed = false;
        run_sequential();
      }
      Control_Loaded = true;
      break;
    case Cmd_Run:
      // Written before the run, because a run that fails can end the program before Gui_End gets
      // to write it.
      write_last_directory();
      Start_Run();
      break;
    case Cmd_Exit: return false;
    case Cmd_Sequential: set_mode(1); break;
    case Cmd_Normal: set_mode(0); break;
    case Cmd_Edit_Pcr: edit_control_file(); break;
    default: break;
  }
  return true;
}

}  // namespace

void Split_Path(const std::string& path, std::string& name, std::string& directory) {
  // "/d/run/lab.pcr" gives the name "lab.pcr" and the directory "/d/run/", with its separator;
  // "lab.pcr" alone gives a blank directory. Either separator is accepted on any system.
  const std::string whole = lsu::trim(path);
  const std::size_t last = whole.find_last_of("/\\");
  directory = last == std::string::npos ? std::string() : whole.substr(0, last + 1);
  name = last == std::string::npos ? whole : whole.substr(last + 1);
}

void Select_Input_Files(int& cancelled) {
  blank_data_file();
  cancelled = 0;
  std::string chosen = Working_Directory;
  gui::WSelectFile("PCR files|*.pcr;*.new|", gui::SelectChangeDir + gui::SelectMustExist, chosen,
                   "Select input PCR file");
  if (gui::WCommonDialogResult() != 1) {
    cancelled = -1;
    return;
  }
  std::string code;
  Split_Path(chosen, code, Working_Directory);
  const std::size_t dot = code.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : code.substr(dot + 1);
  // A chosen "lab.new" is copied to "lab.pcr", and the run then works with that control file.
  if (extension.find("new") != std::string::npos || extension.find("NEW") != std::string::npos) {
    const std::string control = code.substr(0, dot) + ".pcr";
    gui::IOsCopyFile(code, control);
    code = control;
  }
  rf::codfil = lsu::fit_width(code, rf::Name_Width);
  int job = 0;
  scan_loaded_file(job);
  if (const std::size_t point = code.rfind('.'); point != std::string::npos) code.erase(point);
  rf::codfil = lsu::fit_width(code, rf::Name_Width);
  if (job == 2 || std::abs(job) == 3 || Shell_Switches.Multi_Pattern_Input) {
    rf::Data_File_Name(1) = rf::codfil;
    rf::Data_File_Ext(1) = std::string(rf::Ext_Width, ' ');
    return;
  }
  if (search_data_file() || data_file_dialog()) return;
  // Without a data file the choice counts as cancelled, so "Load" starts no run.
  blank_data_file();
  cancelled = -1;
}

void Start_Run() {
  gui::IGrSelect(gui::DrawWin, rp::Plot_Window);
  gui::IGrArea(0.0, 0.0, 1.0, 1.0);
  gui::IGrAreaClear();
  // A run that fails ends the program in its stop box (Stop_Warning); one that
  // returns leaves the window for the next command.
  Last_Run_Failed = false;
  if (Shell_Switches.Sequential_Mode != 0) {
    run_sequential();
  } else {
    put_banner();
    run_control::Sequential_Run_Count = 0;
    if (!run_driver::Run_Job(0, 1)) Last_Run_Failed = true;
  }
  // Makes the next run compute its own limits at its first refresh instead of keeping those of
  // this run or of a zoom made after it.
  rp::New_Limits_Requested = true;
}

void Gui_Start(const std::vector<std::string>& arguments) {
  rm::Message_Unit = rm::Screen_Unit;
  // a run that stops keeps in its listing and summary what it wrote
  rm::Units_Kept_At_Stop = {Listing_Unit, Summary_Unit};
  Sequential_Arguments.clear();
  for (int p = 1; p <= run_dimensions::Max_Patterns; ++p) rf::Data_File_Ext(p) = std::string(rf::Ext_Width, ' ');
  Control_Loaded = false;
  // The order matters: set_directories needs the family and the separator, read_shorten the
  // suite's folder, open_last_directory the path of its file, and open_window the factor.
  set_platform();
  set_directories();
  read_shorten();
  const bool with_arguments = !arguments.empty();
  if (with_arguments) Working_Directory = with_separator(runtime_system::current_directory());
  else Working_Directory.clear();
  open_last_directory(with_arguments);
  if (!trim(Working_Directory).empty()) gui::IOsDirChange(Working_Directory);
  gui::WKitStart();
  open_window();
  install_run_services();
  blank_data_file();
  if (!with_arguments) return;
  start_from_command_line(arguments);
  Control_Loaded = true;
}

void Gui_Event_Loop() {
  for (;;) {
    gui::MessageRecord msg;
    const int type = gui::WMessageWait(msg);
    switch (type) {
      case gui::MsgCommand:
        if (!command(msg.value1)) return;
        break;
      case gui::MsgCloseRequest:
        if (msg.win == 0) return;
        break;
      case gui::MsgMouseDown:
      case gui::MsgMouseMove:
      case gui::MsgMouseUp: mouse(type, msg); break;
      case gui::MsgExpose:
        // An uncovered plot is repainted from the kept bitmap without a new drawing; before the
        // first drawing there is none to put.
        if (rp::Plot_Window != 0 && Control_Loaded && rp::Plot_Bitmap > 0 && msg.win == rp::Plot_Window) {
          gui::IGrSelect(gui::DrawWin, rp::Plot_Window);
          gui::WBitmapPut(rp::Plot_Bitmap, 0, 0);
        }
        break;
      case gui::MsgResize:
        if (rp::Plot_Window != 0 && Control_Loaded && msg.win == rp::Plot_Window) {
          // A new size needs the frame mapped again before the picture is drawn, so the old bitmap
          // is not put back here.
          rp::Set_Plot_Area();
          rp::Draw_Pattern_Plot(true);
        }
        break;
      case gui::MsgNone: return;
      default: break;
    }
  }
}

int Gui_End() {
  write_last_directory();
  gui::WindowCloseMain();
  rm::Text_Window = -1;
  rp::Plot_Window = 0;
  rp::Plot_Bitmap = 0;
  // Tells of the last run only, as each start of a run clears the flag.
  return Last_Run_Failed ? 1 : 0;
}

int Gui_Main(const std::vector<std::string>& arguments) {
  Gui_Start(arguments);
  Gui_Event_Loop();
  return Gui_End();
}

}  // namespace refinement_window
