// The console build of the message layer: information and error lines on
// standard output or a unit, screen lines, waits and answers from standard
// input, and the console forms of the warning and question boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "latx_console_messages.h"
#include "latx_gui_messages.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace msg = latx_gui_messages;
namespace cmsg = latx_console_messages;
namespace fs = std::filesystem;

namespace {

// A scratch file of the running test.
fs::path scratch(const std::string& what) { return suite_testing::scratch_path() / (what + ".txt"); }

// What a call writes on standard output.
template <class Call>
std::string printed(Call call) {
  // The callable runs between the start and the end of the capture. GoogleTest allows one standard
  // output capture at a time, so calls of this helper must not be nested.
  testing::internal::CaptureStdout();
  call();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The lines written to a unit by a call, read back from its file.
template <class Call>
std::string echoed(Call call) {
  const fs::path file = scratch("echo");
  EXPECT_EQ(runtime_units::open(45, file.string(), {.status = "replace"}), 0);
  call(45);
  // Closing the unit before the file is read back makes sure that the records are complete on
  // disk.
  runtime_units::close(45);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(file);
  return text.str();
}

std::string read_file(const fs::path& name) {
  // A file that cannot be opened gives an empty string, so the caller's comparison fails instead
  // of an exception being thrown.
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Connects standard input (unit 5) to a file holding the answers.
void answers(const std::string& text) {
  const fs::path file = scratch("answers");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before unit 5 opens it.
  std::ofstream(file.string()) << text;
  // A failed assertion returns from this helper only; the calling test goes on.
  ASSERT_EQ(runtime_units::open(5, file.string(), {.status = "old", .action = "read"}), 0);
}

}  // namespace

TEST(ConsoleMessages, InformationLinesKeepTheWholeText) {
  EXPECT_EQ(printed([] { msg::Info_Message("Done  work"); }), " => Done  work\n");
  EXPECT_EQ(printed([] { msg::Info_Message("Done      "); }), " => Done      \n");  // 14 characters
  std::string on_unit;
  // The empty capture around the echo shows that a given unit replaces standard output, whereas
  // Warning_Message writes to both.
  const std::string shown = printed([&] { on_unit = echoed([](int u) { msg::Info_Message("Once", u); }); });
  EXPECT_EQ(shown, "");
  EXPECT_EQ(on_unit, " => Once\n");
}

TEST(ConsoleMessages, ErrorLines) {
  EXPECT_EQ(printed([] { msg::Error_Message("Bad cell  "); }), " => Message Error: Bad cell\n");
  EXPECT_EQ(printed([] { msg::Error_Message("Bad cell", std::nullopt, "Set_Cell  ", false); }),
            " => Error in Subroutine: Set_Cell\n => Message Error: Bad cell\n");
  std::string on_unit;
  const std::string shown = printed([&] { on_unit = echoed([](int u) { msg::Error_Message("Bad", u); }); });
  EXPECT_EQ(shown, "");
  EXPECT_EQ(on_unit, " => Message Error: Bad\n");
}

TEST(ConsoleMessagesDeathTest, FatalErrorsWaitForEnterAndEndTheProgram) {
  const fs::path file = scratch("fatal");
  const fs::path screen = scratch("screen");
  // The statement runs in a child process, so reconnecting units 5, 6 and 46 leaves the parent's
  // units alone. The parent then checks the files the child wrote.
  EXPECT_EXIT(
      {
        answers("\n");
        runtime_units::open(6, screen.string(), {.status = "replace"});
        runtime_units::open(46, file.string(), {.status = "replace"});
        msg::Error_Message("Fatal", 46, "Run", true);
      },
      testing::ExitedWithCode(EXIT_FAILURE), "");
  EXPECT_EQ(read_file(file),
            " => Error in Subroutine: Run\n => Message Error: Fatal\n => Fatal error: the program stops here.\n");
  // The prompt goes to standard output even though the error itself went to unit 46.
  EXPECT_EQ(read_file(screen), "\n => Press <enter> to finish \n");
  // With no line to read, the wait fails and ends the program through the input error path. The
  // exit code is the same as after Enter, so only the text on standard error tells the two apart.
  EXPECT_EXIT(
      {
        answers("");
        msg::Error_Message("Fatal", std::nullopt, std::nullopt, true);
      },
      testing::ExitedWithCode(EXIT_FAILURE), "end of input");
  fs::remove(file);
  fs::remove(screen);
}

TEST(ConsoleMessages, WarningsKeepTheirBoxLines) {
  EXPECT_EQ(printed([] { msg::Warning_Message("Odd"); }), " ****\n **** WARNING: Odd\n ****\n");
}

TEST(ConsoleMessages, ScreenLinesAndWaits) {
  EXPECT_EQ(printed([] { cmsg::Screen_Message("Reading  "); }), " =>Reading\n");
  // The second character is "=", so no further " =>" is put in front.
  EXPECT_EQ(printed([] { cmsg::Screen_Message(" => Reading"); }), " => Reading\n");
  EXPECT_EQ(printed([] { cmsg::Screen_Message("   "); }), "  \n");
  // One line for each of the two waits below; the text "ok" is read and ignored.
  answers("\nok\n");
  EXPECT_EQ(printed([] { cmsg::Wait_Message(); }), " \n");
  // The prompt is written untrimmed and without a line end, so its two trailing blanks stay.
  EXPECT_EQ(printed([] { cmsg::Wait_Message(" Press <Enter>  "); }), " \n Press <Enter>  ");
  runtime_units::close(5);
}

TEST(ConsoleMessages, AnswersFromStandardInput) {
  // Three lines serve four questions: "n" gives 2, "  yes" is left-adjusted and gives 1, the empty
  // line gives 1, and the end of input also counts as 1.
  answers("n\n  yes\n\n");
  std::string asked;
  int answer = 0;
  asked = printed([&] { answer = msg::Question_Message("Re-load PCR File?", "Reload"); });
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(asked, " Reload\n Re-load PCR File? (y/n) ");
  EXPECT_EQ(msg::Confirm_Message("Sure?"), 1);
  EXPECT_EQ(msg::Question_Message("Empty answer?"), 1);
  EXPECT_EQ(msg::Question_Message("End of input?"), 1);
  // The title "Reload" of the first question does not carry over to later questions asked without
  // one.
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
  // Closing prints nothing here; it only resets the window's handle and the open flag that
  // Write_Scroll_Text sets.
  msg::Close_Scroll_Window();
  EXPECT_FALSE(msg::scroll_window_open);
}
