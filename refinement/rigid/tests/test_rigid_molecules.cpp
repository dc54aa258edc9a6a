// The rigid-molecule record: Z-matrix placing, the Cartesian to Z-matrix
// round trip that keeps every atom in its place in the cell, the
// connectivity rules, the listing, and the Z-matrix groups of a rigid-body
// phase (distances, angles and torsions kept, derivatives by the origin and
// the orientation).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "latx_geometry.h"
#include "rigid_body_structure_factors.h"
#include "rigid_molecules.h"
#include "rigid_test_support.h"

namespace {

using namespace rigid_test;
namespace rm = rigid_molecules;
using latx_math_3d::mat3;

float distance(const vec3<float>& a, const vec3<float>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Each row of values is distance, bond angle and torsion, with the angles in degrees; conn holds
// the 1-based atoms N1, N2 and N3 they refer to. The first three rows use only part of this, and
// their unused entries are zero.
rm::Rigid_Molecule zmatrix(const std::vector<vec3<float>>& values, const std::vector<std::array<int, 3>>& conn) {
  rm::Rigid_Molecule mol;
  rm::Init_Rigid_Molecule(mol, static_cast<int>(values.size()));
  mol.Coor_Type = 'Z';
  for (std::size_t i = 0; i < values.size(); ++i) {
    mol.I_Coor[i] = values[i];
    mol.Conn[i] = conn[i];
    // Pads the name to six characters: "C1" gets four blanks.
    mol.AtName[i] = "C" + std::to_string(i + 1) + std::string(6 - 1 - std::to_string(i + 1).size(), ' ');
    mol.AtSymb[i] = "C   ";
  }
  return mol;
}

TEST(Rigid_Molecule, Z_Matrix_Placing) {
  // Atom 3 is 1.5 away from N1 at a right angle to the line of the first two atoms, so N1 = 1
  // gives (0, 1.5, 0) and N1 = 2 gives (1.5, 1.5, 0). The second row also names atom 2 as N2, yet
  // the angle is still measured to atom 1.
  for (auto [n1, expected] : {std::pair{1, vec3<float>{0, 1.5f, 0}}, std::pair{2, vec3<float>{1.5f, 1.5f, 0}}}) {
    rm::Rigid_Molecule mol = zmatrix({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}}, {{0, 0, 0}, {1, 0, 0}, {n1, 2, 0}});
    rm::Rigid_Zmatrix_to_Cartesian(mol);
    EXPECT_EQ(mol.Coor_Type, 'C');
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(mol.I_Coor[2][i], expected[i], 1e-5);
    EXPECT_NEAR(mol.I_Coor[1][0], 1.5f, 1e-6);
  }
  // torsions +90 and -90 are mirror images through the plane z = 0 of the
  // first three atoms; torsion 0 lies in it, on the side of N3
  rm::Rigid_Molecule mol = zmatrix({{0, 0, 0}, {1.5f, 0, 0}, {1.4f, 110, 0}, {1.3f, 105, 90}, {1.3f, 105, -90},
                                    {1.3f, 105, 0}},
                                   {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {2, 1, 3}, {2, 1, 3}, {2, 1, 3}});
  rm::Rigid_Zmatrix_to_Cartesian(mol);
  const auto& x = mol.I_Coor;
  EXPECT_NEAR(x[3][2], -x[4][2], 1e-5);
  // At a torsion of 90 the whole part across the bond points along z: 1.3 * sin(105) is about
  // 1.26. The bound keeps the mirror check from passing with both heights at zero.
  EXPECT_GT(std::abs(x[3][2]), 1.0f);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(x[3][i], x[4][i], 1e-5);
  EXPECT_NEAR(x[5][2], 0.0f, 1e-5);
  EXPECT_GT(x[5][1] * x[2][1], 0.0f);
  // The order is the atom itself, then N1, N2 and N3 of its row, here atoms 4, 2, 1 and 3. The
  // angle comes back in degrees.
  EXPECT_NEAR(latx_geometry::Dihedral_Angle(x[3], x[1], x[0], x[2]), 90.0f, 1e-3);
  EXPECT_NEAR(distance(x[3], x[1]), 1.3f, 1e-5);
}

TEST(Rigid_Molecule, Cartesian_To_Z_Matrix_Keeps_The_Atoms_In_Place) {
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({8.0f, 9.0f, 10.0f}, {90.0f, 100.0f, 90.0f}, cell);
  rm::Rigid_Molecule mol;
  rm::Init_Rigid_Molecule(mol, 5);
  mol.Coor_Type = 'C';
  mol.I_Coor = {{0.3f, 0.2f, 0.1f}, {1.7f, 0.4f, -0.2f}, {2.3f, 1.6f, 0.3f}, {3.6f, 1.5f, 1.1f}, {1.2f, -0.9f, 0.6f}};
  for (int i = 0; i < 5; ++i) mol.AtName[static_cast<std::size_t>(i)] = "C" + std::to_string(i + 1) + "    ";
  mol.Euler = latx_geometry::Euler_Rotation_Matrix(0.4f, 1.1f, -0.3f);
  mol.XCentre = {0.2f, 0.3f, 0.4f};
  // The place of an atom in the cell is the centre plus the rotated internal vector taken to
  // fractions. It reads Euler and XCentre from the molecule at the time of the call, so it follows
  // whatever the conversion does to them.
  const auto fractional = [&](const rm::Rigid_Molecule& m, const vec3<float>& x) {
    const vec3<float> c = latx_math_3d::matmul(cell.Orth_Cr_cel, latx_math_3d::matmul(m.Euler, x));
    return vec3<float>{m.XCentre[0] + c[0], m.XCentre[1] + c[1], m.XCentre[2] + c[2]};
  };
  std::vector<vec3<float>> before;
  // Taken before the conversion, which puts the molecule in a new internal frame. The internal
  // coordinates may change, but these positions may not.
  for (const vec3<float>& x : mol.I_Coor) before.push_back(fractional(mol, x));
  // The error state belongs to the module and not to the molecule, so it is cleared first;
  // otherwise an earlier failure would show up in the assertion below.
  rm::Init_Err_Rigid();
  rm::Cartesian_to_Zmatrix(mol, cell);
  ASSERT_FALSE(rm::Rigid_Err) << rm::Rigid_Err_Mess;
  EXPECT_EQ(mol.Coor_Type, 'Z');
  EXPECT_TRUE(mol.Is_Connect);
  rm::Rigid_Zmatrix_to_Cartesian(mol);
  for (std::size_t i = 0; i < 5; ++i) {
    const vec3<float> after = fractional(mol, mol.I_Coor[i]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], before[i][k], 2e-5) << "atom " << i + 1;
  }
  // The new frame has atom 1 at its origin, so the shift and turn away from the old frame must
  // have gone into XCentre and Euler for the positions above to agree.
  EXPECT_NEAR(mol.I_Coor[0][0], 0.0f, 1e-6);
  EXPECT_NEAR(mol.I_Coor[1][1], 0.0f, 1e-5);  // atom 2 on the first axis, atom 3 in the first plane
  EXPECT_NEAR(mol.I_Coor[2][2], 0.0f, 1e-5);
}

TEST(Rigid_Molecule, Connectivity_Rules) {
  rm::Rigid_Molecule mol;
  rm::Init_Rigid_Molecule(mol, 4);
  // Atom 3 is 4.0 from atom 1 and 3.0 from atom 2; atom 4 is 3.0 from atom 3 and about 4.24 from
  // atom 2. With dmax = 3.0 each of them has just one earlier atom in reach, and only if the limit
  // itself counts.
  mol.I_Coor = {{0, 0, 0}, {1.0f, 0, 0}, {4.0f, 0, 0}, {4.0f, 3.0f, 0}};
  mol.AtName = {"H     ", "H     ", "C1    ", "C2    "};
  rm::Init_Err_Rigid();
  rm::Connectivity(mol, 0.6f, 3.0f);
  EXPECT_EQ(mol.Conn[1][0], 1);        // no earlier bonded atom: N1 = 1
  EXPECT_EQ(mol.Conn[2][0], 2);        // 3.0 apart, exactly dmax: bonded
  EXPECT_EQ(mol.Conn[3][0], 3);
  mol.AtName = {"H1    ", "H2    ", "C1    ", "C2    "};
  rm::Connectivity(mol, 1.0f, 3.0f);   // exactly dmin: the two hydrogen atoms are bonded
  EXPECT_EQ(mol.Conn[1][0], 1);
  EXPECT_EQ(mol.Conn[2][0], 2);
  EXPECT_EQ(mol.Conn[2][1], 1);
  EXPECT_FALSE(rm::Rigid_Err);
}

TEST(Rigid_Molecule, Allocation_With_No_Atoms_Keeps_The_Count) {
  rm::Rigid_Molecule mol;
  rm::Init_Rigid_Molecule(mol, 3);
  rm::Allocate_Rigid_Molecule(mol, 0);
  EXPECT_FALSE(mol.allocated());
  // The count stays at 3 while the arrays are gone, so allocated() and not Natoms tells whether
  // the atoms may be accessed.
  EXPECT_EQ(mol.Natoms, 3);
}

class Molecule_Listing : public Rigid_Test {};

TEST_F(Molecule_Listing, Layout_By_Description_Type) {
  rm::Rigid_Molecule mol = zmatrix({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
  mol.Name = std::string("BENZ") + std::string(76, ' ');
  mol.Therm_Type = "ISO";
  mol.AtSymb[2] = "ZE  ";
  rm::Write_Rigid_Molecule(mol, 7);
  rm::Rigid_Zmatrix_to_Cartesian(mol);
  mol.Therm_Type = "TLS";
  rm::Write_Rigid_Molecule(mol, 7);
  const std::string text = listing();
  // Both listings go into one text. The first mention of Cartesian coordinates belongs to the
  // second, so splitting there lets the checks also show what the Z-matrix listing leaves out.
  const std::size_t second = text.find("CARTESIAN COORDINATES");
  ASSERT_NE(second, std::string::npos);
  const std::string first_part = text.substr(0, second), second_part = text.substr(second);
  EXPECT_NE(first_part.find("Type of Molecular description: Z-MATRIX"), std::string::npos);
  EXPECT_EQ(first_part.find("Geometrical centre"), std::string::npos);
  EXPECT_EQ(first_part.find("T-tensor"), std::string::npos);
  EXPECT_NE(second_part.find("  => Geometrical centre of molecule ( BENZ ):"), std::string::npos);
  EXPECT_NE(second_part.find("T-tensor"), std::string::npos);
  EXPECT_NE(second_part.find("(S31,S32,S33)"), std::string::npos);
  // the atom name and the column titles start in column 29
  std::istringstream lines(text);
  std::string line;
  int atom_lines = 0;
  // The size test comes first because compare() throws when its start lies beyond the end of a
  // short line.
  while (std::getline(lines, line))
    if (line.size() > 30 && line.compare(28, 2, "C1") == 0) ++atom_lines;
  EXPECT_EQ(atom_lines, 2);
  EXPECT_NE(text.find(std::string(28, ' ') + "Atom    Type    distance  Bond-Angle Torsion-Ang"), std::string::npos);
  // ZE atoms add nothing to the centre but count: (0 + 1.5) / 3 along x
  EXPECT_NE(second_part.find("):   0.50000   0.00000   0.00000"), std::string::npos);
}

// A Z-matrix group (option 4) of a rigid-body phase keeps its distances,
// angles and torsions, puts its first atom on the centre, and passes
// derivatives to its origin, its orientation and its atoms' distances, bond
// angles and torsions.
TEST_F(Molecule_Listing, Z_Matrix_Group_Of_A_Rigid_Body_Phase) {
  set_phase(1, "P 21 21 21", {7.0f, 8.0f, 9.0f}, {90, 90, 90}, 4);
  // The atom slots of a rigid-body phase take angles in radians, unlike the I_Coor of a molecule
  // record, which takes degrees.
  const float deg = 0.017453292f;
  const float z[5][3] = {{0, 0, 0}, {1.5f, 0, 0}, {1.4f, 110 * deg, 0}, {1.3f, 105 * deg, 70 * deg},
                         {1.45f, 112 * deg, -130 * deg}};
  const int conn[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {2, 1, 3}, {3, 1, 2}};
  for (int i = 0; i < 5; ++i) {
    const int g = add_atom(1, "C" + std::to_string(i + 1), i == 4 ? "O" : "C", {0, 0, 0}, 1.0f);
    for (int k = 0; k < 3; ++k) cm::Atoms(g).Atom_Par(9 + k) = z[i][k];
    cm::Atoms(g).Mag = 3;
    // Slots 6-8 hold N1, N2 and N3 for atoms 2 to 5, but in the first row they are the group's
    // option and two of its orientation angles. The first atom needs no connectivity and is left
    // out.
    if (i > 0)
      for (int k = 0; k < 3; ++k) cm::Atoms(g).Atom_Par(6 + k) = static_cast<float>(conn[i][k]);
  }
  latx::barray1<float>& P = cm::Atoms(1).Atom_Par;
  P(6) = 4.0f, P(7) = 0.6f, P(8) = -0.4f, P(15) = 1.2f, P(12) = 0.15f, P(13) = 0.25f, P(14) = 0.35f;
  cm::Phase_Patterns(1, 1).Jtyp = 1;
  ss::Set_Scattering_Factors(1, 1, 5, 0, 3, 1);
  // The parameter numbers 1 to 8 have to keep the order of the table refined below, which pairs
  // each one with its atom and slot.
  refine(1, 12, 1), refine(1, 7, 2), refine(1, 8, 3), refine(1, 15, 4);
  // internal coordinates: a distance that moves the atoms placed from it, a bond angle, a torsion
  refine(3, 9, 5), refine(4, 10, 6), refine(5, 11, 7), refine(4, 9, 8);
  const vec3<float> h{2, 1, -3};
  const auto f2 = [&] {
    ++cm::Job_Options.Cycle_Number;
    float F2 = 0.0f;
    rigid_body_structure_factors::Rigid_Body_Structure_Factor(1, 1, 1, cm::Phases(1).Nsym, 5, 0, cm::Phases(1).Cen,
                                                              h, ss_of(1, h), F2);
    return double(F2);
  };
  // Starting from 0 makes the next call cycle 1, the one that writes the listing. The copy of
  // DERIV is again taken before the central differences write over it.
  cm::Job_Options.Cycle_Number = 0;
  wa::DERIV.fill(0.0f);
  const double value = f2();  // cycle 1: the molecule is listed three times
  const latx::barray1<float> d = wa::DERIV;
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(1);
  const auto cart = [&](int g) {
    return latx_math_3d::matmul(cell.Cr_Orth_cel,
                                vec3<float>{cm::Atoms(g).Atom_Par(1), cm::Atoms(g).Atom_Par(2), cm::Atoms(g).Atom_Par(3)});
  };
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(cm::Atoms(1).Atom_Par(k), P(11 + k));
  // The slots hold fractions of the cell, so each atom and its N1 are taken to Cartesian axes
  // before the distance is compared with the Z-matrix entry.
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(distance(cart(i + 1), cart(conn[i][0])), z[i][0], 1e-4);
  EXPECT_NEAR(latx_geometry::Dihedral_Angle(cart(5), cart(3), cart(1), cart(2)), -130.0f, 1e-2);
  const std::array<std::pair<int, int>, 8> refined = {
      {{1, 12}, {1, 7}, {1, 8}, {1, 15}, {3, 9}, {4, 10}, {5, 11}, {4, 9}}};
  for (int n = 1; n <= 8; ++n) {
    const auto [atom, slot] = refined[n - 1];
    float& x = cm::Atoms(atom).Atom_Par(slot);
    // The origin is a fraction of the cell and takes a smaller step than the distances and angles.
    const double fd = central_difference(x, n == 1 ? 1e-4f : 1e-3f, f2);
    EXPECT_NEAR(d(n), fd, 3e-3 * std::abs(fd) + 2e-4 * value + 1e-4) << "parameter " << n;
  }
  const std::string text = listing();
  int listed = 0;
  for (std::size_t at = text.find("MOLECULE of name :  RGB_C"); at != std::string::npos;
       at = text.find("MOLECULE of name :  RGB_C", at + 1))
    ++listed;
  // Counted after all the central differences, so this also shows that the calls in later cycles
  // add no further listing.
  EXPECT_EQ(listed, 3);
}

}  // namespace
