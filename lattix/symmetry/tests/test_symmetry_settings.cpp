// Setting changes: the text of a transformation, the non-conventional record,
// the rebuilt record and its copy, the changes between tabulated settings,
// and the change that carries a setting onto that of its number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "symmetry_test_groups.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
using cs::mat3;
using cs::vec3;
using latx_string_utilities::trim;

const mat3<float> identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// The matrix with the given rows.
mat3<float> rows(vec3<float> a, vec3<float> b, vec3<float> c) {
  mat3<float> m{};
  for (int j = 1; j <= 3; ++j) {
    m(1, j) = a[j - 1];
    m(2, j) = b[j - 1];
    m(3, j) = c[j - 1];
  }
  return m;
}

cs::Space_Group_Type group(std::string_view symbol) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(cs::err_symm) << symbol << ": " << trim(cs::err_symm_mess);
  return g;
}

std::string setting_text(const mat3<float>& m, const vec3<float>& origin,
                         std::optional<std::string_view> code = std::nullopt) {
  std::string text(80, ' ');
  cs::get_setting_info(m, origin, text, code);
  return trim(text);
}

// The operators of a transformed record with rotations rounded to integers.
std::vector<cs::Sym_Oper_Type> operators_of(const cs::NS_Space_Group_Type& n) {
  std::vector<cs::Sym_Oper_Type> ops;
  for (int k = 1; k <= n.Multiplicity; ++k) {
    cs::Sym_Oper_Type o;
    for (int i = 0; i < 9; ++i) o.Rot_Mat.e[i] = static_cast<int>(std::lround(n.SymOp(k).Rot_Mat.e[i]));
    o.Transl = n.SymOp(k).Transl;
    ops.push_back(o);
  }
  return ops;
}

std::vector<cs::Sym_Oper_Type> operators_of(const cs::Space_Group_Type& g) {
  std::vector<cs::Sym_Oper_Type> ops;
  for (int k = 1; k <= g.Multiplicity; ++k) ops.push_back(g.SymOp(k));
  return ops;
}

// Every operator of a appears in b modulo whole cells, and the counts agree.
::testing::AssertionResult same_operators(const std::vector<cs::Sym_Oper_Type>& a,
                                          const std::vector<cs::Sym_Oper_Type>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " operators";
  for (const cs::Sym_Oper_Type& o : a)
    if (!symmetry_test::in_group(o, b)) return ::testing::AssertionFailure() << "an operator is missing";
  return ::testing::AssertionSuccess();
}

// The source operators moved to the new origin p with the basis kept: (R, t + R p - p).
std::vector<cs::Sym_Oper_Type> shifted(const cs::Space_Group_Type& g, const vec3<float>& p) {
  std::vector<cs::Sym_Oper_Type> ops;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    cs::Sym_Oper_Type o = g.SymOp(k);
    for (int i = 1; i <= 3; ++i) {
      float rp = 0.0f;
      for (int j = 1; j <= 3; ++j) rp += static_cast<float>(o.Rot_Mat(i, j)) * p[j - 1];
      o.Transl[i - 1] += rp - p[i - 1];
    }
    ops.push_back(o);
  }
  return ops;
}

TEST(SettingText, BasisAndOrigin) {
  struct Case {
    mat3<float> m;
    vec3<float> origin;
    const char* code;
    std::string_view expected;
  };
  const Case cases[] = {
      {identity, {0, 0, 0}, nullptr, "a'=a, b'=b, c'=c  -> Origin: (0,0,0)"},
      {rows({1, -1, 0}, {1, 1, 0}, {0, 0, 2}), {0.5f, 0, 0.25f}, nullptr,
       "a'=a-b, b'=a+b, c'=2c  -> Origin: (1/2,0,1/4)"},
      {rows({0.5f, -0.5f, 0}, {1.5f, 0, 0}, {0, 0, -1}), {0, 0, 0}, nullptr,
       "a'=a/2-b/2, b'=3a/2, c'=-c  -> Origin: (0,0,0)"},
      {rows({1, -1, 0}, {1, 1, 0}, {0, 0, 2}), {0, 0, 0}, "it", "a'=a+b, b'=-a+b, c'=2c  -> Origin: (0,0,0)"},
      {rows({1, 0, 0}, {0, 0, 0}, {0, 0, 1}), {0, 0, 0}, "XY", "a'=a, b'=0, c'=c  -> Origin: (0,0,0)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(setting_text(c.m, c.origin, c.code ? std::optional<std::string_view>(c.code) : std::nullopt),
              c.expected);
}

TEST(NonConventionalSetting, IdentityKeepsTheGroup) {
  const cs::Space_Group_Type g = group("P 21/c");
  cs::NS_Space_Group_Type n;
  cs::Setting_Change_NonConv(identity, {0, 0, 0}, g, n);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(trim(n.Setting_Info), "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:   1.00");
  EXPECT_EQ(trim(n.HM_Symb), trim(latx_string_utilities::pack_string(g.HM_Symb)));
  EXPECT_EQ(trim(n.Hall_Symb), "From:" + trim(g.Hall_Symb));
  EXPECT_EQ(trim(n.Centre_Info), "Centric, -1 at (0,0,0)");
  EXPECT_EQ(n.Centre_Kind, 2);
  EXPECT_EQ(trim(n.Latt_Symb), "P");
  EXPECT_EQ(n.SG_Num, 14);
  EXPECT_EQ(n.Num_Red_Ops, 2);
  EXPECT_TRUE(same_operators(operators_of(n), operators_of(g)));
  EXPECT_GE(trim(n.GenHall_Symb).size(), 2u);
}

TEST(NonConventionalSetting, ShiftedOriginMovesTheCentre) {
  const cs::Space_Group_Type g = group("P 21/c");
  cs::NS_Space_Group_Type n;
  const vec3<float> p{0.25f, 0.25f, 0.25f};
  cs::Setting_Change_NonConv(identity, p, g, n);
  EXPECT_EQ(n.Centre_Kind, 0);
  EXPECT_FLOAT_EQ(n.Centre_Pos[0], 0.25f);
  EXPECT_FLOAT_EQ(n.Centre_Pos[2], 0.25f);
  EXPECT_EQ(trim(n.SymopSymb(3)), "-x+1/2,-y+1/2,-z+1/2");
  EXPECT_EQ(trim(n.Centre_Info), "Centric, -1 at (1/4,1/4,1/4)");
  EXPECT_EQ(trim(n.HM_Symb), trim(latx_string_utilities::pack_string(g.HM_Symb)));
  EXPECT_TRUE(same_operators(operators_of(n), shifted(g, p)));
}

TEST(NonConventionalSetting, DoubledAxisAddsACentring) {
  const cs::Space_Group_Type g = group("P 21/c");
  cs::NS_Space_Group_Type n;
  cs::Setting_Change_NonConv(rows({1, 0, 0}, {0, 1, 0}, {0, 0, 2}), {0, 0, 0}, g, n);
  EXPECT_EQ(n.Num_Latt, 2);
  EXPECT_FLOAT_EQ(n.Latt_trans(3, 2), 0.5f);
  EXPECT_EQ(n.Multiplicity, 8);
  EXPECT_EQ(trim(n.Latt_Symb), "Z");
  EXPECT_EQ(trim(n.HM_Symb), "From:" + trim(g.HM_Symb));
  EXPECT_TRUE(symmetry_test::in_group(symmetry_test::op("-x,y+1/2,-z+1/4"), operators_of(n)));
  EXPECT_NE(std::string(n.Setting_Info).find("det:   2.00"), std::string::npos);
}

TEST(NonConventionalSetting, PrimitiveCellOfACentredGroup) {
  const cs::Space_Group_Type g = group("C 2/m");
  cs::NS_Space_Group_Type n;
  cs::Setting_Change_NonConv(rows({0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}), {0, 0, 0}, g, n);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(trim(n.Latt_Symb), "P");
  EXPECT_EQ(n.Num_Latt, 1);
  EXPECT_EQ(n.Multiplicity, 4);
  EXPECT_EQ(trim(n.Bravais_Symb), "mP");
  EXPECT_TRUE(symmetry_test::in_group(symmetry_test::op("-y,-x,-z"), operators_of(n)));
}

TEST(NonConventionalSetting, CodeCaseAndSingularMatrix) {
  const cs::Space_Group_Type g = group("P 21/c");
  const mat3<float> m = rows({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  cs::NS_Space_Group_Type upper, lower;
  cs::Setting_Change_NonConv(m, {0, 0, 0}, g, upper, "IT");
  cs::Setting_Change_NonConv(m, {0, 0, 0}, g, lower, "it");
  for (int k = 1; k <= upper.Multiplicity; ++k) EXPECT_EQ(upper.SymopSymb(k), lower.SymopSymb(k));
  EXPECT_EQ(upper.Setting_Info, lower.Setting_Info);
  cs::NS_Space_Group_Type singular;
  cs::Setting_Change_NonConv(rows({1, 0, 0}, {0, 0, 0}, {0, 0, 1}), {0, 0, 0}, g, singular);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), "Inversion Matrix Failed on: Setting_Change_NonConv");
  EXPECT_EQ(singular.Multiplicity, 0);
  EXPECT_FALSE(singular.SymOp.allocated());
}

TEST(NonConventionalCopy, IntegerRotationsCopyBack) {
  const cs::Space_Group_Type g = group("C 2/m");
  cs::NS_Space_Group_Type n;
  cs::Setting_Change_NonConv(identity, {0, 0, 0}, g, n);
  cs::Space_Group_Type back;
  back.Hexa_Axes = true;
  cs::copy_ns_spg_to_spg(n, back);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_TRUE(same_operators(operators_of(back), operators_of(g)));
  EXPECT_EQ(back.Latt_trans, g.Latt_trans);
  EXPECT_FALSE(back.Hexa_Axes);
  EXPECT_EQ(back.Wyckoff_Sites.Num_Orbits, 0);
  EXPECT_EQ(back.HM_Symb, n.HM_Symb);

  struct Case {
    float element;
    bool copies;
    int rounded;
  };
  for (const Case c : {Case{0.5f, false, 0}, Case{1.0000001f, true, 1}, Case{-0.9999f, true, -1},
                       Case{1.5f, true, 2}}) {
    n.SymOp(2).Rot_Mat(1, 1) = c.element;
    cs::copy_ns_spg_to_spg(n, back);
    EXPECT_EQ(cs::err_symm, !c.copies) << c.element;
    if (c.copies) {
      EXPECT_EQ(back.SymOp(2).Rot_Mat(1, 1), c.rounded);
    } else {
      EXPECT_EQ(trim(cs::err_symm_mess), "No copy was possible for SpgN to Spg");
      EXPECT_EQ(back.Multiplicity, 0);
    }
  }
}

TEST(SimilarTransformation, IdentityRebuildsTheTabulatedGroup) {
  const cs::Space_Group_Type g = group("P 21/c");
  cs::Space_Group_Type n;
  cs::similar_transf_sg(identity, {0, 0, 0}, g, n);
  EXPECT_TRUE(same_operators(operators_of(n), operators_of(g)));
  EXPECT_EQ(n.SG_Num, 14);  // found again in the settings table
  EXPECT_EQ(n.Hall_Symb, g.Hall_Symb);
  EXPECT_EQ(trim(n.Setting_Info), "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
}

// Rebuilt from its own generators, a group of the table is named as the
// record built from its symbol names it (P 1 21/c 1), not in the table's
// capitals (P 1 21/C 1), in every setting.
TEST(SimilarTransformation, IdentityKeepsTheSymbolOfEverySetting) {
  latx_symmetry_tables::set_spgr_info();
  int found = 0;
  for (int h = 1; h <= latx_symmetry_tables::num_spgr_settings; ++h) {
    const std::string hall = trim(latx_symmetry_tables::Spgr_Info(h).Spg_Hall);
    cs::Space_Group_Type g, n;
    cs::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << hall;
    cs::similar_transf_sg(identity, {0, 0, 0}, g, n);
    const auto hall_of = [](const cs::Space_Group_Type& r) { return trim(latx_string_utilities::adjustl(r.Hall_Symb)); };
    if (n.SG_Num != g.SG_Num || hall_of(n) != hall_of(g)) continue;
    EXPECT_EQ(n.HM_Symb, g.HM_Symb) << hall;
    ++found;
  }
  // every setting, P 32 1 2 and P 64 2 2 among them, whose Hall symbols fill
  // the record's 16 characters
  EXPECT_EQ(found, latx_symmetry_tables::num_spgr_settings);
  latx::barray1<cs::Space_Group_Type> sub(48);
  int count = 0;
  cs::get_t_subgroups(group("P 1 21/c 1"), sub, count);
  std::vector<std::string> symbols;
  for (int i = 1; i <= count; ++i) symbols.push_back(trim(sub(i).HM_Symb));
  EXPECT_NE(std::find(symbols.begin(), symbols.end(), "P 1 21/c 1"), symbols.end());
}

TEST(SimilarTransformation, OriginShiftAndBack) {
  const cs::Space_Group_Type g = group("P n m a");
  const vec3<float> p{0.25f, 0.0f, 0.25f};
  cs::Space_Group_Type there, back;
  cs::similar_transf_sg(identity, p, g, there);
  EXPECT_TRUE(same_operators(operators_of(there), shifted(g, p)));
  cs::similar_transf_sg(identity, {-p[0], -p[1], -p[2]}, there, back);
  EXPECT_TRUE(same_operators(operators_of(back), operators_of(g)));
}

TEST(SimilarTransformation, ForcedLatticeStartsTheGenerators) {
  const cs::Space_Group_Type g = group("C 2/m");
  cs::Space_Group_Type n;
  cs::similar_transf_sg(identity, {0, 0, 0}, g, n, std::nullopt, "C");
  EXPECT_EQ(trim(n.Latt_Symb), "C");
  EXPECT_TRUE(same_operators(operators_of(n), operators_of(g)));
  cs::similar_transf_sg(rows({1, 0, 0}, {0, 0, 0}, {0, 0, 1}), {0, 0, 0}, g, n);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), "Inversion Matrix Failed on: similar_SG");
  EXPECT_EQ(n.Multiplicity, 0);
}

// A number written as a fraction ("-1/3") or a whole number.
float fraction(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::stof(text);
  return std::stof(text.substr(0, slash)) / std::stof(text.substr(slash + 1));
}

// Groups in a new basis and with a new origin (tests/data/similar_transforms.txt):
// a centred group on a primitive cell of its lattice (C 2/m, F m -3 m, I
// 4/m m m), origins away from the tabulated one (P 21/c at 1/8,0,0, F d -3 m
// at 1/8,1/8,1/8), larger cells with a centring of their own (I 4/m m m on
// the F cell, P 21/c on a B cell, R -3 m on its hexagonal and rhombohedral
// cells) and permuted axes: the rebuilt group holds every operator that
// python3-cctbx's change of basis gives, and no other.
TEST(SimilarTransformation, EveryOperatorOfTheTransformedGroupIsKept) {
  std::ifstream in(SUITE_TEST_DATA "/similar_transforms.txt");
  ASSERT_TRUE(in.good());
  struct transform_case {
    std::string name;
    mat3<float> m{};
    vec3<float> origin{};
    std::vector<std::string> source;
    std::vector<cs::Sym_Oper_Type> ops;
  };
  std::vector<transform_case> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("case ", 0) == 0) {
      std::vector<std::string> f;
      std::istringstream fields(line.substr(5));
      for (std::string x; std::getline(fields, x, '|');) f.push_back(x);
      transform_case c{f[0] + " [" + f[1] + "] (" + f[2] + ")", {}, {}, {}, {}};
      std::istringstream m(f[1]), o(f[2]);
      std::string x;
      for (int i = 0; i < 9 && m >> x; ++i) c.m(i / 3 + 1, i % 3 + 1) = fraction(x);
      for (float& v : c.origin)
        if (o >> x) v = fraction(x);
      cases.push_back(c);
    } else if (line.rfind("src ", 0) == 0) {
      cases.back().source.push_back(line.substr(4));
    } else if (line.rfind("op ", 0) == 0) {
      cases.back().ops.push_back(symmetry_test::op(line.substr(3)));
    }
  }
  ASSERT_GE(cases.size(), 16u);
  for (const transform_case& c : cases) {
    SCOPED_TRACE(c.name);
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(" ", g, std::span<const std::string>(c.source), static_cast<int>(c.source.size()), "GEN");
    ASSERT_FALSE(cs::err_symm) << trim(cs::err_symm_mess);
    cs::Space_Group_Type n;
    cs::similar_transf_sg(c.m, c.origin, g, n);
    EXPECT_FALSE(cs::err_symm) << trim(cs::err_symm_mess);
    EXPECT_TRUE(same_operators(operators_of(n), c.ops));
  }
}

// A basis in which the rotations of the group are not integral (the C cell
// of a hexagonal lattice, a' = a, b' = a + 2b), and one whose lattice no
// symbol describes (a' = 2a, centred by (1/2,0,0)), leave no group and say so.
TEST(SimilarTransformation, TransformationsThatNoRecordHoldsAreRefused) {
  struct Case {
    const char* symbol;
    mat3<float> m;
    const char* message;
  };
  const Case cases[] = {
      {"P 6/m m m", rows({1, 0, 0}, {1, 2, 0}, {0, 0, 1}), "Rotations not integral in the new basis on: similar_SG"},
      {"P 2/m", rows({2, 0, 0}, {0, 1, 0}, {0, 0, 1}), "The lattice of the new basis has no symbol (P) on: similar_SG"},
  };
  for (const Case& c : cases) {
    cs::Space_Group_Type n;
    cs::similar_transf_sg(c.m, {0, 0, 0}, group(c.symbol), n);
    EXPECT_TRUE(cs::err_symm) << c.symbol;
    EXPECT_EQ(trim(cs::err_symm_mess), c.message);
    EXPECT_EQ(n.Multiplicity, 0) << c.symbol;
  }
}

// ---------------------------------------------------------- tabulated settings

struct conv_result {
  cs::Space_Group_Type g;
  std::string table = std::string(35, 'q');
  std::string inverse = std::string(35, 'q');
};

conv_result change(cs::Space_Group_Type g, std::string_view from, std::string_view to) {
  conv_result r{std::move(g)};
  cs::setting_change_conv(from, to, r.g, r.table, r.inverse);
  return r;
}

// The "BC" texts of the centred groups take a primitive cell (C 2/c, I 41/a m
// d, F d -3 m): the way back takes the fractional inverse of their matrix.
TEST(ConventionalSetting, ThereAndBackGivesTheOperators) {
  for (const char* symbol :
       {"P 21/c", "P n m a", "P 4/n b m", "P 63/m m c", "P a -3", "C 2/c", "I 41/a m d", "F d -3 m"}) {
    const cs::Space_Group_Type g = group(symbol);
    for (const char* code : {"ML", "KO", "BC", "ZA"}) {
      const conv_result there = change(g, "IT", code);
      EXPECT_FALSE(cs::err_symm) << symbol << " " << code;
      EXPECT_EQ(trim(there.inverse), "x,y,z");
      const conv_result back = change(there.g, code, "it");
      EXPECT_FALSE(cs::err_symm) << symbol << " " << code;
      EXPECT_TRUE(same_operators(operators_of(back.g), operators_of(g))) << symbol << " " << code;
      EXPECT_EQ(trim(back.g.Setting_Info), "Changed from " + std::string(code) + " to IT");
    }
  }
}

TEST(ConventionalSetting, BetweenTwoTabulatedSettings) {
  const cs::Space_Group_Type g = group("P 21/c");
  const conv_result ko = change(g, "IT", "KO");
  const conv_result bc = change(ko.g, "KO", "BC");
  EXPECT_EQ(trim(bc.table), trim(change(g, "IT", "BC").table));
  EXPECT_EQ(trim(bc.inverse), "-y,-z+1/4,x+1/4");
  EXPECT_TRUE(same_operators(operators_of(bc.g), operators_of(change(g, "IT", "BC").g)));
}

// A table text T gives the coordinates in its setting from those of the
// reference setting, so an operator W of the reference group becomes T W T^-1
// there. Every text that keeps the cell (determinant 1 or -1) is checked so on
// the group of its row: the rotations and, modulo whole cells, the
// translations the table carries.
TEST(ConventionalSetting, EveryCellKeepingTextConjugatesTheReferenceGroup) {
  latx_symmetry_tables::set_system_equiv();
  int checked = 0;
  for (int n = 1; n <= 230; ++n) {
    const cs::Space_Group_Type g = group(std::to_string(n));
    const auto& row = latx_symmetry_tables::System_Equiv(n);
    const std::pair<const char*, std::string> texts[] = {
        {"ML", row.ml_transf}, {"KO", row.ko_transf}, {"BC", row.bc_transf}, {"ZA", row.za_transf}};
    for (const auto& [code, text] : texts) {
      const cs::Sym_Oper_Type t = symmetry_test::op(trim(text));
      const cs::mat3<int>& a = t.Rot_Mat;
      const int det = a(1, 1) * (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2)) -
                      a(1, 2) * (a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1)) +
                      a(1, 3) * (a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1));
      if (det != 1 && det != -1) continue;
      // the inverse of a unimodular matrix: its adjugate times the determinant
      cs::mat3<int> inv{};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          const int r1 = j % 3 + 1, r2 = (j + 1) % 3 + 1, c1 = i % 3 + 1, c2 = (i + 1) % 3 + 1;
          inv(i, j) = det * (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1));
        }
      std::vector<cs::Sym_Oper_Type> expected;
      for (int k = 1; k <= g.Multiplicity; ++k) {
        const cs::Sym_Oper_Type& w = g.SymOp(k);
        cs::Sym_Oper_Type c;
        for (int i = 1; i <= 3; ++i) {
          for (int j = 1; j <= 3; ++j)
            for (int p = 1; p <= 3; ++p)
              for (int q = 1; q <= 3; ++q) c.Rot_Mat(i, j) += a(i, p) * w.Rot_Mat(p, q) * inv(q, j);
          // T W T^-1 moves the point T(0) of the reference origin: t' = A w + t - R' t
          float v = t.Transl[i - 1];
          for (int p = 1; p <= 3; ++p) v += static_cast<float>(a(i, p)) * w.Transl[p - 1];
          c.Transl[i - 1] = v;
        }
        for (int i = 1; i <= 3; ++i)
          for (int p = 1; p <= 3; ++p) c.Transl[i - 1] -= static_cast<float>(c.Rot_Mat(i, p)) * t.Transl[p - 1];
        expected.push_back(c);
      }
      const conv_result there = change(g, "IT", code);
      ASSERT_FALSE(cs::err_symm) << n << " " << code;
      EXPECT_EQ(there.table, latx_string_utilities::fit_width(trim(text), 35)) << n << " " << code;
      EXPECT_TRUE(same_operators(operators_of(there.g), expected)) << n << " " << code << " '" << trim(text) << "'";
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4 * 230 - 58 - 16 - 7 * 3);  // all but the cell-changing texts
}

// The texts that change the cell, on the group of their row, against the
// operators that python3-cctbx gives in their setting
// (tests/data/setting_changes.txt, by scripts/gen_setting_change_fixture.py),
// modulo whole cells of the new setting; and back again where the edges of
// the new cell are lattice translations (the operators reduced in a smaller
// cell lose the centring that the way back needs).
TEST(ConventionalSetting, CellChangingTextsGiveTheOperatorsOfCctbx) {
  std::ifstream in(SUITE_TEST_DATA "/setting_changes.txt");
  ASSERT_TRUE(in.good());
  const auto distinct = [](const cs::Space_Group_Type& g) {
    std::vector<cs::Sym_Oper_Type> ops;
    for (int k = 1; k <= g.Multiplicity; ++k)
      if (!symmetry_test::in_group(g.SymOp(k), ops)) ops.push_back(g.SymOp(k));
    return ops;
  };
  int texts = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream head(line.substr(0, line.find('|')));
    int number = 0, edges = 0;
    std::string code, hall;
    head >> number >> code >> edges;
    std::getline(head >> std::ws, hall);
    std::vector<cs::Sym_Oper_Type> truth;
    std::istringstream ops(line.substr(line.find('|') + 1));
    for (std::string text; std::getline(ops, text, ';');) truth.push_back(symmetry_test::op(text));
    SCOPED_TRACE(std::to_string(number) + " " + code);
    const cs::Space_Group_Type g = group(std::to_string(number));
    ASSERT_EQ(trim(g.Hall_Symb), hall);
    const conv_result there = change(g, "IT", code);
    ASSERT_FALSE(cs::err_symm) << trim(cs::err_symm_mess);
    EXPECT_TRUE(same_operators(distinct(there.g), truth));
    ++texts;
    if (edges == 0) continue;
    const conv_result back = change(there.g, code, "IT");
    ASSERT_FALSE(cs::err_symm) << trim(cs::err_symm_mess);
    EXPECT_TRUE(same_operators(operators_of(back.g), operators_of(g)));
  }
  EXPECT_EQ(texts, 58 + 16 + 7 * 3);

  // Between two tabulated settings through a cell-changing text, whose
  // inverse has fractional coefficients.
  const conv_result c2c = change(group("C 2/c"), "IT", "BC");
  EXPECT_EQ(trim(c2c.table), " z-1/4,-x+y,-x-y");
  const conv_result ko = change(c2c.g, "BC", "KO");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_TRUE(same_operators(operators_of(ko.g), operators_of(change(group("C 2/c"), "IT", "KO").g)));
  const conv_result bc = change(ko.g, "KO", "BC");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(trim(bc.inverse), "-y/2-z/2,y/2-z/2,x-3/4");
  EXPECT_TRUE(same_operators(operators_of(bc.g), operators_of(c2c.g)));
  const conv_result i41 = change(change(group("I 41/a m d"), "IT", "ML").g, "ML", "BC");
  EXPECT_EQ(trim(i41.inverse), "-x/2+y/2+z/2,x/2-y/2+z/2,x/2+y/2-z/2-1/4");
}

TEST(ConventionalSetting, CodesThatChangeNothingOrFail) {
  cs::Space_Group_Type g = group("P 21/c");
  g.SymOp(2).Transl = {0.2f, -0.25f, 0.0f};
  conv_result r = change(g, "it", "IT");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(trim(r.g.Setting_Info), "Changed from IT to IT");
  EXPECT_EQ(r.table, std::string(35, ' '));
  EXPECT_EQ(r.inverse, std::string(35, ' '));
  EXPECT_FLOAT_EQ(r.g.SymOp(2).Transl[0], 0.2f);
  r = change(g, "ko", "KO");
  EXPECT_EQ(trim(r.g.Setting_Info), "Changed from KO to KO");

  // Unknown codes: operators only re-reduced to 24ths.
  r = change(g, "XX", "XX");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_NEAR(r.g.SymOp(2).Transl[0], 5.0f / 24.0f, 1.0e-6f);
  EXPECT_FLOAT_EQ(r.g.SymOp(2).Transl[1], 0.75f);
  EXPECT_EQ(trim(r.inverse), "x,y,z");

  r = change(g, "IT", "XX");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), "Inversion Matrix Failed");
  EXPECT_EQ(trim(r.g.Setting_Info), "Changed from IT to XX");
  EXPECT_EQ(r.g.SymopSymb(2), g.SymopSymb(2));

  r = change(g, "  ", "IT");
  EXPECT_EQ(trim(cs::err_symm_mess), " Blank Option");
  EXPECT_EQ(r.g.Setting_Info, g.Setting_Info);
  g.SG_Num = 0;
  r = change(g, "IT", "ML");
  EXPECT_EQ(trim(cs::err_symm_mess), " Space Group Not Defined...");
  EXPECT_EQ(r.g.Setting_Info, g.Setting_Info);
}

// The operator (R, t) carried by the change x' = P x + p: P R P^-1 and
// P t + p - P R P^-1 p; false when the rotation is not integral.
bool carried(const mat3<double>& P, const vec3<double>& p, const cs::Sym_Oper_Type& op, cs::Sym_Oper_Type& out) {
  mat3<double> R{};
  for (int k = 0; k < 9; ++k) R.e[k] = op.Rot_Mat.e[k];
  const mat3<double> C = latx_math_3d::matmul(latx_math_3d::matmul(P, R), latx_math_3d::invert(P));
  for (int k = 0; k < 9; ++k) {
    if (std::fabs(C.e[k] - std::round(C.e[k])) > 1e-6) return false;
    out.Rot_Mat.e[k] = static_cast<int>(std::lround(C.e[k]));
  }
  const vec3<double> Pt = latx_math_3d::matmul(P, vec3<double>{op.Transl[0], op.Transl[1], op.Transl[2]});
  const vec3<double> Cp = latx_math_3d::matmul(C, p);
  for (int i = 0; i < 3; ++i) out.Transl[i] = static_cast<float>(Pt[i] + p[i] - Cp[i]);
  return true;
}

// Whether the group holds the operator, modulo whole cells.
bool holds(const cs::Space_Group_Type& g, const cs::Sym_Oper_Type& op) {
  for (int k = 1; k <= g.Multiplicity; ++k) {
    if (!(g.SymOp(k).Rot_Mat == op.Rot_Mat)) continue;
    bool same = true;
    for (int i = 0; i < 3; ++i) {
      const double d = double(op.Transl[i]) - g.SymOp(k).Transl[i];
      same = same && std::fabs(d - std::round(d)) < 1e-4;
    }
    if (same) return true;
  }
  return false;
}

// Every tabulated setting is carried onto the setting its number builds, every
// operator onto one of that group: the rhombohedral settings and the cells of
// another centring too (A 1, F 1 2/m 1, B 1 21/c 1 through P 1 21/n 1, whose
// primitive cell halves c); a group and its subgroup, or two groups of one
// multiplicity but of two types, have none.
TEST(SettingChangeBetween, EverySettingGoesOntoTheSettingOfItsNumber) {
  latx_symmetry_tables::set_spgr_info();
  for (int h = 1; h <= latx_symmetry_tables::num_spgr_settings; ++h) {
    const latx_symmetry_tables::Spgr_Setting_Type& row = latx_symmetry_tables::Spgr_Info(h);
    SCOPED_TRACE(trim(row.Spg_HM));
    cs::Space_Group_Type from, to;
    cs::Set_SpaceGroup(row.Spg_Hall, from, std::nullopt, std::nullopt, "HAL");
    cs::Set_SpaceGroup(std::to_string(row.Spg_Num), to);
    mat3<double> P{};
    vec3<double> p{};
    ASSERT_TRUE(cs::Setting_Change_Between(from, to, P, p));
    for (int k = 1; k <= from.Multiplicity; ++k) {
      cs::Sym_Oper_Type image;
      ASSERT_TRUE(carried(P, p, from.SymOp(k), image)) << k;
      EXPECT_TRUE(holds(to, image)) << trim(from.SymopSymb(k));
    }
  }
  mat3<double> P{};
  vec3<double> p{};
  EXPECT_FALSE(cs::Setting_Change_Between(group("P 2 2 2"), group("P 4"), P, p));
  EXPECT_FALSE(cs::Setting_Change_Between(group("P 1"), group("P -1"), P, p));
  EXPECT_FALSE(cs::Setting_Change_Between(group("P 21/c"), group("C 2/c"), P, p));
}

TEST(InverseOperator, ProductWithTheInverseIsTheIdentity) {
  for (const char* text : {"-y,x-y,z+1/3", "z+1/4,-x,y+1/2", "-x+1/2,y,-z+3/4"}) {
    const cs::Sym_Oper_Type o = symmetry_test::op(text);
    cs::Sym_Oper_Type inv;
    cs::inverse_symm(o.Rot_Mat, o.Transl, inv.Rot_Mat, inv.Transl);
    EXPECT_FALSE(cs::err_symm);
    const cs::Sym_Oper_Type p = cs::product_symop(o, inv);
    EXPECT_TRUE(cs::equal_symop(p, symmetry_test::op("x,y,z"))) << text;
  }
  cs::Sym_Oper_Type inv;
  cs::inverse_symm(mat3<int>{}, {0.5f, 0, 0}, inv.Rot_Mat, inv.Transl);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), "Inversion Matrix Failed");
  EXPECT_EQ(inv.Transl[0], 0.0f);
}

}  // namespace
