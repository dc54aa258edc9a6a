// The constraint lines derived from shared parameter numbers: which groups
// make lines on which tab, their names, their children and the columns of
// their factor texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constraint_lines.h"
#include "control_model.h"
#include "editor_test_support.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "run_dimensions.h"
#include "work_arrays.h"

namespace {

namespace cl = constraint_lines;
namespace lsu = latx_string_utilities;
using namespace control_model;

// Entries in the name array. It has to exceed the highest parameter number used in these tests,
// which is 11, from codeword 111.
constexpr int Names = 60;

// Two patterns and two phases with two atoms each: Pb and S are atoms 1 and 2 in phase 1, O1 and
// O2 are atoms 3 and 4 in phase 2. Phase 1 alone has a propagation vector. Tests set codewords
// first and then call build, as the lines are derived from the state at that moment.
class ConstraintLines : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    run_dimensions::NUM_PATT = 2;
    Job_Options.Nph = 2;
    Job_Options.Codes_Decoded = false;
    for (int k = 1; k <= 2; ++k) {
      Phases(k).Nat = 2;
      Phases(k).Nvk = 0;
      Phases(k).PVK_Code.fill(0.0f);
    }
    Phases(1).Nvk = 1;
    const char* labels[] = {"Pb", "S", "O1", "O2"};
    for (int a = 1; a <= 4; ++a) {
      Atoms(a).Atom_Code.fill(0.0f);
      // The labels become part of the parameter names, as in X_Pb_ph1, so the expected texts
      // depend on them.
      lsu::set_text(Atoms(a).Atom, labels[a - 1]);
    }
    for (int p = 1; p <= 2; ++p) {
      Patterns(p).Glb_Code.fill(0.0f);
      for (int k = 1; k <= 2; ++k) Phase_Patterns(k, p).Prof_Code.fill(0.0f);
    }
    work_arrays::NAMPAR = latx::barray1<std::string>(Names);
  }
  // The names of the numbers as the editor keeps them, then the lines of every tab.
  void build() {
    // Blanked before naming, so a second build within one test cannot pick up names from the
    // first.
    for (int n = 1; n <= Names; ++n) work_arrays::NAMPAR(n).assign(20, ' ');
    parameter_names::Set_Param_Names(Names);
    // Each call clears Used_Number again, so after build the flags describe the vector tab, while
    // Lines and Line_Count hold results for all four.
    for (const char* key : {"glb", "xl", "par", "nvk"}) cl::Build_Constraint_Lines(key);
  }
  static std::string trimmed(const std::string& s) { return lsu::trim(s); }
  // The name part (columns 1-20) and the factor part of a tree text.
  static std::string name_of(const std::string& s) { return lsu::trim(s.substr(0, 20)); }
};

TEST_F(ConstraintLines, LinesOfEachCategory) {
  // The entries of codes and values belong together by position: values[i] is written through
  // codes[i].
  struct Case {
    const char* what;
    std::vector<float*> codes;
    std::vector<float> values;
    int tab;
    std::string line;                  // name of the line
    std::vector<std::string> children;  // their names
  };
  // The pointers are taken once, before the loop calls SetUp again, so SetUp has to reset the
  // codewords in place and not move their arrays. The multipliers vary on purpose: 31.0 and 30.5
  // both carry number 3 and form one group.
  std::vector<Case> cases = {
      {"two x coordinates of one phase, multipliers 1 and -1",
       {&Atoms(1).Atom_Code(1), &Atoms(2).Atom_Code(1)}, {21.0f, -21.0f}, cl::Atom_Tab, "X_Pb_ph1", {"X_S_ph1"}},
      {"an atom of the second phase tied to one of the first",
       {&Atoms(2).Atom_Code(4), &Atoms(3).Atom_Code(4)}, {31.0f, 30.5f}, cl::Atom_Tab, "Biso_S_ph1", {"Biso_O1_ph2"}},
      {"a tetragonal cell tie", {&Phase_Patterns(1, 1).Prof_Code(6), &Phase_Patterns(1, 1).Prof_Code(7)},
       {41.0f, 41.0f}, cl::Profile_Tab, "Cell_A_ph1_pat1", {"Cell_B_ph1_pat1"}},
      {"a cubic cell tie", {&Phase_Patterns(2, 1).Prof_Code(6), &Phase_Patterns(2, 1).Prof_Code(7),
                             &Phase_Patterns(2, 1).Prof_Code(8)},
       {51.0f, 51.0f, 51.0f}, cl::Profile_Tab, "Cell_A_ph2_pat1", {"Cell_B_ph2_pat1", "Cell_C_ph2_pat1"}},
      {"a scale shared by two patterns", {&Phase_Patterns(1, 1).Prof_Code(1), &Phase_Patterns(1, 2).Prof_Code(1)},
       {61.0f, 61.0f}, cl::Profile_Tab, "Scale_ph1_pat1", {"Scale_ph1_pat2"}},
      {"a zero shared by two patterns", {&Patterns(1).Glb_Code(1), &Patterns(2).Glb_Code(1)}, {71.0f, 71.0f},
       cl::Global_Tab, "Zero_pat1", {"Zero_pat2"}},
      {"two components of a propagation vector", {&Phases(1).PVK_Code(1, 1), &Phases(1).PVK_Code(1, 2)},
       {81.0f, 81.0f}, cl::Kvector_Tab, "Kx_1_ph1", {"Ky_1_ph1"}},
  };
  for (const Case& c : cases) {
    // Starts each case from a model without codewords; otherwise the groups of earlier cases would
    // add lines.
    SetUp();
    for (std::size_t i = 0; i < c.codes.size(); ++i) *c.codes[i] = c.values[i];
    build();
    for (int tab = 0; tab < 4; ++tab) {
      const auto& lines = cl::Lines[static_cast<std::size_t>(tab)];
      // The members of each case lie in a single category, so the other three tabs must stay
      // empty.
      if (tab != c.tab) {
        EXPECT_EQ(cl::Line_Count[static_cast<std::size_t>(tab)], 0) << c.what << ", tab " << tab;
        continue;
      }
      ASSERT_EQ(cl::Line_Count[static_cast<std::size_t>(tab)], 1) << c.what;
      const cl::Constraint_Line& line = lines[0];
      EXPECT_EQ(line.id, 1);
      EXPECT_EQ(name_of(line.text), c.line) << c.what;
      ASSERT_EQ(line.child_count, static_cast<int>(c.children.size())) << c.what;
      for (int k = 0; k < line.child_count; ++k) {
        EXPECT_EQ(line.child_ids[static_cast<std::size_t>(k)], 1001 + k);
        EXPECT_EQ(name_of(line.child_texts[static_cast<std::size_t>(k)]), c.children[static_cast<std::size_t>(k)])
            << c.what;
      }
      // The first unused entry has id 0 and a blank text, which shows that nothing was written
      // past the count.
      EXPECT_EQ(line.child_ids[static_cast<std::size_t>(line.child_count)], 0);
      EXPECT_TRUE(lsu::is_blank(line.child_texts[static_cast<std::size_t>(line.child_count)]));
    }
  }
}

TEST_F(ConstraintLines, FactorTextsStandInTheirColumns) {
  // One group of number 2 over two phases, with multipliers 1, 0.5 and -1, so that differing
  // factors appear in the line and its children.
  Atoms(1).Atom_Code(1) = 21.0f;
  Atoms(2).Atom_Code(2) = 20.5f;
  Atoms(3).Atom_Code(3) = -21.0f;
  build();
  ASSERT_EQ(cl::Line_Count[cl::Atom_Tab], 1);
  const cl::Constraint_Line& line = cl::Lines[cl::Atom_Tab][0];
  // The name fills columns 1 to 20 and blanks run to column 29; the factor text takes 19
  // characters from column 30, and two blanks complete the 50.
  EXPECT_EQ(line.text, "X_Pb_ph1                     Factor:      1.0000  ");
  ASSERT_EQ(line.child_count, 2);
  EXPECT_EQ(line.child_texts[0], "Y_S_ph1                    Factor:      0.5000    ");
  EXPECT_EQ(line.child_texts[1], "Z_O1_ph2                   Factor:     -1.0000    ");
  for (const std::string& t : {line.text, line.child_texts[0]}) EXPECT_EQ(t.size(), 50u);
  // find counts from 0, so 29 is column 30 for a line and 27 is column 28 for a child.
  EXPECT_EQ(line.text.find("Factor:"), 29u);
  EXPECT_EQ(line.child_texts[0].find("Factor:"), 27u);
  EXPECT_EQ(cl::Factor_Text(-1.0f), "Factor:     -1.0000");
  EXPECT_EQ(cl::Factor_Text(2.5f, true), "Factor:       2.5000");
}

// Covers the codewords that must not open a line: those below 10, equal or not, and a number with
// a single carrier.
TEST_F(ConstraintLines, OnlySharedNumbersMakeLines) {
  Atoms(1).Atom_Code(1) = 1.0f;   // refined without a number
  Atoms(2).Atom_Code(1) = 1.0f;
  Atoms(1).Atom_Code(2) = 0.0f;   // fixed
  Atoms(1).Atom_Code(3) = 31.0f;  // a number no other codeword carries
  Patterns(1).Glb_Code(1) = 0.5f;
  build();
  for (int tab = 0; tab < 4; ++tab) EXPECT_EQ(cl::Line_Count[static_cast<std::size_t>(tab)], 0) << tab;
}

TEST_F(ConstraintLines, AGroupAcrossCategoriesShowsOnEachOfItsTabs) {
  // 91.0 and 92.0 both carry number 9, with multipliers 1 and 2, so the group has one global and
  // two atom members.
  Patterns(2).Glb_Code(1) = 91.0f;
  Atoms(1).Atom_Code(1) = 91.0f;
  Atoms(4).Atom_Code(2) = 92.0f;
  Atoms(2).Atom_Code(3) = 101.0f;  // a second group on the atom tab only
  Atoms(3).Atom_Code(3) = 101.0f;
  build();
  ASSERT_EQ(cl::Line_Count[cl::Global_Tab], 1);
  ASSERT_EQ(cl::Line_Count[cl::Atom_Tab], 2);
  const cl::Constraint_Line& global = cl::Lines[cl::Global_Tab][0];
  const cl::Constraint_Line& atom = cl::Lines[cl::Atom_Tab][0];
  EXPECT_EQ(name_of(global.text), "X_Pb_ph1");  // the first of the group named
  // The line texts agree because both tabs take the name from number 9 and both opening codewords
  // are 91.0, with factor 1.
  EXPECT_EQ(global.text, atom.text);
  ASSERT_EQ(global.child_count, 2);
  EXPECT_EQ(atom.child_count, 2);
  // The search for children covers the whole model whichever tab is built, so the global tab lists
  // an atom parameter too. X_Pb_ph1 is passed over, being the line's own name.
  EXPECT_EQ(name_of(global.child_texts[0]), "Zero_pat2");  // patterns before phases
  EXPECT_EQ(name_of(global.child_texts[1]), "Y_O2_ph2");
  EXPECT_EQ(global.child_texts, atom.child_texts);
  EXPECT_EQ(cl::Lines[cl::Atom_Tab][1].id, 2);
  // The second line on the tab has id 2, hence children from 2001.
  EXPECT_EQ(cl::Lines[cl::Atom_Tab][1].child_ids[0], 2001);
  EXPECT_EQ(name_of(cl::Lines[cl::Atom_Tab][1].text), "Z_S_ph1");
  // Rebuilding with the key in capitals sets the flags of both atom groups, numbers 9 and 10.
  cl::Build_Constraint_Lines("XL");  // the flags are those of the last tab built
  EXPECT_EQ(cl::Used_Number[9], 1);
  EXPECT_EQ(cl::Used_Number[10], 1);
  cl::Build_Constraint_Lines("none");
  EXPECT_EQ(cl::Used_Number[9], 0) << "another key clears the flags";
  EXPECT_EQ(cl::Line_Count[cl::Atom_Tab], 2) << "and keeps the lines";
}

TEST_F(ConstraintLines, LargeGroupsOfPropagationVectors) {
  // 51 further members: no line on the vector tab; the global tab shows the first 50 of them.
  Phases(1).PVK_Code(1, 1) = 111.0f;
  // With the vector component this makes 52 codewords of number 11, so each has 51 others, one
  // above the limit.
  for (int s = 1; s <= 51; ++s) Patterns(1).Glb_Code(s) = 111.0f;
  build();
  EXPECT_EQ(cl::Line_Count[cl::Kvector_Tab], 0);
  ASSERT_EQ(cl::Line_Count[cl::Global_Tab], 1);
  EXPECT_EQ(cl::Lines[cl::Global_Tab][0].child_count, cl::Max_Children);
  // Now 51 codewords remain and each has 50 others, exactly the limit, which the vector tab still
  // accepts.
  Patterns(1).Glb_Code(51) = 0.0f;  // 50 further members: a line
  build();
  ASSERT_EQ(cl::Line_Count[cl::Kvector_Tab], 1);
  EXPECT_EQ(cl::Lines[cl::Kvector_Tab][0].child_count, 50);
  // Entry 49 is the fiftieth child: its text is filled, so the count matches the children actually
  // written.
  EXPECT_FALSE(lsu::is_blank(cl::Lines[cl::Kvector_Tab][0].child_texts[49]));
}

}  // namespace
