/*
 * Edits the symmetry of one phase: its space-group symbol and, by mode, the operators derived from
 * that symbol, operators with matrices typed by the user, or operators with basis functions.
 * Fill_Symmetry_Dialog rebuilds the pages from the phase and from a Working copy of mode, symbol
 * and counts; Symmetry_Dialog keeps that copy current while fields change and writes to the phase
 * when OK is pressed. The phase keeps user-given symmetry as text lines under the keywords SYMM,
 * MSYM, DSYM, BASR and BASI, which read_stored_lines spreads over the grids and the two store
 * functions gather again. Field calls act on the selected dialog, so a page must be selected
 * before its fields are read or set.
 */
#include "symmetry_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_format.h"

namespace symmetry_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;


// Field identifiers of the main dialog and its three pages in one list; the page that holds a
// field has to be selected before the field is used.
enum Field : int {
  Tabs = 1216, Symbol = 1233, Mode = 1236, Automatic = 1246, Laue = 1235, Centric = 1238, Operator_Count = 1234,
  Operator_Grid = 1237, Inversion_Reversal = 1248, Magnetic_Count = 1240, Magnetic_Grid = 1241, Displacement_Count = 1249,
  Displacement_Grid = 1242, Irreps_Count = 1250, Complex = 1252, Basis_Count = 1251, Basis_Grid = 1243, Coefficient_Grid = 1244,
};

// Registers the three pages and the main dialog that shows them as tabs. The grids start with no
// rows; grid_rows sizes them later from the counts.
void register_dialog() {
  const GridColumn number{.kind = FieldInteger, .heading = "Num", .width = 4};
  // The operator grid holds two operators per row: number, text and TR in columns 1 to 3 and again
  // in columns 4 to 6. operator_cell relies on this layout.
  WDialogRegister(
      {.id = Operators_Page, .title = "Symmetry operators",
       .fields = {{.id = Laue, .kind = FieldCombo, .caption = "Laue Class:",
                   .options = {"-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m", "6/m", "6/mmm",
                               "m3", "m3m"}},
                  {.id = Centric, .kind = FieldCheckBox, .caption = "Centrosymmetric Case", .beside = true},
                  {.id = Operator_Count, .kind = FieldIntegerSpin, .caption = "Number of Symmetry Operators:", .text = "0",
                   .low = 0, .high = Max_Operators, .width = 6, .background = df::Yellow},
                  {.id = Operator_Grid, .kind = FieldGrid, .height = 8,
                   .columns = {number, {.kind = FieldText, .heading = "Symmetry", .width = 22, .max_length = 80},
                               {.kind = FieldCheckBox, .heading = "TR"}, number,
                               {.kind = FieldText, .heading = "Symmetry", .width = 22, .max_length = 80},
                               {.kind = FieldCheckBox, .heading = "TR"}},
                   .rows = 0},
                  {.id = 1057, .kind = FieldStatic, .caption = "TR: the operator carries time reversal"},
                  {.id = Inversion_Reversal, .kind = FieldCheckBox, .caption = "Time Reversal for Inversion operator"}}});
  // Both matrix grids share one layout, number, text and phase in columns 1, 2 and 3, so that
  // reading and storing can treat them alike and differ only in the grid's identifier.
  const auto matrix_grid = [&](int id, const char* heading) {
    return DialogField{.id = id, .kind = FieldGrid, .height = 5,
                       .columns = {number, {.kind = FieldText, .heading = heading, .width = 24, .max_length = 80},
                                   {.kind = FieldReal, .heading = "Phase", .width = 8, .format = "(f8.3)"}},
                       .rows = 0};
  };
  WDialogRegister(
      {.id = Matrices_Page, .title = "Magnetic/Displacement Operators",
       .fields = {{.id = Magnetic_Count, .kind = FieldIntegerSpin,
                   .caption = "Number of Magnetic Rotation Matrices for each symmetry operator:", .text = "0", .low = 0,
                   .high = Max_Matrices, .width = 6, .background = df::Yellow},
                  matrix_grid(Magnetic_Grid, "Rotation"),
                  {.id = Displacement_Count, .kind = FieldIntegerSpin,
                   .caption = "Number of Atomic Displacement rotation matrices for each symmetry operator:", .text = "0",
                   .low = 0, .high = Max_Matrices, .width = 6, .background = df::Yellow},
                  matrix_grid(Displacement_Grid, "Displacement")}});
  // The basis grid gives two rows to each function, the real part above the imaginary one. The
  // coefficient menu lists Real first, so option 2 means imaginary.
  WDialogRegister(
      {.id = Irreps_Page, .title = "Irreducible representations",
       .fields = {{.id = Irreps_Count, .kind = FieldIntegerSpin, .caption = "Number of Irreducible Representations:",
                   .text = "0", .low = 0, .high = Max_Representations, .width = 6, .background = df::Yellow},
                  {.id = Complex, .kind = FieldCheckBox, .caption = "Complex basis functions", .beside = true},
                  {.id = Basis_Grid, .kind = FieldGrid, .height = 5,
                   .columns = {number, {.kind = FieldText, .heading = "Expresion", .width = 40, .max_length = 120}},
                   .rows = 0},
                  {.id = Basis_Count, .kind = FieldIntegerSpin, .caption = "Number of Atomic basis functions:", .text = "0",
                   .low = 0, .high = Max_Dialog_Basis, .width = 6, .background = df::Yellow},
                  {.id = Coefficient_Grid, .kind = FieldGrid, .height = 4,
                   .columns = {number, {.kind = FieldCombo, .heading = "Coefficient Ci Type", .width = 12,
                                        .options = {"Real", "Imaginary"}}},
                   .rows = 0}}});
  // The order of the mode menu matters: entries 1, 2 and 3 stand for the modes 0, -1 and -2, as
  // mode_of_entry converts them.
  WDialogRegister(
      {.id = Symmetry_Id, .title = "Symmetry Information",
       .fields = {{.id = Symbol, .kind = FieldText, .caption = "Spacegroup:", .max_length = 20, .width = 20, .background = df::Yellow},
                  {.id = Automatic, .kind = FieldPushButton, .caption = "Symm.Op. Automatic", .beside = true},
                  {.id = Mode, .kind = FieldCombo, .caption = "Symmetry Operators:",
                   .options = {"Generated automatically from the symbol", "User defined",
                               "Basis functions of the irreducible representations of the propagation vector group"},
                   .option = 1},
                  {.id = Tabs, .kind = FieldTab, .pages = {Operators_Page, Matrices_Page, Irreps_Page}},
                  {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                  {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                  {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// The text of a stored line after its keyword, cut or padded to the width.
std::string line_text(const std::string& line, std::size_t width) {
  // Splits at the first blank: "SYMM x,y,z" gives "x,y,z" padded to the width. A line without a
  // blank gives only padding.
  const std::size_t blank = line.find(' ');
  return lsu::fit_width(blank == std::string::npos ? "" : line.substr(blank + 1), width);
}

// The cell of operator k in the operator grid: its row and first column.
std::pair<int, int> operator_cell(int k) { return {(k + 1) / 2, k % 2 == 1 ? 1 : 4}; }

// Decides whether the time-reversal ticks apply. Filling and storing both ask it, so ticks are
// stored only for phases whose ticks the dialog also shows. It expects the absolute value of the
// type.
bool magnetic_below(int i, int t) { return (t == 10 || t == 15) && Phases(i).Mag_Symbol_Flag == 1; }

// Sizes a grid of the selected page and disables it when it has no rows; a negative count is taken
// as zero.
void grid_rows(int grid, int rows) {
  WDialogFieldState(grid, rows < 1 ? FieldDisabled : FieldEnabled);
  WGridRows(grid, std::max(rows, 0));
}

// The stored operator, matrix and basis lines of phase i in the grids.
void read_stored_lines(int i, int mode) {
  // Walks the lines once with a running row for each kind. Matrix and basis lines belong to the
  // last SYMM line before them, so the order of the lines carries the assignment.
  const Phase_Type& ph = Phases(i);
  const std::size_t width = mode == -2 ? 120 : 80;
  // Real parts take rows 1, 3, 5 and imaginary parts rows 2, 4, 6: both counters step by 2,
  // starting from -1 and 0. Without BASI lines the even rows stay empty.
  int n = 0, magnetic_row = 0, displacement_row = 0, real_row = -1, imaginary_row = 0;
  for (int k = 1; k <= std::min(ph.N_Sym_Lines, run_dimensions::Max_Sym_Lines); ++k) {
    const std::string& line = ph.Sym_Lines(k);
    const std::string key = line.substr(0, 4), text = line_text(line, width);
    if (key == "SYMM") {
      ++n;
      // Operator 3 goes to row 2, column 1, and operator 4 to row 2, column 4; the text stands one
      // column to the right of the number.
      const auto [row, column] = operator_cell(n);
      WDialogSelect(Operators_Page);
      WGridPutCellInteger(Operator_Grid, column, row, n);
      WGridPutCellString(Operator_Grid, column + 1, row, lsu::trim(text));
    } else if ((key == "MSYM" || key == "DSYM") && mode == -1) {
      // The rows run on across the operators: with two magnetic matrices each, those of operator 3
      // stand in rows 5 and 6. Column 1 shows the operator's number, not the matrix's.
      const int grid = key == "MSYM" ? Magnetic_Grid : Displacement_Grid;
      const int row = key == "MSYM" ? ++magnetic_row : ++displacement_row;
      const std::string trimmed = lsu::trim(text);
      // The phase is what follows the last comma, since the matrix text has commas of its own:
      // "u,v,w, 0.250" becomes "u,v,w" and 0.25. Without any comma the whole text is the matrix
      // and the phase is 0.
      const std::size_t comma = trimmed.rfind(',');
      float phase = 0.0f;
      if (comma != std::string::npos) runtime_format::read_list(trimmed.substr(comma + 1), phase);
      WDialogSelect(Matrices_Page);
      WGridPutCellInteger(grid, 1, row, n);
      WGridPutCellString(grid, 2, row, trimmed.substr(0, comma == std::string::npos ? trimmed.size() : comma));
      dialog_fields::Show_Cell_Real(grid, 3, row, phase, "(f8.3)");
    } else if ((key == "BASR" || key == "BASI") && mode == -2) {
      const int row = key == "BASR" ? (real_row += 2) : (imaginary_row += 2);
      WDialogSelect(Irreps_Page);
      WGridPutCellInteger(Basis_Grid, 1, row, n);
      WGridPutCellString(Basis_Grid, 2, row, lsu::trim(text));
    }
  }
}

// The cell text of a grid, cut to the width; false when it cannot be read.
bool cell_text(int grid, int column, int row, std::size_t width, std::string& text) {
  // Discards an error left by earlier calls, so that the check after the read sees only this
  // cell's error.
  WKitLastError();
  WGridGetCellString(grid, column, row, text);
  if (WKitLastError() != ErrNone) return false;
  text = lsu::trim(lsu::fit_width(text, width));
  return true;
}

// The operator lines of the user-defined mode from the grids; false when a cell cannot be read.
bool store_operator_lines(Phase_Type& ph, int type) {
  // Lines are collected first and copied to the phase at the end, so a cell that cannot be read
  // leaves the stored lines and their count as they were. Nsym, MagMat and DepMat must be set
  // before the call.
  std::vector<std::string> lines;
  int magnetic_row = 0, displacement_row = 0;
  for (int k = 1; k <= ph.Nsym; ++k) {
    std::string text;
    const auto [row, column] = operator_cell(k);
    WDialogSelect(Operators_Page);
    if (!cell_text(Operator_Grid, column + 1, row, 80, text)) return false;
    lines.push_back("SYMM " + text);
    WDialogSelect(Matrices_Page);
    // Writes an operator's magnetic matrices before its displacement matrices. The counters are
    // kept by pointer because they must go on from one operator to the next; for types other than
    // 15 the displacement count is 0 and that grid is not read.
    for (const auto& [count, grid, key, counter] :
         {std::tuple{ph.MagMat, Magnetic_Grid, "MSYM ", &magnetic_row},
          std::tuple{std::abs(type) == 15 ? ph.DepMat : 0, Displacement_Grid, "DSYM ", &displacement_row}})
      for (int j = 1; j <= count; ++j) {
        const int r = ++*counter;
        double phase = 0.0;
        if (!cell_text(grid, 2, r, 80, text)) return false;
        if (!dialog_fields::Read_Cell_Real(grid, 3, r, phase)) return false;
        // Appends the phase after a comma, the form read_stored_lines splits again: "u,v,w" with
        // 0.25 gives "MSYM u,v,w, 0.250".
        lines.push_back(key + text + "," + runtime_format::format_line("(f6.3)", phase));
      }
  }
  ph.N_Sym_Lines = static_cast<int>(lines.size());
  for (int k = 1; k <= ph.N_Sym_Lines; ++k) lsu::assign_text(ph.Sym_Lines(k), lines[static_cast<std::size_t>(k - 1)]);
  return true;
}

// The basis-function lines from the grids; false when a cell cannot be read.
bool store_basis_lines(Phase_Type& ph) {
  // Takes Nsym and the signed Ireps from the phase, so both must be set first. As with the
  // operator lines, nothing is copied until all the cells have been read.
  std::vector<std::string> lines;
  const bool complex = ph.Ireps < 0;
  int row = 0;
  for (int k = 1; k <= ph.Nsym; ++k) {
    std::string text;
    const auto [r, column] = operator_cell(k);
    WDialogSelect(Operators_Page);
    if (!cell_text(Operator_Grid, column + 1, r, 120, text)) return false;
    lines.push_back("SYMM " + text);
    WDialogSelect(Irreps_Page);
    for (int j = 1; j <= std::abs(ph.Ireps); ++j) {
      if (!cell_text(Basis_Grid, 2, row + 1, 120, text)) return false;
      lines.push_back("BASR " + text);
      if (complex) {
        if (!cell_text(Basis_Grid, 2, row + 2, 120, text)) return false;
        lines.push_back("BASI " + text);
      }
      // Moves on by two rows even when only real parts are stored, because the grid keeps a row
      // for the imaginary part. With two functions per operator, operator 2 starts at row 5.
      row += 2;
    }
  }
  ph.N_Sym_Lines = static_cast<int>(lines.size());
  for (int k = 1; k <= ph.N_Sym_Lines; ++k) lsu::assign_text(ph.Sym_Lines(k), lines[static_cast<std::size_t>(k - 1)]);
  return true;
}

// Inverse of the m + 1 with which the menu is set. An entry of 0, no choice, also gives mode 0.
int mode_of_entry(int entry) { return entry == 2 ? -1 : entry == 3 ? -2 : 0; }

}  // namespace

// Shows phase i under the mode, symbol and counts of w, which may differ from what the phase
// stores. It changes only the dialog, not the phase, and runs at opening, on a change of mode and
// for the automatic button.
void Fill_Symmetry_Dialog(int i, int type, const Working& w) {
  const Phase_Type& ph = Phases(i);
  const int m = std::abs(w.mode), t = std::abs(type);
  WDialogSelect(Symmetry_Id);
  // All tabs are disabled first and then enabled as the mode and type require, so no page of the
  // previous mode stays open. The operators page is brought forward because it is available in
  // every mode.
  for (const int page : {Operators_Page, Matrices_Page, Irreps_Page}) WDialogTabState(Tabs, page, FieldDisabled);
  WDialogPutOption(Mode, m + 1);
  WDialogFieldState(Automatic, m == 0 ? FieldEnabled : FieldDisabled);
  if (!lsu::is_blank(w.symbol)) WDialogPutString(Symbol, lsu::trim(w.symbol));
  WDialogTabState(Tabs, Operators_Page, FieldEnabled);
  WDialogPutTab(Tabs, Operators_Page);
  WDialogSelect(Operators_Page);
  for (const int field : {Centric, Operator_Count, Operator_Grid, Inversion_Reversal}) WDialogClearField(field);
  for (const int field : {Centric, Operator_Count, Operator_Grid, Inversion_Reversal, Laue}) WDialogFieldState(field, FieldDisabled);
  // Drops the rows of the previous mode, so that its operators cannot remain when the new mode has
  // fewer or none.
  WGridRows(Operator_Grid, 0);
  if (m == 0) {
    sym::Space_Group_Type group;
    // The group is worked out here for display alone; OK derives it again from the symbol before
    // storing it.
    sym::Set_SpaceGroup(lsu::trim(w.symbol), group);
    if (const int laue = sym::get_laue_num(group.Laue_Symb); laue >= 1) WDialogPutOption(Laue, laue);
    WDialogPutCheckBox(Centric, group.Centre_Kind == 2 ? 1 : 0);
    // The count shown is the group's Multiplicity, while the grid lists its Num_Red_Ops operators,
    // so the two numbers can differ. OK stores the latter as Nsym.
    WDialogPutInteger(Operator_Count, group.Multiplicity);
    const int n = group.Num_Red_Ops;
    grid_rows(Operator_Grid, (n + 1) / 2);
    for (int k = 1; k <= n; ++k) {
      const auto [row, column] = operator_cell(k);
      WGridPutCellInteger(Operator_Grid, column, row, k);
      WGridPutCellString(Operator_Grid, column + 1, row, lsu::trim(group.SymopSymb(k)));
    }
    // Derived operators are not for editing. The TR columns 3 and 6 may be opened again below for
    // a phase with time reversal.
    for (const int column : {2, 3, 5, 6}) WGridStateColumn(Operator_Grid, column, FieldReadOnly);
  } else {
    for (const int field : {Laue, Centric, Operator_Count}) WDialogFieldState(field, FieldEnabled);
    WDialogPutInteger(Operator_Count, ph.Nsym);
    if (ph.Nsym > 0) grid_rows(Operator_Grid, (ph.Nsym + 1) / 2);
    WDialogPutCheckBox(Centric, ph.Cen == 2 ? 1 : 0);
    // The range matches the 14 entries of the Laue menu; another value leaves the menu without a
    // choice from the phase.
    if (ph.Laue >= 1 && ph.Laue <= 14) WDialogPutOption(Laue, ph.Laue);
  }
  if (magnetic_below(i, t)) {
    WDialogFieldState(Inversion_Reversal, FieldEnabled);
    if (ph.Nsym > 0) {
      WGridStateColumn(Operator_Grid, 3, FieldEnabled);
      WGridStateColumn(Operator_Grid, 6, FieldEnabled);
      for (int k = 1; k <= ph.Nsym; ++k) {
        const auto [row, column] = operator_cell(k);
        if (ph.Time_Rev(k) == -1) WGridPutCellCheckBox(Operator_Grid, column + 2, row, 1);
      }
    }
    // The tick for the inversion is kept in the entry after the last operator: with 4 operators it
    // is Time_Rev(5). The limit on Nsym guards that extra entry.
    if (ph.Cen != 1 && ph.Nsym < Max_Operators && ph.Time_Rev(ph.Nsym + 1) == -1)
      WDialogPutCheckBox(Inversion_Reversal, 1);
  }
  if (m == 1 || (m == 2 && t != 1)) {
    WDialogSelect(Symmetry_Id);
    WDialogTabState(Tabs, Matrices_Page, FieldEnabled);
    WDialogSelect(Matrices_Page);
    for (const int field : {Displacement_Count, Magnetic_Grid, Displacement_Grid}) WDialogFieldState(field, FieldDisabled);
    // In mode -2 w.magnetic can be negative, which marks complex basis functions; such a value is
    // shown here as 0 matrices.
    WDialogPutInteger(Magnetic_Count, std::max(w.magnetic, 0));
    // One row for each matrix of each operator: 2 matrices and 4 operators need 8 rows.
    if (w.magnetic > 0) grid_rows(Magnetic_Grid, w.magnetic * w.operators);
    if (m == 1 && t == 15) {
      WDialogFieldState(Displacement_Count, FieldEnabled);
      WDialogPutInteger(Displacement_Count, w.displacement);
      if (w.displacement > 0) grid_rows(Displacement_Grid, w.displacement * w.operators);
    }
  }
  if (m == 2) {
    WDialogSelect(Symmetry_Id);
    if (w.mode == -2 || t == 1) WDialogTabState(Tabs, Irreps_Page, FieldEnabled);
    WDialogSelect(Irreps_Page);
    if (w.mode == -2) {
      WDialogFieldState(Coefficient_Grid, FieldDisabled);
      WDialogFieldState(Basis_Grid, FieldDisabled);
      WDialogPutInteger(Basis_Count, std::clamp(ph.N_Bas, 0, Max_Dialog_Basis));
      if (ph.N_Bas > 0) {
        grid_rows(Coefficient_Grid, std::min(ph.N_Bas, Max_Dialog_Basis));
        for (int k = 1; k <= std::min(ph.N_Bas, Max_Dialog_Basis); ++k) {
          WGridPutCellInteger(Coefficient_Grid, 1, k, k);
          // Real_Imag 1 selects Imaginary, other values Real; OK makes the reverse conversion.
          WGridPutCellOption(Coefficient_Grid, 2, k, ph.Real_Imag(k) == 1 ? 2 : 1);
        }
      }
    }
    if (t == 1) {
      // The sign of w.magnetic holds the Complex tick and its size the number of representations:
      // -2 shows as 2 with the box ticked.
      WDialogPutInteger(Irreps_Count, std::abs(w.magnetic));
      WDialogPutCheckBox(Complex, w.magnetic < 0 ? 1 : 0);
      WDialogPutInteger(Basis_Count, std::clamp(ph.N_Bas, 0, Max_Dialog_Basis));
      // Two rows per function, real and imaginary: 3 operators with 2 representations need 12
      // rows.
      if (w.magnetic != 0) grid_rows(Basis_Grid, 2 * w.operators * std::abs(w.magnetic));
    }
  }
  // This comes last because the grids must have their rows before cells are put into them. It also
  // changes the selected page, so the main dialog is selected again afterwards.
  if (w.mode == -1 || w.mode == -2) read_stored_lines(i, w.mode);
  WDialogSelect(Symmetry_Id);
}

void Symmetry_Dialog(int& i, int& type) {
  register_dialog();
  WDialogLoad(Symmetry_Id);
  Phase_Type& ph = Phases(i);
  // Isy 1 and 2 are shown under the modes -1 and -2. The field magnetic has two uses: the signed
  // Ireps when Isy is -2, the number of magnetic matrices otherwise.
  Working w{.mode = ph.Isy == 1 ? -1 : ph.Isy == 2 ? -2 : ph.Isy, .symbol = lsu::trim(ph.SpG_Symbol),
            .operators = ph.Nsym, .magnetic = ph.Isy == -2 ? ph.Ireps : ph.MagMat, .displacement = ph.DepMat};
  Fill_Symmetry_Dialog(i, type, w);
  const std::string symbol_at_opening = lsu::trim(ph.SpG_Symbol);
  // A phase whose symmetry is given in another form (Isy 1 or 2) keeps it
  // unless the user chooses a mode of the dialog.
  const bool other_form = ph.Isy == 1 || ph.Isy == 2;
  // Set once the mode menu itself has changed, and never reset while the dialog runs.
  bool mode_chosen = false;
  const auto symbol_typed = [] {
    std::string text;
    // Selects the main dialog, which holds the symbol. The callers rely on it staying selected
    // when they read the mode menu next.
    WDialogSelect(Symmetry_Id);
    WDialogGetString(Symbol, text);
    return lsu::trim(text);
  };
  const es::Accepting changes({MsgFieldChanged});
  // The handler ends the dialog by returning true; false keeps it open.
  df::Run_Dialog(Symmetry_Id, "dialog_phasymmetry.htm", [&](int t) {
    const MessageRecord& e = es::Event;
    if (t == MsgFieldChanged && e.value2 == Mode && e.win == Symmetry_Id) {
      w.symbol = symbol_typed();
      w.mode = mode_of_entry(df::Menu_Option(Mode));
      // This branch also runs when value1 is another field, such as the symbol, so only value1
      // equal to Mode counts as a choice of mode.
      mode_chosen = mode_chosen || e.value1 == Mode;
      Fill_Symmetry_Dialog(i, type, w);
      // Filling enables the button in mode 0 only. A symbol that differs from the one at opening,
      // letter case aside, enables it in the other modes too, so it has to follow the filling.
      if (e.value1 == Symbol && lsu::u_case(w.symbol) != lsu::u_case(symbol_at_opening))
        WDialogFieldState(Automatic, FieldEnabled);
    } else if (t == MsgFieldChanged && e.value1 == e.value2 && e.win != Symmetry_Id) {
      // The changed field lies on a page, so that page is selected before its value is read; the
      // main dialog is selected again after the switch.
      WDialogSelect(e.win);
      const int n = df::Integer_Value(e.value1);
      switch (e.value1) {
        case Operator_Count:
          grid_rows(Operator_Grid, n < 1 ? 0 : (n + 1) / 2);
          // Kept in w because the row counts of the matrix and basis grids are multiples of it.
          w.operators = n;
          break;
        case Magnetic_Count:
          grid_rows(Magnetic_Grid, n < 1 ? 0 : n * w.operators);
          w.magnetic = n;
          break;
        case Displacement_Count:
          grid_rows(Displacement_Grid, n < 1 ? 0 : n * w.operators);
          w.displacement = n;
          break;
        case Basis_Count: grid_rows(Coefficient_Grid, n < 1 ? 0 : n); break;
        case Irreps_Count:
          grid_rows(Basis_Grid, n < 1 ? 0 : 2 * n * w.operators);
          // Changing the number keeps the sign that the Complex tick gives; the case below changes
          // the sign and keeps the number.
          w.magnetic = df::Check_State(Complex) ? -n : n;
          break;
        case Complex:
          WDialogFieldState(Basis_Grid, FieldEnabled);
          w.magnetic = df::Check_State(Complex) ? -df::Integer_Value(Irreps_Count) : df::Integer_Value(Irreps_Count);
          break;
        default: break;
      }
      WDialogSelect(Symmetry_Id);
    } else if (df::Pressed(t, Symmetry_Id, Automatic)) {
      w.symbol = symbol_typed();
      w.mode = mode_of_entry(df::Menu_Option(Mode));
      Fill_Symmetry_Dialog(i, type, w);
      // Must follow the filling, which enables the button in mode 0. The operators now match the
      // symbol, so there is nothing more to derive until it changes.
      WDialogFieldState(Automatic, FieldDisabled);
    } else if (df::Pressed(t, Symmetry_Id, 1)) {
      const std::string symbol = symbol_typed();
      lsu::assign_text(ph.SpG_Symbol, symbol);
      // Letter case does not count as a change. For type 2 or -2 a new symbol sets Irf to 0 in the
      // phase's patterns 1 to 7.
      if (lsu::u_case(symbol) != lsu::u_case(symbol_at_opening) && std::abs(type) == 2)
        for (int p = 1; p <= 7; ++p) Phase_Patterns(i, p).Irf = 0;
      // Only the symbol, and Irf where it applies, has been stored at this point; Isy, the counts
      // and the operator lines keep the other form.
      if (other_form && !mode_chosen) return true;
      if (const int entry = df::Menu_Option(Mode); entry >= 1) ph.Isy = mode_of_entry(entry);
      // Counts that the chosen mode does not set stay at zero, so none is left over from the
      // previous mode.
      ph.Nsym = ph.MagMat = ph.DepMat = 0;
      if (ph.Isy == 0) {
        sym::Space_Group_Type group;
        sym::Set_SpaceGroup(symbol, group);
        ph.Space_Group = group;
        ph.Nsym = group.Num_Red_Ops;
        ph.Cen = group.Centre_Kind;
      } else {
        WDialogSelect(Operators_Page);
        ph.Laue = df::Menu_Option(Laue);
        ph.Cen = df::Check_State(Centric) ? 2 : 1;
        // The counts are set before the store functions run, since these take their loop limits
        // from the phase.
        ph.Nsym = std::clamp(df::Integer_Value(Operator_Count), 0, Max_Operators);
        bool read = true;
        if (ph.Isy == -1) {
          WDialogSelect(Matrices_Page);
          ph.MagMat = std::clamp(df::Integer_Value(Magnetic_Count), 0, Max_Matrices);
          if (std::abs(type) == 15) ph.DepMat = std::clamp(df::Integer_Value(Displacement_Count), 0, Max_Matrices);
          read = store_operator_lines(ph, type);
        } else {
          WDialogSelect(Irreps_Page);
          const int n = std::clamp(df::Integer_Value(Irreps_Count), 0, Max_Representations);
          ph.Ireps = df::Check_State(Complex) ? -n : n;
          if (std::abs(type) == 1) read = store_basis_lines(ph);
          // store_basis_lines switches between pages and can stop on the operators page when a
          // cell fails, so the page is selected again for the count and the coefficients.
          WDialogSelect(Irreps_Page);
          ph.N_Bas = std::clamp(df::Integer_Value(Basis_Count), 0, Max_Dialog_Basis);
          for (int k = 1; k <= ph.N_Bas && read; ++k) {
            int option = 0;
            WGridGetCellOption(Coefficient_Grid, 2, k, option);
            ph.Real_Imag(k) = option == 2 ? 1 : 0;
          }
        }
        // A cell could not be read: the message is shown and the dialog stays open, with the main
        // dialog selected again for the next event.
        if (!read) {
          latx_gui_messages::Info_Message("Symmetry Operators undefined");
          WDialogSelect(Symmetry_Id);
          return false;
        }
      }
      // Runs after the modes have set Nsym and Cen, which decide how many ticks are read and
      // whether the inversion has one. With 4 operators, Time_Rev(1) to Time_Rev(4) come from the
      // grid and Time_Rev(5) from the inversion box, -1 when ticked and 1 otherwise.
      if (magnetic_below(i, std::abs(type))) {
        WDialogSelect(Operators_Page);
        for (int k = 1; k <= ph.Nsym; ++k) {
          const auto [row, column] = operator_cell(k);
          int tick = 0;
          WGridGetCellCheckBox(Operator_Grid, column + 2, row, tick);
          ph.Time_Rev(k) = tick ? -1 : 1;
        }
        if (ph.Cen != 1 && ph.Nsym < Max_Operators) ph.Time_Rev(ph.Nsym + 1) = df::Check_State(Inversion_Reversal) ? -1 : 1;
      }
      return true;
    }
    return df::Pressed(t, Symmetry_Id, 2);
  });
}

}  // namespace symmetry_dialog
