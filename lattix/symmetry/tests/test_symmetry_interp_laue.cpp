// Laue classes and point groups: the numbered tables, rotation kinds, the
// standard rotations and the classification of reduced operator lists.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "test_symmetry_interp_support.h"

namespace {

using namespace interp_test;

// A reduced list read from operator texts.
reduced_group listed(std::initializer_list<const char*> texts, int centre) {
  // The rotation and translation vectors start with 384 slots, so the loop can write by index
  // without growing them.
  reduced_group g;
  // The default count is -1, which would index before the first slot.
  g.count = 0;
  g.centre = centre;
  for (const char* t : texts) {
    // The count is both the next free slot and the number read so far, so it may rise only after
    // the slot is filled.
    cs::read_xsym(t, 1, g.rotations[g.count], &g.translations[g.count]);
    ++g.count;
  }
  return g;
}

// No translation is passed to the reader, so a shift in the text would not reach the caller.
cs::mat3<int> rotation(const char* text) {
  cs::mat3<int> r;
  cs::read_xsym(text, 1, r);
  return r;
}

// Valid numbers run from 1 to 16 for Laue classes and from 1 to 41 for point groups.
TEST(LaueClass, NumberedSymbols) {
  std::string text = "old  ";
  cs::get_laue_str(15, text);
  EXPECT_EQ(text, "m3");
  cs::get_laue_str(16, text);
  EXPECT_EQ(text, "m3m");
  // One number on each side of the range. The text must keep its previous "m3m", so a caller
  // cannot tell from the string that the call failed and has to look at err_symm.
  for (int wrong : {0, 17}) {
    cs::get_laue_str(wrong, text);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), " Laue Number Incorrect");
    EXPECT_EQ(text, "m3m");
  }
  cs::get_pointgroup_str(41, text);
  // The loop above left the error flag set, so this also shows that a successful call clears it.
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(text, "m3m");
  cs::get_pointgroup_str(42, text);
  EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), " Point Group Number Incorrect");
  // Every symbol of the tables reads back to its own number where the other
  // classification routines know it.
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(cs::get_laue_num(cs::Laue_Class_Table(k)), k) << k;
  for (int k = 1; k <= 39; ++k) EXPECT_EQ(cs::get_pointgroup_num(cs::Point_Group_Table(k)), k) << k;
}

// The sign of a kind is that of the determinant, and the trace gives the order. "y,-x,-z" has
// determinant -1 and trace -1, so its proper part has trace 1, a fourfold, and the kind is -4. The
// shear "x+y,y,z" has the determinant and trace of the identity and therefore counts as 1.
// Determinants other than 1 and -1, such as 2 for "2x,y,z", give 0.
TEST(LaueClass, RotationKinds) {
  const struct {
    const char* text;
    int kind;
  } kinds[] = {{"x,y,z", 1},   {"-x,-y,-z", -1}, {"-x,y,z", -2},  {"y,-x,z", 4},    {"-y,x-y,z", 3},
               {"x-y,x,z", 6}, {"y,-x,-z", -4},  {"y,-x+y,-z", -3}, {"-x+y,-x,-z", -6}, {"-x,-y,z", 2},
               {"x+y,y,z", 1}, {"2x,y,z", 0},    {"x,x,z", 0}};
  for (const auto& k : kinds) EXPECT_EQ(cs::axes_rotation(rotation(k.text)), k.kind) << k.text;
}

// A negative index means that the rotation is the negative of that table entry: "-x,y,z" is entry
// 4, "x,-y,-z", with its signs reversed. Index 0 with an error means that neither form lies in the
// range searched.
TEST(LaueClass, StandardRotations) {
  int index = 0;
  cs::searchop(rotation("-x,y,z"), 1, 24, index);
  EXPECT_EQ(index, -4);
  cs::searchop(rotation("-y,-x,-z"), 25, 36, index);
  EXPECT_EQ(index, 34);
  cs::searchop(rotation("y,x,z"), 25, 36, index);
  EXPECT_EQ(index, -34);
  EXPECT_FALSE(cs::err_symm);
  // A threefold on hexagonal axes cannot match among entries 1 to 24, which hold the cubic
  // rotations.
  cs::searchop(rotation("-y,x-y,z"), 1, 24, index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess),
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
  cs::searchop(rotation("2x,y,z"), -5, 99, index);  // a range beyond the table is cut to it
  EXPECT_EQ(index, 0);
  EXPECT_NE(cs::err_symm_mess.find("P m -3 m or P 6/m m m"), std::string::npos);
  // The 24 cubic entries form the group 432, the 12 hexagonal ones 622.
  reduced_group cubic, hexagonal;
  cubic.count = 24;
  hexagonal.count = 12;
  // Centre 1 keeps complete() from adding inversion partners, so the group check sees the table
  // entries alone.
  cubic.centre = hexagonal.centre = 1;
  for (int k = 1; k <= 24; ++k) cubic.rotations[k - 1] = cs::Standard_Rotation_Table(k);
  // Table entries count from 1 and the hexagonal ones follow the 24 cubic ones, at 25 to 36, while
  // the vectors count from 0.
  for (int k = 1; k <= 12; ++k) hexagonal.rotations[k - 1] = cs::Standard_Rotation_Table(24 + k);
  cubic.centring = hexagonal.centring = {{0, 0, 0}};
  EXPECT_TRUE(is_group(complete(cubic)));
  EXPECT_TRUE(is_group(complete(hexagonal)));
  EXPECT_EQ(laue_and_point_group(cubic), "m-3m 432");
  EXPECT_EQ(laue_and_point_group(hexagonal), "6/mmm 622");
}

// The point group symbol depends on orientation, not just on the kinds present. "mm2", "2mm" and
// "m2m" are one class with its twofold along z, x or y, and "312" differs from "32" by having
// "-y,-x,-z" where the other has "y,x,-z".
TEST(LaueClass, ClassesOfReducedLists) {
  const struct {
    std::initializer_list<const char*> ops;
    int centre;
    const char* classes;
  } lists[] = {
      {{"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, 1, "mmm 222"},
      {{"x,y,z", "-x,-y,z", "x,-y,z", "-x,y,z"}, 1, "mmm mm2"},
      {{"x,y,z", "x,-y,-z", "x,y,-z", "x,-y,z"}, 1, "mmm 2mm"},
      {{"x,y,z", "x,y,-z", "-x,y,-z", "-x,y,z"}, 1, "mmm m2m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1, "-31m 312"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 1, "-3m 32"},
      {{"x,y,z", "-x,-y,z"}, 2, "2/m 2/m"},
      // The orientation of the first mirror or two-fold found decides,
      // whichever member of its class it is.
      {{"x,y,z", "y,-x,-z", "-x,-y,z", "-y,x,-z", "x,-y,z", "y,x,-z", "-x,y,z", "-y,-x,-z"}, 1, "4/mmm -4m2"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x,x-y,-z", "-y,-x,-z", "-x+y,y,-z"}, 1, "-31m 312"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x,-x+y,z", "y,x,z", "x-y,-y,z"}, 1, "-31m 31m"},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x,y,-z", "-y,x-y,-z", "-x+y,-x,-z", "-x,-x+y,-z", "y,x,-z",
        "x-y,-y,-z", "-x,-x+y,z", "y,x,z", "x-y,-y,z"},
       1, "6/mmm -62m"},
  };
  for (const auto& l : lists) {
    const reduced_group g = listed(l.ops, l.centre);
    EXPECT_EQ(laue_and_point_group(g), l.classes) << g.texts();
  }
  // Without hexagonal axes the trigonal two-folds need no look-up.
  cs::Space_Group_Type r = laue_record(listed({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1));
  // Overrides the value that laue_record worked out from the operators. The same list gives "-31m
  // 312" in the table above.
  r.Hexa_Axes = false;
  std::string laue, pg;
  cs::get_laue_pg(r, laue, pg);
  EXPECT_EQ(laue + " " + pg, "-3m 32");
}

TEST(LaueClass, FailuresOfTheClassification) {
  std::string laue = "xxxxx", pg = "xxxxx";
  cs::get_laue_pg(cs::Space_Group_Type{}, laue, pg);
  EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), " No symmetry operators are given");
  // Both strings held text before the call, so this shows that they are emptied rather than left
  // with stale values.
  EXPECT_EQ(laue + pg, "");
  cs::get_laue_pg(laue_record(listed({"x,y,z", "2x,y,z"}, 1)), laue, pg);
  EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), " Rotation Not Determined");
  // A count beyond the operators held reads only those held.
  cs::Space_Group_Type r = laue_record(listed({"x,y,z", "-x,-y,z"}, 1));
  // The record was allocated for two operators, so the classification has to stop at the bounds of
  // SymOp and not trust this number.
  r.Num_Red_Ops = 50;
  cs::get_laue_pg(r, laue, pg);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(laue + " " + pg, "2/m 2");
}

}  // namespace
