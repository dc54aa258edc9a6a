// The multi-counter readers (ESRF analysers, 7M5 counters, Q85 banks), which
// replace the store with one pattern per counter, and the Q84/Q24 and 2M4
// scans; files that cannot be read leave the store as it was.
#include <gtest/gtest.h>

#include "lmo_file.h"
#include "lumeo_params.h"
#include "runtime_format.h"
#include "store_fixture.h"

#include <cmath>
#include <sstream>

namespace {

namespace lp = lumeo_params;
namespace lf = lmo_file;
using runtime_format::format_line;

class LumeoCounters : public lumeo_store_testing::LumeoReaderTest {
 protected:
  // One pattern already held, which a failed read must keep.
  void hold_one() {
    ASSERT_TRUE(read_as("held.xy", "1 5\n2 6\n3 7\n", 1)) << lp::message;
    ASSERT_EQ(lp::nb_patterns, 1);
  }
  static void expect_held() {
    EXPECT_EQ(lp::nb_patterns, 1);
    EXPECT_EQ(lp::nombre_de_points(1), 3);
    EXPECT_EQ(lp::Y(3, 1), 7.0f);
  }
};

TEST_F(LumeoCounters, EsrfAnalysersOnePatternEach) {
  hold_one();
  // 16 fields: X, three fields, ten analysers, two fields; comment lines and a record over two lines.
  std::string file;
  for (int i = 0; i < 5; ++i) {
    std::ostringstream line;
    line << 10 + 0.01 * i << " 1 2.5 3";
    for (int k = 1; k <= 10; ++k) line << " " << 100 * k + i;
    line << (i == 2 ? "\n" : "") << " 7 8\n";
    file += line.str();
    if (i == 1) file += "# a scan comment\n";
  }
  ASSERT_TRUE(read_as("esrf.dat", file, 51)) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 10);
  EXPECT_EQ(lf::nb_files_on_screen, 10);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(lp::data_file_features(k).short_name, "analyser_" + std::to_string(k));
    ASSERT_EQ(lp::nombre_de_points(k), 5) << k;
    EXPECT_FLOAT_EQ(lp::X(4, k), 10.03f);
    EXPECT_EQ(lp::Y(4, k), 100.0f * k + 3);
    EXPECT_EQ(lp::sigma_read(k), 0);
  }
  // Not a number in a record: the store stays.
  lp::nb_patterns = 0;
  hold_one();
  EXPECT_FALSE(read_as("bad.dat", "1 2 3 4 5 6 7\n1 2 3 x 5 6 7\n", 51));
  EXPECT_NE(lp::message.find("Error reading \"ESRF multi analysers\" format (line 2)"), std::string::npos) << lp::message;
  expect_held();
}

TEST_F(LumeoCounters, SevenM5CountersShiftedFromTheFirst) {
  hold_one();
  // 20 shifts on line 5, lambda on line 2; the store (15 patterns) grows to 80 of 5000 points.
  std::string file = "7M5 run\nsample lambda : 1.2251 A\nline 3\neff\n";
  for (int j = 0; j < 20; ++j) file += format_line("(F6.2)", 0.5f * j);
  file += "\n";
  for (int k = 6; k <= 12; ++k) file += "header " + std::to_string(k) + "\n";
  for (int i = 0; i < 4; ++i) {
    file += format_line("(F8.3)", 20.0f + 0.05f * i);
    for (int j = 1; j <= 20; ++j) file += " " + std::to_string(10 * j + i) + (j == 10 ? "\n" : "");
    file += " 99\n";
  }
  ASSERT_EQ(lp::Max_Patterns, 15);
  ASSERT_TRUE(read_as("run.7m5", file, 52)) << lp::message;
  EXPECT_EQ(lp::Max_Patterns, 80);
  EXPECT_EQ(lp::Max_Points, 5000);
  ASSERT_EQ(lp::nb_patterns, 20);
  EXPECT_FLOAT_EQ(lf::wavelength, 1.2251f);
  for (int j = 1; j <= 20; ++j) {
    EXPECT_EQ(lp::data_file_features(j).short_name, "counter_" + std::to_string(j));
    // The last record of the file is not a point.
    ASSERT_EQ(lp::nombre_de_points(j), 3) << j;
    EXPECT_NEAR(lp::X(2, j), 20.05f - 0.5f * (j - 1), 1.0e-4f) << j;
    EXPECT_EQ(lp::Y(2, j), 10.0f * j + 1) << j;
  }
  // A shift line of neither 50 nor 20 values.
  lp::nb_patterns = 0;
  hold_one();
  EXPECT_FALSE(read_as("short.7m5", "a\nb\nc\nd\n1 2 3\n", 52));
  EXPECT_NE(lp::message.find("line #5: detectors shift"), std::string::npos) << lp::message;
  expect_held();
}

TEST_F(LumeoCounters, MpdBanksOfTenDetectors) {
  std::string file;
  for (int k = 1; k <= 7; ++k) file += "header " + std::to_string(k) + "\n";
  for (int r = 0; r < 3; ++r) {
    file += "1 0.5";
    for (int g = 0; g < 7; ++g) file += " " + std::to_string(10 + 20 * g + r);
    file += "\n";
    for (int c = 1; c <= 70; ++c) file += std::to_string(1000 * r + c) + (c % 10 == 0 ? "\n" : " ");
  }
  ASSERT_TRUE(read_as("q85.mpd", file, 53)) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 70);
  EXPECT_EQ(lp::Max_Patterns, 75);
  const std::pair<int, float> first_x[] = {{1, 10.0f}, {2, 12.0f}, {10, 28.0f}, {11, 30.0f}, {70, 148.0f}};
  for (const auto& [p, x] : first_x) {
    ASSERT_EQ(lp::nombre_de_points(p), 3) << p;
    EXPECT_FLOAT_EQ(lp::X(1, p), x) << p;
    EXPECT_FLOAT_EQ(lp::X(3, p), x + 2.0f) << p;
    EXPECT_EQ(lp::Y(3, p), 2000.0f + p) << p;
  }
  EXPECT_EQ(lp::data_file_features(70).short_name, "counter_70");
  // A first angle above 360 degrees.
  lp::nb_patterns = 0;
  hold_one();
  std::string wrong;
  for (int k = 1; k <= 7; ++k) wrong += "h\n";
  wrong += "1 0.5 400 1 2 3 4 5 6\n";
  EXPECT_FALSE(read_as("wrong.mpd", wrong, 53));
  EXPECT_EQ(lp::message, "! Erroneous format: 2THETA > 360. !");
  expect_held();
}

TEST_F(LumeoCounters, Q84AndQ24StartAngles) {
  // 50 records of 8 counts; the start value 24000 in columns 19 to 25 of line 7.
  std::string q84 = "Q84 quartz scan\n2\n3\n4\n5\n6\n" + std::string(18, ' ') + "  24000\n";
  for (int r = 0; r < 50; ++r) {
    q84 += format_line("(I3)", r + 1);
    for (int c = 0; c < 8; ++c) q84 += format_line("(F9.0)", static_cast<float>(8 * r + c));
    q84 += "\n";
  }
  ASSERT_TRUE(read_as("scan.00", q84, 54)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 400);
  EXPECT_NEAR(lp::X(1, 1), 20.43f, 1.0e-4f);
  EXPECT_NEAR(lp::X(400, 1), 20.43f + 399 * 0.2f, 1.0e-3f);
  EXPECT_EQ(lp::Y(400, 1), 399.0f);
  EXPECT_FLOAT_EQ(lp::sigma(100, 1), std::sqrt(99.0f));
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 1.0f) << "a count of 0";
  EXPECT_EQ(lf::plot_title, "Q84 quartz scan");

  // 800 counts: the start value after "DETEC. MOVE" on line 6, step 0.1.
  std::string q24 = "Q24\n2\n3\n4\n5\nPOS DETEC. MOVE  1500.   \n7\n";
  for (int r = 0; r < 100; ++r) q24 += "  1" + std::string(63, ' ') + "       10\n";
  ASSERT_TRUE(read_as("scan2.00", q24, 54)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(2), 800);
  EXPECT_NEAR(lp::X(1, 2), 15.0f, 1.0e-4f);
  EXPECT_NEAR(lp::X(2, 2), 15.1f, 1.0e-4f);
  EXPECT_EQ(lp::Y(8, 2), 10.0f);
  EXPECT_EQ(lp::Y(1, 2), 0.0f) << "blank fields read as 0";

  // Neither 400 nor 800 counts.
  EXPECT_FALSE(read_as("odd.00", "t\n2\n3\n4\n5\n6\n7\n  1       1.       2.\n", 54));
  EXPECT_NE(lp::message.find("8 counts: neither a Q84 file (400) nor a Q24 file (800)"), std::string::npos)
      << lp::message;
  EXPECT_EQ(lp::nb_patterns, 2);
}

TEST_F(LumeoCounters, TwoM4Scans) {
  const std::string header = "free text\nFILE 2m4 scan\n1\n2\n3\n4\n5\n6\n";
  ASSERT_TRUE(read_as("a.2m4", header + "1050 0 0 0 345\n1060 0 0\n 0 350\n1070 0 0 0 0\n", 55)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(lp::X(1, 1), 10.5f);
  EXPECT_EQ(lp::Y(1, 1), 345.0f);
  EXPECT_EQ(lp::Y(2, 1), 350.0f) << "a record over two lines";
  EXPECT_NEAR(lf::THstep, 0.1f, 1.0e-6f);
  EXPECT_FLOAT_EQ(lp::sigma(3, 1), 1.0f);
  EXPECT_FALSE(read_as("b.2m4", "no file line\n1 2 3 4 5\n", 55));
  EXPECT_EQ(lp::message, "=> Erroneous format !");
  EXPECT_FALSE(read_as("c.2m4", header + "1050 0 0 0 345\n", 55)) << "one point";
  EXPECT_EQ(lp::nb_patterns, 1);
}

}  // namespace
