// The graph modes and the menu and tool-bar states that go with them.
#include "lumq_graph_modes.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_main_state.h"
#include "lumq_profiles.h"
#include "lumq_xspace.h"

namespace lumq_graph_modes {

namespace lsu = latx_string_utilities;
namespace lms = lumq_main_state;

namespace {

// The columns of the state table: one per setter.
enum Column : int { None = 0, Single = 1, Multi = 2, Calculation = 3, Contour = 4, Lines3d = 5, Surface3d = 6 };

// The states a setter gives a group of commands: 'E' enabled, 'G' greyed, ' ' untouched, one
// letter per column.
struct State_Row {
  std::vector<int> ids;
  // Indexed by Column, so a string needs seven characters. "GGE EEG" enables its command for
  // Multi, Contour and Lines3d, leaves it alone for Calculation and greys it for the others.
  const char* states;
};

// The table is built at the first call and kept. A new mode needs a new Column value and one more
// letter in each row.
const std::vector<State_Row>& state_table() {
  static const std::vector<State_Row> rows = {
      {{40014, 40016, 40015, 40157}, "EEEGGGG"},
      {{40009, 40122, 40044}, "GEEEEEE"},
      {{40021}, "GEEEGGG"},
      {{40141}, "GGEGGGG"},
      {{40149, 40124, 40115}, "GEEGGGG"},
      {{40105}, "GEEGGGG"},
      {{40113}, "GGGGGGG"},
      {{40026}, "GGEGGGG"},
      {{40102}, "GEEGGGG"},
      {{40027}, "GGGGEEE"},
      {{40028}, "GGEGEGE"},
      {{40031}, "GGEGGEE"},
      {{40125}, "GGE EEG"},
      {{40022}, "GGEGEEE"},
      {{40023}, "GEEEGGG"},
      {{40025, 40037}, "GEEGGGG"},
      {{40110, 40151, 40034}, "GEEGGGG"},
      {{40158}, "GGEGGGG"},
      {{40006}, "EEEGGGG"},
      {{40042, 40043, 40017, 40089, 40081, 40087, 40088}, "G      "},
      {{40100, 40101, 40123}, "GGEGGGG"},
      {{40162, 40163}, "GEEGGGG"},
      {{40035, 40020}, "GEEGGGG"},
      {{40024}, "GEG GGG"},
      {{40095, 40099, 40150}, "  G GGG"},
      {{40225, 40224}, "     GG"},
      {{40091}, "GEG GGG"},
      {{40120}, "GEE GGG"},
      {{40154}, "GEEGGGG"},
      {{40215}, "GEEGGGG"},
  };
  return rows;
}

void set_enabled(int id, bool on) { gui::WMenuSetState(id, gui::MenuEnabled, on ? 1 : 0); }

void set_enabled(std::initializer_list<int> ids, bool on) {
  for (const int id : ids) set_enabled(id, on);
}

void apply_states(Column column) {
  for (const State_Row& row : state_table()) {
    const char state = row.states[column];
    // A blank keeps the state given earlier, which lets the choices of Set_Calculation_Mode
    // survive the table.
    if (state == ' ') continue;
    for (const int id : row.ids) set_enabled(id, state == 'E');
  }
}

// The mode's name, MoveMode 0 and the status bar.
void enter(const char* mode) {
  lsu::assign_text(Graph_Mode, mode);
  lms::MoveMode = lms::Move_Readout;
}

void show_mode() { gui::WindowStatusText(5, lsu::trim(Graph_Mode)); }

// Mouse moves and presses on, releases off, the arrow cursor.
void mouse_on() {
  gui::WMessageAccept(gui::MsgMouseMove, true);
  gui::WMessageAccept(gui::MsgMouseUp, false);
  gui::WMessageAccept(gui::MsgMouseDown, true);
  gui::WCursorShape(gui::CursorArrow);
}

void toolbars(int main_toolbar, bool navigation) {
  gui::WMenuToolbar(main_toolbar, gui::ToolbarFirst);
  gui::WMenuToolbar(navigation ? Toolbar_Navigation : 0, gui::ToolbarLeft);
}

// The common end of the contour and 3-D setters.
void enter_graph(const char* mode, Column column) {
  // The name must be set before show_mode, which reads it back from Graph_Mode. Calc_Submode and
  // the check marks of the sub-modes are not touched here.
  enter(mode);
  show_mode();
  mouse_on();
  toolbars(Toolbar_Multi, false);
  apply_states(column);
}

}  // namespace

bool Mode_Is(const std::string& name) { return lsu::equal_text(Graph_Mode, name); }

void Set_Mode_None() {
  // This comes first because it clears the sub-mode and its check marks but also enters
  // "calculation" and turns the mouse messages on. The lines below then overwrite the mode name,
  // the messages and the menu states; moved to the end, it would leave the window in
  // "calculation".
  Set_Calculation_Mode(0);
  lms::MoveMode = lms::Move_Readout;
  // Setting the count to zero is enough to make loops over 1..nprof do nothing; the profile arrays
  // themselves are not cleared here.
  lumq_profiles::nprof = 0;
  lumq_profiles::prf_loaded = false;
  lumq_xspace::Diff_Scatvar_Loaded = false;
  lsu::assign_text(lumq_xspace::Present_Xspace, "----");
  lumq_profiles::prf_index = 0;
  lsu::assign_text(lumq_xspace::X_Axis_Title, "");
  lsu::assign_text(lumq_xspace::Y_Axis_Title, "");
  lsu::assign_text(Graph_Mode, "none");
  gui::WCursorShape(gui::CursorArrow);
  show_mode();
  for (const int kind : {gui::MsgMouseMove, gui::MsgMouseUp, gui::MsgMouseDown}) gui::WMessageAccept(kind, false);
  toolbars(Toolbar_None, false);
  apply_states(None);
}

void Set_Mode_Single(const bool* keep_settings) {
  // Asked before enter() overwrites the name. The tool bars are set again only when coming from
  // another mode.
  const bool was_single = Mode_Is("single");
  enter("single");
  // The pointer is tested for presence and its value is not read, so a pointer to false keeps the
  // settings too.
  if (!keep_settings) lumq_calc_state::Reset_Fit_Peaks();
  show_mode();
  mouse_on();
  if (!was_single) toolbars(Toolbar_Single, true);
  apply_states(Single);
}

void Set_Mode_Multi() {
  // Read before enter(), as in Set_Mode_Single, since afterwards the answer would always be true.
  const bool was_multi = Mode_Is("multi");
  enter("multi");
  show_mode();
  mouse_on();
  if (!was_multi) toolbars(Toolbar_Multi, true);
  apply_states(Multi);
}

void Set_Calculation_Mode(int submode) {
  // Clearing the three check marks first leaves at most one set, that of the new sub-mode.
  for (const int id : {40024, 40091, 40120}) gui::WMenuSetState(id, gui::MenuChecked, 0);
  // The commands of the sub-modes are greyed together, then the switch enables those of the chosen
  // one, so nothing stays enabled from the sub-mode before.
  set_enabled({40095, 40099, 40194, 40146, 40150, 40225, 40224, 40096, 40097, 40092, 40180, 40147,
               40093, 40094, 40008, 40138, 40139, 40159, 40148, 40144, 40145, 40002, 40154, 40215},
              false);
  Calc_Submode = submode;
  switch (submode) {
    case 0:
      set_enabled({40105, 40091, 40096, 40120, 40138, 40154, 40215, 40095}, true);
      break;
    case 1:
      gui::WMenuSetState(40024, gui::MenuChecked, 1);
      set_enabled({40099, 40194, 40146, 40150, 40225, 40224}, true);
      break;
    case 2:
      gui::WMenuSetState(40091, gui::MenuChecked, 1);
      set_enabled({40097, 40092}, true);
      // Sub-mode 2 offers this command only while a refinement result is loaded.
      set_enabled(40180, lumq_profiles::prf_loaded);
      set_enabled({40147, 40093, 40094, 40008}, true);
      break;
    case 3:
      gui::WMenuSetState(40120, gui::MenuChecked, 1);
      set_enabled(40139, true);
      // Tests the mode being left, so it has to run before enter("calculation") below replaces the
      // name.
      set_enabled(40159, !Mode_Is("multi"));
      set_enabled({40148, 40144, 40145, 40002}, true);
      break;
    default:
      break;
  }
  enter("calculation");
  show_mode();
  mouse_on();
  // Runs after the switch, so a letter in the Calculation column wins over what the switch set and
  // a blank keeps it: 40099, enabled by sub-mode 1, has a blank there and stays enabled.
  apply_states(Calculation);
}

void Set_Mode_Graph2dContour() { enter_graph("graph2dcontour", Contour); }

void Set_Mode_Graph3d() { enter_graph("graph3d", Lines3d); }

// The contour and 3-D setters differ just in the name and the table column; they share the tool
// bar of several profiles, without the navigation bar.
void Set_Mode_Graph3dSurf() { enter_graph("graph3dsurf", Surface3d); }

}  // namespace lumq_graph_modes
