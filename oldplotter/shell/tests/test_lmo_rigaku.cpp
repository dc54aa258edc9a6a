// The CPI and Rigaku RINT readers: their grids and data lines, and failures
// that leave the store as it was.
#include <gtest/gtest.h>

#include "lmo_file.h"
#include "lumeo_params.h"
#include "store_fixture.h"

#include <cmath>
#include <fstream>

namespace {

namespace lp = lumeo_params;
namespace lf = lmo_file;

class LumeoRigaku : public lumeo_store_testing::LumeoReaderTest {
 protected:
  static bool read(const std::string& name, const std::string& text, int format) {
    return read_as(name, text, format);
  }
};

TEST_F(LumeoRigaku, GridsAndDataLines) {
  std::string cpi = "CPI file\n10.0\n80.0\n0.02\nCu\n1.5406\nCOMMENT\nSCANDATA\n";
  for (int i = 0; i < 3501; ++i) cpi += std::to_string(i % 97) + " 99\n";
  ASSERT_TRUE(read("a.cpi", cpi, 12)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 3501);
  EXPECT_EQ(lp::Y(98, 1), 0.0f) << "the first number of each line";
  EXPECT_EQ(lp::Y(3, 1), 2.0f);
  EXPECT_NEAR(lp::X(3501, 1), 80.0f, 1.0e-3f);
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.5406f);
  EXPECT_FLOAT_EQ(lp::sigma(98, 1), 1.0f);

  // Tab, comma and blank separated points; a word line skipped; the grid from the data.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("b.txt", "Sample\tquartz\nStart\t1\nStop\t2\nStep\t3\nData\n10.0\t123\n10.5,130\n11.5 140\n"
                            "12\t\n13 150\n",
                   15))
      << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 3) << "a tab with nothing after it ends the data";
  EXPECT_EQ(lp::Y(2, 1), 130.0f);
  EXPECT_FLOAT_EQ(lf::THmin, 10.0f);
  EXPECT_FLOAT_EQ(lf::THmax, 11.5f);
  EXPECT_FLOAT_EQ(lf::THstep, 0.75f);
  EXPECT_EQ(lf::plot_title, "quartz");
  // Without a Step key the whole file is data.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("c.txt", "1 10\n2 20\n", 15)) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(1), 2);

  // ASC: the count of the header, commas as blanks, on the grid of START and STEP.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("d.asc", "*SAMPLE\t= q\n*START\t=  5.0\n*STEP\t=  0.5\n*WAVE_LENGTH1\t= 1.54\n*COUNT\t= 4\n"
                            "1, 2\n3 4\n*END\n",
                   15))
      << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 4);
  EXPECT_EQ(lp::Y(3, 1), 3.0f);
  EXPECT_FLOAT_EQ(lp::X(4, 1), 6.5f);
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.54f);
}

TEST_F(LumeoRigaku, FailuresLeaveTheStoreAsItWas) {
  ASSERT_TRUE(read("good.txt", "1 10\n2 20\n", 15));
  const struct {
    const char* name;
    const char* text;
    int format;
    const char* message;
  } cases[] = {
      {"order.cpi", "c\n20\n10\n", 12, "! THmin <= THmax !"},
      {"grid.cpi", "c\n10\n10.5\n2\n", 12, "! Problem with THmin, step & THmax !"},
      {"noscan.cpi", "c\n10\n11\n0.5\nCu\n1.5\n", 12, "No SCANDATA line"},
      {"short.cpi", "c\n10\n11\n0.5\nCu\n1.5\nSCANDATA\n1\n", 12, "The file ends after 1 of 3 intensities"},
      {"bad.txt", "Step\t1\n10\tx\n", 15, "Error reading Y data (line 2)"},
      {"count.asc", "*COUNT\t= 15000\n", 15, "Please increase MaxPoints"},
      {"few.asc", "*COUNT\t= 3\n1 2\n", 15, "The file holds 2 of the 3 intensities"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read(c.name, c.text, c.format)) << c.name;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.name << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 2) << c.name;
    EXPECT_EQ(lp::Y(2, 1), 20.0f) << c.name;
  }
}

}  // namespace
