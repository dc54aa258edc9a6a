// The group multiplication table and the displacement-parameter relations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// The rank of a set of linear equations on the six components.
int rank_of(std::vector<std::array<double, 6>> rows) {
  int rank = 0;
  for (int col = 0; col < 6 && rank < static_cast<int>(rows.size()); ++col) {
    std::size_t best = rank;
    for (std::size_t r = rank; r < rows.size(); ++r)
      if (std::abs(rows[r][col]) > std::abs(rows[best][col])) best = r;
    if (std::abs(rows[best][col]) < 1e-9) continue;
    std::swap(rows[rank], rows[best]);
    for (std::size_t r = rank + 1; r < rows.size(); ++r) {
      const double f = rows[r][col] / rows[rank][col];
      for (int j = 0; j < 6; ++j) rows[r][j] -= f * rows[rank][j];
    }
    ++rank;
  }
  return rank;
}

relations of(std::string_view text) {
  relations r{};
  cs::sym_b_relations_st(text, r.codes, r.multipliers);
  return r;
}

// Component k is free (code k, multiplier 1), zero (code k, multiplier 0),
// or m times a free component j (code j, multiplier m).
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
      // A fourfold axis along c: B22 = B11, and B12, B13, B23 vanish.
      {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},
      {"y,x,z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, 1}},
      // The threefold axis along [111]: each relation names the free component.
      {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
      // A threefold axis along c on hexagonal axes, R^T B R = B: B22 = B11,
      // B12 = -B11 / 2, and B13, B23 vanish.
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, -0.5f, 0, 0}},
      {"x-y,x,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, -0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    const relations r = of(c.op);
    EXPECT_FALSE(cs::err_symm) << c.op;
    EXPECT_EQ(r.codes, c.codes) << c.op;
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(r.multipliers[k], c.multipliers[k]) << c.op << " component " << k + 1;
  }
}

using tensor = std::array<std::array<double, 3>, 3>;

// The symmetric tensor of the components 11, 22, 33, 12, 13, 23.
tensor tensor_of(const std::array<double, 6>& b) {
  return {{{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}}};
}

// R^T B R.
tensor transformed(const cs::mat3<int>& r, const tensor& b) {
  tensor t{};
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) t[p][q] += r(k + 1, p + 1) * b[k][l] * r(l + 1, q + 1);
  return t;
}

// The dimension of the tensors that R^T B R leaves invariant, independently
// of the null space: the mean over the cyclic group of R of the trace of
// B -> R^T B R on the six components.
int invariant_dimension(const cs::mat3<int>& r) {
  cs::mat3<int> power = r;
  double traces = 0.0;
  int order = 0;
  for (;;) {
    ++order;
    for (int c = 0; c < 6; ++c) {
      std::array<double, 6> unit{};
      unit[c] = 1.0;
      const tensor t = transformed(power, tensor_of(unit));
      const int i[6] = {0, 1, 2, 0, 0, 1}, j[6] = {0, 1, 2, 1, 2, 2};
      traces += t[i[c]][j[c]];
    }
    if (power == latx_math_3d::identity3<int>() || order == 12) break;
    cs::mat3<int> next{};
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b)
        for (int k = 1; k <= 3; ++k) next(a, b) += power(a, k) * r(k, b);
    power = next;
  }
  return static_cast<int>(std::lround(traces / order));
}

// The components that the codes give, the free ones set to the values given.
std::array<double, 6> components_of(const relations& r, const std::array<double, 6>& free_values) {
  std::array<double, 6> b{};
  for (int k = 0; k < 6; ++k) b[k] = r.multipliers[k] * free_values[r.codes[k] - 1];
  return b;
}

// Every rotation of the cubic and hexagonal holohedries (the 36 rotations of
// the table and their products with the inversion) is decided; every tensor
// that its codes allow is invariant, R^T B R = B; the codes leave as many
// components free as the invariant tensors have dimensions; and each
// relation names a free component.
TEST(DisplacementRelations, EveryRotationOfTheHolohedriesKeepsTheTensorsItAllows) {
  for (int n = 1; n <= 36; ++n)
    for (const int sign : {1, -1}) {
      cs::mat3<int> r = cs::Standard_Rotation_Table(n);
      for (int& e : r.e) e *= sign;
      relations rel{};
      cs::sym_b_relations_op(r, rel.codes, rel.multipliers);
      SCOPED_TRACE("rotation " + std::to_string(sign * n));
      ASSERT_FALSE(cs::err_symm);
      int free = 0;
      for (int k = 0; k < 6; ++k) {
        const int j = rel.codes[k] - 1;
        ASSERT_TRUE(j >= 0 && j < 6);
        if (rel.multipliers[k] != 0.0f) {
          EXPECT_TRUE(rel.codes[j] == j + 1 && rel.multipliers[j] == 1.0f) << "component " << k + 1;
        }
        free += rel.codes[k] == k + 1 && rel.multipliers[k] == 1.0f;
      }
      EXPECT_EQ(free, invariant_dimension(r));
      const tensor b = tensor_of(components_of(rel, {2, 3, 5, 7, 11, 13}));
      const tensor t = transformed(r, b);
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(t[p][q], b[p][q], 1e-12) << p + 1 << q + 1;
    }
}

// The tensors that python3-cctbx allows on special positions of groups of
// every lattice (tests/data/adp_site_constraints.txt) meet the relations of
// each rotation of the site, and the relations of the site's rotations
// together leave as many of them as cctbx counts. cctbx's u* of an image
// under R is R u* R^T, so that its tensors meet the relations of R^T B R = B
// for the transposed rotations; on axes at right angles the two agree.
TEST(DisplacementRelations, RelationsOfTheSiteRotationsAgreeWithCctbx) {
  std::ifstream in(SUITE_TEST_DATA "/adp_site_constraints.txt");
  ASSERT_TRUE(in.good());
  struct site {
    std::string name;
    int independent = 0;
    std::vector<cs::mat3<int>> rotations;
    std::vector<std::array<double, 6>> basis;
  };
  std::vector<site> sites;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("site ", 0) == 0) {
      sites.push_back({line.substr(5, line.rfind('|') - 5), std::stoi(line.substr(line.rfind('|') + 1)), {}, {}});
    } else if (line.rfind("rot ", 0) == 0) {
      cs::mat3<int> r{};
      cs::read_xsym(line.substr(4), 1, r);
      sites.back().rotations.push_back(r);
    } else if (line.rfind("basis ", 0) == 0) {
      std::istringstream values(line.substr(6));
      std::array<double, 6> b{};
      for (double& x : b) values >> x;
      sites.back().basis.push_back(b);
    }
  }
  ASSERT_GE(sites.size(), 40u);
  for (const site& s : sites) {
    SCOPED_TRACE(s.name);
    // The relations of every rotation as equations on the six components.
    std::vector<std::array<double, 6>> equations;
    for (const cs::mat3<int>& r : s.rotations) {
      relations rel{};
      cs::sym_b_relations_op(latx_math_3d::transpose(r), rel.codes, rel.multipliers);
      ASSERT_FALSE(cs::err_symm);
      for (int k = 0; k < 6; ++k) {
        const int j = rel.codes[k] - 1;
        if (j == k && rel.multipliers[k] == 1.0f) continue;
        std::array<double, 6> e{};
        e[k] += 1.0;
        e[j] -= rel.multipliers[k];
        equations.push_back(e);
      }
      for (const std::array<double, 6>& b : s.basis)
        for (int k = 0; k < 6; ++k)
          EXPECT_NEAR(b[k], rel.multipliers[k] * b[rel.codes[k] - 1], 1e-9) << "component " << k + 1;
    }
    EXPECT_EQ(6 - rank_of(equations), s.independent);
  }
}

// A matrix whose invariant tensors need components that combine two free
// ones (B33 = 2 B11 + B22, B23 = B11 + B22), which the codes cannot write,
// leaves them undecided and fails, with the relations it can write kept; a
// text that reads as a zero matrix leaves no tensor but zero.
TEST(DisplacementRelations, UndecidedComponentsAndUnreadableTexts) {
  cs::mat3<int> r{};
  const int m[3][3] = {{-1, -1, -1}, {-1, -1, 0}, {1, 0, -1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = m[i - 1][j - 1];
  std::array<int, 6> codes{};
  std::array<float, 6> multipliers{};
  cs::sym_b_relations_op(r, codes, multipliers);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), "Symmetry relations in B Factors are wrong!");
  EXPECT_EQ(codes, (std::array<int, 6>{1, 2, -1, 1, 1, -1}));
  EXPECT_EQ(multipliers, (std::array<float, 6>{1, 1, 0, -0.5f, -0.5f, 0}));

  const relations zero = of("0,0,0");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(zero.codes, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(zero.multipliers, (std::array<float, 6>{}));
}

}  // namespace
