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
    first = 1;
    while (trim(tables::Spgr_Info(first).Spg_HM) != trim(e.Spg_HM)) ++first;
    if (trim(tables::Spgr_Info(first).Spg_Hall) != trim(e.Spg_Hall)) continue;  // symbol found earlier
    const cs::Space_Group_Type by_symbol = build(e.Spg_HM);
    ASSERT_FALSE(cs::err_symm) << label << ": " << message();
    EXPECT_EQ(operator_set(by_symbol), operator_set(by_hall)) << label;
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
// stabilizer has the order Multiplicity / Orbit_Mult.
TEST(SetSpaceGroup, WyckoffOrbitsAgreeWithMultiplicitiesAndStabilizers) {
  tables::set_spgr_info();
  int checked = 0;
  for (int h = 1; h <= tables::num_spgr_settings; ++h) {
    const cs::Space_Group_Type g = build(tables::Spgr_Info(h).Spg_HM);
    ASSERT_FALSE(cs::err_symm) << h;
    for (int k = 1; k <= g.Wyckoff_Sites.Num_Orbits; ++k) {
      const cs::Wyckoff_Orbit_Type& o = g.Wyckoff_Sites.Orbit(k);
      const std::string label = trim(g.HM_Symb) + " orbit " + trim(o.Coords(1));
      ASSERT_EQ(o.Orbit_Mult, g.Num_Latt * o.Num_Coords) << label;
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
      ++checked;
    }
    int order = 0;
    latx::barray1<int> ptr;
    latx::barray2<float> atr;
    cs::get_stabilizer({0.1331f, 0.2174f, 0.3093f}, g, order, ptr, atr);
    EXPECT_EQ(order, 1) << trim(g.HM_Symb) << ": general position";
  }
  EXPECT_GT(checked, 1000);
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
    EXPECT_TRUE(trim(g.Cryst_Sys).empty());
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
      {" ", {}, "FIX", "Generators should be provided if FIX option is Used"},
      {" ", {}, "GEN", "Generators should be provided in GEN calling Set_SpaceGroup"},
      {" ", std::vector<std::string>{"x,y,x"}, "GEN",
       "The matrix corresponding to a generator has a determinant with absolute value different of 1.0"},
      {"P 1", {}, "XYZ", "Problems in SpaceGroup"},
      {"Q 9 9", {}, "ITC", "Problems in SpaceGroup: Q 9 9 => the HM symbol or the number is incorrect"},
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
