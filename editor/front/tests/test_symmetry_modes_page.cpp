// The atoms page of a symmetry-mode phase: its polarisation vectors and mode
// amplitudes beside the atoms grids of the crystal page, OK writing all three
// into the model and Cancel leaving it; a file of many amplitudes as the
// refinement program writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_sections.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "notebook_pages.h"
#include "refinement_notebook.h"

namespace {

namespace kt = gui::testing;
namespace np = notebook_pages;
using namespace control_model;
namespace lsu = latx_string_utilities;
using editor_test_support::User;
using editor_test_support::press;

constexpr int Page = 115, Count = 1356, Atoms_Grid = 1028, Aniso_Grid = 1064, Vector_Count = 1062, Vector_Grid = 1065,
              Mode_Count = 1061, Mode_Grid = 1066;

float amplitude(int i) { return Phase_Patterns(1, 1).Prof_Par(97 + i); }
float amplitude_code(int i) { return Phase_Patterns(1, 1).Prof_Code(97 + i); }

class SymmetryModesPage : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    load_data("modes");
  }
  static void on_page(std::vector<User::Step> steps) { on_phase_page(editor_sections::Atoms_Page_Symmetry_Modes, std::move(steps)); }
};

// Through the notebook's Atoms button on the suite's symmetry-mode file: two
// vectors and five modes shown and labelled, the rest of both grids empty.
// A vector's Vz and an amplitude typed in, "Refine Mode Amplitudes" pressed:
// the saved file reads back with the edits and every amplitude refined.
TEST_F(SymmetryModesPage, VectorsAndAmplitudesEditedAreWhatTheSavedFileHolds) {
  ASSERT_EQ(Phases(1).Jbt, 6);
  ASSERT_FLOAT_EQ(amplitude_code(1), 0.0f);
  {
    const User user({[] { return kt::PressButton(np::Phase_Pages[0], np::Button_Atoms); },
                     [] {
                       EXPECT_EQ(kt::DialogTitle(Page), "Atoms Information (Symmetry Modes): Phase  1");
                       EXPECT_EQ(kt::CellText(Page, Atoms_Grid, 1, 2), "O1");
                       EXPECT_EQ(kt::FieldText(Page, Vector_Count), "2");
                       EXPECT_EQ(kt::FieldText(Page, Mode_Count), "5");
                       EXPECT_EQ(kt::RowLabel(Page, Vector_Grid, 2), "Vector #  2");
                       EXPECT_EQ(kt::CellText(Page, Vector_Grid, 2, 2), "O1");
                       EXPECT_EQ(kt::CellText(Page, Vector_Grid, 3, 1), "GM4-");
                       EXPECT_EQ(kt::CellText(Page, Vector_Grid, 6, 2), "-1.000000");
                       EXPECT_EQ(kt::CellText(Page, Vector_Grid, 1, 3), "");
                       EXPECT_EQ(kt::RowLabel(Page, Mode_Grid, 5), "Mode #  5");
                       EXPECT_EQ(kt::CellText(Page, Mode_Grid, 1, 3), "A3_GM5-");
                       EXPECT_EQ(kt::CellText(Page, Mode_Grid, 2, 3), "0.050000");
                       EXPECT_EQ(kt::CellChecked(Page, Mode_Grid, 3, 3), 1);
                       EXPECT_EQ(kt::CellChecked(Page, Mode_Grid, 3, 1), 0);
                       EXPECT_EQ(kt::CellText(Page, Mode_Grid, 1, 6), "");
                       return kt::EditCell(Page, Vector_Grid, 6, 1, "0.9") && kt::EditCell(Page, Mode_Grid, 2, 2, "0.02") &&
                              kt::PressButton(Page, 1060);
                     },
                     [] { return kt::CellChecked(Page, Mode_Grid, 3, 5) == 1; }, press(Page, 1), press(104, 1)});
    refinement_notebook::Refinement_Dialog();
  }
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  ASSERT_EQ(read_with_reader("after.pcr"), 0) << editor_test_support::reader_report();
  EXPECT_EQ(Phases(1).N_Vmodes, 2);
  EXPECT_FLOAT_EQ(Vmode_Table(1, 1).Vz, 0.9f);
  EXPECT_FLOAT_EQ(Vmode_Table(2, 1).Vz, -1.0f);
  EXPECT_EQ(lsu::trim(Vmode_Table(2, 1).Atm), "O1");
  ASSERT_EQ(Phases(1).N_Amodes, 5);
  EXPECT_FLOAT_EQ(amplitude(1), 0.1f);
  EXPECT_FLOAT_EQ(amplitude(2), 0.02f);
  for (int i = 1; i <= 5; ++i) EXPECT_NE(amplitude_code(i), 0.0f) << i;
  EXPECT_EQ(lsu::trim(Phases(1).Furth_Name(5)), "A5_X3+");
}

// OK without a change saves the file as it was saved before the page.
TEST_F(SymmetryModesPage, OkWithoutAChangeKeepsTheFile) {
  ASSERT_TRUE(control_file_commands::Save_Sequence("before.pcr"));
  on_page({press(Page, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  EXPECT_EQ(editor_test_support::read_file("after.pcr"), editor_test_support::read_file("before.pcr"));
}

// Four modes: A_MODES, Furth and the last slot follow, the "Fix All" of the
// modes clears their boxes; a changed atom count disables the vector grid
// whose vectors are still written; a count of 0 disables all four grids and
// OK writes Nat 0 with the vectors and modes kept.
TEST_F(SymmetryModesPage, CountsOfModesAndAtoms) {
  on_page({[] { return kt::SetValue(Page, Mode_Count, 4) && kt::PressButton(Page, 1063); },
           [] { return kt::SetValue(Page, Count, 3); },
           [] {
             EXPECT_EQ(kt::FieldState(Page, Vector_Grid), gui::FieldDisabled);
             EXPECT_EQ(kt::FieldState(Page, Mode_Grid), gui::FieldEnabled);
             return kt::EditCell(Page, Atoms_Grid, 1, 3, "O2") && kt::EditCell(Page, Atoms_Grid, 2, 3, "O") &&
                    kt::EditCell(Page, Atoms_Grid, 3, 3, "0.5") && kt::EditCell(Page, Atoms_Grid, 5, 3, "0.5") &&
                    kt::EditCell(Page, Atoms_Grid, 7, 3, "0") && kt::EditCell(Page, Atoms_Grid, 9, 3, "0.5") &&
                    kt::EditCell(Page, Atoms_Grid, 11, 3, "1");
           },
           press(Page, 1)});
  EXPECT_EQ(Phases(1).Nat, 3);
  EXPECT_EQ(lsu::trim(Atoms(3).Atom), "O2");
  EXPECT_EQ(Phases(1).N_Amodes, 4);
  EXPECT_EQ(Phases(1).Furth, 4);
  EXPECT_EQ(Phases(1).Last_Prof_Slot, 101);
  EXPECT_FLOAT_EQ(amplitude_code(3), 0.0f);
  EXPECT_EQ(Phases(1).N_Vmodes, 2);
  on_page({[] { return kt::SetValue(Page, Count, 0); },
           [] {
             for (const int grid : {Atoms_Grid, Aniso_Grid, Vector_Grid, Mode_Grid})
               EXPECT_EQ(kt::FieldState(Page, grid), gui::FieldDisabled) << grid;
             return true;
           },
           press(Page, 1)});
  EXPECT_EQ(Phases(1).Nat, 0);
  EXPECT_EQ(Phases(1).N_Vmodes, 2);
  EXPECT_EQ(Phases(1).N_Amodes, 4);
  EXPECT_FLOAT_EQ(Vmode_Table(1, 1).Vz, 1.0f);
}

// An amplitude that cannot be read ends the modes at the row before it, with
// its message; Cancel after edits leaves vectors and modes as they were.
TEST_F(SymmetryModesPage, AnUnreadableAmplitudeAndCancel) {
  const Vmode_Type first = Vmode_Table(1, 1);
  const float a1 = amplitude(1);
  on_page({[] { return kt::EditCell(Page, Vector_Grid, 4, 1, "0.3") && kt::EditCell(Page, Mode_Grid, 2, 1, "0.7"); },
           press(Page, 2)});
  EXPECT_EQ(Vmode_Table(1, 1), first);
  EXPECT_FLOAT_EQ(amplitude(1), a1);
  const kt::Responder box(std::vector<kt::Response>(1, {.kind = kt::RespondBox}));
  on_page({[] { return kt::SetValue(Page, Mode_Count, 7); }, press(Page, 1)});
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Some cells are undefined (IV)");
  EXPECT_EQ(Phases(1).N_Amodes, 5);
  EXPECT_EQ(Phases(1).Last_Prof_Slot, 102);
}

// The control file the refinement program writes for 150 amplitudes whose
// flags take the list form (149 listed) and for 260 flags one by one, its
// A_MODES line continued in lines of the same columns: the editor opens it
// with every mode and its flag, and saves it as it was.
TEST_F(SymmetryModesPage, AFileOfManyAmplitudesOpensWithEveryModeAndSavesAsItWas) {
  const std::string fixture = editor_test_support::read_file("modes.pcr");
  const std::size_t from = fixture.find("A_MODES"), to = fixture.find("! Multiple Cell Transformation");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const struct {
    int n;
    int (*flag)(int);
  } cases[] = {{150, [](int i) { return i == 150 ? -1 : i % 2; }}, {260, [](int i) { return i % 3 ? 1 : 0; }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    std::string block = "A_MODES  " + std::to_string(c.n) + "  " + std::to_string(c.n) + "\n";
    for (int i = 1; i <= c.n; ++i) block += "      A" + std::to_string(i) + "   0.000000   0.000000\n";
    editor_test_support::write_file("many.pcr", fixture.substr(0, from) + block + fixture.substr(to));
    ASSERT_EQ(read_with_reader("many.pcr"), 0) << editor_test_support::reader_report();
    for (int i = 1; i <= c.n; ++i) Phases(1).Amode_Flag(i) = c.flag(i);
    editor_state::Set_File_Code("many");
    write_with_writer("many.pcr");
    const std::string written = editor_test_support::read_file("many.pcr");
    ASSERT_NE(written.find("\n                "), std::string::npos) << "a continued A_MODES line";
    Phases(1).N_Amodes = 0;
    {
      const kt::Responder quiet({});
      control_file_commands::Load_Control_File();
      EXPECT_TRUE(quiet.seen().empty()) << quiet.seen().front().text;
    }
    ASSERT_EQ(Phases(1).N_Amodes, c.n);
    on_page({[&c] {
               EXPECT_EQ(kt::FieldText(Page, Mode_Count), std::to_string(c.n));
               for (const int i : {1, 2, 3, c.n - 1, c.n}) {
                 EXPECT_EQ(kt::CellText(Page, Mode_Grid, 1, i), "A" + std::to_string(i));
                 EXPECT_EQ(kt::CellText(Page, Mode_Grid, 4, i), std::to_string(c.flag(i))) << i;
               }
               return true;
             },
             press(Page, 1)});
    ASSERT_TRUE(control_file_commands::Save_Sequence("saved.pcr"));
    EXPECT_EQ(editor_test_support::read_file("saved.pcr"), written);
  }
}

}  // namespace
