// The constraints dialog of the main panel: the lines it shows of the shared
// parameter numbers of PbSO4, its buttons changing the codewords, and the
// saved file read back by the refinement program's reader.
#include <gtest/gtest.h>

#include <string>

#include "codeword_grids.h"
#include "constraint_lines.h"
#include "constraints_dialog.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "editor_front.h"
#include "editor_main_window.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"

namespace {

namespace kt = gui::testing;
namespace cd = constraints_dialog;
namespace cl = constraint_lines;
namespace cg = codeword_grids;
namespace lsu = latx_string_utilities;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;

constexpr int Main = cd::Dialog_Id, Info = cd::Info_Id, Tabs = 1443, Atom_Tree = 1448, Names = 1046, Factor = 1444;
constexpr int New = 1449, Add = 1454, Delete = 1455, Modify = 1453;
constexpr int X = 1, Biso = 4;  // atom slots

class ConstraintsDialog : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    copy_example("pbso4/INST_XRY.PRM");
    load_example("pbso4/pbso4.pcr", "pbso4/PBSO4.CWN");
    Job_Options.Aut = false;
    // Pb and S move in x together, the other way; O1 and O2 share their B; O3's x is refined alone.
    // Numbers above those of the file.
    Atoms(1).Atom_Code(X) = 811.0f;
    Atoms(2).Atom_Code(X) = -811.0f;
    Atoms(3).Atom_Code(Biso) = 821.0f;
    Atoms(4).Atom_Code(Biso) = 821.0f;
    Atoms(5).Atom_Code(X) = 831.0f;
  }
  static void open_with(std::vector<User::Step> steps) {
    const User user(std::move(steps));
    editor_front::Panel_Button(editor_main_window::Panel_Constraints);
  }
  static int number_of(float code) {
    int n = 0;
    float m = 0.0f;
    cg::Split_Codeword(code, n, m);
    return n;
  }
  static float factor_of(float code) {
    int n = 0;
    float m = 0.0f;
    cg::Split_Codeword(code, n, m);
    return m;
  }
};

// The lines shown at opening; deleting the only member of the first line breaks
// it up, a new member joins the second with its own factor; the saved file
// read back by the refinement program's reader carries the new groups.
TEST_F(ConstraintsDialog, DeleteAndAddChangeTheCodewordsOfTheSavedFile) {
  open_with({[] { return kt::SelectTab(Main, Tabs, cd::Atom_Page); },
             [] {
               EXPECT_EQ(cl::Line_Count[cl::Atom_Tab], 2);
               EXPECT_EQ(lsu::trim(cl::Lines[cl::Atom_Tab][0].text), "X_Pb_ph1                     Factor:      1.0000");
               EXPECT_EQ(lsu::trim(cl::Lines[cl::Atom_Tab][0].child_texts[0]),
                         "X_S_ph1                    Factor:     -1.0000");
               EXPECT_EQ(lsu::trim(cl::Lines[cl::Atom_Tab][1].text).substr(0, 10), "Biso_O1_ph");
               EXPECT_EQ(cl::Line_Count[cl::Global_Tab], 0) << "no global parameter shares a number";
               EXPECT_EQ(kt::FieldState(Main, Tabs), gui::FieldEnabled);
               return kt::SelectTreeItem(cd::Atom_Page, Atom_Tree, 1001);
             },
             press(Main, Delete),
             [] {
               EXPECT_EQ(cl::Line_Count[cl::Atom_Tab], 1) << "a line left with no member goes";
               EXPECT_EQ(Atoms(2).Atom_Code(X), 1.0f);
               EXPECT_EQ(Atoms(1).Atom_Code(X), 811.0f);
               return kt::SelectTreeItem(cd::Atom_Page, Atom_Tree, 1);
             },
             press(Main, Add),
             // The refined atom parameters as the dialog opened: X_Pb, X_S, Biso_O1, Biso_O2, X_O3.
             [] { return kt::ChooseOption(Info, Names, 5); },
             [] {
               EXPECT_EQ(kt::FieldText(Info, Factor).find("1.0000") != std::string::npos, true);
               return kt::TypeText(Info, Factor, "-0.5");
             },
             press(Info, 1),
             [] {
               EXPECT_EQ(cl::Lines[cl::Atom_Tab][0].child_count, 2);
               EXPECT_EQ(lsu::trim(cl::Lines[cl::Atom_Tab][0].child_texts[1]),
                         "X_O3_ph1                   Factor:      -0.5000");
               EXPECT_EQ(Atoms(5).Atom_Code(X), -820.5f);
               return true;
             },
             press(Main, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("tied.pcr"));
  ASSERT_EQ(read_with_reader("tied.pcr"), 0);
  const int b = number_of(Atoms(3).Atom_Code(Biso));
  EXPECT_GT(b, 0);
  EXPECT_EQ(number_of(Atoms(4).Atom_Code(Biso)), b);
  EXPECT_EQ(number_of(Atoms(5).Atom_Code(X)), b);
  EXPECT_FLOAT_EQ(factor_of(Atoms(5).Atom_Code(X)), -0.5f);
  EXPECT_NE(number_of(Atoms(1).Atom_Code(X)), number_of(Atoms(2).Atom_Code(X)));
  EXPECT_NE(number_of(Atoms(1).Atom_Code(X)), b);
}

// Modify gives the selected member its new factor at once, and Cancel keeps
// it; New makes a line with no member and changes no codeword.
TEST_F(ConstraintsDialog, ModifyAndNewThenCancel) {
  open_with({[] { return kt::SelectTab(Main, Tabs, cd::Atom_Page); },
             [] { return kt::SelectTreeItem(cd::Atom_Page, Atom_Tree, 1001); }, press(Main, Modify),
             [] {
               EXPECT_EQ(kt::FieldState(Info, Names), gui::FieldDisabled);
               EXPECT_EQ(kt::FieldOption(Info, Names), 2) << "X_S_ph1";
               return kt::TypeText(Info, Factor, "-2");
             },
             press(Info, 1),
             [] {
               EXPECT_EQ(Atoms(2).Atom_Code(X), -812.0f);
               EXPECT_NE(cl::Lines[cl::Atom_Tab][0].child_texts[0].find("Factor:      -2.0000"), std::string::npos);
               return true;
             },
             press(Main, New), [] { return kt::ChooseOption(Info, Names, 5); }, press(Info, 1),
             [] {
               EXPECT_EQ(cl::Line_Count[cl::Atom_Tab], 3);
               EXPECT_EQ(cl::Lines[cl::Atom_Tab][2].child_count, 0);
               EXPECT_EQ(Atoms(5).Atom_Code(X), 831.0f);
               return true;
             },
             press(Main, 2)});
  EXPECT_EQ(Atoms(2).Atom_Code(X), -812.0f);
  EXPECT_EQ(Atoms(5).Atom_Code(X), 831.0f);
}

// Deleting a whole line frees its own parameter only; its member keeps the
// shared number, the lines after it move up, and a later Delete with no line
// selected says so.
TEST_F(ConstraintsDialog, DeletingALineFreesItsParameterOnly) {
  const kt::Responder boxes(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  open_with({[] { return kt::SelectTab(Main, Tabs, cd::Atom_Page); },
             [] { return kt::SelectTreeItem(cd::Atom_Page, Atom_Tree, 1); }, press(Main, Delete),
             [] {
               EXPECT_EQ(Atoms(1).Atom_Code(X), 1.0f);
               EXPECT_EQ(Atoms(2).Atom_Code(X), -811.0f);
               EXPECT_EQ(cl::Line_Count[cl::Atom_Tab], 1);
               EXPECT_EQ(cl::Lines[cl::Atom_Tab][0].id, 1);
               EXPECT_EQ(cl::Lines[cl::Atom_Tab][0].child_ids[0], 1001);
               EXPECT_EQ(lsu::trim(cl::Lines[cl::Atom_Tab][0].text).substr(0, 11), "Biso_O1_ph1");
               return kt::SelectTab(Main, Tabs, cd::Global_Page);
             },
             press(Main, Delete), press(Main, 2)});
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, "Not found the Parent");
}

TEST_F(ConstraintsDialog, NoRefinedParameterShowsNoDialog) {
  for (int a = 1; a <= 5; ++a) Atoms(a).Atom_Code.fill(0.0f);
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    Patterns(p).Glb_Code.fill(0.0f);
    for (int k = 1; k <= Job_Options.Nph; ++k) Phase_Patterns(k, p).Prof_Code.fill(0.0f);
  }
  const kt::Responder boxes(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  editor_front::Panel_Button(editor_main_window::Panel_Constraints);
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, "Nor refinable parameters were found!");
  EXPECT_EQ(boxes.seen()[0].title, "Error Message");
}

}  // namespace
