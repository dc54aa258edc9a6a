// Site-symmetry constraints, fix, vary and equal lines on crystal atoms, the
// removal of parameters and the state vector back into the atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "refcodes_test_support.h"

using namespace refcodes_test;

namespace {

// A row of the table below: a position in a space group, with the codes and multipliers the site
// must end up with. A coordinate held by symmetry expects code 0 and multiplier 0. Tied
// coordinates expect one shared code, and the ratio between them goes into the multipliers.
struct Site_Case {
  const char* group;
  latx_math_3d::vec3<float> x;
  latx_math_3d::vec3<int> codes;   // from counter 10, all three multipliers 1 at the start
  latx_math_3d::vec3<float> mults;
};

}  // namespace

// Checks the numbering of one site directly, without a parameter list. A tied set takes the number
// of its first free coordinate: on 0,y,y the counter gives 12 to y and 13 to z, and both end with
// 12. For x,2x,0 both carry 11 with multipliers 1 and 2, so a shift of x moves y twice as far and
// the atom stays on its line.
TEST(SiteSymmetry, CoordinatesFollowTheStabiliser) {
  const Site_Case cases[] = {
      {"P n m a", {0.31f, 0.17f, 0.42f}, {11, 12, 13}, {1, 1, 1}},   // general position
      {"P n m a", {0.19f, 0.25f, 0.17f}, {11, 0, 13}, {1, 0, 1}},    // mirror x,1/4,z
      {"P 2 3", {0.2f, 0.2f, 0.2f}, {11, 11, 11}, {1, 1, 1}},        // threefold axis x,x,x
      {"P 4/m m m", {0.2f, -0.2f, 0.3f}, {11, 11, 13}, {1, -1, 1}},  // mirror x,-x,z
      {"P 6/m m m", {0.2f, 0.4f, 0.0f}, {11, 11, 0}, {1, 2, 0}},     // x,2x,0
      {"P 6/m m m", {0.4f, 0.2f, 0.0f}, {11, 11, 0}, {1, 0.5f, 0}},  // 2x,x,0 (three elements)
      {"P m -3 m", {0.0f, 0.3f, 0.3f}, {0, 12, 12}, {0, 1, 1}},      // 0,y,y
      {"P -1", {0.0f, 0.0f, 0.0f}, {0, 0, 0}, {0, 0, 0}},            // inversion centre
      {"P -1", {0.5f, 0.0f, 0.5f}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Site_Case& c : cases) {
    const Space_Group_Type spg = group(c.group);
    int counter = 10;
    latx_math_3d::vec3<int> codes{};
    // Multipliers are input as well as output: a coordinate is numbered only if its multiplier
    // comes in non-zero, so they must be set to 1 before the call.
    latx_math_3d::vec3<float> mults{1, 1, 1};
    Get_atompos_ctr(c.x, spg, counter, codes, mults);
    // The counter goes up once per requested coordinate, before symmetry removes or ties any: 10 +
    // 3 = 13 even for the inversion centre, which keeps no code. It is therefore no count of free
    // parameters, and the codes may have holes, as in 11, 0, 13 on the mirror.
    EXPECT_EQ(counter, 13) << c.group;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(codes[i], c.codes[i]) << c.group << " coordinate " << i + 1;
      EXPECT_FLOAT_EQ(mults[i], c.mults[i]) << c.group << " coordinate " << i + 1;
    }
  }
}

// Asks for x only, at a general position where symmetry would leave all three free. A multiplier
// of 0.0005 counts as zero just like 0.0, so the counter moves from 4 to 5 and y and z get no
// code.
TEST(SiteSymmetry, CoordinateWithoutMultiplierIsNotNumbered) {
  const Space_Group_Type spg = group("P n m a");
  int counter = 4;
  latx_math_3d::vec3<int> codes{};
  latx_math_3d::vec3<float> mults{1.0f, 0.0f, 0.0005f};
  Get_atompos_ctr({0.31f, 0.17f, 0.42f}, spg, counter, codes, mults);
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(codes, (latx_math_3d::vec3<int>{5, 0, 0}));
}

// Varies every coordinate, then moves every parameter and writes the values back, to show that
// atoms cannot leave the mirror. The numbers run without holes through the list: Pb 1 and 2, S 3
// and 4, O1 5 and 6, O2 7 and 8, O3 9 to 11.
TEST(CrystalAtoms, VaryOnSpecialPositionsKeepsAtomsThere) {
  reset_module();
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  Read_Refinement_Codes(lines_of({"vary xyz 0 1 0.02 1"}), 1, 1, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // Four atoms on the mirror with x and z free, O3 with three: 11 parameters.
  EXPECT_EQ(Num_Refinable, 11);
  EXPECT_EQ(trim(Param_Names(1)), "X_Pb");
  EXPECT_EQ(trim(Param_Names(2)), "Z_Pb");
  EXPECT_EQ(trim(Param_Names(11)), "Z_O3");
  EXPECT_FLOAT_EQ(Param_Values(2), 0.1674f);
  // The first index of the bounds picks the number on the line: 1 lower, 2 upper, 3 the third one.
  // The fourth number goes to the separate condition array. Parameter 5 is x of O1, so the numbers
  // of an option without labels reach all its atoms.
  EXPECT_FLOAT_EQ(Param_Bounds(2, 5), 1.0f);
  EXPECT_FLOAT_EQ(Param_Bounds(3, 5), 0.02f);
  EXPECT_EQ(Param_Bound_Cond(5), 1);
  EXPECT_EQ(Param_Atom(9), 5);
  EXPECT_EQ(atoms.atoms(1).x_code[1], 0);
  // Gives each parameter a different change, so a value written to the wrong field would show up.
  // Parameter 10 is y of O3 and grows by 0.13.
  for (int n = 1; n <= Num_Refinable; ++n) Param_Values(n) += 0.013f * static_cast<float>(n);
  State_Vector_To_Atom_Params(atoms, "V");
  ASSERT_FALSE(Refcode_Err_Flag);
  // The y of the four mirror atoms has code 0, so the write-back must leave it at exactly 0.25.
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(atoms.atoms(i).x[1], 0.25f) << i;
  EXPECT_FLOAT_EQ(atoms.atoms(5).x[1], 0.0272f + 0.013f * 10);
}

// Site symmetry ties both the coordinates and the tensor terms, and one shift then has to reach
// all tied fields.
TEST(CrystalAtoms, ThreefoldAxisTiesCoordinatesAndTensor) {
  reset_module();
  Atom_List_Type atoms = atoms_of({{"Fe1", {0.2f, 0.2f, 0.2f}}});
  const Space_Group_Type spg = group("P 2 3");
  Read_Refinement_Codes(lines_of({"vary xyz Fe1", "vary bani Fe1"}), 1, 2, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // One coordinate parameter; beta11 = beta22 = beta33 and beta12 = beta13 = beta23.
  EXPECT_EQ(Num_Refinable, 3);
  EXPECT_EQ(atoms.atoms(1).x_code, (latx_math_3d::vec3<int>{1, 1, 1}));
  // The six terms are stored in the order 11, 22, 33, 12, 13, 23. The coordinate took number 1, so
  // the diagonal terms share 2 and the others share 3.
  EXPECT_EQ(atoms.atoms(1).u_code, (std::array<int, 6>{2, 2, 2, 3, 3, 3}));
  Param_Shifts(1) = 0.05f;
  // Without a mode argument the shifts are added to the present values: 0.2 + 0.05 = 0.25 on x, y
  // and z alike, which keeps the atom on the threefold axis.
  State_Vector_To_Atom_Params(atoms);
  EXPECT_FLOAT_EQ(atoms.atoms(1).x[0], 0.25f);
  EXPECT_FLOAT_EQ(atoms.atoms(1).x[2], 0.25f);
}

// The tensor numbering drops the terms that the mirror forces to zero and closes the gap: B13 is
// the fifth term but the fourth parameter.
TEST(CrystalAtoms, MirrorSiteLeavesFourAnisotropicTerms) {
  reset_module();
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  Read_Refinement_Codes(lines_of({"vary bani Pb"}), 1, 1, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // The mirror perpendicular to b: beta12 = beta23 = 0.
  EXPECT_EQ(atoms.atoms(1).u_code, (std::array<int, 6>{1, 2, 3, 0, 4, 0}));
  EXPECT_EQ(Num_Refinable, 4);
  EXPECT_EQ(trim(Param_Names(4)), "B13_Pb");
  // Terms varied one at a time: each numbered alone, the site's ties kept.
  Read_Refinement_Codes(lines_of({"vary B13_O3 B11_O3", "vary B23_O3"}), 1, 2, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // Numbers follow the order of the names on the line, not the storage order: B13 came first and
  // got 5, B11 got 6, and B23 from the next line got 7. O3 is at a general position, so no other
  // term is pulled in.
  EXPECT_EQ(atoms.atoms(5).u_code, (std::array<int, 6>{6, 0, 0, 0, 5, 7}));
  EXPECT_EQ(Num_Refinable, 7);
  EXPECT_EQ(trim(Param_Names(7)), "B23_O3");
}

// Runs all three keywords in one reading, together with a comment line, a blank line, leading
// blanks, an upper-case keyword and a remark after "!", none of which may disturb the count.
TEST(CrystalAtoms, FixVaryEqualGiveTheCountWorkedByHand) {
  reset_module();
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  // 11 coordinates + 1 occupancy + 5 B = 17; fixing z of O3 leaves 16; tying
  // B of O2 and O3 to B of O1 removes their two parameters: 14.
  Read_Refinement_Codes(lines_of({"! lead sulphate", "   vary xyz", "VARY occ O3 0.5 1.0", "vary biso 0.1 3",
                                  "fix Z_O3   ! on purpose", "equal B_O1 B_O2 B_O3 0.5", "  "}),
                        1, 7, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 14);
  // Constraints are counted per tied field, not per equal line: B of O2 and B of O3 make two.
  EXPECT_EQ(Num_Constraints, 2);
  const latx_atoms::Atom_Record_Type& o1 = atoms.atoms(3);
  EXPECT_EQ(atoms.atoms(4).biso_code, o1.biso_code);
  EXPECT_EQ(atoms.atoms(5).biso_code, o1.biso_code);
  // A number on an equal line belongs to the name just before it. O2 has none and gets 1.0; the
  // 0.5 applies to O3 alone.
  EXPECT_FLOAT_EQ(atoms.atoms(4).biso_mult, 1.0f);
  EXPECT_FLOAT_EQ(atoms.atoms(5).biso_mult, 0.5f);
  EXPECT_EQ(atoms.atoms(5).x_code[2], 0);
  // Occ_O3 was numbered 12 and dropped to 11 when Z_O3 was removed. Looking the name up through
  // the atom's code shows that the list and the atoms were renumbered together.
  EXPECT_EQ(trim(Param_Names(atoms.atoms(5).occ_code)), "Occ_O3");
  // The codes are gapless and every parameter is carried by some field.
  for (int n = 1; n <= Num_Refinable; ++n) {
    bool carried = false;
    for (int i = 1; i <= atoms.natoms; ++i) {
      const latx_atoms::Atom_Record_Type& a = atoms.atoms(i);
      carried = carried || a.biso_code == n || a.occ_code == n || a.x_code[0] == n || a.x_code[1] == n ||
                a.x_code[2] == n;
    }
    EXPECT_TRUE(carried) << n;
  }
}

// Starts from codes 1 to 5. The tie removes 2, so S shares 1 and the oxygens become 2, 3, 4.
// Fixing code 1 must release both fields that carry it, and the oxygens drop to 1, 2, 3.
TEST(CrystalAtoms, FixRenumbersHigherCodesAndFixesTiedFields) {
  reset_module();
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  Read_Refinement_Codes(lines_of({"vary biso", "equal B_Pb B_S -1", "fix B_Pb"}), 1, 3, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // B_S was removed by the tie (4 left), then fixing B_Pb fixes both.
  EXPECT_EQ(Num_Refinable, 3);
  EXPECT_EQ(atoms.atoms(1).biso_code, 0);
  EXPECT_EQ(atoms.atoms(2).biso_code, 0);
  // The multiplier is cleared along with the code; the -1 of the tie must not remain on a fixed
  // field.
  EXPECT_FLOAT_EQ(atoms.atoms(2).biso_mult, 0.0f);
  EXPECT_EQ(atoms.atoms(3).biso_code, 1);
  EXPECT_EQ(trim(Param_Names(3)), "B_O3");
  // The atom index travels with the parameter when the list closes up: number 1 now belongs to
  // atom 3, which is O1.
  EXPECT_EQ(Param_Atom(1), 3);
}

// On the second equal line B_S already carries the reference's own code. Removing that code as if
// it were a separate parameter would delete the one parameter both fields share.
TEST(CrystalAtoms, RepeatedEqualKeepsTheTie) {
  reset_module();
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  Read_Refinement_Codes(lines_of({"vary biso Pb S", "equal B_Pb B_S", "equal B_Pb B_S"}), 1, 3, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 1);
  EXPECT_EQ(atoms.atoms(1).biso_code, 1);
  EXPECT_EQ(atoms.atoms(2).biso_code, 1);
}

// S holds 1 and Pb, the reference, holds 2. Removing the parameter of S turns Pb's 2 into 1, so S
// must take the number as it stands after the removal; the earlier 2 would point past the end of
// the list.
TEST(CrystalAtoms, EqualWithALowerTiedParameterTakesTheFathersNewNumber) {
  reset_module();
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  Read_Refinement_Codes(lines_of({"vary biso S", "vary biso Pb", "equal B_Pb B_S 2.0"}), 1, 3, atoms, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(Num_Refinable, 1);
  EXPECT_EQ(atoms.atoms(1).biso_code, 1);
  EXPECT_EQ(atoms.atoms(2).biso_code, 1);
  EXPECT_FLOAT_EQ(atoms.atoms(2).biso_mult, 2.0f);
  EXPECT_EQ(trim(Param_Names(1)), "B_Pb");
}

// The messages are compared as whole strings, including the line suffix and the leading blank that
// some of them have. The wording and the blanks are therefore part of what callers can rely on.
TEST(CrystalAtoms, LinesThatFailSayWhy) {
  const Space_Group_Type spg = group("P n m a");
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"vary Q_Pb", "Code-name not found for Q_Pb"},
      {"vary Th_L_Pb", "Code-name not found for Th_L_Pb"},
      {"vary xyz 1 2 3 4 5", "Only numbers in 1 2 3 4 5"},
      {"vary O1", "Option not defined"},
      {"fix", "Option not defined"},
      {"vary xyz Oxygen1", " Atom label not found for Oxygen1"},
      {"vary cent", "Option word not defined for atoms of a crystal: cent"},
      {"equal B_Pb", "EQUAL keyword needs two labels: B_Pb"},
      {"equal Pb B_S", "The name Pb does not fit any known code-name of Lattix"},
      {"equal B_Pb B_S", "No refinable parameter was selected for B_Pb"},
      {"equal Xc_Pb B_S", "Incompatible Code-name for parameter name: Xc_Pb"},
      {"equal B_Zn B_S", " Atom label not found for B_Zn B_S"},
  };
  for (const Case& c : cases) {
    // Both the list and the atoms are rebuilt for each case. The case "equal B_Pb B_S" fails only
    // because B_Pb carries no code yet.
    reset_module();
    Atom_List_Type atoms = pbso4_atoms();
    Read_Refinement_Codes(lines_of({c.line}), 1, 1, atoms, spg);
    EXPECT_TRUE(Refcode_Err_Flag) << c.line;
    EXPECT_EQ(error_text(), c.message + std::string(" (line 1)")) << c.line;
  }
}

// A line that cannot be read ends the reading with its error: a later line
// never clears it (the lines after it are not read).
TEST(CrystalAtoms, AFailedLineEndsTheReadingNamingItsLine) {
  reset_module();
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  Read_Refinement_Codes(lines_of({"vary occ O3", "equal B_Pb", "vary B_Pb 0.5"}), 1, 3, atoms, spg);
  EXPECT_TRUE(Refcode_Err_Flag);
  EXPECT_EQ(error_text(), "EQUAL keyword needs two labels: B_Pb (line 2)");
  EXPECT_EQ(Num_Refinable, 1);
}

// There is no reset between the readings. O3 already has a code and is passed over, so only O2
// gets a new number, the 2.
TEST(CrystalAtoms, SecondReadingContinuesTheNumbering) {
  reset_module();
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  Read_Refinement_Codes(lines_of({"vary occ O3"}), 1, 1, atoms, spg);
  Read_Refinement_Codes(lines_of({"vary occ O3 O2"}), 1, 1, atoms, spg);
  EXPECT_EQ(Num_Refinable, 2);
  EXPECT_EQ(atoms.atoms(4).occ_code, 2);
}

// The list has room for two of the five B parameters. The third is refused before the atom is
// touched, so no field is left with a code that has no entry in the list.
TEST(CrystalAtoms, AFullListRefusesTheParameter) {
  reset_module(2);
  Atom_List_Type atoms = pbso4_atoms();
  const Space_Group_Type spg = group("P n m a");
  Read_Refinement_Codes(lines_of({"vary biso"}), 1, 1, atoms, spg);
  EXPECT_TRUE(Refcode_Err_Flag);
  EXPECT_EQ(Num_Refinable, 2);
  EXPECT_EQ(atoms.atoms(3).biso_code, 0);
}

// Works on the list alone: entries above the removed one move down by one, and the slot that
// becomes free at the end is blanked so that nothing old is left in it.
TEST(ParameterList, RemovalClosesTheGap) {
  reset_module(5);
  Num_Refinable = 3;
  for (int n = 1; n <= 3; ++n) {
    Param_Values(n) = static_cast<float>(n);
    Param_Names(n) = latx_string_utilities::fit_width("P" + std::to_string(n), 20);
  }
  Remove_Refinable_Param(1);
  EXPECT_EQ(Num_Refinable, 2);
  EXPECT_FLOAT_EQ(Param_Values(1), 2.0f);
  EXPECT_EQ(trim(Param_Names(2)), "P3");
  EXPECT_FLOAT_EQ(Param_Values(3), 0.0f);
  EXPECT_EQ(Param_Names(3), std::string(20, ' '));
  Allocate_Refinable_Params(0);
  // Allocation sets the capacity but does not touch the number of parameters in use. That is why
  // reset_module zeroes the counter itself.
  EXPECT_EQ(Max_Refinable, 0);
  EXPECT_EQ(Num_Refinable, 2);
}

// Sets codes and multipliers by hand to check the arithmetic of the write-back in each mode. The
// mode is chosen by its first letter, in either case.
TEST(StateVector, ModesAndAWrongCode) {
  reset_module(4);
  Atom_List_Type atoms = atoms_of({{"C1", {0.1f, 0.2f, 0.3f}, 1.0f}, {"C2", {0.4f, 0.5f, 0.6f}, 1.0f}});
  Num_Refinable = 3;
  atoms.atoms(1).biso_code = 3;
  atoms.atoms(1).biso_mult = 0.5f;
  atoms.atoms(2).x_code = {1, 1, 0};
  atoms.atoms(2).x_mult = {1.0f, -1.0f, 0.0f};
  Param_Values(1) = 0.3f;
  Param_Values(3) = 4.0f;
  Param_Shifts(3) = 2.0f;
  Param_Std(3) = 0.2f;
  State_Vector_To_Atom_Params(atoms);
  // The default mode adds shift times multiplier: 1.0 + 2.0 * 0.5 = 2.0. The standard deviation is
  // scaled the same way: 0.2 * 0.5 = 0.1.
  EXPECT_FLOAT_EQ(atoms.atoms(1).biso, 2.0f);
  EXPECT_FLOAT_EQ(atoms.atoms(1).biso_std, 0.1f);
  State_Vector_To_Atom_Params(atoms, "Values");
  // In value mode the field is replaced, not increased: 4.0 * 0.5 = 2.0. The coordinates of C2
  // become 0.3 and -0.3 from their one shared parameter.
  EXPECT_FLOAT_EQ(atoms.atoms(1).biso, 2.0f);
  EXPECT_FLOAT_EQ(atoms.atoms(2).x[0], 0.3f);
  EXPECT_FLOAT_EQ(atoms.atoms(2).x[1], -0.3f);
  State_Vector_To_Atom_Params(atoms, "x");
  // An unknown mode changes nothing here; adding the shift once more would have given 3.0.
  EXPECT_FLOAT_EQ(atoms.atoms(1).biso, 2.0f);
  // Code 4 fits the allocated list of four but exceeds the three parameters in use, and the check
  // goes by the latter.
  atoms.atoms(2).occ_code = 4;
  State_Vector_To_Atom_Params(atoms, "v");
  EXPECT_TRUE(Refcode_Err_Flag);
  EXPECT_EQ(error_text(), "Number of Refinable parameters is wrong");
}

// Clearing touches codes and multipliers only; the refined values, such as z of S, stay as they
// are.
TEST(ClearCodes, EveryCodeAndMultiplierBecomesZero) {
  Atom_List_Type atoms = pbso4_atoms();
  atoms.atoms(2).x_code = {3, 0, 4};
  atoms.atoms(2).x_mult = {1, 0, 1};
  atoms.atoms(2).u_mult.fill(1.0f);
  latx_molecular_crystals::Molecular_Crystal_Type crystal;
  // The molecule count is set without any molecules behind it, so clearing must not index the
  // array on the strength of N_Mol alone.
  crystal.N_Mol = 2;  // molecules not allocated
  Clear_Refinement_Codes(&atoms, nullptr, nullptr, &crystal);
  EXPECT_EQ(atoms.atoms(2).x_code, (latx_math_3d::vec3<int>{0, 0, 0}));
  EXPECT_FLOAT_EQ(atoms.atoms(2).u_mult[5], 0.0f);
  EXPECT_FLOAT_EQ(atoms.atoms(2).x[2], 0.6839f);
  Clear_Refinement_Codes();
}
