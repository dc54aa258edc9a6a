// The console build of the message layer: boxes on standard output, answers
// from standard input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "latx_gui_messages.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace msg = latx_gui_messages;
namespace fs = std::filesystem;

namespace {

// What a call writes on standard output.
template <class Call>
std::string printed(Call call) {
  testing::internal::CaptureStdout();
  call();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The lines written to a unit by a call, read back from its file.
template <class Call>
std::string echoed(Call call) {
  const fs::path file = suite_testing::scratch_path() / "echo.txt";
  EXPECT_EQ(runtime_units::open(45, file.string(), {.status = "replace"}), 0);
  call(45);
  runtime_units::close(45);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(file);
  return text.str();
}

// Connects standard input (unit 5) to a file holding the answers.
void answers(const std::string& text) {
  const fs::path file = suite_testing::scratch_path() / "answers.txt";
  std::ofstream(file.string()) << text;
  ASSERT_EQ(runtime_units::open(5, file.string(), {.status = "old", .action = "read"}), 0);
}

}  // namespace

TEST(ConsoleMessages, BoxesBecomeTheirEchoLines) {
  EXPECT_EQ(printed([] { msg::Info_Message("Done  "); }), "  \n  Done\n  \n");
  EXPECT_EQ(printed([] { msg::Warning_Message("Odd"); }), " ****\n **** WARNING: Odd\n ****\n");
  std::string on_unit;
  const std::string shown = printed([&] { on_unit = echoed([](int u) { msg::Error_Message("Bad cell", u); }); });
  EXPECT_EQ(shown, " ****\n **** ERROR: Bad cell\n ****\n  \n");
  EXPECT_EQ(on_unit, shown);
  EXPECT_EQ(printed([] { msg::Info_Message("Once", 6); }), "  \n  Once\n  \n");
}

TEST(ConsoleMessages, StopWithoutAUnitReturns) {
  EXPECT_EQ(printed([] { msg::Error_Message("Bad", std::nullopt, "Set_Cell", true); }),
            " ****\n **** ERROR: Bad\n ****\n  \n **** Subroutine: Set_Cell\n");
}

TEST(ConsoleMessagesDeathTest, StopEndsTheProgramAfterTheLastLine) {
  const fs::path file = suite_testing::scratch_path() / "stop.txt";
  EXPECT_EXIT(
      {
        runtime_units::open(46, file.string(), {.status = "replace"});
        msg::Error_Message("Fatal", 46, "Run", true);
      },
      testing::ExitedWithCode(EXIT_FAILURE), "");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            " ****\n **** ERROR: Fatal\n ****\n  \n **** Subroutine: Run\n\n **** The Program Will Stop Here.\n");
  fs::remove(file);
}

TEST(ConsoleMessages, AnswersFromStandardInput) {
  answers("n\n  yes\n\n");
  std::string asked;
  int answer = 0;
  asked = printed([&] { answer = msg::Question_Message("Re-load PCR File?", "Reload"); });
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(asked, " Reload\n Re-load PCR File? (y/n) ");
  EXPECT_EQ(msg::Confirm_Message("Sure?"), 1);
  EXPECT_EQ(msg::Question_Message("Empty answer?"), 1);
  EXPECT_EQ(msg::Question_Message("End of input?"), 1);
  EXPECT_EQ(msg::question_title, std::string(80, ' '));
  runtime_units::close(5);
}

TEST(ConsoleMessages, InfoWindowLinesGoToStandardOutput) {
  EXPECT_EQ(printed([] {
              msg::Write_Scroll_Text(" Cycle 1  ");
              msg::Write_Scroll_Text("Cycle 2");
            }),
            " Cycle 1\nCycle 2\n");
  EXPECT_TRUE(msg::scroll_window_open);
  msg::Close_Scroll_Window();
  EXPECT_FALSE(msg::scroll_window_open);
}
