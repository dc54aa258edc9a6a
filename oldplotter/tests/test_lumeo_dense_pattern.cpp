// lumeo started as its own process on a pattern of 12,000 points, driven by the kit's event
// script: a single point far above the rest, the lowest point and the background between stand
// where the plot's linear scale puts them, and no pixel column of the pattern is left without ink.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

TEST(LumeoDensePattern, ItsHighestAndLowestPointsStandWhereTheScalePutsThem) {
  // A background of 1000 with noise, one point at 6000 and one at 0.
  constexpr int points = 12000, spike = 3600, dip = 5400;
  constexpr double background = 1000, top = 6000;
  const fs::path dir = suite_testing::scratch_path();
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(-20.0, 20.0);
  std::ofstream pattern(dir / "dense.xy");
  pattern << "! WAVE = 1.5406\n";
  for (int i = 0; i < points; ++i)
    pattern << 10.0 + 90.0 * i / (points - 1) << " "
            << (i == spike ? top : i == dip ? 0.0 : background + noise(random)) << "\n";
  pattern.close();
  const std::string shot = (dir / "dense.png").string();
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ngrab window 0 " << shot
                                    << "\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const int status = suite_testing::run_program(
      LUMEO_PROGRAM, {(dir / "dense.xy").string()},
      {.output = (dir / "output.txt").string(),
       .set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
       .timeout_seconds = 60});
  ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "output.txt");
  const QImage picture = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  // The plot area: the rows, then the columns of those rows, that are a third or more its white.
  const auto white = [&](int x, int y) { return picture.pixel(x, y) == qRgb(255, 255, 255); };
  int top_row = -1, bottom_row = -1, left_column = -1, right_column = -1;
  for (int y = 0; y < picture.height(); ++y) {
    int n = 0;
    for (int x = 0; x < picture.width(); ++x) n += white(x, y);
    if (n > picture.width() / 3) bottom_row = y, top_row = top_row < 0 ? y : top_row;
  }
  for (int x = 0; x < picture.width(); ++x) {
    int n = 0;
    for (int y = top_row; y <= bottom_row; ++y) n += white(x, y);
    if (3 * n > bottom_row - top_row) right_column = x, left_column = left_column < 0 ? x : left_column;
  }
  const QRect area(QPoint(left_column, top_row), QPoint(right_column, bottom_row));
  ASSERT_GT(area.width(), picture.width() / 3);
  // The pattern's ink (blue, the first pattern's colour) in the plot area, left of the key.
  const auto inked = [&](int x, int y) {
    const QRgb p = picture.pixel(x, y);
    return qBlue(p) - std::max(qRed(p), qGreen(p)) > 100;
  };
  const int columns = area.left() + area.width() * 6 / 10;
  std::vector<int> first(columns, -1), last(columns, -1);
  for (int x = area.left(); x < columns; ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (inked(x, y)) {
        if (first[x] < 0) first[x] = y;
        last[x] = y;
      }
  const auto drawn = std::find_if(first.begin(), first.end(), [](int y) { return y >= 0; });
  ASSERT_NE(drawn, first.end()) << "the pattern is drawn";
  // From a tenth of the way in, past the numbers of the Y scale where they run onto the plot.
  const int from = std::max(static_cast<int>(drawn - first.begin()), area.left() + area.width() / 10);
  int highest = picture.height(), lowest = -1;
  std::vector<int> middles;
  for (int x = from; x < columns; ++x) {
    EXPECT_GE(first[x], 0) << "a column of the pattern without ink: " << x;
    if (first[x] < 0) continue;
    highest = std::min(highest, first[x]);
    lowest = std::max(lowest, last[x]);
    middles.push_back((first[x] + last[x]) / 2);
  }
  // The band of the background sits a sixth of the way from the lowest point to the highest.
  std::nth_element(middles.begin(), middles.begin() + middles.size() / 2, middles.end());
  const double band = middles[middles.size() / 2];
  EXPECT_NEAR(band, lowest + (highest - lowest) * background / top, 4.0) << highest << " " << lowest;
  EXPECT_GT(lowest - highest, picture.height() / 3) << "the two points far from the band are drawn";
}

}  // namespace
