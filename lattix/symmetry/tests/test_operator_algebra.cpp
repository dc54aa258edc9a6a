// Operator algebra: products, inverses, equality tests and group closure.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "symmetry_test_groups.h"

namespace cs = latx_crystallographic_symmetry;
using symmetry_test::generate_group;
using symmetry_test::op;

namespace {

// Takes only the rotation from the text: any translation written in it is overwritten. The tests
// use this to compare shifts such as 1.9e-4 or -0.25 exactly as given.
cs::Sym_Oper_Type with_translation(std::string_view text, cs::vec3<float> t) {
  cs::Sym_Oper_Type o = op(text);
  o.Transl = t;
  return o;
}

// The generators member does not own its texts. Its backing array lives as long as the braced case
// it is written in, so a case copied out of the test would keep a dangling list.
struct group_case {
  const char* name;
  std::initializer_list<std::string_view> generators;
  std::size_t order;  // general multiplicity in the International Tables
};

// Generators of the International Tables close, under products reduced
// modulo integer translations, into groups of the tabulated orders.
TEST(OperatorAlgebra, GeneratorsCloseIntoGroupsOfTabulatedOrder) {
  // Centring translations are listed as generators too, so they multiply the order: F m -3 m has 4
  // lattice points times 48 rotations, 192, and R -3 c has 3 times 12, 36.
  const group_case cases[] = {
      {"P 21/c", {"-x,y+1/2,-z+1/2", "-x,-y,-z"}, 4},
      {"P n m a", {"-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "-x,-y,-z"}, 8},
      {"P 4/n m m", {"-x+1/2,-y+1/2,z", "-y+1/2,x,z", "-x,y+1/2,-z", "-x,-y,-z"}, 16},
      {"R -3 c", {"x+2/3,y+1/3,z+1/3", "-y,x-y,z", "y,x,-z+1/2", "-x,-y,-z"}, 36},
      {"P 6/m m m", {"-y,x-y,z", "-x,-y,z", "y,x,-z", "-x,-y,-z"}, 24},
      {"F m -3 m", {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2", "-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z", "-x,-y,-z"}, 192},
      {"F d -3 m", {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2", "-x+3/4,-y+1/4,z+1/2", "-x+1/4,y+1/2,-z+3/4", "z,x,y",
                    "y+3/4,x+1/4,-z+1/2", "-x,-y,-z"}, 192},
      {"I a -3 d", {"x+1/2,y+1/2,z+1/2", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "z,x,y", "y+3/4,x+1/4,-z+1/4",
                    "-x,-y,-z"}, 96},
  };
  for (const group_case& c : cases) {
    const std::vector<cs::Sym_Oper_Type> g = generate_group(c.generators);
    EXPECT_EQ(g.size(), c.order) << c.name;
    // The right count alone would not prove closure, so each ordered pair is multiplied, 192 * 192
    // = 36864 products for the F groups. ASSERT ends the whole test at the first product outside
    // the group, while the size check above lets the loop go on.
    for (const cs::Sym_Oper_Type& a : g)
      for (const cs::Sym_Oper_Type& b : g) ASSERT_TRUE(symmetry_test::in_group(cs::product_symop(a, b), g)) << c.name;
  }
}

// Every operator of a group has its inverse in the group: the product of the
// two is the identity up to an integer translation.
TEST(OperatorAlgebra, EveryOperatorHasItsInverseInTheGroup) {
  const std::vector<cs::Sym_Oper_Type> g =
      generate_group({"-x+1/2,-y+1/2,z", "-y+1/2,x,z", "-x,y+1/2,-z", "-x,-y,-z"});
  const cs::Sym_Oper_Type identity = op("x,y,z");
  for (const cs::Sym_Oper_Type& a : g) {
    // Counting finds both errors: 0 means a missing inverse, and 2 would mean that one operator is
    // in the list twice, differing by a lattice translation. The "P" comparison is needed because
    // -x,y+1/2,-z applied twice gives y+1, which is the identity only modulo integers.
    int inverses = 0;
    for (const cs::Sym_Oper_Type& b : g)
      if (cs::equiv_symop(cs::product_symop(a, b), identity, "P")) {
        ++inverses;
        EXPECT_TRUE(cs::equiv_symop(cs::product_symop(b, a), identity, "P"));
      }
    EXPECT_EQ(inverses, 1);
  }
}

TEST(OperatorAlgebra, ProductsAndApplication) {
  const cs::Sym_Oper_Type screw = op("-x,y+1/2,-z+1/2");
  // Fixes the order of the factors: the right one acts first. Inversion and then the screw gives
  // x,-y+1/2,z+1/2; the other order would give x,-y-1/2,z-1/2, which equal_symop tells apart.
  EXPECT_TRUE(cs::equal_symop(cs::product_symop(screw, op("-x,-y,-z")), op("x,-y+1/2,z+1/2")));
  EXPECT_TRUE(cs::equal_symop(cs::product_symop(op("-y,x-y,z+1/3"), op("-y,x-y,z+1/3")),
                              op("-x+y,-x,z+2/3")));
  const cs::Sym_Oper_Type a = with_translation("x,y,z", {0.75f, -0.25f, 0.0f});
  const cs::Sym_Oper_Type b = with_translation("x,y,z", {0.5f, -0.25f, 0.0f});
  // By default sym_prod brings the sum into [0,1): 0.75+0.5 = 1.25 becomes 0.25, and -0.25-0.25 =
  // -0.5 becomes 0.5. With false, and in product_symop, the sum stays as it is. Quarters are exact
  // in binary, so exact comparison works here.
  EXPECT_EQ(cs::sym_prod(a, b).Transl, (cs::vec3<float>{0.25f, 0.5f, 0.0f}));
  EXPECT_EQ(cs::sym_prod(a, b, false).Transl, (cs::vec3<float>{1.25f, -0.5f, 0.0f}));
  EXPECT_EQ(cs::product_symop(a, b).Transl, (cs::vec3<float>{1.25f, -0.5f, 0.0f}));
  EXPECT_EQ(cs::applyso(op("-y,x-y,z+1/2"), {0.25f, 0.5f, 0.125f}), (cs::vec3<float>{-0.5f, -0.25f, 0.625f}));
}

TEST(OperatorAlgebra, EqualityWithinToleranceAndModuloLattice) {
  const cs::Sym_Oper_Type zero = with_translation("x,y,z", {0.0f, 0.0f, 0.0f});
  const cs::Sym_Oper_Type one = with_translation("x,y,z", {1.0f, 0.0f, 0.0f});
  EXPECT_FALSE(cs::equal_symop(zero, one));
  EXPECT_TRUE(cs::equiv_symop(zero, one, "P"));
  // This pair brackets the tolerance on a translation component between 1.9e-4 and 2.1e-4.
  EXPECT_TRUE(cs::equal_symop(zero, with_translation("x,y,z", {0.0f, 1.9e-4f, 0.0f})));
  EXPECT_FALSE(cs::equal_symop(zero, with_translation("x,y,z", {0.0f, 0.0f, 2.1e-4f})));
  EXPECT_FALSE(cs::equal_symop(zero, op("-x,y,z")));

  const cs::Sym_Oper_Type c_shift = with_translation("x,y,z", {0.5f, 0.5f, 0.0f});
  const struct { const char* lattice; bool equivalent; } cases[] = {
      {"C", true}, {"c", true}, {"F", true}, {"C ", true}, {"A", false}, {"I", false}, {"P", false}, {"z", false}};
  for (const auto& c : cases) EXPECT_EQ(cs::equiv_symop(zero, c_shift, c.lattice), c.equivalent) << c.lattice;
  // Centring excuses a difference in translation, not one in rotation.
  EXPECT_FALSE(cs::equiv_symop(op("-x,y,z"), c_shift, "C"));
}

TEST(OperatorAlgebra, IsNewOpLooksAtTheFirstNOnly) {
  const std::vector<cs::Sym_Oper_Type> list{op("x,y,z"), op("-x,-y,z"), op("-x,y,-z")};
  EXPECT_TRUE(cs::is_new_op(op("-x,y,-z"), 0, list));
  EXPECT_TRUE(cs::is_new_op(op("-x,y,-z"), 2, list));
  EXPECT_FALSE(cs::is_new_op(op("-x,y,-z"), 3, list));
  // A count beyond the 3 entries must stop at the end of the list, whether or not the operator is
  // found.
  EXPECT_FALSE(cs::is_new_op(op("-x,y,-z"), 10, list));
  EXPECT_TRUE(cs::is_new_op(op("x,-y,-z"), 10, list));
}

TEST(OperatorAlgebra, HexagonalAxes) {
  const std::vector<cs::mat3<int>> identity_only{op("x,y,z").Rot_Mat};
  const std::vector<cs::mat3<int>> trigonal{op("x,y,z").Rot_Mat, op("-y,x-y,z").Rot_Mat};
  // The cubic group has threefold axes too, such as z,x,y, so a threefold rotation alone must not
  // be taken for hexagonal axes.
  const std::vector<cs::mat3<int>> cubic =
      symmetry_test::rotations_of(generate_group({"-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z", "-x,-y,-z"}));
  ASSERT_EQ(cubic.size(), 48u);
  EXPECT_FALSE(cs::is_hexa(1, identity_only));
  EXPECT_TRUE(cs::is_hexa(2, trigonal));
  // The count limits the search: the threefold rotation is second in the list and is not seen with
  // a count of 1.
  EXPECT_FALSE(cs::is_hexa(1, trigonal));
  EXPECT_FALSE(cs::is_hexa(48, cubic));
}

TEST(OperatorAlgebra, SpaceGroupEquality) {
  cs::Space_Group_Type a;
  a.Multiplicity = 2;
  a.SymopSymb = cs::blank_texts(2, 50);
  // Replacing exactly as many blanks as the text has characters keeps the entry 50 wide.
  a.SymopSymb(1).replace(0, 5, "x,y,z");
  a.SymopSymb(2).replace(0, 8, "-x,-y,-z");
  cs::Space_Group_Type b = a;
  // Equality must not depend on the order in which the operators are listed.
  std::swap(b.SymopSymb(1), b.SymopSymb(2));
  EXPECT_TRUE(cs::spgr_equal(a, a));
  EXPECT_TRUE(cs::spgr_equal(a, b));
  b.SymopSymb(2) = "x,-y,z";
  EXPECT_FALSE(cs::spgr_equal(a, b));
  // Records without operators are unequal even to each other, and so is a record whose
  // Multiplicity, here 3, exceeds its 2 texts, even to itself.
  EXPECT_FALSE(cs::spgr_equal(cs::Space_Group_Type{}, cs::Space_Group_Type{}));
  cs::Space_Group_Type short_list = a;
  short_list.Multiplicity = 3;
  EXPECT_FALSE(cs::spgr_equal(short_list, short_list));
}

TEST(OperatorAlgebra, CharacterTests) {
  EXPECT_TRUE(cs::is_axis("6"));
  EXPECT_TRUE(cs::is_axis("2 "));
  // The second character counts: "21" is no axis, though "2" with a trailing blank is.
  EXPECT_FALSE(cs::is_axis("21"));
  EXPECT_FALSE(cs::is_axis("7"));
  EXPECT_TRUE(cs::is_digit("0"));
  EXPECT_TRUE(cs::is_digit("45"));
  EXPECT_FALSE(cs::is_digit("a"));
  EXPECT_FALSE(cs::is_digit(""));
  EXPECT_TRUE(cs::is_plane("N"));
  // is_plane takes capitals only, unlike is_xyz, which accepts "Y" and "z", so the case of a
  // symbol matters before this call.
  EXPECT_FALSE(cs::is_plane("n"));
  EXPECT_FALSE(cs::is_plane("P"));
  EXPECT_TRUE(cs::is_xyz("Y"));
  EXPECT_TRUE(cs::is_xyz("z"));
  EXPECT_FALSE(cs::is_xyz("w"));
}

TEST(SpaceGroupRecord, UnconstructedRecordIsEmpty) {
  const cs::Space_Group_Type g;
  EXPECT_EQ(g.Multiplicity, 0);
  EXPECT_FALSE(g.SymOp.allocated());
  EXPECT_FALSE(g.SymopSymb.allocated());
  EXPECT_FALSE(g.Latt_trans.allocated());
  EXPECT_EQ(g.Wyckoff_Sites.Num_Orbits, 0);
  // Num_Orbits, not the size of Orbit, tells how many orbits are filled: all 26 places exist from
  // the start, and their texts read as 40 blanks.
  EXPECT_EQ(g.Wyckoff_Sites.Orbit.size(), 26u);
  EXPECT_EQ(g.Wyckoff_Sites.Orbit(26).Coords(48), std::string(40, ' '));
  EXPECT_EQ(g.HM_Symb, std::string(20, ' '));
}

// The position texts are made at their first writing: the others stay blank
// at their width, a copy is independent, and reads, iteration and equality
// see the same 48 texts before and after.
TEST(SpaceGroupRecord, OrbitPositionsWrittenOneByOne) {
  cs::Space_Group_Type g;
  // A reference into g, so the write to position 48 after the copy changes g alone, and the copy
  // must still read blank there.
  cs::Wyckoff_Orbit_Type& o = g.Wyckoff_Sites.Orbit(3);
  const cs::Space_Group_Type fresh = g;
  EXPECT_EQ(o.Coords, fresh.Wyckoff_Sites.Orbit(3).Coords);
  o.Coords(2) = "x,1/4,z";
  const cs::Space_Group_Type copy = g;
  o.Coords(48) = "0,0,0";
  const cs::Orbit_Coords& read = std::as_const(copy).Wyckoff_Sites.Orbit(3).Coords;
  EXPECT_EQ(read(2), "x,1/4,z");
  EXPECT_EQ(read(48), std::string(40, ' '));
  int k = 0;
  for (const std::string& text : read) {
    ++k;
    if (k != 2) {
      EXPECT_EQ(text, std::string(40, ' ')) << k;
    }
  }
  EXPECT_EQ(k, 48);
  // Both sides hold the text at position 2, so only the later write at 48 makes them differ.
  EXPECT_FALSE(o.Coords == read);
  EXPECT_FALSE(read == fresh.Wyckoff_Sites.Orbit(3).Coords);
  // Read through const, so that looking at an unwritten orbit does not go through the writable
  // access.
  EXPECT_EQ(std::as_const(g).Wyckoff_Sites.Orbit(4).Coords(1), std::string(40, ' '));
}

}  // namespace
