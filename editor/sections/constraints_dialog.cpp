// The constraints dialog: the groups of codewords that share a parameter
// number, shown as trees by category, and the buttons that make, extend,
// refactor and break them. Every change goes into the codewords at once; OK
// renumbers the codes when something changed, Cancel only closes.
#include "constraints_dialog.h"

#include <algorithm>
#include <array>
#include <string>

#include "codeword_grids.h"
#include "constraint_lines.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "refined_param_lists.h"
#include "run_dimensions.h"
#include "symmetry_constraints.h"

namespace constraints_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace cg = codeword_grids;
namespace cl = constraint_lines;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace pn = parameter_names;
namespace rp = refined_param_lists;
namespace rd = run_dimensions;
using latx_gui_messages::Error_Message;

constexpr int Tab_Control = 1443, Factor_Field = 1444, Names_List = 1046;
// This table and the three below share one order, and the index t of a tab also picks its entry in
// cl::Lines, cl::Line_Count and Refined_Param_Names. A change of order must be made in all of them
// together.
constexpr std::array<int, 4> Tab_Dialogs = {Global_Page, Atom_Page, Profile_Page, Kvector_Page};
constexpr std::array<int, 4> Trees = {1446, 1448, 1447, 1445};
constexpr std::array<const char*, 4> Keys = {"glb", "xl", "par", "nvk"};
constexpr std::array<const char*, 4> Titles = {"Global Parameters", "Atomic Parameters", "Profile Parameters",
                                               "Propagation Vectors"};

// The value of Max_Lcode when the dialog opened; New_Constraint_Line allows no more lines than
// this in a tab.
int N_Refinable = 0;
// Set by each of the four editing functions once a change is made, and read by OK to decide
// whether the codes need renumbering.
bool Modified = false;

void register_dialogs() {
  for (std::size_t t = 0; t < 4; ++t)
    WDialogRegister({.id = Tab_Dialogs[t], .title = Titles[t],
                     .fields = {{.id = Trees[t], .kind = FieldTree, .width = 56, .height = 14, .font_size = 8,
                                 .fixed_pitch = true}}});
  WDialogRegister({.id = Dialog_Id, .title = "Constraints Definitions",
                   .fields = {{.id = 1007, .kind = FieldStatic, .caption = "Refine Parameters"},
                              {.id = Tab_Control, .kind = FieldTab,
                               .pages = {Global_Page, Atom_Page, Profile_Page, Kvector_Page}},
                              {.id = 1449, .kind = FieldPushButton, .caption = "New Constraint Relation"},
                              {.id = 1454, .kind = FieldPushButton, .caption = "Add Constraint", .beside = true},
                              {.id = 1455, .kind = FieldPushButton, .caption = "Delete Constraint", .beside = true},
                              {.id = 1453, .kind = FieldPushButton, .caption = "Modify Constraint", .beside = true},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}}});
  // Shares the identifiers 1, 2 and 9 with the main dialog, so its buttons have to be told apart
  // by window as well as by number.
  WDialogRegister({.id = Info_Id, .title = "Parameters Information",
                   .fields = {{.id = 1007, .kind = FieldStatic, .caption = "List Parameters on actual PCR File"},
                              {.id = Names_List, .kind = FieldCombo},
                              {.id = 1010, .kind = FieldStatic, .caption = "Factor:"},
                              {.id = Factor_Field, .kind = FieldReal, .beside = true, .text = "0.0000",
                               .format = "(f10.4)"},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}}});
}

// Turns the dialog identifier of a tab page into the table index; -1 for any other dialog, on
// which the callers give up.
int tab_of(int dialog) {
  for (std::size_t t = 0; t < 4; ++t)
    if (Tab_Dialogs[t] == dialog) return static_cast<int>(t);
  return -1;
}

// The part of a tree text before its factor.
std::string name_part(const std::string& text) {
  // Without the marker find gives npos, and substr then returns the whole text as the name.
  const std::size_t at = text.find("Factor:");
  return text.substr(0, at);
}

void split_code_of(const std::string& name, int& n, float& m) {
  // These defaults stand when the name has no codeword. Add_Constraint_Item relies on the 0 to
  // recognise a line without a number to share.
  n = 0;
  m = 1.0f;
  if (const float* code = cg::Codeword_Of_Name(name)) cg::Split_Codeword(*code, n, m);
}

// Halves the vectors of the phases that list their opposites, fixes the
// symmetry constraints and renumbers the codes.
void refresh_codes() {
  for (int k = 1; k <= std::clamp(Job_Options.Nph, 0, rd::NPHT); ++k)
    if (Phases(k).Nvk_Neg == "Y") Phases(k).Nvk /= 2;
  symmetry_constraints::Symmetry_Constraints(false);
  control_file_commands::Renew_Codes();
}

// Decides whether the propagation vector tab is enabled and its tree filled.
bool has_vectors() {
  for (int k = 1; k <= std::clamp(Job_Options.Nph, 0, rd::NPHT); ++k)
    if (Phases(k).Nvk != 0) return true;
  return false;
}

// Expects an empty tree, since it inserts without clearing; Delete_Constraint_Item clears it
// first. Lines get the identifiers 1, 2, 3 and so on, each placed after the one before, with 0
// standing ahead of the first. Children keep the identifiers stored in their line.
void fill_tree(int t) {
  WDialogSelect(Tab_Dialogs[static_cast<std::size_t>(t)]);
  const int tree = Trees[static_cast<std::size_t>(t)];
  const auto& lines = cl::Lines[static_cast<std::size_t>(t)];
  for (int i = 1; i <= cl::Line_Count[static_cast<std::size_t>(t)]; ++i) {
    const cl::Constraint_Line& line = lines[static_cast<std::size_t>(i - 1)];
    WDialogTreeInsert(tree, i, line.text, i - 1, TreeAfter);
    for (int k = 0; k < line.child_count; ++k)
      WDialogTreeInsert(tree, line.child_ids[static_cast<std::size_t>(k)], line.child_texts[static_cast<std::size_t>(k)],
                        i, TreeChild);
  }
}

// The selected item of the tab's tree: its identifier (-1 none) and text.
int selected_item(int t, std::string& text) {
  // The page stays selected afterwards, which lets Delete_Constraint_Item ask the tree about
  // expansion straight away.
  WDialogSelect(Tab_Dialogs[static_cast<std::size_t>(t)]);
  int id = -1;
  WDialogTreeSelected(Trees[static_cast<std::size_t>(t)], id, &text);
  return id;
}

int line_of(int id) { return id > 1000 ? id / 1000 : std::max(id, 0); }

const std::vector<std::string>& names_of(int t) { return rp::Refined_Param_Names[static_cast<std::size_t>(t)]; }

// Runs dialog 246 over the tab's list; false on Cancel. With `fixed_name` the
// list shows the entry of that name, greyed; otherwise a new choice shows the
// multiplier of the chosen parameter.
bool ask_parameter(int t, const std::string* fixed_name, float& factor, std::string& name) {
  const std::vector<std::string>& names = names_of(t);
  WDialogLoad(Info_Id);
  // Menu positions count from 1, and 0 means that nothing is chosen, as for an empty list.
  int option = names.empty() ? 0 : 1;
  if (fixed_name) {
    // The given name may be padded or longer than the entry, so the trimmed entry is searched for
    // inside it. Blank entries are passed over because an empty string is found in any text.
    for (std::size_t k = 0; k < names.size(); ++k)
      if (!lsu::trim(names[k]).empty() && fixed_name->find(lsu::trim(names[k])) != std::string::npos) {
        option = static_cast<int>(k) + 1;
        break;
      }
  } else {
    // For a new choice the value passed in is ignored: the field starts with the multiplier of the
    // first entry, the one shown, or with 1 when that has no codeword.
    factor = 1.0f;
    if (!names.empty()) {
      int n = 0;
      float m = 1.0f;
      if (cg::Codeword_Of_Name(names[0])) {
        split_code_of(names[0], n, m);
        factor = m;
      }
    }
  }
  WDialogPutMenu(Names_List, names, option);
  if (fixed_name) WDialogFieldState(Names_List, FieldDisabled);
  df::Show_Real(Factor_Field, factor, "(f10.4)");
  WDialogShow(DialogSemiModeless);
  bool ok = false;
  // Runs its own event loop on top of the main dialog's, until OK or Cancel of this window. Events
  // that match none of the tests are dropped.
  for (;;) {
    const int type = es::Next_Event();
    WDialogSelect(Info_Id);
    if (df::Pressed(type, Info_Id, 2)) break;
    if (df::Pressed(type, Info_Id, 1)) {
      double value = factor;
      WDialogGetReal(Factor_Field, value);
      factor = static_cast<float>(value);
      int chosen = 0;
      WDialogGetMenu(Names_List, chosen, &name);
      // The name is taken from the list by position, so the caller gets the entry exactly as it is
      // stored and can look up its codeword with it.
      if (chosen >= 1 && chosen <= static_cast<int>(names.size())) name = names[static_cast<std::size_t>(chosen - 1)];
      ok = true;
      break;
    }
    // Each new pick replaces the number in the factor field, including one typed for the entry
    // picked before. With a fixed name the list is greyed and the factor stays as passed in.
    if (!fixed_name && df::Clicked(type, Names_List)) {
      int chosen = 0;
      WDialogGetMenu(Names_List, chosen);
      float shown = 1.0f;
      if (chosen >= 1 && chosen <= static_cast<int>(names.size())) {
        const std::string& picked = names[static_cast<std::size_t>(chosen - 1)];
        if (cg::Codeword_Of_Name(picked)) {
          int n = 0;
          split_code_of(picked, n, shown);
        }
      }
      df::Show_Real(Factor_Field, shown, "(f10.4)");
    }
  }
  // Reached by both OK and Cancel, so the window is unloaded either way. Callers select their tab
  // page again before they touch its tree.
  WDialogUnload(Info_Id);
  return ok;
}

}  // namespace

// Adds a line without children to the tab and changes no codeword; parameters join it later
// through Add_Constraint_Item. Like the three functions below, it works on the lists and loaded
// dialogs that Constraints_Dialog prepares.
void New_Constraint_Line(int tab) {
  const int t = tab_of(tab);
  if (t < 0) return;
  int& count = cl::Line_Count[static_cast<std::size_t>(t)];
  if (count >= N_Refinable || count >= 999) {
    Error_Message("Exceed limits on List Constraints");
    return;
  }
  if (names_of(t).empty()) return;  // the category has no refined parameter to name a line
  float factor = 1.0f;
  std::string name;
  if (!ask_parameter(t, nullptr, factor, name)) return;
  const std::string text = cl::Tree_Text(name, cl::Factor_Text(factor, true), cl::Line_Factor_Column);
  WDialogSelect(tab);
  WDialogTreeInsert(Trees[static_cast<std::size_t>(t)], count + 1, text, count, TreeAfter);
  cl::Constraint_Line line;
  line.id = count + 1;
  line.text = text;
  for (std::string& c : line.child_texts) c.assign(cl::Text_Width, ' ');
  auto& lines = cl::Lines[static_cast<std::size_t>(t)];
  // Brings the vector to exactly count entries, so that the pushed line lands at index count and
  // matches its identifier, count + 1.
  lines.resize(static_cast<std::size_t>(count));
  lines.push_back(std::move(line));
  ++count;
  Modified = true;
}

// Gives the selected line or child a new multiplier. The parameter number n is split off first and
// put back unchanged, so the item stays in its group.
void Modify_Constraint_Factor(int tab) {
  const int t = tab_of(tab);
  if (t < 0) return;
  std::string text;
  const int id = selected_item(t, text);
  if (id <= 0) return;
  const std::string name = lsu::fit_width(name_part(text), 60);
  float* code = cg::Codeword_Of_Name(name);
  if (!code) return;
  int n = 0;
  float factor = 1.0f;
  cg::Split_Codeword(*code, n, factor);
  std::string chosen;
  if (!ask_parameter(t, &name, factor, chosen)) return;
  const bool child = id > 1000;
  // Children and lines place the factor at different columns, so the text has to be rebuilt for
  // the kind of item selected.
  const std::string new_text =
      cl::Tree_Text(name, cl::Factor_Text(factor, true), child ? cl::Child_Factor_Column : cl::Line_Factor_Column);
  WDialogSelect(tab);
  WDialogTreePutText(Trees[static_cast<std::size_t>(t)], id, new_text);
  auto& lines = cl::Lines[static_cast<std::size_t>(t)];
  const int i = line_of(id), k = child ? id % 1000 : 0;
  if (i >= 1 && i <= static_cast<int>(lines.size())) {
    if (!child)
      lines[static_cast<std::size_t>(i - 1)].text = new_text;
    else if (k >= 1 && k <= cl::Max_Children)
      lines[static_cast<std::size_t>(i - 1)].child_texts[static_cast<std::size_t>(k - 1)] = new_text;
  }
  *code = cg::Make_Codeword(n, factor);
  Modified = true;
}

// Removes the selected child, or the whole line when the line itself or its only child is
// selected, then rebuilds the tree from the lists.
void Delete_Constraint_Item(int tab) {
  const int t = tab_of(tab);
  if (t < 0) return;
  std::string text;
  const int id = selected_item(t, text);
  const int i = line_of(id), k = id > 1000 ? id % 1000 : 0;
  auto& lines = cl::Lines[static_cast<std::size_t>(t)];
  int& count = cl::Line_Count[static_cast<std::size_t>(t)];
  if (i == 0 || i > count) {
    Error_Message("Not found the Parent");
    return;
  }
  const int tree = Trees[static_cast<std::size_t>(t)];
  // Read while the tree still holds the line, since the clearing below loses this state.
  const int expanded = WDialogTreeExpanded(tree, i);
  if (float* code = cg::Codeword_Of_Name(name_part(text))) *code = 1.0f;  // leaves the group, refined on its own
  cl::Constraint_Line& line = lines[static_cast<std::size_t>(i - 1)];
  if (k != 0 && line.child_count >= 2) {
    // Closes the gap by moving the later texts down. Deleting child 1 of A, B, C leaves B, C and a
    // blank third slot. The identifiers need no shift: the first two stay 1000 * i + 1 and + 2,
    // and the last is set to 0.
    for (int j = k; j < line.child_count; ++j)
      line.child_texts[static_cast<std::size_t>(j - 1)] = line.child_texts[static_cast<std::size_t>(j)];
    line.child_texts[static_cast<std::size_t>(line.child_count - 1)].assign(cl::Text_Width, ' ');
    line.child_ids[static_cast<std::size_t>(line.child_count - 1)] = 0;
    --line.child_count;
  } else {
    lines.erase(lines.begin() + (i - 1));
    --count;
    for (int p = i; p <= count; ++p) {
      cl::Constraint_Line& moved = lines[static_cast<std::size_t>(p - 1)];
      moved.id = p;
      for (int c = 1; c <= moved.child_count; ++c) moved.child_ids[static_cast<std::size_t>(c - 1)] = 1000 * p + c;
    }
  }
  WDialogSelect(tab);
  WDialogTreeClear(tree);
  fill_tree(t);
  // The bound matters when the last line went together with its only child: no item i is left to
  // expand.
  if (k != 0 && i <= count) {
    WDialogSelect(tab);
    WDialogTreeExpand(tree, i, expanded);
  }
  Modified = true;
}

// Puts a chosen parameter into the group of the selected line, or of the line whose child is
// selected. Its codeword is replaced by one with the number of that line and the entered factor,
// so it drops the number it had before.
void Add_Constraint_Item(int tab) {
  const int t = tab_of(tab);
  if (t < 0) return;
  std::string text;
  const int i = line_of(selected_item(t, text));
  auto& lines = cl::Lines[static_cast<std::size_t>(t)];
  if (i == 0 || i > cl::Line_Count[static_cast<std::size_t>(t)]) {
    Error_Message("Not found the Parent");
    return;
  }
  cl::Constraint_Line& line = lines[static_cast<std::size_t>(i - 1)];
  if (line.child_count >= cl::Max_Children) {
    Error_Message("A constraint holds at most 50 parameters besides its own");
    return;
  }
  int n_line = 0;
  float m_line = 1.0f;
  split_code_of(name_part(line.text), n_line, m_line);
  if (n_line == 0 || names_of(t).empty()) return;  // the line's parameter has no number to share
  float factor = 1.0f;
  std::string name;
  if (!ask_parameter(t, nullptr, factor, name)) return;
  // Looked up before the child count grows, so a name without a codeword leaves the line as it
  // was.
  float* code = cg::Codeword_Of_Name(name);
  if (!code) return;
  const int c = ++line.child_count;
  line.child_ids[static_cast<std::size_t>(c - 1)] = 1000 * i + c;
  line.child_texts[static_cast<std::size_t>(c - 1)] =
      cl::Tree_Text(name, cl::Factor_Text(factor, true), cl::Child_Factor_Column);
  WDialogSelect(tab);
  WDialogTreeInsert(Trees[static_cast<std::size_t>(t)], 1000 * i + c, line.child_texts[static_cast<std::size_t>(c - 1)],
                    i, TreeChild);
  *code = cg::Make_Codeword(n_line, factor);
  Modified = true;
}

void Constraints_Dialog() {
  // Runs before Max_Lcode is read and the lists are built, so that both start from renumbered
  // codes.
  refresh_codes();
  Modified = false;
  N_Refinable = Job_Options.Max_Lcode;
  if (N_Refinable < 1) {
    Error_Message("Nor refinable parameters were found!");
    return;
  }
  // Named so that it lives to the end of the function; it is destroyed after the lists are freed
  // on the last line.
  const rp::Kept_Param_Names file_names;
  pn::Set_Param_Names(N_Refinable);
  for (std::size_t t = 0; t < 4; ++t) {
    cl::Lines[t].clear();
    cl::Line_Count[t] = 0;
  }
  // Two separate passes: the refined names of all four categories are collected before the first
  // constraint line is built.
  for (const char* key : Keys) rp::Collect_Refined_Params(key);
  for (const char* key : Keys) cl::Build_Constraint_Lines(key);
  register_dialogs();
  WDialogLoad(Dialog_Id);
  const bool vectors = has_vectors();
  // The page stays in the tab control but is disabled, and the loop below leaves its tree empty.
  if (!vectors) WDialogTabState(Tab_Control, Kvector_Page, FieldDisabled);
  for (int t = 0; t < 4; ++t)
    if (t != cl::Kvector_Tab || vectors) fill_tree(t);
  WDialogSelect(Dialog_Id);
  df::Run_Dialog(Dialog_Id, "dialog_constraints.htm", [&](int type) {
    if (type != MsgPushButton || es::Event.win != Dialog_Id) return false;
    const int button = es::Event.value1;
    if (button == 1) {
      // Without a change the renumbering is skipped, as it was already done on opening.
      if (Modified) refresh_codes();
      return true;
    }
    if (button == 2) return true;
    WDialogSelect(Dialog_Id);
    // The tab control reports the dialog identifier of the open page, not its position, and the
    // editing functions expect that identifier.
    int page = 0;
    WDialogGetTab(Tab_Control, page);
    if (tab_of(page) < 0) return false;
    switch (button) {
      case 1449: New_Constraint_Line(page); break;
      case 1454: Add_Constraint_Item(page); break;
      case 1455: Delete_Constraint_Item(page); break;
      case 1453: Modify_Constraint_Factor(page); break;
      default: break;
    }
    return false;
  });
  // The lists are shared with other modules and are needed only while the dialog runs, so they are
  // emptied on OK and Cancel alike.
  for (std::size_t t = 0; t < 4; ++t) cl::Lines[t].clear();
  cl::Used_Number.clear();
  rp::Free_Param_Lists();
}

}  // namespace constraints_dialog
