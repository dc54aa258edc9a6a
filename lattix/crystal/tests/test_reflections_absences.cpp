#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "latx_magnetic_groups.h"
#include "test_reflections_groups.h"

namespace {

using namespace reflections_test;
namespace mg = latx_magnetic_groups;

bool even(int x) { return x % 2 == 0; }
bool mixed_parity(const vec3<int>& h) { return !(even(h[0]) == even(h[1]) && even(h[1]) == even(h[2])); }

// The reflection conditions of I 41/a m d (origin choice 2) on the
// representative zones of the tables.
bool violates_i41amd(const vec3<int>& v) {
  const int h = v[0], k = v[1], l = v[2];
  if (!even(h + k + l)) return true;
  if (l == 0 && (!even(h) || !even(k))) return true;
  if (h == 0 && !even(k + l)) return true;
  if (h == k && (2 * h + l) % 4 != 0) return true;
  if (h == 0 && k == 0 && l % 4 != 0) return true;
  return false;
}

template <class F>
void for_box(int n, F f) {
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) f(vec3<int>{h, k, l});
}

TEST(ReflectionAbsences, MonoclinicScrewAndGlide) {
  const auto g21 = p21();
  EXPECT_TRUE(ru::hkl_absenti({0, 1, 0}, g21));
  EXPECT_FALSE(ru::hkl_absenti({0, 2, 0}, g21));
  EXPECT_FALSE(ru::hkl_absenti({1, 1, 0}, g21));
  // P 21/c: h0l with l odd and 0k0 with k odd are absent, nothing else.
  const auto g = p21_c();
  for_box(4, [&](const vec3<int>& h) {
    const bool expected = (h[1] == 0 && !even(h[2])) || (h[0] == 0 && h[2] == 0 && !even(h[1]));
    EXPECT_EQ(ru::hkl_absenti(h, g), expected) << h[0] << h[1] << h[2];
  });
  EXPECT_TRUE(ru::hkl_absentr({1, 0, 1.00005f}, g));
  EXPECT_FALSE(ru::hkl_absentr({1, 0.001f, 1}, g));
}

TEST(ReflectionAbsences, FaceCentredCubicAndDiamondGlide) {
  const auto f = fm_3m();
  for_box(4, [&](const vec3<int>& h) {
    EXPECT_EQ(ru::hkl_absenti(h, f), mixed_parity(h)) << h[0] << h[1] << h[2];
  });
  // I 41/a m d: absent exactly when some equivalent breaks a condition of the tables.
  const auto g = i41_amd();
  for_box(8, [&](const vec3<int>& h) {
    bool expected = false;
    for (const vec3<int>& k : orbit(h, g, true)) expected = expected || violates_i41amd(k);
    EXPECT_EQ(ru::hkl_absenti(h, g), expected) << h[0] << h[1] << h[2];
  });
}

TEST(ReflectionAbsences, LatticeCentring) {
  latx::barray2<float> i_latt(3, 2);
  for (int i = 1; i <= 3; ++i) i_latt(i, 2) = 0.5f;
  EXPECT_TRUE(ru::hkl_lat_absent({1, 0, 0}, i_latt, 2));
  EXPECT_FALSE(ru::hkl_lat_absent({1, 1, 0}, i_latt, 2));
  EXPECT_TRUE(ru::hkl_lat_absent({-1, 0, 0}, i_latt, 2));
  EXPECT_FALSE(ru::hkl_lat_absent({1, 0, 0}, i_latt, 1));
  const auto f = fm_3m();
  // F: all indices of one parity; the second vector (0,1/2,1/2) alone let (1,0,0) and (0,1,1) pass.
  for (const auto& [h, absent] : {std::pair{vec3<int>{1, 1, 0}, true}, std::pair{vec3<int>{1, 0, 0}, true},
                                  std::pair{vec3<int>{0, 1, 1}, true}, std::pair{vec3<int>{1, 1, 1}, false},
                                  std::pair{vec3<int>{2, 0, 0}, false}, std::pair{vec3<int>{-1, 3, 1}, false}})
    EXPECT_EQ(ru::hkl_lat_absent(h, f.Latt_trans, f.Num_Latt), absent) << h[0] << h[1] << h[2];
  // R (obverse): -h + k + l a multiple of 3, as the group's own absence test finds.
  cs::Space_Group_Type r;
  cs::Set_SpaceGroup("R 3", r);
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l)
        EXPECT_EQ(ru::hkl_lat_absent({h, k, l}, r.Latt_trans, r.Num_Latt), ((-h + k + l) % 3 + 3) % 3 != 0)
            << h << k << l;
}

TEST(ReflectionAbsences, EquivalentsAndFriedelMates) {
  const auto g1 = p1();
  EXPECT_FALSE(ru::hkl_equivi({1, 2, 3}, {-1, -2, -3}, g1));
  EXPECT_FALSE(ru::hkl_equivi({1, 2, 3}, {-1, -2, -3}, g1, false));
  EXPECT_TRUE(ru::hkl_equivi({1, 2, 3}, {-1, -2, -3}, g1, true));
  const auto c = pm_3m();
  EXPECT_TRUE(ru::hkl_equivi({1, 2, 3}, {-3, 1, -2}, c));
  EXPECT_FALSE(ru::hkl_equivi({1, 2, 3}, {1, 2, 4}, c));
  EXPECT_TRUE(ru::hkl_equivr({0.5f, 0, 0}, {0, 0, -0.50001f}, c));
}

// Multiplicities in the Laue classes, and for every reflection of a box the
// size of its orbit under all operators (negatives added with Friedel's law).
TEST(ReflectionAbsences, MultiplicityIsTheOrbitSize) {
  EXPECT_EQ(ru::hkl_multi({1, 2, 3}, fm_3m(), false), 48);
  EXPECT_EQ(ru::hkl_multi({1, 1, 0}, fm_3m(), false), 12);
  EXPECT_EQ(ru::hkl_multi({1, 2, 3}, p6_mmm(), false), 24);
  EXPECT_EQ(ru::hkl_multi({1, 0, 0}, p6_mmm(), false), 6);
  EXPECT_EQ(ru::hkl_multi({1, 2, 3}, p1(), true), 2);
  EXPECT_EQ(ru::hkl_multi({1, 2, 3}, p1(), false), 1);
  EXPECT_EQ(ru::hkl_multi({1, 2, 3}, p2_m(), false), 4);
  EXPECT_EQ(ru::hkl_multi({0, 1, 0}, p2_m(), false), 2);
  EXPECT_EQ(ru::hkl_multr({0.5f, 0, 0}, pm_3m(), false), 6);
  // Groups with the inversion at the origin, off the origin, and without it.
  const cs::Space_Group_Type p_1_shifted = make_group({0, "-1", "Triclinic", "aP"}, {"-x+1/2,-y+1/2,-z+1/2"});
  ASSERT_EQ(p_1_shifted.Centre_Kind, 0);
  for (const cs::Space_Group_Type& g : {p2(), p21_c(), p31(), p62(), i41_amd(), r_3(), p_1_shifted})
    for (bool friedel : {false, true})
      for_box(3, [&](const vec3<int>& h) {
        if (h == vec3<int>{}) return;
        EXPECT_EQ(ru::hkl_multi(h, g, friedel), static_cast<int>(orbit(h, g, friedel).size()))
            << g.SG_Num << " " << friedel << " " << h[0] << h[1] << h[2];
      });
}

TEST(ReflectionAbsences, EquivalentListHoldsTheOrbitOnce) {
  int mult = 0;
  latx::barray2<int> list;
  ru::hkl_equiv_listi({1, 2, 3}, p1(), false, mult, list);
  EXPECT_EQ(mult, 1);
  EXPECT_EQ(list(1, 1), 1);
  ru::hkl_equiv_listi({1, 2, 3}, p1(), true, mult, list);
  ASSERT_EQ(mult, 2);
  EXPECT_EQ((vec3<int>{list(1, 2), list(2, 2), list(3, 2)}), (vec3<int>{-1, -2, -3}));
  // The order: h, its new images in operator order, then the negatives.
  ru::hkl_equiv_listi({1, 2, 3}, p2_m(), false, mult, list);
  ASSERT_EQ(mult, 4);
  const vec3<int> expected[] = {{1, 2, 3}, {-1, 2, -3}, {-1, -2, -3}, {1, -2, 3}};
  for (int j = 1; j <= 4; ++j) EXPECT_EQ((vec3<int>{list(1, j), list(2, j), list(3, j)}), expected[j - 1]);
  for (const cs::Space_Group_Type& g : {p2_m(), p21(), pm_3(), p6222()})
    for (bool friedel : {false, true})
      for_box(2, [&](const vec3<int>& h) {
        if (h == vec3<int>{}) return;
        ru::hkl_equiv_listi(h, g, friedel, mult, list);
        std::set<vec3<int>> listed;
        for (int j = 1; j <= mult; ++j) listed.insert({list(1, j), list(2, j), list(3, j)});
        EXPECT_EQ(static_cast<int>(listed.size()), mult) << "duplicates for " << h[0] << h[1] << h[2];
        EXPECT_EQ(listed, orbit(h, g, friedel));
      });
  latx::barray2<float> real_list;
  ru::hkl_equiv_listr({0.5f, 0, 0}, pm_3m(), false, mult, real_list);
  EXPECT_EQ(mult, 6);
  EXPECT_EQ(real_list.extent(2), 2 * pm_3m().Num_Red_Ops);
}

// A magnetic group of one operator (and its anti-translation when given).
mg::Magnetic_Space_Group_Type magnetic_p1(int kind, bool anti_c = false) {
  mg::Magnetic_Space_Group_Type g;
  g.group_kind = kind;
  g.reduced_op_count = 1;
  g.multiplicity = anti_c ? 2 : 1;
  g.lattice_point_count = 1;
  g.lattice_translations = latx::barray2<float>(3, 1);
  g.ops = latx::barray1<cs::Sym_Oper_Type>(g.multiplicity);
  g.mag_ops = latx::barray1<mg::Mag_Sym_Oper_Type>(g.multiplicity);
  g.ops(1) = op("x,y,z");
  g.mag_ops(1) = {identity(), 1.0f};
  if (anti_c) {
    g.anti_translation_count = 1;
    g.anti_translations = latx::barray2<float>(3, 1);
    g.anti_translations(3, 1) = 0.5f;
    g.ops(2) = op("x,y,z+1/2");
    g.mag_ops(2) = {minus_identity(), -1.0f};
  }
  return g;
}

TEST(ReflectionAbsences, MagneticAbsences) {
  for (const vec3<int>& h : {vec3<int>{1, 0, 0}, vec3<int>{2, 3, -1}}) {
    EXPECT_TRUE(ru::mhkl_absent(h, magnetic_p1(2)));
    EXPECT_FALSE(ru::mhkl_absent(h, magnetic_p1(0)));
    EXPECT_FALSE(ru::mhkl_absent(h, magnetic_p1(5)));
    EXPECT_FALSE(ru::mhkl_absent(h, magnetic_p1(1)));
  }
  // An anti-translation c/2: magnetic scattering only with l odd, nuclear only with l even.
  const auto anti = magnetic_p1(4, true);
  EXPECT_FALSE(ru::mhkl_absent({0, 0, 1}, anti));
  EXPECT_TRUE(ru::mhkl_absent({0, 0, 2}, anti));
  EXPECT_TRUE(ru::hkl_absent_sh({1, 0, 1}, anti));
  EXPECT_FALSE(ru::hkl_absent_sh({1, 0, 2}, anti));
  auto none = anti;
  none.anti_translation_count = 0;
  EXPECT_TRUE(ru::mhkl_absent({0, 0, 1}, none));
  // A twofold axis along b with time reversal, 2': moments along b reversed.
  mg::Magnetic_Space_Group_Type two = magnetic_p1(3);
  two.reduced_op_count = two.multiplicity = 2;
  two.ops = latx::barray1<cs::Sym_Oper_Type>(2);
  two.mag_ops = latx::barray1<mg::Mag_Sym_Oper_Type>(2);
  two.ops(1) = op("x,y,z");
  two.mag_ops(1) = {identity(), 1.0f};
  two.ops(2) = op("-x,y,-z");
  two.mag_ops(2) = {op("x,-y,z").Rot_Mat, -1.0f};
  // M(2) keeps (1,0,1): traces 3 and 1 add up; (0,1,0) counts the identity alone.
  EXPECT_FALSE(ru::mhkl_absent({0, 1, 0}, two));
  EXPECT_FALSE(ru::mhkl_absent({1, 0, 1}, two));
  EXPECT_TRUE(ru::hkl_equiv_sh({1, 2, 3}, {-1, 2, -3}, two));
  EXPECT_TRUE(ru::hkl_equiv_sh({1, 2, 3}, {1, -2, 3}, two));
  // A translation c/2 with unchanged moments: the phase factors cancel the traces for l odd.
  two.ops(2) = op("x,y,z+1/2");
  two.mag_ops(2).rotation = identity();
  EXPECT_TRUE(ru::mhkl_absent({0, 0, 1}, two));
  EXPECT_FALSE(ru::mhkl_absent({0, 0, 2}, two));
  EXPECT_TRUE(ru::hkl_equiv_sh({1, 2, 3}, {-1, -2, -3}, magnetic_p1(1)));
  EXPECT_FALSE(ru::hkl_equiv_sh({1, 2, 3}, {1, -2, 3}, magnetic_p1(1)));
}

}  // namespace

// Absences and multiplicities of a box of reflections in every setting that
// python3-cctbx lists (tests/data/reflection_conditions.txt, made by
// scripts/gen_reflection_conditions_fixture.py), the group built from its Hall
// symbol, which its universal Hermann-Mauguin symbol must give too. The reflection
// 0 0 0 is never absent; its multiplicity is the 2m of a centric list
// and is not compared.
namespace {

std::vector<vec3<int>> fixture_reflections() {
  std::vector<vec3<int>> box;
  for (int h = 0; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) box.push_back({h, k, l});
  for (const vec3<int>& h : {vec3<int>{4, 0, 0}, vec3<int>{0, 4, 0}, vec3<int>{0, 0, 4}, vec3<int>{6, 0, 0},
                             vec3<int>{0, 6, 0}, vec3<int>{0, 0, 6}})
    box.push_back(h);
  return box;
}

int multiplicity_digit(char c) {
  return static_cast<int>(std::string_view("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN").find(c));
}

}  // namespace

TEST(ReflectionAbsences, EverySettingAgreesWithCctbx) {
  std::ifstream in(SUITE_TEST_DATA "/reflection_conditions.txt");
  ASSERT_TRUE(in.good());
  const std::vector<vec3<int>> hkl = fixture_reflections();
  int settings = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string f; std::getline(parts, f, '|');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 5u) << line;
    const std::string& hall = fields[0];
    const std::string& absent = fields[2];
    ASSERT_EQ(absent.size(), hkl.size()) << hall;
    cs::Space_Group_Type g, by_symbol;
    cs::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << hall << ": " << cs::err_symm_mess;
    cs::Set_SpaceGroup(fields[1], by_symbol);
    ASSERT_FALSE(cs::err_symm) << fields[1] << ": " << cs::err_symm_mess;
    EXPECT_TRUE(cs::spgr_equal(g, by_symbol)) << hall << " / " << fields[1];
    ++settings;
    for (std::size_t i = 0; i < hkl.size(); ++i) {
      const vec3<int>& h = hkl[i];
      const std::string where = hall + " (" + std::to_string(h[0]) + " " + std::to_string(h[1]) + " " +
                                std::to_string(h[2]) + ")";
      EXPECT_EQ(ru::hkl_absenti(h, g), absent[i] == '1') << where;
      EXPECT_EQ(ru::hkl_absentr(vec3<float>{float(h[0]), float(h[1]), float(h[2])}, g), absent[i] == '1') << where;
      if (h == vec3<int>{}) continue;
      EXPECT_EQ(ru::hkl_multi(h, g, true), multiplicity_digit(fields[3][i])) << where;
      EXPECT_EQ(ru::hkl_multi(h, g, false), multiplicity_digit(fields[4][i])) << where;
    }
  }
  EXPECT_EQ(settings, 530);
}
