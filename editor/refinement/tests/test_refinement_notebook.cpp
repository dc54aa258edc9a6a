// The Refinement Information notebook: its fields stored on OK and only on
// OK, and the pattern and phase pages as the model makes them.
#include <gtest/gtest.h>

#include <string>

#include "control_model.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "notebook_pages.h"
#include "refinement_notebook.h"
#include "run_dimensions.h"

namespace {

namespace kt = gui::testing;
namespace np = notebook_pages;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;
using refinement_notebook::Notebook;

// Opens the whole notebook on a neutron example and drives it with scripted steps, as the dialog
// tests do. Each test sets the model first, because the notebook fills its fields and enables its
// buttons from it when opened. Steps then read or change fields on the notebook itself and on its
// pattern and phase pages. The closing press, 1 for OK or 2 for Cancel, decides whether the
// changes may reach the model.
class RefinementNotebook : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    load_example("pbso4/pbso4.pcr", "pbso4/PBSO4.CWN");
  }
};

// Makes the same edits twice, first ended by Cancel and then by OK. The second run relies on the
// first having stored nothing: ClickCheck flips a box, so a tick that leaked through Cancel would
// be undone by the second click.
TEST_F(RefinementNotebook, FieldsReachTheModelOnOkOnly) {
  Job_Options.NCY = 15;
  Job_Options.Dum = 3;
  Phase_Patterns(1, 1).Cont = 0;
  {
    const User user({[] {
                       EXPECT_EQ(kt::FieldText(Notebook, 1045), "15");
                       EXPECT_EQ(kt::FieldText(Notebook, 1049), "0.10");
                       EXPECT_EQ(kt::FieldChecked(Notebook, 1059), 1);
                       EXPECT_EQ(kt::FieldState(Notebook, 1041), gui::FieldDisabled) << "Dum 3: the menu greyed";
                       return kt::SetValue(Notebook, 1045, 40);
                     },
                     [] { return kt::ClickCheck(Notebook, 1059); },
                     [] {
                       EXPECT_EQ(kt::FieldState(Notebook, 1041), gui::FieldEnabled);
                       return kt::ChooseOption(Notebook, 1041, 3) && kt::ClickCheck(Notebook, 1213) &&
                              kt::TypeText(Notebook, 1052, "0.5") && kt::ClickCheck(np::Pattern_Pages[0], 1211) &&
                              kt::SetValue(np::Pattern_Pages[0], 1094, 3);
                     },
                     press(Notebook, 2)});
    refinement_notebook::Refinement_Dialog();
  }
  EXPECT_EQ(Job_Options.NCY, 15) << "Cancel stores nothing";
  EXPECT_EQ(Job_Options.Dum, 3);
  // Cont was set to 0 above and is 1 even after Cancel, so this correction does not depend on OK.
  EXPECT_EQ(Phase_Patterns(1, 1).Cont, 1) << "one phase of one pattern always contributes";
  {
    const User user({[] { return kt::SetValue(Notebook, 1045, 40); }, [] { return kt::ClickCheck(Notebook, 1059); },
                     [] {
                       return kt::ChooseOption(Notebook, 1041, 3) && kt::ClickCheck(Notebook, 1213) &&
                              kt::TypeText(Notebook, 1052, "0.5") && kt::ClickCheck(np::Pattern_Pages[0], 1211) &&
                              kt::SetValue(np::Pattern_Pages[0], 1094, 3);
                     },
                     press(Notebook, 1)});
    refinement_notebook::Refinement_Dialog();
  }
  EXPECT_EQ(Job_Options.NCY, 40);
  // Option 3 of the menu is stored as Dum 2, replacing the 3 that the ticked box stood for.
  EXPECT_EQ(Job_Options.Dum, 2);
  EXPECT_EQ(Job_Options.Ias, 1);
  EXPECT_FLOAT_EQ(Job_Options.R_at, 0.5f);
  EXPECT_EQ(Patterns(1).Iwg, 2);
  EXPECT_EQ(Patterns(1).Ste, 3);
}

// The pages by the model: a neutron pattern has no micro-absorption, a
// background of Fourier filtering no background page, a profile-matching
// phase no atoms, a phase of integrated intensities an "Intensities" button.
TEST_F(RefinementNotebook, PagesShowWhatTheModelAllows) {
  // These three values have to be in place before the notebook opens, since each decides the state
  // of a button: Nba the background, Jbt the atoms, and Irf the label of the profile button.
  Patterns(1).Nba = -2;
  Phases(1).Jbt = 2;
  Phase_Patterns(1, 1).Irf = -4;
  const User user({[] {
                     const int pattern = np::Pattern_Pages[0], phase = np::Phase_Pages[0];
                     EXPECT_EQ(kt::FieldState(pattern, np::Button_Background), gui::FieldDisabled);
                     EXPECT_EQ(kt::FieldState(pattern, np::Button_Microabsorption), gui::FieldDisabled);
                     EXPECT_EQ(kt::FieldState(pattern, np::Button_Instrumental), gui::FieldEnabled);
                     EXPECT_EQ(kt::FieldState(phase, np::Button_Atoms), gui::FieldDisabled);
                     EXPECT_EQ(kt::FieldText(phase, np::Button_Profile), "Intensities");
                     EXPECT_EQ(kt::FieldState(phase, np::Button_Microstructure), gui::FieldDisabled);
                     // The example has one pattern, so the second pattern radio is disabled and
                     // the first one is chosen.
                     EXPECT_EQ(kt::FieldState(phase, np::First_Pattern_Radio + 1), gui::FieldDisabled);
                     EXPECT_EQ(kt::FieldChecked(phase, np::First_Pattern_Radio), 1);
                     EXPECT_TRUE(kt::SelectTab(Notebook, np::Pattern_Tab, np::Pattern_Pages[0]));
                     EXPECT_FALSE(kt::SelectTab(Notebook, np::Pattern_Tab, np::Pattern_Pages[1])) << "no pattern 2";
                     // The picture goes to the folder named by the environment variable SHOTS, or
                     // to the scratch folder if it is unset. It has to be taken inside the step,
                     // while the notebook is still open.
                     EXPECT_TRUE(kt::GrabDialogToPng(Notebook, std::string(getenv("SHOTS") ? getenv("SHOTS") : suite_testing::scratch_file("")) + "/notebook.png"));
                     return true;
                   },
                   press(Notebook, 2)});
  refinement_notebook::Refinement_Dialog();
}

}  // namespace
