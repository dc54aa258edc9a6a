/*
 * Runs the Output Information dialog, in which the user chooses the files and lists a refinement
 * run writes, and carries those choices between the grids and the control model. Output_Dialog
 * registers and loads the pages, fills them from the model, then loops on messages until OK or
 * Cancel. The three page functions take a mode letter: F fills the grids, S saves them to the
 * model and M reacts to a click. Saving follows a fixed order, because several model values (Rpa,
 * Ipr, Ls2, Jvi, Jdi) are fed from more than one page and the later writer wins. Grid calls act on
 * the selected dialog, so the code selects a page before touching its cells and goes back to the
 * main dialog afterwards.
 */
#include "output_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "dialog_fields.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"

namespace output_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;

constexpr int Pcr_List = 1016, Classic_Box = 1299, Rpa_Box = 1019, Cif_Box = 1020, Sym_Box = 1018;
constexpr int Page_Tabs = 1550, General_Tabs = 1551, Pattern_Tabs = 1552, Phase_Tabs = 1553;
constexpr int Last_Cycle_Box = 1031, Matrix_List = 1032;
constexpr int Out_Grid = 1514, Sim_Grid = 1515, Sum_Grid = 1516;
constexpr int Bac_Grid = 1517, Fou_Grid = 1518, Hkl_Grid = 1519, Prf_Grid = 1520, Sub_Grid = 1521;
constexpr int Sav_Grid = 1525, Screen_Grid = 1526;
constexpr int Sch_Grid = 1523, Int_Grid = 1513, Dis_Grid = 1524, Atm_Grid = 1522;
// The grids have room for 7 patterns and 16 phases; Ions caps the cation names and, separately,
// the anion names of one phase.
constexpr int Pattern_Columns = 7, Phase_Columns = 16, Ions = rd::Max_Bvs_Ions;
constexpr int Title_Length = 150;
// Columns of the distance grid before the names.
constexpr int Gc = 1, Max_Dst = 2, Max_Ang = 3, Bvs = 4, Cations = 5, Anions = 6, Tolerance = 7;

// The position of a row is the code stored in the pattern: row 4 stands for an Hkl of 4.
// Reordering the texts would change what is saved.
const std::vector<std::string> Hkl_Rows = {
    "Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)", "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
    "h,k,l,mult,F_real,F_imag,2Theta,Intensity", "h,k,l,F**2,Sigma(F**2)", "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"};

// The clamp keeps column numbers inside the registered grids: with 9 patterns only 1 to 7 are
// shown and saved, and a negative count gives empty loops.
int npatt() { return std::clamp(rd::NUM_PATT, 0, Pattern_Columns); }
int nph() { return std::clamp(Job_Options.Nph, 0, Phase_Columns); }

// Only the first letter counts, in either case, so "save" and "S" are the same mode. An empty text
// gives a blank, which falls to the default branch of the page functions and does nothing. The
// cast is needed because toupper is undefined for negative char values.
char mode_of(const std::string& mode) {
  return mode.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(mode[0])));
}

// A grid of one check-box column per pattern (or phase) and a row per choice.
DialogField choice_grid(int id, int columns, const std::vector<std::string>& rows) {
  // Height, rows and max_rows are all the number of choices, so the grid has exactly one line per
  // label.
  DialogField grid{.id = id, .kind = FieldGrid, .height = static_cast<int>(rows.size()),
                   .rows = static_cast<int>(rows.size()), .max_rows = static_cast<int>(rows.size()),
                   .row_labels = rows};
  for (int c = 1; c <= columns; ++c) grid.columns.push_back({.kind = FieldCheckBox, .heading = std::to_string(c)});
  return grid;
}
DialogField pattern_grid(int id, const std::vector<std::string>& rows) { return choice_grid(id, Pattern_Columns, rows); }
DialogField phase_grid(int id, const std::vector<std::string>& rows) { return choice_grid(id, Phase_Columns, rows); }

void page(int id, const char* title, std::vector<DialogField> fields) {
  WDialogRegister({.id = id, .title = title, .fields = std::move(fields)});
}
void choice_page(int id, const char* title, bool patterns, const std::vector<std::string>& rows, int grid) {
  page(id, title,
       {{.kind = FieldStatic, .caption = patterns ? "Patterns" : "Phases"},
        patterns ? pattern_grid(grid, rows) : phase_grid(grid, rows)});
}

// Here the patterns are the rows, not the columns as in the choice grids: column 1 is the tick,
// columns 2 and 3 the limits. The grid starts with 4 rows and fill_range sets the real number, up
// to 7.
DialogField range_grid(int id) {
  std::vector<std::string> labels;
  for (int p = 1; p <= Pattern_Columns; ++p) labels.push_back("Pattern " + std::to_string(p));
  return {.id = id, .kind = FieldGrid, .height = 7,
          .columns = {{.kind = FieldCheckBox, .heading = " "},
                      {.kind = FieldReal, .heading = "TH_min", .width = 10, .format = "(f10.4)"},
                      {.kind = FieldReal, .heading = "TH_max", .width = 10, .format = "(f10.4)"}},
          .rows = 4, .max_rows = Pattern_Columns, .row_labels = labels};
}

// The row order of the choice grids is part of the data format, since the fill and save code turn
// row numbers into model codes. A new choice must be added here, in the row counts of
// Pattern_Choices or Phase_Choices, and in the code that converts it.
void register_dialogs() {
  page(Out_Page, "Output Information File (OUT)",
       {{.id = Last_Cycle_Box, .kind = FieldCheckBox, .caption = "Only Information from the last cycle is printed"},
        {.id = Matrix_List, .kind = FieldCombo, .caption = "Correlation Matrix Ouput:",
         .options = {"None", "Correlation Matrix", "Diagonal L.S. Matrix (every cycle)"}, .width = 30},
        {.kind = FieldStatic, .caption = "Patterns"},
        pattern_grid(Out_Grid, {"Reflection list is written before starting cycle",
                                "Corrected profile intensities are written", "Merged reflections list is written",
                                "Cal. and Obs. profile intensities are written",
                                "Cal. and Obs. integrated intensities are written",
                                "List reflec. from second wavelength is written"})});
  choice_page(Sim_Page, "Simulated Diffraction File (SIM)", true, {"Simulation diffraction pattern File"}, Sim_Grid);
  choice_page(Sum_Page, "Summary Parameters File (SUM)", true, {"Analysis of the goodness of the refinement"},
              Sum_Grid);
  page(General_Page, "General Output Information",
       {{.id = General_Tabs, .kind = FieldTab, .pages = {Out_Page, Sim_Page, Sum_Page}}});

  choice_page(Bac_Page, "Background File (BAC)", true, {"Background File", "Difference pattern File"}, Bac_Grid);
  choice_page(Fou_Page, "Structure Factors File (FOU)", true,
              {"CAMBRIDGE", "SHELX (hkl, ins)", "FOURIER (fou, inp)", "DENSIVUE (fou,inp)"}, Fou_Grid);
  choice_page(Hkl_Page, "Reflections File (HKL)", true, Hkl_Rows, Hkl_Grid);
  choice_page(Prf_Page, "Refinement Profile File (PRF)", true,
              {"LUMEO", "LUMEO+IGOR", "LUMEO+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"}, Prf_Grid);
  choice_page(Sub_Page, "Calculated Profile File (SUB)", true,
              {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"}, Sub_Grid);
  page(Sav_Page, "List Reflections File (SAV)", {range_grid(Sav_Grid)});
  page(Screen_Page, "Refinement Plot on Screen", {range_grid(Screen_Grid)});
  page(Pattern_Page, "Patterns Output Information",
       {{.id = Pattern_Tabs, .kind = FieldTab,
         .pages = {Bac_Page, Fou_Page, Hkl_Page, Prf_Page, Sub_Page, Sav_Page, Screen_Page}}});

  choice_page(Sch_Page, "Graphical Format (SCH)", false, {"SCHAKAL Format", "STRUPLO Format"}, Sch_Grid);
  choice_page(Int_Page, "Overlapped peaks List (INT)", false, {"Overlapped peaks"}, Int_Grid);
  std::vector<GridColumn> distance = {
      {.kind = FieldCheckBox, .heading = "GC"},
      {.kind = FieldReal, .heading = "Max. Distance", .width = 13, .format = "(f8.4)"},
      {.kind = FieldReal, .heading = "Max. Distance (Angle)", .width = 22, .format = "(f8.4)"},
      {.kind = FieldCheckBox, .heading = "BVS"},
      {.kind = FieldInteger, .heading = "N. Cations", .width = 10, .low = 0, .high = Ions},
      {.kind = FieldInteger, .heading = "N. Anions", .width = 10, .low = 0, .high = Ions},
      {.kind = FieldReal, .heading = "(%) Tolerance", .width = 13, .format = "(f8.3)"}};
  // Registers the widest layout, room for Ions cations and Ions anions after the seven fixed
  // columns. The headings are provisional: Distance_Grid_Columns sets how many columns show and
  // labels them again.
  for (int i = 1; i <= 2 * Ions; ++i)
    distance.push_back({.kind = FieldText, .heading = i == 1 ? "Cation" : "Anion", .width = 6, .max_length = 4});
  std::vector<std::string> phases;
  for (int n = 1; n <= Phase_Columns; ++n) phases.push_back("Phase " + std::to_string(n));
  page(Dis_Page, "Geometric Calculations (DIS)",
       {{.id = Dis_Grid, .kind = FieldGrid, .height = 4, .columns = distance, .rows = 1, .max_rows = Phase_Columns,
         .row_labels = phases},
        {.id = 1527, .kind = FieldStatic, .caption = "GC= Active the Geometric Calculations"},
        {.id = 1528, .kind = FieldStatic, .caption = "BVS= Active the Bond Valence Sum calculations"}});
  choice_page(Atm_Page, "Atoms Information File (ATM)", false,
              {"Atoms within a primitive cell for magnetic phase", "Magnetic phase information for MOMENT program",
               "Atoms inside a conventional cell"},
              Atm_Grid);
  page(Phase_Page, "Phases Output Information",
       {{.id = Phase_Tabs, .kind = FieldTab, .pages = {Sch_Page, Int_Page, Dis_Page, Atm_Page}}});

  WDialogRegister(
      {.id = Dialog_Id, .title = "Output Information",
       .fields = {{.id = 1079, .kind = FieldGroup, .caption = "PCR Input File"},
                  {.id = 1007, .kind = FieldStatic, .caption = "PCR Update:", .parent = 1079},
                  {.id = Pcr_List, .kind = FieldCombo, .parent = 1079, .beside = true,
                   .options = {"Overwrite PCR File", "Create CODFIL.NEW"}, .width = 22},
                  {.id = Classic_Box, .kind = FieldCheckBox,
                   .caption = "Classical Output Format for a Single Pattern in PCR File", .parent = 1079},
                  {.id = 1087, .kind = FieldGroup, .caption = "Output Files"},
                  {.id = Rpa_Box, .kind = FieldCheckBox, .caption = "Summary of refined parameters (RPA)",
                   .parent = 1087},
                  {.id = Cif_Box, .kind = FieldCheckBox, .caption = "Crystallographic Information File (CIF)",
                   .parent = 1087},
                  {.id = Sym_Box, .kind = FieldCheckBox, .caption = "List of Symmetry operators on file (SYM)",
                   .parent = 1087},
                  {.id = Page_Tabs, .kind = FieldTab, .pages = {General_Page, Pattern_Page, Phase_Page}},
                  {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                  {.id = 1, .kind = FieldPushButton, .caption = "OK", .beside = true, .default_button = true},
                  {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}}});
}

// ---------------------------------------------------------------- cells

int ticked(int grid, int column, int row) {
  // State starts at 0, and any nonzero state becomes 1, so the result can be stored directly as a
  // model flag. The page holding the grid must be selected first.
  int state = 0;
  WGridGetCellCheckBox(grid, column, row, state);
  return state != 0 ? 1 : 0;
}
void tick(int grid, int column, int row, bool on = true) { WGridPutCellCheckBox(grid, column, row, on ? 1 : 0); }

// The one ticked row of a column; 0 when none or several are.
int only_row(int grid, int column, int rows) {
  // Two ticks are treated as no choice: with rows 2 and 4 ticked, the second one found returns 0
  // at once. Callers therefore save a code only for an unambiguous column.
  int found = 0;
  for (int r = 1; r <= rows; ++r)
    if (ticked(grid, column, r)) {
      if (found != 0) return 0;
      found = r;
    }
  return found;
}

// Clears the column and heads it "-", disabled.
void close_column(int grid, int column, int rows) {
  // The ticks are removed as well as the column disabled, so a later only_row on it returns 0 and
  // saves no choice.
  for (int r = 1; r <= rows; ++r) tick(grid, column, r, false);
  WGridLabelColumn(grid, column, "-");
  WGridStateColumn(grid, column, FieldDisabled);
}

// Heads the columns of the existing patterns (phases) by their numbers, the others "-" and disabled.
void open_columns(int grid, int used, int columns, int rows) {
  // Existing columns are cleared too, so the fill code has to tick its choices after this call.
  // With 2 patterns, columns 1 and 2 are open and empty, and 3 to 7 are closed.
  for (int c = 1; c <= columns; ++c) {
    if (c <= used) {
      WGridLabelColumn(grid, c, std::to_string(c));
      WGridStateColumn(grid, c, FieldEnabled);
      for (int r = 1; r <= rows; ++r) tick(grid, c, r, false);
    } else {
      close_column(grid, c, rows);
    }
  }
}

// A click on a row of a column of exclusive choices unticks the other rows.
void exclusive_click(int grid, int column, int row, int rows) {
  // Unticking a box leaves the others alone, so a column may end with no choice at all; only a new
  // tick clears its rivals.
  if (!ticked(grid, column, row)) return;
  for (int r = 1; r <= rows; ++r)
    if (r != row) tick(grid, column, r, false);
}

// The cell clicked by the current message: false unless the cell entered is the one left.
bool clicked_cell(int& grid, int& column, int& row) {
  // The message carries two fields and two cells: value1, value3, value4 against value2, value5,
  // value6. If any pair differs the arguments are left as they were, and a heading or label
  // position (column or row below 1) is also refused.
  const MessageRecord& e = es::Event;
  if (e.value1 != e.value2 || e.value3 != e.value5 || e.value4 != e.value6) return false;
  grid = e.value2;
  column = e.value5;
  row = e.value6;
  return column >= 1 && row >= 1;
}

void read_real(int grid, int column, int row, float& value) { df::Get_Cell_Real(grid, column, row, value); }
float non_negative(float v) { return v < 0.0f ? 0.0f : v; }

// ---------------------------------------------------------------- range grids

void fill_range(int grid, bool (*shown)(int p)) {
  // The grid keeps at least 4 rows: with 2 patterns, rows 3 and 4 get a blank label and disabled
  // cells. The callback decides whether a pattern's box is ticked, and the limits are written and
  // enabled only for ticked patterns.
  const int n = npatt();
  WGridRows(grid, std::max(n, 4));
  for (int p = 1; p <= std::max(n, 4); ++p) {
    if (p > n) {
      WGridLabelRow(grid, p, " ");
      for (int c = 1; c <= 3; ++c) WGridStateCell(grid, c, p, FieldDisabled);
      continue;
    }
    WGridLabelRow(grid, p, "Pattern " + std::to_string(p));
    const bool on = shown(p);
    tick(grid, 1, p, on);
    if (on) {
      // The SAV and the screen grids both show and edit this one pair of limits of the pattern.
      df::Show_Cell_Real(grid, 2, p, Patterns(p).Plot_Min, "(f10.4)");
      df::Show_Cell_Real(grid, 3, p, Patterns(p).Plot_Max, "(f10.4)");
    }
    for (int c = 2; c <= 3; ++c) WGridStateCell(grid, c, p, on ? FieldEnabled : FieldDisabled);
  }
}

void read_range(int grid, int p) {
  read_real(grid, 2, p, Patterns(p).Plot_Min);
  read_real(grid, 3, p, Patterns(p).Plot_Max);
}

// ---------------------------------------------------------------- distance grid

struct Distance_Row {
  // The name vectors hold Ions entries from the start, so index i - 1 is valid for any i from 1 to
  // Ions, and names without a shown column stay empty.
  int gc = 0, bvs = 0, cations = 0, anions = 0;
  float max_dst = 0.0f, max_ang = 0.0f, tolerance = 0.0f;
  std::vector<std::string> cation_names = std::vector<std::string>(Ions), anion_names = std::vector<std::string>(Ions);
};

// These counts fix where the name columns lie, so they must agree with the layout in the grid.
// Distance_Grid_Columns is the place that changes them, after it has read the old cells.
int shown_cations = 0, shown_anions = 0;  // the name columns the grid shows now

int cation_column(int i) { return Tolerance + i; }
// The anions follow the shown cations and move when that number changes: with 2 cation columns,
// cations are in columns 8 and 9 and the first anion in 10; with 3, it is in 11.
int anion_column(int i) { return Tolerance + shown_cations + i; }

std::string cell_text(int grid, int column, int row) {
  std::string text;
  WGridGetCellString(grid, column, row, text);
  return lsu::trim(text);
}

int cell_integer(int grid, int column, int row) {
  int value = 0;
  // The error state is queried before the fetch as well as after it, so that the test below
  // concerns this cell. A cell that cannot be read counts as 0, and a number above Ions is cut to
  // Ions, which keeps the name loops in range.
  WKitLastError();
  WGridGetCellInteger(grid, column, row, value);
  return WKitLastError() == ErrNone ? std::clamp(value, 0, Ions) : 0;
}

// Reads by the present layout, so it must run before shown_cations or shown_anions change. The
// disabled cells are read as well; the caller decides which values matter.
Distance_Row read_distance_row(int n) {
  Distance_Row d;
  d.gc = ticked(Dis_Grid, Gc, n);
  d.bvs = ticked(Dis_Grid, Bvs, n);
  read_real(Dis_Grid, Max_Dst, n, d.max_dst);
  read_real(Dis_Grid, Max_Ang, n, d.max_ang);
  read_real(Dis_Grid, Tolerance, n, d.tolerance);
  d.cations = cell_integer(Dis_Grid, Cations, n);
  d.anions = cell_integer(Dis_Grid, Anions, n);
  for (int i = 1; i <= shown_cations; ++i) d.cation_names[static_cast<std::size_t>(i - 1)] = cell_text(Dis_Grid, cation_column(i), n);
  for (int i = 1; i <= shown_anions; ++i) d.anion_names[static_cast<std::size_t>(i - 1)] = cell_text(Dis_Grid, anion_column(i), n);
  return d;
}

// The states of a row's cells by its two boxes and its counts.
void distance_row_states(int n, const Distance_Row& d) {
  // The distance limits serve both calculations, so either box opens them; the counts and the
  // tolerance need BVS.
  const int distances = d.gc || d.bvs ? FieldEnabled : FieldDisabled;
  WGridStateCell(Dis_Grid, Max_Dst, n, distances);
  WGridStateCell(Dis_Grid, Max_Ang, n, distances);
  const int bvs = d.bvs ? FieldEnabled : FieldDisabled;
  for (const int c : {Cations, Anions, Tolerance}) WGridStateCell(Dis_Grid, c, n, bvs);
  // The number of name columns follows the phase with the most ions. If 3 cation columns are shown
  // and this phase has 1, only its first name cell is enabled.
  for (int i = 1; i <= shown_cations; ++i)
    WGridStateCell(Dis_Grid, cation_column(i), n, d.bvs && i <= d.cations ? FieldEnabled : FieldDisabled);
  for (int i = 1; i <= shown_anions; ++i)
    WGridStateCell(Dis_Grid, anion_column(i), n, d.bvs && i <= d.anions ? FieldEnabled : FieldDisabled);
}

// Numbers are written only when the boxes make them relevant; otherwise those cells keep what they
// held. Name cells beyond the phase's own count are blanked, and the cell states are set last from
// the same row.
void show_distance_row(int n, const Distance_Row& d) {
  tick(Dis_Grid, Gc, n, d.gc);
  tick(Dis_Grid, Bvs, n, d.bvs);
  if (d.gc || d.bvs) {
    df::Show_Cell_Real(Dis_Grid, Max_Dst, n, d.max_dst, "(f8.4)");
    df::Show_Cell_Real(Dis_Grid, Max_Ang, n, d.max_ang, "(f8.4)");
  }
  if (d.bvs) {
    WGridPutCellInteger(Dis_Grid, Cations, n, d.cations);
    WGridPutCellInteger(Dis_Grid, Anions, n, d.anions);
    df::Show_Cell_Real(Dis_Grid, Tolerance, n, d.tolerance, "(f8.3)");
  }
  for (int i = 1; i <= shown_cations; ++i)
    WGridPutCellString(Dis_Grid, cation_column(i), n, i <= d.cations ? d.cation_names[static_cast<std::size_t>(i - 1)] : "");
  for (int i = 1; i <= shown_anions; ++i)
    WGridPutCellString(Dis_Grid, anion_column(i), n, i <= d.anions ? d.anion_names[static_cast<std::size_t>(i - 1)] : "");
  distance_row_states(n, d);
}

// The two boxes come from different model fields: GC from Jdi being 3, BVS from the key text. A
// phase with both has Jdi 3 and the key "BVS", which is how store_distances writes it.
Distance_Row model_distance_row(const Phase_Type& ph) {
  Distance_Row d;
  d.gc = ph.Jdi == 3;
  d.bvs = lsu::trim(ph.BVS_Key) == "BVS";
  d.max_dst = ph.Max_dst;
  d.max_ang = ph.Max_ang;
  d.cations = std::clamp(ph.N_cations, 0, Ions);
  d.anions = std::clamp(ph.N_anions, 0, Ions);
  d.tolerance = ph.Tolerance;
  for (int i = 1; i <= Ions; ++i) {
    d.cation_names[static_cast<std::size_t>(i - 1)] = lsu::trim(ph.Cation_Name(i));
    d.anion_names[static_cast<std::size_t>(i - 1)] = lsu::trim(ph.Anion_Name(i));
  }
  return d;
}

// The widest phase sets the number of name columns, so the counts of all phases are gathered
// before the grid is laid out and the rows are written.
void fill_distances() {
  WDialogSelect(Dis_Page);
  Dis_Cation_Columns = Dis_Anion_Columns = 0;
  for (int n = 1; n <= nph(); ++n) {
    Dis_Cation_Columns = std::max(Dis_Cation_Columns, std::clamp(Phases(n).N_cations, 0, Ions));
    Dis_Anion_Columns = std::max(Dis_Anion_Columns, std::clamp(Phases(n).N_anions, 0, Ions));
  }
  // The "ini" mode skips reading the rows back, because the values come from the model and not
  // from the grid.
  Distance_Grid_Columns(Dis_Cation_Columns, Dis_Anion_Columns, nph(), "ini");
  for (int n = 1; n <= nph(); ++n) {
    const Phase_Type& ph = Phases(n);
    show_distance_row(n, model_distance_row(ph));
    // The distances belong to the geometric and the bond-valence calculations only.
    const bool distances = ph.Jdi == 3 || ph.Jdi == 4;
    // Overrides the states show_distance_row has just set. That function goes by the boxes, this
    // test by Jdi, so a phase with the BVS key but another Jdi gets closed distance cells.
    if (!distances) {
      WGridStateCell(Dis_Grid, Max_Dst, n, FieldDisabled);
      WGridStateCell(Dis_Grid, Max_Ang, n, FieldDisabled);
    } else {
      df::Show_Cell_Real(Dis_Grid, Max_Dst, n, ph.Max_dst, "(f8.4)");
      df::Show_Cell_Real(Dis_Grid, Max_Ang, n, ph.Max_ang, "(f8.4)");
      WGridStateCell(Dis_Grid, Max_Dst, n, FieldEnabled);
      WGridStateCell(Dis_Grid, Max_Ang, n, FieldEnabled);
    }
  }
}

// Transfers the distance grid to the phases. It rewrites Jdi for each phase, so the atoms page,
// which uses the same field, has to be saved after it.
void store_distances() {
  WDialogSelect(Dis_Page);
  for (int n = 1; n <= nph(); ++n) {
    Phase_Type& ph = Phases(n);
    const int gc = ticked(Dis_Grid, Gc, n), bvs = ticked(Dis_Grid, Bvs, n);
    lsu::set_text(ph.BVS_Key, bvs ? "BVS" : "", 3);
    // GC takes precedence: both boxes give 3, BVS alone 4, neither 0. With both, the key written
    // above still records the bond valence choice.
    ph.Jdi = gc ? 3 : bvs ? 4 : 0;
    if (ph.Jdi == 3 || ph.Jdi == 4) {
      read_real(Dis_Grid, Max_Dst, n, ph.Max_dst);
      read_real(Dis_Grid, Max_Ang, n, ph.Max_ang);
      ph.Max_dst = non_negative(ph.Max_dst);
      ph.Max_ang = non_negative(ph.Max_ang);
    }
    // Without BVS the ion counts, names and tolerance of the model are left as they were, so
    // switching the box off does not erase them.
    if (!bvs) continue;
    ph.N_cations = cell_integer(Dis_Grid, Cations, n);
    ph.N_anions = cell_integer(Dis_Grid, Anions, n);
    read_real(Dis_Grid, Tolerance, n, ph.Tolerance);
    ph.Tolerance = non_negative(ph.Tolerance);
    // The loop runs to the count in the cell, which can exceed the columns laid out: with a count
    // of 3 and 2 columns shown, the third name is stored blank instead of being read from an anion
    // column.
    for (int i = 1; i <= ph.N_cations; ++i)
      lsu::set_text(ph.Cation_Name(i), i <= shown_cations ? cell_text(Dis_Grid, cation_column(i), n).substr(0, 4) : "", 4);
    for (int i = 1; i <= ph.N_anions; ++i)
      lsu::set_text(ph.Anion_Name(i), i <= shown_anions ? cell_text(Dis_Grid, anion_column(i), n).substr(0, 4) : "", 4);
  }
}

// A click on the distance grid.
void modify_distances(int column, int row) {
  // The boxes change only which cells are open. A count can change the number of columns, and then
  // the whole grid is rebuilt.
  if (column == Gc || column == Bvs) {
    Distance_Row d = read_distance_row(row);
    distance_row_states(row, d);
  } else if (column == Cations || column == Anions) {
    // The maximum is taken over all phases, not just the row clicked: lowering one phase from 3 to
    // 1 keeps 3 columns while another phase still has 3.
    int largest = 0;
    for (int n = 1; n <= nph(); ++n) largest = std::max(largest, cell_integer(Dis_Grid, column, n));
    (column == Cations ? Dis_Cation_Columns : Dis_Anion_Columns) = largest;
    Distance_Grid_Columns(Dis_Cation_Columns, Dis_Anion_Columns, nph(), "modify");
  }
}

// Decides whether the distance and atoms pages are open, filled and saved; one phase with a
// nonzero Nat is enough.
bool any_atoms() {
  for (int n = 1; n <= nph(); ++n)
    if (Phases(n).Nat != 0) return true;
  return false;
}
// Opens the overlapped peaks page when at least one phase has Jbt 2; within the page the columns
// of the other phases are disabled.
bool any_profile_matching() {
  for (int n = 1; n <= nph(); ++n)
    if (Phases(n).Jbt == 2) return true;
  return false;
}

// ---------------------------------------------------------------- title

void store_classic_format(bool on) {
  // The layout is kept twice, as a flag and as the word COMM in the title, and both are set here.
  // Ticked, "Test" becomes "COMM Test", cut to 150 characters; a title that already contains COMM
  // is not changed.
  Head.Single_Layout = on;
  const std::string title = Head.Title;
  const std::size_t p = title.find("COMM");
  if (on) {
    if (p == std::string::npos) lsu::set_text(Head.Title, ("COMM " + title).substr(0, Title_Length), Title_Length);
  } else if (p != std::string::npos) {
    // Drops the text up to and including COMM and the one character after it: for "COMM Test" p is
    // 0 and the rest from position 5 is "Test". The length test gives an empty title when nothing
    // follows.
    lsu::set_text(Head.Title, p + 5 < title.size() ? title.substr(p + 5) : "", Title_Length);
  }
}

// The SAV choice shares Job_Options.Rpa with the RPA and CIF boxes, so its tab closes while either
// is ticked. The boxes belong to the main dialog and are read before another page is selected; the
// main dialog is selected again at the end.
void sav_tab_state() {
  const bool file = df::Check_State(Rpa_Box) != 0 || df::Check_State(Cif_Box) != 0;
  WDialogSelect(Pattern_Page);
  WDialogTabState(Pattern_Tabs, Sav_Page, file ? FieldDisabled : FieldEnabled);
  WDialogSelect(Dialog_Id);
}

// The order matters. Rpa is reset first, the pattern page may set it to 2, and the RPA and CIF
// boxes below replace that with 1 or -1. The general page goes before the pattern page because it
// writes Ipr and Ls2 as 0 or 1, which the latter may raise to 2, 3 or 4.
void store_all() {
  Job_Options.Rpa = 0;
  Output_General_Page("S");
  Output_Pattern_Page("S");
  Output_Phase_Page("S");
  WDialogSelect(Dialog_Id);
  // The list shows 1 as its first item and every other value as its second:
  // a value other than 1 left on the second item stays as the file gave it.
  const int pcr_item = df::Menu_Option(Pcr_List) == 2 ? 2 : 1;
  // For example, a Pcr of 0 shows as item 2 and stays 0 if the item is not changed; choosing item
  // 1 makes it 1.
  if (pcr_item != (Job_Options.Pcr == 1 ? 1 : 2)) Job_Options.Pcr = pcr_item;
  store_classic_format(df::Check_State(Classic_Box) != 0);
  if (df::Check_State(Rpa_Box)) Job_Options.Rpa = 1;
  if (df::Check_State(Cif_Box)) Job_Options.Rpa = -1;
  Job_Options.Sym = df::Check_State(Sym_Box);
}

// Opens the general help page first and then the one for the tab now shown.
void open_help() {
  editor_settings::Open_Help_Page("dialog_output.htm");
  int shown = 0;
  WDialogSelect(Dialog_Id);
  WDialogGetTab(Page_Tabs, shown);
  if (shown == General_Page) editor_settings::Open_Help_Page("dialog_outputgeneral.htm");
  if (shown == Pattern_Page) editor_settings::Open_Help_Page("dialog_outputpattern.htm");
  if (shown == Phase_Page) editor_settings::Open_Help_Page("dialog_outputphase.htm");
}

void field_changed() {
  const MessageRecord& e = es::Event;
  // RPA and CIF exclude each other: a box just ticked clears the other one. Unticking a box
  // changes nothing in its partner.
  for (const auto& [box, other] : {std::pair{Rpa_Box, Cif_Box}, std::pair{Cif_Box, Rpa_Box}})
    if (e.value1 == box && e.value2 == box && df::Check_State(box)) WDialogPutCheckBox(other, 0);
  sav_tab_state();
  const int grid = e.value2;
  // The grid identifiers fill the range 1513 to 1526, so other fields stop here. A grid added
  // outside that range would get no click handling.
  if (grid < 1513 || grid > 1526) return;
  if (grid == Int_Grid || grid == Atm_Grid || grid == Sch_Grid || grid == Dis_Grid) {
    Output_Phase_Page("M");
  } else if (grid == Out_Grid || grid == Sim_Grid) {
    Output_General_Page("M");
  } else if (grid != Sum_Grid) {
    Output_Pattern_Page("M");
  }
  // The page functions leave one of their own pages selected.
  WDialogSelect(Dialog_Id);
}

}  // namespace

// Changes the number of name columns without losing what was typed. The rows are read by the old
// layout, the old name cells blanked, the counts and columns changed, and the rows written back by
// the new layout. Going from 1 to 2 cation columns, the first anion name moves from column 9 to
// 10.
void Distance_Grid_Columns(int cation_columns, int anion_columns, int phases, const std::string& mode_text) {
  WDialogSelect(Dis_Page);
  const bool first = lsu::l_case(mode_text).rfind("ini", 0) == 0;
  std::vector<Distance_Row> rows;
  if (!first)
    for (int n = 1; n <= phases; ++n) rows.push_back(read_distance_row(n));
  // The cells of the old name columns are blanked before the columns move.
  for (int n = 1; n <= phases; ++n)
    for (int c = Tolerance + 1; c <= Tolerance + shown_cations + shown_anions; ++c)
      WGridPutCellString(Dis_Grid, c, n, "");
  // From here on cation_column and anion_column give the new positions, so nothing of the old
  // layout may be read after this.
  shown_cations = std::clamp(cation_columns, 0, Ions);
  shown_anions = std::clamp(anion_columns, 0, Ions);
  WGridColumns(Dis_Grid, Tolerance + shown_cations + shown_anions);
  WGridRows(Dis_Grid, std::max(phases, 1));
  for (int i = 1; i <= shown_cations; ++i) WGridLabelColumn(Dis_Grid, cation_column(i), "Cation");
  for (int i = 1; i <= shown_anions; ++i) WGridLabelColumn(Dis_Grid, anion_column(i), "Anion");
  for (int n = 1; n <= phases; ++n) WGridLabelRow(Dis_Grid, n, "Phase " + std::to_string(n));
  // In the "ini" mode rows is empty and nothing is written; the caller then fills the cells.
  for (int n = 1; n <= static_cast<int>(rows.size()); ++n) show_distance_row(n, rows[static_cast<std::size_t>(n - 1)]);
}

void Output_General_Page(const std::string& mode) {
  const int n = npatt();
  switch (mode_of(mode)) {
    case 'F': {
      WDialogSelect(Out_Page);
      WDialogPutCheckBox(Last_Cycle_Box, Job_Options.Sho > 0 ? 1 : 0);
      // The list counts from 1 and Mat from 0, so Mat 2 selects item 3. A Mat outside 0 to 2
      // selects nothing.
      if (Job_Options.Mat >= 0 && Job_Options.Mat <= 2) WDialogPutOption(Matrix_List, Job_Options.Mat + 1);
      open_columns(Out_Grid, n, Pattern_Columns, 6);
      for (int p = 1; p <= n; ++p) {
        const Pattern_Type& pt = Patterns(p);
        tick(Out_Grid, p, 1, pt.Ls1 == 1);
        tick(Out_Grid, p, 2, pt.Ls2 == 1);
        tick(Out_Grid, p, 3, pt.Ls3 == 1);
        tick(Out_Grid, p, 4, pt.Ipr == 1);
        // Row 6 extends row 5: an Ioc of 2 ticks both, 1 only row 5.
        tick(Out_Grid, p, 5, pt.Ioc == 1 || pt.Ioc == 2);
        tick(Out_Grid, p, 6, pt.Ioc == 2);
      }
      WDialogSelect(Sim_Page);
      open_columns(Sim_Grid, n, Pattern_Columns, 1);
      for (int p = 1; p <= n; ++p) {
        // Patterns whose Job is -1, 0 or 1 cannot choose the simulation file. Dum is one value for
        // the whole job, so the other columns all show the same tick.
        if (std::abs(Patterns(p).Job) < 2)
          WGridStateColumn(Sim_Grid, p, FieldDisabled);
        else
          tick(Sim_Grid, p, 1, Job_Options.Dum == 1);
      }
      WDialogSelect(Sum_Page);
      open_columns(Sum_Grid, n, Pattern_Columns, 1);
      for (int p = 1; p <= n; ++p) tick(Sum_Grid, p, 1, Patterns(p).Ana != 0);
      break;
    }
    case 'S': {
      WDialogSelect(Out_Page);
      Job_Options.Sho = df::Check_State(Last_Cycle_Box);
      // Undoes the shift of the fill, item 3 giving Mat 2; the maximum turns an option of 0 into 0
      // instead of -1.
      Job_Options.Mat = std::max(df::Menu_Option(Matrix_List) - 1, 0);
      for (int p = 1; p <= n; ++p) {
        Pattern_Type& pt = Patterns(p);
        pt.Ls1 = ticked(Out_Grid, p, 1);
        pt.Ls2 = ticked(Out_Grid, p, 2);
        pt.Ls3 = ticked(Out_Grid, p, 3);
        pt.Ipr = ticked(Out_Grid, p, 4);
        // Row 6 is tested first because it implies row 5: both ticked must give 2, not 1.
        pt.Ioc = ticked(Out_Grid, p, 6) ? 2 : ticked(Out_Grid, p, 5) ? 1 : 0;
      }
      WDialogSelect(Sim_Page);
      for (int p = 1; p <= n; ++p)
        if (std::abs(Patterns(p).Job) >= 2 && ticked(Sim_Grid, p, 1)) Job_Options.Dum = 1;
      WDialogSelect(Sum_Page);
      for (int p = 1; p <= n; ++p) Patterns(p).Ana = ticked(Sum_Grid, p, 1);
      break;
    }
    case 'M': {
      int grid = 0, column = 0, row = 0;
      if (!clicked_cell(grid, column, row) || grid != Out_Grid) return;
      WDialogSelect(Out_Page);
      // Keeps rows 5 and 6 consistent in the grid: unticking 5 also unticks 6, and ticking 6 also
      // ticks 5.
      if (row == 5 && !ticked(Out_Grid, column, 5)) tick(Out_Grid, column, 6, false);
      if (row == 6 && ticked(Out_Grid, column, 6)) tick(Out_Grid, column, 5);
      break;
    }
    default: break;
  }
}

namespace {

// The exclusive-choice grids of the pattern page: page, grid and rows.
struct Choice_Grid {
  int page, grid, rows;
};
// One table serves both the filling and the clicks, so the row counts here must match the
// registered labels; a count too small would leave the last rows uncleared and not exclusive.
constexpr Choice_Grid Pattern_Choices[] = {
    {Bac_Page, Bac_Grid, 2}, {Fou_Page, Fou_Grid, 4}, {Hkl_Page, Hkl_Grid, 5}, {Prf_Page, Prf_Grid, 5},
    {Sub_Page, Sub_Grid, 2}};
constexpr Choice_Grid Phase_Choices[] = {{Sch_Page, Sch_Grid, 2}, {Atm_Page, Atm_Grid, 3}};

// The pattern number is ignored because Rpa holds for the whole job: with Rpa 2 all existing
// patterns are ticked in the SAV grid.
bool rpa_range(int) { return Job_Options.Rpa == 2; }
bool screen_range(int p) { return Patterns(p).Ls2 == 4; }

// A grid that is not in the given table is ignored. The overlapped peaks grid is such a case: it
// has a single row and so no rivals to clear.
void modify_choice(const Choice_Grid* begin, const Choice_Grid* end, int grid, int column, int row) {
  for (const Choice_Grid* g = begin; g != end; ++g)
    if (g->grid == grid) {
      WDialogSelect(g->page);
      if (row <= g->rows) exclusive_click(grid, column, row, g->rows);
    }
}

}  // namespace

void Output_Pattern_Page(const std::string& mode) {
  const int n = npatt();
  switch (mode_of(mode)) {
    case 'F': {
      for (const Choice_Grid& g : Pattern_Choices) {
        WDialogSelect(g.page);
        open_columns(g.grid, n, Pattern_Columns, g.rows);
      }
      WDialogSelect(Hkl_Page);
      // The label is put back first, because the loop below changes it for the whole grid as soon
      // as one pattern has Hkl 1 or -1 and a Job beyond 1 in size.
      WGridLabelRow(Hkl_Grid, 1, Hkl_Rows[0]);
      for (int p = 1; p <= n; ++p) {
        const Pattern_Type& pt = Patterns(p);
        WDialogSelect(Bac_Page);
        // Ppl 2 and 3 stand for rows 1 and 2; other values leave the column empty.
        if (pt.Ppl == 2 || pt.Ppl == 3) tick(Bac_Grid, p, pt.Ppl - 1);
        WDialogSelect(Fou_Page);
        if (pt.Fou >= 1 && pt.Fou <= 4) tick(Fou_Grid, p, pt.Fou);
        WDialogSelect(Hkl_Page);
        const int hkl = std::abs(pt.Hkl);
        if (hkl >= 1 && hkl <= 5) tick(Hkl_Grid, p, hkl);
        if (hkl == 1 && std::abs(pt.Job) > 1) WGridLabelRow(Hkl_Grid, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
        WDialogSelect(Prf_Page);
        // Row 1 stands for two codes, 1 and -3; the codes 2 to 5 are their own row numbers.
        if (pt.Prf == 1 || pt.Prf == -3) tick(Prf_Grid, p, 1);
        if (pt.Prf >= 2 && pt.Prf <= 5) tick(Prf_Grid, p, pt.Prf);
        WDialogSelect(Sub_Page);
        // Ipr is shared with the OUT page: 1 belongs to its row 4, while 2 and 3 are rows 1 and 2
        // here.
        if (pt.Ipr == 2 || pt.Ipr == 3) tick(Sub_Grid, p, pt.Ipr - 1);
      }
      WDialogSelect(Sav_Page);
      fill_range(Sav_Grid, rpa_range);
      WDialogSelect(Screen_Page);
      fill_range(Screen_Grid, screen_range);
      break;
    }
    case 'S': {
      for (int p = 1; p <= n; ++p) {
        Pattern_Type& pt = Patterns(p);
        WDialogSelect(Bac_Page);
        const int bac = only_row(Bac_Grid, p, 2);
        // No choice stays 0, and rows 1 and 2 become 2 and 3, the reverse of the fill.
        pt.Ppl = bac == 0 ? 0 : bac + 1;
        WDialogSelect(Fou_Page);
        pt.Fou = only_row(Fou_Grid, p, 4);
        WDialogSelect(Hkl_Page);
        pt.Hkl = only_row(Hkl_Grid, p, 5);
        WDialogSelect(Prf_Page);
        pt.Prf = only_row(Prf_Grid, p, 5);
        WDialogSelect(Sub_Page);
        // Without a choice Ipr keeps the 0 or 1 the general page has just saved.
        if (const int sub = only_row(Sub_Grid, p, 2); sub != 0) pt.Ipr = sub + 1;
      }
      WDialogSelect(Sav_Page);
      bool any = false;
      for (int p = 1; p <= n; ++p) any = any || ticked(Sav_Grid, 1, p);
      // One ticked pattern is enough to set Rpa for the job, and then the limits of all patterns
      // are read, also those of unticked rows.
      if (any) {
        Job_Options.Rpa = 2;
        for (int p = 1; p <= n; ++p) read_range(Sav_Grid, p);
      }
      WDialogSelect(Screen_Page);
      // Replaces the Ls2 saved by the general page, only for ticked patterns. The limits are the
      // fields the SAV grid has just filled, so for a pattern ticked in both grids those of the
      // screen page remain.
      for (int p = 1; p <= n; ++p)
        if (ticked(Screen_Grid, 1, p)) {
          Patterns(p).Ls2 = 4;
          read_range(Screen_Grid, p);
        }
      break;
    }
    case 'M': {
      int grid = 0, column = 0, row = 0;
      if (!clicked_cell(grid, column, row)) return;
      if (grid == Sav_Grid || grid == Screen_Grid) {
        WDialogSelect(grid == Sav_Grid ? Sav_Page : Screen_Page);
        // Only the tick column controls other cells; a click on a limit needs no reaction.
        if (column != 1) return;
        const int state = ticked(grid, 1, row) ? FieldEnabled : FieldDisabled;
        WGridStateCell(grid, 2, row, state);
        WGridStateCell(grid, 3, row, state);
        return;
      }
      modify_choice(std::begin(Pattern_Choices), std::end(Pattern_Choices), grid, column, row);
      break;
    }
    default: break;
  }
}

void Output_Phase_Page(const std::string& mode) {
  const int n = nph();
  const bool atoms = any_atoms();
  switch (mode_of(mode)) {
    case 'F': {
      for (const Choice_Grid& g : Phase_Choices) {
        WDialogSelect(g.page);
        open_columns(g.grid, n, Phase_Columns, g.rows);
      }
      WDialogSelect(Int_Page);
      open_columns(Int_Grid, n, Phase_Columns, 1);
      for (int ph = 1; ph <= n; ++ph) {
        const Phase_Type& phase = Phases(ph);
        WDialogSelect(Sch_Page);
        // Jvi is shared by two pages: 1 and 2 are the rows of the graphical formats, 11 is the
        // overlapped peaks list.
        if (phase.Jvi == 1 || phase.Jvi == 2) tick(Sch_Grid, ph, phase.Jvi);
        WDialogSelect(Int_Page);
        tick(Int_Grid, ph, 1, phase.Jvi == 11);
        if (phase.Jbt != 2) WGridStateColumn(Int_Grid, ph, FieldDisabled);
        WDialogSelect(Atm_Page);
        if (phase.Jdi == 1) tick(Atm_Grid, ph, 1);
        if (phase.Jdi == -1) tick(Atm_Grid, ph, 2);
        if (phase.Jdi == 2) tick(Atm_Grid, ph, 3);
        // Jdi holds either a distance calculation (3 or 4) or an atoms file (1, -1 or 2), so the
        // atoms column of a phase with distances is closed.
        if (phase.Jdi == 3 || phase.Jdi == 4) close_column(Atm_Grid, ph, 3);
      }
      if (atoms) fill_distances();
      break;
    }
    case 'S': {
      for (int ph = 1; ph <= n; ++ph) {
        Phase_Type& phase = Phases(ph);
        WDialogSelect(Sch_Page);
        phase.Jvi = only_row(Sch_Grid, ph, 2);
        WDialogSelect(Int_Page);
        // Runs after the graphical format is stored and replaces it: a phase with both ticked ends
        // with 11.
        if (phase.Jbt == 2 && ticked(Int_Grid, ph, 1)) phase.Jvi = 11;
      }
      if (atoms) {
        store_distances();
        WDialogSelect(Atm_Page);
        // Codes of the atoms rows 1 to 3, the reverse of the fill. A chosen row overrides the Jdi
        // store_distances has just written; with none chosen, that value stays.
        constexpr int codes[] = {1, -1, 2};
        for (int ph = 1; ph <= n; ++ph)
          if (const int row = only_row(Atm_Grid, ph, 3); row != 0) Phases(ph).Jdi = codes[row - 1];
      }
      // Must follow both savings above, since it tests the final Jvi and Jdi. More is only raised
      // here; a phase with both at 0 keeps its value.
      for (int ph = 1; ph <= n; ++ph)
        if (Phases(ph).Jvi != 0 || Phases(ph).Jdi != 0) Phases(ph).More = 1;
      break;
    }
    case 'M': {
      int grid = 0, column = 0, row = 0;
      if (!clicked_cell(grid, column, row)) return;
      if (grid == Dis_Grid) {
        WDialogSelect(Dis_Page);
        modify_distances(column, row);
        return;
      }
      modify_choice(std::begin(Phase_Choices), std::end(Phase_Choices), grid, column, row);
      break;
    }
    default: break;
  }
}

// The model is written by store_all alone, on OK, so Cancel just closes the dialog. Clicks in
// between change only the grids and their column counts.
void Output_Dialog() {
  register_dialogs();
  WDialogLoad(Dialog_Id);
  WDialogPutOption(Pcr_List, Job_Options.Pcr == 1 ? 1 : 2);
  // The classical layout is for a single pattern, so with more the box is disabled and not filled.
  if (rd::NUM_PATT > 1)
    WDialogFieldState(Classic_Box, FieldDisabled);
  else
    WDialogPutCheckBox(Classic_Box, Head.Single_Layout ? 1 : 0);
  if (Job_Options.Rpa < 0) WDialogPutCheckBox(Cif_Box, 1);
  if (Job_Options.Rpa == 1) WDialogPutCheckBox(Rpa_Box, 1);
  WDialogPutCheckBox(Sym_Box, Job_Options.Sym > 0 ? 1 : 0);
  Output_General_Page("F");
  // Applies at the start the rule sav_tab_state keeps later: Rpa 1 or -1 means that the RPA or CIF
  // box is ticked, which closes the SAV tab.
  if (std::abs(Job_Options.Rpa) == 1) {
    WDialogSelect(Pattern_Page);
    WDialogTabState(Pattern_Tabs, Sav_Page, FieldDisabled);
  }
  Output_Pattern_Page("F");
  WDialogSelect(Phase_Page);
  if (!any_atoms()) {
    WDialogTabState(Phase_Tabs, Dis_Page, FieldDisabled);
    WDialogTabState(Phase_Tabs, Atm_Page, FieldDisabled);
  }
  if (!any_profile_matching()) WDialogTabState(Phase_Tabs, Int_Page, FieldDisabled);
  Output_Phase_Page("F");
  WDialogSelect(Dialog_Id);
  WDialogShow(DialogSemiModeless);
  // A named local, so that it lasts as long as the loop, which depends on receiving the
  // field-changed messages.
  const es::Accepting changes({MsgFieldChanged});
  for (;;) {
    const int type = es::Next_Event();
    // The handlers and page functions may leave another page selected, and the buttons and boxes
    // tested below belong to the main dialog.
    WDialogSelect(Dialog_Id);
    if (df::Pressed(type, Dialog_Id, 9)) {
      open_help();
    } else if (df::Pressed(type, Dialog_Id, 1)) {
      store_all();
      break;
    } else if (df::Pressed(type, Dialog_Id, 2)) {
      break;
    } else if (type == MsgFieldChanged) {
      field_changed();
    }
  }
  WDialogUnload(Dialog_Id);
}

}  // namespace output_dialog
