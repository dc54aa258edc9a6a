// The HP-GL export: the file's pen moves parsed back give the frame corners and the curve's points
// at the plotter units of the page layout.
#include "plot_fixture.h"

#include "lmo_hp.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using namespace lumeo_plot_testing;
namespace fs = std::filesystem;

struct pen_move {
  bool down;
  double x, y;
};

using LumeoHpgl = LumeoPlotTest;

TEST_F(LumeoHpgl, PenMovesReachTheFrameCornersAndTheCurvePoints) {
  OpenWindow(600, 400);
  lp::frame_width = 0.7f;
  AddCurve({10, 20, 30}, {0, 50, 100}, {255, 4, 2.0f, 1, 1});
  lmo_plot::dessin();
  const fs::path dir = suite_testing::scratch_path();
  lp::current_file = (dir / "run.dat").string();
  lmo_hp::create_hpgl_file("CMD");
  std::ifstream in(dir / "run.HGL");
  ASSERT_TRUE(in) << lp::message;
  EXPECT_FALSE(fs::exists(dir / "run.HGL.part"));

  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, " IN; PS4;SP1;RO 0;");
  const std::regex move(R"( P([UD])( *-?\d+)\.,( *-?\d+)\.)");
  std::vector<pen_move> moves;
  int circles = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.rfind(" P", 0) == 0) {
      ASSERT_TRUE(std::regex_match(line, m, move)) << line;
      ASSERT_EQ(line.size(), 16u) << "two fields of six columns: " << line;
      moves.push_back({m[1] == "D", std::stod(m[2]), std::stod(m[3])});
    }
    circles += line == " CI  40.00;";
  }
  EXPECT_EQ(circles, 3) << "one circle of radius 20 x size per point";

  // The frame: 9000 units wide centred on 6000, from 1200 to 6500 high, drawn first.
  ASSERT_GE(moves.size(), 5u);
  const std::vector<std::pair<double, double>> corners = {{1500, 1200}, {1500, 6500}, {10500, 6500}, {10500, 1200}, {1500, 1200}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    EXPECT_EQ(moves[i].down, i > 0);
    EXPECT_NEAR(moves[i].x, corners[i].first, 1.0) << i;
    EXPECT_NEAR(moves[i].y, corners[i].second, 1.0) << i;
  }
  EXPECT_NEAR(lmo_hp::hp_width, 9000.0f, 0.01f);

  // The curve: each point at (X - x_axis_min) hp_x_scale + left, (Y - y_axis_min) hp_y_scale + bottom,
  // joined by pen-down lines after a pen-up move to the first.
  for (int i = 1; i <= 3; ++i) {
    const double x = (lp::X(i, 1) - lmo_grad::x_axis_min) * lmo_hp::hp_x_scale + lmo_hp::hp_x_left;
    const double y = (lp::Y(i, 1) - lmo_grad::y_axis_min) * lmo_hp::hp_y_scale + lmo_hp::hp_y_bottom;
    const bool found = std::any_of(moves.begin(), moves.end(), [&](const pen_move& p) {
      return p.down == (i > 1) && std::abs(p.x - x) <= 1.0 && std::abs(p.y - y) <= 1.0;
    });
    EXPECT_TRUE(found) << "point " << i << " at " << x << "," << y;
  }
  for (const auto& p : moves) {
    EXPECT_GE(p.x, 0.0);
    EXPECT_LE(p.y, 7000.0);
  }

  // A folder that cannot hold the file is reported and leaves nothing.
  lp::current_file = (dir / "missing" / "run.dat").string();
  lmo_hp::create_hpgl_file("CMD");
  EXPECT_NE(lp::message.find("cannot be written: No such file or directory !"), std::string::npos) << lp::message;
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
