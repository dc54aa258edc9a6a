// The Patterns and Phases dialogs: walking, adding and deleting keep the
// other patterns' and phases' values, within the editor's limits; the
// fields of the pattern or phase shown are kept when the user moves on. The
// background mode and excluded regions of a pattern.
#include <gtest/gtest.h>

#include <string>

#include "background_dialogs.h"
#include "control_model.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "patterns_dialog.h"
#include "phases_dialog.h"
#include "run_dimensions.h"

namespace {

namespace bd = background_dialogs;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
namespace rd = run_dimensions;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;

constexpr int Patterns_Id = patterns_dialog::Patterns_Dialog_Id, Phases_Id = phases_dialog::Phases_Dialog_Id;

class PatternPhaseDialogs : public editor_test_support::Editor_Test {
 protected:
  // The tests count on what this example holds: one pattern, one phase with five atoms, and two
  // excluded regions.
  void SetUp() override {
    Editor_Test::SetUp();
    load_example("pbso4/pbso4.pcr", "pbso4/PBSO4.CWN");
  }
};

// Adds patterns 2 and 3, gives 3 the weight 0.25 and 2 the weight 0.5, then deletes 2. The former
// pattern 3 must move down with its 0.25, and pattern 1 must not change.
TEST_F(PatternPhaseDialogs, PatternsAreAddedWalkedAndDeletedKeepingTheOthers) {
  // A mark on pattern 1 that has to survive the additions and the deletion.
  Patterns(1).Thmax = 140.0f;
  {
    const User user({[] {
                       EXPECT_EQ(kt::FieldState(Patterns_Id, 1132), gui::FieldEnabled) << "a file with its NPATT line";
                       EXPECT_EQ(kt::FieldText(Patterns_Id, 1035), "Pattern: 1/1");
                       return true;
                     },
                     press(Patterns_Id, 1138), press(Patterns_Id, 1138),
                     [] {
                       EXPECT_EQ(kt::FieldText(Patterns_Id, 1035), "Pattern: 3/3");
                       EXPECT_EQ(kt::FieldText(Patterns_Id, 1132), "1.0000");
                       // Typed for pattern 3 and not confirmed by OK; the next press moves to
                       // pattern 2, so the value lasts only if leaving a pattern stores its
                       // fields.
                       return kt::TypeText(Patterns_Id, 1132, "0.25");
                     },
                     press(Patterns_Id, 1137), [] { return kt::TypeText(Patterns_Id, 1132, "0.5"); },
                     press(Patterns_Id, 1139),
                     [] {
                       EXPECT_EQ(kt::FieldText(Patterns_Id, 1035), "Pattern: 2/2") << "the former pattern 3";
                       EXPECT_EQ(kt::FieldText(Patterns_Id, 1132), "0.2500");
                       // 1140 is disabled while the last pattern is shown.
                       EXPECT_EQ(kt::FieldState(Patterns_Id, 1140), gui::FieldDisabled);
                       return true;
                     },
                     press(Patterns_Id, 1)});
    patterns_dialog::Patterns_Dialog();
  }
  EXPECT_EQ(rd::NUM_PATT, 2);
  EXPECT_FALSE(Head.Single_Layout) << "several patterns: the NPATT layout";
  EXPECT_FLOAT_EQ(Patterns(1).Thmax, 140.0f);
  // The weight typed for the former pattern 3; the 0.5 went with the deleted pattern.
  EXPECT_FLOAT_EQ(Head.W_PAT(2), 0.25f);
  EXPECT_EQ(Patterns(2).Job, 2) << "a fresh pattern";
  EXPECT_EQ(Phase_Patterns(1, 2).Cont, 0);
  // Up to seven patterns.
  {
    std::vector<User::Step> steps;
    // Two patterns exist, so five presses reach seven and the sixth must change nothing.
    for (int i = 0; i < 6; ++i) steps.push_back(press(Patterns_Id, 1138));
    steps.push_back([] {
      EXPECT_EQ(kt::FieldText(Patterns_Id, 1035), "Pattern: 7/7");
      return true;
    });
    steps.push_back(press(Patterns_Id, 2));
    const User user(std::move(steps));
    patterns_dialog::Patterns_Dialog();
  }
  // Adding acts on the model at once, and Cancel discards no pattern.
  EXPECT_EQ(rd::NUM_PATT, 7) << "Cancel keeps the patterns added";
  EXPECT_FLOAT_EQ(Patterns(1).Thmax, 140.0f);
}

// Moving to another phase keeps what was typed for the phase left.
TEST_F(PatternPhaseDialogs, PhaseFieldsAreKeptWhenTheUserMovesOn) {
  // Sets the name explicitly, so that the check in the first step does not depend on the title in
  // the example file.
  lsu::assign_text(Phases(1).Phase_Name, "PbSO4");
  {
    // The path is: rename phase 1, add phase 2 and fill it, go back to see that the new name of
    // phase 1 was kept, go forward, OK. No value is confirmed before the end, so each move has to
    // store the phase being left.
    const User user({[] {
                       EXPECT_EQ(kt::FieldText(Phases_Id, 1239), "PbSO4");
                       EXPECT_EQ(kt::FieldChecked(Phases_Id, 1206), 1) << "ATZ 1213.04 given by the user";
                       EXPECT_EQ(kt::FieldText(Phases_Id, 1268), "1213.04");
                       return kt::TypeText(Phases_Id, 1239, "Anglesite");
                     },
                     press(Phases_Id, 1138),
                     [] {
                       EXPECT_EQ(kt::DialogTitle(Phases_Id), "Phase Information: Phase 2");
                       EXPECT_EQ(kt::FieldOption(Phases_Id, 1270), 1);
                       // The fourth option is stored as Jbt 2, so the position in the list is not
                       // the phase type itself. Ticking 1205 goes with the ATZ of 0 checked below.
                       return kt::TypeText(Phases_Id, 1239, "Impurity") && kt::ChooseOption(Phases_Id, 1270, 4) &&
                              kt::ClickCheck(Phases_Id, 1205);
                     },
                     press(Phases_Id, 1136),
                     [] {
                       EXPECT_EQ(kt::FieldText(Phases_Id, 1239), "Anglesite");
                       return true;
                     },
                     press(Phases_Id, 1140), press(Phases_Id, 1)});
    phases_dialog::Phases_Dialog();
  }
  // Stops here if the phase was not added, as the checks after it read phase 2.
  ASSERT_EQ(Job_Options.Nph, 2);
  EXPECT_EQ(lsu::trim(Phases(1).Phase_Name), "Anglesite");
  EXPECT_EQ(lsu::trim(Phases(2).Phase_Name), "Impurity");
  EXPECT_EQ(Phases(2).Jbt, 2);
  EXPECT_FLOAT_EQ(Phases(2).ATZ, 0.0f);
  // Adding a phase leaves the atoms of the first one in place.
  EXPECT_EQ(Phases(1).Nat, 5);
  // Deleting phase 1 of 2 moves phase 2 down with its atoms.
  {
    // The dialog opens on phase 1, so the first press deletes that one. Deleting stays enabled
    // with a single phase left.
    const User user({press(Phases_Id, 1139),
                     [] {
                       EXPECT_EQ(kt::FieldText(Phases_Id, 1239), "Impurity");
                       EXPECT_EQ(kt::FieldState(Phases_Id, 1139), gui::FieldEnabled);
                       return true;
                     },
                     press(Phases_Id, 2)});
    phases_dialog::Phases_Dialog();
  }
  EXPECT_EQ(Job_Options.Nph, 1) << "Cancel does not bring the phase back";
  EXPECT_EQ(lsu::trim(Phases(1).Phase_Name), "Impurity");
  // The phase that moved down had no atoms; a 5 here would mean that the deleted phase's count
  // stayed behind.
  EXPECT_EQ(Phases(1).Nat, 0);
  // Calls Add_Phase Max_Phases times with one phase already present, one call more than there is
  // room for; the last must leave the count at the limit.
  for (int i = 2; i <= phases_dialog::Max_Phases + 1; ++i) phases_dialog::Add_Phase();
  EXPECT_EQ(Job_Options.Nph, phases_dialog::Max_Phases);
}

// Nba holds both the mode and, for some modes, a number of points whose sign gives the kind. A row
// sets Nba, optionally clicks a mode, presses OK and checks what is stored: -6 stays -6 when
// splines (1175) are chosen because six points are enough, while -4 is too few and becomes -10.
TEST_F(PatternPhaseDialogs, BackgroundModeKeepsThePointsOfItsKind) {
  struct Case {
    // The value before the dialog opens; it is set afresh for each row, since all rows use pattern
    // 1.
    int nba;
    int chosen;  // 0: keep the selection
    int expected;
  };
  // Chebychev polynomials (-5) are no mode of the dialog: they stay unless one is chosen, and
  // cubic splines chosen for them are 10 points; 6 points are the fewest that splines take.
  for (const Case c : {Case{7, 0, 7}, Case{0, 1173, 10}, Case{0, 1175, -10}, Case{-4, 1175, -10}, Case{-12, 0, -12},
                       Case{7, 1176, -3}, Case{5, 1172, 1}, Case{-5, 0, -5}, Case{-5, 1175, -10}, Case{-6, 1175, -6}}) {
    Patterns(1).Nba = c.nba;
    int p = 1;
    const User user({[&] {
                       // For a value that belongs to no mode, none of the buttons may be ticked. A
                       // ticked one would show the user a mode that the pattern does not have.
                       if (c.nba == -5) {
                         for (const int mode : {1171, 1176, 1177, 1181, 1174, 1172, 1173, 1175})
                           EXPECT_EQ(kt::FieldChecked(bd::Background_Mode_Id, mode), 0) << mode;
                       }
                       return c.chosen == 0 || kt::ClickCheck(bd::Background_Mode_Id, c.chosen);
                     },
                     press(bd::Background_Mode_Id, 1)});
    bd::Background_Mode_Dialog(p);
    EXPECT_EQ(Patterns(1).Nba, c.expected) << c.nba << " " << c.chosen;
  }
  // With Nba -2 field 1112 is enabled and shows the window in two decimals; both it and the
  // position typed into 1180 have to reach the model.
  Patterns(1).Nba = -2;
  Patterns(1).Window_Fourier = 50.0f;
  int p = 1;
  const User user({[] {
                     EXPECT_EQ(kt::FieldState(bd::Background_Mode_Id, 1112), gui::FieldEnabled);
                     EXPECT_EQ(kt::FieldText(bd::Background_Mode_Id, 1112), "50.00");
                     return kt::SetValue(bd::Background_Mode_Id, 1112, 120.5) && kt::TypeText(bd::Background_Mode_Id, 1180, "35");
                   },
                   press(bd::Background_Mode_Id, 1)});
  bd::Background_Mode_Dialog(p);
  EXPECT_FLOAT_EQ(Patterns(1).Window_Fourier, 120.5f);
  EXPECT_FLOAT_EQ(Patterns(1).Bkpos, 35.0f);
}

// Asks for a third region, presses OK with its cells still empty, and expects a message and an
// open dialog. Only after both cells are filled does the second OK store the regions.
TEST_F(PatternPhaseDialogs, ExcludedRegionsNeedEveryCell) {
  int p = 1;
  const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  const User user({[] {
                     EXPECT_EQ(kt::GridRows(bd::Exclude_Regions_Id, 1182), 2);
                     EXPECT_EQ(kt::RowLabel(bd::Exclude_Regions_Id, 1182, 2), "Region 2");
                     EXPECT_EQ(kt::CellText(bd::Exclude_Regions_Id, 1182, 1, 2), "153.00");
                     // Raises the count from 2 to 3, which adds an empty row; the first OK must
                     // find it.
                     return kt::SetValue(bd::Exclude_Regions_Id, 1181, 3);
                   },
                   press(bd::Exclude_Regions_Id, 1),
                   [] { return kt::EditCell(bd::Exclude_Regions_Id, 1182, 1, 3, "170") &&
                               kt::EditCell(bd::Exclude_Regions_Id, 1182, 2, 3, "175.5"); },
                   press(bd::Exclude_Regions_Id, 1)});
  bd::Exclude_Regions_Dialog(p);
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Cells are undefined. Please check it!");
  EXPECT_EQ(Patterns(1).Nex, 3);
  // The first region keeps its upper limit, so neither the added row nor the refused OK disturbed
  // the existing ones.
  EXPECT_FLOAT_EQ(Patterns(1).Excl_High(1), 19.0f);
  // Column 1 is the lower limit and column 2 the upper one, both from row 3 of the grid.
  EXPECT_FLOAT_EQ(Patterns(1).Excl_Low(3), 170.0f);
  EXPECT_FLOAT_EQ(Patterns(1).Excl_High(3), 175.5f);
}

}  // namespace
