// The offset and scaling movements of the mouse on the ticked profiles: the
// shift of an arrow, the factor of a drag after its reference click with the
// confirmation that names the profiles, and the drags that have no factor.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gui_testing.h"
#include "lumq_graph_limits.h"
#include "lumq_graphics.h"
#include "lumq_main_state.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
namespace lgr = lumq_graphics;
namespace lms = lumq_main_state;
using gui::testing::RespondBox;
using plotter_testing::Plotter;
using plotter_testing::Responses;

class Movements : public Plotter {
 protected:
  // A profile of X 10 to 39.
  void one_profile() {
    std::vector<std::string> a = {"first"};
    for (int i = 0; i < 30; ++i) a.push_back(std::to_string(10 + i) + " " + std::to_string(100 + 10 * (i % 5)));
    write("a.xy", a);
    start({"a.xy"});
  }
  // The profile and a copy of it; the movement with the ticks of the two.
  void two_profiles(int move_mode, std::vector<int> ticks) {
    one_profile();
    ASSERT_TRUE(command(40102));
    ASSERT_EQ(lpr::nprof, 2);
    lms::MoveMode = move_mode;
    lms::Move_Selection = std::move(ticks);
  }
  // A press, a move and a release of the left button.
  void drag(QPointF from, QPointF to) {
    mouse(QEvent::MouseButtonPress, from);
    mouse(QEvent::MouseMove, to);
    mouse(QEvent::MouseButtonRelease, to);
  }
  // The reference click of a scaling movement.
  void reference(QPointF at) {
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
  }
};

TEST_F(Movements, ScalingXMultipliesTheTickedProfileByTheFactorOfTheDrag) {
  two_profiles(lms::Move_Scale_X, {1, 0});
  const float y = 0.5f * (lgr::Last_YMin + lgr::Last_YMax);
  reference(pixel_of(20.0, y));
  gui::testing::Responder answers(Responses{{.kind = RespondBox}});
  drag(pixel_of(20.0, y), pixel_of(24.0, y));
  ASSERT_EQ(answers.seen().size(), 1u);
  const std::string& text = answers.seen()[0].text;
  EXPECT_EQ(answers.seen()[0].title, "Confirmation");
  EXPECT_NE(text.find("The following profiles will be scaling at X according"), std::string::npos) << text;
  EXPECT_NE(text.find("a.xy"), std::string::npos) << text;
  EXPECT_EQ(text.find("<copy>"), std::string::npos) << text;  // the copy was not ticked
  // The factor of the drag, within a pixel, on every X of the ticked profile.
  const double c = lpr::profiles(1).x(1) / 10.0;
  EXPECT_NEAR(c, 1.2, 0.02);
  EXPECT_NEAR(lpr::profiles(1).x(30), 39.0 * c, 1e-4);
  EXPECT_NEAR(lpr::profiles(1).xmax, 39.0 * c, 1e-4);
  EXPECT_EQ(lpr::profiles(2).x(1), 10.0f);
  EXPECT_EQ(lms::MoveMode, lms::Move_Readout);
}

TEST_F(Movements, AReferenceClickMovedAsideIsRefusedAndADragToZeroChangesNothing) {
  two_profiles(lms::Move_Scale_Y, {1, 1});
  const float y = 0.5f * (lgr::Last_YMin + lgr::Last_YMax);
  {
    gui::testing::Responder answers(Responses{{.kind = RespondBox}});
    drag(pixel_of(20.0, y), pixel_of(25.0, y));
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_NE(answers.seen()[0].text.find("Error selecting Y ref. Try again!"), std::string::npos);
  }
  // Scaling X from a positive X dragged below 0: the arrow stops at 0, and a factor 0 that would
  // put every point at one place is not offered.
  lms::MoveMode = lms::Move_Scale_X;
  lgl::Graph_XMin = -20.0f;
  lgr::Plot_Draw_Mode();
  reference(pixel_of(20.0, y));
  gui::testing::Responder answers(Responses{{.kind = RespondBox}});
  mouse(QEvent::MouseButtonPress, pixel_of(20.0, y));
  mouse(QEvent::MouseMove, pixel_of(-10.0, y));
  EXPECT_EQ(gui::testing::StatusText(0, 1), "Warning, X final value can't be lower that X ref selected.");
  mouse(QEvent::MouseButtonRelease, pixel_of(-10.0, y));
  EXPECT_TRUE(answers.seen().empty());
  EXPECT_EQ(lpr::profiles(1).x(1), 10.0f);
  EXPECT_EQ(lms::MoveMode, lms::Move_Readout);
}

TEST_F(Movements, OffsetShiftsTheTickedProfileByTheArrow) {
  two_profiles(lms::Move_Offset_Align, {0, 1});
  const QPointF from = pixel_of(20.0, 100.0), to = pixel_of(23.0, 130.0);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  data_of(from.toPoint(), x1, y1);
  data_of(to.toPoint(), x2, y2);
  gui::testing::Responder answers(Responses{{.kind = RespondBox}});
  drag(from, to);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_NE(answers.seen()[0].text.find("The following profiles will be shift to"), std::string::npos);
  EXPECT_EQ(lpr::profiles(1).x(1), 10.0f);
  EXPECT_NEAR(lpr::profiles(2).x(1), 10.0 + (x2 - x1), 0.05);
  EXPECT_NEAR(lpr::profiles(2).y(1), 100.0 + (y2 - y1), 1.0);
}

TEST_F(Movements, ASweptBandBecomesAnExcludedRegionAndADragMovesTheViewAtHalfThePointersSpeed) {
  one_profile();  // the region goes to the only profile without a choice
  const int before = lpr::profile_refl(1).nexcl;
  ASSERT_TRUE(command(40110));
  EXPECT_FALSE(gui::testing::MenuState(0, 40110).enabled);
  const float y = 0.5f * (lgr::Last_YMin + lgr::Last_YMax);
  const double pixel = (lgr::Last_XMax - lgr::Last_XMin) / client()->width();
  drag(pixel_of(25.0, y), pixel_of(15.0, y));
  ASSERT_EQ(lpr::profile_refl(1).nexcl, before + 1);
  EXPECT_NEAR(lpr::profile_refl(1).excl_low(before + 1), 15.0, 2 * pixel);
  EXPECT_NEAR(lpr::profile_refl(1).excl_high(before + 1), 25.0, 2 * pixel);
  EXPECT_TRUE(gui::testing::MenuState(0, 40110).enabled);
  EXPECT_EQ(lms::MoveMode, lms::Move_Readout);

  ASSERT_TRUE(command(40105));
  const float xmin = lgl::Graph_XMin, xmax = lgl::Graph_XMax;
  drag(pixel_of(20.0, y), pixel_of(24.0, y));
  EXPECT_NEAR(lgl::Graph_XMin - xmin, -2.0, 2 * pixel);
  EXPECT_NEAR(lgl::Graph_XMax - xmax, -2.0, 2 * pixel);
  mouse(QEvent::MouseButtonPress, pixel_of(20.0, y), Qt::RightButton);  // leaves the mode
  EXPECT_EQ(lms::MoveMode, lms::Move_Readout);
  EXPECT_TRUE(gui::testing::MenuState(0, 40105).enabled);
}

}  // namespace
