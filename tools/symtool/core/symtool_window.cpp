// The symmetry calculator's main window, its event loop, the "Go!" button,
// the change of setting and the display of the group.
#include "symtool_window.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gui_kit.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "symtool_state.h"

namespace symtool_window {

namespace {

namespace st = symtool_state;
namespace sym = latx_crystallographic_symmetry;
namespace str = latx_string_utilities;
using namespace gui;

// Equals the starting row count of the grid in register_form; show_group_info blanks the rows up
// to it that have no operator.
constexpr int least_grid_rows = 6;

// The text of a field, cut to width.
std::string field_text(int field, std::size_t width) {
  std::string text;
  WDialogSelect(Form);
  WDialogGetString(field, text);
  return text.substr(0, std::min(width, text.size()));
}

void put_text(int field, std::string_view text) { WDialogPutString(field, str::trim(text)); }

}  // namespace

void open_main_window() {
  // The order matters: the kit is started before the form is registered, and the form before the
  // window that holds it opens. Field changes are switched on because the radio buttons act
  // through them.
  WKitStart();
  register_form();
  WindowOpen(WinSysMenu + WinMinMax, {.x = 20, .y = 125}, 0, "Symmetry Calculator", 0, Form);
  WMessageAccept(MsgFieldChanged, true);
}

int symtool_main() {
  st::reset();
  open_main_window();
  MessageRecord msg;
  for (;;) {
    const int type = WMessageWait(msg);
    if (!handle_message(type, msg)) break;
  }
  WindowCloseMain();
  return 0;
}

bool handle_message(int type, const MessageRecord& msg) {
  if (type == MsgCloseRequest) return false;
  if (type == MsgPushButton) {
    handle_push_button(msg.value1);
  } else if (type == MsgFieldChanged && msg.value1 == msg.value2 &&
             (msg.value1 == Full_List_Radio || msg.value1 == Reduced_Radio || msg.value1 == No_Centring_Radio)) {
    // Redraws only when both values of the message name the same radio button. The group is not
    // rebuilt; only the number of operators shown changes.
    show_group_info();
  }
  return true;
}

void handle_push_button(int control) {
  switch (control) {
    case Go_Button: build_group(); break;
    case Symbol_Operators_Button: list_symbol_operators(); break;
    case Wyckoff_Button: list_wyckoff_positions(); break;
    case Extinctions_Button: list_extinctions(); break;
    case Orbit_Button: list_atom_orbit(); break;
    case Generators_Button: group_from_generators(); break;
    case Metrics_Button: cell_metrics(); break;
    default: break;
  }
}

void build_group() {
  const std::string symbol = field_text(Space_Group_Field, 40);
  if (str::is_blank(symbol)) return;
  // A group given by its number is given by a whole number: "62.5" is no
  // group, not group 62.
  const std::string given = str::trim(symbol);
  // A symbol containing a blank, such as "P 21/c", skips this test; "62" and "62.5" enter it.
  if (given.find(' ') == std::string::npos && str::begins_as_number(given)) {
    std::array<float, 1> real{};
    std::array<int, 1> integer{};
    int count = 0;
    str::getnum(given, real, integer, count);
    // For "62.5" the truncated value 62 differs from the number read, so it is refused. The range
    // is not tested here: 300 is whole and goes on to Set_SpaceGroup.
    const bool whole = !str::err_string && count == 1 && std::trunc(real[0]) == real[0];
    // The error flag is shared with the other text routines, so it is cleared once whole has taken
    // its value.
    str::init_err_string();
    if (!whole) {
      latx_gui_messages::Error_Message("The number of a space group is a whole number from 1 to 230, not " + given);
      return;
    }
  }
  // Built aside, so that a symbol refused leaves the group on display whole.
  sym::Space_Group_Type built;
  sym::Set_SpaceGroup(str::trim(symbol), built);
  if (sym::err_symm) {
    latx_gui_messages::Error_Message(str::trim(sym::err_symm_mess));
    return;
  }
  st::current_group = std::move(built);
  // Works on current_group in place, so the new group has to be stored first. If the setting is
  // refused, the group is still shown, as it was built.
  apply_setting();
  show_group_info();
}

void read_setting_field() {
  std::string text = field_text(Setting_Field, 90);
  if (str::is_blank(text)) {
    text = st::identity_setting;
    WDialogSelect(Form);
    WDialogPutString(Setting_Field, text);
  }
  // Removing the blanks lets callers recognise the identity by comparing texts: "a,b,c ;  0,0,0"
  // becomes "a,b,c;0,0,0".
  st::setting_text = str::trim(str::pack_string(text));
}

void apply_setting() {
  // Each early return below leaves current_group as built; it is overwritten only after both the
  // setting text and the change of setting have passed.
  read_setting_field();
  if (st::setting_text == st::identity_setting) return;
  str::init_err_string();
  str::get_transf(st::setting_text, st::setting_matrix, st::origin_shift);
  if (str::err_string) {
    latx_gui_messages::Error_Message(str::trim(str::err_string_mess));
    return;
  }
  sym::Setting_Change_NonConv(st::setting_matrix, st::origin_shift, st::current_group, st::setting_group);
  if (sym::err_symm) {
    latx_gui_messages::Error_Message(str::trim(sym::err_symm_mess));
    return;
  }
  copy_setting_group();
}

void copy_setting_group() {
  const sym::NS_Space_Group_Type& from = st::setting_group;
  sym::Space_Group_Type& to = st::current_group;
  to.SG_Num = from.SG_Num;
  to.HM_Symb = from.HM_Symb;
  to.Hall_Symb = from.Hall_Symb;
  to.GenHall_Symb = from.GenHall_Symb;
  to.Cryst_Sys = from.Cryst_Sys;
  to.Laue_Symb = from.Laue_Symb;
  to.PG_Symb = from.PG_Symb;
  to.Setting_Choice = from.Setting_Choice;
  to.Setting_Info = from.Setting_Info;
  to.Latt_Symb = from.Latt_Symb;
  to.Bravais_Symb = from.Bravais_Symb;
  to.Num_Latt = from.Num_Latt;
  to.Latt_trans = from.Latt_trans;
  to.Centring_Text = from.Centring_Text;
  to.Centre_Info = from.Centre_Info;
  to.Centre_Kind = from.Centre_Kind;
  to.Centre_Pos = from.Centre_Pos;
  to.Num_Red_Ops = from.Num_Red_Ops;
  to.Multiplicity = from.Multiplicity;
  to.Num_Gener = from.Num_Gener;
  // The arrays are made anew because a setting can change the number of operators: a primitive
  // setting of C 2/c has 4 where the C cell has 8.
  to.SymOp = latx::barray1<sym::Sym_Oper_Type>(from.Multiplicity);
  to.SymopSymb = sym::blank_texts(from.Multiplicity, 50);
  for (int k = 1; k <= from.Multiplicity; ++k) {
    // Rounding is needed because a plain cast cuts towards zero: 0.9999 would become 0 instead of
    // 1, and the operator would be wrong.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        to.SymOp(k).Rot_Mat(i, j) = static_cast<int>(std::lround(from.SymOp(k).Rot_Mat(i, j)));
    to.SymOp(k).Transl = from.SymOp(k).Transl;
    to.SymopSymb(k) = from.SymopSymb(k);
  }
}

int operator_count() {
  const sym::Space_Group_Type& g = st::current_group;
  WDialogSelect(Form);
  int position = 1;
  WDialogGetRadioButton(Full_List_Radio, position);
  switch (position) {
    case 2: return g.Num_Red_Ops;
    // Without centring, the reduced set counts twice unless Centre_Kind is 1. C 2/c has 8
    // operators in full, 2 reduced and 4 here; P 21 has 2 in all three cases.
    case 3: return g.Centre_Kind == 1 ? g.Num_Red_Ops : 2 * g.Num_Red_Ops;
    default: return g.Multiplicity;
  }
}

void show_group_info() {
  const sym::Space_Group_Type& g = st::current_group;
  WDialogSelect(Form);
  WDialogPutInteger(Number_Field, g.SG_Num);
  put_text(HM_Field, g.HM_Symb);
  put_text(Hall_Field, g.Hall_Symb);
  put_text(General_Symbol_Field, g.GenHall_Symb);
  put_text(Crystal_System_Field, g.Cryst_Sys);
  put_text(Laue_Field, g.Laue_Symb);
  put_text(Point_Group_Field, g.PG_Symb);
  put_text(Bravais_Field, g.Latt_Symb);
  WDialogPutInteger(Reduced_Field, g.Num_Red_Ops);
  WDialogPutInteger(Multiplicity_Field, g.Multiplicity);
  put_text(Centrosymmetry_Field, g.Centre_Info);

  // The multiplicity caps the count so that the loop stays within the operator texts. Before any
  // group is built the count is 0 and every row is blanked.
  const int n = std::min(operator_count(), g.Multiplicity);
  WGridRows(Operators_Grid, std::max(n, least_grid_rows));
  for (int i = 1; i <= n; ++i) {
    WGridLabelRow(Operators_Grid, i, runtime_format::format_line("(i3)", i));
    WGridPutCellString(Operators_Grid, 1, i, g.SymopSymb(i));
    WGridStateCell(Operators_Grid, 1, i, FieldEnabled);
  }
  // Clears what an earlier group left in the unused rows. P 21 fills rows 1 and 2, so 3 to 6 are
  // blanked; with 6 or more operators the loop does not run.
  for (int i = n + 1; i <= least_grid_rows; ++i) {
    WGridLabelRow(Operators_Grid, i, " ");
    WGridPutCellString(Operators_Grid, 1, i, " ");
    WGridStateCell(Operators_Grid, 1, i, FieldReadOnly);
  }

  st::set_output("Setting: " + str::trim(g.Setting_Info) + st::line_break + st::line_break);
  // Starts at the second vector and numbers it 1, so an F lattice with Num_Latt 4 lists three
  // lines and a primitive one lists none.
  for (int i = 2; i <= g.Num_Latt; ++i) {
    const latx_math_3d::vec3<float> t{g.Latt_trans(1, i), g.Latt_trans(2, i), g.Latt_trans(3, i)};
    std::string text;
    str::frac_trans_2dig(t, text);
    const std::string line = runtime_format::format_line("(a,i3,a)", std::string("   Lattice centring vector # "),
                                                         i - 1, "   " + str::trim(text));
    st::append_output(str::trim(line) + st::line_break);
  }
  put_text(Output_Field, st::output_text);
}

}  // namespace symtool_window
