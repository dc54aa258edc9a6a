/*
 * Fills a dialog with the hkl-shift settings of phase n in pattern i and writes them back on OK.
 * Values travel between grid cells and the model through codeword_grids, which pairs a profile
 * slot's value with its refinement code. One number, ModS, selects the formulation: 1 or -1 for
 * the axis vector, -2 to -10 for two to ten rules, a class code for the general form. Rules and
 * general coefficients share the profile slots from 64 up, so one of the two is stored at a time.
 * Field and grid calls act on the dialog selected last, which is why pages are selected before
 * their fields are touched.
 */
#include "hkl_shifts_dialog.h"

#include <array>
#include <string>
#include <vector>

#include "codeword_grids.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "runtime_format.h"

namespace hkl_shifts_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;

constexpr int Max_Rules = 10;
// Six quadratic and fifteen quartic coefficients, as in class 101, the largest; they take slots 1
// to 21, which are profile slots 64 to 84.
constexpr int Max_General = 21;

enum Field : int { In_Use = 1386, Shift_Grid = 1259, Tabs = 1204, Axis_Grid = 1260, Rules_Grid = 1277, Laue = 1284,
                   General_Grid = 1412 };

// A class of the general formulation: its code, and its coefficients from slot 1 (quadratic) and slot 7 (quartic).
struct Shift_Class {
  int code;
  // The position in each list fixes the slot, so reordering the names would attach stored values
  // to other coefficients.
  std::vector<const char*> quadratic, quartic;
};

// The table is built on the first call and lives until the program ends, so the pointers class_of
// returns into it stay valid. Codes that share a set of coefficients reach their one entry through
// class_code.
const std::vector<Shift_Class>& classes() {
  static const std::vector<Shift_Class> table = {
      {101, {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"},
       {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_211", "D4_121", "D4_112", "D4_310", "D4_301",
        "D4_130", "D4_103", "D4_013", "D4_031"}},
      {102, {"D2_200", "D2_020", "D2_002", "D2_101"},
       {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_121", "D4_301", "D4_103"}},
      {-102, {"D2_200", "D2_020", "D2_002", "D2_110"},
       {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_112", "D4_310", "D4_130"}},
      {103, {"D2_200", "D2_020", "D2_002"}, {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"}},
      {104, {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_220", "D4_202"}},
      {106, {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112", "D4_211"}},
      {108, {"D2_200", "D2_002"}, {"D4_400", "D4_004", "D4_112"}},
      {113, {"D2_200"}, {"D4_400", "D4_220"}}};
  return table;
}

// The code of each entry 1..15 of the Laue list, and the class whose coefficients it has.
constexpr std::array<int, 15> Entry_Codes = {101, 102, -102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114};
// Folds codes with equal coefficients onto the one listed in classes(): 105 becomes 104, 109 to
// 112 become 108, 114 becomes 113. Other codes come back unchanged, even one the table does not
// hold.
int class_code(int code) {
  if (code == 105) return 104;
  if (code == 107) return 106;
  if (code >= 108 && code <= 112) return 108;
  if (code == 114) return 113;
  return code;
}
// Returns null for a code without a class, such as 0, 1 or a negative rule count.
const Shift_Class* class_of(int code) {
  for (const Shift_Class& c : classes())
    if (c.code == class_code(code)) return &c;
  return nullptr;
}
// The slots of the class's coefficients, in the grid's order.
std::vector<int> slots_of(const Shift_Class& c) {
  // Slots depend on the place in the list, not on the name. Class 104 gives 1, 2, 7, 8, 9, 10:
  // quartic terms start at 7 however few quadratic ones there are, and D2_002 has slot 2 here but
  // slot 3 in class 101.
  std::vector<int> slots;
  for (std::size_t k = 0; k < c.quadratic.size(); ++k) slots.push_back(static_cast<int>(k) + 1);
  for (std::size_t k = 0; k < c.quartic.size(); ++k) slots.push_back(static_cast<int>(k) + 7);
  return slots;
}

// Each coefficient takes two columns, the value and its refine box, so coefficient k counted from
// 0 has its value in column 2k + 1 and its box in column 2k + 2.
std::vector<GridColumn> pairs(std::initializer_list<const char*> headings, const std::string& format) {
  std::vector<GridColumn> columns;
  for (const char* heading : headings) {
    columns.push_back({.kind = FieldReal, .heading = heading, .width = 10, .format = format});
    columns.push_back({.kind = FieldCheckBox});
  }
  return columns;
}

void register_dialog() {
  WDialogRegister({.id = Axis_Page, .title = "Shift Axis Vector",
                   .fields = {{.id = Axis_Grid, .kind = FieldGrid, .height = 1,
                               .columns = {{.kind = FieldReal, .heading = "Sh1", .width = 9, .format = "(f8.4)"},
                                           {.kind = FieldReal, .heading = "Sh2", .width = 9, .format = "(f8.4)"},
                                           {.kind = FieldReal, .heading = "Sh3", .width = 9, .format = "(f8.4)"}},
                               .rows = 1, .row_labels = {"Parameters"}}}});
  // Columns 1 to 5 hold the integers of a rule, column 6 its shift and column 7 the refine box;
  // the column numbers used when filling and reading the grid rest on this order.
  std::vector<GridColumn> rules;
  for (const char* n : {"n1", "n2", "n3", "n4", "n5"}) rules.push_back({.kind = FieldInteger, .heading = n, .width = 4});
  rules.push_back({.kind = FieldReal, .heading = "Shift", .width = 11, .format = "(f12.5)"});
  rules.push_back({.kind = FieldCheckBox});
  std::vector<std::string> labels;
  for (int r = 1; r <= Max_Rules; ++r) labels.push_back("#" + std::to_string(r));
  WDialogRegister({.id = Rules_Page, .title = "Rules for Shifts on Bragg Pos.",
                   .fields = {{.id = Rules_Grid, .kind = FieldGrid, .height = 5, .columns = rules, .rows = Max_Rules,
                               .row_labels = labels},
                              {.id = 1278, .kind = FieldStatic, .caption = "n1 H+ n2 K+ n3 L=n4 N + n5"}}});
  // Registered at full size, 42 columns with blank headings; Label_Shift_Coefficients cuts and
  // names them once a class is known.
  std::vector<GridColumn> general;
  for (int k = 1; k <= Max_General; ++k) {
    general.push_back({.kind = FieldReal, .heading = "", .width = 10, .format = "(f12.5)"});
    general.push_back({.kind = FieldCheckBox});
  }
  // The options stand in the order of Entry_Codes, because the option number is used to index it:
  // option 4, mmm, is code 103.
  WDialogRegister({.id = General_Page, .title = "General Shift Formulation",
                   .fields = {{.id = Laue, .kind = FieldCombo, .caption = "Laue Class:",
                               .options = {"-1", "1 2/m 1", "1 1 2/m", "mmm", "4/m", "4/mmm", "-3R", "-3mR", "-3H",
                                           "-3m1", "-31m", "6/m", "6/mmm", "m3", "m3m"},
                               .option = 1},
                              {.id = General_Grid, .kind = FieldGrid, .height = 1, .columns = general, .rows = 1,
                               .row_labels = {"Coefficients"}}}});
  WDialogRegister({.id = Shifts_Id, .title = "Shift Parameters",
                   .fields = {{.id = In_Use, .kind = FieldCheckBox, .caption = "Shift Parameters in use"},
                              {.id = 1300, .kind = FieldGroup, .caption = "hkl-dependent shift parameters"},
                              {.id = Shift_Grid, .kind = FieldGrid, .parent = 1300, .height = 1,
                               .columns = pairs({"Shf1", "Shf2", "Shf3"}, "(f10.5)"), .rows = 1,
                               .row_labels = {"Coefficents"}},
                              {.id = Tabs, .kind = FieldTab, .pages = {Axis_Page, Rules_Page, General_Page}},
                              {.id = cg::Refine_All, .kind = FieldPushButton, .caption = "Refine All"},
                              {.id = cg::Fix_All, .kind = FieldPushButton, .caption = "Fix All", .beside = true},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Two columns per coefficient, except that class 113 gets 8 instead of 6: its three coefficients
// are followed by an empty fourth pair, which Label_Shift_Coefficients blanks and locks.
int columns_of(const Shift_Class& c) { return c.code == 113 ? 8 : 2 * static_cast<int>(slots_of(c).size()); }

// Turns the grids, tabs and Laue list on or off together; the In_Use box and the buttons are left
// alone. Shifts_Id is current again at the end.
void switch_controls(bool on) {
  const int state = on ? FieldEnabled : FieldDisabled;
  WDialogSelect(Shifts_Id);
  WDialogFieldState(Shift_Grid, state);
  WDialogFieldState(Tabs, state);
  for (const int page : {Axis_Page, Rules_Page, General_Page}) WDialogTabState(Tabs, page, state);
  WDialogSelect(Axis_Page);
  WDialogFieldState(Axis_Grid, state);
  WDialogSelect(Rules_Page);
  WDialogFieldState(Rules_Grid, state);
  WDialogSelect(General_Page);
  WDialogFieldState(Laue, state);
  WDialogFieldState(General_Grid, state);
  WDialogSelect(Shifts_Id);
}

// Leaves Shifts_Id current, so a caller has to select the returned page before it reads or sets
// cells there.
int page_in_front() {
  WDialogSelect(Shifts_Id);
  int page = 0;
  WDialogGetTab(Tabs, page);
  return page;
}

}  // namespace

void Label_Shift_Coefficients(int code) {
  const Shift_Class* c = class_of(code);
  // A code without a class leaves the grid and the current dialog as they were.
  if (!c) return;
  WDialogSelect(General_Page);
  WGridColumns(General_Grid, columns_of(*c));
  // Starts at -1 so that each step of 2 lands on a value column: 1, 3, 5 and so on.
  int column = -1;
  for (const char* name : c->quadratic) WGridLabelColumn(General_Grid, column += 2, name);
  for (const char* name : c->quartic) WGridLabelColumn(General_Grid, column += 2, name);
  // Class 113 locks columns 7 and 8, so the columns are opened first; otherwise those two would
  // stay locked after a change to another class.
  for (int k = 1; k <= 2 * Max_General; ++k) WGridStateColumn(General_Grid, k, FieldEnabled);
  if (c->code == 113) {
    WGridLabelColumn(General_Grid, 7, " ");
    WGridStateColumn(General_Grid, 7, FieldReadOnly);
    WGridStateColumn(General_Grid, 8, FieldReadOnly);
  }
}

// Edits the model in place through references. A phase whose shifts are in use with a ModS other
// than 0, 1, -1, -2 to -10 or a value of Entry_Codes is turned away before this dialog is loaded;
// with Sol at 0 that test does not apply.
void Hkl_Shifts_Dialog(int& n, int& i) {
  // A shift model the dialog does not offer (the refinement program knows more) is kept.
  if (const int m = Phases(n).ModS; Phases(n).Sol != 0 && m != 0 && std::abs(m) != 1 && !(m <= -2 && m >= -Max_Rules) &&
                                    df::Entry_Of(Entry_Codes, m) == 0) {
    df::Model_Not_Offered(runtime_format::format_line("(a,i0,a,i0,a)", "The hkl-shift model ", m, " of phase ", n, ""));
    return;
  }
  register_dialog();
  WDialogLoad(Shifts_Id);
  WDialogSetTitle("HKL Shifts: " + df::Phase_Text(n) + " " + df::Pattern_Text(i));
  Phase_Type& ph = Phases(n);
  Phase_Pattern_Type& kp = Phase_Patterns(n, i);
  const auto put = [&](int grid, int column, int row, int slot, const char* format) {
    cg::Put_Refinable(grid, column, row, kp.Prof_Par(slot), kp.Prof_Code(slot), format);
  };
  if (ph.Sol == 0) {
    // Nothing from the model is put into the grids here. Ticking In_Use later only enables the
    // controls, so the cells are still to be filled in before OK.
    switch_controls(false);
    WDialogPutTab(Tabs, Axis_Page);
  } else {
    WDialogPutCheckBox(In_Use, 1);
    // Profile slots 38, 39 and 40 go to columns 1, 3 and 5.
    for (int k = 0; k < 3; ++k) put(Shift_Grid, 2 * k + 1, 1, 38 + k, "(f10.5)");
    const int m = ph.ModS;
    if (m <= -2 && m >= -Max_Rules) {
      WDialogPutTab(Tabs, Rules_Page);
      WDialogSelect(Rules_Page);
      // The rule count is -ModS: with -4, rows 1 to 4 take their shifts from profile slots 64 to
      // 67.
      for (int r = 1; r <= -m; ++r) {
        for (int c = 1; c <= 5; ++c) WGridPutCellInteger(Rules_Grid, c, r, ph.Shift_Cond(c, r));
        put(Rules_Grid, 6, r, 63 + r, "(f12.5)");
      }
    } else if (m == 1 || m == -1) {
      WDialogPutTab(Tabs, Axis_Page);
      WDialogSelect(Axis_Page);
      for (int c = 1; c <= 3; ++c) dialog_fields::Show_Cell_Real(Axis_Grid, c, 1, ph.Shift_Axis(c), "(f8.4)");
    } else if (const Shift_Class* c = class_of(m); c && df::Entry_Of(Entry_Codes, m) > 0) {
      WDialogPutTab(Tabs, General_Page);
      WDialogSelect(General_Page);
      WDialogPutOption(Laue, df::Entry_Of(Entry_Codes, m));
      // Has to come before the values are put, because it sets how many columns the grid has; it
      // also leaves General_Page selected for them.
      Label_Shift_Coefficients(m);
      int column = -1;
      // For class 104, columns 1, 3, 5, 7, 9 and 11 receive profile slots 64, 65, 70, 71, 72 and
      // 73.
      for (const int slot : slots_of(*c)) put(General_Grid, column += 2, 1, 63 + slot, "(f12.5)");
    } else {
      // Reached only with ModS 0: shifts are in use but no formulation is stored, so there is
      // nothing to show on the pages.
      WDialogFieldState(Tabs, FieldDisabled);
      WDialogPutTab(Tabs, Axis_Page);
      WDialogSelect(Axis_Page);
      WDialogFieldState(Axis_Grid, FieldDisabled);
    }
  }
  WDialogSelect(Shifts_Id);
  const es::Accepting changes({MsgFieldChanged});
  // The handler returns true on an accepted OK or on Cancel, which ends the dialog; other
  // messages, a refused OK included, return false.
  df::Run_Dialog(Shifts_Id, "dialog_refphapatshifts.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (df::Clicked(type, In_Use) && e.win == Shifts_Id) {
      switch_controls(df::Check_State(In_Use) != 0);
    } else if (df::Clicked(type, Laue) && e.win == General_Page) {
      WDialogSelect(General_Page);
      // Menu entries count from 1 and the array from 0. Only columns and labels change here; ModS
      // waits for OK.
      if (const int entry = df::Menu_Option(Laue); entry >= 1) Label_Shift_Coefficients(Entry_Codes[static_cast<std::size_t>(entry - 1)]);
    } else if (type == MsgFieldChanged && e.value1 == e.value2 && (e.value1 == Shift_Grid || e.value1 == General_Grid)) {
      cg::On_Grid_Refine_Check(2, "(f12.5)");
    } else if (type == MsgFieldChanged && e.value1 == e.value2 && e.value1 == Rules_Grid) {
      // Column 7 is the rules grid's single refine box, while the paired grids above have their
      // first box in column 2.
      cg::On_Grid_Refine_Check(7, "(f12.5)");
    } else if (df::Pressed(type, Shifts_Id, cg::Refine_All) || df::Pressed(type, Shifts_Id, cg::Fix_All)) {
      const char* state = e.value1 == cg::Refine_All ? "refin" : "fixed";
      cg::Set_All(Shift_Grid, {1, 3, 5}, 1, state, "(f12.5)");
      WDialogSelect(Shifts_Id);
      // A formulation grid is changed only while shifts are in use, and only the one in front. The
      // axis page has no refine boxes, so it needs no branch.
      if (df::Check_State(In_Use)) {
        const int page = page_in_front();
        if (page == Rules_Page) {
          WDialogSelect(Rules_Page);
          cg::Set_All(Rules_Grid, {6}, Max_Rules, state, "(f12.5)");
        } else if (page == General_Page) {
          WDialogSelect(General_Page);
          cg::Set_All(General_Grid, 1, 2 * Max_General - 1, 2, 1, state, "(f12.5)");
        }
      }
      WDialogSelect(Shifts_Id);
    } else if (df::Pressed(type, Shifts_Id, 1)) {
      // The phase and its contribution as opened, which a refused OK gives back.
      const Phase_Type kept = ph;
      // Both copies are needed: OK writes Sol, ModS, the axis and the rules into the phase, and
      // the values with their codes into the contribution.
      const Phase_Pattern_Type kept_contribution = kp;
      const auto accept = [&]() -> bool {
        ph.Sol = df::Check_State(In_Use);
        // With the box cleared only Sol changes; ModS and the coefficients stay in the model.
        if (ph.Sol == 0) return true;
        bool read = true;
        // The read stands left of the && so that it runs for each cell even after one has failed.
        for (int k = 0; k < 3; ++k)
          read = cg::Get_Refinable(Shift_Grid, 2 * k + 1, 1, kp.Prof_Par(38 + k), kp.Prof_Code(38 + k)) && read;
        if (!read) {
          latx_gui_messages::Error_Message("Some cells are undefined");
          return false;
        }
        const int page = page_in_front();
        if (page == Axis_Page) {
          ph.ModS = ph.ModS == 1 ? 1 : -1;  // the cosine form of the axis model stays the cosine form
          WDialogSelect(Axis_Page);
          for (int c = 1; c <= 3; ++c) read = df::Get_Cell_Real(Axis_Grid, c, 1, ph.Shift_Axis(c)) && read;
          if (!read) {
            latx_gui_messages::Error_Message("Some cells are undefined in axis vector");
            return false;
          }
        } else if (page == Rules_Page) {
          WDialogSelect(Rules_Page);
          // Counts complete rows from the top and stops at the first incomplete one: with rows 1,
          // 2 and 4 filled, two rules are stored.
          int complete = 0;
          for (int r = 1; r <= Max_Rules; ++r) {
            bool row = true;
            for (int c = 1; c <= 5 && row; ++c) {
              // Called for its side effect: it clears an earlier error, so the check after the
              // read speaks for this cell alone.
              WKitLastError();
              WGridGetCellInteger(Rules_Grid, c, r, ph.Shift_Cond(c, r));
              row = WKitLastError() == ErrNone;
            }
            row = row && cg::Get_Refinable(Rules_Grid, 6, r, kp.Prof_Par(63 + r), kp.Prof_Code(63 + r));
            if (!row) break;
            complete = r;
          }
          // A single rule cannot be stored, because its ModS would be -1, which means the axis
          // vector.
          if (complete < 2) {
            latx_gui_messages::Error_Message("Insufficient number of relations");
            return false;
          }
          ph.ModS = -complete;
        } else if (page == General_Page) {
          WDialogSelect(General_Page);
          const int entry = df::Menu_Option(Laue);
          if (entry >= 1) {
            // ModS keeps the chosen entry's own code while the slots come from its class: 110 is
            // stored as 110 but uses the coefficients of 108. class_of cannot return null here,
            // since each value of Entry_Codes folds onto a listed class.
            ph.ModS = Entry_Codes[static_cast<std::size_t>(entry - 1)];
            int column = -1;
            for (const int slot : slots_of(*class_of(ph.ModS)))
              read = cg::Get_Refinable(General_Grid, column += 2, 1, kp.Prof_Par(63 + slot), kp.Prof_Code(63 + slot)) &&
                     read;
            if (!read) {
              latx_gui_messages::Error_Message("Some Cells are undefined");
              return false;
            }
          }
        }
        return true;
      };
      if (accept()) return true;
      // accept writes into the model as it reads and may stop halfway, so both parts are put back
      // whole.
      ph = kept;
      kp = kept_contribution;
      return false;
    }
    // Cancel has nothing to undo, as the model is written only while OK is handled.
    return df::Pressed(type, Shifts_Id, 2);
  });
}

}  // namespace hkl_shifts_dialog
