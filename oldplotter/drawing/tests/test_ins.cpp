// The sections of lumeo's guide shown in the instructions window: the lines between the markers,
// an indented marker, a missing end or begin marker, and the guide looked up without LUMEO.
#include "lmo_box0.h"
#include "lmo_ins.h"
#include "plot_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace lumeo_plot_testing;
namespace fs = std::filesystem;
using lines = std::vector<std::string>;

using LumeoInstructions = LumeoPlotTest;

constexpr const char* kGuide =
    "1. Files\n"
    "  the data files format: one of the list   \n"
    "   X Y columns\n"
    "1.2  open a file\n"
    "4.1 Automatic peak search\r\n"
    "thresholds\r\n"
    "last line\n";

TEST_F(LumeoInstructions, TheWindowShowsTheSectionBetweenItsMarkers) {
  sk::initialize_realwin();
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "docs");
  std::ofstream(dir / "docs" / "lumeo.ins") << kGuide;
  lp::prog_dir = dir.string();
  ASSERT_EQ(lmo_ins::guide_path(), (dir / "docs" / "lumeo.ins").string());
  struct row {
    const char *begin, *end;
    lines shown;
  };
  for (const row& r : {row{"the data files format:", "1.2  open ", {"  the data files format: one of the list", "   X Y columns"}},
                       row{"4.1 Automatic peak search", "4.4 Select background ",
                           {"4.1 Automatic peak search", "thresholds", "last line"}},
                       row{"9. Nowhere", "1.2  open ", {"last line"}}}) {
    lmo_ins::lumeo_ins_text(r.begin, r.end);
    const int window = lmo_box0::instructions_window;
    ASSERT_TRUE(sk::window_exists(window)) << r.begin;
    EXPECT_EQ(sk::testing::TextLines(window), r.shown) << r.begin;
  }
  const int shown = lmo_box0::instructions_window;
  // Without LUMEO the guide of the current folder; without a guide the window is only closed.
  lp::prog_dir.clear();
  EXPECT_EQ(lmo_ins::guide_path(), "lumeo.ins");
  lmo_ins::lumeo_ins_text("1. Files", "1.2");
  EXPECT_FALSE(sk::window_exists(shown));
  EXPECT_EQ(lmo_box0::instructions_window, 0);
  fs::copy_file(dir / "docs" / "lumeo.ins", dir / "lumeo.ins");
  lmo_ins::lumeo_ins_text("1. Files", "1.2");
  EXPECT_EQ(sk::testing::TextLines(lmo_box0::instructions_window),
            (lines{"1. Files", "  the data files format: one of the list", "   X Y columns"}));
  sk::destroy_window(lmo_box0::instructions_window);
  lmo_box0::instructions_window = 0;
}

}  // namespace
