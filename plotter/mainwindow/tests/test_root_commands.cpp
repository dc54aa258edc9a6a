// The root window's commands driven as a user drives them, each checked against what it must
// do to the graph: which commands remake the graph (new limits from the data) and which only
// redraw it (the view kept), in every graph mode the menus allow them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_calc_state.h"
#include "lumq_excluded_regions.h"
#include "lumq_graph_limits.h"
#include "lumq_graph_modes.h"
#include "lumq_preferences.h"
#include "lumq_profiles.h"
#include "lumq_smoothing.h"
#include "plotter_fixture.h"

namespace {

namespace lpr = lumq_profiles;
namespace lgm = lumq_graph_modes;
namespace lgl = lumq_graph_limits;
namespace gt = gui::testing;
using plotter_testing::Plotter;
using plotter_testing::Responses;

std::vector<std::string> ramp(float first, int n) {
  std::vector<std::string> lines = {"a ramp"};
  for (int i = 0; i < n; ++i) lines.push_back(std::to_string(first + i) + " " + std::to_string(100 + 10 * (i % 7)));
  return lines;
}

class RootCommands : public Plotter {
 protected:
  // The pattern from 10 to 69 loaded and the view narrowed to 20..30.
  void narrowed() {
    write("p.xy", ramp(10.0f, 60));
    start({"p.xy"});
    ASSERT_EQ(lpr::nprof, 1);
    lgl::Graph_XMin = 20.0f;
    lgl::Graph_XMax = 30.0f;
  }
  static bool view_kept() { return lgl::Graph_XMin == 20.0f && lgl::Graph_XMax == 30.0f; }
};

// "Insert excluded regions" redraws the view; with "Ignore exclude region at sides" set it makes
// the graph anew, so that a region at a side of the data leaves the limits.
TEST_F(RootCommands, InsertingAnExcludedRegionRemakesTheGraphOnlyWhenItsSidesAreIgnored) {
  for (const bool ignore_sides : {false, true}) {
    SCOPED_TRACE(ignore_sides ? "sides ignored" : "sides kept");
    narrowed();
    if (ignore_sides) lgl::Graph_XMin = 10.0f, lgl::Graph_XMax = 69.0f;  // the whole pattern in view
    lumq_preferences::Prefs.Excl_Ignore_Sides = ignore_sides;
    namespace ler = lumq_excluded_regions;
    plotter_testing::Steps steps({{.dialog = ler::Insert_Dialog, .act = [] {
                                     gt::TypeText(ler::Insert_Dialog, 1225, "5");
                                     gt::TypeText(ler::Insert_Dialog, 1224, "15");
                                     gt::ToggleCell(ler::Insert_Dialog, 1228, 3, 1);
                                     gt::PressButton(ler::Insert_Dialog, 1);
                                   }}});
    ASSERT_TRUE(command(40151));
    EXPECT_TRUE(steps.done());
    ASSERT_EQ(lpr::profile_refl(1).nexcl, 1);
    if (ignore_sides) {
      EXPECT_GE(lgl::Graph_XMin, 14.0f) << "the region at the side left out of the limits";
    } else {
      EXPECT_TRUE(view_kept()) << lgl::Graph_XMin << " " << lgl::Graph_XMax;
    }
    gui::WKitShutdown();
    gui::WKitStart();
  }
}

// The smoothing commands add their profile and redraw the view as it was; in the calculation mode too.
TEST_F(RootCommands, SmoothingRedrawsTheViewInEveryModeItIsOffered) {
  narrowed();
  ASSERT_TRUE(command(40095));  // profile fitting: the calculation mode
  ASSERT_TRUE(lgm::Mode_Is("calculation"));
  lgl::Graph_XMin = 20.0f;
  lgl::Graph_XMax = 30.0f;
  for (const int smoothing : {40090, 40020}) {
    plotter_testing::Steps ok({{.dialog = lumq_smoothing::Smoothing_Dialog,
                                .act = [] { gt::PressButton(lumq_smoothing::Smoothing_Dialog, 1); }}});
    EXPECT_NO_THROW(command(smoothing)) << smoothing;
    EXPECT_TRUE(ok.done());
    EXPECT_TRUE(view_kept()) << smoothing << ": " << lgl::Graph_XMin << " " << lgl::Graph_XMax;
  }
  EXPECT_EQ(lpr::nprof, 3);
}

// Opening a result file or a raw data file from the File menu, confirmed or cancelled, makes the
// graph anew in the modes of profiles and redraws it in the calculation mode.
TEST_F(RootCommands, FileOpenersCancelledMakeTheGraphAnewWithoutAFault) {
  for (const int opener : {40016, 40157}) {
    SCOPED_TRACE(opener);
    narrowed();
    {
      gt::Responder cancel(Responses{{.kind = gt::RespondFile, .confirm = false}});
      ASSERT_TRUE(command(opener));
    }
    EXPECT_FALSE(view_kept()) << "made anew " << lgl::Graph_XMin << " " << lgl::Graph_XMax;
    ASSERT_TRUE(command(40095));
    ASSERT_TRUE(lgm::Mode_Is("calculation"));
    {
      gt::Responder cancel(Responses{{.kind = gt::RespondFile, .confirm = false}});
      EXPECT_NO_THROW(command(opener));
    }
    gui::WKitShutdown();
    gui::WKitStart();
  }
}

}  // namespace

namespace {

// "Auto detection" of profile fitting ticks its entry, says that peaks may be inserted or deleted
// and makes the peaks found the fit's start peaks; "Clear all" unticks it.
TEST_F(RootCommands, TheAutomaticSearchOfTheFitPeaksTicksItsEntryAndReadiesThePeaks) {
  std::vector<std::string> lines = {"two peaks"};
  for (int i = 0; i <= 400; ++i) {
    const double x = 10.0 + 0.05 * i;
    lines.push_back(std::to_string(x) + " " +
                    std::to_string(100.0 + 1000.0 * std::exp(-std::pow((x - 14.0) / 0.1, 2)) +
                                   800.0 * std::exp(-std::pow((x - 17.0) / 0.1, 2))));
  }
  write("p.xy", lines);
  start({"p.xy"});
  ASSERT_TRUE(command(40096));
  {
    gt::Responder search(Responses{{.kind = gt::RespondDialog, .button = 1}});
    ASSERT_TRUE(command(40092));
  }
  ASSERT_TRUE(command(40097));
  ASSERT_TRUE(command(40095));
  ASSERT_TRUE(command(40194));
  EXPECT_TRUE(gt::MenuState(0, 40194).checked);
  EXPECT_EQ(gt::StatusText(0, 1), "Insert or delete peaks can be done before fitting procedure");
  EXPECT_TRUE(lumq_calc_state::Fit_Peaks_Ready);
  EXPECT_GE(lumq_calc_state::NFit_Peaks, 2);
  ASSERT_TRUE(command(40146));
  EXPECT_FALSE(gt::MenuState(0, 40194).checked);
  EXPECT_FALSE(lumq_calc_state::Fit_Peaks_Ready);
}

}  // namespace

namespace {

// The enabled state of the commands and pop-ups of the menu and the tool bars in each graph mode,
// reached as the user reaches it: none at the start, single with one profile, multi with several,
// calculation by "Enable" of profile fitting, and, with four, the contour and 3-D graphs of the Plot menu.
// "E" enabled, "G" greyed, "-" not set by that mode (not checked).
TEST_F(RootCommands, EveryGraphModeGivesTheMenusTheirStates) {
  struct Row {
    std::vector<int> ids;
    const char* states;  // N S M C 2C 3D 3S
  };
  const std::vector<Row> rows = {
      {{40014, 40016, 40015, 40157}, "EEEGGGG"}, {{40009, 40122, 40044}, "GEEEEEE"},
      {{40021}, "GEEEGGG"},                      {{40141}, "GGEGGGG"},
      {{40149, 40124, 40115}, "GEEGGGG"},        {{40105}, "GEEGGGG"},
      {{40113}, "GGGGGGG"},                      {{40026}, "GGEGGGG"},
      {{40102}, "GEEGGGG"},                      {{40027}, "GGGGEEE"},
      {{40028}, "GGEGEGE"},                      {{40031}, "GGEGGEE"},
      {{40125}, "GGE-EEG"},                      {{40022}, "GGEGEEE"},
      {{40023}, "GEEEGGG"},                      {{40025, 40037}, "GEEGGGG"},
      {{40110, 40151, 40034}, "GEEGGGG"},        {{40158}, "GGEGGGG"},
      {{40006}, "EEEGGGG"},                      {{40042, 40043, 40017, 40089, 40081, 40087, 40088}, "G------"},
      {{40100, 40101, 40123}, "GGEGGGG"},        {{40162, 40163}, "GEEGGGG"},
      {{40035, 40020}, "GEEGGGG"},               {{40024}, "GEG-GGG"},
      {{40095, 40099, 40150}, "--G-GGG"},        {{40225, 40224}, "-----GG"},
      {{40091}, "GEG-GGG"},                      {{40120}, "GEE-GGG"},
      {{40154}, "GEEGGGG"},                      {{40215}, "GEEGGGG"},
  };
  const char* modes[] = {"none", "single", "multi", "calculation", "graph2dcontour", "graph3d", "graph3dsurf"};
  write("a.xy", ramp(10.0f, 60));
  std::vector<std::string> wrong;
  const auto check = [&](int column) {
    EXPECT_TRUE(lgm::Mode_Is(modes[column])) << modes[column];
    for (const Row& row : rows) {
      const char state = row.states[column];
      if (state == '-') continue;
      for (const int id : row.ids)
        if (gt::MenuState(0, id).enabled != (state == 'E'))
          wrong.push_back(std::string(modes[column]) + " " + std::to_string(id) + " should be " + state);
    }
  };
  start();
  check(0);
  gui::WKitShutdown();
  gui::WKitStart();
  start({"a.xy"});
  check(1);
  ASSERT_TRUE(command(40095));
  check(3);
  gui::WKitShutdown();
  gui::WKitStart();
  start({"a.xy"});
  for (int copy = 1; copy <= 3; ++copy) ASSERT_TRUE(command(40102));  // "Copy profile": four for a contour
  ASSERT_EQ(lpr::nprof, 4);
  check(2);
  gt::Responder boxes(Responses{});  // none expected
  ASSERT_TRUE(command(40031));
  check(4);
  ASSERT_TRUE(command(40028));
  check(5);
  ASSERT_TRUE(command(40125));
  check(6);
  for (const auto& seen : boxes.seen()) ADD_FAILURE() << "a box: " << seen.text;
  EXPECT_TRUE(wrong.empty()) << [&] {
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    return all;
  }();
}

}  // namespace
