// The table of loaded patterns, through the File infos command.
#include "plot_fixture.h"

#include "lmo_info.h"

namespace {

using namespace lumeo_plot_testing;
namespace st = second_kit::testing;

using LumeoInfo = LumeoPlotTest;

// Command 116 is sent twice: on an empty plot it leaves a warning in lp::message, and once two
// curves are loaded it fills the window read below.
TEST_F(LumeoInfo, TheTableListsEachPatternWithItsFormatSizeAndExtrema) {
  lmo_plot::install();
  lumeo_commands::rw_control(116, 0, 0, 0);
  EXPECT_NE(lp::message.find("! No data on screen!"), std::string::npos) << "nothing loaded: the warning";
  AddCurve({10, 20, 30}, {5, 50, 15}, {255, 0, 0.0f, 1, 1});
  AddCurve({11, 21}, {1, 2}, {255, 0, 0.0f, 1, 1});
  // Both patterns get the same record; its last string, 20 characters long, is expected in the
  // table cut to the 12 of "a_long_title".
  for (const int k : {1, 2}) lp::data_file_features(k) = {1, "/data/scan.xy", "scan.xy", "a_long_title_of_scan"};
  lumeo_commands::rw_control(116, 0, 0, 0);
  const std::vector<std::string> lines = st::TextLines(lmo_info::file_infos_window);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 15), "      File_name");
  EXPECT_EQ(lines[2].substr(0, 20), "   1  a_long_title  ");
  // For pattern 1: 3 points, Y from 5 to 50, X from 10 to 30, and the Y values summed, 5 + 50 + 15
  // = 70.
  EXPECT_NE(lines[2].find("      3          5.00000         50.00000         10.00000         30.00000         70.00000"),
            std::string::npos)
      << lines[2];
  EXPECT_EQ(st::WindowWidget(lmo_info::file_infos_window)->windowTitle().toStdString(),
            "Constant wavelength data: plot in 2theta (deg.) space:");
  // The command table and the redraw hook are globals that outlive the test, so they are emptied
  // for the next one.
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

}  // namespace

namespace {

using namespace lumeo_plot_testing;
namespace st = second_kit::testing;

using LumeoFileNames = LumeoPlotTest;

// The file-title window follows its option: opened on the numbered titles, closed when turned off.
TEST_F(LumeoFileNames, TheTitleWindowListsTheFilesWhileItsOptionIsOn) {
  sk::initialize_realwin();
  lmo_plot::install();
  AddCurve({10, 20}, {1, 2}, {255, 0, 0.0f, 1, 1});
  AddCurve({10, 20}, {3, 4}, {255, 0, 0.0f, 1, 1});
  lp::data_file_features(1).title = "first.xy";
  // The trailing blanks are there to be trimmed: the window is expected to show "second.xy"
  // without them.
  lp::data_file_features(2).title = "second.xy  ";
  // Command 804 flips this option, so it starts at off for the first call to open the window and
  // the second to close it.
  lmo_info::filenames_window_on = false;
  lumeo_commands::rw_control(804, 0, 0, 0);
  ASSERT_TRUE(sk::window_exists(lmo_info::filenames_window));
  EXPECT_EQ(st::TextLines(lmo_info::filenames_window),
            (std::vector<std::string>{"", "> List of data filenames :", "", "     1. first.xy", "     2. second.xy"}));
  lumeo_commands::rw_control(804, 0, 0, 0);
  EXPECT_FALSE(lmo_info::filenames_window_on);
  EXPECT_EQ(lmo_info::filenames_window, 0) << "turned off, the window is closed";
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

}  // namespace
