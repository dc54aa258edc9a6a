// The atoms page of a symmetry-mode phase: the atoms and anisotropic grids of
// the crystal page, the polarisation vectors (which mode moves which atom,
// along which direction) and the mode amplitudes, refinable parameters of
// the phase. The count spins, not the grids, say how many rows hold data;
// OK writes the three lists into the model, Cancel leaves it as it was.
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
#include "runtime_format.h"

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

// Runs one modal page in which an atom part, handled through crystal_atom_grids, sits beside two
// lists handled here. Atoms_Page_Symmetry_Modes registers and loads the page, fills it from the
// model and then answers messages until OK or Cancel. Vectors live in Vmode_Table(v, ph), while
// amplitudes live in the profile slots of the phase's first pattern, with names and flags in the
// phase itself. On OK the atoms go first, since they alone can refuse and keep the page open;
// vectors and modes follow, each cutting its count at the first row that cannot be read.
constexpr int Page = 115;
enum Field : int {
  Count = apf::Count_Spin, Atoms_Grid = 1028, Aniso_Grid = 1064, Vector_Count = 1062, Vector_Grid = 1065,
  Mode_Count = 1061, Mode_Grid = 1066, Refine_Amplitudes = 1060, Fix_Amplitudes = 1063,
};
// Shared limit of the two spins and of the grids; the write routines clamp the counts to it again.
constexpr int Rows = 500;
// Amplitude i sits in slot 97 + i, so mode 1 uses slot 98 and at most Prof_Slots - 97 modes have a
// slot.
constexpr int First_Amplitude_Slot = 97;
constexpr const char* Format = apf::Pair_Format;
// Eleven characters with six decimals: -999.999999 just fits.
constexpr const char* Vector_Format = "(f11.6)";

void register_page() {
  std::vector<GridColumn> vectors = {{.kind = FieldInteger, .heading = "Mode Number", .width = 11},
                                     {.kind = FieldText, .heading = "Atom Label", .width = 10, .max_length = 6},
                                     {.kind = FieldText, .heading = "Irrep Label", .width = 12, .max_length = 12}};
  // These become columns 4 to 7. The reals arrays in Fill_Symmetry_Mode_Grids and read_vector
  // follow the same order and must change with it.
  for (const char* heading : {"Vx", "Vy", "Vz", "Coefficient"})
    vectors.push_back({.kind = FieldReal, .heading = heading, .width = 11, .format = Vector_Format});
  // The amplitude and the check box after it form one refinable pair, addressed by its value
  // column 2. That is why the flag is in column 4.
  const std::vector<GridColumn> modes = {{.kind = FieldText, .heading = "Label Amplitude", .width = 14, .max_length = 14},
                                         {.kind = FieldReal, .heading = "Amplitude", .width = 11, .format = Vector_Format},
                                         {.kind = FieldCheckBox},
                                         {.kind = FieldInteger, .heading = "TDW Output", .width = 10, .low = -1, .high = 2}};
  std::vector<GridColumn> atoms = cag::Atom_Columns(16);
  atoms[1].max_length = 0;
  // The vector and mode grids get all 500 rows at once, because no handler here resizes them when
  // their spins change. The two atom grids start without rows.
  const auto grid = [](int id, std::vector<GridColumn> columns, int parent, int height, int label_width) {
    return DialogField{.id = id, .kind = FieldGrid, .parent = parent, .height = height, .columns = std::move(columns),
                       .rows = id == Vector_Grid || id == Mode_Grid ? Rows : 0, .max_rows = Rows,
                       .row_label_width = label_width};
  };
  const auto spin = [](int id, const char* caption, int parent) {
    return DialogField{.id = id, .kind = FieldIntegerSpin, .caption = caption, .parent = parent, .text = "0", .low = 0,
                       .high = Rows};
  };
  WDialogRegister(
      {.id = Page, .title = "Atoms information (Symmetry Modes)",
       .fields = {{.id = 1015, .kind = FieldGroup, .caption = "List of Atoms"},
                  apf::Count_Field(),
                  grid(Atoms_Grid, atoms, 1015, 6, 9),
                  {.id = 1352, .kind = FieldStatic, .caption = "Anisotropic Thermal Factors / Form Factors", .parent = 1015},
                  grid(Aniso_Grid, cag::Aniso_Columns(), 1015, 3, 9),
                  {.id = 1079, .kind = FieldGroup, .caption = "Symmetry Modes Information"},
                  spin(Vector_Count, "Number of Polarisation Vectors", 1079),
                  grid(Vector_Grid, vectors, 1079, 4, 11),
                  spin(Mode_Count, "Number of Symmetry Modes", 1079),
                  grid(Mode_Grid, modes, 1079, 4, 9),
                  {.id = Refine_Amplitudes, .kind = FieldPushButton, .caption = "Refine Mode Amplitudes", .parent = 1079},
                  {.id = Fix_Amplitudes, .kind = FieldPushButton, .caption = "Fix All", .parent = 1079, .beside = true},
                  {.id = 1269, .kind = FieldPushButton, .caption = "Refine Positions"},
                  {.id = 1509, .kind = FieldPushButton, .caption = "Refine B_iso", .beside = true},
                  {.id = 1510, .kind = FieldPushButton, .caption = "Refine B_aniso", .beside = true},
                  {.id = 1343, .kind = FieldPushButton, .caption = "Fix All", .beside = true},
                  {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                  {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}}});
}

// The number takes three places, enough for row 500; row 7 gives "Vector #  7".
std::string row_label(const char* what, int r) { return runtime_format::format_line("(a,i3)", what, r); }

// Amplitudes are read from and written to pattern 1 of the phase, however many patterns there are.
Phase_Pattern_Type& amplitudes(int ph) { return Phase_Patterns(ph, 1); }

// The vectors of phase ph in the model's table (none beyond the table's rows).
int vectors_held(int ph) {
  // A phase past the table's second extent has no column yet, so it counts as holding nothing
  // instead of being indexed.
  if (!Vmode_Table.allocated() || ph > Vmode_Table.extent(2)) return 0;
  // The phase's count may exceed the table: 12 vectors against 10 rows gives 10, which keeps loops
  // over the result inside the table.
  return std::min(Phases(ph).N_Vmodes, Vmode_Table.extent(1));
}

}  // namespace

// Takes the atom grids from Fill_Crystal_Atom_Grids, which also receives aniso and form, then
// shows the vectors and modes from the model. Both mode grids are enabled first, since the message
// handler may have disabled them.
void Fill_Symmetry_Mode_Grids(int ph, int off, int& aniso, int& form) {
  int special = 0;
  WDialogFieldState(Mode_Grid, FieldEnabled);
  WDialogFieldState(Vector_Grid, FieldEnabled);
  Fill_Crystal_Atom_Grids(ph, off, aniso, form, special);
  // The vectors and modes are shown for a phase without atoms too, so that OK keeps them.
  const int nv = vectors_held(ph);
  WDialogPutInteger(Vector_Count, nv);
  for (int v = 1; v <= nv; ++v) {
    const Vmode_Type& m = Vmode_Table(v, ph);
    WGridLabelRow(Vector_Grid, v, row_label("Vector #", v));
    WGridPutCellInteger(Vector_Grid, 1, v, m.Nm);
    WGridPutCellString(Vector_Grid, 2, v, lsu::trim(m.Atm));
    WGridPutCellString(Vector_Grid, 3, v, lsu::trim(m.Irrep));
    const float reals[] = {m.Vx, m.Vy, m.Vz, m.Coeff};
    for (int c = 0; c < 4; ++c) df::Show_Cell_Real(Vector_Grid, 4 + c, v, reals[c], Vector_Format);
  }
  const Phase_Type& phase = Phases(ph);
  const Phase_Pattern_Type& kp = amplitudes(ph);
  // Modes without a profile slot are not shown; the limit keeps First_Amplitude_Slot + i within
  // Prof_Slots.
  const int na = std::min(phase.N_Amodes, Prof_Slots - First_Amplitude_Slot);
  WDialogPutInteger(Mode_Count, na);
  for (int i = 1; i <= na; ++i) {
    WGridLabelRow(Mode_Grid, i, row_label("Mode #", i));
    WGridPutCellString(Mode_Grid, 1, i, lsu::trim(phase.Furth_Name(i)));
    cg::Put_Refinable(Mode_Grid, 2, i, kp.Prof_Par(First_Amplitude_Slot + i), kp.Prof_Code(First_Amplitude_Slot + i),
                      Vector_Format);
    // Flags are kept for the first NATS modes only. Later rows show 0, and write_modes does not
    // store what is typed there.
    WGridPutCellInteger(Mode_Grid, 4, i, i <= NATS ? phase.Amode_Flag(i) : 0);
  }
}

namespace {

// Marks the amplitudes of the counted rows only, so the spare rows of the grid stay untouched. Any
// button other than Refine_Amplitudes means fixed.
void amplitude_button(int button) {
  const int n = std::clamp(df::Integer_Value(Mode_Count), 0, Rows);
  cg::Set_All(Mode_Grid, {2}, n, button == Refine_Amplitudes ? "refin" : "fixed", Vector_Format);
}

// The table of vectors with room for n vectors of phase ph and the vectors of
// every other phase kept.
void size_vector_table(int ph, int n) {
  const int phases = std::max(Job_Options.Nph, 1);
  // The first extent is shared by all phases, so the longest list decides: 5 vectors here and 12
  // in another phase need 12 rows.
  int rows = n;
  for (int k = 1; k <= phases; ++k)
    if (k != ph) rows = std::max(rows, vectors_held(k));
  // A table that is already large enough is kept, so lowering the count does not reallocate it.
  if (Vmode_Table.allocated() && Vmode_Table.extent(1) >= rows && Vmode_Table.extent(2) >= phases) return;
  latx::barray2<Vmode_Type> table(std::max(rows, 1), phases);
  for (int k = 1; k <= phases; ++k)
    for (int v = 1; v <= vectors_held(k); ++v) table(v, k) = Vmode_Table(v, k);
  Vmode_Table = std::move(table);
}

// Reads row v straight into m. On failure m may be partly overwritten, which is why the caller
// then cuts the count to exclude it.
bool read_vector(int v, Vmode_Type& m) {
  df::Clear_Kit_Error();
  std::string text;
  WGridGetCellInteger(Vector_Grid, 1, v, m.Nm);
  WGridGetCellString(Vector_Grid, 2, v, text);
  lsu::assign_text(m.Atm, text);
  WGridGetCellString(Vector_Grid, 3, v, text);
  lsu::assign_text(m.Irrep, text);
  // One check covers the three cell reads above, the error having been cleared before them.
  if (df::Kit_Failed()) return false;
  float* reals[] = {&m.Vx, &m.Vy, &m.Vz, &m.Coeff};
  for (int c = 0; c < 4; ++c)
    if (!df::Get_Cell_Real(Vector_Grid, 4 + c, v, *reals[c])) return false;
  return true;
}

void write_vectors(int ph) {
  const int n = std::clamp(df::Integer_Value(Vector_Count), 0, Rows);
  // Must come before the loop, which hands read_vector references into the table.
  size_vector_table(ph, n);
  // The count is that of the vectors read in full: a row that cannot be read ends them.
  Phases(ph).N_Vmodes = n;
  for (int v = 1; v <= n; ++v)
    if (!read_vector(v, Vmode_Table(v, ph))) {
      latx_gui_messages::Error_Message("Some cells are undefined (III)");
      // If row 4 of 6 fails, 3 vectors remain and rows 5 and 6 are not read.
      Phases(ph).N_Vmodes = v - 1;
      return;
    }
}

void write_modes(int ph) {
  Phase_Type& phase = Phases(ph);
  Phase_Pattern_Type& kp = amplitudes(ph);
  // Two limits apply: the rows of the grid and the profile slots left above slot 97.
  const int n = std::clamp(df::Integer_Value(Mode_Count), 0, std::min(Rows, Prof_Slots - First_Amplitude_Slot));
  // N_Amodes and Furth carry the same number, here and again when a bad row shortens the list.
  phase.N_Amodes = phase.Furth = n;
  for (int i = 1; i <= n; ++i) {
    df::Clear_Kit_Error();
    std::string label;
    WGridGetCellString(Mode_Grid, 1, i, label);
    lsu::assign_text(phase.Furth_Name(i), label);
    int flag = 0;
    WGridGetCellInteger(Mode_Grid, 4, i, flag);
    // The pair is read only if the label and flag were; either failure ends the list at this row.
    const bool read = !df::Kit_Failed() &&
                      cg::Get_Refinable(Mode_Grid, 2, i, kp.Prof_Par(First_Amplitude_Slot + i),
                                        kp.Prof_Code(First_Amplitude_Slot + i));
    if (!read) {
      latx_gui_messages::Error_Message("Some cells are undefined (IV)");
      phase.N_Amodes = phase.Furth = i - 1;
      // Leaves the loop, not the function, so that the last slot below is still set from the
      // shortened count.
      break;
    }
    if (i <= NATS) phase.Amode_Flag(i) = flag;
  }
  // The last slot in use follows the final count: 3 modes give 100, none gives 97.
  phase.Last_Prof_Slot = phase.Furth + First_Amplitude_Slot;
}

}  // namespace

void Atoms_Page_Symmetry_Modes(int& ph) {
  // Names this page's grids for the crystal_atom_grids calls below, which are given no grid ids of
  // their own. It has to be set before Open and the fill.
  cag::In_Use = {.page = Page, .atoms = Atoms_Grid, .aniso = Aniso_Grid, .sash = 0};
  register_page();
  apf::Load_Atoms_Page(Page, ph);
  WDialogSetTitle(runtime_format::format_line("(a,a,i2)", "Atoms Information (Symmetry Modes): ", "Phase ", ph));
  cag::Layout l;
  cag::Open(l, ph);
  int aniso = 0, form = 0;
  Fill_Symmetry_Mode_Grids(ph, l.offset, aniso, form);
  const es::Accepting changes({MsgFieldChanged});
  // The handler's result says whether the dialog ends: true after a completed OK or on Cancel,
  // false to go on.
  df::Run_Dialog(Page, "", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged) {
      // Equal values mean a change inside one field. The vector grid is left out because it has no
      // refine boxes; the mode grid needs its own number format.
      if (e.value1 == e.value2 && e.value1 != Vector_Grid)
        cg::On_Grid_Refine_Check(2, e.value1 == Mode_Grid ? Vector_Format : Format);
      WDialogSelect(Page);
      if (e.value2 == Count) {
        cag::Count_Changed(l);
        // The vectors name atoms by their labels: the grid stays shown, not edited, once the atoms change.
        WDialogFieldState(Vector_Grid, FieldDisabled);
        if (l.atoms == 0) WDialogFieldState(Mode_Grid, FieldDisabled);
      }
      if (e.value2 == Atoms_Grid) cag::Atoms_Grid_Changed(l);
      return false;
    }
    for (const int button : {1343, 1269, 1509, 1510})
      if (df::Pressed(type, Page, button)) cag::Column_Button(button, l);
    for (const int button : {Refine_Amplitudes, Fix_Amplitudes})
      if (df::Pressed(type, Page, button)) amplitude_button(button);
    // Write_Atoms returning false leaves the page open with vectors and modes unwritten. Past that
    // point the page closes, even if a later list was cut short with a message.
    if (df::Pressed(type, Page, 1)) {
      if (!cag::Write_Atoms(l)) return false;
      write_vectors(ph);
      write_modes(ph);
      WDialogSelect(Page);
      return true;
    }
    return df::Pressed(type, Page, 2);
  });
}

}  // namespace editor_sections
