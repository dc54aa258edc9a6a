// The atoms page of a crystal phase, opened from the Atoms button of the
// refinement notebook's phase tab: what it shows of the model, its column
// buttons, OK writing the grids into the model and Cancel leaving it.
#include <gtest/gtest.h>

#include <QTableWidget>

#include <sstream>
#include <string>
#include <vector>

#include <set>

#include "codewords.h"
#include "control_file_commands.h"
#include "control_model.h"
#include "editor_sections.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "notebook_pages.h"
#include "refinement_notebook.h"
#include "run_dimensions.h"

namespace {

namespace kt = gui::testing;
namespace np = notebook_pages;
using namespace control_model;
namespace lsu = latx_string_utilities;
using editor_test_support::User;
using editor_test_support::press;
using editor_test_support::read_file;

constexpr int Page = 174, Atoms_Grid = 1353, Aniso_Grid = 1354, Sash_Grid = 1355, Count = 1356;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AtomsPage : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    copy_example("pbso4/INST_XRY.PRM");
    load_example("pbso4/pbso4.pcr", "pbso4/PBSO4.CWN");
  }
  // The five atoms of PbSO4 as a phase of four and a second phase of one.
  static void split_into_two_phases() {
    Job_Options.Nph = 2;
    Phases(2) = Phases(1);
    Phases(1).Nat = 4;
    Phases(2).Nat = 1;
  }
  // Opens the page of phase 1 and carries out the steps on it.
  static void on_page(std::vector<User::Step> steps) {
    int phase = 1;
    const User user(std::move(steps));
    editor_sections::Atoms_Page_Crystal(phase);
  }
};

// Through the notebook's Atoms button: the y of S typed into its cell is what
// the saved file holds, and no other line of the file changes.
TEST_F(AtomsPage, AnEditedCellIsTheOnlyChangeOfTheSavedFile) {
  ASSERT_TRUE(control_file_commands::Save_Sequence("before.pcr"));
  {
    const User user({[] { return kt::PressButton(np::Phase_Pages[0], np::Button_Atoms); },
                     [] {
                       EXPECT_EQ(kt::DialogTitle(Page), "Atoms Information: Phase  1");
                       EXPECT_EQ(kt::CellText(Page, Atoms_Grid, 1, 2), "S");
                       EXPECT_EQ(kt::RowLabel(Page, Atoms_Grid, 5), "Atom #  5");
                       return kt::EditCell(Page, Atoms_Grid, 5, 2, "0.26125");
                     },
                     press(Page, 1), press(104, 1)});
    refinement_notebook::Refinement_Dialog();
  }
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  EXPECT_EQ(read_with_reader("after.pcr"), 0);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(2), 0.26125f);
  const std::vector<std::string> before = lines_of(read_file("before.pcr")), after = lines_of(read_file("after.pcr"));
  ASSERT_EQ(before.size(), after.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(i);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_NE(after[changed[0]].find("0.26125"), std::string::npos) << after[changed[0]];
  EXPECT_EQ(after[changed[0]].substr(0, 2), "S ");
}

// "Refine Positions" ticks X, Y, Z only; on OK a ticked box over codeword 0
// gives 1, over 21 keeps 21; "Fix All" then clears every box; Cancel after
// it leaves the model's codewords as they were.
// Every column heading of the page's three grids is shown whole ("Species" among them).
TEST_F(AtomsPage, EveryColumnHeadingIsShownWhole) {
  on_page({[] {
             for (const int grid : {Atoms_Grid, Aniso_Grid, Sash_Grid}) {
               const auto* table = qobject_cast<QTableWidget*>(kt::FieldWidget(Page, grid));
               if (!table) return false;
               for (int column = 1; column <= table->columnCount(); ++column)
                 EXPECT_TRUE(kt::HeadingShownWhole(Page, grid, column)) << kt::ColumnLabel(Page, grid, column);
             }
             return true;
           },
           press(Page, 2)});
}

TEST_F(AtomsPage, ColumnButtonsAndTheCodewordsTheyGive) {
  Atoms(1).Atom_Code(1) = 21.0f;
  on_page({press(Page, 1269), [] {
             for (int r = 1; r <= 5; ++r) {
               for (int c : {4, 6, 8}) EXPECT_EQ(kt::CellChecked(Page, Atoms_Grid, c, r), 1) << r << " " << c;
               for (int c : {10, 12}) EXPECT_EQ(kt::CellChecked(Page, Atoms_Grid, c, r), 0) << r << " " << c;
             }
             return true;
           },
           press(Page, 1)});
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 21.0f);
  for (int a = 1; a <= 5; ++a) {
    EXPECT_FLOAT_EQ(Atoms(a).Atom_Code(3), 1.0f);
    EXPECT_FLOAT_EQ(Atoms(a).Atom_Code(4), 0.0f);
  }
  on_page({press(Page, 1343), [] { return kt::CellChecked(Page, Atoms_Grid, 4, 1) == 0; }, press(Page, 2)});
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(1), 21.0f);
  EXPECT_FLOAT_EQ(Atoms(5).Atom_Code(2), 1.0f);
  on_page({press(Page, 1343), press(Page, 1)});
  for (int a = 1; a <= 5; ++a)
    for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(Atoms(a).Atom_Code(k), 0.0f) << a << " " << k;
}

// "Refine Positions" on every atom, saved: each x, y, z the symmetry leaves
// free has a parameter number of its own, and the codewords
// the saved file holds are those Parameters_To_Codes builds from the numbers;
// "Fix All" saved leaves no number on any of them.
TEST_F(AtomsPage, RefinedColumnsGetNewNumbersThatParametersToCodesAgreesWith) {
  for (int a = 1; a <= 5; ++a)
    for (int k = 1; k <= 3; ++k) ASSERT_FLOAT_EQ(Atoms(a).Atom_Code(k), 0.0f);
  on_page({press(Page, 1269), press(Page, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("refined.pcr"));
  // The atoms' codewords made again from their numbers and multipliers alone.
  for (int a = 1; a <= 5; ++a)
    for (int k = 1; k <= run_dimensions::Atom_Slots; ++k) {
      int number = 0;
      float multiplier = 0.0f;
      codewords::Decode_Codeword(Atoms(a).Atom_Code(k), number, multiplier);
      Atoms(a).Atom_Code(k) = multiplier;
    }
  codewords::Parameters_To_Codes();
  float built[6][4] = {};
  std::set<int> numbers;
  int refined = 0;
  for (int a = 1; a <= 5; ++a)
    for (int k = 1; k <= 3; ++k) {
      built[a][k] = Atoms(a).Atom_Code(k);
      const int n = Atoms(a).Atom_Lcode(k);
      if (n == 0) continue;
      ++refined;
      EXPECT_TRUE(numbers.insert(n).second) << "number " << n << " twice";
      EXPECT_FLOAT_EQ(built[a][k], codewords::Encode_Codeword(n, 1.0f)) << a << " " << k;
    }
  EXPECT_GE(refined, 10);  // x and z of the five atoms at least; y of those on the mirror is fixed
  ASSERT_EQ(read_with_reader("refined.pcr"), 0);
  for (int a = 1; a <= 5; ++a)
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(Atoms(a).Atom_Code(k), built[a][k]) << a << " " << k;
  on_page({press(Page, 1343), press(Page, 1)});
  ASSERT_TRUE(control_file_commands::Save_Sequence("fixed.pcr"));
  ASSERT_EQ(read_with_reader("fixed.pcr"), 0);
  for (int a = 1; a <= 5; ++a)
    for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(Atoms(a).Atom_Code(k), 0.0f) << a << " " << k;
}

// An anisotropic atom opens with 0.00000 read-only in its B cell and its
// betas in a 14-column grid headed B11..B23; made "SpecFormFactor" the grid
// widens to 28 columns; OK writes kind 4 with its parameters and Biso 0.
TEST_F(AtomsPage, AnisotropicAndFormFactorRows) {
  Atoms(1).N_t = 2;
  for (int k = 13; k <= 18; ++k) Atoms(1).Atom_Par(k) = 0.001f * static_cast<float>(k);
  Atoms(1).Atom_Code(13) = 31.0f;
  on_page({[] {
             EXPECT_EQ(kt::CellText(Page, Atoms_Grid, 9, 1), "0.00000");
             EXPECT_EQ(kt::CellState(Page, Atoms_Grid, 9, 1), gui::FieldReadOnly);
             EXPECT_EQ(kt::CellChecked(Page, Atoms_Grid, 10, 1), 0);
             EXPECT_EQ(kt::GridRows(Page, Aniso_Grid), 1);
             EXPECT_EQ(kt::CellText(Page, Aniso_Grid, 3, 1), "0.01400");
             EXPECT_EQ(kt::CellChecked(Page, Aniso_Grid, 2, 1), 1);
             EXPECT_EQ(kt::RowLabel(Page, Aniso_Grid, 1), "Atom #  1");
             return kt::EditCell(Page, Atoms_Grid, 13, 2, "SpecFormFactor");
           },
           [] {
             EXPECT_EQ(kt::GridRows(Page, Aniso_Grid), 2);
             EXPECT_EQ(kt::RowLabel(Page, Aniso_Grid, 2), "Atom #  2");
             return kt::EditCell(Page, Aniso_Grid, 27, 2, "0.5");
           },
           press(Page, 1)});
  EXPECT_EQ(Atoms(1).N_t, 2);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(4), 0.0f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(4), 0.0f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Par(14), 0.014f);
  EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(13), 31.0f);
  EXPECT_EQ(Atoms(2).N_t, 4);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(32), 0.5f);
}

// A count grown by one gives an empty row; OK with it filled writes six atoms.
// A phase with no atoms opens disabled and OK writes Nat 0.
TEST_F(AtomsPage, CountChanges) {
  on_page({[] { return kt::SetValue(Page, Count, 6); },
           [] {
             EXPECT_EQ(kt::GridRows(Page, Atoms_Grid), 6);
             EXPECT_EQ(kt::RowLabel(Page, Atoms_Grid, 6), "Atom #  6");
             bool ok = kt::EditCell(Page, Atoms_Grid, 1, 6, "O4") && kt::EditCell(Page, Atoms_Grid, 2, 6, "O");
             for (int c : {3, 5, 7, 9, 11}) ok = ok && kt::EditCell(Page, Atoms_Grid, c, 6, "0.5");
             return ok;
           },
           press(Page, 1)});
  EXPECT_EQ(Phases(1).Nat, 6);
  EXPECT_EQ(latx_string_utilities::trim(Atoms(6).Atom), "O4");
  EXPECT_FLOAT_EQ(Atoms(6).Atom_Par(3), 0.5f);
  Phases(1).Nat = 0;
  on_page({[] { return kt::FieldState(Page, Atoms_Grid) == gui::FieldDisabled; }, press(Page, 1)});
  EXPECT_EQ(Phases(1).Nat, 0);
}

// A SASH atom of kind "SpecFormFactor" has its three rows in the special
// grid ("l", "m", "m" for ylmp, cells beyond its terms read-only); its
// record, edited there, is written with the record of the SASH atom of a
// later phase kept in its place; a kind the page does not offer stays.
TEST_F(AtomsPage, SpecialFormFactorsAndKindsNotOffered) {
  split_into_two_phases();
  Form_Factor_Type& ff = Form_Factors;
  for (const int a : {2, 5}) {
    lsu::assign_text(Atoms(a).Typ, "SASH");
    Atoms(a).N_t = 4;
  }
  Atoms(3).N_t = 5;
  ff.Sash_Count = 2;
  ff.Sash(1) = Sash_Record_Type{};
  ff.Sash(1).kind = "ylmp";
  ff.Sash(1).N_Terms = 2;
  ff.Sash(1).terms(1, 2) = 4;
  ff.Sash(1).terms(3, 2) = -2;
  ff.Sash(1).frame(1, 1) = ff.Sash(1).frame(2, 2) = ff.Sash(1).frame(3, 3) = 1.0f;
  ff.Sash(2) = ff.Sash(1);
  ff.Sash(2).kind = "klj ";
  ff.Sash(2).N_Terms = 1;
  const Sash_Record_Type later = ff.Sash(2);
  on_page({[] {
             EXPECT_EQ(kt::GridRows(Page, Sash_Grid), 3);
             EXPECT_EQ(kt::RowLabel(Page, Sash_Grid, 1), "Atom #  2");
             for (int row = 1; row <= 3; ++row) EXPECT_EQ(kt::CellText(Page, Sash_Grid, 7, row), row == 1 ? "l" : "m");
             EXPECT_EQ(kt::CellText(Page, Sash_Grid, 9, 3), "-2");
             EXPECT_EQ(kt::CellState(Page, Sash_Grid, 10, 1), gui::FieldReadOnly);
             EXPECT_EQ(kt::CellState(Page, Sash_Grid, 9, 1), gui::FieldEnabled);
             EXPECT_EQ(kt::CellText(Page, Sash_Grid, 3, 1), "1.0000");
             return kt::EditCell(Page, Sash_Grid, 9, 1, "6") && kt::EditCell(Page, Sash_Grid, 4, 2, "0.5");
           },
           press(Page, 1)});
  EXPECT_EQ(ff.Sash_Count, 2);
  EXPECT_EQ(ff.Sash(1).terms(1, 2), 6);
  EXPECT_FLOAT_EQ(ff.Sash(1).frame(2, 2), 0.5f);
  EXPECT_EQ(ff.Sash(1).terms(3, 2), -2);
  EXPECT_EQ(ff.Sash(2), later);
  EXPECT_EQ(Atoms(3).N_t, 5);
  EXPECT_EQ(Atoms(2).N_t, 4);
}

// A count lowered on the first of two phases moves the atoms of the second
// after it; Cancel after a count change leaves the model as it was.
TEST_F(AtomsPage, TheAtomsOfLaterPhasesFollowAChangedCount) {
  split_into_two_phases();
  const Atom_Type moved = Atoms(5);
  on_page({[] { return kt::SetValue(Page, Count, 5); }, press(Page, 2)});
  EXPECT_EQ(Phases(1).Nat, 4);
  EXPECT_EQ(Atoms(5), moved);
  on_page({[] { return kt::SetValue(Page, Count, 3); }, press(Page, 1)});
  EXPECT_EQ(Phases(1).Nat, 3);
  EXPECT_EQ(Atoms(4), moved);
  EXPECT_EQ(Atom_Offset(2), 3);
}

// The atoms page of the magnetic phase of a control file of the suite: the
// z moment of Mn2 typed into its cell is the only change of the saved file,
// and the refinement program's reader reads it.
TEST_F(AtomsPage, MagneticMomentEditedIsTheOnlyChange) {
  load_data("magnetic");
  ASSERT_EQ(Phases(1).Jbt, 1);
  ASSERT_TRUE(control_file_commands::Save_Sequence("before.pcr"));
  int phase = 1;
  {
    const User user({[] {
                       EXPECT_EQ(kt::CellText(178, 1357, 4, 2), "1");
                       EXPECT_EQ(kt::CellText(178, 1358, 5, 2), "15.00000");
                       EXPECT_EQ(kt::CellState(178, 1272, 7, 1), gui::FieldReadOnly);
                       return kt::EditCell(178, 1358, 5, 2, "12.5");
                     },
                     press(178, 1)});
    editor_sections::Atoms_Page_Magnetic(phase);
  }
  ASSERT_TRUE(control_file_commands::Save_Sequence("after.pcr"));
  EXPECT_EQ(read_with_reader("after.pcr"), 0);
  EXPECT_FLOAT_EQ(Atoms(2).Atom_Par(8), 12.5f);
  const std::vector<std::string> before = lines_of(read_file("before.pcr")), after = lines_of(read_file("after.pcr"));
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
  EXPECT_EQ(changed, 1);
}

// Basis-function mode disables the moment grid and fixes all ten pairs of
// the other grid; Jbt -1 heads the moments "Re[M]"..; a conical phase with
// no atoms gets empty rows in both grids when the count rises.
TEST_F(AtomsPage, MagneticModesAndConicalCounts) {
  Phases(1).Isy = -2;
  for (int s = 6; s <= 15; ++s) Atoms(1).Atom_Code(s) = 1.0f;
  on_phase_page(editor_sections::Atoms_Page_Magnetic,
             {[] {
                EXPECT_EQ(kt::FieldState(178, 1358), gui::FieldDisabled);
                EXPECT_EQ(kt::FieldText(178, 1397), "Basis Functions Coefficients");
                return kt::PressButton(178, 1343);
              },
              press(178, 1)});
  for (int s = 6; s <= 15; ++s) EXPECT_FLOAT_EQ(Atoms(1).Atom_Code(s), 0.0f) << s;
  Phases(1).Isy = 0;
  Phases(1).Jbt = -1;
  on_phase_page(editor_sections::Atoms_Page_Magnetic, {[] {
                                                      EXPECT_EQ(kt::ColumnLabel(178, 1358, 1), "Re[M]");
                                                      EXPECT_EQ(kt::ColumnLabel(178, 1358, 11), "Im[The]");
                                                      EXPECT_EQ(kt::ColumnLabel(178, 1272, 5), "B33");
                                                      return true;
                                                    },
                                                    press(178, 2)});
  Phases(1).Nat = 0;
  const kt::Responder box(std::vector<kt::Response>(1, {.kind = kt::RespondBox}));
  on_phase_page(editor_sections::Atoms_Page_Conical,
             {[] { return kt::FieldState(183, 1360) == gui::FieldDisabled && kt::SetValue(183, Count, 1); },
              [] {
                EXPECT_EQ(kt::FieldState(183, 1440), gui::FieldEnabled);
                EXPECT_EQ(kt::GridRows(183, 1440), 1);
                EXPECT_EQ(kt::CellText(183, 1440, 1, 1), "");
                return true;
              },
              press(183, 1), press(183, 2)});
  ASSERT_EQ(box.seen().size(), 1u);
  EXPECT_EQ(box.seen()[0].text, "Some Cells are undefined");
}

}  // namespace
