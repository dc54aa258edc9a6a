// The integer entry of lumeo over its modes and answers, its layout, the
// scroll-bar callback, and the excluded-regions command that opens it.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <optional>

namespace {

namespace lp = lumeo_params;
namespace mm = menu_module;
namespace sk = second_kit;
namespace skt = second_kit::testing;

// Drives the integer entry, a small scroll-bar dialog and command 216 with scripted answers, then
// checks the dialogs and the shared settings they leave. An ItemAnswer names items by their number
// from 1 and an ItemResponder plays the answers in order, recording each dialog in seen(). Results
// come back through the value argument and through globals such as lp::ok, lmo_box::ios and
// lp::message. These outlive a call, so the tests set them before each step.
class LumeoDialogs : public lumeo_dialog_testing::LumeoDialogTest {};

using lumeo_dialog_testing::ExpectLaidOut;

TEST_F(LumeoDialogs, TheIntegerEntryCapsAtTheMaximumOfItsModeAndKeepsTheValueOfAnUnreadText) {
  struct Case {
    const char* key;
    int patterns;
    int value;
    std::optional<std::string> typed;  // absent: Cancel
    int expected;
    bool ok;
    bool unread;
    const char* label;
  };
  const Case cases[] = {
      {"iterations", 0, 1, "150", 100, true, false, "Number of iterations for smoothing procedure:"},
      {"excluded regions   ", 0, 0, "11", 10, true, false, "Number of excluded regions (<10):"},
      {"only_one_file", 3, 1, "7", 3, true, false, "Select the numor of file:"},
      {"only_one_file", 3, 5, std::nullopt, 3, false, false, "Select the numor of file:"},
      {"only_one_file", 3, 2, " 2 ", 2, true, false, "Select the numor of file:"},
      {"only_one_file", 2, 0, std::nullopt, 0, false, false, "Select the numor of file:"},
      {"iterations", 0, 4, "abc", 4, false, true, "Number of iterations for smoothing procedure:"},
      {"points in window", 0, 12, "", 0, true, false, "Number of points in window for Fourier filtering:"},
      {"points in window", 0, 0, "-2", -2, true, false, "Number of points in window for Fourier filtering:"},
  };
  for (const Case& c : cases) {
    // The key "excluded regions   " carries trailing blanks and must still find its mode and
    // label.
    SCOPED_TRACE(std::string(c.key) + " " + c.typed.value_or("<cancel>"));
    lp::nb_patterns = c.patterns;
    // The flag starts at the opposite of the expected answer, so the check passes only if the call
    // itself writes it. ios is zeroed for the same reason: the "abc" case would otherwise leave
    // its error to the next one.
    lp::ok = !c.ok;
    lmo_box::ios = 0;
    int value = c.value;
    std::string shown;
    skt::ItemAnswer answer;
    // The text of the field is taken while the dialog is open, before the scripted answer changes
    // it.
    answer.look = [&](QDialog* dialog) {
      ExpectLaidOut(dialog, 4);
      if (QWidget* field = skt::ItemWidget(dialog, 2)) shown = field->property("text").toString().toStdString();
    };
    if (c.typed) {
      answer.texts = {{2, *c.typed}};
      answer.clicks = {3};
    } else {
      // Item 4 is Cancel. The value can still change: 5 with three patterns comes back as 3,
      // because the cap to the number of patterns does not wait for OK. A value of 0 stays 0,
      // although the field showed 1.
      answer.clicks = {4};
    }
    skt::ItemResponder responder({answer});
    EXPECT_EQ(lmo_box::dialog_box_enter_integer(c.key, value), 0);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "") << "the title bar is empty in every mode";
    EXPECT_EQ(responder.seen()[0].items, 4);
    EXPECT_EQ(lmo_box::enter_integer_items()[0].caption, c.label);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(lp::ok, c.ok);
    EXPECT_EQ(lmo_box::ios != 0, c.unread);
    // The pattern to choose opens at the first one while none is chosen.
    if (std::string(c.key) == "only_one_file" && c.value == 0) { EXPECT_EQ(shown, "1"); }
  }
  lp::nb_patterns = 0;
}

TEST_F(LumeoDialogs, TheScrollBarCallbackShowsThePositionInTheTextThatFollows) {
  std::array<sk::DialogItem, 3> items;
  sk::set_dialog_item(items[0], sk::ItemScrollBar,
                      {.state = 5, .x = 5, .y = 5, .callback = lmo_box::horiz_scroll_proc, .low = 0, .high = 100,
                       .step = 10});
  sk::set_dialog_item(items[1], sk::ItemStatic, {.caption = "   5 ", .x = 90, .y = 6, .width = 20});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 30, .y = 25});
  skt::ItemAnswer answer;
  // Items count from 1 here, so {1, 37} moves items[0] and the click on 3 presses items[2]. 37 is
  // no multiple of the step of 10 and must be kept as it is.
  answer.positions = {{1, 37}};
  answer.clicks = {3};
  skt::ItemResponder responder({answer});
  EXPECT_EQ(sk::dialog_box(items, "", {.width = 120, .font = lp::dialog_font}), sk::ResultOk);
  EXPECT_EQ(items[0].state, 37);
  // The number is right-aligned in four columns and followed by a blank, so the caption keeps the
  // five characters it had with 5.
  EXPECT_EQ(items[1].caption, "  37 ");
}

TEST_F(LumeoDialogs, TheExcludedRegionsCommandAsksTheirNumberThenTheirLimits) {
  lp::command_file_run = true;  // messages recorded, not shown
  lmo_box::nb_excluded_regions = 1;
  // Starts at false so that the check after Cancel proves the command set it. The next block then
  // starts from true and proves that an accepted count clears it.
  lmo_box::hide_excluded_regions = false;
  {
    skt::ItemResponder responder(std::vector<skt::ItemAnswer>{{.clicks = {4}}});
    lp::message.clear();
    EXPECT_EQ(lumeo_commands::rw_control(216, mm::main_window, 0, 0), 1);
    EXPECT_EQ(responder.seen().size(), 1u);
    EXPECT_TRUE(lmo_box::hide_excluded_regions) << "a cancelled count leaves the regions hidden";
    EXPECT_EQ(lmo_box::nb_excluded_regions, 1);
    EXPECT_EQ(lp::message, "");
  }
  {
    // One answer serves the count dialog only; the limits dialog that follows has none and closes
    // without OK. The count of 2 is kept all the same.
    skt::ItemResponder responder(std::vector<skt::ItemAnswer>{{.texts = {{2, "2"}}, .clicks = {3}}});
    lp::message.clear();
    EXPECT_EQ(lumeo_commands::rw_control(216, mm::main_window, 0, 0), 1);
    EXPECT_FALSE(lmo_box::hide_excluded_regions);
    EXPECT_EQ(lmo_box::nb_excluded_regions, 2);
    EXPECT_EQ(lmo_box::nb_item, 10);
    EXPECT_EQ(responder.seen().size(), 2u) << "then the limits";
    EXPECT_EQ(lp::message, "") << "the limits closed without OK: no redraw";
  }
  {
    // Starts from the two regions of the block before, so reading 0 shows that the count was
    // replaced.
    skt::ItemResponder responder(std::vector<skt::ItemAnswer>{{.texts = {{2, "0"}}, .clicks = {3}}});
    lp::message.clear();
    EXPECT_EQ(lumeo_commands::rw_control(216, mm::main_window, 0, 0), 1);
    EXPECT_EQ(lmo_box::nb_excluded_regions, 0);
    EXPECT_EQ(lp::message, "") << "no regions and no data: nothing more to do";
  }
}

}  // namespace
