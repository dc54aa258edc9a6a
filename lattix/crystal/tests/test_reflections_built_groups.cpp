// The reflection routines on space-group records built by Set_SpaceGroup. Such
// a record holds the reduced set, then (centric groups, wherever the centre
// lies) its inversion partners, then the centring copies; a fixed operator list
// holds the operators as given. The groups with two origin choices have their
// inversion off the origin in origin choice 1 ("...:1") and at the origin in
// origin choice 2. The truth is brute force with the operators of each record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "test_reflections_groups.h"

namespace {

using namespace reflections_test;
using latx_crystal_metrics::Cell_Type;

enum class metric { triclinic, monoclinic_b, orthorhombic, tetragonal, hexagonal, rhombohedral, cubic };

struct built_case {
  std::string symbol;
  int order;        // general multiplicity of the International Tables
  int centre_kind;  // 0 inversion off the origin, 1 acentric, 2 inversion at the origin
  metric lattice;
  bool one_in_region = true;  // false for the trigonal classes whose region holds some sets twice
};

// Every group with two origin choices (a few in a non-standard setting), by
// its symbol without the origin choice: "...:1" puts the inversion off the
// origin, the plain symbol (origin choice 2) at the origin.
const built_case two_origin_groups[] = {
    {"P n n n", 8, 2, metric::orthorhombic},   {"P b a n", 8, 2, metric::orthorhombic},
    {"P n c b", 8, 2, metric::orthorhombic},   {"P m m n", 8, 2, metric::orthorhombic},
    {"C c c a", 16, 2, metric::orthorhombic},  {"A b a a", 16, 2, metric::orthorhombic},
    {"F d d d", 32, 2, metric::orthorhombic},  {"P 4/n", 8, 2, metric::tetragonal},
    {"P 42/n", 8, 2, metric::tetragonal},      {"I 41/a", 16, 2, metric::tetragonal},
    {"P 4/n b m", 16, 2, metric::tetragonal},  {"P 4/n n c", 16, 2, metric::tetragonal},
    {"P 4/n m m", 16, 2, metric::tetragonal},  {"P 4/n c c", 16, 2, metric::tetragonal},
    {"P 42/n b c", 16, 2, metric::tetragonal}, {"P 42/n n m", 16, 2, metric::tetragonal},
    {"P 42/n m c", 16, 2, metric::tetragonal}, {"P 42/n c m", 16, 2, metric::tetragonal},
    {"I 41/a m d", 32, 2, metric::tetragonal}, {"I 41/a c d", 32, 2, metric::tetragonal},
    {"P n -3", 24, 2, metric::cubic},          {"F d -3", 96, 2, metric::cubic},
    {"P n -3 n", 48, 2, metric::cubic},        {"P n -3 m", 48, 2, metric::cubic},
    {"F d -3 m", 192, 2, metric::cubic},       {"F d -3 c", 192, 2, metric::cubic}};

// Groups centric at the origin only, and acentric groups.
const built_case one_origin_groups[] = {
    {"P -1", 2, 2, metric::triclinic},          {"P 1 21/c 1", 4, 2, metric::monoclinic_b},
    {"C 1 2/c 1", 8, 2, metric::monoclinic_b},  {"P m m m", 8, 2, metric::orthorhombic},
    {"P 4/m m m", 16, 2, metric::tetragonal},   {"R -3", 18, 2, metric::hexagonal},
    {"P 6/m m m", 24, 2, metric::hexagonal},    {"I a -3 d", 96, 2, metric::cubic},
    {"F m -3 m", 192, 2, metric::cubic},        {"P 1", 1, 1, metric::triclinic},
    {"P 1 21 1", 2, 1, metric::monoclinic_b},   {"P 21 21 21", 4, 1, metric::orthorhombic},
    {"I 41", 8, 1, metric::tetragonal},         {"P 41 21 2", 8, 1, metric::tetragonal},
    {"P 31", 3, 1, metric::hexagonal},          {"P 61 2 2", 12, 1, metric::hexagonal},
    {"F -4 3 m", 96, 1, metric::cubic},         {"I 21 3", 24, 1, metric::cubic},
    {"R 3 m", 18, 1, metric::hexagonal, false}, {"R -3 c", 36, 2, metric::hexagonal, false}};

// The R groups on rhombohedral axes.
const built_case rhombohedral_groups[] = {
    {"R 3:R", 3, 1, metric::rhombohedral},           {"R -3:R", 6, 2, metric::rhombohedral},
    {"R 3 2:R", 6, 1, metric::rhombohedral, false},  {"R 3 m:R", 6, 1, metric::rhombohedral, false},
    {"R 3 c:R", 6, 1, metric::rhombohedral, false},  {"R -3 m:R", 12, 2, metric::rhombohedral, false},
    {"R -3 c:R", 12, 2, metric::rhombohedral, false}};

built_case origin_choice_1(const built_case& c) { return {c.symbol + ":1", c.order, 0, c.lattice}; }

// Both origin choices of the two-origin groups, then the others.
const std::vector<built_case>& all_cases() {
  static const std::vector<built_case> cases = [] {
    std::vector<built_case> v;
    for (const built_case& c : two_origin_groups) {
      v.push_back(origin_choice_1(c));
      v.push_back(c);
    }
    v.insert(v.end(), std::begin(one_origin_groups), std::end(one_origin_groups));
    v.insert(v.end(), std::begin(rhombohedral_groups), std::end(rhombohedral_groups));
    return v;
  }();
  return cases;
}

const cs::Space_Group_Type& built(const built_case& c) {
  static std::map<std::string, cs::Space_Group_Type> groups;
  auto [it, fresh] = groups.try_emplace(c.symbol);
  if (fresh) {
    cs::Set_SpaceGroup(c.symbol, it->second);
    EXPECT_FALSE(cs::err_symm) << c.symbol << ": " << cs::err_symm_mess;
  }
  return it->second;
}

// The same group given as the fixed list of all its operators.
const cs::Space_Group_Type& fixed_list(const built_case& c) {
  static std::map<std::string, cs::Space_Group_Type> groups;
  auto [it, fresh] = groups.try_emplace(c.symbol);
  if (fresh) {
    const cs::Space_Group_Type& g = built(c);
    std::vector<std::string> texts;
    for (int i = 1; i <= g.Multiplicity; ++i) texts.push_back(g.SymopSymb(i));
    cs::Set_SpaceGroup(" ", it->second, std::span<const std::string>(texts), g.Multiplicity, "FIX");
    EXPECT_FALSE(cs::err_symm) << c.symbol << ": " << cs::err_symm_mess;
  }
  return it->second;
}

Cell_Type cell_of(metric m) {
  switch (m) {
    case metric::triclinic:
      return cell(4.1f, 4.7f, 5.3f, 81, 97, 103);
    case metric::monoclinic_b:
      return cell(4.1f, 4.7f, 5.3f, 90, 103, 90);
    case metric::orthorhombic:
      return cell(4.1f, 4.7f, 5.3f);
    case metric::tetragonal:
      return cell(4.1f, 4.1f, 5.3f);
    case metric::hexagonal:
      return cell(4.1f, 4.1f, 5.3f, 90, 90, 120);
    case metric::rhombohedral:
      return cell(4.6f, 4.6f, 4.6f, 70, 70, 70);
    case metric::cubic:
      break;
  }
  return cell(5.1f, 5.1f, 5.1f);
}

const vec3<int> zero{0, 0, 0};

template <class F>
void for_box(int n, F f) {
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l)
        if (vec3<int>{h, k, l} != zero) f(vec3<int>{h, k, l});
}

// The distinct rotations among the operators of the record.
std::vector<mat3<int>> rotations_of(const cs::Space_Group_Type& g) {
  std::vector<mat3<int>> r;
  for (int i = 1; i <= g.Multiplicity; ++i)
    if (std::find(r.begin(), r.end(), g.SymOp(i).Rot_Mat) == r.end()) r.push_back(g.SymOp(i).Rot_Mat);
  return r;
}

// The images h R under the rotations, with their negatives when friedel.
std::set<vec3<int>> images(const vec3<int>& h, const std::vector<mat3<int>>& rotations, bool friedel) {
  std::set<vec3<int>> o;
  for (const mat3<int>& r : rotations) {
    const vec3<int> k = ru::hr_i(h, r);
    o.insert(k);
    if (friedel) o.insert({-k[0], -k[1], -k[2]});
  }
  return o;
}

// h with its indices permuted and their signs changed in every way.
std::set<vec3<int>> signed_permutations(const vec3<int>& h) {
  std::set<vec3<int>> out;
  vec3<int> p = h;
  std::sort(p.begin(), p.end());
  do
    for (int signs = 0; signs < 8; ++signs)
      out.insert({signs & 1 ? -p[0] : p[0], signs & 2 ? -p[1] : p[1], signs & 4 ? -p[2] : p[2]});
  while (std::next_permutation(p.begin(), p.end()));
  return out;
}

vec3<float> real(const vec3<int>& h, float scale = 1.0f) {
  return {scale * static_cast<float>(h[0]), scale * static_cast<float>(h[1]),
          scale * static_cast<float>(h[2])};
}

// Columns 1..mult of an equivalents list, with the number of distinct ones.
template <class T>
std::set<vec3<int>> listed(const latx::barray2<T>& list, int mult, int& distinct) {
  std::set<vec3<int>> s;
  for (int j = 1; j <= mult; ++j)
    s.insert({static_cast<int>(std::lround(list(1, j))), static_cast<int>(std::lround(list(2, j))),
              static_cast<int>(std::lround(list(3, j)))});
  distinct = static_cast<int>(s.size());
  return s;
}

// |F(h)| of one atom in a general position, summed over every operator.
double structure_factor(const vec3<int>& h, const cs::Space_Group_Type& g, const vec3<double>& x) {
  constexpr double two_pi = 6.283185307179586;
  std::complex<double> f{};
  for (int i = 1; i <= g.Multiplicity; ++i) {
    const cs::Sym_Oper_Type& o = g.SymOp(i);
    double phase = 0;
    for (int r = 1; r <= 3; ++r) {
      double y = o.Transl[r - 1];
      for (int c = 1; c <= 3; ++c) y += o.Rot_Mat(r, c) * x[c - 1];
      phase += h[r - 1] * y;
    }
    f += std::polar(1.0, two_pi * phase);
  }
  return std::abs(f);
}

// h is systematically absent: the structure factor of general positions vanishes.
bool extinct(const vec3<int>& h, const cs::Space_Group_Type& g) {
  const double tiny = 1e-4 * g.Multiplicity;
  return structure_factor(h, g, {0.1234, 0.3571, 0.7213}) < tiny &&
         structure_factor(h, g, {0.8167, 0.0493, 0.2689}) < tiny;
}

// The reflections of the sphere s <= smax (0 0 0 left out) that are not absent.
std::vector<vec3<int>> sphere(const Cell_Type& c, const cs::Space_Group_Type& g, float smax) {
  std::vector<vec3<int>> found;
  vec3<int> n{};
  for (int i = 0; i < 3; ++i) n[i] = static_cast<int>(2.0f * c.lengths[i] * smax) + 1;
  for (int h = -n[0]; h <= n[0]; ++h)
    for (int k = -n[1]; k <= n[1]; ++k)
      for (int l = -n[2]; l <= n[2]; ++l) {
        const vec3<int> v{h, k, l};
        if (v != zero && ru::hs_i(v, c) <= smax && !extinct(v, g)) found.push_back(v);
      }
  return found;
}

TEST(ReflectionsOnBuiltGroups, RecordsHaveTheTabulatedOrders) {
  for (const built_case& c : all_cases()) {
    const cs::Space_Group_Type& g = built(c);
    EXPECT_EQ(g.Multiplicity, c.order) << c.symbol;
    EXPECT_EQ(g.Centre_Kind, c.centre_kind) << c.symbol;
    EXPECT_EQ(fixed_list(c).Multiplicity, c.order) << c.symbol;
  }
}

// The multiplicity is the size of the orbit of h under the operators, with
// the negatives under Friedel's law; real indices count as integers do.
TEST(ReflectionsOnBuiltGroups, MultiplicityIsTheOrbitSize) {
  const cs::Space_Group_Type& fd3m_1 = built({"F d -3 m:1", 192, 0, metric::cubic});
  ASSERT_EQ(fd3m_1.Centre_Kind, 0);
  EXPECT_EQ(ru::hkl_multi({1, 2, 3}, fd3m_1, false), 48);
  EXPECT_EQ(ru::hkl_multi({1, 2, 3}, built({"F d -3 m", 192, 2, metric::cubic}), false), 48);
  for (const built_case& c : all_cases())
    for (const auto& [g, box] : {std::pair{&built(c), 3}, std::pair{&fixed_list(c), 2}}) {
      const std::vector<mat3<int>> rotations = rotations_of(*g);
      for (bool friedel : {false, true})
        for_box(box, [&](const vec3<int>& h) {
          const int size = static_cast<int>(images(h, rotations, friedel).size());
          EXPECT_EQ(ru::hkl_multi(h, *g, friedel), size)
              << c.symbol << " " << friedel << " " << h[0] << h[1] << h[2];
          EXPECT_EQ(ru::hkl_multr(real(h, 0.5f), *g, friedel), size)
              << c.symbol << " " << h[0] << h[1] << h[2];
        });
    }
}

// The equivalents listed are the orbit, each member once, and the equivalence
// test holds exactly for its members (tried on the records built from symbols).
TEST(ReflectionsOnBuiltGroups, EquivalentsAreTheOrbitListedOnce) {
  for (const built_case& c : all_cases())
    for (const auto& [g, box] : {std::pair{&built(c), 2}, std::pair{&fixed_list(c), 1}}) {
      const std::vector<mat3<int>> rotations = rotations_of(*g);
      for (bool friedel : {false, true})
        for_box(box, [&](const vec3<int>& h) {
          const std::set<vec3<int>> truth = images(h, rotations, friedel);
          int mult = 0;
          int distinct = 0;
          latx::barray2<int> list;
          ru::hkl_equiv_listi(h, *g, friedel, mult, list);
          EXPECT_EQ(listed(list, mult, distinct), truth) << c.symbol << " " << h[0] << h[1] << h[2];
          EXPECT_EQ(distinct, mult) << c.symbol << " duplicates for " << h[0] << h[1] << h[2];
          latx::barray2<float> real_list;
          ru::hkl_equiv_listr(real(h), *g, friedel, mult, real_list);
          EXPECT_EQ(listed(real_list, mult, distinct), truth) << c.symbol << " " << h[0] << h[1] << h[2];
          EXPECT_EQ(distinct, mult) << c.symbol;
          const vec3<int> mate{-h[0], -h[1], -h[2]};
          EXPECT_EQ(ru::hkl_equivi(h, mate, *g, friedel), truth.count(mate) == 1) << c.symbol;
          EXPECT_EQ(ru::hkl_equivr(real(h), real(mate), *g, friedel), truth.count(mate) == 1) << c.symbol;
          if (g != &built(c)) return;
          std::set<vec3<int>> candidates = signed_permutations(h);
          candidates.insert(truth.begin(), truth.end());
          for (const vec3<int>& k : candidates)
            EXPECT_EQ(ru::hkl_equivi(h, k, *g, friedel), truth.count(k) == 1)
                << c.symbol << " " << friedel << " " << h[0] << h[1] << h[2] << " " << k[0] << k[1] << k[2];
        });
    }
}

// A fixed list centric at the origin has no inversion partners after its
// operators: the equivalence test stays inside the list.
TEST(ReflectionsOnBuiltGroups, FixedListCentricAtTheOrigin) {
  const std::vector<std::string> texts{"x,y,z", "-x,-y,-z"};
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(" ", g, std::span<const std::string>(texts), 2, "FIX");
  ASSERT_EQ(g.Centre_Kind, 2);
  ASSERT_EQ(g.Multiplicity, 2);
  EXPECT_FALSE(ru::hkl_equivi({1, 2, 3}, {1, 2, 4}, g));
  EXPECT_TRUE(ru::hkl_equivi({1, 2, 3}, {-1, -2, -3}, g));
  EXPECT_EQ(ru::hkl_multi({1, 2, 3}, g, false), 2);
}

TEST(ReflectionsOnBuiltGroups, AbsentReflectionsHaveNoStructureFactor) {
  for (const built_case& c : all_cases()) {
    const cs::Space_Group_Type& g = built(c);
    for_box(4, [&](const vec3<int>& h) {
      const bool absent = extinct(h, g);
      EXPECT_EQ(ru::hkl_absenti(h, g), absent) << c.symbol << " " << h[0] << h[1] << h[2];
      EXPECT_EQ(ru::hkl_absentr(real(h), g), absent) << c.symbol << " " << h[0] << h[1] << h[2];
    });
  }
}

// A shift of the origin changes no reflection condition: both origin choices
// list the same conditions.
TEST(ReflectionsOnBuiltGroups, OriginChoicesShareTheirConditions) {
  auto conditions = [](const cs::Space_Group_Type& g) {
    return listing([&](int unit) { ru::search_extinctions_iunit(g, unit); });
  };
  for (const built_case& c : two_origin_groups)
    EXPECT_EQ(conditions(built(origin_choice_1(c))), conditions(built(c))) << c.symbol;
}

// Entries 1..num of a powder list hold one reflection of each set of the
// sphere: the sets of the rotations, with the negatives when mates. Each
// multiplicity is the size of the reflection's set, with the negatives when friedel.
void expect_one_per_set(const latx::barray1<ru::Reflect_Type>& list, int num,
                        const std::vector<mat3<int>>& rotations, const std::vector<vec3<int>>& all,
                        bool mates, bool friedel, const std::string& what) {
  std::set<vec3<int>> sets;
  for (const vec3<int>& h : all) sets.insert(*images(h, rotations, mates).begin());
  std::set<vec3<int>> seen;
  for (int i = 1; i <= num; ++i) {
    const vec3<int>& h = list(i).h;
    EXPECT_EQ(list(i).mult, static_cast<int>(images(h, rotations, friedel).size())) << what;
    EXPECT_TRUE(seen.insert(*images(h, rotations, mates).begin()).second)
        << what << ": set of " << h[0] << h[1] << h[2] << " listed twice";
  }
  EXPECT_EQ(seen, sets) << what;
}

// The powder lists hold one reflection of each set of equivalents of the
// sphere with the size of its set, on rhombohedral as on hexagonal axes, and
// the multiplicities of the hkl_uni_ lists add up to every reflection of the
// sphere that is not absent. Without Friedel's law the sets are those of the
// operators alone: the hkl_uni_ lists hold the sets of h and of -h, each once
// when no operator relates them; hkl_gen still holds the region's member of
// each set of equivalents and Friedel mates, so that its entries are among
// those of hkl_uni_. The single-crystal list holds the whole sphere.
TEST(ReflectionsOnBuiltGroups, PowderListsCoverTheSphere) {
  constexpr float smax = 0.45f;
  latx::barray1<ru::Reflect_Type> list(3000);
  latx::barray1<ru::Reflect_Type> sorted(3000);
  for (const built_case& c : all_cases()) {
    const cs::Space_Group_Type& g = built(c);
    const std::vector<mat3<int>> rotations = rotations_of(g);
    const Cell_Type cl = cell_of(c.lattice);
    const std::vector<vec3<int>> all = sphere(cl, g, smax);
    for (bool friedel : {true, false}) {
      const std::string what = c.symbol + (friedel ? " with" : " without") + " Friedel's law";
      int sorted_num = 0;
      ru::hkl_uni_reflect(cl, g, friedel, 0.0f, smax, "s", sorted_num, sorted);
      expect_one_per_set(sorted, sorted_num, rotations, all, friedel, friedel, what + ", hkl_uni_reflect");
      int total = 0;
      for (int i = 1; i <= sorted_num; ++i) total += sorted(i).mult;
      EXPECT_EQ(total, static_cast<int>(all.size())) << what;
      int num = 0;
      ru::hkl_gen(cl, g, friedel, 0.0f, smax, num, list);
      expect_one_per_set(list, num, rotations, all, true, friedel, what + ", hkl_gen");
      std::map<vec3<int>, int> a, b;
      for (int i = 1; i <= num; ++i) a[list(i).h] = list(i).mult;
      for (int i = 1; i <= sorted_num; ++i) b[sorted(i).h] = sorted(i).mult;
      if (friedel || c.centre_kind != 1) {
        EXPECT_EQ(b, a) << what;
      } else {
        for (const auto& [h, mult] : a) EXPECT_EQ(b.count(h) == 1 ? b[h] : 0, mult) << what;
      }
    }
    ru::Reflection_List_Type sx;
    int num = 0;
    ru::hkl_gen_sxtal_list(cl, g, 0.0f, smax, num, sx);
    EXPECT_EQ(num, static_cast<int>(all.size())) << c.symbol;
    for (int i = 1; i <= num; ++i)
      EXPECT_EQ(sx.Ref(i).mult, static_cast<int>(images(sx.Ref(i).h, rotations, false).size())) << c.symbol;
  }
}

// A list on rhombohedral axes holds the reflections of the list on the
// hexagonal axes of the same lattice (obverse cell a = a1 - a2, b = a2 - a3,
// c = a1 + a2 + a3), indexed on the rhombohedral axes.
TEST(ReflectionsOnBuiltGroups, RhombohedralListsAreTheHexagonalOnes) {
  constexpr float smax = 0.45f;
  constexpr double pi = 3.141592653589793;
  const double a = 4.6;  // the cell of cell_of(metric::rhombohedral)
  const double alpha = 70 * pi / 180;
  const Cell_Type rhombohedral = cell_of(metric::rhombohedral);
  const auto a_hexagonal = static_cast<float>(2 * a * std::sin(alpha / 2));
  const auto c_hexagonal = static_cast<float>(a * std::sqrt(3 * (1 + 2 * std::cos(alpha))));
  const Cell_Type hexagonal = cell(a_hexagonal, a_hexagonal, c_hexagonal, 90, 90, 120);
  latx::barray1<ru::Reflect_Type> list(3000);
  // The entries by hexagonal indices, those at the limit left out (s differs by rounding).
  auto entries = [&](const Cell_Type& cl, const cs::Space_Group_Type& g, bool on_rhombohedral_axes) {
    int num = 0;
    ru::hkl_gen(cl, g, true, 0.0f, smax, num, list);
    std::map<vec3<int>, int> m;
    for (int i = 1; i <= num; ++i) {
      if (list(i).s > smax - 1e-4f) continue;
      const vec3<int>& h = list(i).h;
      m[on_rhombohedral_axes ? vec3<int>{h[0] - h[1], h[1] - h[2], h[0] + h[1] + h[2]} : h] = list(i).mult;
    }
    return m;
  };
  for (const built_case& c : rhombohedral_groups) {
    const built_case on_hexagonal_axes{c.symbol.substr(0, c.symbol.size() - 2), 3 * c.order, c.centre_kind,
                                       metric::hexagonal};
    const std::map<vec3<int>, int> expected = entries(hexagonal, built(on_hexagonal_axes), false);
    EXPECT_GT(expected.size(), 20u) << c.symbol;
    EXPECT_EQ(entries(rhombohedral, built(c), true), expected) << c.symbol;
  }
}

// The region of the group holds a member of every set of equivalents and
// Friedel mates (exactly one in most classes), and get_hequiv_asu finds it.
TEST(ReflectionsOnBuiltGroups, AsymmetricUnitHoldsEverySet) {
  for (const built_case& c : all_cases()) {
    const cs::Space_Group_Type& g = built(c);
    const std::vector<mat3<int>> rotations = rotations_of(g);
    for_box(3, [&](const vec3<int>& h) {
      const std::set<vec3<int>> set = images(h, rotations, true);
      int members = 0;
      for (const vec3<int>& e : set) members += ru::asu_hkl(e, g) == e ? 1 : 0;
      if (c.one_in_region) {
        EXPECT_EQ(members, 1) << c.symbol << " " << h[0] << h[1] << h[2];
      } else {
        EXPECT_GE(members, 1) << c.symbol << " " << h[0] << h[1] << h[2];
      }
      const vec3<int> r = ru::get_hequiv_asu(h, g);
      EXPECT_EQ(ru::asu_hkl(r, g), r) << c.symbol << " " << h[0] << h[1] << h[2];
      EXPECT_EQ(set.count(r), 1u) << c.symbol << " " << h[0] << h[1] << h[2];
    });
  }
}

}  // namespace
