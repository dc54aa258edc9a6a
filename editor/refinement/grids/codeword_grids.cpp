/*
 * Translates between the codewords of the model and the value cells and refine boxes of the grids.
 * On the way out Codeword_State reduces a code to a state, scanning the model for sharers of its
 * number, and Put_Grid_Refinable shows it; on the way back Get_Refinable reads the cell and lets
 * the box clear, keep or create the code. The set user_ticks links the two ways: writing a cell
 * erases its note, so code that rewrites a cell for the user must note the box afterwards.
 */
#include "codeword_grids.h"

#include <array>
#include <cmath>
#include <set>

#include "codewords.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "run_dimensions.h"
#include "work_arrays.h"

namespace codeword_grids {

namespace {

using namespace control_model;
namespace es = editor_state;

// Codes 21 and -21 both give 2, and a code of 1 gives 0, meaning no parameter number.
int parameter_number(float code) { return static_cast<int>(std::lround(std::fabs(code))) / 10; }

// The codewords of the model whose truncated tenth is n.
int count_number(int n) {
  // With n = 0 this would count the fixed numbers too, so both callers deal with 0 before they
  // come here. Each call walks the whole model.
  int count = 0;
  const auto take = [&](float c) { count += static_cast<int>(std::fabs(c) / 10.0f) == n; };
  for (int k = 1; k <= Job_Options.Nph; ++k) {
    // The atoms of all phases lie in one array; those of phase k follow its offset, from offset +
    // 1 to offset + Nat.
    const int offset = Atom_Offset(k);
    for (int i = 1; i <= Phases(k).Nat; ++i)
      for (int s = 1; s <= run_dimensions::Atom_Slots; ++s) take(Atoms(offset + i).Atom_Code(s));
    for (int v = 1; v <= std::min(Phases(k).Nvk, run_dimensions::Max_Kvectors); ++v)
      for (int c = 1; c <= 3; ++c) take(Phases(k).PVK_Code(v, c));
  }
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    for (int k = 1; k <= Job_Options.Nph; ++k)
      for (int s = 1; s <= run_dimensions::Prof_Slots; ++s) take(Phase_Patterns(k, p).Prof_Code(s));
    for (int s = 1; s <= run_dimensions::Glb_Slots; ++s) take(Patterns(p).Glb_Code(s));
  }
  return count;
}

// The refine boxes (grid, column, row) that the user ticked since their grid
// was filled, by the box itself or by Refine All: a refinement the user asks
// for, also where the file gave its code as a multiplier alone.
std::set<std::array<int, 3>> user_ticks;

void note_box(int grid, int column, int row, bool ticked) {
  if (ticked) user_ticks.insert({grid, column, row});
  else user_ticks.erase({grid, column, row});
}

// The refine box at (grid, column, row) into a codeword.
void read_box(int grid, int column, int row, float& code) {
  // Magnitudes under 0.001 count as zero, so a tick never leaves a code that Codeword_State would
  // call fixed.
  int ticked = 0;
  gui::WGridGetCellCheckBox(grid, column, row, ticked);
  if (ticked == 0)
    code = 0.0f;
  else if (std::fabs(code) < 0.001f)
    code = 1.0f;
}

int colour_of(const std::string& state) {
  if (state == "refco") return Colour_Refco;
  if (state == "refin") return Colour_Refin;
  return Colour_Fixed;
}

}  // namespace

float Make_Codeword(int n, float m) {
  // The sign of the multiplier moves to the whole codeword: n = 2 with m = -1 gives -21.
  const float magnitude = 10.0f * static_cast<float>(n) + std::fabs(m);
  return m < 0.0f ? -magnitude : magnitude;
}

void Split_Codeword(float code, int& n, float& m) {
  n = parameter_number(code);
  // The remainder takes the sign of the code, so -21 splits into 2 and -1.
  m = std::fmod(code, 10.0f);
}

int Count_Shared_Codewords(float code) {
  const int n = parameter_number(code);
  // The one taken off is the code itself, so the result is right for a code that the model holds.
  return n == 0 ? -1 : count_number(n) - 1;
}

// The pointer leads into the model itself: writing through it changes the stored codeword.
float* Codeword_Of_Name(const std::string& name) {
  namespace pn = parameter_names;
  pn::Param_Id id;
  int ierr = 0;
  pn::Parse_Param_Name(latx_string_utilities::trim(name), id, ierr);
  if (ierr != 0) return nullptr;
  switch (id.kind) {
    case pn::Global_Kind: return &Patterns(id.pattern).Glb_Code(id.slot);
    case pn::Atom_Kind: return &Atoms(id.atom).Atom_Code(id.slot);
    case pn::Profile_Kind: return &Phase_Patterns(id.phase, id.pattern).Prof_Code(id.slot);
    case pn::Kvector_Kind: return &Phases(id.phase).PVK_Code(id.vector, id.slot);
    default: return nullptr;
  }
}

std::string Param_Name(int n) {
  const auto& names = work_arrays::NAMPAR;
  // Both bounds are valid numbers; before NAMPAR is allocated every number gives blanks.
  if (!names.allocated() || n < names.lbound(1) || n > names.ubound(1)) return std::string(20, ' ');
  return latx_string_utilities::fit_width(names(n), 20);
}

std::string Codeword_State(float code) {
  // The cheap tests come first, so the model is scanned only for codes with a parameter number. 1
  // and 0.5 are "refin" without a scan; 21 is "refco" once another code, such as 20.5, has number
  // 2.
  const float a = std::fabs(code);
  if (a <= 0.001f) return "fixed";
  if (std::fabs(1.0f - a) <= 0.001f) return "refin";
  const int n = parameter_number(code);
  if (n == 0) return "refin";
  return count_number(n) - 1 > 0 ? "refco" : "refin";
}

void Put_Grid_Refinable(int grid, int column, int row, float value, const std::string& state, const std::string& format) {
  if (state == "refco" || state == "refin" || state == "fixed") gui::WGridColourCell(grid, column, row, colour_of(state), -1);
  dialog_fields::Show_Cell_Real(grid, column, row, value, format);
  gui::WGridPutCellCheckBox(grid, column + 1, row, state == "fixed" ? 0 : 1);
  // Last step of each write: the box now shows the program's state, not a tick of the user's.
  note_box(grid, column + 1, row, false);
}

void Get_Grid_Refine_Check(int grid, int column, int row, float& code) {
  read_box(grid, column, row, code);
  Take_User_Tick(grid, column, row, code);
}

void Note_User_Box(int grid, int column, int row) {
  int ticked = 0;
  gui::WGridGetCellCheckBox(grid, column, row, ticked);
  note_box(grid, column, row, ticked != 0);
}

bool User_Ticked(int grid, int column, int row) { return user_ticks.contains({grid, column, row}); }

void Take_User_Tick(int grid, int column, int row, const float& code) {
  // Codes that are zero or already carry a parameter number are left alone. The reference is
  // handed on as it came, without a copy.
  if (User_Ticked(grid, column, row) && std::fabs(code) >= 0.001f && parameter_number(code) == 0) codewords::Unmark(code);
}

void On_Grid_Refine_Check(int group, const std::string& format) {
  const gui::MessageRecord& e = es::Event;
  const int grid = e.value2, column = e.value5, row = e.value6;
  // Ignores messages whose two cells differ and columns that are not the last of their group: with
  // group 2 the boxes are columns 2, 4, 6 and so on.
  if (e.value3 != column || e.value4 != row || group <= 0 || column % group != 0) return;
  gui::WDialogSelect(e.win);
  read_box(grid, column, row, Grid_Code);
  double value = 0.0;
  // Without a readable value the cell is not rewritten, but the tick is still noted.
  if (!dialog_fields::Read_Cell_Real(grid, column - 1, row, value)) {
    Note_User_Box(grid, column, row);
    return;
  }
  Grid_Value = static_cast<float>(value);
  Grid_State = Codeword_State(Grid_Code);
  Put_Grid_Refinable(grid, column - 1, row, Grid_Value, Grid_State, format);
  // Notes the click again, since the write above erased it.
  Note_User_Box(grid, column, row);
}

void Put_Refinable(int grid, int column, int row, float value, float code, const std::string& format) {
  Put_Grid_Refinable(grid, column, row, value, Codeword_State(code), format);
}

bool Get_Refinable(int grid, int column, int row, float& value, float& code) {
  // Read into a local first, so a failure returns before value or code is touched.
  double v = 0.0;
  if (!dialog_fields::Read_Cell_Real(grid, column, row, v)) return false;
  value = static_cast<float>(v);
  Get_Grid_Refine_Check(grid, column + 1, row, code);
  return true;
}

void Set_All(int grid, std::initializer_list<int> columns, int rows, const std::string& state, const std::string& format) {
  for (int row = 1; row <= rows; ++row)
    for (const int column : columns) {
      double v = 0.0;
      // An unreadable cell keeps its box and its note too.
      if (!dialog_fields::Read_Cell_Real(grid, column, row, v)) continue;
      Put_Grid_Refinable(grid, column, row, static_cast<float>(v), state, format);
      // Follows the write, which cleared the note, so that Refine All counts as ticks of the user.
      note_box(grid, column + 1, row, state != "fixed");
    }
  gui::WKitLastError();
}

void Set_All(int grid, int first_column, int last_column, int step, int rows, const std::string& state,
             const std::string& format) {
  // Both ends are included and step must be positive: 1 to 11 by 2 takes columns 1, 3, 5, 7, 9 and
  // 11, with the boxes between them.
  for (int column = first_column; column <= last_column; column += step) Set_All(grid, {column}, rows, state, format);
}

}  // namespace codeword_grids
