// The output dialog of the main panel on PbSO4: switches and file choices
// ticked on its pages, the distance and bond-valence calculation of the
// phase, written on OK and read back from the saved file by the refinement
// program's reader, which the refinement program then runs; what it shows of
// values its grids cannot hold one for one; the classical-layout box and the
// title marker; Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_front.h"
#include "editor_main_window.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "output_dialog.h"
#include "run_dimensions.h"
#include "suite_testing.h"

namespace {

namespace kt = gui::testing;
namespace od = output_dialog;
namespace lsu = latx_string_utilities;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;

constexpr int Main = od::Dialog_Id, Page_Tabs = 1550, Pattern_Tabs = 1552, Phase_Tabs = 1553;
constexpr int Classic_Box = 1299, Rpa_Box = 1019, Cif_Box = 1020, Sym_Box = 1018;
constexpr int Out_Grid = 1514, Fou_Grid = 1518, Hkl_Grid = 1519, Prf_Grid = 1520, Sav_Grid = 1525,
              Screen_Grid = 1526, Dis_Grid = 1524, Atm_Grid = 1522;

class OutputDialog : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    load_example("pbso4/pbso4.pcr", "pbso4/PBSO4.CWN");
  }
  static void open_with(std::vector<User::Step> steps) {
    const User user(std::move(steps));
    editor_front::Panel_Button(editor_main_window::Panel_Output);
  }
  static User::Step tab(int dialog, int tabs, int page) {
    return [=] { return kt::SelectTab(dialog, tabs, page); };
  }
  static User::Step toggle(int page, int grid, int column, int row) {
    return [=] { return kt::ToggleCell(page, grid, column, row); };
  }
  static User::Step edit(int page, int grid, int column, int row, const char* text) {
    return [=] { return kt::EditCell(page, grid, column, row, text); };
  }
};

// Symmetry file, SHELX structure factors, reflection layout 4, the geometric
// calculation to 3.2 A with the bond valences of Pb, S and O: the reader
// finds each of them in the saved file, and the refinement program runs it
// and writes the distance listing of the phase.
TEST_F(OutputDialog, ChoicesReadBackFromTheSavedFileThatQvrunRuns) {
  open_with({[] { return kt::ClickCheck(Main, Sym_Box); }, tab(Main, Page_Tabs, od::Pattern_Page),
             tab(od::Pattern_Page, Pattern_Tabs, od::Fou_Page), toggle(od::Fou_Page, Fou_Grid, 1, 2),
             tab(od::Pattern_Page, Pattern_Tabs, od::Hkl_Page), toggle(od::Hkl_Page, Hkl_Grid, 1, 4),
             tab(Main, Page_Tabs, od::Phase_Page), tab(od::Phase_Page, Phase_Tabs, od::Dis_Page),
             [] {
               EXPECT_EQ(kt::CellState(od::Dis_Page, Dis_Grid, 2, 1), gui::FieldDisabled);
               EXPECT_EQ(kt::CellState(od::Dis_Page, Dis_Grid, 5, 1), gui::FieldDisabled);
               return kt::ToggleCell(od::Dis_Page, Dis_Grid, 1, 1);
             },
             edit(od::Dis_Page, Dis_Grid, 2, 1, "3.2"), edit(od::Dis_Page, Dis_Grid, 3, 1, "2.9"),
             toggle(od::Dis_Page, Dis_Grid, 4, 1), edit(od::Dis_Page, Dis_Grid, 5, 1, "2"),
             edit(od::Dis_Page, Dis_Grid, 6, 1, "1"), edit(od::Dis_Page, Dis_Grid, 7, 1, "5.0"),
             [] {
               // Two cation columns and one anion column now follow the tolerance.
               if (kt::ColumnLabel(od::Dis_Page, Dis_Grid, 10) != "Anion") return false;
               EXPECT_EQ(kt::ColumnLabel(od::Dis_Page, Dis_Grid, 9), "Cation");
               EXPECT_EQ(kt::CellState(od::Dis_Page, Dis_Grid, 2, 1), gui::FieldEnabled);
               return kt::EditCell(od::Dis_Page, Dis_Grid, 8, 1, "PB+2");
             },
             edit(od::Dis_Page, Dis_Grid, 9, 1, "S+6"), edit(od::Dis_Page, Dis_Grid, 10, 1, "O-2"), press(Main, 1)});
  Job_Options.NCY = 1;
  ASSERT_TRUE(control_file_commands::Save_Sequence("out.pcr"));
  ASSERT_EQ(read_with_reader("out.pcr"), 0) << editor_test_support::reader_report();
  EXPECT_EQ(Job_Options.Sym, 1);
  EXPECT_EQ(Patterns(1).Fou, 2);
  EXPECT_EQ(Patterns(1).Hkl, 4);
  EXPECT_EQ(Patterns(1).Ls2, 4) << "the screen plot stays";
  EXPECT_EQ(Patterns(1).Prf, 3);
  const Phase_Type& ph = Phases(1);
  EXPECT_EQ(ph.Jdi, 3);
  EXPECT_EQ(ph.More, 1);
  EXPECT_NEAR(ph.Max_dst, 3.2f, 1e-5);
  EXPECT_NEAR(ph.Max_ang, 2.9f, 1e-5);
  EXPECT_EQ(lsu::trim(ph.BVS_Key), "BVS");
  ASSERT_EQ(ph.N_cations, 2);
  ASSERT_EQ(ph.N_anions, 1);
  EXPECT_NEAR(ph.Tolerance, 5.0f, 1e-5);
  EXPECT_EQ(lsu::trim(ph.Cation_Name(1)), "PB+2");
  EXPECT_EQ(lsu::trim(ph.Cation_Name(2)), "S+6");
  EXPECT_EQ(lsu::trim(ph.Anion_Name(1)), "O-2");
  std::string output;
  EXPECT_EQ(run_qvrun("out", output), 0) << output;
  EXPECT_TRUE(std::filesystem::exists(suite_testing::scratch_path() / "out_1.dis"));
}

// "Create CODFIL.NEW" chosen: the editor saves the file it opened and the job's
// choice stays in it, so that the refinement program writes CODE.new at its end.
TEST_F(OutputDialog, NewFileChoiceIsKeptInTheSavedFile) {
  open_with({[] { return kt::ChooseOption(Main, 1016, 2); }, press(Main, 1)});
  ASSERT_EQ(Job_Options.Pcr, 2);
  ASSERT_TRUE(control_file_commands::Save_Sequence("out.pcr"));
  EXPECT_FALSE(std::filesystem::exists(suite_testing::scratch_path() / "out.new")) << "the opened file is written";
  ASSERT_EQ(read_with_reader("out.pcr"), 0) << editor_test_support::reader_report();
  EXPECT_EQ(Job_Options.Pcr, 2);
}

// Values shown by the row of their magnitude or of their family, stored in
// the form the grids give; the two summary boxes exclude each other; the
// range grids keep four rows for one pattern; a phase with the geometric
// calculation has no atoms-file column.
TEST_F(OutputDialog, ShowsAndStoresWhatItsGridsHold) {
  Patterns(1).Prf = -3;
  Patterns(1).Hkl = -2;
  Patterns(1).Fou = 7;
  Phases(1).Jdi = 3;
  open_with({[] {
               EXPECT_EQ(kt::CellChecked(od::Prf_Page, Prf_Grid, 1, 1), 1);
               EXPECT_EQ(kt::CellChecked(od::Hkl_Page, Hkl_Grid, 1, 2), 1);
               for (int r = 1; r <= 4; ++r) EXPECT_EQ(kt::CellChecked(od::Fou_Page, Fou_Grid, 1, r), 0) << r;
               EXPECT_EQ(kt::ColumnLabel(od::Fou_Page, Fou_Grid, 2), "-");
               EXPECT_EQ(kt::CellChecked(od::Out_Page, Out_Grid, 1, 2), 0) << "Ls2 4 is the screen plot";
               EXPECT_EQ(kt::CellChecked(od::Screen_Page, Screen_Grid, 1, 1), 1);
               EXPECT_EQ(kt::GridRows(od::Sav_Page, Sav_Grid), 4);
               EXPECT_EQ(kt::CellState(od::Sav_Page, Sav_Grid, 1, 3), gui::FieldDisabled);
               EXPECT_EQ(kt::CellState(od::Sav_Page, Sav_Grid, 2, 1), gui::FieldDisabled);
               EXPECT_EQ(kt::ColumnLabel(od::Atm_Page, Atm_Grid, 1), "-");
               EXPECT_EQ(kt::CellState(od::Atm_Page, Atm_Grid, 1, 1), gui::FieldDisabled);
               EXPECT_EQ(kt::CellChecked(od::Dis_Page, Dis_Grid, 1, 1), 1);
               return kt::ClickCheck(Main, Rpa_Box);
             },
             [] { return kt::ClickCheck(Main, Cif_Box); },
             [] {
               if (kt::FieldChecked(Main, Rpa_Box) != 0) return false;
               return kt::FieldChecked(Main, Cif_Box) == 1;
             },
             tab(Main, Page_Tabs, od::Pattern_Page), tab(od::Pattern_Page, Pattern_Tabs, od::Prf_Page),
             toggle(od::Prf_Page, Prf_Grid, 1, 4),
             [] {
               // The rows of a column exclude each other.
               if (kt::CellChecked(od::Prf_Page, Prf_Grid, 1, 4) != 1) return false;
               EXPECT_EQ(kt::CellChecked(od::Prf_Page, Prf_Grid, 1, 1), 0);
               return true;
             },
             toggle(od::Prf_Page, Prf_Grid, 1, 4), press(Main, 1)});
  EXPECT_EQ(Patterns(1).Prf, 0);
  EXPECT_EQ(Patterns(1).Hkl, 2);
  EXPECT_EQ(Patterns(1).Fou, 0);
  EXPECT_EQ(Patterns(1).Ls2, 4);
  EXPECT_EQ(Job_Options.Rpa, -1);
  EXPECT_EQ(Phases(1).Jdi, 3);
  EXPECT_EQ(Phases(1).More, 1);
}

// The classical single-pattern layout and the marker of the title: ticked
// with one pattern adds "COMM "; with two patterns the box is greyed and OK
// takes the marker and the blank after it away.
TEST_F(OutputDialog, ClassicalLayoutBoxAndTitleMarker) {
  struct Case {
    int patterns;
    bool click;
    const char* title;
    bool single;
    const char* stored;
  };
  const std::vector<Case> cases = {{1, true, "PbSO4 test", true, "COMM PbSO4 test"},
                                   {1, true, "COMM PbSO4", true, "COMM PbSO4"},
                                   {2, false, "x COMM PbSO4 two", false, "PbSO4 two"},
                                   {1, false, "PbSO4", false, "PbSO4"}};
  for (const Case& c : cases) {
    run_dimensions::NUM_PATT = c.patterns;
    Head.Single_Layout = false;
    lsu::set_text(Head.Title, c.title, 150);
    std::vector<User::Step> steps;
    steps.push_back([c] {
      EXPECT_EQ(kt::FieldState(Main, Classic_Box), c.patterns > 1 ? gui::FieldDisabled : gui::FieldEnabled);
      return true;
    });
    if (c.click) steps.push_back([] { return kt::ClickCheck(Main, Classic_Box); });
    steps.push_back(press(Main, 1));
    open_with(steps);
    EXPECT_EQ(Head.Single_Layout, c.single) << c.title;
    EXPECT_EQ(lsu::trim(Head.Title), c.stored);
    EXPECT_EQ(Head.Title.size(), 150u);
  }
}

// Cancel after changes on every page leaves the model as it was.
TEST_F(OutputDialog, CancelLeavesTheModel) {
  const Job_Options_Type job = Job_Options;
  const Pattern_Type pattern = Patterns(1);
  const Phase_Type phase = Phases(1);
  open_with({[] { return kt::ClickCheck(Main, Sym_Box); }, toggle(od::Out_Page, Out_Grid, 1, 1),
             toggle(od::Fou_Page, Fou_Grid, 1, 1), toggle(od::Dis_Page, Dis_Grid, 1, 1), press(Main, 2)});
  EXPECT_TRUE(Job_Options == job);
  EXPECT_TRUE(Patterns(1) == pattern);
  EXPECT_TRUE(Phases(1) == phase);
}

// Clicks inside a column: the second wavelength's reflections need the
// integrated intensities and the reverse; the screen plot's range follows its
// tick; help opens the dialog's page and then the page of the tab in front.
TEST_F(OutputDialog, ClicksKeepTheRowsConsistent) {
  open_with({[] {
               EXPECT_EQ(kt::CellState(od::Sim_Page, 1515, 1, 1), gui::FieldDisabled) << "a refinement, no simulation";
               return kt::ToggleCell(od::Out_Page, Out_Grid, 1, 6);
             },
             [] { return kt::CellChecked(od::Out_Page, Out_Grid, 1, 5) == 1; },
             toggle(od::Out_Page, Out_Grid, 1, 5),
             [] { return kt::CellChecked(od::Out_Page, Out_Grid, 1, 6) == 0; },
             tab(Main, Page_Tabs, od::Pattern_Page), tab(od::Pattern_Page, Pattern_Tabs, od::Screen_Page),
             [] {
               EXPECT_EQ(kt::CellState(od::Screen_Page, Screen_Grid, 2, 1), gui::FieldEnabled);
               return kt::ToggleCell(od::Screen_Page, Screen_Grid, 1, 1);
             },
             [] { return kt::CellState(od::Screen_Page, Screen_Grid, 2, 1) == gui::FieldDisabled; }, press(Main, 9),
             [] { return kt::HelpFile().find("dialog_outputpattern.htm") != std::string::npos; }, press(Main, 1)});
  EXPECT_EQ(Patterns(1).Ioc, 0);
  EXPECT_EQ(Patterns(1).Ls2, 0) << "neither corrected intensities nor the screen plot";
}

}  // namespace
