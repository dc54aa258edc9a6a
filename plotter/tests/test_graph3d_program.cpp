// Graph 3D of lumeo-2006 driven by the kit's event script: two 2-theta profiles
// stand one behind the other in the 3-D box, each drawn across the box in the
// colour of its style row, the first in front (lower on the screen), the scale of the
// patterns on the right of the box and that of the intensities on its left.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

// A 2-theta profile of two peaks, the first at 25 + 2 shift degrees.
void write_profile(const fs::path& file, int shift) {
  std::ofstream out(file);
  out << "profile " << shift << "\n";
  for (int i = 0; i <= 400; ++i) {
    const double x = 10.0 + 0.1 * i;
    const double y = 100.0 + 1000.0 * std::exp(-std::pow((x - 25.0 - 2.0 * shift) / 0.3, 2)) +
                     500.0 * std::exp(-std::pow((x - 35.0) / 0.4, 2));
    out << x << " " << y << " " << std::sqrt(y) << "\n";
  }
}

// Where a colour lies in a picture: the columns from its first to its last and the mean of its
// rows. A pixel is of the colour (pure red or pure blue) when its own channel is strong and the
// other two weak, as on the smoothed edges of a line.
struct Extent {
  int columns = 0;
  double mean_row = 0;
};

bool of_colour(const QColor& c, bool red) {
  const int own = red ? c.red() : c.blue(), other = std::max(c.green(), red ? c.blue() : c.red());
  return own > 150 && other < 100;
}

// The base line of a profile: the row holding most pixels of its colour, with the first and last
// of them, the ends of the profile across the box.
struct Baseline {
  int row = -1, first = -1, last = -1;
};

Baseline baseline_of(const QImage& picture, bool red) {
  Baseline best;
  int most = 0;
  for (int y = 0; y < picture.height(); ++y) {
    Baseline line{y, -1, -1};
    int pixels = 0;
    for (int x = 0; x < picture.width(); ++x)
      if (of_colour(picture.pixelColor(x, y), red)) {
        line.first = line.first < 0 ? x : line.first;
        line.last = x;
        ++pixels;
      }
    if (pixels > most) most = pixels, best = line;
  }
  return best;
}

Extent extent_of(const QImage& picture, bool red) {
  int first = -1, last = -1;
  double rows = 0;
  int pixels = 0;
  for (int x = 0; x < picture.width(); ++x) {
    for (int y = 0; y < picture.height(); ++y) {
      if (of_colour(picture.pixelColor(x, y), red)) {
        first = first < 0 ? x : first;
        last = x;
        rows += y;
        ++pixels;
      }
    }
  }
  return {first < 0 ? 0 : last - first + 1, pixels > 0 ? rows / pixels : 0.0};
}

// Each profile runs across the box: it was drawn edge-on, the X of the points along the line of
// sight, each profile one upright line at an end of a frame whose axis ran over the patterns 0..1.
TEST(LumeoGraph3D, TwoProfilesStandOneBehindTheOther) {
  const fs::path scratch = suite_testing::scratch_path();
  write_profile(scratch / "a.xy", 0);
  write_profile(scratch / "b.xy", 1);
  fs::create_directories(scratch / "home");
  const std::string png = (scratch / "graph3d.png").string();
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40014\nfile a.xy\n"
      "command 0 40014\nfile b.xy\ncommand 0 40028\ngrab window 0 " + png + "\nclose window 0\nwait exit\n",
      {}, {"HOME=" + (scratch / "home").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage picture(QString::fromStdString(png));
  ASSERT_FALSE(picture.isNull());
  const Extent first = extent_of(picture, true), second = extent_of(picture, false);
  // The peaks at 25 and 35 degrees lie a third of the box apart.
  EXPECT_GT(first.columns, picture.width() / 10);
  EXPECT_GT(second.columns, picture.width() / 10);
  EXPECT_GT(first.mean_row, second.mean_row);
  // Seen along the pattern axis, its scale stands beyond the right ends of the profiles, the
  // intensity scale beyond their left ends: there is black ink on both sides of the box, between
  // the base line of the profile behind and the lowest point of the one in front.
  const Baseline back = baseline_of(picture, false);
  int front_bottom = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = back.first; x <= back.last; ++x)
      if (of_colour(picture.pixelColor(x, y), true)) front_bottom = y;
  ASSERT_GT(front_bottom, back.row);
  const auto inked_beside = [&](int from, int to) {
    for (int x = std::max(from, 0); x < std::min(to, picture.width()); ++x)
      for (int y = back.row; y <= front_bottom; ++y)
        if (const QColor c = picture.pixelColor(x, y); std::max({c.red(), c.green(), c.blue()}) < 80) return true;
    return false;
  };
  EXPECT_TRUE(inked_beside(back.last + 3, back.last + 60)) << back.last;
  EXPECT_TRUE(inked_beside(back.first - 60, back.first - 3)) << back.first;
}

}  // namespace
