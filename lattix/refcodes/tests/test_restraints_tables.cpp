// DFIX, AFIX and TFIX restraints and the listings of parameters, constraints
// and restraints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refcodes_test_support.h"

using namespace refcodes_test;

namespace {

// Restraints refer to atoms by position in this list, C1 to C4 being 1 to 4. It holds no oxygen,
// which the bad lines below use to name an unknown atom.
Atom_List_Type carbons() {
  return atoms_of({{"C1", {0.1f, 0.1f, 0.1f}},
                   {"C2", {0.2f, 0.1f, 0.1f}},
                   {"C3", {0.2f, 0.2f, 0.1f}},
                   {"C4", {0.3f, 0.2f, 0.2f}},
                   {"Fe1", {0.5f, 0.5f, 0.5f}}});
}

}  // namespace

TEST(Restraints, CountedReadAndAppended) {
  reset_module();
  Atom_List_Type atoms = carbons();
  const Space_Group_Type spg = group("P 21/c");
  // The DFIX lines give five restraints: one, then two from the pairs C1 C2 and C3 C4, one with a
  // lower-case label, and one from DFIXES, which is taken as DFIX. Each further AFIX or TFIX line
  // gives one restraint.
  const File_List_Type lines = lines_of({"DFIX 1.54 C1 C2", "  dfix 1.54 0.01 C1 C2 C3 C4", "DFIX 1.54 0.00001 c1 C2",
                                         "AFIX 109.5 0 C1 C2 C3", "AFIX 120 C1 C2_2.556 C3_3", "TFIX 180 0.01 C1 C2 C3 C4",
                                         "DFIXES 1.5 C1 C2"});
  // This counting pass has to come before the reading, since it sizes the three tables that the
  // reading then fills. The sizes checked here must equal the numbers of restraints read below.
  Allocate_Restraints_From_Lines(lines);
  EXPECT_EQ(Dist_Restraints.size(), 5u);
  EXPECT_EQ(Angle_Restraints.size(), 2u);
  EXPECT_EQ(Torsion_Restraints.size(), 1u);
  Read_Refinement_Codes(lines, 1, lines.nlines, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  ASSERT_EQ(Num_Dist_Restraints, 5);
  // A DFIX line without a sigma gets 0.02. Sigmas that are too small are raised: 0.00001 becomes
  // 0.0001 for the distance, 0 becomes 0.001 for the angle, and the torsion's 0.01 comes back as
  // 0.02. An angle without a sigma gets 0.2.
  EXPECT_FLOAT_EQ(Dist_Restraints(1).Sigma, 0.02f);
  EXPECT_FLOAT_EQ(Dist_Restraints(3).Sigma, 0.01f);
  EXPECT_EQ(Dist_Restraints(3).Atom_Nums, (std::array<int, 2>{3, 4}));
  EXPECT_FLOAT_EQ(Dist_Restraints(4).Sigma, 0.0001f);
  EXPECT_EQ(Dist_Restraints(4).Atom_Nums[0], 1);
  ASSERT_EQ(Num_Angle_Restraints, 2);
  EXPECT_FLOAT_EQ(Angle_Restraints(1).Sigma, 0.001f);
  EXPECT_FLOAT_EQ(Angle_Restraints(2).Sigma, 0.2f);
  // The first atom carries no symmetry code, so entry 0 belongs to the second atom and entry 1 to
  // the third. The codes keep their underscore and are padded to eight characters.
  EXPECT_EQ(Angle_Restraints(2).Sym_Codes[0], "_2.556  ");
  EXPECT_EQ(Angle_Restraints(2).Sym_Codes[1], "_3      ");
  EXPECT_EQ(Angle_Restraints(2).Atom_Nums, (std::array<int, 3>{1, 2, 3}));
  ASSERT_EQ(Num_Torsion_Restraints, 1);
  EXPECT_FLOAT_EQ(Torsion_Restraints(1).Sigma, 0.02f);
  EXPECT_FLOAT_EQ(Torsion_Restraints(1).Calc_Value, 0.0f);
}

TEST(Restraints, BadLinesAppendNothing) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The messages are compared character by character, spaces and line number included. In the
  // fourth case the pair C1 C2 is good and only O9 is unknown, yet the whole line is dropped. In
  // the first case O1 is unknown too, but the symmetry code on the first atom is what gets
  // reported.
  const Case cases[] = {
      {"DFIX 2.0 Fe1_2 O1", " The first atom in DFIX command must belong to the asymmetric unit: 2.0 Fe1_2 O1 (line 2)"},
      {"DFIX abc C1 C2", "Error in DFIX line: abc C1 C2 (line 2)"},
      {"DFIX 1.5 0.02", "Illegal DFIX command  1.5 0.02 (line 2)"},
      {"DFIX 1.5 C1 C2 C3 O9", "  Some atom names in1.5 C1 C2 C3 O9 not found in the asymmetric unit (line 2)"},
      {"AFIX 120 C1 C2", "  Some atom names in 120 C1 C2 not found in the asymmetric unit (line 2)"},
  };
  for (const Case& c : cases) {
    reset_module();
    Atom_List_Type atoms = carbons();
    const File_List_Type lines = lines_of({"DFIX 1.0 C1 C2", c.line});
    Allocate_Restraints_From_Lines(lines);
    Read_Refinement_Codes(lines, 1, 2, atoms, group("P 1"));
    EXPECT_TRUE(Refcode_Err_Flag) << c.line;
    EXPECT_EQ(error_text(), c.message);
    EXPECT_EQ(Num_Dist_Restraints, 1) << c.line;
    EXPECT_EQ(Num_Angle_Restraints, 0) << c.line;
  }
  // Without a counting pass the lines are passed over.
  reset_module();
  Atom_List_Type atoms = carbons();
  Read_Refinement_Codes(lines_of({"DFIX 1.5 C1 C2"}), 1, 1, atoms, group("P 1"));
  EXPECT_FALSE(Refcode_Err_Flag);
  EXPECT_EQ(Num_Dist_Restraints, 0);
}

TEST(Listings, ParameterConstraintAndRestraintTables) {
  reset_module();
  // O1 lies at x,-x,z, where the group ties y to x. One parameter therefore moves both, and Y_O1
  // is listed under X_O1 with multiplier -1.
  Atom_List_Type atoms = atoms_of({{"O1", {0.2f, -0.2f, 0.3f}, 0.8f}, {"O2", {0.1f, 0.3f, 0.35f}, 0.8f}});
  const Space_Group_Type spg = group("P 4/m m m");
  // Five coordinates and thermal factors end up on three parameters: X_O1 with Y_O1, Z_O1, and
  // B_O1 with B_O2 through the equal line. In O2_2.556 the 2 picks the operator -y,x,z and 556 is
  // the cell shift, 5 meaning none, so the listing shows z+1.
  const File_List_Type lines = lines_of({"vary xyz O1", "vary biso", "equal B_O1 B_O2", "DFIX 1.5 O1 O2_2.556"});
  Allocate_Restraints_From_Lines(lines);
  Read_Refinement_Codes(lines, 1, lines.nlines, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  const std::vector<std::string> out = listing([&](int unit) { Write_Refinable_Params(atoms, spg, unit); });
  const std::vector<std::string> expected = {
      " ",
      " => Refinable Parameters:     3",
      " ",
      "    Name      N.Param   Code-Name       Value        L.Bound       U.Bound         Step    Condition   "
      "Multiplier    N.Atom",
      " " + std::string(123, '='),
      "    X_O1         1        X_O1          0.2000        0.0000        0.0000        0.0000         0         "
      "1.000        1",
      "    Y_O1         1        X_O1          0.2000        0.0000        0.0000        0.0000         0        "
      "-1.000        1",
      "    Z_O1         2        Z_O1          0.3000        0.0000        0.0000        0.0000         0         "
      "1.000        1",
      "    B_O1         3        B_O1          0.8000        0.0000        0.0000        0.0000         0         "
      "1.000        1",
      "    B_O2         3        B_O1          0.8000        0.0000        0.0000        0.0000         0         "
      "1.000        1",
      " ",
      " => Constraints relations:     1",
      " ",
      "       N.Constr     Name      Father    Factor",
      "    =============================================",
      "           1        Y_O1      X_O1     -1.0000",
      "           2        B_O2      B_O1      1.0000",
      " ",
      " => Distance Restraints relations:     1",
      " ",
      "   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op",
      " " + std::string(63, '='),
      "      1     1.5000     0.020     O1       O2: -y,x,z+1",
  };
  EXPECT_EQ(out, expected);
}

TEST(Listings, RestraintsWithObservedAndCalculatedValues) {
  reset_module();
  Atom_List_Type atoms = carbons();
  const File_List_Type lines = lines_of({"DFIX 2.0 0.05 C1 C2_3"});
  Allocate_Restraints_From_Lines(lines);
  Read_Refinement_Codes(lines, 1, 1, atoms, group("P 1"));
  // The calculated distance is set by hand to give round figures: (2.0 - 1.9) / 0.05 = 2 is the
  // last column of the row, and its square, 4, is the cost.
  Dist_Restraints(1).Calc_Value = 1.9f;
  const std::vector<std::string> out = listing([&](int unit) { Write_Restraints_ObsCalc(atoms, unit); });
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[1], " " + std::string(60, '='));
  EXPECT_EQ(out[6], "     1    C1            C2_3               2.00000     1.90000     0.05000     2.00000");
  EXPECT_EQ(out[8], "   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} =      4.00000");
  // With no restraints nothing is written, and nothing for no parameters.
  reset_module();
  EXPECT_TRUE(listing([&](int unit) { Write_Restraints_ObsCalc(atoms, unit); }).empty());
  EXPECT_TRUE(listing([&](int unit) { Write_Refinable_Param_List(unit); }).empty());
}
