// The reader of ISIS normalised multi-bank files: banks of X, Y and sigma
// lines give the library's banks; RALF data per unit interval; failures that
// leave the store as it was.
#include <gtest/gtest.h>

#include "latx_diffraction_patterns.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "store_fixture.h"

#include <cmath>
#include <fstream>

namespace {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace dp = latx_diffraction_patterns;

// The fixture binds the format number to 14, so a test gives only a file name and its text. The
// same 14 must come back in QV_Format for the patterns that were read.
class LumeoIsis : public lumeo_store_testing::LumeoReaderTest {
 protected:
  static bool read(const std::string& name, const std::string& text) { return read_as(name, text, 14); }
};

// Three banks of 100, 200 and 150 points, comment lines among them.
std::string banks(bool ralf) {
  std::string text = "A title\n! a comment\n";
  const int sizes[] = {100, 200, 150};
  for (int b = 0; b < 3; ++b) {
    text += "BANK " + std::to_string(b + 1) + " " + std::to_string(sizes[b]) + (ralf && b == 1 ? " RALF" : "") + "\n";
    for (int i = 0; i < sizes[b]; ++i) {
      if (i == 50) text += "# halfway\n";
      // The step is uneven and differs from bank to bank: the first interval is 10.01 in bank 1
      // and 20.01 in bank 2, and the square term widens the later ones. A reader that built X from
      // a start and a constant step would fail the comparison.
      const double x = 1000.0 + 10.0 * i * (b + 1) + i * i * 0.01;
      text += std::to_string(x) + " " + std::to_string(0.0123 + 0.001 * i) + " " + std::to_string(0.0005 + b * 1e-4) +
              "\n";
    }
  }
  return text;
}

TEST_F(LumeoIsis, BanksAgreeWithTheLibrary) {
  ASSERT_TRUE(read("three.dat", banks(false))) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 3);
  const int sizes[] = {100, 200, 150};
  // One element more than there are banks, so that the count returned in n is shown to be set by
  // the library and not just left at the array's size.
  dp::Diffraction_Pattern library[4];
  int n = 4;
  dp::Read_Multi_Pattern_File("three.dat", library, n, "ISIS");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(n, 3);
  for (int p = 1; p <= 3; ++p) {
    ASSERT_EQ(lp::nombre_de_points(p), sizes[p - 1]);
    ASSERT_EQ(library[p - 1].npts, sizes[p - 1]);
    for (int i = 1; i <= sizes[p - 1]; ++i) {
      ASSERT_FLOAT_EQ(lp::X(i, p), library[p - 1].x(i)) << p << " " << i;
      ASSERT_FLOAT_EQ(lp::Y(i, p), library[p - 1].y(i)) << p << " " << i;
      // The library holds the variance in its sigma array while the store holds the standard
      // deviation, hence the square. The tolerance is relative, one part in ten thousand, because
      // the squared value is rounded in single precision.
      ASSERT_NEAR(lp::sigma(i, p) * lp::sigma(i, p), library[p - 1].sigma(i), 1.0e-4f * library[p - 1].sigma(i));
    }
    EXPECT_EQ(lp::data_file_features(p).short_name, "BANK_" + std::to_string(p));
    EXPECT_EQ(lp::QV_Format(p), 14);
  }
  // Intensities are stored a thousand times larger than in the file: 0.0123 becomes 12.3.
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 12.3f);
  EXPECT_TRUE(lp::tof_data && !lp::cw_data);
  EXPECT_TRUE(lp::sigma_arrays);
  EXPECT_EQ(lf::nb_files_on_screen, 3);

  // RALF in one bank line: every bank per unit interval, its last point dropped.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("ralf.dat", banks(true))) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 3);
  EXPECT_EQ(lp::nombre_de_points(1), 99);
  EXPECT_EQ(lp::nombre_de_points(2), 199);
  EXPECT_EQ(lp::nombre_de_points(3), 149);
  // The first interval of bank 1 runs from 1000 to 1010.01, so 12.3 becomes about 1.229. A last
  // point has no following X to give it an interval, which is why 100, 200 and 150 points become
  // 99, 199 and 149.
  EXPECT_NEAR(lp::Y(1, 1), 12.3f / (lp::X(2, 1) - lp::X(1, 1)), 1.0e-4f);
}

TEST_F(LumeoIsis, FailuresLeaveTheStoreAsItWas) {
  ASSERT_TRUE(read("good.dat", "t\nBANK 1\n1000 0.001 0.0001\n1010 0.002 0.0001\n"));
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"bad.dat", "t\nBANK 1\n1010 x 0.0001\n", "bad.dat file contains no data !!"},
      {"empty.dat", "t\nBANK 1\nBANK 2\n1 2 3\n", "BANK without points (line 2)"},
      {"none.dat", "t\n", "none.dat file contains no data !!"},
      // a bank of several points a line, as GSAS ALT files hold
      {"alt.gss", "t\nBANK 1 RALF\n78830 15063 114 78893 13184 106\n",
       "Line 3 holds more numbers than one point (X, Y and sigma): it is no ISIS file"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read(c.name, c.text)) << c.name;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.name << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 2) << c.name;
    EXPECT_FLOAT_EQ(lp::Y(2, 1), 2.0f) << c.name;
  }
  // Three banks cannot fit under a limit of two. The file is refused as a whole: the count stays
  // at the one pattern of good.dat, so no leading bank has been kept.
  lp::Max_Patterns = 2;
  EXPECT_FALSE(read("three.dat", banks(false)));
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_NE(lp::message.find("!! Max_Patterns = 2 in Lumeo.set !!"), std::string::npos) << lp::message;
}

}  // namespace
