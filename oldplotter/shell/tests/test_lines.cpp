// The line and focus dialogs, through their commands.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box_lines.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QDialog>
#include <QLabel>

namespace {

namespace lp = lumeo_params;
namespace lz = lmo_zoom;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

class LumeoLineDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::frame_limits = {10.0f, 100.0f, 0.0f, 5000.0f};
    lp::message.clear();
  }
  void TearDown() override {
    lp::nb_patterns = 0;
    LumeoDialogTest::TearDown();
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
};

// A value inside the frame (its limits included) is taken: the line is drawn there or not, as the
// box says, ok is set and the plot drawn again. A value outside it is kept for the line but not
// taken: its drawing and ok stay as they were, and the next dialog opens with it; a text that is no
// number, or Cancel, changes nothing. The plot is drawn again whenever ok is true after the dialog,
// also where the command before left it so.
TEST_F(LumeoLineDialogs, LinesInsideTheFrameAndValuesOutsideIt) {
  struct Case {
    int command;
    const char* typed;  // nullptr: Cancel
    bool ok_before;
    bool ok_after;
    float stored;
    bool drawn;
  };
  b::draw_horizontal_line = b::draw_vertical_line = false;
  b::horizontal_line_y = b::vertical_line_x = 50.0f;
  for (const Case c : {Case{218, "5000", false, true, 5000.0f, true}, Case{218, "5001", true, true, 5001.0f, true},
                       Case{218, "5002", false, false, 5002.0f, true}, Case{218, "abc", false, false, 5002.0f, true},
                       Case{218, nullptr, true, true, 5002.0f, true}, Case{218, nullptr, false, false, 5002.0f, true},
                       Case{219, "9.9", true, true, 9.9f, false}, Case{219, "10", false, true, 10.0f, true}}) {
    SCOPED_TRACE(c.typed ? c.typed : "Cancel");
    const float before = c.command == 218 ? b::horizontal_line_y : b::vertical_line_x;
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 5); },
                                   .texts = {{2, c.typed ? c.typed : "1"}},
                                   .clicks = c.typed ? std::vector<int>{3, 4} : std::vector<int>{3, 5}}});
    lp::message.clear();
    lp::ok = c.ok_before;
    Run(c.command);
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(macros::trimmed(responder.seen()[0].texts.at(1)), macros::trimmed(b::field_text(before)))
        << "the dialog opens with the value kept";
    EXPECT_EQ(lp::ok, c.ok_after);
    EXPECT_FLOAT_EQ(c.command == 218 ? b::horizontal_line_y : b::vertical_line_x, c.stored);
    EXPECT_EQ(c.command == 218 ? b::draw_horizontal_line : b::draw_vertical_line, c.drawn);
    EXPECT_EQ(lp::message, c.ok_after ? "! Drawing of the plot: not available yet in this version of Lumeo !" : "");
  }
  skt::ItemResponder responder({{.look = [](QDialog* d) {
                                   EXPECT_EQ(qobject_cast<QLabel*>(skt::ItemWidget(d, 1))->text().toStdString(),
                                             "Enter Y value (0 - 5000) :");
                                 },
                                 .clicks = {5}}});
  Run(218);
}

TEST_F(LumeoLineDialogs, FocusFitsTheYRangeToTheWindow) {
  Run(201);
  EXPECT_EQ(lp::message, "! No data on screen!") << "no pattern: no dialog";
  lp::nb_patterns = 1;
  for (int i = 1; i <= lp::Max_Patterns; ++i) lp::trace_pattern(i) = 0;
  lp::trace_pattern(1) = 1;
  lp::nombre_de_points(1) = 10;
  for (int j = 1; j <= 10; ++j) lp::X(j, 1) = 10.0f * j, lp::Y(j, 1) = 100.0f * j;
  lz::data_x_min = 10.0f, lz::data_x_max = 100.0f, lz::data_y_min = 100.0f, lz::data_y_max = 1000.0f;
  lz::plot_x_min = 10.0f, lz::plot_x_max = 100.0f;
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 6); },
                                   .texts = {{2, "30"}, {4, "60"}},
                                   .clicks = {5}}});
    Run(201);
    EXPECT_TRUE(b::focus_on);
    EXPECT_EQ(lz::plot_x_min, 30.0f);
    EXPECT_EQ(lz::plot_x_max, 60.0f);
    EXPECT_EQ(lz::plot_y_min, 300.0f);
    EXPECT_EQ(lz::plot_y_max, 600.0f);
  }
  {
    skt::ItemResponder responder({{.texts = {{2, "40"}, {4, "abc"}}, .clicks = {5}}});
    Run(201);
    EXPECT_TRUE(b::focus_on);
    EXPECT_EQ(lz::plot_x_min, 40.0f);
    EXPECT_EQ(lz::plot_y_min, 300.0f) << "nothing corrected after a text that is not a number";
  }
  skt::ItemResponder responder({skt::ItemAnswer{.clicks = {6}}});
  Run(201);
  EXPECT_FALSE(b::focus_on);
}

}  // namespace
