// The dialog of the plot window and its graduations, reached by the Zoom command.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_zoom.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QDialog>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace lp = lumeo_params;
namespace skt = second_kit::testing;
namespace z = lmo_zoom;
using lumeo_dialog_testing::ExpectLaidOut;

// Item numbers of the fields and boxes of the rows (from 0: Xmin, Xmax, X major, first X, last X,
// Ymin, Ymax, Y major, first Y, last Y, minor X, minor Y).
int Field(int row) { return 3 + 3 * row; }
// A row takes three item numbers: row 0 has field 3 and box 4, row 11 has field 36 and box 37. OK
// and Cancel follow as 38 and 39.
int Box(int row) { return 4 + 3 * row; }

// The dialog works on the globals of lmo_zoom, so each test starts from a known window with
// automatic graduations. Answer plays the user, and the tests then look at the globals.
class LumeoZoom : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    z::zoom_x_min = 10.0f, z::zoom_x_max = 80.0f, z::zoom_y_min = 0.0f, z::zoom_y_max = 1000.0f;
    // The value -7 lies outside what the tests type, so a plot extremum that still holds it was
    // not written.
    z::plot_x_min = z::plot_x_max = z::plot_y_min = z::plot_y_max = -7.0f;
    z::x_major_intervals = z::y_major_intervals = 0;
    z::auto_x_graduations = z::auto_y_graduations = true;
    z::first_x_graduation = z::last_x_graduation = z::first_y_graduation = z::last_y_graduation = 0.0f;
    z::first_x_graduation_auto = z::last_x_graduation_auto = true;
    z::first_y_graduation_auto = z::last_y_graduation_auto = true;
    z::x_minor_intervals = z::y_minor_intervals = 1;
    z::zoom_on = true;
    lp::message.clear();
  }
  // The dialog answered: texts typed, boxes clicked, then OK (or Cancel).
  void Answer(std::vector<std::pair<int, std::string>> texts, std::vector<int> clicks = {}, bool ok = true) {
    // The closing button goes last, after the boxes have been clicked.
    clicks.push_back(ok ? 38 : 39);
    // The responder has to exist before the dialog opens, since the call below returns only when
    // the dialog has been answered.
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 39); },
                                   .texts = std::move(texts),
                                   .clicks = std::move(clicks)}});
    z::new_dialog_box_zoom();
    // A failed assertion here leaves Answer only; the calling test goes on with its own checks.
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].title, "Select plot extrema and graduations:");
  }
};

TEST_F(LumeoZoom, AnAcceptedDialogSetsTheWindowAsShownOrTyped) {
  lp::write_log_file = true;
  Answer({{Field(0), ""}, {Field(10), "2.7"}, {Field(11), "-3"}}, {Box(10)});
  EXPECT_EQ(z::plot_x_min, 10.0f) << "a cleared extremum counts as the one shown";
  EXPECT_EQ(z::plot_x_max, 80.0f);
  EXPECT_EQ(z::plot_y_max, 1000.0f);
  // The typed 2.7 is cut to 2, and the -3 typed for Y ends as 1.
  EXPECT_EQ(z::x_minor_intervals, 2);
  EXPECT_EQ(z::y_minor_intervals, 1);
  EXPECT_TRUE(z::extra_x_minor_tics);
  EXPECT_TRUE(z::zoom_on);
  EXPECT_NE(lp::message.find("not available yet"), std::string::npos) << "then the plot is drawn";
  // Logging is switched off before the log is read back.
  lp::write_log_file = false;
  std::ifstream in(lp::log_file_name);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("          X:   10.0000   80.0000\n"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("          . Number of X minor intervals:   2\n"), std::string::npos);
  EXPECT_NE(log.str().find("          . Extra X minor tics         : 1\n"), std::string::npos);
}

TEST_F(LumeoZoom, GraduationsWidenTheWindowAndAreChecked) {
  // A fixed first graduation below Xmin lowers it; the intervals are read though their box is ticked.
  Answer({{Field(0), "15"}, {Field(3), "12"}, {Field(2), "0"}}, {Box(3)});
  // The plotted window starts at the fixed graduation 12, while zoom_x_min keeps the 15 typed by
  // the user. The 0 typed for the intervals becomes 5.
  EXPECT_EQ(z::plot_x_min, 12.0f);
  EXPECT_EQ(z::zoom_x_min, 15.0f);
  EXPECT_EQ(z::x_major_intervals, 5);
  EXPECT_FALSE(z::auto_x_graduations);
  EXPECT_FALSE(z::first_x_graduation_auto);
  EXPECT_TRUE(z::zoom_on);

  struct Case {
    std::vector<std::pair<int, std::string>> texts;
    std::vector<int> clicks;
    const char* message;
  };
  const Case cases[] = {
      {{{Field(3), "20"}, {Field(4), "20.1"}}, {Box(3), Box(4)},
       " ! Warning: First and last X graduations are identical !"},
      {{{Field(3), "30"}, {Field(4), "20"}}, {Box(3), Box(4)}, " ! Warning: last X graduation < first X graduation !"},
      {{{Field(6), "abc"}}, {}, " ! Erroneous value for Ymax !"},
      {{{Field(2), "x"}}, {Box(2)}, " ! Erroneous value for the number of X intervals"},
  };
  // The cases share one SetUp, so what an earlier answer changed is put back here. The graduation
  // flags must be true again because a click on Box(3) or Box(4) toggles the box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    z::first_x_graduation_auto = z::last_x_graduation_auto = true;
    z::x_major_intervals = 0;
    z::zoom_x_min = 10.0f;
    z::zoom_on = true;
    z::plot_y_min = -7.0f;
    lp::message.clear();
    Answer(c.texts, c.clicks);
    // The whole message is compared, so nothing may be added after the warning, such as the text
    // of the drawing step seen in the accepted dialog.
    EXPECT_EQ(lp::message, c.message);
    EXPECT_FALSE(z::zoom_on);
  }
  // The loop sets -7 before each case, so this tells only of the last one: an error in the number
  // of X intervals stops the reading before Ymin is stored.
  EXPECT_EQ(z::plot_y_min, -7.0f) << "the last case ended in the X rows";
  // The same spacing as the identical X graduations passes on Y.
  z::first_x_graduation_auto = z::last_x_graduation_auto = true;
  lp::message.clear();
  // In both pairs the gap is 0.5 percent of the first value: 0.1 of 20 on X, 1 of 200 on Y. Only
  // the X pair is refused. The Y intervals, left at 0, become 5.
  Answer({{Field(8), "200"}, {Field(9), "201"}}, {Box(8), Box(9)});
  EXPECT_EQ(z::first_y_graduation, 200.0f);
  EXPECT_EQ(z::y_major_intervals, 5);
  EXPECT_TRUE(z::zoom_on);
}

// Typed texts and clicked boxes reach the globals only through OK. Cancel drops the 33, the 4 and
// the unticked box, but still turns zoom_on off.
TEST_F(LumeoZoom, CancelChangesNothingButTheUsersWindow) {
  Answer({{Field(0), "33"}, {Field(10), "4"}}, {Box(3)}, false);
  EXPECT_EQ(z::plot_x_min, -7.0f);
  EXPECT_EQ(z::zoom_x_min, 10.0f);
  EXPECT_EQ(z::x_minor_intervals, 1);
  EXPECT_TRUE(z::first_x_graduation_auto);
  EXPECT_FALSE(z::zoom_on);
}

TEST_F(LumeoZoom, TheZoomCommandWantsData) {
  lp::nb_patterns = 0;
  // One responder watches both commands, so its count goes from 0, when the command is refused for
  // want of data, to 1 when the dialog opens.
  skt::ItemResponder responder(std::vector<skt::ItemAnswer>{});
  lumeo_commands::rw_control(202, menu_module::main_window, 0, 0);
  EXPECT_TRUE(responder.seen().empty());
  EXPECT_EQ(lp::message, "! No data on screen!");
  lp::nb_patterns = 1;
  lumeo_commands::rw_control(202, menu_module::main_window, 0, 0);
  EXPECT_EQ(responder.seen().size(), 1u);
  // The pattern count is a global and was set without any data behind it, so it goes back to 0.
  lp::nb_patterns = 0;
}

}  // namespace
