// The atoms page of a crystal phase: the atoms grid (label, type, position, B,
// occupancy, thermal-factor kind, species) and the grid of the anisotropic
// betas or form-factor parameters of the atoms that have them. The grids are
// the working copy while the page runs; OK writes them into the model, Cancel
// leaves the model as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "codeword_grids.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_sections.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "runtime_format.h"

namespace editor_sections {

namespace {

using namespace gui;
using namespace control_model;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;

constexpr int Page = 174;
enum Field : int {
  Count = 1356, Atoms_Grid = 1353, Aniso_Grid = 1354, Fix_All = 1343, Refine_Positions = 1269, Refine_Biso = 1509,
  Refine_Baniso = 1510,
};
enum Kind : int { Isotropic = 1, Anisotropic = 2, Form_Factor = 3, Biso_To_Baniso = 4 };
constexpr int Kind_Column = 13, Species_Column = 14;
constexpr int Max_Rows = 500;
constexpr const char* Format = "(f10.5)";

GridColumn value_column(const std::string& heading) {
  return {.kind = FieldReal, .heading = heading, .width = 10, .format = Format};
}

void register_page() {
  std::vector<GridColumn> atoms = {{.kind = FieldText, .heading = "Label", .width = 6, .max_length = 6},
                                   {.kind = FieldText, .heading = "Ntyp", .width = 5, .max_length = 4}};
  for (const char* heading : {"X", "Y", "Z", "B", "Occ"}) {
    atoms.push_back(value_column(heading));
    atoms.push_back({.kind = FieldCheckBox});
  }
  atoms.push_back({.kind = FieldCombo, .heading = "Therm. Fact.", .width = 14,
                   .options = {"Isotropic", "Anisotropic", "SpecFormFactor", "BIso -> BAniso"}});
  atoms.push_back({.kind = FieldInteger, .heading = "Species", .width = 4, .low = 0, .high = 20});
  std::vector<GridColumn> aniso;
  for (const char* heading : {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6", "F7", "F8", "F9", "F10", "F11",
                              "F12", "F13", "F14"}) {
    aniso.push_back(value_column(heading));
    aniso.push_back({.kind = FieldCheckBox});
  }
  WDialogRegister(
      {.id = Page, .title = "Atoms Information",
       .fields = {{.id = 1015, .kind = FieldGroup, .caption = "List of Atoms"},
                  {.id = Count, .kind = FieldIntegerSpin, .caption = "Number of Atoms:", .parent = 1015, .text = "0",
                   .low = 0, .high = Max_Rows},
                  {.id = Atoms_Grid, .kind = FieldGrid, .parent = 1015, .height = 8, .columns = atoms, .max_rows = Max_Rows,
                   .row_label_width = 9},
                  {.id = 1352, .kind = FieldStatic, .caption = "Anisotropic Thermal Factors / Form Factors"},
                  {.id = Aniso_Grid, .kind = FieldGrid, .height = 4, .columns = aniso, .max_rows = Max_Rows,
                   .row_label_width = 9},
                  {.id = Fix_All, .kind = FieldPushButton, .caption = "Fix All"},
                  {.id = Refine_Positions, .kind = FieldPushButton, .caption = "Refine Positions", .beside = true},
                  {.id = Refine_Biso, .kind = FieldPushButton, .caption = "Refine B_iso", .beside = true},
                  {.id = Refine_Baniso, .kind = FieldPushButton, .caption = "Refine B_aniso", .beside = true},
                  {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                  {.id = 1, .kind = FieldPushButton, .caption = "OK", .beside = true, .default_button = true},
                  {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}}});
}

std::string atom_row_label(int r) { return runtime_format::format_line("(a,i3)", "Atom #", r); }

bool bond_valence_phase(int ph) {
  const Phase_Type& p = Phases(ph);
  return (p.Jdi == 3 || p.Jdi == 4) && lsu::trim(p.BVS_Key) == "BVS";
}

bool special_type(const std::string& type) { return type.compare(0, 4, "SASH") == 0; }

int kind_of_row(int r) {
  int kind = 0;
  WGridGetCellOption(Atoms_Grid, Kind_Column, r, kind);
  return kind;
}

// What the page last laid out.
struct Layout {
  int phase = 0, offset = 0, atoms = 0, opened_atoms = 0;
  int aniso = 0, form = 0, special = 0;
};

// Heads the anisotropic grid for its kinds of rows and makes the unused tail read-only.
void head_aniso_grid(bool betas, bool forms) {
  const int columns = forms ? 28 : 14;
  WGridColumns(Aniso_Grid, columns);
  const char* beta_heads[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  for (int k = 1; k <= 14; ++k) {
    std::string heading = runtime_format::format_line("(a,i2)", "F", k);
    if (k <= 6 && !forms) heading = beta_heads[k - 1];
    if (k <= 6 && betas && forms) heading = std::string(beta_heads[k - 1]) + "/F" + std::to_string(k);
    if (k == 7 && !forms) heading = " ";
    if (k <= columns / 2) WGridLabelColumn(Aniso_Grid, 2 * k - 1, heading);
  }
  for (int c = 1; c <= columns; ++c) WGridStateColumn(Aniso_Grid, c, FieldEnabled);
}

// Fills anisotropic row `row` from the slots of atom a (betas 13..18 or form factors 19..32).
void fill_aniso_row(int row, int r, const Atom_Type* a, bool betas, int columns) {
  WGridLabelRow(Aniso_Grid, row, atom_row_label(r));
  const int first = betas ? 13 : 19, pairs = betas ? 6 : 14;
  for (int k = 1; k <= pairs; ++k) {
    const float value = a ? a->Atom_Par(first + k - 1) : 0.0f, code = a ? a->Atom_Code(first + k - 1) : 0.0f;
    WGridStateCell(Aniso_Grid, 2 * k - 1, row, FieldEnabled);
    WGridStateCell(Aniso_Grid, 2 * k, row, FieldEnabled);
    cg::Put_Refinable(Aniso_Grid, 2 * k - 1, row, value, code, Format);
  }
  for (int c = 2 * pairs + 1; c <= columns; ++c) {
    WGridPutCellString(Aniso_Grid, c, row, "");
    WGridStateCell(Aniso_Grid, c, row, FieldReadOnly);
  }
}

// The B cell of an anisotropic row: 0.0, read-only, its box cleared and read-only.
void lock_biso(int r) {
  df::Show_Cell_Real(Atoms_Grid, 9, r, 0.0, Format);
  WGridStateCell(Atoms_Grid, 9, r, FieldReadOnly);
  WGridPutCellCheckBox(Atoms_Grid, 10, r, 0);
  WGridStateCell(Atoms_Grid, 10, r, FieldReadOnly);
}

// Lays the anisotropic grid out from the kinds of the atoms-grid rows and the
// values of the model (as opened; a row beyond the atoms opened starts at 0).
void layout_aniso_grid(Layout& l) {
  WDialogFieldState(Aniso_Grid, FieldDisabled);
  if (l.aniso + l.form == 0) return;
  WDialogFieldState(Aniso_Grid, FieldEnabled);
  WGridRows(Aniso_Grid, l.aniso + l.form);
  head_aniso_grid(l.aniso > 0, l.form > 0);
  const int columns = l.form > 0 ? 28 : 14;
  int row = 0;
  for (int r = 1; r <= l.atoms; ++r) {
    const int kind = kind_of_row(r);
    if (kind != Anisotropic && kind != Form_Factor) continue;
    const Atom_Type* a = r <= l.opened_atoms ? &Atoms(l.offset + r) : nullptr;
    fill_aniso_row(++row, r, a, kind == Anisotropic, columns);
  }
}

// Counts the rows of kinds 2 and 3 and the special atoms among rows 1..n.
void count_kinds(int n, int& aniso, int& form, int& special) {
  aniso = form = special = 0;
  for (int r = 1; r <= n; ++r) {
    const int kind = kind_of_row(r);
    if (kind == Anisotropic) ++aniso;
    if (kind == Form_Factor) {
      ++form;
      std::string type;
      WGridGetCellString(Atoms_Grid, 2, r, type);
      if (special_type(type)) ++special;
    }
  }
}

void prepare_row(int r, bool species) {
  WGridLabelRow(Atoms_Grid, r, atom_row_label(r));
  WGridStateCell(Atoms_Grid, Species_Column, r, species ? FieldEnabled : FieldReadOnly);
}

}  // namespace

void Fill_Crystal_Atom_Grids(int ph, int off, int& aniso, int& form, int& special) {
  aniso = form = special = 0;
  WDialogFieldState(Aniso_Grid, FieldDisabled);
  const int nat = Phases(ph).Nat;
  WDialogPutInteger(Count, nat);
  if (nat <= 0) {
    WDialogFieldState(Atoms_Grid, FieldDisabled);
    return;
  }
  WGridRows(Atoms_Grid, nat);
  WGridStateColumn(Atoms_Grid, Species_Column, FieldReadOnly);
  const bool species = bond_valence_phase(ph);
  for (int r = 1; r <= nat; ++r) {
    const Atom_Type& a = Atoms(off + r);
    prepare_row(r, species);
    WGridPutCellString(Atoms_Grid, 1, r, lsu::trim(a.Atom));
    WGridPutCellString(Atoms_Grid, 2, r, lsu::trim(a.Typ));
    for (int k = 1; k <= 5; ++k) cg::Put_Refinable(Atoms_Grid, 2 * k + 1, r, a.Atom_Par(k), a.Atom_Code(k), Format);
    switch (a.N_t) {
      case 0: WGridPutCellOption(Atoms_Grid, Kind_Column, r, Isotropic); break;
      case 2:
        WGridPutCellOption(Atoms_Grid, Kind_Column, r, Anisotropic);
        ++aniso;
        lock_biso(r);
        break;
      case -2: WGridPutCellOption(Atoms_Grid, Kind_Column, r, Biso_To_Baniso); break;
      case 4:
        WGridPutCellOption(Atoms_Grid, Kind_Column, r, Form_Factor);
        ++form;
        if (special_type(a.Typ)) ++special;
        break;
      default: break;
    }
    if (species) WGridPutCellInteger(Atoms_Grid, Species_Column, r, a.Spc);
  }
  Layout l{.phase = ph, .offset = off, .atoms = nat, .opened_atoms = nat, .aniso = aniso, .form = form};
  layout_aniso_grid(l);
}

namespace {

// "Fix All", "Refine Positions", "Refine B_iso", "Refine B_aniso".
void column_button(int button, const Layout& l) {
  const int n = df::Integer_Value(Count);
  const int aniso_rows = l.aniso + l.form, aniso_columns = l.form > 0 ? 28 : 14;
  switch (button) {
    case Fix_All:
      cg::Set_All(Atoms_Grid, {3, 5, 7, 9, 11}, n, "fixed", Format);
      cg::Set_All(Aniso_Grid, 1, aniso_columns - 1, 2, aniso_rows, "fixed", Format);
      break;
    case Refine_Positions: cg::Set_All(Atoms_Grid, {3, 5, 7}, n, "refin", Format); break;
    case Refine_Biso:
      for (int r = 1; r <= n; ++r) {
        const int kind = kind_of_row(r);
        double v = 0.0;
        if ((kind == Isotropic || kind == Biso_To_Baniso) && df::Read_Cell_Real(Atoms_Grid, 9, r, v))
          cg::Put_Grid_Refinable(Atoms_Grid, 9, r, static_cast<float>(v), "refin", Format);
      }
      WKitLastError();
      break;
    case Refine_Baniso: cg::Set_All(Aniso_Grid, 1, aniso_columns - 1, 2, aniso_rows, "refin", Format); break;
    default: break;
  }
}

// A typed count that differs by more than one is handled as the steps of one.
void count_changed(Layout& l) {
  const int v = df::Integer_Value(Count);
  if (v == l.atoms) return;
  if (v == 0) {
    for (const int grid : {Aniso_Grid, Atoms_Grid}) WDialogFieldState(grid, FieldDisabled);
    l.atoms = 0;
    return;
  }
  const bool species = bond_valence_phase(l.phase);
  WGridRows(Atoms_Grid, v);
  for (int r = l.atoms + 1; r <= v; ++r) {
    for (int c = 1; c <= 12; ++c) WGridPutCellString(Atoms_Grid, c, r, "");
    WGridPutCellOption(Atoms_Grid, Kind_Column, r, Isotropic);
    prepare_row(r, species);
  }
  WDialogFieldState(Atoms_Grid, FieldEnabled);
  l.atoms = v;
  count_kinds(v, l.aniso, l.form, l.special);
  layout_aniso_grid(l);
}

void atoms_grid_changed(Layout& l) {
  const int n = df::Integer_Value(Count);
  for (int r = 1; r <= n; ++r) {
    const int kind = kind_of_row(r);
    if (kind == Anisotropic) {
      lock_biso(r);
    } else {
      WGridStateCell(Atoms_Grid, 9, r, FieldEnabled);
      WGridStateCell(Atoms_Grid, 10, r, FieldEnabled);
    }
  }
  int aniso = 0, form = 0, special = 0;
  count_kinds(n, aniso, form, special);
  // Laid out again whenever the kinds of the rows change, so that every row
  // has the cells its kind needs.
  const bool again = aniso != l.aniso || form != l.form;
  l.aniso = aniso;
  l.form = form;
  l.special = special;
  if (again) layout_aniso_grid(l);
}

// Moves the atoms of the phases after ph so that they follow its new count.
bool make_room(const Layout& l, int n) {
  const int shift = n - Phases(l.phase).Nat;
  if (shift == 0) return true;
  const int last = Atom_Offset(Job_Options.Nph + 1);
  if (last + shift > run_dimensions::NATS) {
    latx_gui_messages::Error_Message("The atoms of all phases would be more than " + std::to_string(run_dimensions::NATS));
    return false;
  }
  const int first_later = l.offset + Phases(l.phase).Nat + 1;
  if (shift > 0)
    for (int a = last; a >= first_later; --a) Atoms(a + shift) = Atoms(a);
  else
    for (int a = first_later; a <= last; ++a) Atoms(a + shift) = Atoms(a);
  return true;
}

bool read_pairs(int grid, int row, Atom_Type& a, int first, int count) {
  bool read = true;
  for (int k = 1; k <= count && read; ++k)
    read = cg::Get_Refinable(grid, 2 * k - 1, row, a.Atom_Par(first + k - 1), a.Atom_Code(first + k - 1));
  return read;
}

// OK: the grids into the model; false, with the model as it was, when the
// atoms would not fit.
bool write_back(const Layout& l) {
  const int n = df::Integer_Value(Count);
  if (!make_room(l, n)) return false;
  Phases(l.phase).Nat = n;
  const bool species = bond_valence_phase(l.phase);
  int aniso_row = 0;
  for (int r = 1; r <= n; ++r) {
    Atom_Type& a = Atoms(l.offset + r);
    if (r > l.opened_atoms) a = Atom_Type{};
    df::Clear_Kit_Error();
    std::string text;
    WGridGetCellString(Atoms_Grid, 1, r, text);
    lsu::assign_text(a.Atom, text);
    WGridGetCellString(Atoms_Grid, 2, r, text);
    lsu::assign_text(a.Typ, text);
    bool read = true;
    for (int k = 1; k <= 5 && read; ++k) read = cg::Get_Refinable(Atoms_Grid, 2 * k + 1, r, a.Atom_Par(k), a.Atom_Code(k));
    if (species) WGridGetCellInteger(Atoms_Grid, Species_Column, r, a.Spc);
    const int kind = kind_of_row(r);
    a.N_t = 0;
    if (kind == Anisotropic) {
      a.N_t = 2;
      read = read && read_pairs(Aniso_Grid, ++aniso_row, a, 13, 6);
    } else if (kind == Form_Factor) {
      a.N_t = 4;
      read = read && read_pairs(Aniso_Grid, ++aniso_row, a, 19, 14);
    } else if (kind == Biso_To_Baniso) {
      a.N_t = -2;
    }
    if (!read || df::Kit_Failed()) {
      latx_gui_messages::Error_Message("Some cells are undefined (II)");
      break;
    }
  }
  return true;
}

}  // namespace

void Atoms_Page_Crystal(int& ph) {
  Layout l{.phase = ph, .offset = Atom_Offset(ph)};
  register_page();
  WDialogLoad(Page);
  WDialogSetColour(Count, -1, 255 + 256 * 255);
  WDialogSetRange(Count, 0, Max_Rows);
  WDialogSetTitle(runtime_format::format_line("(a,a,i2)", "Atoms Information: ", "Phase ", ph));
  Fill_Crystal_Atom_Grids(ph, l.offset, l.aniso, l.form, l.special);
  l.atoms = l.opened_atoms = std::max(Phases(ph).Nat, 0);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Page, "dialog_refphaatm1.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      if (e.value1 == e.value2 && e.value1 != 1355) cg::On_Grid_Refine_Check(2, Format);
      WDialogSelect(Page);
      if (e.value2 == Count) count_changed(l);
      if (e.value2 == Atoms_Grid) atoms_grid_changed(l);
      return false;
    }
    for (const int button : {Fix_All, Refine_Positions, Refine_Biso, Refine_Baniso})
      if (df::Pressed(type, Page, button)) column_button(button, l);
    if (df::Pressed(type, Page, 1)) return write_back(l);
    return df::Pressed(type, Page, 2);
  });
}

}  // namespace editor_sections
