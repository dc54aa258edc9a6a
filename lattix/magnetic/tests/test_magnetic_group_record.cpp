/*
 * Checks the states a magnetic group record passes through: as constructed, after
 * Init_Magnetic_Space_Group and after Reset_Magnetic_Space_Group, together with the error flag and
 * message of the module. The init and reset tests start from the same filled record, so the fields
 * that survive the first but not the second show how the two calls differ. Text fields have a
 * fixed width, so an empty one equals a run of blanks and not an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "latx_magnetic_groups.h"

namespace {

namespace mg = latx_magnetic_groups;

// A record holding a small group with anti-translations and named fields.
mg::Magnetic_Space_Group_Type filled_group() {
  mg::Magnetic_Space_Group_Type g;
  g.shubnikov_number = 7;
  g.number_bns = "14.79";
  g.name_bns = "P_b2_1/c";
  g.group_kind = 4;
  g.parent_number = 14;
  g.mxmymz_form = false;
  g.standard_setting = true;
  g.transform_from_parent = "2a,b,c;0,0,0";
  g.lattice_point_count = 1;
  // Bounds are inclusive and start at 1: rows 1 to 3 are the components and each column is one
  // vector, so a single vector makes 3 elements.
  g.lattice_translations.allocate(latx::bounds{1, 3}, latx::bounds{1, 1});
  g.anti_translation_count = 1;
  g.anti_translations.allocate(latx::bounds{1, 3}, latx::bounds{1, 1});
  g.anti_translations(1, 1) = 0.5f;
  g.centre_code = 2;
  g.reduced_op_count = 2;
  g.multiplicity = 8;
  g.kvec_count = 1;
  g.kvectors.allocate(latx::bounds{1, 3}, latx::bounds{1, 1});
  g.op_texts = latx::barray1<std::string>(8);
  g.ops = latx::barray1<mg::Sym_Oper_Type>(8);
  g.mag_op_texts = latx::barray1<std::string>(8);
  g.mag_ops = latx::barray1<mg::Mag_Sym_Oper_Type>(8);
  return g;
}

TEST(MagneticGroupRecord, FreshRecordDescribesNoGroup) {
  const mg::Magnetic_Space_Group_Type g;
  EXPECT_EQ(g.multiplicity, 0);
  EXPECT_TRUE(g.mxmymz_form);
  EXPECT_FALSE(g.ops.allocated());
  EXPECT_EQ(g.mag_ops.size(), 0u);
  EXPECT_EQ(g.name_bns, std::string(34, ' '));
  EXPECT_EQ(g.centre_text.size(), 80u);
  EXPECT_EQ(g.transform_to_standard.size(), 40u);
}

TEST(MagneticGroupRecord, InitResetsNamingOnly) {
  mg::Magnetic_Space_Group_Type g = filled_group();
  mg::Init_Magnetic_Space_Group(g);
  EXPECT_EQ(g.shubnikov_number, 0);
  EXPECT_EQ(g.number_bns, std::string(15, ' '));
  EXPECT_EQ(g.name_bns, std::string(34, ' '));
  EXPECT_EQ(g.group_kind, 0);
  EXPECT_EQ(g.parent_number, 0);
  EXPECT_TRUE(g.mxmymz_form);
  EXPECT_FALSE(g.standard_setting);
  EXPECT_EQ(g.transform_from_parent, std::string(40, ' '));
  // The multiplicity drops to 0 while ops keeps its 8 elements, so after an init the array size no
  // longer tells how many operators are valid.
  EXPECT_EQ(g.multiplicity, 0);
  EXPECT_EQ(g.kvec_count, 0);
  // Arrays, translations, centre and the other counts stay.
  EXPECT_EQ(g.ops.size(), 8u);
  EXPECT_EQ(g.anti_translation_count, 1);
  EXPECT_FLOAT_EQ(g.anti_translations(1, 1), 0.5f);
  EXPECT_EQ(g.centre_code, 2);
  EXPECT_EQ(g.reduced_op_count, 2);
  EXPECT_EQ(g.kvectors.size(), 3u);
}

TEST(MagneticGroupRecord, ResetReleasesEverything) {
  mg::Magnetic_Space_Group_Type g = filled_group();
  mg::Reset_Magnetic_Space_Group(g);
  EXPECT_EQ(g.multiplicity, 0);
  EXPECT_EQ(g.reduced_op_count, 0);
  EXPECT_EQ(g.lattice_point_count, 0);
  EXPECT_EQ(g.anti_translation_count, 0);
  EXPECT_EQ(g.centre_code, 0);
  EXPECT_TRUE(g.mxmymz_form);
  for (const auto* a : {&g.lattice_translations, &g.anti_translations, &g.kvectors})
    EXPECT_FALSE(a->allocated());
  EXPECT_FALSE(g.op_texts.allocated());
  EXPECT_FALSE(g.ops.allocated());
  EXPECT_FALSE(g.mag_op_texts.allocated());
  EXPECT_FALSE(g.mag_ops.allocated());
  EXPECT_EQ(g.name_bns, std::string(34, ' '));
}

TEST(MagneticGroupRecord, ErrorStateIsSetPaddedAndCleared) {
  mg::set_err_magnetic(std::string(200, 'x'));
  EXPECT_TRUE(mg::err_magnetic);
  EXPECT_EQ(mg::err_magnetic_mess, std::string(200, 'x'));  // a longer message is kept whole
  mg::set_err_magnetic(" short");
  // The message is padded to 150 characters, here 6 given plus 144 blanks, and its leading blank
  // is kept.
  EXPECT_EQ(mg::err_magnetic_mess, " short" + std::string(144, ' '));
  mg::init_err_magnetic();
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(mg::err_magnetic_mess, std::string(150, ' '));
}

}  // namespace
