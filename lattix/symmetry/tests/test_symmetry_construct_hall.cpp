// Hall symbols composed from the operators of a group, and the
// translationengleiche subgroups of a group.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "symmetry_test_groups.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
namespace tables = latx_symmetry_tables;
using symmetry_test::op;

using latx_string_utilities::trim;

// A record with the reduced set given, as the Hall composition reads it.
cs::Space_Group_Type reduced_record(char lattice, int centre_kind, const std::vector<std::string>& ops,
                                    cs::vec3<float> centre = {}) {
  cs::Space_Group_Type g;
  g.Latt_Symb = std::string(1, lattice);
  g.Centre_Kind = centre_kind;
  g.Centre_Pos = centre;
  g.Num_Red_Ops = static_cast<int>(ops.size());
  g.SymOp.allocate(latx::bounds{1, g.Num_Red_Ops});
  for (int k = 1; k <= g.Num_Red_Ops; ++k) g.SymOp(k) = op(ops[k - 1]);
  return g;
}

std::string composed(cs::Space_Group_Type& g) {
  tables::set_spgr_info();
  cs::init_err_symm();
  std::string hall(20, ' ');
  cs::get_hallsymb_from_gener(g, &hall);
  return trim(hall);
}

// The operators of a record as texts, for comparing groups as sets.
std::set<std::string> texts(const cs::Space_Group_Type& g) {
  std::set<std::string> s;
  for (int k = 1; k <= g.Multiplicity; ++k) s.insert(trim(g.SymopSymb(k)));
  return s;
}

TEST(HallFromOperators, ComposedSymbols) {
  struct hall_case {
    char lattice;
    int centre_kind;
    std::vector<std::string> ops;
    std::string hall;
    cs::vec3<float> centre{};
  };
  const std::vector<hall_case> cases{
      {'P', 1, {"x,y,z", "-x,y,-z"}, " P 2y"},
      {'P', 1, {"x,y,z", "-x,-y,z"}, " P 2"},
      {'P', 2, {"x,y,z"}, "-P 1"},
      {'P', 1, {"x,y,z"}, " P 1"},
      {'P', 0, {"x,y,z", "-x,-y,z"}, " P 2 -1n", {0.25f, 0.25f, 0.25f}},
      {'P', 2, {"x,y,z", "x,y,-z"}, "-P 2"},
      {'P', 1, {"x,y,z", "x,y,-z", "-x,y,z", "-x,y,-z"}, " P -2 -2"},
      {'P', 0, {"x,y,z", "x,y,-z"}, " P -2 -1n", {0.25f, 0.25f, 0.25f}},
      {'P', 1, {"x,y,z", "-y,x,z+1/4", "-x,-y,z+1/2", "y,-x,z+3/4"}, " P 4w"},
      {'P', 1, {"x,y,z", "-y,x,z+3/4", "-x,-y,z+1/2", "y,-x,z+1/4"}, " P 4cw"},
      {'P', 1, {"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3"}, " P 31"},
      {'P', 1, {"x,y,z", "x-y,x,z+1/6", "-y,x-y,z+1/3", "-x,-y,z+1/2", "-x+y,-x,z+2/3", "y,-x+y,z+5/6"}, " P 61"},
      {'P', 1, {"x,y,z", "x-y,x,z+1/2", "-y,x-y,z", "-x,-y,z+1/2", "-x+y,-x,z", "y,-x+y,z+1/2"}, " P 6c"},
      {'P', 2, {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, "-P 2 2"},
      {'P', 1, {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z", "x,-y,-z", "-x,y,-z", "y,x,-z", "-y,-x,-z"}, " P 4 2"},
      {'C', 2, {"x,y,z", "-x,y,-z"}, "-C 2y"},
  };
  for (const hall_case& c : cases) {
    cs::Space_Group_Type g = reduced_record(c.lattice, c.centre_kind, c.ops, c.centre);
    EXPECT_EQ(composed(g), c.hall);
  }
}

TEST(HallFromOperators, FoundAndNotFoundSymbols) {
  cs::Space_Group_Type found = reduced_record('P', 2, {"x,y,z", "-x,y+1/2,-z+1/2"});
  composed(found);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(trim(found.Hall_Symb), "-P 2ybc");
  EXPECT_EQ(found.SG_Num, 14);
  EXPECT_EQ(trim(found.HM_Symb), "P 1 21/C 1");
  EXPECT_EQ(trim(found.Laue_Symb), "2/m");
  EXPECT_EQ(trim(found.PG_Symb), "2/m");
  EXPECT_FLOAT_EQ(found.Asym_Unit(2, 2), 0.25f);

  // A sixth of a period that no letter covers is dropped from the text; the
  // operators are no group of the table, so the text names none.
  cs::Space_Group_Type dropped = reduced_record('P', 1, {"x,y,z", "-x,-y,z+1/6"});
  EXPECT_EQ(composed(dropped), " P 2");
  EXPECT_EQ(trim(dropped.HM_Symb), "Unknown");
  EXPECT_EQ(dropped.SG_Num, 0);
  EXPECT_TRUE(trim(dropped.Hall_Symb).empty());
  cs::Space_Group_Type nothing = reduced_record('Z', 1, {"x,y,z"});
  nothing.SG_Num = 7;
  EXPECT_EQ(composed(nothing), " Z 1");
  EXPECT_TRUE(trim(nothing.Hall_Symb).empty());
  EXPECT_EQ(trim(nothing.HM_Symb), "Unknown");
  EXPECT_EQ(trim(nothing.Setting_Choice), "User-");
  EXPECT_EQ(nothing.SG_Num, 7);
}

// A composed text that the table holds for another group names nothing: the
// table row applies only to its own group.
TEST(HallFromOperators, TableRowsNameOnlyTheirOwnGroup) {
  struct naming_case {
    char lattice;
    int centre_kind;
    std::vector<std::string> ops;
    int number;
    std::string hm, hall;
  };
  const std::vector<naming_case> cases{
      // P 2 2" (two-folds along c, a+b and a-b): the composition sees only the 2z
      {'P', 1, {"x,y,z", "-x,-y,z", "y,x,-z", "-y,-x,-z"}, 0, "Unknown", ""},
      // P 31 1 2 with its origin where the table puts it, which no composed text writes
      {'P', 1, {"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3", "-y,-x,-z+2/3", "x,x-y,-z", "-x+y,y,-z+1/3"},
       151, "P 31 1 2", "P 31 2c (0 0 1)"},
      {'P', 2, {"x,y,z", "-x,y+1/2,-z+1/2"}, 14, "P 1 21/C 1", "-P 2ybc"},
  };
  for (const naming_case& c : cases) {
    cs::Space_Group_Type g = reduced_record(c.lattice, c.centre_kind, c.ops);
    composed(g);
    EXPECT_FALSE(cs::err_symm) << c.hm;
    EXPECT_EQ(g.SG_Num, c.number) << c.hm;
    EXPECT_EQ(trim(g.HM_Symb), c.hm);
    EXPECT_EQ(trim(latx_string_utilities::adjustl(g.Hall_Symb)), c.hall) << c.hm;
  }
}

TEST(HallFromOperators, TooManyGeneratorsIsAnError) {
  cs::Space_Group_Type g = reduced_record(
      'P', 0, {"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, {0.25f, 0.25f, 0.25f});
  g.Hall_Symb = "kept            ";
  std::string hall = "untouched";
  tables::set_spgr_info();
  cs::init_err_symm();
  cs::get_hallsymb_from_gener(g, &hall);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(trim(cs::err_symm_mess), " Error in generators");
  EXPECT_EQ(hall, "untouched");
  EXPECT_EQ(trim(g.Hall_Symb), "kept");
}

// Independent truth: the Hall symbol composed from the operators of a
// tabulated setting generates the same group again. The composition writes no
// change of origin, so the six settings given with one are left out: every
// other setting of the table is rebuilt.
TEST(HallFromOperators, ComposedSymbolGeneratesTheSameGroup) {
  tables::set_spgr_info();
  int rebuilt = 0;
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const std::string table_hall = trim(tables::Spgr_Info(h).Spg_Hall);
    if (table_hall.find('(') != std::string::npos) continue;
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(table_hall, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << table_hall;
    cs::Space_Group_Type copy = g;
    cs::get_hallsymb_from_gener(copy);
    if (cs::err_symm || trim(copy.HM_Symb) == "Unknown") continue;
    const std::string hall = trim(copy.Hall_Symb);
    cs::Space_Group_Type again;
    cs::Set_SpaceGroup(hall, again, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << table_hall << " -> " << hall;
    EXPECT_EQ(texts(again), texts(g)) << table_hall << " -> " << hall;
    ++rebuilt;
  }
  EXPECT_EQ(rebuilt, tables::num_spgr_settings - 6);
}

TEST(Subgroups, CentricPrimitiveGroup) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup("P 1 2/m 1", g);
  latx::barray1<cs::Space_Group_Type> sub(10);
  latx::barray2<bool> point;
  int n = 0;
  cs::get_t_subgroups(g, sub, n, &point);
  ASSERT_EQ(n, 5);  // P 1, P -1, P 2, P m, P 2/m
  std::vector<std::string> halls;
  for (int k = 1; k <= n; ++k) halls.push_back(trim(sub(k).Hall_Symb));
  EXPECT_EQ(halls, (std::vector<std::string>{" P 1", "-P 1", " P 2y", "-P 2y", " P -2y"}));
  EXPECT_EQ(sub(4).Multiplicity, 4);
  // Operators 1 x,y,z; 2 -x,y,-z; 3 -x,-y,-z; 4 x,-y,z.
  const std::vector<std::vector<bool>> members{
      {true, false, false, false}, {true, false, true, false}, {true, true, false, false},
      {true, true, true, true},    {true, false, false, true}};
  for (int E = 1; E <= n; ++E)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(point(k, E), members[E - 1][k - 1]) << k << " in " << E;
}

TEST(Subgroups, CentredGroupsKeepTheirCentring) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup("C m m m", g);
  latx::barray1<cs::Space_Group_Type> sub(40);
  int n = 0;
  cs::get_t_subgroups(g, sub, n);
  // The translationengleiche subgroups of C m m m: those of its point group
  // mmm, one group for each subgroup of mmm.
  ASSERT_EQ(n, 16);
  std::set<std::set<std::string>> distinct;
  for (int k = 1; k <= n; ++k) {
    EXPECT_EQ(sub(k).Num_Latt, 2) << k;
    EXPECT_EQ(trim(sub(k).Latt_Symb), "C") << k;
    EXPECT_EQ(g.Multiplicity % sub(k).Multiplicity, 0) << k;
    distinct.insert(texts(sub(k)));
  }
  EXPECT_EQ(static_cast<int>(distinct.size()), n);
  EXPECT_TRUE(distinct.count(texts(g)));  // the group itself is among its subgroups
}

// The operators of a record modulo whole cells, as texts of translations reduced into [0, 1).
std::set<std::string> reduced_texts(const cs::Space_Group_Type& g) {
  std::set<std::string> s;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    std::string text(50, ' ');
    const cs::Sym_Oper_Type o = cs::sym_prod(op("x,y,z"), g.SymOp(k));
    cs::get_symsymbi(o.Rot_Mat, o.Transl, text);
    s.insert(trim(text));
  }
  return s;
}

// Every subgroup named by the table holds the operators of the row named, and
// no other: P 4/m m m has the 35 subgroups of 4/mmm (every subgroup of 4/mmm
// is made by two of its operators and the inversion), and F m -3 m has
// subgroups of 12 operators that are no F 1.
TEST(Subgroups, SubgroupsAreNamedByTheirOperators) {
  struct subgroup_case {
    const char* symbol;
    int room, count, named;
  };
  for (const auto& [symbol, room, count, least_named] :
       {subgroup_case{"P 4/m m m", 40, 35, 20}, subgroup_case{"F m -3 m", 40, 40, 3}}) {
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(symbol, g);
    latx::barray1<cs::Space_Group_Type> sub(room);
    int n = 0;
    cs::get_t_subgroups(g, sub, n);
    EXPECT_EQ(n, count) << symbol;
    int named = 0;
    for (int k = 1; k <= n; ++k) {
      const cs::Space_Group_Type& s = sub(k);
      const std::string label = std::string(symbol) + " subgroup " + std::to_string(k);
      ASSERT_GT(s.Multiplicity, 0) << label;
      if (s.SG_Num == 0) {
        EXPECT_EQ(trim(s.HM_Symb), "Unknown") << label;
        continue;
      }
      cs::Space_Group_Type row;
      cs::Set_SpaceGroup(s.Hall_Symb, row, std::nullopt, std::nullopt, "HAL");
      ASSERT_FALSE(cs::err_symm) << label << ": " << s.Hall_Symb;
      EXPECT_EQ(row.SG_Num, s.SG_Num) << label;
      EXPECT_EQ(latx_string_utilities::u_case(trim(row.HM_Symb)), latx_string_utilities::u_case(trim(s.HM_Symb)))
          << label;
      EXPECT_EQ(reduced_texts(row), reduced_texts(s)) << label << " named " << trim(s.HM_Symb);
      ++named;
    }
    EXPECT_GE(named, least_named) << symbol;
  }
}

TEST(Subgroups, SmallOutputsAndTrivialGroups) {
  cs::Space_Group_Type p1;
  cs::Set_SpaceGroup("P 1", p1);
  latx::barray1<cs::Space_Group_Type> sub(3);
  int n = 0;
  cs::get_t_subgroups(p1, sub, n);
  EXPECT_EQ(n, 1);

  cs::Space_Group_Type g;
  cs::Set_SpaceGroup("P m m m", g);
  latx::barray2<bool> point;
  cs::get_t_subgroups(g, sub, n, &point);
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(point.allocated());
}

}  // namespace

namespace {

// Every operator of g, its origin moved to -s (x' = x + s), as a control file
// lists them.
std::vector<cs::Listed_Operator> listed_operators(const cs::Space_Group_Type& g, const cs::vec3<float>& s) {
  std::vector<cs::Listed_Operator> ops;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    cs::Listed_Operator o{g.SymOp(k).Rot_Mat, {}, std::string(50, ' ')};
    for (int i = 0; i < 3; ++i) {
      float t = g.SymOp(k).Transl[i] + s[i];
      for (int j = 0; j < 3; ++j) t -= static_cast<float>(o.rotation(i + 1, j + 1)) * s[j];
      o.translation[i] = t - std::floor(t + 1.0e-5f);
    }
    cs::get_symsymbi(o.rotation, o.translation, o.text);
    o.text = trim(o.text);
    ops.push_back(o);
  }
  return ops;
}

}  // namespace

// A group given by its operators gets the Hall symbol of its group or none:
// a composed text longer than the record's 16 characters was cut to one that
// named another group (P m n m:1 moved by (0,1/8,1/2): " P 2acv 2acv -1a")
// or none that reads (P 32 1 2: " P 32 2c (0 0 -1"), and a list of operators
// carried the symbol of every operator as its generalised symbol
// ("-C 2 m 2(0,1/2,0) -1 a" for C 1 2/m 1). The cases were checked with an
// independent space-group library; the loop rebuilds every stored symbol.
TEST(HallFromOperators, ListedOperatorsGetTheHallSymbolOfTheirGroupOrNone) {
  struct listed_case {
    std::string setting;
    cs::vec3<float> shift;
    int number;
    std::string hall;
  };
  const std::vector<listed_case> cases{
      {"C 1 2/m 1", {0.0f, 0.0f, 0.0f}, 12, "-C 2y"},
      {"C 1 2/m 1", {0.25f, 0.0f, 0.0f}, 0, " C 2ya -1b"},
      {"P 32 1 2", {0.0f, 0.0f, 0.0f}, 153, "P 32 2c (0 0 -1)"},
      {"P 64 2 2", {0.0f, 0.0f, 0.0f}, 181, "P 64 2c (0 0 -1)"},
      {"P m n m:1", {0.0f, 0.125f, 0.5f}, 0, ""},
      {"P m -3", {0.0f, 0.25f, 0.25f}, 0, ""},
      {"P -3 m 1", {0.25f, 0.0f, 0.0f}, 0, "P 3buv -2\"uv -1a"},  // 16 characters: no blank before it
  };
  for (const listed_case& c : cases) {
    cs::Space_Group_Type table;
    cs::Set_SpaceGroup(c.setting, table);
    ASSERT_FALSE(cs::err_symm) << c.setting;
    cs::Space_Group_Type g;
    cs::Set_Listed_SpaceGroup("", listed_operators(table, c.shift), 1, false, g);
    ASSERT_FALSE(cs::err_symm) << c.setting;
    EXPECT_EQ(g.SG_Num, c.number) << c.setting;
    EXPECT_EQ(trim(g.Hall_Symb), c.hall) << c.setting;
    EXPECT_TRUE(trim(g.GenHall_Symb).empty()) << c.setting << ": " << g.GenHall_Symb;
  }

  tables::set_spgr_info();
  const std::vector<cs::vec3<float>> shifts{{0.0f, 0.0f, 0.0f}, {0.0f, 0.125f, 0.5f}, {0.0f, 0.25f, 0.25f}};
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const std::string table_hall = trim(tables::Spgr_Info(h).Spg_Hall);
    cs::Space_Group_Type table;
    cs::Set_SpaceGroup(table_hall, table, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(cs::err_symm) << table_hall;
    for (const cs::vec3<float>& s : shifts) {
      cs::Space_Group_Type g;
      cs::Set_Listed_SpaceGroup("", listed_operators(table, s), 1, false, g);
      ASSERT_FALSE(cs::err_symm) << table_hall;
      const std::string hall = trim(g.Hall_Symb);
      if (s == shifts.front()) {
        EXPECT_FALSE(hall.empty()) << table_hall;
      }
      if (hall.empty()) continue;
      cs::Space_Group_Type again;
      cs::Set_SpaceGroup(hall, again, std::nullopt, std::nullopt, "HAL");
      ASSERT_FALSE(cs::err_symm) << table_hall << " -> " << hall;
      EXPECT_EQ(texts(again), texts(g)) << table_hall << " moved by " << s[1] << "," << s[2] << " -> " << hall;
    }
  }
}
