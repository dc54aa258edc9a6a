// The setting-equivalence table: lifecycle, widths, and the determinant of
// every transformation against the lattice of its group.
#include <gtest/gtest.h>

#include <set>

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

}  // namespace
