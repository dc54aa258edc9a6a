// lumeo's microstructure and sequential plots run as the program: a table of
// the refinement program is opened with its plot-kind dialog, turned into the
// average size-strain plot and saved, then back into the Williamson-Hall plot
// and saved again; the saved files hold the transform of the table and its
// points back. The summary of a sequential run of the refinement program is
// plotted from its selection dialog.
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Records of the refinement program's table (9F10.4, F10.2, F10.4, 3I6, 2X, 3F8.4, 2F10.2, F10.4):
// d* 0.25 and 0.5, beta* 2.75 and 3.0; then the blank line before its summary.
const char* const table =
    "!  MICRO-STRUCTURAL ANALYSIS FROM QUARVEL (still under development!)\n"
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size"
    " Max-strain    h     k     l\n"
    "    0.2500    0.1000    0.0800    0.0500    0.0200    1.1000    1.9250    2.7500    3.0250    363.64"
    "    0.0500     1     0     0   22.2062  0.1200  0.4000   1000.00    990.00    2.7500\n"
    "    0.5000    0.1000    0.0800    0.0500    0.0200    1.2000    2.1000    3.0000    3.3000    333.33"
    "    0.0500     2     0     0   45.3061  0.1200  0.4000   1000.00    990.00    3.0000\n"
    "\n"
    "  Average apparent size   and standard deviation (anisotropy):    400.00 (     0.00)\n";

// The points of a saved file: X, Y and, when given, h k l on each line after its three head lines.
std::vector<std::array<double, 5>> saved_points(const fs::path& file) {
  std::istringstream in(suite_testing::read_file(file));
  std::string line;
  for (int head = 0; head < 3; ++head) std::getline(in, line);
  std::vector<std::array<double, 5>> points;
  while (std::getline(in, line)) {
    std::array<double, 5> p = {};
    const int n = std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &p[0], &p[1], &p[2], &p[3], &p[4]);
    if (n == 2 || n == 5) points.push_back(p);
  }
  return points;
}

// Runs lumeo in the scratch folder, driven by its event script script.txt there; its status.
int run_script() {
  const fs::path dir = suite_testing::scratch_path();
  suite_testing::in_scratch_dir here;
  return suite_testing::run_program(
      "/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM},
      {.set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
       .timeout_seconds = 60});
}

TEST(LumeoMicrostructure, TheTableIsPlottedConvertedAndSavedInBothKinds) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"size_strain.ASS", "back.WHP", "lumeo.set"}) fs::remove(dir / name);
  std::ofstream(dir / "small.mic") << table;
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       "command 0 105\nfile " << (dir / "small.mic").string()
                                    << "\nbutton \"- Select microstructural plot -\" 3\n"
                                       "grab window 0 " << shots << "/lumeo_williamson_hall.png\n"
                                       "command 0 510\ncommand 0 511\nfile " << (dir / "size_strain.ASS").string()
                                    << "\ncommand 0 508\ncommand 0 509\nfile " << (dir / "back.WHP").string()
                                    << "\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  ASSERT_EQ(run_script(), 0) << suite_testing::read_file(dir / "errors.txt");
  EXPECT_GT(QImage(QString::fromStdString(shots + "/lumeo_williamson_hall.png")).width(), 300);
  const auto ass = saved_points(dir / "size_strain.ASS");
  ASSERT_EQ(ass.size(), 2u) << suite_testing::read_file(dir / "size_strain.ASS");
  const double d_star[] = {0.25, 0.5}, beta[] = {2.75, 3.0}, h[] = {1, 2};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(ass[i][0], beta[i] / (d_star[i] * d_star[i]), 1e-4);
    EXPECT_NEAR(ass[i][1], std::pow(beta[i] / d_star[i], 2.0), 1e-4);
    EXPECT_EQ(ass[i][2], h[i]);
  }
  EXPECT_NE(suite_testing::read_file(dir / "size_strain.ASS").find("! (beta_star / d_star)**2) = f[beta_star"),
            std::string::npos);
  const auto whp = saved_points(dir / "back.WHP");
  ASSERT_EQ(whp.size(), 2u) << suite_testing::read_file(dir / "back.WHP");
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(whp[i][0], d_star[i], 1e-5);
    EXPECT_NEAR(whp[i][1], beta[i], 1e-5);
  }
}

// The pixels in the middle of the picture, inside the plot frame where only curves are drawn, that
// are not white.
int drawn_pixels_inside(const QImage& image) {
  int count = 0;
  for (int y = image.height() * 35 / 100; y < image.height() * 75 / 100; ++y)
    for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++count;
  return count;
}

TEST(LumeoMicrostructure, TheSummaryOfASequentialRunIsPlottedFromItsDialog) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN", "pbso4.seq", "pb1.CWN", "pb2.CWN", "lumeo.set"})
    fs::remove(dir / file);
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
    fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / file, dir / file);
  suite_testing::in_scratch_dir here;
  for (const char* copy : {"pb1.CWN", "pb2.CWN"}) fs::copy_file(dir / "PBSO4.CWN", dir / copy);
  const std::vector<std::string> sequence = {"seq", "pbso4", "pb.CWN", "1", "2", "y", "n", "n", "n", "n", "n"};
  ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, sequence, {.output = "screen.txt", .timeout_seconds = 60}), 0);
  ASSERT_TRUE(fs::exists(dir / "pbso4.seq"));
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  // Background left out: chi-square, the two R-factors, volume, fraction, zero and scale; the
  // scale (7) ticked; the external parameters are all 0, so the file order is used.
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 919\nfile "
                                    << (dir / "pbso4.seq").string()
                                    << "\nbutton \"Lumeo \\ Plot of SEQ file parameters:\" 2\n"
                                       "check \"SEQ file: pbso4.seq\" 7\nbutton \"SEQ file: pbso4.seq\" 12\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_seq.png\ncommand 0 126\nfile " << (dir / "seq.pgf").string()
                                    << "\nbutton \"Lumeo message:\" 1\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  ASSERT_EQ(run_script(), 0) << suite_testing::read_file(dir / "errors.txt");
  const QImage picture(QString::fromStdString(shots + "/lumeo_seq.png"));
  ASSERT_GT(picture.width(), 300);
  // The scale of each of the two files with its error bar, the points not joined: the curve's line
  // style is 0, whatever the settings give.
  EXPECT_GT(drawn_pixels_inside(picture), 20);
  int between = 0;
  for (int y = picture.height() * 35 / 100; y < picture.height() * 75 / 100; ++y)
    for (int x = picture.width() * 35 / 100; x < picture.width() * 65 / 100; ++x)
      between += picture.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_EQ(between, 0);
  const std::string plot = suite_testing::read_file(dir / "seq.pgf");
  EXPECT_NE(plot.find("#             STYLE :      0\n"), std::string::npos) << plot;
}

// The size of the first reflection of the list along the run; the reflection toolbar, shown with
// the plot, steps to the next one (the step is logged).
TEST(LumeoMicrostructure, TheSizeOfAReflectionAlongASequentialRun) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  {
    std::ofstream out(dir / "run_seq.mic");
    out << "# Sequential Quarvel: \n# Number of data files:  2\n";
    for (int k = 1; k <= 2; ++k) out << "#\n#  MIC file: run" << k << ".mic\n" << table;
  }
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 922\nfile "
                                    << (dir / "run_seq.mic").string()
                                    << "\nbutton \"Select reflexion to plot:\" 6\ngrab window 0 " << shots
                                    << "/lumeo_seq_mic.png\ncommand 0 2014\ncommand 0 16385\nbutton \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  ASSERT_EQ(run_script(), 0) << suite_testing::read_file(dir / "errors.txt");
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_NE(log.find("> Size of (   2   0   0)\n"), std::string::npos) << log;
  const QImage picture(QString::fromStdString(shots + "/lumeo_seq_mic.png"));
  ASSERT_GT(picture.width(), 300);
  EXPECT_GT(drawn_pixels_inside(picture), picture.width() / 4) << "the size curve is drawn across the frame";
}

}  // namespace
