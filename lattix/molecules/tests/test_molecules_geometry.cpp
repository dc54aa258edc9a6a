// Molecule records and their sizes; the orientation matrix; placing and
// measuring one atom by internal coordinates.
#include <gtest/gtest.h>

#include "molecules_test_support.h"

namespace {

using namespace molecules_test;

// ------------------------------------------------------------------- records

TEST(MoleculeRecords, FreshRecordHoldsNulTextsAndAllocateBlanksThem) {
  mc::Molecule_Type fresh;
  EXPECT_EQ(fresh.Molecule_Name, std::string(80, '\0'));
  EXPECT_EQ(fresh.Coordinates_Type, std::string(1, '\0'));
  EXPECT_FALSE(fresh.Coord.allocated());

  // A missing, a zero and a negative count must all end in the same empty record: no atom arrays,
  // but texts blanked to their full widths.
  for (std::optional<int> n : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-3}}) {
    mc::Molecule_Type m = fresh;
    mc::Allocate_Molecule(m, n);
    EXPECT_EQ(m.N_Atoms, 0);
    EXPECT_FALSE(m.Atom_Label.allocated());
    EXPECT_FALSE(m.Connect.allocated());
    EXPECT_EQ(m.Molecule_Name, std::string(80, ' '));
    EXPECT_EQ(m.Thermal_Type, "   ");
    EXPECT_EQ(m.Coordinates_Type, " ");
  }
}

TEST(MoleculeRecords, AllocateGivesBlankAtomsAndForgetsEverything) {
  // The record starts filled, so anything that survives the second allocation shows up below.
  // Vectors such as T_Tensor count from 0, matrices such as S_Tensor from 1.
  mc::Molecule_Type m = make_molecule(benzene(), "C", "benzene");
  m.In_Crystal = m.Orient_Matrix_Set = true;
  m.T_Tensor[2] = 0.3f;
  m.S_Tensor(1, 2) = 0.1f;
  m.Centre = {0.1f, 0.2f, 0.3f};
  mc::Allocate_Molecule(m, 5);
  EXPECT_EQ(m.N_Atoms, 5);
  EXPECT_EQ(m.Molecule_Name, std::string(80, ' '));
  EXPECT_FALSE(m.In_Crystal || m.Orient_Matrix_Set || m.Connectivity_Set);
  EXPECT_EQ(m.T_Tensor[2], 0.0f);
  EXPECT_EQ(m.S_Tensor(1, 2), 0.0f);
  EXPECT_EQ(m.Centre, (vec3<float>{}));
  EXPECT_EQ(m.Coord.extent(2), 5);
  EXPECT_EQ(m.Nb_List.extent(1), 10);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(m.Atom_Label(i), std::string(20, ' '));
    EXPECT_EQ(m.Atom_Type(i), std::string(4, ' '));
    EXPECT_EQ(m.Coord(1, i), 0.0f);
    EXPECT_EQ(m.Occ(i), 0.0f);
  }
}

TEST(MoleculeRecords, MolecularCrystalSizesAndErrorReset) {
  mc::Molecular_Crystal_Type x;
  // std::nullopt stands for no free atoms. The molecules are themselves set up empty, with blank
  // names instead of the NULs of a fresh record.
  mc::Allocate_Molecular_Crystal(x, std::nullopt, 2);
  EXPECT_EQ(x.N_Mol, 2);
  EXPECT_EQ(x.N_Free, 0);
  EXPECT_FALSE(x.Free_Atoms.allocated());
  EXPECT_EQ(x.Molecules(2).N_Atoms, 0);
  EXPECT_EQ(x.Molecules(2).Molecule_Name, std::string(80, ' '));
  // Allocating again replaces both counts: leaving out the number of molecules drops the two that
  // were there.
  mc::Allocate_Molecular_Crystal(x, 3);
  EXPECT_EQ(x.N_Mol, 0);
  EXPECT_EQ(x.N_Free, 3);
  EXPECT_EQ(x.Free_Atoms(3).info.substr(0, 4), "None");

  // An old error is planted first, because the reset has to clear both the flag and the text. The
  // text keeps its fixed width of 150 blanks.
  mc::Err_Molecule = true;
  mc::Err_Molecule_Mess = "old";
  mc::Init_Err_Molecule();
  EXPECT_FALSE(mc::Err_Molecule);
  EXPECT_EQ(mc::Err_Molecule_Mess, std::string(150, ' '));
}

// -------------------------------------------------------- orientation matrix

mat3<float> matrix_of(const char* code, float phi, float theta, float chi) {
  // The type code is passed through as it stands, so a test can also give one in lower case.
  mat3<float> m{};
  mc::Orientation_Matrix_From_Angles(code, phi, theta, chi, m);
  return m;
}

// The matrix counts from 1 and the expected rows from 0, hence the shift by one. A failure names
// the element as row, column.
void expect_rows(const mat3<float>& m, const std::array<point, 3>& rows, double tol) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), rows[i - 1][j - 1], tol) << i << "," << j;
}

// Rotations by a degrees about z, y and x, in double precision.
std::array<point, 3> rz(double a) {
  // Each of the three rotations turns column vectors counterclockwise for a positive angle: rz(90)
  // takes x to y, ry(90) takes z to x and rx(90) takes y to z.
  return {point{std::cos(a * rad), -std::sin(a * rad), 0}, point{std::sin(a * rad), std::cos(a * rad), 0},
          point{0, 0, 1}};
}
std::array<point, 3> ry(double a) {
  return {point{std::cos(a * rad), 0, std::sin(a * rad)}, point{0, 1, 0},
          point{-std::sin(a * rad), 0, std::cos(a * rad)}};
}
std::array<point, 3> rx(double a) {
  return {point{1, 0, 0}, point{0, std::cos(a * rad), -std::sin(a * rad)},
          point{0, std::sin(a * rad), std::cos(a * rad)}};
}
std::array<point, 3> times(const std::array<point, 3>& a, const std::array<point, 3>& b) {
  // The sums are built with +=, so c has to start at zero. In times(a, b) the rotation b acts
  // first on a column vector.
  std::array<point, 3> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

TEST(OrientationMatrix, WorkedValuesOfBothAngleTypes) {
  const std::array<point, 3> unit{point{1, 0, 0}, point{0, 1, 0}, point{0, 0, 1}};
  expect_rows(matrix_of("P", 0, 0, 0), unit, 1e-7);
  expect_rows(matrix_of("E", 0, 0, 0), unit, 1e-6);
  // For Euler angles theta turns about x with the opposite sign: Rx(-90) has the rows (1,0,0),
  // (0,0,1), (0,-1,0). For polar angles the same theta turns about y, as the next check shows.
  expect_rows(matrix_of("E", 0, 90, 0), {point{1, 0, 0}, point{0, 0, 1}, point{0, -1, 0}}, 1e-6);
  expect_rows(matrix_of("P", 0, 90, 0), {point{0, 0, 1}, point{0, 1, 0}, point{-1, 0, 0}}, 1e-6);
  // The code is sensitive to case: "e" is not taken as Euler and gives the polar matrix.
  expect_rows(matrix_of("e", 0, 90, 0), {point{0, 0, 1}, point{0, 1, 0}, point{-1, 0, 0}}, 1e-6);
}

TEST(OrientationMatrix, IsTheProductOfAxisRotations) {
  // The sets include negative angles, a phi above 180 and a theta of 0, where the direction of the
  // z axis no longer depends on phi.
  const std::array<std::array<float, 3>, 4> angles{{{30, 40, 50}, {-120, 75, 10}, {200, 150, -80}, {5, 0, 95}}};
  for (const auto& a : angles) {
    // Polar angles: Rz(phi) Ry(theta) Rz(chi); Euler angles: Rz(phi) Rx(-theta) Rz(chi).
    expect_rows(matrix_of("P", a[0], a[1], a[2]), times(times(rz(a[0]), ry(a[1])), rz(a[2])), 2e-6);
    expect_rows(matrix_of("E", a[0], a[1], a[2]), times(times(rz(a[0]), rx(-a[1])), rz(a[2])), 2e-6);
    // The third column, the molecule's z axis, has polar angles theta and phi.
    const mat3<float> m = matrix_of("P", a[0], a[1], a[2]);
    EXPECT_NEAR(m(3, 3), std::cos(a[1] * rad), 1e-6);
    // With theta = 0 the third column is (0, 0, 1), and atan2(0, 0) says nothing about phi.
    // Otherwise atan2 answers within -180 to 180, so phi = 200 is compared as -160.
    if (a[1] != 0) {
      EXPECT_NEAR(std::atan2(m(2, 3), m(1, 3)) / rad, std::remainder(a[0], 360.0), 1e-3);
    }
  }
}

TEST(OrientationMatrix, AnglesOfAMatrixGiveItBack) {
  for (const char* code : {"P", "E"})
    for (const auto& a : std::array<std::array<float, 3>, 3>{{{30, 40, 50}, {-170, 120, 175}, {95, 0, 10}}}) {
      const mat3<float> m = matrix_of(code, a[0], a[1], a[2]);
      float phi = 0, theta = 0, chi = 0;
      // The matrices are compared, not the angles, because the angles need not be unique. For {95,
      // 0, 10} both turns are about z, and only their sum of 105 can be recovered.
      ASSERT_TRUE(mc::Orientation_Angles_From_Matrix(code, m, phi, theta, chi));
      const mat3<float> back = matrix_of(code, phi, theta, chi);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(back(i, j), m(i, j), 2e-5) << code << " " << a[0];
    }
  mat3<float> skew = matrix_of("P", 10, 20, 30);
  // Changing one element by 0.1 leaves a matrix that is no rotation. The call must refuse it and
  // leave phi at the 7 it came in with.
  skew(1, 2) += 0.1f;
  float phi = 7, theta = 8, chi = 9;
  EXPECT_FALSE(mc::Orientation_Angles_From_Matrix("P", skew, phi, theta, chi));
  EXPECT_EQ(phi, 7.0f);
}

// ---------------------------------------------------------- internal coordinates

TEST(InternalCoordinates, PlacingThenMeasuringGivesTheValuesBack) {
  // The three reference atoms must not lie on one line, or the torsion has no plane to be measured
  // from.
  const vec3<float> a{0.3f, -0.2f, 0.1f}, b{1.8f, 0.1f, -0.3f}, c{2.2f, 1.5f, 0.4f};
  // Each case is the distance to a, the angle x-a-b and the torsion about a-b. The cases reach
  // both signs of the torsion, its ends 0 and 180, and angles near the line where the torsion is
  // hardest to recover.
  const std::array<vec3<float>, 7> cases{{{1.5f, 109.5f, 60.0f},
                                          {1.1f, 120.0f, -60.0f},
                                          {2.0f, 90.0f, 180.0f},
                                          {0.9f, 45.0f, 0.0f},
                                          {1.3f, 170.0f, -179.0f},
                                          {1.4f, 10.0f, 179.5f},
                                          {1.2f, 100.0f, -90.0f}}};
  for (const vec3<float>& zm : cases) {
    const vec3<float> x = mc::Internal_to_Cartesian(zm, a, b, c);
    const vec3<float> back = mc::Cartesian_to_Internal(x, a, b, c);
    EXPECT_NEAR(back[0], zm[0], 2e-5) << zm[1] << " " << zm[2];
    EXPECT_NEAR(back[1], zm[1], 2e-3) << zm[1] << " " << zm[2];
    // The out-of-plane part is the root of a difference: near 0 or 180 it
    // carries the single-precision cancellation.
    EXPECT_NEAR(back[2], zm[2], 2e-2) << zm[1] << " " << zm[2];
    // Independent measures: distance to a, angle x-a-b, torsion opposite to IUPAC.
    const point px{x[0], x[1], x[2]}, pa{a[0], a[1], a[2]}, pb{b[0], b[1], b[2]}, pc{c[0], c[1], c[2]};
    EXPECT_NEAR(distance(px, pa), zm[0], 2e-5);
    EXPECT_NEAR(angle(px, pa, pb), zm[1], 2e-3);
    // The remainder makes angles that differ by a full turn equal. For a torsion of 180 the
    // independent measure may come out as -180 or 180, and both give 0.
    EXPECT_NEAR(std::remainder(-torsion(px, pa, pb, pc) - zm[2], 360.0), 0.0, 2e-2);
  }
}

TEST(InternalCoordinates, SidesOfTheTorsionAndOutOfRangeValues) {
  // With a at the origin, b along x and c displaced along y, the results can be read off directly:
  // distance 1, angle 90 and torsion 0 give (0, 1, 0).
  const vec3<float> a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0};
  const vec3<float> cis = mc::Internal_to_Cartesian({1, 90, 0}, a, b, c);
  EXPECT_NEAR(cis[1], 1.0f, 1e-6);  // on the side of c
  const vec3<float> trans = mc::Internal_to_Cartesian({1, 90, 180}, a, b, c);
  EXPECT_NEAR(trans[1], -1.0f, 1e-6);
  const vec3<float> positive = mc::Internal_to_Cartesian({1, 90, 90}, a, b, c);
  EXPECT_NEAR(positive[2], 1.0f, 1e-6);  // along (b - a) x (c - b)
  // A torsion of 270 lands on the point of 90, at z = +1, and not on that of -90. Callers
  // therefore need torsions within -180 to 180 to reach the other side.
  const vec3<float> t270 = mc::Internal_to_Cartesian({1, 90, 270}, a, b, c);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(t270[k], positive[k], 1e-6);
  // The sign of the bond angle has no effect: -60 places the atom where 60 does.
  const vec3<float> negative_angle = mc::Internal_to_Cartesian({1, -60, 30}, a, b, c);
  const vec3<float> plain = mc::Internal_to_Cartesian({1, 60, 30}, a, b, c);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(negative_angle[k], plain[k], 1e-6);
  // An angle of 180 puts the atom on the line from b through a, 1.5 beyond a. The torsion 77 then
  // has nothing to turn.
  const vec3<float> on_line = mc::Internal_to_Cartesian({1.5f, 180, 77}, a, b, c);
  EXPECT_NEAR(on_line[0], -1.5f, 1e-6);
  EXPECT_NEAR(on_line[1], 0.0f, 1e-6);

  EXPECT_EQ(mc::Cartesian_to_Internal({0, -1, 0}, a, b, c)[2], 180.0f);  // -180 is reported as 180
  // Here c = (2, 0, 0) lies on the line through a and b, so no plane is defined. The result is NaN
  // and no error is raised, so a caller has to check for it.
  EXPECT_TRUE(std::isnan(mc::Internal_to_Cartesian({1, 90, 0}, a, b, {2, 0, 0})[0]));
}

}  // namespace
