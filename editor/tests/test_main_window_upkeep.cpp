// Upkeep of the main window: the viewers offered for the run's files, the
// panel's picture of the file, and the check of changes by other programs.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "editor_main_window.h"
#include "editor_state.h"
#include "editor_test_support.h"
#include "gui_testing.h"
#include "main_window_upkeep.h"

namespace {

namespace es = editor_state;
namespace kt = gui::testing;
namespace mw = editor_main_window;
namespace up = main_window_upkeep;
using editor_test_support::write_file;

class MainWindowUpkeep : public editor_test_support::Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    mw::Open_Main_Window();
  }
};

TEST_F(MainWindowUpkeep, ViewersAreOfferedForTheRunsFilesThatExist) {
  es::Set_File_Code("abc");
  up::Update_Editor_Menu();
  EXPECT_FALSE(kt::MenuState(0, mw::Cmd_View_Sum).enabled);
  write_file("abc_1.sum", "");
  write_file("abd.out", "");
  up::Update_Editor_Menu();
  EXPECT_TRUE(kt::MenuState(0, mw::Cmd_View_Sum).enabled) << "abc*.sum";
  EXPECT_FALSE(kt::MenuState(0, mw::Cmd_View_Out).enabled);
}

TEST_F(MainWindowUpkeep, PanelShowsThePictureOfTheFile) {
  es::Set_File_Code("abc");
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save("abc.bmp"));
  up::Draw_Panel_Picture();
  EXPECT_EQ(up::Picture_Name, "abc.bmp");
  ASSERT_TRUE(red.save("abc.png"));
  up::Draw_Panel_Picture();
  EXPECT_EQ(up::Picture_Name, "abc.png") << "the PNG first";
  const QImage panel = kt::GrabDialog(mw::Main_Panel);
  int reds = 0;
  for (int y = 0; y < panel.height(); ++y)
    for (int x = 0; x < panel.width(); ++x) reds += panel.pixelColor(x, y) == QColor(Qt::red);
  EXPECT_GT(reds, 1000);
}

// The stamp holds size and time: a later time, or the same time with
// another size, is a change; an earlier time is none. After the question the
// stamp holds the file's, whatever the answer.
TEST_F(MainWindowUpkeep, ChangeByAnotherProgramIsOfferedOnce) {
  es::Set_File_Code("abc");
  write_file("abc.pcr", "COMM\n");
  const std::array<int, 7> file = up::File_Stamp_Of("abc.pcr");
  struct Case {
    const char* what;
    std::array<int, 7> stamp;
    bool asked;
  };
  std::array<int, 7> later = file, size = file;
  later[6] -= 1;  // the file is a second later than the stamp
  size[0] += 1;
  std::array<int, 7> earlier = file;
  earlier[1] += 1;
  for (const Case& c : {Case{"unchanged", file, false}, Case{"a second later", later, true},
                        Case{"another size", size, true}, Case{"older than the stamp", earlier, false}}) {
    es::File_Stamp = c.stamp;
    const kt::Responder no(std::vector<kt::Response>{{.kind = kt::RespondBox, .button = 2}});
    up::Check_External_Change();
    ASSERT_EQ(no.seen().size(), c.asked ? 1u : 0u) << c.what;
    if (c.asked) {
      EXPECT_EQ(no.seen()[0].text, "The PCR File was modified by external program\r\nRe-load PCR File?");
      EXPECT_EQ(es::File_Stamp, file) << c.what;
      up::Check_External_Change();
      EXPECT_EQ(no.seen().size(), 1u) << c.what << ": asked once";
    } else {
      EXPECT_EQ(es::File_Stamp, c.stamp) << c.what;
    }
  }
}

}  // namespace
