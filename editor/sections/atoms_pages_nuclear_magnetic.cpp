// The atoms pages of a phase that scatters both as a crystal and as a
// magnetic structure, and of a modulated one: the atoms grid (with the
// magnetic matrix, propagation vector and kind of each atom), the magnetic
// grid (a row for each atom with a moment), the anisotropic grid (betas, or
// form-factor parameters on the first page) and, on the modulated page, the
// displacement grid (a row for each displacement wave of an atom). The rows
// of the sub-grids follow the kinds and wave counts chosen in the atoms
// grid, each row the numbers of its own atom; OK writes the grids into the
// model, Cancel leaves it as it was.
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

enum Field : int { Count = apf::Count_Spin, Fix_All = 1343, Refine_Positions = 1269, Refine_Biso = 1509, Refine_Baniso = 1510 };

// The two pages: their dialogs and grids (no displacement grid on the first).
struct Variant {
  int page = 0, atoms = 0, magnetic = 0, aniso = 0, displacement = 0;
};
constexpr Variant Nuclear_Magnetic{.page = 185, .atoms = 1362, .magnetic = 1363, .aniso = 1364};
constexpr Variant Modulated{.page = 189, .atoms = 1365, .magnetic = 1366, .aniso = 1367, .displacement = 1368};
Variant V = Nuclear_Magnetic;  // the page running
bool modulated() { return V.displacement != 0; }
// The kinds of the list of column 15, N_t + 1.
enum Kind : int { Isotropic = 1, Magnetic = 2, Anisotropic = 3, Mag_Aniso = 4, Form_Factor = 5, Biso_To_Baniso = 6 };
// Column 16 holds the species, or the number of displacement waves on the modulated page.
constexpr int Kind_Column = 15, Last_Column = 16;
constexpr int Wave_Slots = 7;
constexpr const char* Format = apf::Pair_Format;

bool magnetic_kind(int kind) { return kind == Magnetic || kind == Mag_Aniso; }
bool aniso_kind(int kind) { return kind == Anisotropic || kind == Mag_Aniso || (kind == Form_Factor && !modulated()); }
// The first slot of displacement wave w.
int wave_first(int w) { return 12 + Wave_Slots * w; }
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
  std::vector<std::pair<int, int>> wave_rows = {};       // atoms-grid row and wave of each displacement row
};

int kind_of_row(int r) {
  int kind = 0;
  WGridGetCellOption(V.atoms, Kind_Column, r, kind);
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
    get_pairs(V.magnetic, static_cast<int>(i) + 1, work_atom(s, s.magnetic_rows[i]), 6, 7);
  for (std::size_t i = 0; i < s.aniso_rows.size(); ++i)
    get_pairs(V.aniso, static_cast<int>(i) + 1, work_atom(s, s.aniso_rows[i]), aniso_first(s.aniso_kinds[i]),
              aniso_pairs(s.aniso_kinds[i]));
  for (std::size_t i = 0; i < s.wave_rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1, w = s.wave_rows[i].second;
    Atom_Type& a = work_atom(s, s.wave_rows[i].first);
    get_pairs(V.displacement, row, a, wave_first(w), Wave_Slots);
    WGridGetCellInteger(V.displacement, 15, row, a.Dep(w));
    WGridGetCellInteger(V.displacement, 16, row, a.Dvek(w));
  }
  WKitLastError();
}

// The number of displacement waves of row r as the grid holds it (0 when unreadable).
int wave_count(int r) {
  int k = 0;
  WGridGetCellInteger(V.atoms, Last_Column, r, k);
  return WKitLastError() == 0 ? k : 0;
}

// The displacement grid laid out for the wave counts of rows 1..n, each row
// filled from its atom's wave; at most the waves an atom's slots hold.
void layout_waves(Page_State& s, int n) {
  s.wave_rows.clear();
  for (int r = 1; r <= n; ++r)
    for (int w = 1; w <= std::min(wave_count(r), Max_Mod_Waves); ++w) s.wave_rows.emplace_back(r, w);
  const int rows = static_cast<int>(s.wave_rows.size());
  WDialogFieldState(V.displacement, rows > 0 ? FieldEnabled : FieldDisabled);
  if (rows == 0) return;
  WGridRows(V.displacement, rows);
  for (int i = 1; i <= rows; ++i) {
    const auto [r, w] = s.wave_rows[static_cast<std::size_t>(i - 1)];
    const Atom_Type& a = work_atom(s, r);
    WGridLabelRow(V.displacement, i, apf::Atom_Row_Label(r));
    put_pairs(V.displacement, i, a, wave_first(w), Wave_Slots);
    WGridPutCellInteger(V.displacement, 15, i, a.Dep(w));
    WGridPutCellInteger(V.displacement, 16, i, a.Dvek(w));
  }
}

void head_aniso_grid(bool forms, bool others) {
  const int columns = forms ? 28 : 14;
  WGridColumns(V.aniso, columns);
  for (int c = 1; c <= 28; ++c) WGridStateColumn(V.aniso, c, FieldEnabled);
  const char* betas[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  for (int k = 1; k <= 14; ++k) {
    std::string heading = "F" + std::to_string(k);
    if (k <= 6 && !forms) heading = betas[k - 1];
    if (k <= 6 && forms && others) heading = std::string(betas[k - 1]) + "/F" + std::to_string(k);
    if (k <= columns / 2) WGridLabelColumn(V.aniso, 2 * k - 1, heading);
  }
  if (!forms) {
    WGridLabelColumn(V.aniso, 13, " ");
    for (const int c : {13, 14}) WGridStateColumn(V.aniso, c, FieldReadOnly);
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
  WDialogFieldState(V.magnetic, nm > 0 ? FieldEnabled : FieldDisabled);
  if (nm > 0) WGridRows(V.magnetic, nm);
  for (int i = 1; i <= nm; ++i) {
    const int r = s.magnetic_rows[static_cast<std::size_t>(i - 1)];
    WGridLabelRow(V.magnetic, i, apf::Atom_Row_Label(r));
    put_pairs(V.magnetic, i, work_atom(s, r), 6, 7);
  }
  if (modulated()) layout_waves(s, n);
  WDialogFieldState(V.aniso, na > 0 ? FieldEnabled : FieldDisabled);
  if (na == 0) return;
  WGridRows(V.aniso, na);
  head_aniso_grid(forms, others);
  for (int i = 1; i <= na; ++i) {
    const int r = s.aniso_rows[static_cast<std::size_t>(i - 1)], kind = s.aniso_kinds[static_cast<std::size_t>(i - 1)];
    WGridLabelRow(V.aniso, i, apf::Atom_Row_Label(r));
    for (int c = 2 * aniso_pairs(kind) + 1; c <= 28; ++c) WGridPutCellString(V.aniso, c, i, "");
    put_pairs(V.aniso, i, work_atom(s, r), aniso_first(kind), aniso_pairs(kind));
  }
}

void head_magnetic_grid(const Phase_Type& ph) {
  const char* plain[] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
  const char* basis[] = {"C1", "C2", "C3", "C4", "C5", "C6"};
  const char* spherical[] = {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
  const char** heads = ph.Jbt > 0 ? plain : ph.Isy == -2 && !modulated() ? basis : spherical;
  for (int k = 0; k < 6; ++k) WGridLabelColumn(V.magnetic, 2 * k + 1, heads[k]);
}

void fill(Page_State& s) {
  const int nat = std::max(Phases(s.phase).Nat, 0);
  WDialogPutInteger(Count, nat);
  if (nat == 0) return df::Set_States({V.atoms, V.magnetic, V.aniso}, FieldDisabled);
  WGridRows(V.atoms, nat);
  s.rows = nat;
  for (int r = 1; r <= nat; ++r) {
    const Atom_Type& a = work_atom(s, r) = Atoms(s.offset + r);
    WGridLabelRow(V.atoms, r, apf::Atom_Row_Label(r));
    WGridPutCellString(V.atoms, 1, r, lsu::trim(a.Atom));
    WGridPutCellString(V.atoms, 2, r, lsu::trim(a.Typ));
    WGridPutCellInteger(V.atoms, 3, r, a.Mag);
    WGridPutCellInteger(V.atoms, 4, r, a.Vek);
    for (int k = 1; k <= 5; ++k) cg::Put_Refinable(V.atoms, 2 * k + 3, r, a.Atom_Par(k), a.Atom_Code(k), Format);
    if (a.N_t >= 0 && a.N_t <= 5) WGridPutCellOption(V.atoms, Kind_Column, r, a.N_t + 1);
    WGridPutCellInteger(V.atoms, Last_Column, r, modulated() ? a.Nki : a.Spc);
  }
  layout_sub_grids(s, nat);
}

void count_changed(Page_State& s) {
  const int v = df::Integer_Value(Count);
  if (v == 0) {
    df::Set_States({V.atoms, V.magnetic, V.aniso}, FieldDisabled);
    if (modulated()) WDialogFieldState(V.displacement, FieldDisabled);
    return;
  }
  keep_sub_grid_numbers(s);
  WDialogFieldState(V.atoms, FieldEnabled);
  WGridRows(V.atoms, v);
  for (int r = 1; r <= v; ++r) {
    WGridLabelRow(V.atoms, r, apf::Atom_Row_Label(r));
    if (r > s.rows) {
      work_atom(s, r) = Atom_Type{};
      for (const int c : {3, 4, Last_Column}) WGridPutCellInteger(V.atoms, c, r, 0);
      WGridPutCellOption(V.atoms, Kind_Column, r, Isotropic);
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
    case Refine_Positions: cg::Set_All(V.atoms, {5, 7, 9}, n, "refin", Format); break;
    case Refine_Biso: cg::Set_All(V.atoms, {11}, n, "refin", Format); break;
    case Refine_Baniso: cg::Set_All(V.aniso, 1, 27, 2, na, "refin", Format); break;
    case Fix_All:
      cg::Set_All(V.atoms, {5, 7, 9, 11, 13}, n, "fixed", Format);
      cg::Set_All(V.magnetic, 1, 13, 2, nm, "fixed", Format);
      cg::Set_All(V.aniso, 1, 27, 2, na, "fixed", Format);
      if (modulated()) cg::Set_All(V.displacement, 1, 13, 2, static_cast<int>(s.wave_rows.size()), "fixed", Format);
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

// OK: the atoms the grids describe; false, after "Some Cells are undefined" or
// the row of an atom without label, when a row cannot be read (the page stays
// open, the model as it was).
bool read_atoms(Page_State& s, int n, std::vector<Atom_Type>& atoms) {
  keep_sub_grid_numbers(s);
  bool read = true;
  for (int r = 1; r <= n && read; ++r) {
    Atom_Type a = work_atom(s, r);
    df::Clear_Kit_Error();
    std::string text;
    WGridGetCellString(V.atoms, 1, r, text);
    lsu::assign_text(a.Atom, text);
    WGridGetCellString(V.atoms, 2, r, text);
    lsu::assign_text(a.Typ, text);
    WGridGetCellInteger(V.atoms, 3, r, a.Mag);
    WGridGetCellInteger(V.atoms, 4, r, a.Vek);
    WGridGetCellInteger(V.atoms, Last_Column, r, modulated() ? a.Nki : a.Spc);
    read = !df::Kit_Failed();
    for (int k = 1; k <= 5 && read; ++k)
      read = cg::Get_Refinable(V.atoms, 2 * k + 3, r, a.Atom_Par(k), a.Atom_Code(k));
    // A kind the list does not offer (no option shown) stays the atom's.
    const int kind = kind_of_row(r);
    if (kind != 0) a.N_t = kind - 1;
    if (read && !apf::Labelled(a, r)) return false;
    atoms.push_back(a);
  }
  for (std::size_t i = 0; i < s.magnetic_rows.size() && read; ++i)
    read = get_pairs(V.magnetic, static_cast<int>(i) + 1, atoms[static_cast<std::size_t>(s.magnetic_rows[i] - 1)], 6, 7);
  for (std::size_t i = 0; i < s.aniso_rows.size() && read; ++i)
    read = get_pairs(V.aniso, static_cast<int>(i) + 1, atoms[static_cast<std::size_t>(s.aniso_rows[i] - 1)],
                     aniso_first(s.aniso_kinds[i]), aniso_pairs(s.aniso_kinds[i]));
  for (std::size_t i = 0; i < s.wave_rows.size() && read; ++i) {
    const int row = static_cast<int>(i) + 1, w = s.wave_rows[i].second;
    Atom_Type& a = atoms[static_cast<std::size_t>(s.wave_rows[i].first - 1)];
    df::Clear_Kit_Error();
    WGridGetCellInteger(V.displacement, 15, row, a.Dep(w));
    WGridGetCellInteger(V.displacement, 16, row, a.Dvek(w));
    read = !df::Kit_Failed() && get_pairs(V.displacement, row, a, wave_first(w), Wave_Slots);
  }
  if (!read) latx_gui_messages::Error_Message("Some Cells are undefined");
  if (!read || !modulated()) return read;
  for (const Atom_Type& a : atoms)
    if (a.Nki > Max_Mod_Waves) {
      latx_gui_messages::Error_Message("An atom has at most " + std::to_string(Max_Mod_Waves) + " displacement waves");
      return false;
    }
  return true;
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
  atoms.push_back({.kind = FieldInteger, .heading = modulated() ? "Ndvk" : "Species", .width = 4});
  std::vector<GridColumn> magnetic;
  apf::Add_Pairs(magnetic, {"RX/RM", "RY/RPHI", "RZ/RTHET", "IX/IM", "IY/IPHI", "IZ/ITHE", "MPhase"});
  const auto grid = [](int id, std::vector<GridColumn> columns, int height) {
    return DialogField{.id = id, .kind = FieldGrid, .parent = 1015, .height = height, .columns = std::move(columns),
                       .max_rows = apf::Max_Atom_Rows, .row_label_width = 9};
  };
  std::vector<DialogField> fields = {{.id = 1015, .kind = FieldGroup, .caption = "List of Atoms"},
                                     apf::Count_Field(),
                                     grid(V.atoms, atoms, 7),
                                     grid(V.magnetic, magnetic, 4),
                                     grid(V.aniso, cag::Aniso_Columns(), 4)};
  if (modulated()) {
    std::vector<GridColumn> waves;
    apf::Add_Pairs(waves, {"Dx", "Dy", "Dz", "Dxi", "Dyi", "Dzi", "DPhas"});
    for (const char* heading : {"Dep", "Dvek"})
      waves.push_back({.kind = FieldInteger, .heading = heading, .width = 5, .low = 0, .high = 100});
    fields.push_back(grid(V.displacement, waves, 4));
  }
  for (DialogField& f : apf::Page_Buttons(true)) fields.push_back(std::move(f));
  WDialogRegister({.id = V.page, .title = "Atoms Information", .fields = std::move(fields)});
}

}  // namespace

namespace {

// Runs the page of the variant for phase ph.
void run_page(const Variant& variant, int ph, const char* help_page) {
  V = variant;
  register_page();
  apf::Load_Atoms_Page(V.page, ph);
  Page_State s{.phase = ph, .offset = Atom_Offset(ph)};
  head_magnetic_grid(Phases(ph));
  fill(s);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(V.page, help_page, [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      const bool within = e.value1 == e.value2;
      if (within && (e.value1 == V.magnetic || e.value1 == V.aniso)) cg::On_Grid_Refine_Check(2, Format);
      if (within && modulated() && e.value1 == V.displacement && e.value5 < 15) cg::On_Grid_Refine_Check(2, Format);
      WDialogSelect(V.page);
      if (within && e.value1 == V.atoms) {
        atoms_refine_check();
        WDialogSelect(V.page);
        const bool kinds = e.value5 == Kind_Column || e.value3 == Kind_Column;
        const bool waves = modulated() && (e.value5 == Last_Column || e.value3 == Last_Column);
        if (kinds || waves) {
          keep_sub_grid_numbers(s);
          layout_sub_grids(s, df::Integer_Value(Count));
        }
      }
      if (e.value2 == Count) count_changed(s);
      return false;
    }
    for (const int button : {Fix_All, Refine_Positions, Refine_Biso, Refine_Baniso})
      if (df::Pressed(type, V.page, button)) column_button(s, button);
    if (df::Pressed(type, V.page, 1)) {
      const bool written = write_back(s);
      WDialogSelect(V.page);
      return written;
    }
    return df::Pressed(type, V.page, 2);
  });
}

}  // namespace

void Atoms_Page_Nuclear_Magnetic(int& ph) { run_page(Nuclear_Magnetic, ph, "dialog_refphaatm5.htm"); }
void Atoms_Page_Modulated(int& ph) { run_page(Modulated, ph, "dialog_refphaatm6.htm"); }

}  // namespace editor_sections
