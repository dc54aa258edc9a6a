// The dialogs of a phase: its contribution to each pattern and its symmetry.
#include <gtest/gtest.h>

#include <string>

#include "control_model.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "patterns_dialog.h"
#include "phase_contribution_dialog.h"
#include "run_dimensions.h"
#include "symmetry_dialog.h"

namespace {

namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
namespace pc = phase_contribution_dialog;
namespace sd = symmetry_dialog;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;

class PhasePageDialogs : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    load_example("pbso4/pbso4.pcr", "pbso4/PBSO4.CWN");
  }
};

// Three patterns: the phase contributes to the second only. Every page is
// shown from the model, so OK stores no page of resource values.
TEST_F(PhasePageDialogs, ContributionPagesKeepEachPatternsValues) {
  // The example has one pattern, so two additions give the three needed; without them the entries
  // for patterns 2 and 3 below would have no pattern behind them.
  ASSERT_TRUE(patterns_dialog::Add_Pattern());
  ASSERT_TRUE(patterns_dialog::Add_Pattern());
  // More belongs to the phase and not to a pattern, yet the pages of the patterns offer it. The
  // script unticks it on one page only, and the value of the page stored last is the one that
  // remains.
  Phases(1).More = 1;
  // Starts from a value-initialised record, so whatever is not passed in is zero and nothing of
  // the loaded example remains in the entry it replaces.
  const auto contribution = [](int cont, int irf, int npr, int jtyp) {
    Phase_Pattern_Type p{};
    p.Cont = cont;
    p.Irf = irf;
    p.Npr = npr;
    p.Jtyp = jtyp;
    return p;
  };
  // The three records differ in each argument except Cont, which 2 and 3 share, so a value stored
  // to the wrong pattern shows up in the checks.
  Phase_Patterns(1, 1) = contribution(0, 2, 7, 3);
  // Irf -4 is shown as option 6 and comes back as 4: the sign is not kept when OK stores the page.
  Phase_Patterns(1, 2) = contribution(1, -4, 8, 1);
  Phase_Patterns(1, 2).RMub = 2.5f;
  Phase_Patterns(1, 3) = contribution(1, 0, 5, -1);
  Phase_Patterns(1, 3).Brind = 1.5f;
  int phase = 1;
  const kt::Responder info(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  const User user({[] {
                     EXPECT_EQ(kt::DialogTitle(pc::Contribution_Id), "Pattern Contribution Information for Phase   1");
                     // Pages counts from 0 and patterns from 1, so Pages[1] belongs to pattern 2;
                     // pattern 1 is passed over because its Cont is 0.
                     EXPECT_TRUE(kt::DialogShown(pc::Pages[1])) << "the first page the phase contributes to";
                     EXPECT_EQ(kt::FieldOption(pc::Pages[1], 1308), 6) << "Irf -4 as integrated intensities";
                     EXPECT_EQ(kt::FieldState(pc::Pages[1], 1286), gui::FieldEnabled) << "a numerical profile";
                     EXPECT_EQ(kt::FieldState(pc::Pages[0], 1307), gui::FieldDisabled);
                     EXPECT_EQ(kt::FieldState(pc::Pages[3], 1300), gui::FieldEnabled);
                     // The third page has to be selected before its box is clicked in the next
                     // step.
                     return kt::SelectTab(pc::Contribution_Id, 1170, pc::Pages[2]);
                   },
                   [] { return kt::ClickCheck(pc::Pages[2], 1568); },
                   press(pc::Contribution_Id, 1)});
  pc::Phase_Contribution_Dialog(phase);
  ASSERT_EQ(info.seen().size(), 1u);
  EXPECT_EQ(info.seen()[0].text, "Disabling this option could be affect other options. See the manual");
  EXPECT_EQ(Phase_Patterns(1, 1).Cont, 0);
  EXPECT_EQ(Phase_Patterns(1, 1).Jtyp, 3) << "a pattern without the phase keeps its values";
  // Nothing was typed on this page, so the change from -4 comes from showing and storing it alone.
  EXPECT_EQ(Phase_Patterns(1, 2).Irf, 4);
  EXPECT_EQ(Phase_Patterns(1, 2).Npr, 8);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 2).RMub, 2.5f);
  // The negative Jtyp, in contrast, survives being shown and stored.
  EXPECT_EQ(Phase_Patterns(1, 3).Jtyp, -1);
  EXPECT_FLOAT_EQ(Phase_Patterns(1, 3).Brind, 1.5f);
  EXPECT_EQ(Phases(1).More, 0) << "the page stored last decides";
}

// Generated from the symbol: the full and the reduced count, the centring.
TEST_F(PhasePageDialogs, SymmetryFromTheSymbolAndFromOperatorLines) {
  // The type is handed to the dialog separately from the model; the test changes it as it goes on,
  // to 1 for operators with magnetic matrices and to 2 for profile matching.
  int phase = 1, type = 0;
  {
    const User user({[] {
                       EXPECT_EQ(kt::FieldText(sd::Symmetry_Id, 1233), "P n m a");
                       EXPECT_EQ(kt::FieldChecked(sd::Operators_Page, 1238), 1) << "centrosymmetric";
                       EXPECT_EQ(kt::FieldText(sd::Operators_Page, 1234), "8");
                       // A grid row holds two operators, so the four of the reduced set take two
                       // rows. With the centre of symmetry they make up the 8 shown in field 1234.
                       EXPECT_EQ(kt::GridRows(sd::Operators_Page, 1237), 2) << "four operators of the reduced set";
                       EXPECT_EQ(kt::FieldOption(sd::Operators_Page, 1235), 3);
                       return kt::TypeText(sd::Symmetry_Id, 1233, "P 21 21 21");
                     },
                     press(sd::Symmetry_Id, 1)});
    sd::Symmetry_Dialog(phase, type);
  }
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "P 21 21 21");
  EXPECT_EQ(Phases(1).Isy, 0);
  // The new symbol has no centre of symmetry, so its four operators are the full set.
  EXPECT_EQ(Phases(1).Nsym, 4);
  EXPECT_EQ(Phases(1).Cen, 1);
  // User-defined operators with a magnetic matrix each, written back in F6.3.
  Phases(1).Jbt = 1;
  Phases(1).Isy = -1;
  Phases(1).Nsym = 2;
  Phases(1).MagMat = 1;
  // Two operators with one magnetic matrix each: 2 x (1 + 1) = 4 lines, every SYMM followed by its
  // own MSYM.
  Phases(1).N_Sym_Lines = 4;
  lsu::assign_text(Phases(1).Sym_Lines(1), "SYMM x,y,z");
  lsu::assign_text(Phases(1).Sym_Lines(2), "MSYM u,v,w,0.0");
  lsu::assign_text(Phases(1).Sym_Lines(3), "SYMM -x,-y,z");
  lsu::assign_text(Phases(1).Sym_Lines(4), "MSYM -u,-v,w,0.5");
  type = 1;
  // A non-zero value set to reveal a reset: it must survive an OK with the same symbol and turn 0
  // only once the symbol changes.
  Phase_Patterns(1, 1).Irf = 3;
  {
    const User user({[] {
                       // Column 5 of row 1 is the second operator, because two share a row; the
                       // matrices page has a row per matrix, so the same operator's matrix is in
                       // row 2.
                       EXPECT_EQ(kt::CellText(sd::Operators_Page, 1237, 5, 1), "-x,-y,z");
                       EXPECT_EQ(kt::CellText(sd::Matrices_Page, 1241, 2, 2), "-u,-v,w");
                       EXPECT_EQ(kt::CellText(sd::Matrices_Page, 1241, 3, 2), "0.500");
                       EXPECT_EQ(kt::CellText(sd::Matrices_Page, 1241, 1, 2), "2");
                       // Changes the phase of the first matrix only. Both lines are rewritten on
                       // OK, so "0.25" becomes " 0.250", six characters wide with three decimals,
                       // and the untouched 0.5 becomes " 0.500".
                       return kt::EditCell(sd::Matrices_Page, 1241, 3, 1, "0.25");
                     },
                     press(sd::Symmetry_Id, 1)});
    sd::Symmetry_Dialog(phase, type);
  }
  EXPECT_EQ(Phases(1).N_Sym_Lines, 4);
  EXPECT_EQ(lsu::trim(Phases(1).Sym_Lines(2)), "MSYM u,v,w, 0.250");
  EXPECT_EQ(lsu::trim(Phases(1).Sym_Lines(4)), "MSYM -u,-v,w, 0.500");
  EXPECT_EQ(Phase_Patterns(1, 1).Irf, 3) << "the symbol unchanged";
  // A new symbol of a profile-matching phase resets its reflection lists; Cancel keeps everything.
  type = 2;
  {
    // Even a symbol that differs only in case must not reach the model when the dialog is left
    // with Cancel.
    const User user({[] { return kt::TypeText(sd::Symmetry_Id, 1233, "p 21 21 21"); }, press(sd::Symmetry_Id, 2)});
    sd::Symmetry_Dialog(phase, type);
  }
  EXPECT_EQ(lsu::trim(Phases(1).SpG_Symbol), "P 21 21 21");
  {
    // The same kind of edit, but another space group and OK: the Irf of 3 set earlier must now
    // become 0.
    const User user({[] { return kt::TypeText(sd::Symmetry_Id, 1233, "P 1 21 1"); }, press(sd::Symmetry_Id, 1)});
    sd::Symmetry_Dialog(phase, type);
  }
  EXPECT_EQ(Phase_Patterns(1, 1).Irf, 0);
}

}  // namespace
