// Difsim's main window, command loop and dialog.
#include "difsim_main_window.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "difsim_calculation.h"
#include "difsim_input.h"
#include "difsim_resources.h"
#include "difsim_settings.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "small_calc_shell.h"

namespace difsim_main_window {

namespace {

using namespace difsim_resources;
namespace lsu = latx_string_utilities;
using difsim_settings::settings;

std::string trim(std::string_view text) { return lsu::trim(text); }

constexpr std::array<int, 5> work_items = {Cmd_Close, Cmd_Save, Cmd_Save_As, Cmd_Print, Cmd_Calculate};
constexpr std::array<int, 18> work_fields = {Fld_Title, Fld_Space_Group, Fld_Cell, Fld_Supercell, Fld_Atom_Count,
                                             Fld_Lambda, Fld_Xrays, Fld_Neutrons, Fld_Fwhm, Fld_Range, Fld_Background,
                                             Fld_Lorentzian_Size, Fld_Gaussian_Size, Fld_Work_Dir, Fld_Browse,
                                             Fld_Output, Fld_Save_Atoms, Fld_Save_Reflections};

std::string current_directory() {
  std::string directory;
  gui::IOsDirName(directory);
  return directory;
}

// Clears the kit's error status before a read; read_failed tells whether the reads since failed.
void start_reading() { gui::WKitLastError(); }
bool read_failed(const char* message) {
  if (gui::WKitLastError() == gui::ErrNone) return false;
  latx_gui_messages::Error_Message(message);
  settings.command_state = 1;
  return true;
}

// A value of the state shown with the decimals it holds, at least those of the field's
// format (Fw.d), so that the dialog read back gives the value shown (a start of 8.125 where
// the field lays out F12.2); one of the cell or an atom with the decimals of the file read.
void put_cell(int grid, int column, int row, float value, int width, int decimals) {
  gui::WGridPutCellReal(grid, column, row, value, difsim_settings::held_fixed(value, width, decimals));
}
void put_read_cell(int grid, int column, int row, float value, int width, int decimals, int written) {
  gui::WGridPutCellReal(grid, column, row, value, difsim_settings::read_fixed(value, width, decimals, written));
}
void put_real(int field, float value, int width, int decimals) {
  gui::WDialogPutReal(field, value, difsim_settings::held_fixed(value, width, decimals));
}

// The decimals with which a cell of a grid writes its number (-1 when it holds none).
int cell_text_decimals(int grid, int column, int row) {
  std::string text;
  gui::WGridGetCellString(grid, column, row, text);
  return difsim_input::decimals_written(text);
}

float grid_real(int grid, int column) {
  double value = 0.0;
  gui::WGridGetCellReal(grid, column, 1, value);
  return static_cast<float>(value);
}

// The atom grid with rows for n atoms: rows 1..n enabled, the rest up to `shown` in state 2.
void size_atom_grid(int n, int shown) {
  if (n == 0) {
    gui::WDialogFieldState(Fld_Atoms, gui::FieldDisabled);
    return;
  }
  gui::WDialogFieldState(Fld_Atoms, gui::FieldEnabled);
  gui::WGridRows(Fld_Atoms, std::max(n, shown));
  for (int i = 1; i <= std::max(n, shown); ++i)
    for (int column = 1; column <= 7; ++column) gui::WGridStateCell(Fld_Atoms, column, i, i <= n ? 1 : 2);
}

void supercell_fields(bool active) {
  for (int field : {Fld_Distortion, Fld_Supercell_Dims, Fld_Save_Atoms})
    gui::WDialogFieldState(field, active ? gui::FieldEnabled : gui::FieldDisabled);
}

bool pattern_command(int id) {
  auto& s = settings;
  switch (id) {
    case Cmd_New: Reset_Pattern_Dialog(); break;
    case Cmd_Template:
      difsim_input::Write_Pattern_Template();
      difsim_input::Read_Pattern_Input();
      Fill_Pattern_Dialog();
      break;
    case Cmd_Open:
      difsim_input::Select_Pattern_Input();
      difsim_input::Read_Pattern_Input();
      // A cancelled dialog reads nothing; the program goes on.
      if (s.command_state == -1) s.command_state = 0;
      else Fill_Pattern_Dialog();
      break;
    case Cmd_Close:
      Read_Pattern_Dialog();
      if (s.command_state == 0) {
        difsim_input::Write_Pattern_Input();
        Reset_Pattern_Dialog();
        Set_Pattern_Menu_State(0);
      }
      break;
    case Cmd_Save:
      Read_Pattern_Dialog();
      if (s.command_state == 0) difsim_input::Write_Pattern_Input();
      break;
    case Cmd_Save_As:
      Read_Pattern_Dialog();
      if (s.command_state == 0) {
        lsu::assign_text(s.base_name, "");
        difsim_input::Write_Pattern_Input();
      }
      break;
    case Cmd_Exit: s.command_state = -1; break;
    case Cmd_Calculate:
      Read_Pattern_Dialog();
      if (s.command_state == 0) {
        gui::WCursorShape(gui::CursorBusy);
        difsim_calculation::Calculate_Powder_Pattern();
        gui::WCursorShape(gui::CursorArrow);
        if (s.command_state == 0) Launch_Pattern_Plot();
      }
      break;
    case Cmd_View_Results: View_Powder_Listing(); break;
    default: break;
  }
  if (s.command_state == -1) return false;
  if (s.command_state == 1) s.command_state = 0;
  return true;
}

}  // namespace

void Open_Pattern_Window() {
  settings.os_tag = gui::InfoOpSystem(gui::OsKind) == gui::OsWindows ? "WIND" : "UNIX";
  settings.path_sep = static_cast<char>(gui::InfoOpSystem(gui::OsSeparator));
  gui::WKitStart();
  register_resources();
  gui::WindowOpen(gui::WinSysMenu + gui::WinMinMax + gui::WinResizable + gui::WinStatusBar, {.x = 20, .y = 125},
                  Main_Menu, "Difsim Calculator", Main_Toolbar, Main_Dialog);
}

void Set_Pattern_Menu_State(int state) {
  for (int item : work_items) gui::WMenuSetState(item, gui::MenuEnabled, state);
  gui::WDialogSelect(Main_Dialog);
  for (int field : work_fields) gui::WDialogFieldState(field, state);
  for (int field : {Fld_Distortion, Fld_Supercell_Dims, Fld_Atoms}) gui::WDialogFieldState(field, gui::FieldDisabled);
}

void Fill_Pattern_Dialog() {
  const auto& s = settings;
  Set_Pattern_Menu_State(1);
  gui::WDialogPutString(Fld_Title, s.title);
  gui::WDialogPutString(Fld_Space_Group, s.spg.HM_Symb);
  for (int i = 0; i < 3; ++i) {
    put_read_cell(Fld_Cell, i + 1, 1, s.cell.lengths[i], 14, 5, s.cell_decimals[i]);
    put_read_cell(Fld_Cell, i + 4, 1, s.cell.angles[i], 8, 3, s.cell_decimals[i + 3]);
  }
  supercell_fields(s.supercell_active);
  gui::WDialogPutCheckBox(Fld_Supercell, s.supercell_active ? 1 : 0);
  if (s.supercell_active) {
    put_real(Fld_Distortion, s.random_distortion, 10, 2);
    const std::array<int, 3> dims = {s.N1, s.N2, s.N3};
    for (int i = 0; i < 3; ++i) gui::WGridPutCellInteger(Fld_Supercell_Dims, i + 1, 1, dims[i]);
  }
  const int n = s.atoms.natoms;
  gui::WDialogPutInteger(Fld_Atom_Count, n);
  gui::WGridRows(Fld_Atoms, std::max(n, 5));
  size_atom_grid(n, 5);
  // the decimals of the atoms as the file read writes them, where it does
  std::vector<std::array<int, 5>> written = s.atom_decimals;
  written.resize(static_cast<std::size_t>(std::max(n, 0)), {-1, -1, -1, -1, -1});
  for (int i = 1; i <= n; ++i) {
    const auto& a = s.atoms.atoms(i);
    gui::WGridPutCellString(Fld_Atoms, 1, i, trim(a.label));
    gui::WGridPutCellString(Fld_Atoms, 2, i, trim(a.chem_symbol));
    const auto& read = written[static_cast<std::size_t>(i - 1)];
    for (int k = 0; k < 3; ++k) put_read_cell(Fld_Atoms, 3 + k, i, a.x[k], 10, 4, read[k]);
    put_read_cell(Fld_Atoms, 6, i, a.biso, 12, 4, read[3]);
    put_read_cell(Fld_Atoms, 7, i, a.occ, 10, 4, read[4]);
  }
  put_real(Fld_Lambda, s.lambda, 12, 5);
  gui::WDialogPutRadioButton(s.radiation == 0 ? Fld_Xrays : Fld_Neutrons);
  const std::array<float, 4> uvwx = {s.U, s.V, s.W, s.X};
  for (int i = 0; i < 4; ++i) put_cell(Fld_Fwhm, i + 1, 1, uvwx[i], 10, 5);
  put_cell(Fld_Range, 1, 1, s.tth_min, 12, 2);
  put_cell(Fld_Range, 2, 1, s.step, 12, 4);
  put_cell(Fld_Range, 3, 1, s.tth_max, 12, 2);
  put_real(Fld_Background, s.background, 12, 3);
  put_real(Fld_Lorentzian_Size, s.lorentzian_size, 12, 3);
  put_real(Fld_Gaussian_Size, s.gaussian_size, 12, 3);
  gui::WDialogPutString(Fld_Work_Dir, current_directory());
  if (!lsu::is_blank(s.output_file)) gui::WDialogPutString(Fld_Output, trim(s.output_file));
  else if (!lsu::is_blank(s.base_name)) gui::WDialogPutString(Fld_Output, trim(s.base_name) + "_dfsm.dat");
  gui::WDialogPutCheckBox(Fld_Save_Atoms, s.save_atom_list ? 1 : 0);
  gui::WDialogPutCheckBox(Fld_Save_Reflections, s.save_reflections ? 1 : 0);
}

void Read_Pattern_Dialog() {
  auto& s = settings;
  gui::WDialogSelect(Main_Dialog);
  std::string text;
  gui::WDialogGetString(Fld_Title, text);
  lsu::assign_text(s.title, text);
  gui::WDialogGetString(Fld_Space_Group, text);
  // The symbol shown unchanged keeps the group held: one read from a list of
  // operators, which no symbol names, stays as it was read.
  if (s.spg.Multiplicity <= 0 || trim(text) != trim(s.spg.HM_Symb)) {
    latx_crystallographic_symmetry::Set_SpaceGroup(text.substr(0, 40), s.spg);
    s.group_notes.clear();
  }
  start_reading();
  latx_math_3d::vec3<float> lengths{}, angles{};
  for (int i = 0; i < 3; ++i) {
    lengths[i] = grid_real(Fld_Cell, i + 1);
    angles[i] = grid_real(Fld_Cell, i + 4);
  }
  if (read_failed("Problems reading cell parameters!")) return;
  // Parameters that make no cell are refused, not passed over for the cell held before.
  if (const std::string fault = latx_crystal_metrics::cell_fault(lengths, angles); !fault.empty()) {
    latx_gui_messages::Error_Message("Problems reading cell parameters: " + fault);
    s.command_state = 1;
    return;
  }
  latx_crystal_metrics::set_crystal_cell(lengths, angles, s.cell);
  for (int i = 0; i < 6; ++i) s.cell_decimals[i] = cell_text_decimals(Fld_Cell, i + 1, 1);
  // Each step reads into locals and stores them only once it has read cleanly: a failing step leaves
  // the state as it was, the steps before it stay stored.
  int tick = 0;
  gui::WDialogGetCheckBox(Fld_Supercell, tick);
  if (tick == 1) {
    start_reading();
    double d = 0.0;
    gui::WDialogGetReal(Fld_Distortion, d);
    if (read_failed("Problem reading Random distortion parameter!")) return;
    start_reading();
    int dims[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) gui::WGridGetCellInteger(Fld_Supercell_Dims, i + 1, 1, dims[i]);
    if (read_failed("Problem reading the Overlatt dimensions!")) return;
    s.random_distortion = static_cast<float>(d);
    s.N1 = dims[0];
    s.N2 = dims[1];
    s.N3 = dims[2];
  }
  s.supercell_active = tick == 1;
  int n = 0;
  gui::WDialogGetInteger(Fld_Atom_Count, n);
  if (n <= 0) {
    latx_gui_messages::Error_Message("No atoms was defined!");
    s.command_state = 1;
    return;
  }
  latx_atoms::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(n, atoms);
  std::vector<std::array<int, 5>> written(static_cast<std::size_t>(n));
  start_reading();
  for (int i = 1; i <= n; ++i) {
    auto& a = atoms.atoms(i);
    for (int k = 0; k < 5; ++k) written[static_cast<std::size_t>(i - 1)][k] = cell_text_decimals(Fld_Atoms, 3 + k, i);
    gui::WGridGetCellString(Fld_Atoms, 1, i, text);
    lsu::assign_text(a.label, text);
    gui::WGridGetCellString(Fld_Atoms, 2, i, text);
    lsu::assign_text(a.chem_symbol, text);
    lsu::assign_text(a.scat_symbol, text.substr(0, 2));
    for (int k = 0; k < 3; ++k) {
      double x = 0.0;
      gui::WGridGetCellReal(Fld_Atoms, 3 + k, i, x);
      a.x[k] = static_cast<float>(x);
    }
    double value = 0.0;
    gui::WGridGetCellReal(Fld_Atoms, 6, i, value);
    a.biso = static_cast<float>(value);
    gui::WGridGetCellReal(Fld_Atoms, 7, i, value);
    a.occ = static_cast<float>(value);
  }
  if (read_failed("Problem reading atoms parameters!")) return;
  s.atoms = std::move(atoms);
  s.atom_decimals = std::move(written);
  start_reading();
  double value = 0.0;
  gui::WDialogGetReal(Fld_Lambda, value);
  if (read_failed("Problem reading wavelength value!")) return;
  if (!(value > 0.0)) {
    latx_gui_messages::Error_Message("The wavelength must be above 0!");
    s.command_state = 1;
    return;
  }
  s.lambda = static_cast<float>(value);
  int button = 0;
  gui::WDialogGetRadioButton(Fld_Xrays, button);
  s.radiation = button - 1;
  start_reading();
  float fwhm[4];
  for (int i = 0; i < 4; ++i) fwhm[i] = grid_real(Fld_Fwhm, i + 1);
  if (read_failed("Problem reading UVW, X parameters!")) return;
  s.U = fwhm[0];
  s.V = fwhm[1];
  s.W = fwhm[2];
  s.X = fwhm[3];
  start_reading();
  float range[3];
  for (int i = 0; i < 3; ++i) range[i] = grid_real(Fld_Range, i + 1);
  if (read_failed("Problem reading Thmin, Step, Thmax parameters!")) return;
  s.tth_min = range[0];
  s.step = range[1];
  s.tth_max = range[2];
  difsim_settings::Set_Max_Sinthl();
  start_reading();
  gui::WDialogGetReal(Fld_Background, value);
  if (read_failed("Problem reading Background level!")) return;
  s.background = static_cast<float>(value);
  start_reading();
  double gaussian = 0.0;
  gui::WDialogGetReal(Fld_Lorentzian_Size, value);
  gui::WDialogGetReal(Fld_Gaussian_Size, gaussian);
  if (read_failed("Problem reading Lorentzian/Gaussian size parameter!")) return;
  s.lorentzian_size = static_cast<float>(value);
  s.gaussian_size = static_cast<float>(gaussian);
  gui::WDialogGetString(Fld_Work_Dir, text);
  lsu::assign_text(s.work_dir, text);
  if (!lsu::is_blank(s.work_dir)) gui::IOsDirChange(trim(s.work_dir));
  gui::WDialogGetString(Fld_Output, text);
  std::string output = trim(text.substr(0, 80));
  if (output.empty()) output = trim(s.base_name) + "_dfsm";
  if (output.find(".dat") == std::string::npos) output += ".dat";
  lsu::assign_text(s.output_file, output);
  if (s.supercell_active) {
    gui::WDialogGetCheckBox(Fld_Save_Atoms, tick);
    s.save_atom_list = tick == 1;
  }
  gui::WDialogGetCheckBox(Fld_Save_Reflections, tick);
  s.save_reflections = tick == 1;
}

void Reset_Pattern_Dialog() {
  difsim_settings::Set_Default_Settings();
  Set_Pattern_Menu_State(1);
  for (int field : {Fld_Title, Fld_Space_Group, Fld_Cell, Fld_Distortion, Fld_Atoms, Fld_Lambda, Fld_Fwhm, Fld_Range,
                    Fld_Background, Fld_Lorentzian_Size, Fld_Gaussian_Size, Fld_Output})
    gui::WDialogClearField(field);
  gui::WDialogPutCheckBox(Fld_Supercell, 0);
  for (int i = 1; i <= 3; ++i) gui::WGridPutCellInteger(Fld_Supercell_Dims, i, 1, 1);
  gui::WDialogPutInteger(Fld_Atom_Count, 0);
  gui::WDialogFieldState(Fld_Atoms, gui::FieldDisabled);
  gui::WDialogPutRadioButton(Fld_Xrays);
  gui::WDialogPutString(Fld_Work_Dir, current_directory());
  gui::WDialogPutCheckBox(Fld_Save_Atoms, 0);
  gui::WDialogPutCheckBox(Fld_Save_Reflections, 0);
}

void On_Pattern_Field_Changed(int field) {
  gui::WDialogSelect(Main_Dialog);
  int value = 0;
  switch (field) {
    case Fld_Supercell:
      gui::WDialogGetCheckBox(Fld_Supercell, value);
      supercell_fields(value == 1);
      break;
    case Fld_Atom_Count:
      gui::WDialogGetInteger(Fld_Atom_Count, value);
      size_atom_grid(value, 9);
      break;
    case Fld_Save_Atoms:
      gui::WDialogGetCheckBox(Fld_Save_Atoms, value);
      settings.save_atom_list = value == 1;
      break;
    case Fld_Save_Reflections:
      gui::WDialogGetCheckBox(Fld_Save_Reflections, value);
      settings.save_reflections = value == 1;
      break;
    default: break;
  }
}

void Select_Work_Directory() {
  std::string directory = current_directory();
  gui::WSelectDir(gui::SelectChangeDir, directory, "Selecting Work Directory for Difsim");
  if (gui::WCommonDialogResult() != 1) directory = current_directory();
  lsu::assign_text(settings.work_dir, directory);
  gui::WDialogSelect(Main_Dialog);
  gui::WDialogPutString(Fld_Work_Dir, trim(settings.work_dir));
}

void Launch_Pattern_Plot() {
  const std::string file = trim(settings.output_file);
  if (!runtime_system::file_exists(file)) {
    latx_gui_messages::Error_Message("Sorry, the file " + file + " was not found");
    return;
  }
  gui::IOsCommand("lumeo-2006", {file}, 0);
}

void View_Powder_Listing() {
  const std::string file = trim(settings.base_name) + ".powder";
  if (!runtime_system::file_exists(file)) {
    latx_gui_messages::Info_Message("The file " + file + " does not exist!");
    return;
  }
  small_calc_shell::view_in_editor_window("Dfsm Text Editor", file);
}

bool pattern_message(int type) {
  switch (type) {
    case gui::MsgCommand: return pattern_command(event.value1);
    case gui::MsgPushButton:
      if (event.value1 == Fld_Browse) Select_Work_Directory();
      break;
    case gui::MsgFieldChanged:
      if (event.value1 == event.value2) On_Pattern_Field_Changed(event.value1);
      break;
    case gui::MsgCloseRequest: return false;
    default: break;
  }
  return true;
}

void Pattern_Dialog_Loop() {
  auto& s = settings;
  s.command_state = 0;
  for (std::string* name : {&s.input_file, &s.base_name, &s.output_file, &s.work_dir}) lsu::assign_text(*name, "");
  difsim_settings::Set_Default_Settings();
  Set_Pattern_Menu_State(0);
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  while (pattern_message(gui::WMessageWait(event))) {
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
}

int difsim_main() {
  Open_Pattern_Window();
  Pattern_Dialog_Loop();
  gui::WindowCloseMain();
  gui::WKitShutdown();
  return 0;
}

}  // namespace difsim_main_window
