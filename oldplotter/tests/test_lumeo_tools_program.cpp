// lumeo's crystallographic tools run in the program itself, driven by the kit's event script:
// the hkl list written and shown, and the cell volume reported.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Runs lumeo in the folder, driven by the folder's script.txt, with the variables set.
int run_lumeo(const fs::path& dir, std::vector<std::string> set = {}) {
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  set.insert(set.end(), {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string(), "LUMEO=" + dir.string(),
                         "HOME=" + dir.string()});
  return suite_testing::run_program(LUMEO_PROGRAM, {},
                                    {.output = (dir / "output.txt").string(), .set = set, .timeout_seconds = 60});
}

TEST(LumeoToolsProgram, HklListAndCellVolumeByTheEventScript) {
  const fs::path dir = suite_testing::scratch_path() / "tools";
  fs::create_directories(dir);
  fs::remove(dir / "gen_hkl.out");
  const std::string hkl = "\"Enter HKL generation parameters:\"", cell = "\"Enter unit cell parameters:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 1006\n"
                                    << "text " << hkl << " 4 4\ntext " << hkl << " 6 5\ntext " << hkl << " 8 6\n"
                                    << "text " << hkl << " 16 1.5406\ntext " << hkl << " 18 0\ntext " << hkl
                                    << " 20 180\noption " << hkl << " 22 221\nbutton " << hkl << " 23\n"
                                    << "button \"Lumeo message:\" 1\n"
                                       "command 0 1007\n"
                                    << "text " << cell << " 2 3\ntext " << cell << " 4 3\ntext " << cell << " 6 5\n"
                                    << "text " << cell << " 12 120\nbutton " << cell << " 13\n"
                                    << "button \"\" 1\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const int status = run_lumeo(dir);
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "output.txt");
  const std::string list = suite_testing::read_file(dir / "gen_hkl.out");
  EXPECT_NE(list.find(" Cell parameters:    4.00000   4.00000   4.00000\n"), std::string::npos) << list;
  EXPECT_NE(list.find(" > Number of reflexions:     28\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\n     1    1   0   0     6       0.12500     4.00000         22.206\n"), std::string::npos);
  EXPECT_NE(suite_testing::read_file(dir / "gen_hkl_out.txt").find("\n 22.206   (   1   0   0)\n"), std::string::npos);
}

// The PbSO4 control file of the examples in the folder, refined for one cycle only.
void pbso4_control_file(const fs::path& dir) {
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.CWN", dir / "PBSO4.CWN",
                fs::copy_options::overwrite_existing);
  std::ifstream in(fs::path(LUMEO_EXAMPLES) / "pbso4" / "pbso4.pcr");
  std::ofstream out(dir / "pbso4.pcr");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" 25  0.10", 0) == 0) line.replace(0, 3, "  1");
    out << line << "\n";
  }
}

TEST(LumeoToolsProgram, RefinementRunIsWaitedForAndItsProfilePlotted) {
  const fs::path dir = suite_testing::scratch_path() / "refinement";
  const fs::path shared = dir / "qvs";
  fs::create_directories(shared);
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  pbso4_control_file(dir);
  fs::remove(dir / "pbso4.prf");
  {
    // The control file of a run that fails (its data file is missing), and the profile of an
    // earlier run of it.
    std::ifstream in(dir / "pbso4.pcr");
    std::ofstream out(dir / "bad.pcr");
    for (std::string line; std::getline(in, line);) out << (line == "PBSO4.CWN" ? "MISSING.CWN" : line) << "\n";
    std::ofstream(dir / "bad.prf") << "an earlier profile\n";
  }
  std::ofstream(shared / "quarvel.dir") << "/nowhere/\nold\n";
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n[RUN PROGRAMS]\n Quarvel = " << QVRUN_PROGRAM
                                   << "    ! Quarvel program  !  DOS version\n";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 917\n"
                                       "file "
                                    << (dir / "pbso4.pcr").string() << "\ngrab window 0 " << shots
                                    << "/lumeo_refinement.png\n"
                                       // The redo button: the run again, its profile plotted again.
                                       "command 0 2023\n"
                                       // A run that fails: reported, and its stale profile not plotted.
                                       "command 0 917\n"
                                       "file "
                                    << (dir / "bad.pcr").string()
                                    << "\nbutton \"Lumeo warning :\" 1\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const int status = run_lumeo(dir, {"QUARVEL=" + shared.string()});
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "output.txt");
  EXPECT_TRUE(fs::exists(dir / "pbso4.prf")) << "the refinement ran";
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_NE(log.find("> Run Rietveld Quarvel program"), std::string::npos) << log;
  EXPECT_NE(log.find("/pbso4.prf read: 2919 points, 216 reflections\n"), std::string::npos) << log;
  const auto redo = log.find("> Execute REDO instruction: \"" + std::string(QVRUN_PROGRAM) + "\" pbso4");
  ASSERT_NE(redo, std::string::npos) << log;
  EXPECT_NE(log.find("/pbso4.prf read: 2919 points, 216 reflections\n", redo), std::string::npos) << log;
  EXPECT_EQ(log.find("bad.prf"), std::string::npos) << log;
  EXPECT_EQ(suite_testing::read_file(shared / "quarvel.dir"), dir.string() + "/\nbad\n");
}

// A program of the user's written as a shell script; it can be run.
void write_script(const fs::path& file, const std::string& lines) {
  std::ofstream(file) << "#!/bin/sh\n" << lines;
  fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

int count_of(const std::string& text, const std::string& part) {
  int found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

// The text of the file once it holds the part n times, within half a minute.
std::string once_written(const fs::path& file, const std::string& part, int n) {
  std::string text;
  for (int i = 0; i < 600; ++i) {
    text = suite_testing::read_file(file);
    if (count_of(text, part) >= n) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return text;
}

// The REDO button runs its program again and waits for its end before the next command: a
// refinement program of the user's (a shell script around the suite's, that removes the old
// profile first) has its new profile plotted again, and a program of the user's that ends in
// failure is reported after each REDO (its status known only to a plotter that waited for its
// end), while its run from the menu is not waited for: that run ends only once the REDO
// button's run has begun beside it. A command file run by a second lumeo (Tools > Run Lumeo
// command file, then REDO) adds its lines to the log of the first.
TEST(LumeoToolsProgram, RedoWaitsForItsProgramAndPlotsTheResultOfARefinement) {
  const fs::path dir = suite_testing::scratch_path() / "redo";
  const fs::path shared = dir / "qvs";
  fs::remove_all(dir);
  fs::create_directories(shared);
  pbso4_control_file(dir);
  std::ofstream(shared / "quarvel.dir") << dir.string() << "/\npbso4\n";
  write_script(dir / "refine.sh", "cd \"" + dir.string() + "\"\nrm -f pbso4.prf\n\"" + QVRUN_PROGRAM +
                                      "\" pbso4 PBSO4.CWN > refine.out 2>&1\n");
  // Each run ends once two runs have begun ("alone" when none joins it within half a minute),
  // and fails.
  const std::string runs = (dir / "slow.txt").string();
  write_script(dir / "slow.sh", "echo begin >> \"" + runs + "\"\n"
                                "i=0\n"
                                "while [ \"$(grep -c begin \"" + runs + "\")\" -lt 2 ] && [ $i -lt 3000 ]; do\n"
                                "  sleep 0.01; i=$((i + 1))\n"
                                "done\n"
                                "if [ \"$(grep -c begin \"" + runs + "\")\" -lt 2 ]; then echo alone; else echo end; fi >> \"" +
                                    runs + "\"\n"
                                "exit 3\n");
  std::ofstream(dir / "a.xy") << "10.00 100\n10.02 121\n10.04 144\n";
  std::ofstream(dir / "job.cmd") << "FILE a.xy 1\nSAVE_AS_XY\n";
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n[RUN PROGRAMS]\n Refine = "
                                   << (dir / "refine.sh").string() << "   ! Quarvel run of the user's ! Windows version\n"
                                   << " Slow = " << (dir / "slow.sh").string()
                                   << "   ! a failing program ! Windows version\n";
  const std::string failed = "button \"Lumeo message:\" 1\n";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 1125\n"
                                       "command 0 930\n"
                                       "command 0 2023\n"
                                       "command 0 931\n"
                                       "command 0 2023\n"
                                    << failed << "command 0 2023\n"
                                    << failed << "command 0 1003\n"
                                       "file job.cmd\n"
                                       "command 0 2023\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const int status = run_lumeo(dir, {"QUARVEL=" + shared.string()});
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "output.txt");
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  const std::string read = "/pbso4.prf read: 2919 points, 216 reflections\n";
  const auto first_redo = log.find("> Execute REDO instruction: \"" + (dir / "refine.sh").string() + "\"");
  ASSERT_NE(first_redo, std::string::npos) << log;
  EXPECT_NE(log.rfind(read, first_redo), std::string::npos) << "the run of the menu plotted\n" << log;
  EXPECT_NE(log.find(read, first_redo), std::string::npos) << "the run of the REDO button plotted\n" << log;
  // The menu's run and the first REDO's began together and ended; the second REDO's ended at once.
  const std::string slow = once_written(dir / "slow.txt", "end", 3);
  EXPECT_EQ(slow.rfind("begin\nbegin\n", 0), 0) << slow;
  EXPECT_EQ(count_of(slow, "begin"), 3) << slow;
  EXPECT_EQ(count_of(slow, "end"), 3) << slow;
  // The first lumeo's lines before and after those of the command file's runs.
  const auto help = log.find("> Display Help Files in windows");
  const auto chosen = log.find("> Selected and run Lumeo command file .CMD:");
  const auto file = log.find("> FILE a.xy 1", chosen);
  const auto quit = log.find("> Quit Lumeo");
  EXPECT_TRUE(help < first_redo && first_redo < chosen && chosen < file && file < quit && quit != std::string::npos)
      << log;
  EXPECT_TRUE(fs::exists(dir / "a_xy.XY"));
}

}  // namespace
