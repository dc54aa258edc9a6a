// The atoms page of a rigid-body phase: the free atoms and blocks it makes of
// the labels, OK writing free atoms first and then the atoms of each block
// with its centre and angles, the layouts and counts of its grids.
#include <gtest/gtest.h>

#include <string>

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

constexpr int Page = 167, Free_Count = 1411, Free_Grid = 1361, Block_Count = 1409, Block_Grid = 1407, Zmatrix = 1311,
              Internal_Grid = 1408;

std::string label(int a) { return lsu::trim(Atoms(a).Atom); }

class RigidBodyPage : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    load_data("molecule");
  }
  static void on_page(std::vector<User::Step> steps) { on_phase_page(editor_sections::Atoms_Page_Rigid_Body, std::move(steps)); }
  // Phase 1 made of atoms with these labels, each with its own numbers.
  static void phase_of(std::initializer_list<const char*> labels) {
    int a = 0;
    for (const char* l : labels) {
      Atoms(++a) = Atom_Type{};
      lsu::assign_text(Atoms(a).Atom, l);
      lsu::assign_text(Atoms(a).Typ, "C");
      for (int s = 1; s <= 15; ++s) Atoms(a).Atom_Par(s) = 0.01f * static_cast<float>(10 * a + s);
    }
    Phases(1).Nat = a;
  }
};

// Through the notebook's Atoms button on the suite's rigid-body file (C1, C2,
// C1a, N1, N2, O): the blocks C of three atoms (C1a goes on with C, as the
// refinement program's reader has it) and N of two, and the free O. The
// centre x of block N typed into its cell goes to N1, which holds the
// block's centre and angles; the saved file reads back with it, its atoms
// in their order with their labels, and the further atoms of the Z-matrix
// block C placed from the atoms they were (C1a's slot 7, N2 of its
// connectivity, stays 2, not the block's Theta).
TEST_F(RigidBodyPage, OpensTheBlocksOfTheLabelsAndWritesThemBack) {
  ASSERT_EQ(Phases(1).Jbt, 4);
  {
    const User user({[] { return kt::PressButton(np::Phase_Pages[0], np::Button_Atoms); },
                     [] {
                       EXPECT_EQ(kt::DialogTitle(Page), "Atoms Information: Phase  1");
                       EXPECT_EQ(kt::FieldText(Page, Free_Count), "1");
                       EXPECT_EQ(kt::CellText(Page, Free_Grid, 1, 1), "O");
                       EXPECT_EQ(kt::CellText(Page, Free_Grid, 3, 1), "0.10000");
                       EXPECT_EQ(kt::GridRows(Page, Block_Grid), 2);
                       for (int b = 1; b <= 2; ++b) {
                         EXPECT_EQ(kt::CellText(Page, Block_Grid, 1, b), b == 2 ? "N" : "C") << b;
                         EXPECT_EQ(kt::CellText(Page, Block_Grid, 2, b), b == 1 ? "3" : "2") << b;
                         EXPECT_EQ(kt::RowLabel(Page, Block_Grid, b), "#" + std::to_string(b));
                       }
                       EXPECT_EQ(kt::CellText(Page, Block_Grid, 3, 1), "0.25000");
                       EXPECT_EQ(kt::CellChecked(Page, Block_Grid, 6, 1), 1);
                       EXPECT_EQ(kt::CellText(Page, Block_Grid, 9, 1), "30.00000");
                       EXPECT_EQ(kt::CellText(Page, Block_Grid, 13, 1), "10.00000");
                       EXPECT_EQ(kt::GridRows(Page, Internal_Grid), 5);
                       EXPECT_EQ(kt::RowLabel(Page, Internal_Grid, 3), "#1");
                       EXPECT_EQ(kt::RowLabel(Page, Internal_Grid, 4), "#2");
                       EXPECT_EQ(kt::CellText(Page, Internal_Grid, 6, 3), "120.00000");
                       EXPECT_EQ(kt::CellText(Page, Internal_Grid, 4, 2), "109.50000");
                       return kt::EditCell(Page, Block_Grid, 3, 2, "0.55");
                     },
                     press(Page, 1), press(104, 1)});
    refinement_notebook::Refinement_Dialog();
  }
  EXPECT_EQ(Phases(1).Nat, 6);
  EXPECT_FLOAT_EQ(Atoms(4).Atom_Par(12), 0.55f);
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  ASSERT_EQ(read_with_reader("after.pcr"), 0) << editor_test_support::reader_report();
  ASSERT_EQ(Phases(1).Nat, 6);
  const char* labels[] = {"C1", "C2", "C1a", "N1", "N2", "O"};
  for (int a = 1; a <= 6; ++a) EXPECT_EQ(label(a), labels[a - 1]) << a;
  EXPECT_FLOAT_EQ(Atoms(6).Atom_Par(3), 0.3f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(7), 30.0f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(13), 41.0f);
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Par(11), 120.0f);
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Par(7), 2.0f);
  EXPECT_FLOAT_EQ(Atoms(4).Atom_Par(12), 0.55f);
  EXPECT_FLOAT_EQ(Atoms(4).Atom_Par(13), 0.1f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(10), 109.5f);
}

// Once written in its own order (free atoms first, blocks labelled by their
// names), a phase goes through OK without a change of its saved file.
TEST_F(RigidBodyPage, OkWithoutAChangeKeepsTheFileItWrote) {
  on_page({press(Page, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("first.pcr"));
  on_page({press(Page, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("second.pcr"));
  EXPECT_EQ(editor_test_support::read_file("second.pcr"), editor_test_support::read_file("first.pcr"));
}

// O1, Bz1, Bz2, Bz3, Fe: a block O of one atom, a block Bz of three, Fe free.
// "Refine Positions" refines the blocks' centres and angles, which their
// first atoms hold (the further atoms keep their own slots and take no
// codeword of them), and the internal coordinates, not B; the Z-matrix
// layout heads its columns for distances, angles and torsions and keeps B.
// The atoms keep their order.
TEST_F(RigidBodyPage, BlocksOfTheLabelsLayoutsAndColumnButtons) {
  phase_of({"O1", "Bz1", "Bz2", "Bz3", "Fe"});
  on_page({[] {
             EXPECT_EQ(kt::CellText(Page, Free_Grid, 1, 1), "Fe");
             EXPECT_EQ(kt::CellText(Page, Block_Grid, 1, 2), "Bz");
             EXPECT_EQ(kt::CellText(Page, Block_Grid, 2, 2), "3");
             EXPECT_EQ(kt::ColumnLabel(Page, Internal_Grid, 2), "R");
             return kt::PressButton(Page, 1269) && kt::ClickCheck(Page, Zmatrix);
           },
           [] {
             const char* heads[] = {"Distance", "Angle", "Torsion", "N1", "N2", "N3"};
             const int columns[] = {2, 4, 6, 12, 13, 14};
             for (int k = 0; k < 6; ++k) EXPECT_EQ(kt::ColumnLabel(Page, Internal_Grid, columns[k]), heads[k]);
             EXPECT_EQ(kt::CellState(Page, Internal_Grid, 8, 1), gui::FieldHidden);
             EXPECT_EQ(kt::CellChecked(Page, Internal_Grid, 3, 4), 1);
             return true;
           },
           press(Page, 1)});
  ASSERT_EQ(Phases(1).Nat, 5);
  const char* labels[] = {"O1", "Bz1", "Bz2", "Bz3", "Fe"};
  for (int a = 1; a <= 5; ++a) EXPECT_EQ(label(a), labels[a - 1]) << a;
  EXPECT_FLOAT_EQ(Atoms(5).Atom_Par(1), 0.51f);
  EXPECT_FLOAT_EQ(Atoms(5).Atom_Code(1), 1.0f);
  for (int a = 2; a <= 4; ++a) {
    for (const int s : {12, 13, 14, 7, 8, 15}) {
      EXPECT_FLOAT_EQ(Atoms(a).Atom_Par(s), 0.01f * static_cast<float>(10 * a + s)) << a << " " << s;
      EXPECT_FLOAT_EQ(Atoms(a).Atom_Code(s), a == 2 ? 1.0f : 0.0f) << a << " " << s;
    }
    EXPECT_FLOAT_EQ(Atoms(a).Atom_Code(9), 1.0f);
    EXPECT_FLOAT_EQ(Atoms(a).Atom_Code(4), 0.0f);
  }
  EXPECT_FLOAT_EQ(Atoms(4).Atom_Par(4), 0.44f);
}

// Counts: a block raised to two atoms gives an internal-coordinate row to
// fill, written as Bz2 after the free atoms and Bz1 (the new atom takes
// none of the block's record); blocks set to 0 disable their grids and OK
// writes the free atoms only; an empty cell keeps the page open and the model as
// it was; Cancel leaves the model after a count change.
TEST_F(RigidBodyPage, CountsEmptyCellsAndCancel) {
  phase_of({"Bz1", "Fe"});
  const Atom_Type fe = Atoms(2);
  const kt::Responder box(std::vector<kt::Response>(1, {.kind = kt::RespondBox}));
  on_page({[] { return kt::EditCell(Page, Block_Grid, 2, 1, "2"); },
           [] {
             EXPECT_EQ(kt::GridRows(Page, Internal_Grid), 2);
             EXPECT_EQ(kt::RowLabel(Page, Internal_Grid, 2), "#1");
             return true;
           },
           press(Page, 1),
           [] {
             return kt::EditCell(Page, Internal_Grid, 1, 2, "H") && kt::EditCell(Page, Internal_Grid, 2, 2, "1.1") &&
                    kt::EditCell(Page, Internal_Grid, 4, 2, "109") && kt::EditCell(Page, Internal_Grid, 6, 2, "0") &&
                    kt::EditCell(Page, Internal_Grid, 8, 2, "1") && kt::EditCell(Page, Internal_Grid, 10, 2, "1");
           },
           press(Page, 1)});
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Some Cells are undefined in ridig blocks area");
  ASSERT_EQ(Phases(1).Nat, 3);
  EXPECT_EQ(Atoms(1), fe);
  EXPECT_EQ(label(3), "Bz2");
  EXPECT_EQ(lsu::trim(Atoms(3).Typ), "H");
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Par(10), 109.0f);
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Par(12), 0.0f);
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Code(12), 0.0f);
  on_page({[] { return kt::SetValue(Page, Block_Count, 0); },
           [] {
             EXPECT_EQ(kt::FieldState(Page, Block_Grid), gui::FieldDisabled);
             EXPECT_EQ(kt::FieldState(Page, Internal_Grid), gui::FieldDisabled);
             return true;
           },
           press(Page, 2)});
  EXPECT_EQ(Phases(1).Nat, 3);
  on_page({[] { return kt::SetValue(Page, Block_Count, 0); }, press(Page, 1)});
  ASSERT_EQ(Phases(1).Nat, 1);
  EXPECT_EQ(Atoms(1), fe);
}

}  // namespace
