// Fix, vary and equal lines on a single molecule and on a molecular crystal
// of free atoms and molecules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refcodes_test_support.h"

using namespace refcodes_test;

namespace {

// A molecule of atoms with the labels, at fractional positions.
Molecule_Type molecule_of(std::initializer_list<Atom_Spec> specs) {
  // Centre and angles get six different values, so a test can tell from a parameter's value which
  // quantity it was taken from.
  Molecule_Type m;
  latx_molecular_crystals::Allocate_Molecule(m, static_cast<int>(specs.size()));
  m.N_Atoms = static_cast<int>(specs.size());
  m.Coordinates_Type = "F";
  m.Centre = {0.1f, 0.2f, 0.3f};
  m.Orient_Angles = {10.0f, 20.0f, 30.0f};
  int j = 0;
  for (const Atom_Spec& s : specs) {
    m.Atom_Label(++j) = latx_string_utilities::fit_width(s.label, 20);
    // Coord is indexed from 1 by component and atom, while the position in the specification
    // counts from 0.
    for (int i = 1; i <= 3; ++i) m.Coord(i, j) = s.x[static_cast<std::size_t>(i - 1)];
    m.Biso(j) = s.biso;
    m.Occ(j) = s.occ;
  }
  return m;
}

// Codes are stored in the molecule and parameters in the shared list. A test that starts afresh
// must renew both, since this helper resets neither.
void read_molecule(std::initializer_list<std::string> text, Molecule_Type& m, const Space_Group_Type& spg) {
  const File_List_Type lines = lines_of(text);
  Read_Molecule_Refinement_Codes(lines, 1, lines.nlines, m, spg);
}

// Three free atoms and molecules of four and five atoms, in P -1.
Molecular_Crystal_Type molecular_crystal() {
  // Atoms are also counted through the whole crystal: 1 to 3 are free, 4 to 7 belong to molecule 1
  // and 8 to 12 to molecule 2. The label O1 occurs in all three places, so only the selection word
  // tells which one is meant.
  Molecular_Crystal_Type c;
  latx_molecular_crystals::Allocate_Molecular_Crystal(c, 3, 2);
  c.N_Free = 3;
  c.N_Mol = 2;
  c.Spg = group("P -1");
  const Atom_List_Type free = atoms_of({{"Fe1", {0.11f, 0.12f, 0.13f}},
                                        {"Fe2", {0.21f, 0.22f, 0.23f}},
                                        {"O1", {0.31f, 0.32f, 0.33f}}});
  for (int i = 1; i <= 3; ++i) c.Free_Atoms(i) = free.atoms(i);
  c.Molecules(1) = molecule_of({{"C1", {0.1f, 0.2f, 0.3f}}, {"C2", {0.2f, 0.3f, 0.4f}},
                                {"O1", {0.3f, 0.4f, 0.1f}}, {"C4", {0.4f, 0.1f, 0.2f}}});
  c.Molecules(2) = molecule_of({{"N1", {0.15f, 0.25f, 0.35f}}, {"O1", {0.25f, 0.35f, 0.45f}},
                                {"C3", {0.35f, 0.45f, 0.15f}}, {"C5", {0.45f, 0.15f, 0.25f}},
                                {"C6", {0.12f, 0.34f, 0.41f}}});
  return c;
}

void read_molcrys(std::initializer_list<std::string> text, Molecular_Crystal_Type& c) {
  const File_List_Type lines = lines_of(text);
  Read_Molcrys_Refinement_Codes(lines, 1, lines.nlines, c);
}

// Collects the names in numbering order. Comparing the whole vector checks the count, the order
// and the spelling at once.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (int n = 1; n <= Num_Refinable; ++n) out.push_back(trim(Param_Names(n)));
  return out;
}

}  // namespace

// The atoms are handled one after another, and the molecule's six quantities are numbered right
// after the first atom's five. At the second atom they already have codes and are passed over: 5 +
// 6 + 5 = 16.
TEST(MoleculeCodes, VaryAllNumbersAtomThenMolecule) {
  reset_module();
  const Space_Group_Type spg = group("P -1");
  Molecule_Type m = molecule_of({{"C1", {0.11f, 0.17f, 0.23f}}, {"O2", {0.31f, 0.27f, 0.13f}}});
  read_molecule({"vary all 0 1 0.1 2"}, m, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  const std::vector<std::string> expected = {
      "X_C1",          "Y_C1",          "Z_C1",           "Occ_C1",        "B_C1",          "Xc_entre_Mol",
      "Yc_entre_Mol",  "Zc_entre_Mol",  "Theta_Orient_Mol", "Phi_Orient_Mol", "Chi_Orient_Mol", "X_O2",
      "Y_O2",          "Z_O2",          "Occ_O2",         "B_O2"};
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(Param_Bound_Cond(8), 2);
  EXPECT_EQ(Param_Bound_Cond(9), 0);  // angles numbered by "all" are closed
  EXPECT_EQ(Param_Atom(1), 1);
  // The atom index is 0 for a quantity of the molecule as a whole and the atom's position in the
  // molecule otherwise.
  EXPECT_EQ(Param_Atom(6), 0);
  EXPECT_EQ(Param_Atom(12), 2);
  // Parameter 10 is the second angle, which the helper sets to 20.
  EXPECT_FLOAT_EQ(Param_Values(10), 20.0f);
  // Fixing the centre renumbers everything above it.
  read_molecule({"fix cent"}, m, spg);
  // The centre held 6, 7 and 8. Without them the first angle drops from 9 to 6 and x of O2 from 12
  // to 9.
  EXPECT_EQ(Num_Refinable, 13);
  EXPECT_EQ(m.Centre_Param[0], 0);
  EXPECT_EQ(m.Orient_Param[0], 6);
  EXPECT_EQ(m.Coord_Param(1, 2), 9);
  EXPECT_EQ(trim(Param_Names(9)), "X_O2");
}

// Numbers follow the option word they belong to, so one line can give the centre and the angles
// different bounds and conditions. The option words also produce shorter names than "vary all"
// does: Xc_Mol instead of Xc_entre_Mol.
TEST(MoleculeCodes, NamesAndConditionsOfCentreAndOrientation) {
  reset_module();
  const Space_Group_Type spg = group("P -1");
  Molecule_Type m = molecule_of({{"C1", {0.11f, 0.17f, 0.23f}}});
  read_molecule({"vary cent 0 1 0 3 orie 0 360 5 1"}, m, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(names(), (std::vector<std::string>{"Xc_Mol", "Yc_Mol", "Zc_Mol", "Theta_Mol", "Phi_Mol", "Chi_Mol"}));
  EXPECT_EQ(Param_Bound_Cond(3), 3);
  EXPECT_EQ(Param_Bound_Cond(4), 1);
  reset_module();
  // Rebuilding the molecule is necessary after the reset. The old one still carries codes 1 to 6,
  // and a quantity that has a code is not numbered again.
  m = molecule_of({{"C1", {0.11f, 0.17f, 0.23f}}});
  read_molecule({"vary Theta_C1 0 360 5 1 Yc_XX"}, m, spg);
  EXPECT_EQ(error_text(), " Atom label not found for Theta_C1 0 360 5 1 Yc_XX (line 1)");
  // Theta_C1 was handled before Yc_XX failed, and its parameter stays. The message quotes the
  // whole rest of the line, not just the name that was not found.
  EXPECT_EQ(Num_Refinable, 1);
  EXPECT_EQ(trim(Param_Names(1)), "Theta_Mol");
  // The condition 1 written after Theta_C1 does not reach the parameter, whereas the one written
  // after "orie" above did.
  EXPECT_EQ(Param_Bound_Cond(1), 0);
}

// Numbering starts after ten existing parameters. Pb lies on the mirror and takes 11 for x and 12
// for z, with no hole for the held y; O3 is general and takes 13 to 15.
TEST(MoleculeCodes, CoordinatesFollowTheSiteSymmetry) {
  reset_module();
  Num_Refinable = 10;
  const Space_Group_Type spg = group("P n m a");
  Molecule_Type m = molecule_of({{"Pb", {0.1879f, 0.25f, 0.1674f}}, {"O3", {0.0811f, 0.0272f, 0.8086f}}});
  read_molecule({"vary xyz Pb O3"}, m, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(m.Coord_Param(1, 1), 11);
  EXPECT_EQ(m.Coord_Param(2, 1), 0);
  EXPECT_EQ(m.Coord_Param(3, 1), 12);
  EXPECT_EQ(m.Coord_Param(3, 2), 15);
  EXPECT_EQ(Num_Refinable, 15);
  EXPECT_EQ(trim(Param_Names(12)), "Z_Pb");
}

// The three centre components become one parameter with two ties, and the occupancies then take 2
// and 3. Zc_XX is accepted although no atom is called XX, so the label of a further name is not
// looked up for a centre component.
TEST(MoleculeCodes, EqualLinesAndTheEndOfReading) {
  reset_module();
  const Space_Group_Type spg = group("P -1");
  Molecule_Type m = molecule_of({{"C1", {0.11f, 0.17f, 0.23f}}, {"O2", {0.31f, 0.27f, 0.13f}}});
  read_molecule({"vary cent", "equal Xc_C1 Yc_C1 Zc_XX -1.0", "vary occ bani", "vary biso"}, m, spg);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // The centre is one parameter; occ was read, and bani ended the reading before biso.
  EXPECT_EQ(Num_Refinable, 3);
  EXPECT_EQ(m.Centre_Param, (vec3<int>{1, 1, 1}));
  EXPECT_FLOAT_EQ(m.Centre_Mult[2], -1.0f);
  EXPECT_EQ(Num_Constraints, 2);
  EXPECT_EQ(m.Biso_Param(1), 0);
  EXPECT_EQ(m.Occ_Param(2), 3);
}

// Each case is read into a new molecule and an empty list, and the message is compared in full
// with its line suffix. The last case has valid names and fails only because no centre parameter
// exists yet.
TEST(MoleculeCodes, Failures) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"vary C1", "Option not defined"},
      {"vary B11_C1", "Option not defined"},
      {"vary O_1", "Code-name not found for O_1"},
      {"vary Th_L_C1", "Code-name not found for Th_L_C1"},
      {"vary OXYGEN12", " Atom label not found for OXYGEN12"},
      {"vary xyz 1 2 3 4 5", "Only numbers in 1 2 3 4 5"},
      {"equal B11_C1 B22_C1", "Incompatible Code-name for parameter name: B11_C1"},
      {"equal X_Q9 Y_C1", "Incompatible relation: X_Q9"},
      {"equal Xc_C1 Yc_C1", "No refinable parameter was selected for Xc_C1"},
  };
  const Space_Group_Type spg = group("P -1");
  for (const Case& c : cases) {
    reset_module();
    Molecule_Type m = molecule_of({{"C1", {0.11f, 0.17f, 0.23f}}, {"OXYGEN12", {0.3f, 0.2f, 0.1f}}});
    read_molecule({c.line}, m, spg);
    EXPECT_TRUE(Refcode_Err_Flag) << c.line;
    EXPECT_EQ(error_text(), c.message + std::string(" (line 1)")) << c.line;
  }
  // A failing equal line ends the reading: the good vary line after it does not clear its error.
  reset_module();
  Molecule_Type m = molecule_of({{"C1", {0.11f, 0.17f, 0.23f}}});
  read_molecule({"equal Xc_C1", "vary occ"}, m, spg);
  EXPECT_EQ(error_text(), "EQUAL keyword needs two labels: Xc_C1 (line 1)");
}

// The word after the keyword limits a line to one molecule, all molecules or the free atoms. The
// numbers come out as 1 for the occupancy, 2 to 4 for the free B values, 5 to 7 for C4 and 8 to 10
// for O1.
TEST(MolcrysCodes, SelectionWordChoosesTheAtoms) {
  reset_module();
  Molecular_Crystal_Type c = molecular_crystal();
  read_molcrys({"vary MOL2 occ O1 0.0 1.0 0.01 1", "vary free biso", "vary Mol xyz C4 O1"}, c);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // O1 of molecule 2 is running atom 3 + 4 + 2 = 9.
  EXPECT_EQ(trim(Param_Names(1)), "Occ_O1");
  // The atom index is the running number through the crystal, while the code is stored under the
  // atom's position in its molecule, here 2.
  EXPECT_EQ(Param_Atom(1), 9);
  EXPECT_FLOAT_EQ(Param_Bounds(3, 1), 0.01f);
  EXPECT_EQ(Param_Bound_Cond(1), 1);
  EXPECT_EQ(c.Molecules(2).Occ_Param(2), 1);
  EXPECT_EQ(c.Molecules(1).Occ_Param(3), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(c.Free_Atoms(i).biso_code, 1 + i);
  // Every molecule: C4 only in molecule 1; O1 found in both, the last molecule decides.
  EXPECT_EQ(Param_Atom(5), 7);
  // The 7 here is the parameter number of z of C4; the 7 in the check before it is C4's running
  // atom number, 3 + 4.
  EXPECT_EQ(c.Molecules(1).Coord_Param(3, 4), 7);
  EXPECT_EQ(c.Molecules(2).Coord_Param(1, 2), 8);
  // O1 of molecule 1 stays without a code although it matches the label, because a label found in
  // several molecules is varied only in the last of them.
  EXPECT_EQ(c.Molecules(1).Coord_Param(1, 3), 0);
  EXPECT_EQ(Num_Refinable, 10);
  // After the keyword the option word is the selection word: the free atoms, no option.
  read_molcrys({"vary xyz"}, c);
  EXPECT_EQ(error_text(), "Option Not defined (line 1)");
}

// Checks the names and atom indices of molecule quantities, then calls Apply_Molcrys_Code
// directly. Its last argument selects the molecule: 0 means all of them, a positive number one of
// them.
TEST(MolcrysCodes, MoleculeQuantitiesAreNamedByMolecule) {
  reset_module();
  Molecular_Crystal_Type c = molecular_crystal();
  read_molcrys({"vary MOL orie 0 360 1 1"}, c);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(names(), (std::vector<std::string>{"Theta_Orient_Mol1", "Phi_Orient_Mol1", "Chi_Orient_Mol1",
                                               "Theta_Orient_Mol2", "Phi_Orient_Mol2", "Chi_Orient_Mol2"}));
  // A negative atom index stands for a molecule: -2 is molecule 2. This keeps molecule quantities
  // apart from the running atom numbers, which are positive.
  EXPECT_EQ(Param_Atom(1), -1);
  EXPECT_EQ(Param_Atom(6), -2);
  reset_module();
  c = molecular_crystal();
  Apply_Molcrys_Code(5, "var", 1, 0, 0, 0, 0, 0, c, 0);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  // The atom's eleven fields, then the centres of both molecules, then their angles.
  ASSERT_EQ(Num_Refinable, 23);
  EXPECT_EQ(trim(Param_Names(11)), "B23_Fe1");
  EXPECT_EQ(trim(Param_Names(12)), "Xc_entre_Mol1");
  EXPECT_EQ(trim(Param_Names(15)), "Xc_entre_Mol2");
  EXPECT_EQ(trim(Param_Names(18)), "Theta_Orient_Mol1");
  reset_module();
  c = molecular_crystal();
  Apply_Molcrys_Code(0, "var", 1, 13, 0, 0, 0, 0, c, 0);
  Apply_Molcrys_Code(0, "var", 1, 14, 0, 0, 0, 0, c, 2);
  // The name depends on the selector: all molecules give the short form Xc_Mol1, a single selected
  // molecule gives the form Yc_entre_Mol2.
  EXPECT_EQ(names(), (std::vector<std::string>{"Xc_Mol1", "Xc_Mol2", "Yc_entre_Mol2"}));
  // Selector -1 has no molecules: "all" handles the atom, then reports.
  reset_module();
  c = molecular_crystal();
  Apply_Molcrys_Code(5, "var", 4, 0, 0, 0, 0, 0, c, -1);
  // The five fields numbered before the error are kept. An atom inside a molecule has no
  // anisotropic terms, so it gives 5 where a free atom gives 11.
  EXPECT_EQ(error_text(), "Option Not defined");
  EXPECT_EQ(Num_Refinable, 5);  // C1 of molecule 1: three coordinates, occupancy and B
  Apply_Molcrys_Code(4, "var", 4, 0, 0, 0, 0, 0, c, 1);
  EXPECT_EQ(error_text(), "Option Not defined");
  Apply_Molcrys_Code(1, "var", 99, 0, 0, 0, 0, 0, c, -1);  // beyond the last atom: nothing, no message
  // The previous call left an error behind, so this also shows that a call clears the error state
  // on entry, even if it then finds nothing to do.
  EXPECT_FALSE(Refcode_Err_Flag);
  EXPECT_EQ(Num_Refinable, 5);
}

// The parameter name has two places for the molecule number, and 100 does not fit, so asterisks
// are written instead. This affects only the name; the parameter itself is created as usual.
TEST(MolcrysCodes, MoleculeNumberAbove99IsAsterisks) {
  reset_module();
  Molecular_Crystal_Type c;
  latx_molecular_crystals::Allocate_Molecular_Crystal(c, 0, 100);
  c.N_Mol = 100;
  Apply_Molcrys_Code(6, "var", 1, 0, 0, 0, 0, 0, c, 100);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  EXPECT_EQ(trim(Param_Names(1)), "Xc_entre_Mol**");
  // Selector 101 lies beyond the 100 molecules and is an error, unlike an atom number beyond the
  // last atom, which is passed over silently.
  Apply_Molcrys_Code(6, "var", 1, 0, 0, 0, 0, 0, c, 101);
  EXPECT_TRUE(Refcode_Err_Flag);
}

// The first line numbers xyz for all three free atoms, 1 to 9, and the six terms of Fe1 alone, 10
// to 15. Bns_ stands for all six terms at once, so a single equal line ties a whole tensor.
TEST(MolcrysCodes, EqualLines) {
  reset_module();
  Molecular_Crystal_Type c = molecular_crystal();
  read_molcrys({"vary free xyz bani Fe1", "equal X_Fe1 X_Fe2 Y_Fe2 -1.0", "equal B11_Fe1 Bns_Fe2"}, c);
  ASSERT_FALSE(Refcode_Err_Flag) << error_text();
  const latx_atoms::Atom_Record_Type& fe1 = c.Free_Atoms(1);
  const latx_atoms::Atom_Record_Type& fe2 = c.Free_Atoms(2);
  EXPECT_EQ(fe2.x_code[0], fe1.x_code[0]);
  EXPECT_EQ(fe2.x_code[1], fe1.x_code[0]);
  EXPECT_FLOAT_EQ(fe2.x_mult[1], -1.0f);
  EXPECT_EQ(fe2.u_code, fe1.u_code);
  // Two coordinate ties and six tensor ties make 8. Fe2 had no tensor parameters, so only the
  // coordinate ties shorten the list, from 15 to 13.
  EXPECT_EQ(Num_Constraints, 8);
  // Fe1 xyz, its six terms, O1 xyz, Fe2 z: Fe2's x and y gave their parameters back.
  EXPECT_EQ(Num_Refinable, 13);
  // Centres: molecule 1 first; the same of every molecule as further name.
  read_molcrys({"vary MOL1 cent", "equal Xc_MOL1 Xc_MOL", "equal Xc_O1 Yc_MOL1", "equal B12_C4 B13_C4"}, c);
  EXPECT_EQ(error_text(), "Option no valid (line 3)");
  EXPECT_EQ(c.Molecules(2).Centre_Param[0], c.Molecules(1).Centre_Param[0]);
  // "Xc_MOL" covers every molecule, including molecule 1, which is the reference. The reference is
  // not tied to itself: its multiplier stays 1 and just one constraint is added, giving 9.
  EXPECT_FLOAT_EQ(c.Molecules(1).Centre_Mult[0], 1.0f);
  EXPECT_EQ(Num_Constraints, 9);
  read_molcrys({"equal Xc_O1 Yc_MOL1"}, c);
  EXPECT_EQ(error_text(), "Option no valid (line 1)");
  read_molcrys({"equal X_Fe1 3"}, c);
  EXPECT_EQ(error_text(), "No Lattix code-name was found for 3 (line 1)");
  read_molcrys({"equal X_Q9 X_Fe2"}, c);
  EXPECT_EQ(error_text(), "Incompatible option for parameter name: X_Q9 (line 1)");
}
