// The group multiplication table and the displacement-parameter relations.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "symmetry_test_groups.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
using latx_string_utilities::trim;

// A record of the operators (all, in record order) on the lattice of the letter.
cs::Space_Group_Type record_of(std::initializer_list<std::string_view> ops, int reduced, int centre_kind,
                               std::string_view letter, std::string_view symbol = "Test") {
  cs::Space_Group_Type g;
  g.Latt_Symb = std::string(letter);
  g.HM_Symb = std::string(symbol) + std::string(20 - symbol.size(), ' ');
  g.Multiplicity = static_cast<int>(ops.size());
  g.Num_Red_Ops = reduced;
  g.Centre_Kind = centre_kind;
  g.SymOp.allocate(latx::bounds{1, g.Multiplicity});
  int k = 0;
  for (std::string_view op : ops) g.SymOp(++k) = symmetry_test::op(op);
  return g;
}

latx::barray2<int> table_of(const cs::Space_Group_Type& g, std::optional<bool> full = std::nullopt, int size = 0) {
  const int n = size > 0 ? size : g.Multiplicity;
  latx::barray2<int> t(n, n);
  t.fill(-7);
  cs::set_spg_mult_table(g, t, full);
  return t;
}

// Every row and every column of the leading n x n block holds 1..n once.
::testing::AssertionResult latin_square(const latx::barray2<int>& t, int n) {
  for (int a = 1; a <= n; ++a) {
    std::set<int> row, column;
    for (int b = 1; b <= n; ++b) {
      row.insert(t(a, b));
      column.insert(t(b, a));
    }
    if (static_cast<int>(row.size()) != n || *row.begin() != 1 || *row.rbegin() != n)
      return ::testing::AssertionFailure() << "row " << a;
    if (static_cast<int>(column.size()) != n || *column.begin() != 1 || *column.rbegin() != n)
      return ::testing::AssertionFailure() << "column " << a;
  }
  return ::testing::AssertionSuccess();
}

TEST(MultiplicationTable, CentricGroupOfTwo) {
  const latx::barray2<int> t = table_of(record_of({"x,y,z", "-x,-y,-z"}, 1, 2, "P"));
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(t(1, 1), 1);
  EXPECT_EQ(t(1, 2), 2);
  EXPECT_EQ(t(2, 1), 2);
  EXPECT_EQ(t(2, 2), 1);
}

TEST(MultiplicationTable, CompleteGroupsAreLatinSquares) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup("P 41 21 2", g);
  latx::barray2<int> t = table_of(g);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_TRUE(latin_square(t, 8));
  // Entry (j, i) is the product of operator j after operator i.
  const cs::Sym_Oper_Type p = cs::product_symop(g.SymOp(3), g.SymOp(5));
  EXPECT_EQ(p.Rot_Mat, g.SymOp(t(3, 5)).Rot_Mat);

  cs::Set_SpaceGroup("F d -3 m", g);
  t = table_of(g);  // reduced operators and their partners, centrings as lattice translations
  EXPECT_FALSE(cs::err_symm);
  EXPECT_TRUE(latin_square(t, 48));
}

TEST(MultiplicationTable, CentringWithAndWithoutFull) {
  const cs::Space_Group_Type g =
      record_of({"x,y,z", "-x,-y+1/2,z", "x+1/2,y+1/2,z", "-x+1/2,-y,z"}, 2, 1, "C");
  latx::barray2<int> t = table_of(g, true);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(t(3, 3), 1);  // (1, 1, 0) is a whole-cell translation
  EXPECT_TRUE(latin_square(t, 4));
  t = table_of(g);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(t(2, 2), 1);
  EXPECT_EQ(t(3, 3), 0);  // only the reduced operators take part
}

TEST(MultiplicationTable, ProductsMatchedThroughTheCentringVector) {
  cs::Space_Group_Type g = record_of({"x,y,z", "-y+1/2,x+1/2,z+1/2", "-x,-y,z", "y,-x,z"}, 4, 1, "I");
  latx::barray2<int> t = table_of(g);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(t(2, 3), 4);  // y,-x,z + (1/2,1/2,1/2)
  EXPECT_TRUE(latin_square(t, 4));
  g.Latt_Symb = "P";
  t = table_of(g);
  EXPECT_TRUE(cs::err_symm);
}

TEST(MultiplicationTable, ZLatticeUsesTheCurrentLattice) {
  latx::barray2<float> vectors(3, 1);
  vectors(3, 1) = 0.5f;
  const cs::Space_Group_Type g = record_of({"x,y,z", "-x,-y,z+1/2", "-x,-y,z"}, 3, 1, "Z");
  cs::latsym("Z", 1, &vectors);
  latx::barray2<int> t = table_of(g);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(t(2, 3), 1);
  cs::latsym("P");
  t = table_of(g);
  EXPECT_TRUE(cs::err_symm);
}

TEST(MultiplicationTable, IncompleteListFails) {
  const latx::barray2<int> t = table_of(record_of({"x,y,z", "y,-x,z"}, 2, 1, "P", "P 4 cut"));
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), " Problems constructing the multiplication Table of the space group: P 4 cut");
  EXPECT_EQ(t(1, 1), 1);
  EXPECT_EQ(t(1, 2), 2);
  EXPECT_EQ(t(2, 1), 2);
  EXPECT_EQ(t(2, 2), 0);
}

TEST(MultiplicationTable, TooSmallATableIsRefused) {
  const cs::Space_Group_Type g = record_of({"x,y,z", "-x,-y,-z"}, 1, 2, "P");
  const latx::barray2<int> t = table_of(g, std::nullopt, 1);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(t(1, 1), 0);
}

// ------------------------------------------------ displacement relations

struct relations {
  std::array<int, 6> codes;
  std::array<float, 6> multipliers;
};

relations of(std::string_view text) {
  relations r{};
  cs::sym_b_relations_st(text, r.codes, r.multipliers);
  return r;
}

TEST(DisplacementRelations, OperatorsOfTheHolohedries) {
  struct Case {
    const char* op;
    std::array<int, 6> codes;
    std::array<float, 6> multipliers;
  };
  const Case cases[] = {
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"-y,x,z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 0, 1, -1}},
      {"y,x,z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, 1}},
      {"z,x,y", {1, 1, 1, 4, 4, 5}, {1, 1, 1, 1, 1, 1}},
      {"-y,x-y,z", {1, 1, 3, 2, 5, 5}, {1, 1, 1, -0.5f, 1, -0.5f}},
  };
  for (const Case& c : cases) {
    const relations r = of(c.op);
    EXPECT_FALSE(cs::err_symm) << c.op;
    EXPECT_EQ(r.codes, c.codes) << c.op;
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(r.multipliers[k], c.multipliers[k]) << c.op << " component " << k + 1;
  }
}

TEST(DisplacementRelations, EveryTabulatedRotationIsDecided) {
  for (int n = 1; n <= 36; ++n)
    for (const int sign : {1, -1}) {
      cs::mat3<int> r = cs::Standard_Rotation_Table(n);
      for (int& e : r.e) e *= sign;
      std::array<int, 6> codes{};
      std::array<float, 6> multipliers{};
      cs::sym_b_relations_op(r, codes, multipliers);
      EXPECT_FALSE(cs::err_symm) << "rotation " << sign * n;
    }
}

TEST(DisplacementRelations, UndecidedComponentsAndUnreadableTexts) {
  cs::mat3<int> r{};
  const int m[3][3] = {{-1, -1, -1}, {-1, -1, 0}, {-1, 0, -1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = m[i - 1][j - 1];
  std::array<int, 6> codes{};
  std::array<float, 6> multipliers{};
  cs::sym_b_relations_op(r, codes, multipliers);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), "Symmetry relations in B Factors are wrong!");
  EXPECT_EQ(codes[1], -1);
  EXPECT_EQ(codes[2], -1);
  EXPECT_EQ(codes[5], -1);

  const relations zero = of("0,0,0");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(zero.codes, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(zero.multipliers, (std::array<float, 6>{}));
}

}  // namespace
