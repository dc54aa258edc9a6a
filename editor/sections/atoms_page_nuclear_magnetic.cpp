// The atoms page of a phase that scatters both as a crystal and as a magnetic
// structure: the atoms grid (with the magnetic matrix, propagation vector and
// kind of each atom), the magnetic grid (a row for each atom with a moment)
// and the anisotropic grid (betas or form-factor parameters). The rows of the
// two sub-grids follow the kinds chosen in the atoms grid, each row the
// numbers of its own atom; OK writes the three grids into the model.
#include <algorithm>
#include <string>
#include <vector>

#include "atoms_page_frame.h"
#include "codeword_grids.h"
#include "control_model.h"
#include "crystal_atom_grids.h"
#include "dialog_fields.h"
#include "editor_sections.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"

namespace editor_sections {

namespace {

using namespace gui;
using namespace control_model;
namespace apf = atoms_page_frame;
namespace cag = crystal_atom_grids;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;

constexpr int Page = 185;
enum Field : int {
  Count = apf::Count_Spin, Atoms_Grid = 1362, Magnetic_Grid = 1363, Aniso_Grid = 1364, Fix_All = 1343,
  Refine_Positions = 1269, Refine_Biso = 1509, Refine_Baniso = 1510,
};
// The kinds of the list of column 15, N_t + 1.
enum Kind : int { Isotropic = 1, Magnetic = 2, Anisotropic = 3, Mag_Aniso = 4, Form_Factor = 5, Biso_To_Baniso = 6 };
constexpr int Kind_Column = 15, Species_Column = 16;
constexpr const char* Format = apf::Pair_Format;

bool magnetic_kind(int kind) { return kind == Magnetic || kind == Mag_Aniso; }
bool aniso_kind(int kind) { return kind == Anisotropic || kind == Mag_Aniso || kind == Form_Factor; }
// The first slot and the number of pairs of an anisotropic row of the kind.
int aniso_first(int kind) { return kind == Form_Factor ? 19 : 13; }
int aniso_pairs(int kind) { return kind == Form_Factor ? 14 : 6; }

// What the page holds while it runs: the atoms as the grids last had them
// (the sub-grid numbers of an atom are kept while its rows are laid out
// again) and the atom of each row of the sub-grids.
struct Page_State {
  int phase = 0, offset = 0, rows = 0;  // rows: of the atoms grid
  std::vector<Atom_Type> work = {};  // row r at r - 1
  std::vector<int> magnetic_rows = {}, aniso_rows = {};  // atoms-grid row of each sub-grid row
  std::vector<int> aniso_kinds = {};                     // and the kind the anisotropic row shows
};

int kind_of_row(int r) {
  int kind = 0;
  WGridGetCellOption(Atoms_Grid, Kind_Column, r, kind);
  WKitLastError();
  return kind;
}

Atom_Type& work_atom(Page_State& s, int r) {
  if (static_cast<int>(s.work.size()) < r) s.work.resize(static_cast<std::size_t>(r));
  return s.work[static_cast<std::size_t>(r - 1)];
}

void put_pairs(int grid, int row, const Atom_Type& a, int first, int pairs) {
  for (int k = 0; k < pairs; ++k)
    cg::Put_Refinable(grid, 2 * k + 1, row, a.Atom_Par(first + k), a.Atom_Code(first + k), Format);
}

bool get_pairs(int grid, int row, Atom_Type& a, int first, int pairs) {
  bool read = true;
  for (int k = 0; k < pairs && read; ++k)
    read = cg::Get_Refinable(grid, 2 * k + 1, row, a.Atom_Par(first + k), a.Atom_Code(first + k));
  return read;
}

// The numbers the sub-grid rows show into the working atoms (cells that cannot be read keep theirs).
void keep_sub_grid_numbers(Page_State& s) {
  for (std::size_t i = 0; i < s.magnetic_rows.size(); ++i)
    get_pairs(Magnetic_Grid, static_cast<int>(i) + 1, work_atom(s, s.magnetic_rows[i]), 6, 7);
  for (std::size_t i = 0; i < s.aniso_rows.size(); ++i)
    get_pairs(Aniso_Grid, static_cast<int>(i) + 1, work_atom(s, s.aniso_rows[i]), aniso_first(s.aniso_kinds[i]),
              aniso_pairs(s.aniso_kinds[i]));
  WKitLastError();
}

void head_aniso_grid(bool forms, bool others) {
  const int columns = forms ? 28 : 14;
  WGridColumns(Aniso_Grid, columns);
  for (int c = 1; c <= 28; ++c) WGridStateColumn(Aniso_Grid, c, FieldEnabled);
  const char* betas[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  for (int k = 1; k <= 14; ++k) {
    std::string heading = "F" + std::to_string(k);
    if (k <= 6 && !forms) heading = betas[k - 1];
    if (k <= 6 && forms && others) heading = std::string(betas[k - 1]) + "/F" + std::to_string(k);
    if (k <= columns / 2) WGridLabelColumn(Aniso_Grid, 2 * k - 1, heading);
  }
  if (!forms) {
    WGridLabelColumn(Aniso_Grid, 13, " ");
    for (const int c : {13, 14}) WGridStateColumn(Aniso_Grid, c, FieldReadOnly);
  }
}

// The sub-grids laid out for the kinds of rows 1..n, each row filled from its atom.
void layout_sub_grids(Page_State& s, int n) {
  s.magnetic_rows.clear();
  s.aniso_rows.clear();
  s.aniso_kinds.clear();
  bool forms = false, others = false;
  for (int r = 1; r <= n; ++r) {
    const int kind = kind_of_row(r);
    if (magnetic_kind(kind)) s.magnetic_rows.push_back(r);
    if (aniso_kind(kind)) {
      s.aniso_rows.push_back(r);
      s.aniso_kinds.push_back(kind);
      (kind == Form_Factor ? forms : others) = true;
    }
  }
  const int nm = static_cast<int>(s.magnetic_rows.size()), na = static_cast<int>(s.aniso_rows.size());
  WDialogFieldState(Magnetic_Grid, nm > 0 ? FieldEnabled : FieldDisabled);
  if (nm > 0) WGridRows(Magnetic_Grid, nm);
  for (int i = 1; i <= nm; ++i) {
    const int r = s.magnetic_rows[static_cast<std::size_t>(i - 1)];
    WGridLabelRow(Magnetic_Grid, i, apf::Atom_Row_Label(r));
    put_pairs(Magnetic_Grid, i, work_atom(s, r), 6, 7);
  }
  WDialogFieldState(Aniso_Grid, na > 0 ? FieldEnabled : FieldDisabled);
  if (na == 0) return;
  WGridRows(Aniso_Grid, na);
  head_aniso_grid(forms, others);
  for (int i = 1; i <= na; ++i) {
    const int r = s.aniso_rows[static_cast<std::size_t>(i - 1)], kind = s.aniso_kinds[static_cast<std::size_t>(i - 1)];
    WGridLabelRow(Aniso_Grid, i, apf::Atom_Row_Label(r));
    for (int c = 2 * aniso_pairs(kind) + 1; c <= 28; ++c) WGridPutCellString(Aniso_Grid, c, i, "");
    put_pairs(Aniso_Grid, i, work_atom(s, r), aniso_first(kind), aniso_pairs(kind));
  }
}

void head_magnetic_grid(const Phase_Type& ph) {
  const char* plain[] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
  const char* basis[] = {"C1", "C2", "C3", "C4", "C5", "C6"};
  const char* spherical[] = {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
  const char** heads = ph.Jbt > 0 ? plain : ph.Isy == -2 ? basis : spherical;
  for (int k = 0; k < 6; ++k) WGridLabelColumn(Magnetic_Grid, 2 * k + 1, heads[k]);
}

void fill(Page_State& s) {
  const int nat = std::max(Phases(s.phase).Nat, 0);
  WDialogPutInteger(Count, nat);
  if (nat == 0) return df::Set_States({Atoms_Grid, Magnetic_Grid, Aniso_Grid}, FieldDisabled);
  WGridRows(Atoms_Grid, nat);
  s.rows = nat;
  for (int r = 1; r <= nat; ++r) {
    const Atom_Type& a = work_atom(s, r) = Atoms(s.offset + r);
    WGridLabelRow(Atoms_Grid, r, apf::Atom_Row_Label(r));
    WGridPutCellString(Atoms_Grid, 1, r, lsu::trim(a.Atom));
    WGridPutCellString(Atoms_Grid, 2, r, lsu::trim(a.Typ));
    WGridPutCellInteger(Atoms_Grid, 3, r, a.Mag);
    WGridPutCellInteger(Atoms_Grid, 4, r, a.Vek);
    for (int k = 1; k <= 5; ++k) cg::Put_Refinable(Atoms_Grid, 2 * k + 3, r, a.Atom_Par(k), a.Atom_Code(k), Format);
    if (a.N_t >= 0 && a.N_t <= 5) WGridPutCellOption(Atoms_Grid, Kind_Column, r, a.N_t + 1);
    WGridPutCellInteger(Atoms_Grid, Species_Column, r, a.Spc);
  }
  layout_sub_grids(s, nat);
}

void count_changed(Page_State& s) {
  const int v = df::Integer_Value(Count);
  if (v == 0) return df::Set_States({Atoms_Grid, Magnetic_Grid, Aniso_Grid}, FieldDisabled);
  keep_sub_grid_numbers(s);
  WDialogFieldState(Atoms_Grid, FieldEnabled);
  WGridRows(Atoms_Grid, v);
  for (int r = 1; r <= v; ++r) {
    WGridLabelRow(Atoms_Grid, r, apf::Atom_Row_Label(r));
    if (r > s.rows) {
      work_atom(s, r) = Atom_Type{};
      for (const int c : {3, 4, Species_Column}) WGridPutCellInteger(Atoms_Grid, c, r, 0);
      WGridPutCellOption(Atoms_Grid, Kind_Column, r, Isotropic);
    }
  }
  s.rows = v;
  layout_sub_grids(s, v);
}

// The column buttons over the rows laid out, which follow the kinds chosen.
void column_button(const Page_State& s, int button) {
  const int n = df::Integer_Value(Count);
  const int nm = static_cast<int>(s.magnetic_rows.size()), na = static_cast<int>(s.aniso_rows.size());
  switch (button) {
    case Refine_Positions: cg::Set_All(Atoms_Grid, {5, 7, 9}, n, "refin", Format); break;
    case Refine_Biso: cg::Set_All(Atoms_Grid, {11}, n, "refin", Format); break;
    case Refine_Baniso: cg::Set_All(Aniso_Grid, 1, 27, 2, na, "refin", Format); break;
    case Fix_All:
      cg::Set_All(Atoms_Grid, {5, 7, 9, 11, 13}, n, "fixed", Format);
      cg::Set_All(Magnetic_Grid, 1, 13, 2, nm, "fixed", Format);
      cg::Set_All(Aniso_Grid, 1, 27, 2, na, "fixed", Format);
      break;
    default: break;
  }
  WKitLastError();
}

// A click on a refine box of the atoms grid (columns 6 to 14) recolours its value.
void atoms_refine_check() {
  const MessageRecord& e = es::Event;
  const int column = e.value5;
  if (column >= 6 && column <= 14) cg::On_Grid_Refine_Check(2, Format);
}

// OK: the atoms the grids describe; false, after "Some Cells are undefined",
// when a cell cannot be read (the page stays open, the model as it was).
bool read_atoms(Page_State& s, int n, std::vector<Atom_Type>& atoms) {
  keep_sub_grid_numbers(s);
  bool read = true;
  for (int r = 1; r <= n && read; ++r) {
    Atom_Type a = work_atom(s, r);
    df::Clear_Kit_Error();
    std::string text;
    WGridGetCellString(Atoms_Grid, 1, r, text);
    lsu::assign_text(a.Atom, text);
    WGridGetCellString(Atoms_Grid, 2, r, text);
    lsu::assign_text(a.Typ, text);
    WGridGetCellInteger(Atoms_Grid, 3, r, a.Mag);
    WGridGetCellInteger(Atoms_Grid, 4, r, a.Vek);
    WGridGetCellInteger(Atoms_Grid, Species_Column, r, a.Spc);
    read = !df::Kit_Failed();
    for (int k = 1; k <= 5 && read; ++k)
      read = cg::Get_Refinable(Atoms_Grid, 2 * k + 3, r, a.Atom_Par(k), a.Atom_Code(k));
    // A kind the list does not offer (no option shown) stays the atom's.
    const int kind = kind_of_row(r);
    if (kind != 0) a.N_t = kind - 1;
    atoms.push_back(a);
  }
  for (std::size_t i = 0; i < s.magnetic_rows.size() && read; ++i)
    read = get_pairs(Magnetic_Grid, static_cast<int>(i) + 1, atoms[static_cast<std::size_t>(s.magnetic_rows[i] - 1)], 6, 7);
  for (std::size_t i = 0; i < s.aniso_rows.size() && read; ++i)
    read = get_pairs(Aniso_Grid, static_cast<int>(i) + 1, atoms[static_cast<std::size_t>(s.aniso_rows[i] - 1)],
                     aniso_first(s.aniso_kinds[i]), aniso_pairs(s.aniso_kinds[i]));
  if (!read) latx_gui_messages::Error_Message("Some Cells are undefined");
  return read;
}

bool write_back(Page_State& s) {
  const int n = df::Integer_Value(Count);
  std::vector<Atom_Type> atoms;
  if (!read_atoms(s, n, atoms) || !apf::Make_Room(s.phase, n)) return false;
  Phases(s.phase).Nat = n;
  for (int r = 1; r <= n; ++r) Atoms(s.offset + r) = atoms[static_cast<std::size_t>(r - 1)];
  return true;
}

void register_page() {
  std::vector<GridColumn> atoms = apf::Label_Columns("Ntyp");
  atoms.push_back({.kind = FieldInteger, .heading = "Mag. Rot.", .width = 9});
  atoms.push_back({.kind = FieldInteger, .heading = "Prog. Vec.", .width = 10});
  apf::Add_Pairs(atoms, {"X", "Y", "Z", "B", "Occ"});
  atoms.push_back({.kind = FieldCombo, .heading = "Therm. Fact.", .width = 14,
                   .options = {"Isotropic", "Magnetic", "Anisotropic", "Mag + Aniso", "Form Factor", "Biso -> BAniso"}});
  atoms.push_back({.kind = FieldInteger, .heading = "Species", .width = 4});
  std::vector<GridColumn> magnetic;
  apf::Add_Pairs(magnetic, {"RX/RM", "RY/RPHI", "RZ/RTHET", "IX/IM", "IY/IPHI", "IZ/ITHE", "MPhase"});
  const auto grid = [](int id, std::vector<GridColumn> columns, int height) {
    return DialogField{.id = id, .kind = FieldGrid, .parent = 1015, .height = height, .columns = std::move(columns),
                       .max_rows = apf::Max_Atom_Rows, .row_label_width = 9};
  };
  std::vector<DialogField> fields = {{.id = 1015, .kind = FieldGroup, .caption = "List of Atoms"},
                                     apf::Count_Field(),
                                     grid(Atoms_Grid, atoms, 7),
                                     grid(Magnetic_Grid, magnetic, 4),
                                     grid(Aniso_Grid, cag::Aniso_Columns(), 4)};
  for (DialogField& f : apf::Page_Buttons(true)) fields.push_back(std::move(f));
  WDialogRegister({.id = Page, .title = "Atoms Information", .fields = std::move(fields)});
}

}  // namespace

void Atoms_Page_Nuclear_Magnetic(int& ph) {
  register_page();
  apf::Load_Atoms_Page(Page, ph);
  Page_State s{.phase = ph, .offset = Atom_Offset(ph)};
  head_magnetic_grid(Phases(ph));
  fill(s);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Page, "dialog_refphaatm5.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      if (e.value1 == e.value2 && (e.value1 == Magnetic_Grid || e.value1 == Aniso_Grid)) cg::On_Grid_Refine_Check(2, Format);
      WDialogSelect(Page);
      if (e.value1 == e.value2 && e.value1 == Atoms_Grid) {
        atoms_refine_check();
        WDialogSelect(Page);
        if (e.value5 == Kind_Column || e.value3 == Kind_Column) {
          keep_sub_grid_numbers(s);
          layout_sub_grids(s, df::Integer_Value(Count));
        }
      }
      if (e.value2 == Count) count_changed(s);
      return false;
    }
    for (const int button : {Fix_All, Refine_Positions, Refine_Biso, Refine_Baniso})
      if (df::Pressed(type, Page, button)) column_button(s, button);
    if (df::Pressed(type, Page, 1)) {
      const bool written = write_back(s);
      WDialogSelect(Page);
      return written;
    }
    return df::Pressed(type, Page, 2);
  });
}

}  // namespace editor_sections
