// Tests of the second kit's main window, loop, menus, toolbars, status bar,
// mouse capture and text windows.

#include "second_kit.h"
#include "second_kit_testing.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

namespace {

using namespace second_kit;
namespace st = second_kit::testing;
namespace kt = gui::testing;

class SecondKitWindows : public ::testing::Test {
 protected:
  void SetUp() override { initialize_realwin(); }
  void TearDown() override { st::Reset(); }
};

TEST_F(SecondKitWindows, Smoke) {
  const int main = create_main_window({.title = "Main"});
  EXPECT_TRUE(window_exists(main));
}

}  // namespace
