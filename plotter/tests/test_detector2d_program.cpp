// The 2-D detector viewer of lumeo-2006, opened from the File menu of the running program and
// driven by the kit's event script: its title screen, the instrument chosen, the numor of one spot
// read from the data store and drawn as contour lines, its omega scan, the viewer left for the main
// window.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

const std::string viewer = "\"Graphics in 2D\"";

// Runs the program with a data store holding the numor of one spot for J1 (VESTRANDDATA), the
// script's lines given between the 2-D viewer opened from the File menu and the program's end;
// the numor's text is the fixture's unless one is given.
suite_testing::scripted_run run_viewer(const std::string& lines, const std::string& numor = {}) {
  const fs::path here = suite_testing::scratch_path();
  fs::create_directories(here / "store" / "data" / "J1");
  if (numor.empty())
    fs::copy_file(fs::path(DETECTOR2D_TEST_DATA) / "123456", here / "store" / "data" / "J1" / "123456");
  else
    std::ofstream(here / "store" / "data" / "J1" / "123456") << numor;
  return suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\n"
      "command 0 40169\n"
      "wait window " + viewer + "\n" + lines + "close window 0\nwait exit\n",
      {}, {"HOME=" + here.string(), "QUARVEL=" + (here / "suite").string(), "VESTRANDDATA=" + (here / "store").string()});
}

TEST(Detector2DProgram, ReadsANumorOfTheDataStoreAndDrawsItsFrame) {
  const std::string shots = shots_dir();
  const suite_testing::scripted_run run = run_viewer(
      "grab window " + viewer + " " + shots + "detector2d_title.png\n"
      "option 165 1577 3\n"
      "button 165 1584\n"
      "grab window " + viewer + " " + shots + "detector2d_frame.png\n"
      "command " + viewer + " 40190\n"
      "grab window 3 " + shots + "detector2d_omega.png\n"
      "close window " + viewer + "\n"
      "button \"Information Message\" 1\n");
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

  // The omega scan on the graphics pane: the intensity label left of the plot frame stands upright
  // along the axis, whole, rather than across the margin, where the pane cuts it off.
  const QImage omega(QString::fromStdString(shots + "detector2d_omega.png"));
  ASSERT_FALSE(omega.isNull());
  const auto dark = [&](int x, int y) { return qGray(omega.pixel(x, y)) < 100; };
  int frame_left = 0, longest = 0;
  for (int x = 0; x < omega.width() / 2; ++x) {
    int n = 0;
    for (int y = 0; y < omega.height(); ++y) n += dark(x, y);
    if (n > longest) longest = n, frame_left = x;
  }
  int top = omega.height(), bottom = 0;
  for (int y = 0; y < omega.height(); ++y)
    if (dark(frame_left, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  int x1 = omega.width(), x2 = -1, y1 = omega.height(), y2 = -1;
  for (int y = top + 1; y < bottom; ++y)
    for (int x = 0; x < frame_left * 45 / 100; ++x)
      if (dark(x, y)) x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  ASSERT_GE(x2, x1) << "no axis label";
  EXPECT_GT(x1, 0);
  EXPECT_GT(y2 - y1, 3 * (x2 - x1)) << "label box " << x1 << ".." << x2 << " x " << y1 << ".." << y2;
}

// A numor whose UB matrix is singular (its first row zero) is drawn with the library's refusal of
// the matrix in an error box, which the script has to answer before it reaches the picture.
TEST(Detector2DProgram, ANumorOfASingularUBMatrixSaysSoAndIsDrawn) {
  std::string numor = suite_testing::read_file(fs::path(DETECTOR2D_TEST_DATA) / "123456");
  for (const char* value : {" 0.16275953E+00", " 0.78307718E-01", " 0.48860025E-01"}) {
    const std::size_t at = numor.find(value);
    ASSERT_NE(at, std::string::npos) << value;
    numor.replace(at, std::string(value).size(), " 0.00000000E+00");
  }
  const std::string shots = shots_dir();
  const suite_testing::scripted_run run = run_viewer(
      "option 165 1577 3\n"
      "button 165 1584\n"
      "button \"Error Message\" 1\n"
      "grab window " + viewer + " " + shots + "detector2d_singular.png\n"
      "close window " + viewer + "\n"
      "button \"Information Message\" 1\n",
      numor);
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage frame(QString::fromStdString(shots + "detector2d_singular.png"));
  ASSERT_FALSE(frame.isNull());
  EXPECT_GT(count_near(frame, 235, 50, 50), 10);
}

// An instrument whose data folder holds no numbered name lists it without a word: the next line
// of the script reaches the panel at once (a message box would hold it), and another instrument's
// numor is then read and drawn.
TEST(Detector2DProgram, AFolderWithoutNumorsIsListedWithoutAMessage) {
  const fs::path here = suite_testing::scratch_path();
  fs::create_directories(here / "store" / "data" / "J41");
  std::ofstream(here / "store" / "data" / "J41" / "readme") << "no numors here\n";
  const std::string shots = shots_dir();
  const suite_testing::scripted_run run = run_viewer(
      "option 165 1577 6\n"
      "timeout 10\n"
      "option 165 1577 3\n"
      "button 165 1584\n"
      "grab window " + viewer + " " + shots + "detector2d_after_empty.png\n"
      "close window " + viewer + "\n"
      "button \"Information Message\" 1\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage frame(QString::fromStdString(shots + "detector2d_after_empty.png"));
  ASSERT_FALSE(frame.isNull());
  EXPECT_GT(count_near(frame, 235, 50, 50), 10);
}

// A drag on the picture that leaves it and is released outside erases its band and changes
// nothing: the picture is as it was before the press (the band is drawn and erased on the graphics
// pane, also after the readout of each move wrote into the window's status bar).
TEST(Detector2DProgram, ADragReleasedOutsideThePictureLeavesItAsItWas) {
  const std::string shots = shots_dir();
  const suite_testing::scripted_run run = run_viewer(
      "option 165 1577 3\n"
      "button 165 1584\n"
      "grab window 3 " + shots + "detector2d_before_drag.png\n"
      "mouse 3 press 0.4 0.4\n"
      "mouse 3 move 0.5 0.5\n"
      "mouse 3 move 0.6 0.6\n"
      "mouse 3 move 0.02 0.5\n"
      "mouse 3 release 0.02 0.5\n"
      "grab window 3 " + shots + "detector2d_after_drag.png\n"
      "close window " + viewer + "\n"
      "button \"Information Message\" 1\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const QImage before(QString::fromStdString(shots + "detector2d_before_drag.png"));
  const QImage after(QString::fromStdString(shots + "detector2d_after_drag.png"));
  ASSERT_FALSE(before.isNull());
  ASSERT_EQ(after.size(), before.size());
  int differ = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) differ += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_EQ(differ, 0);
}

}  // namespace
