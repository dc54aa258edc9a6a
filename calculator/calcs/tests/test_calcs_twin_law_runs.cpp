// The obverse/reverse twin law of OBV_REV reaches the twin file alike from a
// keyword file, whose handlers run after the whole file was read, and from a
// typed line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "calc_calcs.h"
#include "calc_reflections.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace sh = calc_shell;

// 4 1 3 is both obverse and reverse: its twin record comes first, with the
// indices of the law: (-h -k l) for law 1, (-k -h -l) for law 2.
const char* const Reflections = "   4   1   3   10.00    1.00   1\n   1   0   1   20.00    1.00   1\n"
                                "   0   0   0    0.00    0.00   0\n";

std::string first_twin_record() {
  std::ifstream in("x_hklf5.hkl");
  std::string line;
  std::getline(in, line);
  return line.substr(0, 32);
}

void fresh() {
  static const bool registered = [] {
    calc_reflections::register_reflection_handlers();
    calc_calcs::register_calcs_handlers();
    return true;
  }();
  (void)registered;
  sh::init_global_defaults();
  cs::input_errors = cs::unavailable_calls = 0;
  calc_reflections::file_read_ok = false;
  std::ofstream("x.hkl") << Reflections;
}

TEST(TwinLawRuns, KeywordFileAndTypedLineGiveTheLawOfTheLine) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* lines;
    const char* record;
  } cases[] = {
      {"FILE x.hkl\nOBV_REV 2\n", "  -1  -4  -3   10.00    1.00  -2"},
      {"OBV_REV 2\nFILE x.hkl\n", "  -1  -4  -3   10.00    1.00  -2"},
      {"FILE x.hkl\nOBV_REV\n", "  -4  -1   3   10.00    1.00  -2"},
      {"FILE x.hkl\nOBV_REV 3\n", "  -4  -1   3   10.00    1.00  -2"},
  };
  for (const auto& c : cases) {
    fresh();
    std::ofstream("job.txt") << c.lines;
    testing::internal::CaptureStdout();
    sh::read_keywords_from_file("job.txt");
    sh::run_keywords();
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first_twin_record(), c.record) << c.lines << screen;
  }
  // Typed, each line runs at once: the law of the OBV_REV line.
  fresh();
  std::istringstream typed("FILE x.hkl\nOBV_REV 2\nexit\n");
  cs::keyboard = &typed;
  cs::keyboard_input = true;
  testing::internal::CaptureStdout();
  sh::interactive_mode("keyboard");
  const std::string screen = testing::internal::GetCapturedStdout();
  cs::keyboard = nullptr;
  cs::keyboard_input = false;
  EXPECT_EQ(first_twin_record(), "  -1  -4  -3   10.00    1.00  -2") << screen;
}

}  // namespace
