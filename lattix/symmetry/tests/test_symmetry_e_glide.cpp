// The Hermann-Mauguin symbols with the double glide plane e of the current
// tables, every setting of the five groups that have one, read as python3-cctbx
// reads them (tests/data/e_glide_groups.txt, made by
// scripts/gen_e_glide_fixture.py): the same operators as their older symbols.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace {

namespace cs = latx_crystallographic_symmetry;

// An operator: its rotation row by row, then its translation in 24ths, reduced into 0..23.
using coded_op = std::array<int, 12>;

coded_op coded(const cs::mat3<int>& r, const cs::vec3<float>& t) {
  coded_op op{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) op[3 * (i - 1) + j - 1] = r(i, j);
    op[8 + i] = ((static_cast<int>(std::lround(24.0 * t[i - 1])) % 24) + 24) % 24;
  }
  return op;
}

std::map<std::string, std::set<coded_op>> reference_groups() {
  std::ifstream in(SUITE_TEST_DATA "/e_glide_groups.txt");
  std::map<std::string, std::set<coded_op>> groups;
  std::string symbol;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("symbol ")) {
      symbol = line.substr(7);
    } else if (line.starts_with("op ")) {
      cs::mat3<int> r{};
      cs::vec3<float> t{};
      cs::read_xsym(line.substr(3), 1, r, &t, false);
      groups[symbol].insert(coded(r, t));
    }
  }
  return groups;
}

std::set<coded_op> operators_of(const cs::Space_Group_Type& g) {
  std::set<coded_op> ops;
  for (int k = 1; k <= g.Multiplicity; ++k) ops.insert(coded(g.SymOp(k).Rot_Mat, g.SymOp(k).Transl));
  return ops;
}

TEST(EGlideSymbols, EverySettingIsTheGroupOfItsOlderSymbol) {
  const std::map<std::string, std::set<coded_op>> groups = reference_groups();
  ASSERT_EQ(groups.size(), 28u);
  cs::Space_Group_Type g, older;
  for (const auto& [symbol, ops] : groups) {
    cs::Set_SpaceGroup(symbol, g);
    ASSERT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess;
    EXPECT_EQ(operators_of(g), ops) << symbol;
    // the record is that of the older symbol, under its name
    const std::string table_symbol = cs::Table_HM_Symbol(symbol);
    EXPECT_EQ(table_symbol.find_first_of("Ee"), std::string::npos) << symbol;
    cs::Set_SpaceGroup(table_symbol, older);
    EXPECT_EQ(latx_string_utilities::trim(g.HM_Symb), latx_string_utilities::trim(older.HM_Symb)) << symbol;
    EXPECT_EQ(g.SG_Num, older.SG_Num) << symbol;
  }
}

TEST(EGlideSymbols, SpellingsAndOtherSymbols) {
  const struct {
    const char* given;
    const char* table;
  } cases[] = {{"C m c e", "C M C A"},   {"c m c e", "C M C A"}, {"  C  m c   e ", "C M C A"},
               {"C c c e:1", "C C C A:1"}, {"A e m 2", "A B M 2"}, {"C m c a", "C m c a"},
               {"P m m e", "P m m e"},     {"-C 2ac 2", "-C 2ac 2"}};
  for (const auto& c : cases) EXPECT_EQ(cs::Table_HM_Symbol(c.given), c.table) << c.given;
}

}  // namespace
