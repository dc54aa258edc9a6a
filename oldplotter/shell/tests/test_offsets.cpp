// The zero-shift, shift, offset and orientation dialogs, through their commands.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box0.h"
#include "lmo_box_offsets.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QAbstractButton>
#include <QDialog>

#include <cmath>
#include <numbers>

namespace {

namespace lp = lumeo_params;
namespace b = lmo_box;
namespace b0 = lmo_box0;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Runs dialog commands through rw_control, or opens the orientation box directly, and checks what
// they leave in the pattern data, the running totals and the recorded message. An ItemResponder
// has to be built before the command runs, because it holds the answers for the dialogs in the
// order they open: texts typed by item number, then items clicked. The data and dialog settings
// are globals, so the blocks of a test build on each other, and their expected numbers include
// what earlier blocks did. SetUp gives three plotted patterns of three points as the common start.
class LumeoOffsetDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::nb_patterns = 3;
    for (int i = 1; i <= lp::Max_Patterns; ++i) lp::trace_pattern(i) = 0;
    for (int p = 1; p <= 3; ++p) {
      lp::trace_pattern(p) = 1;
      lp::data_file_features(p).file_name = "p" + std::to_string(p) + ".dat";
      lp::nombre_de_points(p) = 3;
      // X is 30, 60, 90 in all three patterns, so a shift of one pattern against another shows at
      // once; Y is the pattern number times 100, for example 300 throughout pattern 3.
      for (int j = 1; j <= 3; ++j) lp::X(j, p) = 30.0f * j, lp::Y(j, p) = 100.0f * p;
    }
    lp::cw_data = true, lp::tof_data = lp::ed_data = false;
    b0::n_patterns_shown = 3;
    b0::current_pattern = 1;
    // Emptied last, so that an empty message later on means the command under test reported
    // nothing.
    lp::message.clear();
  }
  void TearDown() override {
    lp::nb_patterns = b0::n_patterns_shown = 0;
    LumeoDialogTest::TearDown();
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
  static constexpr const char* not_drawn = "! Drawing of the plot: not available yet in this version of Lumeo !";
};

TEST_F(LumeoOffsetDialogs, ZeroShiftsOnTwoTheta) {
  struct Case {
    const char *z1, *z2, *z3;
    double shift_at_60;  // 2theta 60 is point 2
  };
  // The three terms are a constant, one times cos(theta) and one times sin(2theta). At 2theta 60
  // the second gives 0.2 * cos(30°) = 0.1732 and the third 0.3 * sin(60°) = 0.2598. Fields left
  // empty add nothing.
  const Case cases[] = {{"0.1", "0", "0", 0.1}, {"0", "0.2", "", 0.2 * std::cos(std::numbers::pi / 6)},
                        {"", "", "0.3", 0.3 * std::sin(std::numbers::pi / 3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift_at_60);
    lp::trace_pattern(3) = 0;  // not plotted: corrected too
    // Put back to 60 in each pass, since the pass before has already moved the point and
    // corrections would otherwise add up.
    for (int p = 1; p <= 3; ++p) lp::X(2, p) = 60.0f;
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 8); },
                                   .texts = {{2, c.z1}, {4, c.z2}, {6, c.z3}},
                                   .clicks = {7}}});
    Run(203);
    EXPECT_EQ(responder.seen().at(0).title, "Enter 2theta zero shift values:");
    // The shift is subtracted, so the first case expects 59.9; the tolerance covers the float
    // storage of X.
    for (int p = 1; p <= 3; ++p) EXPECT_NEAR(lp::X(2, p), 60.0 - c.shift_at_60, 1.0e-5) << p;
    EXPECT_EQ(lp::message, not_drawn);
  }
  // Point 2 still holds 59.7402 from the last case. The command has to store the 0.5 typed here
  // and yet leave that value alone.
  lp::cw_data = false, lp::tof_data = true;
  skt::ItemResponder responder({{.texts = {{2, "0.5"}}, .clicks = {7}}});
  Run(203);
  EXPECT_EQ(b::zero_shift_z1, 0.5f);
  EXPECT_EQ(lp::X(2, 1), lp::X(2, 2)) << "time-of-flight data are not corrected";
  EXPECT_NEAR(lp::X(2, 1), 60.0 - cases[2].shift_at_60, 1.0e-5);
}

TEST_F(LumeoOffsetDialogs, ShiftStepsStaggerThePatterns) {
  // Pattern 2 is left out of the plot to show how the step is multiplied: pattern p moves by (p -
  // 1) * step, so pattern 3 still moves by 2 and not by 1.
  lp::trace_pattern(2) = 0;
  // Read beforehand because the increase is what counts: the total grows by the step of 1, not by
  // the 2 that pattern 3 moves.
  const float total = b::total_shift_x;
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 6); }, .texts = {{2, "1"}, {4, ""}},
                                   .clicks = {5}}});
    Run(204);
    EXPECT_EQ(lp::X(1, 1), 30.0f);
    EXPECT_EQ(lp::X(1, 2), 30.0f) << "a pattern not plotted stays";
    EXPECT_EQ(lp::X(1, 3), 32.0f) << "the multiplier counts every pattern";
    EXPECT_EQ(lp::Y(1, 3), 300.0f);
    EXPECT_EQ(b::total_shift_x, total + 1.0f);
    EXPECT_TRUE(b::x_shifted);
  }
  // Leaving through item 6 drops the 5 typed and clears the shift flags, but the data stay where
  // the first run put them, at 32.
  skt::ItemResponder responder({{.texts = {{2, "5"}}, .clicks = {6}}});
  Run(204);
  EXPECT_FALSE(b::x_shifted || b::y_shifted);
  EXPECT_EQ(lp::X(1, 3), 32.0f);
}

TEST_F(LumeoOffsetDialogs, OffsetsOfOnePatternOrOfAll) {
  {
    // Each plotted pattern asked, the second cancelled: the first's offset moves its data, and
    // the offset pattern 2 held from before does not move it again.
    lp::offset_X(2) = 3.0f;
    const float total_2 = lp::total_offset_X(2);
    // Three dialogs in all: the choice, pattern 1 and pattern 2. Cancelling pattern 2 ends the
    // round, so pattern 3 is not asked although it is plotted.
    skt::ItemResponder responder({{.clicks = {2, 4}},
                                  {.look = [](QDialog* d) { ExpectLaidOut(d, 6); }, .texts = {{2, "5"}, {4, "0"}},
                                   .clicks = {5}},
                                  {.clicks = {6}}});
    const float total_1 = lp::total_offset_X(1);
    Run(205);
    ASSERT_EQ(responder.seen().size(), 3u);
    EXPECT_EQ(responder.seen()[1].title, "  1- p1.dat");
    EXPECT_EQ(lp::X(1, 1), 35.0f);
    EXPECT_EQ(lp::total_offset_X(1), total_1 + 5.0f);
    EXPECT_EQ(lp::X(1, 2), 30.0f);
    EXPECT_EQ(lp::total_offset_X(2), total_2);
    EXPECT_EQ(lp::message, "") << "no redraw after the cancel";
  }
  {
    // The same offsets for all: every pattern's offset, the plotted ones moved and their totals with them.
    lp::trace_pattern(3) = 0;
    const float total_1 = lp::total_offset_X(1), total_3 = lp::total_offset_X(3);
    skt::ItemResponder responder({{.clicks = {1, 4}}, {.texts = {{2, "2"}, {4, ""}}, .clicks = {5}}});
    Run(205);
    EXPECT_EQ(responder.seen().at(1).title, "Same offset values for all curves:");
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(lp::offset_X(p), 2.0f) << p;
    // Offsets add to data already moved: 30 + 5 from the block above + 2 = 37. Pattern 3 stores
    // the offset too but stays at 30, being no longer plotted.
    EXPECT_EQ(lp::X(1, 1), 37.0f);
    EXPECT_EQ(lp::X(1, 3), 30.0f);
    EXPECT_EQ(lp::total_offset_X(1), total_1 + 2.0f);
    EXPECT_EQ(lp::total_offset_X(3), total_3);
    EXPECT_EQ(lp::Y(1, 1), 100.0f);
    EXPECT_EQ(lp::message, not_drawn);
  }
  {
    // One pattern plotted: its dialog at once; an empty field is not a number.
    b0::n_patterns_shown = 1;
    skt::ItemResponder responder({{.texts = {{2, ""}}, .clicks = {5}}});
    // The block above left the drawing message here, which would hide whether this run reports
    // anything.
    lp::message.clear();
    Run(205);
    EXPECT_FALSE(lp::ok);
    EXPECT_EQ(lp::X(1, 1), 37.0f);
    EXPECT_EQ(lp::message, "");
  }
}

TEST_F(LumeoOffsetDialogs, TheOrientationIsRemembered) {
  b::landscape = false;
  // Only for items that are buttons: for another widget the cast gives null and the call on it
  // would crash.
  const auto on = [](QDialog* d, int item) {
    return qobject_cast<QAbstractButton*>(skt::ItemWidget(d, item))->isChecked();
  };
  {
    skt::ItemResponder responder({{.clicks = {1, 3}}});
    b::orientation_box();
    EXPECT_TRUE(b::landscape);
  }
  // The look function runs on the open dialog before Escape closes it, so it sees the choice kept
  // from the first run.
  skt::ItemResponder responder({{.look = [&](QDialog* d) { EXPECT_TRUE(on(d, 1)); }, .escape = true}});
  b::orientation_box();
  EXPECT_TRUE(b::landscape) << "closed without OK: kept";
}

}  // namespace
