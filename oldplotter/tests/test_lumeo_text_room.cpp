// The texts beside lumeo's plot frame, run as the program and grabbed: the Y graduations' labels
// end short of the frame's left side whatever their length ("16000" of the lead sulphate pattern),
// the Y legend stands clear of them, a long legend (the square-root scale's) shows to its end, and
// the file-name legend ends within the frame it stands in.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

bool dark(QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }

// The runs of columns, left of column `end`, that hold a dark pixel between rows top and bottom.
std::vector<std::pair<int, int>> inked_columns(const QImage& image, int end, int top, int bottom) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < end; ++x) {
    bool inked = false;
    for (int y = top; y <= bottom && !inked; ++y) inked = dark(image.pixel(x, y));
    if (!inked) continue;
    if (!runs.empty() && runs.back().second == x - 1)
      runs.back().second = x;
    else
      runs.emplace_back(x, x);
  }
  return runs;
}

TEST(LumeoTextRoom, TheYLabelsAndTheYLegendHaveTheRoomTheyNeed) {
  const fs::path dir = suite_testing::scratch_path() / "text_room";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.XRA", dir / "PBSO4.XRA");
  {
    std::ofstream xy(dir / "peak.xy");
    for (int i = 0; i <= 100; ++i) {
      const double x = 10.0 + 0.5 * i;
      xy << x << " " << 100.0 + 1000.0 * std::exp(-0.5 * std::pow((x - 35.0) / 4.0, 2)) << "\n";
    }
  }
  const struct {
    std::vector<std::string> arguments;
    const char* scale;
  } cases[] = {{{"PBSO4.XRA", "11"}, "lin"}, {{"peak.xy"}, "sqrt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.scale);
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n y_scale = " << c.scale << "\n";
    const fs::path picture = dir / "plot.png";
    fs::remove(picture);
    std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ngrab window 0 " << picture.string()
                                      << "\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
    suite_testing::in_scratch_dir here;
    fs::current_path(dir);
    ASSERT_EQ(suite_testing::run_program(LUMEO_PROGRAM, c.arguments,
                                         {.output = (dir / "output.txt").string(),
                                          .set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(),
                                                  "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
                                          .timeout_seconds = 60}),
              0)
        << suite_testing::read_file(dir / "output.txt");
    const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    // The frame's left side: the first column with a run of dark pixels over a third of the
    // height, and the rows of that run.
    int frame = -1, top = -1, bottom = -1;
    for (int x = 0; x < image.width() / 2 && frame < 0; ++x)
      for (int y = 0, start = 0; y <= image.height(); ++y) {
        if (y < image.height() && dark(image.pixel(x, y))) continue;
        if (y - start > image.height() / 3) frame = x, top = start, bottom = y - 1;
        start = y + 1;
      }
    ASSERT_GT(frame, 20);
    // Nothing is written in the three columns before the frame; the labels and the legend are two
    // runs of columns apart.
    const auto runs = inked_columns(image, frame - 3, top, bottom);
    for (int x = frame - 3; x < frame; ++x)
      for (int y = top; y <= bottom; ++y) ASSERT_FALSE(dark(image.pixel(x, y))) << x << ", " << y;
    ASSERT_GE(runs.size(), 2u) << "the legend over the labels";
    // The legend's top ink below the top of the window's plot area (the first row of the screen's
    // colour at the window's left edge).
    int area = 0;
    while (area < image.height() && image.pixel(2, area) != qRgb(166, 202, 240)) ++area;
    int ink = image.height();
    for (int x = runs.front().first; x <= runs.front().second; ++x)
      for (int y = area; y < ink; ++y)
        if (dark(image.pixel(x, y))) ink = y;
    EXPECT_GT(ink, area + 2) << "the legend is cut at the top";
    // The frame's right side, found as its left one, and no ink of the file-name legend (the
    // curve's blue) right of it over the frame's upper half, where the legend stands.
    int right = -1;
    for (int x = image.width() - 1; x > image.width() / 2 && right < 0; --x) {
      int run = 0;
      for (int y = top; y <= bottom && dark(image.pixel(x, y)); ++y) ++run;
      if (run > (bottom - top) / 2) right = x;
    }
    ASSERT_GT(right, frame);
    int blue_right = 0;
    for (int x = right + 1; x < image.width(); ++x)
      for (int y = top; y <= (top + bottom) / 2; ++y)
        if (const QRgb p = image.pixel(x, y); qBlue(p) > qRed(p) + 80 && qBlue(p) > qGreen(p) + 80) ++blue_right;
    EXPECT_EQ(blue_right, 0) << "the file-name legend crosses the frame's right side";
  }
}

}  // namespace
