// The atoms pages of magnetic phases: commensurate structures (moment
// components, or the coefficients of basis functions) and conical ones
// (moment, cone and phase). One row per atom in every grid; OK writes the
// grids into the model, Cancel leaves it as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "atoms_page_frame.h"
#include "codeword_grids.h"
#include "control_model.h"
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
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;

// Drives two dialog pages with one set of routines. Each public function builds its columns,
// registers and loads its page, and describes it in a Page_Layout, which run_page then uses to
// fill the grids, answer messages and write back. Row r of every grid stands for atom
// Atom_Offset(ph) + r, and a slot list ties each value column to a parameter and its codeword. A
// grid missing from the layout is therefore neither filled, resized nor read.
constexpr int Count = apf::Count_Spin, Fix_All = 1343, Refine_Positions = 1269, Refine_Biso = 1509;
constexpr const char* Format = apf::Pair_Format;

// A grid of the page and the model slots of its value columns 1, 3, 5, ...
struct Pair_Grid {
  int id = 0;
  // Entry k, from 0, belongs to column 2k + 1, with its refine box in the next column: {13, 14,
  // 15} puts slot 14 in column 3.
  std::vector<int> slots = {};
};

// One atoms page: its dialog, its atoms grid (label, type, `lead` more
// columns, then the five pairs of X, Y, Z, B, Occ) and its other grids.
struct Page_Layout {
  // The code handles a lead of 0 or 2; with 2, columns 3 and 4 hold Mag and Vek.
  int page = 0, atoms_grid = 0, lead = 0;
  std::vector<Pair_Grid> grids = {};
  // A tail_grid of 0 means that no columns are locked.
  int tail_grid = 0, tail_from = 0;  // the columns of a grid from tail_from on are read-only
};

void tail_read_only(const Page_Layout& p) {
  if (p.tail_grid == 0) return;
  // Column 20 is the last of a grid of ten pairs, the widest one here.
  for (int c = p.tail_from; c <= 20; ++c) WGridStateColumn(p.tail_grid, c, FieldReadOnly);
}

// The value column of X: 3 without lead columns, 5 with two.
int first_pair(const Page_Layout& p) { return 3 + p.lead; }

void put_pairs(const Pair_Grid& g, int r, const Atom_Type& a) {
  for (std::size_t k = 0; k < g.slots.size(); ++k)
    cg::Put_Refinable(g.id, 2 * static_cast<int>(k) + 1, r, a.Atom_Par(g.slots[k]), a.Atom_Code(g.slots[k]), Format);
}

// Stops at the first pair that cannot be read. Earlier pairs are already in the atom by then, so
// the caller must be able to undo them.
bool get_pairs(const Pair_Grid& g, int r, Atom_Type& a) {
  bool read = true;
  for (std::size_t k = 0; k < g.slots.size() && read; ++k)
    read = cg::Get_Refinable(g.id, 2 * static_cast<int>(k) + 1, r, a.Atom_Par(g.slots[k]), a.Atom_Code(g.slots[k]));
  return read;
}

void label_rows(const Page_Layout& p, int rows) {
  for (int r = 1; r <= rows; ++r) {
    WGridLabelRow(p.atoms_grid, r, apf::Atom_Row_Label(r));
    for (const Pair_Grid& g : p.grids) WGridLabelRow(g.id, r, apf::Atom_Row_Label(r));
  }
}

// Touches only the grids listed in the layout, so one that was disabled and left out stays
// disabled when the count changes.
void grids_state(const Page_Layout& p, int state) {
  WDialogFieldState(p.atoms_grid, state);
  for (const Pair_Grid& g : p.grids) WDialogFieldState(g.id, state);
}

void fill(const Page_Layout& p, int ph) {
  const int nat = Phases(ph).Nat, off = Atom_Offset(ph);
  WDialogPutInteger(Count, std::max(nat, 0));
  // Without atoms the grids are only disabled; count_changed enables and sizes them once the count
  // rises above 0.
  if (nat <= 0) {
    grids_state(p, FieldDisabled);
    return;
  }
  WGridRows(p.atoms_grid, nat);
  for (const Pair_Grid& g : p.grids) WGridRows(g.id, nat);
  label_rows(p, nat);
  tail_read_only(p);
  for (int r = 1; r <= nat; ++r) {
    const Atom_Type& a = Atoms(off + r);
    WGridPutCellString(p.atoms_grid, 1, r, lsu::trim(a.Atom));
    WGridPutCellString(p.atoms_grid, 2, r, lsu::trim(a.Typ));
    // Without lead columns, 3 and 4 are the X pair, so these integers must not be written there.
    if (p.lead == 2) {
      WGridPutCellInteger(p.atoms_grid, 3, r, a.Mag);
      WGridPutCellInteger(p.atoms_grid, 4, r, a.Vek);
    }
    // Slots 1 to 5 are X, Y, Z, B and Occ. With two lead columns, B (k = 4) lands in column 11.
    for (int k = 1; k <= 5; ++k)
      cg::Put_Refinable(p.atoms_grid, first_pair(p) + 2 * (k - 1), r, a.Atom_Par(k), a.Atom_Code(k), Format);
    for (const Pair_Grid& g : p.grids) put_pairs(g, r, a);
  }
}

void column_button(const Page_Layout& p, int button) {
  const int n = df::Integer_Value(Count), c = first_pair(p);
  switch (button) {
    case Fix_All:
      cg::Set_All(p.atoms_grid, {c, c + 2, c + 4, c + 6, c + 8}, n, "fixed", Format);
      // Goes over the value columns in steps of 2, skipping the refine boxes: seven slots give
      // columns 1 to 13.
      for (const Pair_Grid& g : p.grids)
        cg::Set_All(g.id, 1, 2 * static_cast<int>(g.slots.size()) - 1, 2, n, "fixed", Format);
      break;
    case Refine_Positions: cg::Set_All(p.atoms_grid, {c, c + 2, c + 4}, n, "refin", Format); break;
    // c + 6 is the B column; occupancies keep their codes.
    case Refine_Biso: cg::Set_All(p.atoms_grid, {c + 6}, n, "refin", Format); break;
    default: break;
  }
}

// A new count: the grids get as many rows, labelled; rows keep their contents.
void count_changed(const Page_Layout& p) {
  const int v = df::Integer_Value(Count);
  // Zero leaves the rows and their contents alone, so raising the count again finds the grids
  // still filled.
  if (v == 0) return grids_state(p, FieldDisabled);
  grids_state(p, FieldEnabled);
  WGridRows(p.atoms_grid, v);
  for (const Pair_Grid& g : p.grids) WGridRows(g.id, v);
  label_rows(p, v);
  tail_read_only(p);
}

// OK: the grids into the atoms of the phase; false, after "Some Cells are
// undefined" or the row of an atom without label, with the atoms as they were
// and the page open, when a row cannot be read.
bool write_back(const Page_Layout& p, int ph, int opened) {
  const int n = df::Integer_Value(Count);
  // Taken before Make_Room and the new Nat, because the loop below writes directly into the
  // model's atoms.
  const apf::Kept_Atoms kept(ph);
  if (!apf::Make_Room(ph, n)) return false;
  Phases(ph).Nat = n;
  const int off = Atom_Offset(ph);
  bool all_read = true;
  for (int r = 1; r <= n; ++r) {
    Atom_Type& a = Atoms(off + r);
    // Rows added since the page opened start from a default atom, so fields without a column here
    // hold no leftovers. With 3 atoms at opening and 5 now, atoms 4 and 5 are reset.
    if (r > opened) a = Atom_Type{};
    // Cleared for each row, so that the check at the end of the loop concerns this row's cells.
    df::Clear_Kit_Error();
    std::string text;
    WGridGetCellString(p.atoms_grid, 1, r, text);
    lsu::assign_text(a.Atom, text);
    WGridGetCellString(p.atoms_grid, 2, r, text);
    lsu::assign_text(a.Typ, text);
    if (p.lead == 2) {
      WGridGetCellInteger(p.atoms_grid, 3, r, a.Mag);
      WGridGetCellInteger(p.atoms_grid, 4, r, a.Vek);
    }
    bool read = true;
    for (int k = 1; k <= 5 && read; ++k)
      read = cg::Get_Refinable(p.atoms_grid, first_pair(p) + 2 * (k - 1), r, a.Atom_Par(k), a.Atom_Code(k));
    // get_pairs stands before the && so that each grid is still read after an earlier failure.
    for (const Pair_Grid& g : p.grids) read = get_pairs(g, r, a) && read;
    // A bad row does not stop the loop; the failure is remembered and reported once, after all
    // rows.
    all_read = all_read && read && !df::Kit_Failed();
  }
  if (!all_read) latx_gui_messages::Error_Message("Some Cells are undefined");
  // Labels are checked only when every cell was read, and the check stops at the first atom that
  // fails, so the user gets one message at a time.
  for (int r = 1; r <= n && all_read; ++r) all_read = apf::Labelled(Atoms(off + r), r);
  if (!all_read) kept.Restore();
  return all_read;
}

// Runs a page laid out by p for phase ph until OK (with every cell read) or Cancel.
void run_page(const Page_Layout& p, int ph, const std::string& help_page) {
  fill(p, ph);
  // Counted from the model at opening, not from the spin. An atom dropped and added again before
  // OK (5, 3, then 5) keeps its fields that have no column.
  const int opened = std::max(Phases(ph).Nat, 0);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(p.page, help_page, [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      // Only a change inside one field can be a click on a refine box; moving between fields is
      // passed over.
      if (e.value1 == e.value2) cg::On_Grid_Refine_Check(2, Format);
      WDialogSelect(p.page);
      if (e.value2 == Count) count_changed(p);
      return false;
    }
    for (const int button : {Fix_All, Refine_Positions, Refine_Biso})
      if (df::Pressed(type, p.page, button)) column_button(p, button);
    if (df::Pressed(type, p.page, 1)) {
      const bool written = write_back(p, ph, opened);
      WDialogSelect(p.page);
      // A failed write returns false, which keeps the page open for correction.
      return written;
    }
    return df::Pressed(type, p.page, 2);
  });
}

// No starting row count is given: fill or count_changed sets it, up to Max_Atom_Rows.
DialogField pair_grid(int id, std::vector<GridColumn> columns, int height) {
  return {.id = id, .kind = FieldGrid, .height = height, .columns = std::move(columns), .max_rows = apf::Max_Atom_Rows,
          .row_label_width = 9};
}

void register_page(int id, std::vector<DialogField> grids) {
  std::vector<DialogField> fields = {{.id = 1015, .kind = FieldGroup, .caption = "List of Atoms"}, apf::Count_Field()};
  for (DialogField& f : grids) fields.push_back(std::move(f));
  for (DialogField& f : apf::Page_Buttons(false)) fields.push_back(std::move(f));
  WDialogRegister({.id = id, .title = "Atoms Information", .fields = std::move(fields)});
}

enum Magnetic : int { Magnetic_Page = 178, Magnetic_Atoms = 1357, Moment_Grid = 1358, Other_Grid = 1272 };
enum Conical : int { Conical_Page = 183, Conical_Atoms = 1360, Cone_Grid = 1440 };

}  // namespace

void Atoms_Page_Magnetic(int& ph) {
  std::vector<GridColumn> atoms = apf::Label_Columns("Ntyp");
  atoms.push_back({.kind = FieldInteger, .heading = "Mag. Rot.", .width = 9});
  atoms.push_back({.kind = FieldInteger, .heading = "Prog. Vec.", .width = 10});
  apf::Add_Pairs(atoms, {"X", "Y", "Z", "B", "Occ"});
  DialogField atoms_grid = pair_grid(Magnetic_Atoms, atoms, 6);
  atoms_grid.parent = 1015;
  std::vector<GridColumn> moments, others;
  apf::Add_Pairs(moments, {"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"});
  // Ten pairs are registered for the basis-function case; the other case uses the first three and
  // locks the rest.
  apf::Add_Pairs(others, {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "MPhase"});
  register_page(Magnetic_Page, {atoms_grid, {.id = 1406, .kind = FieldStatic, .caption = "Magnetic Parameters"},
                                pair_grid(Moment_Grid, moments, 4),
                                {.id = 1397, .kind = FieldStatic, .caption = "Other Parameters"},
                                pair_grid(Other_Grid, others, 4)});
  apf::Load_Atoms_Page(Magnetic_Page, ph);
  const Phase_Type& phase = Phases(ph);
  Page_Layout p{.page = Magnetic_Page, .atoms_grid = Magnetic_Atoms, .lead = 2};
  // The phase is described by basis-function coefficients. The moment grid is disabled and kept
  // out of p.grids, so OK does not read its empty cells.
  if (phase.Isy == -2) {
    WDialogFieldState(Moment_Grid, FieldDisabled);
    WDialogPutString(1397, "Basis Functions Coefficients");
    WDialogPutString(1406, " ");
    // Slot 12 comes last because MPhase is the tenth pair here, while C7 to C9 take slots 13 to
    // 15.
    p.grids = {{Other_Grid, {6, 7, 8, 9, 10, 11, 13, 14, 15, 12}}};
  } else {
    // Only the headings change to modulus and angles; the slots stay 6 to 11. Stepping by 2 skips
    // the refine boxes.
    if (phase.Jbt == -1) {
      int c = 1;
      for (const char* h : {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"}) {
        WGridLabelColumn(Moment_Grid, c, h);
        c += 2;
      }
    }
    int c = 1;
    for (const char* h : {"B11", "B22", "B33"}) {
      WGridLabelColumn(Other_Grid, c, h);
      c += 2;
    }
    // Blanks the headings of the seven pairs that have no slot in this case, columns 7 to 19.
    for (c = 7; c <= 19; c += 2) WGridLabelColumn(Other_Grid, c, " ");
    p.tail_grid = Other_Grid;
    p.tail_from = 7;
    // The moment grid ends with slot 12 for MPhase, and the B values follow in 13 to 15. Two grids
    // must not share a slot, or the one read later would overwrite the other.
    p.grids = {{Moment_Grid, {6, 7, 8, 9, 10, 11, 12}}, {Other_Grid, {13, 14, 15}}};
  }
  run_page(p, ph, "dialog_refphaatm2.htm");
}

void Atoms_Page_Conical(int& ph) {
  std::vector<GridColumn> atoms = apf::Label_Columns("NTyp"), cone;
  apf::Add_Pairs(atoms, {"X", "Y", "Z", "B", "Occ"});
  apf::Add_Pairs(cone, {"Moment", "Beta", "Phase", "Cone (Phi)", "Cone (Theta)"});
  DialogField atoms_grid = pair_grid(Conical_Atoms, atoms, 8);
  atoms_grid.parent = 1015;
  register_page(Conical_Page, {atoms_grid, pair_grid(Cone_Grid, cone, 4)});
  apf::Load_Atoms_Page(Conical_Page, ph);
  // With no lead columns X starts in column 3. The cone grid takes slots 6 to 10 in heading order,
  // so Phase is slot 8 in column 5.
  run_page({.page = Conical_Page, .atoms_grid = Conical_Atoms, .lead = 0, .grids = {{Cone_Grid, {6, 7, 8, 9, 10}}}}, ph,
           "dialog_refphaatm4.htm");
}

}  // namespace editor_sections
