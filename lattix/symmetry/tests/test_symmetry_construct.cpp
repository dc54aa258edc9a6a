// Space-group construction: the 230 groups by number, symbol and Hall symbol
// against the International Tables orders, every tabulated setting, the
// special Wyckoff orbits, fixed lists and generators, and the failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
namespace tables = latx_symmetry_tables;
using latx_string_utilities::trim;

std::string message() { return trim(latx_string_utilities::adjustl(cs::err_symm_mess)); }

cs::Space_Group_Type build(std::string_view text, std::optional<std::string_view> mode = std::nullopt) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(text, g, std::nullopt, std::nullopt, mode);
  return g;
}

cs::Space_Group_Type build_list(std::string_view text, const std::vector<std::string>& list,
                                std::string_view mode) {
  cs::Space_Group_Type g;
  cs::Set_SpaceGroup(text, g, list, static_cast<int>(list.size()), mode);
  return g;
}

// An operator as rotation and translation in twelfths reduced modulo 12.
using op_key = std::tuple<std::array<int, 9>, std::array<int, 3>>;

op_key key_of(const cs::Sym_Oper_Type& o) {
  std::array<int, 3> t{};
  for (int i = 0; i < 3; ++i) t[i] = ((static_cast<int>(std::lround(12.0f * o.Transl[i])) % 12) + 12) % 12;
  return {o.Rot_Mat.e, t};
}

// The operators of a record modulo whole-cell translations.
std::set<op_key> operator_set(const cs::Space_Group_Type& g) {
  std::set<op_key> s;
  for (int k = 1; k <= g.Multiplicity; ++k) s.insert(key_of(g.SymOp(k)));
  return s;
}

// Every product of two operators is an operator of the record, modulo whole cells.
bool is_closed(const cs::Space_Group_Type& g) {
  const std::set<op_key> s = operator_set(g);
  for (int i = 1; i <= g.Multiplicity; ++i)
    for (int j = 1; j <= g.Multiplicity; ++j)
      if (!s.count(key_of(cs::product_symop(g.SymOp(i), g.SymOp(j))))) return false;
  return true;
}

// Order of the point group of space group n (International Tables).
int point_group_order(int n) {
  struct range { int last, order; };
  static constexpr range ranges[] = {{1, 1},    {2, 2},    {9, 2},    {15, 4},   {24, 4},  {46, 4},
                                     {74, 8},   {82, 4},   {88, 8},   {122, 8},  {142, 16}, {146, 3},
                                     {148, 6},  {161, 6},  {167, 12}, {174, 6},  {176, 12}, {190, 12},
                                     {194, 24}, {199, 12}, {206, 24}, {220, 24}, {230, 48}};
  for (const range& r : ranges)
    if (n <= r.last) return r.order;
  return 0;
}

// Lattice points of a setting from its symbol: R on rhombohedral axes has one.
int lattice_points(const std::string& hm) {
  switch (hm.front()) {
    case 'A': case 'B': case 'C': case 'I': return 2;
    case 'F': return 4;
    case 'R': return hm.find(":R") == std::string::npos ? 3 : 1;
    default: return 1;
  }
}

void expect_group(const cs::Space_Group_Type& g, int number, const std::string& hm, const std::string& what) {
  ASSERT_FALSE(cs::err_symm) << what << ": " << message();
  EXPECT_EQ(g.Multiplicity, point_group_order(number) * lattice_points(hm)) << what;
  EXPECT_EQ(static_cast<int>(operator_set(g).size()), g.Multiplicity) << what << ": repeated operators";
  EXPECT_TRUE(is_closed(g)) << what;
}

TEST(SetSpaceGroup, EveryGroupByNumberSymbolAndHallSymbol) {
  tables::set_spgr_info();
  for (int n = 1; n <= 230; ++n) {
    const std::string label = "group " + std::to_string(n);
    const cs::Space_Group_Type by_number = build(std::to_string(n));
    int first = 1;
    while (tables::Spgr_Info(first).Spg_Num != n) ++first;
    const tables::Spgr_Setting_Type& e = tables::Spgr_Info(first);
    expect_group(by_number, n, trim(e.Spg_HM), label);
    EXPECT_EQ(by_number.SG_Num, n);
    EXPECT_EQ(trim(by_number.Hall_Symb), trim(e.Spg_Hall)) << label;
    const cs::Space_Group_Type by_symbol = build(e.Spg_HM);
    const cs::Space_Group_Type by_hall = build(e.Spg_Hall, "HAL");
    EXPECT_EQ(operator_set(by_symbol), operator_set(by_number)) << label << " by symbol";
    EXPECT_EQ(operator_set(by_hall), operator_set(by_number)) << label << " by Hall symbol";
  }
}

// Generators of a record for the generator mode: its reduced set, its
// centring translations and its inversion.
std::vector<std::string> generators_of(const cs::Space_Group_Type& g) {
  std::vector<std::string> gens{"x,y,z"};
  for (int k = 2; k <= g.Num_Red_Ops; ++k) gens.push_back(trim(g.SymopSymb(k)));
  const int m = g.Centre_Kind == 1 ? g.Num_Red_Ops : 2 * g.Num_Red_Ops;
  for (int j = 2; j <= g.Num_Latt; ++j) gens.push_back(trim(g.SymopSymb((j - 1) * m + 1)));
  if (g.Centre_Kind != 1) gens.push_back(trim(g.SymopSymb(g.Num_Red_Ops + 1)));
  return gens;
}

std::string upper(const std::string& text) { return latx_string_utilities::u_case(trim(text)); }

// Every row built from its Hall symbol, its Hermann-Mauguin symbol and its
// generators gives one group, named by the row of that group: the row itself
// by its symbol, the first row of its Hall symbol otherwise; and each build
// carries the Wyckoff orbits of that setting.
TEST(SetSpaceGroup, EveryTabulatedSetting) {
  tables::set_spgr_info();
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const tables::Spgr_Setting_Type e = tables::Spgr_Info(h);
    const std::string label = "row " + std::to_string(h) + " " + trim(e.Spg_HM);
    const cs::Space_Group_Type by_hall = build(e.Spg_Hall, "HAL");
    expect_group(by_hall, e.Spg_Num, trim(e.Spg_HM), label);
    EXPECT_EQ(by_hall.SG_Num, e.Spg_Num) << label;
    int first = 1;
    while (trim(tables::Spgr_Info(first).Spg_Hall) != trim(e.Spg_Hall)) ++first;
    EXPECT_EQ(trim(by_hall.Setting_Choice), trim(tables::Spgr_Info(first).Setting_Code)) << label;
    EXPECT_EQ(upper(by_hall.HM_Symb), trim(tables::Spgr_Info(first).Spg_HM)) << label;

    const cs::Space_Group_Type by_generators = build_list(" ", generators_of(by_hall), "GEN");
    ASSERT_FALSE(cs::err_symm) << label << ": " << message();
    EXPECT_EQ(operator_set(by_generators), operator_set(by_hall)) << label;
    EXPECT_EQ(by_generators.SG_Num, e.Spg_Num) << label;
    EXPECT_EQ(upper(by_generators.HM_Symb), upper(by_hall.HM_Symb)) << label;
    EXPECT_EQ(by_generators.Wyckoff_Sites.Num_Orbits, by_hall.Wyckoff_Sites.Num_Orbits) << label;

    first = 1;
    while (trim(tables::Spgr_Info(first).Spg_HM) != trim(e.Spg_HM)) ++first;
    if (first != h) continue;  // symbol found earlier
    const cs::Space_Group_Type by_symbol = build(e.Spg_HM);
    ASSERT_FALSE(cs::err_symm) << label << ": " << message();
    EXPECT_EQ(operator_set(by_symbol), operator_set(by_hall)) << label;
    EXPECT_EQ(by_symbol.SG_Num, e.Spg_Num) << label;
    EXPECT_EQ(upper(by_symbol.HM_Symb), trim(e.Spg_HM)) << label;
    EXPECT_EQ(trim(by_symbol.Hall_Symb), trim(e.Spg_Hall)) << label;
    EXPECT_EQ(by_symbol.Wyckoff_Sites.Num_Orbits, by_hall.Wyckoff_Sites.Num_Orbits) << label;
  }
}

TEST(SetSpaceGroup, InternationalTablesGeneratorsGiveTheGroupOfItsNumber) {
  for (int n : {2, 14, 62, 122, 148, 166, 194, 227, 230}) {
    const cs::Space_Group_Type itc = build(std::to_string(n), "ITC");
    ASSERT_FALSE(cs::err_symm) << n << ": " << message();
    EXPECT_EQ(trim(itc.Setting_Info), "Generated from explicit IT generators");
    EXPECT_EQ(itc.SG_Num, n);
    EXPECT_EQ(itc.Multiplicity, build(std::to_string(n)).Multiplicity) << n;
    EXPECT_TRUE(is_closed(itc)) << n;
  }
}

// Independent truth for the special positions: a point on an orbit with
// general x, y, z has as many images as the orbit's multiplicity, and its
// stabilizer has the order Multiplicity / Orbit_Mult. Returns the orbits checked.
int expect_orbits_of_group(const cs::Space_Group_Type& g) {
  for (int k = 1; k <= g.Wyckoff_Sites.Num_Orbits; ++k) {
    const cs::Wyckoff_Orbit_Type& o = g.Wyckoff_Sites.Orbit(k);
    const std::string label = trim(g.HM_Symb) + " orbit " + trim(o.Coords(1));
    EXPECT_EQ(o.Orbit_Mult, g.Num_Latt * o.Num_Coords) << label;
    cs::mat3<int> m{};
    cs::vec3<float> w{};
    cs::read_xsym(o.Coords(1), 1, m, &w, false);
    const cs::vec3<float> general{0.1331f, 0.2174f, 0.3093f};
    cs::vec3<float> p{};
    for (int i = 1; i <= 3; ++i) {
      float v = w[i - 1];
      for (int j = 1; j <= 3; ++j) v += static_cast<float>(m(i, j)) * general[j - 1];
      p[i - 1] = v - std::floor(v);
    }
    EXPECT_EQ(cs::get_multip_pos(p, g), o.Orbit_Mult) << label;
    int order = 0;
    latx::barray1<int> ptr;
    latx::barray2<float> atr;
    cs::get_stabilizer(p, g, order, ptr, atr);
    EXPECT_EQ(order * o.Orbit_Mult, g.Multiplicity) << label;
  }
  return g.Wyckoff_Sites.Num_Orbits;
}

TEST(SetSpaceGroup, WyckoffOrbitsAgreeWithMultiplicitiesAndStabilizers) {
  tables::set_spgr_info();
  int checked = 0;
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const cs::Space_Group_Type g = build(tables::Spgr_Info(h).Spg_HM);
    ASSERT_FALSE(cs::err_symm) << h;
    checked += expect_orbits_of_group(g);
    int order = 0;
    latx::barray1<int> ptr;
    latx::barray2<float> atr;
    cs::get_stabilizer({0.1331f, 0.2174f, 0.3093f}, g, order, ptr, atr);
    EXPECT_EQ(order, 1) << trim(g.HM_Symb) << ": general position";
  }
  EXPECT_GT(checked, 1000);
}

// The Tables' generators of the 24 groups with two origin choices build
// origin choice 2: the record carries its symbols, setting, asymmetric unit
// and Wyckoff rows, never those of origin choice 1 ("P n n n:1", whose orbit
// x,0,0 of multiplicity 8 is no orbit of the group built).
TEST(SetSpaceGroup, TablesGeneratorsGiveOneOriginChoice) {
  tables::set_spgr_info();
  int groups = 0;
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const std::string hm = trim(tables::Spgr_Info(h).Spg_HM);
    const int number = tables::Spgr_Info(h).Spg_Num;
    if (!hm.ends_with(":1") || (h > 1 && tables::Spgr_Info(h - 1).Spg_Num == number)) continue;
    const std::string label = std::to_string(number);
    const cs::Space_Group_Type itc = build(label, "ITC");
    ASSERT_FALSE(cs::err_symm) << label << ": " << message();
    EXPECT_EQ(itc.SG_Num, number);
    EXPECT_EQ(upper(itc.HM_Symb), hm.substr(0, hm.size() - 2)) << label;
    EXPECT_EQ(trim(itc.Setting_Choice), "2") << label;
    const cs::Space_Group_Type origin_2 = build(hm.substr(0, hm.size() - 2) + ":2");
    ASSERT_FALSE(cs::err_symm) << label << ": " << message();
    EXPECT_EQ(operator_set(itc), operator_set(origin_2)) << label;
    EXPECT_EQ(trim(itc.Hall_Symb), trim(origin_2.Hall_Symb)) << label;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_EQ(itc.Asym_Unit(i, j), origin_2.Asym_Unit(i, j)) << label;
    ASSERT_EQ(itc.Wyckoff_Sites.Num_Orbits, origin_2.Wyckoff_Sites.Num_Orbits) << label;
    for (int k = 1; k <= itc.Wyckoff_Sites.Num_Orbits; ++k)
      EXPECT_EQ(itc.Wyckoff_Sites.Orbit(k).Coords(1), origin_2.Wyckoff_Sites.Orbit(k).Coords(1)) << label;
    EXPECT_GT(expect_orbits_of_group(itc), 0) << label;
    ++groups;
  }
  EXPECT_EQ(groups, 24);
}

TEST(SetSpaceGroup, NumberWithoutModeIsBuiltFromTheHallSymbol) {
  const cs::Space_Group_Type g = build("14");
  ASSERT_FALSE(cs::err_symm);
  EXPECT_EQ(trim(g.HM_Symb), "P 1 21/c 1");
  EXPECT_EQ(trim(g.Hall_Symb), "-P 2ybc");
  EXPECT_EQ(trim(g.Setting_Info), "Generated from Hall symbol");
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Centre_Kind, 2);
  EXPECT_EQ(trim(g.Centre_Info), "Centric (-1 at origin)");
  EXPECT_EQ(trim(g.Cryst_Sys), "Monoclinic");
  EXPECT_EQ(trim(g.Laue_Symb), "2/m");
  EXPECT_EQ(trim(g.PG_Symb), "2/m");
  EXPECT_EQ(trim(g.Centring_Text), "  P: { 000 }");
  EXPECT_FLOAT_EQ(g.Asym_Unit(2, 2), 0.25f);
}

TEST(SetSpaceGroup, SymbolWithoutModeIsParsedAsHermannMauguin) {
  const cs::Space_Group_Type g = build("P 21/c");
  ASSERT_FALSE(cs::err_symm);
  EXPECT_EQ(trim(g.Setting_Info), "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(g.Num_Gener, 1);
  EXPECT_EQ(trim(g.HM_Symb), "P 21/c");
  EXPECT_EQ(g.SG_Num, 14);
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_GT(g.Wyckoff_Sites.Num_Orbits, 0);
}

TEST(SetSpaceGroup, ListedSettingsAndOriginChoicesAreBuiltFromTheirHallSymbols) {
  const cs::Space_Group_Type pnm = build("p n m 21");
  ASSERT_FALSE(cs::err_symm);
  EXPECT_EQ(trim(pnm.Setting_Info), "Generated from Hall symbol");
  EXPECT_EQ(pnm.SG_Num, 31);
  EXPECT_EQ(trim(pnm.HM_Symb), "P n m 21");

  const cs::Space_Group_Type origin = build("F d -3 m:1", "HMS");
  ASSERT_FALSE(cs::err_symm) << message();
  EXPECT_EQ(trim(origin.Setting_Info), "Generated from Hall symbol");
  EXPECT_EQ(origin.SG_Num, 227);
  EXPECT_EQ(origin.Multiplicity, 192);
  EXPECT_EQ(origin.Centre_Kind, 0);
  EXPECT_EQ(trim(origin.Centre_Info).rfind("Centric (-1 not at origin)  Gen(-1):", 0), 0u) << trim(origin.Centre_Info);
}

// Every way of naming one setting gives one record: the same operators, the
// Hall symbol and setting of its rows and their Wyckoff orbits. Origin choice
// 2 and hexagonal axes may be written with ":2" and ":H", as the table writes
// them without; a blank before the colon is allowed.
TEST(SetSpaceGroup, EveryNameOfASettingGivesOneRecord) {
  struct spelling {
    std::string text;
    std::optional<std::string> mode;
  };
  struct setting_case {
    std::vector<spelling> spellings;
    int number;
    std::string hall, setting;
    int orbits;
  };
  const std::vector<setting_case> cases{
      {{{"P 21/c", {}}, {"14", {}}, {"P 1 21/c 1", {}}, {"-P 2ybc", "HAL"}, {"-p 2ybc", {}}, {"14", "ITC"}},
       14, "-P 2ybc", "b1", 4},
      {{{"P 31 1 2", {}}, {"P 31 2c (0 0 1)", "HAL"}, {"P 31 2 (0 0 4)", "HAL"}, {"P 31 2 (0 0 4)", {}}},
       151, "P 31 2c (0 0 1)", "", 2},
      {{{"F d -3 m", {}}, {"F d -3 m:2", {}}, {"F d -3 m :2", {}}, {"F D -3 M:2", "HMS"}, {"F d -3 m", "HMS"},
        {"227", "ITC"}, {"F d -3 m:2", "ITC"}},
       227, "-F 4vw 2vw 3", "2", 8},
      {{{"F d -3 m:1", {}}, {"F d -3 m :1", {}}, {"F d -3 m : 1", "HMS"}, {"F 4d 2 3 -1d", "HAL"}},
       227, "F 4d 2 3 -1d", "1", 8},
      {{{"P n n n", {}}, {"P n n n:2", {}}, {"48", "ITC"}}, 48, "-P 2ab 2bc", "2", 12},
      {{{"R 3 2", {}}, {"R 3 2:H", {}}, {"R 3 2 :H", "HMS"}, {"155", {}}}, 155, "R 3 2\"", "H", 5},
      {{{"R 3 2:R", {}}, {"R 3 2 :R", "HMS"}, {"P 3* 2", "HAL"}}, 155, "P 3* 2", "R", 5},
  };
  for (const setting_case& c : cases) {
    const cs::Space_Group_Type first = build(c.spellings.front().text, c.spellings.front().mode);
    for (const spelling& sp : c.spellings) {
      const std::string label = sp.text + (sp.mode ? " (" + *sp.mode + ")" : "");
      const cs::Space_Group_Type g = build(sp.text, sp.mode);
      ASSERT_FALSE(cs::err_symm) << label << ": " << message();
      EXPECT_EQ(operator_set(g), operator_set(first)) << label;
      EXPECT_EQ(g.SG_Num, c.number) << label;
      EXPECT_EQ(trim(g.Hall_Symb), c.hall) << label;
      EXPECT_EQ(trim(g.Setting_Choice), c.setting) << label;
      ASSERT_EQ(g.Wyckoff_Sites.Num_Orbits, c.orbits) << label;
      for (int k = 1; k <= c.orbits; ++k)
        EXPECT_EQ(g.Wyckoff_Sites.Orbit(k).Coords(1), first.Wyckoff_Sites.Orbit(k).Coords(1)) << label;
    }
  }
}

// A group that no row of the table holds keeps no row's number, symbols,
// setting, asymmetric unit or orbits, however its operators were given.
TEST(SetSpaceGroup, GroupsOutsideTheTableAreUnnamed) {
  struct unnamed_case {
    std::string text;
    std::vector<std::string> list;
    std::string mode;
    int multiplicity;
    std::string hm, hall, laue, point_group;
  };
  const std::vector<unnamed_case> cases{
      // P 2 2" (two-folds along c, a+b and a-b), whose generators hold the Hall symbol P 2 of P 1 1 2
      {" ", {"-x,-y,z", "y,x,-z"}, "GEN", 4, "Unknown", "", "mmm", "222"},
      {"P 2 2\"", {}, "HAL", 4, "", "P 2 2\"", "mmm", "222"},
      // the symbol read as written: not the group of the setting, which the table builds from its Hall symbol
      {"P n m 21", {}, "HMS", 4, "P n m 21", "", "mmm", "mm2"},
  };
  for (const unnamed_case& c : cases) {
    const cs::Space_Group_Type g =
        c.list.empty() ? build(c.text, c.mode) : build_list(c.text, c.list, c.mode);
    ASSERT_FALSE(cs::err_symm) << c.text << ": " << message();
    EXPECT_EQ(g.SG_Num, 0) << c.text;
    EXPECT_EQ(g.Multiplicity, c.multiplicity) << c.text;
    EXPECT_EQ(trim(g.HM_Symb), c.hm) << c.text;
    EXPECT_EQ(trim(g.Hall_Symb), c.hall) << c.text;
    EXPECT_EQ(trim(g.Laue_Symb), c.laue) << c.text;
    EXPECT_EQ(trim(g.PG_Symb), c.point_group) << c.text;
    EXPECT_EQ(g.Wyckoff_Sites.Num_Orbits, 0) << c.text;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(g.Asym_Unit(i, 2), 1.0f) << c.text;
    EXPECT_TRUE(is_closed(g)) << c.text;
  }
}

// Operators that do not form a group are an error, and no record is built
// from them.
TEST(SetSpaceGroup, OperatorListsThatAreNoGroupAreRefused) {
  struct refused_case {
    std::string text;
    std::vector<std::string> list;
    std::string mode;
    std::string message;
  };
  const std::vector<refused_case> cases{
      // three two-folds read with their default axes c, a and a
      {"P 2 2 2", {}, "HAL",
       "The operators of P 2 2 2 do not form a group: operator 4 (x,-y,-z) repeats the rotation of operator 3"},
      {"A 4", {}, "HAL", "The operators of A 4 do not form a group: operator 2 (-y,x,z) does not keep the centring"},
      // Hall symbols whose translations lead out of the F lattice
      {"F 2 2u", {}, "HAL",
       "The operators of F 2 2u do not form a group: the product of x+1/4,-y,-z and -x,-y,z is not one of them"},
      {"F 4 2 3n", {}, "HAL",
       "The operators of F 4 2 3n do not form a group: the product of z+1/2,x+1/2,y+1/2 and -y,x,z is not one of "
       "them"},
      {" ", {"x,y,z", "-x,-y,z", "x,y,z"}, "FIX",
       "The operators do not form a group: operator 3 (x,y,z) repeats operator 1"},
      {" ", {"x,y,z", "-y,x,z"}, "FIX",
       "The operators do not form a group: the product of -y,x,z and -y,x,z is not one of them"},
      {"A", {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}, "FIX",
       "The operators do not form a group: operator 2 (-y,x,z) does not keep the centring"},
      {" ", {"x,y,z", "x+1/3,y,z"}, "FIX", "The operators do not form a group: the centring vectors do not close"},
  };
  for (const refused_case& c : cases) {
    const cs::Space_Group_Type g =
        c.list.empty() ? build(c.text, c.mode) : build_list(c.text, c.list, c.mode);
    EXPECT_TRUE(cs::err_symm) << c.message;
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(g.Multiplicity, 0) << c.message;
    EXPECT_FALSE(g.SymOp.allocated()) << c.message;
  }
  // A complete list with its centring copies is a group.
  const cs::Space_Group_Type c2m = build_list(
      " ", {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z", "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z"},
      "FIX");
  EXPECT_FALSE(cs::err_symm) << message();
  EXPECT_EQ(c2m.Multiplicity, 8);
  EXPECT_EQ(trim(c2m.Latt_Symb), "C");
  // So is one whose thirds were written with three decimals, as files give them.
  const cs::Space_Group_Type r3 = build_list(
      " ", {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x+0.667,y+0.333,z+0.333", "-y+0.667,x-y+0.333,z+0.333",
            "-x+y+0.667,-x+0.333,z+0.333", "x+0.333,y+0.667,z+0.667", "-y+0.333,x-y+0.667,z+0.667",
            "-x+y+0.333,-x+0.667,z+0.667"},
      "FIX");
  EXPECT_FALSE(cs::err_symm) << message();
  EXPECT_EQ(r3.Multiplicity, 9);
}

// Removing a table is followed by a fill at the next construction.
TEST(SetSpaceGroup, RemovedTablesAreFilledAgain) {
  build("P 1");
  tables::remove_spgr_info();
  tables::remove_wyckoff_info();
  const cs::Space_Group_Type g = build("F m -3 m");
  ASSERT_FALSE(cs::err_symm) << message();
  EXPECT_TRUE(tables::Spgr_Info.allocated());
  EXPECT_TRUE(tables::Wyckoff_Info.allocated());
  EXPECT_EQ(g.SG_Num, 225);
  EXPECT_EQ(g.Wyckoff_Sites.Num_Orbits, 11);
}

TEST(SetSpaceGroup, CurrentLatticeAndHexagonalAxesDescribeTheLastGroup) {
  const cs::Space_Group_Type hexagonal = build("P 63/m m c");
  ASSERT_FALSE(cs::err_symm);
  EXPECT_TRUE(hexagonal.Hexa_Axes);
  EXPECT_TRUE(cs::Hexa_Flag);
  EXPECT_EQ(trim(hexagonal.Cryst_Sys), "Hexagonal");
  const cs::Space_Group_Type cubic = build("F m -3 m");
  EXPECT_FALSE(cubic.Hexa_Axes);
  EXPECT_FALSE(cs::Hexa_Flag);
  EXPECT_EQ(trim(cs::Latt_Letter), "F");
  EXPECT_EQ(cs::Num_Latt_Pts, 4);
  EXPECT_EQ(cubic.Num_Latt, 4);
  EXPECT_EQ(trim(cubic.Bravais_Symb), "cF");
  EXPECT_EQ(trim(cubic.Centring_Text), "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+");
  for (int k = 1; k <= cubic.Multiplicity; ++k)
    for (float t : cubic.SymOp(k).Transl) EXPECT_TRUE(t >= 0.0f && t < 1.0f) << k;
}

TEST(SetSpaceGroup, WyckoffPositionsRelatedByCentringCountOnce) {
  const cs::Space_Group_Type g = build("F m -3 m");
  ASSERT_EQ(g.Wyckoff_Sites.Num_Orbits, 11);
  const cs::Wyckoff_Orbit_Type& a = g.Wyckoff_Sites.Orbit(1);
  EXPECT_EQ(trim(a.Coords(1)), "0,0,0");
  EXPECT_EQ(a.Num_Coords, 1);
  EXPECT_EQ(a.Orbit_Mult, 4);
  const cs::Wyckoff_Orbit_Type& c = g.Wyckoff_Sites.Orbit(3);
  EXPECT_EQ(c.Orbit_Mult, 8);
}

TEST(SetSpaceGroup, FixedListsTakeTheirLatticeFromPureTranslations) {
  struct fixed_case {
    std::string text;
    std::vector<std::string> ops;
    std::string letter;
    int num_latt;
  };
  const std::vector<fixed_case> cases{
      {"P", {"x,y,z", "x+1/2,y+1/2,z+1/2"}, "I", 2},
      {" ", {"x,y,z", "x,y,z+1/2"}, "Z", 2},
      {"p", {"x,y,z", "x+1/2,y+1/2,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2"}, "F", 4},
      {"I", {"x,y,z", "-x,-y,-z"}, "I", 2},
  };
  for (const fixed_case& c : cases) {
    const cs::Space_Group_Type g = build_list(c.text, c.ops, "fix");
    ASSERT_FALSE(cs::err_symm) << c.letter << ": " << message();
    EXPECT_EQ(trim(g.Latt_Symb), c.letter);
    EXPECT_EQ(g.Num_Latt, c.num_latt);
    EXPECT_EQ(g.Multiplicity, static_cast<int>(c.ops.size()));
    EXPECT_EQ(trim(g.HM_Symb), "unknown");
    EXPECT_EQ(trim(g.Hall_Symb), "unknown");
    EXPECT_EQ(trim(g.Setting_Choice), "Fixed");
    EXPECT_EQ(trim(g.Setting_Info), "Non-Conventional (user-given operators)");
    EXPECT_EQ(g.Num_Gener, static_cast<int>(c.ops.size()) - 1);
    EXPECT_EQ(g.Bravais_Symb[1], c.letter[0]);
    EXPECT_EQ(trim(g.Cryst_Sys), "Triclinic");
  }
  const cs::Space_Group_Type z = build_list(" ", cases[1].ops, "FIX");
  EXPECT_FLOAT_EQ(z.Latt_trans(3, 2), 0.5f);
  const cs::Space_Group_Type i = build_list("I", cases[3].ops, "FIX");
  EXPECT_EQ(trim(i.Centring_Text), "  I: { 000; 1/2 1/2 1/2 }+");
  EXPECT_EQ(i.Centre_Kind, 2);

  const cs::Space_Group_Type off = build_list("P", {"x,y,z", "-x+1/2,-y,-z"}, "FIX");
  EXPECT_EQ(off.Centre_Kind, 0);
  EXPECT_EQ(trim(off.Centre_Info), "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y,-z");
}

// A complete list, its centring copies and inversion partners written out,
// is classified as the group of its symbol: the crystal system, the Laue
// class and the point group of the table, for every group of this table of
// families, from the operators of the group built from its symbol.
TEST(SetSpaceGroup, CompleteFixedListsTakeTheClassesOfTheirGroup) {
  for (const char* symbol : {"P -1", "C 1 2/c 1", "P n m a", "P m n 21", "I 41/a m d", "P -4 21 m", "R -3 m",
                             "P 31 2 1", "P 63/m m c", "P -6 m 2", "F d -3 m", "P 21 3"}) {
    const cs::Space_Group_Type g = build(symbol);
    std::vector<std::string> texts;
    for (int i = 1; i <= g.Multiplicity; ++i) texts.push_back(trim(g.SymopSymb(i)));
    const cs::Space_Group_Type f = build_list(std::string(1, g.Latt_Symb[0]), texts, "FIX");
    ASSERT_FALSE(cs::err_symm) << symbol << ": " << message();
    EXPECT_EQ(f.Multiplicity, g.Multiplicity) << symbol;
    EXPECT_EQ(trim(f.Cryst_Sys), trim(g.Cryst_Sys)) << symbol;
    // the table writes the trigonal class -3m1 on hexagonal axes, the classification -3m
    EXPECT_EQ(trim(f.Laue_Symb), trim(g.Laue_Symb) == "-3m1" ? "-3m" : trim(g.Laue_Symb)) << symbol;
    EXPECT_EQ(trim(f.PG_Symb), trim(g.PG_Symb)) << symbol;
  }
}

TEST(SetSpaceGroup, GeneratorsBuildTheGroupAndFindItsHallSymbol) {
  const cs::Space_Group_Type g = build_list(" ", {"-x,y+1/2,-z+1/2", "-x,-y,-z"}, "GEN");
  ASSERT_FALSE(cs::err_symm) << message();
  EXPECT_EQ(trim(g.Setting_Info), "Non-Conventional (user-given operators)");
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(trim(g.Hall_Symb), "-P 2ybc");
  EXPECT_EQ(g.SG_Num, 14);
  EXPECT_EQ(trim(g.HM_Symb), "P 1 21/c 1");
  EXPECT_FALSE(trim(g.GenHall_Symb).empty());

  const cs::Space_Group_Type hexagonal = build_list(" ", {"x-y,x,z"}, "GEN");
  ASSERT_FALSE(cs::err_symm) << message();
  EXPECT_TRUE(hexagonal.Hexa_Axes);
  EXPECT_EQ(hexagonal.Multiplicity, 6);
  EXPECT_EQ(trim(hexagonal.Hall_Symb), " P 6");
}

TEST(SetSpaceGroup, FailuresLeaveTheResetRecord) {
  struct failure {
    std::string text;
    std::optional<std::vector<std::string>> list;
    std::optional<std::string> mode;
    std::string message;
  };
  const std::vector<failure> cases{
      {"0", {}, {}, "Number of Space Group out of limits"},
      {"231", {}, {}, "Number of Space Group out of limits"},
      {"62.5", {}, {}, "Number of Space Group is not a whole number: 62.5"},
      {" ", {}, "FIX", "Generators should be provided if FIX option is Used"},
      {" ", {}, "GEN", "Generators should be provided in GEN calling Set_SpaceGroup"},
      {" ", std::vector<std::string>{"x,y,x"}, "GEN",
       "The matrix corresponding to a generator has a determinant with absolute value different of 1.0"},
      {"P 1", {}, "XYZ", "Problems in SpaceGroup"},
      {"Q 9 9", {}, "ITC", "Problems in SpaceGroup: Q 9 9 => the HM symbol or the number is incorrect"},
      // symbols that cannot be read are named; the Hall reader takes only whole Hall symbols
      {"X 9 9", {}, {}, "Unknown space-group symbol: X 9 9"},
      {"P 2/m 2/m 2/m", {}, {}, "Unknown space-group symbol: P 2/m 2/m 2/m"},
      {"F d -3 m:3", {}, {}, "Unknown space-group symbol: F d -3 m:3"},
      {"Cm", {}, {}, "Unknown space-group symbol: Cm"},
      {"Fm-3m", {}, {}, "Unknown space-group symbol: Fm-3m"},
      {"  ", {}, {}, "Blank space-group symbol"},
      {"P 2/m 2/m 2/m", {}, "HAL", "Wrong Hall symbol: P 2/m 2/m 2/m"},
      {"P 2 2 2 2 2", {}, "HAL", "Wrong Hall symbol: P 2 2 2 2 2"},
      {"P 4 2 3 -1", {}, "HAL", "Wrong Hall symbol: P 4 2 3 -1 (Dimension of Table exceeded (II))"},
      {"P 31 2 (0 0 1/2)", {}, "HAL", "Wrong Hall symbol: P 31 2 (0 0 1/2)"},
      {"P 31 2 (0 0 9) 2", {}, "HAL", "Wrong Hall symbol: P 31 2 (0 0 9) 2"},
      {"X 2", {}, "HMS", "Wrong space-group symbol: X 2"},
  };
  for (const failure& f : cases) {
    cs::Space_Group_Type g = build("P m m m");
    std::optional<std::span<const std::string>> list;
    if (f.list) list = *f.list;
    const std::optional<int> count = f.list ? std::optional<int>(static_cast<int>(f.list->size())) : std::nullopt;
    cs::Set_SpaceGroup(f.text, g, list, count, f.mode ? std::optional<std::string_view>(*f.mode) : std::nullopt);
    EXPECT_TRUE(cs::err_symm) << f.message;
    EXPECT_EQ(message(), f.message);
    EXPECT_EQ(g.Multiplicity, 0) << f.message;
    EXPECT_FALSE(g.SymOp.allocated()) << f.message;
    EXPECT_TRUE(trim(g.HM_Symb).empty()) << f.message;
  }
}

// Generators of infinite groups, whose products grow beyond any integer,
// fill no table.
TEST(SetSpaceGroup, GeneratorsOfInfiniteGroupsAreRefused) {
  const std::vector<std::vector<std::string>> lists{
      {"2x+y,x+y,z"}, {"2x+y,x+y,z", "x,y,-z"}, {"x+y,y,z", "x,x+y,z"}, {"100x+99y,99x+98y,z"}};
  for (const std::vector<std::string>& list : lists) {
    const cs::Space_Group_Type g = build_list(" ", list, "GEN");
    EXPECT_TRUE(cs::err_symm) << list[0];
    EXPECT_EQ(message().substr(0, 26), "Dimension of Table exceede") << list[0];
    EXPECT_EQ(g.Multiplicity, 0) << list[0];
  }
}

}  // namespace
