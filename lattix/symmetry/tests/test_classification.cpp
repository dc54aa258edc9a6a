// Crystal system, lattice and centre of operator lists; Laue-class and
// point-group numbers; the Hermann-Mauguin symbol check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "symmetry_test_groups.h"

namespace cs = latx_crystallographic_symmetry;
using symmetry_test::generate_group;
using symmetry_test::op;
using symmetry_test::rotations_of;
using symmetry_test::translations_of;

namespace {

// The generators member refers to a backing array that lives as long as the cases array
// initialized in the same braces, so a case must not be copied out to outlive that array.
struct system_case {
  const char* name;
  std::initializer_list<std::string_view> generators;  // of the reduced set's rotations
  // Number of operators after closure, modulo integer translations. It is also the number of
  // rotations, because these sets hold no centring copies.
  std::size_t order;
  int system;
  const char* family;
};

// Reduced sets (one operator per rotation, no inversion copies) of known groups.
TEST(Classification, CrystalSystemOfReducedSets) {
  // The trigonal and hexagonal sets differ in system but share the family h: 6 rotations without a
  // sixfold axis give 5, and adding -x,-y,z gives 12 rotations and system 6. P -1 has no
  // generators, so generate_group returns the identity alone.
  const system_case cases[] = {
      {"P m -3 m", {"-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z"}, 24, 7, "c"},
      {"P 6/m m m", {"-y,x-y,z", "-x,-y,z", "y,x,-z"}, 12, 6, "h"},
      {"R -3 m", {"-y,x-y,z", "y,x,-z"}, 6, 5, "h"},
      {"P 4/n", {"-y+1/2,x,z"}, 4, 4, "t"},
      {"P m m m", {"-x,-y,z", "-x,y,-z"}, 4, 3, "o"},
      {"P 2/c", {"-x,y,-z+1/2"}, 2, 2, "m"},
      {"P m", {"x,-y,z"}, 2, 2, "m"},
      {"P -4", {"y,-x,-z"}, 4, 4, "t"},
      {"P -1", {}, 1, 1, "a"},
  };
  for (const system_case& c : cases) {
    const std::vector<cs::mat3<int>> rotations = rotations_of(generate_group(c.generators));
    // A mistyped generator would change the order, so the list is checked before its
    // classification means anything.
    ASSERT_EQ(rotations.size(), c.order) << c.name;
    // System and family start at values that no case expects, so a call that writes nothing fails
    // the comparisons below.
    int system = 0;
    std::string family(1, ' ');
    cs::get_crystal_system_r_op(static_cast<int>(rotations.size()), rotations, system, family);
    EXPECT_FALSE(cs::err_symm) << c.name;
    EXPECT_EQ(system, c.system) << c.name;
    EXPECT_EQ(family, c.family) << c.name;
  }
}

// The first three operators alone form a threefold set, which would be system 5. The products with
// -x,-y,z+1/2 bring in sixfold rotations such as x-y,x,z+1/2 (trace 2), which raise the system to
// 6; the screw translation plays no part in that.
TEST(Classification, CrystalSystemFromTexts) {
  const std::vector<std::string> texts{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x,-y,z+1/2", "y,-x+y,z+1/2",
                                       "x-y,x,z+1/2"};
  int system = 0;
  std::string family(1, ' ');
  cs::get_crystal_system_r_st(6, texts, system, family);
  EXPECT_EQ(system, 6);
  EXPECT_EQ(family, "h");
}

// Each matrix breaks a different condition. The first has trace 4, which no crystallographic
// rotation reaches; the second has trace 3 like the identity, but determinant 1*(1*1 - 1*1) = 0,
// so a test of the trace alone would accept it.
TEST(Classification, InvalidRotationLeavesOutputsUnset) {
  cs::mat3<int> trace_four{{2, 0, 0, 0, 1, 0, 0, 0, 1}};
  cs::mat3<int> singular{{1, 0, 0, 0, 1, 1, 0, 1, 1}};
  for (const cs::mat3<int>& r : {trace_four, singular}) {
    const std::vector<cs::mat3<int>> rotations{op("x,y,z").Rot_Mat, r};
    // Marker values that are no valid result, so any write to the outputs before the error shows
    // up.
    int system = -7;
    std::string family(1, '?');
    // Clears the error of the previous pass, so that a true flag below must come from this call.
    cs::init_err_symm();
    cs::get_crystal_system_r_op(2, rotations, system, family);
    EXPECT_TRUE(cs::err_symm);
    // The expected text keeps its leading blank because trim takes off only the trailing ones.
    EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), " Axes rotation wrong");
    EXPECT_EQ(system, -7);
    EXPECT_EQ(family, "?");
  }
}

// Gathers the output arguments of get_so_from_fix. The numbers start at zero and the strings as
// blanks of the width of their results, two for the symbol and one for the letter.
struct fix_result {
  int system = 0, centre = 0, code = 0;
  std::string symbol = std::string(2, ' ');
  std::string letter = std::string(1, ' ');
  cs::vec3<float> centre_pos{};
};

// Splits the operators into two parallel arrays, where index i of both belongs to the same
// operator. Without a lattice argument the centring is found from the list. The call also leaves
// the lattice in Num_Latt_Pts and Latt_Vectors, which the tests read before the next call replaces
// it.
fix_result analyse(const std::vector<cs::Sym_Oper_Type>& ops, std::optional<std::string_view> lattice = {}) {
  fix_result r;
  const auto rot = rotations_of(ops);
  const auto tr = translations_of(ops);
  cs::get_so_from_fix(r.system, r.centre, r.code, static_cast<int>(ops.size()), rot, tr, r.symbol, r.centre_pos,
                      r.letter, lattice);
  return r;
}

struct fix_case {
  const char* name;
  std::initializer_list<std::string_view> generators;
  std::size_t order;
  // A centre of 2 means an inversion at the origin, 1 none at all, and 0 one that lies elsewhere.
  int system, centre, code;
  const char* symbol;
  int lattice_points;
};

// Complete operator lists of known groups: every operator, centring copies
// and inversion partners included.
TEST(Classification, CompleteOperatorLists) {
  const fix_case cases[] = {
      {"P 21/c", {"-x,y+1/2,-z+1/2", "-x,-y,-z"}, 4, 2, 2, 1, "mP", 1},
      {"F m -3 m", {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2", "-x,-y,z", "-x,y,-z", "z,x,y", "y,x,-z", "-x,-y,-z"},
       192, 7, 2, 7, "cF", 4},
      {"I a -3 d", {"x+1/2,y+1/2,z+1/2", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "z,x,y", "y+3/4,x+1/4,-z+1/4",
                    "-x,-y,-z"}, 96, 7, 2, 5, "cI", 2},
      {"R -3 c", {"x+2/3,y+1/3,z+1/3", "-y,x-y,z", "y,x,-z+1/2", "-x,-y,-z"}, 36, 5, 2, 6, "hR", 3},
      {"P 6/m m m", {"-y,x-y,z", "-x,-y,z", "y,x,-z", "-x,-y,-z"}, 24, 6, 2, 1, "hP", 1},
      {"C m c 21", {"x+1/2,y+1/2,z", "-x,-y,z+1/2", "-x,y,z"}, 8, 3, 1, 4, "oC", 2},
      {"A b m 2", {"x,y+1/2,z+1/2", "-x,-y,z", "x,-y+1/2,z"}, 8, 3, 1, 2, "oA", 2},
      {"P 4/n m m", {"-x+1/2,-y+1/2,z", "-y+1/2,x,z", "-x,y+1/2,-z", "-x,-y,-z"}, 16, 4, 2, 1, "tP", 1},
  };
  for (const fix_case& c : cases) {
    const std::vector<cs::Sym_Oper_Type> g = generate_group(c.generators);
    // Generators that do not close also fail here, since generate_group stops growing only at 400
    // or more operators, above every order listed.
    ASSERT_EQ(g.size(), c.order) << c.name;
    const fix_result r = analyse(g);
    EXPECT_FALSE(cs::err_symm) << c.name;
    EXPECT_EQ(r.system, c.system) << c.name;
    EXPECT_EQ(r.centre, c.centre) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
    EXPECT_EQ(r.symbol, c.symbol) << c.name;
    // Skips the family letter, so "mP" leaves "P".
    EXPECT_EQ(r.letter, c.symbol + 1) << c.name;
    EXPECT_EQ(cs::Num_Latt_Pts, c.lattice_points) << c.name;
  }
}

// The inversion centre off the origin: P n -3 in its first origin choice has
// -1 at (1/4, 1/4, 1/4).
TEST(Classification, InversionCentreOffTheOrigin) {
  // The centre is half the translation of the inversion: -x+1/2 maps x = 1/4 onto itself. The
  // value 0.25 is exact in a float, so the position can be compared with plain equality.
  const fix_result r = analyse(generate_group({"-x,-y,z", "-x,y,-z", "z,x,y", "-x+1/2,-y+1/2,-z+1/2"}));
  EXPECT_EQ(r.centre, 0);
  EXPECT_EQ(r.centre_pos, (cs::vec3<float>{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(r.symbol, "cP");
}

// A centred list in construction order (reduced set, inversion partners, then
// the centring copies): the centring copy of -1 comes last, yet the group
// keeps its inversion centre at the origin.
TEST(Classification, CentringCopyOfTheInversionKeepsTheCentreAtTheOrigin) {
  // The order of the entries is the input being tested. The last four are the first four plus
  // (1/2, 1/2, 0), and the seventh, taken as the inversion, would put the centre at (1/4, 1/4, 0)
  // and give 0 instead of 2.
  const std::vector<cs::Sym_Oper_Type> c2m{op("x,y,z"),         op("-x,y,-z"),         op("-x,-y,-z"),
                                           op("x,-y,z"),        op("x+1/2,y+1/2,z"),   op("-x+1/2,y+1/2,-z"),
                                           op("-x+1/2,-y+1/2,-z"), op("x+1/2,-y+1/2,z")};
  const fix_result r = analyse(c2m);
  EXPECT_EQ(r.centre, 2);
  EXPECT_EQ(r.centre_pos, (cs::vec3<float>{0, 0, 0}));
  EXPECT_EQ(r.symbol, "mC");
  EXPECT_EQ(r.code, 4);
}

TEST(Classification, UnconventionalAndGivenLattices) {
  // A quarter translation fits no conventional letter, so the lattice becomes Z with code 8.
  const fix_result z = analyse({op("x,y,z"), op("x+1/4,y+1/4,z+1/4")});
  EXPECT_EQ(z.code, 8);
  EXPECT_EQ(z.symbol, "aZ");
  EXPECT_EQ(cs::Num_Latt_Pts, 2);
  // Indices start at 1 and column 1 is the null vector, so this is the z component of the one
  // centring vector.
  EXPECT_FLOAT_EQ(cs::Latt_Vectors(3, 2), 0.25f);

  const fix_result i = analyse({op("x,y,z"), op("-x,-y,z")}, "I");
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(i.code, 0);
  EXPECT_EQ(i.letter, "I");
  EXPECT_EQ(i.symbol, "mI");
  EXPECT_EQ(cs::Num_Latt_Pts, 2);

  // None of these texts overrides the operators; the centring vector in the list still decides and
  // gives I.
  for (const char* found : {"P", "p", " ", ""}) {
    const fix_result f = analyse({op("x,y,z"), op("x+1/2,y+1/2,z+1/2")}, found);
    EXPECT_EQ(f.code, 5) << '"' << found << '"';
    EXPECT_EQ(f.symbol, "aI");
  }

  // A list of no operators counts as primitive and is no special case for the caller.
  const fix_result none = analyse({});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.letter, "P");
}

TEST(Classification, LaueAndPointGroupNumbers) {
  // The position in this table, counted from 1, is the expected number. The classes -3 and -3m
  // appear with and without the R suffix and have separate numbers.
  const char* laue[] = {"-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m", "6/m", "6/mmm",
                        "m-3", "m-3m"};
  for (int n = 1; n <= 14; ++n) EXPECT_EQ(cs::get_laue_num(laue[n - 1]), n);
  // Leading and trailing blanks are ignored, and the short forms m3m and m3 share the numbers of
  // m-3m and m-3. Letter case does matter, and a symbol without a match gives 0.
  EXPECT_EQ(cs::get_laue_num(" m3m"), 14);
  EXPECT_EQ(cs::get_laue_num("m3 "), 13);
  EXPECT_EQ(cs::get_laue_num("M3M"), 0);
  EXPECT_EQ(cs::get_laue_num(""), 0);
  EXPECT_EQ(cs::get_laue_num("4/mmmx"), 5);

  EXPECT_EQ(cs::get_pointgroup_num("1"), 1);
  EXPECT_EQ(cs::get_pointgroup_num("-6m2"), 33);
  EXPECT_EQ(cs::get_pointgroup_num("  -42m"), 16);
  EXPECT_EQ(cs::get_pointgroup_num("m3"), 36);
  EXPECT_EQ(cs::get_pointgroup_num("m-3m"), 39);
  EXPECT_EQ(cs::get_pointgroup_num("6/mmm"), 34);
  EXPECT_EQ(cs::get_pointgroup_num("5"), 0);
}

// Lays out a symbol as one row per direction and one column per character, both counted from 1.
// Unused cells must be blank, hence the fill. The inner loop stops at the terminating null or
// after four characters, so "21/C" fills its row exactly.
latx::barray2<char> split_symbol(const char* d1, const char* d2, const char* d3) {
  latx::barray2<char> s(3, 4);
  s.fill(' ');
  const char* dirs[] = {d1, d2, d3};
  for (int d = 1; d <= 3; ++d)
    for (int k = 1; k <= 4 && dirs[d - 1][k - 1]; ++k) s(d, k) = dirs[d - 1][k - 1];
  return s;
}

struct hm_case {
  const char* d1;
  const char* d2;
  const char* d3;
  std::string message;  // empty when accepted
};

TEST(Classification, HermannMauguinSymbolCheck) {
  const std::string cr(1, '\r');
  // Planes must be in upper case: C passes in 21/C, while c is refused. Two digits in a row are
  // read as a screw axis, so 42 and 21 pass and 12 does not. A repeated letter such as CC gets its
  // own message, different from the one for two planes in C/M.
  const hm_case cases[] = {
      {"21/C", "", "", ""},
      {"M", "-3", "M", ""},
      {"42", "21", "2", ""},
      {"2M", "", "", (" A rotation axis cannot be immediately followed by a plane" + cr +
                      " within the same symmetry direction")},
      {"M2", "", "", (" A mirror plane cannot be immediately followed by a rotation axis" + cr +
                      " within the same symmetry direction")},
      {"CC", "", "", " The symbol: C has been repeated within the same symmetry direction"},
      {"12", "", "", " Screw axis: 1 2 not allowed"},
      {"5", "", "", " The fivefold axis is not allowed"},
      {"2", "c", "", " The symbol: c is not allowed"},
      {"C/M", "", "", " There is more than one plane within the same symmetry direction"},
  };
  for (const hm_case& c : cases) {
    cs::check_symbol_hm(split_symbol(c.d1, c.d2, c.d3));
    // Compared in both directions, so an accepted symbol must also leave the flag false.
    EXPECT_EQ(cs::err_symm, !c.message.empty()) << c.d1 << " " << c.d2;
    EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), c.message) << c.d1 << " " << c.d2;
  }
}

}  // namespace
