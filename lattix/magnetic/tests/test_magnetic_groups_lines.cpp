// Magnetic space groups read from the magnetic-symmetry lines of a control-file phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_string_utilities.h"
#include "magnetic_test_support.h"

namespace {

namespace mg = latx_magnetic_groups;
using magnetic_test::expect_magnetic_group;

// C m m m with the anti-translations (0,0,1/2) and (1/2,1/2,1/2) (every
// anti-translation of the cell is listed): the reduced set 222, the twofold
// axes along z and y with time reversal.
const std::vector<std::string> cmmm_block = {
    "C_cmm'm'        number: 65.489      <--Magnetic Space group symbol",
    "!Nsym   Cen  N_Clat N_Ant",
    "   4     2     1      2",
    "! Centring vectors",
    "  0.50000  0.50000  0.00000",
    "! Anti-Centring vectors",
    "  0.00000  0.00000  0.50000",
    "  0.50000  0.50000  0.50000",
    "!  Symmetry operators",
    "SYMM  x,y,z,+1",
    "SYMM -x,-y,z,-1",
    "! a comment between operators",
    "SYMM -x,y,-z,-1",
    "SYMM  x,-y,-z,+1",
    "SYMM  this line is beyond the fourth operator"};

mg::Magnetic_Space_Group_Type read(const std::vector<std::string>& block, std::string_view type = "PCR",
                                   std::optional<std::string_view> notation = std::nullopt) {
  mg::init_err_magnetic();
  mg::Magnetic_Space_Group_Type g;
  mg::Read_Magnetic_SpG_From_Lines(block, 1, static_cast<int>(block.size()), g, type, notation);
  return g;
}

TEST(MagneticGroupFromLines, CentredGroupWithAntiTranslationExpandsInOrder) {
  const mg::Magnetic_Space_Group_Type g = read(cmmm_block);
  ASSERT_FALSE(mg::err_magnetic) << mg::err_magnetic_mess;
  EXPECT_EQ(magnetic_test::text(g.name_bns, 7), "C_cmm'm");
  // The number is stored with the blank that follows its colon, so the field starts with a blank
  // and not with a digit.
  EXPECT_EQ(magnetic_test::text(g.number_bns, 7), " 65.489");
  EXPECT_EQ(g.group_kind, 4);
  EXPECT_EQ(g.centre_code, 2);
  EXPECT_EQ(g.reduced_op_count, 4);
  EXPECT_EQ(g.lattice_point_count, 2);
  EXPECT_EQ(g.anti_translation_count, 2);
  // 4 operators, doubled by the centre to 8, are repeated for 2 lattice translations and 2
  // anti-translations: 8 x 4 = 32. The loops below rely on the order of these steps, which fixes
  // the index of every product.
  ASSERT_EQ(g.multiplicity, 4 * 2 * (2 + 2));
  // Column 1 holds the null translation and the vector read from the block comes second, which is
  // why one announced vector gives a lattice_point_count of 2.
  EXPECT_FLOAT_EQ(g.lattice_translations(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(g.lattice_translations(1, 1), 0.0f);
  for (int i = 1; i <= 4; ++i) {
    // 5-8: the inversion products, moment part kept.
    EXPECT_EQ(g.ops(4 + i).Rot_Mat, magnetic_test::negated(g.ops(i).Rot_Mat));
    // A moment is an axial vector, which the inversion leaves as it is: det(-R)(-R) equals
    // det(R)R, so R and -R share one moment rotation.
    EXPECT_EQ(g.mag_ops(4 + i).rotation, g.mag_ops(i).rotation);
    EXPECT_FLOAT_EQ(g.mag_ops(4 + i).phase, g.mag_ops(i).phase);
  }
  for (int i = 1; i <= 8; ++i) {
    // 9-16: the centring copies; 17-24 and 25-32: the anti-centring copies, moments reversed.
    EXPECT_EQ(g.ops(8 + i).Rot_Mat, g.ops(i).Rot_Mat);
    // Transl counts its components from 0, unlike the operators, so index 1 is y. The sum is
    // brought back below 1, as a translation is defined up to whole cells; here 0 + 0.5 gives 0.5.
    EXPECT_FLOAT_EQ(g.ops(8 + i).Transl[1], std::fmod(g.ops(i).Transl[1] + 0.5f, 1.0f));
    EXPECT_EQ(g.mag_ops(8 + i).rotation, g.mag_ops(i).rotation);
    EXPECT_EQ(g.ops(16 + i).Rot_Mat, g.ops(i).Rot_Mat);
    EXPECT_FLOAT_EQ(g.ops(16 + i).Transl[2], std::fmod(g.ops(i).Transl[2] + 0.5f, 1.0f));
    EXPECT_EQ(g.mag_ops(16 + i).rotation, magnetic_test::negated(g.mag_ops(i).rotation));
    EXPECT_FLOAT_EQ(g.mag_ops(16 + i).phase, -g.mag_ops(i).phase);
    // Of the two anti-translations only (1/2,1/2,1/2) shifts x, so this component tells operators
    // 25-32 from 17-24.
    EXPECT_FLOAT_EQ(g.ops(24 + i).Transl[0], std::fmod(g.ops(i).Transl[0] + 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(g.mag_ops(24 + i).phase, -g.mag_ops(i).phase);
  }
  // The phase is the time inversion written in the line: -1 for the second operator, +1 for the
  // fourth. The comment line between the operators is skipped and takes no index.
  EXPECT_FLOAT_EQ(g.mag_ops(2).phase, -1.0f);
  EXPECT_FLOAT_EQ(g.mag_ops(4).phase, 1.0f);
  // Operator 18 is operator 2 with the first anti-translation, (0,0,1/2). The axial image of
  // -x,-y,z is -u,-v,w; the -1 of operator 2 turns it into u,v,-w, and the anti-translation
  // reverses it back to -u,-v,w.
  EXPECT_EQ(magnetic_test::text(g.op_texts(18), 12), "-x,-y,z+1/2 ");
  EXPECT_EQ(magnetic_test::text(g.mag_op_texts(18), 8), "-u,-v,w ");
  expect_magnetic_group(g);
}

TEST(MagneticGroupFromLines, FileTypesAndNotations) {
  for (std::string_view type : {"PCR", "pcr", "Pcr"}) {
    const mg::Magnetic_Space_Group_Type g = read(cmmm_block, type);
    EXPECT_EQ(g.multiplicity, 32) << type;
  }
  // With this type the same block is not read at all: no error is raised and the record stays
  // empty, so a caller has to look at the multiplicity as well as at the error flag.
  const mg::Magnetic_Space_Group_Type cfl = read(cmmm_block, "cfl");
  EXPECT_FALSE(mg::err_magnetic);
  EXPECT_EQ(cfl.multiplicity, 0);
  EXPECT_EQ(read(cmmm_block, "xyz").multiplicity, 0);

  // The three forms of the operator lines and the two moment notations.
  struct form_case {
    std::string first_op, second_op;
    bool mxmymz;
    const char* moment_text;  // of operator 2
  };
  // Lines that give only a time inversion get u,v,w texts; mx,my,mz is kept only where the lines
  // are written with it. All seven cases describe the same group, a twofold axis along z with time
  // reversal.
  const std::vector<form_case> cases = {
      {"SYMM x,y,z,+1", "SYMM -x,-y,z,-1", false, "u,v,-w"},
      {"SYMM x,y,z mx,my,mz", "SYMM -x,-y,z mx,my,-mz", true, "mx,my,-mz"},
      {"SYMM x,y,z u,v,w", "SYMM -x,-y,z u,v,-w", false, "u,v,-w"},
      {"SYMM x,y,z mx,my,mz +1", "SYMM -x,-y,z mx,my,-mz -1", true, "mx,my,-mz"},
      // a leading word with a U in it does not make the notation u,v,w
      {"SHUB x,y,z,+1", "SHUB -x,-y,z,-1", false, "u,v,-w"},
      {"SHUB x,y,z mx,my,mz +1", "SHUB -x,-y,z mx,my,-mz -1", true, "mx,my,-mz"},
      {"SHUB x,y,z u,v,w", "SHUB -x,-y,z u,v,-w", false, "u,v,-w"},
  };
  for (const form_case& c : cases) {
    // "2 1 0 0" stands for 2 operators, centre code 1 and no translations of either kind. Code 1
    // adds no inversion products, so the multiplicity stays 2.
    const std::vector<std::string> block = {"P2'  number: 3.3  <--Magnetic Space group symbol", "N_Clat", "2 1 0 0",
                                            c.first_op, c.second_op};
    const mg::Magnetic_Space_Group_Type g = read(block);
    ASSERT_FALSE(mg::err_magnetic) << c.first_op << mg::err_magnetic_mess;
    ASSERT_EQ(g.multiplicity, 2);
    EXPECT_EQ(g.mxmymz_form, c.mxmymz) << c.first_op;
    // Where a line has no time inversion, it follows from the moment part: -x,-y,z alone would
    // give -mx,-my,mz, and the mx,my,-mz written is its opposite, hence -1.
    EXPECT_FLOAT_EQ(g.mag_ops(2).phase, -1.0f) << c.first_op;
    EXPECT_EQ(magnetic_test::text(g.mag_op_texts(2), 10), magnetic_test::text(c.moment_text, 10)) << c.first_op;
    expect_magnetic_group(g);
    // The notation argument forces u,v,w texts.
    const mg::Magnetic_Space_Group_Type uvw = read(block, "PCR", "uvw");
    EXPECT_FALSE(uvw.mxmymz_form);
    // The seventh character is the blank behind the text, so a longer text would not match.
    EXPECT_EQ(magnetic_test::text(uvw.mag_op_texts(2), 7), "u,v,-w ");
  }
}

TEST(MagneticGroupFromLines, TimeInversionOtherThanOneScalesTheMomentRotation) {
  // The twofold axis has 1 as the zz element of its axial image, and the time inversion multiplies
  // it: 1 x 2 = 2. The phase does not take the factor and becomes -1.
  const mg::Magnetic_Space_Group_Type g =
      read({"P2  number: 3.1  <--Magnetic Space group symbol", "N_Clat", "2 1 0 0", "SYMM x,y,z,+1", "SYMM -x,-y,z,2"});
  ASSERT_FALSE(mg::err_magnetic);
  EXPECT_EQ(g.mag_ops(2).rotation(3, 3), 2);
  EXPECT_FLOAT_EQ(g.mag_ops(2).phase, -1.0f);
}

TEST(MagneticGroupFromLines, BadBlocksRaiseTheirMessages) {
  // The words after the arrow mark the line as the symbol line; the first case below leaves them
  // out and is refused for it.
  const std::string symbol = "P2  number: 3.1  <--Magnetic Space group symbol";
  struct bad_case {
    std::vector<std::string> block;
    std::string message;
  };
  // Each block is wrong in one respect, and the message names the line or the count concerned,
  // such as "2 of 3" operators. The last three blocks are well formed but do not close. Closure is
  // tested on the expanded list: a centring of (1/4,0,0) makes x+1/4,y,z, whose square x+1/2,y,z
  // is not there.
  const std::vector<bad_case> cases = {
      {{"P2  number: 3.1", "N_Clat", "1 1 0 0", "SYMM x,y,z,+1"},
       " The Magnetic Space Group symbol is not provided in the PCR file! "},
      {{symbol, "1 1 0 0", "SYMM x,y,z,+1"}, " The number of symmetry operators is not provided in the PCR file! "},
      {{symbol, "N_Clat", "0 1 0 0", "SYMM x,y,z,+1"},
       " The number of symmetry operators is not provided in the PCR file! "},
      {{symbol, "N_Clat", "1 1 1 0", "0.5 0.5 0", "SYMM x,y,z,+1"},
       " 'Centring vectors' line is not provided in the PCR file! "},
      {{symbol, "N_Clat", "1 1 0 1", "0 0 0.5", "SYMM x,y,z,+1"},
       " 'Anti-Centring vectors' line is not provided in the PCR file! "},
      {{symbol, "N_Clat", "1 1 0 0", "SYMM x,y,z mx,my,mz +1 extra"},
       " Error in Shubnikov operator: SYMM x,y,z mx,my,mz +1 extra"},
      {{symbol, "N_Clat", "2 1 0 0", "SYMM x,y,z,+1", "SYMM -x,-y,z,minus"},
       " Error reading the time inversion in line: SYMM -x,-y,z,minus"},
      {{symbol, "N_Clat", "2 1 0 0", "SYMM x,y,z,+1", " "}, " Error reading the time inversion in line:"},
      {{symbol, "N_Clat", "2 1 0 0", "SYMM x,y,z,+1", "SYMM -x,-q,z,-1"}, " Error in Shubnikov operator: SYMM -x,-q,z,-1"},
      {{symbol, "N_Clat", "2 1 0 0", "SYMM x,y,z mx,my,mz", "SYMM -x,-y,z mx,mq,-mz"},
       " Error in Shubnikov operator: SYMM -x,-y,z mx,mq,-mz"},
      {{symbol, "N_Clat", "2 1 0 0", "SYMM x,y,z mx", "SYMM -x,-y,z mx"}, " Error in Shubnikov operator: SYMM x,y,z mx"},
      {{symbol, "N_Clat", "3 1 0 0", "SYMM x,y,z,+1", "SYMM -x,-y,z,-1"},
       " The PCR file gives fewer symmetry operators than announced: 2 of 3"},
      {{symbol, "N_Clat", "two 1 0 0", "SYMM x,y,z,+1"},
       " Error reading the numbers of operators and of centring vectors in line: two 1 0 0"},
      {{symbol, "N_Clat"}, " The number of symmetry operators is not provided in the PCR file! "},
      {{symbol, "N_Clat", "1 3 0 0", "SYMM x,y,z,+1"},
       " Wrong numbers of operators, centring code or centring vectors in line: 1 3 0 0"},
      {{symbol, "N_Clat", "1 1 1 0", "Centring vectors", "0.5 half 0", "SYMM x,y,z,+1"},
       " Error reading the centring or anti-centring vectors in line: 0.5 half 0"},
      {{symbol, "N_Clat", "1 1 2 0", "Centring vectors", "0.5 0.5 0"},
       " Error reading the centring or anti-centring vectors in line: (missing)"},
      // Reduced sets that are no group's: a fourfold axis without its square;
      // two twofold axes, doubled by a centre, without the third; a centring
      // whose double is no lattice translation.
      {{"P4  number: 75.1  <--Magnetic Space group symbol", "N_Clat", "2 1 0 0", "SYMM x,y,z,+1", "SYMM -y,x,z,+1"},
       " The magnetic operators do not form a group: -y,x,z,+1 * -y,x,z,+1 = -x,-y,z,+1 is missing"},
      {{"Pmmm  number: 47.249  <--Magnetic Space group symbol", "N_Clat", "3 2 0 0", "SYMM x,y,z,+1", "SYMM -x,-y,z,+1", "SYMM x,-y,-z,+1"},
       " The magnetic operators do not form a group: -x,-y,z,+1 * x,-y,-z,+1 = -x,y,-z,+1 is missing"},
      {{symbol, "N_Clat", "1 1 1 0", "Centring vectors", "0.25 0 0", "SYMM x,y,z,+1"},
       " The magnetic operators do not form a group: x+1/4,y,z,+1 * x+1/4,y,z,+1 = x+1/2,y,z,+1 is missing"},
  };
  for (const bad_case& c : cases) {
    // The returned record is not needed, as the outcome is left in the global error state.
    read(c.block);
    EXPECT_TRUE(mg::err_magnetic) << c.message;
    // The stored message is padded with blanks to a fixed width, so both sides are trimmed before
    // they are compared.
    EXPECT_EQ(latx_string_utilities::trim(mg::err_magnetic_mess), latx_string_utilities::trim(c.message));
  }
}

TEST(MagneticGroupFromLines, CentringHeaderSearchAlsoMatchesTheAntiCentringHeader) {
  // The "Centring vectors" search takes the anti-centring header when it comes first.
  const mg::Magnetic_Space_Group_Type g =
      read({"P2  number: 3.1  <--Magnetic Space group symbol", "N_Clat", "1 1 1 0", "Anti-Centring vectors",
            "0.5 0.5 0", "SYMM x,y,z,+1"});
  ASSERT_FALSE(mg::err_magnetic) << mg::err_magnetic_mess;
  // The counts decide the kind of a vector, not the header above it: with 1 centring and 0
  // anti-centring vectors announced, (1/2,1/2,0) joins the null translation as a lattice
  // translation.
  EXPECT_EQ(g.lattice_point_count, 2);
  EXPECT_FLOAT_EQ(g.lattice_translations(2, 2), 0.5f);
}

TEST(MagneticGroupFromLines, MomentTextsOfRotations) {
  // The result is as long as the input. These 9 characters cannot hold the 10 of -mx,my,-mz, so
  // the last letter is cut; a caller must pass a text padded widely enough, like the 20 characters
  // of the next case.
  EXPECT_EQ(mg::Xyz_To_Moment_Text("-x,y,-z  ", true), "-mx,my,-m");
  EXPECT_EQ(mg::Xyz_To_Moment_Text("-x,y,-z" + std::string(13, ' '), true), "-mx,my,-mz" + std::string(10, ' '));
  // The blank inside the text is dropped and the result padded again to the 10 characters of the
  // input.
  EXPECT_EQ(mg::Xyz_To_Moment_Text("-x, y,-z  ", false), "-u,v,-w   ");
  // Only lower-case letters are replaced, so the capital X passes through unchanged.
  EXPECT_EQ(mg::Xyz_To_Moment_Text("X,y", false), "X,v");
}

}  // namespace
