#include "scattering_sets_dialog.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"

namespace scattering_sets_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;

constexpr int Max_Pairs = rd::Sf_Table_Points - 1;  // the entry after the last pair closes the table

enum Field : int {
  Total = 1188, Analytical = 1189, Analytical_Count = 1186, Analytical_Grid = 1193, Tabulated = 1192,
  Tabulated_Count = 1297, Tabulated_Grid = 1194,
};

void register_dialog() {
  std::vector<GridColumn> analytical{{.kind = FieldText, .heading = "Symbol", .width = 6, .max_length = 4}};
  for (const char* heading : {"Df' / b", "Df\"", "A1 / A", "B1 / a", "A2 / B", "B2 / b", "A3 / C", "B3 / c", "A4 / D", "B4", "C"})
    analytical.push_back({.kind = FieldReal, .heading = heading, .width = 10, .format = "(f12.5)"});
  WDialogRegister(
      {.id = Scattering_Id, .title = "User given Scattering Sets",
       .fields = {{.id = Total, .kind = FieldInteger, .caption = "Total Number of Scattering Sets:", .text = "0", .width = 4,
                   .state = FieldReadOnly},
                  {.id = Analytical, .kind = FieldCheckBox,
                   .caption = "Analytical Function / Df',Df'' + internal exponential expansion coefficients"},
                  {.id = Analytical_Count, .kind = FieldIntegerSpin, .beside = true, .text = "0", .low = 0, .high = rd::Max_Sf_Species,
                   .width = 5, .background = df::Yellow},
                  {.id = Analytical_Grid, .kind = FieldGrid, .height = 5, .columns = analytical, .rows = rd::Max_Sf_Species},
                  {.id = Tabulated, .kind = FieldCheckBox, .caption = "Tabulated Form Factors"},
                  {.id = Tabulated_Count, .kind = FieldIntegerSpin, .beside = true, .text = "0", .low = 0, .high = rd::Max_Sf_Species,
                   .width = 5, .background = df::Yellow},
                  {.id = Tabulated_Grid, .kind = FieldGrid, .height = 6,
                   .columns = {{.kind = FieldText, .heading = "Symbol", .width = 6, .max_length = 4},
                               {.kind = FieldReal, .heading = "Df'", .width = 10, .format = "(f12.5)"},
                               {.kind = FieldReal, .heading = "Df\"", .width = 10, .format = "(f12.5)"},
                               {.kind = FieldReal, .heading = "Sin_T/L", .width = 10, .format = "(f12.5)"},
                               {.kind = FieldReal, .heading = "Value", .width = 10, .format = "(f12.5)"}},
                   .rows = rd::Max_Sf_Species * (Max_Pairs + 1)},
                  {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                  {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                  {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

bool neutrons(const Pattern_Type& pat) { return std::abs(pat.Job) == 1 || std::abs(pat.Job) == 3; }

// A set is tabulated, as the refinement program reads it, when the pattern's
// sets are (Nsc negative) and it is neither an anomalous-only set (kind 2)
// nor a scattering length (kind 0 of a neutron pattern): a set of kind 1 is
// tabulated too.
bool tabulated(const Pattern_Type& pat, int s) {
  return pat.Nsc < 0 && (pat.Sf_Type(s) == 1 || (pat.Sf_Type(s) == 0 && !neutrons(pat)));
}

// The symbol and kind of each tabulated set shown, in their order: a set
// stored back under its symbol keeps its kind.
using Shown_Sets = std::vector<std::pair<std::string, int>>;

void put_analytical_row(const Pattern_Type& pat, int s, int row) {
  const int kind = pat.Sf_Type(s);
  const int columns = kind == 1 ? 10 : kind == 2 ? 3 : neutrons(pat) ? 2 : 12;
  WGridPutCellString(Analytical_Grid, 1, row, lsu::trim(pat.Sf_Name(s)));
  const auto value = [&](int c) -> float { return c == 2 ? pat.Sf_Re(s) : c == 3 ? pat.Sf_Im(s) : pat.Sf_Coef(c - 3, s); };
  for (int c = 2; c <= 12; ++c) {
    if (c <= columns)
      dialog_fields::Show_Cell_Real(Analytical_Grid, c, row, value(c), "(f12.5)");
    else
      WGridPutCellString(Analytical_Grid, c, row, "");
  }
}

// The filled columns of a row from the left, up to the first empty cell.
int filled_columns(int grid, int row, int columns) {
  int n = 0;
  for (int c = 1; c <= columns; ++c) {
    std::string text;
    WGridGetCellString(grid, c, row, text);
    if (lsu::is_blank(text)) break;
    n = c;
  }
  return n;
}

void switch_grid(int box, int count, int grid) {
  const bool on = df::Check_State(box) != 0;
  WDialogFieldState(count, on ? FieldEnabled : FieldDisabled);
  WDialogFieldState(grid, on && df::Integer_Value(count) != 0 ? FieldEnabled : FieldDisabled);
}

// The analytical rows into sets 1..a; the rows of no known layout are reported and skipped.
int store_analytical(Pattern_Type& pat, int a) {
  int s = 0;
  for (int row = 1; row <= a; ++row) {
    const int n = filled_columns(Analytical_Grid, row, 12);
    if (n != 2 && n != 3 && n != 10 && n != 12) {
      latx_gui_messages::Error_Message("Format is incompatible");
      continue;
    }
    ++s;
    std::string symbol;
    WGridGetCellString(Analytical_Grid, 1, row, symbol);
    lsu::assign_text(pat.Sf_Name(s), lsu::trim(symbol));
    df::Get_Cell_Real(Analytical_Grid, 2, row, pat.Sf_Re(s));
    pat.Sf_Im(s) = 0.0f;
    if (n >= 3) df::Get_Cell_Real(Analytical_Grid, 3, row, pat.Sf_Im(s));
    for (int c = 4; c <= n; ++c) df::Get_Cell_Real(Analytical_Grid, c, row, pat.Sf_Coef(c - 3, s));
    pat.Sf_Type(s) = n == 3 ? 2 : n == 10 ? 1 : 0;
  }
  return s;
}

bool blank_cell(int grid, int column, int row) {
  std::string text;
  WGridGetCellString(grid, column, row, text);
  return lsu::is_blank(text);
}

// The tabulated sets after the first `first` sets: a set begins at a row with
// its symbol and takes the pairs of that row and of the rows after it without
// a symbol, up to an empty row. False when a set has no pair.
bool store_tabulated(Pattern_Type& pat, int first, int b, int& stored, const Shown_Sets& shown) {
  constexpr int rows = rd::Max_Sf_Species * (Max_Pairs + 1);
  int row = 1;
  stored = first;
  for (int set = 1; set <= b; ++set) {
    while (row <= rows && blank_cell(Tabulated_Grid, 1, row)) ++row;
    const int s = stored + 1;
    int pairs = 0;
    if (row <= rows) {
      std::string symbol;
      WGridGetCellString(Tabulated_Grid, 1, row, symbol);
      lsu::assign_text(pat.Sf_Name(s), lsu::trim(symbol));
      df::Get_Cell_Real(Tabulated_Grid, 2, row, pat.Sf_Re(s));
      df::Get_Cell_Real(Tabulated_Grid, 3, row, pat.Sf_Im(s));
      for (; row <= rows && pairs < Max_Pairs; ++row) {
        if ((pairs > 0 && !blank_cell(Tabulated_Grid, 1, row)) || blank_cell(Tabulated_Grid, 4, row)) break;
        ++pairs;
        df::Get_Cell_Real(Tabulated_Grid, 4, row, pat.Sf_X(pairs, s));
        df::Get_Cell_Real(Tabulated_Grid, 5, row, pat.Sf_Coef(pairs, s));
      }
    }
    if (pairs == 0) {
      latx_gui_messages::Error_Message("Input values are incorrect");
      return false;
    }
    const std::size_t j = static_cast<std::size_t>(set - 1);
    // A new set takes the kind under which the reader reads a table: 1 in a neutron pattern, whose
    // sets of kind 0 are scattering lengths.
    pat.Sf_Type(s) = j < shown.size() && shown[j].first == lsu::trim(pat.Sf_Name(s)) ? shown[j].second
                     : neutrons(pat)                                                  ? 1
                                                                                      : 0;
    pat.Sf_Count(s) = pairs;
    pat.Sf_X(pairs + 1, s) = -100.0f;
    stored = s;
  }
  return true;
}

}  // namespace

void Scattering_Sets_Dialog(int& p) {
  register_dialog();
  WDialogLoad(Scattering_Id);
  WDialogSetTitle("User given Scattering Sets: " + df::Pattern_Text(p));
  Pattern_Type& pat = Patterns(p);
  const int t = std::min(std::abs(pat.Nsc), rd::Max_Sf_Species);
  WDialogPutInteger(Total, t);
  int a = 0, row = 0;
  Shown_Sets shown_sets;
  for (int s = 1; s <= t; ++s) {
    if (!tabulated(pat, s)) {
      if (pat.Sf_Type(s) >= 0 && pat.Sf_Type(s) <= 2) put_analytical_row(pat, s, ++a);
      continue;
    }
    shown_sets.emplace_back(lsu::trim(pat.Sf_Name(s)), pat.Sf_Type(s));
    WGridPutCellString(Tabulated_Grid, 1, ++row, lsu::trim(pat.Sf_Name(s)));
    dialog_fields::Show_Cell_Real(Tabulated_Grid, 2, row, pat.Sf_Re(s), "(f12.5)");
    dialog_fields::Show_Cell_Real(Tabulated_Grid, 3, row, pat.Sf_Im(s), "(f12.5)");
    for (int i = 1; i <= std::min(pat.Sf_Count(s), Max_Pairs); ++i) {
      if (i > 1) ++row;
      dialog_fields::Show_Cell_Real(Tabulated_Grid, 4, row, pat.Sf_X(i, s), "(f12.5)");
      dialog_fields::Show_Cell_Real(Tabulated_Grid, 5, row, pat.Sf_Coef(i, s), "(f12.5)");
    }
    ++row;  // the empty row after the set
  }
  const int b = t - a;
  WDialogPutCheckBox(Analytical, a > 0 ? 1 : 0);
  WDialogPutCheckBox(Tabulated, b > 0 ? 1 : 0);
  WDialogPutInteger(Analytical_Count, a);
  WDialogPutInteger(Tabulated_Count, b);
  switch_grid(Analytical, Analytical_Count, Analytical_Grid);
  switch_grid(Tabulated, Tabulated_Count, Tabulated_Grid);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Scattering_Id, "dialog_patscatterform.htm", [&](int type) {
    if (type == MsgFieldChanged && es::Event.value1 == es::Event.value2) {
      switch (es::Event.value1) {
        case Analytical:
        case Analytical_Count: switch_grid(Analytical, Analytical_Count, Analytical_Grid); break;
        case Tabulated:
        case Tabulated_Count: switch_grid(Tabulated, Tabulated_Count, Tabulated_Grid); break;
        default: break;
      }
    } else if (df::Pressed(type, Scattering_Id, 1)) {
      const int analytical_sets = store_analytical(pat, std::min(df::Integer_Value(Analytical_Count), rd::Max_Sf_Species));
      const int tabulated_sets = std::min(df::Integer_Value(Tabulated_Count), rd::Max_Sf_Species - analytical_sets);
      int stored = analytical_sets;
      if (tabulated_sets > 0) {
        // Beside tables the file holds a set's coefficients no more: each would be read as a table.
        for (int s = 1; s <= analytical_sets; ++s)
          if (pat.Sf_Type(s) == 1 || (pat.Sf_Type(s) == 0 && !neutrons(pat))) {
            latx_gui_messages::Error_Message("Tabulated form factors go only with sets of Df' and Df'' or scattering lengths");
            return false;
          }
        if (!store_tabulated(pat, analytical_sets, tabulated_sets, stored, shown_sets)) return false;
      }
      pat.Nsc = tabulated_sets > 0 ? -stored : stored;
      pat.Nsc_Abs = std::abs(pat.Nsc);
      return true;
    }
    return df::Pressed(type, Scattering_Id, 2);
  });
}

}  // namespace scattering_sets_dialog
