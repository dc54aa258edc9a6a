// Overlatt started as a program where no display can show its window: it says
// so and fails at once, instead of waiting for an Enter nobody can give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

TEST(OverlattProgram, WithoutADisplayItSaysSoAndFails) {
  suite_testing::in_scratch_dir here;
  std::ofstream("job.sat") << "TITLE no display\n";
  struct display_case {
    std::vector<std::string> set;
    const char* reason;
  };
  const display_case cases[] = {
      {{"QT_QPA_PLATFORM=offscreen"}, "the platform offscreen (QT_QPA_PLATFORM) shows no window"},
      {{}, "neither DISPLAY nor WAYLAND_DISPLAY names one"},
  };
  for (const display_case& c : cases) {
    const int status = suite_testing::run_program(
        OVERLATT_PROGRAM, {"job.sat"},
        {.output = "screen.txt", .unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, .set = c.set,
         .timeout_seconds = 30});
    EXPECT_EQ(status, 1) << c.reason;
    EXPECT_EQ(suite_testing::read_file("screen.txt"),
              std::string(" => Overlatt shows its results in a window and needs a display: ") + c.reason + "\n");
    EXPECT_FALSE(std::filesystem::exists("job.sup")) << c.reason;
  }
}

}  // namespace
