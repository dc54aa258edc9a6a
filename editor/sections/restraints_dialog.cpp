/*
 * Runs a modal dialog that edits the restraints of the refinement job: range limits, linear
 * relations, and the distance, angle and magnetic moment restraints of phase 1. Opening it builds
 * the shared list of refined parameter names, registers the pages with that list as combo options,
 * and fills the grids from the model. While it runs, a changed count field resizes its grid, and
 * OK reads the pages back in a fixed order. The model is copied before that reading and put back
 * if a page is refused. Parameters appear as list positions on screen but as numbers in the model,
 * so filling and storing translate through the same list.
 */
#include "restraints_dialog.h"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "codeword_grids.h"
#include "codewords.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "refined_param_lists.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace restraints_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace pn = parameter_names;
namespace rp = refined_param_lists;
namespace rd = run_dimensions;
namespace wa = work_arrays;
using latx_gui_messages::Info_Message;

constexpr int Tab_Control = 1508, Phase_Field = 1507, Phase_Label = 1254;
constexpr int Limits_Count = 1214, Limits_Grid = 1215, Linear_Count = 1371, Linear_Grid = 1427;
constexpr int Distance_Count = 1256, Distance_Grid = 1320, Angle_Count = 1257, Angle_Grid = 1319;
constexpr int Moment_Count = 1258, Moment_Grid = 1261;
// Row capacities of the grids. The count fields accept up to Max_Count whatever the page, so
// counts are clamped to the page's own limit before they size a grid or bound a loop: 80 entered
// on the limits page counts as 50.
constexpr int Max_Rows = 50, Max_Linear_Rows = 100, Max_Count = 100;

// The position in this table is the operator code less one: codes 1 to 24 are the non-hexagonal
// operators, 25 to 36 the hexagonal ones. The model keeps the code and not the text, so reordering
// the entries would change the meaning of stored restraints.
const std::array<const char*, 36> Operator_Texts = {
    "( x, y, z)",     "(-x,-y, z)",     "(-x, y,-z)",      "( x,-y,-z)",       "( z, x, y)",      "( z,-x,-y)",
    "(-z,-x, y)",     "(-z, x,-y)",     "( y, z, x)",      "(-y, z,-x)",       "( y,-z,-x)",      "(-y,-z, x)",
    "( y, x,-z)",     "(-y,-x,-z)",     "( y,-x, z)",      "(-y, x, z)",       "( x, z,-y)",      "(-x, z, y)",
    "(-x,-z,-y)",     "( x,-z, y)",     "( z, y,-x)",      "( z,-y, x)",       "(-z, y, x)",      "(-z,-y,-x)",
    "( x,    y, z)",  "(  -y, x-y, z)", "(-x+y,-x  , z)",  "(-x   ,   -y, z)", "(   y,-x+y, z)",  "( x-y, x  , z)",
    "(    y, x  ,-z)", "( x-y,   -y,-z)", "(-x   ,-x+y,-z)", "(   -y,-x   ,-z)", "(-x+y,   y,-z)", "( x   , x-y,-z)"};

// Builds 39 combo entries: 1 is blank, 2 a header, 3 to 26 hold codes 1 to 24, 27 is the second
// header and 28 to 39 hold codes 25 to 36. The two conversions below depend on this layout and
// must change with it.
std::vector<std::string> operator_list() {
  std::vector<std::string> list = {" ", "Non-Hexagonal Frames"};
  for (int c = 1; c <= 24; ++c) list.push_back(Operator_Texts[static_cast<std::size_t>(c - 1)]);
  list.push_back("Hexagonal Frames");
  for (int c = 25; c <= 36; ++c) list.push_back(Operator_Texts[static_cast<std::size_t>(c - 1)]);
  return list;
}
// The entry of an operator code's magnitude; a code outside 1..36 shows the blank entry.
int operator_entry(int code) {
  // The sign is shown by the check box beside the combo, so only the magnitude picks the entry.
  // The offset grows from 2 to 3 past the second header: code 24 gives entry 26, code -25 gives
  // entry 28.
  const int c = std::abs(code);
  if (c >= 1 && c <= 24) return c + 2;
  if (c >= 25 && c <= 36) return c + 3;
  return 1;
}
// The code of an entry; 0 for the blank entry and the headers.
int operator_code(int entry) {
  // Entries 2 and 27 are headers that a user can still pick; they fall through both ranges to 0,
  // which signed_operator reports as not valid.
  if (entry >= 3 && entry <= 26) return entry - 2;
  if (entry >= 28 && entry <= 39) return entry - 3;
  return 0;
}

std::vector<std::string> Variables;  // entry 1 blank, then the refined parameters of the four categories

// Turns a parameter number into its combo position by looking up its name in Variables. Entries
// count from 1 and the vector from 0, so a hit at index e returns e + 1. The search starts at
// index 1 to pass over the blank entry, and a number without a name or without a match shows as
// blank.
int variable_entry(int n) {
  if (n <= 0) return 1;
  const std::string name = cg::Param_Name(n), bare = lsu::trim(name);
  if (bare.empty()) return 1;
  for (std::size_t e = 1; e < Variables.size(); ++e) {
    const bool found = Job_Options.Nph == 1 ? Variables[e].find(bare) != std::string::npos
                                            : lsu::fit_width(Variables[e], 20) == name;
    if (found) return static_cast<int>(e) + 1;
  }
  return 1;
}

// The parameter number of a variable entry; 0 for the blank entry or a name that does not decode.
int entry_number(int entry) {
  if (entry < 2 || entry > static_cast<int>(Variables.size())) return 0;
  // The way back goes through the codeword: the entry's name leads to its codeword, and splitting
  // that yields the parameter number n. The second part, m, is not needed here.
  const float* code = cg::Codeword_Of_Name(Variables[static_cast<std::size_t>(entry - 1)]);
  if (!code) return 0;
  int n = 0;
  float m = 0.0f;
  cg::Split_Codeword(*code, n, m);
  return n;
}

// The number is formatted in a field two wide and then stripped of its padding, so row 7 reads
// "Relation #7" without a gap.
std::string relation_label(int r) {
  return "Relation #" + lsu::trim(lsu::adjustl(runtime_format::format_line("(i2)", r)));
}

// The initial "0" matters: the fill functions return before writing the count when a page has no
// relations, so this text is what the page then shows and what storing reads back.
DialogField count_field(int id, const char* caption) {
  return {.id = id, .kind = FieldIntegerSpin, .caption = caption, .text = "0", .low = 0, .high = Max_Count,
          .background = df::Yellow};
}

// The distance, angle and moment pages share these two field ids. Which page a call reaches
// depends on the dialog selected last, so select the page before touching them.
std::vector<DialogField> phase_fields() {
  return {{.id = Phase_Field, .kind = FieldIntegerSpin, .caption = "Phase:", .text = "1", .low = 1, .high = 1,
           .background = df::Yellow},
          {.id = Phase_Label, .kind = FieldStatic, .caption = " ", .beside = true, .width = 40, .colour = 255 * 65536}};
}

// The display width is at least 6 so that short columns keep a readable heading, while the length
// limit stays as given: a 4-character atom label gets width 6 but accepts 4 characters.
GridColumn text_column(const char* heading, int length) {
  return {.kind = FieldText, .heading = heading, .width = std::max(length, 6), .max_length = length};
}
GridColumn real_column(const char* heading, const char* format) {
  return {.kind = FieldReal, .heading = heading, .width = 10, .format = format};
}
// Place a check box column directly to the right of each of these columns: signed_operator looks
// for the sign there.
GridColumn operator_column(const char* heading) {
  return {.kind = FieldCombo, .heading = heading, .width = 16, .options = operator_list()};
}

// Variables must be complete before this runs, because the combo columns take their options from
// it here. The column order is a contract with the fill and store functions, which address cells
// by column number; moving a column means changing both.
void register_dialogs() {
  const GridColumn variable{.kind = FieldCombo, .heading = "Variable", .width = 20, .options = Variables};
  WDialogRegister({.id = Limits_Page, .title = "Range Limits  Relations",
                   .fields = {count_field(Limits_Count, "Number of  Range Limiting relations:"),
                              {.id = Limits_Grid, .kind = FieldGrid, .height = 6,
                               .columns = {variable, real_column("Low Limit", "(f10.5)"),
                                           real_column("High Limit", "(f10.5)"), real_column("Step", "(f10.5)"),
                                           {.kind = FieldCheckBox, .heading = "BP"}},
                               .max_rows = Max_Rows}}});
  std::vector<GridColumn> linear = {text_column("Name", 20),
                                    {.kind = FieldInteger, .heading = "N. Coeff", .low = 0, .high = 10},
                                    real_column("Value", "(f10.5)"), real_column("Sigma", "(f10.5)")};
  // Four fixed columns come first, so term k has its coefficient in column 2k + 3 and its variable
  // in column 2k + 4: term 1 uses columns 5 and 6, term 3 uses 9 and 10.
  for (int k = 1; k <= rd::Max_Lin_Terms; ++k) {
    linear.push_back({.kind = FieldReal, .heading = "Coeff " + std::to_string(k), .width = 10, .format = "(f10.5)"});
    linear.push_back({.kind = FieldCombo, .heading = "Variable " + std::to_string(k), .width = 20, .options = Variables});
  }
  WDialogRegister({.id = Linear_Page, .title = "Linear Restraints Relations",
                   .fields = {count_field(Linear_Count, "Number of linear restrains:"),
                              {.id = Linear_Grid, .kind = FieldGrid, .height = 6, .columns = linear,
                               .max_rows = Max_Linear_Rows}}});
  std::vector<DialogField> distance = phase_fields();
  distance.push_back(count_field(Distance_Count, "Number of Distance Restraints:"));
  // The translation column holds 27 characters because fill_distances writes three numbers nine
  // wide. On the angle page the matching figures are 33 characters and three numbers eleven wide;
  // change the format and the length together.
  distance.push_back({.id = Distance_Grid, .kind = FieldGrid, .height = 6,
                      .columns = {text_column("Atom #1", 4), text_column("Atom #2", 4),
                                  operator_column("Rotation Part #2"), {.kind = FieldCheckBox, .heading = "C"},
                                  text_column("Traslation #2", 27), real_column("Distance", "(f8.4)"),
                                  real_column("Sigma", "(f8.4)")},
                      .max_rows = Max_Rows});
  WDialogRegister({.id = Distance_Page, .title = "Atoms distance restraints", .fields = distance});
  std::vector<DialogField> angle = phase_fields();
  angle.push_back(count_field(Angle_Count, "Number of Angle Restraints:"));
  angle.push_back({.id = Angle_Grid, .kind = FieldGrid, .height = 6,
                   .columns = {text_column("Atom #1", 4), text_column("Atom #2", 4), text_column("Atom #3", 4),
                               operator_column("Rotation Part #2"), {.kind = FieldCheckBox, .heading = "C"},
                               operator_column("Rotarion Part #3"), {.kind = FieldCheckBox, .heading = "C"},
                               text_column("Traslation #2", 33), text_column("Traslation #3", 33),
                               real_column("Angle", "(f8.4)"), real_column("Sigma", "(f8.4)")},
                   .max_rows = Max_Rows});
  WDialogRegister({.id = Angle_Page, .title = "Atoms angle restraints", .fields = angle});
  std::vector<DialogField> moment = phase_fields();
  moment.push_back(count_field(Moment_Count, "Number of Magnetic Moment Restraints:"));
  moment.push_back({.id = Moment_Grid, .kind = FieldGrid, .height = 6,
                    .columns = {text_column("Atom", 2), real_column("Moment", "(f8.5)"), real_column("Sigma", "(f8.5)")},
                    .max_rows = Max_Rows});
  WDialogRegister({.id = Moment_Page, .title = "Magnetic momements restraints", .fields = moment});
  WDialogRegister({.id = Dialog_Id, .title = "Restraints Information",
                   .fields = {{.id = Tab_Control, .kind = FieldTab,
                               .pages = {Limits_Page, Linear_Page, Distance_Page, Angle_Page, Moment_Page}},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .beside = true, .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}}});
}

// Rows of a grid after a count: none disables it.
void set_rows(int grid, int n, int most) {
  // With a count of zero the row number is left as it was and the grid is only disabled; a later
  // count above zero enables it again and sets the rows.
  WDialogFieldState(grid, n == 0 ? FieldDisabled : FieldEnabled);
  if (n > 0) WGridRows(grid, std::min(n, most));
}

// Option 1 is the blank entry of the variable combos. entry_number turns it into 0, which the
// store functions refuse, so a relation left on it keeps OK from succeeding.
void label_relations(int grid, int n, std::initializer_list<int> variable_columns) {
  for (int r = 1; r <= n; ++r) {
    WGridLabelRow(grid, r, relation_label(r));
    for (const int c : variable_columns) WGridPutCellOption(grid, c, r, 1);
  }
}

std::string translation_text(const float* v, const char* format) {
  return runtime_format::format_line(format, v[0], v[1], v[2]);
}

// Three reals of a translation cell; a blank cell gives zeros.
bool read_translation(const std::string& text, float* v) {
  if (lsu::is_blank(text)) {
    v[0] = v[1] = v[2] = 0.0f;
    return true;
  }
  // The numbers must be separated by blanks: "0.5 0 0.25" is read, while "0.5, 0, 0.25" stops at
  // the comma and fails. Text after the third number is ignored.
  std::istringstream in(text);
  float a = 0, b = 0, c = 0;
  if (!(in >> a >> b >> c)) return false;
  // The target is written only once all three numbers have been read, so a failed read leaves v as
  // it was.
  v[0] = a;
  v[1] = b;
  v[2] = c;
  return true;
}

std::string cell_text(int grid, int column, int row) {
  std::string text;
  WGridGetCellString(grid, column, row, text);
  return text;
}

// The first WKitLastError call discards an error left by earlier kit calls; without it an old
// error could be taken for a failure of this cell.
bool cell_integer(int grid, int column, int row, int& value) {
  WKitLastError();
  WGridGetCellInteger(grid, column, row, value);
  return WKitLastError() == ErrNone;
}

int cell_option(int grid, int column, int row) {
  // Starting from 0 gives a value that is no entry of the lists; both operator_code and
  // entry_number turn it into 0, the same as no choice.
  int option = 0;
  WGridGetCellOption(grid, column, row, option);
  return option;
}

// Joins the operator combo and the check box to its right into one code. Entry 28 gives code 25,
// and with the box ticked -25; since 0 has no sign, valid is decided before the box is read.
int signed_operator(int grid, int column, int row, bool& valid) {
  const int code = operator_code(cell_option(grid, column, row));
  valid = code != 0;
  int ticked = 0;
  WGridGetCellCheckBox(grid, column + 1, row, ticked);
  return ticked ? -code : code;
}

void fill_limits() {
  WDialogSelect(Limits_Page);
  const int n = std::clamp(Job_Options.Nre, 0, Max_Rows);
  set_rows(Limits_Grid, n, Max_Rows);
  if (n == 0) return;
  WDialogPutInteger(Limits_Count, n);
  for (int r = 1; r <= n; ++r) {
    WGridLabelRow(Limits_Grid, r, relation_label(r));
    const int p = wa::ILI(r);
    WGridPutCellOption(Limits_Grid, 1, r, variable_entry(p));
    // VLIM1 and VLIM2 are indexed by parameter number, whereas ILI, DVX and JPOUT are indexed by
    // relation. The range check keeps a relation without a usable parameter from indexing outside
    // the limit arrays; its two limit cells are then not written.
    if (p >= 1 && p <= wa::VLIM1.ubound(1)) {
      df::Show_Cell_Real(Limits_Grid, 2, r, wa::VLIM1(p), "(f10.5)");
      df::Show_Cell_Real(Limits_Grid, 3, r, wa::VLIM2(p), "(f10.5)");
    }
    df::Show_Cell_Real(Limits_Grid, 4, r, wa::DVX(r), "(f10.5)");
    WGridPutCellCheckBox(Limits_Grid, 5, r, wa::JPOUT(r) == 1 ? 1 : 0);
  }
}

void fill_linear() {
  WDialogSelect(Linear_Page);
  const int n = std::clamp(Job_Options.NLI, 0, rd::Max_Lin_Restraints);
  set_rows(Linear_Grid, n, Max_Linear_Rows);
  if (n == 0) return;
  WDialogPutInteger(Linear_Count, n);
  for (int r = 1; r <= n; ++r) {
    const Lin_Restraint_Type& l = Lin_Restraints(r);
    WGridLabelRow(Linear_Grid, r, relation_label(r));
    WGridPutCellString(Linear_Grid, 1, r, lsu::trim(l.Lin_Id));
    WGridPutCellInteger(Linear_Grid, 2, r, l.Lin_N_Coef);
    df::Show_Cell_Real(Linear_Grid, 3, r, l.Lin_Value, "(f10.5)");
    df::Show_Cell_Real(Linear_Grid, 4, r, l.Lin_Sigma, "(f10.5)");
    // Pairs beyond the relation's number of coefficients are made read-only instead of filled,
    // which matches store_linear: it reads only the first Lin_N_Coef pairs.
    for (int k = 1; k <= rd::Max_Lin_Terms; ++k) {
      if (k <= l.Lin_N_Coef) {
        df::Show_Cell_Real(Linear_Grid, 2 * k + 3, r, l.Lin_Coef(k), "(f10.5)");
        WGridPutCellOption(Linear_Grid, 2 * k + 4, r, variable_entry(l.Lin_Par(k)));
      } else {
        WGridStateCell(Linear_Grid, 2 * k + 3, r, FieldReadOnly);
        WGridStateCell(Linear_Grid, 2 * k + 4, r, FieldReadOnly);
      }
    }
  }
}

// Selects the page and leaves it selected, so the caller can go on to its count field and grid
// directly.
void fill_phase_header(int page) {
  WDialogSelect(page);
  WDialogSetRange(Phase_Field, 1, std::max(Job_Options.Nph, 1));
  WDialogPutInteger(Phase_Field, 1);
  WDialogPutString(Phase_Label, lsu::trim(Phases(1).Phase_Name));
}

void fill_distances() {
  fill_phase_header(Distance_Page);
  const Phase_Type& ph = Phases(1);
  const int n = std::clamp(ph.Dis, 0, Max_Rows);
  set_rows(Distance_Grid, n, Max_Rows);
  if (n == 0) return;
  WDialogPutInteger(Distance_Count, n);
  for (int r = 1; r <= n; ++r) {
    const Dist_Restraint_Type& d = ph.Dist_Restraints(r);
    WGridPutCellString(Distance_Grid, 1, r, lsu::trim(d.Dist_Label1));
    WGridPutCellString(Distance_Grid, 2, r, lsu::trim(d.Dist_Label2));
    // One signed code feeds two cells: -3 selects entry 5, the text "(-x, y,-z)", and ticks the
    // box. signed_operator reverses this when the page is stored.
    WGridPutCellOption(Distance_Grid, 3, r, operator_entry(d.Dist_Int));
    WGridPutCellCheckBox(Distance_Grid, 4, r, d.Dist_Int < 0 ? 1 : 0);
    const float v[3] = {d.Dist_Vec[0], d.Dist_Vec[1], d.Dist_Vec[2]};
    WGridPutCellString(Distance_Grid, 5, r, translation_text(v, "(3f9.4)"));
    df::Show_Cell_Real(Distance_Grid, 6, r, d.Dist_Value, "(f8.4)");
    df::Show_Cell_Real(Distance_Grid, 7, r, d.Dist_Sigma, "(f8.4)");
  }
}

void fill_angles() {
  fill_phase_header(Angle_Page);
  const Phase_Type& ph = Phases(1);
  const int n = std::clamp(ph.Ang, 0, Max_Rows);
  set_rows(Angle_Grid, n, Max_Rows);
  if (n == 0) return;
  WDialogPutInteger(Angle_Count, n);
  for (int r = 1; r <= n; ++r) {
    const Ang_Restraint_Type& a = ph.Ang_Restraints(r);
    WGridPutCellString(Angle_Grid, 1, r, lsu::trim(a.Ang_Label1));
    WGridPutCellString(Angle_Grid, 2, r, lsu::trim(a.Ang_Label2));
    WGridPutCellString(Angle_Grid, 3, r, lsu::trim(a.Ang_Label3));
    // Pass j = 0 handles atom 2 with operator, sign and translation in columns 4, 5 and 8; pass j
    // = 1 handles atom 3 in columns 6, 7 and 9. Ang_Int is indexed from 0 but Ang_Vec from 1,
    // hence j in one and j + 1 in the other.
    for (int j = 0; j < 2; ++j) {
      WGridPutCellOption(Angle_Grid, 4 + 2 * j, r, operator_entry(a.Ang_Int[j]));
      WGridPutCellCheckBox(Angle_Grid, 5 + 2 * j, r, a.Ang_Int[j] < 0 ? 1 : 0);
      const float v[3] = {a.Ang_Vec(1, j + 1), a.Ang_Vec(2, j + 1), a.Ang_Vec(3, j + 1)};
      WGridPutCellString(Angle_Grid, 8 + j, r, translation_text(v, "(3f11.5)"));
    }
    df::Show_Cell_Real(Angle_Grid, 10, r, a.Ang_Value, "(f8.4)");
    df::Show_Cell_Real(Angle_Grid, 11, r, a.Ang_Sigma, "(f8.4)");
  }
}

void fill_moments() {
  fill_phase_header(Moment_Page);
  const Phase_Type& ph = Phases(1);
  const int n = std::clamp(ph.Mom_Restr, 0, Max_Rows);
  set_rows(Moment_Grid, n, Max_Rows);
  if (n == 0) return;
  WDialogPutInteger(Moment_Count, n);
  for (int r = 1; r <= n; ++r) {
    const Mom_Restraint_Type& m = ph.Mom_Restraints(r);
    WGridPutCellString(Moment_Grid, 1, r, lsu::trim(m.Mom_Key));
    df::Show_Cell_Real(Moment_Grid, 2, r, m.Mom_Value, "(f8.5)");
    df::Show_Cell_Real(Moment_Grid, 3, r, m.Mom_Sigma, "(f8.5)");
  }
}

// Leaves the page selected as well as returning the count; the store functions rely on this for
// the cell reads that follow.
int count_of(int page, int field, int most) {
  WDialogSelect(page);
  return std::clamp(df::Integer_Value(field), 0, most);
}

bool store_limits() {
  // The count is also held to the size of ILI, and is 0 while that array is not allocated, so the
  // loop below cannot index past it.
  const int n = std::min(count_of(Limits_Page, Limits_Count, Max_Rows), wa::ILI.allocated() ? wa::ILI.ubound(1) : 0);
  Job_Options.Nre = n;
  bool read = true;
  for (int r = 1; r <= n; ++r) {
    const int p = entry_number(cell_option(Limits_Grid, 1, r));
    wa::ILI(r) = p;
    read = p >= 1 && read;  // a relation names a refined parameter: the file has a line for each
    // The limits belong to the parameter and not to the relation. If two rows name the same
    // parameter, they write the same VLIM1 and VLIM2 elements and the later row's values remain.
    if (p >= 1 && p <= wa::VLIM1.ubound(1)) {
      // The cell read stands before && read on purpose: the other way round, one bad cell would
      // stop the reading of those after it. The loop thus runs to its end and a single message
      // covers the page.
      read = df::Get_Cell_Real(Limits_Grid, 2, r, wa::VLIM1(p)) && read;
      read = df::Get_Cell_Real(Limits_Grid, 3, r, wa::VLIM2(p)) && read;
    }
    read = df::Get_Cell_Real(Limits_Grid, 4, r, wa::DVX(r)) && read;
    int ticked = 0;
    WGridGetCellCheckBox(Limits_Grid, 5, r, ticked);
    wa::JPOUT(r) = ticked ? 1 : 0;
  }
  if (!read) Info_Message("There are some fields undefined");
  return read;
}

bool store_linear() {
  const int n = count_of(Linear_Page, Linear_Count, rd::Max_Lin_Restraints);
  Job_Options.NLI = n;
  bool read = true;
  for (int r = 1; r <= n; ++r) {
    Lin_Restraint_Type& l = Lin_Restraints(r);
    lsu::set_text(l.Lin_Id, cell_text(Linear_Grid, 1, r).substr(0, 8), 8);
    int terms = 0;
    read = cell_integer(Linear_Grid, 2, r, terms) && read;
    // Clamped before it bounds the loop below, because k indexes Lin_Coef and Lin_Par and also
    // selects the grid columns.
    l.Lin_N_Coef = std::clamp(terms, 0, rd::Max_Lin_Terms);
    read = df::Get_Cell_Real(Linear_Grid, 3, r, l.Lin_Value) && read;
    read = df::Get_Cell_Real(Linear_Grid, 4, r, l.Lin_Sigma) && read;
    for (int k = 1; k <= l.Lin_N_Coef; ++k) {
      read = df::Get_Cell_Real(Linear_Grid, 2 * k + 3, r, l.Lin_Coef(k)) && read;
      // The model keeps the parameter number, not the list position, since the position has a
      // meaning only while Variables exists.
      l.Lin_Par(k) = entry_number(cell_option(Linear_Grid, 2 * k + 4, r));
      read = l.Lin_Par(k) >= 1 && read;  // every term names a refined parameter
    }
  }
  if (!read) Info_Message("There are some fields undefined");
  return read;
}

// An operator and translation of a soft restraint; false, with its message, when they are not valid.
bool read_operator(int grid, int column, int row, int& code) {
  bool valid = false;
  // The code is assigned even when the choice is not valid, so a caller that gets false has
  // already changed its restraint; store() undoes that.
  code = signed_operator(grid, column, row, valid);
  if (!valid) Info_Message("Option no valid");
  return valid;
}
bool read_vector(int grid, int column, int row, float* v) {
  if (read_translation(cell_text(grid, column, row), v)) return true;
  Info_Message("Three reals are expected");
  return false;
}

// A wrong operator or translation ends the page at once, with the count and the earlier rows
// already written to phase 1. Call it only through store(), which holds the copy to go back to.
bool store_distances() {
  Phase_Type& ph = Phases(1);
  ph.Dis = count_of(Distance_Page, Distance_Count, Max_Rows);
  bool read = true;
  for (int r = 1; r <= ph.Dis; ++r) {
    Dist_Restraint_Type& d = ph.Dist_Restraints(r);
    lsu::set_text(d.Dist_Label1, cell_text(Distance_Grid, 1, r).substr(0, 4), 4);
    lsu::set_text(d.Dist_Label2, cell_text(Distance_Grid, 2, r).substr(0, 4), 4);
    float v[3];
    // The || skips the translation when the operator is refused, so a row raises one message at
    // most, and v is used only after it has been filled.
    if (!read_operator(Distance_Grid, 3, r, d.Dist_Int) || !read_vector(Distance_Grid, 5, r, v)) return false;
    d.Dist_Vec = {v[0], v[1], v[2]};
    read = df::Get_Cell_Real(Distance_Grid, 6, r, d.Dist_Value) && read;
    read = df::Get_Cell_Real(Distance_Grid, 7, r, d.Dist_Sigma) && read;
  }
  return read;
}

bool store_angles() {
  Phase_Type& ph = Phases(1);
  ph.Ang = count_of(Angle_Page, Angle_Count, Max_Rows);
  bool read = true;
  for (int r = 1; r <= ph.Ang; ++r) {
    Ang_Restraint_Type& a = ph.Ang_Restraints(r);
    lsu::set_text(a.Ang_Label1, cell_text(Angle_Grid, 1, r).substr(0, 4), 4);
    lsu::set_text(a.Ang_Label2, cell_text(Angle_Grid, 2, r).substr(0, 4), 4);
    lsu::set_text(a.Ang_Label3, cell_text(Angle_Grid, 3, r).substr(0, 4), 4);
    // Same column scheme as in fill_angles: operator at 4 + 2j, its sign one to the right,
    // translation at 8 + j.
    for (int j = 0; j < 2; ++j) {
      float v[3];
      if (!read_operator(Angle_Grid, 4 + 2 * j, r, a.Ang_Int[j]) || !read_vector(Angle_Grid, 8 + j, r, v)) return false;
      for (int i = 0; i < 3; ++i) a.Ang_Vec(i + 1, j + 1) = v[i];
    }
    read = df::Get_Cell_Real(Angle_Grid, 10, r, a.Ang_Value) && read;
    read = df::Get_Cell_Real(Angle_Grid, 11, r, a.Ang_Sigma) && read;
  }
  return read;
}

// Real cells that cannot be read are collected over the whole page and reported once after the
// loop, unlike operators and translations, which stop their page at the first failure.
bool store_moments() {
  Phase_Type& ph = Phases(1);
  ph.Mom_Restr = count_of(Moment_Page, Moment_Count, Max_Rows);
  bool read = true;
  for (int r = 1; r <= ph.Mom_Restr; ++r) {
    Mom_Restraint_Type& m = ph.Mom_Restraints(r);
    lsu::set_text(m.Mom_Key, cell_text(Moment_Grid, 1, r).substr(0, 2), 2);
    read = df::Get_Cell_Real(Moment_Grid, 2, r, m.Mom_Value) && read;
    read = df::Get_Cell_Real(Moment_Grid, 3, r, m.Mom_Sigma) && read;
  }
  if (!read) Info_Message("Fields undefined");
  return read;
}

bool store_pages() {
  // The pages are read in a fixed order and the first refusal ends the reading, so later pages are
  // not read until the earlier ones are accepted.
  if (!store_limits() || !store_linear()) return false;
  // Without a phase there is no Phases(1) to write to, and the three phase tabs were disabled when
  // the dialog opened.
  if (Job_Options.Nph < 1) return true;
  return store_distances() && store_angles() && store_moments();
}

// OK: every page into the job; false, with the job as it was, when a page cannot be read, so that
// a Cancel after it leaves the job as opened.
bool store() {
  // These copies must be taken before store_pages writes anything and must cover whatever the
  // store functions write. If one of them starts to change another part of the model, add that
  // part here and to the restore below.
  const Job_Options_Type options = Job_Options;
  const auto limits = std::tuple{wa::ILI, wa::VLIM1, wa::VLIM2, wa::DVX, wa::JPOUT};
  const auto linear = Lin_Restraints;
  // Phase 1 is the one phase the store functions write, so a single copy is enough; it stays empty
  // when the job has no phase.
  const std::optional<Phase_Type> first_phase =
      Job_Options.Nph >= 1 ? std::optional<Phase_Type>(Phases(1)) : std::nullopt;
  if (store_pages()) return true;
  Job_Options = options;
  // The order of the arrays has to match the tuple built above, as the assignment goes by position
  // and not by name.
  std::tie(wa::ILI, wa::VLIM1, wa::VLIM2, wa::DVX, wa::JPOUT) = limits;
  Lin_Restraints = linear;
  if (first_phase) Phases(1) = *first_phase;
  return false;
}

// Decides between the last two tabs: 1, -1, 5 and -5 open the moment page, other values the angle
// page.
bool magnetic(int jbt) { return std::abs(jbt) == 1 || std::abs(jbt) == 5; }

}  // namespace

// Runs in a strict order: parameter names, then Variables, then registration, then loading and
// filling. Each step uses the result of the one before; filling before Variables is complete, for
// example, would show relations with blank variables.
void Restraints_Dialog() {
  int largest = 0;
  codewords::Max_Code_Number(largest);
  // Constructed before Set_Param_Names and alive until the function returns, so its destructor
  // runs after the dialog's last use of the names. Keep it a named local: an unnamed temporary
  // would be destroyed at once.
  const rp::Kept_Param_Names file_names;
  pn::Set_Param_Names(largest);
  Variables = {" "};
  for (const char* key : {"glb", "xl", "par", "nvk"}) rp::Collect_Refined_Params(key);
  // One pass for each of the four categories collected above, in list order. The second bound
  // keeps a count larger than the name list from reading past its end. The resulting order defines
  // the entry numbers used by the combos.
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < rp::Refined_Param_Count[static_cast<std::size_t>(c)] &&
                    k < static_cast<int>(rp::Refined_Param_Names[static_cast<std::size_t>(c)].size());
         ++k)
      Variables.push_back(rp::Refined_Param_Names[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]);
  register_dialogs();
  WDialogLoad(Dialog_Id);
  fill_limits();
  fill_linear();
  if (Job_Options.Nph >= 1) {
    fill_distances();
    if (!magnetic(Phases(1).Jbt)) {
      // The tab control belongs to the outer dialog, while fill_distances left a page selected, so
      // the outer dialog is selected again before a tab is disabled.
      WDialogSelect(Dialog_Id);
      WDialogTabState(Tab_Control, Moment_Page, FieldDisabled);
      fill_angles();
    } else {
      WDialogSelect(Dialog_Id);
      WDialogTabState(Tab_Control, Angle_Page, FieldDisabled);
      fill_moments();
    }
  } else {
    WDialogSelect(Dialog_Id);
    for (const int page : {Distance_Page, Angle_Page, Moment_Page}) WDialogTabState(Tab_Control, page, FieldDisabled);
  }
  WDialogSelect(Dialog_Id);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Dialog_Id, "dialog_restraints.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      // The message carries the page in win and the changed field in value2. Both are compared,
      // and changes to other fields, such as grid cells, pass through without effect.
      const int page = e.win;
      WDialogSelect(page);
      if (page == Limits_Page && e.value2 == Limits_Count) {
        const int n = count_of(Limits_Page, Limits_Count, Max_Rows);
        set_rows(Limits_Grid, n, Max_Rows);
        label_relations(Limits_Grid, n, {1});
      } else if (page == Linear_Page && e.value2 == Linear_Count) {
        const int n = count_of(Linear_Page, Linear_Count, Max_Linear_Rows);
        set_rows(Linear_Grid, n, Max_Linear_Rows);
        // These are the variable columns 2k + 4 of ten terms, from 6 for the first to 24 for the
        // tenth. They must follow the column layout in register_dialogs.
        label_relations(Linear_Grid, n, {6, 8, 10, 12, 14, 16, 18, 20, 22, 24});
      } else if (page == Distance_Page && e.value2 == Distance_Count) {
        set_rows(Distance_Grid, count_of(page, Distance_Count, Max_Rows), Max_Rows);
      } else if (page == Angle_Page && e.value2 == Angle_Count) {
        set_rows(Angle_Grid, count_of(page, Angle_Count, Max_Rows), Max_Rows);
      } else if (page == Moment_Page && e.value2 == Moment_Count) {
        set_rows(Moment_Grid, count_of(page, Moment_Count, Max_Rows), Max_Rows);
      }
      // Puts the outer dialog back as the selected one after the work on the page.
      WDialogSelect(Dialog_Id);
      return false;
    }
    if (df::Pressed(type, Dialog_Id, 2)) return true;
    // The dialog ends only if storing succeeds; a refused page returns false and leaves it open
    // with the entries still in the grids for correction.
    if (df::Pressed(type, Dialog_Id, 1)) return store();
    return false;
  });
  // The lists are released only after the dialog has ended, since storing still looks names up in
  // Variables. The next opening builds them again from the parameters refined at that time.
  rp::Free_Param_Lists();
  Variables.clear();
}

}  // namespace restraints_dialog
