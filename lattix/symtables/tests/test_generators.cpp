// The generator table and its lookup get_generators.
#include <gtest/gtest.h>

#include "latx_symmetry_tables.h"
#include "symtab_test_support.h"

namespace {

using namespace latx_symmetry_tables;
using symtab_test::trimmed;

// Cuts the text at each ';' and drops the blanks around every item. trimmed leaves leading blanks
// in place, as the expected texts below show, so they are cut here first. Items that are only
// blanks are skipped, so padding after a last ';' adds no entry.
std::vector<std::string> split_generators(const std::string& part) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(part);
  while (std::getline(in, item, ';')) {
    const auto begin = item.find_first_not_of(' ');
    if (begin != std::string::npos) out.push_back(trimmed(item.substr(begin)));
  }
  return out;
}

TEST(GetGenerators, ByNumberAndBySymbol) {
  // Prefilled with other characters, so the untrimmed comparison below fails if any of the old
  // text survives the call.
  std::string gen(130, '*');
  get_generators("14", gen);
  EXPECT_FALSE(err_symtab);
  EXPECT_EQ(gen, " -x,y+1/2,-z+1/2; -x,-y,-z");
  std::string by_symbol;
  get_generators("p 21/c", by_symbol);
  EXPECT_FALSE(err_symtab);
  EXPECT_EQ(by_symbol, gen);
  get_generators("P 21/c      ", by_symbol);  // trailing blanks do not count
  EXPECT_FALSE(err_symtab);
  get_generators("230 I a -3 d", gen);        // a leading number is read as the key
  EXPECT_FALSE(err_symtab);
  EXPECT_EQ(trimmed(gen), " x+1/2,y+1/2,z+1/2; -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; z,x,y; "
                          "y+3/4,x+1/4,-z+1/4; -x,-y,-z");
  get_generators("F d -3 m", gen);
  EXPECT_EQ(trimmed(gen).substr(0, 31), " x+1/2,y+1/2,z; x+1/2,y,z+1/2;-");
}

TEST(GetGenerators, FailuresSetTheError) {
  std::string gen = "unchanged";
  get_generators("P21/c", gen);
  EXPECT_TRUE(err_symtab);
  EXPECT_EQ(trimmed(err_symtab_mess), " Error in the symbol or number of the space group");
  EXPECT_EQ(gen, "unchanged");
  get_generators("", gen);
  EXPECT_TRUE(err_symtab);
  get_generators("   ", gen);
  EXPECT_TRUE(err_symtab);
  EXPECT_EQ(gen, "unchanged");
  get_generators("P 2 2", gen);  // the beginning of a symbol is no symbol
  EXPECT_TRUE(err_symtab);
  // A number outside 1 to 230 sets the error too, but overwrites the output with the identity,
  // whereas an unknown or blank symbol leaves it as it was.
  for (const char* key : {"231", "0", "-5"}) {
    get_generators(key, gen);
    EXPECT_TRUE(err_symtab) << key;
    EXPECT_EQ(trimmed(gen), " x,y,z") << key;
  }
  // A successful lookup clears the error left by the failed one before it.
  get_generators("1", gen);
  EXPECT_FALSE(err_symtab);
}

// Each row holds the short symbol, ":", and 1 to 7 generators, centrings
// first and the inversion last, that generate the group of the number's
// reference setting (origin choice 2, hexagonal axes).
TEST(GeneratorTable, RowsGenerateTheirGroups) {
  set_it_gen();
  set_spgr_info();
  ASSERT_TRUE(it_gen_filled);
  for (int n = 1; n <= num_it_generators; ++n) {
    const std::string& row = it_spg_gen(n);
    SCOPED_TRACE(row);
    ASSERT_EQ(row.size(), static_cast<std::size_t>(it_gen_width));
    ASSERT_EQ(row[10], ':');
    int setting = 0;
    for (int s = 1; s <= num_spgr_settings; ++s) {
      if (Spgr_Info(s).Spg_Num != n) continue;
      const std::string code = trimmed(Spgr_Info(s).Setting_Code);
      // The first row of the number is the fallback; a row coded "2" or "H" replaces it and ends
      // the search. Number 48 starts at row 283 with code "1", then settles on row 284 with code
      // "2".
      if (!setting || code == "2" || code == "H") setting = s;
      if (code == "2" || code == "H") break;
    }
    std::string hm = trimmed(Spgr_Info(setting).Spg_HM);
    // Only the symbol comes from the following row; the Hall symbol compared below is still read
    // from setting.
    if (n >= 3 && n <= 15) hm = trimmed(Spgr_Info(setting + 1).Spg_HM);  // short symbol
    std::string symbol = trimmed(row.substr(0, 10));
    for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(symbol, hm.substr(0, hm.find(':')));

    const auto texts = split_generators(row.substr(11));
    ASSERT_GE(texts.size(), 1u);
    ASSERT_LE(texts.size(), 7u);
    std::vector<symtab_test::Op> gens;
    for (const auto& t : texts) gens.push_back(symtab_test::read_op(t));
    const auto group = symtab_test::closure(gens);
    EXPECT_EQ(group, symtab_test::hall_group(trimmed(Spgr_Info(setting).Spg_Hall)));
    bool past_centrings = false;
    for (std::size_t k = 0; k < gens.size(); ++k) {
      // The only generator of group 1 is x,y,z, whose rotation part is the identity although it is
      // no centring.
      const bool translation = gens[k].r == symtab_test::identity().r && n > 1;
      EXPECT_FALSE(translation && past_centrings) << texts[k];
      past_centrings = past_centrings || !translation;
      if (texts[k] == "-x,-y,-z") {
        EXPECT_EQ(k + 1, gens.size());
      }
    }
    // The converse of the check above: a centric group must list its inversion, and with no
    // translation part.
    if (symtab_test::centric(group)) {
      EXPECT_EQ(texts.back(), "-x,-y,-z");
    }
  }
}

}  // namespace
