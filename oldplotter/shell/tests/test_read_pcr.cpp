// The reflection marks of a reflection file and the control-file values of
// the hkl generation, taken from the PbSO4 control file.
#include <gtest/gtest.h>

#include "lmo_file.h"
#include "lumeo_params.h"
#include "read_pcr.h"
#include "store_fixture.h"

#include <fstream>

namespace {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace rp = read_pcr;

// Checks two readers that put their results into shared globals. One turns a list of reflections
// into marks with labels, stored in the pattern slot after the loaded ones; the other takes the
// values of one keyword from a control file into hkl_gen_module. Failed reads are tried after good
// ones, so the values left from the good read show whether anything was overwritten.
class LumeoMarks : public lumeo_store_testing::LumeoStoreTest {
 protected:
  void SetUp() override {
    LumeoStoreTest::SetUp();
    lp::nb_patterns = 3;
    lf::nb_files_on_screen = 3;
    for (int p = 1; p <= 3; ++p) lp::nombre_de_points(p) = 5;
    rp::refl_file_loaded = false;
  }
};

TEST_F(LumeoMarks, ReflectionFileMarksTheSlotAfterThePatterns) {
  // The lines starting with ! and # are skipped, leaving three marks in slot 3 + 1 = 4. A label is
  // all the text after the position, so the bare 41 gets an empty one.
  std::ofstream("refl.txt") << "! reflections\n# WAVE = 1.5406\n35.12  (1 1 0) main\n40.0 (2 0 0)\n41\n";
  lf::data_file_name = "refl.txt";
  lp::peak_search_write_2T = true;
  rp::read_reflections_file();
  ASSERT_TRUE(lp::ok) << lp::message;
  EXPECT_FALSE(lp::peak_search_write_2T) << "the labels are the reflections' texts";
  EXPECT_EQ(lp::nb_patterns, 3) << "the pattern count is unchanged";
  ASSERT_EQ(lp::nombre_de_points(4), 3);
  EXPECT_FLOAT_EQ(lp::X(1, 4), 35.12f);
  EXPECT_EQ(lp::H_ref(1).label, "(1 1 0) main");
  EXPECT_EQ(lp::H_ref(3).label, "");
  EXPECT_TRUE(rp::refl_file_loaded && rp::reflection_texts_pattern && !rp::reflection_marks_pattern);

  // The first line is valid and the second is not: a partly read file must not replace the three
  // marks with one.
  std::ofstream("bad.txt") << "35.1 a\nx b\n";
  lf::data_file_name = "bad.txt";
  rp::read_reflections_file();
  EXPECT_FALSE(lp::ok);
  EXPECT_NE(lp::message.find("Error reading the reflection position (line 2)"), std::string::npos) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(4), 3) << "the marks as they were";
}

TEST_F(LumeoMarks, ControlFileValuesOfPbSO4) {
  const std::string pcr = std::string(PBSO4_EXAMPLE) + "/pbso4.pcr";
  rp::read_pcr_file(pcr, "CELL");
  EXPECT_FLOAT_EQ(rp::hkl_gen_module.cell[0], 8.48f);
  EXPECT_FLOAT_EQ(rp::hkl_gen_module.cell[1], 5.398f);
  EXPECT_FLOAT_EQ(lp::cell_parameters[2], 6.958f);
  rp::read_pcr_file(pcr, "WAVE");
  EXPECT_FLOAT_EQ(rp::hkl_gen_module.wavelength, 1.909f);
  rp::read_pcr_file(pcr, "SPACE_GROUP");
  EXPECT_EQ(rp::hkl_gen_module.space_group_symbol, "P n m a");
  EXPECT_EQ(rp::hkl_gen_module.space_group_number, 62);

  // Without the markers, or without the file, the values stay.
  std::ofstream("empty.pcr") << "title\n";
  // Differs from the 8.48 read above, so that a copy from cell_parameters into the module can be
  // told from a value that was merely left alone.
  lp::cell_parameters[0] = 4.0f;
  rp::read_pcr_file("empty.pcr", "CELL");
  EXPECT_FLOAT_EQ(rp::hkl_gen_module.cell[0], 4.0f) << "the cell last read is copied";
  rp::read_pcr_file("missing.pcr", "SPACE_GROUP");
  EXPECT_EQ(rp::hkl_gen_module.space_group_number, 62);
  // The symbol is the text before the marker, without the blanks between them, and the number 194
  // follows from the symbol, as the file does not give it.
  std::ofstream("hex.pcr") << "P 63/m m c            <--Space group symbol\n";
  rp::read_pcr_file("hex.pcr", "SPACE_GROUP");
  EXPECT_EQ(rp::hkl_gen_module.space_group_symbol, "P 63/m m c");
  EXPECT_EQ(rp::hkl_gen_module.space_group_number, 194);
}

}  // namespace
