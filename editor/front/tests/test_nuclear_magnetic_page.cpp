// The atoms pages of nuclear and magnetic phases and of modulated ones: the
// magnetic, anisotropic and displacement grids that follow the kinds and
// wave counts of the atoms, their rows kept with their atoms, OK writing the
// grids into the model.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_sections.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "notebook_pages.h"
#include "refinement_notebook.h"

namespace {

namespace kt = gui::testing;
namespace np = notebook_pages;
using namespace control_model;
using editor_test_support::User;
using editor_test_support::press;
using editor_test_support::read_file;

constexpr int Page = 185, Atoms_Grid = 1362, Magnetic_Grid = 1363, Aniso_Grid = 1364;

int changed_lines(const std::string& a, const std::string& b) {
  std::istringstream in_a(a), in_b(b);
  int changed = 0;
  for (std::string x, y; std::getline(in_a, x) && std::getline(in_b, y);) changed += x != y;
  return changed;
}

class NuclearMagneticPage : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    load_data("mixed");
  }
  static void on_page(std::vector<User::Step> steps) {
    on_phase_page(editor_sections::Atoms_Page_Nuclear_Magnetic, std::move(steps));
  }
};

// Through the notebook's Atoms button on the suite's mixed file: Fe1 (moment
// and betas) has a row in both sub-grids, the two form-factor atoms rows in
// the 28-column anisotropic grid. A magnetic rotation and a moment component
// typed in are the only two changes of the saved file, which reads back.
TEST_F(NuclearMagneticPage, KindsGiveTheRowsOfTheSubGridsAndEditsAreSaved) {
  ASSERT_EQ(Phases(1).Jbt, 10);
  ASSERT_TRUE(control_file_commands::Save_Sequence("before.pcr"));
  {
    const User user({[] { return kt::PressButton(np::Phase_Pages[0], np::Button_Atoms); },
                     [] {
                       EXPECT_EQ(kt::DialogTitle(Page), "Atoms Information: Phase  1");
                       EXPECT_EQ(kt::CellText(Page, Atoms_Grid, 15, 1), "Mag + Aniso");
                       EXPECT_EQ(kt::CellText(Page, Atoms_Grid, 15, 3), "Form Factor");
                       EXPECT_EQ(kt::GridRows(Page, Magnetic_Grid), 1);
                       EXPECT_EQ(kt::ColumnLabel(Page, Magnetic_Grid, 1), "Re[x]");
                       EXPECT_EQ(kt::CellText(Page, Magnetic_Grid, 3, 1), "2.00000");
                       EXPECT_EQ(kt::GridRows(Page, Aniso_Grid), 3);
                       EXPECT_EQ(kt::RowLabel(Page, Aniso_Grid, 3), "Atom #  3");
                       EXPECT_EQ(kt::ColumnLabel(Page, Aniso_Grid, 1), "B11/F1");
                       EXPECT_EQ(kt::CellText(Page, Aniso_Grid, 3, 1), "0.00200");
                       EXPECT_EQ(kt::CellText(Page, Aniso_Grid, 3, 2), "3.00000");
                       return kt::EditCell(Page, Atoms_Grid, 3, 2, "2") && kt::EditCell(Page, Magnetic_Grid, 5, 1, "0.5");
                     },
                     press(Page, 1), press(104, 1)});
    refinement_notebook::Refinement_Dialog();
  }
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  EXPECT_EQ(changed_lines(read_file("before.pcr"), read_file("after.pcr")), 2);
  ASSERT_EQ(read_with_reader("after.pcr"), 0) << editor_test_support::reader_report();
  EXPECT_EQ(Atoms(2).Mag, 2);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(8), 0.5f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(14), 0.002f);
  EXPECT_EQ(Atoms(3).N_t, 4);
}

// OK without a change saves the file as it was saved before the page, the
// multipole and special form-factor atoms with all their slots.
TEST_F(NuclearMagneticPage, OkWithoutAChangeKeepsTheFile) {
  ASSERT_TRUE(control_file_commands::Save_Sequence("before.pcr"));
  on_page({press(Page, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  EXPECT_EQ(read_file("after.pcr"), read_file("before.pcr"));
}

// Three atoms of kinds isotropic, magnetic and anisotropic: a magnetic row
// for row 2, a 14-column anisotropic row for row 3. "Refine B_iso" refines
// every B; "Form Factor" for row 3 heads the grid F1..F14, "Magnetic" for row
// 1 gives it a magnetic row and row 2 keeps its moment. The headers of the
// moments follow Jbt and Isy; Cancel leaves the model.
TEST_F(NuclearMagneticPage, KindChangesKeepTheRowsWithTheirAtoms) {
  Phases(1).Nat = 3;
  for (int a = 1; a <= 3; ++a) {
    Atoms(a).N_t = a - 1;
    for (int s = 6; s <= 18; ++s) Atoms(a).Atom_Par(s) = 0.001f * static_cast<float>(100 * a + s);
  }
  on_page({[] {
             EXPECT_EQ(kt::GridRows(Page, Magnetic_Grid), 1);
             EXPECT_EQ(kt::RowLabel(Page, Magnetic_Grid, 1), "Atom #  2");
             EXPECT_EQ(kt::RowLabel(Page, Aniso_Grid, 1), "Atom #  3");
             EXPECT_EQ(kt::ColumnLabel(Page, Aniso_Grid, 11), "B23");
             return kt::PressButton(Page, 1509) && kt::EditCell(Page, Atoms_Grid, 15, 3, "Form Factor");
           },
           [] {
             EXPECT_EQ(kt::ColumnLabel(Page, Aniso_Grid, 1), "F1");
             EXPECT_EQ(kt::ColumnLabel(Page, Aniso_Grid, 27), "F14");
             return kt::EditCell(Page, Atoms_Grid, 15, 1, "Magnetic");
           },
           [] {
             EXPECT_EQ(kt::GridRows(Page, Magnetic_Grid), 2);
             EXPECT_EQ(kt::RowLabel(Page, Magnetic_Grid, 2), "Atom #  2");
             EXPECT_EQ(kt::CellText(Page, Magnetic_Grid, 1, 2), "0.20600");
             return kt::EditCell(Page, Magnetic_Grid, 1, 1, "0.75");
           },
           press(Page, 1)});
  EXPECT_EQ(Atoms(1).N_t, 1);
  EXPECT_EQ(Atoms(3).N_t, 4);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(6), 0.75f);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(6), 0.206f);
  EXPECT_FLOAT_EQ(Atoms(3).Atom_Par(13), 0.313f);
  for (int a = 1; a <= 3; ++a) EXPECT_NE(Atoms(a).Atom_Code(4), 0.0f) << a;
  const Atom_Type kept = Atoms(2);
  struct Heads {
    int jbt, isy;
    const char *first, *sixth;
  };
  for (const Heads h : {Heads{-10, -2, "C1", "C6"}, Heads{-10, 0, "Re[m]", "Im[Thet]"}}) {
    Phases(1).Jbt = h.jbt;
    Phases(1).Isy = h.isy;
    on_page({[&] {
               EXPECT_EQ(kt::ColumnLabel(Page, Magnetic_Grid, 1), h.first);
               EXPECT_EQ(kt::ColumnLabel(Page, Magnetic_Grid, 11), h.sixth);
               return kt::EditCell(Page, Atoms_Grid, 4, 2, "3") && kt::EditCell(Page, Atoms_Grid, 15, 2, "Isotropic");
             },
             press(Page, 2)});
  }
  EXPECT_EQ(Atoms(2), kept);
}

}  // namespace

namespace {

constexpr int Modulated_Page = 189, Modulated_Atoms = 1365, Displacement_Grid = 1368;

class ModulatedPage : public editor_test_support::Editor_Test {
 protected:
  // The suite's magnetic file made a modulated phase: Mn1 with two
  // displacement waves, Mn2 magnetic with none.
  void SetUp() override {
    Editor_Test::SetUp();
    load_data("magnetic");
    Phases(1).Jbt = 15;
    Atoms(1).N_t = 0;
    Atoms(2).N_t = 1;
    Atoms(1).Nki = 2;
    for (int s = 19; s <= 32; ++s) Atoms(1).Atom_Par(s) = 0.01f * static_cast<float>(s);
    Atoms(1).Dep(2) = 3;
    Atoms(1).Dvek(2) = 1;
  }
};

// OK without a change keeps the saved file.
TEST_F(ModulatedPage, OkWithoutAChangeKeepsTheFile) {
  ASSERT_TRUE(control_file_commands::Save_Sequence("before.pcr"));
  on_phase_page(editor_sections::Atoms_Page_Modulated, {press(Modulated_Page, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  EXPECT_EQ(read_file("after.pcr"), read_file("before.pcr"));
}

// The waves of Mn1 in two rows labelled with its row, the second showing
// slots 26 to 32; a wave given to Mn2 adds a row for it; "Fix All" fixes
// every wave; the edited wave and the new one are what the saved file reads
// back as.
TEST_F(ModulatedPage, DisplacementWavesFollowTheWaveCounts) {
  ASSERT_TRUE(control_file_commands::Save_Sequence("before.pcr"));
  ASSERT_EQ(read_with_reader("before.pcr"), 0) << editor_test_support::reader_report();
  Atoms(1).Atom_Code(27) = 1.0f;
  on_phase_page(editor_sections::Atoms_Page_Modulated,
                {[] {
                   EXPECT_EQ(kt::ColumnLabel(Modulated_Page, Modulated_Atoms, 16), "Ndvk");
                   EXPECT_EQ(kt::CellText(Modulated_Page, Modulated_Atoms, 16, 1), "2");
                   EXPECT_EQ(kt::GridRows(Modulated_Page, Displacement_Grid), 2);
                   EXPECT_EQ(kt::RowLabel(Modulated_Page, Displacement_Grid, 2), "Atom #  1");
                   EXPECT_EQ(kt::CellText(Modulated_Page, Displacement_Grid, 1, 2), "0.26000");
                   EXPECT_EQ(kt::CellText(Modulated_Page, Displacement_Grid, 15, 2), "3");
                   EXPECT_EQ(kt::CellChecked(Modulated_Page, Displacement_Grid, 4, 2), 1);
                   return kt::EditCell(Modulated_Page, Displacement_Grid, 3, 2, "0.5") &&
                          kt::EditCell(Modulated_Page, Modulated_Atoms, 16, 2, "1");
                 },
                 [] {
                   EXPECT_EQ(kt::GridRows(Modulated_Page, Displacement_Grid), 3);
                   EXPECT_EQ(kt::RowLabel(Modulated_Page, Displacement_Grid, 3), "Atom #  2");
                   return kt::EditCell(Modulated_Page, Displacement_Grid, 5, 3, "0.125") &&
                          kt::PressButton(Modulated_Page, 1343);
                 },
                 [] { return kt::CellChecked(Modulated_Page, Displacement_Grid, 4, 2) == 0; },
                 press(Modulated_Page, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  ASSERT_EQ(read_with_reader("after.pcr"), 0) << editor_test_support::reader_report();
  ASSERT_EQ(Phases(1).Jbt, 15);
  EXPECT_EQ(Atoms(1).Nki, 2);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(27), 0.5f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(27), 0.0f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(32), 0.32f);
  EXPECT_EQ(Atoms(1).Dep(2), 3);
  EXPECT_EQ(Atoms(2).Nki, 1);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(21), 0.125f);
}

}  // namespace
