// Lattice centring: the current lattice, lattice translations, the letter
// of a set of centring vectors, and the SHELX lattice number of a group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace cs = latx_crystallographic_symmetry;

namespace {

using vectors = std::vector<cs::vec3<float>>;

// Puts vector j, counted from 0, into column j + 1 of a matrix indexed from 1. An empty list gives
// a matrix of three rows and no columns, which LetterOfCentringVectors relies on.
latx::barray2<float> columns(const vectors& v) {
  latx::barray2<float> m(3, static_cast<int>(v.size()));
  for (std::size_t j = 0; j < v.size(); ++j)
    for (int i = 1; i <= 3; ++i) m(i, static_cast<int>(j) + 1) = v[j][i - 1];
  return m;
}

// Copies the lattice that the last latsym call left in the namespace variables, null vector
// included.
vectors current_vectors() {
  vectors v;
  for (int j = 1; j <= cs::Num_Latt_Pts; ++j)
    v.push_back({cs::Latt_Vectors(1, j), cs::Latt_Vectors(2, j), cs::Latt_Vectors(3, j)});
  return v;
}

constexpr float h = 0.5f;
// The thirds are compared with exact equality, so they must be the same floats that the library
// stores for R.
constexpr float t1 = 1.0f / 3.0f;
constexpr float t2 = 2.0f / 3.0f;

struct letter_case {
  const char* symbol;
  const char* letter;
  int code;
  vectors lattice;  // null vector first
};

// The conventional centring vectors of the International Tables.
TEST(LatticeCentring, LatsymSetsTheCurrentLattice) {
  // Leading blanks and a minus sign are skipped, the first letter is taken in either case, and the
  // rest is ignored, so "R -3 m" gives R. The order of the vectors counts too, because the lists
  // are compared as a whole.
  const letter_case cases[] = {
      {"P", "P", 1, {{0, 0, 0}}},
      {"a", "A", 2, {{0, 0, 0}, {0, h, h}}},
      {"B", "B", 3, {{0, 0, 0}, {h, 0, h}}},
      {" C", "C", 4, {{0, 0, 0}, {h, h, 0}}},
      {"-I", "I", 5, {{0, 0, 0}, {h, h, h}}},
      {"R -3 m", "R", 6, {{0, 0, 0}, {t2, t1, t1}, {t1, t2, t2}}},
      {"f", "F", 7, {{0, 0, 0}, {h, h, 0}, {h, 0, h}, {0, h, h}}},
      {"P 21/c", "P", 1, {{0, 0, 0}}},
  };
  for (const letter_case& c : cases) {
    cs::latsym(c.symbol);
    EXPECT_FALSE(cs::err_symm) << c.symbol;
    EXPECT_EQ(cs::Latt_Letter, c.letter) << c.symbol;
    EXPECT_EQ(cs::Latt_Code, c.code) << c.symbol;
    EXPECT_EQ(current_vectors(), c.lattice) << c.symbol;
  }
}

TEST(LatticeCentring, UnconventionalLattice) {
  // The null vector is left out here; latsym puts it in front, so two given vectors make three
  // lattice points.
  const vectors given{{0, 0, h}, {h, 0, 0}};
  const latx::barray2<float> m = columns(given);
  cs::latsym("X", 2, &m);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(cs::Latt_Letter, "Z");
  EXPECT_EQ(cs::Latt_Code, 8);
  EXPECT_EQ(current_vectors(), (vectors{{0, 0, 0}, {0, 0, h}, {h, 0, 0}}));
  // Differs from the listed (1/2, 0, 0) only by integers. The next vector is the sum of the two
  // listed ones and is refused, because the list is used as given and not closed under addition.
  EXPECT_TRUE(cs::lattice_trans({h, -1, 1}, "Z"));
  EXPECT_FALSE(cs::lattice_trans({h, 0, h}, "Z"));
  // The vector is listed, but Z is matched in upper case only, unlike r, f or b.
  EXPECT_FALSE(cs::lattice_trans({0, 0, h}, "z"));

  // A supercell with more centring vectors than a conventional letter has.
  vectors eighths;
  // Starts at 1 because latsym adds the null vector, so seven vectors give eight points. Eighths
  // are exact in a float.
  for (int k = 1; k < 8; ++k) eighths.push_back({0, 0, k / 8.0f});
  const latx::barray2<float> m8 = columns(eighths);
  cs::latsym("Z", 7, &m8);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(cs::Num_Latt_Pts, 8);
  EXPECT_TRUE(cs::lattice_trans({0, 0, 0.875f}, "Z"));
}

TEST(LatticeCentring, LatsymFailures) {
  // Gives the failing call a known state to start from: code 4 and two lattice points.
  cs::latsym("C");
  cs::latsym("Q");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), "Wrong Lattice Symbol Q");
  // After the failure the code is still that of C, but the number of points has dropped to 1. The
  // two no longer agree, so err_symm has to be checked before the lattice is used.
  EXPECT_EQ(cs::Latt_Code, 4);
  EXPECT_EQ(cs::Num_Latt_Pts, 1);
  cs::latsym("Z");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), "Unconventional Lattice Symbol Z needs centring vectors");
  // Only blanks and a sign, so no letter is left to read.
  cs::latsym(" - ");
  EXPECT_TRUE(cs::err_symm);
  // A valid symbol clears the error of the calls before it.
  cs::latsym("i");
  EXPECT_FALSE(cs::err_symm);
}

struct translation_case {
  cs::vec3<float> v;
  const char* letter;
  bool translation;
};

TEST(LatticeCentring, LatticeTranslations) {
  // Vectors are compared modulo integers: (1.5, -0.5, 2.5) reduces to (1/2, 1/2, 1/2) and belongs
  // to I. F needs exactly two halves, so it refuses that same vector. An unknown letter gives
  // false.
  const translation_case cases[] = {
      {{h, h, h}, "I", true},          {{1.5f, -0.5f, 2.5f}, "I", true}, {{h, h, h}, "C", false},
      {{3, -1, 0}, "P", true},         {{h, h, 0}, "P", false},          {{t1, t2, t2}, "r", true},
      {{t2, t1, t1}, "R", true},       {{t1, t2, t2}, "z", false},       {{0, h, h}, "F", true},
      {{h, 0, -h}, "f", true},         {{h, h, h}, "F", false},          {{0, h, -h}, "A", true},
      {{h, 0, h}, "b", true},          {{h, h, 0}, "C ", true},          {{0.25f, 0, 0}, "Q", false},
  };
  for (const translation_case& c : cases)
    EXPECT_EQ(cs::lattice_trans(c.v, c.letter), c.translation) << c.letter << " " << c.v[0] << "," << c.v[1]
                                                               << "," << c.v[2];
}

struct type_case {
  vectors v;
  const char* letter;
};

TEST(LatticeCentring, LetterOfCentringVectors) {
  // Two face vectors are enough for F, as their sum is the third modulo integers. The body vector
  // wins over A when both are present. Components are not reduced first, so (0, -1/2, 1/2) is Z
  // and not A, and four vectors are more than any conventional letter has.
  const type_case cases[] = {
      {{}, "P"},
      {{{h, h, 0}, {h, 0, h}, {0, h, h}}, "F"},
      {{{h, h, 0}, {h, 0, h}}, "F"},
      {{{0, h, h}}, "A"},
      {{{h, h, h}, {0, h, h}}, "I"},
      {{{t2, t1, t1}, {t1, t2, t2}}, "R"},
      {{{0, -h, h}}, "Z"},
      {{{h, h, 0}, {h, 0, h}, {0, h, h}, {h, h, h}}, "Z"},
  };
  for (const type_case& c : cases) {
    // Longer than any result, so the call must replace the whole string and not just its first
    // character.
    std::string letter(3, '?');
    cs::get_lattice_type(static_cast<int>(c.v.size()), columns(c.v), letter);
    EXPECT_EQ(letter, c.letter);
  }
}

TEST(LatticeCentring, AllocationReplacesTheVectors) {
  cs::Lattice_Centring_Type l;
  cs::allocate_lattice_centring(l, 3);
  // Leaves traces in the first allocation that the second must remove, both in the vectors and in
  // the count of those set.
  l.LTr(1, 1) = 0.5f;
  l.Vect_Set = 1;
  // With true, LTr gets a fourth row beside the three components.
  cs::allocate_lattice_centring(l, 2, true);
  EXPECT_EQ(l.Num_Vect, 2);
  EXPECT_EQ(l.Vect_Set, 0);
  EXPECT_EQ(l.LTr.extent(1), 4);
  EXPECT_EQ(l.LTr.extent(2), 2);
  for (const float x : l.LTr) EXPECT_EQ(x, 0.0f);
}

}  // namespace

// The SHELX LATT number of a group and its SYMM operators: the group's own
// centring and centre decide, not its letter (R on rhombohedral axes is
// primitive, a centre off the origin gives a negative number), and the
// operators that the cards give, times the centrings of the number and the
// inversion of a positive one, are the group: (1 + SYMM) x L x (2 or 1) = M.
TEST(LatticeCentring, ShelxLatticeNumberAndOperators) {
  const struct {
    const char* symbol;
    // Here centrings counts the lattice points that the number stands for, the null vector
    // included.
    int latt, centrings;
  } cases[] = {{"P 21/c", 1, 1},        {"P 21 21 21", -1, 1},  {"C 1 2/c 1", 7, 2},    {"I 41/a m d:1", -2, 2},
               {"F d -3 m:1", -4, 4},   {"F d -3 m:2", 4, 4},   {"R -3 m", 3, 3},       {"R -3 m:R", 1, 1},
               {"R 3:R", -1, 1},        {"R 3 c", -3, 3},       {"A b m 2", -5, 2}};
  for (const auto& c : cases) {
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(c.symbol, g);
    ASSERT_FALSE(cs::err_symm) << c.symbol;
    EXPECT_EQ(cs::shelx_lattice_number(g), c.latt) << c.symbol;
    // The identity is not among the SYMM operators, so it is added here.
    const int listed = 1 + static_cast<int>(cs::shelx_symm_operators(g).size());
    // F d -3 m has 192 operators in both origin choices. With the centre at the origin they are 24
    // * 4 * 2, so 23 are listed; with it elsewhere they are 48 * 4 * 1, so 47 are listed.
    EXPECT_EQ(listed * c.centrings * (c.latt > 0 ? 2 : 1), g.Multiplicity) << c.symbol;
  }
}
