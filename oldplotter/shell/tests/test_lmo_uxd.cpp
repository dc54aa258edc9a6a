// The UXD and DQL readers: a real UXD file gives the library's points; the
// data blocks of counts, angle columns and separators, counts per second,
// several scans, and failures that leave the store as it was.
#include <gtest/gtest.h>

#include "latx_diffraction_patterns.h"
#include "lmo_file.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "store_fixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace dp = latx_diffraction_patterns;

// Both read overloads go through read_as with format 9 unless a test names another. A number as
// second argument reads a file already on disk, a text supplies the contents of the file.
class LumeoUxd : public lumeo_store_testing::LumeoReaderTest {
 protected:
  // These settings are globals that outlive a test. Reading looks at the first pair, and a _DRIVE
  // line turns user_legends on, so without the reset a result could depend on the test run before.
  void SetUp() override {
    LumeoReaderTest::SetUp();
    lumeo_settings::data_cps_given = false;
    lf::intensity_per_second = false;
    lf::user_legends = false;
  }
  static bool read(const std::string& name, int format = 9) { return read_as(name, format); }
  static bool read(const std::string& name, const std::string& text, int format = 9) {
    return read_as(name, text, format);
  }
};

TEST_F(LumeoUxd, RealFileAgreesWithTheLibrary) {
  const std::string path = std::string(SUITE_TEST_DATA) + "/BT86_.UXD";
  ASSERT_TRUE(read(path)) << lp::message;
  dp::Diffraction_Pattern pattern;
  dp::Read_Pattern_File(path, pattern, "SOCABIM");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  // The point counts are asserted before the loop, which indexes both stores from 1 to npts. X may
  // differ by rounding, but Y must be equal.
  ASSERT_EQ(pattern.npts, 2374);
  ASSERT_EQ(lp::nombre_de_points(1), 2374);
  for (int i = 1; i <= pattern.npts; ++i) {
    ASSERT_NEAR(lp::X(i, 1), pattern.x(i), 1.0e-3f) << i;
    ASSERT_EQ(lp::Y(i, 1), pattern.y(i)) << i;
  }
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.5406f);
  EXPECT_EQ(lf::plot_title, "'BT86'");
  EXPECT_EQ(lp::QV_Format(1), 9);
}

// Three lines of eight counts running from 100 to 123. With angles, each line starts with the
// angle of its first count: 10.0, 10.16 and 10.32, which is eight steps of 0.02 a line. No
// separator follows the last count.
std::string counts_block(bool angles, char separator = ' ') {
  std::string text;
  for (int l = 0; l < 3; ++l) {
    if (angles) text += std::to_string(10.0 + 0.16 * l) + separator;
    for (int j = 0; j < 8; ++j) text += std::to_string(100 + 8 * l + j) + (j < 7 ? std::string(1, separator) : "");
    text += "\n";
  }
  return text;
}

TEST_F(LumeoUxd, DataBlocks) {
  const std::string head = "_START=10.0\n_STEPSIZE=0.02\n_STEPTIME=2.0\n_WL1=1.5406\n";
  ASSERT_TRUE(read("a.uxd", head + "_COUNTS\n" + counts_block(false))) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 24);
  // Point 24 lies 23 steps after the start: 10.0 + 23 * 0.02 = 10.46.
  EXPECT_FLOAT_EQ(lp::X(24, 1), 10.46f);
  EXPECT_EQ(lp::Y(24, 1), 123.0f);
  // An angle column is not an intensity; X stays on the grid.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("b.uxd", head + "_2THETACOUNTS\n" + counts_block(true))) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(1), 24);
  // Point 9 is the first count of the second line, 100 + 8. Were the leading angle stored as a
  // count, the ninth value would be 107.
  EXPECT_EQ(lp::Y(9, 1), 108.0f);
  // Semicolons, an angle column and a short last line.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("c.uxd", head + "_2THETACOUNTS\n10.0;5;6;7\n10.06;8\n")) << lp::message;
  // The four points are 5, 6, 7 and 8; the two angles are not among them, and a line may hold
  // fewer counts than the one before.
  ASSERT_EQ(lp::nombre_de_points(1), 4);
  EXPECT_EQ(lp::Y(4, 1), 8.0f);

  // Counts per second wanted from counts, and counts wanted from counts per second.
  lumeo_settings::data_cps_given = lumeo_settings::data_cps = true;
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("d.uxd", head + "_COUNTS\n400\n")) << lp::message;
  // 400 counts over a step time of 2 s give 200 per second. Sigma is scaled alike: the root of 400
  // is 20, divided by 2 s gives 10.
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 200.0f);
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 10.0f);
  lumeo_settings::data_cps = false;
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("e.uxd", head + "_CPS\n200.0\n")) << lp::message;
  // The reverse way: 200 per second times 2 s gives 400 counts, and sigma is the root of those
  // counts, 20.
  EXPECT_FLOAT_EQ(lp::Y(1, 1), 400.0f);
  EXPECT_FLOAT_EQ(lp::sigma(1, 1), 20.0f);
  lumeo_settings::data_cps_given = false;

  // Two scans: the first alone, with the message; every scan with format 56.
  const std::string two = head + "_DRIVE='OMEGA'\n_COUNTS\n1 2 3\n; (Data for Range number 2)\n_START=20.0\n"
                                 "_COUNTS\n4 5\n";
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("two.uxd", two)) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 3);
  // The read succeeds here, so this message is a notice and not an error.
  EXPECT_EQ(lp::message, " ! Only the first scan of this multiple scan file can be displayed  !");
  EXPECT_EQ(lp::x_legend_text, "Omega (deg.)");
  EXPECT_EQ(lf::plot_type, 6);
  EXPECT_TRUE(lf::user_legends);
  // The file written by the read above is read again. The store still holds one pattern, so a
  // total of 2 shows that the scans replace it rather than being added.
  ASSERT_TRUE(read("two.uxd", 56)) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_EQ(lp::nombre_de_points(2), 2);
  // The _START of the second scan begins a new grid at 20.0. Its header has no _STEPTIME, and the
  // monitor of 2.0 is the value carried over from the first header.
  EXPECT_FLOAT_EQ(lp::X(1, 2), 20.0f);
  EXPECT_EQ(lp::Moniteur(2), 2.0f);

  // DQL: X, then Y before the last comma.
  lp::nb_patterns = 0;
  ASSERT_TRUE(read("f.dql", "Alpha1=1.789\n[Data]\nAngle,Counts,Esd\n10.0,250,3\n10.1,0,0\n")) << lp::message;
  EXPECT_EQ(lp::Y(1, 1), 250.0f);
  // Sigma is the root of the counts, 15.81 for 250, and not the 3 of the Esd column. A zero count
  // gives a zero sigma.
  EXPECT_NEAR(lp::sigma(1, 1), 15.81f, 0.01f);
  EXPECT_EQ(lp::sigma(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.789f);
}

// Two scans of 1 s and 4 s a step over 10-20 and 19-30 degrees merged at their mean time.
TEST_F(LumeoUxd, ConstantTimeNormalisationMergesTheScans) {
  // 41 points at 0.25 cover 10 to 20 degrees and 45 points cover 19 to 30. The second header
  // leaves out _STEPSIZE, so the step of the first holds for both.
  std::string text = "_STEPSIZE=0.25\n_START=10.0\n_STEPTIME=1.0\n_COUNTS\n";
  for (int i = 0; i < 41; ++i) text += "100\n";
  text += "; (Data for Range number 2)\n_START=19.0\n_STEPTIME=4.0\n_COUNTS\n";
  for (int i = 0; i < 45; ++i) text += "400\n";
  ASSERT_TRUE(read("scans.uxd", text, 56)) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  lf::constant_time_normalization("CMD");
  ASSERT_TRUE(lp::ok) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 2) << "a command file keeps the scans";
  std::ifstream in("scans_INSTRM10.dat");
  std::vector<std::vector<float>> points;
  std::string mean_line;
  for (std::string line; std::getline(in, line);) {
    // The mean time is looked for before lines starting with '!' are skipped, so that it is found
    // even on a comment line.
    if (line.find("constant acquisition time") != std::string::npos) mean_line = line;
    if (line[0] == '!') continue;
    std::istringstream s(line);
    std::vector<float> v;
    for (float x; s >> x;) v.push_back(x);
    points.push_back(v);
  }
  // Mean time over all points: (41 * 1 s + 45 * 4 s) / 86 = 2.56977 s.
  const float mean = 221.0f / 86.0f;
  EXPECT_NE(mean_line.find("2.56977 sec."), std::string::npos) << mean_line;
  // 41 + 45 points less the five angles common to both scans, 19.0 to 20.0, leave 81.
  ASSERT_EQ(points.size(), 81u);
  for (const auto& p : points) {
    // Counts per unit time times the mean time, point by point; the five common angles averaged.
    const bool both = p[0] >= 19.0f - 1e-4f && p[0] <= 20.0f + 1e-4f;
    const float expected = both ? mean * (100.0f / 1.0f + 400.0f / 4.0f) / 2.0f : mean * 100.0f;
    EXPECT_NEAR(p[1], expected, 1.0e-3f) << p[0];
  }
  EXPECT_NEAR(points.back()[0], 30.0f, 1.0e-4f);
  EXPECT_NEAR(points.back()[2], mean * 20.0f / 4.0f, 1.0e-3f) << "sigma: the root of the counts over the time";

  // Without the command-file option the merged file replaces the scans.
  lf::numero_format = 56;
  lf::constant_time_normalization("");
  ASSERT_TRUE(lp::ok) << lp::message;
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 81);
  // Only for the multi-scan formats.
  lf::numero_format = 13;
  lf::constant_time_normalization("CMD");
  EXPECT_EQ(lp::message, "This routine is adapted for multiscans data files !");
}

TEST_F(LumeoUxd, FailuresLeaveTheStoreAsItWas) {
  // The baseline of two points, 5 and 6, that each failing read below must leave in place.
  ASSERT_TRUE(read("good.uxd", "_START=1\n_STEPSIZE=1\n_COUNTS\n5 6\n"));
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"head.uxd", "_START=1\n", "! Erroneous format !"},
      {"value.uxd", "_START=x\n_COUNTS\n1\n", "Error reading the value (line 1)"},
      {"data.uxd", "_START=1\n_COUNTS\n1 2\n3 y\n", "n = 4 (line 4)"},
      {"limit.uxd", "_STEPCOUNT=99999999\n_COUNTS\n1\n", "Please increase MaxPoints"},
      {"nodata.dql", "Alpha1=1.5\n", ""},
      {"comma.dql", "[Data]\nA,B\n10.0;250\n", "Error reading the X and Y of the line (line 3)"},
      {"a.txt", "1 2\n", "Extension and data file format not compatible"},
  };
  for (const auto& c : cases) {
    // Cleared so that the message of the case before cannot satisfy this one.
    lp::message.clear();
    EXPECT_FALSE(read(c.name, c.text)) << c.name;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << c.name << ": " << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << c.name;
    EXPECT_EQ(lp::nombre_de_points(1), 2) << c.name;
    EXPECT_EQ(lp::Y(2, 1), 6.0f) << c.name;
  }
  lumeo_settings::data_cps_given = lumeo_settings::data_cps = true;
  // Counts per second need a division by the step time, so a time of zero is refused once that
  // unit is asked for.
  EXPECT_FALSE(read("time.uxd", "_START=1\n_STEPSIZE=1\n_STEPTIME=0\n_COUNTS\n5 6\n"));
  EXPECT_EQ(lp::message, " \"STEP_TIME\" item not defined in the .UXD file !");
  lumeo_settings::data_cps_given = false;
}

}  // namespace
