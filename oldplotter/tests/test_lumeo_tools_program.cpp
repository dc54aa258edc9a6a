// lumeo's crystallographic tools run in the program itself, driven by the kit's event script:
// the hkl list written and shown, and the cell volume reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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

}  // namespace
