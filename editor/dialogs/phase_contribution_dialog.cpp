/*
 * Edits how one phase contributes to the patterns, with a tab page for each of up to seven.
 * Phase_Contribution_Dialog fills the pages from the model and then handles messages: a changed
 * field updates those that depend on it, a change of tab stores the page left and fills the page
 * entered, and OK stores them all. The pages share one set of field numbers, so
 * Fill_Contribution_Page and Store_Contribution_Page work on whichever page the caller has
 * selected.
 */
#include "phase_contribution_dialog.h"

#include <cstdlib>
#include <string>

#include "control_model.h"
#include "control_writer.h"
#include "dialog_fields.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "profile_layouts.h"
#include "run_dimensions.h"
#include "runtime_format.h"

namespace phase_contribution_dialog {

namespace {

using namespace gui;
using namespace control_model;
namespace df = dialog_fields;
namespace es = editor_state;
namespace rd = run_dimensions;

enum Field : int {
  Tabs = 1170, Contributes = 1300, First_Type = 1301, Shape = 1307, Own_Shape = 1286, Global_Shape = 1288,
  Reflections = 1308, Special = 1568, Brind = 1309, Rmua = 1313, Rmub = 1314, Rmuc = 1315, Rmub_Label = 1317,
  Rmuc_Label = 1318,
};

constexpr std::array<int, 6> Types = {0, 1, -1, 2, 3, -3};                              // Jtyp of each radio
// Follows the order of the Shape list, which is not that of the codes: entry 5, the numerical
// profile, is Npr 8, and entry 10 is Npr 7.
constexpr std::array<int, 13> Shapes = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};       // Npr of entries 1..13
// Entry 6, integrated intensities, is Irf 4. Code that reads the list tests for 6 and code that
// reads the model tests for 4.
constexpr std::array<int, 6> Sources = {0, -1, 1, 2, 3, 4};                              // Irf of each entry

constexpr const char* Cluster_1 = " Reflections on same cluster: Condition I";
constexpr const char* Cluster_2 = " Reflections on same cluster: Condition II";

// The fields closed while the phase does not contribute. Contributes is not among them, so that
// the user can tick it again.
constexpr int Pattern_Fields[] = {First_Type, First_Type + 1, First_Type + 2, First_Type + 3, First_Type + 4,
                                  First_Type + 5, Shape, Own_Shape, Global_Shape, Reflections, Brind, Rmua, Rmub, Rmuc};

// Only the page number and the title depend on p; the field numbers are the same on each page,
// which is why a page must be selected before its fields are used. p must be 1 to 7, since it
// indexes Pages as p - 1.
DialogTable page(int p) {
  const char* types[] = {"X-Ray", "Neutron (Constant Wavelength)", "Neutron (T.O.F)", "Pattern Calculation (X-Ray)",
                         "Pattern Calculation (Neutron - Constant Wavelength)", "Pattern Calculation (Neutron - T.O.F.)"};
  DialogTable t{.id = Pages[static_cast<std::size_t>(p - 1)], .title = "Pattern " + std::to_string(p),
                .fields = {{.id = Contributes, .kind = FieldCheckBox, .caption = "Current Phase contributes to the pattern"},
                           {.id = 1079, .kind = FieldGroup, .caption = "Type of Pattern"}}};
  for (int k = 0; k < 6; ++k)
    t.fields.push_back({.id = First_Type + k, .kind = FieldRadio, .caption = types[k], .parent = 1079,
                        .beside = k % 2 == 1, .checked = k == 0});
  t.fields.insert(
      t.fields.end(),
      {{.id = 1097, .kind = FieldGroup, .caption = "Peak Shape"},
       {.id = Shape, .kind = FieldCombo, .parent = 1097,
        .options = {"Cauchy (Lorentzian)", "Gaussian", "Modified 1 Lorentzian", "Modified 2 Lorentzian", "Numerical profile",
                    "Pearson VII", "Pseudo-Voigt", "Pseudo-Voigt * Axial divergence asymmetry", "Split pseudo-Voigt",
                    "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry", "Tripled pseudo-Voigt",
                    "T.O.F. p-Voigt * B-t-B exponentials",
                    "T.O.F. p-Voigt * B-t-B exponentials (TOF as a function of d-spacing)",
                    "T.O.F. Ikeda-Carpenter * p-Voigt"},
        .option = 1},
       {.id = Own_Shape, .kind = FieldRadio, .caption = "Codefil.shp", .parent = 1097, .beside = true, .checked = true},
       {.id = Global_Shape, .kind = FieldRadio, .caption = "Global.shp", .parent = 1097, .beside = true},
       {.id = 1015, .kind = FieldGroup, .caption = "Intensities"},
       {.id = Reflections, .kind = FieldCombo, .caption = "Reflection list:", .parent = 1015,
        .options = {"Automatically generated from the Space Group symbol",
                    "Satellite reflections are generated automatically from Space group symbol",
                    "H,K,L,Mult (read from CODFILn.HKL)", "H,K,L,Mult,Intensity (read from CODFILn.HKL)",
                    "H,K,L,Mult, Freal, Fimag (read from CODFILn.HKL)", "Integrated Intensities"},
        .option = 1},
       {.id = Special, .kind = FieldCheckBox,
        .caption = "Use special control of parameters for peak overlap, rejected reflections for current phase"},
       {.id = 1013, .kind = FieldStatic, .caption = "Brindley coefficient:"},
       {.id = Brind, .kind = FieldReal, .beside = true, .text = "0.0000", .format = "(f7.3)", .width = 8},
       {.id = 1316, .kind = FieldStatic, .caption = "Global weight of the integrated intensity data vs profile data:"},
       {.id = Rmua, .kind = FieldReal, .beside = true, .text = "0.0000", .format = "(f7.3)", .width = 8},
       {.id = Rmub_Label, .kind = FieldStatic, .caption = "Factor for excluding reflections [  I < Factor * Sigma(I) ]:"},
       {.id = Rmub, .kind = FieldReal, .beside = true, .text = "0.0000", .format = "(f7.3)", .width = 8},
       {.id = Rmuc_Label, .kind = FieldStatic, .caption = "Weights are divided by reduced Chi**2 of precedent cycle:"},
       {.id = Rmuc, .kind = FieldReal, .beside = true, .text = "0.0000", .format = "(f7.3)", .width = 8}});
  return t;
}

void register_dialog() {
  // Seven pages are registered whatever the number of patterns, because the tab field lists the
  // whole of Pages; those without a pattern are disabled after loading.
  for (int p = 1; p <= 7; ++p) WDialogRegister(page(p));
  WDialogRegister({.id = Contribution_Id, .title = "Pattern Contribution Information",
                   .fields = {{.id = Tabs, .kind = FieldTab, .pages = {Pages.begin(), Pages.end()}},
                              {.id = 9, .kind = FieldPushButton, .caption = "Help"},
                              {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
                              {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// Tells whether Rmub and Rmuc carry the two cluster captions for phase i. Jbt counts with either
// sign, so 2 and -2 both qualify when Jvi is 11.
bool cluster_labels(int i) { return Phases(i).Jvi == 11 && std::abs(Phases(i).Jbt) == 2; }

// The reflection-list rule: the global weight is used with integrated intensities only.
void reflection_rule(int i) {
  // Reads the list on the selected page and not the model, so that the fields follow a choice that
  // is not stored yet.
  if (df::Menu_Option(Reflections) == 6) {
    WDialogFieldState(Rmua, FieldEnabled);
    WDialogPutString(Rmub_Label, "Factor for excluding reflections [ < Factor * Sigma(I)]: ");
    WDialogPutString(Rmuc_Label, "Weights are divide by reduced Chi**2 of precedent cycle: ");
  } else {
    WDialogFieldState(Rmua, FieldDisabled);
    if (cluster_labels(i)) {
      WDialogPutString(Rmub_Label, Cluster_1);
      WDialogPutString(Rmuc_Label, Cluster_2);
    }
  }
}

// The choice between the two shape files goes with the numerical profile alone, entry 5 of the
// list.
void shape_buttons() {
  const int state = df::Menu_Option(Shape) == 5 ? FieldEnabled : FieldDisabled;
  WDialogFieldState(Own_Shape, state);
  WDialogFieldState(Global_Shape, state);
}

void set_pattern_fields(int state) {
  for (const int field : Pattern_Fields) WDialogFieldState(field, state);
}

}  // namespace

// Shows phase i in pattern p on the selected page. With Cont 0 it stops once the pattern fields
// are disabled, and with More 0 once the four coefficients are, so their values are not put on the
// page.
void Fill_Contribution_Page(int i, int p) {
  const Phase_Pattern_Type& kp = Phase_Patterns(i, p);
  if (kp.Cont == 0) {
    set_pattern_fields(FieldDisabled);
    return;
  }
  WDialogPutCheckBox(Contributes, 1);
  if (const int e = df::Entry_Of(Types, kp.Jtyp)) WDialogPutRadioButton(First_Type + e - 1);
  // Both buttons start disabled and are opened again for Npr 8 only, the rule that shape_buttons
  // applies to the list.
  WDialogFieldState(Own_Shape, FieldDisabled);
  WDialogFieldState(Global_Shape, FieldDisabled);
  if (const int e = df::Entry_Of(Shapes, kp.Npr); e > 0 && kp.Npr <= 12) WDialogPutOption(Shape, e);
  if (kp.Npr == 8) {
    WDialogFieldState(Own_Shape, FieldEnabled);
    WDialogFieldState(Global_Shape, FieldEnabled);
  }
  // Irf -4 is shown as the same entry as 4, integrated intensities. An Irf without an entry leaves
  // the list as it is.
  if (const int e = df::Entry_Of(Sources, kp.Irf == -4 ? 4 : kp.Irf)) WDialogPutOption(Reflections, e);
  if (Phases(i).More == 0) {
    WDialogPutCheckBox(Special, 0);
    for (const int field : {Brind, Rmua, Rmub, Rmuc}) WDialogFieldState(field, FieldDisabled);
    return;
  }
  WDialogPutCheckBox(Special, 1);
  dialog_fields::Show_Real(Brind, kp.Brind, "(f7.3)");
  // The rule of reflection_rule, read from the model: RMua is shown for Irf 4 only, and otherwise
  // the other two fields may take the cluster captions.
  if (kp.Irf == 4) {
    dialog_fields::Show_Real(Rmua, kp.RMua, "(f7.3)");
  } else {
    WDialogFieldState(Rmua, FieldDisabled);
    if (cluster_labels(i)) {
      WDialogPutString(Rmub_Label, Cluster_1);
      WDialogPutString(Rmuc_Label, Cluster_2);
    }
  }
  dialog_fields::Show_Real(Rmub, kp.RMub, "(f7.3)");
  dialog_fields::Show_Real(Rmuc, kp.RMuc, "(f7.3)");
}

// Takes the selected page into the model. With Contributes unticked only Cont changes, and with
// Special unticked the four coefficients are left alone, so earlier values stay in the model.
void Store_Contribution_Page(int i, int p) {
  Phase_Pattern_Type& kp = Phase_Patterns(i, p);
  if (df::Check_State(Contributes) == 0) {
    kp.Cont = 0;
    return;
  }
  kp.Cont = 1;
  // Positions count from 1 and the tables from 0: the fourth button gives Types[3], Jtyp 2. A
  // position outside the table leaves the code as it was.
  if (const int position = df::Radio_Position(First_Type); position >= 1) kp.Jtyp = Types[static_cast<std::size_t>(position - 1)];
  if (const int e = df::Menu_Option(Shape); e >= 1 && e <= 13) kp.Npr = Shapes[static_cast<std::size_t>(e - 1)];
  // Asked before Irf is replaced, because Follow_Layout is to be told what held before the change.
  const bool integrated = control_writer::Integrated_Block(i, p);
  if (const int e = df::Menu_Option(Reflections); e >= 1 && e <= 6) kp.Irf = Sources[static_cast<std::size_t>(e - 1)];
  profile_layouts::Follow_Layout(i, p, integrated);
  if (df::Check_State(Special) == 0) {
    Phases(i).More = 0;
    return;
  }
  Phases(i).More = 1;
  df::Get_Real(Brind, kp.Brind);
  if (kp.Irf == 4) df::Get_Real(Rmua, kp.RMua);
  df::Get_Real(Rmub, kp.RMub);
  df::Get_Real(Rmuc, kp.RMuc);
}

void Phase_Contribution_Dialog(int& i) {
  register_dialog();
  WDialogLoad(Contribution_Id);
  WDialogSetTitle(runtime_format::format_line("(a,i3)", "Pattern Contribution Information for Phase ", i));
  // There are seven pages, so the count is capped there; the pages above npatt are disabled and
  // the loops below leave them out.
  const int npatt = std::min(rd::NUM_PATT, 7);
  for (int p = npatt + 1; p <= 7; ++p) WDialogTabState(Tabs, Pages[static_cast<std::size_t>(p - 1)], FieldDisabled);
  // Every pattern's page from the model, so that OK stores no page of resource values.
  for (int p = 1; p <= npatt; ++p) {
    WDialogSelect(Pages[static_cast<std::size_t>(p - 1)]);
    Fill_Contribution_Page(i, p);
  }
  // Going down from the last pattern leaves front at the lowest one that the phase contributes to:
  // with patterns 2 and 4 of 5 it ends at 2. With none it stays 1.
  int front = 1;
  for (int p = npatt; p >= 1; --p)
    if (Phase_Patterns(i, p).Cont != 0) front = p;
  WDialogSelect(Contribution_Id);
  WDialogPutTab(Tabs, Pages[static_cast<std::size_t>(front - 1)]);
  const es::Accepting changes({MsgFieldChanged, MsgTabChanged});
  // Gives the pattern of a page, or 0 for any other window, which lets the handler tell the pages
  // from the main dialog.
  const auto pattern_of = [](int page) {
    for (int p = 1; p <= 7; ++p)
      if (Pages[static_cast<std::size_t>(p - 1)] == page) return p;
    return 0;
  };
  df::Run_Dialog(Contribution_Id, "dialog_phapatcontrib.htm", [&](int type) {
    const MessageRecord& e = es::Event;
    if (type == MsgFieldChanged && pattern_of(e.win) > 0 && e.value1 == e.value2) {
      WDialogSelect(e.win);
      if (e.value1 == Contributes) {
        const bool on = df::Check_State(Contributes) != 0;
        // Ticking enables all the pattern fields at once, so the two rules have to run afterwards
        // to close the shape buttons and Rmua where the lists call for it.
        set_pattern_fields(on ? FieldEnabled : FieldDisabled);
        if (on) {
          shape_buttons();
          reflection_rule(i);
        }
      } else if (e.value1 == Shape) {
        shape_buttons();
      } else if (e.value1 == Reflections) {
        reflection_rule(i);
      } else if (e.value1 == Special) {
        if (df::Check_State(Special)) {
          // Rmua is left out of this loop because it also needs entry 6, integrated intensities.
          for (const int field : {Brind, Rmub, Rmuc}) WDialogFieldState(field, FieldEnabled);
          WDialogFieldState(Rmua, df::Menu_Option(Reflections) == 6 ? FieldEnabled : FieldDisabled);
        } else {
          latx_gui_messages::Info_Message("Disabling this option could be affect other options. See the manual");
          WDialogSelect(e.win);
          for (const int field : {Brind, Rmua, Rmub, Rmuc}) WDialogFieldState(field, FieldDisabled);
        }
      }
      WDialogSelect(Contribution_Id);
    } else if (type == MsgTabChanged && e.win == Contribution_Id) {
      // value3 is the page left and value2 the page entered. Storing comes first because More
      // belongs to the phase and not to the pattern: the page entered then shows the tick just
      // stored. A page left this way is already in the model if Cancel follows.
      if (const int left = pattern_of(e.value3); left > 0) {
        WDialogSelect(e.value3);
        Store_Contribution_Page(i, left);
      }
      if (const int entered = pattern_of(e.value2); entered > 0) {
        WDialogSelect(e.value2);
        Fill_Contribution_Page(i, entered);
      }
      WDialogSelect(Contribution_Id);
    } else if (df::Pressed(type, Contribution_Id, 1)) {
      // Pages that were never opened are stored too, from the values filled in before the loop
      // began. Each is selected in turn because Store_Contribution_Page reads the selected page.
      for (int p = 1; p <= npatt; ++p) {
        WDialogSelect(Pages[static_cast<std::size_t>(p - 1)]);
        Store_Contribution_Page(i, p);
      }
      return true;
    }
    return df::Pressed(type, Contribution_Id, 2);
  });
}

}  // namespace phase_contribution_dialog
