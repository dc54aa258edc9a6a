// The graphical build's message layer: message lines in the text window and
// in a log file, lines with numbers, the stop and error boxes, and the blank
// answer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gui_kit.h"
#include "gui_testing.h"
#include "run_messages.h"
#include "run_messages_gui.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace rm = run_messages;
namespace kt = gui::testing;

// Opens a real kit window with an editor and points Text_Window at handle 0, so the tests read
// back what the user would see. The handle must be 0 or more, as put_line takes a negative one for
// no window.
class Gui_Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::WKitStart();
    gui::WindowOpen(gui::WinSysMenu, {.width = 400, .height = 300}, 0, "Messages");
    gui::WEditFile("", 0, gui::EditFontFixed);
    rm::Text_Window = 0;
    rm::Message_Unit = rm::Screen_Unit;
  }
  // Text_Window, Message_Unit and Stop_Handler are globals that outlive a test, so they go back to
  // their defaults here; a handler left set would throw Stopped into a later test.
  void TearDown() override {
    rm::Text_Window = -1;
    rm::Message_Unit = rm::Screen_Unit;
    rm::Stop_Handler = nullptr;
    runtime_units::close_all_units();
    gui::WKitShutdown();
  }
  static std::string shown() { return kt::EditorText(0); }
};

// Thrown by the test's stop handler, so that a stop comes back to the test instead of ending the
// process.
struct Stopped {};

// The prefix test looks at the first two characters: " x = 1" has its "=" in the third place and
// still gets " =>", while "=" alone stays bare. Leading blanks count, which is why " Reading" and
// "Reading" differ in the result.
TEST_F(Gui_Messages, LinesGoToTheTextWindowOrTheLog) {
  const struct {
    const char* text;
    const char* window;  // the line in the window
    const char* log;     // the record in a log file
  } cases[] = {
      {"", "", "  "},
      {"    ", "", "  "},
      {" Reading", " => Reading", " => Reading"},
      {"Reading", " =>Reading", " =>Reading"},
      {" => Error deallocating ILI", " => Error deallocating ILI", " => Error deallocating ILI"},
      {"=", "=", "="},
      {" x = 1   ", " => x = 1", " => x = 1"},
  };
  // The editor keeps the lines of the earlier cases, so the expected text grows with them and is
  // compared once.
  std::string window, log;
  for (const auto& c : cases) {
    rm::Put_Message(c.text);
    window += std::string(c.window) + "\r\n";
    log += std::string(c.log) + "\n";
  }
  EXPECT_EQ(shown(), window);
  const std::string file = suite_testing::scratch_file("sequence.log");
  ASSERT_EQ(runtime_units::open(34, file, {.status = "replace", .action = "write"}), 0);
  rm::Message_Unit = 34;
  for (const auto& c : cases) rm::Put_Message(c.text);
  // Closed before the file is read, so that the records are complete on disk.
  runtime_units::close(34);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), log);
  EXPECT_EQ(shown(), window) << "nothing reaches the window while the log is the message unit";
}

// A text with its own prefix gets three blanks in front instead of " =>", which with its own
// leading blank makes the four before "=> Error allocating". Its trailing blank is trimmed, so the
// gap before 7 comes from the i8 field alone.
TEST_F(Gui_Messages, LinesWithNumbers) {
  rm::Put_Message_Values(" Number of processed files: ", 12, 0.0f, 1);
  rm::Put_Message_Values(" => Error allocating ", 7, 0.0f, 1);
  rm::Put_Message_Values(" Rate:", 0, 1.5f, 2);
  rm::Put_Message_Values(" Big:", 0, 1234567.0f, 2);
  rm::Put_Message_Values(" Pair:", 3, 0.5f, 3);
  // Mode 0 takes the default branch: both numbers are ignored.
  rm::Put_Message_Values("", 3, 0.5f, 0);
  EXPECT_EQ(shown(),
            " => Number of processed files:      12\r\n"
            "    => Error allocating       7\r\n"
            " => Rate:   1.50000\r\n"
            " => Big:  0.123457E+07\r\n"
            " => Pair:       3and   0.500000\r\n"
            " =>\r\n");
}

TEST_F(Gui_Messages, StopAndErrorBoxes) {
  // One answer for each of the four boxes below, in the order they open.
  const kt::Responder responder({{.kind = kt::RespondBox}, {.kind = kt::RespondBox}, {.kind = kt::RespondBox},
                                 {.kind = kt::RespondBox}});
  rm::Stop_Warning(" STOP because of divergence   ", 0);
  // Set after the first call, because a stop of 0 must return without reaching the handler.
  rm::Stop_Handler = [] { throw Stopped{}; };
  EXPECT_THROW(rm::Stop_Warning(" Program interrupted", 1), Stopped);
  rm::Error_Box("! Error opening the x.pcr file !");
  rm::Error_Box("Abnormal end", "Sequential mode");
  ASSERT_EQ(responder.seen().size(), 4u);
  EXPECT_EQ(responder.seen()[0].title, "Stop/Warning Box");
  EXPECT_EQ(responder.seen()[0].text, " STOP because of divergence");
  EXPECT_EQ(responder.seen()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(responder.seen()[0].buttons, 1);
  EXPECT_EQ(responder.seen()[1].text, " Program interrupted");
  EXPECT_EQ(responder.seen()[2].title, "Error Message");
  EXPECT_EQ(responder.seen()[2].text, "! Error opening the x.pcr file !");
  EXPECT_EQ(responder.seen()[3].title, "Sequential mode");
  EXPECT_EQ(shown(), "") << "the boxes write nothing to the message unit";
}

TEST_F(Gui_Messages, ReadAnswerIsBlank) {
  // 12 characters and 500 more: the answer keeps its length of 512 and loses its content.
  std::string answer = "typed before" + std::string(500, 'x');
  rm::Read_Answer(answer);
  EXPECT_EQ(answer, std::string(512, ' '));
}

}  // namespace
