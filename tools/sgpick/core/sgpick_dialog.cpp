// The dialog of sgpick and its event loop.
#include "sgpick_dialog.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "gui_kit.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"
#include "sgpick_check.h"
#include "sgpick_reflections.h"
#include "sgpick_settings.h"

namespace sgpick_dialog {

namespace {

using namespace gui;
namespace str = latx_string_utilities;
using sgpick_settings::left_justified;
// This one settings object is shared with the readers and the check. The dialog holds its own copy
// of the values: Fill_Selection_Dialog pushes settings into it, and Read_Selection_Dialog pulls
// them back before a check runs.
sgpick_settings::Selection_Settings_Type& st = sgpick_settings::Selection_Settings;

// The index of a letter plus 1 is its option in System_Combo, so this order must stay that of the
// combo's list and of the heads in system_option: 'T' at index 2 is option 3, Tetragonal.
constexpr std::string_view system_letters = "MOTRHC";
// Upper bound of the real fields that have a range. It lies just below the largest
// single-precision value, because Read_Selection_Dialog narrows what is typed to float.
constexpr double largest_real = 0.34028e39;
// Set by run() once a check is about to start and cleared by open_selection_dialog; Exit writes
// its closing lines only when it is set.
bool info_window_used = false;

DialogField label(int id, const std::string& text, int parent) {
  return {.id = id, .kind = FieldStatic, .caption = text, .parent = parent};
}

// The enabled fields are those that Read_Selection_Dialog reads for a single-crystal format;
// powder_states is the exact reverse, so a change to one needs the same change in the other.
void single_crystal_states() {
  for (int id : {Sigma_Label, Sigma_Field}) WDialogFieldState(id, FieldEnabled);
  for (int id : {Max_Angle_Label, Max_Angle_Field, Fwhm_Label, Fwhm_Field}) WDialogFieldState(id, FieldDisabled);
}

void powder_states() {
  for (int id : {Sigma_Label, Sigma_Field}) WDialogFieldState(id, FieldDisabled);
  for (int id : {Max_Angle_Label, Max_Angle_Field, Fwhm_Label, Fwhm_Field}) WDialogFieldState(id, FieldEnabled);
}

// Takes option 1 to 3 of the format list. It leaves hkl_format alone: Read_Selection_Dialog
// derives that from the combo when the user presses Run.
void show_single_crystal(int option) {
  WDialogPutOption(Format_Combo, option);
  st.powder = false;
  single_crystal_states();
  WDialogPutReal(Sigma_Field, st.n_sigma, "(f4.2)");
}

void show_powder() {
  st.powder = true;
  WDialogPutOption(Format_Combo, 4);
  powder_states();
  WDialogPutReal(Max_Angle_Field, st.max_angle);
  WDialogPutReal(Fwhm_Field, st.n_fwhm);
}

// The option of the crystal-system list for the first three letters of a system's name; 0 for none.
int system_option(std::string_view name) {
  const std::string head(name.substr(0, std::min<std::size_t>(3, name.size())));
  // Listed in the order of the combo's options and compared with case: "Orthorhombic" gives "Ort",
  // index 1, option 2. A name that begins with "Tri" matches none and returns 0.
  constexpr std::array<std::string_view, 6> heads{"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
  for (std::size_t i = 0; i < heads.size(); ++i)
    if (head == heads[i]) return static_cast<int>(i) + 1;
  return 0;
}

// The first word of text that reads as a real number.
std::optional<float> next_real(const std::string& text) {
  // Words that do not read as a number are skipped, so text between the "Lambda:" mark and its
  // value does no harm, and whatever follows the first number is ignored.
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    float value = 0;
    std::string message;
    if (runtime_format::read_list(word, &message, value) == runtime_iostat::iostat_ok) return value;
  }
  return std::nullopt;
}

// The header of a CIF of reflections: false, after the library's message in an error box, when
// the file gives no cell, and then the dialog is left as it was. A file of reflections may hold
// no atoms and no group: the reader's failure on them leaves the cell read.
bool read_cif_header(const std::string& name, const std::vector<std::string>& lines) {
  namespace lsf = latx_structure_files;
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type group;
  latx_atoms::Atom_List_Type atoms;
  // The library keeps its error state in globals. It is cleared before the read so that the
  // message taken below belongs to this file, and again afterwards so that nothing is left over
  // for later calls.
  lsf::init_err_strfiles();
  lsf::Read_Structure_File(name, cell, group, atoms, "CIF");
  // Success is judged by three positive lengths and not by the error flag, which a file without
  // atoms or group may raise although its cell was read.
  const bool cell_read = std::all_of(cell.lengths.begin(), cell.lengths.end(), [](float v) { return v > 0.0f; });
  // The message has to be copied before the next call clears it.
  const std::string why = lsf::err_strfiles ? str::trim(str::adjustl(lsf::err_strfiles_mess)) : "no cell";
  lsf::init_err_strfiles();
  if (!cell_read) {
    latx_gui_messages::Error_Message("Error in " + name + ": " + why);
    return false;
  }
  // Nothing in the dialog or the settings has changed up to here, which is what lets the failing
  // return above promise that they stay as they were.
  st.powder = false;
  WDialogPutOption(Format_Combo, 3);
  WDialogPutString(Cell_Field, runtime_format::format_line("(3(2x,f15.5),3(2x,f8.4))", cell.lengths[0],
                                                           cell.lengths[1], cell.lengths[2], cell.angles[0],
                                                           cell.angles[1], cell.angles[2]));
  // The system comes from the space group if the library found one; otherwise from the
  // cell-setting item of the CIF, whose spellings, trigonal included, are mapped to options below.
  int option = system_option(group.Cryst_Sys);
  if (option == 0) {
    const std::string setting = sgpick_reflections::Get_Cif_Value(lines, "symmetry");
    const std::vector<std::pair<std::string, int>> names{
        {"monoclinic", 1}, {"orthorhombic", 2}, {"tetragonal", 3}, {"rhomboedric", 4}, {"trigonalh", 4},
        {"trigonal", 4},   {"rhombohedral", 4}, {"hexagonal", 5},  {"cubic", 6}};
    // The comparison is exact, so a setting written with capitals finds no match and the option
    // stays 0.
    for (const auto& [text, number] : names)
      if (setting == text) option = number;
  }
  // With option 0 the system already selected in the dialog is kept.
  if (option > 0) WDialogPutOption(System_Combo, option);
  const std::string wave = sgpick_reflections::Get_Cif_Value(lines, "wave");
  if (!str::is_blank(wave)) {
    // Read into a copy, so that a value that fails to read leaves the wavelength setting
    // unchanged; the field below then shows the old value.
    float lambda = st.wavelength;
    if (runtime_format::read_list(wave, lambda) == runtime_iostat::iostat_ok) st.wavelength = lambda;
  }
  WDialogPutReal(Lambda_Field, st.wavelength, "(f12.5)");
  return true;
}

// Takes what it can from the first two lines of a list file. Each mark is optional: one that is
// absent leaves its field and setting alone, and the function has no failure to report.
void read_list_header(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string line = lines[0].substr(0, 150);
  // The word "Pattern" in the first line marks powder data; any other first line selects option 1,
  // the Shelx format, which the user can still change in the combo.
  if (line.find("Pattern") != std::string::npos)
    show_powder();
  else
    show_single_crystal(1);
  WDialogPutReal(Threshold_Field, st.threshold, "(f8.2)");
  if (const std::size_t p = line.find("Lambda:"); p != std::string::npos) {
    // The line is cut after the seven characters of "Lambda:", so the search for "CELL:" below
    // sees only what follows the wavelength mark when there is one.
    line = line.substr(p + 7);
    if (const auto lambda = next_real(line)) {
      st.wavelength = *lambda;
      WDialogPutReal(Lambda_Field, st.wavelength, "(f12.4)");
    }
  }
  if (const std::size_t p = line.find("CELL:"); p != std::string::npos)
    WDialogPutString(Cell_Field, left_justified(line.substr(p + 5)));
  if (lines.size() < 2) return;
  const std::size_t p = lines[1].find("SPGr:");
  if (p == std::string::npos) return;
  // The symbol is the text between "SPGr:" and "<-"; without the arrow it is not used. From "SPGr:
  // P n m a <- ..." the symbol is "P n m a".
  const std::string after = left_justified(lines[1].substr(p + 5));
  const std::size_t arrow = after.find("<-");
  if (arrow == std::string::npos) return;
  const std::string symbol = left_justified(after.substr(0, arrow)).substr(0, 40);
  if (symbol.empty()) return;
  // Sets up the symbol tables before the symbol is looked up; sgpick_main removes them when the
  // program ends.
  latx_symmetry_tables::set_spgr_info();
  latx_crystallographic_symmetry::Space_Group_Type group;
  latx_crystallographic_symmetry::Set_SpaceGroup(symbol, group);
  if (const int option = system_option(group.Cryst_Sys); option > 0) WDialogPutOption(System_Combo, option);
}

void choose_reflection_file() {
  std::string path;
  WSelectFile("Reflections File|*.hkl;*.cif|", SelectChangeDir + SelectMustExist, path, "Load Reflections File");
  // Any result other than 1 leaves dialog and settings untouched.
  if (WCommonDialogResult() != 1) return;
  WDialogSelect(Dialog);
  // A file whose header cannot be taken leaves the dialog and the settings with the file they had.
  std::string file_before, code_before;
  WDialogGetString(File_Field, file_before);
  WDialogGetString(Code_Field, code_before);
  // Settings and fields are saved separately because they can differ: the file field gets the full
  // path, the setting only the name after the last separator.
  const std::string reflection_file = st.reflection_file, code_setting = st.code;
  const bool cif_chosen = st.cif_chosen;
  WDialogPutString(File_Field, path);
  const std::size_t separator = path.find_last_of("/\\");
  st.reflection_file = separator == std::string::npos ? path : path.substr(separator + 1);
  const std::string lowered = str::l_case(path);
  const std::size_t dot = lowered.rfind('.');
  // Tested on the lower-case path, so ".CIF" counts too. This flag selects the header reader and
  // keeps reflection_file_name from adding ".hkl".
  st.cif_chosen = dot != std::string::npos && lowered.substr(dot) == ".cif";
  std::string code;
  WDialogGetString(Code_Field, code);
  st.code = str::trim(code);
  if (st.code.empty()) {
    // Only an empty code is filled in, from the lower-case file name up to its first dot:
    // "Data.v2.hkl" gives "data". A code the user typed is kept.
    const std::string base = separator == std::string::npos ? lowered : lowered.substr(separator + 1);
    const std::size_t first_dot = base.find('.');
    st.code = first_dot == std::string::npos ? std::string() : base.substr(0, first_dot);
    WDialogPutString(Code_Field, st.code);
  }
  // False comes back only for a CIF without a cell. A file that cannot be opened returns true, so
  // its name stays in the dialog and the check reports it later.
  if (Read_Reflection_Header()) return;
  WDialogSelect(Dialog);
  WDialogPutString(File_Field, file_before);
  WDialogPutString(Code_Field, code_before);
  st.reflection_file = reflection_file, st.code = code_setting, st.cif_chosen = cif_chosen;
}

void show_help() {
  if (st.suite_directory.empty()) return;
  const std::string sep(1, st.path_separator);
  WHelpFile(st.system_tag == "WIND" ? st.suite_directory + sep + "Help" + sep + "sgpick.chm"
                                    : st.suite_directory + sep + "Html" + sep + "sgpick.html");
}

// "Run": the dialog read back and the check; false when the program must stop.
bool run() {
  st.error_flag = false;
  // The result is dropped on purpose: the call is meant to clear an earlier error, so that the
  // tests in Read_Selection_Dialog see only errors of their own fields.
  WKitLastError();
  Read_Selection_Dialog();
  // Input that was refused has already been reported, so the program goes on and the user can
  // correct the dialog.
  if (st.error_flag) return true;
  info_window_used = true;
  // Check_Failed also counts as going on; only Check_Stop ends the program.
  return sgpick_check::Select_Space_Groups() != sgpick_check::Check_Stop;
}

}  // namespace

// The option orders in this table are relied on elsewhere: systems 1 to 6 follow system_letters,
// the blank seventh reads back as ' ', formats 1 to 3 are hkl_format plus 1, and format 4 is
// powder data.
void register_dialog() {
  WDialogRegister({.id = Dialog, .title = "Sgpick Program", .fields = {
      {.id = General_Group, .kind = FieldGroup, .caption = "General Information"},
      label(1016, "CodeFile:", General_Group),
      {.id = Code_Field, .kind = FieldText, .parent = General_Group, .beside = true, .max_length = 40, .width = 20},
      label(1017, "Title:", General_Group),
      {.id = Title_Field, .kind = FieldText, .parent = General_Group, .beside = true, .max_length = 80, .width = 60},
      label(1019, "Cell Parameters:", General_Group),
      {.id = Cell_Field, .kind = FieldText, .parent = General_Group, .beside = true, .max_length = 80, .width = 60},
      label(1021, "Lambda:", General_Group),
      {.id = Lambda_Field, .kind = FieldReal, .parent = General_Group, .beside = true, .text = "0.0000",
       .format = "(f12.4)", .width = 12},
      label(1004, "Crystallographic System:", General_Group),
      {.id = System_Combo, .kind = FieldCombo, .parent = General_Group, .beside = true,
       .options = {"Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal/Rombohedral", "Hexagonal", "Cubic", " "},
       .option = 1, .width = 20},
      {.id = Centred_Check, .kind = FieldCheckBox, .caption = "Check centred lattices", .parent = General_Group,
       .beside = true, .checked = true},
      {.id = Reflection_Group, .kind = FieldGroup, .caption = "Reflection File"},
      label(1025, "File:", Reflection_Group),
      {.id = File_Field, .kind = FieldText, .parent = Reflection_Group, .beside = true, .max_length = 256,
       .width = 50},
      {.id = Browse_Button, .kind = FieldPushButton, .caption = "Browse...", .parent = Reflection_Group,
       .beside = true},
      label(1023, "Format:", Reflection_Group),
      {.id = Format_Combo, .kind = FieldCombo, .parent = Reflection_Group, .beside = true,
       .options = {"Single Crystal (Shelx Format)", "Single Crystal (Free Format)", "Single Crystal (CIF format)",
                   "Integrated Intensities (Powder data)"},
       .option = 1, .width = 34},
      {.id = Setting_Group, .kind = FieldGroup, .caption = "Setting Parameters"},
      label(1013, "Intensity observed Def. (% Max. Intensity):", Setting_Group),
      {.id = Threshold_Field, .kind = FieldReal, .parent = Setting_Group, .beside = true, .low = 0,
       .high = largest_real, .format = "(f8.2)", .width = 10},
      label(Sigma_Label, "Intensities > n * Sigma (Intensities) :", Setting_Group),
      {.id = Sigma_Field, .kind = FieldRealSpin, .parent = Setting_Group, .beside = true, .low = 0,
       .high = largest_real, .format = "(f4.2)", .step = 0.5, .width = 10},
      label(Max_Angle_Label, "Max. Scattering Variable:", Setting_Group),
      {.id = Max_Angle_Field, .kind = FieldReal, .parent = Setting_Group, .beside = true, .text = "0.0000",
       .format = "(f10.4)", .width = 10},
      label(Fwhm_Label, "Min. FWHM distance between 2 adjacent reflections:", Setting_Group),
      {.id = Fwhm_Field, .kind = FieldReal, .parent = Setting_Group, .beside = true, .text = "0.0000",
       .format = "(f10.4)", .width = 10},
      {.id = Run_Button, .kind = FieldPushButton, .caption = "Run", .default_button = true},
      {.id = Exit_Button, .kind = FieldPushButton, .caption = "Exit", .beside = true},
  }});
}

void Fill_Selection_Dialog() {
  WDialogSelect(Dialog);
  WDialogPutString(Code_Field, st.code);
  WDialogPutString(Title_Field, st.title);
  WDialogPutString(Cell_Field, "");
  // The cell field stays empty unless at least one length exceeds 0.1, so an unset cell is not
  // shown as a row of zeros.
  if (st.cell[0] > 0.1f || st.cell[1] > 0.1f || st.cell[2] > 0.1f)
    WDialogPutString(Cell_Field, runtime_format::format_line("(3f8.4,3f8.3)", st.cell[0], st.cell[1], st.cell[2],
                                                             st.cell[3], st.cell[4], st.cell[5]));
  if (st.wavelength > 0.05f) WDialogPutReal(Lambda_Field, st.wavelength, "(f12.4)");
  // A letter outside the list, such as the blank for no system, leaves the combo's selection as it
  // is.
  if (const std::size_t p = system_letters.find(st.crystal_system); p != std::string_view::npos)
    WDialogPutOption(System_Combo, static_cast<int>(p) + 1);
  WDialogPutCheckBox(Centred_Check, st.centred_cells == 'Y' ? 1 : 0);
  WDialogPutString(File_Field, st.reflection_file);
  if (st.hkl_format >= 0 && st.hkl_format <= 2) show_single_crystal(st.hkl_format + 1);
  if (st.powder) show_powder();
  WDialogPutReal(Threshold_Field, st.threshold, "(f8.2)");
}

void Read_Selection_Dialog() {
  WDialogSelect(Dialog);
  std::string text;
  WDialogGetString(Code_Field, text);
  st.code = str::trim(text).substr(0, 40);
  WDialogGetString(Title_Field, text);
  st.title = str::trim(text).substr(0, 80);
  std::string cell_text;
  WDialogGetString(Cell_Field, cell_text);
  std::array<float, 6> reals{};
  std::array<int, 6> ints{};
  int count = 0;
  str::getnum(cell_text, std::span<float>(reals), std::span<int>(ints), count);
  // Exactly six numbers are required. The early return keeps the previous cell, though code and
  // title have already been taken over.
  if (count != 6) {
    latx_gui_messages::Error_Message("Bad Cell Parameters!");
    st.error_flag = true;
    return;
  }
  st.cell = reals;
  bool failed = false;
  // The current value goes in as the start value, and an error in one field is remembered while
  // the others are still read, so that a single warning at the end covers them all.
  const auto real = [&](int field, float& value) {
    double v = value;
    WDialogGetReal(field, v);
    failed = failed || WKitLastError() != ErrNone;
    value = static_cast<float>(v);
  };
  real(Lambda_Field, st.wavelength);
  int ticked = 1;
  WDialogGetCheckBox(Centred_Check, ticked);
  st.centred_cells = ticked == 1 ? 'Y' : 'N';
  int option = 0;
  WDialogGetMenu(System_Combo, option);
  st.crystal_system = option >= 1 && option <= 6 ? system_letters[static_cast<std::size_t>(option - 1)] : ' ';
  WDialogGetString(File_Field, text);
  st.reflection_file = str::trim(text);
  real(Threshold_Field, st.threshold);
  WDialogGetMenu(Format_Combo, option);
  // Only the fields enabled for the chosen format are read; the parameters of the other kind of
  // data keep their earlier values.
  if (option >= 1 && option <= 3) {
    st.hkl_format = option - 1;
    st.powder = false;
    real(Sigma_Field, st.n_sigma);
  } else {
    st.powder = true;
    real(Max_Angle_Field, st.max_angle);
    real(Fwhm_Field, st.n_fwhm);
  }
  if (failed || st.reflection_file.empty()) {
    latx_gui_messages::Warning_Message("Please, Check your Input Information. Try again!");
    st.error_flag = true;
  }
}

bool Read_Reflection_Header() {
  WDialogSelect(Dialog);
  const std::string name = sgpick_reflections::reflection_file_name();
  std::vector<std::string> lines;
  // An unreadable file is not an error at this point: there is just no header to show.
  if (!sgpick_settings::read_text_lines(name, lines)) return true;
  if (st.cif_chosen) return read_cif_header(name, lines);
  read_list_header(lines);
  return true;
}

bool handle_message(int type, const MessageRecord& msg, bool& stop) {
  stop = false;
  if (type == MsgCloseRequest) return false;
  // Both values must name the format combo; other field changes fall through to the test for push
  // buttons and are ignored.
  if (type == MsgFieldChanged && msg.value1 == Format_Combo && msg.value2 == Format_Combo) {
    WDialogSelect(Dialog);
    int option = 1;
    WDialogGetMenu(Format_Combo, option);
    if (option == 4) {
      st.powder = true;
      powder_states();
    } else {
      // Options 1, 2 and 3 become 0, 1 and 2, the numbers by which Read_Observed_Reflections picks
      // the Shelx, free-format and CIF readers.
      st.hkl_format = option - 1;
      st.powder = false;
      single_crystal_states();
    }
    return true;
  }
  if (type != MsgPushButton) return true;
  switch (msg.value1) {
    case Help_Button: show_help(); break;
    case Browse_Button: choose_reflection_file(); break;
    case Run_Button:
      if (!run()) {
        // Both results end the loop, but stop is what makes Selection_Dialog_Loop return false and
        // the exit status 1.
        stop = true;
        return false;
      }
      break;
    case Exit_Button:
      // The closing lines need a window that is still open, since the user may have closed it
      // after the check.
      if (info_window_used && latx_gui_messages::scroll_window_open) {
        latx_gui_messages::Write_Scroll_Text("   ");
        latx_gui_messages::Write_Scroll_Text(" Program finished OK!");
        latx_gui_messages::Write_Scroll_Text("   ");
      }
      WDialogUnload(Dialog);
      return false;
    default: break;
  }
  return true;
}

bool open_selection_dialog() {
  st.error_flag = false;
  info_window_used = false;
  if (!st.settings_file.empty()) {
    sgpick_settings::Read_Selection_Settings();
    // Leaves before the dialog is registered, so a bad settings file ends the program without
    // showing it.
    if (st.error_flag) return false;
  }
  register_dialog();
  WDialogLoad(Dialog);
  WDialogShow(DialogModeless);
  Fill_Selection_Dialog();
  // Turned on after the dialog has been filled; handle_message depends on these messages to switch
  // the enabled fields when the format changes.
  WMessageAccept(MsgFieldChanged, true);
  return true;
}

bool Selection_Dialog_Loop() {
  if (!open_selection_dialog()) return false;
  MessageRecord msg;
  bool stop = false;
  for (;;) {
    const int type = WMessageWait(msg);
    if (!handle_message(type, msg, stop)) break;
  }
  // Exit and a close request leave stop false and so count as success.
  return !stop;
}

// The kit must be started and the hidden main window opened before any dialog call. Settings get
// their defaults before the command line is read, and the clean-up runs whether or not the loop
// succeeded.
int sgpick_main() {
  WKitStart();
  WindowOpen(WinHidden, {}, 0, "");
  sgpick_settings::Init_Selection_Settings();
  sgpick_settings::Get_Command_Line_Files();
  const bool ok = Selection_Dialog_Loop();
  latx_symmetry_tables::remove_spgr_info();
  WindowCloseMain();
  return ok ? 0 : 1;
}

}  // namespace sgpick_dialog
