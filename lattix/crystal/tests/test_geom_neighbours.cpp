// Neighbour searches on structures whose atoms lie outside the cell, compared
// with an independent search (tests/data/gemmi_neighbours.txt, made by
// gemmi_neighbours.py beside it: every image under gemmi's operators) and
// with each other; one group has its inversion centre off the origin.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geom_test_support.h"
#include "latx_geometry.h"

using namespace latx_geometry;
using namespace geom_test;
using crystal_test::make_cell;

namespace {

// One structure of the fixture with the neighbour distances of each atom.
struct known_structure {
  std::string name;
  Cell_Type cell;
  cs::Space_Group_Type spg;
  float dmax = 0.0f;
  Atom_List_Type atoms;
  std::vector<std::vector<float>> distances;
};

std::vector<known_structure> read_fixture() {
  std::ifstream in(SUITE_TEST_DATA "/gemmi_neighbours.txt");
  std::vector<known_structure> all;
  std::vector<vec3<float>> coords;
  auto finish = [&] {
    if (all.empty()) return;
    Atom_List_Type& list = all.back().atoms;
    latx_atoms::Allocate_Atom_List(static_cast<int>(coords.size()), list);
    for (int i = 1; i <= list.natoms; ++i) {
      list.atoms(i).label = "A" + std::to_string(i);
      list.atoms(i).label.resize(20, ' ');
      list.atoms(i).x = coords[static_cast<std::size_t>(i - 1)];
      list.atoms(i).occ = 1.0f;
    }
    coords.clear();
  };
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "structure") {
      finish();
      known_structure s;
      float p[6];
      fields >> s.name >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] >> p[5] >> s.dmax;
      std::string symbol;
      std::getline(fields >> std::ws, symbol);
      s.cell = make_cell(p[0], p[1], p[2], p[3], p[4], p[5]);
      s.spg = group(symbol.c_str());
      all.push_back(std::move(s));
    } else if (kind == "atom" && !all.empty()) {
      vec3<float> x{};
      int count = 0;
      fields >> x[0] >> x[1] >> x[2] >> count;
      std::vector<float> d(static_cast<std::size_t>(count));
      for (float& v : d) fields >> v;
      coords.push_back(x);
      all.back().distances.push_back(d);
    }
  }
  finish();
  return all;
}

// The neighbours of atom i in the record: atom index and distance, sorted.
std::vector<std::pair<int, float>> neighbours_of(int i) {
  const Coordination_Info_Type& ci = Coordination_Info;
  std::vector<std::pair<int, float>> n;
  for (int c = 1; c <= ci.Neighbour_Count(i); ++c) n.push_back({ci.Neighbour_Index(c, i), ci.Neighbour_Distance(c, i)});
  std::sort(n.begin(), n.end());
  return n;
}

std::vector<float> sorted_distances(int i) {
  std::vector<float> d;
  for (const auto& [k, v] : neighbours_of(i)) d.push_back(v);
  std::sort(d.begin(), d.end());
  return d;
}

void expect_same_neighbours(const std::vector<std::pair<int, float>>& a, const std::vector<std::pair<int, float>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t j = 0; j < a.size(); ++j) {
    EXPECT_EQ(a[j].first, b[j].first);
    EXPECT_NEAR(a[j].second, b[j].second, 1e-4f);
  }
}

// Fills the record for the structure with every atom moved by the lattice
// translation `shift` and checks it against the independent distances (which
// a lattice translation leaves as they are), and that each stored operator
// and translation rebuilds a position at the stored distance. Returns the
// neighbours of each atom.
std::vector<std::vector<std::pair<int, float>>> check_coordination(const known_structure& s, const vec3<float>& shift) {
  Atom_List_Type atoms = s.atoms;
  for (int i = 1; i <= atoms.natoms; ++i)
    for (int l = 0; l < 3; ++l) atoms.atoms(i).x[l] += shift[l];
  int slots = 0;
  Allocate_Coordination_Info(atoms.natoms, s.spg.Multiplicity, s.dmax, slots);
  Calc_Coordination_All(slots, s.dmax, s.cell, s.spg, atoms);
  const Coordination_Info_Type& ci = Coordination_Info;
  std::vector<std::vector<std::pair<int, float>>> found;
  for (int i = 1; i <= atoms.natoms; ++i) {
    SCOPED_TRACE(i);
    const std::vector<float>& want = s.distances[static_cast<std::size_t>(i - 1)];
    const std::vector<float> got = sorted_distances(i);
    EXPECT_EQ(got.size(), want.size());
    for (std::size_t j = 0; j < std::min(got.size(), want.size()); ++j) EXPECT_NEAR(got[j], want[j], 1.5e-4f);
    for (int c = 1; c <= ci.Neighbour_Count(i); ++c) {
      vec3<float> z = cs::applyso(s.spg.SymOp(ci.Neighbour_Symop(c, i)), atoms.atoms(ci.Neighbour_Index(c, i)).x);
      for (int l = 0; l < 3; ++l) {
        const float t = ci.Neighbour_Translation(l + 1, c, i);
        EXPECT_EQ(t, std::round(t));
        z[l] += t - atoms.atoms(i).x[l];
      }
      const vec3<float> r = latx_math_3d::matmul(s.cell.Cr_Orth_cel, z);
      EXPECT_NEAR(std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]), ci.Neighbour_Distance(c, i), 1e-4f);
    }
    found.push_back(neighbours_of(i));
  }
  return found;
}

// The structure with each atom moved by a lattice translation of its own,
// which leaves the distances around every atom as they are.
Atom_List_Type moved(const Atom_List_Type& given, const std::function<vec3<float>(const vec3<float>&)>& move) {
  Atom_List_Type atoms = given;
  for (int i = 1; i <= atoms.natoms; ++i) atoms.atoms(i).x = move(atoms.atoms(i).x);
  return atoms;
}

void expect_distances(const std::vector<float>& got, const std::vector<float>& want) {
  EXPECT_EQ(got.size(), want.size());
  for (std::size_t j = 0; j < std::min(got.size(), want.size()); ++j) EXPECT_NEAR(got[j], want[j], 1.5e-4f);
}

// The distances of List_Distances per central atom, from its distance lines
// (" i k j   (L_i)-(L_k):d ...": the central atom in columns 2-5, the
// distance in columns 33-42), sorted.
std::vector<std::vector<float>> listed_distances(const std::vector<std::string>& lines, int natoms) {
  std::vector<std::vector<float>> d(static_cast<std::size_t>(natoms));
  for (const std::string& l : lines) {
    if (l.size() < 42 || l.compare(13, 4, "   (") != 0 || l.compare(30, 2, "):") != 0) continue;
    const int i = std::stoi(l.substr(1, 4));
    if (i >= 1 && i <= natoms) d[static_cast<std::size_t>(i - 1)].push_back(std::stof(l.substr(32, 10)));
  }
  for (std::vector<float>& v : d) std::sort(v.begin(), v.end());
  return d;
}

}  // namespace

// Calc_Distances_Angles, Calc_Distances_Angles_Sigma and List_Distances find
// every neighbour within dmax, under every operator of the group (the
// inversion centre off the origin included), with the atoms in the cell, as
// given (partly outside) or moved two and more cells away.
TEST(DistanceListings, EveryNeighbourAgainstIndependentSearch) {
  const std::vector<known_structure> fixture = read_fixture();
  ASSERT_EQ(fixture.size(), 4u);
  const std::vector<std::pair<const char*, std::function<vec3<float>(const vec3<float>&)>>> moves = {
      {"as given", [](const vec3<float>& x) { return x; }},
      {"in the cell",
       [](const vec3<float>& x) {
         return vec3<float>{x[0] - std::floor(x[0]), x[1] - std::floor(x[1]), x[2] - std::floor(x[2])};
       }},
      {"two cells along a", [](const vec3<float>& x) { return vec3<float>{x[0] + 2.0f, x[1], x[2]}; }},
      {"far away", [](const vec3<float>& x) { return vec3<float>{x[0] - 5.0f, x[1] + 3.0f, x[2] + 7.0f}; }},
  };
  for (const known_structure& s : fixture) {
    for (const auto& [how, move] : moves) {
      SCOPED_TRACE(s.name + ", " + how);
      const Atom_List_Type atoms = moved(s.atoms, move);
      const int n = atoms.natoms;
      Calc_Distances_Angles(s.dmax, 0.0f, s.cell, s.spg, atoms);
      ASSERT_FALSE(geom_error_flag) << geom_error_message;
      for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        expect_distances(sorted_distances(i), s.distances[static_cast<std::size_t>(i - 1)]);
      }
      Calc_Distances_Angles_Sigma(s.dmax, 0.0f, s.cell, s.spg, atoms);
      ASSERT_FALSE(geom_error_flag) << geom_error_message;
      for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        expect_distances(sorted_distances(i), s.distances[static_cast<std::size_t>(i - 1)]);
        // Each stored operator and translation rebuilds a position at the stored distance.
        const Coordination_Info_Type& ci = Coordination_Info;
        for (int c = 1; c <= ci.Neighbour_Count(i); ++c) {
          vec3<float> z = cs::applyso(s.spg.SymOp(ci.Neighbour_Symop(c, i)), atoms.atoms(ci.Neighbour_Index(c, i)).x);
          for (int l = 0; l < 3; ++l) z[l] += ci.Neighbour_Translation(l + 1, c, i) - atoms.atoms(i).x[l];
          const vec3<float> r = latx_math_3d::matmul(s.cell.Cr_Orth_cel, z);
          EXPECT_NEAR(std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]), ci.Neighbour_Distance(c, i), 2e-4f);
        }
      }
      const std::vector<std::vector<float>> listed = listed_distances(
          captured(44, [&](int u) { List_Distances(u, s.dmax, s.cell, s.spg, atoms); }), n);
      for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        expect_distances(listed[static_cast<std::size_t>(i - 1)], s.distances[static_cast<std::size_t>(i - 1)]);
      }
    }
  }
}

// With the centre off the origin the operators combined with the inversion
// (those after the reduced set) are listed before the distances, as for a
// centre at the origin, and appear in the distance lines.
TEST(DistanceListings, OperatorsWithInversionOffTheOrigin) {
  const known_structure s = read_fixture().at(2);
  ASSERT_EQ(s.spg.Centre_Kind, 0);
  const int nred = s.spg.Num_Red_Ops;
  const std::vector<std::string> lines =
      captured(44, [&](int u) { Calc_Distances_Angles(s.dmax, 0.0f, s.cell, s.spg, s.atoms, u); });
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => Symmetry operators combined with inversion centre:");
  EXPECT_TRUE(contains(lines, " => SYMM(" + std::to_string(nred + 1) + "): " + crystal_test::trimmed(s.spg.SymopSymb(nred + 1))));
  bool inverted = false;
  for (const std::string& l : lines)
    // Distance lines: " i k j  (L_i)-(L_k):", the operator in columns 10-13.
    if (l.size() > 40 && l.compare(13, 3, "  (") == 0 && l.compare(29, 2, "):") == 0 && std::stoi(l.substr(9, 4)) > nred)
      inverted = true;
  EXPECT_TRUE(inverted);
}

// Every neighbour within dmax is found whatever cell the atoms and their
// images lie in, and the stored-distances routine finds the same pairs.
TEST(SilentCoordination, AtomsOutsideTheCellAgainstIndependentSearch) {
  const std::vector<known_structure> fixture = read_fixture();
  ASSERT_EQ(fixture.size(), 4u);
  for (const known_structure& s : fixture) {
    SCOPED_TRACE(s.name);
    check_coordination(s, {4.0f, -3.0f, 2.0f});
    const std::vector<std::vector<std::pair<int, float>>> found = check_coordination(s, {0.0f, 0.0f, 0.0f});
    Calc_Distances_Angles(s.dmax, 0.0f, s.cell, s.spg, s.atoms);
    ASSERT_FALSE(geom_error_flag);
    for (int i = 1; i <= s.atoms.natoms; ++i) {
      SCOPED_TRACE(i);
      expect_same_neighbours(neighbours_of(i), found[static_cast<std::size_t>(i - 1)]);
    }
  }
}

// After a move far outside the cell, the updated lists are those of a new
// search of the whole structure.
TEST(SilentCoordination, MoveOutsideTheCellEqualsNewSearch) {
  known_structure s = read_fixture().at(0);
  const int n = s.atoms.natoms;
  int slots = 0;
  Allocate_Coordination_Info(n, s.spg.Multiplicity, s.dmax, slots);
  Calc_Coordination_All(slots, s.dmax, s.cell, s.spg, s.atoms);
  // Atom 3, without neighbours, moves next to atom 5 and three cells along a away.
  s.atoms.atoms(3).x = {3.51f, -0.82f, 0.57f};
  Calc_Coordination_Atom(3, slots, s.dmax, s.cell, s.spg, s.atoms);
  std::vector<std::vector<std::pair<int, float>>> updated;
  for (int i = 1; i <= n; ++i) updated.push_back(neighbours_of(i));
  ASSERT_FALSE(updated[2].empty());
  Calc_Coordination_All(slots, s.dmax, s.cell, s.spg, s.atoms);
  for (int i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    expect_same_neighbours(updated[static_cast<std::size_t>(i - 1)], neighbours_of(i));
  }
}

// A fixed operator list holding its inversion is walked as given (it is not
// expanded, so there are no operators beyond it to read), with the centre at
// the origin or off it: the distances are those of the coordination search,
// which walks every operator of the list.
TEST(DistanceListings, FixedOperatorListWithInversion) {
  const Cell_Type cell = make_cell(5.2f, 6.1f, 7.3f, 78, 84, 96);
  const Atom_List_Type atoms = atom_list({{"A1", {0.11f, 0.23f, 0.35f}}, {"A2", {0.42f, -0.17f, 1.08f}}});
  for (const char* inversion : {"-x,-y,-z", "-x+1/2,-y,-z+1/2"}) {
    SCOPED_TRACE(inversion);
    const std::vector<std::string> texts = {"x,y,z", inversion};
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(" ", g, std::span<const std::string>(texts), 2, "FIX");
    ASSERT_EQ(g.Multiplicity, 2);
    ASSERT_NE(g.Centre_Kind, 1);
    int slots = 0;
    Allocate_Coordination_Info(atoms.natoms, g.Multiplicity, 4.0f, slots);
    Calc_Coordination_All(slots, 4.0f, cell, g, atoms);
    std::vector<std::vector<float>> want;
    for (int i = 1; i <= atoms.natoms; ++i) want.push_back(sorted_distances(i));
    ASSERT_FALSE(want[0].empty());
    const std::vector<std::string> lines =
        captured(44, [&](int u) { Calc_Distances_Angles(4.0f, 0.0f, cell, g, atoms, u); });
    ASSERT_FALSE(geom_error_flag) << geom_error_message;
    EXPECT_FALSE(contains(lines, "combined with inversion"));
    for (int i = 1; i <= atoms.natoms; ++i) expect_distances(sorted_distances(i), want[static_cast<std::size_t>(i - 1)]);
    const std::vector<std::vector<float>> listed =
        listed_distances(captured(44, [&](int u) { List_Distances(u, 4.0f, cell, g, atoms); }), atoms.natoms);
    for (int i = 1; i <= atoms.natoms; ++i) expect_distances(listed[static_cast<std::size_t>(i - 1)], want[static_cast<std::size_t>(i - 1)]);
  }
}
