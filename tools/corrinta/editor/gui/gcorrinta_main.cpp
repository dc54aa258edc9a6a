// The editor's start, main window, message loop and commands.
#include "gcorrinta_main.h"

#include <array>
#include <filesystem>
#include <optional>
#include <tuple>
#include <vector>

#include "gcorrinta_document.h"
#include "gcorrinta_form.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"

namespace gcorrinta_main {

using namespace gui;
namespace gd = gcorrinta_document;
namespace gf = gcorrinta_form;
namespace lsu = latx_string_utilities;
namespace fs = std::filesystem;

namespace {

// Both the open and the save dialog use this filter, so they list the same kind of file.
constexpr const char* Red_Filter = "Corrinta Input Files (*.red) |*.red|";

// Must run before WindowOpen in start_up, which names the menu, the toolbar and the form only by
// their numbers. The About box is registered here too but loaded only when show_about needs it.
void register_resources() {
  WMenuRegister(Main_Menu, {
                               {.text = "&File"},
                               {.id = Cmd_New, .text = "New", .level = 2},
                               {.id = Cmd_Open, .text = "Open", .level = 2},
                               {.id = Cmd_Save, .text = "Save", .level = 2},
                               {.id = Cmd_Print, .text = "Print", .level = 2},
                               {.level = 2, .separator = true},
                               {.id = Cmd_Exit, .text = "Exit", .level = 2},
                               {.id = Cmd_Run, .text = "Run"},
                               {.text = "&View"},
                               {.id = Cmd_View_Out, .text = "Output File *.out", .level = 2},
                               {.id = Cmd_View_Red, .text = "Input file *.red", .level = 2},
                               {.id = Cmd_View_Int, .text = "Intensity File *.int", .level = 2},
                               {.id = Cmd_View_Rej, .text = "Rejected reflections *.rej", .level = 2},
                               {.text = "&Help"},
                               {.id = Cmd_Manual, .text = "Manual", .level = 2},
                               {.id = Cmd_About, .text = "About ...", .level = 2},
                           });
  // The buttons send the same command numbers as the menu, so red_menu_command serves both.
  // Cmd_Final_Output is on the toolbar only and shares its case with Cmd_View_Out.
  WToolbarRegister(Main_Toolbar, {
                                     {.id = Cmd_New, .tooltip = "New Data", .image = "new"},
                                     {.id = Cmd_Open, .tooltip = "Open", .image = "open"},
                                     {.id = Cmd_Save, .tooltip = "Save a Corrinta File", .image = "save"},
                                     {.id = Cmd_Print, .tooltip = "Print a Corrinta File", .image = "print"},
                                     {},
                                     {.id = Cmd_Run, .tooltip = "Run a calculation task", .image = "run"},
                                     {.id = Cmd_Final_Output, .tooltip = "View the final Output Information",
                                      .image = "edit"},
                                     {},
                                     {.id = Cmd_Exit, .tooltip = "Quit of the Program", .image = "exit"},
                                 });
  WDialogRegister({.id = About_Dialog,
                   .title = Program_Title,
                   .fields = {{.id = 1046, .kind = FieldStatic, .caption = Program_Title, .font_size = 14, .bold = true},
                              {.id = About_Version, .kind = FieldStatic, .caption = "Version:"},
                              {.id = 1048, .kind = FieldStatic,
                               .caption = "Editor of data-reduction control files for Corrinta"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true}}});
  gf::register_red_form();
}

// The date of the status bar, 20 characters.
std::string date_text() {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int year = 0, month = 1, day = 1;
  IOsDate(year, month, day);
  // Month numbers count from 1 and the table from 0: day 5, month 3 of 2024 gives "5-Mar-2024",
  // filled up to the 20 characters.
  return lsu::fit_width(std::to_string(day) + "-" + months[(month - 1) % 12] + "-" + std::to_string(year), 20);
}

// Splits a path at its last separator into the working directory and the file name, and takes
// the code from the name; the directory becomes the working one.
void take_path(const std::string& path) {
  // Either slash ends a folder, whatever the system. The separator must already be set, which is
  // why start_up asks for it before it calls this.
  const std::size_t last = path.find_last_of(std::string("/\\") + separator);
  // A bare name lies in the current directory, so that directory is only recorded and no change is
  // needed.
  if (last == std::string::npos) {
    std::string here;
    IOsDirName(here);
    lsu::set_text(gd::work_dir, here, 512);
    lsu::set_text(gd::file_name, lsu::trim(path), 256);
  } else {
    // The cut falls after the separator, which stays with the folder: "/data/run/pbso4.red" gives
    // "/data/run/" and "pbso4.red", and the code is then "pbso4".
    lsu::set_text(gd::work_dir, lsu::adjustl(path.substr(0, last + 1)), 512);
    lsu::set_text(gd::file_name, lsu::trim(path.substr(last + 1)), 256);
    // From here on the control file, the listing and the code handed to Corrinta are used without
    // a folder, so they resolve only if the process stands in this one.
    IOsDirChange(lsu::trim(gd::work_dir));
  }
  lsu::set_text(gd::code, gd::code_of(gd::file_name), 40);
}

void show_file_status() {
  WindowSelect(0);
  WindowStatusText(2, lsu::trim(gd::work_dir));
  WindowStatusText(4, lsu::trim(gd::code));
}

// Reads the current file into a new document.
bool read_current_file() {
  // The name and the code are carried across the clearing, so that what take_path has just set is
  // still there for the reading and for the commands after it.
  const std::string name = gd::file_name;
  const std::string kept_code = gd::code;
  gd::clear_red_document();
  gd::file_name = name;
  gd::code = kept_code;
  return gd::read_red_file(name);
}

// The reduction program: Corrinta beside the editor, else the one on the PATH.
std::string corrinta_program() { return runtime_system::suite_program("Corrinta"); }

// Built on the output code held in the document, not on the code of the control file; the two can
// differ when OUTFIL names something else. With output code "pbso4" and ".int" the result is
// "pbso4.int".
std::string output_file(const char* extension) { return lsu::trim(gd::document.output_code) + extension; }

void new_document() {
  gd::clear_red_document();
  file_commands(false);
  gf::fill_red_form();
}

void open_document() {
  // The form still shows the document when the choice is cancelled: the document stays with it,
  // its values to the digits the file gave, the twin block and the lines it keeps without a field
  // of their own, so that a save of the form loses none of them (the fields it does not read
  // again, a twin matrix among them, take the document's values).
  const auto held = std::tuple(gd::document, gd::kept_lines, gd::read_values, gd::twin_block);
  gd::clear_red_document();
  std::string path;
  WSelectFile(Red_Filter, SelectMustExist + SelectChangeDir, path, "Open Corrinta Files");
  // A result of 1 means that a file was chosen; any other counts as a cancelled choice.
  if (WCommonDialogResult() != 1) {
    std::tie(gd::document, gd::kept_lines, gd::read_values, gd::twin_block) = held;
    return;
  }
  // Has to come before the reading: read_current_file takes its file from gd::file_name, which is
  // set here.
  take_path(path);
  show_file_status();
  if (!read_current_file()) {
    // The reader has said why; the editor stays open without a file to save, print or run.
    gd::error_flag = 0;
    file_commands(false);
    return;
  }
  gf::fill_red_form();
  file_commands(true);
}

void save_document() {
  // The form is read first, so a rejected entry stops the save before a file dialog appears and
  // the file on disk stays as it was.
  if (!gf::get_red_form()) return;
  std::string path = lsu::is_blank(gd::code) ? "" : lsu::trim(gd::code) + ".red";
  WSelectFile(Red_Filter, SelectSave + SelectChangeDir, path, "Save Corrinta Files");
  if (WCommonDialogResult() != 1) return;
  // The new name and code must be in place before the write, because the file carries the code in
  // its OUTFIL line: saving as fresh.red writes "OUTFIL fresh".
  take_path(path);
  show_file_status();
  // The flag stays set until the program ends, even if a later save succeeds, and turns the exit
  // status into 1.
  if (!gd::write_red_file(gd::file_name)) save_failed = true;
}

// Prints the file as it stands on disk; edits in the form that have not been saved are not in it.
void print_document() {
  if (lsu::is_blank(gd::file_name)) return;
  IGrHardCopyOptions(HcOrientation, 2);
  IGrHardCopyOptions(HcTextColumns, 85);
  // Reads off an error left by an earlier call, so that the test after the printing sees only the
  // printing's own.
  WKitLastError();
  IGrHardCopyTextFile(lsu::trim(gd::file_name));
  if (WKitLastError() != ErrNone)
    latx_gui_messages::Error_Message("The file " + lsu::trim(gd::file_name) + " could not be printed: " +
                                     WHardcopyFailure());
}

// When the file was last written; nothing when it is not there.
std::optional<fs::file_time_type> written_at(const std::string& name) {
  // With an error code the call reports a missing file through it instead of throwing.
  std::error_code error;
  const fs::file_time_type at = fs::last_write_time(name, error);
  return error ? std::nullopt : std::optional(at);
}

// Runs Corrinta on the file as last saved and shows the listing of that run: the one its OUTFIL
// names, which the save wrote and the document holds. A run that ends in failure without
// writing it is said so, where the listing of an earlier run would have been shown as its own.
void run_corrinta() {
  if (lsu::is_blank(gd::code)) {
    latx_gui_messages::Info_Message("The input file passed to Corrinta program was empty!");
    return;
  }
  const std::string listing = output_file(".out");
  // Taken before the start, since only the comparison with the time afterwards tells a fresh
  // listing from an old one.
  const std::optional<fs::file_time_type> before = written_at(listing);
  WCursorShape(CursorBusy);
  // The call waits for Corrinta to end; otherwise the exit status and the second time would be
  // read too early. The program gets the code without ".red".
  IOsCommand(corrinta_program(), {lsu::trim(gd::code)}, ProcBlocked);
  WCursorShape(CursorArrow);
  const int status = IOsExitStatus();
  const std::optional<fs::file_time_type> after = written_at(listing);
  // A failed run that still wrote its listing falls through and shows it. With status 1, a listing
  // of 10:00 still dated 10:00 gives the message, while one now dated 10:05 is opened. With status
  // 0 the times are not considered, and view_file reports a listing that is absent.
  if (status != 0 && (!after || after == before)) {
    latx_gui_messages::Error_Message(
        status < 0 ? "Corrinta could not be started on " + lsu::trim(gd::code) + ".red"
                   : "Corrinta ended with status " + std::to_string(status) + " on " + lsu::trim(gd::code) +
                         ".red and wrote no listing " + listing);
    return;
  }
  view_file(listing);
}

void show_help() {
  // Without the QUARVEL variable there is no folder to look in, and the command does nothing.
  if (lsu::is_blank(help_dir)) return;
  const std::string dir = lsu::trim(help_dir) + separator;
  if (os_kind == "WIND")
    WHelpFile(dir + "Help" + separator + "corrinta.chm");
  else
    WHelpFile(dir + "Html" + separator + "corrinta.html");
}

void show_about() {
  WDialogLoad(About_Dialog);
  WDialogPutString(About_Version, "Version: July - 2010");
  WDialogShow(DialogModal, PlaceCentred, PlaceCentred);
  WDialogUnload(About_Dialog);
  // Loading the About box made it the current dialog; the form is selected again so that later
  // field calls reach it.
  WDialogSelect(gf::Form_Id);
}

}  // namespace

void file_commands(bool enabled) {
  WindowSelect(0);
  for (int command : {Cmd_Save, Cmd_Print, Cmd_Run}) WMenuSetState(command, MenuEnabled, enabled ? 1 : 0);
}

// Print is left as it is: it works on a file on disk, and an edit of the form does not create one.
void enable_save_and_run() {
  WindowSelect(0);
  WMenuSetState(Cmd_Save, MenuEnabled, 1);
  WMenuSetState(Cmd_Run, MenuEnabled, 1);
}

void view_file(const std::string& name) {
  if (!runtime_system::file_exists(name)) {
    latx_gui_messages::Info_Message("The file " + name + " does not exist!");
    return;
  }
  const int editor = WindowOpenChild(Editor_Title, {.x = 40, .y = 40, .width = 900, .height = 640});
  WindowSelect(editor);
  WEditFile(name, 0, EditFontFixed);
  MessageRecord msg;
  // A message loop of its own, nested in the command that opened the window. Other messages are
  // taken and dropped, so a menu command chosen meanwhile is not carried out, and the caller
  // continues only after the window is closed.
  for (;;) {
    const int type = WMessageWait(msg);
    if (type == MsgCloseRequest && msg.win == editor) break;
    if (type == MsgNone) break;  // the kit has ended
  }
  WindowCloseChild(editor);
  WindowSelect(0);
}

void red_menu_command(int command) {
  switch (command) {
    case Cmd_New: return new_document();
    case Cmd_Open: return open_document();
    case Cmd_Save: return save_document();
    case Cmd_Print: return print_document();
    // Only leaves a mark: handle_message sees the -1 after the command returns and ends the main
    // loop.
    case Cmd_Exit: gd::error_flag = -1; return;
    case Cmd_Run: return run_corrinta();
    case Cmd_View_Out:
    case Cmd_Final_Output: return view_file(output_file(".out"));
    // The control file goes by its own code, whereas the output files go by the code in OUTFIL.
    case Cmd_View_Red: return view_file(lsu::trim(gd::code) + ".red");
    case Cmd_View_Int: return view_file(output_file(".int"));
    case Cmd_View_Rej: return view_file(output_file(".rej"));
    case Cmd_Manual: return show_help();
    case Cmd_About: return show_about();
    default: return;
  }
}

bool start_up(const std::string& argument) {
  save_failed = false;
  os_kind = InfoOpSystem(OsKind) == OsWindows ? "WIND" : "UNIX";
  separator = static_cast<char>(InfoOpSystem(OsSeparator));
  if (separator == '\0') separator = '/';
  // Clearing comes before the argument is taken, so that the file name and code set by take_path
  // are not wiped again.
  gd::clear_red_document();
  lsu::set_text(gd::work_dir, "", 512);
  if (!lsu::is_blank(argument)) {
    take_path(argument);
  } else {
    std::string here;
    IOsDirName(here);
    lsu::set_text(gd::work_dir, here, 512);
  }
  register_resources();
  WindowOpen(WinSysMenu + WinMinMax + WinResizable + WinStatusBar, {.x = 15, .y = 15}, Main_Menu, Program_Title,
             Main_Toolbar, gf::Form_Id);
  WindowStatusParts({1000, 5500, 650, 1400, 420, -1},
                    {StatusFlat, StatusSunken, StatusFlat, StatusSunken, StatusFlat, StatusSunken});
  WindowStatusText(1, "Work Directory:");
  WindowStatusText(3, "Code File:");
  WindowStatusText(5, "Date:");
  WindowStatusText(6, date_text());
  show_file_status();
  std::string quarvel;
  IOsVariable("QUARVEL", quarvel);
  lsu::set_text(help_dir, quarvel, 150);
  // The live rules of the form hang on this message: red_field_changed is called from nowhere else
  // in the message loop.
  WMessageAccept(MsgFieldChanged, true);
  gd::error_flag = 0;
  file_commands(false);
  if (!lsu::is_blank(gd::file_name)) {
    // The window is closed here already, so the caller has only the kit to shut down.
    if (!read_current_file()) {
      WindowCloseMain();
      return false;
    }
    file_commands(true);
  }
  // Reached with or without a file; without one the form shows the values of a cleared document.
  gf::fill_red_form();
  return true;
}

bool handle_message(int type, const MessageRecord& msg) {
  switch (type) {
    case MsgCommand:
      red_menu_command(msg.value1);
      // The -1 of Exit must be tested before the reset. A 1 left by a rejected entry is cleared,
      // so one failed command does not affect the next.
      if (gd::error_flag == -1) return false;
      gd::error_flag = 0;
      return true;
    case MsgFieldChanged:
      if (msg.win == gf::Form_Id) gf::red_field_changed(msg.value1, msg.value2);
      return true;
    case MsgPushButton:
      if (msg.win != gf::Form_Id) return true;
      if (msg.value1 == gf::Help_Button)
        show_help();
      else
        gf::red_push_button(msg.value1);
      return true;
    // Window 0 is the main window: closing it ends the loop, while a close request from another
    // window leaves it running.
    case MsgCloseRequest: return msg.win != 0;
    case MsgNone: return false;
    default: return true;
  }
}

int gcorrinta_main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  WKitStart(argc, argv);
  std::string argument;
  if (argc > 1) argument = argv[1];
  if (!start_up(argument)) {
    WKitShutdown();
    return 1;
  }
  MessageRecord msg;
  while (handle_message(WMessageWait(msg), msg)) {
  }
  WindowCloseMain();
  WKitShutdown();
  return save_failed ? 1 : 0;
}

}  // namespace gcorrinta_main
