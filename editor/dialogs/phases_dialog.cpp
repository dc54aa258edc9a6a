/*
 * Shows one phase at a time and moves its values between the fields and the model through Walk,
 * whose current is the phase on screen. Phases_Dialog registers and loads the dialog, sets the
 * starting states, then leaves the messages to a lambda that calls go, add, remove or a
 * sub-dialog. Both go and add call store first, because store writes to Phases(current) and that
 * number is about to change. Add_Phase and Remove_Phase change the model at once, so Cancel drops
 * no more than the fields not yet stored.
 */
#include "phases_dialog.h"

#include <cmath>
#include <string>
#include <vector>

#include "codewords.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "phase_arrays.h"
#include "phase_contribution_dialog.h"
#include "refined_param_lists.h"
#include "run_dimensions.h"
#include "symmetry_dialog.h"

namespace phases_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;

// First to Last must stay consecutive and in this order, since register_dialog numbers the six
// buttons as First + i. The ATZ radio pair is read by position counted from Atz_Auto: 1 is
// Atz_Auto, 2 is Atz_User.
enum Field : int {
  Name = 1239, Kind = 1270, Atz_Auto = 1205, Atz_User = 1206, Atz = 1268, Contribution = 1283, Symmetry = 1232,
  First = 1136, Previous = 1137, Add = 1138, Delete = 1139, Next = 1140, Last = 1141,
};

// Equals 0x800000: 128 in the third byte and zero in the two lower ones.
constexpr int Navy = 128 * 65536;

// The texts of the Kind list pair by position with Jbt_Of_Entry, so an entry added or moved here
// needs the same change there. For example the 12th text, the commensurate modulated structure,
// reads index 11 and gives Jbt 15.
void register_dialog() {
  DialogTable t{.id = Phases_Dialog_Id, .title = "Phases Information"};
  t.fields = {{.id = 1050, .kind = FieldGroup, .caption = "General Information on Phases"},
              {.id = Name, .kind = FieldText, .caption = "Name of Phase :", .parent = 1050, .max_length = 164, .width = 50},
              {.id = Kind, .kind = FieldCombo, .caption = "Calculation:", .parent = 1050,
               .options = {"Structural Model (Rietveld Method)", "Magnetic Phase (Rietveld Method)",
                           "Magnetic Phase with magnetic moments in spherical mode (Rietveld Method)",
                           "Profile Matching with constant scale factor",
                           "Profile Matching with constant scale factor using CODFILn.HKL external file",
                           "Profile Matching with constant relative intensities",
                           "Profile Matching with constant relative intensities using CODFILn.HKL external file",
                           "Intensities of nuclear reflections are calculated using Rigid Body",
                           "Intensities of magnetic reflections are calculated using conical magnetic structures in real space",
                           "Nuclear and Magnetic phase", "Nuclear and Magnetic phase using spherical components",
                           "Commensurate modulated crystal structure",
                           "Commensurate modulated structure with spherical components for magnetic contribution",
                           "Phase described by symmetry modes"},
               .option = 1},
              {.id = 1010, .kind = FieldStatic, .caption = "Coefficient to calculate the weight percentage of the Phase:",
               .parent = 1050},
              {.id = Atz_Auto, .kind = FieldRadio, .caption = "Calculated automatically", .parent = 1050, .checked = true},
              {.id = Atz_User, .kind = FieldRadio, .caption = "Provided by user", .parent = 1050, .beside = true},
              {.id = Atz, .kind = FieldReal, .parent = 1050, .beside = true, .text = "0.0000", .low = 0.0, .high = 1.0e15,
               .format = "(f8.2)", .width = 12},
              {.id = Contribution, .kind = FieldPushButton, .caption = "Contribution to Patterns", .parent = 1050,
               .width = 24},
              {.id = 1011, .kind = FieldStatic,
               .caption = "Contribution to patterns, preferred orientation direction, reflection list, ...", .parent = 1050,
               .beside = true},
              {.id = Symmetry, .kind = FieldPushButton, .caption = "Symmetry", .parent = 1050, .width = 24},
              {.id = 1012, .kind = FieldStatic,
               .caption = "Space Group symbol/number, symmetry operators, basis functions, etc", .parent = 1050,
               .beside = true},
              {.id = 1051, .kind = FieldGroup, .caption = "Phases"}};
  const char* captions[] = {"Initial", "Previous", "Add", "Del", "Next", "Last"};
  // The captions follow the order of the ids: i = 3 gives 1136 + 3 = 1139, which is Delete, with
  // the caption "Del".
  for (int i = 0; i < 6; ++i)
    t.fields.push_back({.id = First + i, .kind = FieldPushButton, .caption = captions[i], .parent = 1051,
                        .beside = i > 0, .width = 9, .colour = Navy});
  t.fields.insert(t.fields.end(), {{.id = 9, .kind = FieldPushButton, .caption = "Help"},
                                   {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                                   {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}});
  WDialogRegister(t);
}

struct Walk {
  // Counts from 1 to Nph; 0 stands for a model without phases, so a method that indexes Phases has
  // to test for it first.
  int current = 0;

  // The ATZ field by the radio chosen: 0 greyed, or the stored ATZ.
  void atz_field() const {
    // Reads the radio buttons and not the model, so the right button has to be set before this
    // runs.
    const bool user = df::Radio_Position(Atz_Auto) == 2;
    WDialogFieldState(Atz, user ? FieldEnabled : FieldDisabled);
    dialog_fields::Show_Real(Atz, user && current >= 1 ? Phases(current).ATZ : 0.0, "(f8.2)");
  }
  void show(bool first_kind = false) const {
    WDialogSetTitle("Phase Information: Phase " + std::to_string(current));
    // With no phase only the title changes, and the ATZ field is not touched; a caller that needs
    // it set calls atz_field itself.
    if (current < 1) return;
    WDialogPutString(Name, Phases(current).Phase_Name);
    // With first_kind the list goes to entry 1, whose Jbt is 0, without looking at the phase's own
    // Jbt.
    const int entry = first_kind ? 1 : df::Entry_Of(Jbt_Of_Entry, Phases(current).Jbt);
    if (entry > 0) WDialogPutOption(Kind, entry);
    atz_field();
  }
  // The name, kind and ATZ of the phase shown into the model.
  void store() const {
    if (current < 1) return;
    Phase_Type& ph = Phases(current);
    std::string name;
    WDialogGetString(Name, name);
    lsu::assign_text(ph.Phase_Name, name);
    // Menu entries count from 1 and the array from 0: entry 4 reads index 3 and stores Jbt 2.
    // Outside 1 to 14 the phase keeps its Jbt.
    if (const int entry = df::Menu_Option(Kind); entry >= 1 && entry <= 14) ph.Jbt = Jbt_Of_Entry[static_cast<std::size_t>(entry - 1)];
    // Zero is how the model records an automatic coefficient; Phases_Dialog tests for it when it
    // opens.
    if (df::Radio_Position(Atz_Auto) == 1)
      ph.ATZ = 0.0f;
    else
      df::Get_Real(Atz, ph.ATZ);
  }
  // Moving to the phase already shown is harmless: its fields are stored and shown again. The
  // button states come from the new position, so with a single phase it is both first and last and
  // all four walking buttons go grey.
  void go(int to) {
    store();
    current = to;
    show();
    const bool first = current == 1, last = current == Job_Options.Nph;
    df::Set_States({First, Previous}, first ? FieldDisabled : FieldEnabled);
    df::Set_States({Next, Last}, last ? FieldDisabled : FieldEnabled);
    df::Set_States({Delete}, FieldEnabled);
  }
  void add() {
    store();
    Add_Phase();
    current = Job_Options.Nph;
    show(true);
    df::Set_States({First, Previous}, current == 1 ? FieldDisabled : FieldEnabled);
    df::Set_States({Delete}, FieldEnabled);
    df::Set_States({Next, Last}, FieldDisabled);
    // The first phase of an empty model brings back the fields that were greyed while there was
    // nothing to edit.
    if (Job_Options.Nph == 1) df::Set_States({Contribution, Symmetry, Name, Kind}, FieldEnabled);
  }
  // Nothing is stored first, since the fields on screen belong to the phase that is going away.
  void remove() {
    if (current < 1) return;
    Remove_Phase(current);
    // The number normally stays, so the phase that moved down is shown: deleting 2 of 3 shows the
    // former 3 as 2. Deleting 3 of 3 steps back to 2, and deleting the sole phase gives 0.
    if (current > Job_Options.Nph) current = Job_Options.Nph;
    show();
    const int nph = Job_Options.Nph;
    // Phase 1 with others still after it matches none of these branches. Its buttons already stand
    // right, because phase 1 was also the one shown before the deletion.
    if (current == 0) {
      df::Set_States({First, Previous, Delete, Next, Last}, FieldDisabled);
    } else if (current == 1 && nph == 1) {
      df::Set_States({First, Previous, Next, Last}, FieldDisabled);
      df::Set_States({Delete}, FieldEnabled);
    } else if (current == nph && nph > 1) {
      df::Set_States({First, Previous, Delete}, FieldEnabled);
      df::Set_States({Next, Last}, FieldDisabled);
    } else if (current != 1) {
      df::Set_States({First, Previous, Delete, Next, Last}, FieldEnabled);
    }
    if (nph == 0) df::Set_States({Contribution, Symmetry, Name, Kind}, FieldDisabled);
  }
};

}  // namespace

// The limit is tested before the count goes up, so a refusal leaves the model as it was. The new
// slot is reset for the phase and for all its patterns, because Remove_Phase leaves old values
// behind when it drops the last phase.
bool Add_Phase() {
  if (Job_Options.Nph >= Max_Phases) return false;
  const int n = ++Job_Options.Nph;
  Phases(n) = Phase_Type{};
  for (int p = 1; p <= rd::Max_Patterns; ++p) Phase_Patterns(n, p) = Phase_Pattern_Type{};
  return true;
}

// The numbers in use are collected while the phase is still there, and Close_Up_Codes gets that
// earlier list once the phase is gone. The last phase needs no moving: lowering Nph is enough to
// drop it.
void Remove_Phase(int n) {
  refined_param_lists::Follow_Limit_Names([n] {
    const std::vector<int> in_use = codewords::Numbers_In_Use();
    if (n < Job_Options.Nph) phase_arrays::Delete_Phase(n);
    Job_Options.Nph = std::max(Job_Options.Nph - 1, 0);
    control_file_commands::Close_Up_Codes(in_use);
  });
}

void Phases_Dialog() {
  register_dialog();
  WDialogLoad(Phases_Dialog_Id);
  Walk walk;
  const int nph = Job_Options.Nph;
  walk.current = nph >= 1 ? 1 : 0;
  if (nph == 0) {
    df::Set_States({First, Previous, Delete, Next, Last, Contribution, Symmetry, Name, Kind}, FieldDisabled);
  } else {
    WDialogSetTitle("Phase Information: Phase 1");
    df::Set_States(nph == 1 ? std::initializer_list<int>{First, Previous, Next, Last} : std::initializer_list<int>{First, Previous},
               FieldDisabled);
  }
  // The tolerance makes a tiny coefficient count as automatic: an ATZ of 0.0005 selects Atz_Auto,
  // and store then writes 0.
  const bool automatic = nph >= 1 && std::fabs(Phases(1).ATZ) <= 0.001f;
  // Has to come before walk.show, which greys or fills the ATZ field by the button chosen here.
  WDialogPutRadioButton(automatic ? Atz_Auto : Atz_User);
  if (rd::NUM_PATT == 0) WDialogFieldState(Contribution, FieldDisabled);
  // A single phase with a single pattern is made to contribute without asking. This happens on
  // opening, so it also holds after Cancel; OK repeats it because phases may have been added or
  // deleted meanwhile.
  if (nph == 1 && rd::NUM_PATT == 1) Phase_Patterns(1, 1).Cont = 1;
  walk.show();
  // walk.show returns before the ATZ field when there is no phase, so the field is set here.
  if (nph == 0) walk.atz_field();
  const es::Accepting changes({MsgFieldChanged});
  df::Run_Dialog(Phases_Dialog_Id, "dialog_phases.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged && e.win == Phases_Dialog_Id && e.value1 == e.value2 &&
        (e.value1 == Atz_Auto || e.value1 == Atz_User)) {
      walk.atz_field();
      return false;
    }
    if (type != MsgPushButton || e.win != Phases_Dialog_Id) return false;
    switch (e.value1) {
      case First: walk.go(1); break;
      // The clamps here and for Next keep current between 1 and Nph even at either end.
      case Previous: walk.go(std::max(walk.current - 1, 1)); break;
      case Next: walk.go(std::min(walk.current + 1, Job_Options.Nph)); break;
      case Last: walk.go(Job_Options.Nph); break;
      case Add: walk.add(); break;
      case Delete: walk.remove(); break;
      case Symmetry: {
        // Takes the kind from the list as it stands, since a newly chosen one does not reach Jbt
        // until store runs. The model's Jbt serves when no entry is chosen.
        const int entry = df::Menu_Option(Kind);
        int type = entry >= 1 ? Jbt_Of_Entry[static_cast<std::size_t>(entry - 1)] : Phases(walk.current).Jbt;
        symmetry_dialog::Symmetry_Dialog(walk.current, type);
        break;
      }
      case Contribution: phase_contribution_dialog::Phase_Contribution_Dialog(walk.current); break;
      case 1:
        walk.store();
        if (Job_Options.Nph == 1 && rd::NUM_PATT == 1) Phase_Patterns(1, 1).Cont = 1;
        return true;
      case 2: return true;
      default: break;
    }
    // A sub-dialog may have left another dialog selected, and the field calls that follow need
    // this one.
    WDialogSelect(Phases_Dialog_Id);
    return false;
  });
}

}  // namespace phases_dialog
