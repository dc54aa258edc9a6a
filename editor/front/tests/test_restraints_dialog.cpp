// The restraints dialog of the main panel on PbSO4: soft distance and angle
// restraints typed into its grids, written on OK and read back from the saved
// file by the refinement program's reader; a translation that is not three
// reals refused; the rows a new limit count gives.
#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <string>
#include <vector>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_front.h"
#include "editor_main_window.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "restraints_dialog.h"
#include "suite_testing.h"

namespace {

namespace kt = gui::testing;
namespace rs = restraints_dialog;
namespace lsu = latx_string_utilities;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;

constexpr int Main = rs::Dialog_Id, Tabs = 1508;
constexpr int Limits_Count = 1214, Limits_Grid = 1215, Distance_Count = 1256, Distance_Grid = 1320;
constexpr int Angle_Count = 1257, Angle_Grid = 1319;

class RestraintsDialog : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    copy_example("pbso4/INST_XRY.PRM");
    load_example("pbso4/pbso4.pcr", "pbso4/PBSO4.CWN");
  }
  static void open_with(std::vector<User::Step> steps) {
    const User user(std::move(steps));
    editor_front::Panel_Button(editor_main_window::Panel_Restraints);
  }
  // Types a row of the distance grid.
  static std::vector<User::Step> distance_row(int r, const char* a1, const char* a2, const char* rotation, bool inverted,
                                              const char* translation, const char* d, const char* sigma) {
    std::vector<User::Step> steps = {
        [=] { return kt::EditCell(rs::Distance_Page, Distance_Grid, 1, r, a1); },
        [=] { return kt::EditCell(rs::Distance_Page, Distance_Grid, 2, r, a2); },
        [=] { return kt::EditCell(rs::Distance_Page, Distance_Grid, 3, r, rotation); },
        [=] { return kt::EditCell(rs::Distance_Page, Distance_Grid, 5, r, translation); },
        [=] { return kt::EditCell(rs::Distance_Page, Distance_Grid, 6, r, d); },
        [=] { return kt::EditCell(rs::Distance_Page, Distance_Grid, 7, r, sigma); }};
    if (inverted) steps.push_back([=] { return kt::ToggleCell(rs::Distance_Page, Distance_Grid, 4, r); });
    return steps;
  }
};

// Two distances (one through -(z, x, y) and a half translation, one with a
// blank translation) and an angle, read back from the saved file.
TEST_F(RestraintsDialog, SoftRestraintsReadBackFromTheSavedFile) {
  std::vector<User::Step> steps = {[] { return kt::SelectTab(Main, Tabs, rs::Distance_Page); },
                                   [] {
                                     EXPECT_EQ(kt::FieldState(rs::Distance_Page, Distance_Grid), gui::FieldDisabled);
                                     return kt::SetValue(rs::Distance_Page, Distance_Count, 2);
                                   },
                                   [] { return kt::GridRows(rs::Distance_Page, Distance_Grid) == 2; }};
  for (auto& s : distance_row(1, "Pb", "O1", "( z, x, y)", true, "0.5 0.5 0", "2.6100", "0.0100")) steps.push_back(s);
  for (auto& s : distance_row(2, "S", "O2", "( x, y, z)", false, "", "1.4700", "0.0200")) steps.push_back(s);
  steps.push_back([] { return kt::SelectTab(Main, Tabs, rs::Angle_Page); });
  steps.push_back([] { return kt::SetValue(rs::Angle_Page, Angle_Count, 1); });
  for (const auto& [column, text] : std::vector<std::pair<int, std::string>>{
           {1, "O1"}, {2, "S"}, {3, "O2"}, {4, "( x, y, z)"}, {6, "(-x,-y, z)"}, {10, "109.5"}, {11, "1.0"}})
    steps.push_back([column, text] { return kt::EditCell(rs::Angle_Page, Angle_Grid, column, 1, text); });
  steps.push_back(press(Main, 1));
  open_with(steps);
  Job_Options.NCY = 2;
  ASSERT_TRUE(control_file_commands::Save_Sequence("soft.pcr"));
  // The refinement program refines with the restraints.
  QProcess qvrun;
  qvrun.setWorkingDirectory(QString::fromStdString(suite_testing::scratch_path().string()));
  qvrun.start(QVRUN_PROGRAM, {"soft"});
  ASSERT_TRUE(qvrun.waitForFinished(60000));
  EXPECT_EQ(qvrun.exitCode(), 0) << qvrun.readAllStandardOutput().toStdString();
  EXPECT_NE(editor_test_support::read_file("soft.sum").find("=> Cycle:  2 => MaxCycle:  2"), std::string::npos);
  ASSERT_EQ(read_with_reader("soft.pcr"), 0) << editor_test_support::reader_report();
  const Phase_Type& ph = Phases(1);
  ASSERT_EQ(ph.Dis, 2);
  EXPECT_EQ(lsu::trim(ph.Dist_Restraints(1).Dist_Label1), "Pb");
  EXPECT_EQ(lsu::trim(ph.Dist_Restraints(1).Dist_Label2), "O1");
  EXPECT_EQ(ph.Dist_Restraints(1).Dist_Int, -5);
  EXPECT_FLOAT_EQ(ph.Dist_Restraints(1).Dist_Vec[0], 0.5f);
  EXPECT_FLOAT_EQ(ph.Dist_Restraints(1).Dist_Vec[1], 0.5f);
  EXPECT_FLOAT_EQ(ph.Dist_Restraints(1).Dist_Vec[2], 0.0f);
  EXPECT_NEAR(ph.Dist_Restraints(1).Dist_Value, 2.61f, 1e-5);
  EXPECT_NEAR(ph.Dist_Restraints(1).Dist_Sigma, 0.01f, 1e-5);
  EXPECT_EQ(ph.Dist_Restraints(2).Dist_Int, 1);
  EXPECT_FLOAT_EQ(ph.Dist_Restraints(2).Dist_Vec[0], 0.0f);
  EXPECT_NEAR(ph.Dist_Restraints(2).Dist_Value, 1.47f, 1e-5);
  ASSERT_EQ(ph.Ang, 1);
  EXPECT_EQ(lsu::trim(ph.Ang_Restraints(1).Ang_Label3), "O2");
  EXPECT_EQ(ph.Ang_Restraints(1).Ang_Int[0], 1);
  EXPECT_EQ(ph.Ang_Restraints(1).Ang_Int[1], 2);
  EXPECT_NEAR(ph.Ang_Restraints(1).Ang_Value, 109.5f, 1e-4);
  EXPECT_EQ(ph.Mom_Restr, 0);
}

// A stored -5 shows entry 7 with C ticked; a translation of two numbers is
// refused and the dialog stays; a limit count gives labelled rows.
TEST_F(RestraintsDialog, WhatItShowsAndWhatItRefuses) {
  Phases(1).Dis = 1;
  Dist_Restraint_Type& d = Phases(1).Dist_Restraints(1);
  lsu::set_text(d.Dist_Label1, "Pb", 4);
  lsu::set_text(d.Dist_Label2, "O1", 4);
  d.Dist_Int = -5;
  d.Dist_Vec = {0.5f, 0.0f, 0.0f};
  d.Dist_Value = 2.5f;
  d.Dist_Sigma = 0.01f;
  const kt::Responder boxes(std::vector<kt::Response>{{.kind = kt::RespondBox}});
  open_with({[] {
               EXPECT_EQ(kt::FieldState(rs::Limits_Page, Limits_Grid), gui::FieldDisabled);
               return kt::SetValue(rs::Limits_Page, Limits_Count, 2);
             },
             [] {
               if (kt::GridRows(rs::Limits_Page, Limits_Grid) != 2) return false;
               EXPECT_EQ(kt::FieldState(rs::Limits_Page, Limits_Grid), gui::FieldEnabled);
               EXPECT_EQ(kt::RowLabel(rs::Limits_Page, Limits_Grid, 2), "Relation #2");
               EXPECT_EQ(kt::CellText(rs::Distance_Page, Distance_Grid, 3, 1), "( z, x, y)");
               EXPECT_EQ(kt::CellChecked(rs::Distance_Page, Distance_Grid, 4, 1), 1);
               EXPECT_EQ(kt::CellText(rs::Distance_Page, Distance_Grid, 5, 1), "   0.5000   0.0000   0.0000");
               return kt::SetValue(rs::Limits_Page, Limits_Count, 0);
             },
             [] { return kt::SelectTab(Main, Tabs, rs::Distance_Page); },
             [] { return kt::EditCell(rs::Distance_Page, Distance_Grid, 5, 1, "0.5 0.5"); }, press(Main, 1),
             [] { return kt::DialogShown(Main); }, press(Main, 2)});
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, "Three reals are expected");
  EXPECT_EQ(Phases(1).Dis, 1);
  EXPECT_EQ(Phases(1).Dist_Restraints(1).Dist_Int, -5) << "the row refused keeps its operator";
}

// A linear restraint of one term shows its variable by name and read-only
// cells for the other terms; its name is stored cut to 8 characters and reads
// back with its parameter number.
TEST_F(RestraintsDialog, LinearRestraintKeepsItsTermsAndCutsItsName) {
  constexpr int Linear_Grid = 1427;
  Atoms(1).Atom_Code(1) = 811.0f;  // x of Pb: parameter 81
  Job_Options.NLI = 1;
  Lin_Restraint_Type& l = Lin_Restraints(1);
  lsu::set_text(l.Lin_Id, "Tie", 8);
  l.Lin_N_Coef = 1;
  l.Lin_Value = 0.2f;
  l.Lin_Sigma = 0.01f;
  l.Lin_Coef(1) = 1.0f;
  l.Lin_Par(1) = 81;
  open_with({[] { return kt::SelectTab(Main, Tabs, rs::Linear_Page); },
             [] {
               EXPECT_EQ(lsu::trim(kt::CellText(rs::Linear_Page, Linear_Grid, 6, 1)), "X_Pb_ph1");
               EXPECT_EQ(kt::CellState(rs::Linear_Page, Linear_Grid, 7, 1), gui::FieldReadOnly);
               EXPECT_EQ(kt::CellState(rs::Linear_Page, Linear_Grid, 24, 1), gui::FieldReadOnly);
               EXPECT_EQ(kt::RowLabel(rs::Linear_Page, Linear_Grid, 1), "Relation #1");
               return kt::EditCell(rs::Linear_Page, Linear_Grid, 1, 1, "ABCDEFGHIJ");
             },
             press(Main, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("linear.pcr"));
  ASSERT_EQ(read_with_reader("linear.pcr"), 0) << editor_test_support::reader_report();
  ASSERT_EQ(Job_Options.NLI, 1);
  EXPECT_EQ(Lin_Restraints(1).Lin_Id, "ABCDEFGH");
  EXPECT_EQ(Lin_Restraints(1).Lin_N_Coef, 1);
  // the term follows x of Pb through the numbering of the save
  EXPECT_EQ(Lin_Restraints(1).Lin_Par(1), static_cast<int>(std::lround(Atoms(1).Atom_Code(1))) / 10);
  EXPECT_GT(Lin_Restraints(1).Lin_Par(1), 0);
  EXPECT_NEAR(Lin_Restraints(1).Lin_Value, 0.2f, 1e-6);
}

}  // namespace
