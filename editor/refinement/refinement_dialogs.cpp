/*
 * Registers, fills and runs five dialogs that edit the refinable numbers of a pattern, a phase or
 * a phase's contribution to a pattern. Each one registers its layout, loads it, copies the model's
 * values and refinement codes into grids, then hands Run_Dialog a handler that sorts the events.
 * The handler learns which control an event concerns from the shared es::Event, so it must test
 * the event type and dialog before trusting value1. Values go back to the model only on OK,
 * written straight through references, so a copy taken beforehand is put back when a field cannot
 * be read. The handler returns true on Cancel and on an accepted OK, and false otherwise.
 */
#include "refinement_dialogs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "codeword_grids.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace refinement_dialogs {

namespace {

using namespace gui;
using namespace control_model;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;

constexpr const char* Undefined = "Some fields are undefined";
constexpr std::size_t Read_Further_Name = 9;  // columns of a further parameter's name that the reader takes

// The value and refine-box columns of a one-row grid of refinable numbers.
std::vector<GridColumn> pairs(std::initializer_list<const char*> headings, const std::string& format, int width = 11) {
  // Each heading yields two grid columns, so with k counted from 0 the value sits in column 2k+1
  // and its box in 2k+2. Four headings give eight columns, the last value in column 7 and its box
  // in 8. The column numbers passed to Put_Refinable, Get_Refinable and Set_All below rest on this
  // layout.
  std::vector<GridColumn> columns;
  for (const char* heading : headings) {
    columns.push_back({.kind = FieldReal, .heading = heading, .width = width, .format = format});
    columns.push_back({.kind = FieldCheckBox, .heading = ""});
  }
  return columns;
}

// A grid of `rows` lines; one of a single row is labelled "Coefficients", the rows of one of a count
// take labels of `label_width` characters.
DialogField grid(int id, std::vector<GridColumn> columns, int rows = 1, int parent = 0, int max_rows = 0,
                 int label_width = 0) {
  // A grid of several rows gets no row labels here; label_vectors and label_further write them
  // once the number of lines is known. A parent of 0 is used for grids that stand outside any
  // group.
  return {.id = id, .kind = FieldGrid, .parent = parent, .height = rows, .columns = std::move(columns), .rows = rows,
          .max_rows = max_rows,
          .row_labels = rows == 1 ? std::vector<std::string>{"Coefficients"} : std::vector<std::string>{},
          .row_label_width = label_width};
}

// The four buttons shared by the dialogs. Ids 1 and 2 are the ones the handlers test for OK and
// Cancel, so no other field of these dialogs may take them.
std::vector<DialogField> buttons() {
  return {{.id = cg::Refine_All, .kind = FieldPushButton, .caption = "Refine All"},
          {.id = cg::Fix_All, .kind = FieldPushButton, .caption = "Fix All", .beside = true},
          {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
          {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}};
}

void register_table(int id, const std::string& title, std::vector<DialogField> fields) {
  // The buttons are appended after the dialog's own fields, and before the list is moved into the
  // registration.
  for (DialogField& f : buttons()) fields.push_back(f);
  WDialogRegister({.id = id, .title = title, .fields = std::move(fields)});
}

// A grid cell change that is a click on a refine box.
bool box_click(int type, int dialog) {
  // Callers compare value1 with grid ids, so equal values mean that the change began and ended in
  // the same field. The dialog test keeps out events of other windows.
  return type == MsgFieldChanged && es::Event.win == dialog && es::Event.value1 == es::Event.value2;
}

// Any id other than Refine_All gives "fixed", so call this only once refine_button has matched the
// event.
const char* refine_state(int button) { return button == cg::Refine_All ? "refin" : "fixed"; }
bool refine_button(int type, int dialog) {
  return df::Pressed(type, dialog, cg::Refine_All) || df::Pressed(type, dialog, cg::Fix_All);
}

// ------------------------------------------------------------ instrumental

enum Instrumental_Field : int { Main_Group = 1345, Main_Grid = 1415, Thermal_Group = 1050, Thermal_Grid = 1416 };

// The value columns of a 2theta pattern and their global slots: zero, displacement, transparency, wavelength.
constexpr std::pair<int, int> Two_Theta_Slots[] = {{1, 1}, {3, 2}, {5, 3}, {7, 9}};

// The headings registered here are those of a 2theta pattern. Instrumental_Params_Dialog replaces
// them and the main group's caption after loading, according to the pattern's Uni.
void register_instrumental() {
  register_table(Instrumental_Id, "Intrumental Parameters",
                 {{.id = Main_Group, .kind = FieldGroup, .caption = "2Theta/T.O.F. / Energy"},
                  grid(Main_Grid, pairs({"Zero", "Displacement", "Transparency", "Wavelength"}, "(f11.6)"), 1, Main_Group),
                  {.id = Thermal_Group, .kind = FieldGroup,
                   .caption = "Epithermal/thermal conversion (TOF vs D_Spacing -> crossover)"},
                  grid(Thermal_Grid,
                       pairs({"Zero-thermal", "Dtt1-thermal", "Dtt2-thermal", "Centre Crossover", "Width Crossover"}, "(f14.6)"),
                       1, Thermal_Group)});
}

// ------------------------------------------------------------ micro-absorption

enum Micro_Field : int { Micro_Active = 1344, Micro_Grid = 1103 };

// ------------------------------------------------------------ propagation vectors

enum Kvector_Field : int { Kvector_Count = 1347, Minus_K = 1348, Kvector_Grid = 1349 };

// Sets the number of lines first, then labels each one; 0 leaves the grid without lines. The
// format gives "Vec #" and a number in three columns, as in "Vec #  1", which fills the label
// width of 8 that the dialog registers.
void label_vectors(int n) {
  WGridRows(Kvector_Grid, n);
  for (int r = 1; r <= n; ++r) WGridLabelRow(Kvector_Grid, r, runtime_format::format_line("(a,i3)", "Vec #", r));
}

// ------------------------------------------------------------ further parameters

enum Further_Field : int { Further_Count = 1274, Further_Grid = 1350 };

void label_further(int n) {
  WGridRows(Further_Grid, n);
  for (int j = 1; j <= n; ++j) WGridLabelRow(Further_Grid, j, "Parameter #" + std::to_string(j));
}

// ------------------------------------------------------------ integrated intensities

enum Intensity_Field : int { Cell_Grid = 1267, Scale_Grid = 1359, Extinction_Grid = 1369 };

// Profile slots behind the six scale columns. They are not contiguous: the sixth, in grid column
// 11, is slot 12, so slots 6 to 11 are neither shown nor stored by the intensities dialog.
constexpr int Scale_Slots[] = {1, 2, 3, 4, 5, 12};

}  // namespace

// Uni selects both the headings and the mapping between columns and global slots: 0 goes through
// Two_Theta_Slots, while 1 and 2 use slots 1 to 3 and the bank angle. Filling and OK must branch
// alike, or a value would return to a different slot from the one it came from.
void Instrumental_Params_Dialog(int& p) {
  register_instrumental();
  WDialogLoad(Instrumental_Id);
  WDialogSetTitle("Instrumental Parameters Refinement: " + df::Pattern_Text(p));
  Pattern_Type& pat = Patterns(p);
  // Both conditions are needed for the second grid. Where it is hidden, the filling, the two
  // buttons and OK all pass it over, so its cells are never read into the model.
  const bool thermal = pat.Uni == 1 && pat.Npr == 10;
  WDialogFieldState(Thermal_Group, thermal ? FieldEnabled : FieldHidden);
  WDialogFieldState(Thermal_Grid, thermal ? FieldEnabled : FieldHidden);
  if (pat.Uni == 0) {
    WDialogPutString(Main_Group, "2_Theta");
  } else if (pat.Uni == 1 || pat.Uni == 2) {
    const bool tof = pat.Uni == 1;
    WDialogPutString(Main_Group, thermal ? "Epithermal/thermal conversion (TOF vs D_Spacing -> crossover)"
                                 : tof   ? "T.O.F. (TOF vs D_Spacing -> quadratic)"
                                         : "Energy");
    const char* labels[3][4] = {{"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", "2Theta(\u00ba)"},
                                {"Zero", "Dtt1", "Dtt2", "2Theta(\u00ba)"},
                                {"Zero", "Energy Pos.1", "Energy Pos.2", "2Theta(\u00ba)"}};
    // Picks the row of headings: 0 for the thermal profile, 1 for other T.O.F. patterns, 2 for
    // energy. Heading c goes to value column 2c+1, so the fourth lands on column 7.
    const int set = thermal ? 0 : tof ? 1 : 2;
    for (int c = 0; c < 4; ++c) WGridLabelColumn(Main_Grid, 2 * c + 1, labels[set][c]);
    // Column 8 is the refine box beside the bank angle. That angle has no refinement code in the
    // model: it is shown with a code of 0, and OK reads its value alone through Get_Cell_Real.
    WGridStateColumn(Main_Grid, 8, FieldReadOnly);
  }
  // The main grid uses one format for filling, for box clicks and for both buttons, so the number
  // of decimals stays the same however a cell is rewritten: six for 2theta, four otherwise.
  const std::string format = pat.Uni == 0 ? "(f11.6)" : "(f10.4)";
  if (pat.Uni == 0) {
    // The column and the slot differ here: the pair {7, 9} shows the wavelength, Glb_Par(9), in
    // column 7.
    for (const auto& [column, slot] : Two_Theta_Slots)
      cg::Put_Refinable(Main_Grid, column, 1, pat.Glb_Par(slot), pat.Glb_Code(slot), format);
  } else if (pat.Uni == 1 || pat.Uni == 2) {
    // Slots 1, 2 and 3 go to columns 1, 3 and 5. Below, thermal slots 4 to 8 go to columns 1, 3,
    // 5, 7 and 9 of their own grid.
    for (int slot = 1; slot <= 3; ++slot) cg::Put_Refinable(Main_Grid, 2 * slot - 1, 1, pat.Glb_Par(slot), pat.Glb_Code(slot), format);
    cg::Put_Refinable(Main_Grid, 7, 1, pat.Bank_2Theta, 0.0f, format);
    if (thermal)
      for (int slot = 4; slot <= 8; ++slot)
        cg::Put_Refinable(Thermal_Grid, 2 * (slot - 4) + 1, 1, pat.Glb_Par(slot), pat.Glb_Code(slot), "(f14.6)");
  }
  // Kept as a named local so that it lives until the function returns, and so through the whole of
  // Run_Dialog; an unnamed temporary would be destroyed at the end of this statement. The
  // refine-box clicks arrive as MsgFieldChanged events.
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Instrumental_Id, pat.Uni == 0 ? "dialog_refpatinstrum.htm" : "dialog_refpatinstrum2.htm", [&](int type) {
    if (box_click(type, Instrumental_Id)) {
      // Both grids can send a box click, so the format follows the grid named by the event.
      cg::On_Grid_Refine_Check(2, es::Event.value1 == Thermal_Grid ? "(f14.6)" : format);
    } else if (refine_button(type, Instrumental_Id)) {
      const char* state = refine_state(es::Event.value1);
      cg::Set_All(Main_Grid, {1, 3, 5, 7}, 1, state, format);
      if (thermal) cg::Set_All(Thermal_Grid, {1, 3, 5, 7, 9}, 1, state, "(f14.6)");
    } else if (df::Pressed(type, Instrumental_Id, 1)) {
      const Pattern_Type kept = pat;  // which a refused OK gives back
      // In the reads below the call stands before "&& read", so every cell is still read after one
      // has failed. Putting read first would short-circuit and skip the remaining cells.
      bool read = true;
      if (pat.Uni == 0) {
        for (const auto& [column, slot] : Two_Theta_Slots)
          read = cg::Get_Refinable(Main_Grid, column, 1, pat.Glb_Par(slot), pat.Glb_Code(slot)) && read;
      } else if (pat.Uni == 1 || pat.Uni == 2) {
        for (int slot = 1; slot <= 3; ++slot)
          read = cg::Get_Refinable(Main_Grid, 2 * slot - 1, 1, pat.Glb_Par(slot), pat.Glb_Code(slot)) && read;
        read = df::Get_Cell_Real(Main_Grid, 7, 1, pat.Bank_2Theta) && read;
        if (thermal)
          for (int slot = 4; slot <= 8; ++slot)
            read = cg::Get_Refinable(Thermal_Grid, 2 * (slot - 4) + 1, 1, pat.Glb_Par(slot), pat.Glb_Code(slot)) && read;
      }
      // One message covers any number of unreadable cells. The whole pattern is put back, since
      // the cells that could be read have already overwritten their slots.
      if (!read) {
        latx_gui_messages::Error_Message(Undefined);
        pat = kept;
      }
      return read;
    }
    // Any event not handled above ends here and gives false unless it is Cancel. Cancel has
    // nothing to undo, because only OK writes to the pattern.
    return df::Pressed(type, Instrumental_Id, 2);
  });
}

void Microabsorption_Dialog(int& p) {
  register_table(Microabsorption_Id, "Microabsorption (X-Rays)",
                 {{.id = Micro_Active, .kind = FieldCheckBox, .caption = "Active Microabsorption option"},
                  grid(Micro_Grid, pairs({"P0", "Cp", "Tau"}, "(f10.5)"))});
  WDialogLoad(Microabsorption_Id);
  WDialogSetTitle("Micro-absorption parameters: " + df::Pattern_Text(p));
  Pattern_Type& pat = Patterns(p);
  // Patt_More combines two independent options: 1 is micro-absorption alone, 2 the additional
  // background profiles alone, 3 both and 0 neither.
  const bool active = pat.Patt_More == 1 || pat.Patt_More == 3;
  if (active) {
    WDialogPutCheckBox(Micro_Active, 1);
    // Parameters k = 0, 1, 2 are global slots 10, 11 and 12, in columns 1, 3 and 5.
    for (int k = 0; k < 3; ++k) cg::Put_Refinable(Micro_Grid, 2 * k + 1, 1, pat.Glb_Par(10 + k), pat.Glb_Code(10 + k), "(f10.5)");
  } else {
    WDialogFieldState(Micro_Grid, FieldDisabled);
  }
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Microabsorption_Id, "dialog_refpatmicroabs.htm", [&](int type) {
    if (df::Clicked(type, Micro_Active)) {
      // The grid follows the check box while the dialog is open; Patt_More itself changes only on
      // OK.
      WDialogFieldState(Micro_Grid, df::Check_State(Micro_Active) ? FieldEnabled : FieldDisabled);
    } else if (box_click(type, Microabsorption_Id) && es::Event.value1 == Micro_Grid) {
      cg::On_Grid_Refine_Check(2, "(g12.5)");
    } else if (refine_button(type, Microabsorption_Id)) {
      // Refine All and Fix All do nothing while the option is off, as the grid is then disabled.
      if (df::Check_State(Micro_Active)) cg::Set_All(Micro_Grid, {1, 3, 5}, 1, refine_state(es::Event.value1), "(f10.5)");
    } else if (df::Pressed(type, Microabsorption_Id, 1)) {
      const bool others = pat.Patt_More == 2 || pat.Patt_More == 3;  // the additional background profiles
      if (!df::Check_State(Micro_Active)) {
        // Clears only the micro-absorption part: 3 becomes 2, and 1 becomes 0. The grid is not
        // read, so slots 10 to 12 keep their values and codes.
        pat.Patt_More = others ? 2 : 0;
        return true;
      }
      const Pattern_Type kept = pat;  // which a refused OK gives back
      bool read = true;
      for (int k = 0; k < 3; ++k) read = cg::Get_Refinable(Micro_Grid, 2 * k + 1, 1, pat.Glb_Par(10 + k), pat.Glb_Code(10 + k)) && read;
      if (!read) {
        latx_gui_messages::Error_Message(Undefined);
        pat = kept;
        return false;
      }
      // Set only after all three parameters have been read, and the background option survives: 2
      // becomes 3, and 0 becomes 1.
      pat.Patt_More = others ? 3 : 1;
      return true;
    }
    return df::Pressed(type, Microabsorption_Id, 2);
  });
}

// The dialog counts the vectors listed in the grid, whereas Nvk also counts their negatives when
// Nvk_Neg is "Y". The count is therefore halved on opening and doubled again on OK.
void Propagation_Vectors_Dialog(int& n) {
  register_table(Kvectors_Id, "Propagation vectors",
                 {{.id = Kvector_Count, .kind = FieldIntegerSpin, .caption = "Number of Propagation vectors:", .text = "0",
                   .low = 0, .high = Max_Dialog_Kvectors, .width = 6, .background = df::Yellow},
                  {.id = Minus_K, .kind = FieldCheckBox, .caption = "-k is added to the list"},
                  grid(Kvector_Grid, pairs({"X", "Y", "Z"}, "(f12.5)"), 4, 0, Max_Dialog_Kvectors, 8)});
  WDialogLoad(Kvectors_Id);
  WDialogSetRange(Kvector_Count, 0, Max_Dialog_Kvectors);
  WDialogSetColour(Kvector_Count, -1, df::Yellow);
  WDialogSetTitle(runtime_format::format_line("(a,a,i2,a)", "Propagation vectors: ", "Phase ", n, "  "));
  Phase_Type& ph = Phases(n);
  // Empties the grid of its four registered lines, so that a phase without vectors shows none.
  label_vectors(0);
  if (ph.Nvk == 0) {
    WDialogFieldState(Kvector_Grid, FieldDisabled);
    WDialogFieldState(Minus_K, FieldDisabled);
  } else {
    const bool minus_k = ph.Nvk_Neg == "Y";
    // With Nvk 6 and Nvk_Neg "Y", three vectors are shown; with "N" it would be six, subject to
    // the dialog's maximum. The limit keeps the row loops within the lines the grid can hold.
    const int count = std::min(minus_k ? ph.Nvk / 2 : ph.Nvk, Max_Dialog_Kvectors);
    if (minus_k) WDialogPutCheckBox(Minus_K, 1);
    WDialogPutInteger(Kvector_Count, count);
    label_vectors(count);
    for (int r = 1; r <= count; ++r)
      for (int c = 1; c <= 3; ++c) cg::Put_Refinable(Kvector_Grid, 2 * c - 1, r, ph.PVK(r, c), ph.PVK_Code(r, c), "(f12.5)");
  }
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Kvectors_Id, "dialog_refphapropvec.htm", [&](int type) {
    if (df::Clicked(type, Kvector_Count)) {
      const int count = df::Integer_Value(Kvector_Count);
      WDialogFieldState(Kvector_Grid, count != 0 ? FieldEnabled : FieldDisabled);
      WDialogFieldState(Minus_K, count != 0 ? FieldEnabled : FieldDisabled);
      // Lines are added or removed to match the new count. At 0 the grid is only disabled, and its
      // lines stay as they were.
      if (count != 0) label_vectors(count);
    } else if (box_click(type, Kvectors_Id) && es::Event.value1 == Kvector_Grid) {
      cg::On_Grid_Refine_Check(2, "(f12.5)");
    } else if (refine_button(type, Kvectors_Id)) {
      cg::Set_All(Kvector_Grid, {1, 3, 5}, df::Integer_Value(Kvector_Count), refine_state(es::Event.value1), "(f12.5)");
    } else if (df::Pressed(type, Kvectors_Id, 1)) {
      // The count bounds the row index of both the grid and PVK, so it is forced into range before
      // anything is stored.
      const int count = std::clamp(df::Integer_Value(Kvector_Count), 0, Max_Dialog_Kvectors);
      const Phase_Type kept = ph;  // which a refused OK gives back
      // Provisional: this is the number of listed vectors, doubled below if -k is added. Three
      // lines with the box ticked end as Nvk 6 and Nvk_Neg "Y".
      ph.Nvk = count;
      bool read = true;
      for (int r = 1; r <= count; ++r)
        for (int c = 1; c <= 3; ++c) read = cg::Get_Refinable(Kvector_Grid, 2 * c - 1, r, ph.PVK(r, c), ph.PVK_Code(r, c)) && read;
      if (df::Check_State(Minus_K)) {
        ph.Nvk_Neg = "Y";
        ph.Nvk = 2 * count;
      } else {
        ph.Nvk_Neg = "N";
      }
      if (!read) {
        latx_gui_messages::Error_Message(Undefined);
        ph = kept;
      }
      // With a count of 0 the loops do not run and read stays true, so an empty list is accepted.
      return read;
    }
    return df::Pressed(type, Kvectors_Id, 2);
  });
}

// The data of one line lives in two places: the name and the count belong to the phase, the value
// and its code to the phase's contribution to this pattern. Line j uses profile slot 97 + j, so
// the first parameter is slot 98.
void Further_Params_Dialog(int& n, int& i) {
  register_table(Further_Id, "Rigid Body Parameters",
                 {{.id = Further_Count, .kind = FieldIntegerSpin, .caption = "Number of Parameters:", .text = "0", .low = 0,
                   .high = Max_Further, .width = 6, .background = df::Yellow},
                  grid(Further_Grid,
                       {{.kind = FieldText, .heading = "Name", .width = 14, .max_length = Further_Name_Width},
                        {.kind = FieldReal, .heading = "Coefficients", .width = 12, .format = "(f10.4)"},
                        {.kind = FieldCheckBox, .heading = ""}},
                       6, 0, Max_Further, 12)});
  WDialogLoad(Further_Id);
  WDialogSetColour(Further_Count, -1, df::Yellow);
  WDialogSetRange(Further_Count, 0, Max_Further);
  WDialogSetTitle("Futher Parameters: " + df::Phase_Text(n) + " " + df::Pattern_Text(i));
  Phase_Type& ph = Phases(n);
  Phase_Pattern_Type& kp = Phase_Patterns(n, i);
  label_further(0);
  if (ph.Furth == 0) {
    WDialogFieldState(Further_Grid, FieldDisabled);
  } else {
    const int count = std::min(ph.Furth, Max_Further);
    WDialogPutInteger(Further_Count, count);
    label_further(count);
    for (int j = 1; j <= count; ++j) {
      WGridPutCellString(Further_Grid, 1, j, lsu::trim(ph.Furth_Name(j)));
      cg::Put_Refinable(Further_Grid, 2, j, kp.Prof_Par(97 + j), kp.Prof_Code(97 + j), "(f10.4)");
    }
  }
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Further_Id, "dialog_refphapatfurther.htm", [&](int type) {
    if (df::Clicked(type, Further_Count)) {
      const int count = df::Integer_Value(Further_Count);
      WDialogFieldState(Further_Grid, count == 0 ? FieldDisabled : FieldEnabled);
      if (count != 0) label_further(count);
    } else if (box_click(type, Further_Id) && es::Event.value1 == Further_Grid) {
      // The name column comes first in this grid, which puts the value in column 2 and its box in
      // column 3; the grids made of value and box pairs have their first box in column 2 and pass
      // 2 here.
      cg::On_Grid_Refine_Check(3, "(f10.4)");
    } else if (refine_button(type, Further_Id)) {
      cg::Set_All(Further_Grid, {2}, df::Integer_Value(Further_Count), refine_state(es::Event.value1), "(f10.4)");
    } else if (df::Pressed(type, Further_Id, 1)) {
      // The file holds further parameters for a rigid-body phase alone (and a symmetry-mode
      // phase's amplitudes, counted on its atoms page): others would be lost on saving.
      const int count = std::clamp(df::Integer_Value(Further_Count), 0, Max_Further);
      // A count of 0 always passes, as does any count for Jbt 4 or -4. For Jbt 6 the count must
      // equal N_Amodes: with 5 amplitudes, 5 is accepted and 4 is refused. The test runs before
      // anything is stored, so there is nothing to restore.
      if (count != 0 && std::abs(ph.Jbt) != 4 && !(ph.Jbt == 6 && count == ph.N_Amodes)) {
        latx_gui_messages::Error_Message(
            "The control file keeps further parameters for rigid-body phases only (Jbt 4); the amplitudes of "
            "symmetry modes are counted on the atoms page");
        return false;
      }
      // The phase and its contribution as opened, which a refused OK gives back.
      const Phase_Type kept = ph;
      // Two copies are needed because the loop below writes names into the phase and values into
      // its contribution.
      const Phase_Pattern_Type kept_contribution = kp;
      // Returns false so that a check can write "return refuse(...)" and leave the handler at once
      // with the model restored.
      const auto refuse = [&](const std::string& message) {
        latx_gui_messages::Error_Message(message);
        ph = kept;
        kp = kept_contribution;
        return false;
      };
      ph.Furth = count;
      // The last slot in use follows from the count: 6 parameters give 103, and none gives 97,
      // just before the first further slot.
      ph.Last_Prof_Slot = 97 + ph.Furth;
      for (int j = 1; j <= ph.Furth; ++j) {
        std::string name;
        WGridGetCellString(Further_Grid, 1, j, name);
        // the file reads a further parameter by its name: a line without one is read as another
        if (lsu::trim(name).empty()) return refuse("Parameter #" + std::to_string(j) + " has no name");
        // The control file reads a rigid-body phase's further parameter by its first 9 columns.
        if (std::abs(ph.Jbt) == 4 && lsu::trim(name).size() > Read_Further_Name)
          return refuse("The name of a further parameter takes at most 9 characters");
        // a blank ends the name where the file is read
        if (lsu::trim(lsu::adjustl(name)).find(' ') != std::string::npos)
          return refuse("The name of a further parameter holds no blank");
        lsu::assign_text(ph.Furth_Name(j), lsu::trim(name));
        if (!cg::Get_Refinable(Further_Grid, 2, j, kp.Prof_Par(97 + j), kp.Prof_Code(97 + j))) return refuse(Undefined);
      }
      return true;
    }
    return df::Pressed(type, Further_Id, 2);
  });
}

// Edits the cell, six scale factors and seven extinction parameters of one phase in one pattern.
// All of them belong to the same Phase_Pattern_Type, so a single copy is enough to undo a refused
// OK.
void Integrated_Intensities_Dialog(int& n, int& i) {
  register_table(Intensities_Id, "Integrate Intensity",
                 {{.id = 1300, .kind = FieldGroup, .caption = "Cell Parameters"},
                  grid(Cell_Grid,
                       {{.kind = FieldReal, .heading = "a", .width = 10, .format = "(f10.5)"},
                        {.kind = FieldReal, .heading = "b", .width = 10, .format = "(f10.5)"},
                        {.kind = FieldReal, .heading = "c", .width = 10, .format = "(f10.5)"},
                        {.kind = FieldReal, .heading = "alpha", .width = 10, .format = "(f10.2)"},
                        {.kind = FieldReal, .heading = "beta", .width = 10, .format = "(f10.2)"},
                        {.kind = FieldReal, .heading = "gamma", .width = 10, .format = "(f10.2)"}},
                       1, 1300),
                  {.id = 1301, .kind = FieldGroup, .caption = "Scale Factors"},
                  grid(Scale_Grid, pairs({"1", "2", "3", "4", "5", "6"}, "(g10.5)", 9), 1, 1301),
                  {.id = 1302, .kind = FieldGroup, .caption = "Extintion Parameters"},
                  grid(Extinction_Grid, pairs({"1", "2", "3", "4", "5", "6", "7"}, "(g10.5)", 9), 1, 1302)});
  WDialogLoad(Intensities_Id);
  WDialogSetTitle("Integrate Intensities: " + df::Phase_Text(n) + "  " + df::Pattern_Text(i));
  Phase_Pattern_Type& kp = Phase_Patterns(n, i);
  // Columns 1 to 3 are the cell lengths, with five decimals, and 4 to 6 the angles, with two. This
  // grid has no refine boxes, so its columns are numbered one by one.
  for (int c = 1; c <= 6; ++c) dialog_fields::Show_Cell_Real(Cell_Grid, c, 1, kp.Cell_Par(c), c <= 3 ? "(f10.5)" : "(f10.2)");
  for (int k = 0; k < 6; ++k) cg::Put_Refinable(Scale_Grid, 2 * k + 1, 1, kp.Prof_Par(Scale_Slots[k]), kp.Prof_Code(Scale_Slots[k]), "(g10.5)");
  // Extinction parameters take the consecutive slots 13 to 19; for k = 6 that is column 13 and
  // slot 19.
  for (int k = 0; k < 7; ++k) cg::Put_Refinable(Extinction_Grid, 2 * k + 1, 1, kp.Prof_Par(13 + k), kp.Prof_Code(13 + k), "(g10.5)");
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Intensities_Id, "dialog_refphapatintensities.htm", [&](int type) {
    // Changes in the cell grid are left out because it has no box to toggle.
    if (box_click(type, Intensities_Id) && es::Event.value1 != Cell_Grid) {
      cg::On_Grid_Refine_Check(2, "(g10.5)");
    } else if (refine_button(type, Intensities_Id)) {
      const char* state = refine_state(es::Event.value1);
      // Here the value columns are given as first, last and step: 1 to 11 by 2 are the six scale
      // factors, and 1 to 13 by 2 the seven extinction parameters.
      cg::Set_All(Scale_Grid, 1, 11, 2, 1, state, "(g10.5)");
      cg::Set_All(Extinction_Grid, 1, 13, 2, 1, state, "(g10.5)");
    } else if (df::Pressed(type, Intensities_Id, 1)) {
      const Phase_Pattern_Type kept = kp;  // which a refused OK gives back
      bool read = true;
      // Unlike the dialogs above that read every cell, these loops test read in their condition,
      // so the first unreadable cell ends the reading and the later loops do not start. The cells
      // stored before it are undone from the copy.
      for (int c = 1; c <= 6 && read; ++c) read = df::Get_Cell_Real(Cell_Grid, c, 1, kp.Cell_Par(c));
      for (int k = 0; k < 6 && read; ++k)
        read = cg::Get_Refinable(Scale_Grid, 2 * k + 1, 1, kp.Prof_Par(Scale_Slots[k]), kp.Prof_Code(Scale_Slots[k]));
      for (int k = 0; k < 7 && read; ++k)
        read = cg::Get_Refinable(Extinction_Grid, 2 * k + 1, 1, kp.Prof_Par(13 + k), kp.Prof_Code(13 + k));
      if (!read) {
        latx_gui_messages::Error_Message(Undefined);
        kp = kept;
      }
      return read;
    }
    return df::Pressed(type, Intensities_Id, 2);
  });
}

}  // namespace refinement_dialogs
