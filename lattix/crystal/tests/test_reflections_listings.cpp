/*
 * Checks the text printed by write_asu and write_reflist_info by capturing it as a vector of lines
 * and comparing it exactly, trailing blanks included. Hand-built groups and a two-entry list
 * supply the input, so no symmetry tables are consulted here to build it. The error flag in ru is
 * shared state that stays set until init_err_refl runs, so the tests that read it reset it first.
 */
#include <gtest/gtest.h>

#include "test_reflections_groups.h"

namespace {

using namespace reflections_test;

// Both strings are padded or cut to five characters, so "2/m" becomes "2/m  ". All other fields
// keep their defaults.
cs::Space_Group_Type numbered(int number, std::string_view laue, std::string_view setting = " ") {
  cs::Space_Group_Type g;
  g.SG_Num = number;
  g.Laue_Symb = std::string(laue);
  g.Laue_Symb.resize(5, ' ');
  g.Setting_Choice = std::string(setting);
  g.Setting_Choice.resize(5, ' ');
  return g;
}

std::vector<std::string> asu_listing(const cs::Space_Group_Type& g) {
  return listing([&](int unit) { ru::write_asu(g, unit); });
}

// The symbol must come already padded, since the brackets enclose it as given. The whole line is
// then filled with blanks to 123 characters.
std::string rule_line(std::string_view laue, std::string_view rule) {
  std::string line = "    [" + std::string(laue) + "]  " + std::string(rule);
  line.resize(123, ' ');
  return line;
}

TEST(ReflectionListings, AsymmetricUnitRules) {
  ru::init_err_refl();
  const std::vector<std::string> lines = asu_listing(numbered(225, "m-3m"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
  EXPECT_EQ(lines[1], rule_line("m-3m ", "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l"));
  struct row {
    cs::Space_Group_Type group;
    std::string_view rule;
  };
  // For 2/m the setting picks the rule, and the unrecognised "?" gives the same one as "b1".
  // Numbers 0 and 999 still get a rule, found from the Laue symbol.
  const row rows[] = {
      {numbered(14, "2/m", "b1"), "hkl: k >=0, l >=0   hk0: h >=0"},
      {numbered(14, "2/m", "-b1"), "hkl: k >=0, l >=0   hk0: h >=0"},
      {numbered(14, "2/m", "c1"), "hkl: k >=0, l >=0   h0l: h >=0"},
      {numbered(14, "2/m", "a1"), "hkl: h >=0, l >=0   0kl: l >=0"},
      {numbered(14, "2/m", "?"), "hkl: k >=0, l >=0   hk0: h >=0"},
      {numbered(162, "-31m"), "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
      {numbered(164, "-3m"), "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0"},
      {numbered(0, "6/mmm"), "hkl: h >=0, k >=0, l >=0 with h >=k"},
      {numbered(999, "-31m"), "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
  };
  for (const row& r : rows) {
    const std::vector<std::string> l = asu_listing(r.group);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1], rule_line(r.group.Laue_Symb, r.rule)) << r.group.SG_Num << r.group.Setting_Choice;
  }
  EXPECT_FALSE(ru::refl_error_flag);
}

TEST(ReflectionListings, UnknownLaueClassIsAnError) {
  ru::init_err_refl();
  // A failure prints nothing and is reported only through the flag and message.
  EXPECT_TRUE(asu_listing(numbered(0, "-3m1")).empty());
  EXPECT_TRUE(ru::refl_error_flag);
  EXPECT_EQ(ru::refl_error_message.substr(0, 23), " SpaceGroup Laue Wrong ");
  asu_listing(numbered(2, "-1"));
  EXPECT_TRUE(ru::refl_error_flag);  // a later success does not clear it
  // Leaves no error set for tests that run later in the same process.
  ru::init_err_refl();
}

ru::Reflection_List_Type two_reflections() {
  ru::Reflection_List_Type list;
  ru::init_reflist(list, 2);
  // Values run indices, multiplicity, |Fobs|, |Fc|, SFobs, s, which is not the column order of the
  // table.
  list.Ref(1) = {{1, -2, 3}, 4, 10.5f, 9.25f, 0.5f, 0.2165f};
  list.Ref(2) = {{-11, 0, 2}, 12, 3.0f, 3.5f, 0.25f, 0.5f};
  return list;
}

TEST(ReflectionListings, ReflectionTable) {
  const std::vector<std::string> lines =
      listing([](int unit) { ru::write_reflist_info(two_reflections(), unit); });
  // Delta is |Fobs| - |Fc|, so 10.5 - 9.25 gives 1.25. Limits are signed: H_max is 1 although -11
  // is larger in size.
  const std::vector<std::string> expected = {
      "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)",
      "    =================================================",
      "",
      "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta",
      "",
      "   1  -2   3    4     0.21650    10.50000     0.50000     9.25000     1.25000",
      " -11   0   2   12     0.50000     3.00000     0.25000     3.50000    -0.50000",
      " ",
      " ",
      " => Number of Reflections:      2",
      " => H_max:    1    K_max:    0    L_max:    3",
      " => H_min:  -11    K_min:   -2    L_min:    2",
      " ",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ReflectionListings, TitlesAndEmptyList) {
  auto title = [](std::optional<std::string_view> mode) {
    return listing([&](int unit) { ru::write_reflist_info(two_reflections(), unit, mode); });
  };
  for (std::string_view nuc : {"NUC", "nuc"}) {
    const std::vector<std::string> l = title(nuc);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    EXPECT_EQ(l[3], "    " + std::string(51, '='));
  }
  // Mixed case is not matched and falls back to the X-ray title, but passing a mode still puts two
  // empty lines first.
  const std::vector<std::string> xr = title("Nuc");
  EXPECT_EQ(xr[0], "");
  EXPECT_EQ(xr[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  ru::Reflection_List_Type empty;
  ru::init_reflist(empty);
  const std::vector<std::string> l = listing([&](int unit) { ru::write_reflist_info(empty, unit); });
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[7], " => Number of Reflections:      0");
  // With no reflections the limits do not fit their four-character fields, which fill with
  // asterisks.
  EXPECT_EQ(l[8], " => H_max: ****    K_max: ****    L_max: ****");
  EXPECT_EQ(l[9], " => H_min: ****    K_min: ****    L_min: ****");
}

}  // namespace
