// Distances and angles around atoms: listed, stored, silent and in P1.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "geom_test_support.h"
#include "latx_geometry.h"

using namespace latx_geometry;
using namespace geom_test;
using crystal_test::make_cell;

namespace {

// Rutile TiO2, P 42/m n m, a = 4.594, c = 2.959.
struct Rutile {
  Cell_Type cell = make_cell(4.594f, 4.594f, 2.959f, 90, 90, 90);
  cs::Space_Group_Type spg = group("P 42/m n m");
  Atom_List_Type atoms = atom_list({{"Ti", {0, 0, 0}}, {"O", {0.305f, 0.305f, 0}}});
};

std::vector<float> distances_of(int i) {
  std::vector<float> d;
  for (int c = 1; c <= Coordination_Info.Neighbour_Count(i); ++c) d.push_back(Coordination_Info.Neighbour_Distance(c, i));
  std::sort(d.begin(), d.end());
  return d;
}

}  // namespace

TEST(DistanceListing, RutileOctahedronAndLineLayout) {
  Rutile r;
  const std::vector<std::string> lines =
      captured(41, [&](int u) { Calc_Distances_Angles(2.0f, 2.0f, r.cell, r.spg, r.atoms, u); });
  ASSERT_FALSE(geom_error_flag);
  // Ti: four O at 1.95 and two at 1.98 (independent truth for rutile).
  const std::vector<float> ti = distances_of(1);
  ASSERT_EQ(ti.size(), 6u);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(ti[k], 1.948f, 0.005f);
  for (int k = 4; k < 6; ++k) EXPECT_NEAR(ti[k], 1.982f, 0.005f);
  // O is three-coordinated by Ti.
  EXPECT_EQ(Coordination_Info.Neighbour_Count(2), 3);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(Coordination_Info.Neighbour_Index(c, 2), 1);
  // The operator listing: nred 8, operators 9..16 two per line, 9 on the left.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
  EXPECT_EQ(lines[2].size(), 80u);
  EXPECT_EQ(lines[2].substr(0, 14), " => SYMM( 9): ");
  EXPECT_EQ(lines[2].substr(35, 14), " => SYMM(10): ");
  EXPECT_EQ(lines[6], std::string(80, ' '));  // even count: the last line is blank
  // A distance line: the operator text starts at column 85, distances in f9.4 after "):".
  const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("(Ti   )-(O    ):") != std::string::npos; });
  ASSERT_NE(line, lines.end());
  EXPECT_EQ(*line, "    1   2   1  (Ti   )-(O    ):   1.9816     0.3050  0.3050  0.0000  (0,0,0)        x,y,z" +
                       std::string(20, ' '));
  // Angles of the octahedron: 90 and 180 appear among the angles at Ti.
  EXPECT_TRUE(contains(lines, "   -  Angles around atom: Ti     0.0000  0.0000  0.0000"));
  EXPECT_TRUE(contains(lines, "    (O    )-(Ti   )-(O    ):  90.000"));
  EXPECT_TRUE(contains(lines, "    (O    )-(Ti   )-(O    ): 180.000"));
}

TEST(DistanceListing, SilentRecordEqualsListedOneAndNoAnglesForSmallDangl) {
  Rutile r;
  Calc_Distances_Angles(2.0f, 0.001f, r.cell, r.spg, r.atoms);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(1), 6);
  // Symop is not written by this routine.
  EXPECT_EQ(Coordination_Info.Neighbour_Symop(1, 1), 0);
  const std::vector<std::string> lines =
      captured(42, [&](int u) { Calc_Distances_Angles(2.0f, 0.001f, r.cell, r.spg, r.atoms, u); });
  EXPECT_FALSE(contains(lines, "Angles around atom"));
}

// A limit whose neighbours the record cannot hold stops both searches at once, with the
// error raised and nothing listed: its walk would not end.
TEST(DistanceListing, ALimitBeyondWhatTheRecordHoldsIsRefusedBeforeTheSearch) {
  Rutile r;
  const std::vector<std::string> lines =
      captured(43, [&](int u) { Calc_Distances_Angles(1.0e12f, 2.0f, r.cell, r.spg, r.atoms, u); });
  EXPECT_TRUE(geom_error_flag);
  EXPECT_TRUE(lines.empty());
  Calc_Distances_Angles_Sigma(1.0e12f, 2.0f, r.cell, r.spg, r.atoms);
  EXPECT_TRUE(geom_error_flag);
  EXPECT_NE(geom_error_message.find("too many to be held"), std::string::npos);
}

TEST(DistanceListing, LatticePointsAndCapacityOverflow) {
  const cs::Space_Group_Type p1 = group("P 1");
  const Atom_List_Type atoms = atom_list({{"Na1", {0, 0, 0}}});
  // Within 2.5 A of a point of a 1 A cubic lattice: 6 + 12 + 8 + 6 + 24 + 24 = 80 points.
  Calc_Distances_Angles(2.5f, 0.0f, make_cell(1, 1, 1, 90, 90, 90), p1, atoms);
  EXPECT_FALSE(geom_error_flag);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(1), 80);
  // A 0.5 A lattice holds more points within 1.2 A than the 27 slots of the record.
  Calc_Distances_Angles(1.2f, 0.0f, make_cell(0.5f, 0.5f, 0.5f, 90, 90, 90), p1, atoms);
  EXPECT_TRUE(geom_error_flag);
  EXPECT_EQ(crystal_test::trimmed(geom_error_message), " => Too many distances around atom: Na1");
  EXPECT_EQ(Coordination_Info.Neighbour_Count(1), 0);
}

TEST(DistanceListing, ListDistancesUsesNarrowRangeAndItsOwnColumns) {
  Rutile r;
  const std::vector<std::string> lines = captured(43, [&](int u) { List_Distances(u, 2.0f, r.cell, r.spg, r.atoms); });
  EXPECT_EQ(lines[0], " => Symmetry operators combined with inversion centre:");
  EXPECT_TRUE(contains(lines, " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext"));
  int count = 0;
  for (const std::string& l : lines)
    if (l.find(")-(") != std::string::npos && l.size() > 66) {
      ++count;
      EXPECT_EQ(l.substr(30, 2), "):");
    }
  EXPECT_EQ(count, 6 + 3);
}

TEST(SilentCoordination, AllAndOneMovedAtom) {
  const Cell_Type cell = make_cell(5, 5, 5, 90, 90, 90);
  const cs::Space_Group_Type p1 = group("P 1");
  Atom_List_Type atoms = atom_list({{"A", {0, 0, 0}}, {"B", {0.5f, 0, 0}}, {"C", {0, 0.5f, 0.5f}}});
  int slots = 0;
  Allocate_Coordination_Info(atoms.natoms, p1.Multiplicity, 2.6f, slots);
  Calc_Coordination_All(slots, 2.6f, cell, p1, atoms);
  // A and B are 2.5 A apart along a, on both sides.
  EXPECT_EQ(Coordination_Info.Neighbour_Count(1), 2);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(3), 0);
  EXPECT_EQ(Coordination_Info.Neighbour_Symop(1, 1), 1);
  EXPECT_FLOAT_EQ(Coordination_Info.Neighbour_Translation(1, 1, 1), -1.0f);
  // C moves next to A (1 A along c): A and C gain each other, B is untouched.
  atoms.atoms(3).x = {0, 0, 0.2f};
  Calc_Coordination_Atom(3, slots, 2.6f, cell, p1, atoms);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(3), 1);
  EXPECT_NEAR(Coordination_Info.Neighbour_Distance(1, 3), 1.0f, 1e-5);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(1), 3);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(2), 2);
  // It moves away again: A loses it.
  atoms.atoms(3).x = {0.5f, 0.5f, 0.5f};
  Calc_Coordination_Atom(3, slots, 2.6f, cell, p1, atoms);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(3), 0);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(1), 2);
}

TEST(SilentCoordination, SpecialPositionStoredOnceWithLowestOperator) {
  // Ti of rutile sits on 2/m: its O neighbours come once each.
  Rutile r;
  int slots = 0;
  Allocate_Coordination_Info(r.atoms.natoms, r.spg.Multiplicity, 2.0f, slots);
  Calc_Coordination_All(slots, 2.0f, r.cell, r.spg, r.atoms);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(1), 6);
  EXPECT_EQ(Coordination_Info.Neighbour_Count(2), 3);
  EXPECT_EQ(Coordination_Info.Neighbour_Symop(1, 1), 1);
}

TEST(P1Distances, LimitsDistinctPairsAndMatrix) {
  const Cell_Type cell = make_cell(10, 10, 10, 90, 90, 90);
  const cs::Space_Group_Type p1 = group("P 1");
  latx_atoms::Cell_Atom_Set_Type ac;
  latx_atoms::Allocate_Cell_Atom_Set(1, 3, 3.0f, ac);
  ac.labels(1) = "Fe_1";
  ac.labels(2) = "O_2";
  ac.labels(3) = "O_5";
  for (int l = 1; l <= 3; ++l) ac.labels(l).resize(20, ' ');
  ac.coords(1, 1) = 0.5f, ac.coords(2, 1) = 0.5f, ac.coords(3, 1) = 0.5f;
  ac.coords(1, 2) = 0.7f, ac.coords(2, 2) = 0.5f, ac.coords(3, 2) = 0.5f;
  ac.coords(1, 3) = 0.3f, ac.coords(2, 3) = 0.5f, ac.coords(3, 3) = 0.5f;
  const std::vector<std::string> lines = captured(44, [&](int u) { P1_dist(3.0f, cell, p1, ac, u); });
  ASSERT_FALSE(geom_error_flag);
  EXPECT_EQ(ac.neighbour_count(1), 2);
  EXPECT_EQ(ac.neighbour_count(2), 1);
  // Fe-O at 2 A stored once (O_5/Fe matches Fe/O_2 reversed); none between the O.
  EXPECT_EQ(ac.num_distinct, 1);
  EXPECT_FLOAT_EQ(ac.distinct_distance(1), 2.0f);
  EXPECT_EQ(ac.distinct_pair(1).substr(0, 8), "Fe  O   ");
  // The neighbour matrix.
  const auto header = std::find(lines.begin(), lines.end(), " Neighbouring matrix");
  ASSERT_NE(header, lines.end());
  EXPECT_EQ(*(header + 3), "       1  2  3");
  EXPECT_EQ(*(header + 5), "  1    0  1  1");
  EXPECT_EQ(*(header + 6), "  2    1  0  0");
  EXPECT_TRUE(contains(lines, " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext"));
}

TEST(P1Distances, TooManyConnectedAtoms) {
  // dmax 2 allows 3 nint(4.451) = 12 neighbours; a 1 A lattice has 32 points within 2 A.
  const Cell_Type cell = make_cell(1, 1, 1, 90, 90, 90);
  const cs::Space_Group_Type p1 = group("P 1");
  latx_atoms::Cell_Atom_Set_Type ac;
  latx_atoms::Allocate_Cell_Atom_Set(1, 1, 5.0f, ac);
  ac.labels(1) = std::string("X_1") + std::string(17, ' ');
  ac.neighbour_count(1) = -7;
  P1_dist(2.0f, cell, p1, ac);
  EXPECT_TRUE(geom_error_flag);
  EXPECT_EQ(crystal_test::trimmed(geom_error_message), "Too many connected atoms! in sub. P1_dist");
  EXPECT_EQ(ac.neighbour_count(1), -7);
}

namespace {

// Every array of the coordination record, whole.
struct record_copy {
  std::vector<int> count, index, symop;
  std::vector<float> distance, sigma, translation;
  bool operator==(const record_copy&) const = default;
};

record_copy copy_of_record() {
  const Coordination_Info_Type& c = Coordination_Info;
  return {{c.Neighbour_Count.begin(), c.Neighbour_Count.end()},
          {c.Neighbour_Index.begin(), c.Neighbour_Index.end()},
          {c.Neighbour_Symop.begin(), c.Neighbour_Symop.end()},
          {c.Neighbour_Distance.begin(), c.Neighbour_Distance.end()},
          {c.Neighbour_Sigma.begin(), c.Neighbour_Sigma.end()},
          {c.Neighbour_Translation.begin(), c.Neighbour_Translation.end()}};
}

// Eight atoms in P 1, on a grid of half the cell edge.
Atom_List_Type grid_atoms() {
  return atom_list({{"A1", {0, 0, 0}}, {"A2", {0.5f, 0, 0}}, {"A3", {0, 0.5f, 0}}, {"A4", {0, 0, 0.5f}},
                    {"A5", {0.5f, 0.5f, 0}}, {"A6", {0.5f, 0, 0.5f}}, {"A7", {0, 0.5f, 0.5f}},
                    {"A8", {0.5f, 0.5f, 0.5f}}});
}

}  // namespace

// A search into a record left by earlier calls (same sizes, so it is cleared
// in place) leaves it exactly as the same search into a new record does:
// after a longer list, after a search stopped part-way by the overflow, after
// writes of the silent search, and after the caller's own writes.
TEST(SilentCoordination, ReusedRecordEqualsNewOne) {
  const cs::Space_Group_Type p1 = group("P 1");
  const Atom_List_Type atoms = grid_atoms();
  const Cell_Type dense = make_cell(1, 1, 1, 90, 90, 90);     // more neighbours than slots
  const Cell_Type middle = make_cell(2.2f, 2.2f, 2.2f, 90, 90, 90);  // six at 1.1 A each
  const Cell_Type sparse = make_cell(4, 4, 4, 90, 90, 90);    // none
  const float dmax = 1.2f;
  auto fresh = [&](const Cell_Type& cell) {
    Deallocate_Coordination_Info();
    Calc_Distances_Angles(dmax, 0.0f, cell, p1, atoms);
    return copy_of_record();
  };
  const record_copy want_middle = fresh(middle), want_sparse = fresh(sparse);
  ASSERT_EQ(want_middle.count[0], 6);
  fresh(dense);
  ASSERT_TRUE(geom_error_flag);  // stopped at the first atom, its slots all written

  const struct {
    const char* what;
    std::function<void()> before;
    const Cell_Type* cell;
    const record_copy* want;
  } cases[] = {
      {"after a longer list", [&] { Calc_Distances_Angles(dmax, 0.0f, middle, p1, atoms); }, &sparse, &want_sparse},
      {"after an overflow", [&] { Calc_Distances_Angles(dmax, 0.0f, dense, p1, atoms); }, &middle, &want_middle},
      {"after the silent search",
       [&] {
         Calc_Distances_Angles(dmax, 0.0f, sparse, p1, atoms);
         Calc_Coordination_All(Coordination_Info.Max_Neighbours, dmax, dense, p1, atoms);
       },
       &sparse, &want_sparse},
      {"after the caller's writes",
       [&] {
         int slots = 0;
         Allocate_Coordination_Info(atoms.natoms, p1.Multiplicity, dmax, slots);
         Coordination_Info.Neighbour_Distance(slots, 8) = 9.0f;
         Coordination_Info.Neighbour_Translation(2, slots, 3) = 1.0f;
       },
       &sparse, &want_sparse},
      {"after a search and the caller's writes",
       [&] {
         Calc_Distances_Angles(dmax, 0.0f, middle, p1, atoms);
         Coordination_Info.Neighbour_Distance(Coordination_Info.Max_Neighbours, 1) = 42.0f;
         Coordination_Info.Neighbour_Symop(7, 8) = 3;
         Coordination_Info.Neighbour_Sigma(1, 2) = 0.5f;
       },
       &sparse, &want_sparse},
  };
  for (const auto& c : cases) {
    Deallocate_Coordination_Info();
    c.before();
    Calc_Distances_Angles(dmax, 0.0f, *c.cell, p1, atoms);
    EXPECT_TRUE(copy_of_record() == *c.want) << c.what;
  }
  Deallocate_Coordination_Info();
}

// A new allocation of the same sizes clears the whole record, the slots that
// the last search did not reach as much as those it wrote.
TEST(CoordinationRecord, SameSizesAfterASearchClearEverySlot) {
  const cs::Space_Group_Type p1 = group("P 1");
  const Atom_List_Type atoms = grid_atoms();
  const float dmax = 3.6f;  // 729 slots an atom
  Calc_Distances_Angles(dmax, 0.0f, make_cell(2.2f, 2.2f, 2.2f, 90, 90, 90), p1, atoms);
  ASSERT_EQ(Coordination_Info.Max_Neighbours, 729);
  ASSERT_GT(Coordination_Info.Neighbour_Count(1), 0);
  Coordination_Info.Neighbour_Distance(729, 1) = 42.0f;
  Coordination_Info.Neighbour_Translation(3, 729, 8) = 1.0f;
  int slots = 0;
  Allocate_Coordination_Info(atoms.natoms, p1.Multiplicity, dmax, slots);
  const record_copy r = copy_of_record();
  const auto all_zero = [](const auto& v) { return std::all_of(v.begin(), v.end(), [](auto x) { return x == 0; }); };
  EXPECT_TRUE(all_zero(r.count) && all_zero(r.index) && all_zero(r.symop) && all_zero(r.distance) &&
              all_zero(r.sigma) && all_zero(r.translation));
  Deallocate_Coordination_Info();
}
