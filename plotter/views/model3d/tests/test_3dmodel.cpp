// The 3-D model of a grid: its vertices, facets and labels read back from the model file it
// writes, the eye and lamp positions, the played rotation and the drags, the smoothing, and
// the rendered picture lit on the side of the lamp with the axes drawn in black.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_kit_3d.h"
#include "gui_kit_gl.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "lumq_3dmodel.h"
#include "lumq_graphics.h"
#include "lumq_smoothing.h"
#include "lumq_xspace.h"
#include "suite_testing.h"

namespace {

namespace l3 = lumq_3dmodel;
namespace lgr = lumq_graphics;
namespace lsu = latx_string_utilities;

// A grid of npts points from 10 to 90 and nprof profiles numbered from 1; z(i, j) given.
template <class F>
void make_grid(int npts, int nprof, F z) {
  lgr::Grid_X.resize(npts);
  lgr::Grid_Y.resize(nprof);
  lgr::Grid_Z.resize(static_cast<std::size_t>(npts) * nprof);
  for (int i = 0; i < npts; ++i) lgr::Grid_X[i] = 10.0f + 80.0f * i / (npts - 1);
  for (int j = 0; j < nprof; ++j) lgr::Grid_Y[j] = static_cast<float>(j + 1);
  for (int j = 0; j < nprof; ++j)
    for (int i = 0; i < npts; ++i) lgr::Grid_Z[static_cast<std::size_t>(j) * npts + i] = z(i, j);
}

// The sections of a model file: the lines after the heading of each.
struct Model_File {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::vector<int>> facets;  // material, count, vertices
  std::vector<std::string> texts;        // the text at the end of each text line
};

Model_File read_model(const std::string& path) {
  std::ifstream in(path);
  Model_File model;
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "W3D model");
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string section;
    int n = 0;
    head >> section >> n;
    for (int k = 0; k < n && std::getline(in, line); ++k) {
      std::istringstream items(line);
      if (section == "vertices") {
        std::array<double, 3> v{};
        items >> v[0] >> v[1] >> v[2];
        model.vertices.push_back(v);
      } else if (section == "facets") {
        std::vector<int> f;
        for (int x; items >> x;) f.push_back(x);
        model.facets.push_back(f);
      } else if (section == "texts") {
        // material, justification, three scales and twelve numbers of the transformation, then the text
        std::string word;
        for (int w = 0; w < 17; ++w) items >> word;
        std::string text;
        std::getline(items, text);
        model.texts.push_back(lsu::trim(lsu::adjustl(text)));
      }
    }
  }
  return model;
}

class Model3D : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::WKitStart();
    l3::Reset_Model3D_State();
    lsu::assign_text(lumq_xspace::X_Axis_Title, "2Theta (degrees)");
    lsu::assign_text(lgr::Grid_Y_Quantity, "Pattern");
  }
  void TearDown() override { gui::WKitShutdown(); }
  suite_testing::in_scratch_dir here_;
};

TEST_F(Model3D, TheSurfaceSpansTheModelBoxWithOneFacetPerCellAndTheAxisLabels) {
  make_grid(10, 4, [](int i, int j) { return static_cast<float>(100 + 10 * i + j); });
  l3::Build_Model3D();
  EXPECT_EQ(gui::W3dInfo(gui::W3dVertexCount), 40);
  EXPECT_EQ(gui::W3dInfo(gui::W3dFacetCount), 27);
  EXPECT_GE(gui::W3dInfo(gui::W3dVertexRoom), 120);
  EXPECT_GE(gui::W3dInfo(gui::W3dFacetRoom), 360);
  ASSERT_TRUE(gui::W3dSave("grid.w3d"));
  const Model_File m = read_model("grid.w3d");
  ASSERT_EQ(m.vertices.size(), 40u);
  // Vertex (i, j) is vertex (j - 1) npts + i: x along the points, z across the profiles.
  EXPECT_NEAR(m.vertices[0][0], -1.5, 1e-4);
  EXPECT_NEAR(m.vertices[9][0], 1.5, 1e-4);
  EXPECT_NEAR(m.vertices[0][2], -1.0, 1e-4);
  EXPECT_NEAR(m.vertices[39][2], 1.0, 1e-4);
  EXPECT_NEAR(m.vertices[0][1], -2.5 / 3, 1e-4);  // the lowest intensity
  EXPECT_NEAR(m.vertices[39][1], 2 * 2.5 / 3, 1e-4);  // the highest
  EXPECT_NEAR(m.vertices[10][1], -2.5 / 3 + 2.5 * 1 / 93.0, 1e-4);
  ASSERT_EQ(m.facets.size(), 27u);
  EXPECT_EQ(m.facets[0], (std::vector<int>{1, 4, 1, 2, 12, 11}));
  EXPECT_EQ(m.facets[26], (std::vector<int>{1, 4, 29, 30, 40, 39}));
  // Five X labels and the title; with four profiles only the first and the last are labelled.
  for (const char* text : {"10.0", "30.0", "50.0", "70.0", "90.0", "2Theta (degrees)", "1.0", "4.0", "Pattern"})
    EXPECT_NE(std::find(m.texts.begin(), m.texts.end(), text), m.texts.end()) << text;
  EXPECT_EQ(m.texts.size(), 9u);  // the three empty labels are no texts

  // Five profiles show five values; the scale factors stretch the box.
  make_grid(10, 5, [](int i, int) { return static_cast<float>(i); });
  l3::Model3D_State.scale_x = 2.0;
  l3::Model3D_State.scale_z = 0.5;
  l3::Build_Model3D();
  ASSERT_TRUE(gui::W3dSave("five.w3d"));
  const Model_File five = read_model("five.w3d");
  for (const char* text : {"1.0", "2.0", "3.0", "5.0"})
    EXPECT_NE(std::find(five.texts.begin(), five.texts.end(), text), five.texts.end()) << text;
  EXPECT_NEAR(five.vertices[9][0], 3.0, 1e-4);
  EXPECT_NEAR(five.vertices[49][2], 0.5, 1e-4);

  // Equal intensities everywhere: a flat surface at the height of the axes.
  make_grid(10, 4, [](int, int) { return 7.0f; });
  l3::Model3D_State = {};
  l3::Build_Model3D();
  ASSERT_TRUE(gui::W3dSave("flat.w3d"));
  for (const auto& v : read_model("flat.w3d").vertices) EXPECT_NEAR(v[1], -2.5 / 3, 1e-4);
}

// The axis title of an X space, a text of the Latin-1 code page ("TOF (" and the micro sign 181),
// reaches the model as the UTF-8 text the screen shows.
TEST_F(Model3D, TheAxisTitleOfTheTimeOfFlightSpaceIsShownAsUtf8) {
  make_grid(10, 4, [](int i, int j) { return static_cast<float>(100 + 10 * i + j); });
  lumq_xspace::Set_Axis_Titles("TOF");
  ASSERT_EQ(static_cast<unsigned char>(lumq_xspace::X_Axis_Title[5]), 181);
  l3::Build_Model3D();
  ASSERT_TRUE(gui::W3dSave("tof.w3d"));
  const Model_File m = read_model("tof.w3d");
  EXPECT_NE(std::find(m.texts.begin(), m.texts.end(), "TOF (\u00b5sec)"), m.texts.end());
}

TEST_F(Model3D, PositionsRotationAndDragsFollowTheirRules) {
  const auto& s = l3::Model3D_State;
  EXPECT_NEAR(s.view_position[0], -13.066, 1e-3);
  EXPECT_NEAR(s.view_position[1], 7.654, 1e-3);
  EXPECT_NEAR(s.view_position[2], 13.066, 1e-3);
  EXPECT_NEAR(s.light_position[0], 0.0, 1e-9);
  EXPECT_NEAR(s.light_position[1], 8.485, 1e-3);
  EXPECT_NEAR(s.light_position[2], 8.485, 1e-3);
  const struct {
    double step, from, to;
  } ticks[] = {{4, 178, -176}, {-4, -178, 176}, {4, 10, 14}, {-2, 0, -2}, {4, 176, 180}};
  for (const auto& t : ticks) {
    l3::Anim_Step = t.step;
    l3::Model3D_State.view_rotation = t.from;
    l3::Animation_Step();
    EXPECT_DOUBLE_EQ(s.view_rotation, t.to) << t.from << " " << t.step;
  }
  l3::Anim_Step = 4.0;
  // A drag across the whole width turns the eye by 180 degrees; the elevation stops at 89.9.
  l3::Reset_Model3D_State();
  l3::Drag_View(lgr::Units_Width - lgr::Units_X0, 0.0);
  EXPECT_DOUBLE_EQ(s.view_rotation, 135.0);
  l3::Drag_View(lgr::Units_Width - lgr::Units_X0, 0.0);
  EXPECT_DOUBLE_EQ(s.view_rotation, -45.0);  // 315 wrapped
  l3::Drag_View(0.0, lgr::Units_Height - lgr::Units_Y0);
  EXPECT_DOUBLE_EQ(s.view_elevation, 89.9);
  l3::Drag_View(0.0, -3 * (lgr::Units_Height - lgr::Units_Y0));
  EXPECT_DOUBLE_EQ(s.view_elevation, -89.9);
}

TEST_F(Model3D, EachLowPassSmoothsTheProfilesAndThenAcrossThem) {
  make_grid(12, 6, [](int i, int j) { return static_cast<float>((i * 7 + j * 13) % 5); });
  std::vector<float> expected = lgr::Grid_Z;
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < 6; ++j) lumq_smoothing::Smooth_5Points(std::span(expected).subspan(j * 12), 12);
    for (int i = 0; i < 12; ++i) lumq_smoothing::Smooth_5Points(std::span(expected).subspan(i), 6, 12);
    l3::LowPass_Grid();
  }
  EXPECT_EQ(lgr::Grid_Z, expected);
  // A point in the middle: the five-point filter of five-point filters.
  make_grid(12, 6, [](int i, int j) { return i == 5 && j == 2 ? 35.0f * 35.0f : 0.0f; });
  l3::LowPass_Grid();
  EXPECT_FLOAT_EQ(lgr::Grid_Z[2 * 12 + 5], 17.0f * 17.0f);
  EXPECT_FLOAT_EQ(lgr::Grid_Z[3 * 12 + 4], 12.0f * 12.0f);
}

// The mean brightness of the columns of a picture from x0 to x1.
double brightness(const QImage& image, int x0, int x1) {
  double sum = 0.0;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = x0; x < x1; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - 192) + std::abs(c.green() - 192) + std::abs(c.blue() - 192) < 6) continue;  // background
      sum += c.red() + c.green() + c.blue();
      ++n;
    }
  return n ? sum / n : 0.0;
}

TEST_F(Model3D, TheRenderedRoofIsBrighterOnTheSideOfTheLampAndItsAxesAreDrawn) {
  // A roof along the profiles: its two slopes face +x and -x.
  make_grid(21, 8, [](int i, int) { return static_cast<float>(10 - std::abs(i - 10)); });
  auto& s = l3::Model3D_State;
  s.view_rotation = 0.0;
  s.view_elevation = 30.0;
  s.view_distance = 14.0;
  l3::Compute_View_Position();
  l3::Build_Model3D();
  const int bitmap = gui::WglBitmapCreate(400, 300);
  l3::Model3D_Win = 0;
  double side[2][2] = {};
  for (int lamp = 0; lamp < 2; ++lamp) {
    s.light_rotation = lamp == 0 ? 90.0 : -90.0;
    s.light_elevation = 30.0;
    l3::Compute_Light_Position();
    gui::WglSelect(gui::GlBitmap, bitmap);
    gui::W3dBackground(l3::Background_Colour);
    gui::W3dLight(s.light_position);
    gui::W3dView(s.view_position, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
    gui::W3dRender(gui::W3dGouraud);
    const QImage picture = gui::testing::GlPicture(gui::GlBitmap, bitmap);
    ASSERT_FALSE(picture.isNull());
    if (lamp == 0) picture.save(QString::fromStdString(suite_testing::scratch_file("roof.png")));
    side[lamp][0] = brightness(picture, 120, 195);
    side[lamp][1] = brightness(picture, 205, 280);
    if (lamp == 0) {
      // The rods and labels in black in front of the surface.
      int black = 0;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          if (picture.pixelColor(x, y).lightness() < 40) ++black;
      EXPECT_GT(black, 100);
    }
  }
  EXPECT_GT(side[0][1], side[0][0] + 20) << side[0][0] << " " << side[0][1];  // lamp at +x: the right slope
  EXPECT_GT(side[1][0], side[1][1] + 20) << side[1][0] << " " << side[1][1];  // lamp at -x: the left slope
  gui::WglRelease();
  gui::WglBitmapDestroy(bitmap);
}

}  // namespace
