// The atoms page of a crystal phase: the atoms grid (label, type, position, B,
// occupancy, thermal-factor kind, species) and the grid of the anisotropic
// betas or form-factor parameters of the atoms that have them. The grids are
// the working copy while the page runs; OK writes them into the model, Cancel
// leaves the model as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "atoms_page_frame.h"
#include "codeword_grids.h"
#include "crystal_atom_grids.h"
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
namespace apf = atoms_page_frame;

enum Field : int { Count = 1356, Fix_All = 1343, Refine_Positions = 1269, Refine_Biso = 1509, Refine_Baniso = 1510 };
enum Kind : int { Isotropic = 1, Anisotropic = 2, Form_Factor = 3, Biso_To_Baniso = 4 };
constexpr int Kind_Column = 13, Species_Column = 14;
constexpr int Max_Rows = 500;
constexpr int Max_Special = 20;  // three rows each in the special form-factor grid
constexpr const char* Format = "(f10.5)";
constexpr const char* Matrix_Format = "(f8.4)";

using crystal_atom_grids::Layout;
crystal_atom_grids::Grid_Ids& G = crystal_atom_grids::In_Use;

std::vector<GridColumn> atom_columns(int species_high) {
  std::vector<GridColumn> atoms = apf::Label_Columns("Ntyp");
  apf::Add_Pairs(atoms, {"X", "Y", "Z", "B", "Occ"});
  atoms.push_back({.kind = FieldCombo, .heading = "Therm. Fact.", .width = 14,
                   .options = {"Isotropic", "Anisotropic", "SpecFormFactor", "BIso -> BAniso"}});
  atoms.push_back({.kind = FieldInteger, .heading = "Species", .width = 4, .low = 0, .high = species_high});
  return atoms;
}

std::vector<GridColumn> aniso_columns() {
  std::vector<GridColumn> aniso;
  apf::Add_Pairs(aniso, {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6", "F7", "F8", "F9", "F10", "F11",
                         "F12", "F13", "F14"});
  return aniso;
}

void register_page() {
  const std::vector<GridColumn> atoms = atom_columns(20), aniso = aniso_columns();
  std::vector<GridColumn> sash = {{.kind = FieldCombo, .heading = "SASH-Type", .width = 10, .options = {"Spherical", "Cubic"}},
                                  {.kind = FieldText, .heading = "Matrix", .width = 6}};
  for (const char* heading : {"j=1", "j=2", "j=3"})
    sash.push_back({.kind = FieldReal, .heading = heading, .width = 8, .format = Matrix_Format});
  sash.push_back({.kind = FieldInteger, .heading = "N. Coeff.", .width = 5, .low = 0, .high = 12});
  sash.push_back({.kind = FieldText, .heading = "Indices", .width = 4, .max_length = 1});
  for (int c = 1; c <= 12; ++c) sash.push_back({.kind = FieldInteger, .heading = "#" + std::to_string(c), .width = 3});
  const auto grid = [](int id, const std::vector<GridColumn>& columns, int parent, int height, int rows) {
    return DialogField{.id = id, .kind = FieldGrid, .parent = parent, .height = height, .columns = columns,
                       .max_rows = rows, .row_label_width = 9};
  };
  std::vector<DialogField> fields = {{.id = 1015, .kind = FieldGroup, .caption = "List of Atoms"},
                                     apf::Count_Field(),
                                     grid(G.atoms, atoms, 1015, 6, Max_Rows),
                                     {.id = 1352, .kind = FieldStatic,
                                      .caption = "Anisotropic Thermal Factors / Form Factors"},
                                     grid(G.aniso, aniso, 0, 4, Max_Rows),
                                     {.id = 1011, .kind = FieldStatic, .caption = "Special Form Factor"},
                                     grid(G.sash, sash, 0, 3, 3 * Max_Special)};
  for (DialogField& f : apf::Page_Buttons(true)) fields.push_back(std::move(f));
  WDialogRegister({.id = G.page, .title = "Atoms Information", .fields = std::move(fields)});
}

bool bond_valence_phase(int ph) {
  const Phase_Type& p = Phases(ph);
  return (p.Jdi == 3 || p.Jdi == 4) && lsu::trim(p.BVS_Key) == "BVS";
}

bool special_type(const std::string& type) { return type.compare(0, 4, "SASH") == 0; }

int kind_of_row(int r) {
  int kind = 0;
  WGridGetCellOption(G.atoms, Kind_Column, r, kind);
  return kind;
}

// The atoms whose SASH lines hold a record, counted in file order by the reader and writer.
bool has_sash_record(const Atom_Type& a) {
  return a.Typ == "SASH" && (a.N_t == 4 || a.N_t == -4 || a.N_t == 5 || a.N_t == -5);
}

// The number of records of the atoms before atom a+1 of the list.
int records_up_to(int a) {
  int count = 0;
  for (int i = 1; i <= a; ++i) count += has_sash_record(Atoms(i));
  return count;
}

Sash_Record_Type default_record() {
  Sash_Record_Type r;
  r.kind = "ylmp";
  r.frame(1, 1) = r.frame(2, 2) = r.frame(3, 3) = 1.0f;
  return r;
}

void keep_opened_records(Layout& l) {
  const int base = records_up_to(l.offset);
  l.records.assign(static_cast<std::size_t>(l.opened_atoms + 1), default_record());
  l.has_record.assign(static_cast<std::size_t>(l.opened_atoms + 1), false);
  int k = base;
  for (int r = 1; r <= l.opened_atoms; ++r)
    if (has_sash_record(Atoms(l.offset + r)) && k < run_dimensions::Max_Form_Records) {
      l.records[static_cast<std::size_t>(r)] = Form_Factors.Sash(++k);
      l.has_record[static_cast<std::size_t>(r)] = true;
    }
}

// The states of the index cells of block k for its number of coefficients n.
void index_states(int k, int n, bool ylmp) {
  const int j = 3 * (k - 1) + 1;
  for (int i = 0; i < 3; ++i)
    for (int c = 1; c <= 12; ++c) {
      const bool used = c <= n && (i < 2 || ylmp);
      WGridStateCell(G.sash, 7 + c, j + i, used ? FieldEnabled : FieldReadOnly);
    }
  WGridStateCell(G.sash, 7, j + 2, ylmp ? FieldEnabled : FieldReadOnly);
}

// Block k of the special form-factor grid (rows 3k-2..3k) from a record of the atom of row r.
void fill_sash_block(int k, int r, const Sash_Record_Type& rec) {
  const int j = 3 * (k - 1) + 1, n = std::clamp(rec.N_Terms, 0, 12);
  const bool ylmp = lsu::trim(rec.kind) == "ylmp";
  WGridLabelRow(G.sash, j, apf::Atom_Row_Label(r));
  for (int i = 1; i <= 3; ++i) {
    const int row = j + i - 1;
    if (i > 1) WGridLabelRow(G.sash, row, " ");
    WGridPutCellOption(G.sash, 1, row, ylmp ? 1 : 2);
    for (int c = 1; c <= 3; ++c) df::Show_Cell_Real(G.sash, 2 + c, row, rec.frame(i, c), Matrix_Format);
    for (const int c : {1, 2, 6}) WGridStateCell(G.sash, c, row, i == 1 ? FieldEnabled : FieldReadOnly);
    WGridPutCellString(G.sash, 7, row, i == 1 ? "l" : ylmp ? "m" : "j");
    for (int c = 1; c <= 12; ++c) {
      if (c <= n && (i < 3 || ylmp))
        WGridPutCellInteger(G.sash, 7 + c, row, rec.terms(i, c));
      else
        WGridPutCellString(G.sash, 7 + c, row, "");
    }
  }
  WGridPutCellInteger(G.sash, 6, j, n);
  if (!ylmp) WGridPutCellString(G.sash, 7, j + 2, "");
  index_states(k, n, ylmp);
}

// Heads the anisotropic grid for its kinds of rows and makes the unused tail read-only.
void head_aniso_grid(bool betas, bool forms) {
  const int columns = forms ? 28 : 14;
  WGridColumns(G.aniso, columns);
  const char* beta_heads[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  for (int k = 1; k <= 14; ++k) {
    std::string heading = runtime_format::format_line("(a,i2)", "F", k);
    if (k <= 6 && !forms) heading = beta_heads[k - 1];
    if (k <= 6 && betas && forms) heading = std::string(beta_heads[k - 1]) + "/F" + std::to_string(k);
    if (k == 7 && !forms) heading = " ";
    if (k <= columns / 2) WGridLabelColumn(G.aniso, 2 * k - 1, heading);
  }
  for (int c = 1; c <= columns; ++c) WGridStateColumn(G.aniso, c, FieldEnabled);
}

// Fills anisotropic row `row` from the slots of atom a (betas 13..18 or form factors 19..32).
void fill_aniso_row(int row, int r, const Atom_Type* a, bool betas, int columns) {
  WGridLabelRow(G.aniso, row, apf::Atom_Row_Label(r));
  const int first = betas ? 13 : 19, pairs = betas ? 6 : 14;
  for (int k = 1; k <= pairs; ++k) {
    const float value = a ? a->Atom_Par(first + k - 1) : 0.0f, code = a ? a->Atom_Code(first + k - 1) : 0.0f;
    WGridStateCell(G.aniso, 2 * k - 1, row, FieldEnabled);
    WGridStateCell(G.aniso, 2 * k, row, FieldEnabled);
    cg::Put_Refinable(G.aniso, 2 * k - 1, row, value, code, Format);
  }
  for (int c = 2 * pairs + 1; c <= columns; ++c) {
    WGridPutCellString(G.aniso, c, row, "");
    WGridStateCell(G.aniso, c, row, FieldReadOnly);
  }
}

// The B cell of an anisotropic row: 0.0, read-only, its box cleared and read-only.
void lock_biso(int r) {
  df::Show_Cell_Real(G.atoms, 9, r, 0.0, Format);
  WGridStateCell(G.atoms, 9, r, FieldReadOnly);
  WGridPutCellCheckBox(G.atoms, 10, r, 0);
  WGridStateCell(G.atoms, 10, r, FieldReadOnly);
}

// Lays the anisotropic grid out from the kinds of the atoms-grid rows and the
// values of the model (as opened; a row beyond the atoms opened starts at 0).
void layout_aniso_grid(Layout& l) {
  WDialogFieldState(G.aniso, FieldDisabled);
  if (l.aniso + l.form == 0) return;
  WDialogFieldState(G.aniso, FieldEnabled);
  WGridRows(G.aniso, l.aniso + l.form);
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

bool special_row(int r) {
  std::string type;
  WGridGetCellString(G.atoms, 2, r, type);
  return kind_of_row(r) == Form_Factor && special_type(type);
}

// Lays the special form-factor grid out: a block for every special atom, from
// the record the atom had when the page opened, else a spherical one of no terms.
void layout_sash_grid(const Layout& l) {
  if (G.sash == 0) return;
  WDialogFieldState(G.sash, FieldDisabled);
  if (l.special == 0) return;
  WDialogFieldState(G.sash, FieldEnabled);
  WGridRows(G.sash, 3 * std::min(l.special, Max_Special));
  int k = 0;
  for (int r = 1; r <= l.atoms && k < Max_Special; ++r) {
    if (!special_row(r)) continue;
    const bool opened = r <= l.opened_atoms && l.has_record[static_cast<std::size_t>(r)];
    fill_sash_block(++k, r, opened ? l.records[static_cast<std::size_t>(r)] : default_record());
  }
}

// A change in the special grid: the index cells follow the number of coefficients of each block.
void sash_grid_changed(const Layout& l) {
  for (int k = 1; k <= std::min(l.special, Max_Special); ++k) {
    const int j = 3 * (k - 1) + 1;
    int n = 0, kind = 0;
    WGridGetCellInteger(G.sash, 6, j, n);
    WGridGetCellOption(G.sash, 1, j, kind);
    WKitLastError();
    n = std::clamp(n, 0, 12);
    for (int i = 2; i <= 3; ++i) WGridPutCellOption(G.sash, 1, j + i - 1, kind);
    WGridPutCellString(G.sash, 7, j + 1, kind == 1 ? "m" : "j");
    WGridPutCellString(G.sash, 7, j + 2, kind == 1 ? "m" : "");
    for (int i = 0; i < 3; ++i)
      for (int c = 1; c <= n; ++c) {
        std::string text;
        WGridGetCellString(G.sash, 7 + c, j + i, text);
        if (lsu::trim(text).empty() && (i < 2 || kind == 1)) WGridPutCellInteger(G.sash, 7 + c, j + i, 0);
      }
    index_states(k, n, kind == 1);
  }
}

// Counts the rows of kinds 2 and 3 and the special atoms among rows 1..n.
void count_kinds(int n, int& aniso, int& form, int& special) {
  aniso = form = special = 0;
  for (int r = 1; r <= n; ++r) {
    const int kind = kind_of_row(r);
    if (kind == Anisotropic) ++aniso;
    if (kind == Form_Factor) ++form;
    if (special_row(r)) ++special;
  }
}

void prepare_row(int r, bool species) {
  WGridLabelRow(G.atoms, r, apf::Atom_Row_Label(r));
  WGridStateCell(G.atoms, Species_Column, r, species ? FieldEnabled : FieldReadOnly);
}

}  // namespace

void Fill_Crystal_Atom_Grids(int ph, int off, int& aniso, int& form, int& special) {
  aniso = form = special = 0;
  if (G.sash != 0) WDialogFieldState(G.sash, FieldDisabled);
  WDialogFieldState(G.aniso, FieldDisabled);
  const int nat = Phases(ph).Nat;
  WDialogPutInteger(Count, nat);
  if (nat <= 0) {
    WDialogFieldState(G.atoms, FieldDisabled);
    return;
  }
  WGridRows(G.atoms, nat);
  WGridStateColumn(G.atoms, Species_Column, FieldReadOnly);
  const bool species = bond_valence_phase(ph);
  for (int r = 1; r <= nat; ++r) {
    const Atom_Type& a = Atoms(off + r);
    prepare_row(r, species);
    WGridPutCellString(G.atoms, 1, r, lsu::trim(a.Atom));
    WGridPutCellString(G.atoms, 2, r, lsu::trim(a.Typ));
    for (int k = 1; k <= 5; ++k) cg::Put_Refinable(G.atoms, 2 * k + 1, r, a.Atom_Par(k), a.Atom_Code(k), Format);
    switch (a.N_t) {
      case 0: WGridPutCellOption(G.atoms, Kind_Column, r, Isotropic); break;
      case 2:
        WGridPutCellOption(G.atoms, Kind_Column, r, Anisotropic);
        ++aniso;
        lock_biso(r);
        break;
      case -2: WGridPutCellOption(G.atoms, Kind_Column, r, Biso_To_Baniso); break;
      case 4:
        WGridPutCellOption(G.atoms, Kind_Column, r, Form_Factor);
        ++form;
        if (special_type(a.Typ)) ++special;
        break;
      default: break;
    }
    if (species) WGridPutCellInteger(G.atoms, Species_Column, r, a.Spc);
  }
  Layout l{.phase = ph, .offset = off, .atoms = nat, .opened_atoms = nat, .aniso = aniso, .form = form, .special = special};
  layout_aniso_grid(l);
  keep_opened_records(l);
  layout_sash_grid(l);
}

namespace {

// "Fix All", "Refine Positions", "Refine B_iso", "Refine B_aniso".
void column_button(int button, const Layout& l) {
  const int n = df::Integer_Value(Count);
  const int aniso_rows = l.aniso + l.form, aniso_columns = l.form > 0 ? 28 : 14;
  switch (button) {
    case Fix_All:
      cg::Set_All(G.atoms, {3, 5, 7, 9, 11}, n, "fixed", Format);
      cg::Set_All(G.aniso, 1, aniso_columns - 1, 2, aniso_rows, "fixed", Format);
      break;
    case Refine_Positions: cg::Set_All(G.atoms, {3, 5, 7}, n, "refin", Format); break;
    case Refine_Biso:
      for (int r = 1; r <= n; ++r) {
        const int kind = kind_of_row(r);
        double v = 0.0;
        if ((kind == Isotropic || kind == Biso_To_Baniso) && df::Read_Cell_Real(G.atoms, 9, r, v)) {
          cg::Put_Grid_Refinable(G.atoms, 9, r, static_cast<float>(v), "refin", Format);
          cg::Note_User_Box(G.atoms, 10, r);
        }
      }
      WKitLastError();
      break;
    case Refine_Baniso: cg::Set_All(G.aniso, 1, aniso_columns - 1, 2, aniso_rows, "refin", Format); break;
    default: break;
  }
}

// A typed count that differs by more than one is handled as the steps of one.
void count_changed(Layout& l) {
  const int v = df::Integer_Value(Count);
  if (v == l.atoms) return;
  if (v == 0) {
    for (const int grid : {G.aniso, G.sash, G.atoms})
      if (grid != 0) WDialogFieldState(grid, FieldDisabled);
    l.atoms = 0;
    return;
  }
  const bool species = bond_valence_phase(l.phase);
  WGridRows(G.atoms, v);
  for (int r = l.atoms + 1; r <= v; ++r) {
    for (int c = 1; c <= 12; ++c) WGridPutCellString(G.atoms, c, r, "");
    WGridPutCellOption(G.atoms, Kind_Column, r, Isotropic);
    prepare_row(r, species);
  }
  WDialogFieldState(G.atoms, FieldEnabled);
  l.atoms = v;
  const int special = l.special;
  count_kinds(v, l.aniso, l.form, l.special);
  layout_aniso_grid(l);
  if (l.special != special) layout_sash_grid(l);
}

void atoms_grid_changed(Layout& l) {
  const int n = df::Integer_Value(Count);
  for (int r = 1; r <= n; ++r) {
    const int kind = kind_of_row(r);
    if (kind == Anisotropic) {
      lock_biso(r);
    } else {
      WGridStateCell(G.atoms, 9, r, FieldEnabled);
      WGridStateCell(G.atoms, 10, r, FieldEnabled);
    }
  }
  int aniso = 0, form = 0, special = 0;
  count_kinds(n, aniso, form, special);
  // Laid out again whenever the kinds of the rows change, so that every row
  // has the cells its kind needs.
  const bool again = aniso != l.aniso || form != l.form, sash_again = special != l.special;
  l.aniso = aniso;
  l.form = form;
  l.special = special;
  if (again) layout_aniso_grid(l);
  if (sash_again) layout_sash_grid(l);
}

bool read_pairs(int grid, int row, Atom_Type& a, int first, int count) {
  bool read = true;
  for (int k = 1; k <= count && read; ++k)
    read = cg::Get_Refinable(grid, 2 * k - 1, row, a.Atom_Par(first + k - 1), a.Atom_Code(first + k - 1));
  return read;
}

// Block k of the special grid into a record; false when a cell cannot be read.
bool read_sash_block(int k, Sash_Record_Type& rec) {
  const int j = 3 * (k - 1) + 1;
  df::Clear_Kit_Error();
  int kind = 0;
  WGridGetCellOption(G.sash, 1, j, kind);
  if (kind == 1) rec.kind = "ylmp";
  if (kind == 2) rec.kind = "klj ";
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 3; ++c)
      if (!df::Get_Cell_Real(G.sash, 2 + c, j + i - 1, rec.frame(i, c))) return false;
  int n = 0;
  WGridGetCellInteger(G.sash, 6, j, n);
  if (df::Kit_Failed() || n < 0 || n > 12) return false;
  rec.N_Terms = n;
  const int rows = lsu::trim(rec.kind) == "ylmp" ? 3 : 2;
  for (int i = 1; i <= rows; ++i)
    for (int c = 1; c <= n; ++c) WGridGetCellInteger(G.sash, 7 + c, j + i - 1, rec.terms(i, c));
  return !df::Kit_Failed();
}

// The form-factor records of the phase's n atoms, in the order of the atoms:
// the special atoms' from the grid, the others' as opened; false, after "Some
// cells are undefined (III)", when a block cannot be read.
bool read_records(const Layout& l, int n, std::vector<Sash_Record_Type>& records) {
  int k = 0;
  for (int r = 1; r <= n; ++r) {
    const Atom_Type& a = Atoms(l.offset + r);
    if (!has_sash_record(a)) continue;
    const bool opened = r <= l.opened_atoms && l.has_record[static_cast<std::size_t>(r)];
    Sash_Record_Type rec = opened ? l.records[static_cast<std::size_t>(r)] : default_record();
    if (a.N_t == 4 && k < Max_Special && !read_sash_block(++k, rec)) {
      latx_gui_messages::Error_Message("Some cells are undefined (III)");
      return false;
    }
    records.push_back(rec);
  }
  return true;
}

// The records in place of those of the phase's atoms as opened. The records
// of the atoms of later phases move by a changed number.
void write_records(const Layout& l, const std::vector<Sash_Record_Type>& records) {
  Form_Factor_Type& ff = Form_Factors;
  const int base = records_up_to(l.offset);
  const int old_count = static_cast<int>(std::count(l.has_record.begin(), l.has_record.end(), true));
  const int shift = static_cast<int>(records.size()) - old_count;
  if (ff.Sash_Count + shift > run_dimensions::Max_Form_Records) {
    latx_gui_messages::Error_Message("The special form factors would be more than " +
                                     std::to_string(run_dimensions::Max_Form_Records) + ": they are kept as they were");
    return;
  }
  const int first_later = base + old_count + 1;
  if (shift > 0)
    for (int i = ff.Sash_Count; i >= first_later; --i) ff.Sash(i + shift) = ff.Sash(i);
  else if (shift < 0)
    for (int i = first_later; i <= ff.Sash_Count; ++i) ff.Sash(i + shift) = ff.Sash(i);
  ff.Sash_Count += shift;
  for (std::size_t i = 0; i < records.size(); ++i) ff.Sash(base + 1 + static_cast<int>(i)) = records[i];
}

// OK: the grids into the model; false, with the model as it was and the page
// open, when a cell cannot be read, an atom has no label or the atoms would
// not fit.
bool write_back(const Layout& l) {
  const int n = df::Integer_Value(Count);
  const apf::Kept_Atoms kept(l.phase);
  if (!apf::Make_Room(l.phase, n)) return false;
  Phases(l.phase).Nat = n;
  const bool species = bond_valence_phase(l.phase);
  int aniso_row = 0;
  for (int r = 1; r <= n; ++r) {
    Atom_Type& a = Atoms(l.offset + r);
    if (r > l.opened_atoms) a = Atom_Type{};
    df::Clear_Kit_Error();
    std::string text;
    WGridGetCellString(G.atoms, 1, r, text);
    lsu::assign_text(a.Atom, text);
    WGridGetCellString(G.atoms, 2, r, text);
    lsu::assign_text(a.Typ, text);
    bool read = true;
    for (int k = 1; k <= 5 && read; ++k) read = cg::Get_Refinable(G.atoms, 2 * k + 1, r, a.Atom_Par(k), a.Atom_Code(k));
    if (species) WGridGetCellInteger(G.atoms, Species_Column, r, a.Spc);
    // A kind the page does not offer (no option shown) stays the atom's.
    const int kind = kind_of_row(r);
    if (kind != 0) a.N_t = 0;
    if (kind == Anisotropic) {
      a.N_t = 2;
      read = read && read_pairs(G.aniso, ++aniso_row, a, 13, 6);
    } else if (kind == Form_Factor) {
      a.N_t = 4;
      read = read && read_pairs(G.aniso, ++aniso_row, a, 19, 14);
    } else if (kind == Biso_To_Baniso) {
      a.N_t = -2;
    }
    if (!read || df::Kit_Failed()) {
      latx_gui_messages::Error_Message("Some cells are undefined (II)");
      kept.Restore();
      return false;
    }
  }
  std::vector<Sash_Record_Type> records;
  bool written = G.sash == 0 || read_records(l, n, records);
  for (int r = 1; r <= n && written; ++r) written = apf::Labelled(Atoms(l.offset + r), r);
  if (!written) {
    kept.Restore();
    return false;
  }
  if (G.sash != 0) write_records(l, records);
  return true;
}

}  // namespace

void Atoms_Page_Crystal(int& ph) {
  G = crystal_atom_grids::Grid_Ids{};
  Layout l;
  register_page();
  apf::Load_Atoms_Page(G.page, ph);
  crystal_atom_grids::Open(l, ph);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(G.page, "dialog_refphaatm1.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      if (e.value1 == e.value2 && e.value1 != G.sash) cg::On_Grid_Refine_Check(2, Format);
      WDialogSelect(G.page);
      if (e.value2 == Count) count_changed(l);
      if (e.value2 == G.atoms) atoms_grid_changed(l);
      if (e.value2 == G.sash) sash_grid_changed(l);
      return false;
    }
    for (const int button : {Fix_All, Refine_Positions, Refine_Biso, Refine_Baniso})
      if (df::Pressed(type, G.page, button)) column_button(button, l);
    if (df::Pressed(type, G.page, 1)) return write_back(l);
    return df::Pressed(type, G.page, 2);
  });
}

}  // namespace editor_sections

namespace crystal_atom_grids {

std::vector<gui::GridColumn> Atom_Columns(int species_high) { return editor_sections::atom_columns(species_high); }
std::vector<gui::GridColumn> Aniso_Columns() { return editor_sections::aniso_columns(); }

void Open(Layout& l, int ph) {
  l = Layout{.phase = ph, .offset = control_model::Atom_Offset(ph)};
  editor_sections::Fill_Crystal_Atom_Grids(ph, l.offset, l.aniso, l.form, l.special);
  l.atoms = l.opened_atoms = std::max(control_model::Phases(ph).Nat, 0);
  editor_sections::keep_opened_records(l);
}

void Column_Button(int button, const Layout& l) { editor_sections::column_button(button, l); }
void Count_Changed(Layout& l) { editor_sections::count_changed(l); }
void Atoms_Grid_Changed(Layout& l) { editor_sections::atoms_grid_changed(l); }
bool Write_Atoms(const Layout& l) { return editor_sections::write_back(l); }

}  // namespace crystal_atom_grids
