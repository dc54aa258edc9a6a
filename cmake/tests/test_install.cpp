// The suite as a user installs it: the build tree installed into a prefix
// outside it, and the installed programs run from there with QUARVEL unset,
// a clean HOME and a search path that holds none of the suite's programs, so
// that what they find of their data and of each other comes from the install.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

const fs::path prefix = SUITE_INSTALL_PREFIX;
const fs::path bin = prefix / SUITE_INSTALL_BINDIR;
const fs::path data = prefix / SUITE_INSTALL_DATADIR;

// The suite's deliverables: the console programs, then the graphical ones.
const std::vector<std::string> console_programs = {"qvrun",   "tabulon",   "fourier",  "faults",   "Momlist",
                                                   "Numfetch", "Propscan", "celfind06", "Modevec", "Corrinta",
                                                   "Thermex", "Radiog",    "pcrmake",  "Bodyfix"};
const std::vector<std::string> graphical_programs = {"wqvrun",  "lumeo-2006", "parmora",  "Orbiscope", "densivue",
                                                     "tridraw", "Difsim",     "sgpick",   "gnexdist",  "gmodevec",
                                                     "symtool", "gcorrinta",  "tqv",      "lumeo",     "Overlatt"};

// Copies the installed example's files into the test's scratch directory.
void copy_example(const std::string& example, const std::vector<std::string>& files) {
  for (const std::string& file : files)
    fs::copy_file(data / "examples" / example / file, suite_testing::scratch_path() / file);
}

// Runs an installed program in the scratch directory as a user would, its
// standard output into screen.txt; its exit status.
int run_installed(const std::string& program, const std::vector<std::string>& args, const std::string& input = "",
                  const std::vector<std::string>& set = {}) {
  const fs::path home = suite_testing::scratch_path() / "home";
  fs::create_directories(home);
  suite_testing::program_run how;
  how.output = suite_testing::scratch_file("screen.txt");
  if (!input.empty()) {
    how.input = suite_testing::scratch_file("answers.txt");
    std::ofstream(how.input) << input;
  }
  how.unset = {"QUARVEL", "LUMEO"};
  how.set = {"HOME=" + home.string(), "PATH=/usr/bin:/bin"};
  how.set.insert(how.set.end(), set.begin(), set.end());
  how.timeout_seconds = 300;
  const suite_testing::in_scratch_dir here;
  return suite_testing::run_program((bin / program).string(), args, how);
}

std::string scratch(const std::string& file) { return suite_testing::read_file(suite_testing::scratch_path() / file); }

TEST(Install, PutsEveryProgramInBinAndTheDataInTheSuitesShareFolder) {
  std::set<std::string> expected(console_programs.begin(), console_programs.end());
  if (SUITE_HAS_GUI) expected.insert(graphical_programs.begin(), graphical_programs.end());
  std::set<std::string> installed;
  for (const fs::directory_entry& entry : fs::directory_iterator(bin)) {
    installed.insert(entry.path().filename().string());
    EXPECT_EQ(::access(entry.path().c_str(), X_OK), 0) << entry.path();
  }
  EXPECT_EQ(installed, expected);
  EXPECT_EQ(expected.size(), SUITE_HAS_GUI ? 29u : 14u);
  for (const char* file : {"data.sfc", "Docs/magnetic_data.txt", "examples/pbso4/pbso4.pcr", "examples/pbso4/PBSO4.CWN"})
    EXPECT_TRUE(fs::is_regular_file(data / file)) << file;
  EXPECT_FALSE(fs::exists(data / "examples" / "tests")) << "the examples' tests are not installed";
}

// Every installed program answers --help with its usage and --version with one
// line, with no display, and writes nothing; a graphical program started
// without a display says so in one line and ends with status 1 (not with a
// core dump from its window kit).
TEST(Install, EveryProgramAnswersHelpAndVersionWithoutADisplay) {
  std::vector<std::string> programs = console_programs;
  if (SUITE_HAS_GUI) programs.insert(programs.end(), graphical_programs.begin(), graphical_programs.end());
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  const std::vector<std::string> no_display = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  const fs::path folder = suite_testing::scratch_path() / "run";
  fs::create_directories(folder);
  // Its standard output and error together, in a folder of its own, which must stay empty.
  const auto run = [&](const std::string& program, const std::string& option, std::string& screen) {
    suite_testing::program_run how;
    how.output = suite_testing::scratch_file("screen.txt");
    how.unset = no_display;
    how.unset.insert(how.unset.end(), {"QUARVEL", "LUMEO"});
    how.set = {"HOME=" + folder.string(), "PATH=/usr/bin:/bin"};
    how.timeout_seconds = 60;
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>&1", (bin / program).string()};
    if (!option.empty()) args.push_back(option);
    const int status = suite_testing::run_program("/bin/sh", args, how);
    fs::current_path(previous);
    screen = scratch("screen.txt");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << program << " " << option << " wrote " << left.front();
    fs::remove_all(folder);
    fs::create_directories(folder);
    return status;
  };
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    std::string screen;
    EXPECT_EQ(run(program, "--help", screen), 0) << screen;
    EXPECT_NE(lower(screen).find(lower(program)), std::string::npos) << screen;
    EXPECT_EQ(run(program, "--version", screen), 0) << screen;
    EXPECT_EQ(screen, program + " (Quarvel suite) " SUITE_VERSION "\n");
    if (std::find(graphical_programs.begin(), graphical_programs.end(), program) == graphical_programs.end()) continue;
    EXPECT_EQ(run(program, "", screen), 1) << screen;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 1) << screen;
    EXPECT_NE(screen.find("display"), std::string::npos) << screen;
  }
}

TEST(Install, QvrunRefinesTheBundledExample) {
  copy_example("pbso4", {"pbso4.pcr", "PBSO4.CWN"});
  ASSERT_EQ(run_installed("qvrun", {"pbso4"}), 0) << scratch("screen.txt");
  const std::string screen = scratch("screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_NE(scratch("pbso4.sum").find("R-factors (not corrected for background)"), std::string::npos);
}

// The README's shell blocks that start from a copy of the installed PbSO4
// example: the three stages of the main job (Installing) and the way from a
// CIF to the refined structure (Refining your own data). Each block runs as
// given, with ~/.local standing for the prefix, and ends at the refined
// structure: the R-factors and the cell that the stages reach.
TEST(Install, TheReadmesCommandsReachTheRefinedStructureFromTheInstalledExample) {
  const std::string readme = suite_testing::read_file(fs::path(SUITE_SOURCE_DIR) / "README.md");
  std::vector<std::string> blocks;
  std::istringstream in(readme);
  for (std::string line, block; std::getline(in, line);) {
    if (line.starts_with("    ")) {
      block += line.substr(4) + "\n";
      continue;
    }
    if (block.starts_with("cp -r ~/.local/share/quarvel/examples/pbso4 ")) blocks.push_back(block);
    block.clear();
  }
  ASSERT_EQ(blocks.size(), 2u) << "the main job's stages and the refinement from a CIF";
  for (std::string block : blocks) {
    SCOPED_TRACE(block);
    for (std::size_t at; (at = block.find("~/.local")) != std::string::npos;) block.replace(at, 8, prefix.string());
    const fs::path folder = suite_testing::scratch_path() / "user";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "commands.sh") << "set -e\n" << block << "pwd > " << (folder / "last.txt").string() << "\n";
    const std::string script = (folder / "commands.sh").string();
    {
      const suite_testing::in_scratch_dir here;
      fs::current_path(folder);
      suite_testing::program_run how;
      how.output = (folder / "screen.txt").string();
      how.unset = {"QUARVEL", "LUMEO"};
      how.set = {"HOME=" + (folder / "home").string(), "PATH=" + bin.string() + ":/usr/bin:/bin"};
      how.timeout_seconds = 300;
      ASSERT_EQ(suite_testing::run_program("/bin/sh", {script}, how), 0) << suite_testing::read_file(how.output);
    }
    std::string last = suite_testing::read_file(folder / "last.txt");
    last.erase(last.find_last_not_of("\n") + 1);
    // The summary of the last stage: the one whose control file the block made last.
    fs::path summary;
    for (const fs::directory_entry& entry : fs::directory_iterator(last))
      if (entry.path().extension() == ".sum" &&
          (summary.empty() || fs::last_write_time(entry.path()) > fs::last_write_time(summary)))
        summary = entry.path();
    ASSERT_FALSE(summary.empty());
    const std::string sum = suite_testing::read_file(summary);
    const std::size_t r = sum.find("R-factors (not corrected for background)");
    ASSERT_NE(r, std::string::npos) << summary;
    const std::size_t rwp = sum.find("Rwp:", r);
    ASSERT_NE(rwp, std::string::npos);
    EXPECT_LT(std::stod(sum.substr(rwp + 4, 10)), 5.0) << summary;
    const std::size_t cell = sum.find("=> Cell parameters");
    ASSERT_NE(cell, std::string::npos);
    std::istringstream values(sum.substr(sum.find('\n', cell)));
    double a = 0, sa = 0, b = 0, sb = 0, c = 0, sc = 0;
    values >> a >> sa >> b >> sb >> c >> sc;
    // The round robin's cell of PbSO4 as the neutron pattern refines it.
    EXPECT_NEAR(a, 8.4669, 0.002);
    EXPECT_NEAR(b, 5.3895, 0.002);
    EXPECT_NEAR(c, 6.9487, 0.002);
  }
}

TEST(Install, MomlistReadsTheInstalledDataBase) {
  ASSERT_EQ(run_installed("Momlist", {}, "1\n1\n455\n\n\n0\n"), 0) << scratch("screen.txt");  // Litvin number 455
  const std::string screen = scratch("screen.txt");
  EXPECT_NE(screen.find("Magnetic Group Symbols: BNS:56.369       Pc'c'n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("QUARVEL"), std::string::npos) << screen;
}

TEST(Install, FaultsSimulatesTheBundledSampleWithTheInstalledScatteringFactors) {
  copy_example("faults", {"zns.flts"});
  ASSERT_EQ(run_installed("faults", {"zns.flts"}), 0) << scratch("screen.txt");
  const std::string screen = scratch("screen.txt");
  EXPECT_NE(screen.find((data / "data.sfc").string()), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => FAULTS ended normally...."), std::string::npos) << screen;
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "zns1.dat"));
}

// densivue, driven by its event script on the offscreen platform, starts the
// fourier installed beside it on the bundled map job and shows the map.
TEST(Install, DensivueStartsTheInstalledFourier) {
  if (!SUITE_HAS_GUI) GTEST_SKIP() << "a build without the graphical programs";
  copy_example("fourier", {"pbso4.inp", "pbso4.fou"});
  const std::string picture = suite_testing::scratch_file("map.png");
  std::ofstream(suite_testing::scratch_path() / "script.txt") << "timeout 120\n"
                                                                  "wait window 0\n"
                                                                  "grab window 0 " << picture << "\n"
                                                                  "command 0 40033\n"  // leave the map
                                                                  "command 0 40024\n"  // quit
                                                                  "wait exit\n";
  ASSERT_EQ(run_installed("densivue", {"pbso4.inp"}, "",
                          {"QT_QPA_PLATFORM=offscreen", "GUI_EVENT_SCRIPT=" + suite_testing::scratch_file("script.txt")}),
            0)
      << scratch("screen.txt");
  EXPECT_NE(scratch("pbso4.fout").find("Fourier Program finished OK"), std::string::npos) << scratch("screen.txt");
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "pbso4.bin"));
  EXPECT_EQ(scratch("map.png").substr(1, 3), "PNG");
}

}  // namespace
