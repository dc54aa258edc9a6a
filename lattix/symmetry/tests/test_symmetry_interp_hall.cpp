// Hall symbol interpreter: whole groups against the orders, centrings and
// classes of the International Tables, and the reading of the notation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_symmetry_interp_support.h"

namespace {

using namespace interp_test;

struct tabulated_group {
  const char* hall;
  int order;           // general multiplicity
  int lattice_points;  // centring translations, the null one included
  int system;
  const char* lattice_symbol;
  const char* classes;  // Laue class and point group
};

// Every crystal system, every centring, both origin choices and both axes of
// the rhombohedral groups.
const tabulated_group tabulated[] = {
    {"P 1", 1, 1, 1, "aP", "-1 1"},
    {"-P 1", 2, 1, 1, "aP", "-1 -1"},
    {"P 2yb", 2, 1, 2, "mP", "2/m 2"},
    {"-P 2ybc", 4, 1, 2, "mP", "2/m 2/m"},
    {"C -2yc", 4, 2, 2, "mC", "2/m m"},
    {"-C 2yc", 8, 2, 2, "mC", "2/m 2/m"},
    {"P 2ac 2ab", 4, 1, 3, "oP", "mmm 222"},
    {"-P 2ac 2n", 8, 1, 3, "oP", "mmm mmm"},
    {"A 2 -2", 8, 2, 3, "oA", "mmm mm2"},
    {"-B 2 2", 16, 2, 3, "oB", "mmm mmm"},
    {"F 2 -2d", 16, 4, 3, "oF", "mmm mm2"},
    {"P 2 2 -1n", 8, 1, 3, "oP", "mmm mmm"},
    {"-P 2ab 2bc", 8, 1, 3, "oP", "mmm mmm"},
    {"F 2 2 -1d", 32, 4, 3, "oF", "mmm mmm"},
    {"-F 2uv 2vw", 32, 4, 3, "oF", "mmm mmm"},
    {"P 4", 4, 1, 4, "tP", "4/m 4"},
    {"P -4 2", 8, 1, 4, "tP", "4/mmm -42m"},
    {"P -4 -2", 8, 1, 4, "tP", "4/mmm -4m2"},
    {"I 4bw 2bw", 16, 2, 4, "tI", "4/mmm 422"},
    {"I 4bw 2bw -1bw", 32, 2, 4, "tI", "4/mmm 4/mmm"},
    {"-I 4bd 2", 32, 2, 4, "tI", "4/mmm 4/mmm"},
    {"P 3", 3, 1, 5, "hP", "-3 3"},
    {"R 3", 9, 3, 5, "hR", "-3 3"},
    {"P 3*", 3, 1, 5, "hP", "-3 3"},
    {"P 31 2\"", 6, 1, 5, "hP", "-3m 32"},
    {"P 3 2", 6, 1, 5, "hP", "-31m 312"},
    {"P 3 -2", 6, 1, 5, "hP", "-31m 31m"},
    {"-P 3 2c", 12, 1, 5, "hP", "-31m -31m"},
    {"-R 3 2\"c", 36, 3, 5, "hR", "-3m -3m"},
    {"-P 3* 2n", 12, 1, 5, "hP", "-3m -3m"},
    {"P 6", 6, 1, 6, "hP", "6/m 6"},
    {"P -6 2", 12, 1, 6, "hP", "6/mmm -6m2"},
    {"P -6 -2", 12, 1, 6, "hP", "6/mmm -62m"},
    {"-P 6c 2c", 24, 1, 6, "hP", "6/mmm 6/mmm"},
    {"P 2ac 2ab 3", 12, 1, 7, "cP", "m-3 23"},
    {"P 4 2 3", 24, 1, 7, "cP", "m-3m 432"},
    {"P -4 2 3", 24, 1, 7, "cP", "m-3m -43m"},
    {"P 4 2 3 -1n", 48, 1, 7, "cP", "m-3m m-3m"},
    {"-P 4a 2bc 3", 48, 1, 7, "cP", "m-3m m-3m"},
    {"-I 4bd 2c 3", 96, 2, 7, "cI", "m-3m m-3m"},
    {"-F 4 2 3", 192, 4, 7, "cF", "m-3m m-3m"},
    {"F 4d 2 3 -1d", 192, 4, 7, "cF", "m-3m m-3m"},
    {"-F 4vw 2vw 3", 192, 4, 7, "cF", "m-3m m-3m"},
};

TEST(HallSymbol, TabulatedGroupsAreWholeGroupsOfTheirClass) {
  for (const tabulated_group& t : tabulated) {
    SCOPED_TRACE(t.hall);
    const reduced_group g = hall(t.hall);
    ASSERT_FALSE(g.failed) << g.message;
    EXPECT_EQ(g.system, t.system);
    EXPECT_EQ(g.lattice_symbol, t.lattice_symbol);
    EXPECT_EQ(static_cast<int>(g.centring.size()), t.lattice_points);
    const std::vector<cs::Sym_Oper_Type> all = complete(g);
    EXPECT_EQ(static_cast<int>(all.size()), t.order);
    EXPECT_TRUE(is_group(all));
    EXPECT_EQ(laue_and_point_group(g), t.classes);
  }
}

TEST(HallSymbol, OperatorOrderAndCodes) {
  reduced_group g = hall("P 4 2");
  EXPECT_EQ(g.texts(), "x,y,z; -y,x,z; x,-y,-z; -x,-y,z; y,x,-z; y,-x,z; -x,y,-z; -y,-x,-z");
  EXPECT_EQ(g.generators, 2);
  EXPECT_EQ(g.lattice, 1);
  EXPECT_EQ(g.centre, 1);

  g = hall("-P 2ac 2n");
  EXPECT_EQ(g.centre, 2);
  EXPECT_EQ(g.texts(), "x,y,z; -x+1/2,-y,z+1/2; x+1/2,-y+1/2,-z+1/2; -x,y+1/2,-z");

  g = hall("P 31 2c (0 0 1)");
  EXPECT_EQ(g.texts(), "x,y,z; -y,x-y,z+1/3; -y,-x,-z+2/3; -x+y,-x,z+2/3; x,x-y,-z; -x+y,y,-z+1/3");
  EXPECT_EQ(hall("P 32 2c (0 0 -1)").centre, 1);

  g = hall("F 4d 2 3 -1d");
  EXPECT_EQ(g.lattice, 7);
  EXPECT_EQ(g.generators, 3);
}

TEST(HallSymbol, CentreOfSymmetryFromTrailingInversion) {
  reduced_group g = hall("P 2 2 -1n");
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.generators, 2);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(g.texts(), hall("P 2 2").texts());

  g = hall("F 2 2 3 -1d");
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.count, 12);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.125f, 0.125f, 0.125f}));

  for (const char* symbol : {"-P 1", "P -1"}) {
    g = hall(symbol);
    EXPECT_EQ(g.texts(), "x,y,z") << symbol;
    EXPECT_EQ(g.centre, 2) << symbol;
    EXPECT_EQ(g.generators, 1) << symbol;
  }
}

TEST(HallSymbol, ReadingOfTheText) {
  reduced_group g = hall("P1");
  EXPECT_FALSE(g.failed);
  EXPECT_EQ(g.texts(), "x,y,z");
  EXPECT_EQ(g.generators, 0);

  g = hall("P 2 2 2");  // the third two-fold takes the default axis x
  EXPECT_EQ(g.generators, 3);
  EXPECT_EQ(g.count, 5);
  EXPECT_EQ(g.text(3), "x,-y,-z");
  EXPECT_EQ(g.text(4), "x,-y,-z");

  EXPECT_EQ(hall("-p 2ac 2n").texts(), hall("-P 2ac 2n").texts());
  // The symbol is read whole: nine n, not the eight of its first 16 characters.
  g = hall("P 2 2 -1nnnnnnnnn");
  EXPECT_EQ(g.centre, 0);
  EXPECT_EQ(g.centre_position, (cs::vec3<float>{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(g.count, 4);
}

// A change of origin that is not three whole numbers in parentheses is
// refused with its text, not read as the digits 1 to 5 it holds.
TEST(HallSymbol, MalformedChangeOfOriginIsRefused) {
  for (const char* symbol : {"P 2 (1 2)", "P 2 (1 2 3", "P 2 (1 x 3)", "P 2 (1 2 3 4)", "P 2 (1/2 0 0)", "P 2 (1 2 3) 3",
                             "P 2 (- 0 0)", "P 2 ()"}) {
    const reduced_group g = hall(symbol);
    EXPECT_TRUE(g.failed) << symbol;
    EXPECT_NE(g.message.find("is not three whole numbers of twelfths"), std::string::npos) << symbol << ": " << g.message;
    EXPECT_EQ(g.count, 0) << symbol;
  }
  EXPECT_EQ(hall("P 2 ( 1  2 -3 )").texts(), hall("P 2 (1 2 9)").texts());
  EXPECT_EQ(hall("P 2 (+13 2 0)").texts(), hall("P 2 (1 2 0)").texts());
}

TEST(HallSymbol, Failures) {
  struct failure {
    const char* symbol;
    const char* message;
  };
  const failure failures[] = {
      {"Q 2", "IBRAVL is Equal Zero"}, {"", "IBRAVL is Equal Zero"}, {"P  2", ""},     {"P 5", ""},
      {"P 2'", ""},                    {"P 3 3'", ""},               {"P 21", ""},     {"P 2 2 2 2 2", ""},
      {"P 2 3*1", ""},  // a screw along a diagonal
      {"P 4 2 3 -1", "Dimension of Table exceeded (II)"},
  };
  for (const failure& f : failures) {
    const reduced_group g = hall(f.symbol);
    EXPECT_TRUE(g.failed) << f.symbol;
    EXPECT_EQ(g.message, std::string(f.message).empty() ? "" : " " + std::string(f.message)) << f.symbol;
    EXPECT_EQ(g.count, 0) << f.symbol;
    EXPECT_EQ(g.lattice_symbol, "  ") << f.symbol;
  }
  EXPECT_EQ(hall("Q 2").lattice, 0);
  const reduced_group centric = hall("-P 4 2 3");
  EXPECT_FALSE(centric.failed);
  EXPECT_EQ(centric.count, 24);
}

TEST(HallSymbol, SmallOperatorArraysAreNotOverrun) {
  std::vector<cs::mat3<int>> rotations(4);
  std::vector<cs::vec3<float>> translations(4);
  int system, centre, lattice, count, generators;
  std::string symbol(2, ' ');
  cs::vec3<float> position;
  cs::get_so_from_hall(system, centre, lattice, count, rotations, translations, symbol, position, generators,
                       "P 4 2");
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(count, 0);
}

}  // namespace

// A change of origin moves every operator, the centre of symmetry of a
// leading "-" or of a trailing "-1n" too (it stayed at the origin, and the
// operators of "-P 2ybc (0 0 1)" formed no group; the change of origin after
// "-1n" was dropped); it is read in whole twelfths of any size, in a symbol of
// any length: the groups of the Hall symbols of every setting with four
// changes of origin are those python3-cctbx builds
// (tests/data/hall_origin_shifts.txt, made by scripts/gen_hall_shift_fixture.py).
namespace {

// An operator as its rotation and its translation in 24ths, reduced into [0, 24).
std::array<int, 12> coded(const std::string& text) {
  cs::mat3<int> r;
  cs::vec3<float> t;
  cs::read_xsym(text, 1, r, &t);
  std::array<int, 12> c{};
  for (int k = 0; k < 9; ++k) c[static_cast<std::size_t>(k)] = r.e[k];
  for (int j = 0; j < 3; ++j) c[static_cast<std::size_t>(9 + j)] = ((static_cast<int>(std::lround(t[j] * 24.0f)) % 24) + 24) % 24;
  return c;
}

// Builds the group of each symbol of a fixture of lines "symbol|op;op;..."
// and checks that it holds the operators listed, each once; the number of
// symbols read.
int fixture_groups_agree(const char* name, std::optional<std::string_view> mode) {
  std::ifstream in(std::string(SUITE_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  int symbols = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|');
    const std::string symbol = line.substr(0, bar);
    std::set<std::array<int, 12>> truth;
    std::istringstream ops(line.substr(bar + 1));
    for (std::string op; std::getline(ops, op, ';');) truth.insert(coded(op));
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, mode);
    EXPECT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess;
    std::set<std::array<int, 12>> built;
    for (int i = 1; i <= g.Multiplicity; ++i) built.insert(coded(g.SymopSymb(i)));
    EXPECT_EQ(built, truth) << symbol;
    EXPECT_EQ(g.Multiplicity, static_cast<int>(truth.size())) << symbol;
    ++symbols;
  }
  return symbols;
}

}  // namespace

TEST(HallSymbol, ChangeOfOriginMovesTheCentreWithTheOperators) {
  EXPECT_EQ(fixture_groups_agree("hall_origin_shifts.txt", "HAL"), 16 + 4 * 530);
}

// A change of basis written as an operator C takes every operator m of the
// symbol to C m C^-1 (the Hall symbol of thpp.cif, "-P 2ybc (x-z,y,z)", was
// refused as an unknown symbol): the groups are those gemmi builds
// (tests/data/hall_basis_operators.txt), the origin choice 1 settings of the
// d-glide groups among them, whose change of basis moves the origin by
// eighths ("-F 4vw 2vw 3 (x+1/8,y+1/8,z+1/8)", refused as no translation in
// twelfths). One that would change the centring of the lattice, that is no
// operator of whole coefficients, or that gives an operator of the group a
// translation of no whole number of twelfths, is refused with its text.
TEST(HallSymbol, ChangeOfBasisAsAnOperator) {
  EXPECT_EQ(fixture_groups_agree("hall_basis_operators.txt", std::nullopt), 19);
  cs::Space_Group_Type thpp;
  cs::Set_SpaceGroup("-P 2ybc (x-z,y,z)", thpp);
  EXPECT_EQ(thpp.SG_Num, 14);

  for (const char* symbol : {"A 2y (x-z,y,z)", "C 2y (x,y,-x+z)"}) {
    const reduced_group g = hall(symbol);
    EXPECT_TRUE(g.failed) << symbol;
    EXPECT_NE(g.message.find("changes the centring of its lattice"), std::string::npos) << symbol << ": " << g.message;
  }
  for (const char* symbol : {"P 2 (2x,y,z)", "P 2 (x+1/5,y,z)", "P 2 (x,y)", "P 2 (x,x,z)"}) {
    const reduced_group g = hall(symbol);
    EXPECT_TRUE(g.failed) << symbol;
    EXPECT_EQ(g.count, 0) << symbol;
  }
  const reduced_group sixteenth = hall("-P 1 (x+1/16,y,z)");
  EXPECT_TRUE(sixteenth.failed);
  EXPECT_NE(sixteenth.message.find("(x+1/16,y,z) of a Hall symbol gives the operator -x+1/8,-y,-z, whose translation "
                                   "is no whole number of twelfths"),
            std::string::npos)
      << sixteenth.message;
  // an operator of whole coefficients that would make a cell of twice the volume: its text as written
  const reduced_group doubled = hall("-P 2ybc (x+y,x-y,z)");
  EXPECT_TRUE(doubled.failed);
  EXPECT_NE(doubled.message.find("(x+y,x-y,z) of a Hall symbol is no operator of whole coefficients of determinant 1 "
                                 "or -1"),
            std::string::npos)
      << doubled.message;
}
