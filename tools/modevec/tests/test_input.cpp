// The keyword input: keywords, comments, the numbers and texts taken from
// their lines, and the inputs that stop the run.
#include <cmath>
#include <string>

#include "irreps_records.h"
#include "irreps_test_support.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace rec = irreps_records;
namespace lsu = latx_string_utilities;

TEST(Input, KeywordsIgnoreCaseButMustStandAlone) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run(
      "TITLE: not a title\n"
      "  ! spgr P 1 is a comment\n"
      "# so is this\n"
      "spgr P n m a\n"
      "KVECTOR 0.5 0 0\n"
      "kvec 0.25 0 0 DT\n"
      "basir axial\n");
  EXPECT_FALSE(rec::Run_Stopped);
  EXPECT_TRUE(lsu::is_blank(rec::Title));
  EXPECT_EQ(lsu::trim(rec::Spg_Symbol), "P n m a");
  EXPECT_TRUE(rec::Kvec_Given);
  EXPECT_FLOAT_EQ(rec::Kvec[0], 0.25f);
  EXPECT_EQ(rec::Kvec_Label.substr(0, 2), "DT");
  EXPECT_TRUE(rec::Basir_Given);
  EXPECT_EQ(rec::Polar_Vectors, 1);  // the options of BASIR are upper case
}

TEST(Input, ComponentsOfKNearCommonFractionsAreTakenForThem) {
  struct k_case {
    const char* line;
    float k[3];
    const char* label;
  };
  const k_case cases[] = {
      {"KVEC 0.3333 0 0.4999  GX", {1.0f / 3, 0.0f, 0.5f}, "GX"},
      {"KVEC -0.6667 0 0 A", {-2.0f / 3, 0.0f, 0.0f}, " A"},
      {"KVEC 0.33 0.1251 0.8751", {0.33f, 0.125f, 0.875f}, "51"},
  };
  for (const k_case& c : cases) {
    suite_testing::in_scratch_dir here;
    irreps_test::input_run run(std::string("SPGR P 1\n") + c.line + "\n");
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(rec::Kvec[static_cast<std::size_t>(i)], c.k[i]) << c.line;
    EXPECT_EQ(rec::Kvec_Label.substr(0, 2), c.label) << c.line;
  }
}

TEST(Input, SymbolAndGeneratorsAreTakenAfterTheirKeywords) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run("SPGR    P 21 21 21         lost after column 25\nGEN -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2\n");
  EXPECT_EQ(lsu::trim(rec::Spg_Symbol), "P 21 21 21");
  EXPECT_EQ(lsu::trim(rec::Gen_List), "-x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2");
  EXPECT_TRUE(rec::Gen_Known);
  EXPECT_NE(run.listing().find(" => List of space group generators: -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2\n"),
            std::string::npos);
}

// The group of k from the generators of a GEN line alone.
TEST(Input, GeneratorsAloneGiveTheGroup) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run("GEN -x+1/2,-y,z+1/2; -x,y+1/2,-z; -x,-y,-z\nKVEC 0 0 0 GM\n");
  ASSERT_FALSE(rec::Run_Stopped);
  EXPECT_EQ(rec::N_Oper, 8);
  EXPECT_EQ(rec::N_Irreps, 8);
}

TEST(Input, StopsOnInputsItCannotUse) {
  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {"KVEC 0 0 0 GM\n", " => No information on space group is given, please provide SPGR/GEN before KVEC !"},
      {"SPGR P 1\nKVEC 0 x 0\n", " => Error reading the components of the propagation vector in: KVEC 0 x 0"},
      // A fraction is no component: read as list input, it would be its numerator.
      {"SPGR P 1\nKVEC 1/2 0 0\n", " => Error reading the components of the propagation vector in: KVEC 1/2 0 0"},
      {"SPGR P 1\nATOM Fe Fe 0 0 0\nKVEC 0 0 0\n",
       " => ATOM and SUBL lines must follow the KVEC line: ATOM Fe Fe 0 0 0"},
      {"SPGR P 1\nKVEC 0 0 0\nATOM Fe Fe 0.1 y 0.3\n",
       " => Error reading the coordinates of the ATOM line: ATOM Fe Fe 0.1 y 0.3"},
      {"SPGR P 1\nKVEC 0 0 0\nLITTLE_GROUP 1 1 1\n",
       " => LITTLE_GROUP and FULL_GROUP_IR blocks must come before the KVEC line"},
      {"SPGR X 99\nKVEC 0 0 0\n", " => Generators of the Space group: X 99 not determined!"},
      // A float of 1e11 never moved by steps of 1 into the cell.
      {"SPGR P 1 21/c 1\nKVEC 0 0 0\nATOM Fe Fe 0.1 1e11 0.3\n",
       " => The coordinates of the ATOM line are no position of a cell: ATOM Fe Fe 0.1 1e11 0.3"},
      {"SPGR P 1\nKVEC 0 0 0\nSUBL Fe 1\nFe  0.1 -1e30 0.3\n",
       " => The positions of the SUBL line are no positions of a cell: SUBL Fe 1"},
      // x begins in column 5: a label that runs into it would leave x its last digits.
      {"SPGR P 1\nKVEC 0 0 0\nSUBL Fe 1\nFe 1.5 0.2 0.3\n",
       " => Error in , line 4: SUBL Fe, position 1 of 1: the label runs into column 5, where x begins: Fe 1.5 0.2 0.3"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    irreps_test::input_run run(c.input);
    EXPECT_TRUE(rec::Run_Stopped) << c.input;
    EXPECT_EQ(rec::Stop_Status, 1) << c.input;
    if (std::string(c.message).find("Generators") == std::string::npos) {
      EXPECT_NE(run.listing().find(c.message), std::string::npos) << c.input;
    }
  }
}

// A second KVEC line repeats the group steps with the new vector.
TEST(Input, SecondKvecReplacesTheLittleGroup) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run("SPGR P n m a\nKVEC 0 0 0 GM\nKVEC 0.3 0 0 DT\n");
  EXPECT_FLOAT_EQ(rec::Kvec[0], 0.3f);
  EXPECT_EQ(rec::N_Oper, 4);
  EXPECT_EQ(rec::N_Irreps, 4);
  EXPECT_FALSE(rec::K_Equiv_MinusK);
}

}  // namespace
