// The Wyckoff table: lifecycle, keys and lookups, and every orbit text against
// the operators of its setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "latx_symmetry_tables.h"
#include "symtab_test_support.h"

namespace {

using namespace latx_symmetry_tables;
using symtab_test::Op;
using symtab_test::trimmed;

// The lookup of the space-group construction: exact, case-sensitive, over the
// first 12 characters of the symbol.
int lookup(std::string symbol) {
  // Short symbols are padded with blanks and longer ones cut, so the comparison is between two
  // 12-character strings. "R 3" thus becomes "R 3" plus nine blanks and cannot match the row of "R
  // 3:R".
  symbol.resize(12, ' ');
  // Rows count from 1, which leaves 0 free to mean that no row matches. The first match ends the
  // scan.
  for (int i = 1; i <= num_wyckoff_rows; ++i)
    if (Wyckoff_Info(i).symbol == symbol.substr(0, 12)) return i;
  return 0;
}

class WyckoffTable : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so none of them depends on whether the lifecycle test
  // left the table filled or freed.
  void SetUp() override {
    set_spgr_info();
    set_wyckoff_info();
  }
};

TEST(WyckoffTableLifecycle, FillKeepsStorageAndRemoveFrees) {
  remove_wyckoff_info();
  // The second removal checks that freeing a table that is already empty does no harm.
  remove_wyckoff_info();
  EXPECT_FALSE(Wyckoff_Info.allocated());
  set_wyckoff_info();
  ASSERT_EQ(Wyckoff_Info.ubound(1), 273);
  // The address shows whether the next fill reuses the storage, and the overwritten text whether
  // it writes the values again. A fill that merely returned early on an allocated table would pass
  // the address check and fail the text check.
  const std::string* text = &Wyckoff_Info(59).orbit_texts(26);
  Wyckoff_Info(59).orbit_texts(26) = "changed";
  set_wyckoff_info();
  EXPECT_EQ(&Wyckoff_Info(59).orbit_texts(26), text);
  // Texts are stored at a fixed width of 15, here seven characters and eight blanks.
  EXPECT_EQ(*text, "x,y,1/2        ");
  remove_wyckoff_info();
  set_wyckoff_info();
  EXPECT_EQ(Wyckoff_Info(59).num_orbits, 26);
}

TEST_F(WyckoffTable, RowsAreWholeAndKeyedBySettings) {
  int empty_rows = 0;
  for (int i = 1; i <= num_wyckoff_rows; ++i) {
    const auto& row = Wyckoff_Info(i);
    SCOPED_TRACE(row.symbol);
    EXPECT_EQ(row.symbol.size(), 12u);
    // The lookup stops at the first match, so a repeated key would give the earlier row's number
    // here instead of i.
    EXPECT_EQ(lookup(row.symbol), i);  // keys are unique
    bool is_setting = false;
    for (int s = 1; s <= num_spgr_settings; ++s) is_setting = is_setting || Spgr_Info(s).Spg_HM == row.symbol;
    EXPECT_TRUE(is_setting);
    ASSERT_GE(row.num_orbits, 0);
    ASSERT_LE(row.num_orbits, 26);
    empty_rows += row.num_orbits == 0;
    // The loop runs over all 26 slots, not just the used ones, because slots past num_orbits must
    // be blank rather than hold leftovers.
    for (int k = 1; k <= 26; ++k) {
      const std::string& t = row.orbit_texts(k);
      EXPECT_EQ(t.size(), 15u);
      if (k > row.num_orbits) {
        EXPECT_EQ(t, std::string(15, ' '));
      } else {
        const std::string text = trimmed(t);
        // The shortest possible triplet is "0,0,0", with five characters.
        EXPECT_GE(text.size(), 5u);
        EXPECT_LE(text.size(), 12u);
        EXPECT_EQ(text.find(' '), std::string::npos);
        EXPECT_NO_THROW(symtab_test::read_triplet(text)) << text;
      }
    }
  }
  EXPECT_EQ(empty_rows, 13);
}

TEST_F(WyckoffTable, LookupsFindTheirRows) {
  // Several keys differ only by the suffix after the colon and must lead to different rows. "P 41"
  // has a row but no orbits, so its first text is blank and trims to the empty string.
  const struct { const char* key; int row, count; const char* first; } cases[] = {
      {"P 21/C", 22, 4, "0,0,0"},          {"P N N N:1", 60, 12, "0,0,0"},
      {"P N N N", 61, 12, "1/4,1/4,1/4"},  {"R 3", 176, 1, "0,0,z"},
      {"R 3:R", 177, 1, "x,x,x"},          {"P 4/N B M:1", 145, 13, "0,0,0"},
      {"P 4/N B M", 146, 13, "1/4,1/4,0"}, {"P 42/N B C", 158, 10, "1/4,1/4,0"},
      {"P 21 3", 235, 1, "x,x,x"},         {"P 41", 93, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(lookup(c.key), c.row);
    EXPECT_EQ(Wyckoff_Info(c.row).num_orbits, c.count);
    EXPECT_EQ(trimmed(Wyckoff_Info(c.row).orbit_texts(1)), c.first);
  }
  // These must miss: "p 21/c", for one, differs from the key "P 21/C" only in case.
  for (const char* absent : {"P 1 21/C 1", "p 21/c", "P 21 2 2", "C 4 2 21", "P M 3", "F 4/M M M"})
    EXPECT_EQ(lookup(absent), 0) << absent;
  // "P 42/N B C:1" fills the 12 characters exactly, so the rest is cut off before the comparison.
  EXPECT_EQ(lookup("P 42/N B C:1 more"), 157);  // only 12 characters count
  EXPECT_EQ(trimmed(Wyckoff_Info(59).orbit_texts(26)), "x,y,1/2");
  EXPECT_EQ(trimmed(Wyckoff_Info(260).orbit_texts(13)), "x,x,z");
}

// ------------------------------------------------------- orbits of the texts

constexpr double params[3] = {0.1173, 0.3391, 0.4547};

double reduced(double v) { return v - std::floor(v + 1e-9); }

// A text as a point (the free parameters at generic values), and its element:
// constant and the directions of its free parameters.
struct Element {
  std::array<double, 3> point{};
  std::array<double, 3> constant{};
  std::vector<std::array<int, 3>> directions;
};

// Each component of a triplet is a row of coefficients plus a constant. "x,x,z" gives the point
// (0.1173, 0.1173, 0.4547) and the directions (1,1,0) and (0,0,1).
Element element_of(const std::string& text) {
  const auto comps = symtab_test::read_triplet(text);
  Element e;
  for (int j = 0; j < 3; ++j) {
    // Column j of the coefficients is the direction in which parameter j moves the point. A zero
    // column means that the text does not use that parameter, so the number of directions kept is
    // the number of free parameters.
    std::array<int, 3> d{comps[0].coef[j], comps[1].coef[j], comps[2].coef[j]};
    if (d != std::array<int, 3>{}) e.directions.push_back(d);
  }
  for (int i = 0; i < 3; ++i) {
    e.constant[i] = comps[i].constant();
    e.point[i] = e.constant[i];
    for (int j = 0; j < 3; ++j) e.point[i] += comps[i].coef[j] * params[j];
  }
  return e;
}

std::array<double, 3> apply(const Op& op, const std::array<double, 3>& x) {
  std::array<double, 3> y{};
  for (int i = 0; i < 3; ++i) {
    // Translations are held as integers over the common denominator den, and the rotation row by
    // row in nine elements.
    y[i] = op.t[i] / double(symtab_test::den);
    for (int j = 0; j < 3; ++j) y[i] += op.r[3 * i + j] * x[j];
  }
  return y;
}

bool near_integer(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// Counts the images that differ by more than a lattice translation. A point fixed by the identity
// and one other operator has half as many images as there are operators.
int multiplicity(const std::set<Op>& group, const std::array<double, 3>& x) {
  std::vector<std::array<double, 3>> orbit;
  for (const Op& op : group) {
    auto y = apply(op, x);
    bool seen = false;
    for (const auto& z : orbit)
      seen = seen || (near_integer(y[0] - z[0]) && near_integer(y[1] - z[1]) && near_integer(y[2] - z[2]));
    if (!seen) orbit.push_back(y);
  }
  return static_cast<int>(orbit.size());
}

// True when some operator maps the point onto the element, up to a lattice
// translation.
bool reaches(const std::set<Op>& group, const std::array<double, 3>& x, const Element& e) {
  for (const Op& op : group) {
    const auto y = apply(op, x);
    std::array<double, 3> w{};
    // What remains of the image once the element's constant and whole cells are taken off; the
    // element then passes through the origin.
    for (int i = 0; i < 3; ++i) w[i] = reduced(y[i] - e.constant[i]);
    if (e.directions.empty()) {
      if (near_integer(w[0]) && near_integer(w[1]) && near_integer(w[2])) return true;
    } else if (e.directions.size() == 2) {
      const auto& a = e.directions[0];
      const auto& b = e.directions[1];
      // The normal of the plane. Over all lattice vectors, its product with them takes exactly the
      // multiples of g, so the point lies on some translate of the plane when n.w / g is whole.
      // For "x,x,z", n is (1,-1,0) and g is 1, so w[0] - w[1] must be whole.
      const std::array<int, 3> n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      const int g = std::gcd(std::gcd(std::abs(n[0]), std::abs(n[1])), std::abs(n[2]));
      if (near_integer((n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / g)) return true;
    } else {
      const auto& d = e.directions[0];
      // A line has no single number to test, so nearby lattice shifts are tried until the
      // remainder is parallel to d, that is, their cross product vanishes. With d = (1,2,0) and w
      // = (0.6,0.2,0), the shift (0,-1,0) leaves (0.6,1.2,0), which is parallel.
      for (int l0 = -2; l0 <= 2; ++l0)
        for (int l1 = -2; l1 <= 2; ++l1)
          for (int l2 = -2; l2 <= 2; ++l2) {
            const double v[3] = {w[0] - l0, w[1] - l1, w[2] - l2};
            const double c[3] = {v[1] * d[2] - v[2] * d[1], v[2] * d[0] - v[0] * d[2], v[0] * d[1] - v[1] * d[0]};
            if (std::abs(c[0]) < 1e-6 && std::abs(c[1]) < 1e-6 && std::abs(c[2]) < 1e-6) return true;
          }
    }
  }
  return false;
}

// Under the operators of its setting, text i is a special position with the
// multiplicity cctbx gives letter i's position, multiplicities never fall
// along a row, and no two texts of a row lie in one Wyckoff position.
TEST_F(WyckoffTable, TextsAreDistinctSpecialPositionsOfTheirSettings) {
  // Each record holds the row, the setting and then one multiplicity per orbit, so orbit k,
  // counted from 1, is at f[k + 1].
  const auto fixture = symtab_test::read_fixture("wyckoff_multiplicities.txt");
  ASSERT_EQ(fixture.size(), 273u);
  for (const auto& f : fixture) {
    const auto& row = Wyckoff_Info(f[0]);
    const auto& setting = Spgr_Info(f[1]);
    ASSERT_EQ(setting.Spg_HM, row.symbol);
    SCOPED_TRACE(row.symbol);
    const auto group = symtab_test::hall_group(trimmed(setting.Spg_Hall));
    ASSERT_EQ(static_cast<int>(f.size()) - 2, row.num_orbits);
    std::vector<Element> elements;
    std::vector<int> mults;
    for (int k = 1; k <= row.num_orbits; ++k) {
      const std::string text = trimmed(row.orbit_texts(k));
      elements.push_back(element_of(text));
      mults.push_back(multiplicity(group, elements.back().point));
      EXPECT_EQ(mults.back(), f[k + 1]) << text;
      // Fewer images than operators means that some operator besides the identity fixes the point,
      // which makes the position special.
      EXPECT_LT(mults.back(), static_cast<int>(group.size())) << text;
    }
    EXPECT_TRUE(std::is_sorted(mults.begin(), mults.end()));
    // Texts that differ in multiplicity or in number of free parameters cannot share a position,
    // so only the remaining pairs are compared.
    for (std::size_t i = 0; i < elements.size(); ++i)
      for (std::size_t j = i + 1; j < elements.size(); ++j)
        if (mults[i] == mults[j] && elements[i].directions.size() == elements[j].directions.size()) {
          EXPECT_FALSE(reaches(group, elements[i].point, elements[j]))
              << trimmed(row.orbit_texts(int(i) + 1)) << " and " << trimmed(row.orbit_texts(int(j) + 1));
        }
  }
}

// The rows of the two origin choices of a group list the same positions:
// text i of origin choice 1, moved to origin choice 2, lies on text i's
// position there.
TEST_F(WyckoffTable, OriginChoicePairsListTheSamePositions) {
  // Each entry names the row of origin choice 1; choice 2 is the row after it. The shift is added
  // to the coordinates: in row 60, "0,0,0" moves to (1/4,1/4,1/4), the first text of row 61.
  const struct { int row; std::array<double, 3> shift; } pairs[] = {
      {60, {0.25, 0.25, 0.25}},     {63, {0.25, 0.25, 0}},          {73, {0.25, 0.25, 0}},
      {83, {0, 0.25, 0.25}},        {86, {-0.125, -0.125, -0.125}}, {102, {0.25, -0.25, 0}},
      {104, {-0.25, -0.25, -0.25}}, {107, {0, -0.25, -0.125}},      {145, {0.25, 0.25, 0}},
      {147, {0.25, 0.25, 0.25}},    {151, {0.25, -0.25, 0}},        {153, {0.25, -0.25, 0}},
      {157, {-0.25, 0.25, -0.25}},  {159, {-0.25, 0.25, -0.25}},    {163, {0.25, -0.25, 0.25}},
      {165, {-0.25, 0.25, -0.25}},  {169, {0, 0.25, 0.875}},        {171, {0, 0.25, -0.125}},
      {238, {-0.25, -0.25, -0.25}}, {241, {-0.125, -0.125, -0.125}}, {261, {0.25, 0.25, 0.25}},
      {264, {-0.25, -0.25, -0.25}}, {268, {-0.125, -0.125, -0.125}}, {270, {-0.375, -0.375, -0.375}},
  };
  for (const auto& p : pairs) {
    const auto& one = Wyckoff_Info(p.row);
    const auto& two = Wyckoff_Info(p.row + 1);
    SCOPED_TRACE(one.symbol);
    ASSERT_EQ(one.num_orbits, two.num_orbits);
    int setting = 0;
    for (int s = 1; s <= num_spgr_settings && !setting; ++s)
      if (Spgr_Info(s).Spg_HM == two.symbol) setting = s;
    const auto group = symtab_test::hall_group(trimmed(Spgr_Info(setting).Spg_Hall));
    for (int k = 1; k <= one.num_orbits; ++k) {
      auto x = element_of(trimmed(one.orbit_texts(k))).point;
      for (int c = 0; c < 3; ++c) x[c] += p.shift[c];
      // The moved point may land on another member of the orbit than the one written in the row,
      // so it is tested through the operators and not by equal coordinates.
      EXPECT_TRUE(reaches(group, x, element_of(trimmed(two.orbit_texts(k))))) << k;
    }
  }
}

// Site symmetries tell the three orbits of multiplicity 48 of F 4 3 2 apart:
// by the International Tables g (0,y,y) and h (1/2,y,y) lie on the two-fold
// axes along b+c (site symmetry ..2) and i (x,1/4,1/4) on those along a (2..).
TEST_F(WyckoffTable, LettersOfF432FollowTheirSiteSymmetries) {
  // The three positions agree in multiplicity and in number of free parameters, so exchanging
  // their texts would go unnoticed by the multiplicity test.
  const int row = lookup("F 4 3 2");
  ASSERT_EQ(row, 248);
  int setting = 0;
  for (int s = 1; s <= num_spgr_settings && !setting; ++s)
    if (Spgr_Info(s).Spg_HM == Wyckoff_Info(row).symbol) setting = s;
  const auto group = symtab_test::hall_group(trimmed(Spgr_Info(setting).Spg_Hall));
  const struct { int letter; const char* text; std::array<int, 9> two_fold; } sites[] = {
      {7, "0,y,y", {-1, 0, 0, 0, 0, 1, 0, 1, 0}},    // -x,z,y
      {8, "1/2,y,y", {-1, 0, 0, 0, 0, 1, 0, 1, 0}},  // -x,z,y
      {9, "x,1/4,1/4", {1, 0, 0, 0, -1, 0, 0, 0, -1}},  // x,-y,-z
  };
  for (const auto& site : sites) {
    const std::string text = trimmed(Wyckoff_Info(row).orbit_texts(site.letter));
    EXPECT_EQ(text, site.text) << site.letter;
    const auto x = element_of(text).point;
    std::vector<std::array<int, 9>> fixing;
    for (const Op& op : group) {
      const auto y = apply(op, x);
      // Agreement up to a whole cell counts as fixed: -x,z,y takes (1/2,y,y) to (-1/2,y,y), one
      // cell away.
      if (op.r != symtab_test::identity().r && near_integer(y[0] - x[0]) && near_integer(y[1] - x[1]) &&
          near_integer(y[2] - x[2]))
        fixing.push_back(op.r);
    }
    // One operator besides the identity means a site symmetry of order two, whose rotation then
    // tells the axis.
    ASSERT_EQ(fixing.size(), 1u) << text;
    EXPECT_EQ(fixing.front(), site.two_fold) << text;
  }
}

}  // namespace
