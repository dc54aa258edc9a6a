// The message layer on the GUI kit, run on the offscreen platform.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_gui_messages.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace msg = latx_gui_messages;
using gui::testing::AnswerNextMessageBox;
using gui::testing::EditorText;
using gui::testing::WindowWidget;

namespace {

// Gives each test a started kit. The handle and the open flag of the Info Window are globals that
// outlive a test, so the window is closed, which resets both, before the kit itself is shut down.
class GuiMessages : public ::testing::Test {
 protected:
  void SetUp() override { gui::WKitStart(); }
  void TearDown() override {
    msg::Close_Scroll_Window();
    gui::WKitShutdown();
  }
};

// The lines written to a unit by a call, read back from its file.
template <class Call>
std::string echoed(Call call) {
  const std::filesystem::path file = suite_testing::scratch_path() / "echo.txt";
  EXPECT_EQ(runtime_units::open(44, file.string(), {.status = "replace"}), 0);
  call(44);
  // The unit is closed before the file is read back, so that all lines written by the call are in
  // it.
  runtime_units::close(44);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  return text.str();
}

}  // namespace

TEST_F(GuiMessages, BoxesShowTheirTitleIconAndButtons) {
  // The answer has to be arranged before the call, since the box is modal and the call returns
  // only once a button is chosen. The record is filled in when that happens.
  auto seen = AnswerNextMessageBox(1);
  msg::Info_Message("Refinement converged   ");
  ASSERT_TRUE(seen->answered);
  EXPECT_EQ(seen->title, "Information Message");
  // Info_Message hands the text on with its trailing blanks; they are gone by the time the box
  // shows it.
  EXPECT_EQ(seen->text, "Refinement converged");
  EXPECT_EQ(seen->icon, QMessageBox::Information);
  EXPECT_EQ(seen->buttons, 1);

  seen = AnswerNextMessageBox(1);
  msg::Warning_Message("Negative B");
  ASSERT_TRUE(seen->answered);
  EXPECT_EQ(seen->title, "Warning Message");
  EXPECT_EQ(seen->icon, QMessageBox::Warning);  // a warning, not the error's icon
  EXPECT_EQ(seen->buttons, 1);

  seen = AnswerNextMessageBox(1);
  msg::Error_Message("No phases", std::nullopt, "Read_Phases", true);  // no unit: no stop
  ASSERT_TRUE(seen->answered);
  EXPECT_EQ(seen->title, "Error Message");
  EXPECT_EQ(seen->icon, QMessageBox::Critical);
}

TEST_F(GuiMessages, QuestionsReturnTheButtonChosen) {
  auto seen = AnswerNextMessageBox(2);
  EXPECT_EQ(msg::Question_Message("Re-load PCR File?", "Reload"), 2);
  ASSERT_TRUE(seen->answered);
  EXPECT_EQ(seen->title, "Reload");
  EXPECT_EQ(seen->text, "Re-load PCR File?");
  EXPECT_EQ(seen->buttons, 2);
  EXPECT_EQ(seen->default_button, 1);
  EXPECT_EQ(seen->icon, QMessageBox::Question);
  // The stored title keeps its 80 characters: 6 for the word and 74 blanks, while the box shows it
  // trimmed.
  EXPECT_EQ(msg::question_title, "Reload" + std::string(74, ' '));

  seen = AnswerNextMessageBox(1);
  EXPECT_EQ(msg::Question_Message("Again?"), 1);
  EXPECT_EQ(seen->title, "");  // a question without a title after one with a title
  EXPECT_EQ(msg::question_title, std::string(80, ' '));

  seen = AnswerNextMessageBox(1);
  EXPECT_EQ(msg::Confirm_Message("Overwrite the file?", std::string(100, 'T')), 1);
  EXPECT_EQ(seen->icon, QMessageBox::Warning);
  // A title of 100 characters is cut to the 80 that the stored title holds.
  EXPECT_EQ(msg::confirm_title, std::string(80, 'T'));
}

TEST_F(GuiMessages, EchoLinesFollowTheBox) {
  auto seen = AnswerNextMessageBox(1);
  // Each item is written after one skipped column, so the item of a single blank comes out as two
  // blanks.
  EXPECT_EQ(echoed([](int u) { msg::Error_Message("Bad cell  ", u); }), " ****\n **** ERROR: Bad cell\n ****\n  \n");
  EXPECT_TRUE(seen->answered);
  seen = AnswerNextMessageBox(1);
  // The message item already starts with a blank and the skipped column adds another, hence two
  // before the text.
  EXPECT_EQ(echoed([](int u) { msg::Info_Message("Done", u); }), "  \n  Done\n  \n");
  seen = AnswerNextMessageBox(1);
  EXPECT_EQ(echoed([](int u) { msg::Warning_Message("Odd", u); }), " ****\n **** WARNING: Odd\n ****\n");
  seen = AnswerNextMessageBox(1);
  // The routine's name follows the blank item that ends the error lines. No stop is asked for
  // here, as with a unit it would end the test program.
  EXPECT_EQ(echoed([](int u) { msg::Error_Message("Bad", u, "Set_Cell"); }),
            " ****\n **** ERROR: Bad\n ****\n  \n **** Subroutine: Set_Cell\n");
}

TEST_F(GuiMessages, InfoWindowAccumulatesLines) {
  msg::Close_Scroll_Window();  // before any line: nothing to close
  EXPECT_EQ(msg::scroll_window_handle, -1);
  msg::Write_Scroll_Text(" Cycle 1   ");
  const int handle = msg::scroll_window_handle;
  ASSERT_GT(handle, 0);
  // Mode 1 is passed while the window is already open, so it must not make the editor editable.
  msg::Write_Scroll_Text("Cycle 2", 1);
  EXPECT_EQ(msg::scroll_window_handle, handle);
  // Trimming takes the trailing blanks only: the leading blank of the first line stays, and each
  // line ends with a carriage return and a line feed.
  EXPECT_EQ(EditorText(handle), " Cycle 1\r\nCycle 2\r\n");
  QWidget* window = WindowWidget(handle);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Info Window");
  auto* editor = window->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isReadOnly());  // fixed by the mode of the first call

  msg::Close_Scroll_Window();
  EXPECT_FALSE(msg::scroll_window_open);
  EXPECT_EQ(WindowWidget(handle), nullptr);
  msg::Write_Scroll_Text("Fresh", 1);
  EXPECT_NE(msg::scroll_window_handle, handle);
  EXPECT_EQ(EditorText(msg::scroll_window_handle), "Fresh\r\n");
  // Mode 1 takes effect this time, because the close before it made this call open a new window.
  EXPECT_FALSE(WindowWidget(msg::scroll_window_handle)->findChild<QPlainTextEdit*>()->isReadOnly());
}
