// The 2-D detector viewer of lumeo-2006, opened from the File menu of the running program and
// driven by the kit's event script: its title screen, the instrument chosen, the numor of one spot
// read from the data store and drawn as contour lines, the viewer left for the main window.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

std::string shots_dir() {
  const char* keep = std::getenv("SCREENSHOT_DIR");
  return (keep ? std::string(keep) : suite_testing::scratch_path().string()) + "/";
}

// Pixels of the picture near the colour red + 256 green + 65536 blue.
int count_near(const QImage& picture, int red, int green, int blue) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      n += std::abs(c.red() - red) + std::abs(c.green() - green) + std::abs(c.blue() - blue) < 60;
    }
  return n;
}

TEST(Detector2DProgram, ReadsANumorOfTheDataStoreAndDrawsItsFrame) {
  const fs::path here = suite_testing::scratch_path();
  fs::create_directories(here / "store" / "data" / "J1");
  fs::copy_file(fs::path(DETECTOR2D_TEST_DATA) / "123456", here / "store" / "data" / "J1" / "123456");
  const std::string shots = shots_dir();
  const std::string win = "\"Graphics in 2D\"";
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\n"
      "command 0 40169\n"
      "wait window " + win + "\n"
      "grab window " + win + " " + shots + "detector2d_title.png\n"
      "option 165 1577 3\n"
      "button 165 1584\n"
      "grab window " + win + " " + shots + "detector2d_frame.png\n"
      "close window " + win + "\n"
      "button \"Information Message\" 1\n"
      "close window 0\nwait exit\n",
      {}, {"HOME=" + here.string(), "QUARVEL=" + (here / "suite").string(), "VESTRANDDATA=" + (here / "store").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage title(QString::fromStdString(shots + "detector2d_title.png"));
  const QImage frame(QString::fromStdString(shots + "detector2d_frame.png"));
  ASSERT_FALSE(title.isNull());
  ASSERT_FALSE(frame.isNull());
  // The blue texts of the title screen; then the contour lines of the spot, graded from the colour
  // of the lowest Z (blue) to that of the highest (red), and no title screen any more.
  EXPECT_GT(count_near(title, 0, 0, 255), 100);
  EXPECT_GT(count_near(frame, 235, 50, 50), 10);
  EXPECT_GT(count_near(frame, 50, 50, 235), 10);
  EXPECT_EQ(count_near(frame, 0, 0, 255), 0);
}

}  // namespace
