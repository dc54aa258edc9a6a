// Operators from generators: groups rebuilt from the generators of Hall
// symbols, the lattice and centre decided from the generators, and the limits
// of the working table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "latx_symmetry_tables.h"
#include "test_symmetry_interp_support.h"

namespace {

using namespace interp_test;

std::string trimmed(const std::string& s) { return latx_string_utilities::trim(s); }

std::string text_of(const cs::mat3<int>& r, const cs::vec3<float>& t) {
  std::string s(50, ' ');
  cs::get_symsymbi(r, t, s);
  return trimmed(s);
}

// Generators of a group read from its Hall symbol: the matrix symbols (or
// the whole reduced list), the inversion and the centring translations.
std::vector<std::string> generators_of(const reduced_group& h, bool whole_list) {
  std::vector<std::string> texts;
  const int last = whole_list ? h.count : h.generators + 1;
  for (int k = 2; k <= last && k <= h.count; ++k) texts.push_back(h.text(k));
  cs::mat3<int> identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, inversion{{-1, 0, 0, 0, -1, 0, 0, 0, -1}};
  if (h.centre != 1) {
    const float c = h.centre == 0 ? 2.0f : 0.0f;
    texts.push_back(text_of(inversion, {c * h.centre_position[0], c * h.centre_position[1], c * h.centre_position[2]}));
  }
  for (std::size_t l = 1; l < h.centring.size(); ++l) texts.push_back(text_of(identity, h.centring[l]));
  return texts;
}

TEST(OperatorsFromGenerators, GroupsOfHallSymbolsRebuilt) {
  for (const char* symbol : {"-P 1", "-P 2ybc", "-C 2yc", "P 2ac 2ab", "-P 2ac 2n", "A 2 -2", "F 2 -2d", "-F 2uv 2vw",
                             "P 2 2 -1n", "I 4bw 2bw", "-I 4bd 2", "P -4 -2", "R 3", "-R 3 2\"c", "-P 3* 2n",
                             "P 31 2c (0 0 1)", "P -6 -2", "-P 6c 2c", "P 2ac 2ab 3", "-P 4a 2bc 3", "-I 4bd 2c 3",
                             "-F 4 2 3", "-F 4vw 2vw 3"}) {
    const reduced_group h = hall(symbol);
    for (const bool whole_list : {false, true}) {
      SCOPED_TRACE(std::string(symbol) + (whole_list ? " (reduced list)" : " (matrix symbols)"));
      const generated_group g = gener(generators_of(h, whole_list));
      ASSERT_FALSE(g.failed) << g.message;
      EXPECT_EQ(g.system, h.system);
      EXPECT_EQ(g.lattice, h.lattice);
      EXPECT_EQ(g.lattice_symbol, h.lattice_symbol);
      EXPECT_EQ(g.centre == 1, h.centre == 1);
      EXPECT_EQ(g.centring.size(), h.centring.size());
      EXPECT_EQ(g.count, h.count);
      const std::vector<cs::Sym_Oper_Type> all = complete(g);
      EXPECT_TRUE(is_group(all));
      EXPECT_TRUE(same_group(all, complete(h)));
    }
  }
}

// When the generators make the inversion without giving it, the reduced list
// holds one operator of each pair {k, -1 k}: with its inversion partners it is
// the whole group (P 4/m from 4 and m, P 4/m with the centre off the origin,
// P 4/m m m, I 4/m m m from 4, m and the centring).
TEST(OperatorsFromGenerators, InversionMadeByTheGeneratorsHalvesTheList) {
  const struct { std::vector<std::string> generators; int count, centre; const char* hall; } cases[] = {
      {{"-y,x,z", "x,y,-z"}, 4, 2, "-P 4"},
      {{"-y,x,z", "x,y,-z+1/2"}, 4, 0, "P 4 -1c"},
      {{"-y,x,z", "x,-y,z", "x,y,-z"}, 8, 2, "-P 4 2"},
      {{"-y,x,z", "x,-y,z", "x,y,-z", "x+1/2,y+1/2,z+1/2"}, 8, 2, "-I 4 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hall);
    const generated_group g = gener(c.generators);
    ASSERT_FALSE(g.failed) << g.message;
    EXPECT_EQ(g.count, c.count);
    EXPECT_EQ(g.centre, c.centre);
    const std::vector<cs::Sym_Oper_Type> all = complete(g);
    EXPECT_TRUE(is_group(all));
    EXPECT_TRUE(same_group(all, complete(hall(c.hall))));
  }
}

// The operator (R, t) with the origin moved by s: (R, t + s - R s).
cs::Sym_Oper_Type moved(const cs::Sym_Oper_Type& op, const std::array<double, 3>& s) {
  cs::Sym_Oper_Type m = op;
  for (int i = 1; i <= 3; ++i) {
    double t = op.Transl[i - 1] + s[i - 1];
    for (int j = 1; j <= 3; ++j) t -= op.Rot_Mat(i, j) * s[j - 1];
    m.Transl[i - 1] = static_cast<float>(t - std::floor(t));
  }
  return m;
}

// Groups of Hall symbols with their origin moved by (1/8, 1/5, 1/3): the
// translations of the moved generators are multiples of 1/120, not of 1/12
// (a three-fold axis -y+13/40,x-y+11/40,z), and the group they make is the
// moved group, exactly; before, the translations were rounded to twelfths
// and the group came out wrong, or overran the table.
TEST(OperatorsFromGenerators, GroupsWithTheirOriginMoved) {
  const std::array<double, 3> s{1.0 / 8.0, 1.0 / 5.0, 1.0 / 3.0};
  for (const char* symbol : {"P 1", "-C 2yc", "-P 2ac 2n", "I 4bw 2bw", "-I 4ad", "P 3", "P 31 2\"", "-R 3 2\"",
                             "-P 6 2", "-F 4vw 2vw 3", "-I 4bd 2c 3"}) {
    SCOPED_TRACE(symbol);
    const reduced_group h = hall(symbol);
    ASSERT_FALSE(h.failed) << h.message;
    std::vector<cs::Sym_Oper_Type> generators;
    for (int k = 2; k <= h.generators + 1 && k <= h.count; ++k)
      generators.push_back(moved({h.rotations[k - 1], h.translations[k - 1]}, s));
    if (h.centre != 1) {
      const float c = h.centre == 0 ? 2.0f : 0.0f;
      generators.push_back(moved({{{-1, 0, 0, 0, -1, 0, 0, 0, -1}},
                                  {c * h.centre_position[0], c * h.centre_position[1], c * h.centre_position[2]}},
                                 s));
    }
    for (std::size_t l = 1; l < h.centring.size(); ++l) generators.push_back({{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, h.centring[l]});
    if (generators.empty()) generators.push_back({{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {}});

    generated_group g;
    g.count = static_cast<int>(generators.size());
    for (int k = 0; k < g.count; ++k) {
      g.rotations[k] = generators[k].Rot_Mat;
      g.translations[k] = generators[k].Transl;
    }
    cs::latsym("P");
    cs::get_so_from_gener(g.system, g.centre, g.lattice, g.count, g.rotations, g.translations, g.lattice_symbol,
                          g.centre_position, g.generators, g.letter, &g.centring_count, &g.centring_vectors);
    take_state(g);
    ASSERT_FALSE(g.failed) << g.message;
    EXPECT_EQ(g.count, h.count);
    EXPECT_EQ(g.lattice_symbol, h.lattice_symbol);
    std::vector<cs::Sym_Oper_Type> expected;
    for (const cs::Sym_Oper_Type& op : complete(h)) expected.push_back(moved(op, s));
    const std::vector<cs::Sym_Oper_Type> all = complete(g);
    EXPECT_TRUE(is_group(all));
    EXPECT_TRUE(same_group(all, expected));
  }
}

TEST(OperatorsFromGenerators, LatticeAndCentreFromTheGenerators) {
  generated_group g = gener({"-x,-y,-z"});
  EXPECT_EQ(g.texts(), "x,y,z");
  EXPECT_EQ(g.generators, 0);
  EXPECT_EQ(g.centre, 2);
  EXPECT_EQ(g.lattice_symbol, "aP");
  EXPECT_EQ(g.system, 1);

  g = gener({"-x,-y,z", "x+1/2,y+1/2,z"});
  EXPECT_EQ(g.lattice, 4);
  EXPECT_EQ(trimmed(g.letter), "C");
  EXPECT_EQ(g.centring_count, 1);
  EXPECT_EQ(g.centring_vectors(1, 1) + g.centring_vectors(2, 1) + g.centring_vectors(3, 1), 1.0f);
  EXPECT_EQ(g.texts(), "x,y,z; -x,-y,z");
  EXPECT_EQ(g.lattice_symbol, "mC");
  EXPECT_EQ(g.centre, 1);
  EXPECT_EQ(g.generators, 1);

  g = gener({"-x,-y,z", "x,y,-z+1/2"});
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.0f, 0.0f, 0.25f}));
  EXPECT_EQ(g.texts(), "x,y,z; -x,-y,z");
  EXPECT_EQ(g.lattice_symbol, "mP");
  EXPECT_EQ(gener({"-x,-y,z", "x,y,-z"}).centre, 2);

  g = gener({"y,-x+y,-z"});
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(g.centre, 2);
  EXPECT_EQ(g.system, 5);
  EXPECT_EQ(g.lattice_symbol, "hP");
  EXPECT_EQ(g.text(2) + "; " + g.text(3), "y,-x+y,-z; -x+y,-x,z");
  g = gener({"y,-x+y,-z+1/2"});  // the inversion its powers make lies off the origin
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.0f, 0.0f, 0.25f}));
  EXPECT_TRUE(is_group(complete(g)));

  g = gener({"z,x,y", "-x,-y,z", "x+1/2,y+1/2,z", "x,y+1/2,z+1/2"});
  EXPECT_EQ(g.count, 12);
  EXPECT_EQ(g.lattice_symbol, "cF");
  EXPECT_EQ(g.centring_count, 3);

  g = gener({"-x,-y,z", "x,y+1/2,z+1/2", "x+1/2,y+1/2,z+1/2"});  // A and I make I
  EXPECT_EQ(trimmed(g.letter), "I");
  EXPECT_EQ(g.centring_count, 1);

  g = gener({"-x,-y,-z", "x+2/3,y+1/3,z+1/3", "x+1/2,y+1/2,z+1/2"});  // R and I make a lattice of their own
  EXPECT_EQ(g.lattice, 8);
  EXPECT_EQ(g.lattice_symbol, "aZ");
  EXPECT_EQ(g.centring_count, 5);
  EXPECT_EQ(static_cast<int>(complete(g).size()), 12);
  EXPECT_TRUE(is_group(complete(g)));

  // Two inversions: the one at the origin decides, the coordinates stay.
  g = gener({"-x+1/2,-y,-z", "-x,-y,-z"});
  EXPECT_EQ(g.centre, 2);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.25f, 0.0f, 0.0f}));
  g = gener({"-x,-y,-z", "-x+1/2,-y,-z"});
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.0f, 0.0f, 0.0f}));

  // The identity and a repeated generator are dropped.
  g = gener({"x,y,z", "-y,x,z", "-y,x,z"});
  EXPECT_EQ(g.generators, 1);
  EXPECT_EQ(g.count, 4);
  // Translations that are fractions off the twelfths are kept (13/50); a
  // decimal near a twelfth is that twelfth, and a translation that is no
  // fraction of a denominator up to 120 is rounded to twelfths.
  g = gener({"-x+0.26,-y,z"});
  EXPECT_EQ(g.text(2), "-x+0.2600,-y,z");
  g = gener({"-x+0.3333,-y+1/5,z", "x,-y+1/5,-z"});  // P 2 2 2 with its origin at (1/6, 1/10, 0)
  EXPECT_EQ(g.texts(), "x,y,z; -x+1/3,-y+1/5,z; x,-y+1/5,-z; -x+1/3,y,-z");
  g = gener({"-x+0.2617,-y,z"});
  EXPECT_EQ(g.text(2), "-x+1/4,-y,z");
  g = gener({"-y+2/75,x+1/150,z"});  // P 4 with its origin at (1/100, 1/60, 0)
  EXPECT_EQ(g.texts(), "x,y,z; -y+2/75,x+1/150,z; -x+0.0200,-y+1/30,z; y+149/150,-x+2/75,z");
  // Decimals written for twelfths whose powers close only in twelfths.
  g = gener({"-y,x-y,z+0.33"});
  EXPECT_FALSE(g.failed) << g.message;
  EXPECT_EQ(g.texts(), "x,y,z; -y,x-y,z+1/3; -x+y,-x,z+2/3");
}

TEST(OperatorsFromGenerators, GeneratorsOfEqualOrOppositeRotations) {
  // Equal rotations leave the difference of their translations, a C centring.
  generated_group g = gener({"-x+1/4,-y,z", "-x+3/4,-y+1/2,z"});
  EXPECT_FALSE(g.failed);
  EXPECT_EQ(g.lattice, 4);
  EXPECT_EQ(g.count, 2);
  EXPECT_TRUE(is_group(complete(g)));
  EXPECT_TRUE(contains(complete(g), {{{-1, 0, 0, 0, -1, 0, 0, 0, 1}}, {0.75f, 0.5f, 0.0f}}));
  // Opposite rotations give the inversion: at the origin for equal
  // translations, else through the sum of the two.
  g = gener({"-x+1/4,-y,z", "x+1/4,y,-z"});
  EXPECT_EQ(g.centre, 2);
  g = gener({"-x+1/4,-y,z", "x+1/2,y,-z"});
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.375f, 0.0f, 0.0f}));
}

TEST(OperatorsFromGenerators, CosetsOfUnconventionalAndRhombohedralCentrings) {
  // With the centring (0,1/2,0) the product with translation (1/2,1/2,1/2)
  // is the operator with (1/2,0,1/2), not one without translation.
  generated_group g = gener({"-x+1/2,-y+1/2,z+1/2", "x,-y,-z", "x,y+1/2,z"});
  EXPECT_EQ(g.lattice, 8);
  EXPECT_EQ(g.count, 4);
  const std::vector<cs::Sym_Oper_Type> all = complete(g);
  EXPECT_EQ(static_cast<int>(all.size()), 8);
  EXPECT_TRUE(is_group(all));
  // R -3 c from generators, one of them given with a centring translation:
  // products with translations (2/3,1/3,5/6) reduce to (0,0,1/2), not to a sixth.
  g = gener({"-y,x-y,z", "y+2/3,x+1/3,-z+5/6", "-x,-y,-z", "x+2/3,y+1/3,z+1/3"});
  EXPECT_FALSE(g.failed);
  EXPECT_EQ(g.count, 6);
  EXPECT_TRUE(same_group(complete(g), complete(hall("-R 3 2\"c"))));
}

// An operator as exact integers: its rotation and its translation in 24ths,
// reduced into one cell.
using exact_op = std::array<int, 12>;

exact_op exact(const cs::Sym_Oper_Type& op) {
  exact_op e{};
  for (int i = 0; i < 9; ++i) e[i] = op.Rot_Mat.e[i];
  for (int i = 0; i < 3; ++i) e[9 + i] = ((static_cast<int>(std::lround(24.0 * op.Transl[i])) % 24) + 24) % 24;
  return e;
}

// The group that the operators generate, modulo whole cells, by closure:
// every element times every generator until nothing new appears.
std::set<exact_op> closure(const std::vector<cs::Sym_Oper_Type>& generators) {
  cs::Sym_Oper_Type identity;
  identity.Rot_Mat = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  std::set<exact_op> group{exact(identity)};
  std::vector<cs::Sym_Oper_Type> queue{identity};
  while (!queue.empty()) {
    const cs::Sym_Oper_Type a = queue.back();
    queue.pop_back();
    for (const cs::Sym_Oper_Type& g : generators) {
      cs::Sym_Oper_Type p = cs::product_symop(a, g);
      for (float& t : p.Transl) t -= std::floor(t + 1.0e-4f);
      if (group.insert(exact(p)).second) queue.push_back(p);
    }
  }
  return group;
}

std::set<exact_op> exact_set(const std::vector<cs::Sym_Oper_Type>& ops) {
  std::set<exact_op> s;
  for (const cs::Sym_Oper_Type& op : ops) s.insert(exact(op));
  return s;
}

// Operators drawn at random from every tabulated setting, two to four at a
// time, make the group their closure gives, whatever they are and in
// whatever order they come, up to the 192 operators of F m -3 m: with two inversions at different places (whose
// product is a centring translation) or products whose translations differ
// from an entry's by a half along one edge, the table missed a translation
// and listed a wrong group of half the order or less (x,y,-z; -x+1/2,-y+1/2,z;
// -x,-y,-z gave P 1 1 2/m of 4 operators for C 1 1 2/m of 8).
TEST(OperatorsFromGenerators, RandomGeneratorsOfEveryTabulatedGroupMakeTheirClosure) {
  namespace tables = latx_symmetry_tables;
  tables::set_spgr_info();
  std::mt19937 random(20270103);
  int compared = 0;
  for (int row = 1; row <= tables::num_spgr_settings; ++row) {
    const std::string symbol = trimmed(tables::Spgr_Info(row).Spg_Hall);
    const std::vector<cs::Sym_Oper_Type> all = complete(hall(symbol));
    for (int draw = 0; draw < 5; ++draw) {
      std::vector<cs::Sym_Oper_Type> chosen;
      std::vector<std::string> texts;
      const int k = 2 + static_cast<int>(random() % 3);
      for (int i = 0; i < k; ++i) {
        const cs::Sym_Oper_Type& op = all[random() % all.size()];
        chosen.push_back(op);
        texts.push_back(text_of(op.Rot_Mat, op.Transl));
      }
      const std::set<exact_op> expected = closure(chosen);
      const generated_group g = gener(texts);
      SCOPED_TRACE(symbol + ": " + texts[0] + "; " + texts[1] + (k > 2 ? "; " + texts[2] : "") +
                   (k > 3 ? "; " + texts[3] : ""));
      ASSERT_FALSE(g.failed) << g.message;
      const std::set<exact_op> made = exact_set(complete(g));
      EXPECT_TRUE(made == expected) << made.size() << " operators made, " << expected.size() << " in the closure; lattice "
                                    << g.lattice << ", centre " << g.centre;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 5 * tables::num_spgr_settings);
}

// The two cases that came out wrong, the second in one order of its
// generators only.
TEST(OperatorsFromGenerators, InversionsAtTwoPlacesMakeACentring) {
  for (const std::vector<std::string>& generators :
       {std::vector<std::string>{"x,y,-z", "-x+1/2,-y+1/2,z", "-x,-y,-z"},
        std::vector<std::string>{"-x+1/2,y+1/2,z", "x,-y,-z", "x+1/2,-y+1/2,-z"},
        std::vector<std::string>{"x+1/2,-y+1/2,-z", "-x+1/2,y+1/2,z", "x,-y,-z"}}) {
    const generated_group g = gener(generators);
    ASSERT_FALSE(g.failed) << g.message;
    EXPECT_EQ(g.lattice, 4) << generators[0];
    EXPECT_EQ(static_cast<int>(complete(g).size()), 8) << generators[0];
    EXPECT_TRUE(is_group(complete(g)));
  }
}

// Groups of more operators modulo the lattice known at first than 24: the
// inversion or the centring made by products of the generators alone (where
// the table of 24 entries was exceeded and no group built).
TEST(OperatorsFromGenerators, GroupsOfUpTo192Operators) {
  const struct {
    std::vector<std::string> generators;
    const char* hall;
    const char* lattice_symbol;
    int count;
  } cases[] = {
      {{"-y,x,z", "z,x,y", "x,y,-z"}, "-P 4 2 3", "cP", 24},
      {{"x+1/2,-z+1/2,y+1/2", "-z+1/2,x+1/2,y+1/2"}, "P 4n 2 3 -1n", "cP", 24},
      {{"-y,x,z", "z,x,y", "-x,-y,-z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2"}, "-F 4 2 3", "cF", 24},
      {{"-y+1/4,x+3/4,z+1/4", "z,x,y", "-x,-y,-z"}, "-I 4bd 2c 3", "cI", 24},
      {{"-y,x-y,z", "y+2/3,x+1/3,-z+5/6", "-x,-y,-z"}, "-R 3 2\"c", "hR", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hall);
    const generated_group g = gener(c.generators);
    ASSERT_FALSE(g.failed) << g.message;
    EXPECT_EQ(g.count, c.count);
    EXPECT_EQ(g.lattice_symbol, c.lattice_symbol);
    EXPECT_TRUE(same_group(complete(g), complete(hall(c.hall))));
  }
}

// Translations are taken modulo whole cells: a centring vector typed a cell
// away is the conventional one (where x+3/2,y+3/2,z was a centring of its
// own beside x+1/2,y+1/2,z, the operators of C 1 2 1 repeated), and an
// inversion a cell away is the one at the origin.
TEST(OperatorsFromGenerators, TranslationsAWholeCellAwayAreOne) {
  generated_group g = gener({"x+3/2,y+3/2,z", "-x,y,-z+1"});
  ASSERT_FALSE(g.failed) << g.message;
  EXPECT_EQ(g.lattice, 4);
  EXPECT_EQ(g.centring_count, 1);
  EXPECT_EQ(g.centring_vectors(1, 1) + g.centring_vectors(2, 1) + g.centring_vectors(3, 1), 1.0f);
  EXPECT_EQ(g.texts(), "x,y,z; -x,y,-z");
  EXPECT_TRUE(same_group(complete(g), complete(hall("C 2y"))));

  g = gener({"x+1/2,y+3/2,z-1/2", "-x+1/2,y+1/2,z+1/2", "x-1,-y,z-1"});
  ASSERT_FALSE(g.failed) << g.message;
  EXPECT_EQ(trimmed(g.letter), "I");
  EXPECT_EQ(g.centring_count, 1);
  EXPECT_EQ(static_cast<int>(complete(g).size()), 8);
  EXPECT_TRUE(same_group(complete(g), complete(hall("I 2 -2"))));

  g = gener({"-x+1,-y,-z", "-x,y+1/2,-z+1/2"});
  EXPECT_EQ(g.centre, 2);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(same_group(complete(g), complete(hall("-P 2ybc"))));
  g = gener({"-x+3/2,-y,-z-1"});
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.25f, 0.0f, 0.0f}));
}

TEST(OperatorsFromGenerators, LimitsOfTheTable) {
  // A four-fold screw of a twelfth with the cubic three-fold: 27 translations
  // of a third times 48 rotations, past the 192 entries of the table.
  generated_group g = gener({"-y,x,z+1/12", "z,x,y", "-x,-y,-z"});
  EXPECT_TRUE(g.failed);
  EXPECT_EQ(trimmed(cs::err_symm_mess), " Dimension of Table exceeded (II):   193");
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(g.system, 0);
  EXPECT_EQ(g.lattice_symbol, "  ");
  EXPECT_EQ(g.text(1), "-y,x,z+1/12");

  g = gener({"-y,x,z", "z,x,y", "-x,-y,-z"});
  EXPECT_FALSE(g.failed);
  EXPECT_EQ(g.count, 24);
  EXPECT_EQ(g.centre, 2);

  // Arrays smaller than the table are not overrun; nor is a count beyond them.
  std::vector<cs::mat3<int>> rotations(3);
  std::vector<cs::vec3<float>> translations(3);
  cs::read_xsym("-y,x,z", 1, rotations[0], &translations[0]);
  int system, centre, lattice, count = 400, generators;
  std::string symbol(2, ' '), letter(1, ' ');
  cs::vec3<float> position;
  cs::get_so_from_gener(system, centre, lattice, count, rotations, translations, symbol, position, generators,
                        letter);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trimmed(cs::err_symm_mess), " Dimension of Table exceeded (I)");

  // Centring vectors without their count come back empty.
  latx::barray2<float> vectors(3, 2);
  count = 1;
  cs::read_xsym("x+1/2,y+1/2,z", 1, rotations[0], &translations[0]);
  cs::get_so_from_gener(system, centre, lattice, count, rotations, translations, symbol, position, generators,
                        letter, nullptr, &vectors);
  EXPECT_FALSE(vectors.allocated());
  EXPECT_EQ(letter, "C");
}

}  // namespace
