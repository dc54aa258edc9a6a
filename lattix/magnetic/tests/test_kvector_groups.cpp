// Propagation-vector equivalence, the group of k with its star, and its listing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_kvector_groups.h"
#include "latx_string_utilities.h"
#include "magnetic_test_support.h"

namespace {

namespace kg = latx_kvector_groups;
namespace cs = latx_crystallographic_symmetry;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

cs::Space_Group_Type group(std::string_view symbol) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(cs::err_symm) << symbol;
  return g;
}

vec3<float> times(const vec3<float>& k, const mat3<int>& r) {
  vec3<float> out{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) out[j - 1] += k[i - 1] * static_cast<float>(r(i, j));
  return out;
}

// k R - k is a vector of the reciprocal lattice of the centring type, by the parity rules.
bool invariant(const vec3<float>& k, const mat3<int>& r, char lattice) {
  const vec3<float> d = times(k, r);
  int h[3];
  for (int i = 0; i < 3; ++i) {
    const float x = d[i] - k[i];
    if (std::fabs(x - std::round(x)) > 1.0e-4f) return false;
    h[i] = static_cast<int>(std::lround(x));
  }
  switch (lattice) {
    case 'I': return (h[0] + h[1] + h[2]) % 2 == 0;
    case 'F': return (h[0] + h[1]) % 2 == 0 && (h[1] + h[2]) % 2 == 0;
    case 'C': return (h[0] + h[1]) % 2 == 0;
    default: return true;
  }
}

TEST(KVectorEquivalence, LatticeTypes) {
  struct lattice_case {
    vec3<float> k;
    std::string lattices_true, lattices_false;
  };
  const std::vector<lattice_case> minus_k = {
      {{0.0f, 0.0f, 0.0f}, "PABCIRFpf", "X"},
      {{0.5f, 0.0f, 0.0f}, "PAa", "BCIF"},
      {{0.5f, 0.5f, 0.5f}, "PABCF", "I"},
      {{0.26f, 0.0f, 0.0f}, "", "PABCIRF"},
  };
  for (const lattice_case& c : minus_k) {
    for (char l : c.lattices_true) EXPECT_TRUE(kg::K_Equiv_Minus_K(c.k, std::string(1, l))) << l << c.k[0];
    for (char l : c.lattices_false) EXPECT_FALSE(kg::K_Equiv_Minus_K(c.k, std::string(1, l))) << l << c.k[0];
  }
  const vec3<float> zero{};
  const std::vector<lattice_case> differences = {
      {{1.0f, 1.0f, 0.0f}, "ICcP", "AF"},
      {{1.0f, 0.0f, 1.0f}, "RB", "AC"},
      {{0.0f, 1.0f, 0.0f}, "P", "RIF"},
      {{0.0f, 0.0f, 0.0f}, "PABCIRF", "Q"},
  };
  for (const lattice_case& c : differences) {
    for (char l : c.lattices_true) EXPECT_TRUE(kg::K_Equiv_Lattice(c.k, zero, std::string(1, l))) << l;
    for (char l : c.lattices_false) EXPECT_FALSE(kg::K_Equiv_Lattice(c.k, zero, std::string(1, l))) << l;
  }
}

TEST(GroupOfK, StarTimesGroupOfKIsThePointGroup) {
  struct k_case {
    std::string group;
    vec3<float> k;
    int point_order;  // |G_0|, International Tables
    int gk_order;     // order of the little co-group
  };
  const std::vector<k_case> cases = {
      {"P m -3 m", {0.0f, 0.0f, 0.0f}, 48, 48},   {"P m -3 m", {0.5f, 0.0f, 0.0f}, 48, 16},
      {"P m -3 m", {0.5f, 0.5f, 0.0f}, 48, 16},   {"P m -3 m", {0.5f, 0.5f, 0.5f}, 48, 48},
      {"P m -3 m", {0.0f, 0.0f, 0.3f}, 48, 8},    {"P m -3 m", {0.1f, 0.2f, 0.3f}, 48, 1},
      {"P 4/m m m", {0.5f, 0.5f, 0.0f}, 16, 16},  {"I 4/m m m", {0.5f, 0.5f, 0.0f}, 16, 8},
      {"P 2 2 2", {0.1f, 0.2f, 0.3f}, 4, 1},      {"P 6/m m m", {1.0f / 3, 1.0f / 3, 0.0f}, 24, 12},
      {"F m -3 m", {1.0f, 0.0f, 0.0f}, 48, 16},   {"P n m a", {0.0f, 0.0f, 0.5f}, 8, 8},
  };
  for (const k_case& c : cases) {
    const cs::Space_Group_Type g = group(c.group);
    kg::Group_K_Type gk;
    kg::Build_Group_Of_K(c.k, g, gk);
    SCOPED_TRACE(c.group + " k = " + std::to_string(c.k[0]) + "," + std::to_string(c.k[1]) + "," +
                 std::to_string(c.k[2]));
    EXPECT_EQ(gk.gk_op_count, c.gk_order);
    EXPECT_EQ(gk.star_count * gk.gk_op_count, c.point_order);
    // G_k is exactly the set of examined operators that leave k invariant.
    const int examined = g.Centre_Kind == 1 ? g.Num_Red_Ops : 2 * g.Num_Red_Ops;
    std::vector<bool> in_gk(static_cast<std::size_t>(examined + 1), false);
    for (int i = 1; i <= gk.gk_op_count; ++i) in_gk[static_cast<std::size_t>(gk.op_positions(i))] = true;
    for (int i = 1; i <= examined; ++i)
      EXPECT_EQ(in_gk[static_cast<std::size_t>(i)], invariant(c.k, g.SymOp(i).Rot_Mat, g.Latt_Symb[0])) << i;
    // Every examined operator is in exactly one coset, under its arm.
    int listed = 0;
    for (int m = 1; m <= gk.star_count; ++m)
      for (int row = 1; row <= 48 && gk.coset_ops(row, m) != 0; ++row) {
        ++listed;
        const vec3<float> arm{gk.star_arms(1, m), gk.star_arms(2, m), gk.star_arms(3, m)};
        EXPECT_TRUE(kg::K_Equiv_Lattice(times(c.k, g.SymOp(gk.coset_ops(row, m)).Rot_Mat), arm, g.Latt_Symb));
      }
    EXPECT_EQ(listed, examined);
  }
}

TEST(GroupOfK, MinusKAndTheImageTest) {
  kg::Group_K_Type gk;
  EXPECT_FALSE(kg::K_Equiv_Under_Gk({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, gk));
  const cs::Space_Group_Type p222 = group("P 2 2 2");
  kg::Build_Group_Of_K({0.1f, 0.2f, 0.3f}, p222, gk);
  EXPECT_FALSE(gk.minus_k_equivalent);
  EXPECT_EQ(gk.star_count, 4);
  kg::Build_Group_Of_K({0.5f, 0.0f, 0.0f}, p222, gk);
  EXPECT_TRUE(gk.minus_k_equivalent);
  kg::Build_Group_Of_K({0.0f, 0.0f, 0.3f}, p222, gk);
  EXPECT_TRUE(kg::K_Equiv_Under_Gk({0.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 0.3f}, gk));
  EXPECT_FALSE(kg::K_Equiv_Under_Gk({0.0f, 0.0f, 1.3f}, {0.0f, 0.0f, 0.3f}, gk));  // no lattice vector subtracted
  EXPECT_FALSE(kg::K_Equiv_Under_Gk({0.0f, 0.0f, -0.3f}, {0.0f, 0.0f, 0.3f}, gk, true));

  // The fourfold axis keeps k = (1/2,1/2,0) in P but not in I; arms are kept as computed.
  kg::Build_Group_Of_K({0.5f, 0.5f, 0.0f}, group("I 4/m m m"), gk);
  EXPECT_EQ(gk.star_count, 2);
  bool unreduced = false;
  for (int m = 1; m <= gk.star_count; ++m) unreduced = unreduced || (gk.star_arms(1, m) == 0.5f && gk.star_arms(2, m) == -0.5f);
  EXPECT_TRUE(unreduced);

  // A second build replaces the first completely.
  const cs::Space_Group_Type pm3m = group("P m -3 m");
  kg::Group_K_Type fresh, reused;
  kg::Build_Group_Of_K({0.1f, 0.2f, 0.3f}, pm3m, reused);
  kg::Build_Group_Of_K({0.5f, 0.0f, 0.0f}, pm3m, reused);
  kg::Build_Group_Of_K({0.5f, 0.0f, 0.0f}, pm3m, fresh);
  EXPECT_EQ(reused.op_positions, fresh.op_positions);
  EXPECT_EQ(reused.coset_ops, fresh.coset_ops);
  EXPECT_EQ(reused.star_count, fresh.star_count);
}

TEST(GroupOfK, SpaceGroupOfTheGroupOfK) {
  struct case_k {
    std::string group;
    vec3<float> k;
    int multiplicity;
    int lattice_points;
  };
  for (const case_k& c : {case_k{"P m -3 m", {0.0f, 0.0f, 0.3f}, 8, 1}, case_k{"P 2 2 2", {0.1f, 0.2f, 0.3f}, 1, 1},
                          case_k{"I 4/m m m", {0.0f, 0.0f, 0.3f}, 16, 2}, case_k{"P m -3 m", {0.0f, 0.0f, 0.0f}, 48, 1}}) {
    kg::Group_K_Type gk;
    kg::Build_Group_Of_K(c.k, group(c.group), gk);
    cs::Space_Group_Type out;
    kg::Group_K_As_SpaceGroup(gk, out);
    EXPECT_EQ(out.Multiplicity, c.multiplicity) << c.group;
    EXPECT_EQ(out.Num_Latt, c.lattice_points) << c.group;
  }
}

TEST(GroupOfKListing, StarCosetsAndClosingNote) {
  kg::Group_K_Type gk;
  kg::Build_Group_Of_K({0.1f, 0.2f, 0.3f}, group("P 2 2 2"), gk);
  const std::vector<std::string> lines = magnetic_test::lines_of([&](int u) { kg::Write_Group_K(gk, u); });
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "      PROPAGATION VECTOR GROUP INFORMATION");
  EXPECT_EQ(lines[4], " => The input propagation vector is: K=(  0.1000  0.2000  0.3000 )");
  EXPECT_EQ(lines[5], " => K .. IS NOT .. equivalent to -K ");
  EXPECT_EQ(lines[8], " => The star of K is formed by the following   4 vectors:");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], std::string(11, ' ') + "k_1  = (  0.1000  0.2000  0.3000 )    Op: (  1) x,y,z");
  EXPECT_EQ(lines[13].substr(0, 19), std::string(11, ' ') + "k_2  = (");
  EXPECT_EQ(lines[13].substr(43, 11), " )    Op: (");
  const auto gk_title = std::find(lines.begin(), lines.end(), " => G_k has the following symmetry operators: ");
  ASSERT_NE(gk_title, lines.end());
  EXPECT_EQ(gk_title[2], "      1 SYMM(  1) = x,y,z");
  EXPECT_EQ(lines[lines.size() - 5], " => The original space group is non-centrosymmetric and K is not equivalent to -K");
  EXPECT_EQ(lines.back(), "");

  // A centrosymmetric parent: the mark of -k, the coset lines of G_k and no closing note.
  kg::Build_Group_Of_K({0.5f, 0.0f, 0.0f}, group("P m -3 m"), gk);
  const std::vector<std::string> cubic = magnetic_test::lines_of([&](int u) { kg::Write_Group_K(gk, u); });
  EXPECT_EQ(cubic[5], " => K .. IS .. equivalent to -K ");
  EXPECT_EQ(cubic[11].substr(0, 19), "  Eqv. -K: k_1  = (");
  EXPECT_EQ(cubic[12].substr(0, 54), std::string(49, ' ') + "Op: (");
  const std::size_t arrow = cubic[12].find("  -> ( ");
  for (int row = 13; row < 26; ++row) EXPECT_EQ(cubic[static_cast<std::size_t>(row)].find("  -> ( "), arrow) << row;
  EXPECT_EQ(std::find(cubic.begin(), cubic.end(),
                      " => The original space group is non-centrosymmetric and K is not equivalent to -K"),
            cubic.end());

  // Stars of ten arms or more: every label takes four columns.
  kg::Build_Group_Of_K({0.1f, 0.2f, 0.3f}, group("P m -3 m"), gk);
  const std::vector<std::string> star = magnetic_test::lines_of([&](int u) { kg::Write_Group_K(gk, u); });
  const auto k9 = std::find_if(star.begin(), star.end(), [](const std::string& l) { return l.find("k_9 ") != l.npos; });
  const auto k10 = std::find_if(star.begin(), star.end(), [](const std::string& l) { return l.find("k_10") != l.npos; });
  ASSERT_NE(k9, star.end());
  ASSERT_NE(k10, star.end());
  EXPECT_EQ(k9->find(" = ("), k10->find(" = ("));
  EXPECT_EQ(k10->find(" = ("), 15u);
}

}  // namespace
