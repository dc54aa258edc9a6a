// lumeo's crystallographic tools run in the program itself, driven by the kit's event script:
// the hkl list written and shown, and the cell volume reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

TEST(LumeoToolsProgram, HklListAndCellVolumeByTheEventScript) {
  const fs::path dir = suite_testing::scratch_path() / "tools";
  fs::create_directories(dir);
  fs::remove(dir / "gen_hkl.out");
  const std::string hkl = "\"Enter HKL generation parameters:\"", cell = "\"Enter unit cell parameters:\"";
  std::ofstream(dir / "script.txt") << "timeout 60\n"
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
  int status = -1;
  {
    suite_testing::in_scratch_dir here;
    fs::current_path(dir);
    status = suite_testing::run_program(
        LUMEO_PROGRAM, {},
        {.output = (dir / "output.txt").string(),
         .set = {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string(), "LUMEO=" + dir.string(), "HOME=" + dir.string()},
         .timeout_seconds = 120});
  }
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "output.txt");
  const std::string list = suite_testing::read_file(dir / "gen_hkl.out");
  EXPECT_NE(list.find(" Cell parameters:    4.00000   4.00000   4.00000\n"), std::string::npos) << list;
  EXPECT_NE(list.find(" > Number of reflexions:     28\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\n     1    1   0   0     6       0.12500     4.00000         22.206\n"), std::string::npos);
  EXPECT_NE(suite_testing::read_file(dir / "gen_hkl_out.txt").find("\n 22.206   (   1   0   0)\n"), std::string::npos);
}

}  // namespace
