/*
 * Fills two background dialogs from a pattern and stores their fields back when OK is accepted.
 * Each dialog is registered, loaded and filled, then a handler passed to Run_Dialog answers its
 * messages. The value of Nba decides what the slots from Glb_Par(14) on mean, point heights or
 * coefficients, with the codewords at the same indexes of Glb_Code. Both OK branches write
 * straight into the pattern, so they copy it first and put the copy back when a cell cannot be
 * read. Refine boxes go through codeword_grids, where a box must be noted after its cell is
 * written, not before.
 */
#include "background_pages.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "codeword_grids.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace background_pages {

namespace {

using namespace gui;
using namespace control_model;
namespace cfc = control_file_commands;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;

constexpr int Import = 1506;
constexpr int Bgr_Unit = 12;
constexpr const char* Undefined = "Some fields are undefined";
// Cubic splines take 6 points at least: the control file reads Nba -5 as Chebychev polynomials.
constexpr const char* Too_Few_Spline_Points = "You need 6 points as minimum";

enum Points_Field : int { Point_Count = 1200, Point_Grid = 1201, Linear = 1198, Splines = 1199 };
// Debye_Grid and Upper_Grid sit in the Debye_Group frame, Polynomial_Grid in the other. For Nba
// -3, -4 and -5 the first two carry coefficients of the series instead of Debye terms.
enum Coefficient_Field : int { Debye_Grid = 1106, Upper_Grid = 1197, Polynomial_Grid = 1042, Debye_Group = 1202,
                               Polynomial_Group = 1203 };

// The grid starts with no rows; point_rows gives it as many as there are points. The Refine box is
// column 3, right after the height in column 2, because codeword_grids expects a box one column to
// the right of its value.
void register_points() {
  WDialogRegister(
      {.id = Points_Id, .title = "Background Points",
       .fields = {{.id = Point_Count, .kind = FieldIntegerSpin, .caption = "Number of Points:", .text = "2", .low = 2,
                   .high = Max_Dialog_Points, .width = 6, .background = df::Yellow},
                  {.id = 1100, .kind = FieldGroup, .caption = "Interpolation Method", .beside = true},
                  {.id = Linear, .kind = FieldRadio, .caption = "Linear Interpolation", .parent = 1100, .checked = true},
                  {.id = Splines, .kind = FieldRadio, .caption = "Cubic Splines Interpolation", .parent = 1100, .beside = true},
                  {.id = Point_Grid, .kind = FieldGrid, .height = 10,
                   .columns = {{.kind = FieldReal, .heading = "Position", .width = 12, .format = "(f12.3)"},
                               {.kind = FieldReal, .heading = "Height", .width = 12, .format = "(f12.3)"},
                               {.kind = FieldCheckBox, .heading = "Refine"}},
                   .rows = 0, .max_rows = rd::Max_Bck_Points, .row_label_width = 4},
                  {.id = cg::Refine_All, .kind = FieldPushButton, .caption = "Refine All"},
                  {.id = cg::Fix_All, .kind = FieldPushButton, .caption = "Fix All", .beside = true},
                  {.id = Import, .kind = FieldPushButton, .caption = "Import from Background File", .beside = true},
                  {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                  {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                  {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Six coefficients a row, each a value and its box: coefficient j takes columns 2j - 1 and 2j, so
// coefficient 4 is in columns 7 and 8. Background_Coefficients_Dialog computes its columns by this
// rule.
std::vector<GridColumn> coefficient_columns() {
  std::vector<GridColumn> columns;
  for (int j = 1; j <= 6; ++j) {
    columns.push_back({.kind = FieldReal, .heading = std::to_string(j), .width = 11, .format = "(g12.5)"});
    columns.push_back({.kind = FieldCheckBox});
  }
  return columns;
}

// The coefficients a background of its type shows: grid and row, coefficient 1..count and its first global slot.
struct Coefficient_Block {
  int grid, row, count, first_slot;
};

// The coefficients that the control file holds for each type: a Fourier-cosine
// series takes up to 18, Chebychev polynomials up to 24, their rows after the
// twelfth coefficient in the lower grid.
std::vector<Coefficient_Block> layout(int nba) {
  // Slots index both Glb_Par and Glb_Code. The Debye-like type skips slots 20 to 25 between its
  // polynomial (14-19) and its Debye terms (26-37), while the series run on without a gap: for -5
  // the second row of the lower grid starts at slot 32, which is coefficient 19. The blocks of a
  // series must stay in coefficient order, since the row labels are counted along them.
  switch (nba) {
    case 1: return {{Polynomial_Grid, 1, 4, 14}};
    case 0: return {{Polynomial_Grid, 1, 6, 14}};
    case -1: return {{Polynomial_Grid, 1, 6, 14}, {Debye_Grid, 1, 6, 26}, {Upper_Grid, 1, 6, 32}};
    case -3: return {{Debye_Grid, 1, 6, 14}, {Upper_Grid, 1, 6, 20}};
    case -4: return {{Debye_Grid, 1, 6, 14}, {Upper_Grid, 1, 6, 20}, {Polynomial_Grid, 1, 6, 26}};
    case -5:
      return {{Debye_Grid, 1, 6, 14}, {Upper_Grid, 1, 6, 20}, {Polynomial_Grid, 1, 6, 26}, {Polynomial_Grid, 2, 6, 32}};
    default: return {};
  }
}

// Dialog 128 with as many rows in each grid as the coefficients of the
// layout take; rows numbered by their coefficients have labels of one width.
void register_coefficients(const std::vector<Coefficient_Block>& blocks, bool numbered_rows) {
  const auto grid = [&](int id, int parent) {
    // A grid that no block uses still gets one row, which the dialog then shows disabled. For -5
    // the lower grid gets two, as its last block is in row 2.
    int rows = 1;
    for (const Coefficient_Block& b : blocks)
      if (b.grid == id) rows = std::max(rows, b.row);
    return DialogField{.id = id, .kind = FieldGrid, .parent = parent, .height = rows, .columns = coefficient_columns(),
                       .rows = rows, .row_labels = {"Coefficients"}, .row_label_width = numbered_rows ? 12 : 0};
  };
  WDialogRegister({.id = Coefficients_Id, .title = "Background Definition Parameters",
                   .fields = {{.id = Debye_Group, .kind = FieldGroup, .caption = "Debye Polynomial"},
                              grid(Debye_Grid, Debye_Group), grid(Upper_Grid, Debye_Group),
                              {.id = Polynomial_Group, .kind = FieldGroup, .caption = "Background Polynomial"},
                              grid(Polynomial_Grid, Polynomial_Group),
                              {.id = cg::Refine_All, .kind = FieldPushButton, .caption = "Refine All"},
                              {.id = cg::Fix_All, .kind = FieldPushButton, .caption = "Fix All", .beside = true},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// The rows of the point grid, labelled.
void point_rows(int n) {
  // A larger count is cut to Max_Bck_Points, the max_rows of the grid. Only rows and labels are
  // set here; the cells are filled by show_points.
  const int rows = std::min(n, rd::Max_Bck_Points);
  WGridRows(Point_Grid, rows);
  for (int i = 1; i <= rows; ++i) WGridLabelRow(Point_Grid, i, runtime_format::format_line("(i3)", i));
}

// Locks or frees the refine column and the two buttons that act on it. No codeword of the pattern
// is changed here.
void cubic_mode(bool cubic) {
  WGridStateColumn(Point_Grid, 3, cubic ? FieldReadOnly : FieldEnabled);
  WDialogFieldState(cg::Refine_All, cubic ? FieldDisabled : FieldEnabled);
  WDialogFieldState(cg::Fix_All, cubic ? FieldDisabled : FieldEnabled);
}

// Shows points 1..n of the pattern: heights refinable in linear mode, plain in cubic mode.
void show_points(const Pattern_Type& pat, int n, bool cubic) {
  // The rows have to be there before their cells are written. Point i keeps its height in
  // Glb_Par(13 + i), so point 1 uses slot 14, the same slot as the first coefficient in layout:
  // points and coefficients share this storage.
  point_rows(n);
  for (int i = 1; i <= std::min(n, rd::Max_Bck_Points); ++i) {
    dialog_fields::Show_Cell_Real(Point_Grid, 1, i, pat.Bck_Pos(i), "(f12.3)");
    if (cubic)
      dialog_fields::Show_Cell_Real(Point_Grid, 2, i, pat.Glb_Par(13 + i), "(f12.3)");
    else
      cg::Put_Refinable(Point_Grid, 2, i, pat.Glb_Par(13 + i), pat.Glb_Code(13 + i), "(f12.3)");
  }
  cubic_mode(cubic);
}

// Reads a background-point file into the pattern's points; their number, and
// whether any point gave a refinement code.
int import_points(Pattern_Type& pat, const std::string& name, bool& coded) {
  // Set before the early return, so the caller gets a defined answer for a blank name or a file
  // that does not open. Both cases count as 0 points and leave the pattern as it was.
  coded = false;
  if (lsu::is_blank(name) || runtime_units::open(Bgr_Unit, name, {.status = "old", .action = "read"}) != 0) return 0;
  int count = 0;
  std::string line;
  while (runtime_units::read_line(Bgr_Unit, line) == runtime_iostat::iostat_ok) {
    // Only the first 150 characters of a line count, and data must start in the first column: a
    // leading space makes the line a skipped one, just like an exclamation mark.
    line = line.substr(0, std::min<std::size_t>(line.size(), 150));
    if (line.empty() || line[0] == ' ' || line[0] == '!') continue;
    std::array<float, 10> reals{};
    std::array<int, 10> ints{};
    int n = 0;
    lsu::getnum(line, reals, ints, n);
    // A line with any other count of numbers is passed over without ending the import, and once
    // Max_Bck_Points points are in, the rest of the file is read but ignored. A first point of
    // 10.5, 200 and 1 sets Bck_Pos(1) to 10.5, Glb_Par(14) to 200 and Glb_Code(14) to 1; without
    // the third number the code is 0.
    if ((n != 2 && n != 3) || count == rd::Max_Bck_Points) continue;
    ++count;
    pat.Bck_Pos(count) = reals[0];
    pat.Glb_Par(13 + count) = reals[1];
    pat.Glb_Code(13 + count) = n == 3 ? reals[2] : 0.0f;
    coded = coded || n == 3;
  }
  runtime_units::close(Bgr_Unit);
  return count;
}

}  // namespace

void Background_Points_Dialog(int& p) {
  register_points();
  WDialogLoad(Points_Id);
  Pattern_Type& pat = Patterns(p);
  WDialogSetColour(Point_Count, -1, df::Yellow);
  WDialogSetRange(Point_Count, 2, Max_Dialog_Points);
  WDialogSetTitle((pat.Nba > 0 ? "Linear interpolation between a set of Background Points: "
                               : "Interpolation by Cubic splines between a set of Background Points: ") +
                  df::Pattern_Text(p));
  // The sign of Nba tells the interpolation and its magnitude the number of points: 8 is eight
  // points joined linearly, -8 eight points of a spline.
  const int n = std::min(std::abs(pat.Nba), rd::Max_Bck_Points);
  WDialogPutRadioButton(pat.Nba > 0 ? Linear : Splines);
  WDialogPutInteger(Point_Count, n);
  show_points(pat, n, pat.Nba < 0);
  const es::Accepting changes({MsgFieldChanged});
  // The handler returns true for an accepted OK and for Cancel, and false otherwise, so a refused
  // OK leaves the user in the dialog to correct the fields.
  df::Run_Dialog(Points_Id, "dialog_refpatbackground.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged && e.win == Points_Id) {
      // A change that stays within one field may be a click on a refine box. Group 3 limits the
      // answer to column 3, so changes in Position and Height are left alone.
      if (e.value1 == e.value2) cg::On_Grid_Refine_Check(3, "(f12.3)");
      const int count = df::Integer_Value(Point_Count);
      const bool cubic = df::Radio_Position(Linear) == 2;
      if (e.value2 == Point_Count) {
        // A new count resizes the grid without touching the pattern. In spline mode the lock is
        // applied again so that it also holds for the resized grid.
        point_rows(count);
        if (cubic) cubic_mode(true);
      } else if (e.value2 == Linear && e.value1 == Linear) {
        if (count < 2) {
          latx_gui_messages::Error_Message("You need 2 points as minimum");
        } else {
          cubic_mode(false);
          for (int i = 1; i <= std::min(count, rd::Max_Bck_Points); ++i) {
            // Starting from 0 instead of the pattern's code, a ticked box gives 1 and a cleared
            // one 0, which Codeword_State turns into "refin" or "fixed" for the colour.
            float code = 0.0f;
            cg::Get_Grid_Refine_Check(Point_Grid, 3, i, code);
            float value = 0.0f;
            // Asked before the cell is rewritten, because Put_Grid_Refinable erases the note of
            // the user's tick; Note_User_Box sets it again below. Without this pair a change of
            // mode would forget which boxes the user ticked.
            const bool ticked_by_user = cg::User_Ticked(Point_Grid, 3, i);
            if (df::Get_Cell_Real(Point_Grid, 2, i, value))
              cg::Put_Grid_Refinable(Point_Grid, 2, i, value, cg::Codeword_State(code), "(f12.3)");
            if (ticked_by_user) cg::Note_User_Box(Point_Grid, 3, i);
          }
        }
      } else if (e.value2 == Splines && e.value1 == Splines) {
        if (count < cfc::Min_Spline_Points)
          latx_gui_messages::Error_Message(Too_Few_Spline_Points);
        else
          cubic_mode(true);
      }
      WKitLastError();
    } else if (df::Pressed(type, Points_Id, cg::Refine_All) || df::Pressed(type, Points_Id, cg::Fix_All)) {
      // Works on the heights as they stand in the cells, passing over those that cannot be read;
      // the pattern gets the result only with OK.
      cg::Set_All(Point_Grid, {2}, std::min(df::Integer_Value(Point_Count), rd::Max_Bck_Points),
                  e.value1 == cg::Refine_All ? "refin" : "fixed", "(f12.3)");
    } else if (df::Pressed(type, Points_Id, Import)) {
      std::string name = lsu::trim(editor_settings::LastDirectory) + editor_settings::Path_Separator + "*.bgr";
      WSelectFile("Background Input File|*.bgr|", SelectMustExist, name, "Importing Background File");
      // Any result but 1 leaves the points and the fields as they are and the dialog open.
      if (WCommonDialogResult() != 1) return false;
      bool coded = false;
      const int count = import_points(pat, name, coded);
      const bool cubic = coded || count == 0;
      // The fields below are written to the current dialog, so this one is selected again after
      // the file selector.
      WDialogSelect(Points_Id);
      WDialogPutRadioButton(cubic ? Splines : Linear);
      // The spinner starts at 2, so an import of no point or one point shows as 2.
      WDialogPutInteger(Point_Count, std::max(count, 2));
      show_points(pat, count, cubic);
    } else if (df::Pressed(type, Points_Id, 1)) {
      const int count = std::min(df::Integer_Value(Point_Count), rd::Max_Bck_Points);
      const bool linear = df::Radio_Position(Linear) == 1;
      // Fewer points would be stored as another kind of background (Nba 1, -3, -5, ...).
      if (count < (linear ? 2 : cfc::Min_Spline_Points)) {
        latx_gui_messages::Error_Message(linear ? "You need 2 points as minimum" : Too_Few_Spline_Points);
        return false;
      }
      // The cells are read straight into the pattern, so a failure at row 4 finds rows 1 to 3
      // already replaced; the copy undoes them.
      const Pattern_Type kept = pat;  // which a refused OK gives back
      for (int i = 1; i <= count; ++i) {
        const bool read = df::Get_Cell_Real(Point_Grid, 1, i, pat.Bck_Pos(i)) &&
                          df::Get_Cell_Real(Point_Grid, 2, i, pat.Glb_Par(13 + i));
        if (!read) {
          latx_gui_messages::Error_Message(Undefined);
          pat = kept;
          return false;
        }
        if (linear) {
          // A tick stores 1, the mark of a number to refine that has no parameter number yet, and
          // a cleared box stores 0. In spline mode the loop stores no codes.
          int tick = 0;
          WGridGetCellCheckBox(Point_Grid, 3, i, tick);
          pat.Glb_Code(13 + i) = tick ? 1.0f : 0.0f;
        }
      }
      // Taken before Nba is overwritten, because Drop_Background_Codes is given the former type as
      // an argument while the pattern already holds the new one.
      const int before = pat.Nba;
      pat.Nba = linear ? count : -count;
      cfc::Drop_Background_Codes(p, before);
      return true;
    }
    return df::Pressed(type, Points_Id, 2);
  });
}

void Background_Coefficients_Dialog(int& p) {
  Pattern_Type& pat = Patterns(p);
  const int nba = pat.Nba;
  // The layout comes first since the grids are registered with the number of rows it needs.
  // Filling, labelling and OK all walk the same blocks, so a new type needs its entry in layout to
  // be shown and stored.
  const std::vector<Coefficient_Block> blocks = layout(nba);
  // The series of more than 12 coefficients number their rows by the coefficients they hold.
  const bool numbered_rows = nba == -4 || nba == -5;
  register_coefficients(blocks, numbered_rows);
  WDialogLoad(Coefficients_Id);
  // Indexed by nba + 5, from -5 at index 0 to 1 at index 6. The entry for -2, a type without a
  // layout, keeps the later titles in place.
  const char* titles[] = {"24 Coefficients Chebychev polynomials background: ",
                          "18 Coefficients Fourier-Cosine series background: ",
                          "12 Coefficients Polynomial Background: ",
                          "",
                          "Debye-like (12 Coeff.) + Polynomial Function: ",
                          "6 Coefficients Polynomial Background: ",
                          "Background read from file and transformed by 4 coefficients expression: "};
  if (nba >= -5 && nba <= 1) WDialogSetTitle(std::string(titles[nba + 5]) + df::Pattern_Text(p));
  for (const int g : {Polynomial_Grid, Debye_Grid, Upper_Grid}) {
    bool used = false;
    for (const Coefficient_Block& b : blocks) used = used || b.grid == g;
    if (!used) WDialogFieldState(g, FieldDisabled);
  }
  if (numbered_rows) {
    // Counts on through the blocks, so for -5 the labels run 1-6, 7-12, 13-18 and 19-24, the last
    // two in rows 1 and 2 of the lower grid.
    int first = 1;
    for (const Coefficient_Block& b : blocks) {
      WGridLabelRow(b.grid, b.row, "Coeff. " + std::to_string(first) + "-" + std::to_string(first + b.count - 1));
      first += b.count;
    }
  }
  // The frames are captioned by what they hold: a series of type -3, -4 or -5 begins in the upper
  // frame, which therefore takes the polynomial caption, and a frame that is empty or only
  // continues the series goes without one.
  if (nba == 1 || nba == -3 || nba == -4 || nba == -5) WDialogPutString(Polynomial_Group, " ");
  if (nba == 0) WDialogPutString(Debye_Group, " ");
  if (nba == -3 || nba == -4 || nba == -5) WDialogPutString(Debye_Group, "Background Polynomial");
  // This type has four coefficients, in columns 1 to 8; columns 9 to 12 would be coefficients 5
  // and 6, which have no slot in the layout.
  if (nba == 1)
    for (int c = 9; c <= 12; ++c) WGridStateColumn(Polynomial_Grid, c, FieldReadOnly);
  // Fills the cells from the pattern: with a null state each coefficient is coloured by its own
  // codeword, otherwise all take the given state. In the last block of -5, j = 3 gives slot 34,
  // shown in column 5 of row 2.
  const auto show = [&](const char* state) {
    for (const Coefficient_Block& b : blocks)
      for (int j = 1; j <= b.count; ++j) {
        const int slot = b.first_slot + j - 1;
        cg::Put_Grid_Refinable(b.grid, 2 * j - 1, b.row, pat.Glb_Par(slot),
                               state ? state : cg::Codeword_State(pat.Glb_Code(slot)), "(g12.5)");
        // Has to follow the write, which clears the note. After Refine All the boxes thus count as
        // ticked by the user; after Fix All they are clear and no note remains.
        if (state) cg::Note_User_Box(b.grid, 2 * j, b.row);
      }
  };
  show(nullptr);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Coefficients_Id, "dialog_refpatbackground.htm", [&](int type) {
    // Group 2 matches the pairs of value and box: the even columns are boxes.
    if (type == MsgFieldChanged && es::Event.win == Coefficients_Id && es::Event.value1 == es::Event.value2) {
      cg::On_Grid_Refine_Check(2, "(g12.5)");
    } else if (df::Pressed(type, Coefficients_Id, cg::Refine_All) || df::Pressed(type, Coefficients_Id, cg::Fix_All)) {
      show(es::Event.value1 == cg::Refine_All ? "refin" : "fixed");
    } else if (df::Pressed(type, Coefficients_Id, 1)) {
      const Pattern_Type kept = pat;  // which a refused OK gives back
      for (const Coefficient_Block& b : blocks)
        for (int j = 1; j <= b.count; ++j) {
          const int slot = b.first_slot + j - 1;
          // A ticked box keeps an existing codeword, so a coefficient with code 21 stays with
          // parameter number 2, while a code of 0 becomes 1. Nba does not change in this dialog.
          if (!cg::Get_Refinable(b.grid, 2 * j - 1, b.row, pat.Glb_Par(slot), pat.Glb_Code(slot))) {
            latx_gui_messages::Error_Message(Undefined);
            pat = kept;
            return false;
          }
        }
      return true;
    }
    return df::Pressed(type, Coefficients_Id, 2);
  });
}

}  // namespace background_pages
