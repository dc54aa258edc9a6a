// The atoms page of a rigid-body phase: free atoms, and rigid blocks each
// placed by a centre and three angles and made of atoms given by internal
// coordinates. The model holds one flat list; the page splits it by the
// numbers in the labels (an atom numbered 1 starts a block, 2 or more go on
// with it, no number is a free atom). On OK a phase that keeps its atoms
// keeps their order and labels; one whose atoms change is written free atoms
// first, then the atoms of each block, those the page added or whose block
// it renamed labelled by the block's name and their place in it. A block's
// centre and angles are its first atom's, as the control file holds them.
#include <algorithm>
#include <cctype>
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
#include "runtime_format.h"

namespace editor_sections {

namespace {

using namespace gui;
using namespace control_model;
namespace apf = atoms_page_frame;
namespace cg = codeword_grids;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;

constexpr int Page = 167;
enum Field : int {
  Free_Count = 1411, Free_Grid = 1361, Block_Count = 1409, Block_Grid = 1407, Zmatrix = 1311, Internal_Grid = 1408,
  Fix_All = 1343, Refine_Positions = 1269, Refine_Biso = 1509,
};
constexpr const char* Format = apf::Pair_Format;
// The slots of a block's record in the order of the block grid's pairs: centre X, Y, Z, Theta, Phi, Chi.
constexpr int Record_Slots[] = {12, 13, 14, 7, 8, 15};
// The slots of the internal-coordinate grid's pairs, from column 2: R, Theta, Phi, B, Occ.
constexpr int Internal_Slots[] = {9, 10, 11, 4, 5};
constexpr int Plain_Columns = 11, Zmatrix_Columns = 14;

bool digit_at(const std::string& s, std::size_t i) {
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0;
}

// The number in characters from..to (counted from 1) of a label; -1 when
// they hold more than a number, which the refinement program's reader also
// takes for an atom that goes on with its block.
int number_in(const std::string& s, std::size_t from, std::size_t to) {
  const std::string field = lsu::trim(s.substr(from - 1, to - from + 1));
  int n = 0;
  for (const char c : field) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return -1;
    n = 10 * n + (c - '0');
  }
  return n;
}

// The number of an atom in its block: 0 a free atom, 1 the first atom of a
// block, any other a further atom of the block last started.
int block_number(const std::string& label) {
  if (digit_at(label, 1)) return number_in(label, 2, 4);
  if (digit_at(label, 2)) return number_in(label, 3, 4);
  return 0;
}

// The name of the block a label starts: what comes before its first "1", three characters at most.
std::string block_name(const std::string& label) {
  return label.substr(0, std::min<std::size_t>(label.find('1'), 3));
}

struct Block {
  int count = 0;
  std::string name = {};
  std::vector<int> atoms = {};  // the atoms of the opened phase it holds, from 1
};

// What the page holds while it runs: the atoms of the phase as opened, which
// of them are free, the blocks the labels describe and the layout shown.
struct Rigid_Page {
  int phase = 0;
  std::vector<Atom_Type> opened = {};
  std::vector<Atom_Type> shown = {};  // the atom list the grids described as they were filled
  bool shown_read = false;
  std::vector<int> free = {};
  std::vector<Block> blocks = {};
  int internal_columns = Plain_Columns;
};

std::string block_row_label(int b) { return "#" + std::to_string(b); }

void classify(Rigid_Page& p) {
  for (int i = 1; i <= static_cast<int>(p.opened.size()); ++i) {
    const std::string label = lsu::trim(p.opened[static_cast<std::size_t>(i - 1)].Atom);
    const int k = block_number(label);
    if (k == 1) p.blocks.push_back({.count = 1, .name = block_name(label), .atoms = {i}});
    else if (k != 0 && !p.blocks.empty()) {
      ++p.blocks.back().count;
      p.blocks.back().atoms.push_back(i);
    } else {
      // An atom numbered as part of a block before any block starts is kept as a free atom.
      p.free.push_back(i);
    }
  }
}

const Atom_Type& opened_atom(const Rigid_Page& p, int i) { return p.opened[static_cast<std::size_t>(i - 1)]; }

void label_free_rows(int n) {
  for (int r = 1; r <= n; ++r) WGridLabelRow(Free_Grid, r, apf::Atom_Row_Label(r));
}

void free_count_changed() {
  const int v = df::Integer_Value(Free_Count);
  if (v == 0) return WDialogFieldState(Free_Grid, FieldDisabled);
  WDialogFieldState(Free_Grid, FieldEnabled);
  WGridRows(Free_Grid, v);
  label_free_rows(v);
}

// The counts of the block rows (0 for a cell that cannot be read).
std::vector<int> block_counts() {
  std::vector<int> counts;
  const int n = df::Integer_Value(Block_Count);
  for (int b = 1; b <= n; ++b) {
    int count = 0;
    df::Clear_Kit_Error();
    WGridGetCellInteger(Block_Grid, 2, b, count);
    counts.push_back(df::Kit_Failed() ? 0 : std::max(count, 0));
  }
  return counts;
}

// The internal-coordinate grid in the layout of the check box: the value
// columns headed for internal coordinates or for a Z matrix, whose atom
// references N1..N3 take the place of B and Occ (kept, hidden, for OK). The
// columns change only when the layout does; the states of the B and Occ
// cells are set again for rows added since.
void internal_layout(Rigid_Page& p) {
  const bool zmatrix = df::Check_State(Zmatrix) == 1;
  const int columns = zmatrix ? Zmatrix_Columns : Plain_Columns;
  if (p.internal_columns != columns) {
    p.internal_columns = columns;
    WGridColumns(Internal_Grid, columns);
    const char* heads[] = {"R", "Theta", "Phi"};
    const char* zheads[] = {"Distance", "Angle", "Torsion"};
    for (int k = 0; k < 3; ++k) WGridLabelColumn(Internal_Grid, 2 + 2 * k, zmatrix ? zheads[k] : heads[k]);
  }
  for (int c = 8; c <= 11; ++c) WGridStateColumn(Internal_Grid, c, zmatrix ? FieldHidden : FieldEnabled);
}

// The internal-coordinate grid sized to the block counts, its rows labelled by block.
void internal_rows(Rigid_Page& p) {
  const std::vector<int> counts = block_counts();
  int total = 0;
  for (const int c : counts) total += c;
  if (total == 0) return WDialogFieldState(Internal_Grid, FieldDisabled);
  WDialogFieldState(Internal_Grid, FieldEnabled);
  WGridRows(Internal_Grid, total);
  int row = 0;
  for (std::size_t b = 0; b < counts.size(); ++b)
    for (int j = 1; j <= counts[b]; ++j) WGridLabelRow(Internal_Grid, ++row, block_row_label(static_cast<int>(b) + 1));
  internal_layout(p);
}

void block_count_changed(Rigid_Page& p) {
  const int v = df::Integer_Value(Block_Count);
  if (v == 0) {
    WDialogFieldState(Block_Grid, FieldDisabled);
    WDialogFieldState(Internal_Grid, FieldDisabled);
    return;
  }
  WDialogFieldState(Block_Grid, FieldEnabled);
  WDialogFieldState(Zmatrix, FieldEnabled);
  WGridRows(Block_Grid, v);
  for (int b = 1; b <= v; ++b) WGridLabelRow(Block_Grid, b, block_row_label(b));
  if (v != static_cast<int>(p.blocks.size())) p.blocks.resize(static_cast<std::size_t>(v));
  internal_rows(p);
}

void fill(Rigid_Page& p) {
  if (p.opened.empty())
    return df::Set_States({Free_Grid, Block_Count, Block_Grid, Zmatrix, Internal_Grid}, FieldDisabled);
  const int nfree = static_cast<int>(p.free.size()), nblocks = static_cast<int>(p.blocks.size());
  WDialogPutInteger(Free_Count, nfree);
  if (nfree == 0) WDialogFieldState(Free_Grid, FieldDisabled);
  else {
    WGridRows(Free_Grid, nfree);
    label_free_rows(nfree);
  }
  for (int r = 1; r <= nfree; ++r) {
    const Atom_Type& a = opened_atom(p, p.free[static_cast<std::size_t>(r - 1)]);
    WGridPutCellString(Free_Grid, 1, r, lsu::trim(a.Atom));
    WGridPutCellString(Free_Grid, 2, r, lsu::trim(a.Typ));
    for (int k = 1; k <= 5; ++k) cg::Put_Refinable(Free_Grid, 1 + 2 * k, r, a.Atom_Par(k), a.Atom_Code(k), Format);
  }
  WDialogPutInteger(Block_Count, nblocks);
  if (nblocks == 0) return df::Set_States({Block_Count, Block_Grid, Zmatrix, Internal_Grid}, FieldDisabled);
  WGridRows(Block_Grid, nblocks);
  int rows = 0;
  for (const Block& b : p.blocks) rows += b.count;
  WGridRows(Internal_Grid, rows);
  int row = 0;
  for (int b = 1; b <= nblocks; ++b) {
    const Block& block = p.blocks[static_cast<std::size_t>(b - 1)];
    const Atom_Type& first = opened_atom(p, block.atoms.front());
    WGridLabelRow(Block_Grid, b, block_row_label(b));
    WGridPutCellString(Block_Grid, 1, b, block.name);
    WGridPutCellInteger(Block_Grid, 2, b, block.count);
    for (int k = 0; k < 6; ++k)
      cg::Put_Refinable(Block_Grid, 3 + 2 * k, b, first.Atom_Par(Record_Slots[k]), first.Atom_Code(Record_Slots[k]), Format);
    for (const int i : block.atoms) {
      const Atom_Type& a = opened_atom(p, i);
      WGridLabelRow(Internal_Grid, ++row, block_row_label(b));
      WGridPutCellString(Internal_Grid, 1, row, lsu::trim(a.Typ));
      for (int k = 0; k < 5; ++k)
        cg::Put_Refinable(Internal_Grid, 2 + 2 * k, row, a.Atom_Par(Internal_Slots[k]), a.Atom_Code(Internal_Slots[k]),
                          Format);
    }
  }
}

void column_button(int button) {
  const int nfree = df::Integer_Value(Free_Count), nblocks = df::Integer_Value(Block_Count);
  int rows = 0;
  for (const int c : block_counts()) rows += c;
  const std::string state = button == Fix_All ? "fixed" : "refin";
  switch (button) {
    case Fix_All:
      cg::Set_All(Free_Grid, {3, 5, 7, 9, 11}, nfree, state, Format);
      cg::Set_All(Block_Grid, 3, 13, 2, nblocks, state, Format);
      cg::Set_All(Internal_Grid, {2, 4, 6, 8, 10}, rows, state, Format);
      break;
    case Refine_Positions:
      cg::Set_All(Free_Grid, {3, 5, 7}, nfree, state, Format);
      cg::Set_All(Block_Grid, 3, 13, 2, nblocks, state, Format);
      cg::Set_All(Internal_Grid, {2, 4, 6}, rows, state, Format);
      break;
    case Refine_Biso:
      // The B of the block atoms is refined in either layout: the Z matrix only hides it.
      cg::Set_All(Free_Grid, {9}, nfree, state, Format);
      cg::Set_All(Internal_Grid, {8}, rows, state, Format);
      break;
    default: break;
  }
}

// A click on a refine box of the internal-coordinate grid, whose boxes are in odd columns.
void internal_refine_check() {
  const MessageRecord& e = es::Event;
  const int column = e.value5, row = e.value6;
  if (e.value3 != column || e.value4 != row || column < 3 || column % 2 == 0) return;
  float code = 0.0f;
  cg::Get_Grid_Refine_Check(Internal_Grid, column, row, code);
  double value = 0.0;
  if (df::Read_Cell_Real(Internal_Grid, column - 1, row, value))
    cg::Put_Grid_Refinable(Internal_Grid, column - 1, row, static_cast<float>(value), cg::Codeword_State(code), Format);
  cg::Note_User_Box(Internal_Grid, column, row);
}

bool read_text(int grid, int column, int row, std::string& field) {
  std::string text;
  df::Clear_Kit_Error();
  WGridGetCellString(grid, column, row, text);
  if (df::Kit_Failed()) return false;
  lsu::assign_text(field, text);
  return true;
}

bool read_pairs(int grid, int first_column, int row, const int* slots, int n, Atom_Type& a) {
  bool read = true;
  for (int k = 0; k < n && read; ++k)
    read = cg::Get_Refinable(grid, first_column + 2 * k, row, a.Atom_Par(slots[k]), a.Atom_Code(slots[k]));
  return read;
}

// The label of the j-th atom of a block: its name followed by j.
std::string member_label(const std::string& name, int j) { return lsu::trim(name) + std::to_string(j); }

// OK: the atom list the grids describe, free atoms first, and in `origins`
// the place of each in the phase as opened (0 for an atom the page added);
// false, after an error box naming the area when `report`, when a cell cannot
// be read (the page then stays open with the model as it was, so that the
// cell can be mended). An atom of a block keeps its label while it keeps its
// block and its place in it; the others are labelled by the block's name and
// their place.
bool read_atoms(const Rigid_Page& p, std::vector<Atom_Type>& atoms, bool report = true,
                std::vector<int>* origins = nullptr) {
  static constexpr int Free_Slots[] = {1, 2, 3, 4, 5};
  const auto take = [&](const Atom_Type& a, int origin) {
    atoms.push_back(a);
    if (origins) origins->push_back(origin);
  };
  const int nfree = df::Integer_Value(Free_Count);
  for (int r = 1; r <= nfree; ++r) {
    const int origin = r <= static_cast<int>(p.free.size()) ? p.free[static_cast<std::size_t>(r - 1)] : 0;
    Atom_Type a = origin > 0 ? opened_atom(p, origin) : Atom_Type{};
    if (!read_text(Free_Grid, 1, r, a.Atom) || !read_text(Free_Grid, 2, r, a.Typ) ||
        !read_pairs(Free_Grid, 3, r, Free_Slots, 5, a)) {
      if (report) latx_gui_messages::Error_Message("Some Cells are undefined in free atoms area");
      return false;
    }
    if (report ? !apf::Labelled(a, r) : lsu::trim(a.Atom).empty()) return false;
    take(a, origin);
  }
  const int nblocks = df::Integer_Value(Block_Count);
  const std::vector<int> counts = block_counts();
  int row = 0;
  for (int b = 1; b <= nblocks; ++b) {
    const Block* opened = b <= static_cast<int>(p.blocks.size()) ? &p.blocks[static_cast<std::size_t>(b - 1)] : nullptr;
    std::string name;
    WGridGetCellString(Block_Grid, 1, b, name);
    name = lsu::trim(name).substr(0, 3);
    const bool had_first = opened && !opened->atoms.empty();
    // The block's record is its first atom's, which the file holds it on: its
    // codewords stay as read unless a box changes them.
    Atom_Type record = had_first ? opened_atom(p, opened->atoms.front()) : Atom_Type{};
    bool read = read_pairs(Block_Grid, 3, b, Record_Slots, 6, record);
    for (int j = 1; j <= counts[static_cast<std::size_t>(b - 1)] && read; ++j) {
      ++row;
      const bool had = opened && j <= static_cast<int>(opened->atoms.size());
      const int origin = had ? opened->atoms[static_cast<std::size_t>(j - 1)] : 0;
      Atom_Type a = had ? opened_atom(p, origin) : Atom_Type{};
      if (!had && had_first) {
        a.Vek = opened_atom(p, opened->atoms.front()).Vek;
        a.Mag = opened_atom(p, opened->atoms.front()).Mag;
      }
      if (!had || name != opened->name) lsu::assign_text(a.Atom, member_label(name, j));
      read = read_text(Internal_Grid, 1, row, a.Typ) && read_pairs(Internal_Grid, 2, row, Internal_Slots, 5, a);
      // The further atoms keep their own slots 7 and 8 (in a Z-matrix block
      // the atoms they are placed from) and take no codeword of the record,
      // which would count as parameters of their own.
      if (j == 1)
        for (const int s : Record_Slots) {
          a.Atom_Par(s) = record.Atom_Par(s);
          a.Atom_Code(s) = record.Atom_Code(s);
        }
      take(a, origin);
    }
    if (!read) {
      if (report) latx_gui_messages::Error_Message("Some Cells are undefined in ridig blocks area");
      return false;
    }
  }
  return true;
}

bool write_back(const Rigid_Page& p) {
  std::vector<Atom_Type> atoms;
  std::vector<int> origins;
  if (!read_atoms(p, atoms, /*report=*/true, &origins)) return false;
  // Grids as they were filled leave the phase as it was.
  if (p.shown_read && atoms == p.shown) return true;
  // Atoms that all stay, each in its block, keep the order they had: an edit
  // of their values changes nothing else of the phase.
  std::vector<int> kept = origins;
  std::sort(kept.begin(), kept.end());
  bool every_atom_kept = kept.size() == p.opened.size();
  for (std::size_t i = 0; i < kept.size() && every_atom_kept; ++i) every_atom_kept = kept[i] == static_cast<int>(i) + 1;
  if (every_atom_kept) {
    const std::vector<Atom_Type> listed = atoms;
    for (std::size_t i = 0; i < listed.size(); ++i) atoms[static_cast<std::size_t>(origins[i] - 1)] = listed[i];
  }
  const int n = static_cast<int>(atoms.size());
  if (!apf::Make_Room(p.phase, n)) return false;
  Phases(p.phase).Nat = n;
  const int off = Atom_Offset(p.phase);
  for (int i = 1; i <= n; ++i) Atoms(off + i) = atoms[static_cast<std::size_t>(i - 1)];
  return true;
}

void register_page() {
  std::vector<GridColumn> free = apf::Label_Columns("Ntyp");
  apf::Add_Pairs(free, {"X", "Y", "Z", "B", "Occ"});
  std::vector<GridColumn> blocks = {{.kind = FieldText, .heading = "Name", .width = 5, .max_length = 3},
                                    {.kind = FieldInteger, .heading = "N. Atoms", .width = 8, .low = 0,
                                     .high = apf::Max_Atom_Rows}};
  apf::Add_Pairs(blocks, {"X", "Y", "Z", "Theta", "Phi", "Chi"});
  std::vector<GridColumn> internal = {{.kind = FieldText, .heading = "Type", .width = 5, .max_length = 4}};
  apf::Add_Pairs(internal, {"R", "Theta", "Phi", "B", "Occ"});
  for (const char* heading : {"N1", "N2", "N3"}) internal.push_back({.kind = FieldInteger, .heading = heading, .width = 4});
  const auto grid = [](int id, std::vector<GridColumn> columns, int parent, int height) {
    return DialogField{.id = id, .kind = FieldGrid, .parent = parent, .height = height, .columns = std::move(columns),
                       .max_rows = apf::Max_Atom_Rows, .row_label_width = 9};
  };
  const auto spin = [](int id, const char* caption, int parent) {
    return DialogField{.id = id, .kind = FieldIntegerSpin, .caption = caption, .parent = parent, .text = "0", .low = 0,
                       .high = apf::Max_Atom_Rows};
  };
  std::vector<DialogField> fields = {{.id = 1015, .kind = FieldGroup, .caption = "Free Atoms"},
                                     spin(Free_Count, "Number of free Atoms:", 1015),
                                     grid(Free_Grid, free, 1015, 5),
                                     {.id = 1050, .kind = FieldGroup, .caption = "Rigid Block Definition"},
                                     spin(Block_Count, "Number of rigid blocks:", 1050),
                                     grid(Block_Grid, blocks, 1050, 3),
                                     {.id = 1010, .kind = FieldStatic, .caption = "Internal Coordinates", .parent = 1050},
                                     {.id = Zmatrix, .kind = FieldCheckBox, .caption = "Z Matrix Representation", .parent = 1050,
                                      .beside = true},
                                     grid(Internal_Grid, internal, 1050, 5)};
  for (DialogField& f : apf::Page_Buttons(false)) fields.push_back(std::move(f));
  WDialogRegister({.id = Page, .title = "Atoms Information", .fields = std::move(fields)});
}

}  // namespace

void Atoms_Page_Rigid_Body(int& ph) {
  register_page();
  WDialogLoad(Page);
  for (const int spin : {Free_Count, Block_Count}) {
    WDialogSetColour(spin, -1, df::Yellow);
    WDialogSetRange(spin, 0, apf::Max_Atom_Rows);
  }
  WDialogSetTitle(runtime_format::format_line("(a,a,i2)", "Atoms Information: ", "Phase ", ph));
  Rigid_Page p{.phase = ph};
  const int off = Atom_Offset(ph);
  for (int i = 1; i <= std::max(Phases(ph).Nat, 0); ++i) p.opened.push_back(Atoms(off + i));
  classify(p);
  WGridColumns(Internal_Grid, Plain_Columns);
  fill(p);
  p.shown_read = read_atoms(p, p.shown, /*report=*/false);
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Page, "dialog_refphaatm3.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      const int column = e.value5;
      if (e.value1 == e.value2 && (e.value2 == Free_Grid || e.value2 == Block_Grid) && column > 3)
        cg::On_Grid_Refine_Check(2, Format);
      if (e.value1 == e.value2 && e.value2 == Internal_Grid) internal_refine_check();
      WDialogSelect(Page);
      if (e.value1 == e.value2 && e.value2 == Block_Grid && (e.value3 == 2 || column == 2)) internal_rows(p);
      if (e.value2 == Block_Count) block_count_changed(p);
      if (df::Clicked(type, Zmatrix)) internal_rows(p);
      if (e.value2 == Free_Count) free_count_changed();
      return false;
    }
    for (const int button : {Fix_All, Refine_Positions, Refine_Biso})
      if (df::Pressed(type, Page, button)) column_button(button);
    if (df::Pressed(type, Page, 1)) {
      const bool written = write_back(p);
      WDialogSelect(Page);
      return written;
    }
    return df::Pressed(type, Page, 2);
  });
}

}  // namespace editor_sections
