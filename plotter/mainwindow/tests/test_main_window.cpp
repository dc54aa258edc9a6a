// The main program and the root window's commands, in the test's process.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_initialize.h"
#include "lumq_main_state.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_test_support.h"
#include "lumq_win_root.h"
#include "lumq_xspace.h"
#include "plotter_fixture.h"

namespace {

namespace lpr = lumq_profiles;
namespace lgm = lumq_graph_modes;
namespace lgl = lumq_graph_limits;
namespace lms = lumq_main_state;
namespace lcs = lumq_calc_state;
namespace lsu = latx_string_utilities;
namespace lx = lumq_xspace;
using gui::testing::MenuState;
using gui::testing::Responder;
using plotter_testing::Plotter;

std::vector<std::string> xy_lines(float first, int n, float step = 1.0f) {
  std::vector<std::string> lines = {"a pattern"};
  for (int i = 0; i < n; ++i)
    lines.push_back(std::to_string(first + step * i) + " " + std::to_string(100 + 10 * (i % 7)));
  return lines;
}

TEST_F(Plotter, OpensItsWindowWithMenuToolBarAndStatusBar) {
  start();
  EXPECT_EQ(gui::testing::WindowTitle(0), "Lumeo-2006 Version: 0.50-2012");
  EXPECT_EQ(gui::testing::StatusParts(0), 5);
  EXPECT_NEAR(gui::testing::StatusPartWidth(0, 1), 3 * gui::testing::StatusPartWidth(0, 2), 3);
  EXPECT_EQ(gui::testing::StatusText(0, 5), "none");
  EXPECT_TRUE(lgm::Mode_Is("none"));
  const std::vector<int> buttons = gui::testing::ToolbarButtons(0);
  ASSERT_GE(buttons.size(), 4u);
  EXPECT_EQ(buttons[0], 40014);
  EXPECT_EQ(buttons[3], 40122);
  EXPECT_EQ(MenuState(0, 40038).text, "1. <Empty>");
  EXPECT_FALSE(MenuState(0, 40038).enabled);
  EXPECT_TRUE(MenuState(0, 40014).enabled);
  EXPECT_FALSE(MenuState(0, 40044).enabled);  // nothing to export without a profile
  EXPECT_FALSE(MenuState(0, 40042).enabled);
  EXPECT_FALSE(MenuState(0, 40221).enabled);
}

TEST_F(Plotter, FileOfTheCommandLine) {
  write("with blank.xye", xy_lines(10.0f, 20));
  write("a.xy", xy_lines(10.0f, 20));
  const struct {
    std::vector<std::string> arguments;
    int profiles;
    const char* box;  // the message shown, nullptr none
    int width, height;
  } cases[] = {
      {{"\"with blank.xye\""}, 1, nullptr, 800, 500},
      // A file of another extension is not opened, and the box says so.
      {{"data.gsa"}, 0, "The file data.gsa is not opened: from the command line", 800, 500},
      {{"test.gr"}, 0, "Open it from the File menu: Open Pattern file, with its format (XYSIGMA for a G(r) file).", 800,
       500},
      {{"noextension"}, 0, "ERROR: Unkown Data File format", 800, 500},
      {{"a.xy", "1024", "abc"}, 1, nullptr, 1024, 500},
      {{"a.xy", "1024", "768"}, 1, nullptr, 1024, 768},
  };
  for (const auto& c : cases) {
    Responder responder({{.kind = gui::testing::RespondBox}, {.kind = gui::testing::RespondBox}});
    lumq_win_root::Plotter_Start(c.arguments);
    EXPECT_EQ(lpr::nprof, c.profiles) << c.arguments[0];
    EXPECT_EQ(lumq_win_root::Window_Width, c.width) << c.arguments[0];
    EXPECT_EQ(lumq_win_root::Window_Height, c.height) << c.arguments[0];
    const bool shown = responder.seen().size() == 2;
    EXPECT_EQ(shown, c.box != nullptr) << c.arguments[0];
    if (c.box && shown) {
      EXPECT_NE(responder.seen()[1].text.find(c.box), std::string::npos) << responder.seen()[1].text;
    }
  }
  // With a preferences file its window size wins over the command line's.
  bool failed = true;
  std::string message;
  lumq_preferences::MainWin_Width = 640;
  lumq_preferences::MainWin_Height = 480;
  lumq_preferences::Write_Preferences_File(failed, message, "global");
  ASSERT_FALSE(failed) << message;
  lumq_win_root::Plotter_Start({"a.xy", "1024", "768"});
  EXPECT_EQ(lumq_win_root::Window_Width, 640);
  EXPECT_EQ(lumq_win_root::Window_Height, 480);
}

// The G(r) curve that the pair-distribution program writes (XYDATA, its X named by "Legend_X
// Distance" alone) opens in distances: its X title is the legend and no conversion of 2theta is
// offered (it opened as 2theta data, "2theta (deg)" under "G(R)", d, Q and s offered). The same
// file with a legend of angles opens in 2theta.
TEST_F(Plotter, TheGrCurveOfThePairDistributionProgramOpensInDistances) {
  const std::vector<std::string> points = {"       0.500   -0.4755690", "       0.510   -0.4850804",
                                           "       0.520   -0.4875231"};
  const struct {
    const char* legend;
    const char* x_title;
    bool conversions;
  } cases[] = {{"Legend_X    Distance", "Distance", false}, {"Legend_X    2theta", "2theta (deg)", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    std::vector<std::string> lines = {"XYDATA", "TITLE Calculated PDF(r) for 'PbSO4'", "# R           Gcalc(R)",
                                      "NPOINTS:      3", c.legend, "Legend_Y      G(R)"};
    lines.insert(lines.end(), points.begin(), points.end());
    write("pbso4.xys", lines);
    start({"pbso4.xys"});
    ASSERT_EQ(lpr::nprof, 1);
    EXPECT_EQ(lsu::trim(lx::X_Axis_Title), c.x_title);
    EXPECT_EQ(lsu::trim(lx::Y_Axis_Title), "G(R)");
    for (const int id : {40087, 40017, 40089, 40081}) EXPECT_EQ(MenuState(0, id).enabled, c.conversions) << id;
  }
}

TEST_F(Plotter, ResultFileOpensInSingleModeAndTheCommandsOfTheMode) {
  const std::string result = lumq_test_support::pbso4_result(3);
  start({result});
  ASSERT_EQ(lpr::nprof, 1);
  EXPECT_TRUE(lpr::prf_loaded);
  EXPECT_EQ(lpr::prf_index, 1);
  EXPECT_TRUE(lgm::Mode_Is("single"));
  EXPECT_EQ(gui::testing::StatusText(0, 5), "single");
  EXPECT_EQ(lsu::trim(lx::X_Axis_Title), "2theta (deg)");
  EXPECT_EQ(lgl::Graph_YMin, lgl::Lowered_YMin);
  EXPECT_EQ(lgl::Tick_Phases, 1);
  const std::vector<int> buttons = gui::testing::ToolbarButtons(0);
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), 40095), buttons.end());
  for (const int id : {40024, 40095, 40099, 40154, 40215}) EXPECT_FALSE(MenuState(0, id).enabled) << id;
  for (const int id : {40044, 40122, 40021, 40102, 40042, 40017}) EXPECT_TRUE(MenuState(0, id).enabled) << id;
  EXPECT_FALSE(MenuState(0, 40043).enabled);
  EXPECT_EQ(MenuState(0, 40038).text, "1. " + result);

  // Copy profile: a second profile, the mode multi.
  ASSERT_TRUE(command(40102));
  ASSERT_EQ(lpr::nprof, 2);
  EXPECT_EQ(lsu::trim(lpr::profiles(2).title), "Copy of pbso4.prf");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(2).source_name), "<copy>");
  EXPECT_EQ(lsu::trim(lpr::profile_refl(2).kind), "COPY");
  EXPECT_TRUE(lgm::Mode_Is("multi"));
  EXPECT_EQ(lpr::prf_index, 1);  // the refinement result stays the first of its kind

  // X space d and back: the points convert and the graph is remade; the excluded region from
  // below 0 (the zero point moved it there) cannot be converted and is deleted in each profile.
  {
    Responder responder({{.kind = gui::testing::RespondBox}, {.kind = gui::testing::RespondBox}});
    ASSERT_TRUE(command(40017));
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[0].text.rfind("The excluded region No.   1 of\rpbso4.prf", 0), 0u);
  }
  EXPECT_EQ(lpr::profile_refl(1).nexcl, 1);
  EXPECT_EQ(lsu::trim(lx::Present_Xspace), "d-space");
  EXPECT_GT(lpr::profiles(1).x(1), 0.6f);
  ASSERT_TRUE(command(40042));
  EXPECT_NEAR(lpr::profiles(1).x(1), 10.0f - 0.01929f, 1e-3);

  // Reset: no profile, the start screen, "View target at centre" unchecked.
  ASSERT_TRUE(command(40111));
  EXPECT_TRUE(MenuState(0, 40111).checked);
  ASSERT_TRUE(command(40019));
  EXPECT_EQ(lpr::nprof, 0);
  EXPECT_TRUE(lgm::Mode_Is("none"));
  EXPECT_FALSE(MenuState(0, 40111).checked);
  EXPECT_FALSE(lms::Target_At_Centre);
}

TEST_F(Plotter, ViewNavigation) {
  write("p.xy", xy_lines(5.0f, 116));
  start({"p.xy"});
  ASSERT_EQ(lpr::nprof, 1);
  const auto view = [](float xmin, float xmax) {
    lgl::Graph_XMin = xmin;
    lgl::Graph_XMax = xmax;
  };
  const struct {
    int command;
    float from_min, from_max, to_min, to_max;
  } cases[] = {
      {40136, 10, 20, 9.5f, 20.5f}, {40137, 9.5f, 20.5f, 10.05f, 19.95f}, {40133, 40, 60, 5, 25},
      {40116, 5, 25, 100, 120},     {40106, 10, 20, 9, 19},               {40109, 10, 20, 11, 21},
  };
  for (const auto& c : cases) {
    view(c.from_min, c.from_max);
    ASSERT_TRUE(command(c.command)) << c.command;
    EXPECT_NEAR(lgl::Graph_XMin, c.to_min, 1e-4) << c.command;
    EXPECT_NEAR(lgl::Graph_XMax, c.to_max, 1e-4) << c.command;
  }
  const float ymin = lgl::Graph_YMin, ymax = lgl::Graph_YMax;
  ASSERT_TRUE(command(40118));
  EXPECT_NEAR(lgl::Graph_YMax, ymax - 0.05f * (ymax - ymin), 1e-3);
  // Focus fits the Y range to the points of the view.
  view(9.5f, 12.5f);
  ASSERT_TRUE(command(40021));
  EXPECT_NEAR(lgl::Graph_YMax, 160.0f + 0.05f * 60.0f, 1e-3);  // the points 150, 160 and 100
  EXPECT_NEAR(lgl::Graph_YMin, 100.0f - 0.05f * 60.0f, 1e-3);
}

TEST_F(Plotter, SpectralLinesAndTheirSwitches) {
  write("p.xy", xy_lines(5.0f, 50));
  start({"p.xy"});
  {
    // The file has no wavelengths: their dialog opens by itself.
    bool shown = false;
    QTimer::singleShot(50, [&] {
      shown = gui::testing::DialogShown(191);
      gui::testing::PressButton(191, 2);
    });
    ASSERT_TRUE(command(40220));
    EXPECT_TRUE(shown);
  }
  EXPECT_TRUE(lms::Spectral_Lines_Enabled);
  EXPECT_FALSE(MenuState(0, 40220).enabled);
  EXPECT_TRUE(MenuState(0, 40221).enabled);
  ASSERT_TRUE(command(40217));
  EXPECT_EQ(lms::Show_Kalpha2, 1);
  EXPECT_TRUE(MenuState(0, 40217).checked);
  ASSERT_TRUE(command(40217));
  EXPECT_EQ(lms::Show_Kalpha2, 0);
  ASSERT_TRUE(command(40218));
  ASSERT_TRUE(command(40221));
  EXPECT_EQ(lms::Show_Kbeta, 0);
  EXPECT_FALSE(MenuState(0, 40218).enabled);
  EXPECT_FALSE(MenuState(0, 40218).checked);
}

TEST_F(Plotter, ExitWritesTheLastDirectoryAndTheRecentFiles) {
  write("p.xy", xy_lines(5.0f, 50));
  start({"p.xy"});
  lumq_win_root::Program_Ended = false;
  gui::testing::RequestClose(0);
  process();
  EXPECT_TRUE(lumq_win_root::Program_Ended);
  EXPECT_EQ(suite_testing::read_file(home_ / ".qvs" / "lumeo.dir"), suite_testing::scratch_path().string() + "\n");
  const std::string list = suite_testing::read_file(suite_testing::scratch_file("lumeo.mlf"));
  EXPECT_EQ(list, suite_testing::scratch_file("p.xy") + "\n-\n-\n-\n-\n");
  // The next start comes back to that directory.
  std::filesystem::current_path(home_);
  start();
  EXPECT_EQ(std::filesystem::current_path(), suite_testing::scratch_path());
}

}  // namespace
