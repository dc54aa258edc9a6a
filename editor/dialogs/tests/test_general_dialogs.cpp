// The General Information and Simulated Annealing Options dialogs.
#include <gtest/gtest.h>

#include <string>

#include "control_model.h"
#include "editor_test_support.h"
#include "general_dialog.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"

namespace {

namespace gd = general_dialog;
namespace kt = gui::testing;
namespace lsu = latx_string_utilities;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;

// Field and button numbers below are resource ids; in both dialogs 1 is OK, and 2 is the Cancel
// pressed at the end of the first annealing run.
constexpr int General = gd::General_Dialog_Id, Annealing = gd::Sim_Annealing_Dialog_Id;

class GeneralDialogs : public editor_test_support::Editor_Test {
 protected:
};

// Runs the dialog once per row of a table: store a title, check what field 1023 shows, optionally
// type over it, press OK and compare the stored title. "COMM   Lead sulphate" is shown without its
// prefix and goes back as "COMM Lead sulphate", the blanks after the prefix reduced to one.
TEST_F(GeneralDialogs, TitleKeepsItsCommPrefixInTheSinglePatternLayout) {
  // A null typed leaves the field as shown; a null after marks the row whose result is checked
  // against the 80-character limit instead of a fixed text.
  struct Case {
    const char* stored;
    bool single;
    const char* shown;
    const char* typed;
    const char* after;
  };
  // Twenty characters more than a title keeps; the prefix does not count towards the limit, so 85
  // characters are expected back.
  const std::string long_title(100, 'x');
  // The prefix is recognised in capitals only: "comm  lower case" is shown whole and gets a second
  // prefix in front on OK.
  for (const Case& c : {Case{"COMM   Lead sulphate", true, "Lead sulphate", nullptr, "COMM Lead sulphate"},
                        Case{"comm  lower case", true, "comm  lower case", nullptr, "COMM comm  lower case"},
                        Case{"COMM two patterns", false, "two patterns", nullptr, "two patterns"},
                        Case{"short", true, "short", long_title.c_str(), nullptr}}) {
    lsu::assign_text(Head.Title, c.stored);
    // Decides whether OK writes the prefix back: with false, "COMM two patterns" is stored as "two
    // patterns".
    Head.Single_Layout = c.single;
    // The script must exist before the dialog is called, since the call comes back only after the
    // last press. Its first step returns true when nothing is to be typed, so that the script goes
    // on to OK.
    const User user({[&] {
                       EXPECT_EQ(kt::FieldText(General, 1023), c.shown) << c.stored;
                       return !c.typed || kt::TypeText(General, 1023, c.typed);
                     },
                     press(General, 1)});
    gd::General_Dialog();
    if (c.after) {
      EXPECT_EQ(lsu::trim(Head.Title), c.after) << c.stored;
    } else {
      EXPECT_EQ(lsu::trim(Head.Title), "COMM " + std::string(80, 'x')) << "the title is cut to 80";
    }
  }
}

// Opens the annealing dialog from within the general one, leaves the inner with OK and the outer
// with Cancel, and checks that the inner values are stored all the same. A second run ends the
// outer dialog with OK.
TEST_F(GeneralDialogs, KindOfCalculationAndAnnealingOptions) {
  Job_Options.Cry = 2;
  const kt::Responder box(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  Search.NAlgor = 2;
  // The seed field cannot show a negative value: -5 appears as 0, and the inner OK then stores
  // that 0.
  Search.Seed_Random = -5;
  Job_Options.ISwap = 0;
  // Three coefficients with indicators 1, 0, 1 give a grid of three rows; the differing neighbours
  // show that each row reads its own indicator.
  Job_Options.Var_Real_Imag = 3;
  Job_Options.Var_Real_Imag_List(1) = 1;
  Job_Options.Var_Real_Imag_List(3) = 1;
  {
    const User user({[] {
                       EXPECT_EQ(kt::FieldChecked(General, 1001), 1) << "Cry 2: the resource's choice";
                       // The button to the annealing dialog is disabled for Cry 2; the click on
                       // 1003 has to come first, or the press on 1040 in the next step could not
                       // work.
                       EXPECT_EQ(kt::FieldState(General, 1040), gui::FieldDisabled);
                       return kt::ClickCheck(General, 1003);
                     },
                     press(General, 1040),
                     [] {
                       EXPECT_EQ(kt::FieldText(Annealing, 1009), "Percentage of accepted configurations for convergence:");
                       EXPECT_EQ(kt::FieldText(Annealing, 1029), "0") << "a negative seed shows 0";
                       EXPECT_EQ(kt::FieldState(Annealing, 1229), gui::FieldDisabled);
                       EXPECT_EQ(kt::GridRows(Annealing, 1231), 3);
                       EXPECT_EQ(kt::RowLabel(Annealing, 1231, 3), "Coefficient #3");
                       EXPECT_EQ(kt::CellChecked(Annealing, 1231, 1, 1), 1);
                       EXPECT_EQ(kt::CellChecked(Annealing, 1231, 1, 2), 0);
                       return kt::ChooseOption(Annealing, 1220, 3);
                     },
                     [] {
                       EXPECT_EQ(kt::FieldText(Annealing, 1009), "Lowest admissible average step for convergence:");
                       // Ticking 1228 must precede the next step, because field 1229 is disabled
                       // while ISwap is 0.
                       return kt::ClickCheck(Annealing, 1228);
                     },
                     [] {
                       // Joined by && so that the first entry that fails ends the step with false.
                       return kt::SetValue(Annealing, 1229, 7) && kt::TypeText(Annealing, 1221, "12.5") &&
                              kt::SetValue(Annealing, 1230, 0);
                     },
                     press(Annealing, 1), press(General, 2)});
    gd::General_Dialog();
  }
  // An ASSERT, because the next line indexes the first message and must not run on an empty list.
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Option not available in Parmora");
  EXPECT_EQ(Job_Options.Cry, 2) << "Cancel keeps the kind";
  EXPECT_EQ(Search.NAlgor, 1) << "the annealing options keep their own OK";
  EXPECT_EQ(Job_Options.ISwap, 7);
  EXPECT_FLOAT_EQ(Search.T_ini, 12.5f);
  EXPECT_EQ(Search.Seed_Random, 0) << "0 differs from the seed at opening";
  // The count drops from 3 to 0 while the list behind it is not cleared, so the count alone tells
  // how many indicators are in use.
  EXPECT_EQ(Job_Options.Var_Real_Imag, 0);
  EXPECT_EQ(Job_Options.Var_Real_Imag_List(3), 1) << "the indicators stay";
  {
    // Cry is still 2 here, as the first run was cancelled, so the 1 checked below can only come
    // from this run's OK.
    const User user({[] { return kt::ClickCheck(General, 1002) && kt::ClickCheck(General, 1038); }, press(General, 1)});
    gd::General_Dialog();
  }
  EXPECT_EQ(Job_Options.Cry, 1);
  EXPECT_TRUE(Job_Options.Opt);
}

}  // namespace
