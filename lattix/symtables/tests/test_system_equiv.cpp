// The setting-equivalence table: lifecycle, widths, the determinant of every
// transformation against the lattice of its group, and the form and the
// translations of all its texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "latx_symmetry_tables.h"
#include "symtab_test_support.h"

namespace {

using namespace latx_symmetry_tables;
using symtab_test::trimmed;

TEST(SystemEquiv, FillKeepsStorageAndRemoveFrees) {
  remove_system_equiv();
  remove_system_equiv();
  EXPECT_FALSE(System_Equiv.allocated());
  set_system_equiv();
  ASSERT_EQ(System_Equiv.ubound(1), 230);
  const Setting_Equiv_Type* storage = &System_Equiv(1);
  System_Equiv(70).bc_transf = "changed";
  set_system_equiv();
  EXPECT_EQ(&System_Equiv(1), storage);
  EXPECT_EQ(System_Equiv(70).bc_transf, " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
  remove_system_equiv();
  set_system_equiv();
  EXPECT_EQ(trimmed(System_Equiv(70).sch_symbol), "D24_2h");
}

TEST(SystemEquiv, FieldsKeepWidthsAndLeadingBlanks) {
  set_system_equiv();
  for (int i = 1; i <= num_setting_equivs; ++i) {
    const auto& row = System_Equiv(i);
    EXPECT_EQ(row.sch_symbol.size(), 6u);
    EXPECT_EQ(row.ml_transf.size(), 17u);
    EXPECT_EQ(row.ko_transf.size(), 18u);
    EXPECT_EQ(row.bc_transf.size(), 32u);
    EXPECT_EQ(row.za_transf.size(), 18u);
    EXPECT_NE(row.ml_transf[0], ' ');
  }
  const auto& row70 = System_Equiv(70);
  EXPECT_NE(row70.ml_transf.back(), ' ');
  EXPECT_NE(row70.ko_transf.back(), ' ');
  EXPECT_NE(row70.bc_transf.back(), ' ');
  EXPECT_NE(row70.za_transf.back(), ' ');
  EXPECT_EQ(System_Equiv(195).sch_symbol, "T1    ");
  EXPECT_EQ(System_Equiv(74).sch_symbol, "D28_2h");
  EXPECT_EQ(System_Equiv(1).ko_transf.substr(0, 7), " x,y,z ");
  EXPECT_EQ(System_Equiv(38).ko_transf.substr(0, 8), " -z,y,x ");
  const struct { int row; const char* key; } keys[] = {
      {1, "C1_1"}, {11, "C2_2h"}, {131, "D9_4h"}, {142, "D20_4h"}, {174, "C1_3h"},
      {175, "C1_6h"}, {221, "O1_h"}, {230, "O10_h"}};
  for (const auto& k : keys) EXPECT_EQ(trimmed(System_Equiv(k.row).sch_symbol), k.key);
}

// The rotation part of a text has determinant 1 unless its system changes the
// cell: "BC" by the lattice points of a centred group (2 for A, C and I, 3 for
// R, 4 for F), "KO" and "ZA" by 3 for the R groups; five "KO" texts exchange
// x and y (determinant -1).
TEST(SystemEquiv, DeterminantsFollowTheLatticeOfEachGroup) {
  set_system_equiv();
  set_spgr_info();
  const std::set<int> ko_exchange = {26, 30, 62, 63, 64};
  std::map<char, int> groups_of_lattice;
  int identities = 0;
  for (int n = 1; n <= num_setting_equivs; ++n) {
    int first = 1;
    while (Spgr_Info(first).Spg_Num != n) ++first;
    const char lattice = Spgr_Info(first).Spg_HM[0];
    ++groups_of_lattice[lattice];
    const auto& row = System_Equiv(n);
    SCOPED_TRACE(n);
    const int cell = lattice == 'P' ? 1 : lattice == 'R' ? 3 : lattice == 'F' ? 4 : 2;
    const int rhombohedral = lattice == 'R' ? 3 : 1;
    const auto det = [](const std::string& text) {
      return symtab_test::determinant(symtab_test::read_op(trimmed(text)).r);
    };
    EXPECT_EQ(det(row.ml_transf), 1);
    EXPECT_EQ(det(row.ko_transf), ko_exchange.count(n) ? -1 : rhombohedral);
    EXPECT_EQ(det(row.bc_transf), cell);
    EXPECT_EQ(det(row.za_transf), rhombohedral);
    const bool identity = trimmed(row.ml_transf) == "x,y,z" && trimmed(row.ko_transf) == " x,y,z" &&
                          trimmed(row.bc_transf) == " x,y,z" && trimmed(row.za_transf) == " x,y,z";
    identities += identity;
  }
  EXPECT_EQ(groups_of_lattice['A'] + groups_of_lattice['C'] + groups_of_lattice['I'], 58);
  EXPECT_EQ(groups_of_lattice['R'], 7);
  EXPECT_EQ(groups_of_lattice['F'], 16);
  EXPECT_EQ(identities, 68);
}

// Every text follows the grammar of the table: an optional blank, then three
// components of signed terms in x, y, z (each letter once, a coefficient only
// in "-2x+y" and "3z"), the last term of a component possibly a signed
// fraction but never alone. The blank stands before every text of the last
// three columns that does not begin with "-", and before five "KO" texts that
// do (rows 38 to 41 and 57); the first column never has it.
TEST(SystemEquiv, TextsFollowTheGrammarOfTheTable) {
  set_system_equiv();
  const std::regex component(R"(-?[23]?[xyz]([+-][23]?[xyz]){0,2}([+-][0-9]+/[0-9]+)?)");
  const std::set<int> ko_blank_minus = {38, 39, 40, 41, 57};
  const std::regex coefficient("[0-9][xyz]");
  std::set<std::string> with_coefficient;
  for (int n = 1; n <= num_setting_equivs; ++n) {
    const auto& row = System_Equiv(n);
    const std::array<std::string, 4> texts = {trimmed(row.ml_transf), trimmed(row.ko_transf),
                                              trimmed(row.bc_transf), trimmed(row.za_transf)};
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(std::to_string(n) + " " + "MKBZ"[s] + " '" + texts[s] + "'");
      const std::string& text = texts[s];
      ASSERT_FALSE(text.empty());
      const bool blank = text[0] == ' ';
      const std::string body = blank ? text.substr(1) : text;
      if (s == 0) { EXPECT_FALSE(blank); }
      else if (s == 1 && ko_blank_minus.count(n)) EXPECT_TRUE(blank && body[0] == '-');
      else EXPECT_EQ(blank, body[0] != '-');
      std::vector<std::string> parts;
      for (std::size_t at = 0;;) {
        const std::size_t comma = body.find(',', at);
        parts.push_back(body.substr(at, comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      ASSERT_EQ(parts.size(), 3u);
      for (const std::string& part : parts) {
        EXPECT_TRUE(std::regex_match(part, component)) << part;
        for (const char letter : {'x', 'y', 'z'}) EXPECT_LE(std::count(part.begin(), part.end(), letter), 1) << part;
        if (std::regex_search(part, coefficient)) with_coefficient.insert(part);
      }
    }
  }
  EXPECT_EQ(with_coefficient, (std::set<std::string>{"-2x+y", "3z"}));
}

// The translations of all 920 texts: the fractions that occur are those the
// table lists (never reduced into 0..1), and, column by column, the number of
// texts that carry one and their sum and absolute sum in 24ths of the edges,
// totals of the rows as tabulated, so that any translation changed, dropped or
// with its sign turned shows.
TEST(SystemEquiv, TranslationsOfEveryText) {
  set_system_equiv();
  const std::set<std::string> listed = {"-15/8", "-13/8", "-9/8", "-7/8", "-5/6", "-3/4", "-1/2",
                                        "-1/3",  "-1/4",  "-1/6", "-1/8", "+1/8", "+1/6", "+1/4",
                                        "+1/3",  "+3/8",  "+1/2", "+5/8", "+3/4"};
  struct Totals {
    int texts = 0, sum = 0, absolute = 0;
  };
  const std::array<Totals, 4> tabulated = {Totals{25, -847, 847}, Totals{77, -507, 1309}, Totals{77, -306, 1382},
                                           Totals{23, -576, 716}};
  std::array<Totals, 4> found{};
  std::set<std::string> fractions;
  const std::regex fraction(R"([+-][0-9]+/[0-9]+)");
  for (int n = 1; n <= num_setting_equivs; ++n) {
    const auto& row = System_Equiv(n);
    const std::array<std::string, 4> texts = {row.ml_transf, row.ko_transf, row.bc_transf, row.za_transf};
    for (int s = 0; s < 4; ++s) {
      const std::string text = trimmed(texts[s]);
      for (auto it = std::sregex_iterator(text.begin(), text.end(), fraction); it != std::sregex_iterator(); ++it)
        fractions.insert(it->str());
      bool carries = false;
      for (const auto& c : symtab_test::read_triplet(text)) {
        ASSERT_EQ((c.num * symtab_test::den) % c.q, 0) << n << " " << text;
        const int t = static_cast<int>(c.num * symtab_test::den / c.q);
        carries |= t != 0;
        found[s].sum += t;
        found[s].absolute += std::abs(t);
      }
      found[s].texts += carries;
    }
  }
  EXPECT_EQ(fractions, listed);
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(found[s].texts, tabulated[s].texts) << "MKBZ"[s];
    EXPECT_EQ(found[s].sum, tabulated[s].sum) << "MKBZ"[s];
    EXPECT_EQ(found[s].absolute, tabulated[s].absolute) << "MKBZ"[s];
  }
  // rows whose translations are the largest of their column or reach beyond 1
  EXPECT_EQ(trimmed(System_Equiv(70).bc_transf), " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8");
  EXPECT_EQ(trimmed(System_Equiv(88).bc_transf), " y+z-13/8,x+z-7/8,x+y-3/4");
  EXPECT_EQ(trimmed(System_Equiv(142).ko_transf), " x,y-1/4,z-9/8");
  EXPECT_EQ(trimmed(System_Equiv(43).bc_transf), " x+y+z+1/2,-x-y+z-1/2,x-y-z-1/4");
}

}  // namespace
