/*
 * Registers, fills and runs the notebook window, taking events one at a time until OK or Cancel. A
 * message is sorted by the window it comes from: a push button on a phase or pattern page opens a
 * further dialog for that page's number, while the notebook's own buttons store, close or show
 * help. Bringing a page to the front refreshes it. What the user types in the notebook stays in
 * its fields until store copies it to Job_Options and the patterns. Field calls act on the dialog
 * selected last, so the code selects a window before using its fields and returns to Notebook
 * afterwards.
 */
#include "refinement_notebook.h"

#include <cstdlib>

#include "background_pages.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "control_writer.h"
#include "dialog_fields.h"
#include "editor_sections.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "gui_kit.h"
#include "hkl_shifts_dialog.h"
#include "notebook_pages.h"
#include "profile_params_dialog.h"
#include "refinement_dialogs.h"
#include "run_dimensions.h"
#include "size_strain_dialog.h"

namespace refinement_notebook {

namespace {

using namespace gui;
using namespace control_model;
using namespace notebook_pages;
namespace es = editor_state;
namespace rd = run_dimensions;
namespace sec = editor_sections;

// The ids do not follow the order on screen: Profile is 1053 and Anisotropic 1054. The static text
// and group boxes, which are not read back, keep bare numbers in the registration.
enum Field : int {
  Cycles = 1045, Eps_Field = 1049, Divergence_Menu = 1041, R_At = 1052, R_An = 1054, R_Pr = 1053, R_Gl = 1055,
  Excluded_Bragg = 1059, First_Cycle = 1212, Each_Cycle = 1213,
};

// The pages are registered before the notebook, whose two tab fields name them by id. Buttons 9, 1
// and 2 are the numbers Refinement_Dialog tests for help, OK and Cancel.
void register_notebook() {
  Register_Notebook_Pages();
  WDialogRegister(
      {.id = Notebook, .title = "Refinement Information",
       .fields = {
           {.id = Cycles, .kind = FieldIntegerSpin, .caption = "Cycles of Refinement:", .text = "1", .low = 0, .high = 100000},
           {.id = Eps_Field, .kind = FieldReal, .caption = "Forced Termination when  shifts <", .beside = true,
            .format = "(f5.2)", .width = 6},
           {.id = 1048, .kind = FieldStatic, .caption = " x  E.S.D.", .beside = true},
           {.id = 1040, .kind = FieldGroup, .caption = "Stop Criterium of Covergence"},
           {.id = Divergence_Menu, .kind = FieldCombo, .caption = "Others:", .parent = 1040,
            .options = {"None", "Criterion of Convergence is NOT applied (Profile Matching Mode)",
                        "Local Divergence (Increase Chi**2)"},
            .option = 1},
           {.id = Excluded_Bragg, .kind = FieldCheckBox,
            .caption = "Bragg R-Factor excluding  reflections limiting excluded regions", .parent = 1040},
           {.id = 1050, .kind = FieldGroup, .caption = "Relaxation Factors for Shifts"},
           {.id = R_At, .kind = FieldReal, .caption = "Atomic", .parent = 1050, .format = "(f5.2)", .width = 6},
           {.id = R_An, .kind = FieldReal, .caption = "Anisotropic", .parent = 1050, .beside = true, .format = "(f5.2)", .width = 6},
           {.id = R_Pr, .kind = FieldReal, .caption = "Profile", .parent = 1050, .beside = true, .format = "(f5.2)", .width = 6},
           {.id = R_Gl, .kind = FieldReal, .caption = "Global", .parent = 1050, .beside = true, .format = "(f5.2)", .width = 6},
           {.id = 1214, .kind = FieldGroup, .caption = "Reflections ordering", .beside = true},
           {.id = First_Cycle, .kind = FieldRadio, .caption = "Only at the first cycle", .parent = 1214, .checked = true},
           {.id = Each_Cycle, .kind = FieldRadio, .caption = "Each cycle", .parent = 1214, .beside = true},
           {.id = Pattern_Tab, .kind = FieldTab, .pages = {Pattern_Pages.begin(), Pattern_Pages.end()}},
           {.id = Phase_Tab, .kind = FieldTab, .beside = true, .pages = {Phase_Pages.begin(), Phase_Pages.end()}},
           {.id = 9, .kind = FieldPushButton, .caption = "Help"},
           {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
           {.id = 2, .kind = FieldPushButton, .caption = "Cancel"}}});
}

// The pattern chosen in the "Patterns" group of a phase page.
int chosen_pattern(int page) {
  WDialogSelect(page);
  int position = 0;
  WDialogGetRadioButton(First_Pattern_Radio, position);
  // With no button set, position stays 0 and the first pattern is taken, so the result is at least
  // 1.
  return position < 1 ? 1 : position;
}

void pattern_button(int page, int button, int& pattern) {
  WDialogSelect(page);
  const int nba = Patterns(pattern).Nba;
  switch (button) {
    case Button_Background:
      // Nba picks the editor: a point background opens the points, another the coefficients, and
      // -2, unless it counts as a point background, opens neither.
      if (control_file_commands::Point_Background(nba))
        background_pages::Background_Points_Dialog(pattern);
      else if (nba != -2)
        background_pages::Background_Coefficients_Dialog(pattern);
      break;
    case Button_Instrumental: refinement_dialogs::Instrumental_Params_Dialog(pattern); break;
    case Button_Microabsorption: refinement_dialogs::Microabsorption_Dialog(pattern); break;
    default: break;
  }
}

void atoms_page(int& phase) {
  // The sign of Jbt is dropped, so 4 and -4 open the same page; a value without a case opens
  // nothing.
  switch (std::abs(Phases(phase).Jbt)) {
    case 0:
    case 2: sec::Atoms_Page_Crystal(phase); break;
    case 1: sec::Atoms_Page_Magnetic(phase); break;
    case 4: sec::Atoms_Page_Rigid_Body(phase); break;
    case 5: sec::Atoms_Page_Conical(phase); break;
    case 6: sec::Atoms_Page_Symmetry_Modes(phase); break;
    case 10: sec::Atoms_Page_Nuclear_Magnetic(phase); break;
    case 15: sec::Atoms_Page_Modulated(phase); break;
    default: break;
  }
}

void phase_button(int page, int button, int& phase) {
  // The pattern is read from the page at the moment of the press, so the dialog works on the pair
  // chosen then. The atoms and propagation vector dialogs take the phase alone.
  int pattern = chosen_pattern(page);
  switch (button) {
    case Button_Atoms: atoms_page(phase); break;
    case Button_Kvectors: refinement_dialogs::Propagation_Vectors_Dialog(phase); break;
    case Button_Profile:
      if (control_writer::Integrated_Block(phase, pattern))
        refinement_dialogs::Integrated_Intensities_Dialog(phase, pattern);
      else
        profile_params_dialog::Profile_Parameters_Dialog(phase, pattern);
      break;
    case Button_Microstructure: size_strain_dialog::Size_Strain_Dialog(phase, pattern); break;
    case Button_Hkl_Shifts: hkl_shifts_dialog::Hkl_Shifts_Dialog(phase, pattern); break;
    case Button_Further: refinement_dialogs::Further_Params_Dialog(phase, pattern); break;
    default: break;
  }
}

void fill() {
  WDialogSelect(Notebook);
  const Job_Options_Type& job = Job_Options;
  WDialogPutInteger(Cycles, job.NCY);
  dialog_fields::Show_Real(Eps_Field, job.Eps, "(f5.2)");
  dialog_fields::Show_Real(R_At, job.R_at, "(f5.2)");
  dialog_fields::Show_Real(R_An, job.R_an, "(f5.2)");
  dialog_fields::Show_Real(R_Pr, job.R_pr, "(f5.2)");
  dialog_fields::Show_Real(R_Gl, job.R_gl, "(f5.2)");
  // Dum is spread over two controls: 0 to 2 are menu entries 1 to 3, while 3 is the tick box and
  // disables the menu. store reverses this mapping, so the two must change together.
  if (job.Dum >= 0 && job.Dum <= 2) WDialogPutOption(Divergence_Menu, job.Dum + 1);
  if (job.Dum == 3) {
    WDialogPutCheckBox(Excluded_Bragg, 1);
    WDialogFieldState(Divergence_Menu, FieldDisabled);
  }
  if (job.Ias == 0) WDialogPutRadioButton(First_Cycle);
  if (job.Ias == 1) WDialogPutRadioButton(Each_Cycle);
}

void store() {
  WDialogSelect(Notebook);
  Job_Options_Type& job = Job_Options;
  double value = 0.0;
  WDialogGetInteger(Cycles, job.NCY);
  const auto real = [&](int field, float& target) {
    // value starts from the stored number, so a read that leaves it alone leaves the option as it
    // was. The detour through a double is needed because the options are floats.
    value = target;
    dialog_fields::Read_Real(field, value);
    target = static_cast<float>(value);
  };
  real(Eps_Field, job.Eps);
  real(R_At, job.R_at);
  real(R_An, job.R_an);
  real(R_Pr, job.R_pr);
  real(R_Gl, job.R_gl);
  int position = 0;
  WDialogGetRadioButton(First_Cycle, position);
  // Positions count from 1: the first button gives Ias 0 and the second 1, the same values fill
  // tests.
  job.Ias = position - 1;
  int ticked = 0, option = 0;
  WDialogGetCheckBox(Excluded_Bragg, ticked);
  WDialogGetMenu(Divergence_Menu, option);
  // The tick wins over the menu: with it set Dum becomes 3 whatever entry shows; without it entry
  // 2, for example, gives 1.
  job.Dum = ticked ? 3 : option - 1;
  // The loop stops at the seventh page, so Ste and Iwg of a later pattern are left alone.
  for (int p = 1; p <= std::min(rd::NUM_PATT, 7); ++p) {
    WDialogSelect(Pattern_Pages[static_cast<std::size_t>(p - 1)]);
    WDialogGetInteger(Reduction_Factor, Patterns(p).Ste);
    WDialogGetRadioButton(Weight_Least_Squares, position);
    // A weighting that the page does not offer (3, with its WGHT line) stays
    // unless a button other than the first, shown for it, is chosen.
    if ((Patterns(p).Iwg >= 0 && Patterns(p).Iwg <= 2) || position > 1) Patterns(p).Iwg = position - 1;
  }
  WDialogSelect(Notebook);
}

}  // namespace

void Refinement_Dialog() {
  register_notebook();
  WDialogLoad(Notebook);
  // 0 stands for no pattern or no phase and is passed as such to the refresh calls below.
  int pattern = rd::NUM_PATT > 0 ? 1 : 0;
  int phase = Job_Options.Nph > 0 ? 1 : 0;
  // This goes straight into the model before the notebook is shown, so it holds after Cancel too.
  if (rd::NUM_PATT == 1 && Job_Options.Nph == 1) Phase_Patterns(1, 1).Cont = 1;
  // Pages beyond the patterns in use are disabled: with 2 patterns, pages 3 to 7. Page p sits at
  // index p - 1.
  for (int p = rd::NUM_PATT + 1; p <= 7; ++p)
    WDialogTabState(Pattern_Tab, Pattern_Pages[static_cast<std::size_t>(p - 1)], FieldDisabled);
  for (int n = Job_Options.Nph + 1; n <= 8; ++n)
    WDialogTabState(Phase_Tab, Phase_Pages[static_cast<std::size_t>(n - 1)], FieldDisabled);
  fill();
  Refresh_Pattern_Page(pattern);
  Refresh_Phase_Page(phase);
  WDialogShow(DialogSemiModeless);
  const es::Accepting events({MsgFieldChanged, MsgTabChanged});
  for (;;) {
    const int type = es::Next_Event();
    const MessageRecord& e = es::Event;
    if (type == MsgPushButton && Phase_Of_Page(e.win) > 0) {
      // n is a copy, so a dialog that changes its reference argument does not move the notebook's
      // own phase.
      int n = Phase_Of_Page(e.win);
      phase_button(e.win, e.value1, n);
      WDialogSelect(Notebook);
    } else if (type == MsgPushButton && Pattern_Of_Page(e.win) > 0) {
      int p = Pattern_Of_Page(e.win);
      pattern_button(e.win, e.value1, p);
      WDialogSelect(Notebook);
    } else if (type == MsgPushButton && e.win == Notebook) {
      if (e.value1 == 9) editor_settings::Open_Help_Page("dialog_refinement.htm");
      if (e.value1 == 1) store();
      // OK stores and then leaves, Cancel leaves without reading the fields, and Help falls
      // through to the next event.
      if (e.value1 == 1 || e.value1 == 2) break;
    } else if (type == MsgFieldChanged && e.win == Notebook && e.value2 == Excluded_Bragg) {
      int ticked = 0;
      WDialogGetCheckBox(Excluded_Bragg, ticked);
      // Keeps the rule of fill while the user works: the menu is open only while the box is clear.
      WDialogFieldState(Divergence_Menu, ticked ? FieldDisabled : FieldEnabled);
    } else if (type == MsgTabChanged) {
      // For a tab change value2 is the page that was opened, whereas for a button the page is
      // e.win. Phase and pattern tabs share this message, so both lookups are tried.
      if (Phase_Of_Page(e.value2) > 0) {
        phase = Phase_Of_Page(e.value2);
        Refresh_Phase_Page(phase);
      } else if (Pattern_Of_Page(e.value2) > 0) {
        pattern = Pattern_Of_Page(e.value2);
        Refresh_Pattern_Page(pattern);
      }
      WDialogSelect(Notebook);
    }
  }
  WDialogUnload(Notebook);
}

}  // namespace refinement_notebook
