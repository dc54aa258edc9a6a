// Tests of the kit's presentation graphics against independent truths: the
// contour of a radial Gaussian is the circle its formula gives, and plotted
// points land where the plot units put them.

#include "gui_kit.h"
#include "gui_kit_graphics_internal.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace gui;

constexpr int kGrid = 101;       // grid points on each axis, over -1..1
constexpr double kSigma = 0.3;
constexpr double kPeak = 10.0;

// z(x, y) = A exp(-r^2 / (2 sigma^2)) on the grid, x running fastest.
std::vector<float> Gaussian() {
  std::vector<float> z(kGrid * kGrid);
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      const double x = -1.0 + 2.0 * i / (kGrid - 1);
      const double y = -1.0 + 2.0 * j / (kGrid - 1);
      z[static_cast<std::size_t>(i + kGrid * j)] = static_cast<float>(kPeak * std::exp(-(x * x + y * y) / (2 * kSigma * kSigma)));
    }
  return z;
}

// The radius at which the Gaussian has the value level: sigma sqrt(2 ln(A / level)).
double RadiusAt(double level) { return kSigma * std::sqrt(2.0 * std::log(kPeak / level)); }

class Presentation : public ::testing::Test {
 protected:
  void SetUp() override {
    WKitStart();
    WBitmapCreate(bitmap_, 200, 200);
    IGrSelect(DrawBitmap, bitmap_);
    IGrArea(0, 0, 1, 1);
    IGrUnits(0, 0, 1, 1);
    IPgArea(0, 0, 1, 1);  // the plot fills the bitmap: plot unit (x, y) is at pixel 100 (1 + x, 1 - y)
    IPgUnits(-1, -1, 1, 1);
  }
  void TearDown() override { WKitShutdown(); }

  static QImage Picture() { return *detail::TargetImage(); }
  // Whether a pixel shows the ink at least half covering the white ground, as an antialiased line does
  // along its middle.
  static bool Inked(const QImage& image, QPoint at, QColor ink) {
    const QColor p = image.pixelColor(at);
    return std::max({std::abs(p.red() - ink.red()), std::abs(p.green() - ink.green()), std::abs(p.blue() - ink.blue())}) < 128;
  }
  static QPoint Pixel(double x, double y) {
    return {static_cast<int>(std::floor(100 * (1 + x))), static_cast<int>(std::floor(100 * (1 - y)))};
  }

  int bitmap_ = 0;
};

TEST_F(Presentation, ContourOfARadialGaussianIsTheCircleOfItsFormula) {
  const std::vector<float> z = Gaussian();
  for (const double level : {1.0, 4.0, 8.0}) {
    const double r = RadiusAt(level);
    const auto segments = detail::ContourSegments(z, kGrid, kGrid, {-1, -1, 1, 1}, level);
    ASSERT_GT(segments.size(), 20u) << level;
    double length = 0.0;
    for (const auto& [x1, y1, x2, y2] : segments) {
      EXPECT_NEAR(std::hypot(x1, y1), r, 2e-3) << level;
      EXPECT_NEAR(std::hypot(x2, y2), r, 2e-3) << level;
      length += std::hypot(x2 - x1, y2 - y1);
    }
    EXPECT_NEAR(length, 2 * M_PI * r, 0.01 * 2 * M_PI * r) << level;  // one closed circle
  }
}

TEST_F(Presentation, ContourLinesAreDrawnOnTheCircle) {
  const std::vector<float> z = Gaussian();
  IPgNewPlot(PgGrid, 1, kGrid);
  IPgUnitsZ(0, kPeak);
  IPgStyle(1, LineSolid, 0, 0, WRGB(255, 0, 0));
  const std::vector<float> level = {4.0f};
  IPgContour2(z, kGrid, kGrid, level);
  const QImage image = Picture();
  const double r = RadiusAt(4.0);
  for (int k = 0; k < 16; ++k) {
    const double a = 2 * M_PI * k / 16;
    bool near = false;
    for (int d = -1; d <= 1; ++d) {
      const QPoint p = Pixel(r * std::cos(a), r * std::sin(a)) + QPoint(d, 0);
      for (int e = -1; e <= 1; ++e) near |= Inked(image, p + QPoint(0, e), Qt::red);
    }
    EXPECT_TRUE(near) << k;
  }
  EXPECT_FALSE(Inked(image, Pixel(0, 0), Qt::red));
  EXPECT_FALSE(Inked(image, Pixel(0.5 * r, 0), Qt::red));
}

TEST_F(Presentation, FilledBandsChangeColourAtTheLevelRadius) {
  const std::vector<float> z = Gaussian();
  const std::vector<float> levels = {4.0f, static_cast<float>(kPeak)};
  IPgNewPlot(PgGrid, 2, kGrid, 8);
  IPgUnitsZ(0, kPeak);
  IPgStyle(1, 4, 0, 0, WRGB(0, 0, 255));
  IPgStyle(2, 4, 0, 0, WRGB(255, 255, 0));
  IPgConFill2(z, kGrid, kGrid, levels);
  const QImage image = Picture();
  const double r = RadiusAt(4.0);
  for (int k = 0; k < 8; ++k) {
    const double a = 2 * M_PI * k / 8 + 0.1;
    EXPECT_EQ(image.pixelColor(Pixel((r - 0.03) * std::cos(a), (r - 0.03) * std::sin(a))), Qt::yellow) << k;
    EXPECT_EQ(image.pixelColor(Pixel((r + 0.03) * std::cos(a), (r + 0.03) * std::sin(a))), Qt::blue) << k;
  }
}

TEST_F(Presentation, GradedFillRunsFromTheFirstColourToTheSecond) {
  const std::vector<float> z = Gaussian();
  IPgNewPlot(PgGrid, 2, kGrid, PgThickLines + 16);
  IPgUnitsZ(0, kPeak);
  IPgStyle(1, 0, 0, 0, WRGB(0, 0, 0));
  IPgStyle(2, 0, 0, 0, WRGB(255, 255, 255));
  IPgConGrad2(z, kGrid, kGrid);
  const QImage image = Picture();
  EXPECT_GE(image.pixelColor(Pixel(0, 0)).red(), 250);
  EXPECT_LE(image.pixelColor(Pixel(0.95, 0.95)).red(), 5);
  const int half = image.pixelColor(Pixel(RadiusAt(kPeak / 2), 0.0)).red();
  EXPECT_NEAR(half, 128, 12);
}

TEST_F(Presentation, XYPlotsPutPointsAtTheirPlotUnits) {
  IGrArea(0.0, 0.0, 1.0, 1.0);
  IPgArea(0.25, 0.25, 0.75, 0.75);  // pixels 50..150
  IPgUnits(0, 0, 10, 10);
  IPgNewPlot(PgXYLines, 1, 2);
  IPgStyle(1, LineSolid, 0, 0, WRGB(255, 0, 0));
  const std::vector<float> x = {0, 10};
  const std::vector<float> y = {0, 10};
  IPgXYPairs(x, y);
  QImage image = Picture();
  bool centre = false;
  for (int d = -1; d <= 1; ++d) centre |= image.pixelColor(100 + d, 100) == Qt::red;
  EXPECT_TRUE(centre);
  EXPECT_NE(image.pixelColor(20, 180), Qt::red);  // outside the plot area: clipped
  IPgNewPlot(PgXYMarkers, 1, 1);
  IPgStyle(1, -1, FillSolid, 0, WRGB(0, 0, 255));
  IPgMarker(1, MarkerSquare);
  IGrCharSize(0.02, 0.05);
  const std::vector<float> px = {2};
  const std::vector<float> py = {8};
  IPgXYPairs(px, py);
  image = Picture();
  EXPECT_EQ(image.pixelColor(70, 70), Qt::blue);  // (2, 8) lies at pixel (70, 70)
  double gx = 0, gy = 0;
  IPgUnitsToGrUnits(2, 8, gx, gy);
  EXPECT_NEAR(gx, 0.35, 1e-12);
  EXPECT_NEAR(gy, 0.65, 1e-12);
  double x2 = 0, y2 = 0;
  IPgUnitsFromGrUnits(gx, gy, x2, y2);
  EXPECT_NEAR(x2, 2, 1e-12);
  EXPECT_NEAR(y2, 8, 1e-12);
}

TEST_F(Presentation, ScalesTitlesAndKeysWriteOutsideThePlotArea) {
  IPgArea(0.2, 0.2, 0.8, 0.8);
  IPgUnits(0, 0, 100, 50);
  IGrColour("Black");
  WGrTextFont(FontHelvetica, 0, 0.02, 0.05);
  IPgBorder();
  IPgXScale("TN");
  IPgYScale("TN");
  IPgTitle("Title", 'C');
  IPgXLabel("2Theta", 'R');
  IPgYLabel("Intensity", "C9");
  const QImage image = Picture();
  const auto black_in = [&](QRect rect) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) n += Inked(image, {x, y}, Qt::black);
    return n;
  };
  EXPECT_GT(black_in(QRect(40, 162, 120, 38)), 20);  // numbers and label under the plot
  EXPECT_GT(black_in(QRect(0, 40, 38, 120)), 20);    // numbers and label left of it
  EXPECT_GT(black_in(QRect(60, 0, 80, 38)), 5);      // the title above it
  EXPECT_EQ(black_in(QRect(45, 45, 110, 110)), 0);   // nothing inside the frame
}

TEST_F(Presentation, PieSlicesStartAtNinetyDegreesCounterclockwise) {
  IPgNewPlot(PgPieChart, 3, 1);
  IPgStyle(1, 0, FillSolid, 0, WRGB(255, 0, 0));
  IPgStyle(2, 0, FillSolid, 0, WRGB(0, 255, 0));
  IPgStyle(3, 0, FillSolid, 0, WRGB(0, 0, 255));
  const std::vector<float> values = {1, 1, 2};
  IPgPieChart(values);
  const QImage image = Picture();
  EXPECT_EQ(image.pixelColor(Pixel(-0.4, 0.4)), Qt::red);    // 90..180 degrees
  EXPECT_EQ(image.pixelColor(Pixel(-0.4, -0.4)), Qt::green); // 180..270
  EXPECT_EQ(image.pixelColor(Pixel(0.5, 0.1)), Qt::blue);    // the right half
  EXPECT_EQ(image.pixelColor(Pixel(0.5, -0.6)), Qt::blue);
}

TEST_F(Presentation, BarsPolarPointsSurfacesAndThreeDLinesDraw) {
  IPgUnits(0, 0, 4, 10);
  IPgNewPlot(PgBarChart, 1, 4, 8);
  IPgStyle(1, 0, FillSolid, 0, WRGB(255, 0, 0));
  const std::vector<float> bars = {2, 4, 6, 8};
  IPgBarChart(bars);
  QImage image = Picture();
  EXPECT_EQ(image.pixelColor(175, 60), Qt::red);   // bar 4 reaches y = 8 (pixel 40)
  EXPECT_NE(image.pixelColor(25, 100), Qt::red);   // bar 1 ends at y = 2 (pixel 160)
  EXPECT_EQ(image.pixelColor(25, 170), Qt::red);

  IGrColour("White");
  IGrFillPattern(FillSolid);
  IGrRectangle(0, 0, 1, 1);
  IPgUnitsPolar(2.0);
  IPgNewPlot(PgXYMarkers, 1, 1, PgPolarStyle);
  IPgStyle(1, -1, FillSolid, 0, WRGB(0, 0, 255));
  IPgMarker(1, MarkerSquare);
  IGrCharSize(0.03, 0.06);
  const std::vector<float> radius = {1.0};
  const std::vector<float> angle = {90.0};
  IPgXYPairs(radius, angle);
  EXPECT_EQ(Picture().pixelColor(100, 50), Qt::blue);  // radius 1 of 2, straight up

  IGrRectangle(0, 0, 1, 1);
  const std::vector<float> z = Gaussian();
  IPgUnits(-1, -1, 1, 1);
  IPgNewPlot(PgGrid, 2, kGrid, PgSurfaceGraded);
  IPgUnitsZ(0, kPeak);
  IPgStyle(1, 0, 0, 0, WRGB(0, 0, 255));
  IPgStyle(2, 0, 0, 0, WRGB(255, 0, 0));
  IPgRotate(30);
  IPgElevation(20);
  IPgSurf3Data(z, kGrid, kGrid);
  image = Picture();
  int coloured = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) coloured += image.pixelColor(x, y) != Qt::white;
  EXPECT_GT(coloured, 7000);  // the surface, less its white lattice lines

  IGrColour("Black");
  IPgAxes();
  IPgNewPlot(PgXYLines, 2, 2);
  IPgStyle(1, 0, 0, 0, WRGB(0, 255, 0));
  const std::vector<float> a = {-1, 1, -1, 1};
  const std::vector<float> b = {-1, 1, 1, -1};
  const std::vector<float> c = {0, 10, 0, 10};
  IPgXYZPairs(a, b, c, 1);
  int green = 0;
  image = Picture();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) green += Inked(image, {x, y}, Qt::green);
  EXPECT_GT(green, 50);
}

// Runs of white pixels, or of pixels that white lines on red or black shade (antialiased), along a
// line of the picture from (x, y) in steps of (dx, dy).
int WhiteRuns(const QImage& image, int x, int y, int dx, int dy) {
  int runs = 0;
  bool in_run = false;
  for (; x >= 0 && y >= 0 && x < image.width() && y < image.height(); x += dx, y += dy) {
    const QColor c = image.pixelColor(x, y);
    const bool white = c.green() > 60 && c.blue() > 60;
    runs += white && !in_run;
    in_run = white;
  }
  return runs;
}

// A plane sloping down away from the eye, as a 6 by 6 surface of one colour seen from straight in
// front: every one of its 6 lattice lines across and 6 along shows, also where a nearer facet
// meets the lattice line of the one behind it.
TEST_F(Presentation, SurfaceShowsEveryLatticeLine) {
  IGrPaletteRGB(0, 255, 255, 255);  // the lattice lines
  IGrColour("Black");
  IGrFillPattern(FillSolid);
  IGrRectangle(0, 0, 1, 1);
  constexpr int kNodes = 6;
  std::vector<float> z(kNodes * kNodes);
  for (int j = 0; j < kNodes; ++j)
    for (int i = 0; i < kNodes; ++i) z[static_cast<std::size_t>(i + kNodes * j)] = static_cast<float>(kNodes - 1 - j);
  IPgNewPlot(PgGrid, 1, kNodes * kNodes, PgSurfaceUniform);
  IPgUnitsZ(0, 10);
  IPgStyle(1, 0, 0, 0, WRGB(255, 0, 0));
  IPgRotate(0);
  IPgElevation(45);
  IPgSurf3Data(z, kNodes, kNodes);
  const QImage image = Picture();
  // The middle of the picture is the middle of facet column 3, where the lines across are crossed.
  EXPECT_EQ(WhiteRuns(image, 100, 0, 0, 1), kNodes);
  int row = 0;  // a row through the middle of facet row 3
  for (int y = 100; y < 200 && row == 0; ++y)
    if (image.pixelColor(100, y) == Qt::red && image.pixelColor(100, y + 1) == Qt::red && image.pixelColor(100, y + 2) == Qt::red)
      row = y + 1;
  ASSERT_GT(row, 0);
  EXPECT_EQ(WhiteRuns(image, 0, row, 1, 0), kNodes);
}

// The numbers of the polar frame, found as what "N" adds to the frame: groups of ink below the
// horizontal radius, apart from each other and none wider than one number, where numbers written at
// every circle would run into each other.
// The view of a surface: elevations beyond 45 degrees are 45, below 0 are 0; a turn of -30 is 330
// and one of 360 or more is none.
TEST_F(Presentation, SurfaceViewAnglesKeepTheirLimits) {
  const std::vector<float> z = Gaussian();
  const auto surface = [&z](double rotation, double elevation) {
    IGrColour("White");
    IGrFillPattern(FillSolid);
    IGrRectangle(0, 0, 1, 1);
    IPgUnits(-1, -1, 1, 1);
    IPgNewPlot(PgGrid, 2, kGrid, PgSurfaceGraded);
    IPgUnitsZ(0, kPeak);
    IPgStyle(1, 0, 0, 0, WRGB(0, 0, 255));
    IPgStyle(2, 0, 0, 0, WRGB(255, 0, 0));
    IPgRotate(rotation);
    IPgElevation(elevation);
    IPgSurf3Data(z, kGrid, kGrid);
    return Picture();
  };
  EXPECT_EQ(surface(20, 80), surface(20, 45));
  EXPECT_EQ(surface(20, -10), surface(20, 0));
  EXPECT_EQ(surface(-30, 30), surface(330, 30));
  EXPECT_EQ(surface(400, 30), surface(0, 30));
  EXPECT_NE(surface(40, 30), surface(0, 30));
}

TEST_F(Presentation, PolarFrameNumbersDoNotRunIntoEachOther) {
  const auto frame = [](const std::string& options) {
    IGrColour("White");
    IGrFillPattern(FillSolid);
    IGrRectangle(0, 0, 1, 1);
    IGrColour("Black");
    IGrCharSize(0.04, 0.06);  // 8 pixels a character; the circles stand 20 pixels apart about (100, 100)
    IPgUnitsPolar(1.0);
    IPgPolarFrame(options);
    return Picture();
  };
  const QImage bare = frame("");
  const QImage numbered = frame("N");
  std::vector<int> columns;
  int on_radius = 0;
  for (int x = 0; x < 200; ++x) {
    bool changed = false;
    for (int y = 0; y < 200; ++y) {
      if (bare.pixelColor(x, y) == numbered.pixelColor(x, y)) continue;
      changed = true;
      on_radius += y <= 100;
    }
    if (changed) columns.push_back(x);
  }
  EXPECT_EQ(on_radius, 0);  // the horizontal radius stays whole
  std::vector<std::pair<int, int>> groups;  // first and last column of each group
  for (const int x : columns) {
    if (groups.empty() || x > groups.back().second + 1) groups.push_back({x, x});
    groups.back().second = x;
  }
  ASSERT_GE(groups.size(), 2u);
  for (const auto& [first, last] : groups) EXPECT_LE(last - first + 1, 36) << first;  // "0.4" is about 24 pixels
  EXPECT_GT(groups.front().first, 100);
}

// Scattered points of z = sin(pi x) cos(pi y) over 0..1, with none within 0.2 of the middle.
struct Scattered {
  std::vector<float> x, y, z;
};
Scattered SampledSurface(int count) {
  Scattered points;
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  while (static_cast<int>(points.x.size()) < count) {
    const float x = unit(random), y = unit(random);
    if (std::hypot(x - 0.5, y - 0.5) < 0.2) continue;
    points.x.push_back(x);
    points.y.push_back(y);
    points.z.push_back(static_cast<float>(std::sin(M_PI * x) * std::cos(M_PI * y)));
  }
  return points;
}

// Gridded by inverse distances within half a step, the nodes come within a few hundredths of the
// surface the points were sampled from; the nodes in the hole get the missing-value marker.
TEST_F(Presentation, GriddedPointsFollowTheSurfaceTheyWereSampledFrom) {
  constexpr int kNodes = 21;
  constexpr float kMissing = -100000.0f;
  const Scattered points = SampledSurface(3000);
  IPgUnits(0, 0, 1, 1);
  IPgGridSteps(0.1, 0.1);
  IPgMissingValue(kMissing);
  std::vector<float> grid(kNodes * kNodes);
  IPgXYZToGrid(points.x, points.y, points.z, grid, kNodes, kNodes);
  ASSERT_EQ(WKitLastError(), ErrNone);
  double worst = 0.0, squares = 0.0;
  int known = 0, missing = 0;
  for (int j = 0; j < kNodes; ++j)
    for (int i = 0; i < kNodes; ++i) {
      const double x = i / (kNodes - 1.0), y = j / (kNodes - 1.0);
      const float value = grid[static_cast<std::size_t>(i + kNodes * j)];
      const double r = std::hypot(x - 0.5, y - 0.5);
      if (r < 0.14) {  // no point within half a step
        EXPECT_EQ(value, kMissing) << x << " " << y;
        ++missing;
      } else if (r > 0.28) {
        const double error = std::abs(value - std::sin(M_PI * x) * std::cos(M_PI * y));
        worst = std::max(worst, error);
        squares += error * error;
        ++known;
      }
    }
  EXPECT_GE(missing, 5);
  EXPECT_LT(std::sqrt(squares / known), 0.03);
  EXPECT_LT(worst, 0.1);

  // A point on a node gives the node its value; without points the grid is left alone.
  const std::vector<float> on_node = {0.5f}, value = {7.0f};
  IPgXYZToGrid(on_node, on_node, value, grid, kNodes, kNodes);
  EXPECT_EQ(grid[10 + kNodes * 10], 7.0f);
  EXPECT_EQ(grid[0], kMissing);
  IPgXYZToGrid({}, {}, {}, grid, kNodes, kNodes);
  EXPECT_EQ(WKitLastError(), ErrOutOfRange);
  EXPECT_EQ(grid[10 + kNodes * 10], 7.0f);
  IPgMissingValue(std::nullopt);
}

// Nodes holding the missing-value marker are left out: no contour crosses their cells, and the
// graded fill and the surface leave the picture as it was there.
TEST_F(Presentation, MissingNodesAreLeftOutOfContoursFillsAndSurfaces) {
  constexpr int kNodes = 21;
  constexpr float kMissing = -100000.0f;
  std::vector<float> grid(kNodes * kNodes);
  for (int j = 0; j < kNodes; ++j)
    for (int i = 0; i < kNodes; ++i) {
      const double x = -1.0 + 0.1 * i, y = -1.0 + 0.1 * j;
      grid[static_cast<std::size_t>(i + kNodes * j)] = std::hypot(x, y) < 0.25 ? kMissing : static_cast<float>(x + 2);
    }
  IPgMissingValue(kMissing);
  const auto segments = detail::ContourSegments(grid, kNodes, kNodes, {-1, -1, 1, 1}, 2.05, kMissing);
  ASSERT_FALSE(segments.empty());
  for (const auto& [x1, y1, x2, y2] : segments) EXPECT_GT(std::abs(y1 + y2) / 2, 0.2) << "no contour through the hole";
  EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                          [](const auto& s) { return std::abs(s[0] - 0.05) < 1e-6; }));  // x + 2 = 2.05 elsewhere

  const auto painted_in_middle = [&](const std::function<void()>& draw) {
    IGrColour("Black");
    IGrFillPattern(FillSolid);
    IGrRectangle(0, 0, 1, 1);
    draw();
    const QImage image = Picture();
    return std::pair{image.pixelColor(100, 100) != Qt::black, image.pixelColor(30, 100) != Qt::black};
  };
  IPgNewPlot(PgGrid, 2, kNodes * kNodes);
  IPgUnitsZ(1, 3);
  IPgStyle(1, 0, 0, 0, WRGB(0, 0, 255));
  IPgStyle(2, 0, 0, 0, WRGB(255, 0, 0));
  EXPECT_EQ(painted_in_middle([&] { IPgConGrad2(grid, kNodes, kNodes); }), std::pair(false, true));
  IPgNewPlot(PgGrid, 1, kNodes * kNodes, PgSurfaceUniform);
  IPgUnitsZ(0, 4);
  IPgStyle(1, 0, 0, 0, WRGB(255, 0, 0));
  IPgRotate(0);
  IPgElevation(45);
  IGrPaletteRGB(0, 255, 255, 255);
  EXPECT_EQ(painted_in_middle([&] { IPgSurf3Data(grid, kNodes, kNodes); }), std::pair(false, true));
  IPgMissingValue(std::nullopt);
}

TEST_F(Presentation, MinMaxOfNoValuesIsTheWidestRange) {
  float low = 0, high = 0;
  IPgMinMax({}, low, high);
  EXPECT_GT(low, 1e38f);
  EXPECT_LT(high, -1e38f);
  const std::vector<float> values = {3, -2, 7};
  IPgMinMax(values, low, high);
  EXPECT_EQ(low, -2);
  EXPECT_EQ(high, 7);
}

}  // namespace

namespace {

// The centre of the ink (what is not white) of a picture, its width and height, and the box round it.
struct Ink {
  QPointF centre;
  double width = 0, height = 0;
  QRect box;
};
Ink InkOf(const QImage& image) {
  double sx = 0, sy = 0, n = 0;
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != Qt::white) {
        sx += x, sy += y, ++n;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (n == 0) return {};
  return {QPointF(sx / n, sy / n), static_cast<double>(right - left + 1), static_cast<double>(bottom - top + 1),
          QRect(QPoint(left, top), QPoint(right, bottom))};
}

}  // namespace

// The titles of a 3-D box stand by their own axes, found by their scale ticks drawn alone: each title
// is nearer the ticks of its axis than those of the other two; the vertical one, asked upright,
// reads upwards.
TEST_F(Presentation, ThreeDAxisTitlesStandByTheirOwnAxes) {
  WBitmapCreate(bitmap_, 400, 400);
  IGrSelect(DrawBitmap, bitmap_);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IPgArea(0.25, 0.25, 0.75, 0.75);
  IGrColour("Black");
  WGrTextFont(FontHelvetica, 0, 0.015, 0.035);
  IPgNewPlot(PgXYLines, 2, 2);
  IPgUnits(0, 10, 4, 100);
  IPgUnitsZ(0, 1000);
  IPgRotate(30);
  IPgElevation(20);
  const auto alone = [](const std::function<void()>& draw) {
    IGrColour("White");
    IGrFillPattern(FillSolid);
    IGrRectangle(0, 0, 1, 1);
    IGrColour("Black");
    draw();
    return InkOf(Picture());
  };
  const Ink ticks[3] = {alone([] { IPgXScale("T"); }), alone([] { IPgYScale("T"); }), alone([] { IPgZScale("T"); })};
  const Ink titles[3] = {alone([] { IPgXLabel("Patterns", 'C'); }), alone([] { IPgYLabel("2theta (deg)", "C9"); }),
                         alone([] { IPgZLabel("Intensity (arb. units)", "CV"); })};
  const auto distance = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
  for (int axis = 0; axis < 3; ++axis) {
    ASSERT_GT(titles[axis].width, 0) << axis;
    for (int other = 0; other < 3; ++other)
      if (other != axis) {
        EXPECT_LT(distance(titles[axis].centre, ticks[axis].centre), distance(titles[axis].centre, ticks[other].centre))
            << "title " << axis << " against the ticks of " << other;
      }
  }
  EXPECT_GT(titles[2].height, 2 * titles[2].width);
  // Without "V" the vertical title stands level above its axis.
  const Ink level = alone([] { IPgZLabel("Intensity (arb. units)"); });
  EXPECT_GT(level.width, 2 * level.height);
  EXPECT_LT(level.centre.y(), ticks[2].centre.y());
}

// Seen straight along an axis of the box, as lumeo-2006 shows its stacked profiles at rotation 0,
// the scale of the axis along the line of sight and the vertical scale stand on opposite sides of
// the box, and no scale or title runs into another one: the boxes round their ink drawn alone keep
// apart, but for the first two scales, which meet at the near corner.
TEST_F(Presentation, ThreeDScalesAndTitlesKeepApartSeenAlongAnAxis) {
  WBitmapCreate(bitmap_, 600, 400);
  IGrSelect(DrawBitmap, bitmap_);
  IGrArea(0, 0, 1, 1);
  IGrUnits(0, 0, 1, 1);
  IPgArea(0.2, 0.2, 0.8, 0.8);
  WGrTextFont(FontHelvetica, 0, 0.013333, 0.04);
  IPgNewPlot(PgXYLines, 2, 2);
  IPgUnits(10, 0, 50, 1);
  IPgUnitsZ(100, 1100);
  const auto alone = [](const std::function<void()>& draw) {
    IGrColour("White");
    IGrFillPattern(FillSolid);
    IGrRectangle(0, 0, 1, 1);
    IGrColour("Black");
    draw();
    return InkOf(Picture());
  };
  const char* const names[6] = {"X scale", "Y scale", "Z scale", "X title", "Y title", "Z title"};
  for (const double rotation : {0.0, 90.0, 180.0, 270.0}) {
    IPgRotate(rotation);
    IPgElevation(22);
    const Ink ink[6] = {alone([] { IPgXScale("NT"); }),
                        alone([] { IPgYScale("NT"); }),
                        alone([] { IPgZScale("NT"); }),
                        alone([] { IPgXLabel("2theta (deg)", 'C'); }),
                        alone([] { IPgYLabel("Patterns", "C9"); }),
                        alone([] { IPgZLabel("Intensity (arb. units)", "CV"); })};
    for (int a = 0; a < 6; ++a) {
      ASSERT_FALSE(ink[a].box.isEmpty()) << names[a] << " at " << rotation;
      for (int b = a + 1; b < 6; ++b) {
        if (a == 0 && b == 1) continue;
        EXPECT_FALSE(ink[a].box.intersects(ink[b].box)) << names[a] << " and " << names[b] << " at " << rotation;
      }
    }
  }
}
