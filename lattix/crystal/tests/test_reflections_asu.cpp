#include <gtest/gtest.h>

#include <limits>

#include "test_reflections_groups.h"

namespace {

using namespace reflections_test;

const vec3<int> zero{0, 0, 0};

cs::Space_Group_Type with_number(cs::Space_Group_Type g, int number, std::string_view setting = " ") {
  g.SG_Num = number;
  g.Setting_Choice = std::string(setting);
  g.Setting_Choice.resize(5, ' ');
  return g;
}

// For every reflection of a box, the number of members of its set of
// equivalents (Friedel mates included) that lie in the region of the group.
template <class F>
void count_region_members(const cs::Space_Group_Type& g, int n, F check) {
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        const vec3<int> v{h, k, l};
        if (v == zero) continue;
        int members = 0;
        for (const vec3<int>& e : orbit(v, g, true)) members += ru::asu_hkl(e, g) == e ? 1 : 0;
        check(v, members);
      }
}

// One member of every set of equivalents lies in the region of its Laue class.
TEST(ReciprocalAsymmetricUnit, HoldsOneReflectionOfEverySet) {
  const cs::Space_Group_Type groups[] = {
      p_1(),
      p2_m(),
      make_group({10, "2/m", "Monoclinic", "mP", "c"}, {"-x,-y,z", "-x,-y,-z"}),
      make_group({10, "2/m", "Monoclinic", "mP", "a"}, {"x,-y,-z", "-x,-y,-z"}),
      p212121(),
      make_group({83, "4/m", "Tetragonal", "tP"}, {"-y,x,z", "-x,-y,-z"}),
      p4_mmm(),
      r_3(),
      p6_m(),
      p6_mmm(),
      pm_3(),
      fm_3m(),
  };
  for (const cs::Space_Group_Type& g : groups) {
    count_region_members(g, 4, [&](const vec3<int>& v, int members) {
      EXPECT_EQ(members, 1) << g.SG_Num << g.Setting_Choice << " " << v[0] << v[1] << v[2];
    });
  }
}

// The trigonal classes with mirrors hold some sets twice; none is missing.
TEST(ReciprocalAsymmetricUnit, TrigonalClassesMissNoSet) {
  for (const cs::Space_Group_Type& g : {p_3m1(), p_31m()})
    count_region_members(g, 4, [&](const vec3<int>& v, int members) {
      EXPECT_GE(members, 1) << g.SG_Num << " " << v[0] << v[1] << v[2];
    });
  const auto g = p_3m1();
  EXPECT_EQ(ru::asu_hkl({1, 2, 1}, g), (vec3<int>{1, 2, 1}));
  EXPECT_EQ(ru::asu_hkl({2, 1, -1}, g), (vec3<int>{2, 1, -1}));
}

// The smallest int has no negation: an index of that value lies in no region.
TEST(ReciprocalAsymmetricUnit, AnIndexWithoutANegationLiesInNoRegion) {
  const int lowest = std::numeric_limits<int>::min();
  for (const vec3<int>& h : {vec3<int>{lowest, 0, 0}, vec3<int>{0, 1, lowest}}) {
    EXPECT_EQ(ru::asu_hkl_triclinic(h), (vec3<int>{}));
    EXPECT_EQ(ru::asu_hkl_orthorhombic(h), (vec3<int>{}));
    EXPECT_EQ(ru::asu_hkl_cubic(h, "m-3m"), (vec3<int>{}));
  }
}

TEST(ReciprocalAsymmetricUnit, RegionsByGroupNumber) {
  struct row {
    cs::Space_Group_Type group;
    vec3<int> h;
    vec3<int> expected;
  };
  const auto tetra = p4_mmm();
  const auto tri = p_1();
  const auto cubic = pm_3();
  const row rows[] = {
      {tetra, {1, 2, 3}, zero},
      {tetra, {-2, -1, -3}, {2, 1, 3}},
      {tri, {1, -3, 0}, {1, -3, 0}},
      {tri, {-1, 3, 0}, {1, -3, 0}},
      {tri, {0, -1, 0}, {0, 1, 0}},
      {cubic, {2, 1, 1}, {2, 1, 1}},
      {cubic, {1, 0, 0}, {1, 0, 0}},
      {cubic, {1, 2, 0}, {1, 2, 0}},
      {cubic, {1, 1, 2}, zero},
      {with_number(p2_m(), 5, "-c"), {-1, 0, 2}, zero},       // c rule: h >= 0 when k = 0
      {with_number(p2_m(), 5, "B"), {-1, 0, 2}, {-1, 0, 2}},  // default b rule
      {with_number(p2_m(), 5, " c"), {-1, 0, 2}, zero},       // left-adjusted
      {with_number(p6_mmm(), 0), {2, 1, 3}, {2, 1, 3}},
      {with_number(p6_mmm(), 231), {2, 1, 3}, zero},
  };
  for (const row& r : rows) EXPECT_EQ(ru::asu_hkl(r.h, r.group), r.expected) << r.group.SG_Num;
  for (const cs::Space_Group_Type& g : {tetra, tri, cubic, p_31m()}) EXPECT_EQ(ru::asu_hkl(zero, g), zero);
  // A group outside the table is taken by its stored Laue text, the trigonal
  // texts -3m1 and -31m included (they had no region, and the reflection lists
  // of such a group none); leading blanks are significant.
  cs::Space_Group_Type by_operators = with_number(p6_mmm(), 0);
  for (const auto& [laue, expected] : {std::pair{std::string_view("-3m1"), vec3<int>{2, 1, 3}},
                                       std::pair{std::string_view("-31m"), vec3<int>{2, 1, 3}},
                                       std::pair{std::string_view(" 6/mmm"), zero}}) {
    by_operators.Laue_Symb = std::string(laue);
    EXPECT_EQ(ru::asu_hkl({2, 1, 3}, by_operators), expected) << laue;
  }
  by_operators.Laue_Symb = "-31m";
  EXPECT_EQ(ru::asu_hkl({1, 2, 3}, by_operators), zero);  // h >= k fails for it and for -h
}

TEST(ReciprocalAsymmetricUnit, ClassTextsAreNormalised) {
  EXPECT_EQ(ru::asu_hkl_tetragonal({1, 2, 3}, " 4/M"), (vec3<int>{1, 2, 3}));
  EXPECT_EQ(ru::asu_hkl_tetragonal({1, 2, 3}, "4/mmm"), zero);
  EXPECT_EQ(ru::asu_hkl_tetragonal({2, 1, 3}, " 4/M"), ru::asu_hkl_tetragonal({2, 1, 3}, "4/m"));
  EXPECT_EQ(ru::asu_hkl_tetragonal({2, 1, 3}, "4/MMM"), (vec3<int>{2, 1, 3}));
  EXPECT_EQ(ru::asu_hkl_tetragonal({2, 1, 3}, "  "), zero);
  EXPECT_EQ(ru::asu_hkl_hexagonal({2, 1, 3}, "6/mmm"), (vec3<int>{2, 1, 3}));
  EXPECT_EQ(ru::asu_hkl_trigonal({1, 1, 1}, "-3M"), (vec3<int>{1, 1, 1}));
  EXPECT_EQ(ru::asu_hkl_trigonal({1, 1, 1}, "-3m1"), zero);
  EXPECT_EQ(ru::asu_hkl_cubic({3, 2, 1}, " M-3M"), (vec3<int>{3, 2, 1}));
  for (const vec3<int>& h : {vec3<int>{1, 2, 3}, vec3<int>{-1, 0, 0}}) {
    EXPECT_EQ(ru::asu_hkl_monoclinic(h, "x"), zero);
    EXPECT_EQ(ru::asu_hkl_monoclinic(h, "-b"), zero);
    EXPECT_EQ(ru::asu_hkl_monoclinic(h), ru::asu_hkl_monoclinic(h, " B "));
  }
}

TEST(ReciprocalAsymmetricUnit, EquivalentInTheRegion) {
  EXPECT_EQ(ru::get_hequiv_asu({1, 2, -3}, p4_mmm()), (vec3<int>{2, 1, 3}));
  EXPECT_EQ(ru::get_hequiv_asu({-3, 1, -2}, fm_3m()), (vec3<int>{3, 2, 1}));
  // The region's member for every reflection of a box, found among its equivalents.
  for (const cs::Space_Group_Type& g : {p2_m(), pm_3(), p6_m(), r_3()})
    for (int h = -3; h <= 3; ++h)
      for (int k = -3; k <= 3; ++k)
        for (int l = -3; l <= 3; ++l) {
          const vec3<int> v{h, k, l};
          if (v == zero) continue;
          const vec3<int> r = ru::get_hequiv_asu(v, g);
          EXPECT_EQ(ru::asu_hkl(r, g), r);
          EXPECT_TRUE(orbit(v, g, true).count(r)) << g.SG_Num << " " << h << k << l;
        }
  cs::Space_Group_Type empty;
  EXPECT_EQ(ru::get_hequiv_asu({1, 2, 3}, empty), (vec3<int>{1, 2, 3}));
}

}  // namespace
