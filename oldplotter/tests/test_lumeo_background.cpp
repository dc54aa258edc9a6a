// lumeo's background commands and satellite search run as the program, driven by the kit's event
// script: the background of a pattern found, interpolated and subtracted, and the satellites of a
// refinement's calculated profile searched on its difference curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Runs the program inside the folder and gives its exit status. The caller must have written
// script.txt there first, since the run is driven by it. What the program prints goes to
// output.txt, which the tests show when the status is not 0.
int run_lumeo(const fs::path& dir, const std::vector<std::string>& arguments) {
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  return suite_testing::run_program(
      LUMEO_PROGRAM, arguments,
      {.output = (dir / "output.txt").string(),
       .set = {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string(), "LUMEO=" + dir.string(), "HOME=" + dir.string()},
       .timeout_seconds = 60});
}

// Skips empty lines and those starting with '!'. Rows may differ in length, so a caller that needs
// a column has to know or check that it is there.
std::vector<std::vector<double>> rows_of(const fs::path& file) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream fields(line);
    std::vector<double> row;
    // Reading stops at the first field that is not a number, so text after the figures is dropped,
    // and a line that starts with text gives an empty row.
    for (double v = 0.0; fields >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The folder named by LUMEO_SHOTS when it is set, otherwise the test's own; it is not created
// here.
std::string shots_folder(const fs::path& dir) {
  return std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
}

TEST(LumeoBackground, TheBackgroundIsFoundInterpolatedAndSubtracted) {
  const fs::path dir = suite_testing::scratch_path() / "background";
  fs::create_directories(dir);
  // The folder may survive from an earlier run, so old results go first: the checks below must
  // read what this run wrote. Removing a file that is absent is no error.
  fs::remove(dir / "background.xy"), fs::remove(dir / "lumeo.log");
  const auto line = [](double x) { return 100.0 + 2.0 * x; };
  {
    std::ofstream xy(dir / "peaks.xy");
    for (int i = 0; i <= 2500; ++i) {
      // 2.7726 is 4 ln 2, which makes 0.3 the full width at half height: at x = 25.15, u1 is 0.5
      // and the first peak adds 400 of its 800.
      const double x = 10.0 + 0.02 * i, u1 = (x - 25.0) / 0.3, u2 = (x - 40.0) / 0.3;
      xy << x << " " << line(x) + 800.0 * std::exp(-2.7726 * u1 * u1) + 400.0 * std::exp(-2.7726 * u2 * u2) << "\n";
    }
  }
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  const std::string interpolation = "\"Select your interpolation type:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       // The points found automatically, then a linear background.
                                       "command 0 621\nbutton \"Select your background selection:\" 3\n"
                                       "button \"\" 6\ncommand 0 622\nbutton "
                                    << interpolation << " 3\ngrab window 0 " << shots_folder(dir)
                                    << "/lumeo_data_minus_background.png\n"
                                       "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  ASSERT_EQ(run_lumeo(dir, {"peaks.xy"}), 0) << suite_testing::read_file(dir / "output.txt");
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_NE(log.find("> Background points selection:\n    . automatic background points selection\n"),
            std::string::npos)
      << log;
  // Each line of the log begins with a blank.
  EXPECT_NE(log.find("> Remove background contribution:\n"
                     "    . background points determination by linear interpolation\n"
                     "    . data - background calculation\n"),
            std::string::npos)
      << log;
  const auto points = rows_of(dir / "background.xy");
  ASSERT_GE(points.size(), 20u);
  // The tolerance is tight enough to reject points on a peak: at x = 25.45 the first one still
  // adds about 1.6 to the line.
  for (const auto& p : points) EXPECT_NEAR(p[1], line(p[0]), 0.5) << p[0];
}

TEST(LumeoBackground, SatellitesAreSearchedOnTheDifferenceCurveOfARefinement) {
  const fs::path dir = suite_testing::scratch_path() / "satellites";
  fs::create_directories(dir);
  for (const char* name : {"peak.aps", "background.xy", "pbso4.prf"}) fs::remove(dir / name);
  // A one-cycle refinement of the lead sulphate neutron pattern gives the calculated profile.
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.CWN", dir / "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
  {
    std::ifstream in(fs::path(LUMEO_EXAMPLES) / "pbso4" / "pbso4.pcr");
    std::ofstream out(dir / "pbso4.pcr");
    for (std::string text; std::getline(in, text);) {
      // Only a line beginning with this text is changed. Three characters replace three, \" 25\"
      // becoming \"  1\", so the rest of the line keeps its columns.
      if (text.rfind(" 25  0.10", 0) == 0) text.replace(0, 3, "  1");
      out << text << "\n";
    }
  }
  {
    // The block ends this object's life before run_lumeo makes its own. The refinement is given a
    // bare name, so it has to run in the folder holding the copied files.
    suite_testing::in_scratch_dir here;
    fs::current_path(dir);
    ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, {.output = (dir / "qvrun.txt").string()}), 0)
        << suite_testing::read_file(dir / "qvrun.txt");
  }
  ASSERT_TRUE(fs::exists(dir / "pbso4.prf"));
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       "command 0 402\nbutton \"\" 16\n"
                                       "button \"Lumeo message: Automatic peaks search results:\" 1\n"
                                       "grab window 0 "
                                    << shots_folder(dir)
                                    << "/lumeo_satellites.png\n"
                                       "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  ASSERT_EQ(run_lumeo(dir, {"pbso4.prf"}), 0) << suite_testing::read_file(dir / "output.txt");
  EXPECT_NE(suite_testing::read_file(dir / "lumeo.log").find("> Automatic satellite  search procedure:"),
            std::string::npos);
  // The peaks and background points lie on the level of the drawn difference curve: the
  // background under the peaks near the shift the curve is lowered by, the same for all.
  const auto peaks = rows_of(dir / "peak.aps");
  ASSERT_FALSE(peaks.empty());
  const auto background = rows_of(dir / "background.xy");
  ASSERT_GE(background.size(), 2u);
  // Both limits start from the first row, which the size check above guarantees.
  double low = background[0][1], high = low;
  for (const auto& b : background) low = std::min(low, b[1]), high = std::max(high, b[1]);
  EXPECT_LT(low, 0.0) << "the difference curve is drawn below the observed pattern";
  for (const auto& p : peaks) {
    // Checked before the second and third columns are read; a row of another length ends the test.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_GT(p[1], p[2]) << p[0] << ": a peak stands above its background";
    // The band is widened by half its height on each side: limits of -300 and -280 would accept
    // backgrounds from -310 to -270.
    EXPECT_GE(p[2], low - 0.5 * (high - low)) << p[0];
    EXPECT_LE(p[2], high + 0.5 * (high - low)) << p[0];
  }
}

}  // namespace
