// Conversions between Cartesian, fractional and spherical coordinates, the
// frame every conversion follows, the two-step conversions and the
// molecule's own reference frame.
#include <gtest/gtest.h>

#include <functional>

#include "molecules_test_support.h"

namespace {

using namespace molecules_test;

// The expected texts below are compared whole and literally, so a reworded library message has to
// be changed here too.
std::string message() { return trimmed(mc::Err_Molecule_Mess); }

// A triclinic cell and a water-like molecule placed in it.
const Cell_Type& triclinic() {
  // All lengths and angles differ and none is 90 degrees, so a swapped axis or angle changes the
  // results.
  static const Cell_Type cell = make_cell(5.2f, 6.3f, 7.1f, 81.0f, 97.0f, 104.0f);
  return cell;
}

mc::Molecule_Type placed_molecule(const char* angle_type) {
  // O1 is the origin, H1 lies on +x and H2 in the xy plane on the +y side, so the molecule already
  // stands in the frame of its first three atoms. X1 lies outside that plane, which makes the
  // shape three-dimensional.
  mc::Molecule_Type m = make_molecule({{"O1", "O", {0.0, 0.0, 0.0}},
                                       {"H1", "H", {0.96, 0.0, 0.0}},
                                       {"H2", "H", {-0.24, 0.93, 0.0}},
                                       {"X1", "O", {0.5, 0.7, 1.1}}},
                                      "C", "water");
  m.In_Crystal = true;
  m.Orient_Type = angle_type;
  m.Orient_Angles = {25.0f, 64.0f, -130.0f};
  m.Centre = {0.21f, 0.37f, 0.52f};
  return m;
}

// The distance of two fractional points through the metric of the cell
// parameters, in double precision.
double metric_distance(const Cell_Type& cell, const point& f1, const point& f2) {
  // The squared distance is d G d, with G the metric tensor of the cell. No orthogonalisation
  // matrix enters, so this checks the library's matrices independently.
  const point d = sub(f2, f1);
  double g[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double li = cell.lengths[i], lj = cell.lengths[j];
      // 3 - i - j picks the angle between axes i and j: 0 and 1 give index 2 (gamma), 0 and 2 give
      // 1 (beta), 1 and 2 give 0 (alpha). The diagonal must be caught first, since i = j = 2 would
      // give -1.
      const double cosine = i == j ? 1.0 : std::cos(cell.angles[3 - i - j] * rad);
      g[i][j] = li * lj * cosine;
    }
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += d[i] * g[i][j] * d[j];
  return std::sqrt(s);
}

// --------------------------------------------------------- spherical coordinates

TEST(SphericalToCartesian, WorkedValuesInSinglePrecision) {
  // Each row holds the radius, the angle from the z axis and the angle around it, in degrees.
  mc::Molecule_Type m = make_molecule({{"A", "C", {1, 45, 45}},
                                       {"B", "C", {1.5, 90, 0}},
                                       {"C", "C", {0, 33, 71}},
                                       {"D", "C", {2, 0, 123}},
                                       {"E", "C", {-1, 90, 90}}},
                                      "S");
  mc::Init_Err_Molecule();
  mc::Spherical_to_Cartesian(m);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(m.Coordinates_Type, "C");
  // The float just below 0.5: 0.70710677f squared rounds to it and not to 0.5f. The exact
  // comparison therefore pins the order of the roundings.
  EXPECT_EQ(m.Coord(1, 1), 0.49999997f);
  EXPECT_EQ(m.Coord(2, 1), 0.49999997f);
  EXPECT_EQ(m.Coord(3, 1), 0.70710677f);
  EXPECT_EQ(m.Coord(1, 2), 1.5f);
  // The cosine of 90 degrees in double precision is 6.123234e-17, and 1.5 times that is the value
  // here. A cosine taken in float would be about -4.4e-8, far outside the tolerance.
  EXPECT_NEAR(m.Coord(3, 2), 9.184851e-17, 1e-23);  // not 0
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(m.Coord(k, 3), 0.0f);
  EXPECT_EQ(m.Coord(3, 4), 2.0f);
  // A negative radius is not refused; it simply reverses the direction, from +y to -y.
  EXPECT_NEAR(m.Coord(2, 5), -1.0f, 1e-7);
}

TEST(CartesianToSpherical, RoundTripAndAxisPoints) {
  // Besides a general point, the table has one on the z axis, one at the origin, where no
  // direction exists, and one with all components negative.
  const std::vector<Atom> atoms{
      {"A", "C", {0.3, -1.2, 0.8}}, {"B", "C", {0, 0, 2}}, {"C", "C", {0, 0, 0}}, {"D", "C", {-1, -1, -1}}};
  mc::Molecule_Type m = make_molecule(atoms);
  mc::Init_Err_Molecule();
  mc::Molecule_Type s;
  mc::Cartesian_to_Spherical(m, &s);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(s.Coordinates_Type, "S");
  EXPECT_EQ(m.Coordinates_Type, "C");
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(s.Coord(1, i), length(atoms[i - 1].x), 1e-6);
  // The polar angle is acos(z / r), with z = -1 and r = sqrt(3), about 125.26 degrees. The angle
  // around z must be -135 and not 45, which needs the signs of both x and y.
  EXPECT_NEAR(s.Coord(2, 4), std::acos(-1 / std::sqrt(3.0)) / rad, 1e-4);
  EXPECT_NEAR(s.Coord(3, 4), -135.0, 1e-4);
  EXPECT_EQ(s.Coord(3, 2), 0.0f);  // phi on the z axis
  // s is now converted in place; the point at the origin has to come back as well, whatever angles
  // it was given.
  mc::Spherical_to_Cartesian(s);
  expect_points_near(points_of(s), points_of(atoms), 2e-6);
}

// ----------------------------------------------------------- the conversion frame

struct Frame_Case {
  const char* name;
  // The coordinate type the conversion accepts, as the upper-case letter found in
  // Coordinates_Type.
  char source;
  // The second argument receives the result; a null pointer means that the first is converted in
  // place.
  std::function<void(mc::Molecule_Type&, mc::Molecule_Type*)> convert;
  // Expected when the coordinate type is wrong, even if the molecule has no atoms either.
  const char* type_message;
  // Expected when the type is right but the molecule is empty.
  const char* atoms_message;
};

// One row for each conversion that shares the same checks. The wording differs between rows ("No
// atoms", "Not atoms") and has to match the library letter by letter. The lambdas capture the cell
// by value, so each row owns its copy.
std::vector<Frame_Case> frame_cases() {
  const Cell_Type& cell = triclinic();
  return {
      {"Spherical_to_Cartesian", 'S', [](auto& m, auto* n) { mc::Spherical_to_Cartesian(m, n); },
       "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Cartesian: No atoms are defined"},
      {"Cartesian_to_Spherical", 'C', [](auto& m, auto* n) { mc::Cartesian_to_Spherical(m, n); },
       "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Spherical: No atoms are defined"},
      {"Fractional_to_Cartesian", 'F', [cell](auto& m, auto* n) { mc::Fractional_to_Cartesian(m, cell, n); },
       "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
       "Error in Fractional_to_Cartesian: No atoms are defined"},
      {"Cartesian_to_Fractional", 'C', [cell](auto& m, auto* n) { mc::Cartesian_to_Fractional(m, cell, n); },
       "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
      {"Zmatrix_to_Cartesian", 'Z', [](auto& m, auto* n) { mc::Zmatrix_to_Cartesian(m, n); },
       "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
       "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {"Cartesian_to_Zmatrix", 'C', [](auto& m, auto* n) { mc::Cartesian_to_Zmatrix(m, n); },
       "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {"Spherical_to_ZMatrix", 'S', [](auto& m, auto* n) { mc::Spherical_to_ZMatrix(m, n); },
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_ZMatrix: No atoms are defined"},
      {"Fractional_to_Spherical", 'F', [cell](auto& m, auto* n) { mc::Fractional_to_Spherical(m, cell, n); },
       "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Spherical: No atoms are defined"},
      {"Fractional_to_Zmatrix", 'F', [cell](auto& m, auto* n) { mc::Fractional_to_Zmatrix(m, cell, n); },
       "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Zmatrix: No atoms are defined"},
      {"Spherical_to_Fractional", 'S', [cell](auto& m, auto* n) { mc::Spherical_to_Fractional(m, cell, n); },
       "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Fractional: No atoms are defined"},
      {"Zmatrix_to_Spherical", 'Z', [](auto& m, auto* n) { mc::Zmatrix_to_Spherical(m, n); },
       "Error in Zmatrix_to_Spherical: the input molecule is not a Z-matrix",
       "Error in Zmatrix_to_Spherical: No atoms are defined"},
  };
}

// A failed conversion leaves its output like this: no atoms, no arrays, and a name of 80 null
// characters, not blanks.
void expect_empty(const mc::Molecule_Type& m, const std::string& what) {
  EXPECT_EQ(m.N_Atoms, 0) << what;
  EXPECT_FALSE(m.Atom_Label.allocated()) << what;
  EXPECT_EQ(m.Molecule_Name, std::string(80, '\0')) << what;
}

TEST(ConversionFrame, ChecksComeFirstAndLeaveTheInputAlone) {
  for (const Frame_Case& c : frame_cases()) {
    // Any type but the source would do: S stands in for a C source, and C for the others.
    const char other = c.source == 'C' ? 'S' : 'C';
    // Adding 32 gives the lower-case letter in ASCII, S becoming s. Lower case and blank are
    // refused just like a wrong type.
    for (const std::string& letter : {std::string(1, other), std::string(1, char(c.source + 32)), std::string(" ")}) {
      mc::Molecule_Type m = make_molecule(benzene(), letter.c_str());
      const mc::Molecule_Type before = m;
      // Filled beforehand, so that expect_empty can tell a cleared output from one that was never
      // touched.
      mc::Molecule_Type out = make_molecule(methane());
      mc::Init_Err_Molecule();
      c.convert(m, &out);
      EXPECT_TRUE(mc::Err_Molecule) << c.name << " " << letter;
      EXPECT_EQ(message(), c.type_message) << letter;
      EXPECT_EQ(m.Coordinates_Type, before.Coordinates_Type);
      EXPECT_TRUE(m.Coord == before.Coord) << c.name;
      expect_empty(out, c.name);
    }
    mc::Molecule_Type none;  // no atoms and no type: the type check comes first
    mc::Init_Err_Molecule();
    c.convert(none, nullptr);
    EXPECT_EQ(message(), c.type_message);
    // Allocated without a count, the molecule has no atoms; with the type now correct, only the
    // check on atoms is left to fail.
    mc::Allocate_Molecule(none);
    none.Coordinates_Type = std::string(1, c.source);
    mc::Init_Err_Molecule();
    c.convert(none, nullptr);
    EXPECT_EQ(message(), c.atoms_message);
  }
}

TEST(ConversionFrame, OutputRecordOrInPlace) {
  mc::Molecule_Type s = make_molecule({{"A", "C", {1.2, 30, 40}}, {"B", "N", {0.8, 100, -20}}}, "S");
  // The multiplier, connection and centre set here are not coordinates, so the conversion has to
  // hand them on unchanged.
  s.Coord_Mult(2, 1) = 11.0f;
  s.Connect(1, 2) = 1;
  s.Centre = {0.1f, 0.2f, 0.3f};
  mc::Molecule_Type out = make_molecule(benzene());
  mc::Init_Err_Molecule();
  mc::Spherical_to_Cartesian(s, &out);
  ASSERT_FALSE(mc::Err_Molecule);
  EXPECT_EQ(out.N_Atoms, 2);
  // The output held the twelve atoms of benzene, so its arrays have to shrink to two.
  EXPECT_EQ(out.Atom_Label.extent(1), 2);
  EXPECT_EQ(s.Coordinates_Type, "S");
  EXPECT_EQ(s.Coord(1, 1), 1.2f);
  // Input and output are one object here. Clearing the output before reading the input would lose
  // the atoms; the result must equal the separate output to the last bit.
  mc::Spherical_to_Cartesian(s, &s);  // the input as its own output: converted in place
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(s.Coordinates_Type, "C");
  EXPECT_TRUE(s.Coord == out.Coord);
  EXPECT_EQ(s.Coord_Mult(2, 1), 11.0f);  // codes and connectivity are carried as they are
  EXPECT_EQ(s.Connect(1, 2), 1);
  EXPECT_EQ(s.Centre, (vec3<float>{0.1f, 0.2f, 0.3f}));

  mc::Err_Molecule = true;  // a flag left by an earlier failure stays raised
  // A single-step conversion still does its work with the flag raised, unlike the two-step ones,
  // which take it for a failure of their first step.
  mc::Cartesian_to_Spherical(s);
  EXPECT_TRUE(mc::Err_Molecule);
  EXPECT_EQ(s.Coordinates_Type, "S");
}

TEST(ConversionFrame, AtomArraysShorterThanTheCountAreRefused) {
  mc::Molecule_Type m = make_molecule(methane());
  // The arrays hold the five atoms of methane, so a loop up to 9 would run past their end.
  m.N_Atoms = 9;
  mc::Init_Err_Molecule();
  mc::Cartesian_to_Spherical(m);
  EXPECT_TRUE(mc::Err_Molecule);
  EXPECT_EQ(message(), "Error in Cartesian_to_Spherical: the atom arrays hold fewer atoms than N_Atoms");
}

// ------------------------------------------------------- fractional coordinates

TEST(FractionalCoordinates, PlacedMoleculeRoundTripsAndKeepsItsDistances) {
  // Both conventions for the orientation angles are tried, since each builds its own matrix from
  // the same three numbers.
  for (const char* angle_type : {"P", "E"}) {
    mc::Molecule_Type cart = placed_molecule(angle_type);
    const std::vector<point> original = points_of(cart);
    mc::Init_Err_Molecule();
    mc::Molecule_Type frac;
    mc::Cartesian_to_Fractional(cart, triclinic(), &frac);
    ASSERT_FALSE(mc::Err_Molecule) << message();
    EXPECT_EQ(frac.Coordinates_Type, "F");
    // The orientation matrix is worked out during the conversion and stored in the output alone;
    // the input keeps its flag unset.
    EXPECT_TRUE(frac.Orient_Matrix_Set);
    EXPECT_FALSE(cart.Orient_Matrix_Set);
    // The first atom sits at the origin of the molecule: at the centre.
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(frac.Coord(k, 1), cart.Centre[k - 1], 1e-6);
    // Coming back to the start would also succeed with a wrong but invertible matrix. Comparing
    // all six distances through the metric shows that the fractions really belong to this cell.
    for (int i = 1; i <= 4; ++i)
      for (int j = i + 1; j <= 4; ++j)
        EXPECT_NEAR(metric_distance(triclinic(), coord(frac, i), coord(frac, j)),
                    distance(original[i - 1], original[j - 1]), 2e-5);
    // The way back has to remove the centre and undo the rotation, and so return the original
    // Cartesian coordinates, not just the same shape.
    mc::Molecule_Type back = frac;
    mc::Fractional_to_Cartesian(back, triclinic());
    ASSERT_FALSE(mc::Err_Molecule) << message();
    expect_points_near(points_of(back), original, 2e-5, angle_type);
    // Going forward again from the returned coordinates has to give the same fractions.
    mc::Cartesian_to_Fractional(back, triclinic());
    expect_points_near(points_of(back), points_of(frac), 1e-6, angle_type);
  }
}

TEST(FractionalCoordinates, MoleculeNotInACrystalComesOutInTheFrameOfItsFirstAtoms) {
  const Cell_Type& cell = triclinic();
  mc::Molecule_Type m = make_molecule({{"N1", "N", {0.1, 0.2, 0.3}},
                                       {"C1", "C", {0.3, 0.2, 0.3}},
                                       {"C2", "C", {0.2, 0.4, 0.25}},
                                       {"O1", "O", {0.05, 0.1, 0.5}}},
                                      "F");
  // Saved first, because the conversion below overwrites the coordinates of m.
  const std::vector<point> frac = points_of(m);
  mc::Init_Err_Molecule();
  mc::Fractional_to_Cartesian(m, cell);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(m.Coordinates_Type, "C");
  // The second atom must lie on the x axis and the third in the xy plane, with positive y. Without
  // a placement, this frame is what fixes the orientation.
  EXPECT_NEAR(m.Coord(2, 2), 0.0, 1e-6);
  EXPECT_NEAR(m.Coord(3, 3), 0.0, 1e-6);
  EXPECT_GT(m.Coord(2, 3), 0.0f);
  // The turn into the new frame must leave every distance as the cell metric gives it.
  for (int i = 1; i <= 4; ++i)
    for (int j = i + 1; j <= 4; ++j)
      EXPECT_NEAR(distance(coord(m, i), coord(m, j)), metric_distance(cell, frac[i - 1], frac[j - 1]), 2e-5);
  // Coincident first atoms leave no frame: the conversion fails, the molecule stays.
  mc::Molecule_Type bad = make_molecule({{"N1", "N", {0.1, 0.2, 0.3}}, {"C1", "C", {0.1, 0.2, 0.3}}}, "F");
  mc::Init_Err_Molecule();
  mc::Fractional_to_Cartesian(bad, cell);
  EXPECT_TRUE(mc::Err_Molecule);
  EXPECT_EQ(message(), "The atom defining origin and X axis is the same");
  EXPECT_EQ(bad.Coordinates_Type, "F");
  // A flag raised earlier is not lowered by the reference frame.
  mc::Molecule_Type good = make_molecule({{"N1", "N", {0.1, 0.2, 0.3}}}, "F");
  // A single atom has no neighbour to coincide with, so the conversion goes through and the type
  // changes even though the flag stays up.
  mc::Err_Molecule = true;
  mc::Fractional_to_Cartesian(good, cell);
  EXPECT_TRUE(mc::Err_Molecule);
  EXPECT_EQ(good.Coordinates_Type, "C");
}

TEST(FractionalCoordinates, CartesianMoleculeWithoutPlacementHasNoFractionalForm) {
  mc::Molecule_Type m = make_molecule(methane());
  mc::Init_Err_Molecule();
  // A molecule outside a crystal has no centre or orientation, so a cell alone does not say where
  // its atoms lie. The conversion is refused and the type stays C.
  mc::Cartesian_to_Fractional(m, triclinic());
  EXPECT_EQ(message(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  EXPECT_EQ(m.Coordinates_Type, "C");
}

// ------------------------------------------------------------ two-step conversions

TEST(TwoStepConversions, TellWhichStepFailed) {
  const Cell_Type& cell = triclinic();
  // Two atoms pass the spherical step but are too few for the Z-matrix step. The message therefore
  // ends in (II), the number of the step that failed.
  mc::Molecule_Type two = make_molecule({{"A", "C", {1.2, 30, 40}}, {"B", "N", {0.8, 100, -20}}}, "S");
  mc::Molecule_Type out = make_molecule(benzene());
  mc::Init_Err_Molecule();
  mc::Spherical_to_ZMatrix(two, &out);
  EXPECT_EQ(message(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
  // The benzene put in the output has to be gone, while the input stays spherical.
  expect_empty(out, "Spherical_to_ZMatrix");
  EXPECT_EQ(two.Coordinates_Type, "S");

  mc::Init_Err_Molecule();
  mc::Spherical_to_Fractional(two, cell);  // not placed: the fractional step fails
  EXPECT_EQ(message(), "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");

  // Unplaced fractional atoms can be turned into Cartesian ones in their own frame, so the first
  // step succeeds and the Z-matrix step fails on the two atoms.
  mc::Molecule_Type frac2 = make_molecule({{"A", "C", {0.1, 0.1, 0.1}}, {"B", "N", {0.3, 0.1, 0.1}}}, "F");
  mc::Init_Err_Molecule();
  mc::Fractional_to_Zmatrix(frac2, cell);
  EXPECT_EQ(message(), "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
  EXPECT_EQ(frac2.Coordinates_Type, "F");

  mc::Err_Molecule = true;  // a flag left raised counts as a failure of the first step
  mc::Fractional_to_Spherical(frac2, cell);
  EXPECT_EQ(message(), "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!");
  EXPECT_EQ(frac2.Coordinates_Type, "F");

  // The second atom is 1.5 from atom 1, its only connection. This becomes Cartesian without
  // trouble, but the molecule is not placed and the fractional step refuses it.
  mc::Molecule_Type z = make_molecule({{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}, {1, 0, 0}}}, "Z");
  mc::Init_Err_Molecule();
  mc::Zmatrix_to_Fractional(z, cell);  // keeps the message of the failing step
  EXPECT_EQ(message(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
}

TEST(TwoStepConversions, FractionalToSphericalGoesThroughTheMoleculeFrame) {
  // The molecule is first made fractional in place, so that the conversion under test has to undo
  // a real placement.
  mc::Molecule_Type cart = placed_molecule("P");
  mc::Init_Err_Molecule();
  mc::Cartesian_to_Fractional(cart, triclinic());
  mc::Molecule_Type sph;
  mc::Fractional_to_Spherical(cart, triclinic(), &sph);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(sph.Coordinates_Type, "S");
  EXPECT_EQ(cart.Coordinates_Type, "F");
  const mc::Molecule_Type original = placed_molecule("P");
  // The radii are measured from the molecule's own origin, not the cell's: they match the original
  // Cartesian lengths only if centre and rotation were removed.
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(sph.Coord(1, i), length(coord(original, i)), 2e-5);
  // The way back works only because the spherical record still carries the placement; without it
  // the fractional step would fail.
  mc::Spherical_to_Fractional(sph, triclinic());
  ASSERT_FALSE(mc::Err_Molecule) << message();
  expect_points_near(points_of(sph), points_of(cart), 2e-6);
}

// ------------------------------------------------------------- reference frame

TEST(FixOrientCartesian, FrameOfThreeAtomsAndItsFailures) {
  std::vector<Atom> atoms = methane();
  mc::Molecule_Type m = make_molecule(atoms);
  mc::Err_Molecule = true;  // the routine clears the error state first
  mc::Molecule_Type framed;
  // Atom 2 becomes the origin, atom 3 gives the x axis and atom 4 the xy plane.
  mc::Fix_Orient_Cartesian(m, 2, 3, 4, &framed);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  std::vector<point> p = points_of(atoms);
  // own_frame uses the first three points it is given, so H1, H2 and H3 go to the front, followed
  // by C1 and H4.
  std::vector<point> reordered{p[1], p[2], p[3], p[0], p[4]};
  const std::vector<point> q = own_frame(reordered);
  // Puts the reference points back in atom order, C1 (q[3]) first, because the routine moves the
  // atoms without reordering them.
  expect_points_near(points_of(framed), {q[3], q[0], q[1], q[2], q[4]}, 2e-6);

  // Arguments left empty stand for the first three atoms, as the collinear and coincident cases
  // below show.
  const auto failure = [](std::vector<Atom> a, std::optional<int> o, std::optional<int> x, std::optional<int> xy) {
    mc::Molecule_Type bad = make_molecule(a);
    mc::Fix_Orient_Cartesian(bad, o, x, xy);
    EXPECT_TRUE(mc::Err_Molecule);
    return message();
  };
  const std::vector<Atom> line{{"A", "C", {0, 0, 0}}, {"B", "C", {1, 0, 0}}, {"C", "C", {2.5, 0, 0}}};
  // All three points lie on x, so the cross product that should give the z axis is zero and no
  // plane is defined.
  EXPECT_EQ(failure(line, {}, {}, {}), "The atoms defining the origin, the X axis and the Plane XY are collinear");
  EXPECT_EQ(failure(line, 1, 1, 3), "The atom defining origin and X axis is the same");
  EXPECT_EQ(failure(line, 1, 2, 2), "The atom defining the Plane XY is equal to the origin or that define the X axis");
  // The molecule has three atoms, so number 7 has to be refused before it is used as an index.
  EXPECT_EQ(failure(line, 1, 2, 7),
            "Error in Fix_Orient_Cartesian: the atoms defining the frame are not atoms of the molecule");
  // The first two atoms have different numbers but the same position. That leaves no x direction
  // either and gives the same message as naming one atom twice.
  const std::vector<Atom> twice{{"A", "C", {1, 1, 1}}, {"B", "C", {1, 1, 1}}, {"C", "C", {2.5, 0, 0}}};
  EXPECT_EQ(failure(twice, {}, {}, {}), "The atom defining origin and X axis is the same");
}

}  // namespace
