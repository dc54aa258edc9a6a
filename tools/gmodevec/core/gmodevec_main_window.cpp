// The main window of gmodevec: start-up, event loop, command table, the form
// and its checks, the run of Modevec, the editor window and the help.
#include "gmodevec_main_window.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "gmodevec_resources.h"
#include "gmodevec_smb_file.h"
#include "gmodevec_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "pir_data.h"
#include "runtime_format.h"
#include "small_calc_shell.h"
#include "runtime_system.h"

namespace gmodevec_main_window {

namespace {

using namespace gmodevec_state;
using namespace gmodevec_resources;
namespace lsu = latx_string_utilities;

std::string trim(std::string_view text) { return lsu::trim(text); }

// A failed check of get_form_data: its message, and the record marked.
void check_failed(std::string_view message) {
  // Checks don't stop at the first failure: each failing one shows its own box, and the mark stays
  // at -1 until get_form_data or clear_form_data sets it back to 0.
  latx_gui_messages::Error_Message(message);
  form.input_error = -1;
}

// Reads a text field into a record text: in the text's width, or whole (a file
// name or folder); false when the kit cannot deliver it or it is blank.
bool get_text_field(int field, std::string& target, bool whole = false) {
  // The result is dropped on purpose: the call uses up an error left by earlier work, so that the
  // test after the read speaks for this field alone.
  gui::WKitLastError();
  std::string text;
  gui::WDialogGetString(field, text);
  const bool delivered = gui::WKitLastError() == gui::ErrNone;
  if (delivered && whole) lsu::set_text(target, text);
  else if (delivered) lsu::assign_text(target, text);
  // When nothing was delivered the target keeps its former text, and the answer is false even if
  // that text is not blank.
  return delivered && !lsu::is_blank(target);
}

// The atom grid with n labelled rows, enabled.
void show_atom_rows(int n) {
  gui::WDialogFieldState(Fld_Atom_Grid, gui::FieldEnabled);
  gui::WGridRows(Fld_Atom_Grid, n);
  for (int i = 1; i <= n; ++i) gui::WGridLabelRow(Fld_Atom_Grid, i, atom_row_label(i));
}

// The atom grid disabled, with 3 rows.
void disable_atom_grid() {
  gui::WGridRows(Fld_Atom_Grid, 3);
  gui::WDialogFieldState(Fld_Atom_Grid, gui::FieldDisabled);
}

// The irreps option greyed, with a note, when the suite's folder holds no irreps data file.
void check_irreps_data_file() {
  if (irreps_data_installed()) return;
  gui::WDialogSelect(Form_Dialog);
  gui::WDialogFieldState(Fld_Full_Irreps, gui::FieldDisabled);
  gui::WDialogPutString(Fld_Irreps_Note, "(PIR_data.txt is not installed in the folder QUARVEL names)");
}

bool main_window_command(int id) {
  switch (id) {
    case Cmd_Run:
      get_form_data();
      // The form is read first because input_error comes from that pass; the && chain then calls
      // may_write_without only for a form that passed, and the run starts only after the file is
      // written.
      if (form.input_error == 0 && small_calc_shell::may_write_without(unread)) {
        gmodevec_smb_file::write_smb_file();
        run_modevec();
      }
      break;
    case Cmd_Help: show_help(); break;
    case Cmd_Quit:
    case Cmd_Exit: return false;
    case Cmd_New:
      clear_form_data();
      put_form_data();
      break;
    case Cmd_Open:
      // Clearing must come before the dialog: select_input_file fills full_code and codefil, which
      // clear_form_data empties.
      clear_form_data();
      select_input_file();
      gmodevec_smb_file::read_smb_file();
      break;
    case Cmd_View_Mvb:
    case Cmd_View_Results: view_code_file("mvb"); break;
    case Cmd_Save:
      get_form_data();
      if (form.input_error == 0 && small_calc_shell::may_write_without(unread)) gmodevec_smb_file::write_smb_file();
      break;
    case Cmd_Save_As:
      get_form_data();
      if (form.input_error == 0 && small_calc_shell::may_write_without(unread)) gmodevec_smb_file::write_smb_file_as();
      break;
    case Cmd_View_Qv: view_code_file("qv"); break;
    case Cmd_Edit_Input: view_code_file("smb"); break;
    default: break;
  }
  return true;
}

}  // namespace

std::string atom_row_label(int i) { return "Atom #" + runtime_format::format_line("(1x,i11,2x)", i); }

bool irreps_data_installed() {
  // The blank test comes first, since an empty folder name would leave a path starting at the
  // separator, which is the root folder on Linux.
  return !lsu::is_blank(form.suite_dir) &&
         runtime_system::file_exists(trim(form.suite_dir) + form.dir_sep + "PIR_data.txt");
}

std::string modevec_program() { return runtime_system::suite_program("Modevec"); }

void get_command_line_code() {
  form.full_code.clear();
  form.codefil.clear();
  if (runtime_system::command_argument_count() < 1) return;
  const std::string argument = runtime_system::get_command_argument(1);
  const std::string code = small_calc_shell::code_of(argument);
  // An argument that code_of hands back unchanged is not taken as an input file; both names then
  // stay empty.
  if (code == argument) return;
  lsu::set_text(form.codefil, small_calc_shell::file_part(code, form.dir_sep));
  // The file is worked on where it lies, as one chosen by Open is: its folder becomes the
  // working directory, so that Save and Run write beside it and not where the program started.
  std::error_code error;
  // The absolute path has to be worked out before the directory changes. Started in /home/a with
  // sub/job.smb, the code sub/job becomes /home/a/sub/job and the program moves to /home/a/sub;
  // resolved after the move, sub/job would point to /home/a/sub/sub/job.
  const std::filesystem::path file = std::filesystem::absolute(code, error);
  // A bare name without a folder part causes no move. In that case, and when the path or the move
  // fails, full_code keeps the code as it was given.
  if (!error && std::filesystem::path(code).has_parent_path() && runtime_system::change_directory(file.parent_path().string()))
    lsu::set_text(form.full_code, file.string());
  else lsu::set_text(form.full_code, code);
}

void open_main_window() {
  gui::WKitStart();
  form.os_tag = gui::InfoOpSystem(gui::OsKind) == gui::OsWindows ? "WIND" : "LINU";
  form.dir_sep = static_cast<char>(gui::InfoOpSystem(gui::OsSeparator));
  register_resources();
  // Multiplying before dividing matters in integers: 1920 * 8 / 10 gives 1536, whereas 8 / 10
  // taken first would be 0.
  const int width = gui::WScreenQuery(gui::ScreenWidth) * 8 / 10;
  const int height = gui::WScreenQuery(gui::ScreenHeight) * 8 / 10;
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar,
                  {.x = 15, .y = 15, .width = width, .height = height}, Main_Menu, "Modevec Gui Interface",
                  Main_Toolbar, Form_Dialog);
  gui::WindowStatusParts({6000, 3000, -1});
  std::string suite_dir;
  gui::IOsVariable("QUARVEL", suite_dir);
  lsu::set_text(form.suite_dir, suite_dir);
  // This comes last because it needs both the opened form and suite_dir. With QUARVEL unset or
  // blank, the irreps option is greyed and show_help does nothing.
  check_irreps_data_file();
}

void clear_form_data() {
  form.input_error = 0;
  // These three texts have a width of their own, which assign_text respects; the names below are
  // of free length and can simply be emptied.
  for (std::string* text : {&form.title, &form.space_group, &form.zone_label}) lsu::assign_text(*text, "");
  for (std::string* name : {&form.full_code, &form.codefil, &form.working_dir}) name->clear();
  form.polar = 1;
  form.cel = 0;
  form.kvec = {};
  form.n_atoms = 0;
  form.atoms = {};
  // What was noted as unread belongs to the former file and must not influence may_write_without
  // for the next one.
  unread = {};
}

void put_form_data() {
  gui::WDialogSelect(Form_Dialog);
  gui::WDialogPutString(Fld_Code, form.codefil);
  // The directory flows from the process into the record here; get_form_data goes the other way
  // and moves the process to the directory typed in the form.
  lsu::set_text(form.working_dir, runtime_system::current_directory());
  gui::WDialogPutString(Fld_Working_Dir, form.working_dir);
  gui::WDialogPutString(Fld_Title, form.title);
  gui::WDialogPutString(Fld_Space_Group, form.space_group);
  // Grid cells are addressed by column, then row, both from 1, while kvec counts from 0: column 3
  // shows kvec[2].
  for (int j = 1; j <= 3; ++j) gui::WGridPutCellReal(Fld_Kvec_Grid, j, 1, form.kvec[j - 1], "(f9.5)");
  gui::WDialogPutString(Fld_Zone_Label, form.zone_label);
  gui::WDialogPutRadioButton(form.polar == 1 ? Fld_Polar : Fld_Axial);
  gui::WDialogPutCheckBox(Fld_Full_Irreps, form.full_irreps);
  gui::WDialogPutInteger(Fld_Atom_Count, form.n_atoms);
  gui::WDialogPutCheckBox(Fld_Cel, form.cel);
  gui::WDialogPutCheckBox(Fld_Subl, form.subl);
  if (form.n_atoms == 0) {
    gui::WDialogFieldState(Fld_Atom_Grid, gui::FieldDisabled);
    return;
  }
  show_atom_rows(form.n_atoms);
  for (int i = 1; i <= form.n_atoms; ++i) {
    const Form_Atom& atom = form.atoms[i - 1];
    gui::WGridPutCellString(Fld_Atom_Grid, 1, i, atom.symbol);
    gui::WGridPutCellReal(Fld_Atom_Grid, 2, i, atom.x, "(f9.5)");
    gui::WGridPutCellReal(Fld_Atom_Grid, 3, i, atom.y, "(f9.5)");
    gui::WGridPutCellReal(Fld_Atom_Grid, 4, i, atom.z, "(f9.5)");
  }
}

void get_form_data() {
  gui::WDialogSelect(Form_Dialog);
  form.input_error = 0;
  if (!get_text_field(Fld_Code, form.codefil, true))
    check_failed("Codefil isn't defined, please enter a code for files!");
  get_text_field(Fld_Working_Dir, form.working_dir, true);
  // The move happens even if another check fails. A blank directory is no error: the program just
  // stays where it is.
  if (!lsu::is_blank(form.working_dir)) gui::IOsDirChange(trim(form.working_dir));
  // The result is ignored because a blank title is allowed, unlike the code, the space group and
  // the zone label.
  get_text_field(Fld_Title, form.title);
  if (!get_text_field(Fld_Space_Group, form.space_group)) check_failed("Space Group isn't defined");

  bool kvec_read = true;
  for (int j = 1; j <= 3; ++j) {
    gui::WKitLastError();
    // Starting from the stored component means that a cell the kit leaves unset keeps its former
    // number.
    double k = form.kvec[j - 1];
    gui::WGridGetCellReal(Fld_Kvec_Grid, j, 1, k);
    // One bad cell settles the result for all three, yet the loop goes on so that the other
    // components are still taken over.
    kvec_read = kvec_read && gui::WKitLastError() == gui::ErrNone;
    form.kvec[j - 1] = static_cast<float>(k);
  }
  // kvec_fault judges the numbers only when all three were read, so the k-vector causes at most
  // one box.
  if (!kvec_read) check_failed("K-Vector isn't defined");
  else if (const std::string fault = gmodevec_smb_file::kvec_fault(form.kvec); !fault.empty())
    check_failed("K-Vector: " + fault);
  if (!get_text_field(Fld_Zone_Label, form.zone_label)) check_failed("Brillouin zone isn't defined");

  int position = 0;
  gui::WDialogGetRadioButton(Fld_Polar, position);
  form.polar = position == 1 ? 1 : 0;
  gui::WDialogGetCheckBox(Fld_Full_Irreps, form.full_irreps);
  gui::WDialogGetCheckBox(Fld_Cel, form.cel);
  gui::WDialogGetCheckBox(Fld_Subl, form.subl);
  gui::WDialogGetInteger(Fld_Atom_Count, form.n_atoms);
  // A form without atoms is accepted, and the atom checks below are skipped.
  if (form.n_atoms <= 0) return;

  bool atoms_read = true;
  for (int i = 1; i <= form.n_atoms; ++i) {
    Form_Atom& atom = form.atoms[i - 1];
    // The error is cleared once per row and tested once after its four cells, so a failure in any
    // of them or a blank symbol marks the whole grid, with a single box after the loop.
    gui::WKitLastError();
    std::string symbol;
    gui::WGridGetCellString(Fld_Atom_Grid, 1, i, symbol);
    lsu::assign_text(atom.symbol, lsu::adjustl(symbol));
    std::array<double, 3> x{atom.x, atom.y, atom.z};
    // Columns 2 to 4 hold the coordinates, column 1 being the symbol, so column 2 goes to x[0] and
    // column 4 to x[2].
    for (int j = 2; j <= 4; ++j) gui::WGridGetCellReal(Fld_Atom_Grid, j, i, x[j - 2]);
    atoms_read = atoms_read && gui::WKitLastError() == gui::ErrNone && !lsu::is_blank(atom.symbol);
    atom.x = static_cast<float>(x[0]);
    atom.y = static_cast<float>(x[1]);
    atom.z = static_cast<float>(x[2]);
  }
  if (!atoms_read) check_failed("Maybe some cells on Atoms informations aren't defined");
}

void atom_count_changed() {
  gui::WDialogSelect(Form_Dialog);
  int n = 0;
  // The count goes into a local variable: form.n_atoms changes only when get_form_data reads the
  // form.
  gui::WDialogGetInteger(Fld_Atom_Count, n);
  if (n <= 0) disable_atom_grid();
  else show_atom_rows(n);
}

void select_input_file() {
  std::string name;
  gui::WSelectFile("Modevec Input File|*.smb|", gui::SelectChangeDir, name, "Modevec Gui Interface");
  // Without a confirmed choice the record's names stay as they are.
  if (gui::WCommonDialogResult() != 1) return;
  lsu::set_text(form.full_code, small_calc_shell::code_of(name));
  lsu::set_text(form.codefil, small_calc_shell::file_part(form.full_code, form.dir_sep));
}

void select_working_directory() {
  std::string directory = trim(form.working_dir);
  gui::WSelectDir(gui::SelectChangeDir, directory, "Select Working Directory");
  if (gui::WCommonDialogResult() == 1) {
    gui::IOsDirChange(directory);
    lsu::set_text(form.working_dir, directory);
  }
  gui::WDialogSelect(Form_Dialog);
  // This runs after a cancelled dialog too, so the field shows the recorded directory again,
  // replacing text typed there but not yet read.
  gui::WDialogPutString(Fld_Working_Dir, form.working_dir);
}

void view_code_file(std::string_view ext) {
  small_calc_shell::view_in_editor_window("Modevec Text Editor", trim(form.codefil) + "." + std::string(ext));
}

void run_modevec() {
  // codefil has no folder part, so the job is looked for in the current directory; full_code
  // stands in only when codefil is blank. With code job, the argument is job.smb if job.cfl
  // exists, otherwise job.
  const std::string code = lsu::is_blank(form.codefil) ? trim(form.full_code) : trim(form.codefil);
  // Modevec reads code.cfl before code.smb: beside a code.cfl the job written is named whole
  const std::string job = runtime_system::file_exists(code + ".cfl") ? code + ".smb" : code;
  gui::WCursorShape(gui::CursorBusy);
  gui::WKitLastError();
  // The blocking call returns when Modevec has ended, so the listing opened below is the finished
  // one.
  gui::IOsCommand(modevec_program(), {job}, gui::ProcSilent + gui::ProcBlocked);
  // Only a program that was not found counts as not started; after any other error the listing is
  // still shown.
  const bool started = gui::WKitLastError() != gui::ErrNoProgram;
  gui::WCursorShape(gui::CursorArrow);
  // A listing left by an earlier run would otherwise be shown as this run's.
  if (!started) {
    latx_gui_messages::Error_Message("The program Modevec could not be started: it is not installed beside gmodevec "
                                     "nor found on the search path");
    return;
  }
  view_code_file("mvb");
}

void show_help() {
  if (lsu::is_blank(form.suite_dir)) return;
  const std::string sep(1, form.dir_sep);
  const std::string file = form.os_tag == "WIND" ? trim(form.suite_dir) + sep + "Help" + sep + "modevec.chm"
                                                 : trim(form.suite_dir) + sep + "Html" + sep + "modevec.html";
  gui::WHelpFile(file);
}

bool main_window_message(int type) {
  switch (type) {
    case gui::MsgCommand: return main_window_command(event.value1);
    case gui::MsgPushButton:
      // Any button other than Help opens the directory dialog, so a new button needs its own case
      // here.
      if (event.value1 == Button_Help) show_help();
      else select_working_directory();
      break;
    case gui::MsgCloseRequest: return false;
    case gui::MsgFieldChanged:
      // A field change carries the field in value2, whereas commands and buttons carry their
      // identifier in value1.
      if (event.value2 == Fld_Atom_Count) atom_count_changed();
      break;
    default: break;
  }
  return true;
}

int gmodevec_main() {
  // Bad irreps data ends the program while a file is being made: the user is told in a box first.
  pir_data::pir_stop_notice = [](const std::string& message) {
    latx_gui_messages::Error_Message(message + "\nThe irreps data file " + latx_string_utilities::trim(form.suite_dir) +
                                     form.dir_sep + "PIR_data.txt cannot be used: nothing is written, and gmodevec ends.");
  };
  // The names from the command line must be in the record before read_smb_file runs, and that call
  // needs the window to be open.
  get_command_line_code();
  open_main_window();
  gmodevec_smb_file::read_smb_file();
  // Field changes are accepted only after the first file is loaded, so filling the form at
  // start-up does not set off atom_count_changed.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  while (main_window_message(gui::WMessageWait(event))) {
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WindowCloseMain();
  gui::WKitShutdown();
  return 0;
}

}  // namespace gmodevec_main_window
