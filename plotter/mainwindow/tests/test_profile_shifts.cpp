// The progressive shift, the monitor normalisation and the focus of the
// Profiles menu through their dialogs: the totals of repeated shifts, the
// proposed mean monitor and its fallback, the refusals, and typed limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_graph_limits.h"
#include "lumq_io_files.h"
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

}  // namespace
