// The second kit's drawing of many points, as the old plotter records a pattern: a curve of
// lines each starting where the last ended and a marker at every point, against the same drawn
// the plain way, one operation at a time with Qt's painter; and the same drawn on a bitmap.

#include "second_kit.h"
#include "second_kit_testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace second_kit;
namespace st = second_kit::testing;

class SecondKitFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    initialize_realwin();
    create_main_window({.title = "Main", .frame = {0.0, 0.0, 0.5, 0.5}});
  }
  void TearDown() override { st::Reset(); }
};

// A noisy pattern with sharp peaks in fractions of the target, x running across it.
std::vector<QPointF> Pattern(int n) {
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0.0, 0.006);
  std::vector<QPointF> points;
  for (int i = 0; i < n; ++i) {
    const double x = 0.05 + 0.9 * i / (n - 1);
    double y = 0.85 + noise(random);
    for (const double peak : {0.2, 0.45, 0.71}) y -= 0.6 * std::exp(-std::pow((x - peak) / 0.004, 2));
    points.emplace_back(x, y);
  }
  return points;
}

constexpr double kRadius = 0.006;  // of the markers, a fraction of the width
constexpr int kBlue = 255 * 65536;

// Records the curve and a marker, outlined and filled white, at each of its points.
void Record(int target, const std::vector<QPointF>& points) {
  new_pen(target, kBlue);
  draw_line(target, points[0].x(), points[0].y(), points[0].x(), points[0].y());
  for (std::size_t i = 1; i < points.size(); ++i) draw_line(target, points[i].x(), points[i].y());
  new_brush(target, rgb(255, 255, 255));
  for (const QPointF& p : points) draw_circle(target, p.x(), p.y(), kRadius);
}

// The same drawn one operation at a time on a white picture of a size.
QImage Plain(const std::vector<QPointF>& points, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::blue, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  const auto pixels = [&](QPointF f) { return QPointF(f.x() * size.width(), f.y() * size.height()); };
  painter.drawPoint(pixels(points[0]));
  for (std::size_t i = 1; i < points.size(); ++i) painter.drawLine(pixels(points[i - 1]), pixels(points[i]));
  painter.setBrush(Qt::white);
  for (const QPointF& p : points) painter.drawEllipse(pixels(p), kRadius * size.width(), kRadius * size.width());
  return image;
}

// The fraction of pixels that differ by more than a quarter of the range in some channel.
double Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 64;
    }
  return static_cast<double>(n) / (a.width() * a.height());
}

TEST_F(SecondKitFigures, ACurveAndMarkersOfManyPointsLookAsEachOperationDrawn) {
  const std::vector<QPointF> points = Pattern(20000);
  const int window = create_window({.title = "plot", .style = WindowDrawing});
  st::WindowWidget(window)->resize(500, 300);
  QCoreApplication::processEvents();
  const int target = start_autopaint(window);
  Record(target, points);
  end_autopaint(target);
  const QImage shown = st::GrabCanvas(window).convertToFormat(QImage::Format_RGB32);
  const QImage plain = Plain(points, shown.size());
  // Markers stand within an eighth of a pixel of their points: a few edge pixels differ.
  EXPECT_LT(Differing(shown, plain), 0.01);
  EXPECT_GT(Differing(shown, QImage(shown.size(), QImage::Format_RGB32)), 0.05) << "the pattern is drawn";

  // The same drawn on a bitmap is the window's picture pixel for pixel.
  const int bitmap = create_bitmap(shown.width(), shown.height());
  int record = 0;
  start_bitmap_draw(bitmap, record);
  Record(record, points);
  end_bitmap_draw(record);
  EXPECT_EQ(st::BitmapImage(bitmap).convertToFormat(QImage::Format_RGB32), shown);
}

}  // namespace
