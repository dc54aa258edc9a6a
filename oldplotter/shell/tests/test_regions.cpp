// The excluded-region and fit-point dialogs.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_box_regions.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "second_kit_testing.h"

#include <QDialog>

namespace {

namespace lp = lumeo_params;
namespace b = lmo_box;
namespace skt = second_kit::testing;
using lumeo_dialog_testing::ExpectLaidOut;

// Answers the excluded-region and linear-fit dialogs with queued texts and clicks, then checks the
// limits, flags and fit points they set. Regions are asked in two steps, first their number and
// then a dialog with a pair of limits for each, while the fit dialogs are called directly. Limits,
// flags and the texts last accepted outlast a dialog, so later blocks rely on what earlier ones
// entered.
class LumeoRegionDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    lp::command_file_run = true;  // messages recorded, not shown
    lp::nb_patterns = 1;
    lp::message.clear();
  }
  void TearDown() override {
    lp::nb_patterns = 0;
    LumeoDialogTest::TearDown();
  }
  static void Run(int command) { lumeo_commands::rw_control(command, menu_module::main_window, 0, 0); }
};

TEST_F(LumeoRegionDialogs, ExcludedRegionsAreOrderedAndHidden) {
  {
    // Items 4 and 5 are the limits of region 1, items 7 and 8 those of region 2. The pair 40, 35
    // is typed the wrong way round and stored as 35, 40; the empty pair becomes 0, 0.
    skt::ItemResponder responder({{.texts = {{2, "2"}}, .clicks = {3}},
                                  {.look = [](QDialog* d) { ExpectLaidOut(d, 10); },
                                   .texts = {{4, "40"}, {5, "35"}, {7, ""}, {8, ""}},
                                   .clicks = {9}}});
    Run(216);
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[1].title, "Enter excluded regions limits:");
    EXPECT_EQ(lp::angle_min_zone_exclue(1), 35.0f);
    EXPECT_EQ(lp::angle_max_zone_exclue(1), 40.0f);
    EXPECT_EQ(lp::angle_min_zone_exclue(2), 0.0f);
    EXPECT_EQ(lp::angle_max_zone_exclue(2), 0.0f);
    EXPECT_TRUE(b::hide_excluded_regions);
    EXPECT_EQ(lp::message, "! Drawing of the plot: not available yet in this version of Lumeo !");
  }
  {
    // The same number again: the texts of the last OK, though the limits changed meanwhile.
    lp::angle_min_zone_exclue(1) = 1.0f;
    skt::ItemResponder responder({{.texts = {{2, "2"}}, .clicks = {3}},
                                  {.look =
                                       [](QDialog* d) {
                                         // The field shows 40 as it was typed, neither the ordered
                                         // 35 nor the 1 just stored. Blanks around it are trimmed
                                         // before comparing.
                                         EXPECT_EQ(skt::ItemWidget(d, 4)->property("text").toString().trimmed(), "40");
                                       },
                                   .texts = {{5, "abc"}},
                                   .clicks = {9}}});
    Run(216);
    // The limits are read in turn: 40 is stored, then "abc" stops the reading before the pair
    // could be ordered.
    EXPECT_EQ(lp::angle_min_zone_exclue(1), 40.0f) << "the lower limit read before the bad text stays";
    EXPECT_FALSE(b::hide_excluded_regions);
  }
  skt::ItemResponder responder({{.texts = {{2, "0"}}, .clicks = {3}}});
  // Emptied so that the message checked below comes from this run: even with no regions the plot
  // is redrawn.
  lp::message.clear();
  Run(216);
  EXPECT_EQ(responder.seen().size(), 1u) << "no regions: no limits asked";
  EXPECT_FALSE(b::hide_excluded_regions);
  EXPECT_EQ(lp::message, "! Drawing of the plot: not available yet in this version of Lumeo !");
}

TEST_F(LumeoRegionDialogs, PointsOfTheLinearFit) {
  lmo_box0::current_pattern = 1;
  // One item per point makes 25, followed by OK as item 26 and Cancel as item 27. More than 20
  // points are needed here to get the second column that the layout check looks at.
  lp::nombre_de_points(1) = 25;
  for (int i = 1; i <= 25; ++i) lp::H_ref(i).label = "(" + std::to_string(i) + " 0 0)";
  {
    // Neither of the two possible answers, so the check for 1 proves that the dialog set it.
    int all = -1;
    skt::ItemResponder responder({skt::ItemAnswer{.clicks = {1}}});
    b::fit_all_points_dialog_box(all);
    EXPECT_EQ(all, 1);
    skt::ItemResponder no({skt::ItemAnswer{.clicks = {2}}});
    b::fit_all_points_dialog_box(all);
    EXPECT_EQ(all, 0);
  }
  {
    skt::ItemResponder responder({{.look =
                                       [](QDialog* d) {
                                         ExpectLaidOut(d, 27);
                                         EXPECT_EQ(skt::ItemWidget(d, 21)->x(), skt::ItemWidget(d, 26)->x())
                                             << "OK under the second column";
                                       },
                                   .clicks = {3, 22, 26}}});
    b::fit_points_dialog_box();
    // The points start out ticked, so clicking items 3 and 22 takes them out of the fit while
    // point 1, not clicked, stays in.
    EXPECT_EQ(lp::fit_point(3), 0);
    EXPECT_EQ(lp::fit_point(22), 0);
    EXPECT_EQ(lp::fit_point(1), 1);
  }
  // Point 3 was left out by the run above, so finding 1 afterwards shows that Cancel sets the
  // points again rather than keeping the earlier choice.
  skt::ItemResponder responder({{.clicks = {3, 27}}});
  b::fit_points_dialog_box();
  EXPECT_EQ(lp::fit_point(3), 1) << "Cancel fits every point";
}

}  // namespace
