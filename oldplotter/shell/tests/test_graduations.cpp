// The graduation, grid, graduation-label and tick-position dialogs, through their commands.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box_graduations.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QAbstractButton>
#include <QDialog>

namespace {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace lz = lmo_zoom;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Each test sets the global graduation state, opens a dialog through its command number and
// compares the globals after OK or Cancel. An ItemResponder made before Run plays the user, and
// its look callback can inspect the widgets before its clicks are applied. The dialogs must open
// with the state in force, since settings or plot files can change it between showings. Stored
// values carry over from one block of a test to the next.
class LumeoGraduationDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::message.clear();
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
};

TEST_F(LumeoGraduationDialogs, MajorAndMinorIntervals) {
  // Automatic mode hides the stored 7: the bar opens at 0, so OK alone writes 0 back and leaves
  // automatic on.
  lz::auto_x_graduations = true, lz::x_major_intervals = 7;
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 14); }, .clicks = {13}}});
    Run(306);
    EXPECT_EQ(lz::x_major_intervals, 0) << "automatic: the bar opens at 0";
    EXPECT_TRUE(lz::auto_x_graduations);
  }
  // Items 2, 5, 8 and 11 are X major, Y major, X minor and Y minor. Giving the major intervals 7
  // and 10 switches automatic off on both axes, while 0 is a valid minor count.
  skt::ItemResponder responder({{.positions = {{2, 7}, {5, 10}, {8, 0}, {11, 3}}, .clicks = {13}}});
  Run(306);
  EXPECT_EQ((std::array{lz::x_major_intervals, lz::y_major_intervals, lz::x_minor_intervals, lz::y_minor_intervals}),
            (std::array{7, 10, 0, 3}));
  EXPECT_FALSE(lz::auto_x_graduations || lz::auto_y_graduations);
  EXPECT_EQ(lp::message, "! Drawing of the plot: not available yet in this version of Lumeo !");
  // Item 14 is Cancel, so the moved bar is dropped and the 7 of the previous OK remains.
  skt::ItemResponder cancel({{.positions = {{2, 1}}, .clicks = {14}}});
  Run(306);
  EXPECT_EQ(lz::x_major_intervals, 7) << "Cancel stores nothing";
}

TEST_F(LumeoGraduationDialogs, GridAndLabelsShowTheStateInForce) {
  const auto on = [](QDialog* d, int item) {
    return qobject_cast<QAbstractButton*>(skt::ItemWidget(d, item))->isChecked();
  };
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 4); }, .clicks = {1, 3}}});
    // The flag is read before the dialog runs, because one click on the box followed by OK must
    // give its opposite, whatever it was at the start.
    const bool x = ls::grid_x;
    Run(307);
    EXPECT_EQ(ls::grid_x, !x);
  }
  const bool x = ls::grid_x;
  {
    skt::ItemResponder responder({{.clicks = {1, 4}}});
    Run(307);
    EXPECT_EQ(ls::grid_x, x) << "Cancel stores nothing";
  }
  {
    ls::grid_x = !x;  // a plot file changes it: the box shows it, and OK alone keeps it
    skt::ItemResponder responder({{.look = [&](QDialog* d) { EXPECT_EQ(on(d, 1), !x); }, .clicks = {3}}});
    Run(307);
    EXPECT_EQ(ls::grid_x, !x);
  }
  {
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 4); }, .clicks = {2, 3}}});
    const bool y = b::write_y_graduations;
    Run(806);
    EXPECT_EQ(b::write_y_graduations, !y);
  }
  // Labels that a settings or plot file turned off open unticked: OK alone leaves them off.
  b::write_x_graduations = false, b::write_y_graduations = true;
  skt::ItemResponder responder(
      {{.look = [&](QDialog* d) { EXPECT_FALSE(on(d, 1)); EXPECT_TRUE(on(d, 2)); }, .clicks = {3}}});
  Run(806);
  EXPECT_FALSE(b::write_x_graduations);
  EXPECT_TRUE(b::write_y_graduations);
  // This fixture has no TearDown of its own, so the global flag cleared above is set again by
  // hand.
  b::write_x_graduations = true;
}

TEST_F(LumeoGraduationDialogs, TickPositions) {
  lp::prf_tics = {20.0f, 1.0f};
  lp::prf_diff_shift = 0.1875f;
  {
    // Items 2 and 4 fill the two tick values and item 6 the shift. An empty field counts as 0, so
    // the second tick goes from 1 to 0.
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 8); },
                                   .texts = {{2, "15"}, {4, ""}, {6, "0.25"}},
                                   .clicks = {7}}});
    Run(705);
    EXPECT_EQ(lp::prf_tics, (std::array{15.0f, 0.0f}));
    EXPECT_EQ(lp::prf_diff_shift, 0.25f);
  }
  // Fields are taken in order until one is not a number: 12 is stored, "abc" stops the reading,
  // and the shift keeps 0.25 instead of taking 0.5.
  skt::ItemResponder responder({{.texts = {{2, "12"}, {4, "abc"}, {6, "0.5"}}, .clicks = {7}}});
  // The OK above may have left its own message, so it is cleared for the empty check to concern
  // this run only.
  lp::message.clear();
  Run(705);
  EXPECT_EQ(lp::prf_tics[0], 12.0f);
  EXPECT_EQ(lp::prf_diff_shift, 0.25f);
  EXPECT_EQ(lp::message, "") << "nothing recomputed after a text that is not a number";
}

}  // namespace
