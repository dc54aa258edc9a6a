// Tests of the kit's retained 3-D model, rendered headless into a bitmap and
// read back: what the store holds and writes to its file, the perspective
// sizes of facets, solids and texts, the six rendering methods, the lamp,
// the turns of the view, and the program's OpenGL settings left alone.

#include "gui_kit.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace gui;
namespace kt = gui::testing;

constexpr int kPixels = 64;
constexpr int kRed = 255, kGreen = 255 * 256, kBlue = 255 * 65536;

// Pixels per unit of length at a distance from the eye: the view spans 15 degrees from bottom to
// top.
double PixelsPerUnit(double distance) {
  return kPixels / (2.0 * distance * std::tan(7.5 * std::numbers::pi / 180.0));
}

struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  double centre_x() const { return (left + right + 1) / 2.0; }
};

Extent ExtentOf(const QImage& image, const std::function<bool(QRgb)>& test) {
  Extent extent;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y))) {
        extent.left = std::min(extent.left, x);
        extent.right = std::max(extent.right, x);
        extent.top = std::min(extent.top, y);
        extent.bottom = std::max(extent.bottom, y);
        ++extent.count;
      }
  return extent;
}

bool Reddish(QRgb p) { return qRed(p) > 100 && qGreen(p) < 60 && qBlue(p) < 60; }

class Gui3d : public ::testing::Test {
 protected:
  void SetUp() override {
    WKitStart();
    bitmap_ = WglBitmapCreate(kPixels, kPixels);
    WglSelect(GlBitmap, bitmap_);
    NewModel();
    W3dView({0.0, 0.0, 10.0}, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
    W3dLight({0.0, 0.0, 10.0});
    W3dBackground(0);
    W3dEdgeColour(kGreen);
  }
  void TearDown() override { WKitShutdown(); }

  // An empty model whose material 1 is red.
  static void NewModel() {
    W3dNewModel(100, 100);
    W3dMaterial(1, kRed);
  }

  QImage Rendered(int method) {
    W3dRender(method);
    return kt::GlPicture(GlBitmap, bitmap_);
  }

  // A square facet of a side in the plane z = depth, centred on the z axis.
  static void Square(double side, double depth, int material = 1) {
    const double h = side / 2;
    const int first = W3dInfo(W3dVertexCount) + 1;
    W3dVertices(std::vector<double>{-h, h, h, -h}, std::vector<double>{-h, -h, h, h},
                std::vector<double>(4, depth));
    W3dFacet({first, first + 1, first + 2, first + 3}, material);
  }

  // A cylinder of radius 1 and height 1 about the y axis, centred on the origin.
  static void Cylinder(int segments = 48) {
    W3dRevolution({{0.0, -0.5}, {1.0, -0.5}, {1.0, 0.5}, {0.0, 0.5}}, segments);
  }

  int bitmap_ = 0;
};

TEST_F(Gui3d, GridOfTenByFourHoldsFortyVerticesAndTwentySevenFacets) {
  constexpr int npts = 10, nprof = 4, n = npts * nprof;
  std::vector<float> vx, vy, vz;
  for (int j = 1; j <= nprof; ++j)
    for (int i = 1; i <= npts; ++i) {
      vx.push_back(-1.5f + (i - 1) * 3.0f / (npts - 1));
      vy.push_back(0.1f * static_cast<float>(i * j));
      vz.push_back(-1.0f + (j - 1) * 2.0f / (nprof - 1));
    }
  W3dNewModel(3 * n, 9 * n, 30);
  W3dVertices(vx, vy, vz);
  for (int j = 1; j < nprof; ++j)
    for (int i = 1; i < npts; ++i) {
      const int k = (j - 1) * npts + i;
      W3dFacet({k, k + 1, k + npts + 1, k + npts, k});
    }
  EXPECT_EQ(W3dInfo(W3dVertexCount), 40);
  EXPECT_EQ(W3dInfo(W3dFacetCount), 27);
  EXPECT_EQ(W3dInfo(W3dVertexRoom), 120);
  EXPECT_EQ(W3dInfo(W3dFacetRoom), 360);

  // Facets through vertices that do not exist, or through fewer than three, are refused.
  for (const std::vector<int>& refused : std::vector<std::vector<int>>{{1, 2, 41}, {0, 1, 2}, {5, 6, 5}, {}}) {
    W3dFacet(refused);
    EXPECT_EQ(WKitLastError(), ErrOutOfRange);
  }
  W3dVertices(std::vector<double>{1.0, 2.0}, std::vector<double>{1.0}, std::vector<double>{1.0, 2.0});
  EXPECT_EQ(WKitLastError(), ErrOutOfRange);
  EXPECT_EQ(W3dInfo(W3dVertexCount), 40);
  EXPECT_EQ(W3dInfo(W3dFacetCount), 27);

  // The store grows beyond the room it was started with.
  W3dNewModel(2, 0);
  Square(1.0, 0.0);
  Square(1.0, 1.0);
  EXPECT_EQ(W3dInfo(W3dVertexRoom), 8);
  EXPECT_EQ(W3dInfo(W3dFacetRoom), 2);

  // The next run of the kit starts with an empty model and the first view.
  W3dViewTurn(2, 30.0);
  WKitShutdown();
  WKitStart();
  EXPECT_EQ(W3dInfo(W3dVertexCount), 0);
  EXPECT_EQ(W3dInfo(W3dFacetCount), 0);
  EXPECT_NEAR(W3dViewDirection()[2], 1.0, 1e-12);
}

// The lines of a file.
std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The numbers of a line, as far as they go.
std::vector<double> NumbersOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> numbers;
  for (double value; in >> value;) numbers.push_back(value);
  return numbers;
}

TEST_F(Gui3d, ModelFileHoldsWhatWasBuilt) {
  W3dVertices(std::vector<double>{0.0, 1.0, 1.0, 0.0}, std::vector<double>{0.0, 0.0, 1.0, 1.0},
              std::vector<double>{0.5, 0.5, 0.5, -0.25});
  W3dFacet({1, 2, 3, 4, 1});
  W3dMaterial(1, 160 + 256 * 50 + 65536 * 192);
  W3dSelectMaterial(6);
  W3dMaterial(6, 0);
  W3dIdentity();
  W3dRotate(3, -90.0);
  W3dTranslate(0.0, -1.0, 2.0);
  W3dRevolution({{0.0, -1.5}, {0.025, -1.5}, {0.0, 1.5}}, 8);
  W3dIdentity();
  W3dText("10.0", {0.05, 0.12, 0.08}, W3dCentre);
  const std::string path = suite_testing::scratch_file("model.w3d");
  ASSERT_TRUE(W3dSave(path));

  const std::vector<std::string> lines = LinesOf(path);
  const std::vector<std::string> expected_heads = {"W3D model", "vertices 4", "0 0 0.5", "1 0 0.5", "1 1 0.5",
                                                   "0 1 -0.25", "facets 1", "1 4 1 2 3 4", "materials 2",
                                                   "1 160 50 192", "6 0 0 0", "solids 1"};
  ASSERT_GE(lines.size(), expected_heads.size() + 3);
  for (std::size_t i = 0; i < expected_heads.size(); ++i) EXPECT_EQ(lines[i], expected_heads[i]) << "line " << i + 1;
  // The rod turned from y onto x and moved: material, segments, points, the rows, the profile.
  const std::vector<double> solid = NumbersOf(lines[12]);
  const std::vector<double> expected_solid = {6,  8, 3, 0, 1, 0, 0, -1, 0, 0, -1, 0, 0, 1, 2,
                                              0, -1.5, 0.025, -1.5, 0, 1.5};
  EXPECT_EQ(solid, expected_solid);
  EXPECT_EQ(lines[13], "texts 1");
  EXPECT_EQ(lines[14], "6 1 0.05 0.12 0.08 1 0 0 0 0 1 0 0 0 0 1 0 10.0");

  // A file that cannot be written leaves nothing behind.
  const std::string nowhere = suite_testing::scratch_file("missing/model.w3d");
  EXPECT_FALSE(W3dSave(nowhere));
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(Gui3d, PerspectiveShowsASquareAtItsProjectedSize) {
  const struct {
    double distance;
    double side;
  } cases[] = {{10.0, 1.0}, {5.0, 1.0}, {20.0, 2.0}, {12.0, 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " side " << c.side);
    NewModel();
    Square(c.side, 0.0);
    W3dView({0.0, 0.0, c.distance}, {0.0, 0.0, 0.0});
    const Extent square = ExtentOf(Rendered(W3dSolid), [](QRgb p) { return p == qRgb(255, 0, 0); });
    const double expected = c.side * PixelsPerUnit(c.distance);
    EXPECT_NEAR(square.width(), expected, 1.0);
    EXPECT_NEAR(square.height(), expected, 1.0);
    EXPECT_NEAR(square.centre_x(), kPixels / 2.0, 0.5);
  }
}

TEST_F(Gui3d, MethodsDrawEdgesFacesOrLight) {
  // A triangle whose long edge runs along the diagonal, behind a square in front of the centre.
  W3dVertices(std::vector<double>{-2.0, 2.0, 2.0}, std::vector<double>{-2.0, 2.0, -2.0},
              std::vector<double>{0.0, 0.0, 0.0});
  W3dFacet({1, 2, 3}, 2);
  W3dMaterial(2, kBlue);
  Square(1.0, 1.0);
  const auto edge = [](QRgb p) { return qGreen(p) > 100 && qRed(p) < 60; };
  const auto in_square = [](const QImage& picture, const std::function<bool(QRgb)>& test) {
    return ExtentOf(picture.copy(26, 26, 13, 13), test).count;  // well inside the square's border
  };

  const QImage wireframe = Rendered(W3dWireframe);
  EXPECT_GT(in_square(wireframe, edge), 8) << "the diagonal is seen through the square";
  EXPECT_EQ(ExtentOf(wireframe, [](QRgb p) { return qRed(p) > 60 || qBlue(p) > 60; }).count, 0) << "no faces";

  const QImage hidden = Rendered(W3dHiddenLine);
  EXPECT_EQ(in_square(hidden, edge), 0) << "the diagonal is hidden behind the square";
  EXPECT_GT(ExtentOf(hidden, edge).count, 100) << "the edges in sight are drawn";

  const QImage solid = Rendered(W3dSolid);
  EXPECT_EQ(solid.pixel(32, 32), qRgb(255, 0, 0));
  EXPECT_EQ(solid.pixel(44, 50), qRgb(0, 0, 255));
  EXPECT_EQ(ExtentOf(solid, edge).count, 0) << "no edges";

  for (const int method : {W3dFlat, W3dGouraud, W3dPhong}) {
    SCOPED_TRACE(method);
    W3dLight({0.0, 0.0, 10.0});
    const int towards = qRed(Rendered(method).pixel(32, 32));
    W3dLight({0.0, 0.0, -10.0});
    const int behind = qRed(Rendered(method).pixel(32, 32));
    EXPECT_GT(towards, 200);
    EXPECT_LT(behind, towards - 100) << "a facet lit from behind shows only the ambient light";
  }
}

TEST_F(Gui3d, RevolutionIsPlacedByTheTransformation) {
  // Along its axis a cylinder is a disc of the radius its top face has at its distance.
  Cylinder();
  W3dView({0.0, 10.0, 0.0}, {0.0, 0.0, 0.0});
  const Extent disc = ExtentOf(Rendered(W3dSolid), Reddish);
  const double radius = PixelsPerUnit(9.5);
  EXPECT_NEAR(disc.width(), 2.0 * radius, 1.5);
  EXPECT_NEAR(disc.height(), 2.0 * radius, 1.5);
  EXPECT_NEAR(disc.count, std::numbers::pi * radius * radius, 0.04 * std::numbers::pi * radius * radius);

  // Turned from y onto x and moved up, seen from the front it is a bar above the centre.
  NewModel();
  W3dRotate(3, -90.0);
  W3dTranslate(0.0, 0.5, 0.0);
  Cylinder();
  W3dView({0.0, 0.0, 25.0}, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
  const Extent bar = ExtentOf(Rendered(W3dSolid), Reddish);
  const double scale = PixelsPerUnit(25.0);
  EXPECT_NEAR(bar.width(), scale, 3.0) << "its near rim a little wider";
  EXPECT_NEAR(bar.height(), 2.0 * scale, 3.0);
  EXPECT_NEAR((bar.top + bar.bottom + 1) / 2.0, kPixels / 2.0 - 0.5 * scale, 1.0);
}

TEST_F(Gui3d, LampLightsTheSideTowardsIt) {
  Cylinder();
  const auto sides = [&] {
    const QImage picture = Rendered(W3dGouraud);
    std::array<int, 2> sum = {0, 0};
    for (int y = 24; y < 40; ++y)
      for (int x = 20; x < 44; ++x) sum[x < 32 ? 0 : 1] += qRed(picture.pixel(x, y));
    return sum;
  };
  W3dLight({10.0, 0.0, 5.0});
  const auto [left_dim, right_lit] = sides();
  EXPECT_GT(right_lit, left_dim + 16 * 12 * 40);
  W3dLight({-10.0, 0.0, 5.0});
  const auto [left_lit, right_dim] = sides();
  EXPECT_GT(left_lit, right_dim + 16 * 12 * 40);
}

// A sphere of six profile segments, Gouraud shaded and lit from the eye, brightens smoothly from
// its rim to its middle: no band of the profile ends in a step of brightness.
TEST_F(Gui3d, GouraudShadedRevolutionHasNoBands) {
  std::vector<std::array<double, 2>> profile;
  for (int k = 0; k <= 6; ++k) {
    const double latitude = (-90.0 + 30.0 * k) * std::numbers::pi / 180.0;
    profile.push_back({std::cos(latitude), std::sin(latitude)});
  }
  profile.front()[0] = profile.back()[0] = 0.0;
  W3dRevolution(profile, 48);
  const QImage picture = Rendered(W3dGouraud);
  const int reach = static_cast<int>(0.7 * PixelsPerUnit(10.0));  // rows within 0.7 of the radius
  int steepest = 0;
  for (int y = kPixels / 2 - reach; y < kPixels / 2 + reach; ++y)
    steepest = std::max(steepest, std::abs(qRed(picture.pixel(kPixels / 2, y + 1)) - qRed(picture.pixel(kPixels / 2, y))));
  EXPECT_GT(qRed(picture.pixel(kPixels / 2, kPixels / 2)), 150);
  EXPECT_LT(steepest, 20);  // about 10; bands of one normal each step by about 35
}

TEST_F(Gui3d, TextIsPlacedByItsJustification) {
  const double scale = PixelsPerUnit(10.0);
  const struct {
    int justify;
    double left, right;  // expected in units of the text's length: 0 at the origin
  } cases[] = {{W3dLeft, 0.0, 1.0}, {W3dCentre, -0.5, 0.5}, {W3dRight, -1.0, 0.0}};
  double length = 0.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.justify);
    NewModel();
    W3dText("88      ", {0.3, 0.6, 0.0}, c.justify);  // trailing blanks do not count
    const Extent text = ExtentOf(Rendered(W3dSolid), Reddish);
    if (length == 0.0) length = text.width();
    EXPECT_NEAR(text.left, kPixels / 2.0 + c.left * length, 2.0);
    EXPECT_NEAR(text.right + 1, kPixels / 2.0 + c.right * length, 2.0);
    EXPECT_NEAR(text.height(), 0.6 * scale, 1.5) << "digits stand as high as capitals";
    EXPECT_EQ(text.bottom + 1, kPixels / 2) << "on the base line through the origin";
    EXPECT_NEAR(length, 2 * 0.3 * scale, 0.3 * scale) << "two characters of their width";
  }

  // Seen from the side, solid letters are a tenth of their depth factor thick.
  NewModel();
  W3dText("88", {0.3, 0.6, 3.0});
  W3dView({10.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
  const Extent side = ExtentOf(Rendered(W3dSolid), Reddish);
  EXPECT_NEAR(side.width(), 0.3 * scale, 1.5);
  EXPECT_NEAR(side.right + 1, kPixels / 2.0, 1.0) << "rising from z = 0 towards +z, to the left";
}

TEST_F(Gui3d, ViewTurnsAboutTheAxesOfThePicture) {
  const struct {
    int axis;
    double degrees;
    std::array<double, 3> direction;
  } cases[] = {{2, 90.0, {1, 0, 0}}, {2, -90.0, {-1, 0, 0}}, {1, 90.0, {0, -1, 0}}, {1, -45.0, {0, M_SQRT1_2, M_SQRT1_2}},
               {3, 90.0, {0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " by " << c.degrees);
    W3dView({0.0, 0.0, 10.0}, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
    W3dViewTurn(c.axis, c.degrees);
    const std::array<double, 3> direction = W3dViewDirection();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(direction[k], c.direction[k], 1e-12);
  }

  // The up direction turns with the eye, so that four quarter turns about the horizontal axis
  // go over the top and come back.
  W3dView({1.0, 2.0, 13.0}, {1.0, 2.0, 3.0}, std::array<double, 3>{0.0, 1.0, 0.0});
  for (int i = 0; i < 4; ++i) W3dViewTurn(1, 90.0);
  const std::array<double, 3> back = W3dViewDirection();
  EXPECT_NEAR(back[2], 1.0, 1e-12);

  // Turned a quarter about the vertical axis the eye looks along -x, and sees a square facing +x at
  // its full size.
  W3dView({0.0, 0.0, 10.0}, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
  W3dViewTurn(2, 90.0);
  W3dVertices(std::vector<double>{0.0, 0.0, 0.0, 0.0}, std::vector<double>{-0.5, -0.5, 0.5, 0.5},
              std::vector<double>{-0.5, 0.5, 0.5, -0.5});
  W3dFacet({1, 2, 3, 4});
  const Extent facing = ExtentOf(Rendered(W3dSolid), Reddish);
  EXPECT_NEAR(facing.width(), PixelsPerUnit(10.0), 1.0);

  // An up direction along the line of sight, and an eye on the target, are not taken.
  W3dView({0.0, 10.0, 0.0}, {0.0, 0.0, 0.0}, std::array<double, 3>{0.0, 1.0, 0.0});
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(ExtentOf(Rendered(W3dSolid), Reddish).count, 0) << "seen edge on from above";
  W3dView({1.0, 1.0, 1.0}, {1.0, 1.0, 1.0});
  EXPECT_EQ(WKitLastError(), ErrOutOfRange);
  EXPECT_NEAR(W3dViewDirection()[1], 1.0, 1e-12);
}

TEST_F(Gui3d, RenderingLeavesTheProgramsSettings) {
  Square(1.0, 0.0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-3.0, 3.0, -2.0, 2.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1.0f, 2.0f, 3.0f);
  glViewport(1, 2, 30, 40);
  glEnable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  const auto settings = [] {
    std::vector<double> all(16 + 16 + 4 + 4);
    glGetDoublev(GL_PROJECTION_MATRIX, all.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, all.data() + 16);
    glGetDoublev(GL_VIEWPORT, all.data() + 32);
    glGetDoublev(GL_COLOR_CLEAR_VALUE, all.data() + 36);
    all.push_back(glIsEnabled(GL_CULL_FACE));
    all.push_back(glIsEnabled(GL_DEPTH_TEST));
    all.push_back(glIsEnabled(GL_LIGHTING));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    all.push_back(mode);
    return all;
  };
  const std::vector<double> before = settings();
  for (int method = W3dWireframe; method <= W3dPhong; ++method) {
    W3dRender(method);
    EXPECT_EQ(settings(), before) << "method " << method;
  }
  W3dRender(W3dSolid);
  EXPECT_EQ(kt::GlPicture(GlBitmap, bitmap_).pixel(32, 32), qRgb(255, 0, 0)) << "the whole bitmap is used";

  WglRelease();
  W3dRender(W3dSolid);
  EXPECT_EQ(WKitLastError(), ErrNoGlTarget);
}

TEST_F(Gui3d, HardcopyHoldsTheModelInTheGraphicsArea) {
  Square(1.0, 0.0);
  W3dHardcopy(W3dSolid);
  EXPECT_EQ(WKitLastError(), ErrHardcopy) << "no hard copy runs";

  // Into the right half of a page of 300 by 200 pixels: the square at the size that the page's
  // height gives, square on the page, in the middle of the half.
  const std::string png = suite_testing::scratch_file("model.png");
  IGrHardCopySelect(1, HcBitmap);
  IGrHardCopyOptions(HcWidth, 300);
  IGrHardCopyOptions(HcHeight, 200);
  IGrHardCopy(png);
  IGrArea(0.5, 0.0, 1.0, 1.0);
  W3dHardcopy(W3dSolid);
  EXPECT_EQ(WKitLastError(), ErrNone);
  IGrHardCopy("S");
  const QImage page(QString::fromStdString(png));
  ASSERT_EQ(page.size(), QSize(300, 200));
  const double side = 200.0 / (2.0 * 10.0 * std::tan(7.5 * std::numbers::pi / 180.0));
  const Extent square = ExtentOf(page, [](QRgb p) { return p == qRgb(255, 0, 0); });
  EXPECT_NEAR(square.width(), side, 2.0);
  EXPECT_NEAR(square.height(), side, 2.0);
  EXPECT_NEAR(square.centre_x(), 225.0, 1.0);
  EXPECT_EQ(page.pixel(160, 5), qRgb(0, 0, 0)) << "the background fills the area";
  EXPECT_EQ(page.pixel(140, 100), qRgb(255, 255, 255)) << "and the page outside it stays white";
  EXPECT_EQ(kt::GlPicture(GlBitmap, bitmap_).pixel(0, 0), qRgb(255, 255, 255)) << "the target is left alone";
  EXPECT_EQ(WglQuery(GlWidth), kPixels) << "and stays selected";
}

TEST_F(Gui3d, RenderingFollowsTheSizeOfAResizedWindow) {
  const int child = WindowOpenChild("OpenGL 3D model", {.width = 80, .height = 60});
  WglSelect(GlWindow, child);
  Square(1.0, 0.0);
  kt::WindowWidget(child)->resize(120, 90);
  W3dRender(W3dSolid);
  WglSwapBuffers();
  EXPECT_EQ(WglQuery(GlWidth), 120);
  EXPECT_EQ(WglQuery(GlHeight), 90);
  const QImage shown = kt::GrabWindow(child);
  const Extent square = ExtentOf(shown, [](QRgb p) { return p == qRgb(255, 0, 0); });
  EXPECT_NEAR(square.width(), 90.0 / (2.0 * 10.0 * std::tan(7.5 * std::numbers::pi / 180.0)), 1.0);
  EXPECT_NEAR(square.centre_x(), 60.0, 0.5);
}

}  // namespace
