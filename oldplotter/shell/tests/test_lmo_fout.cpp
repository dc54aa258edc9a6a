// The pattern writers: the Y edit descriptor, the .XY file and the INSTRM=0
// grid file read back by the library's pattern readers (the refinement
// program's observed-data readers) and by the plotter's own, the single scans
// with their buffer file, and a write that fails.
#include <gtest/gtest.h>

#include "latx_diffraction_patterns.h"
#include "lmo_file.h"
#include "lmo_fout.h"
#include "lumeo_params.h"
#include "store_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace lo = lmo_fout;
namespace dp = latx_diffraction_patterns;

class LumeoWriters : public lumeo_store_testing::LumeoStoreTest {
 protected:
  void SetUp() override {
    LumeoStoreTest::SetUp();
    lf::nb_files_on_screen = lf::num_file_on_screen = 0;
    lp::nb_patterns = 0;
    lo::save_x_start = -1.0e30f, lo::save_x_end = 1.0e30f;
    lo::save_header = lo::save_sigma = true;
  }
  bool read(const std::string& name, int format = 1) {
    lf::numero_format = format;
    lf::data_file_name = name;
    lf::lecture_fichier();
    return lp::ok;
  }
};

using lumeo_store_testing::lines_of;

TEST(LumeoYFormat, OneDecimalFewerPerDecade) {
  const std::pair<float, const char*> cases[] = {{1.0f, "F18.8"},  {0.5f, "F18.8"},   {2.0e8f, "F18.8"},
                                                 {9.99f, "F18.8"}, {500.0f, "F16.6"}, {5.0e7f, "F11.1"},
                                                 {0.0f, "F18.8"},  {-3.0f, "F18.8"},  {1.0e8f, "F10.0"}};
  for (const auto& [factor, format] : cases) EXPECT_EQ(lo::get_yformat(factor), format) << factor;
}

TEST_F(LumeoWriters, XYFileReadsBackThroughTheLibraryAndThePlotter) {
  fs::copy_file(std::string(SUITE_TEST_DATA) + "/x3lactos.xye", "x3lactos.xye");
  ASSERT_TRUE(read("x3lactos.xye")) << lp::message;
  lo::save_as_xy_file("CMD", "", 1.0f);
  ASSERT_TRUE(lp::ok) << lp::message;
  ASSERT_TRUE(fs::exists("x3lactos_xye.XY"));
  const auto lines = lines_of("x3lactos_xye.XY");
  EXPECT_EQ(lines[0], "! Initial file:   x3lactos.xye");
  EXPECT_EQ(lines[1], "! Initial format:   1");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "! REM : data have been multiplied by     1.0000"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "!     X         Y        sig_Y"), lines.end());
  const int n = lp::nombre_de_points(1);
  EXPECT_EQ(lo::NPTS, n);

  dp::Diffraction_Pattern pattern;
  const bool want_std_dev = true;
  dp::Read_Pattern_File("x3lactos_xye.XY", pattern, "XYSIGMA", nullptr, &want_std_dev);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(pattern.npts, n);
  for (int i = 1; i <= n; ++i) {
    ASSERT_NEAR(pattern.x(i), lp::X(i, 1), 5.0e-5f) << i;
    ASSERT_NEAR(pattern.y(i), lp::Y(i, 1), 5.0e-6f * std::max(1.0, std::fabs(lp::Y(i, 1)))) << i;
    ASSERT_NEAR(pattern.sigma(i), lp::sigma(i, 1), 5.0e-6f * std::max(1.0, lp::sigma(i, 1))) << i;
  }
  // The plotter reads it back as the same pattern.
  ASSERT_TRUE(read("x3lactos_xye.XY")) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(2), n);
  for (int i = 1; i <= n; i += 97) EXPECT_NEAR(lp::Y(i, 2), lp::Y(i, 1), 1.0e-4f) << i;

  // Without sigmas and in a range: a blank, X in 10 columns and Y in 15 (26 in all). The pattern
  // is the last one read.
  lo::save_sigma = false;
  lo::save_x_start = 20.0f, lo::save_x_end = 21.0f;
  lo::save_as_xy_file("CMD", "", 1.0f);
  const auto ranged = lines_of("x3lactos_xye_XY.XY");
  EXPECT_EQ(ranged.back().size(), 26u) << ranged.back();
  EXPECT_EQ(std::count_if(ranged.begin(), ranged.end(), [](const std::string& l) { return l[0] != '!'; }), lo::NPTS);
  EXPECT_GT(lo::NPTS, 10);
}

TEST_F(LumeoWriters, InstrmZeroGridOfTheRefinementProgram) {
  // 1001 points from 10 to 110 of a smooth profile.
  {
    std::ofstream out("p.xy");
    for (int i = 0; i <= 1000; ++i) {
      const double x = 10.0 + 0.1 * i;
      out << x << " " << 1000.0 + 400.0 * std::sin(x / 7.0) << "\n";
    }
  }
  ASSERT_TRUE(read("p.xy")) << lp::message;
  lf::plot_title = "smooth";
  lo::save_as_instrm_0_file("CMD");
  ASSERT_TRUE(lp::ok) << lp::message;
  // The grid of the pattern's own step keeps its points.
  EXPECT_NEAR(lo::save_x_step, 0.1f, 1.0e-6f);
  EXPECT_EQ(lo::NPTS, 1001);
  EXPECT_NEAR(lo::save_x_end, 110.0f, 1.0e-3f);
  const auto lines = lines_of("p_INSTRM0.dat");
  EXPECT_EQ(lines[0], "! INSTRM_0 file created by Lumeo:");

  // The library's free-format reader and the plotter's INSTRM=0 reader give the grid and the counts.
  dp::Diffraction_Pattern pattern;
  dp::Read_Pattern_File("p_INSTRM0.dat", pattern, "FreeFormat");
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(pattern.npts, 1001);
  ASSERT_TRUE(read("p_INSTRM0.dat", 2)) << lp::message;
  ASSERT_EQ(lp::nombre_de_points(2), 1001);
  for (int i = 1; i <= 1001; ++i) {
    const double x = 10.0 + (i - 1) * 0.1;
    ASSERT_NEAR(pattern.x(i), x, 1.0e-3) << i;
    ASSERT_NEAR(lp::X(i, 2), x, 1.0e-3) << i;
    ASSERT_NEAR(pattern.y(i), 1000.0 + 400.0 * std::sin(x / 7.0), 1.0) << i;
    ASSERT_EQ(lp::Y(i, 2), pattern.y(i)) << i;
  }
  EXPECT_EQ(lf::plot_title, "smooth");

  // 35 points give 35 values: three lines of ten and one of five; halves round up.
  for (float level : {2.5f, -2.5f}) {
    {
      std::ofstream out("c.xy");
      for (int i = 0; i < 35; ++i) out << 1 + i << " " << level << "\n";
    }
    ASSERT_TRUE(read("c.xy")) << lp::message;
    lo::save_as_instrm_0_file("CMD");
    const auto c = lines_of("c_INSTRM0.dat");
    ASSERT_GE(c.size(), 3u);
    const std::string value = level > 0 ? "       3" : "      -2";
    EXPECT_EQ(c[c.size() - 1], value + value + value + value + value);
    for (std::size_t k = 2; k <= 4; ++k) EXPECT_EQ(c[c.size() - k].size(), 80u);
  }
}

TEST_F(LumeoWriters, SingleScansAndTheirBufferFile) {
  for (int patterns : {9, 10}) {
    lp::nb_patterns = 0;
    for (int k = 1; k <= patterns; ++k) {
      std::ofstream("scan.xy") << "10 " << 100 * k << "\n11 " << 4 * k << "\n";
      ASSERT_TRUE(read("scan.xy")) << lp::message;
      lp::data_file_features(k).file_name = "scan.xy";
    }
    lp::Temperature(2) = 295.5f;
    lo::save_as_single_scans();
    ASSERT_TRUE(lp::ok) << lp::message;
    const auto list = lines_of("scan_scans.buf");
    ASSERT_EQ(static_cast<int>(list.size()), patterns);
    EXPECT_EQ(list[0], patterns == 9 ? "scan_s1.dat" : "scan_s01.dat");
    EXPECT_EQ(list[1], std::string(patterns == 9 ? "scan_s2.dat" : "scan_s02.dat") + "      295.50");
    EXPECT_EQ(list.back(), patterns == 9 ? "scan_s9.dat" : "scan_s10.dat");
  }
  // A scan file is an INSTRM=10 file: X, Y and sigma, read back by the library's reader.
  dp::Diffraction_Pattern pattern;
  const bool want_std_dev = true;
  dp::Read_Pattern_File("scan_s10.dat", pattern, "XYSIGMA", nullptr, &want_std_dev);
  ASSERT_FALSE(dp::Err_Pattern) << dp::Err_Pattern_Mess;
  ASSERT_EQ(pattern.npts, 2);
  EXPECT_EQ(pattern.y(1), 1000.0f);
  EXPECT_NEAR(pattern.sigma(2), std::sqrt(40.0f), 1.0e-5f);
  const auto scan = lines_of("scan_s02.dat");
  EXPECT_EQ(scan[2], "! SCAN #:               2");
  EXPECT_EQ(scan[8], "! TEMPERATURE         295.50");
}

TEST_F(LumeoWriters, AWriteThatFailsLeavesWhatWasThere) {
  std::ofstream("a.xy") << "1 10\n2 20\n";
  ASSERT_TRUE(read("a.xy"));
  fs::create_directory("a_xy.XY");  // the file to write cannot replace a folder
  lp::run_failed = false;
  lo::save_as_xy_file("CMD", "", 1.0f);
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::message, "! The file a_xy.XY cannot be written: is a directory !");
  EXPECT_TRUE(fs::is_directory("a_xy.XY"));
  EXPECT_FALSE(fs::exists("a_xy.XY.part"));
  EXPECT_TRUE(lp::run_failed);
  // Two points make the INSTRM=0 grid of their own step.
  lo::save_as_instrm_0_file("CMD");
  EXPECT_TRUE(lp::ok);
  EXPECT_EQ(lines_of("a_INSTRM0.dat").back(), "      10      20");
}

}  // namespace
