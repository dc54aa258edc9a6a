// lumeo's inputs of the indexing programs run as the program: the automatic peak search on the
// lead sulphate X-ray pattern, the .cfd file written from its peaks and celfind06 started on it
// from lumeo, which must find the orthorhombic cell of lead sulphate, the TREOR .inp file and
// the ITO and McMaille inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

int run_lumeo(const std::vector<std::string>& arguments, const std::vector<std::string>& set) {
  const fs::path dir = suite_testing::scratch_path();
  suite_testing::in_scratch_dir here;
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = {"LUMEO=" + dir.string(), "HOME=" + dir.string()};
  env.insert(env.end(), set.begin(), set.end());
  return suite_testing::run_program("/bin/sh", args, {.set = env, .timeout_seconds = 60});
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LumeoIndexingInputs, PeaksFoundInTheLeadSulphatePatternAreIndexedByCelfind06) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* name : {"lumeo.set", "pbso4.cfd", "pbso4.ucp", "pbso4.ito", "pbso4_mcmy.dat", "pbso4_background.xy"})
    fs::remove(dir / name);
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.XRA", dir / "PBSO4.XRA", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "xy.cmd") << "FILE PBSO4.XRA 11\nSAVE_AS_XY\n";
  ASSERT_EQ(run_lumeo({"xy.cmd"}, {}), 0) << suite_testing::read_file(dir / "errors.txt");
  // The pattern from 10 to 60 degrees, where the search finds fewer peaks than the fit's limit.
  {
    std::ofstream xy(dir / "pbso4.xy");
    for (const std::string& line : lines_of(dir / "PBSO4_XRA.XY")) {
      double x = 0.0;
      if (line.empty() || line[0] == '!' || ((std::istringstream(line) >> x) && x >= 10.0 && x <= 60.0))
        xy << line << "\n";
    }
  }
  const char* const cfd = "\"Input parameters for CELFIND\"";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       // Peak threshold 0.05, Cu Kalpha1/Kalpha2 doublets.
                                       "command 0 401\ntext \"\" 2 0.05\ncheck \"\" 8\nbutton \"\" 16\n"
                                       "button \"Lumeo message: Automatic peaks search results:\" 1\n"
                                       // 20 lines, orthorhombic, volume up to 500, Cu Kalpha1.
                                       "command 0 411\n"
                                    << "text " << cfd << " 4 20\ncheck " << cfd << " 14\ntext " << cfd
                                    << " 31 500\ntext " << cfd << " 34 1.540598\nbutton " << cfd
                                    << " 51\n"
                                       "button \"Lumeo message:\" 1\n"
                                       // No editor; run celfind06.
                                       "button \"\" 2\nbutton \"\" 1\n"
                                       // The TREOR input with no monoclinic limit, not edited and not run.
                                       "command 0 412\nbutton \"Lumeo message\" 1\ntext \"Input parameters for TREOR\" 11 0\n"
                                       "button \"Input parameters for TREOR\" 22\nbutton \"Lumeo message:\" 1\n"
                                       "button \"\" 2\nbutton \"\" 2\n"
                                       // The ITO and McMaille inputs with their zero shifts.
                                       "command 0 413\ntext \"Input parameters for ITO\" 7 0.01\n"
                                       "button \"Input parameters for ITO\" 8\nbutton \"Lumeo message:\" 1\n"
                                       "command 0 414\ntext \"Input parameters for McMaille\" 7 -0.02\n"
                                       "button \"Input parameters for McMaille\" 8\nbutton \"Lumeo message:\" 1\n"
                                       "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  // With the help files on, the guides of the indexing front ends are shown beside their dialogs:
  // CELFIND's, and a message for TREOR's, which is missing.
  fs::create_directories(dir / "docs");
  fs::remove(dir / "docs" / "treor.ins");
  std::ofstream(dir / "docs" / "wcelfind04.ins") << "guide\n";
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n help_files = y\n";
  const std::string path = fs::path(CELFIND06_PROGRAM).parent_path().string() + ":" + std::getenv("PATH");
  ASSERT_EQ(run_lumeo({"pbso4.xy"}, {"PATH=" + path, "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()}), 0)
      << suite_testing::read_file(dir / "errors.txt");

  // The background points of the search, kept beside the data file for celfind06.
  ASSERT_TRUE(fs::exists(dir / "background.xy"));
  EXPECT_EQ(suite_testing::read_file(dir / "pbso4_background.xy"), suite_testing::read_file(dir / "background.xy"));
  const std::vector<std::string> lines = lines_of(dir / "pbso4.cfd");
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[0], "# Input file for WCELFIND06 (created by Lumeo)");
  EXPECT_EQ(lines[2], "! DATA FILE: pbso4.xy");
  EXPECT_EQ(lines[4], "! WAVE:   1.54060  1.54439   0.5");
  EXPECT_EQ(lines[6].substr(0, 32), "  20   2   0   0   0   1   0   0");
  EXPECT_EQ(lines[6].find('!'), 54u) << "the comment in column 55";
  EXPECT_EQ(lines[8].substr(0, 9), "  1.54060");
  EXPECT_EQ(lines[9].substr(0, 38), "    0.030   10.000   0   0   1   0   2") << "ISUP 2: the searched peaks";
  // Every peak of the search, position, intensity and background, as in peak.aps.
  int peaks = 0;
  for (const std::string& line : lines_of(dir / "peak.aps"))
    if (!line.empty() && line[0] != '!') ++peaks;
  EXPECT_EQ(static_cast<int>(lines.size()) - 10, peaks);

  // The TREOR input: the same peaks, a blank line, then the keywords (no MONO for BETAmax 0).
  const std::vector<std::string> inp = lines_of(dir / "pbso4.inp");
  ASSERT_EQ(static_cast<int>(inp.size()), 4 + peaks + 1 + 6) << suite_testing::read_file(dir / "pbso4.inp");
  EXPECT_EQ(inp[0], "! DATA FILE: pbso4.xy");
  EXPECT_EQ(inp[4], lines[10]);
  EXPECT_EQ(inp[4 + peaks], " ");
  const std::vector<std::string> keywords(inp.end() - 6, inp.end());
  EXPECT_EQ(keywords, (std::vector<std::string>{"  CHOICE=3,", "  WAVE= 1.54060,", "  VOL=  1500.,", "  CEM=  20.,",
                                                "  MERIT=  10.,", "  END*"}));

  // ITO and McMaille: the positions of the search, and its intensities for McMaille, read back.
  std::vector<std::array<double, 2>> searched;
  for (const std::string& line : lines_of(dir / "peak.aps")) {
    std::array<double, 2> peak{};
    if (!line.empty() && line[0] != '!' && (std::istringstream(line) >> peak[0] >> peak[1])) searched.push_back(peak);
  }
  const std::vector<std::string> ito = lines_of(dir / "pbso4.ito");
  ASSERT_EQ(ito.size(), searched.size() + 5) << suite_testing::read_file(dir / "pbso4.ito");
  EXPECT_EQ(ito[1], "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0");
  EXPECT_EQ(ito[2], "   0.01000   4.00000  14.00000   0.00000");
  EXPECT_EQ(ito[ito.size() - 2], "0.0 ");
  EXPECT_EQ(ito.back(), "END");
  const std::vector<std::string> mcmaille = lines_of(dir / "pbso4_mcmy.dat");
  ASSERT_EQ(mcmaille.size(), searched.size() + 4) << suite_testing::read_file(dir / "pbso4_mcmy.dat");
  {
    double wave = 0.0, zero = 0.0;
    int grid = 0;
    std::istringstream(mcmaille[2]) >> wave >> zero >> grid;
    EXPECT_NEAR(wave, 1.540598, 1e-6);
    EXPECT_NEAR(zero, -0.02, 1e-9);
    EXPECT_EQ(grid, 3);
  }
  for (std::size_t i = 0; i < searched.size(); ++i) {
    double position = 0.0, intensity = 0.0, mc_position = 0.0;
    std::istringstream(ito[3 + i]) >> position;
    std::istringstream(mcmaille[4 + i]) >> mc_position >> intensity;
    EXPECT_NEAR(position, searched[i][0], 1e-3) << i;
    EXPECT_NEAR(mc_position, searched[i][0], 1e-3) << i;
    EXPECT_NEAR(intensity, searched[i][1], 1e-2 + 1e-5 * searched[i][1]) << i;
  }

  bool orthorhombic = false;
  int number = 0;
  for (const std::string& line : lines_of(dir / "pbso4.ucp")) {
    std::istringstream in(line);
    std::array<float, 6> cell{};
    std::string system;
    if (++number <= 6 || !(in >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5] >> system) ||
        system != "Orthorh.")
      continue;
    std::sort(cell.begin(), cell.begin() + 3);
    orthorhombic = orthorhombic || (std::abs(cell[0] - 5.398f) < 0.02f && std::abs(cell[1] - 6.958f) < 0.02f &&
                                    std::abs(cell[2] - 8.478f) < 0.02f);
  }
  EXPECT_TRUE(orthorhombic) << suite_testing::read_file(dir / "pbso4.ucp");
}

}  // namespace
