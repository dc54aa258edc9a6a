// The frame-width, frame-features and 3-D line dialogs, through their commands.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_frame.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QDialog>

namespace {

namespace lp = lumeo_params;
namespace ls = lumeo_settings;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Each test opens a dialog by passing its command number to rw_control, then checks the global
// settings the dialog left behind. The ItemResponder has to exist before Run, because it supplies
// the typed texts, list positions and clicks as the dialog shows. Results live in lumeo_params,
// lumeo_settings and lmo_box, so a value stored by one showing is the starting state of the next
// one in the same test.
class LumeoFrameDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::message.clear();
  }
  void TearDown() override {
    // The pattern count is global and the 3-D line test raises it to 1, so it is put back for the
    // tests that follow.
    lp::nb_patterns = 0;
    LumeoDialogTest::TearDown();
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
};

TEST_F(LumeoFrameDialogs, FrameWidthsInsideTheLimits) {
  // The order of the rows matters: 0.19, 0.81 and the empty text are typed while 0.8 is in force,
  // and 0.8 is expected after each. The last row leaves 0.5 for the Cancel check below.
  const std::pair<const char*, float> cases[] = {{"0.2", 0.2f}, {"0.8", 0.8f}, {"0.19", 0.8f}, {"0.81", 0.8f},
                                                 {"", 0.8f},    {"0.5", 0.5f}};
  for (const auto& [typed, width] : cases) {
    SCOPED_TRACE(typed);
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 4); }, .texts = {{2, typed}},
                                   .clicks = {3}}});
    Run(212);
    EXPECT_EQ(lp::frame_width, width);
    // The frame stays centred on 0.5: a width of 0.2 gives edges at 0.4 and 0.6, and puts the Y
    // legend at 0.32.
    EXPECT_FLOAT_EQ(lp::frame_left_edge, 0.5f - 0.5f * width);
    EXPECT_FLOAT_EQ(b::frame_right_edge, 0.5f + 0.5f * width);
    EXPECT_FLOAT_EQ(lp::y_legend_position.x, lp::frame_left_edge - 0.08f);
  }
  // The legend is moved away first so that its return can be seen: with the width still 0.5, the
  // left edge is 0.25 and the legend goes to 0.17.
  lp::y_legend_position.x = 0.9f;
  skt::ItemResponder responder({{.texts = {{2, "0.3"}}, .clicks = {4}}});
  Run(212);
  EXPECT_EQ(lp::frame_width, 0.5f);
  EXPECT_FLOAT_EQ(lp::y_legend_position.x, 0.17f) << "the Y legend goes back left of the frame after a Cancel too";
}

TEST_F(LumeoFrameDialogs, FrameFeaturesOnOk) {
  ls::frame_features = {3, 3, 3, 1, 1, 4, 4, 3, 3};
  b::frame_sides = {true, true, true, true};
  {
    // Feature lists are three items apart, so item 26 = 2 + 3 * 8 sets element 8. Item 30 toggles
    // the side at index 2.
    skt::ItemResponder responder({{.look = [](QDialog* d) { ExpectLaidOut(d, 33); },
                                   .positions = {{2, 9}, {26, 0}},
                                   .clicks = {30, 32}}});
    Run(316);
    EXPECT_EQ(ls::frame_features[0], 9);
    EXPECT_EQ(ls::frame_features[8], 0);
    EXPECT_EQ(b::frame_sides, (std::array{true, true, false, true}));
  }
  skt::ItemResponder responder({{.positions = {{2, 1}}, .clicks = {29, 33}}});
  Run(316);
  EXPECT_EQ(ls::frame_features[0], 9) << "Cancel stores nothing";
  EXPECT_TRUE(b::frame_sides[1]);
}

TEST_F(LumeoFrameDialogs, ThreeDLineSteps) {
  // One pattern of 100 points gives the 99 shown in the title. A step of 150 is brought down to
  // 99, and an empty text gives 0, which turns the 3-D lines off.
  lp::nb_patterns = 1;
  lp::nombre_de_points(1) = 100;
  ls::plot_3d_lines_step = 0;
  const std::pair<const char*, int> cases[] = {{"100", 100}, {"150", 99}, {"", 0}, {"7", 7}};
  for (const auto& [typed, step] : cases) {
    SCOPED_TRACE(typed);
    skt::ItemResponder responder({{.texts = {{1, typed}}, .clicks = {2}}});
    Run(210);
    EXPECT_EQ(responder.seen().at(0).title, "Enter the step to plot 3D lines (1-    99):");
    EXPECT_EQ(ls::plot_3d_lines_step, step);
    EXPECT_EQ(ls::plot_3d_lines, step > 0);
  }
}

}  // namespace
