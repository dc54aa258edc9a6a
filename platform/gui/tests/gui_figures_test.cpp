// Data sets of many points drawn by the kit, offscreen, against the same drawn the plain way, one
// figure and one segment at a time with Qt's painter: markers copied from one drawing look as
// those do, curves reduced to their column extremes ink the pixels the whole curve inks, and the
// reduction keeps the first, lowest, highest and last point of every column.

#include "gui_kit.h"
#include "gui_kit_figures_internal.h"
#include "gui_kit_graphics_internal.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace gui;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A pattern of n points across the picture, in plot units that are its pixels: a flat background
// with sharp peaks, and noise of a standard deviation of sigma pixels.
void Pattern(int n, std::vector<float>& x, std::vector<float>& y, double sigma = 2.0) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, sigma);
  x.resize(static_cast<std::size_t>(n));
  y.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double at = 5.0 + (kWidth - 10.0) * i / (n - 1);
    double v = 40.0 + (sigma > 0 ? noise(random) : 0.0);
    for (const double peak : {60.0, 151.3, 230.0, 333.3}) v += 200.0 * std::exp(-std::pow((at - peak) / 1.5, 2));
    x[static_cast<std::size_t>(i)] = static_cast<float>(at);
    y[static_cast<std::size_t>(i)] = static_cast<float>(v);
  }
}

// A white picture of the plot, painted by draw on an antialiasing painter as the kit's drawing is.
QImage Plain(const std::function<void(QPainter&)>& draw) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing);
  painter.setClipRect(QRect(0, 0, kWidth, kHeight));
  draw(painter);
  return image;
}

// The thinnest pen of the kit in a colour.
QPen ThinPen(const QColor& colour) {
  QPen pen(colour, 0);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// How far two pictures differ to the eye: the mean difference of the largest channel, in levels,
// and the fraction of pixels that differ by more than a quarter of the range.
struct Difference {
  double mean = 0.0;
  double large = 0.0;
};

Difference Compare(const QImage& a, const QImage& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      const int m =
          std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
      d.mean += m;
      d.large += m > 64;
    }
  const double n = static_cast<double>(a.width()) * a.height();
  d.mean /= n;
  d.large /= n;
  return d;
}

class Figures : public ::testing::Test {
 protected:
  void SetUp() override {
    WKitStart();
    WBitmapCreate(bitmap_, kWidth, kHeight);
    IGrSelect(DrawBitmap, bitmap_);
    IGrArea(0, 0, 1, 1);
    IGrUnits(0, 0, kWidth, kHeight);
    IPgArea(0, 0, 1, 1);
    IPgUnits(0, 0, kWidth, kHeight);  // plot unit (x, y) is at pixel (x, height - y)
  }
  void TearDown() override { WKitShutdown(); }

  static QImage Picture() { return detail::TargetImage()->convertToFormat(QImage::Format_RGB32); }

  int bitmap_ = 0;
};

TEST_F(Figures, ManyMarkersLookAsEachDrawnAlone) {
  std::vector<float> x, y;
  Pattern(20000, x, y);
  const double r = 3.0;  // half the marker's size: 6 pixels of a character height of 0.02
  struct Case {
    const char* name;
    int marker;
    int fill;
    std::function<void(QPainter&, QPointF)> plain;
  } cases[] = {
      {"filled circles", MarkerCircle, FillSolid, [&](QPainter& p, QPointF c) { p.drawEllipse(c, r, r); }},
      {"circles", MarkerCircle, 0, [&](QPainter& p, QPointF c) { p.drawEllipse(c, r, r); }},
      {"squares on the pixel grid", MarkerSquare, FillSolid,
       [&](QPainter& p, QPointF c) {
         const QPointF at(std::floor(c.x()) + 0.5, std::floor(c.y()) + 0.5);
         p.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
       }},
      {"crosses", MarkerCross, 0,
       [&](QPainter& p, QPointF c) {
         p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
         p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
       }},
  };
  const QColor ink(200, 30, 30);
  for (const Case& c : cases) {
    IGrAreaClear();
    IGrCharSize(0.02, 6.0 / kHeight);
    IPgNewPlot(PgXYMarkers, 1, static_cast<int>(x.size()));
    IPgStyle(1, -1, c.fill, 0, WRGB(ink.red(), ink.green(), ink.blue()));
    IPgMarker(1, c.marker);
    IPgXYPairs(x, y);
    const QImage kit = Picture();
    const QImage plain = Plain([&](QPainter& p) {
      for (std::size_t i = 0; i < x.size(); ++i) {
        p.setPen(ThinPen(ink));
        p.setBrush(c.fill == FillSolid ? QBrush(ink) : QBrush(Qt::NoBrush));
        c.plain(p, QPointF(x[i], kHeight - y[i]));
      }
    });
    // Copies stand within an eighth of a pixel of their points: their edges differ a little.
    const Difference d = Compare(kit, plain);
    EXPECT_LT(d.mean, 1.0) << c.name;
    EXPECT_LT(d.large, 0.002) << c.name;
    // Not a blank picture that differs little from a blank one: the pattern is drawn.
    EXPECT_GT(Compare(kit, Plain([](QPainter&) {})).mean, 5.0) << c.name;
  }
}

TEST(DensePolylines, DrawnReducedTheyInkThePixelsOfTheWholeCurve) {
  // The inked pixels of one picture that have none of the other within a pixel: a part of the
  // curve may fall in either of two columns as it is drawn in short segments or in long ones.
  const auto strays = [](const QImage& a, const QImage& b) {
    const auto inked = [](const QImage& image, int x, int y) {
      return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qRed(image.pixel(x, y)) < 128;
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        if (!inked(a, x, y)) continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) near = inked(b, x + dx, y + dy);
        n += !near;
      }
    return n;
  };
  for (const double sigma : {0.0, 2.0})
    for (const double width : {0.0, 1.0}) {
      std::vector<float> x, y;
      Pattern(100000, x, y, sigma);
      std::vector<QPointF> line;
      for (std::size_t i = 0; i < x.size(); ++i) line.emplace_back(x[i], kHeight - y[i]);
      const auto drawn = [&](bool reduced) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QPen pen = ThinPen(Qt::blue);
        pen.setWidthF(width);
        painter.setPen(pen);
        if (reduced) detail::DrawPolyline(painter, line);
        else painter.drawPolyline(line.data(), static_cast<int>(line.size()));
        return image;
      };
      const QImage reduced = drawn(true), plain = drawn(false);
      EXPECT_LT(Compare(reduced, plain).large, 0.002) << sigma << " " << width;
      EXPECT_EQ(strays(reduced, plain), 0) << sigma << " " << width;
      EXPECT_EQ(strays(plain, reduced), 0) << sigma << " " << width;
    }
}

TEST(ColumnExtremes, EveryColumnKeepsItsFirstLowestHighestAndLastPoint) {
  std::mt19937 random(3);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<QPointF> walk;  // back and forth across columns, with runs of many points in one
  double x = 10.0, y = 0.0;
  for (int i = 0; i < 20000; ++i) {
    x += 0.05 * step(random) + 0.01;
    y += step(random);
    walk.emplace_back(x, y);
  }
  for (const double pixels : {1.0, 2.0, 0.5}) {
    const QPolygonF reduced = detail::ColumnExtremes(walk, pixels);
    const auto column = [&](QPointF p) { return std::floor(p.x() * pixels); };
    // The reduced points are points of the curve in their order.
    std::vector<bool> kept(walk.size(), false);
    std::size_t at = 0;
    for (const QPointF& p : reduced) {
      while (at < walk.size() && walk[at] != p) ++at;
      ASSERT_LT(at, walk.size()) << "a point out of order or not of the curve";
      kept[at++] = true;
    }
    // Each run of points in one column keeps its first, last, lowest and highest point.
    std::size_t runs = 0;
    for (std::size_t first = 0; first < walk.size(); ++runs) {
      std::size_t end = first, low = first, high = first;
      for (; end < walk.size() && column(walk[end]) == column(walk[first]); ++end) {
        if (walk[end].y() < walk[low].y()) low = end;
        if (walk[end].y() > walk[high].y()) high = end;
      }
      EXPECT_TRUE(kept[first] && kept[end - 1] && kept[low] && kept[high]) << pixels << " " << first;
      first = end;
    }
    EXPECT_LE(static_cast<std::size_t>(reduced.size()), 4 * runs);
    EXPECT_LT(static_cast<std::size_t>(reduced.size()), walk.size() / 2) << "runs of many points are reduced";
  }
}

}  // namespace
