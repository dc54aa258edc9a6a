// Orbits, multiplicities, occupancies, stabilizers and suborbits of positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"

namespace {

namespace cs = latx_crystallographic_symmetry;

// A fatal assertion can only be used in a function returning void, so a bad symbol is recorded
// here as a non-fatal failure and the group is still returned.
cs::Space_Group_Type build(std::string_view text) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(text, g);
  EXPECT_FALSE(cs::err_symm) << text;
  return g;
}

// Copies the first n entries of a 1-based array. The length comes from the caller's count and not
// from the array, so that count has to be checked before the call.
std::vector<int> entries(const latx::barray1<int>& a, int n) {
  std::vector<int> v;
  for (int k = 1; k <= n; ++k) v.push_back(a(k));
  return v;
}

TEST(Orbits, MultiplicityOccupancyAndOrbitOfSites) {
  struct site_case {
    std::string group;
    cs::vec3<float> x;
    int multiplicity;
    float occupancy;
    int conventional_orbit;
    int primitive_orbit;
  };
  const std::vector<site_case> cases{
      {"P 1", {0.1f, 0.2f, 0.3f}, 1, 1.0f, 1, 1},
      {"P -1", {0.0f, 0.0f, 0.0f}, 1, 0.5f, 1, 1},
      {"P -1", {0.1f, 0.2f, 0.3f}, 2, 1.0f, 2, 2},
      {"F m -3 m", {0.0f, 0.0f, 0.0f}, 4, 4.0f / 192.0f, 4, 1},
      {"F m -3 m", {0.25f, 0.25f, 0.25f}, 8, 8.0f / 192.0f, 8, 2},
      {"I 4/m m m", {0.0f, 0.0f, 0.3f}, 4, 4.0f / 32.0f, 4, 2},
  };
  for (const site_case& c : cases) {
    const cs::Space_Group_Type g = build(c.group);
    EXPECT_EQ(cs::get_multip_pos(c.x, g), c.multiplicity) << c.group;
    EXPECT_FLOAT_EQ(cs::get_occ_site(c.x, g), c.occupancy) << c.group;
    int mult = 0;
    latx::barray2<float> orb;
    latx::barray1<int> ptr;
    cs::get_orbit(c.x, g, mult, orb, &ptr);
    EXPECT_EQ(mult, c.conventional_orbit) << c.group;
    EXPECT_EQ(ptr(1), 1);
    // Exact comparison is possible because the first orbit point is the given position itself, and
    // the sites listed lie inside the cell.
    EXPECT_EQ(orb(1, 1), c.x[0]);
    const bool primitive = true;
    // Optional arguments are positional pointers, so the unused operator list needs a nullptr to
    // reach the primitive option.
    cs::get_orbit(c.x, g, mult, orb, nullptr, &primitive);
    EXPECT_EQ(mult, c.primitive_orbit) << c.group;
  }
}

TEST(Orbits, MultiplicityUsesItsOwnToleranceAndRestoresTheDefault) {
  const cs::Space_Group_Type g = build("P -1");
  // Inversion takes x = 0.0004 to -0.0004, only 0.0008 away. get_multip_pos merges the two into
  // one site, while get_orbit, working with the default of 1.0e-5, keeps both.
  const cs::vec3<float> near_centre{0.0004f, 0.0f, 0.0f};
  EXPECT_EQ(cs::get_multip_pos(near_centre, g), 1);
  // The tolerance is global, so a value left changed here would alter the result of get_orbit
  // below.
  EXPECT_FLOAT_EQ(latx_math_general::epsg, 1.0e-5f);
  int mult = 0;
  latx::barray2<float> orb;
  cs::get_orbit(near_centre, g, mult, orb);
  EXPECT_EQ(mult, 2);
}

TEST(Orbits, OrbitPointersAndCentredCoordinates) {
  const cs::Space_Group_Type g = build("P 1 2/m 1");
  int mult = 0;
  latx::barray2<float> orb(3, 1);  // too small: the routine makes room
  latx::barray1<int> ptr;
  const bool centred = true;
  cs::get_orbit({0.75f, 0.5f, 0.25f}, g, mult, orb, &ptr, nullptr, &centred);
  ASSERT_EQ(mult, 2);  // on the mirror y = 1/2
  // On the mirror, the inversion repeats the point made by the twofold and my repeats the first
  // one. Each point keeps the number of the first operator that made it, hence 1 and 2.
  EXPECT_EQ(entries(ptr, 2), (std::vector<int>{1, 2}));
  EXPECT_FLOAT_EQ(orb(1, 1), -0.25f);
  // The centred range includes -1/2 but not +1/2, so y = 0.5 is written as -0.5.
  EXPECT_FLOAT_EQ(orb(2, 1), -0.5f);
  EXPECT_FLOAT_EQ(orb(3, 1), 0.25f);
  EXPECT_FLOAT_EQ(orb(1, 2), 0.25f);   // -x -> 0.25
  EXPECT_FLOAT_EQ(orb(3, 2), -0.25f);  // -z -> 0.75 -> -0.25
}

TEST(Orbits, StabilizerListsOperatorsByLatticeTranslationFirst) {
  const cs::Space_Group_Type g = build("P 1 2/m 1");  // 1, 2y, -1, my
  int order = 0;
  latx::barray1<int> ptr;
  latx::barray2<float> atr;
  cs::get_stabilizer({0.0f, 0.5f, 0.5f}, g, order, ptr, atr);
  ASSERT_EQ(order, 4);
  // The order follows the lattice translation and not the operator number. The twofold takes
  // (0,1/2,1/2) to (0,1/2,-1/2) and needs (0,0,1), my needs (0,1,0) and the inversion needs
  // (0,1,1), so operator 4 comes before 3.
  EXPECT_EQ(entries(ptr, 4), (std::vector<int>{1, 2, 4, 3}));
  const std::vector<cs::vec3<float>> lattice{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}};
  for (int k = 1; k <= 4; ++k)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(atr(i, k), lattice[k - 1][i - 1]) << k;

  const cs::Space_Group_Type p1bar = build("P -1");
  cs::get_stabilizer({0.5f, 0.5f, 0.5f}, p1bar, order, ptr, atr);
  ASSERT_EQ(order, 2);
  EXPECT_EQ(ptr(2), 2);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(atr(i, 2), 1.0f);
  cs::get_stabilizer({0.1f, 0.2f, 0.3f}, build("P 1"), order, ptr, atr);
  EXPECT_EQ(order, 1);
}

// A position that is not finite, or so far from the cell that no float holds
// it to the tolerance, made every operator count once for every lattice
// translation and overran the stabilizer's arrays: each operator counts once
// at most, and a position that is not finite has the identity alone.
TEST(Orbits, StabilizerOfAnyPositionHoldsEachOperatorOnce) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct position_case {
    cs::vec3<float> x;
    bool finite;
  };
  // Neighbouring floats near 3.0e7 are 2 apart, so adding a lattice translation of 1 leaves such a
  // coordinate unchanged. For these finite positions only the bounds and the absence of duplicates
  // are checked, not an exact order.
  const std::vector<position_case> cases{{{inf, 0.1f, 0.2f}, false},   {{-inf, inf, 0.0f}, false},
                                         {{nan, 0.0f, 0.0f}, false},   {{nan, nan, nan}, false},
                                         {{1.0e30f, 0.0f, 0.0f}, true}, {{3.0e7f, 3.0e7f, 3.0e7f}, true},
                                         {{-1.0e9f, 0.25f, 0.0f}, true}};
  for (const char* symbol : {"F m -3 m", "P 1", "I 41/a m d", "R -3 c"}) {
    const cs::Space_Group_Type g = build(symbol);
    for (const position_case& c : cases) {
      SCOPED_TRACE(std::string(symbol) + " x = " + std::to_string(c.x[0]) + " " + std::to_string(c.x[1]));
      int order = 0;
      latx::barray1<int> ptr;
      latx::barray2<float> atr;
      cs::get_stabilizer(c.x, g, order, ptr, atr);
      ASSERT_GE(order, 1);
      // Fatal, because entries reads as many elements as order says.
      ASSERT_LE(order, g.Multiplicity);
      std::vector<int> ops = entries(ptr, order);
      // Sorting brings equal numbers together, which adjacent_find needs to detect a repeat.
      std::sort(ops.begin(), ops.end());
      EXPECT_EQ(std::adjacent_find(ops.begin(), ops.end()), ops.end());
      if (!c.finite) {
        EXPECT_EQ(order, 1);
      }
    }
  }
}

TEST(Orbits, SuborbitsOfASubgroup) {
  const cs::Space_Group_Type g = build("P 1 2/m 1");  // 1, 2y, -1, my
  latx::barray1<int> sub(4);
  sub(1) = 1;
  sub(2) = 2;  // the twofold: subgroup P 2
  int mult = 0;
  latx::barray2<float> orb;
  latx::barray1<int> ind;
  cs::get_suborbits({0.1f, 0.2f, 0.3f}, g, sub, mult, orb, ind);
  ASSERT_EQ(mult, 4);
  // The four points of the general position fall into two suborbits under a subgroup of order 2.
  // The identity and the twofold make the first, the inversion and my the second.
  EXPECT_EQ(entries(ind, 4), (std::vector<int>{1, 1, 2, 2}));

  const cs::Space_Group_Type c = build("C 1 2/m 1");
  cs::get_suborbits({0.1f, 0.2f, 0.3f}, c, sub, mult, orb, ind);
  EXPECT_EQ(mult, 4);  // primitive cell by default
  const bool conventional = true;
  cs::get_suborbits({0.1f, 0.2f, 0.3f}, c, sub, mult, orb, ind, &conventional);
  ASSERT_EQ(mult, 8);
  const std::vector<int> numbers = entries(ind, 8);
  // With C centring the eight points form four suborbits numbered from 1, so a 0 would mean a
  // point assigned to none.
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 0), 0);
  EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 4);
}

}  // namespace

namespace {

// The site symmetry of a position does not depend on the cell it is written
// in: translations of -1 to 1 missed the operators of 1/2 1 0 in R -3 m on
// rhombohedral axes (order 3 of 4) and most of those of a point cells away.
// Every operator found, with its translation, takes the position onto itself.
TEST(Orbits, StabilizerIsTheSameInEveryCell) {
  // The order is the number of operators that fix the site up to a lattice translation, which is
  // the group multiplicity over the site multiplicity. For R -3 m on rhombohedral axes that is 12
  // / 3 = 4.
  struct site_case {
    const char* symbol;
    cs::vec3<float> x;
    int order;
  };
  const site_case cases[] = {{"R -3 m:R", {0.5f, 0.0f, 0.0f}, 4},
                             {"F d -3 m:1", {0.125f, 0.125f, 0.125f}, 12},
                             {"P 6/m m m", {1.0f / 3.0f, 2.0f / 3.0f, 0.5f}, 12},
                             {"P 21/c", {0.5f, 0.0f, 0.5f}, 2},
                             {"I 41/a m d:2", {0.0f, 0.25f, 0.375f}, 8}};
  // Whole-cell shifts, starting with none. In P 21/c the last one gives (0.5,0,5.5), which the
  // inversion takes to (-0.5,0,-5.5), so the translation back is (1,0,11).
  const cs::vec3<float> cells[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, -1}, {-2, 3, 1}, {0, 0, 5}};
  for (const site_case& c : cases) {
    const cs::Space_Group_Type g = build(c.symbol);
    for (const cs::vec3<float>& d : cells) {
      const cs::vec3<float> x{c.x[0] + d[0], c.x[1] + d[1], c.x[2] + d[2]};
      SCOPED_TRACE(std::string(c.symbol) + " x = " + std::to_string(x[0]) + " " + std::to_string(x[1]) + " " +
                   std::to_string(x[2]));
      int order = 0;
      latx::barray1<int> ptr;
      latx::barray2<float> atr;
      cs::get_stabilizer(x, g, order, ptr, atr);
      EXPECT_EQ(order, c.order);
      for (int k = 1; k <= order; ++k) {
        const cs::vec3<float> y = cs::applyso(g.SymOp(ptr(k)), x);
        // The sum is compared without reduction into the cell, so a translation wrong by a whole
        // cell fails as well.
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(y[i - 1] + atr(i, k), x[i - 1], 1e-4f) << "operator " << ptr(k);
      }
    }
  }
}

}  // namespace
