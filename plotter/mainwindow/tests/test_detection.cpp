// The automatic detection commands of the calculation mode: their dialogs of
// search settings, the peak and background tables they fill, the start peaks of
// a line fit prepared from them, a failed search shown in an error box, and a
// file of the recent-files menu opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "lumq_calc_state.h"
#include "lumq_graph_modes.h"
#include "lumq_profiles.h"
#include "lumq_search.h"
#include "plotter_fixture.h"

namespace {

namespace lcs = lumq_calc_state;
namespace lgm = lumq_graph_modes;
namespace lss = lumq_search;
using gui::testing::Responder;
using plotter_testing::Plotter;

// Two Gaussian peaks (at 20 and 35, 0.2 wide at half height) on a sloping background.
std::vector<std::string> two_peaks() {
  std::vector<std::string> lines = {"two peaks"};
  const double s = 0.2 / (2.0 * std::sqrt(2.0 * std::log(2.0)));
  for (int i = 0; i <= 2000; ++i) {
    const double x = 10.0 + 0.02 * i;
    const double y = 100.0 + (x - 10.0) + 2000.0 * std::exp(-0.5 * std::pow((x - 20.0) / s, 2)) +
                     1000.0 * std::exp(-0.5 * std::pow((x - 35.0) / s, 2));
    lines.push_back(std::to_string(x) + " " + std::to_string(y));
  }
  return lines;
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST_F(Plotter, TheDetectionCommandsFillThePeakAndBackgroundTables) {
  lss::Peak_Threshold = 0.02f;
  lss::Peak_Type = 1;
  write("two.xy", two_peaks());
  start({"two.xy"});
  ASSERT_TRUE(command(40096));  // peak detection
  ASSERT_TRUE(lgm::Mode_Is("calculation"));
  {
    // Cancelled: nothing is shown and the settings stay.
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 2, .fields = {{1356, "0.5"}}}});
    ASSERT_TRUE(command(40092));
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].dialog, 148);
    EXPECT_EQ(lss::Peak_Threshold, 0.02f);
    EXPECT_EQ(lcs::NPeaks, 0);
  }
  {
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1, .fields = {{1358, "0.06"}}}});
    ASSERT_TRUE(command(40092));
    EXPECT_EQ(responder.seen().size(), 1u);
    EXPECT_FLOAT_EQ(lss::Bkg_Threshold, 0.06f);
  }
  ASSERT_EQ(lcs::NPeaks, 2);
  EXPECT_NEAR(lcs::Peaks(1).Pos, 20.0f, 0.02f);
  EXPECT_NEAR(lcs::Peaks(2).Pos, 35.0f, 0.02f);
  EXPECT_NEAR(lcs::Peaks(2).Bgr, 125.0f, 2.0f);
  EXPECT_TRUE(std::filesystem::exists("peak.aps"));
  EXPECT_EQ(lcs::Fit_Ratio, 1.0f);  // single peaks: the profile's own wavelength

  ASSERT_TRUE(command(40097));
  ASSERT_TRUE(command(40138));  // background points
  {
    Responder responder({{.kind = gui::testing::RespondDialog, .button = 1}});
    ASSERT_TRUE(command(40159));
    ASSERT_EQ(responder.seen().size(), 1u);
    EXPECT_EQ(responder.seen()[0].dialog, 149);
  }
  ASSERT_GE(lcs::NBack_Points, 10);
  for (int i = 1; i <= lcs::NBack_Points; ++i) EXPECT_NEAR(lcs::Back_Points(i).Y, 100.0f + (lcs::Back_Points(i).X - 10.0f), 1.0f);
  EXPECT_TRUE(std::filesystem::exists("background.xy"));
  {
    // The tables saved through their menu commands.
    Responder responder({{.kind = gui::testing::RespondFile, .paths = {"two.bgr"}},
                         {.kind = gui::testing::RespondFile, .paths = {"two.aps"}}});
    ASSERT_TRUE(command(40002));
    ASSERT_TRUE(command(40010));
    EXPECT_EQ(responder.pending(), 0);
  }
  EXPECT_EQ(lines_of("two.bgr").size(), static_cast<std::size_t>(lcs::NBack_Points) + 3);
  EXPECT_EQ(lines_of("two.aps").size(), 5u);

  // The line fit takes the peaks as they are, without asking, with their widths measured.
  ASSERT_TRUE(command(40139));
  ASSERT_TRUE(command(40095));
  {
    Responder responder({});
    ASSERT_TRUE(command(40194));
    EXPECT_TRUE(responder.seen().empty());
  }
  ASSERT_EQ(lcs::NFit_Peaks, 2);
  EXPECT_TRUE(lcs::Fit_Range.On1 && lcs::Fit_Range.On2);
  EXPECT_EQ(lcs::Fit_Range.X1, lcs::Back_Points(1).X);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(lcs::Fit_Peaks(i).Pos_Free);
    EXPECT_NEAR(lcs::Fit_Peaks(i).Fwhm, 0.2f, 0.03f);
    EXPECT_NEAR(lcs::Fit_Peaks(i).X_Half, lcs::Fit_Peaks(i).Pos - lcs::Fit_Peaks(i).Fwhm / 2.0f, 1e-4f);
  }
}

TEST_F(Plotter, AFailedSearchIsShownAndLeavesTheTableAsItWas) {
  write("short.xy", {"two points", "10 5", "11 7"});
  start({"short.xy"});
  ASSERT_TRUE(command(40138));
  Responder responder({{.kind = gui::testing::RespondDialog, .button = 1}, {.kind = gui::testing::RespondBox}});
  ASSERT_TRUE(command(40159));
  ASSERT_EQ(responder.seen().size(), 2u);
  EXPECT_EQ(responder.seen()[1].text, " The number of determined background points is too low, peak search impossible!");
  EXPECT_EQ(lcs::NBack_Points, 0);
}

TEST_F(Plotter, TheFirstEntryOfTheRecentFilesMenuOpensItsFileAgain) {
  write("two.xy", two_peaks());
  start({"two.xy"});
  ASSERT_EQ(lumq_profiles::nprof, 1);
  ASSERT_TRUE(command(40038));
  EXPECT_EQ(lumq_profiles::nprof, 2);
  EXPECT_EQ(lumq_profiles::profiles(2).npts, 2001);
}

}  // namespace
