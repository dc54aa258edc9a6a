// The program Orbiscope started as its own process on the X server the test
// runs under, driven by the kit's event script from its start to its exit:
// the command line, the Open command, both views, the dynamic-cell dialog, the
// settings file it leaves, and drags that turn the 3-D view.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_scripted.h"

namespace {

// Runs the program in the scratch folder with the script and the arguments, HOME the scratch folder.
suite_testing::scripted_run run_scripted(const std::string& script, const std::vector<std::string>& args) {
  return suite_testing::run_scripted(ORBISCOPE_PROGRAM, script, args, {"HOME=" + suite_testing::scratch_path().string()});
}

// The number of pixels that are not black.
int inked(const std::string& png) {
  const QImage picture(QString::fromStdString(png));
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += picture.pixelColor(x, y) != QColor(Qt::black);
  return n;
}

TEST(OrbiscopeProgram, OpensAVisualizerFileInBothViewsAndEnds) {
  const std::filesystem::path folder = suite_testing::scratch_path() / "crystal";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::string(ORSC_PROC_DATA) + "/pbso4.cfl", folder / "pbso4.cfl");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                               "wait window 0\n"
                               "grab window 0 " + shots + "logo.png\n"
                               "command 0 40007\n"
                               "file pbso4.cfl\n"
                               "command 0 40109\n"
                               "grab window 0 " + shots + "plane.png\n"
                               "command 0 40112\n"
                               "grab window 0 " + shots + "view3d.png\n"
                               "command 0 40024\n"
                               "wait dialog 115\n"
                               "grab dialog 115 " + shots + "dynamic.png\n"
                               "button 115 2\n"
                               "close window 0\n"
                               "wait exit\n",
                               {(folder / "pbso4.cfl").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("-----  Output screen of the program Orbiscope  -----"), std::string::npos);
  EXPECT_GT(inked(shots + "logo.png"), 1000);
  EXPECT_GT(inked(shots + "plane.png"), 5000);
  EXPECT_GT(inked(shots + "view3d.png"), 2000);
  EXPECT_GT(inked(shots + "dynamic.png"), 10000);
  // The folder of the command line was the working directory, and it is the one remembered.
  const std::string settings = suite_testing::read_file(suite_testing::scratch_path() / ".qvs" / "orsc.set");
  EXPECT_NE(settings.find("  LastDirectory = " + folder.string() + "\n"), std::string::npos) << settings;
}

TEST(OrbiscopeProgram, AFileThatCannotBeReadIsSaidSoAndTheProgramGoesOn) {
  std::ofstream(suite_testing::scratch_path() / "broken.cfl") << "TITLE broken\nCELL 5 5 5 90 90\n";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                               "wait window 0\n"
                               "command 0 40007\n"
                               "file broken.cfl\n"
                               "wait dialog \"Error Message\"\n"
                               "button \"Error Message\" 1\n"
                               "command 0 40113\n"
                               "wait exit\n",
                               {});
  EXPECT_EQ(run.status, 0) << run.output;
}

// A structure part that cannot be read whole is refused with the box of the
// errors, each time: letters, NaN or a number written 4.1.2 in a cell, a
// seventh cell value, an atom coordinate of NaN.
TEST(OrbiscopeProgram, AStructureThatCannotBeReadWholeIsRefused) {
  const char* const cells[] = {
      "CELL 4.0 4.0 abc 90 90 90",
      "CELL 4.0 4.0 NaN 90 90 90",
      "CELL 4.0 4.0 4.1.2 90 90 90",
      "CELL 4.0 4.0 4.0 90 90 90 abc",
      "CELL 4.0 4.0 4.0 90 90 90 5",
      "CELL 4.0 4.0 4.0 90 90 90\nCELL 5 5 NaN 90 90 90",
      "CELL 4.0 4.0 4.0 90 90 90\nATOM Fe2 Fe 0 NaN 0 0.5 1",
  };
  for (const char* cell : cells) {
    SCOPED_TRACE(cell);
    const std::string text = std::string("TITLE refused\n") + cell + "\nSPGR P m -3 m\nATOM Fe Fe 0 0 0 0.5 1\n";
    std::ofstream(suite_testing::scratch_path() / "refused.cfl") << text;
    const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                 "wait window 0\n"
                                 "command 0 40007\n"
                                 "file refused.cfl\n"
                                 "wait dialog \"Error Message\"\n"
                                 "button \"Error Message\" 1\n"
                                 "command 0 40113\n"
                                 "wait exit\n",
                                 {});
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

// A file given on the command line that is absent or empty is said so at the
// start, in the box of the errors; the program then goes on with its window.
TEST(OrbiscopeProgram, AnAbsentOrEmptyFileOfTheCommandLineIsSaidSo) {
  std::ofstream(suite_testing::scratch_path() / "empty.cfl");
  for (const char* name : {"absent.cfl", "empty.cfl"}) {
    SCOPED_TRACE(name);
    const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                                 "wait window 0\n"
                                 "wait dialog \"Error Message\"\n"
                                 "button \"Error Message\" 1\n"
                                 "command 0 40113\n"
                                 "wait exit\n",
                                 {(suite_testing::scratch_path() / name).string()});
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

// The suite's own structure example, whose CELL line carries deviations, opens
// without a word and its reciprocal plane is drawn.
TEST(OrbiscopeProgram, OpensTheSuitesStructureExampleWithDeviations) {
  std::filesystem::copy_file(std::string(SUITE_EXAMPLES) + "/structure/pbso4.cfl",
                             suite_testing::scratch_path() / "anglesite.cfl");
  ASSERT_NE(suite_testing::read_file(suite_testing::scratch_path() / "anglesite.cfl").find("8.46685(12)"),
            std::string::npos);
  const std::string shot = suite_testing::scratch_path().string() + "/anglesite.png";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                               "wait window 0\n"
                               "command 0 40007\n"
                               "file anglesite.cfl\n"
                               "command 0 40109\n"
                               "grab window 0 " + shot + "\n"
                               "close window 0\n"
                               "wait exit\n",
                               {});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Message Error"), std::string::npos) << run.output;
  EXPECT_GT(inked(shot), 5000);
}

// The box of the pixels of exactly one colour in a picture; empty when there are none.
QRect pixels_of(const QImage& picture, QColor colour) {
  QRect box;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

// Scripted drags across the whole 3-D view turn it by 180 degrees, as real drags do: across the
// width about the vertical axis, which mirrors the horizontal blue axis about the vertical red
// one and keeps the red one; then down the height about the horizontal axis, which mirrors the red
// axis about the blue one.
TEST(OrbiscopeProgram, ScriptedDragsTurnTheThreeDimensionalView) {
  std::filesystem::copy_file(std::string(ORSC_PROC_DATA) + "/pbso4.cfl", suite_testing::scratch_path() / "pbso4.cfl");
  const std::string shots = suite_testing::scratch_path().string() + "/";
  const suite_testing::scripted_run run = run_scripted("timeout 120\n"
                               "wait window 0\n"
                               "command 0 40007\n"
                               "file pbso4.cfl\n"
                               "command 0 40112\n"
                               "grab window 0 " + shots + "start.png\n"
                               "mouse 0 press 0.0 0.5\n"
                               "mouse 0 move 1.0 0.5\n"
                               "mouse 0 release 1.0 0.5\n"
                               "grab window 0 " + shots + "across.png\n"
                               "mouse 0 press 0.5 0.0\n"
                               "mouse 0 move 0.5 1.0\n"
                               "mouse 0 release 0.5 1.0\n"
                               "grab window 0 " + shots + "down.png\n"
                               "close window 0\n"
                               "wait exit\n",
                               {});
  ASSERT_EQ(run.status, 0) << run.output;
  const QColor blue(0, 0, 255), red(128, 0, 0);
  const QImage start(QString::fromStdString(shots + "start.png"));
  const QImage across(QString::fromStdString(shots + "across.png"));
  const QImage down(QString::fromStdString(shots + "down.png"));
  const QRect horizontal = pixels_of(start, blue), vertical = pixels_of(start, red);
  ASSERT_FALSE(horizontal.isEmpty());
  ASSERT_FALSE(vertical.isEmpty());
  ASSERT_LT(horizontal.height(), 3) << "a horizontal axis to begin with";
  ASSERT_LT(vertical.width(), 3) << "and a vertical one";
  // The vertical axis marks the origin across, the horizontal one the origin down.
  const int ox = vertical.left(), oy = horizontal.top();
  const QRect turned = pixels_of(across, blue);
  EXPECT_NEAR(turned.left(), 2 * ox - horizontal.right(), 2);
  EXPECT_NEAR(turned.right(), 2 * ox - horizontal.left(), 2);
  EXPECT_EQ(pixels_of(across, red), vertical);
  const QRect flipped = pixels_of(down, red);
  EXPECT_NEAR(flipped.top(), 2 * oy - vertical.bottom(), 2);
  EXPECT_NEAR(flipped.bottom(), 2 * oy - vertical.top(), 2);
}

}  // namespace
