/*
 * Sets up phase 1 and pattern 1 of the shared control model for a pattern calculation, through a
 * dialog with two tab pages. Simple_Calculation_Template registers and loads the dialogs, resets
 * the two file-scope marks, greys the fields that do not apply yet and hands events to a callback.
 * Field changes adjust which fields are enabled, import buttons run a loader and then refill the
 * pages from the model, and OK goes to accept, which writes the pattern settings or refuses to
 * close. Field calls act on the currently selected dialog, so a function either selects its own
 * first or relies on its caller having done so.
 */
#include "calculation_template.h"

#include <algorithm>
#include <string>

#include "control_model.h"
#include "dialog_fields.h"
#include "editor_sections.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "irf_tool.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "structure_importers.h"

namespace calculation_template {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace rf = run_files;
using latx_gui_messages::Error_Message;

constexpr int Xray = 1377, Neutron = 1379, Tof = 1384, Default_Values = 1245, Irf_File = 1450, Irf_Name = 1370,
              Browse = 1105, Ascii = 1456, Cif = 1452, Shelx = 1451, Tabs = 1388;
constexpr int Cell_Grid = 1372, Group_Field = 1373, Magnetic_Box = 1375, Operators_Spin = 1390, Operators_Grid = 1376;
// Max_Rows caps the atoms, moments and operators grids alike, and the atom count that
// Fill_Template_Panels shows.
constexpr int Atoms_Grid = 1374, Moments_Grid = 1395, Max_Rows = 100;
constexpr int Name_Length = rf::Name_Width;  // the resolution file name as the run holds it, a deep folder included
// The profile slots of phase 1 that a resolution file gives instead: U, V, W
// (the sigmas of time of flight), Asy1, X, Y, the Lorentzian strain, GauSiz,
// Asy2 to Asy4, U2, V2, W2 of the second wavelength, Ur, Vr, Wr, Etar0 and the
// thermal alpha and beta.
constexpr int Instrument_Slots[] = {3, 4, 5, 14, 15, 16, 33, 34, 35, 36, 37, 43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63};

// Structure_Mark tells accept to keep the phase in the model instead of starting a new one.
// Magnetic_Mark carries the check box of the cell page over to the atoms page, where it enables
// the moments grid. Both outlive the dialog, so each opening resets them.
bool Structure_Mark = false, Magnetic_Mark = false;

GridColumn real_column(const char* heading, const char* format) {
  return {.kind = FieldReal, .heading = heading, .width = 10, .format = format};
}
std::vector<std::string> atom_labels() {
  std::vector<std::string> labels;
  for (int n = 1; n <= Max_Rows; ++n) labels.push_back("Atom #" + std::to_string(n));
  return labels;
}

void register_dialogs() {
  WDialogRegister(
      {.id = Cell_Page, .title = "Cell Parameters/ SpaceGroup",
       .fields = {{.id = Cell_Grid, .kind = FieldGrid, .height = 1,
                   .columns = {real_column("a", "(f11.6)"), real_column("b", "(f11.6)"), real_column("c", "(f11.6)"),
                               real_column("alpha", "(f11.3)"), real_column("beta", "(f11.3)"),
                               real_column("gamma", "(f11.3)")},
                   .rows = 1, .max_rows = 1},
                  {.id = Group_Field, .kind = FieldText, .caption = "Space Group:", .max_length = 20, .width = 20},
                  {.id = Magnetic_Box, .kind = FieldCheckBox, .caption = "Magnetic Phase"},
                  {.id = Operators_Spin, .kind = FieldIntegerSpin, .caption = "Number of total Operators:",
                   .text = "0", .low = 0, .high = 300},
                  {.id = Operators_Grid, .kind = FieldGrid, .height = 5,
                   .columns = {{.kind = FieldInteger, .heading = "Num", .width = 5},
                               {.kind = FieldText, .heading = "Symmetry", .width = 30},
                               real_column("Phase", "(f8.4)")},
                   .rows = 1, .max_rows = Max_Rows}}});
  WDialogRegister(
      {.id = Atoms_Page, .title = "Atoms Information",
       .fields = {{.id = Atoms_Grid, .kind = FieldGrid, .height = 6,
                   .columns = {{.kind = FieldText, .heading = "Name", .width = 6, .max_length = 6},
                               {.kind = FieldText, .heading = "Type", .width = 5, .max_length = 4},
                               real_column("X", "(f10.5)"), real_column("Y", "(f10.5)"), real_column("Z", "(f10.5)"),
                               real_column("B", "(f10.5)"), real_column("Occ", "(f10.5)")},
                   .rows = 1, .max_rows = Max_Rows, .row_labels = atom_labels()},
                  {.id = Moments_Grid, .kind = FieldGrid, .height = 4,
                   .columns = {real_column("Rx", "(f8.4)"), real_column("Ry", "(f8.4)"), real_column("Rz", "(f8.4)"),
                               real_column("Ix", "(f8.4)"), real_column("Iy", "(f8.4)"), real_column("Iz", "(f8.4)"),
                               real_column("MPhase", "(f8.4)")},
                   .rows = 1, .max_rows = Max_Rows, .row_labels = atom_labels()}}});
  // The radio buttons form two groups through their parent, 1380 and 1381. Radio_Position is asked
  // with the first button of a group and its answer is compared with the order given here, so
  // reordering the buttons changes what accept and resolution_state choose.
  WDialogRegister(
      {.id = Dialog_Id, .title = "Simple Calculation Template",
       .fields = {{.id = 1380, .kind = FieldGroup, .caption = "Type"},
                  {.id = Xray, .kind = FieldRadio, .caption = "Xray", .parent = 1380, .checked = true},
                  {.id = Neutron, .kind = FieldRadio, .caption = "Neutron", .parent = 1380, .beside = true},
                  {.id = Tof, .kind = FieldRadio, .caption = "T.O.F.", .parent = 1380, .beside = true},
                  {.id = 1381, .kind = FieldGroup, .caption = "Instrumental Resolution File"},
                  {.id = Default_Values, .kind = FieldRadio, .caption = "Default values", .parent = 1381,
                   .checked = true},
                  {.id = Irf_File, .kind = FieldRadio, .caption = "IRF File", .parent = 1381, .beside = true},
                  {.id = Irf_Name, .kind = FieldText, .parent = 1381, .max_length = Name_Length, .width = 40},
                  {.id = Browse, .kind = FieldPushButton, .caption = "Browse", .parent = 1381, .beside = true},
                  {.id = 1382, .kind = FieldGroup, .caption = "Import Files"},
                  {.id = Ascii, .kind = FieldPushButton, .caption = "Ascii", .parent = 1382},
                  {.id = Cif, .kind = FieldPushButton, .caption = "Cif", .parent = 1382, .beside = true},
                  {.id = Shelx, .kind = FieldPushButton, .caption = "Shelx", .parent = 1382, .beside = true},
                  {.id = Tabs, .kind = FieldTab, .pages = {Cell_Page, Atoms_Page}},
                  {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                  {.id = 1, .kind = FieldPushButton, .caption = "OK", .beside = true, .default_button = true},
                  {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}}});
}

void operator_spin_colours() { WDialogSetColour(Operators_Spin, -1, df::Yellow); }

// Needs the cell page selected by the caller. Below 1 the grid is greyed and keeps its rows;
// otherwise it gets n rows up to Max_Rows, so a spin value of 12 gives 12 rows and 250 gives 100.
void operator_rows(int n) {
  if (n < 1) {
    WDialogFieldState(Operators_Grid, FieldDisabled);
    return;
  }
  WDialogFieldState(Operators_Grid, FieldEnabled);
  WGridRows(Operators_Grid, std::min(n, Max_Rows));
}

void resolution_state() {
  WDialogSelect(Dialog_Id);
  // Position 2 in this group is the IRF File button; the name and Browse are of use only with it.
  const int state = df::Radio_Position(Default_Values) == 2 ? FieldEnabled : FieldDisabled;
  WDialogFieldState(Irf_Name, state);
  WDialogFieldState(Browse, state);
}

void browse() {
  std::string name;
  WSelectFile("Name of Intrumental Resolution File|*.irf|", SelectChangeDir, name, "IRF Files");
  if (WCommonDialogResult() == 1) {
    name = lsu::trim(name);
    // The dot is looked for after the last separator only, so that a dot in a folder name does not
    // count as an extension: "/data.old/d1" becomes "/data.old/d1.irf", while "/data/d1.irf" stays
    // as it is. Both slash directions are accepted as separators.
    const std::size_t base = name.find_last_of("/\\");
    if (name.find('.', base == std::string::npos ? 0 : base + 1) == std::string::npos) name += ".irf";
  } else {
    // Any other result of the selector empties the name, and the field below is then blanked too.
    name.clear();
  }
  WDialogSelect(Dialog_Id);
  WDialogPutString(Irf_Name, name);
}

// One path for the three import buttons. The loader runs first because the panels are filled from
// phase 1 of the model, and the mark then makes OK keep that phase.
void import(void (*load)()) {
  load();
  Fill_Template_Panels();
  Structure_Mark = true;
}

// The fresh model of OK without a structure.
void fresh_model() {
  structure_importers::Start_New_Model();
  // A title that is already set stays; only a blank one gets this text.
  if (lsu::is_blank(Head.Title)) lsu::assign_text(Head.Title, "COMM ");
}

// OK; false, with the message shown, when the dialog stays open.
bool accept() {
  WDialogSelect(Dialog_Id);
  // Comes before the pattern settings so that they are written into the new model. When OK is
  // refused the mark stays false, so the next OK starts afresh and sets everything again.
  if (!Structure_Mark) fresh_model();
  es::New_File_Flag = true;
  Pattern_Type& pattern = Patterns(1);
  pattern.Ls2 = 4;
  // The positions follow the order of the Type group: the second button, Neutron, gives Job 3, the
  // third, T.O.F., gives -3 and also sets Uni, and the first falls to the default, 2.
  switch (df::Radio_Position(Xray)) {
    case 2: pattern.Job = 3; break;
    case 3:
      pattern.Job = -3;
      pattern.Uni = 1;
      break;
    default: pattern.Job = 2; break;
  }
  // With default values no file is needed, so the name field is not even looked at.
  if (df::Radio_Position(Default_Values) != 2) {
    pattern.Prf = 3;
    return true;
  }
  std::string name;
  WDialogGetString(Irf_Name, name);
  // The text is cut to the width the run holds before it is trimmed, so the existence check below
  // tests the same name that is stored.
  name = lsu::trim(name.substr(0, std::min<std::size_t>(Name_Length, name.size())));
  if (name.empty()) {
    Error_Message("Instrumental Resolution File is neccesary...");
    return false;
  }
  if (!es::File_Exists(name)) {
    Error_Message("The Instrumental Resolution File " + name + " cannot be opened");
    return false;
  }
  // The name is stored before the reading, because Read_Resolution_File is handed just the pattern
  // number and the type.
  lsu::assign_text(rf::Resolution_File_Name(1), name);
  pattern.Res = irf_tool::Irf_Resolution_Type(name);
  if (pattern.Res != 0) {
    // Cleared first so that an error left from earlier work is not taken for a failure of this
    // reading. After a failure it is cleared again, so that the error does not outlast the
    // message.
    rf::Run_Error_Flag = 0;
    resolution_file::Read_Resolution_File(1, pattern.Res);
    if (rf::Run_Error_Flag != 0) {
      rf::Run_Error_Flag = 0;
      Error_Message(lsu::trim(rf::Run_Error_Text));
      return false;
    }
    Phase_Pattern_Type& pp = Phase_Patterns(1, 1);
    // Done only after a successful reading, so a file that fails leaves the profile slots of the
    // phase untouched.
    for (const int slot : Instrument_Slots) pp.Prof_Par(slot) = 0.0f;
    // Types 5 and 6 also set the profile number of the phase; with other types Npr keeps its
    // value.
    if (pattern.Res == 5) pp.Npr = 9;
    if (pattern.Res == 6) pp.Npr = 10;
  }
  pattern.Prf = 3;
  return true;
}

// Here field is 0 when the event does not concern a single field. The cell page then just gets its
// colour again, while the atoms page sets the moments grid whatever the field.
void page_changed(int page, int field) {
  WDialogSelect(page);
  if (page == Cell_Page) {
    operator_spin_colours();
    if (field == Magnetic_Box) {
      Magnetic_Mark = df::Check_State(Magnetic_Box) != 0;
      WDialogFieldState(Operators_Spin, Magnetic_Mark ? FieldEnabled : FieldDisabled);
      // Ticking the box with the spin still at 0 leaves the grid greyed; it opens once the spin
      // rises to 1 or more. Clearing the box greys both.
      if (Magnetic_Mark && df::Integer_Value(Operators_Spin) > 0)
        operator_rows(df::Integer_Value(Operators_Spin));
      else if (!Magnetic_Mark)
        WDialogFieldState(Operators_Grid, FieldDisabled);
    } else if (field == Operators_Spin) {
      operator_rows(df::Integer_Value(Operators_Spin));
    }
  } else if (page == Atoms_Page) {
    WDialogFieldState(Moments_Grid, Magnetic_Mark ? FieldEnabled : FieldDisabled);
  }
}

}  // namespace

void Fill_Template_Panels() {
  WDialogSelect(Cell_Page);
  const Phase_Pattern_Type& pp = Phase_Patterns(1, 1);
  // Cell parameters 1 to 3 are the lengths, shown with six decimals, and 4 to 6 the angles, with
  // three, matching the column formats of the grid.
  for (int e = 1; e <= 6; ++e) df::Show_Cell_Real(Cell_Grid, e, 1, pp.Cell_Par(e), e <= 3 ? "(f11.6)" : "(f11.3)");
  WDialogPutString(Group_Field, lsu::trim(Phases(1).SpG_Symbol));
  WDialogFieldState(Operators_Spin, FieldDisabled);
  WDialogFieldState(Operators_Grid, FieldDisabled);
  WDialogSelect(Atoms_Page);
  // Keeps the loop within the grid: a phase of 130 atoms shows its first 100, and a negative count
  // shows none.
  const int nat = std::clamp(Phases(1).Nat, 0, Max_Rows);
  WGridRows(Atoms_Grid, nat);
  for (int k = 1; k <= nat; ++k) {
    const Atom_Type& a = Atoms(k);
    WGridLabelRow(Atoms_Grid, k, "Atom #" + std::to_string(k));
    WGridPutCellString(Atoms_Grid, 1, k, lsu::trim(a.Atom));
    WGridPutCellString(Atoms_Grid, 2, k, lsu::trim(a.Typ));
    // Columns 1 and 2 hold the name and type, so parameter s goes to column s + 2: X, the first,
    // to column 3 and Occ, the fifth, to column 7.
    for (int s = 1; s <= 5; ++s) df::Show_Cell_Real(Atoms_Grid, s + 2, k, a.Atom_Par(s), "(f10.5)");
  }
  WDialogFieldState(Moments_Grid, FieldDisabled);
}

void Simple_Calculation_Template(std::optional<std::string> structure) {
  register_dialogs();
  Structure_Mark = Magnetic_Mark = false;
  WDialogLoad(Dialog_Id);
  WDialogSelect(Cell_Page);
  operator_spin_colours();
  WDialogFieldState(Operators_Spin, FieldDisabled);
  WDialogFieldState(Operators_Grid, FieldDisabled);
  WDialogSelect(Atoms_Page);
  WDialogFieldState(Moments_Grid, FieldDisabled);
  WDialogSelect(Dialog_Id);
  WDialogFieldState(Irf_Name, FieldDisabled);
  WDialogFieldState(Browse, FieldDisabled);
  if (structure) {
    Fill_Template_Panels();
    Structure_Mark = true;
  }
  // Fill_Template_Panels leaves the atoms page selected, so the main dialog is selected again
  // before the loop starts.
  WDialogSelect(Dialog_Id);
  // A named object, so that it lives until Run_Dialog has returned; an unnamed temporary would be
  // gone before the first event.
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Dialog_Id, "dialog_template.htm", [](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      if (e.win == Dialog_Id) resolution_state();
      // The two values agree when the event stays within one field; when they differ, page_changed
      // gets 0 instead of a field.
      if (e.win == Cell_Page || e.win == Atoms_Page) page_changed(e.win, e.value1 == e.value2 ? e.value1 : 0);
    } else if (type == MsgPushButton && e.win == Dialog_Id) {
      switch (e.value1) {
        // The result of the callback decides whether the dialog closes, so a refused accept keeps
        // it open.
        case 1: return accept();
        case 2: return true;
        case Browse: browse(); break;
        case Shelx: import(editor_sections::Load_Shelx_Dialog); break;
        case Cif: import(editor_sections::Load_Cif_Dialog); break;
        case Ascii: import(editor_sections::Load_Ascii_Dialog); break;
        default: break;
      }
    }
    WDialogSelect(Dialog_Id);
    return false;
  });
}

}  // namespace calculation_template
