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

// The pixel of an X and a pattern number in the contour map.
QPointF contour_pixel(const QWidget* client, double x, double pattern) {
  const double x1 = lgr::Grid_X.front(), x2 = lgr::Grid_X.back();
  const double y1 = lgr::Grid_Y.front(), y2 = lgr::Grid_Y.back();
  const double fx = lgr::Area_X1 + (x - x1) / (x2 - x1) * (lgr::Area_X2 - lgr::Area_X1);
  const double fy = lgr::Area_Y1 + (pattern - y1) / (y2 - y1) * (lgr::Area_Y2 - lgr::Area_Y1);
  return {fx * client->width(), (1.0 - fy) * client->height()};
}

TEST_F(Movements, TheContourZoomsToTheXAndProfilesOfItsBoxAndTheThreeDGraphTurnsWithTheDrag) {
  one_profile();
  gui::testing::Responder none(Responses{});  // no box is expected: one would be recorded
  for (int k = 0; k < 6; ++k) ASSERT_TRUE(command(40102));
  ASSERT_TRUE(command(40031));
  ASSERT_EQ(lgr::Grid_Y.size(), 7u);
  const double pixel = (lgr::Grid_X.back() - lgr::Grid_X.front()) / client()->width();
  drag(contour_pixel(client(), 15.0, 2.2), contour_pixel(client(), 30.0, 4.8));
  EXPECT_NEAR(lgl::Graph_XMin, 15.0, 2 * pixel);
  EXPECT_NEAR(lgl::Graph_XMax, 30.0, 2 * pixel);
  EXPECT_EQ(lgr::Last_First, 2);
  EXPECT_EQ(lgr::Last_Last, 5);
  EXPECT_EQ(lgr::Grid_Y.size(), 4u);
  mouse(QEvent::MouseMove, contour_pixel(client(), 20.0, 3.0));
  EXPECT_EQ(gui::testing::StatusText(0, 4), " Pattern:   3");
  // The right button shows every profile over the whole X range again.
  mouse(QEvent::MouseButtonPress, contour_pixel(client(), 20.0, 3.0), Qt::RightButton);
  EXPECT_EQ(lgr::Last_First, 1);
  EXPECT_EQ(lgr::Last_Last, 7);
  EXPECT_EQ(lgl::Graph_XMin, 10.0f);
  EXPECT_EQ(lgl::Graph_XMax, 39.0f);

  ASSERT_TRUE(command(40028));
  ASSERT_EQ(lgr::Rotation, 0.0f);
  ASSERT_EQ(lgr::Elevation, 22.0f);
  const QPointF at(200, 200);
  mouse(QEvent::MouseButtonPress, at);
  mouse(QEvent::MouseMove, at + QPointF(5, -5));   // right and up
  mouse(QEvent::MouseMove, at + QPointF(10, -10));
  mouse(QEvent::MouseMove, at + QPointF(5, 0));    // left and level
  mouse(QEvent::MouseButtonRelease, at);
  EXPECT_EQ(lgr::Rotation, 1.0f);
  EXPECT_EQ(lgr::Elevation, 23.0f);
  EXPECT_EQ(gui::testing::StatusText(0, 4), " Elevation :    23.00");
  for (const auto& seen : none.seen()) ADD_FAILURE() << seen.title << ": " << seen.text;
}

}  // namespace
