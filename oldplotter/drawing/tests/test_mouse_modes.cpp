// The integration and peak-editing modes driven by their commands and injected clicks: the
// integration limits at data points, bounded by the pattern's ends; points added to a list and
// merged in increasing X; points marked, removed, or given back when none would be left.
#include "plot_fixture.h"

#include "gui_testing.h"
#include "lmo_file.h"
#include "lmo_info.h"
#include "lmo_mous.h"

#include <cmath>
#include <filesystem>

namespace {

using namespace lumeo_plot_testing;
namespace lm = lmo_mous;
namespace kt = gui::testing;
namespace st = second_kit::testing;

// Drives the plotter's interactive modes as a user would: a test fills curves, starts a mode with
// a command number, clicks at data coordinates and ends the mode with the right button. The modes
// keep their state in globals, so the setup resets them before a test, and the teardown drops the
// hooks and installed commands after it. While a mode runs, the checks read the extra curve that
// holds the clicked points; once it has ended they read the lists, the curves and the text
// windows.
class LumeoModes : public LumeoPlotTest {
 protected:
  void SetUp() override {
    LumeoPlotTest::SetUp();
    OpenWindow(600, 400);
    lmo_plot::install();
    lmo_file::room_for_patterns = true;
    lm::line_fit_mode = lm::auto_peak_list = lm::background_list_edit = lm::edit_pattern_2 = false;
    lm::mode_integration = lm::mode_add_peaks = lm::mode_remove_peaks = false;
    lm::nb_edited_peaks = lm::nb_peaks = 0;
    lm::background_X.clear(), lm::background_Y.clear();
    lm::position_pic.clear(), lm::intensite_pic.clear(), lm::background_pic.clear();
    lmo_info::background_window = lmo_info::points_window = 0;
    lp::extra_pattern = 0;
    lp::selected_pattern = 1;
  }
  void TearDown() override {
    lm::line_fit_mode = lm::auto_peak_list = lm::background_list_edit = false;
    lm::integration_hook = nullptr;
    lumeo_commands::installed_commands.clear();
    lumeo_commands::redraw_hook = nullptr;
    LumeoPlotTest::TearDown();
  }

  // Data coordinates become fractions of the window, then whole pixels of the 600 by 400 window
  // that SetUp opens, so the two sizes must change together. Rounding to a pixel moves the clicked
  // height a little, which is why heights are compared within 2. Pending events are dispatched
  // before returning, so a test can check the result at once.
  static void Click(float x, float y, Qt::MouseButton button = Qt::LeftButton) {
    float px = 0.0f, py = 0.0f;
    lm::get_coord_pixel("X", x, px);
    lm::get_coord_pixel("Y", y, py);
    const QPointF at(std::round(px * 600.0), std::round(py * 400.0));
    const int layer = st::LayerHandle(menu_module::main_window);
    kt::SendMouse(layer, QEvent::MouseButtonPress, button, at);
    kt::SendMouse(layer, QEvent::MouseButtonRelease, button, at);
    st::DispatchPending();
  }
  static void RightClick() { Click(20.0f, 300.0f, Qt::RightButton); }
};

TEST_F(LumeoModes, IntegrationLimitsLieAtDataPointsWithinThePattern) {
  // Points from 10.5 to 28.5: the axes run from 10 to 30, beyond the data on both sides.
  std::vector<float> x, y;
  // Point numbers count from 1, so X = 10.5 + i is point i + 1: 15.5 is point 6 and 20.5 is point
  // 11.
  for (int i = 0; i <= 18; ++i) x.push_back(10.5f + i), y.push_back(100.0f + 20.0f * i);
  AddCurve(x, y, {0xFF0000, 0, 0.0f, 1, 1});
  std::vector<std::pair<int, int>> integrated;
  // The lambda refers to a local vector, so the hook must not outlive this test; TearDown clears
  // it.
  lm::integration_hook = [&](int first, int second) { integrated.emplace_back(first, second); };
  lumeo_commands::rw_control(611, 0, 0, 0);
  ASSERT_TRUE(lm::mode_integration);
  // The clicks at 10.2 and 28.8 must fall inside the axes, or they would not test the limits
  // beyond the data.
  ASSERT_LE(lmo_grad::x_axis_min, 10.2f);
  ASSERT_GE(lmo_grad::x_axis_max, 28.8f);

  // Between two points: the first limit at or below the click, the second beyond it.
  Click(15.8f, 150.0f);
  EXPECT_EQ(lp::X(1, 2), 15.5f) << "the limit's mark at its data point";
  EXPECT_NEAR(lp::Y(1, 2), 150.0f, 2.0f) << "and at the clicked height";
  EXPECT_EQ(lp::data_file_features(2).title, "integration_limits");
  Click(20.2f, 160.0f);
  EXPECT_EQ(lp::X(2, 2), 20.5f);
  // Left of the first point and right of the last: the pattern's ends.
  Click(10.2f, 150.0f);
  Click(28.8f, 150.0f);
  ASSERT_EQ(integrated.size(), 2u);
  EXPECT_EQ(integrated[0], std::make_pair(6, 11));
  EXPECT_EQ(integrated[1], std::make_pair(1, 19));
  EXPECT_EQ(lp::X(1, 2), 10.5f);
  EXPECT_EQ(lm::nb_selected_points, 0) << "the next two clicks make a new integration";

  RightClick();
  EXPECT_FALSE(lm::mode_integration);
  EXPECT_FALSE(lm::integration_results.is_open());
  EXPECT_EQ(lp::extra_pattern, 0);
  EXPECT_EQ(suite_testing::read_file(suite_testing::scratch_path() / "lmo_integration.int"),
            "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part\n");
}

TEST_F(LumeoModes, AddedBackgroundPointsAreMergedInIncreasingX) {
  AddCurve({10.0f, 20.0f, 30.0f}, {100.0f, 500.0f, 100.0f}, {0xFF0000, 0, 0.0f, 1, 1});
  AddCurve({12.0f, 28.0f}, {90.0f, 95.0f}, {0x8000, 5, 3.0f, 1, 1});
  lm::background_list_edit = true;
  lm::background_X = {12.0f, 28.0f}, lm::background_Y = {90.0f, 95.0f};
  lumeo_commands::rw_control(417, 0, 0, 0);
  // The larger X is clicked first, so the merge has to sort the new points as well as interleave
  // them with the old ones.
  Click(22.0f, 120.0f);
  Click(16.0f, 110.0f);
  EXPECT_EQ(lp::nombre_de_points(3), 2) << "the points added wait in the extra curve";
  EXPECT_EQ(lp::pattern_features(3).color, 0xFF);
  RightClick();
  ASSERT_EQ(lm::background_X.size(), 4u);
  EXPECT_EQ(lm::background_X, (std::vector<float>{12.0f, 16.0f, 22.0f, 28.0f}));
  EXPECT_NEAR(lm::background_Y[1], 110.0f, 2.0f);
  EXPECT_EQ(lp::nombre_de_points(2), 4);
  EXPECT_EQ(lp::X(3, 2), 22.0f);
  EXPECT_EQ(lm::nb_peaks, 4);
  const std::vector<std::string> lines = st::TextLines(lmo_info::background_window);
  // Two lines precede the four points, so lines[3] is the second point, the one added at 16.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "!         background_position   background_value");
  EXPECT_EQ(lines[3].substr(0, 19), "    2      16.00000");
  EXPECT_EQ(lp::extra_pattern, 0);
}

TEST_F(LumeoModes, RemovedPeaksLeaveTheOthersAndRemovingAllGivesThemBack) {
  AddCurve({10.0f, 20.0f, 30.0f}, {100.0f, 500.0f, 100.0f}, {0xFF0000, 0, 0.0f, 1, 1});
  AddCurve({14.0f, 20.0f, 26.0f}, {300.0f, 500.0f, 200.0f}, {0x8000, 1, 0.0f, 4, 1});
  lm::line_fit_mode = lm::auto_peak_list = true;
  lm::position_pic = {14.0f, 20.0f, 26.0f}, lm::intensite_pic = {300.0f, 500.0f, 200.0f};
  lm::background_pic = {10.0f, 20.0f, 30.0f};
  lumeo_commands::rw_control(418, 0, 0, 0);
  Click(20.0f, 400.0f);
  // A marked point gets a huge negative X in the list's curve, while its real position moves to
  // the extra curve, from which it can be given back.
  EXPECT_LT(lp::X(2, 2), -1.9e20f) << "marked for removal";
  EXPECT_EQ(lp::X(1, 3), 20.0f);
  RightClick();
  // The three lists are parallel: dropping the second peak must drop the second entry of each, or
  // a peak would take its neighbour's intensity or background.
  EXPECT_EQ(lm::position_pic, (std::vector<float>{14.0f, 26.0f}));
  EXPECT_EQ(lm::intensite_pic, (std::vector<float>{300.0f, 200.0f}));
  EXPECT_EQ(lm::background_pic, (std::vector<float>{10.0f, 30.0f}));
  EXPECT_EQ(lp::nombre_de_points(2), 2);
  const std::vector<std::string> lines = st::TextLines(lmo_info::points_window);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "    2      26.00000     200.00000      30.00000");

  // Removing every peak keeps the list as it was, its points in their places.
  lumeo_commands::rw_control(418, 0, 0, 0);
  // These are the two peaks left by the first removal, so both marks together would empty the
  // list.
  Click(14.0f, 400.0f);
  Click(26.0f, 400.0f);
  RightClick();
  EXPECT_EQ(lp::X(1, 2), 14.0f);
  EXPECT_EQ(lp::X(2, 2), 26.0f);
  EXPECT_EQ(lm::position_pic.size(), 2u);
  EXPECT_EQ(lp::nb_patterns, 1) << "the list's pattern is dropped";
}

}  // namespace
