// The rows read in place and their indexes, against the filled tables
// searched row by row from row 1, as the tables' users search them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "latx_symmetry_tables.h"
#include "symtab_test_support.h"

namespace {

using namespace latx_symmetry_tables;
using symtab_test::trimmed;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The first row whose field, trimmed and passed through f, is the key; 0 when none.
template <class Field>
int first_row(const std::string& key, Field field) {
  for (int h = 1; h <= num_spgr_settings; ++h)
    if (field(h) == key) return h;
  return 0;
}

class RowsInPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    set_spgr_info();
    set_wyckoff_info();
    set_it_gen();
  }
};

TEST_F(RowsInPlace, SettingsRowsEqualTheFilledTable) {
  for (int h = 1; h <= num_spgr_settings; ++h) {
    SCOPED_TRACE(h);
    const Spgr_Row_View v = spgr_row(h);
    const Spgr_Setting_Type& row = Spgr_Info(h);
    EXPECT_EQ(v.Spg_Num, row.Spg_Num);
    EXPECT_EQ(std::string(v.Spg_HM), trimmed(row.Spg_HM));
    EXPECT_EQ(std::string(v.Spg_Hall), trimmed(row.Spg_Hall));
    EXPECT_EQ(v.Laue_Num, row.Laue_Num);
    EXPECT_EQ(v.PG_Num, row.PG_Num);
    EXPECT_EQ(v.Asu_24, row.Asu_24);
    EXPECT_EQ(std::string(v.Setting_Code), trimmed(row.Setting_Code));
  }
  for (int n = 1; n <= num_it_generators; ++n) EXPECT_EQ(std::string(it_gen_row(n)), trimmed(it_spg_gen(n))) << n;
}

// Each key of every row finds the first row that holds it, whatever its
// trailing blanks; the Hall search compares the upper case of the table's
// symbols unless asked for the case as written.
TEST_F(RowsInPlace, IndexesFindTheFirstRowOfEveryKey) {
  const auto hm = [](int h) { return trimmed(Spgr_Info(h).Spg_HM); };
  const auto hall = [](int h) { return trimmed(Spgr_Info(h).Spg_Hall); };
  const auto hall_upper = [](int h) { return upper(trimmed(Spgr_Info(h).Spg_Hall)); };
  for (int h = 1; h <= num_spgr_settings; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(spgr_row_of_hm(Spgr_Info(h).Spg_HM), first_row(hm(h), hm));
    EXPECT_EQ(spgr_row_of_hall(upper(Spgr_Info(h).Spg_Hall)), first_row(hall_upper(h), hall_upper));
    EXPECT_EQ(spgr_row_of_hall(Spgr_Info(h).Spg_Hall, true), first_row(hall(h), hall));
  }
  for (int n = 1; n <= 230; ++n)
    EXPECT_EQ(spgr_row_of_number(n), first_row(std::to_string(n), [](int h) { return std::to_string(Spgr_Info(h).Spg_Num); }));
  struct miss {
    int found;
    const char* why;
  };
  for (const miss& m : {miss{spgr_row_of_hm("P 21/c "), "the table spells the monoclinic symbol in full"},
                        miss{spgr_row_of_hm("p n m a"), "symbols are upper case"},
                        miss{spgr_row_of_hm(""), "blank"}, miss{spgr_row_of_hm("P N M A X"), "longer"},
                        miss{spgr_row_of_hall("-p 2ac 2n"), "the key is compared as given"},
                        miss{spgr_row_of_hall("-P 2AC 2N", true), "the case as written"},
                        miss{spgr_row_of_number(0), "number 0"}, miss{spgr_row_of_number(231), "number 231"}})
    EXPECT_EQ(m.found, 0) << m.why;
  EXPECT_EQ(spgr_row_of_hm("P N M A"), first_row("P N M A", hm));
  EXPECT_GT(spgr_row_of_hall("-P 2AC 2N"), 0);
}

TEST_F(RowsInPlace, WyckoffRowsEqualTheFilledTableAndFindTheirSettings) {
  for (int w = 1; w <= num_wyckoff_rows; ++w) {
    SCOPED_TRACE(w);
    const Wyckoff_Row_Type& row = Wyckoff_Info(w);
    EXPECT_EQ(std::string(wyckoff_symbol(w)), trimmed(row.symbol));
    ASSERT_EQ(wyckoff_orbit_count(w), row.num_orbits);
    for (int k = 1; k <= row.num_orbits; ++k) EXPECT_EQ(std::string(wyckoff_orbit_text(w, k)), trimmed(row.orbit_texts(k)));
    const int h = first_row(trimmed(row.symbol), [](int i) { return trimmed(Spgr_Info(i).Spg_HM); });
    EXPECT_EQ(wyckoff_spgr_row(w), h);
    EXPECT_EQ(wyckoff_spgr_number(w), h > 0 ? Spgr_Info(h).Spg_Num : 0);
  }
}

// The rows of a filled table are written when first read, and again by a fill
// after they were read and changed.
TEST(FilledTables, RowsWrittenOnFirstReadingAndByALaterFill) {
  remove_spgr_info();
  EXPECT_FALSE(Spgr_Info.allocated());
  set_spgr_info();
  EXPECT_TRUE(Spgr_Info.allocated());
  EXPECT_EQ(trimmed(Spgr_Info(283).Spg_HM), "P N N N:1");
  Spgr_Info(283).Spg_HM = "changed";
  set_spgr_info();
  EXPECT_EQ(trimmed(Spgr_Info(283).Spg_HM), "P N N N:1");
  remove_system_equiv();
  set_system_equiv();
  EXPECT_EQ(System_Equiv.ubound(1), num_setting_equivs);
  EXPECT_EQ(trimmed(System_Equiv(70).sch_symbol), "D24_2h");
}

}  // namespace
