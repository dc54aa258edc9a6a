// The settings table Spgr_Info: its lifecycle, the searches its users make,
// and every row against the group its Hall symbol builds.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "latx_symmetry_tables.h"
#include "symtab_test_support.h"

namespace {

using namespace latx_symmetry_tables;
using symtab_test::trimmed;

// The first row that a user's search finds, 0 when none.
int first_by_number(int n) {
  for (int i = 1; i <= num_spgr_settings; ++i)
    if (Spgr_Info(i).Spg_Num == n) return i;
  return 0;
}
int first_by_hm(std::string symbol) {
  for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  symbol.resize(12, ' ');
  for (int i = 1; i <= num_spgr_settings; ++i)
    if (Spgr_Info(i).Spg_HM == symbol.substr(0, 12)) return i;
  return 0;
}
int first_by_hall(std::string symbol) {
  symbol.resize(16, ' ');
  for (int i = 1; i <= num_spgr_settings; ++i)
    if (Spgr_Info(i).Spg_Hall == symbol) return i;
  return 0;
}

class SettingsTable : public ::testing::Test {
 protected:
  void SetUp() override { set_spgr_info(); }
};

TEST(SettingsTableLifecycle, FillKeepsStorageAndRemoveFrees) {
  remove_spgr_info();
  remove_spgr_info();  // harmless on an absent table
  EXPECT_FALSE(Spgr_Info.allocated());
  set_spgr_info();
  ASSERT_TRUE(Spgr_Info.allocated());
  EXPECT_EQ(Spgr_Info.lbound(1), 1);
  EXPECT_EQ(Spgr_Info.ubound(1), 612);
  const Spgr_Setting_Type* storage = &Spgr_Info(1);
  Spgr_Info(283).Spg_HM = "changed";
  set_spgr_info();
  EXPECT_EQ(&Spgr_Info(1), storage);
  EXPECT_EQ(Spgr_Info(283).Spg_HM, "P N N N:1   ");
  // A view of a table text, handed to a routine that fills the table again, stays valid.
  const char* text = Spgr_Info(1).Spg_Hall.data();
  set_spgr_info();
  EXPECT_EQ(Spgr_Info(1).Spg_Hall.data(), text);
  remove_spgr_info();
  set_spgr_info();
  EXPECT_EQ(Spgr_Info(283).Spg_HM, "P N N N:1   ");
}

TEST_F(SettingsTable, FieldsHaveTheirWidthsAndOrder) {
  int previous = 0;
  for (int i = 1; i <= num_spgr_settings; ++i) {
    const auto& row = Spgr_Info(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(row.Spg_HM.size(), 12u);
    EXPECT_EQ(row.Spg_Hall.size(), 16u);
    EXPECT_EQ(row.Setting_Code.size(), 5u);
    EXPECT_GE(row.Spg_Num, previous);
    EXPECT_LE(row.Spg_Num, previous + 1);
    previous = row.Spg_Num;
    for (char c : row.Spg_HM) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
    EXPECT_NE(row.Spg_HM[0], ' ');
    EXPECT_NE(row.Spg_Hall[0], ' ');
    for (int k = 0; k < 3; ++k) EXPECT_LT(row.Asu_24[k], row.Asu_24[k + 3]);
  }
  EXPECT_EQ(previous, 230);
  // Rows that fill their fields, and the one box above 24.
  EXPECT_EQ(Spgr_Info(478).Spg_HM, "P 42/N B C:1");
  EXPECT_EQ(Spgr_Info(507).Spg_Hall, "P 32 2c (0 0 -1)");
  EXPECT_EQ(Spgr_Info(540).Spg_Hall, "P 64 2c (0 0 -1)");
  EXPECT_EQ(Spgr_Info(526).Asu_24, (std::array<int32_t, 6>{6, 6, 6, 30, 30, 18}));
  EXPECT_EQ(Spgr_Info(604).Asu_24, (std::array<int32_t, 6>{-3, -3, -6, 9, 0, 0}));
}

TEST_F(SettingsTable, CrystalSystemsOccupyTheirRowRanges) {
  const struct { int first, last, lo, hi; } ranges[] = {
      {1, 14, 1, 2},      {15, 162, 3, 15},   {163, 409, 16, 74}, {410, 494, 75, 142},
      {495, 526, 143, 167}, {527, 553, 168, 194}, {554, 612, 195, 230}};
  for (const auto& r : ranges) {
    EXPECT_EQ(Spgr_Info(r.first).Spg_Num, r.lo);
    EXPECT_EQ(Spgr_Info(r.last).Spg_Num, r.hi);
  }
}

TEST_F(SettingsTable, SearchesFindTheFirstMatchingRow) {
  EXPECT_EQ(first_by_number(48), 283);
  EXPECT_EQ(trimmed(Spgr_Info(283).Setting_Code), "1");
  EXPECT_EQ(trimmed(Spgr_Info(284).Setting_Code), "2");
  EXPECT_EQ(first_by_number(146), 498);
  EXPECT_EQ(trimmed(Spgr_Info(498).Setting_Code), "H");
  EXPECT_EQ(first_by_hm("R 3:R"), 499);
  EXPECT_EQ(first_by_number(5), 23);
  EXPECT_EQ(trimmed(Spgr_Info(23).Spg_HM), "C 1 2 1");
  EXPECT_EQ(first_by_number(1), 1);
  EXPECT_EQ(first_by_hm("p 1 2/c 1"), 111);
  EXPECT_EQ(first_by_hm("P 1 2/C 1   and more"), 111);  // only 12 characters count
  EXPECT_EQ(first_by_hall("P 2y"), 15);
  EXPECT_EQ(first_by_hall("C 2 2 -1bc"), 382);
  EXPECT_EQ(first_by_hall("-p 1"), 0);  // the stored case counts
  EXPECT_EQ(first_by_hall("-P 1"), 8);
}

TEST_F(SettingsTable, RowsGivenInFullKeepTheirFields) {
  const struct {
    int row, num;
    const char *hm, *hall;
    int laue, pg;
    std::array<int32_t, 6> box;
    const char* code;
  } rows[] = {
      {113, 13, "P 1 2/C 1", "-P 2yc", 2, 5, {0, 0, 0, 12, 24, 12}, "b1"},
      {185, 26, "P 21 M A", "P -2a 2a", 3, 9, {0, 0, 0, 24, 12, 12}, "cab"},
      {349, 62, "P M N B:1", "P 2ac 2ab -1ab", 3, 10, {0, 0, 0, 6, 12, 24}, ""},
      {392, 68, "B B A B:1", "B 2 2 -1bc", 3, 10, {0, 0, 0, 6, 12, 12}, "1a-cb"},
      {457, 117, "C -4 B 2", "C -4 2b", 5, 16, {0, 0, 0, 12, 12, 12}, ""},
      {499, 146, "R 3:R", "P 3*", 6, 19, {0, 0, 0, 24, 24, 24}, "R"},
      {504, 150, "P 3 2 1", "P 3 2\"", 9, 21, {0, 0, 0, 16, 16, 12}, ""},
      {608, 228, "F D 3 C", "-F 4cvw 2vw 3", 14, 39, {-3, -3, -6, 9, 0, 0}, "2"},
  };
  for (const auto& r : rows) {
    const auto& row = Spgr_Info(r.row);
    SCOPED_TRACE(r.row);
    EXPECT_EQ(row.Spg_Num, r.num);
    EXPECT_EQ(trimmed(row.Spg_HM), r.hm);
    EXPECT_EQ(trimmed(row.Spg_Hall), r.hall);
    EXPECT_EQ(row.Laue_Num, r.laue);
    EXPECT_EQ(row.PG_Num, r.pg);
    EXPECT_EQ(row.Asu_24, r.box);
    EXPECT_EQ(trimmed(row.Setting_Code), r.code);
  }
}

TEST_F(SettingsTable, PairedRowsRepeatEveryOtherField) {
  // A short monoclinic symbol follows its full symbol; a cubic symbol with
  // "3" follows the one with "-3".
  for (int i = 2; i <= num_spgr_settings; ++i) {
    const auto& row = Spgr_Info(i);
    const auto& prev = Spgr_Info(i - 1);
    std::string bar = trimmed(prev.Spg_HM);
    if (const auto at = bar.find("-3"); at != std::string::npos) bar.erase(at, 1);
    const bool cubic_pair = row.Spg_Num >= 195 && bar == trimmed(row.Spg_HM) &&
                            prev.Spg_HM != row.Spg_HM;
    const bool short_mono = row.Spg_Num >= 3 && row.Spg_Num <= 15 &&
                            trimmed(row.Spg_HM).find(' ', 2) == std::string::npos;
    if (!cubic_pair && !short_mono) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(row.Spg_Num, prev.Spg_Num);
    EXPECT_EQ(row.Spg_Hall, prev.Spg_Hall);
    EXPECT_EQ(row.Laue_Num, prev.Laue_Num);
    EXPECT_EQ(row.PG_Num, prev.PG_Num);
    EXPECT_EQ(row.Asu_24, prev.Asu_24);
    EXPECT_EQ(row.Setting_Code, prev.Setting_Code);
  }
}

// Every Hall symbol builds a group of the order, centring and centre of
// symmetry that cctbx gives, and the row's Laue class and point group are
// those of its operators, the axes of its own cell included ("C -4 B 2" is
// -42m, as its twofold axes lie along a and b, where P -4 b 2 is -4m2).
TEST_F(SettingsTable, HallSymbolsBuildTheGroupsOfTheirRows) {
  const auto fixture = symtab_test::read_fixture("settings_groups.txt");
  ASSERT_EQ(fixture.size(), 612u);
  for (const auto& f : fixture) {
    const int i = f[0];
    const auto& row = Spgr_Info(i);
    SCOPED_TRACE(trimmed(row.Spg_Hall));
    const auto group = symtab_test::hall_group(trimmed(row.Spg_Hall));
    EXPECT_EQ(static_cast<int>(group.size()), f[1]);
    EXPECT_EQ(symtab_test::lattice_points(group), f[2]);
    EXPECT_EQ(symtab_test::centric(group), f[3] == 1);
    EXPECT_EQ(row.Laue_Num, f[4]);
    EXPECT_EQ(row.PG_Num, f[5]);
  }
}

// The Hall symbols of the International Tables, as cctbx writes them, name
// every tabulated setting, the 24 settings that the table spells otherwise
// ("P 31 2 (0 0 4)" for "P 31 2c (0 0 1)") among them: built from that
// spelling, a setting is found by its operators and gets the number, symbols,
// setting and Wyckoff orbits of its row.
TEST_F(SettingsTable, SettingsSpeltAsTheTablesSpellThemAreFound) {
  namespace cs = latx_crystallographic_symmetry;
  std::ifstream in(std::string(SUITE_TEST_DATA) + "/hall_spellings.txt");
  ASSERT_TRUE(in);
  std::set<std::pair<std::string, std::string>> spelt_otherwise;  // settings: Hall symbol and code
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    const int i = std::stoi(line.substr(0, tab));
    const std::string hall = line.substr(tab + 1);
    const std::string table_hall = trimmed(Spgr_Info(i).Spg_Hall);
    SCOPED_TRACE(std::to_string(i) + ": " + hall + " for " + table_hall);
    cs::Space_Group_Type by_table, by_tables;
    cs::Set_SpaceGroup(table_hall, by_table, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    cs::Set_SpaceGroup(hall, by_tables, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
    EXPECT_EQ(by_tables.SG_Num, Spgr_Info(i).Spg_Num);
    EXPECT_EQ(by_tables.HM_Symb, by_table.HM_Symb);
    EXPECT_EQ(by_tables.Hall_Symb, by_table.Hall_Symb);
    EXPECT_EQ(by_tables.Setting_Choice, by_table.Setting_Choice);
    EXPECT_EQ(by_tables.Wyckoff_Sites.Num_Orbits, by_table.Wyckoff_Sites.Num_Orbits);
    std::set<symtab_test::Op> ops, table_ops;
    for (int k = 1; k <= by_tables.Multiplicity; ++k) ops.insert(symtab_test::from_library(by_tables.SymOp(k)));
    for (int k = 1; k <= by_table.Multiplicity; ++k) table_ops.insert(symtab_test::from_library(by_table.SymOp(k)));
    EXPECT_EQ(ops, table_ops);
    if (hall != table_hall) spelt_otherwise.insert({table_hall, Spgr_Info(i).Setting_Code});
    ++rows;
  }
  EXPECT_EQ(rows, 583);
  EXPECT_EQ(spelt_otherwise.size(), 24u);
}

// The Hermann-Mauguin symbol of every orthorhombic row names the operators of
// its Hall symbol: for each axis, the rotation (2 or 21) along it and the
// plane (m or its glide) normal to it occur in the group.
TEST_F(SettingsTable, OrthorhombicSymbolsNameTheirOperators) {
  using symtab_test::Op;
  for (int i = 163; i <= 409; ++i) {
    const auto& row = Spgr_Info(i);
    std::string hm = trimmed(row.Spg_HM);
    hm = hm.substr(0, hm.find(':'));
    std::istringstream parts(hm);
    std::string lattice, part;
    parts >> lattice;
    const auto group = symtab_test::hall_group(trimmed(row.Spg_Hall));
    SCOPED_TRACE(hm);
    for (int axis = 0; axis < 3 && parts >> part; ++axis) {
      const std::size_t slash = part.find('/');
      std::string rotation = part[0] == '2' ? part.substr(0, slash) : "";
      std::string plane = part[0] == '2' ? (slash == std::string::npos ? "" : part.substr(slash + 1)) : part;
      // wanted translation along the rotation axis, and in the plane
      auto has = [&](int det, const std::array<int, 3>& t, bool along) {
        for (const Op& op : group) {
          bool ok = true;
          for (int j = 0; j < 9; ++j) {
            const int diag = (j % 4 == 0) ? ((j / 4 == axis) ? 1 : -1) : 0;
            ok = ok && op.r[j] == det * diag;
          }
          if (!ok) continue;
          bool same = true;
          for (int c = 0; c < 3; ++c) {
            const bool counted = along ? c == axis : c != axis;
            if (counted && op.t[c] != t[c]) same = false;
          }
          if (same) return true;
        }
        return false;
      };
      if (!rotation.empty()) {
        std::array<int, 3> t{};
        if (rotation == "21") t[axis] = 12;
        EXPECT_TRUE(has(1, t, true)) << "rotation " << rotation << " along axis " << axis;
      }
      if (!plane.empty()) {
        std::array<int, 3> t{};
        const char p = plane[0];
        if (p == 'A' || p == 'B' || p == 'C') {
          const int along = p - 'A';
          ASSERT_NE(along, axis) << "glide " << p << " normal to its own direction";
          t[along] = 12;
        } else if (p == 'N' || p == 'D') {
          for (int c = 0; c < 3; ++c)
            if (c != axis) t[c] = p == 'N' ? 12 : 6;
        }
        // d glides occur with either sign of their quarter translations
        bool found = has(-1, t, false);
        if (!found && p == 'D') {
          for (int c = 0; c < 3 && !found; ++c)
            if (c != axis) {
              auto u = t;
              u[c] = 18;
              found = has(-1, u, false);
            }
          auto u = t;
          for (int c = 0; c < 3; ++c)
            if (c != axis) u[c] = 18;
          found = found || has(-1, u, false);
        }
        EXPECT_TRUE(found) << "plane " << plane << " normal to axis " << axis;
      }
    }
  }
  EXPECT_EQ(trimmed(Spgr_Info(375).Spg_HM), "B B M B");
  // the symbol of earlier tables still names the row
  EXPECT_EQ(latx_symmetry_tables::spgr_row_of_hm("B A M B"), 375);
  EXPECT_EQ(latx_symmetry_tables::spgr_row_of_hm("B B M B"), 375);
}

}  // namespace
