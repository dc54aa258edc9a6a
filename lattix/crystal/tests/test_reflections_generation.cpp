#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "latx_magnetic_groups.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "test_reflections_groups.h"

namespace {

using namespace reflections_test;
namespace mg = latx_magnetic_groups;
namespace lsu = latx_string_utilities;
using latx_crystal_metrics::Cell_Type;

struct census {
  int reflections = 0;  // non-absent reflections of the shell
  int sets = 0;         // sets of equivalents among them
};

// Brute force over the sphere (|h|, |k|, |l| <= 8) with the group's operators.
census count_shell(const Cell_Type& c, const cs::Space_Group_Type& g, bool friedel, float smin, float smax) {
  census n;
  std::set<vec3<int>> seen;
  for (int h = -8; h <= 8; ++h)
    for (int k = -8; k <= 8; ++k)
      for (int l = -8; l <= 8; ++l) {
        const vec3<int> v{h, k, l};
        const float s = ru::hs_i(v, c);
        if (v == vec3<int>{} || s < smin || s > smax || ru::hkl_absenti(v, g)) continue;
        ++n.reflections;
        if (seen.count(v)) continue;
        ++n.sets;
        for (const vec3<int>& e : orbit(v, g, friedel)) seen.insert(e);
      }
  return n;
}

struct generation_case {
  cs::Space_Group_Type group;
  Cell_Type cell;
};

std::vector<generation_case> generation_cases() {
  const Cell_Type tric = cell(4.1f, 4.7f, 5.3f, 81, 97, 103);
  const Cell_Type mono = cell(4.1f, 4.7f, 5.3f, 90, 103, 90);
  const Cell_Type ortho = cell(4.1f, 4.7f, 5.3f);
  const Cell_Type tetra = cell(4.1f, 4.1f, 5.3f);
  const Cell_Type hexa = cell(4.1f, 4.1f, 5.3f, 90, 90, 120);
  const Cell_Type cubic = cell(5.1f, 5.1f, 5.1f);
  return {{p1(), tric},       {p_1(), tric},   {p21_c(), mono}, {p212121(), ortho}, {p4_mmm(), tetra},
          {i41_amd(), tetra}, {r_3(), hexa},   {p_31m(), hexa}, {p_3m1(), hexa},    {p6222(), hexa},
          {p6_mmm(), hexa},   {pm_3(), cubic}, {fm_3m(), cubic}};
}

// hkl_gen lists each set of equivalents once, with the size of the set.
TEST(ReflectionGeneration, UniqueListCoversTheShell) {
  latx::barray1<ru::Reflect_Type> list(5000);
  for (const generation_case& c : generation_cases()) {
    int num = 0;
    ru::hkl_gen(c.cell, c.group, true, 0.45f, 0.1f, num, list);
    const census truth = count_shell(c.cell, c.group, true, 0.1f, 0.45f);
    int total = 0;
    std::set<vec3<int>> covered;
    for (int i = 1; i <= num; ++i) {
      total += list(i).mult;
      EXPECT_EQ(list(i).mult, static_cast<int>(orbit(list(i).h, c.group, true).size()));
      EXPECT_FLOAT_EQ(list(i).s, ru::hs_i(list(i).h, c.cell));
      EXPECT_EQ(list(i).nuc_mag, 0);
      for (const vec3<int>& e : orbit(list(i).h, c.group, true)) covered.insert(e);
    }
    EXPECT_EQ(num, truth.sets) << c.group.SG_Num;
    EXPECT_EQ(total, truth.reflections) << c.group.SG_Num;
    EXPECT_EQ(static_cast<int>(covered.size()), truth.reflections) << c.group.SG_Num;
  }
}

// A change of origin changes no set of reflections of a list: a trigonal group
// outside the settings table (built from a Hall symbol with a change of
// origin) has the sets of its tabulated setting; the groups of Laue class -31m
// had none.
TEST(ReflectionGeneration, ListsDoNotDependOnTheOrigin) {
  const Cell_Type hexagonal = cell(5.1f, 5.1f, 7.3f, 90, 90, 120);
  const Cell_Type rhombohedral = cell(5.6f, 5.6f, 5.6f, 55.3f, 55.3f, 55.3f);
  const struct {
    const char* shifted;
    const char* tabulated;
    const Cell_Type& c;
  } cases[] = {{"-P 3 2 (0 0 1)", "-P 3 2", hexagonal},       {"-P 3 2\" (0 0 1)", "-P 3 2\"", hexagonal},
               {"-P 3 (0 0 1)", "-P 3", hexagonal},           {"-R 3 2\"c (0 0 1)", "-R 3 2\"c", hexagonal},
               {"-P 3* 2n (1 1 1)", "-P 3* 2n", rhombohedral}, {"P 3 2 (1 0 0)", "P 3 2", hexagonal}};
  for (const auto& c : cases) {
    // each set by its s and multiplicity: a change of origin may change the
    // member that stands for a set, not the sets
    std::multiset<std::pair<long, int>> lists[2];
    for (int k = 0; k < 2; ++k) {
      cs::Space_Group_Type g;
      cs::Set_SpaceGroup(k == 0 ? c.shifted : c.tabulated, g, std::nullopt, std::nullopt, "HAL");
      ASSERT_FALSE(cs::err_symm) << c.shifted << ": " << cs::err_symm_mess;
      if (k == 0) {
        EXPECT_EQ(g.SG_Num, 0) << c.shifted;
      }
      latx::barray1<ru::Reflect_Type> list(3000);
      int num = 0;
      ru::hkl_gen(c.c, g, true, 0.0f, 0.4f, num, list);
      for (int i = 1; i <= num; ++i) lists[k].insert({std::lround(list(i).s * 1.0e4f), list(i).mult});
    }
    EXPECT_GT(lists[1].size(), 5u) << c.tabulated;
    EXPECT_EQ(lists[0], lists[1]) << c.shifted;
  }
}

// Every setting of the settings table, its operators moved to another origin
// and given as generators (a group outside the table, named by its class):
// its powder list has the sets of the tabulated setting. Such groups of class
// -31m had no reflection, monoclinic ones with their unique axis along a or c
// took the region of b, and R -3 m and R -3 c on rhombohedral axes could not
// be named, which failed their construction.
TEST(ReflectionGeneration, EverySettingMovedToAnotherOriginKeepsItsSets) {
  latx_symmetry_tables::set_spgr_info();
  const vec3<float> v{1.0f / 12.0f, 1.0f / 6.0f, 0.25f};
  int settings = 0;
  for (int row = 1; row <= latx_symmetry_tables::num_spgr_settings; ++row) {
    const std::string symbol = lsu::trim(latx_symmetry_tables::Spgr_Info(row).Spg_HM);
    cs::Space_Group_Type tabulated;
    cs::Set_SpaceGroup(symbol, tabulated);
    ASSERT_FALSE(cs::err_symm) << symbol;
    std::vector<std::string> moved;
    for (int i = 1; i <= tabulated.Multiplicity; ++i) {
      const cs::Sym_Oper_Type& op = tabulated.SymOp(i);
      cs::mat3<float> R;
      cs::vec3<float> t;
      for (int k = 0; k < 9; ++k) R.e[k] = static_cast<float>(op.Rot_Mat.e[k]);
      for (int r = 1; r <= 3; ++r) {
        float rv = 0.0f;
        for (int c = 1; c <= 3; ++c) rv += static_cast<float>(op.Rot_Mat(r, c)) * v[c - 1];
        t[r - 1] = op.Transl[r - 1] + v[r - 1] - rv;
        t[r - 1] -= std::floor(t[r - 1]);
      }
      std::string text(40, ' ');
      cs::get_symsymbr(R, t, text);
      moved.push_back(lsu::trim(text));
    }
    cs::Space_Group_Type shifted;
    cs::Set_SpaceGroup(" ", shifted, moved, static_cast<int>(moved.size()), "GEN");
    ASSERT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess;
    const std::string system = lsu::trim(tabulated.Cryst_Sys);
    const std::string setting = tabulated.Setting_Choice;
    const bool rhombohedral = tabulated.Laue_Symb.find('R') != std::string::npos;
    const auto axis_angle = [&](char a) {
      return system == "Monoclinic" && (setting[0] == a || setting[1] == a || (a == 'b' && setting[0] == ' ')) ? 100.0f : 90.0f;
    };
    const Cell_Type c = system == "Triclinic"   ? cell(5.1f, 5.3f, 5.7f, 81, 97, 103)
                        : rhombohedral          ? cell(5.6f, 5.6f, 5.6f, 55.3f, 55.3f, 55.3f)
                        : tabulated.Hexa_Axes   ? cell(5.1f, 5.1f, 7.3f, 90, 90, 120)
                                                : cell(5.1f, 5.3f, 5.7f, axis_angle('a'), axis_angle('b'), axis_angle('c'));
    std::multiset<std::pair<long, int>> sets[2];
    for (int k = 0; k < 2; ++k) {
      latx::barray1<ru::Reflect_Type> list(5000);
      int num = 0;
      ru::hkl_gen(c, k == 0 ? tabulated : shifted, true, 0.0f, 0.35f, num, list);
      for (int i = 1; i <= num; ++i) sets[k].insert({std::lround(list(i).s * 1.0e4f), list(i).mult});
    }
    EXPECT_FALSE(sets[0].empty()) << symbol;
    EXPECT_EQ(sets[1], sets[0]) << symbol << " (" << shifted.Laue_Symb << ")";
    ++settings;
  }
  EXPECT_EQ(settings, latx_symmetry_tables::num_spgr_settings);
}

TEST(ReflectionGeneration, CubicListInLoopOrder) {
  const Cell_Type c = cell(4, 4, 4);
  latx::barray1<ru::Reflect_Type> list(10);
  int num = 0;
  for (const auto& [lim1, lim2] : {std::pair{0.0f, 0.2f}, std::pair{0.2f, 0.0f}}) {
    ru::hkl_gen(c, pm_3m(), true, lim1, lim2, num, list);
    ASSERT_EQ(num, 2);
    EXPECT_EQ(list(1).h, (vec3<int>{1, 0, 0}));
    EXPECT_EQ(list(1).mult, 6);
    EXPECT_FLOAT_EQ(list(1).s, 0.125f);
    EXPECT_EQ(list(2).h, (vec3<int>{1, 1, 0}));
    EXPECT_EQ(list(2).mult, 12);
    EXPECT_EQ(list(3).mult, 0);
  }
  latx::barray1<ru::Reflect_Type> one(1);
  ru::hkl_gen(c, pm_3m(), true, 0.0f, 0.2f, num, one);
  EXPECT_EQ(num, 1);
  EXPECT_EQ(one(1).h, (vec3<int>{1, 0, 0}));
}

TEST(ReflectionGeneration, SortedListsAndLimits) {
  const Cell_Type c = cell(4, 4, 4);
  latx::barray1<ru::Reflect_Type> list(50);
  int num = 0;
  ru::hkl_uni_reflect(c, pm_3m(), true, 4, 2, "r", num, list);  // d from 2 to 4: s from 0.125 to 0.25
  ASSERT_EQ(num, 4);
  EXPECT_EQ(list(1).h, (vec3<int>{1, 0, 0}));
  EXPECT_EQ(list(3).h, (vec3<int>{1, 1, 1}));
  EXPECT_EQ(list(3).mult, 8);
  EXPECT_EQ(list(4).h, (vec3<int>{2, 0, 0}));
  // With code "s" the same values are s limits: for a = 1, s = |h|/2 from 2 to 4.
  ru::hkl_uni_reflect(cell(1, 1, 1), pm_3m(), true, 4, 2, "s", num, list);
  ASSERT_GT(num, 0);
  EXPECT_EQ(list(1).h, (vec3<int>{4, 0, 0}));
  EXPECT_LE(list(num).s, 4.0f);
  for (int i = 2; i <= num; ++i) EXPECT_LE(list(i - 1).s, list(i).s);
  // Sorted and in loop order hold the same reflections.
  ru::hkl_uni_reflect(c, fm_3m(), true, 0, 0.6f, "s", num, list);
  for (int i = 2; i <= num; ++i) EXPECT_LE(list(i - 1).s, list(i).s);
  latx::barray1<ru::Reflect_Type> loop(50);
  int loop_num = 0;
  ru::hkl_uni_reflect(c, fm_3m(), true, 0, 0.6f, "s", loop_num, loop, true);
  ASSERT_EQ(loop_num, num);
  std::set<vec3<int>> a, b;
  for (int i = 1; i <= num; ++i) {
    a.insert(list(i).h);
    b.insert(loop(i).h);
  }
  EXPECT_EQ(a, b);
  // The record list and the list routine hold the same reflections in the same order.
  latx::barray1<ru::Reflection_Record_Type> records(50);
  records(1).f_obs = 7;
  int rnum = 0;
  ru::hkl_uni_reflection(c, fm_3m(), true, 0, 0.6f, "s", rnum, records);
  ru::Reflection_List_Type rl;
  ru::hkl_uni_refllist(c, fm_3m(), true, 0, 0.6f, "s", 50, rl);
  ASSERT_EQ(rnum, num);
  ASSERT_EQ(rl.nref, num);
  for (int i = 1; i <= num; ++i) {
    EXPECT_EQ(records(i).h, list(i).h);
    EXPECT_EQ(rl.Ref(i).h, list(i).h);
    EXPECT_EQ(rl.Ref(i).mult, list(i).mult);
  }
  EXPECT_FLOAT_EQ(records(1).f_obs, 7);
  ru::hkl_uni_refllist(c, fm_3m(), true, 0, 0.6f, "s", 0, rl);
  EXPECT_EQ(rl.nref, 0);
  EXPECT_TRUE(rl.Ref.allocated());
  EXPECT_EQ(rl.Ref.size(), 0u);
}

// Without Friedel's law a Friedel mate that no symmetry relates to its set is a
// reflection of its own, listed once with its own indices.
TEST(ReflectionGeneration, FriedelMatesWithoutFriedelsLaw) {
  const Cell_Type tric = cell(4.1f, 4.7f, 5.3f, 81, 97, 103);
  latx::barray1<ru::Reflect_Type> list(5000);
  for (const cs::Space_Group_Type& g : {p1(), p_1()}) {
    int num = 0;
    ru::hkl_uni_reflect(tric, g, false, 0.1f, 0.45f, "s", num, list);
    const census truth = count_shell(tric, g, false, 0.1f, 0.45f);
    std::set<vec3<int>> listed;
    int total = 0;
    for (int i = 1; i <= num; ++i) {
      listed.insert(list(i).h);
      total += list(i).mult;
    }
    EXPECT_EQ(static_cast<int>(listed.size()), num) << "duplicate indices in group " << g.SG_Num;
    EXPECT_EQ(num, truth.sets) << g.SG_Num;
    EXPECT_EQ(total, truth.reflections) << g.SG_Num;
  }
  // In P 2 the mate (-1,0,0) of (1,0,0) is its equivalent: listed once. The
  // set {(1,1,1), (-1,1,-1)} and that of its mates are not related: both are
  // listed, while hkl_gen holds only the region's member (1,1,1).
  const Cell_Type mono = cell(4, 5, 6, 90, 100, 90);
  auto listed = [&list](int num) {
    std::map<vec3<int>, int> m;
    for (int i = 1; i <= num; ++i) m[list(i).h] = list(i).mult;
    return m;
  };
  int num = 0;
  ru::hkl_uni_reflect(mono, p2(), false, 0.0f, 0.2f, "s", num, list);
  std::map<vec3<int>, int> uni = listed(num);
  int count_h00 = 0;
  for (const auto& [h, mult] : uni) count_h00 += (h[1] == 0 && h[2] == 0) ? 1 : 0;
  EXPECT_EQ(count_h00, 1);
  EXPECT_EQ(uni[(vec3<int>{1, 1, 1})], 2);
  EXPECT_EQ(uni[(vec3<int>{-1, -1, -1})], 2);
  EXPECT_EQ(uni.count({-1, 1, -1}) + uni.count({1, -1, 1}), 0u);
  ru::hkl_gen(mono, p2(), false, 0.0f, 0.2f, num, list);
  const std::map<vec3<int>, int> gen = listed(num);
  EXPECT_EQ(gen.count({1, 1, 1}), 1u);
  EXPECT_EQ(gen.count({-1, -1, -1}), 0u);
}

TEST(ReflectionGeneration, SingleCrystalOrderAndLimits) {
  const Cell_Type c = cell(4, 4, 4);
  latx::barray1<ru::Reflect_Type> list(20);
  int num = 0;
  ru::index_limits hlim{};
  for (int i = 1; i <= 3; ++i) hlim(i, 2) = 1;
  ru::hkl_gen_sxtal_reflection(c, p1(), 0, 1, num, list, std::nullopt, hlim);
  const vec3<int> by_l[] = {{0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
  ASSERT_EQ(num, 7);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(list(i).h, by_l[i - 1]);
    EXPECT_EQ(list(i).mult, 1);
  }
  ru::hkl_gen_sxtal_reflection(c, p1(), 0, 1, num, list, vec3<int>{1, 2, 3}, hlim);
  const vec3<int> by_h[] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  ASSERT_EQ(num, 7);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(list(i).h, by_h[i - 1]);
  // An order that is no permutation falls back to the default.
  ru::hkl_gen_sxtal_reflection(c, p1(), 0, 1, num, list, vec3<int>{0, 4, 4}, hlim);
  EXPECT_EQ(list(1).h, by_l[0]);
  // Every non-absent reflection of the shell, equivalents included.
  ru::Reflection_List_Type rl;
  ru::hkl_gen_sxtal_list(c, fm_3m(), 0.1f, 0.45f, num, rl);
  EXPECT_EQ(num, count_shell(c, fm_3m(), false, 0.1f, 0.45f).reflections);
  EXPECT_EQ(rl.nref, num);
  EXPECT_EQ(rl.Ref(1).mult, ru::hkl_multi(rl.Ref(1).h, fm_3m(), false));
}

// ----------------------------------------------------------- magnetic groups

mg::Magnetic_Space_Group_Type magnetic_group(int kind, std::initializer_list<std::string_view> ops) {
  mg::Magnetic_Space_Group_Type g;
  g.group_kind = kind;
  g.reduced_op_count = g.multiplicity = static_cast<int>(ops.size());
  g.lattice_point_count = 1;
  g.lattice_translations = latx::barray2<float>(3, 1);
  g.ops = latx::barray1<cs::Sym_Oper_Type>(g.multiplicity);
  g.mag_ops = latx::barray1<mg::Mag_Sym_Oper_Type>(g.multiplicity);
  int i = 0;
  for (std::string_view text : ops) {
    ++i;
    g.ops(i) = op(text);
    const mat3<int>& r = g.ops(i).Rot_Mat;
    const int det = r(1, 1) * (r(2, 2) * r(3, 3) - r(2, 3) * r(3, 2)) -
                    r(1, 2) * (r(2, 1) * r(3, 3) - r(2, 3) * r(3, 1)) +
                    r(1, 3) * (r(2, 1) * r(3, 2) - r(2, 2) * r(3, 1));
    g.mag_ops(i).rotation = r;
    for (int& e : g.mag_ops(i).rotation.e) e *= det;
    g.mag_ops(i).phase = 1.0f;
  }
  return g;
}

TEST(MagneticReflectionGeneration, FriedelPairsFormOneSet) {
  const Cell_Type c = cell(4, 5, 6);
  const auto g = magnetic_group(1, {"x,y,z"});
  latx::barray1<ru::Reflect_Type> list;
  int num = 0;
  ru::hkl_gen_shub(c, g, 0.13f, num, list);
  ASSERT_EQ(num, 3);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list(1).h, (vec3<int>{0, 0, 1}));
  EXPECT_EQ(list(2).h, (vec3<int>{0, 1, 0}));
  EXPECT_EQ(list(3).h, (vec3<int>{1, 0, 0}));
  EXPECT_EQ(list(3).mult, 2);
  EXPECT_EQ(list(3).nuc_mag, 2);
  // Sets of equal s are sorted; each one is counted once with all its members.
  ru::hkl_gen_shub(c, g, 0.4f, num, list);
  const census truth = count_shell(c, p1(), true, 0, 0.4f);
  int total = 0;
  for (int i = 1; i <= num; ++i) {
    total += list(i).mult;
    EXPECT_GE(list(i).h[0], 0);
    if (i > 1) {
      EXPECT_LE(list(i - 1).s, list(i).s);
    }
  }
  EXPECT_EQ(num, truth.sets);
  EXPECT_EQ(total, truth.reflections);
  // The representative of (1,-1,0) and (-1,1,0).
  bool found = false;
  for (int i = 1; i <= num; ++i) found = found || list(i).h == vec3<int>{1, -1, 0};
  EXPECT_TRUE(found);
}

TEST(MagneticReflectionGeneration, ContributionCodes) {
  const Cell_Type c = cell(4, 5, 6);
  latx::barray1<ru::Reflect_Type> list;
  int num = 0;
  // Grey group: every reflection is magnetically absent, the nuclear ones remain.
  ru::hkl_gen_shub(c, magnetic_group(2, {"x,y,z", "-x,y+1/2,-z"}), 0.3f, num, list);
  ASSERT_GT(num, 0);
  for (int i = 1; i <= num; ++i) {
    EXPECT_EQ(list(i).nuc_mag, 0);
    EXPECT_FALSE(list(i).h[0] == 0 && list(i).h[2] == 0 && list(i).h[1] % 2 != 0);
  }
  // Anti-translation c/2: l odd magnetic only, l even nuclear only.
  auto anti = magnetic_group(4, {"x,y,z", "x,y,z+1/2"});
  anti.reduced_op_count = 1;
  anti.anti_translation_count = 1;
  anti.anti_translations = latx::barray2<float>(3, 1);
  anti.anti_translations(3, 1) = 0.5f;
  ru::hkl_gen_shub(c, anti, 0.3f, num, list);
  ASSERT_GT(num, 0);
  for (int i = 1; i <= num; ++i) EXPECT_EQ(list(i).nuc_mag, list(i).h[2] % 2 != 0 ? 1 : 0);
  // I-centred: h+k+l odd never listed.
  auto centred = magnetic_group(1, {"x,y,z"});
  centred.lattice_point_count = 2;
  centred.lattice_translations = latx::barray2<float>(3, 2);
  for (int i = 1; i <= 3; ++i) centred.lattice_translations(i, 2) = 0.5f;
  ru::hkl_gen_shub(c, centred, 0.3f, num, list);
  bool h00_even = false;
  for (int i = 1; i <= num; ++i) {
    EXPECT_EQ((list(i).h[0] + list(i).h[1] + list(i).h[2]) % 2, 0);
    h00_even = h00_even || list(i).h == vec3<int>{2, 0, 0};
  }
  EXPECT_TRUE(h00_even);
  // F-centred: indices of mixed parity are absent for every centring vector, not
  // only for the second ((1,0,0) was listed as magnetic only).
  auto face = magnetic_group(1, {"x,y,z"});
  face.lattice_point_count = 4;
  face.lattice_translations = latx::barray2<float>(3, 4);
  face.lattice_translations(2, 2) = face.lattice_translations(3, 2) = 0.5f;
  face.lattice_translations(1, 3) = face.lattice_translations(3, 3) = 0.5f;
  face.lattice_translations(1, 4) = face.lattice_translations(2, 4) = 0.5f;
  ru::hkl_gen_shub(c, face, 0.3f, num, list);
  ASSERT_GT(num, 0);
  for (int i = 1; i <= num; ++i) {
    const vec3<int>& h = list(i).h;
    EXPECT_TRUE((h[0] - h[1]) % 2 == 0 && (h[1] - h[2]) % 2 == 0) << h[0] << h[1] << h[2];
  }
  ru::hkl_gen_shub(c, centred, 0.05f, num, list);
  EXPECT_EQ(num, 0);
  EXPECT_TRUE(list.allocated());
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace

namespace {

// Every setting of python3-cctbx on a cell of its family
// (tests/data/powder_counts.txt, scripts/gen_powder_counts_fixture.py): the
// powder list to s = 0.35 holds as many reflections as cctbx's unique set of
// the same sphere, and their multiplicities add up to the reflections of the
// sphere that are not absent.
TEST(ReflectionGeneration, PowderListsOfEverySettingCountAsCctbxDoes) {
  std::ifstream in(SUITE_TEST_DATA "/powder_counts.txt");
  ASSERT_TRUE(in) << "powder_counts.txt";
  int settings = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string f; std::getline(parts, f, '|');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 4u) << line;
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(fields[0], g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << fields[0] << ": " << cs::err_symm_mess;
    std::istringstream p(fields[1]);
    float a, b, c, alpha, beta, gamma;
    p >> a >> b >> c >> alpha >> beta >> gamma;
    latx::barray1<ru::Reflect_Type> list(3000);
    int num = 0;
    ru::hkl_gen(cell(a, b, c, alpha, beta, gamma), g, true, 0.0f, 0.35f, num, list);
    int all = 0;
    for (int i = 1; i <= num; ++i) all += list(i).mult;
    EXPECT_EQ(num, std::stoi(fields[2])) << fields[0];
    EXPECT_EQ(all, std::stoi(fields[3])) << fields[0];
    ++settings;
  }
  EXPECT_EQ(settings, 530);
}

}  // namespace
