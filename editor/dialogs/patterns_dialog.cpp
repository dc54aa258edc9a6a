/*
 * Lets the user step through the patterns, add and delete them, weight them and open the dialogs
 * that edit the one shown. Walk holds the number of that pattern, and a move, addition or deletion
 * first saves the weight on screen, because the field is then reused for another pattern.
 * Add_Pattern and Remove_Pattern do the model side alone, keeping the per-pattern arrays and the
 * pattern count in step.
 */
#include "patterns_dialog.h"

#include <string>
#include <vector>

#include "background_dialogs.h"
#include "codewords.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "pattern_arrays.h"
#include "pattern_geometry_dialog.h"
#include "profile_data_dialog.h"
#include "refined_param_lists.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "scattering_sets_dialog.h"

namespace patterns_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;

// First to Last must stay consecutive, 1136 to 1141, because register_dialog numbers its six
// buttons First + i: i = 2 is 1138, Add.
enum Field : int {
  Pattern_Label = 1035, Weight = 1132, First = 1136, Previous = 1137, Add = 1138, Delete = 1139, Next = 1140,
  Last = 1141, Data_File = 1022, Background_Type = 1133, Excluded = 1134, Geometry = 1039, Scattering = 1129,
};

constexpr int Navigation[] = {First, Previous, Delete, Next, Last};
constexpr int Page_Buttons[] = {Data_File, Background_Type, Excluded, Geometry, Scattering};

void register_dialog() {
  DialogTable t{.id = Patterns_Dialog_Id, .title = "Patterns Information"};
  t.fields = {{.id = Pattern_Label, .kind = FieldStatic, .caption = "Pattern:", .bold = true},
              {.id = Weight, .kind = FieldReal, .caption = "Weight:", .beside = true, .low = 0.0, .high = 1.0,
               .format = "(f6.4)", .width = 8},
              {.id = 1050, .kind = FieldGroup, .caption = "Patterns"}};
  const char* tips[] = {"Initial", "Previous", "Add", "Del", "Next", "Last"};
  for (int i = 0; i < 6; ++i)
    t.fields.push_back({.id = First + i, .kind = FieldPushButton, .caption = tips[i], .parent = 1050, .beside = i > 0,
                        .width = 9});
  const char* pages[] = {"Data file/Peak shape", "Background Type", "Excluded Regions", "Geometry/IRF",
                         "User Scatt. Factors"};
  t.fields.push_back({.id = 1051, .kind = FieldGroup, .caption = "Pattern"});
  // Buttons 0 and 3 are not placed beside the one before, so the five stand in rows of three and
  // two.
  for (int i = 0; i < 5; ++i)
    t.fields.push_back({.id = Page_Buttons[i], .kind = FieldPushButton, .caption = pages[i], .parent = 1051,
                        .beside = i % 3 != 0, .width = 20});
  t.fields.insert(t.fields.end(), {{.id = 9, .kind = FieldPushButton, .caption = "Help"},
                                   {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                                   {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}});
  WDialogRegister(t);
}

// The dialog's state: the pattern shown.
struct Walk {
  // Counts from 1; 0 means that there is no pattern, and store_weight and show then leave W_PAT
  // alone.
  int current = 0;

  // Must run while current still names the pattern on screen and the main dialog is the selected
  // one.
  void store_weight() const {
    if (current >= 1) df::Get_Real(Weight, Head.W_PAT(current));
  }
  void show() const {
    WDialogPutString(Pattern_Label, "Pattern: " + std::to_string(current) + "/" + std::to_string(rd::NUM_PATT));
    if (current >= 1) dialog_fields::Show_Real(Weight, Head.W_PAT(current), "(f6.4)");
  }
  void go(int to) {
    store_weight();
    current = to;
    show();
    // At either end the buttons that lead further that way are disabled. This needs at least one
    // pattern, with current between 1 and NUM_PATT.
    const bool first = current == 1, last = current == rd::NUM_PATT;
    df::Set_States({First, Previous}, first ? FieldDisabled : FieldEnabled);
    df::Set_States({Next, Last}, last ? FieldDisabled : FieldEnabled);
    df::Set_States({Delete}, FieldEnabled);
  }
  void add() {
    store_weight();
    if (!Add_Pattern() && rd::NUM_PATT < control_file_commands::Editor_Max_Patterns) {
      latx_gui_messages::Error_Message("The new pattern could not be made");
      return;
    }
    current = rd::NUM_PATT;
    WDialogFieldState(Weight, FieldEnabled);
    Head.W_PAT(current) = 1.0f;
    show();
    // A lone pattern has nowhere to move to; a later one is added at the end, so only the way back
    // is open.
    if (rd::NUM_PATT == 1) {
      df::Set_States({First, Previous, Next, Last}, FieldDisabled);
      df::Set_States({Delete}, FieldEnabled);
      for (const int page : Page_Buttons) WDialogFieldState(page, FieldEnabled);
    } else {
      df::Set_States({First, Previous, Delete}, FieldEnabled);
      df::Set_States({Next, Last}, FieldDisabled);
    }
  }
  void remove() {
    store_weight();
    if (current < 1) return;
    Remove_Pattern(current);
    // The patterns after the deleted one have moved down, so current now names its successor. With
    // three patterns, deleting 2 shows the former 3 as 2, deleting 3 shows 2, and deleting the
    // only pattern of a file gives 0.
    if (current > rd::NUM_PATT) current = rd::NUM_PATT;
    show();
    // The first of several patterns matches no branch: its buttons already have the right states,
    // First and Previous disabled and the others enabled.
    if (current == 0) {
      df::Set_States({First, Previous, Delete, Next, Last}, FieldDisabled);
    } else if (current == 1 && rd::NUM_PATT == 1) {
      df::Set_States({First, Previous, Next, Last}, FieldDisabled);
      df::Set_States({Delete}, FieldEnabled);
    } else if (current == rd::NUM_PATT && current > 1) {
      df::Set_States({First, Previous, Delete}, FieldEnabled);
      df::Set_States({Next, Last}, FieldDisabled);
    } else if (current != 1) {
      df::Set_States({First, Previous, Delete, Next, Last}, FieldEnabled);
    }
    if (rd::NUM_PATT == 0) {
      for (const int page : Page_Buttons) WDialogFieldState(page, FieldDisabled);
      WDialogFieldState(Weight, FieldDisabled);
    }
  }
};

// Returns when the pattern's dialog has closed. That dialog has selected windows of its own, so
// the main one is selected again for the field calls of Walk. A number without a case opens
// nothing.
void open_page(int button, int& p) {
  switch (button) {
    case Data_File: profile_data_dialog::Profile_Data_Dialog(p); break;
    case Geometry: pattern_geometry_dialog::Pattern_Geometry_Dialog(p); break;
    case Scattering: scattering_sets_dialog::Scattering_Sets_Dialog(p); break;
    case Background_Type: background_dialogs::Background_Mode_Dialog(p); break;
    case Excluded: background_dialogs::Exclude_Regions_Dialog(p); break;
    default: break;
  }
  WDialogSelect(Patterns_Dialog_Id);
}

}  // namespace

bool Add_Pattern() {
  // The limit is tested first, so that the arrays are not enlarged for a pattern that is refused,
  // and the count rises only after Increase_Patterns has succeeded.
  if (rd::NUM_PATT >= control_file_commands::Editor_Max_Patterns || !pattern_arrays::Increase_Patterns()) return false;
  const int n = ++rd::NUM_PATT;
  Patterns(n) = Pattern_Type{};
  Pattern_Inputs(n) = Pattern_Input_Type{};
  for (int k = 1; k <= rd::NPHT; ++k) Phase_Patterns(k, n) = Phase_Pattern_Type{};
  lsu::assign_text(run_files::Data_File_Name(n), "");
  lsu::assign_text(run_files::Data_File_Ext(n), "");
  lsu::assign_text(run_files::Resolution_File_Name(n), "");
  resolution_file::Resolution_Data(n) = resolution_file::Resolution_Type{};
  resolution_file::Irf_Lists(n) = resolution_file::Irf_List_Type{};
  Head.W_PAT(n) = 1.0f;
  Head.Patt_Flag(n) = 1;
  return true;
}

void Remove_Pattern(int p) {
  refined_param_lists::Follow_Limit_Names([p] {
    // Collected while pattern p is still in the model, because Close_Up_Codes is handed the
    // numbers that were in use before the removal.
    const std::vector<int> in_use = codewords::Numbers_In_Use();
    // A pattern with others after it is deleted from among them, and the last of several is cut
    // off the end. The only pattern takes neither branch: the arrays stay as they are and just the
    // count falls to 0.
    if (p < rd::NUM_PATT)
      pattern_arrays::Delete_Pattern(p);
    else if (rd::NUM_PATT > 1)
      pattern_arrays::Decrease_Patterns(p);
    rd::NUM_PATT = std::max(rd::NUM_PATT - 1, 0);
    control_file_commands::Close_Up_Codes(in_use);
  });
}

void Patterns_Dialog() {
  register_dialog();
  WDialogLoad(Patterns_Dialog_Id);
  WDialogSetRange(Weight, 0.0, 1.0);
  Walk walk;
  walk.current = rd::NUM_PATT > 0 ? 1 : 0;
  walk.show();
  // The weight of a lone pattern is closed while Single_Layout is set; Walk::add opens it again.
  if (rd::NUM_PATT == 1) {
    if (Head.Single_Layout) WDialogFieldState(Weight, FieldDisabled);
    df::Set_States({First, Previous, Next, Last}, FieldDisabled);
  } else if (rd::NUM_PATT == 0) {
    df::Set_States({First, Previous, Delete, Next, Last, Weight}, FieldDisabled);
    for (const int page : Page_Buttons) WDialogFieldState(page, FieldDisabled);
  } else {
    df::Set_States({First, Previous}, FieldDisabled);
  }
  if (Job_Options.Cry != 0) WDialogFieldState(Background_Type, FieldDisabled);
  df::Run_Dialog(Patterns_Dialog_Id, "dialog_patterns.htm", [&](int type) {
    if (type != MsgPushButton || es::Event.win != Patterns_Dialog_Id) return false;
    switch (es::Event.value1) {
      case First: walk.go(1); break;
      case Previous: walk.go(std::max(walk.current - 1, 1)); break;
      case Next: walk.go(std::min(walk.current + 1, rd::NUM_PATT)); break;
      case Last: walk.go(rd::NUM_PATT); break;
      case Add: walk.add(); break;
      case Delete: walk.remove(); break;
      case 1:
        // The other weights were saved when their patterns were left, so only the one on screen
        // remains. Single_Layout is kept for exactly one pattern and dropped for any other count.
        walk.store_weight();
        if (rd::NUM_PATT != 1) Head.Single_Layout = false;
        return true;
      case 2: return true;
      default:
        if (walk.current >= 1) open_page(es::Event.value1, walk.current);
        break;
    }
    return false;
  });
}

}  // namespace patterns_dialog
