// Completion of magnetic groups given by their operators, and magnetic
// groups from generators or a fixed list.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_string_utilities.h"
#include "magnetic_test_support.h"

namespace {

namespace mg = latx_magnetic_groups;
namespace cs = latx_crystallographic_symmetry;
using latx_string_utilities::trim;

// A module message without its leading and trailing blanks.
std::string message(std::string_view mess) { return trim(latx_string_utilities::adjustl(mess)); }
using magnetic_test::expect_magnetic_group;
using magnetic_test::text;

// A record holding the operators "x,y,z,+1"... as its complete list, in the given order.
mg::Magnetic_Space_Group_Type listed(const std::vector<std::string>& ops) {
  mg::Magnetic_Space_Group_Type g;
  const int n = static_cast<int>(ops.size());
  g.multiplicity = n;
  g.op_texts = cs::blank_texts(n, 40);
  g.ops = latx::barray1<cs::Sym_Oper_Type>(n);
  g.mag_op_texts = cs::blank_texts(n, 40);
  g.mag_ops = latx::barray1<mg::Mag_Sym_Oper_Type>(n);
  for (int k = 1; k <= n; ++k) {
    const std::string& op = ops[static_cast<std::size_t>(k - 1)];
    const std::size_t comma = op.rfind(',');
    cs::read_xsym(op.substr(0, comma), 1, g.ops(k).Rot_Mat, &g.ops(k).Transl);
    const int theta = std::stoi(op.substr(comma + 1));
    g.mag_ops(k).rotation = magnetic_test::axial_action(g.ops(k).Rot_Mat, theta);
    g.mag_ops(k).phase = static_cast<float>(theta);
  }
  return g;
}

std::vector<std::string> texts_of(const mg::Magnetic_Space_Group_Type& g) {
  std::vector<std::string> t;
  for (int k = 1; k <= g.multiplicity; ++k) t.push_back(trim(g.op_texts(k)) + " " + trim(g.mag_op_texts(k)));
  return t;
}

mg::Magnetic_Space_Group_Type completed(const std::vector<std::string>& ops) {
  mg::init_err_magnetic();
  mg::Magnetic_Space_Group_Type g = listed(ops);
  mg::complete_magnetic_group(g);
  return g;
}

TEST(MagneticGroupCompletion, IdentityAlone) {
  const mg::Magnetic_Space_Group_Type g = completed({"x,y,z,+1"});
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(g.lattice_point_count, 1);
  EXPECT_EQ(g.reduced_op_count, 1);
  EXPECT_EQ(g.group_kind, 1);
  EXPECT_EQ(g.centre_code, 1);
  EXPECT_EQ(trim(g.centre_text), "Acentric");
  EXPECT_EQ(texts_of(g), std::vector<std::string>{"x,y,z mx,my,mz"});
}

TEST(MagneticGroupCompletion, CentreAtOriginRebuildsTheInversionHalf) {
  mg::Magnetic_Space_Group_Type g = completed({"x,y,z,+1", "-x,-y,-z,+1", "-x,y+1/2,-z,-1", "x,-y+1/2,z,-1"});
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(g.reduced_op_count, 2);
  EXPECT_EQ(g.centre_code, 2);
  EXPECT_EQ(trim(g.centre_text), "Centric (-1 at origin)");
  EXPECT_EQ(g.group_kind, 3);
  EXPECT_EQ(texts_of(g), (std::vector<std::string>{"x,y,z mx,my,mz", "-x,y+1/2,-z mx,-my,mz", "-x,-y,-z mx,my,mz",
                                                    "x,-y+1/2,z mx,-my,mz"}));
  expect_magnetic_group(g);
  // Of each pair R, -R the operator listed first stays in the reduced set.
  g = completed({"x,y,z,+1", "-x,-y,-z,+1", "x,-y,z,+1", "-x,y,-z,+1"});
  EXPECT_EQ(texts_of(g), (std::vector<std::string>{"x,y,z mx,my,mz", "x,-y,z -mx,my,-mz", "-x,-y,-z mx,my,mz",
                                                    "-x,y,-z -mx,my,-mz"}));
}

TEST(MagneticGroupCompletion, InversionWithTimeReversalStaysInTheReducedSet) {
  // P -1' and P 2/m': no inversion without time reversal, so no centre; the
  // inversions keep their place in the list instead of being lost.
  for (const std::vector<std::string>& ops :
       {std::vector<std::string>{"x,y,z,+1", "-x,-y,-z,-1"},
        std::vector<std::string>{"x,y,z,+1", "-x,y,-z,+1", "-x,-y,-z,-1", "x,-y,z,-1"},
        std::vector<std::string>{"x,y,z,+1", "-x+1/2,-y,-z,+1"}}) {
    const mg::Magnetic_Space_Group_Type g = completed(ops);
    EXPECT_FALSE(mg::err_magnetic) << ops[1] << mg::err_magnetic_mess;
    EXPECT_EQ(g.centre_code, 1);
    EXPECT_EQ(g.reduced_op_count, static_cast<int>(ops.size()));
    EXPECT_EQ(g.multiplicity, static_cast<int>(ops.size()));
    expect_magnetic_group(g);
  }
}

TEST(MagneticGroupCompletion, AntiTranslationsAndTimeReversedIdentity) {
  mg::Magnetic_Space_Group_Type g =
      completed({"x,y,z,+1", "-x,-y,z,-1", "x,y,z+1/2,-1", "-x,-y,z+1/2,+1"});
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(g.group_kind, 4);
  EXPECT_EQ(g.anti_translation_count, 1);
  EXPECT_FLOAT_EQ(g.anti_translations(3, 1), 0.5f);
  EXPECT_EQ(g.reduced_op_count, 2);
  EXPECT_EQ(texts_of(g), (std::vector<std::string>{"x,y,z mx,my,mz", "-x,-y,z mx,my,-mz", "x,y,z+1/2 -mx,-my,-mz",
                                                    "-x,-y,z+1/2 -mx,-my,mz"}));
  expect_magnetic_group(g);

  g = completed({"x,y,z,+1", "x,y,z,-1"});
  EXPECT_EQ(g.group_kind, 4);
  ASSERT_EQ(g.anti_translation_count, 1);
  EXPECT_FLOAT_EQ(g.anti_translations(1, 1) + g.anti_translations(2, 1) + g.anti_translations(3, 1), 0.0f);
}

TEST(MagneticGroupCompletion, CentredGroupKeepsOneOperatorPerRotation) {
  const mg::Magnetic_Space_Group_Type g =
      completed({"x,y,z,+1", "-x,y,-z,+1", "-x,-y,-z,+1", "x,-y,z,+1", "x+1/2,y+1/2,z,+1", "-x+1/2,y+1/2,-z,+1",
                 "-x+1/2,-y+1/2,-z,+1", "x+1/2,-y+1/2,z,+1"});
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(g.lattice_point_count, 2);
  EXPECT_FLOAT_EQ(g.lattice_translations(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(g.lattice_translations(2, 2), 0.5f);
  EXPECT_EQ(g.reduced_op_count, 2);
  EXPECT_EQ(g.multiplicity, 8);
  expect_magnetic_group(g);
}

TEST(MagneticGroupCompletion, ListsThatDoNotRebuildAreErrors) {
  // Lists that products lead out of, or that give an operator twice, are
  // refused, not completed, the record left with the operators given: a
  // fourfold axis without its square, two twofold axes without the third, a
  // time inversion that the rest of the list contradicts (the mirror is -1
  // times the twofold axis), a third of a translation without two thirds; an
  // operator listed twice, whole or a cell away, though every product is
  // listed.
  const struct {
    std::vector<std::string> ops;
    const char* fault;
  } open_lists[] = {
      {{"x,y,z,+1", "-y,x,z,+1"}, "-y,x,z,+1 * -y,x,z,+1 = -x,-y,z,+1 is missing"},
      {{"x,y,z,+1", "-x,-y,z,+1", "x,-y,-z,+1"}, "-x,-y,z,+1 * x,-y,-z,+1 = -x,y,-z,+1 is missing"},
      {{"x,y,z,+1", "-x,-y,-z,+1", "-x,y,-z,+1", "x,-y,z,-1"}, "-x,-y,-z,+1 * -x,y,-z,+1 = x,-y,z,+1 is missing"},
      {{"x,y,z,+1", "x+1/3,y,z,+1"}, "x+1/3,y,z,+1 * x+1/3,y,z,+1 = x+2/3,y,z,+1 is missing"},
      {{"x,y,z,+1", "x,y,z,+1"}, "x,y,z,+1 is repeated"},
      {{"x,y,z,+1", "-x,-y,z,+1", "-x+1,-y,z,+1"}, "-x,-y,z,+1 is repeated"},
      {{"x,y,z,+1", "-x,-y,z,-1", "-x,-y+1,z,-1"}, "-x,-y,z,-1 is repeated"},
  };
  for (const auto& c : open_lists) {
    const mg::Magnetic_Space_Group_Type g = completed(c.ops);
    EXPECT_TRUE(mg::err_magnetic) << c.fault;
    EXPECT_EQ(message(mg::err_magnetic_mess), "The magnetic operators do not form a group: " + std::string(c.fault));
    EXPECT_EQ(g.multiplicity, static_cast<int>(c.ops.size()));
  }
  // The same operator with the other time inversion is another one.
  completed({"x,y,z,+1", "x,y,z,-1"});
  EXPECT_FALSE(mg::err_magnetic) << message(mg::err_magnetic_mess);
  // A list without the identity.
  completed({"-x,-y,z,+1", "x,y,-z,-1"});
  EXPECT_EQ(message(mg::err_magnetic_mess), "The identity is not among the operators of the magnetic group");
  // The identity anywhere in the list is taken first.
  const mg::Magnetic_Space_Group_Type g = completed({"-x,-y,z,-1", "x,y,z,+1"});
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(texts_of(g)[0], "x,y,z mx,my,mz");
}

TEST(MagneticGroupCompletion, ListedTranslationsAndOrbits) {
  latx::barray2<float> list(3, 2);
  list(1, 1) = 0.5f;
  list(2, 1) = 0.5f;
  list(3, 2) = 0.5f;
  int index = -1;
  EXPECT_TRUE(mg::is_listed_translation({1.0f, 0.0f, -1.0f}, list, 2, index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(mg::is_listed_translation({0.5f, -0.5f, 1.0f}, list, 2, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(mg::is_listed_translation({0.0f, 0.0f, 1.5f}, list, 2, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(mg::is_listed_translation({0.5f, 0.0f, 0.0f}, list, 2, index));

  const mg::Magnetic_Space_Group_Type p1bar = completed({"x,y,z,+1", "-x,-y,-z,+1"});
  latx::barray2<float> orbit;
  latx::barray1<int> ops;
  int count = 0;
  mg::magnetic_group_orbit({0.0f, 0.0f, 0.0f}, p1bar, count, orbit, &ops);
  EXPECT_EQ(count, 1);
  mg::magnetic_group_orbit({0.1f, 0.2f, 0.3f}, p1bar, count, orbit, &ops);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ops(1), 1);
  EXPECT_EQ(ops(2), 2);
  EXPECT_NEAR(orbit(1, 2), 0.9f, 1.0e-6f);
  EXPECT_NEAR(orbit(3, 2), 0.7f, 1.0e-6f);
}

// The operator texts of a space group with "+1" appended.
std::vector<std::string> plain_operators(std::string_view symbol) {
  cs::Space_Group_Type spg;
  cs::Set_SpaceGroup(symbol, spg);
  EXPECT_FALSE(cs::err_symm) << symbol;
  std::vector<std::string> ops;
  for (int k = 1; k <= spg.Multiplicity; ++k) ops.push_back(trim(spg.SymopSymb(k)) + ",+1");
  return ops;
}

TEST(MagneticGroupFromGenerators, GreyGroupsHaveTwiceTheOperatorsOfTheirSpaceGroup) {
  // Orders of International Tables: P n m a 4 x 2 = 8, P m -3 m 48, F m -3 m 192.
  const std::vector<std::pair<std::string, int>> groups = {{"P n m a", 8}, {"P m -3 m", 48}, {"F m -3 m", 192}};
  for (const auto& [symbol, order] : groups) {
    std::vector<std::string> generators = plain_operators(symbol);
    generators.push_back("x,y,z,-1");
    mg::Magnetic_Space_Group_Type g;
    mg::Magnetic_SpG_From_Symbol("", "gen", g, static_cast<int>(generators.size()), generators);
    ASSERT_FALSE(cs::err_symm) << symbol << cs::err_symm_mess;
    EXPECT_EQ(g.multiplicity, 2 * order) << symbol;
    EXPECT_EQ(g.group_kind, 4);
    // 1' and its products with the centring translations.
    EXPECT_EQ(g.anti_translation_count, g.lattice_point_count);
    if (order <= 48) expect_magnetic_group(g);
  }
}

TEST(MagneticGroupFromGenerators, GeneratorTextsAndFixedLists) {
  // The generators of P n' m a' in the three text forms.
  const std::vector<std::string> generators = {"-x+1/2,-y,z+1/2,-1", "-x,y+1/2,-z mx,-my,mz",
                                               "-x,-y,-z -mx,-my,-mz -1"};
  mg::Magnetic_Space_Group_Type g;
  mg::Magnetic_SpG_From_Symbol("Pn'ma'", "GEN", g, 3, generators);
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(g.multiplicity, 8);
  EXPECT_EQ(g.group_kind, 3);
  EXPECT_EQ(g.centre_code, 1);
  expect_magnetic_group(g);

  // The same group as a fixed list.
  std::vector<std::string> fixed;
  for (int k = 1; k <= g.multiplicity; ++k) fixed.push_back(trim(g.op_texts(k)) + " " + trim(g.mag_op_texts(k)));
  mg::Magnetic_Space_Group_Type f;
  mg::Magnetic_SpG_From_Symbol("", "fix", f, static_cast<int>(fixed.size()), fixed);
  ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(texts_of(f), texts_of(g));

  // A fixed list that is no group, and one with a repeated operator.
  fixed.pop_back();
  mg::Magnetic_SpG_From_Symbol("", "FIX", f, static_cast<int>(fixed.size()), fixed);
  EXPECT_TRUE(cs::err_symm);
  EXPECT_EQ(message(cs::err_symm_mess), "The operators given do not form a group, or one of them is repeated");
  EXPECT_EQ(f.multiplicity, 0);
}

TEST(MagneticGroupFromGenerators, ModesAndBadGenerators) {
  const std::vector<std::string> one = {"x,y,z,+1"};
  struct mode_case {
    std::string mode;
    bool with_generators;
    std::string message;
  };
  const std::vector<mode_case> cases = {
      {"NUMBERS", true, "Problems in MSpG"},
      {"number", true, "No table of magnetic space groups is available: give the group by GEN or FIX"},
      {"BnsS", false, "No table of magnetic space groups is available: give the group by GEN or FIX"},
      {"GEN", false, "Generators should be provided in GEN calling Set_SpaceGroup"},
      {"fix", false, "Generators should be provided if FIX option is Used"},
      {"GENERATORS", true, "Problems in MSpG"},
  };
  for (const mode_case& c : cases) {
    mg::set_err_magnetic("left by an earlier call");
    mg::Magnetic_Space_Group_Type g;
    if (c.with_generators)
      mg::Magnetic_SpG_From_Symbol("14.75", c.mode, g, 1, one);
    else
      mg::Magnetic_SpG_From_Symbol("14.75", c.mode, g);
    EXPECT_TRUE(cs::err_symm) << c.mode;
    EXPECT_EQ(message(cs::err_symm_mess), c.message) << c.mode;
    EXPECT_FALSE(mg::err_magnetic);
    EXPECT_EQ(g.multiplicity, 0);
  }
  // Characters after the eighth of the mode are not read.
  mg::Magnetic_Space_Group_Type g;
  mg::Magnetic_SpG_From_Symbol("", "GEN     and more", g, 1, one);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(g.multiplicity, 1);

  for (const std::string bad : {"x,y,q,+1", "-x,-y,z mx,my,mz", "x,y,z,+2", "-x,-y,z mx,my,-mz +1"}) {
    const std::vector<std::string> generators = {bad};
    mg::Magnetic_SpG_From_Symbol("", "GEN", g, 1, generators);
    EXPECT_TRUE(cs::err_symm) << bad;
    EXPECT_EQ(message(cs::err_symm_mess), "Wrong magnetic operator: " + bad);
  }
  const std::vector<std::string> endless = {"x+0.0001,y,z,+1"};
  mg::Magnetic_SpG_From_Symbol("", "GEN", g, 1, endless);
  EXPECT_EQ(message(cs::err_symm_mess), "The generators give more than 768 operators");
}

}  // namespace

namespace {

// An operator as integers: the rotation, the translation in 24ths reduced
// into [0, 24) and the time reversal.
using integer_operator = std::tuple<std::vector<int>, std::vector<int>, int>;

integer_operator integers(const cs::mat3<int>& r, const cs::vec3<float>& t, int reversal) {
  std::vector<int> rotation(r.e.begin(), r.e.end()), shift;
  for (int i = 0; i < 3; ++i) shift.push_back(((static_cast<int>(std::lround(24.0f * t[i])) % 24) + 24) % 24);
  return {rotation, shift, reversal};
}

// Every 13th magnetic space group of python3-spglib's database in its BNS
// setting (tests/data/magnetic_groups.txt, scripts/gen_magnetic_groups_fixture.py):
// built from its complete list (FIX) and from the same list as generators
// (GEN), the group holds exactly spglib's operators, each moment rotation the
// axial image det(R) R of its rotation, reversed where the time reversal is.
TEST(MagneticGroupFromGenerators, GroupsOfTheMagneticDatabaseAsSpglibHasThem) {
  std::ifstream in(SUITE_TEST_DATA "/magnetic_groups.txt");
  ASSERT_TRUE(in) << "magnetic_groups.txt";
  int groups = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string f; std::getline(parts, f, '|');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 3u) << line;
    std::vector<std::string> ops;
    std::istringstream list(fields[2]);
    for (std::string op; std::getline(list, op, ';');) ops.push_back(op);
    std::multiset<integer_operator> expected;
    for (const std::string& op : ops) {
      cs::mat3<int> r;
      cs::vec3<float> t;
      const std::size_t comma = op.rfind(',');
      cs::read_xsym(op.substr(0, comma), 1, r, &t);
      ASSERT_FALSE(cs::err_symm) << op;
      expected.insert(integers(r, t, op.substr(comma + 1) == "-1" ? -1 : 1));
    }
    for (const char* mode : {"FIX", "GEN"}) {
      SCOPED_TRACE(fields[1] + " " + mode);
      mg::Magnetic_Space_Group_Type g;
      mg::Magnetic_SpG_From_Symbol("", mode, g, static_cast<int>(ops.size()), ops);
      ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess;
      ASSERT_EQ(g.multiplicity, static_cast<int>(ops.size()));
      std::multiset<integer_operator> built;
      for (int k = 1; k <= g.multiplicity; ++k) {
        cs::mat3<int> r, m;
        cs::vec3<float> t;
        cs::read_xsym(trim(g.op_texts(k)), 1, r, &t);
        ASSERT_FALSE(cs::err_symm) << g.op_texts(k);
        std::string moment = trim(g.mag_op_texts(k));
        for (const auto& [from, to] : {std::pair<const char*, char>{"mx", 'x'}, {"my", 'y'}, {"mz", 'z'}})
          for (std::size_t at = moment.find(from); at != std::string::npos; at = moment.find(from))
            moment.replace(at, 2, 1, to);
        cs::read_xsym(moment, 1, m);
        ASSERT_FALSE(cs::err_symm) << g.mag_op_texts(k);
        int det = 0;
        for (int c = 0; c < 3; ++c)
          det += r(1, c + 1) * (r(2, (c + 1) % 3 + 1) * r(3, (c + 2) % 3 + 1) - r(2, (c + 2) % 3 + 1) * r(3, (c + 1) % 3 + 1));
        int reversal = 0;
        bool axial = true, reversed = true;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) {
            axial = axial && m(i, j) == det * r(i, j);
            reversed = reversed && m(i, j) == -det * r(i, j);
          }
        ASSERT_TRUE(axial || reversed) << g.op_texts(k) << " " << g.mag_op_texts(k);
        reversal = axial ? 1 : -1;
        built.insert(integers(r, t, reversal));
      }
      EXPECT_TRUE(built == expected);
    }
    ++groups;
  }
  EXPECT_EQ(groups, 127);
}

}  // namespace
