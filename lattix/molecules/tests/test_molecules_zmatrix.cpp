// Connectivity of Cartesian molecules, Z-matrices made from them and turned
// back, and the geometry of known molecules through every conversion.
#include <gtest/gtest.h>

#include "molecules_test_support.h"

namespace {

using namespace molecules_test;

// Trims the blanks that pad the stored error text, so the expected messages below can be written
// without them.
std::string message() { return trimmed(mc::Err_Molecule_Mess); }

// Returns one row of references (N1, N2, N3) per atom, in the order the atoms have after
// Connectivity has run, which can differ from the order passed in. A 0 stands where an atom has no
// such reference. The failure check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::vector<std::array<int, 3>> connectivity_of(std::vector<Atom> atoms, std::optional<float> dmax = std::nullopt) {
  mc::Molecule_Type m = make_molecule(atoms);
  // Connectivity leaves an error raised earlier in place, so without this reset a failure from
  // another test would be reported here.
  mc::Init_Err_Molecule();
  mc::Connectivity(m, std::nullopt, dmax);
  EXPECT_FALSE(mc::Err_Molecule) << message();
  std::vector<std::array<int, 3>> refs;
  for (int i = 1; i <= m.N_Atoms; ++i) refs.push_back({m.Connect(1, i), m.Connect(2, i), m.Connect(3, i)});
  return refs;
}

using refs = std::vector<std::array<int, 3>>;

// A methyl group: C, then three H 1.09 from it (the second one 1.0, nearer).
std::vector<Atom> methyl(const char* fourth_species = "H", point fourth = {-0.363, -0.629, 0.890}) {
  // The first three atoms keep their order and references in the tests below; the parameters
  // change the fourth atom's species and place, so a test can vary what that atom may bond to.
  return {{"C", "C", {0, 0, 0}},
          {"H1", "H", {1.09, 0, 0}},
          {"H2", "H", {-0.333, 0.943, 0}},
          {"H3", fourth_species, fourth}};
}

// ------------------------------------------------------------------ connectivity

TEST(Connectivity, ReferenceAtomsOfSmallCases) {
  EXPECT_EQ(connectivity_of({{"A", "C", {0, 0, 0}}}), (refs{{0, 0, 0}}));
  EXPECT_EQ(connectivity_of({{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}}), (refs{{0, 0, 0}, {1, 0, 0}}));
  // A straight chain with steps of 2.0: the last atom is 2, 4 and 6 away from atoms 3, 2 and 1,
  // which gives the row 3, 2, 1.
  EXPECT_EQ(
      connectivity_of({{"A", "C", {0, 0, 0}}, {"B", "C", {2, 0, 0}}, {"C", "C", {4, 0, 0}}, {"D", "C", {6, 0, 0}}}),
      (refs{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}));
  // Exactly 3.0 apart counts as bonded.
  EXPECT_EQ(connectivity_of({{"A", "C", {0, 0, 0}}, {"B", "C", {3, 0, 0}}, {"C", "C", {-1.5, 0, 0}}}),
            (refs{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
  // Equally far from atoms 1 and 2: the lower one is N1.
  EXPECT_EQ(connectivity_of({{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}, {"C", "C", {0.75, 1.3, 0}}}),
            (refs{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
}

// The same four points are read with different species for the last atom, so a change in its row
// comes from the species rule and not from the distances.
TEST(Connectivity, HydrogenPairsAreNeverBonded) {
  EXPECT_EQ(connectivity_of(methyl()), (refs{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}));
  // Deuterium is not hydrogen: the fourth atom bonds to the nearer H2 and to H1.
  EXPECT_EQ(connectivity_of(methyl("D", {-0.5, 0.3, 0.9})), (refs{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 3, 2}}));
  // A leading blank in the species still means hydrogen. The fourth atom is 1.07 from C, 1.12 from
  // H2 and 1.85 from H1, so ordering by distance would give 1, 3, 2 as for deuterium; the row 1,
  // 2, 3 shows that H2 was not taken as a bonded neighbour.
  EXPECT_EQ(connectivity_of(methyl(" H", {-0.5, 0.3, 0.9})), (refs{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}));
}

// A and B are 4.0 apart, beyond the bonding limit of 3.0, while M lies 2.0 from both. B therefore
// cannot follow A directly, and M has to move from third to second place.
TEST(Connectivity, ReordersSoThatEveryAtomFollowsABondedOne) {
  mc::Molecule_Type m = make_molecule({{"A", "C", {0, 0, 0}}, {"B", "N", {4, 0, 0}}, {"M", "O", {2, 0, 0}}});
  // These values mark atoms B (2) and M (3) in the per-atom arrays. They must travel with their
  // atoms when the two change places; a reordering that moved only the coordinates would leave
  // Biso, Occ or Nb_List with the wrong atom.
  m.Biso(2) = 2.0f;
  m.Occ(3) = 0.25f;
  m.Nb_List(4, 3) = 7;
  mc::Init_Err_Molecule();
  mc::Connectivity(m);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(trimmed(m.Atom_Label(2)), "M");
  EXPECT_EQ(trimmed(m.Atom_Type(2)), "O");
  EXPECT_EQ(m.Occ(2), 0.25f);
  EXPECT_EQ(m.Nb_List(4, 2), 7);
  EXPECT_EQ(m.Coord(1, 2), 2.0f);
  EXPECT_EQ(trimmed(m.Atom_Label(3)), "B");
  EXPECT_EQ(m.Biso(3), 2.0f);
  // B now refers first to M, 2.0 away at position 2, and then to A at position 1.
  EXPECT_EQ(m.Connect(1, 3), 2);
  EXPECT_EQ(m.Connect(2, 3), 1);

  // An atom bonded to nothing goes last; every atom still gets its references.
  const refs far = connectivity_of(
      {{"A", "C", {0, 0, 0}}, {"X", "C", {9, 9, 9}}, {"B", "C", {1.5, 0, 0}}, {"C", "C", {1.5, 1.5, 0}}});
  // The order is now A, B, C, X. The row of X is 1, 2, 3, in plain atom order, although C is the
  // nearest of the three to it.
  EXPECT_EQ(far, (refs{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}}));
}

// The type code is compared with its case, so a lower-case "c" is refused like the other types. A
// refused molecule gets no references.
TEST(Connectivity, RefusesOtherCoordinatesAndKeepsAnEarlierFlag) {
  for (const char* type : {"F", "S", "Z", "c"}) {
    mc::Molecule_Type m = make_molecule(methyl(), type);
    mc::Init_Err_Molecule();
    mc::Connectivity(m);
    EXPECT_EQ(message(), "Error in Connectivity: the input molecule is not in Cartesian coordinates");
    EXPECT_EQ(m.Connect(1, 4), 0);
  }
  mc::Molecule_Type m = make_molecule(methyl());
  // With a flag raised beforehand the references are still worked out, as Connect(3, 4) shows, but
  // the flag stays up and Connectivity_Set stays false. A caller that skips the reset thus ends
  // with a filled table that is not marked as valid.
  mc::Err_Molecule = true;
  mc::Connectivity(m);
  EXPECT_TRUE(mc::Err_Molecule);
  EXPECT_FALSE(m.Connectivity_Set);
  EXPECT_EQ(m.Connect(3, 4), 3);
}

// Checks that the first reference of each atom after the first lies at a bond length: 1.09 when
// hydrogen takes part, 1.39 between the carbons of benzene and 1.53 between those of butane.
TEST(Connectivity, DistanceReferencesAreTheBondsAChemistDraws) {
  struct Case {
    const char* name;
    std::vector<Atom> atoms;
  };
  for (const Case& c : {Case{"benzene", benzene()}, Case{"methane", methane()}, Case{"butane", butane(65.0)}}) {
    const refs r = connectivity_of(c.atoms);
    for (std::size_t i = 1; i < c.atoms.size(); ++i) {
      const Atom& a = c.atoms[i];
      // References count from 1 and the vector from 0, hence the subtraction. The rows are matched
      // with the atoms as passed in, so this holds as long as Connectivity does not reorder these
      // molecules.
      const Atom& partner = c.atoms[static_cast<std::size_t>(r[i][0] - 1)];
      const double d = distance(a.x, partner.x);
      const bool hydrogen = a.species == "H" || partner.species == "H";
      EXPECT_NEAR(d, hydrogen ? 1.09 : (c.name == std::string("benzene") ? 1.39 : 1.53), 1e-3)
          << c.name << " " << a.label << " refers to " << partner.label;
    }
  }
}

// ------------------------------------------------------------ Cartesian to Z-matrix

mc::Molecule_Type square_chain(point fourth) {
  // Places three atoms at a right angle, with unit distances from A1 to A2 and to A3. A4 refers to
  // A3, A1 and A2 in that order, so its angle is measured at A3 and its torsion about the line
  // from A3 to A1.
  mc::Molecule_Type m = make_molecule({{"A1", "C", {0, 0, 0}},
                                       {"A2", "C", {1, 0, 0}},
                                       {"A3", "C", {0, 1, 0}, {1, 0, 0}},
                                       {"A4", "C", fourth, {3, 1, 2}}});
  // Marks the references given above as the ones to use; otherwise the conversion would look for
  // its own and the worked rows would no longer apply.
  m.Connectivity_Set = true;
  return m;
}

TEST(CartesianToZmatrix, WorkedRows) {
  // Each fourth atom is 1 away from A3 at 90 degrees to A1, so the torsion alone tells the cases
  // apart. At (-1, 1, 0) it points away from A2 at (1, 0, 0), which is 180; above and below the
  // plane give 90 and -90.
  const std::array<std::pair<point, float>, 3> cases{{{{0, 1, 1}, 90.0f}, {{0, 1, -1}, -90.0f}, {{-1, 1, 0}, 180.0f}}};
  for (const auto& [fourth, torsion] : cases) {
    mc::Molecule_Type m = square_chain(fourth);
    mc::Init_Err_Molecule();
    mc::Cartesian_to_Zmatrix(m);
    ASSERT_FALSE(mc::Err_Molecule) << message();
    EXPECT_EQ(m.Coordinates_Type, "Z");
    // The third atom has a distance and an angle but no torsion, so its last value is 0. This row
    // is compared exactly, the fourth one within a tolerance.
    EXPECT_EQ((std::array<float, 3>{m.Coord(1, 3), m.Coord(2, 3), m.Coord(3, 3)}), (std::array<float, 3>{1, 90, 0}));
    EXPECT_NEAR(m.Coord(1, 4), 1.0f, 1e-6);
    EXPECT_NEAR(m.Coord(2, 4), 90.0f, 1e-4);
    EXPECT_NEAR(m.Coord(3, 4), torsion, 1e-4);
    // Atom 3 was given N1 = 1 and nothing more; the conversion fills in the remaining earlier
    // atom, 2, as N2.
    EXPECT_EQ((std::array<int, 3>{m.Connect(1, 3), m.Connect(2, 3), m.Connect(3, 3)}), (std::array<int, 3>{1, 2, 0}));
  }
  // Atom 3 measured from atom 2 when its N1 is not 1.
  mc::Molecule_Type three =
      make_molecule({{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}, {"C", "C", {2.5, 1, 0}, {2, 0, 0}}});
  three.Connectivity_Set = true;
  mc::Init_Err_Molecule();
  mc::Cartesian_to_Zmatrix(three);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(three.Connect(1, 3), 2);
  EXPECT_EQ(three.Connect(2, 3), 1);
  // Seen from B at (1.5, 0, 0), atom C lies along (1, 1, 0) and A along (-1, 0, 0), which gives
  // the length √2 and the angle 135.
  EXPECT_NEAR(three.Coord(1, 3), std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(three.Coord(2, 3), 135.0, 1e-4);
}

TEST(CartesianToZmatrix, FailuresAndWhatTheyLeave) {
  // Clears the error before the call, so the flag and text it checks come from this conversion.
  // The molecule is passed by reference because some cases go on to inspect what the failed call
  // left in it.
  const auto attempt = [](mc::Molecule_Type& m, mc::Molecule_Type* out = nullptr) {
    mc::Init_Err_Molecule();
    mc::Cartesian_to_Zmatrix(m, out);
    EXPECT_TRUE(mc::Err_Molecule);
    return message();
  };
  mc::Molecule_Type two = make_molecule({{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}});
  EXPECT_EQ(attempt(two), "Error in Cartesian_to_Zmatrix: You need at least three atoms");

  mc::Molecule_Type five = make_molecule(methane());
  five.Connectivity_Set = true;  // the stored connectivity is used: atom 5 has none
  // Atom 4 gets the row 1, 2, 3, so the failure is reported for atom 5, whose label is H4.
  for (int k = 1; k <= 3; ++k) five.Connect(k, 4) = k;
  // The output starts as a filled benzene, so an N_Atoms of 0 after the failure shows that the
  // call emptied it and did not just leave it alone.
  mc::Molecule_Type out = make_molecule(benzene());
  EXPECT_EQ(attempt(five, &out), "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: H4");
  const std::string label_as_stored = "H4" + std::string(18, ' ');  // the whole 20 characters
  // The fixed text takes 67 characters and the stored label 20, which makes 87. The comparison
  // uses the raw message because message() would remove the blanks it is about.
  EXPECT_EQ(mc::Err_Molecule_Mess.substr(0, 87),
            "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " + label_as_stored);
  EXPECT_EQ(out.N_Atoms, 0);

  mc::Molecule_Type placed = make_molecule(methane());
  // The shift moves the five atoms together, so bonds and angles stay the same and the position of
  // the first atom is what causes the refusal.
  for (int i = 1; i <= 5; ++i) placed.Coord(1, i) += 0.004f;
  placed.In_Crystal = true;
  EXPECT_EQ(attempt(placed),
            "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided");
  EXPECT_TRUE(placed.Connectivity_Set);  // the connectivity found stays with the molecule
  EXPECT_EQ(placed.Coordinates_Type, "C");
  // The shift left over is 0.003, whose square is 9e-6; at 0.004 the square was 1.6e-5 and the
  // call failed. A first atom this near the origin needs no cell.
  for (int i = 1; i <= 5; ++i) placed.Coord(1, i) -= 0.001f;  // 9e-6 from the origin passes
  mc::Init_Err_Molecule();
  mc::Cartesian_to_Zmatrix(placed);
  EXPECT_FALSE(mc::Err_Molecule) << message();

  mc::Molecule_Type stale = make_molecule(methane());
  // The old flag makes the conversion take the connectivity step as failed. The message then names
  // no atom, in contrast to a bad row of a stored table.
  mc::Err_Molecule = true;
  mc::Cartesian_to_Zmatrix(stale);
  EXPECT_EQ(message(), "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  EXPECT_FALSE(stale.Connectivity_Set);

  mc::Molecule_Type zero = make_molecule({{"A", "C", {0, 0, 0}}, {"B", "C", {0, 0, 0}}, {"C", "C", {1, 1, 0}}});
  // Setting the flag keeps the conversion on the stored table, so the error comes from the length
  // of B, which lies on A, and not from a search for neighbours.
  zero.Connectivity_Set = true;
  EXPECT_EQ(attempt(zero), "Error in Cartesian_to_Zmatrix: zero-length bond for atom: B");

  // H4 refers to three atoms on one line while lying off it.
  mc::Molecule_Type line = make_molecule({{"C1", "C", {0, 0, 0}},
                                          {"C2", "C", {1.2, 0, 0}},
                                          {"N3", "N", {2.4, 0, 0}, {2, 1, 0}},
                                          {"H4", "H", {-0.36, 1.03, 0}, {1, 2, 3}}});
  // C1, C2 and N3 lie on the x axis and span no plane from which a torsion could be measured. H4
  // is off that axis, so its place cannot be described without one.
  line.Connectivity_Set = true;
  EXPECT_EQ(attempt(line), "Error in Cartesian_to_Zmatrix: collinear reference atoms for atom: H4");
}

TEST(CartesianToZmatrix, PlacedMoleculeKeepsItsPlaceInTheCrystal) {
  const Cell_Type cell = make_cell(6.1f, 7.4f, 5.3f, 90.0f, 103.0f, 90.0f);
  for (const char* angle_type : {"P", "E"}) {
    mc::Molecule_Type m = make_molecule(butane(70.0));
    // With the first atom at the origin, centre and orientation could pass through unchanged. The
    // offset forces the conversion to account for the place of that atom, which is why a cell is
    // passed.
    for (int i = 1; i <= m.N_Atoms; ++i) m.Coord(2, i) += 0.7f;  // first atom off the origin
    m.In_Crystal = true;
    m.Orient_Type = angle_type;
    m.Orient_Angles = {40.0f, 110.0f, 15.0f};
    m.Centre = {0.3f, 0.1f, 0.6f};
    mc::Init_Err_Molecule();
    mc::Molecule_Type frac, z;
    // These are the reference positions, taken before the Z-matrix conversion can reorder the
    // atoms of m. The comparison at the end therefore relies on butane keeping its atom order.
    mc::Cartesian_to_Fractional(m, cell, &frac);
    mc::Cartesian_to_Zmatrix(m, &z, cell);
    ASSERT_FALSE(mc::Err_Molecule) << message();
    EXPECT_TRUE(z.Orient_Matrix_Set);
    // The angles stored describe the new matrix under the molecule's angle type.
    mat3<float> from_angles{};
    // Rebuilds the matrix from the three stored angles and compares it with the stored matrix. If
    // the two disagreed, the place of the molecule would depend on which of them a later
    // conversion read.
    mc::Orientation_Matrix_From_Angles(z.Orient_Type, z.Orient_Angles[0], z.Orient_Angles[1], z.Orient_Angles[2],
                                       from_angles);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(from_angles(i, j), z.Euler_Matrix(i, j), 2e-5) << angle_type;
    mc::Zmatrix_to_Fractional(z, cell);
    ASSERT_FALSE(mc::Err_Molecule) << message();
    expect_points_near(points_of(z), points_of(frac), 2e-5, angle_type);
  }
}

// ------------------------------------------------------------ Z-matrix to Cartesian

TEST(ZmatrixToCartesian, BadReferencesAreRefused) {
  // Besides the message, this checks that a refused conversion leaves the coordinates as they
  // were, by comparing them with a copy taken before the call.
  const auto attempt = [](std::vector<Atom> atoms) {
    mc::Molecule_Type m = make_molecule(atoms, "Z");
    const mc::Molecule_Type before = m;
    mc::Init_Err_Molecule();
    mc::Zmatrix_to_Cartesian(m);
    EXPECT_TRUE(mc::Err_Molecule);
    EXPECT_TRUE(m.Coord == before.Coord);
    return message();
  };
  const Atom a1{"A1", "C", {0, 0, 0}}, a2{"A2", "C", {1.5, 0, 0}, {1, 0, 0}}, a3{"A3", "C", {1.5, 109, 0}, {2, 1, 0}};
  // A4 refers to atom 5, which comes after it and has no position yet when A4 is placed. The next
  // two cases name the same atom twice in one row, which fixes no angle or torsion.
  EXPECT_EQ(attempt({a1, a2, a3, {"A4", "C", {1.5, 109, 60}, {3, 2, 5}}, {"A5", "C", {1.5, 109, 60}, {4, 3, 2}}}),
            "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4");
  EXPECT_EQ(attempt({a1, a2, {"A3", "C", {1.5, 109, 0}, {1, 1, 0}}}),
            "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A3");
  EXPECT_EQ(attempt({a1, a2, a3, {"A4", "C", {1.5, 109, 60}, {3, 3, 1}}}),
            "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4");
  // The zero distance belongs to A2, but the error names A3: its angle is measured from the
  // direction between A2 and A1, and that direction does not exist when the two coincide.
  EXPECT_EQ(attempt({a1, {"A2", "C", {0, 0, 0}, {1, 0, 0}}, a3}),
            "Error in Zmatrix_to_Cartesian: zero-length bond to the reference atoms of atom: A3");
  // The 180 degrees of A3 put the first three atoms on one line. The angle of 109 places A4 off
  // that line, so it needs a torsion that these references cannot define.
  EXPECT_EQ(attempt({a1, a2, {"A3", "C", {1.5, 180, 0}, {2, 1, 0}}, {"A4", "C", {1.5, 109, 60}, {3, 2, 1}}}),
            "Error in Zmatrix_to_Cartesian: collinear reference atoms for atom: A4");
}

TEST(ZmatrixToCartesian, AtomsOnTheLineOfTheirReferencesNeedNoTorsion) {
  // H-C-C-H of acetylene: every atom on one line.
  mc::Molecule_Type m = make_molecule({{"H1", "H", {0, 0, 0}},
                                       {"C1", "C", {1.06, 0, 0}, {1, 0, 0}},
                                       {"C2", "C", {1.20, 180, 0}, {2, 1, 0}},
                                       {"H2", "H", {1.06, 180, 0}, {3, 2, 1}}},
                                      "Z");
  // An angle of 180 places an atom on the line itself, where turning about the line changes
  // nothing, so collinear references are accepted here. The lengths add up along x: 1.06, 1.06 +
  // 1.20 = 2.26 and 2.26 + 1.06 = 3.32.
  mc::Init_Err_Molecule();
  mc::Zmatrix_to_Cartesian(m);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  expect_points_near(points_of(m), {{0, 0, 0}, {1.06, 0, 0}, {2.26, 0, 0}, {3.32, 0, 0}}, 1e-5);
}

// --------------------------------------------- known molecules through every conversion

struct Geometry {
  // The lists hold atom indices and no measured values, so one list made from the reference points
  // can be measured again on the converted points.
  std::vector<std::array<int, 2>> bonds;
  std::vector<std::array<int, 3>> angles;
  std::vector<std::array<int, 4>> torsions;
};

// Bonds of at most 1.6 angstrom, the angles and torsions along them (atoms from 0).
Geometry chemical_geometry(const std::vector<point>& p) {
  Geometry g;
  const int n = static_cast<int>(p.size());
  // The limit of 1.6 takes in the C-C bonds of 1.53 and 1.39 and the C-H bonds of 1.09, and leaves
  // out neighbours such as the hydrogens of methane, about 1.78 apart.
  const auto bonded = [&](int a, int b) { return a != b && distance(p[a], p[b]) < 1.6; };
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      if (bonded(a, b)) g.bonds.push_back({a, b});
  // Starting c above a lists an angle once and not again from its other end.
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      for (int c = a + 1; c < n; ++c)
        if (bonded(a, b) && bonded(b, c) && a != c) g.angles.push_back({a, b, c});
  // Carries an angle one bond further past c: in a chain 0-1-2-3 the angle (0, 1, 2) gains d = 3.
  // Leaving out a and b keeps the path from turning back on itself.
  for (const auto& [a, b, c] : g.angles)
    for (int d = 0; d < n; ++d)
      if (bonded(c, d) && d != b && d != a) g.torsions.push_back({a, b, c, d});
  return g;
}

// Expects g to be built from ref, with the atoms of p in the same order. Distances and angles are
// equal for a mirror image; the signed torsions are what would reveal a change of hand.
void expect_same_geometry(const Geometry& g, const std::vector<point>& ref, const std::vector<point>& p,
                          const std::string& what) {
  ASSERT_EQ(ref.size(), p.size());
  for (const auto& [a, b] : g.bonds) EXPECT_NEAR(distance(p[a], p[b]), distance(ref[a], ref[b]), 5e-5) << what;
  for (const auto& [a, b, c] : g.angles)
    EXPECT_NEAR(angle(p[a], p[b], p[c]), angle(ref[a], ref[b], ref[c]), 5e-3) << what;
  for (const auto& [a, b, c, d] : g.torsions) {
    // The remainder brings the difference into -180 to 180, so 179.99 against -179.99 counts as
    // 0.02 apart and not as 359.98.
    const double delta =
        std::remainder(torsion(p[a], p[b], p[c], p[d]) - torsion(ref[a], ref[b], ref[c], ref[d]), 360.0);
    EXPECT_NEAR(delta, 0.0, 2e-2) << what << " torsion " << a + 1 << "-" << b + 1 << "-" << c + 1 << "-" << d + 1;
  }
}

// Cartesian points of spherical and of fractional coordinates, in double precision.
std::vector<point> from_spherical(const mc::Molecule_Type& s) {
  std::vector<point> p;
  for (int i = 1; i <= s.N_Atoms; ++i) {
    // Coord holds the radius, the angle from the z axis and the angle about it, the last two in
    // degrees. With 2, 90, 90 the point is (0, 2, 0).
    const double r = s.Coord(1, i), t = s.Coord(2, i) * rad, f = s.Coord(3, i) * rad;
    p.push_back({r * std::sin(t) * std::cos(f), r * std::sin(t) * std::sin(f), r * std::cos(t)});
  }
  return p;
}
std::vector<point> from_fractional(const mc::Molecule_Type& f, const Cell_Type& cell) {
  std::vector<point> p;
  for (int i = 1; i <= f.N_Atoms; ++i) {
    // The point must start at zero because the matrix products are summed into it. Centre and
    // orientation are left in the result, which does not matter for distances, angles and
    // torsions.
    point x{};
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) x[r - 1] += cell.Cr_Orth_cel(r, c) * f.Coord(c, i);
    p.push_back(x);
  }
  return p;
}

TEST(KnownMolecules, GeometryIsTheSameThroughEveryConversion) {
  struct Case {
    const char* name;
    std::vector<Atom> atoms;
  };
  // None of the cell angles is 90, so a conversion that mixed up axes or left out a cross term
  // would change the geometry.
  const Cell_Type cell = make_cell(8.2f, 9.1f, 10.3f, 77.0f, 95.0f, 112.0f);
  for (const Case& c : {Case{"benzene", benzene()}, Case{"methane", methane()}, Case{"gauche butane", butane(62.0)},
                        Case{"anti butane", butane(180.0)}}) {
    mc::Molecule_Type cart = make_molecule(c.atoms);
    cart.In_Crystal = true;
    cart.Orient_Angles = {33.0f, 71.0f, -48.0f};
    cart.Orient_Type = "P";
    cart.Centre = {0.4f, 0.45f, 0.3f};
    mc::Init_Err_Molecule();

    // Z-matrix: its rows are the distance, angle and torsion of each atom.
    mc::Molecule_Type z;
    mc::Cartesian_to_Zmatrix(cart, &z, cell);
    ASSERT_FALSE(mc::Err_Molecule) << c.name << ": " << message();
    // Read after the conversion, because the numbers in z.Connect refer to the new order of the
    // atoms. Points taken earlier could pair a row with the wrong atom.
    const std::vector<point> reordered = points_of(cart);  // the connectivity may reorder atoms
    for (int i = 2; i <= z.N_Atoms; ++i) {
      const point x = reordered[i - 1], a = reordered[z.Connect(1, i) - 1];
      EXPECT_NEAR(z.Coord(1, i), distance(x, a), 5e-5) << c.name;
      if (i >= 3) {
        EXPECT_NEAR(z.Coord(2, i), angle(x, a, reordered[z.Connect(2, i) - 1]), 5e-3) << c.name;
      }
      if (i >= 4) {
        // The module's torsion has the opposite sign to the IUPAC one, so the two should add up to
        // 0 or a full turn: -62 + 62 = 0, and 180 + 180 = 360, which the remainder makes 0.
        const double iupac = torsion(x, a, reordered[z.Connect(2, i) - 1], reordered[z.Connect(3, i) - 1]);
        EXPECT_NEAR(std::remainder(z.Coord(3, i) + iupac, 360.0), 0.0, 1e-2) << c.name << " atom " << i;
      }
    }
    const Geometry gz = chemical_geometry(reordered);

    // Back to Cartesian: the input up to a rigid motion.
    mc::Molecule_Type back;
    mc::Zmatrix_to_Cartesian(z, &back);
    ASSERT_FALSE(mc::Err_Molecule) << c.name << ": " << message();
    expect_points_near(points_of(back), own_frame(reordered), 1e-4, c.name);
    expect_same_geometry(gz, reordered, points_of(back), std::string(c.name) + " C-Z-C");

    // Spherical, fractional and the two-step conversions.
    mc::Molecule_Type s, f, zs, zf, sz, fz, fs;
    // These conversions start from cart after its atoms were put in order, so s and f match the
    // indices in gz.
    mc::Cartesian_to_Spherical(cart, &s);
    expect_same_geometry(gz, reordered, from_spherical(s), std::string(c.name) + " C-S");
    mc::Cartesian_to_Fractional(cart, cell, &f);
    expect_same_geometry(gz, reordered, from_fractional(f, cell), std::string(c.name) + " C-F");
    mc::Zmatrix_to_Spherical(z, &zs);
    expect_same_geometry(gz, reordered, from_spherical(zs), std::string(c.name) + " Z-S");
    mc::Zmatrix_to_Fractional(z, cell, &zf);
    expect_same_geometry(gz, reordered, from_fractional(zf, cell), std::string(c.name) + " Z-F");
    // The geometry checks would also pass for a molecule that had been moved or turned. Comparing
    // the fractional points of both routes shows that it stays in the same place in the cell.
    expect_points_near(points_of(zf), points_of(f), 2e-5, std::string(c.name) + " same place");
    mc::Spherical_to_ZMatrix(s, &sz, cell);
    mc::Fractional_to_Zmatrix(f, cell, &fz);
    mc::Fractional_to_Spherical(f, cell, &fs);
    ASSERT_FALSE(mc::Err_Molecule) << c.name << ": " << message();
    expect_same_geometry(gz, reordered, from_spherical(fs), std::string(c.name) + " F-S");
    // A Z-matrix has no points to measure, so both are first turned into Cartesian coordinates.
    // The indices of gz apply to them only if the atoms have kept their order.
    for (mc::Molecule_Type* zm : {&sz, &fz}) {
      mc::Molecule_Type zc;
      mc::Zmatrix_to_Cartesian(*zm, &zc);
      ASSERT_FALSE(mc::Err_Molecule) << c.name << ": " << message();
      expect_same_geometry(gz, reordered, points_of(zc), std::string(c.name) + " S/F-Z-C");
    }
  }
}

TEST(KnownMolecules, ButaneKeepsTheHandOfItsTorsion) {
  mc::Molecule_Type m = make_molecule(butane(62.0));
  mc::Init_Err_Molecule();
  mc::Cartesian_to_Zmatrix(m);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  // The sign tested next depends on this row: the torsion runs from atom 4 through 3 and 2 to 1.
  EXPECT_EQ((std::array<int, 3>{m.Connect(1, 4), m.Connect(2, 4), m.Connect(3, 4)}), (std::array<int, 3>{3, 2, 1}));
  EXPECT_NEAR(m.Coord(3, 4), -62.0, 1e-2);  // the module's sign is the opposite of IUPAC
  mc::Zmatrix_to_Cartesian(m);
  const std::vector<point> p = points_of(m);
  // Back in Cartesian coordinates the IUPAC torsion is +62 again; had only one of the two
  // conversions changed the sign, the result would be the mirror image.
  EXPECT_NEAR(torsion(p[0], p[1], p[2], p[3]), 62.0, 1e-2);
  // A planar trans chain has the torsion 180, never -180.
  mc::Molecule_Type anti = make_molecule(
      {{"C1", "C", {0, 0, 0}}, {"C2", "C", {1.5, 0, 0}}, {"C3", "C", {2, 1.4, 0}}, {"C4", "C", {3.5, 1.4, 0}}});
  mc::Cartesian_to_Zmatrix(anti);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  // 180 and -180 describe the same shape, so the test compares exactly to fix which of the two is
  // stored.
  EXPECT_EQ(anti.Coord(3, 4), 180.0f);
}

}  // namespace
