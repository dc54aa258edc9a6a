// Angles, torsion angles, reductions, distances and rotation matrices;
// orientation angles and frames; the coordination record.
#include <cmath>
#include <limits>
#include <numbers>

#include "crystal_test_support.h"
#include "latx_geometry.h"

using namespace latx_geometry;
using namespace crystal_test;

TEST(VectorAngles, PlainAndThroughMetric) {
  const std::array<float, 3> x = {1, 0, 0}, y = {0, 1, 0};
  EXPECT_FLOAT_EQ(Vector_Angle_Real(x, y), 90.0f);
  const std::array<int, 3> zero = {0, 0, 0}, i = {1, 0, 0};
  // A zero vector has no direction and would divide by zero in the cosine, so the expected answer
  // is 0 rather than NaN.
  EXPECT_FLOAT_EQ(Vector_Angle_Int(zero, i), 0.0f);
  // Through the metric of a cell with gamma = 120, the angle between a and b.
  const Cell_Type cell = make_cell(4, 4, 6, 90, 90, 120);
  latx::barray2<float> g(3, 3);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) g(r, c) = cell.GD(r, c);
  const std::array<int, 3> j = {0, 1, 0};
  // The indices (1 0 0) and (0 1 0) look perpendicular, but the metric gives a.b = 4 * 4 * cos 120
  // = -8, and -8 / 16 = -0.5 is the cosine of 120 degrees.
  EXPECT_NEAR(Vector_Angle_Int(i, j, g), 120.0f, 1e-3);
}

TEST(Dihedrals, SignsAndDegenerateChains) {
  const vec3<float> p1 = {1, 0, 0}, p2 = {0, 0, 0}, p3 = {0, 0, 1}, p4 = {0, 1, 1};
  EXPECT_NEAR(Dihedral_Angle(p1, p2, p3, p4), -90.0f, 1e-5);
  // Exchanging the two end points while keeping the middle bond reverses the sign. Only the parts
  // perpendicular to the bond count, so the height of p4 along z has no effect.
  EXPECT_NEAR(Dihedral_Angle(p4, p2, p3, p1), 90.0f, 1e-5);
  // The first three points all lie on the x axis and span no plane, so the torsion angle is
  // undefined and 0 is expected.
  EXPECT_FLOAT_EQ(Dihedral_Angle(p1, p2, {2, 0, 0}, p4), 0.0f);
  // A planar trans chain gives -180.
  EXPECT_NEAR(Dihedral_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}), -180.0f, 1e-4);
}

TEST(Reductions, AnglesAndCoordinates) {
  EXPECT_NEAR(Wrap_Angle_Rad(1.5f * std::numbers::pi_v<float>), -std::numbers::pi_v<float> / 2, 1e-6);
  // One full turn is taken off: 7 - 6.2831853 = 0.7168147.
  EXPECT_FLOAT_EQ(Wrap_Angle_Rad(7.0f), 0.7168147f);
  EXPECT_NEAR(Wrap_Angle_Rad(4.0f), -2.2831852f, 1e-6);
  // At the ends of the range the sign changes: pi becomes about -pi and, on the next line, -pi
  // becomes about pi. Callers must not rely on the sign of a half turn.
  EXPECT_FLOAT_EQ(Wrap_Angle_Rad(std::numbers::pi_v<float>), -3.1415925f);
  EXPECT_FLOAT_EQ(Wrap_Angle_Rad(-std::numbers::pi_v<float>), 3.1415925f);
  // a coordinate beyond -10 comes into the cell too (it stayed at -0.5)
  const std::array<float, 3> coords = {-0.25f, 1.0f, -10.5f};
  const std::vector<float> r = Lattice_Reduce_Coords(coords);
  EXPECT_FLOAT_EQ(r[0], 0.75f);
  // The upper edge of the cell belongs to the next cell, so exactly 1.0 reduces to 0.0.
  EXPECT_FLOAT_EQ(r[1], 0.0f);
  EXPECT_FLOAT_EQ(r[2], 0.5f);
  EXPECT_EQ(Wrap_Angles_Rad(coords).size(), 3u);
}

TEST(Distances, FractionalCartesianAndSpherical) {
  const Cell_Type cell = make_cell(4, 5, 6, 90, 90, 90);
  // The half diagonal has components 2, 2.5 and 3 along the orthogonal axes, whose squares add up
  // to 19.25.
  EXPECT_NEAR(Distance_Fractional({0, 0, 0}, {0.5f, 0.5f, 0.5f}, cell), std::sqrt(4.0f + 6.25f + 9.0f), 1e-5);
  EXPECT_NEAR(Distance_Fractional_Dp({0, 0, 0}, {0.5, 0.5, 0.5}, cell), std::sqrt(19.25), 1e-6);
  // Two unit vectors at right angles, with the angles given in degrees, are sqrt(1 + 1) apart.
  EXPECT_NEAR(Distance_By_Coord_Type({1, 90, 0}, {1, 90, 90}, "S"), std::sqrt(2.0f), 1e-6);
  EXPECT_NEAR(Distance_By_Coord_Type({0, 0, 0}, {3, 4, 0}), 5.0f, 1e-6);
  // An unknown coordinate code gives 0 and not an error, so a zero distance does not prove that
  // two points coincide.
  EXPECT_FLOAT_EQ(Distance_By_Coord_Type({0, 0, 0}, {3, 4, 0}, "X"), 0.0f);
}

TEST(RotationMatrices, AxesEulerAndXyz) {
  expect_vec_near(times(Rotation_Matrix_Z(90, "D"), {1, 0, 0}), {0, 1, 0}, 1e-6);
  expect_vec_near(times(Rotation_Matrix_Z(std::numbers::pi_v<float> / 2), {1, 0, 0}), {0, 1, 0}, 1e-6);
  // Without the unit argument the angle is in radians: cos(90 rad) is about -0.448, where 90
  // degrees would give 0.
  EXPECT_NEAR(Rotation_Matrix_Z(90)(1, 1), std::cos(90.0f), 1e-6);
  // With a middle angle of 0 the Y rotation is the identity, so the two Z rotations add up: 20 +
  // 35 = 55. The unit letter is accepted in lower case too.
  expect_matrix_near(Euler_Rotation_Matrix(20, 0, 35, "d"), Rotation_Matrix_Z(55, "D"), 1e-6);
  expect_matrix_near(Euler_Rotation_Matrix(0.3f, 0.5f, 0.7f),
                     product(Rotation_Matrix_Z(0.3f), product(Rotation_Matrix_Y(0.5f), Rotation_Matrix_Z(0.7f))), 1e-6);
  mat3<float> m{};
  // This function takes degrees with no unit argument, and the factors multiply in the order X, Y,
  // Z, so Z acts first on a column vector.
  Rotation_Matrix_XYZ({10, 20, 30}, m);
  expect_matrix_near(m, product(Rotation_Matrix_X(10, "D"), product(Rotation_Matrix_Y(20, "D"), Rotation_Matrix_Z(30, "D"))),
                     1e-6);
}

TEST(RotationMatrices, BetweenVectors) {
  mat3<float> r{};
  // The odd starting values show that the call really writes the axis and the angle.
  vec3<float> axis{9, 9, 9};
  float angle = 9;
  Rotation_Between_Vectors({1, 0, 0}, {0, 2, 0}, r, &axis, &angle);
  // The axis is the plain cross product, not a unit vector: (1,0,0) x (0,2,0) = (0,0,2). The angle
  // comes back in degrees.
  expect_vec_near(axis, {0, 0, 2}, 1e-6);
  EXPECT_NEAR(angle, 90.0f, 1e-5);
  expect_vec_near(times(r, {1, 0, 0}), {0, 1, 0}, 1e-6);
  // Opposite vectors have a zero cross product and so fix no axis. The result is then minus the
  // identity with a zero axis and a zero angle, so an angle of 0 alone does not mean that r is the
  // identity.
  Rotation_Between_Vectors({1, 0, 0}, {-3, 0, 0}, r, &axis, &angle);
  expect_matrix_near(r, rows<float>({-1, 0, 0}, {0, -1, 0}, {0, 0, -1}), 0);
  EXPECT_EQ(axis, (vec3<float>{0, 0, 0}));
  EXPECT_EQ(angle, 0.0f);
  // A general pair: the rotation takes the direction of v onto that of u.
  const vec3<float> v = {1, 2, 3}, u = {-2, 0.5f, 1};
  Rotation_Between_Vectors(v, u, r);
  const vec3<float> rv = times(r, v);
  const float lv = std::sqrt(14.0f), lu = std::sqrt(5.25f);
  // A rotation keeps the length sqrt(14) of v, while u has length sqrt(5.25), so both are
  // normalised and only their directions are compared.
  expect_vec_near({rv[0] / lv, rv[1] / lv, rv[2] / lv}, {u[0] / lu, u[1] / lu, u[2] / lu}, 1e-5);
}

TEST(Orientation, EulerAnglesInvertTheMatrix) {
  float phi = 0, theta = 0, chi = 0;
  // With theta = 0 the two Z rotations share one axis and cannot be told apart, so phi is set to
  // exactly 0 and chi takes the whole turn.
  Get_PhiTheChi(identity3(), phi, theta, chi);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  EXPECT_NEAR(chi, 0.0f, 1e-6);
  Get_PhiTheChi(Rotation_Matrix_Z(-40, "D"), phi, theta, chi, "D");
  EXPECT_NEAR(chi, 40.0f, 1e-3);
  Get_PhiTheChi(Euler_Rotation_Matrix(30, 50, 70, "D"), phi, theta, chi, "D");
  EXPECT_NEAR(phi, 30.0f, 1e-3);
  EXPECT_NEAR(theta, 50.0f, 1e-3);
  EXPECT_NEAR(chi, 70.0f, 1e-3);
}

TEST(Orientation, FourCircleAngles) {
  float omega = 0, chi = 0, phi = 0;
  // The four-circle convention is Z(-omega) Y(chi) Z(-phi), with the outer angles negated, unlike
  // the Euler product Z(phi) Y(theta) Z(chi).
  const mat3<float> m = product(Rotation_Matrix_Z(-30, "D"), product(Rotation_Matrix_Y(50, "D"), Rotation_Matrix_Z(-70, "D")));
  Get_OmegaChiPhi(m, omega, chi, phi, "D");
  EXPECT_NEAR(omega, 30.0f, 1e-3);
  EXPECT_NEAR(chi, 50.0f, 1e-3);
  EXPECT_NEAR(phi, 70.0f, 1e-3);
  // At chi = 0 the omega and phi axes coincide, and the whole turn is reported as phi.
  Get_OmegaChiPhi(Rotation_Matrix_Z(-40, "D"), omega, chi, phi, "d");
  EXPECT_NEAR(phi, 40.0f, 1e-3);
  Get_OmegaChiPhi(product(Rotation_Matrix_Y(180, "D"), Rotation_Matrix_Z(-40, "D")), omega, chi, phi, "D");
  EXPECT_NEAR(omega, 0.0f, 1e-4);
  EXPECT_NEAR(chi, 180.0f, 1e-3);
  EXPECT_NEAR(phi, 140.0f, 1e-3);
}

TEST(Orientation, NonOrthogonalMatrixLeavesOutputs) {
  mat3<float> m = identity3();
  // The first diagonal element of m times its transpose becomes 1.002, and this small deviation is
  // already enough for rejection.
  m(1, 1) = 1.001f;
  init_err_geom();
  float a = 7, b = 8, c = 9;
  Get_PhiTheChi(m, a, b, c);
  EXPECT_TRUE(geom_error_flag);
  EXPECT_EQ(trimmed(geom_error_message), " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
  EXPECT_EQ(a, 7.0f);
  // The error state is global and outlives a call, so it is reset to make the next message come
  // from the second function.
  init_err_geom();
  Get_OmegaChiPhi(m, a, b, c);
  EXPECT_EQ(trimmed(geom_error_message), " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!");
  EXPECT_EQ(c, 9.0f);
}

TEST(Orientation, FrameFromAtoms) {
  init_err_geom();
  mat3<float> f{};
  float phi = 1, theta = 1, chi = 1;
  // Seen from the third atom at the origin, the first lies on z and the second on x, so the frame
  // is the identity and the angles, started at 1, must come back as 0.
  Euler_Frame_From_Atoms({0, 0, 1}, {1, 0, 0}, {0, 0, 0}, identity3(), phi, theta, chi, &f);
  EXPECT_FALSE(geom_error_flag);
  expect_matrix_near(f, identity3(), 1e-7);
  EXPECT_NEAR(phi, 0.0f, 1e-6);
  EXPECT_NEAR(theta, 0.0f, 1e-6);
  EXPECT_NEAR(chi, 0.0f, 1e-6);
  // Three collinear atoms define no frame.
  phi = 5;
  Euler_Frame_From_Atoms({0, 0, 1}, {0, 0, 2}, {0, 0, 0}, identity3(), phi, theta, chi);
  EXPECT_TRUE(geom_error_flag);
  EXPECT_EQ(phi, 5.0f);
}

TEST(CoordinationRecord, SizingRule) {
  struct size_case {
    int n_atoms, n_ops;
    float dmax;
    int slots;
  };
  // The expected counts fit the larger of n_atoms * n_ops and the truncated cube of dmax / 0.4.
  // For 3.5 the cube is 669.9, giving 669; a dmax of 0 leaves 5 * 4 = 20. For 5.2 exact arithmetic
  // would give 13^3 = 2197, but single precision falls just below it, so rearranging the formula
  // can change the count.
  for (const size_case c : {size_case{10, 8, 3.5f, 669}, size_case{1, 1, 5.2f, 2196}, size_case{1, 1, 1.2f, 27},
                            size_case{5, 4, 0.0f, 20}, size_case{0, 4, 1.2f, 27}}) {
    int n_slots = -1;
    Allocate_Coordination_Info(c.n_atoms, c.n_ops, c.dmax, n_slots);
    EXPECT_EQ(n_slots, c.slots) << c.dmax;
    EXPECT_EQ(Coordination_Info.Max_Neighbours, c.slots);
    EXPECT_EQ(Coordination_Info.Num_Atoms, c.n_atoms);
    EXPECT_EQ(Coordination_Info.Neighbour_Index.extent(1), c.slots);
    EXPECT_EQ(Coordination_Info.Neighbour_Translation.extent(3), c.n_atoms);
  }
}

// A record whose largest array would count more elements than an int is refused, not allocated:
// the record is left empty and the error names the distance limit and the atoms.
TEST(CoordinationRecord, ARecordThatCannotBeHeldIsRefused) {
  // By the sizing rule 400 needs 1000^3 = 1e9 slots, which fit an int, but times 6 atoms they do
  // not. The limit must therefore be tested on the whole product, and before any conversion to
  // int, since infinity cannot be converted.
  for (const float dmax : {1.0e12f, 400.0f, std::numeric_limits<float>::infinity()}) {
    int n_slots = -1;
    init_err_geom();
    Allocate_Coordination_Info(6, 8, dmax, n_slots);
    EXPECT_TRUE(geom_error_flag) << dmax;
    EXPECT_NE(geom_error_message.find("of 6 atoms are too many to be held"), std::string::npos) << geom_error_message;
    EXPECT_EQ(n_slots, 0);
    EXPECT_EQ(Coordination_Info.Max_Neighbours, 0);
    EXPECT_FALSE(Coordination_Info.Neighbour_Translation.allocated());
  }
}

TEST(CoordinationRecord, ReallocationClearsAndDeallocationZeroes) {
  int n_slots = 0;
  Allocate_Coordination_Info(3, 2, 1.0f, n_slots);
  // This marker would survive if the next allocation reused the storage without clearing it.
  Coordination_Info.Neighbour_Distance(1, 1) = 2.5f;
  Allocate_Coordination_Info(2, 2, 1.0f, n_slots);
  EXPECT_EQ(Coordination_Info.Neighbour_Distance(1, 1), 0.0f);
  EXPECT_EQ(Coordination_Info.Neighbour_Count.extent(1), 2);
  Deallocate_Coordination_Info();
  EXPECT_FALSE(Coordination_Info.Neighbour_Count.allocated());
  EXPECT_EQ(Coordination_Info.Max_Neighbours, 0);
  // A second release of the already empty global record must be harmless.
  Deallocate_Coordination_Info();
  EXPECT_EQ(Coordination_Info.Num_Atoms, 0);
}
