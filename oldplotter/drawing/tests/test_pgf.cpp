// The plot graphic files: a file the calculator writes for the plotter loads with its legends,
// pattern and points; files with a missing line or a short data block load nothing.
#include "plot_fixture.h"

#include "calc_atomdata.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_pgf.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace lumeo_plot_testing;
namespace fs = std::filesystem;

using LumeoPlotFile = LumeoPlotTest;

TEST_F(LumeoPlotFile, TheCalculatorsPlotFileLoadsWithItsLegendsAndPoints) {
  const fs::path file = suite_testing::scratch_path() / "f0.pgf";
  const std::vector<float> x = {0.0f, 0.25f, 0.5f, 0.75f};
  const std::vector<float> y = {26.0f, 20.5f, 14.25f, 10.125f};
  const std::vector<std::string> comments(4, "Fe");
  calc_atomdata::write_PGF_file(file.string(), x, y, comments, 4, "f0:Fe");
  lmo_file::data_file_name = file.string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(lp::X(i + 1, 1), x[i]);
    EXPECT_NEAR(lp::Y(i + 1, 1), y[i], 1e-4);
  }
  EXPECT_EQ(lmo_box0::main_legend, "X ray scattering factor for Fe");
  EXPECT_EQ(lp::x_legend_text, "sin(Theta)/lambda (A-1)");
  EXPECT_EQ(lmo_file::y_legend_text, "f0");
  EXPECT_EQ(lp::data_file_features(1).title, "Fe");
  EXPECT_EQ(lp::pattern_features(1).marker, 4);
  EXPECT_FLOAT_EQ(lp::pattern_features(1).size, 1.5f);

  // The loaded plot is drawn.
  OpenWindow(600, 400);
  lmo_plot::dessin();
  EXPECT_GT(lmo_grad::x_axis_max, lmo_grad::x_axis_min);
}

TEST_F(LumeoPlotFile, ABrokenFileNamesItsLineAndLoadsNothing) {
  const std::string good = "# .PGF\n# MAIN LEGEND TEXT: t\n# NUMBER OF PATTERNS: 1\n# >>>>>>>> PATTERN #: 1\n"
                           "#  NUMBER OF POINTS : 2\n#   DATA: X Y \n 1.0 2.0\n 2.0 3.0\n# END OF FILE\n";
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {good.substr(0, good.find("# END OF FILE")), "END OF FILE line missing (" },
      {"#  NUMBER OF POINTS : 2\n" + good, "PATTERN NUMBER NOT DEFINED ("},
      {good.substr(0, good.find(" 2.0 3.0")) + "# END OF FILE\n", "line 8)"},
      {good.substr(0, good.find(" 2.0 3.0")), "Missing data points: 1 of 2 read"},
      {"# PATTERN #: 1\n#   DATA: X Y \n1 2\n# END OF FILE\n", "NUMBER OF POINTS NOT DEFINED (" },
  };
  const fs::path file = suite_testing::scratch_path() / "bad.pgf";
  lmo_file::data_file_name = file.string();
  for (const auto& c : cases) {
    lp::nb_patterns = 1;
    lp::nombre_de_points(1) = 7;
    std::ofstream(file) << c.text;
    lp::message.clear();
    EXPECT_FALSE(lmo_pgf::lecture_fichier_pgf("PGF")) << c.text;
    EXPECT_NE(lp::message.find(c.message), std::string::npos) << lp::message;
    EXPECT_EQ(lp::nb_patterns, 1) << "the store is left as it was";
    EXPECT_EQ(lp::nombre_de_points(1), 7);
  }
  std::ofstream(file) << good;
  EXPECT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  EXPECT_EQ(lp::nombre_de_points(1), 2);
}

}  // namespace

namespace {

using LumeoPlotFileRoundTrip = lumeo_plot_testing::LumeoPlotTest;

TEST_F(LumeoPlotFileRoundTrip, AWrittenPlotFileReadsBackAsTheSamePlot) {
  namespace lp = lumeo_params;
  lumeo_plot_testing::LumeoPlotTest::AddCurve({10, 11, 12}, {5, 50, 7}, {255, 4, 2.5f, 1, 2});
  lumeo_plot_testing::LumeoPlotTest::AddCurve({10.5f, 11.5f}, {-3.25f, 8.125f}, {65280, 6, 3.0f, 4, 1});
  lp::data_file_features(1).file_name = "scan1.dat", lp::data_file_features(1).title = "first scan";
  lp::data_file_features(2).title = "second";
  lmo_box0::main_legend = "Two scans";
  lp::x_legend_text = "2 Theta (deg.)";
  lmo_file::y_legend_text = "Counts";
  lp::y_linear = false, lp::y_sqrt = true;
  lmo_zoom::plot_x_min = 9.5f, lmo_zoom::plot_x_max = 12.5f, lmo_zoom::plot_y_min = -4.0f, lmo_zoom::plot_y_max = 60.0f;
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = 2, lmo_plot::ipat_step = 1;
  lmo_pgf::save_as_pgf("last");
  const std::filesystem::path file = suite_testing::scratch_path() / "last.pgf";
  ASSERT_TRUE(std::filesystem::exists(file)) << lp::message;

  // Everything changed, then read back.
  lp::nb_patterns = 0;
  lp::pattern_features(1) = lp::pattern_features(2) = {};
  lmo_box0::main_legend.clear(), lp::x_legend_text.clear(), lmo_file::y_legend_text.clear();
  lp::y_linear = true, lp::y_sqrt = false;
  lmo_zoom::plot_x_min = lmo_zoom::plot_x_max = 0.0f;
  lmo_file::data_file_name = file.string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  EXPECT_EQ(lp::pattern_features(1), (lp::style_record{255, 4, 2.5f, 1, 2}));
  EXPECT_EQ(lp::pattern_features(2), (lp::style_record{65280, 6, 3.0f, 4, 1}));
  EXPECT_EQ(lp::data_file_features(1).file_name, "scan1.dat");
  EXPECT_EQ(lp::data_file_features(1).title, "first scan");
  EXPECT_EQ(lp::data_file_features(2).title, "second");
  EXPECT_EQ(lp::nombre_de_points(2), 2);
  EXPECT_FLOAT_EQ(lp::X(2, 2), 11.5f);
  EXPECT_FLOAT_EQ(lp::Y(1, 2), -3.25f);
  EXPECT_FLOAT_EQ(lp::Y(2, 1), 50.0f);
  EXPECT_EQ(lmo_box0::main_legend, "Two scans");
  EXPECT_EQ(lp::x_legend_text, "2 Theta (deg.)");
  EXPECT_EQ(lmo_file::y_legend_text, "Counts");
  EXPECT_TRUE(lp::y_sqrt);
  EXPECT_FALSE(lp::y_linear);
  EXPECT_FLOAT_EQ(lmo_zoom::plot_x_min, 9.5f);
  EXPECT_FLOAT_EQ(lmo_zoom::plot_y_max, 60.0f);
}

}  // namespace
