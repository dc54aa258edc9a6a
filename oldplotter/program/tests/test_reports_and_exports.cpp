// What lumeo reports in its windows and boxes, carried out by the program in the test's process:
// the linear fit of a microstructure plot with the apparent size and strain of an average
// size-strain plot, and the boxes of the graphic exports, which name the file written.
#include "program_fixture.h"

#include "lmo_calc.h"
#include "second_kit_windows.h"

#include <algorithm>

namespace {

using namespace lumeo_program_testing;
namespace kt = gui::testing;
namespace sk = second_kit;

// A line y = 4 x + 0.0009 of four points: apparent size 1000 / 4, strain 2 sqrt(0.0009).
void WriteLine(const fs::path& file) {
  std::ofstream(file) << "0.50000 2.000900\n1.00000 4.000900\n1.50000 6.000900\n2.00000 8.000900\n";
}

TEST_F(LumeoProgramTest, TheLinearFitOfASizeStrainPlotGivesTheApparentSizeAndStrain) {
  Start();
  struct Case {
    const char* file;
    int format;       // 202 Williamson-Hall, 203 average size-strain
    bool size_strain;  // the six lines of the Halder-Wagner approximation follow the fit
  };
  for (const Case& c : {Case{"line.ass", 203, true}, Case{"line.whp", 202, false}}) {
    SCOPED_TRACE(c.file);
    lp::reinitialisation();
    WriteLine(dir_ / c.file);
    ASSERT_TRUE(lumeo_commands::microstructure_reader((dir_ / c.file).string(), c.format));
    if (sk::window_exists(lmo_calc::linear_fit_window)) sk::destroy_window(lmo_calc::linear_fit_window);
    // All the points fitted.
    Run(626, {{.button = 1}});
    const std::vector<std::string> lines = skt::TextLines(lmo_calc::linear_fit_window);
    const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("      a =    4.00000"));
    EXPECT_TRUE(has("      b =    0.00090"));
    EXPECT_EQ(has(" ===> Apparent size (A) = 1000./a   :   250.00"), c.size_strain);
    EXPECT_EQ(has(" ===> Apparent strain   = 2.sqrt(b) :     0.06 E-04"), c.size_strain);
  }
  // A Williamson-Hall plot changed to an average size-strain plot is one.
  Run(510);
  if (sk::window_exists(lmo_calc::linear_fit_window)) sk::destroy_window(lmo_calc::linear_fit_window);
  Run(626, {{.button = 1}});
  const std::vector<std::string> lines = skt::TextLines(lmo_calc::linear_fit_window);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.starts_with(" ===> Apparent size (A) = 1000./a   : "); }),
            lines.end());
}

// The reflections of a single-crystal profile keep their indices, texts and phase in each plot
// type, the "F2calc = F2obs" plot too, whose points they are.
TEST_F(LumeoProgramTest, TheReflectionsOfASingleCrystalProfileKeepTheirLabelsInEachPlotType) {
  Start();
  std::ofstream(dir_ / "sc.prf") << "single crystal\n Sinthet/lamb  F2obs  F2calc\n"
                                    "     0.30000      500.00      480.00        1.00        2.00   1   0   2w1\n"
                                    "     0.10000      100.00      110.00        1.00        2.00   1   1   0w2\n";
  // The plot types of the dialog: F2calc = F2obs, sin(theta)/lambda, then OK.
  for (const int type : {1, 2}) {
    SCOPED_TRACE(type);
    {
      skt::ItemResponder plot_type({{.clicks = {type, 5}}});
      Plot("sc.prf", 101);
    }
    fs::remove(dir_ / "bragg.hkl");
    Run(701);
    const std::string list = suite_testing::read_file(dir_ / "bragg.hkl");
    EXPECT_NE(list.find("(  1  0  2)w1"), std::string::npos) << list;
    EXPECT_NE(list.find("(  1  1  0)w2"), std::string::npos) << list;
    EXPECT_EQ(lp::H_ref(1).phase, 1);
    EXPECT_EQ(lp::H_ref(2).label, "(  1  1  0)w2");
  }
}

// The positions list of a refinement profile writes the angstrom sign in UTF-8,
// and its window shows the list.
TEST_F(LumeoProgramTest, ThePositionsListWritesItsHeaderInUtf8) {
  Start();
  WriteProfile("p.prf", 20.0);
  Plot("p.prf", 101);
  fs::remove(dir_ / "reflections_positions.lst");
  Run(802);
  const std::string list = suite_testing::read_file(dir_ / "reflections_positions.lst");
  EXPECT_EQ(list.rfind(" number  2Theta(deg.)             d(Å)           Q(Å-1)", 0), 0u) << list;
  EXPECT_NE(list.find("\n   1         20.00000          4.43598"), std::string::npos) << list;
}

TEST_F(LumeoProgramTest, TheBoxesOfTheGraphicExportsNameTheFileWrittenWithoutItsFolder) {
  Start();
  const struct {
    int command;
    const char* file;
    const char* box;
  } exports[] = {{134, "plot.BMP", "Lumeo message:|Bitmap plot.BMP file has been created"},
                 {132, "plot.EPS", "Lumeo message:|PostScript plot.EPS file has been created"},
                 {133, "plot.HGL", "Lumeo message:|HPGL plot.HGL file has been created"}};
  for (const auto& e : exports) {
    SCOPED_TRACE(e.file);
    Plot();
    // The PostScript and HPGL exports ask the page's orientation first (kept: OK); the viewer is not wanted.
    std::vector<skt::ItemAnswer> answers;
    if (e.command != 134) answers.push_back({.clicks = {3}});
    answers.push_back({.clicks = {3}});
    const std::vector<std::string> boxes =
        Run(e.command, {{.kind = kt::RespondFile, .paths = {(dir_ / e.file).string()}}}, answers);
    ASSERT_TRUE(fs::exists(dir_ / e.file));
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), e.box), boxes.end()) << ::testing::PrintToString(boxes);
  }
  // The graduation numbers of the PostScript page in the fonts of the graduations: the X numbers
  // after the X font, the Y numbers after the Y font (both 12-point Times by default: 9.00).
  const std::string eps = suite_testing::read_file(dir_ / "plot.EPS");
  const auto frame = eps.find("/Times-Roman-Symbol findfont 12.50 scalefont setfont");
  ASSERT_NE(frame, std::string::npos) << eps;
  const auto x_font = eps.find("findfont", frame + 10), first_number = eps.find(")  show", frame);
  EXPECT_LT(x_font, first_number);
  // The curve named in the file-name legend as on the screen.
  EXPECT_NE(eps.find("( pattern.dat)  show\n"), std::string::npos) << eps;
}

}  // namespace
