// The stop-request file read after a least-squares cycle.

#include "control_model.h"
#include "stop_request.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Each case starts at cycle 3: a finish request gives NCY + 1 = 21, while 3 means the counter was
// left alone, as it is for the stop request too.
TEST(StopRequest, OnlyTheExactFirstLineIsARequest) {
  const suite_testing::in_scratch_dir here;
  // A value inherited from the environment would send the lookup away from the scratch directory.
  unsetenv("QUARVEL");
  control_model::Job_Options.NCY = 20;
  const struct {
    const char* content;
    int cycle_after;
  } cases[] = {
      {"QUARVEL FINISH REQUIRED\n", 21},
      {"   QUARVEL FINISH REQUIRED   \n", 21},
      {"quarvel finish required\n", 3},
      {"QUARVEL FINISH REQUIRED NOW\n", 3},
      {"\nQUARVEL FINISH REQUIRED\n", 3},
      {"", 3},
      {"QUARVEL STOP REQUIRED\n", 3},
  };
  for (const auto& c : cases) {
    // The temporary stream truncates the previous case's file and closes at the end of the
    // statement, so the content is on file before the check reads it.
    std::ofstream("quarvel.tmp") << c.content;
    int cycle = 3;
    run_driver::Check_Stop_Request(cycle);
    EXPECT_EQ(cycle, c.cycle_after) << '"' << c.content << '"';
    EXPECT_TRUE(std::filesystem::exists("quarvel.tmp")) << "the file is left as it is";
  }
  std::filesystem::remove("quarvel.tmp");
  int cycle = 3;
  run_driver::Check_Stop_Request(cycle);
  EXPECT_EQ(cycle, 3) << "no file, no request";
}

TEST(StopRequest, TheSuiteFolderHoldsTheFileWhenItIsNamed) {
  const suite_testing::in_scratch_dir here;
  std::filesystem::create_directory("suite");
  std::ofstream("suite/quarvel.tmp") << "QUARVEL FINISH REQUIRED\n";
  // A decoy without a request: the 6 expected below (NCY 5 + 1) can come only from the suite
  // folder.
  std::ofstream("quarvel.tmp") << "nothing\n";
  setenv("QUARVEL", (std::filesystem::current_path() / "suite").c_str(), 1);
  control_model::Job_Options.NCY = 5;
  int cycle = 1;
  run_driver::Check_Stop_Request(cycle);
  EXPECT_EQ(cycle, 6);
  unsetenv("QUARVEL");
  // Reset, because the decoy leaves the counter untouched and the earlier 6 would remain.
  cycle = 1;
  run_driver::Check_Stop_Request(cycle);
  EXPECT_EQ(cycle, 1) << "without QUARVEL only the current directory counts";
}

}  // namespace
