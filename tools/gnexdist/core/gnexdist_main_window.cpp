// The main window of gnexdist: start-up, event loop, commands, the main
// dialog and its grids, the outside programs and the help.
#include "gnexdist_main_window.h"

#include <algorithm>
#include <array>

#include "gnexdist_job.h"
#include "gnexdist_resources.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "small_calc_shell.h"

namespace gnexdist_main_window {

namespace {

using namespace gnexdist_job;
using namespace gnexdist_resources;
namespace lsu = latx_string_utilities;

std::string trim(std::string_view text) { return lsu::trim(text); }

// Shows the message and raises the flag that Take_Job_From_Dialog clears at its start. The caller
// carries on, so one pass over the dialog can report several problems; the commands look at the
// flag once the whole dialog has been taken.
void check_failed(std::string_view message) {
  latx_gui_messages::Error_Message(message);
  state.check_failed = true;
}

// Reads from the dialog selected at the moment, so Main_Dialog must be selected first. Callers
// pass the result through assign_text to fit it to the field of the record.
std::string get_text(int field) {
  std::string text;
  gui::WDialogGetString(field, text);
  return text;
}

// job_stem (the name up to its last "." of the file name) and job_code from a chosen or given name.
// The stem keeps a folder of any depth whole, so that the code is the file's own name.
void set_job_names(std::string_view name) {
  // /data/v1.2/fe2o3.cfl gives the stem /data/v1.2/fe2o3 and the code fe2o3; the dot in the folder
  // name does not count. path_sep must be set before, because file_part cuts the folder off at it.
  const std::string stem = trim(small_calc_shell::code_of(name));
  // The stem is padded to 150 characters but not cut: a path of 180 characters makes job_stem 180
  // long, since a shortened path would name another file.
  state.job_stem = lsu::fit_width(stem, std::max<std::size_t>(stem.size(), 150));
  lsu::assign_text(state.job_code, small_calc_shell::file_part(stem, state.path_sep));
}

// A grid with the rows of its count: enabled with n labelled rows, or disabled with the rows left at zero.
void size_grid(int grid, int n, int rows_when_zero, const std::string& label) {
  if (n <= 0) {
    gui::WGridRows(grid, rows_when_zero);
    gui::WDialogFieldState(grid, gui::FieldDisabled);
    return;
  }
  gui::WDialogFieldState(grid, gui::FieldEnabled);
  gui::WGridRows(grid, n);
  for (int i = 1; i <= n; ++i) gui::WGridLabelRow(grid, i, label + std::to_string(i));
}

// Puts a count and its lines into the dialog. At a count of zero the grid is only disabled, so
// size_grid is reached with a positive count and its rows_when_zero of 0 has no effect here.
void show_lines(int count_field, int grid, int count, const std::vector<std::string>& lines, const std::string& label) {
  gui::WDialogPutInteger(count_field, count);
  if (count <= 0) {
    gui::WDialogFieldState(grid, gui::FieldDisabled);
    return;
  }
  size_grid(grid, count, 0, label);
  // Grid rows count from 1, the list from 0. The second bound keeps the loop inside the list if
  // the count is larger than the number of lines held.
  for (int i = 1; i <= count && i <= static_cast<int>(lines.size()); ++i) gui::WGridPutCellString(grid, 1, i, lines[i - 1]);
}

// Reads a count and its grid's rows into the list; false when a cell cannot be delivered.
bool take_lines(int count_field, int grid, int& count, std::vector<std::string>& lines, std::size_t width) {
  gui::WDialogGetInteger(count_field, count);
  if (count <= 0) {
    // A negative count is stored as 0, so that count and list agree again.
    count = std::max(count, 0);
    lines.clear();
    return true;
  }
  lines.assign(count, std::string(width, ' '));
  bool read = true;
  for (int i = 1; i <= count; ++i) {
    // Called to discard an error left by earlier kit calls, so that the test below sees the error
    // of this cell alone.
    gui::WKitLastError();
    std::string text;
    gui::WGridGetCellString(grid, 1, i, text);
    // One failed cell makes the result false for good, but the loop goes on and the remaining rows
    // are still copied.
    read = read && gui::WKitLastError() == gui::ErrNone;
    lsu::assign_text(lines[i - 1], text);
  }
  return read;
}

void Browse_Working_Dir() {
  // The text is blanked first, so a cancelled selection leaves the field empty;
  // Take_Job_From_Dialog then makes no directory change.
  lsu::assign_text(state.working_dir_text, "");
  std::string directory;
  gui::WSelectDir(gui::SelectChangeDir, directory, "Select Working Directory");
  if (gui::WCommonDialogResult() == 1) lsu::assign_text(state.working_dir_text, directory);
  gui::WDialogSelect(Main_Dialog);
  gui::WDialogPutString(Fld_Working_Dir, state.working_dir_text);
}

// A cancelled selection leaves the names as they were. Callers that reset the job beforehand can
// therefore take a blank job_code as "nothing chosen". SelectChangeDir makes the chosen folder
// current, which lets later steps open files by the code alone.
void Choose_Job_File(const std::string& filter) {
  std::string name;
  gui::WSelectFile(filter, gui::SelectPrompt + gui::SelectChangeDir, name, "Nexdist GU-Interface");
  if (gui::WCommonDialogResult() == 1) set_job_names(name);
}

void Import_CIF() {
  Choose_Job_File("Nexdist Input File|*.cif|");
  if (lsu::is_blank(state.job_code)) return;
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  latx_structure_files::Read_Structure_File(trim(state.job_code) + ".cif", cell, spg, atoms, "CIF");
  if (!latx_structure_files::err_strfiles && atoms.natoms > 0) {
    Write_Imported_Job(state.job_code, cell, spg, atoms);
    // Write_Imported_Job has written code + "_cfl.cfl", and Load_Job adds ".cfl" to the name it is
    // given. So quartz.cif must leave the code quartz_cfl for quartz_cfl.cfl to be found.
    lsu::assign_text(state.job_code, trim(state.job_code) + "_cfl");
    lsu::assign_text(state.job_stem, state.job_code);
    return;
  }
  // The reader's own message has priority; the text about zero atoms serves a file that gave
  // neither a message nor an atom.
  latx_gui_messages::Error_Message(lsu::is_blank(latx_structure_files::err_strfiles_mess)
                                       ? "The number of atoms is zero!, Check the CIF file "
                                       : trim(latx_structure_files::err_strfiles_mess));
}

void Save_Job_As() {
  std::string name;
  gui::WSelectFile("Nexdist Input File|*.cfl|", gui::SelectSave + gui::SelectPrompt + gui::SelectChangeDir, name,
                   "Nexdist GU-Interface");
  if (gui::WCommonDialogResult() == 1) set_job_names(name);
  Write_Bond_Job(state.job_code);
  Show_Job_In_Dialog();
}

void Show_Help(bool from_button) {
  // Without QUARVEL there is no folder to look in, and the command does nothing.
  if (lsu::is_blank(state.quarvel_dir)) return;
  const std::string sep(1, state.path_sep);
  const std::string dir = trim(state.quarvel_dir);
  if (state.os_code == "WIND") gui::WHelpFile(dir + sep + "Help" + sep + "nexdist.chm");
  else gui::WHelpFile(dir + sep + "Html" + sep + (from_button ? "nexdist.html" : "Nexdist.html"));
}

void run_flow() {
  Take_Job_From_Dialog();
  // The flag is tested first, so the user is asked about unread lines only when the checks have
  // passed. The file must be written before the run, because the program is handed just the job's
  // name.
  if (!state.check_failed && small_calc_shell::may_write_without(job.unread)) {
    Write_Bond_Job(state.job_code);
    if (Run_Nexdist("nexdist")) View_File("bvs");
  }
  Load_Job();
}

// Carries out one menu or toolbar command. False, returned for the two exit commands, travels
// through main_window_message and ends the loop in gnexdist_main; unknown numbers are ignored.
bool main_window_command(int id) {
  switch (id) {
    case Cmd_New:
      Reset_Bond_Job();
      Show_Job_In_Dialog();
      break;
    case Cmd_Open:
      // The reset blanks job_code, so the test after the selection tells a cancelled choice from a
      // new one and nothing is loaded.
      Reset_Bond_Job();
      Choose_Job_File("Nexdist Input File|*.cfl|");
      if (!lsu::is_blank(state.job_code)) Load_Job();
      break;
    case Cmd_Import_Cif:
      Reset_Bond_Job();
      Import_CIF();
      if (!lsu::is_blank(state.job_code)) Load_Job();
      break;
    case Cmd_Save:
      Take_Job_From_Dialog();
      if (!state.check_failed && small_calc_shell::may_write_without(job.unread)) Write_Bond_Job(state.job_code);
      break;
    case Cmd_Save_As:
      Take_Job_From_Dialog();
      if (!state.check_failed && small_calc_shell::may_write_without(job.unread)) Save_Job_As();
      break;
    case Cmd_Exit:
    case Cmd_Quit: return false;
    case Cmd_Run: run_flow(); break;
    case Cmd_Run_Vesta:
      if (!lsu::is_blank(state.vesta_path)) Open_In_Vesta();
      break;
    case Cmd_View_Bvs:
    case Cmd_View_Results: View_File("bvs"); break;
    case Cmd_View_Restraints: {
      // The name comes from the record and not from the job code, so it goes in through
      // View_File's second argument, which takes a pointer and therefore needs a named string.
      const std::string file = trim(job.restraints_file);
      View_File("", &file);
      break;
    }
    case Cmd_View_Summary: {
      const std::string file = trim(state.job_code) + "_sum.bvs";
      View_File("", &file);
      break;
    }
    case Cmd_Help: Show_Help(false); break;
    case Cmd_Edit_Input: View_File("cfl"); break;
    default: break;
  }
  return true;
}

}  // namespace

void Read_Command_Line() {
  // Set before set_job_names, which needs the separator to split the folder from the file name.
  state.path_sep = static_cast<char>(gui::InfoOpSystem(gui::OsSeparator));
  if (gui::InfoOpSystem(gui::OsArgumentCount) < 1) return;
  std::string argument;
  gui::IOsArgument(1, argument);
  set_job_names(argument);
  // An argument without an extension names no job.
  if (trim(state.job_stem) == trim(argument)) {
    // For "fe2o3" the stem equals the argument, so both names are blanked and Load_Job returns at
    // once; "fe2o3.cfl" leaves the stem fe2o3 and is loaded.
    lsu::assign_text(state.job_stem, "");
    lsu::assign_text(state.job_code, "");
  }
}

void Open_Main_Window() {
  gui::WKitStart();
  // The tables must be registered before WindowOpen, which refers to menu, toolbar and dialog by
  // number.
  register_resources();
  // Four fifths of the screen, multiplied before dividing so that the integer division loses less
  // than one pixel: 1366 gives 10928 / 10 = 1092.
  const int width = gui::WScreenQuery(gui::ScreenWidth) * 8 / 10;
  const int height = gui::WScreenQuery(gui::ScreenHeight) * 8 / 10;
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar,
                  {.x = 15, .y = 15, .width = width, .height = height}, Main_Menu, "Nexdist GU-Interface", Main_Toolbar,
                  Main_Dialog);
  gui::WindowStatusParts({6000, 3000, -1});
  std::string value;
  gui::IOsVariable("QUARVEL", value);
  state.quarvel_dir = value;
  state.os_code = gui::InfoOpSystem(gui::OsKind) == gui::OsWindows ? "WIND" : "LINU";
  state.path_sep = static_cast<char>(gui::InfoOpSystem(gui::OsSeparator));
  const std::string sep(1, state.path_sep);
  if (state.os_code == "WIND") {
    // On Windows the settings lie in the QUARVEL folder, or in the current directory when that is
    // blank; elsewhere they lie under the home directory, as in /home/user/.qvs/tqv.set.
    state.settings_file = lsu::is_blank(state.quarvel_dir) ? "tqv.set" : trim(state.quarvel_dir) + sep + "tqv.set";
  } else {
    std::string home;
    gui::IOsVariable("HOME", home);
    state.settings_file = trim(home) + sep + ".qvs" + sep + "tqv.set";
  }
}

void Read_Toolbar_Settings() {
  // Stays blank when the settings cannot be read or hold no VESTA line; the Run-VESTA command then
  // does nothing. settings_file must already have been set by Open_Main_Window.
  lsu::assign_text(state.vesta_path, "");
  const std::string file = trim(state.settings_file);
  int unit = -1;
  lsu::get_logunit(unit);
  if (unit < 0 || !runtime_system::file_exists(file) ||
      runtime_units::open(unit, file, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok)
    return;
  for (std::string line; runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok;) {
    line = lsu::adjustl(line);
    if (!line.starts_with("VESTA")) continue;
    const std::size_t equals = line.find('=');
    // "VESTA = /opt/vesta/VESTA" gives /opt/vesta/VESTA; a line without "=" is taken whole. The
    // match is case-sensitive, and the first matching line wins.
    state.vesta_path = equals == std::string::npos ? trim(line) : trim(lsu::adjustl(line.substr(equals + 1)));
    break;
  }
  runtime_units::close(unit);
}

void Load_Job() {
  if (lsu::is_blank(state.job_stem)) return;
  if (!runtime_system::file_exists(trim(state.job_stem) + ".cfl")) {
    latx_gui_messages::Error_Message("Operation Cancelled: File does not exist");
    return;
  }
  // The dialog is refreshed whether or not the read succeeded, so it shows what the record now
  // holds. The unread lines are listed only after a successful read.
  const bool read = Read_Bond_Job(state.job_code);
  Show_Job_In_Dialog();
  if (read) small_calc_shell::show_unread_lines(job.unread);
}

void Show_Job_In_Dialog() {
  gui::WDialogSelect(Main_Dialog);
  gui::WDialogPutString(Fld_Code, state.job_code);
  gui::WDialogPutString(Fld_Restraints_File, job.restraints_file);
  // Taken from the process and not from the record, so the field follows directory changes made by
  // the file selector.
  lsu::assign_text(state.working_dir_text, runtime_system::current_directory());
  gui::WDialogPutString(Fld_Working_Dir, state.working_dir_text);
  gui::WDialogPutString(Fld_Title, job.title);
  gui::WDialogPutString(Fld_Space_Group, job.space_group);
  gui::WDialogPutString(Fld_Cell, job.cell_text);
  gui::WDialogPutString(Fld_Tolerance, job.tolerance_text);
  gui::WDialogPutString(Fld_Distance_Limits, job.distance_limits_text);
  gui::WDialogPutString(Fld_Restraint_Limits, job.restraint_limits_text);
  gui::WDialogPutCheckBox(Fld_Distances, job.distances_on);
  gui::WDialogPutCheckBox(Fld_Restraints, job.restraints_on);
  gui::WDialogPutCheckBox(Fld_Soft_Bvs, job.soft_bvs_on);
  // The three field numbers are not consecutive, hence the table: kind 2 picks Fld_Bvel_Map. Kind
  // 0, the reset value, leaves the buttons as they are.
  if (job.map_kind >= 1 && job.map_kind <= 3) gui::WDialogPutRadioButton(std::array{Fld_Bv_Map, Fld_Bvel_Map, Fld_No_Map}[job.map_kind - 1]);
  // These buttons are numbered consecutively from 1037, so kind 3 gives 1037 + 3 - 1 = 1039.
  if (job.ascii_map_kind >= 1 && job.ascii_map_kind <= 3) gui::WDialogPutRadioButton(Fld_No_Ascii_Map + job.ascii_map_kind - 1);
  show_lines(Fld_Atom_Count, Fld_Atom_Grid, job.atom_count, job.atom_lines, "Atom #");
  gui::WDialogPutString(Fld_Map_Spec, job.map_spec);
  show_lines(Fld_Bv_Count, Fld_Bv_Grid, job.bv_count, job.bv_lines, "BVSpar #");
  show_lines(Fld_Tdw_Count, Fld_Tdw_Grid, job.tdw_count, job.tdw_lines, "Tdw #");
}

void Take_Job_From_Dialog() {
  gui::WDialogSelect(Main_Dialog);
  // Cleared on each pass, so that a problem corrected since the last one no longer blocks saving
  // or running.
  state.check_failed = false;
  lsu::assign_text(state.job_code, get_text(Fld_Code));
  if (lsu::is_blank(state.job_code)) check_failed("Codefil is not defined");
  lsu::assign_text(job.restraints_file, get_text(Fld_Restraints_File));
  lsu::assign_text(state.working_dir_text, get_text(Fld_Working_Dir));
  // Makes the named folder current before anything is written, since the job file is written by
  // its code alone.
  if (!lsu::is_blank(state.working_dir_text)) gui::IOsDirChange(trim(state.working_dir_text));
  lsu::assign_text(job.title, get_text(Fld_Title));
  lsu::assign_text(job.space_group, get_text(Fld_Space_Group));
  if (lsu::is_blank(job.space_group)) check_failed("Space Group is not defined");
  lsu::assign_text(job.cell_text, get_text(Fld_Cell));
  lsu::assign_text(job.tolerance_text, get_text(Fld_Tolerance));
  lsu::assign_text(job.distance_limits_text, get_text(Fld_Distance_Limits));
  lsu::assign_text(job.restraint_limits_text, get_text(Fld_Restraint_Limits));
  int tick = 0;
  gui::WDialogGetCheckBox(Fld_Distances, tick);
  job.distances_on = tick == 1;
  gui::WDialogGetCheckBox(Fld_Restraints, tick);
  job.restraints_on = tick == 1;
  gui::WDialogGetCheckBox(Fld_Soft_Bvs, tick);
  job.soft_bvs_on = tick == 1;
  // The kind is the position of the chosen button in its group, counted from the first: No Map
  // gives 3. The order of the buttons in the dialog table therefore fixes the meaning of map_kind.
  gui::WDialogGetRadioButton(Fld_Bv_Map, job.map_kind);
  gui::WDialogGetRadioButton(Fld_No_Ascii_Map, job.ascii_map_kind);
  if (!take_lines(Fld_Atom_Count, Fld_Atom_Grid, job.atom_count, job.atom_lines, 130))
    check_failed("Maybe some cells of the Atom information lines are not defined");
  lsu::assign_text(job.map_spec, get_text(Fld_Map_Spec));
  if (!take_lines(Fld_Bv_Count, Fld_Bv_Grid, job.bv_count, job.bv_lines, 80))
    check_failed("Maybe some cells of the BVS parameters grids are not defined");
  if (!take_lines(Fld_Tdw_Count, Fld_Tdw_Grid, job.tdw_count, job.tdw_lines, 80))
    check_failed("Maybe some cells of the TDW commands grids are not defined");
}

void Count_Field_Changed(int field) {
  gui::WDialogSelect(Main_Dialog);
  int n = 0;
  switch (field) {
    case Fld_Atom_Count:
      gui::WDialogGetInteger(Fld_Atom_Count, n);
      if (n > 0) job.atom_lines.assign(n, std::string(130, ' '));
      size_grid(Fld_Atom_Grid, n, 3, "Atom #");
      break;
    case Fld_Bv_Count:
      gui::WDialogGetInteger(Fld_Bv_Count, job.bv_count);
      // resize keeps the lines already held: going from 2 to 3 adds one blank line. A count of
      // zero leaves the list alone until take_lines empties it.
      if (job.bv_count > 0) job.bv_lines.resize(job.bv_count, std::string(80, ' '));
      size_grid(Fld_Bv_Grid, job.bv_count, 2, "BVSpar #");
      break;
    case Fld_Tdw_Count:
      gui::WDialogGetInteger(Fld_Tdw_Count, job.tdw_count);
      if (job.tdw_count > 0) job.tdw_lines.resize(job.tdw_count, std::string(80, ' '));
      size_grid(Fld_Tdw_Grid, job.tdw_count, 2, "Tdw #");
      break;
    default: break;
  }
}

void View_File(std::string_view extension, const std::string* file_name) {
  // A given file_name takes precedence and the extension is then unused; otherwise code fe2o3 with
  // "bvs" gives fe2o3.bvs.
  const std::string file = (file_name ? *file_name : trim(state.job_code) + "." + std::string(extension)).substr(0, 80);
  if (!runtime_system::file_exists(file)) {
    latx_gui_messages::Info_Message("The file " + file + " does not exist!");
    return;
  }
  small_calc_shell::view_in_editor_window("Nexdist Text Editor", file);
}

bool Run_Nexdist(const std::string& program) {
  const std::string name = (lsu::is_blank(state.job_code) ? trim(state.job_stem) : trim(state.job_code)).substr(0, 80);
  gui::WCursorShape(gui::CursorBusy);
  gui::WindowSelect(0);
  gui::WindowStatusText(1, "Nexdist Program is running...");
  gui::WDialogLoad(Running_Dialog);
  gui::WDialogShow(gui::DialogModeless, gui::PlaceCentred, gui::PlaceCentred);
  // Clears any earlier error, so that the test after IOsCommand speaks of this start alone.
  gui::WKitLastError();
  gui::IOsCommand(program, {name}, gui::ProcSilent + gui::ProcBlocked);
  // Only a program that was not found counts as a failure; one that starts and then ends badly
  // still returns true.
  const bool started = gui::WKitLastError() != gui::ErrNoProgram;
  gui::WDialogUnload(Running_Dialog);
  // Selects the main dialog again after the running notice, because field calls work on the
  // selected dialog.
  gui::WDialogSelect(Main_Dialog);
  gui::WCursorShape(gui::CursorArrow);
  gui::WindowSelect(0);
  gui::WindowStatusText(1, "");
  if (!started)
    latx_gui_messages::Error_Message("The bond-distance program " + program +
                                     " is not on the search path: the suite does not include it");
  return started;
}

void Open_In_Vesta() {
  const std::string file = trim(state.job_code) + "_str.vesta";
  if (!runtime_system::file_exists(file)) {
    gui::WMessageBox(gui::BoxOk, gui::IconInformation, 1, "The file: " + file + " does not exist!", "Info_Message");
    return;
  }
  const std::string path = trim(state.vesta_path);
  // A path without quotes is wrapped in them, so that blanks in a folder name do not split it; one
  // that already holds a quote is passed on as it stands.
  const std::string command = path.find('"') == std::string::npos ? "\"" + path + "\"  " + file : path + "  " + file;
  gui::IOsCommand(command);
}

bool main_window_message(int type) {
  switch (type) {
    case gui::MsgCommand: return main_window_command(event.value1);
    case gui::MsgPushButton:
      if (event.value1 == Button_Help) Show_Help(true);
      else Browse_Working_Dir();
      break;
    case gui::MsgFieldChanged: Count_Field_Changed(event.value2); break;
    case gui::MsgCloseRequest: return false;
    default: break;
  }
  return true;
}

int gnexdist_main() {
  Read_Command_Line();
  Open_Main_Window();
  Read_Toolbar_Settings();
  Load_Job();
  // Field changes are let through once the first job has been loaded and shut off again before the
  // window closes, so Count_Field_Changed is called only from the loop.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  // WMessageWait fills the shared event before main_window_message runs, which reads the command
  // or field number from it.
  while (main_window_message(gui::WMessageWait(event))) {
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WindowCloseMain();
  gui::WKitShutdown();
  return 0;
}

}  // namespace gnexdist_main_window
