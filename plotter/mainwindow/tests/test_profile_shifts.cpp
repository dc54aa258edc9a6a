// The progressive shift, the monitor normalisation and the focus of the
// Profiles menu through their dialogs: the totals of repeated shifts, the
// proposed mean monitor and its fallback, the refusals, and typed limits; the
// selection dialogs of the offsets and scalings.
#include <gtest/gtest.h>

#include <QTableView>

#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_graph_limits.h"
#include "lumq_io_files.h"
#include "lumq_main_state.h"
#include "lumq_profile_shifts.h"
#include "lumq_profiles.h"
#include "plotter_fixture.h"

namespace {

namespace gt = gui::testing;
namespace lpr = lumq_profiles;
namespace lgl = lumq_graph_limits;
using plotter_testing::Plotter;
using plotter_testing::Responses;

class Shifts : public Plotter {
 protected:
  // n profiles of X 10..19 and Y 100..109, read by one command; their X and Y at the start.
  void profiles(int n) {
    std::vector<std::string> paths;
    for (int k = 1; k <= n; ++k) {
      std::vector<std::string> lines = {"profile"};
      for (int i = 0; i < 10; ++i) lines.push_back(std::to_string(10 + i) + " " + std::to_string(100 + i));
      paths.push_back(write("s" + std::to_string(k) + ".xy", lines));
    }
    start();
    gt::Responder files(Responses{{.kind = gt::RespondFile, .paths = paths}});
    ASSERT_TRUE(command(40014));
    ASSERT_EQ(lpr::nprof, n);
  }
  // Runs a command whose modal dialog gets the fields typed and the button; the box's text or "".
  static std::string run(int id, std::vector<std::pair<int, std::string>> fields, int button = 1) {
    gt::Responder answers(Responses{{.kind = gt::RespondDialog, .button = button, .fields = std::move(fields)},
                                    {.kind = gt::RespondBox}});
    EXPECT_TRUE(command(id));
    for (const gt::Seen& s : answers.seen())
      if (s.kind == gt::RespondBox) return s.text;
    return {};
  }
};

TEST_F(Shifts, AShiftCorrectsTheLastOneAndCancelKeepsIt) {
  profiles(3);
  EXPECT_EQ(run(40141, {{1334, "1"}, {1335, "10"}}), "");
  EXPECT_EQ(run(40141, {{1334, "3"}, {1335, "10"}}), "");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(lpr::profiles(i).x(1), 10.0f + 3.0f * (i - 1)) << i;
    EXPECT_FLOAT_EQ(lpr::profiles(i).y(1), 100.0f + 10.0f * (i - 1)) << i;
    EXPECT_FLOAT_EQ(lpr::profiles(i).xmax, 19.0f + 3.0f * (i - 1)) << i;
  }
  EXPECT_EQ(run(40141, {{1334, "7"}}, 2), "");  // Cancel changes nothing
  EXPECT_FLOAT_EQ(lpr::profiles(3).x(1), 16.0f);
}

TEST_F(Shifts, NormalisationBringsAUniformSeriesToOneMonitor) {
  profiles(2);
  ASSERT_TRUE(lumq_io_files::Uniform_Profiles);
  EXPECT_EQ(run(40026, {}), "Normalization impossible: some profile has no valid monitor");
  lpr::profiles(1).monitor = 1000.0f;
  lpr::profiles(2).monitor = 2000.0f;
  {
    gt::Responder answers(Responses{{.kind = gt::RespondDialog, .button = 1, .fields = {{1346, "0.5"}}}});
    ASSERT_TRUE(command(40026));
    ASSERT_EQ(answers.seen().size(), 1u);
  }
  // The proposed mean, 1500, stands for a monitor below 1.
  EXPECT_FLOAT_EQ(lpr::profiles(1).y(1), 150.0f);
  EXPECT_FLOAT_EQ(lpr::profiles(2).y(1), 75.0f);
  EXPECT_FLOAT_EQ(lpr::profiles(2).ymax, 109.0f * 0.75f);
  EXPECT_EQ(lpr::profiles(2).monitor, 2000.0f);
  lumq_io_files::Uniform_Profiles = false;
  EXPECT_EQ(run(40026, {}), "Normalization impossible: non-uniform profiles");
}

TEST_F(Shifts, FocusTakesTheLimitsAsTyped) {
  profiles(1);
  EXPECT_EQ(run(40036, {{1716, "15"}, {1717, "12"}, {1714, "-5"}, {1715, "500"}}), "");
  EXPECT_FLOAT_EQ(lgl::Graph_XMin, 15.0f);
  EXPECT_FLOAT_EQ(lgl::Graph_XMax, 12.0f);
  EXPECT_FLOAT_EQ(lgl::Graph_YMin, -5.0f);
  EXPECT_FLOAT_EQ(lgl::Graph_YMax, 500.0f);
}

TEST_F(Shifts, TheTickedProfilesGetTheTypedOffsetsAndMapsOrGoToTheMouse) {
  profiles(2);
  lpr::Profile_Refl_Type& r = lpr::profile_refl(2);
  r.nexcl = 1;
  r.excl_low(1) = 12.0f;
  r.excl_high(1) = 13.0f;
  namespace lps = lumq_profile_shifts;
  const auto select = [](int id, int dialog, int grid, int manual_box, std::vector<std::pair<int, std::string>> typed) {
    gt::Responder box(Responses{{.kind = gt::RespondBox}});
    // The number fields are typed into once the cleared box has enabled them.
    plotter_testing::Steps steps({{dialog, [=] { if (manual_box) gt::ClickCheck(dialog, manual_box); }},
                                  {dialog,
                                   [=] {
                                     for (const auto& [field, text] : typed) gt::TypeText(dialog, field, text);
                                     if (grid) gt::ToggleCell(dialog, grid, 3, 2);
                                     gt::PressButton(dialog, 1);
                                   },
                                   [=] { return typed.empty() || gt::FieldState(dialog, typed[0].first) == gui::FieldEnabled; }}});
    EXPECT_TRUE(command(id));
    EXPECT_TRUE(steps.done());
    return box.seen().empty() ? std::string() : box.seen()[0].text;
  };
  EXPECT_EQ(select(40149, lps::Offset_Dialog, 1340, 1343, {{1341, "0.5"}, {1342, "-100"}}), "");
  EXPECT_FLOAT_EQ(lpr::profiles(2).x(1), 10.5f);
  EXPECT_FLOAT_EQ(lpr::profiles(2).y(1), 0.0f);
  EXPECT_FLOAT_EQ(r.excl_low(1), 12.5f);
  EXPECT_FLOAT_EQ(lpr::profiles(1).x(1), 10.0f);

  // Scaling X with the reference 0 carrying 10 to 20 doubles X and the region limits.
  EXPECT_EQ(select(40124, lps::Scaling_X_Dialog, 1416, 1417, {{1418, "0"}, {1419, "10"}, {1420, "20"}}), "");
  EXPECT_FLOAT_EQ(lpr::profiles(2).x(2), 23.0f);
  EXPECT_FLOAT_EQ(r.excl_high(1), 27.0f);
  EXPECT_FLOAT_EQ(lpr::profiles(2).xmin, 21.0f);

  // Left to the mouse: the mode of the movement with the profiles chosen.
  EXPECT_EQ(select(40115, lps::Scaling_Y_Dialog, 1412, 0, {}), "");
  EXPECT_EQ(lumq_main_state::MoveMode, lumq_main_state::Move_Scale_Y);
  EXPECT_EQ(lumq_main_state::Move_Selection, (std::vector<int>{0, 1}));
  EXPECT_EQ(select(40149, lps::Offset_Dialog, 0, 0, {}),
            "No files have been selected for offset/align. Operation cancelled");
}

// The selection grids of the offsets and scalings show their last column, "Select", whole: its
// heading fits it and it lies inside the grid, beside the numbered rows.
TEST_F(Shifts, TheSelectionGridsShowTheirSelectColumnWhole) {
  profiles(3);
  namespace lps = lumq_profile_shifts;
  const struct {
    int command, dialog, grid;
  } selections[] = {{40149, lps::Offset_Dialog, 1340}, {40124, lps::Scaling_X_Dialog, 1416},
                    {40115, lps::Scaling_Y_Dialog, 1412}};
  for (const auto& c : selections) {
    SCOPED_TRACE(c.dialog);
    bool looked = false;
    plotter_testing::Steps steps({{c.dialog, [&] {
                                     looked = true;
                                     EXPECT_TRUE(gt::HeadingShownWhole(c.dialog, c.grid, 3));
                                     const auto* grid = qobject_cast<QTableView*>(gt::FieldWidget(c.dialog, c.grid));
                                     ASSERT_NE(grid, nullptr);
                                     EXPECT_LE(grid->columnViewportPosition(2) + grid->columnWidth(2),
                                               grid->viewport()->width());
                                     gt::PressButton(c.dialog, 2);
                                   }}});
    EXPECT_TRUE(command(c.command));
    EXPECT_TRUE(looked);
  }
}

}  // namespace
