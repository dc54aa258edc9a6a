// Completion of centring vectors and the generalised symbol of a group given
// by generators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_symmetry_interp_support.h"

namespace {

using namespace interp_test;

struct completed {
  int count;
  std::string letter;
  std::vector<cs::vec3<float>> vectors;
};

// The column count is the room given to the routine. The vector count goes in as the number of
// vectors supplied and comes back as the completed number, which then limits the copy.
completed complete_centring(const std::vector<cs::vec3<float>>& given, int columns = 192) {
  latx::barray2<float> v(3, columns);
  for (std::size_t j = 0; j < given.size(); ++j)
    for (int i = 0; i < 3; ++i) v(i + 1, static_cast<int>(j) + 1) = given[j][i];
  completed c{static_cast<int>(given.size()), std::string(1, ' '), {}};
  cs::get_centring_vectors(c.count, v, c.letter);
  for (int j = 1; j <= c.count; ++j) c.vectors.push_back({v(1, j), v(2, j), v(3, j)});
  return c;
}

// Compares coordinates as they stand, without lattice reduction, so 0 and 1 count as different.
bool near(const cs::vec3<float>& a, const cs::vec3<float>& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < 1.0e-5f;
}

TEST(CentringVectors, CompletionAndLatticeLetter) {
  const float h = 0.5f, t = 1.0f / 3.0f;
  const struct {
    std::vector<cs::vec3<float>> given;
    int count;
    const char* letter;
  } cases[] = {
      {{{h, h, 0}}, 1, "C"},
      {{{h, h, h}}, 1, "I"},
      {{{2 * t, t, t}}, 2, "R"},
      {{{0, h, h}, {h, 0, h}}, 3, "F"},
      {{{h, h, 0}, {h, h, 0}}, 1, "C"},
      {{{0, 0, 0}}, 0, "P"},
      {{}, 0, "P"},
      {{{h, 0, 0}}, 1, "Z"},
      {{{1, 0, 0}}, 1, "Z"},  // not null before reduction, so it stays
      {{{0.25f, 0.25f, 0.25f}}, 3, "Z"},
      {{{2 * t, t, t}, {h, h, h}}, 5, "Z"},
  };
  for (const auto& c : cases) {
    const completed r = complete_centring(c.given);
    EXPECT_EQ(r.count, c.count) << c.letter;
    EXPECT_EQ(r.letter, c.letter);
  }
  const completed r = complete_centring({{2 * t, t, t}});
  // Twice (2/3,1/3,1/3) is (4/3,2/3,2/3), which reduces to (1/3,2/3,2/3).
  EXPECT_TRUE(near(r.vectors[1], {t, 2 * t, 2 * t}));
  const completed f = complete_centring({{0, h, h}, {h, 0, h}});
  EXPECT_TRUE(near(f.vectors[2], {h, h, 0}));
  const completed q = complete_centring({{0.25f, 0.25f, 0.25f}});
  EXPECT_TRUE(near(q.vectors[1], {h, h, h}));
  EXPECT_TRUE(near(q.vectors[2], {0.75f, 0.75f, 0.75f}));
}

TEST(CentringVectors, ClosureStopsAtTheColumnsHeld) {
  // Full closure of 1/12 along x would need eleven vectors, but only four columns are held.
  const completed r = complete_centring({{1.0f / 12, 0, 0}}, 4);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(r.letter, "Z");
}

std::string gensymb(const std::vector<std::string>& texts) {
  std::string symbol(90, ' ');
  cs::get_gensymb_from_gener(texts, static_cast<int>(texts.size()), symbol);
  return latx_string_utilities::trim(symbol);
}

// A centring translation or an inversion at the origin goes into the lattice symbol: C centring
// with -x,-y,-z gives -C. An inversion with translation 1/2,1/2,1/2 stays a generator, marked with
// its centre at 1/4,1/4,1/4.
TEST(GeneratorSymbol, SymbolsOfGeneratorLists) {
  const struct {
    std::vector<std::string> generators;
    const char* symbol;
  } cases[] = {
      {{"x+1/2,y+1/2,z", "-x,-y,z", "-x,-y,-z"}, "-C 2"},
      {{"-x+1/2,-y+1/2,-z+1/2", "-x,-y,z"}, "P 2 -1(1/4,1/4,1/4)"},
      {{"I", "x+1/2,y+1/2,z+1/2", "-y,x,z"}, "I t(1/2,1/2,1/2) 4"},
      {{"-y,x-y,z"}, "P 3"},
      {{"-y,x-y,z+1/3"}, "P 3(0,0,1/3)"},
      {{"y,-x,-z"}, "P -4"},
      {{"x,-y,z"}, "P m"},
      {{"X,Y,-Z", "-x,-y,z"}, "-Z 2"},  // an upper-case text holding Z is taken as the lattice symbol
      {{"-C", "-x,-y,z", "-x,-y,-z"}, "-C 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(gensymb(c.generators), c.symbol);
  std::string narrow(4, ' ');  // never cut to the text passed in
  cs::get_gensymb_from_gener(std::vector<std::string>{"-y,x,z", "x,-y,z"}, 2, narrow);
  // The result has five characters, one more than the string passed in.
  EXPECT_EQ(narrow, "P 4 m");
}

}  // namespace
