// What lumeo's analysis commands draw, run as the program and driven by the kit's event script:
// the lines of the points picked for a line fit, the curves of the automatic peak and background
// searches and the points they leave held, and the heading of the integration window.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Runs lumeo on the file in a folder of its own, driven by the script, then ended (with the answers
// to the questions of the exit after the script's); its status.
int run_script(const fs::path& dir, const std::string& file, const std::string& script,
               const std::string& exit_answers = "") {
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                    << script << "command 0 16385\nbutton \"Lumeo message:\" 1\n"
                                    << exit_answers << "wait exit\n";
  suite_testing::in_scratch_dir here;
  fs::current_path(dir);
  return suite_testing::run_program(
      "/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM, file},
      {.set = {"LUMEO=" + dir.string(), "HOME=" + dir.string(), "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
       .timeout_seconds = 60});
}

// A pattern of one Gaussian peak of height 1000 on a flat background of 100, in the middle of its
// range: 2theta from 10 to 30, or a time of flight from 5000 to 15000.
fs::path peak_pattern(const std::string& name, bool tof) {
  const fs::path dir = suite_testing::scratch_path() / name;
  fs::create_directories(dir);
  std::ofstream out(dir / "peak.xy");
  if (!tof) out << "! WAVE = 1.5406\n";
  const double first = tof ? 5000.0 : 10.0, step = tof ? 10.0 : 0.02, middle = tof ? 10000.0 : 20.0;
  const double width = tof ? 150.0 : 0.3;
  for (int i = 0; i <= 1000; ++i) {
    const double x = first + step * i;
    out << x << " " << 100.0 + 1000.0 * std::exp(-std::pow((x - middle) / width, 2)) << "\n";
  }
  return dir;
}

// The pixels of a picture, in a part given as fractions of its width and height (from the top),
// that the test holds.
int count(const QImage& image, double x0, double x1, double y0, double y1, const std::function<bool(QRgb)>& test) {
  int n = 0;
  for (int y = static_cast<int>(y0 * image.height()); y < static_cast<int>(y1 * image.height()); ++y)
    for (int x = static_cast<int>(x0 * image.width()); x < static_cast<int>(x1 * image.width()); ++x)
      n += test(image.pixel(x, y));
  return n;
}

bool black(QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; }
bool red(QRgb p) { return qRed(p) > 180 && qGreen(p) < 100 && qBlue(p) < 100; }
bool green(QRgb p) { return qGreen(p) > 90 && qRed(p) < 60 && qBlue(p) < 60; }

TEST(LumeoAnalysisViews, ThePickedBackgroundLineJoinsItsPointsAndEachPeakStandsOnIt) {
  // The background points at 0.3 of the window's height from its bottom, a peak's top at 0.8 and its
  // half height; the picture is grabbed before the picking ends.
  for (const bool tof : {false, true}) {
    SCOPED_TRACE(tof ? "time of flight" : "2theta");
    const fs::path dir = peak_pattern(tof ? "pick_tof" : "pick_cw", tof);
    std::string script = "command 0 612\nmouse 0 click 0.2 0.3\nmouse 0 click 0.8 0.3\nmouse 0 click 0.5 0.8\n";
    if (!tof) script += "mouse 0 click 0.52 0.55\n";
    script += "grab window 0 " + (dir / "pick.png").string() + "\n";
    ASSERT_EQ(run_script(dir, "peak.xy", script), 0) << suite_testing::read_file(dir / "errors.txt");
    const QImage picture = QImage(QString::fromStdString((dir / "pick.png").string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(picture.width(), 300);
    // The line between the two background points runs across the frame at their height...
    EXPECT_GT(count(picture, 0.3, 0.45, 0.68, 0.72, black), picture.width() / 10);
    // ... and no line comes from the window's corner to the second one.
    EXPECT_EQ(count(picture, 0.2, 0.45, 0.3, 0.65, black), 0);
    // The peak's line stands on the background line, not on the frame's bottom below it.
    EXPECT_GT(count(picture, 0.495, 0.505, 0.3, 0.65, black), 0);
    EXPECT_EQ(count(picture, 0.495, 0.505, 0.73, 0.8, black), 0);
  }
}

TEST(LumeoAnalysisViews, TheSearchesDrawTheirCurvesInTheirOwnGreen) {
  // The peaks found as green bars and the background points as green markers on a green line,
  // where the settings draw a second curve in red.
  const fs::path peaks = peak_pattern("peaks", false), background = peak_pattern("background", false);
  ASSERT_EQ(run_script(peaks, "peak.xy",
                       "command 0 401\nwait dialog \"\"\nbutton \"\" 16\n"
                       "button \"Lumeo message: Automatic peaks search results:\" 1\ngrab window 0 " +
                           (peaks / "peaks.png").string() +
                           "\ngrab window \"Automatic peaks search results:\" " + (peaks / "list.png").string() + "\n"),
            0)
      << suite_testing::read_file(peaks / "errors.txt");
  ASSERT_EQ(run_script(background, "peak.xy",
                       "command 0 405\nwait dialog \"\"\nbutton \"\" 6\ngrab window 0 " +
                           (background / "background.png").string() + "\n"),
            0)
      << suite_testing::read_file(background / "errors.txt");
  for (const fs::path& png : {peaks / "peaks.png", background / "background.png"}) {
    SCOPED_TRACE(png.string());
    const QImage picture = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(picture.width(), 300);
    EXPECT_GT(count(picture, 0.16, 0.65, 0.2, 0.84, green), 40);
    EXPECT_LT(count(picture, 0.16, 0.65, 0.2, 0.84, red), 10);
  }
  // The list window shows its first list from the blank line above the header: the header's text
  // begins a line below the top, as far down as the peak's line begins below it.
  const QImage list =
      QImage(QString::fromStdString((peaks / "list.png").string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_GT(list.height(), 100);
  std::vector<int> tops;
  bool inked = false;
  for (int y = 0; y < list.height() - 20; ++y) {
    const bool row = count(list, 0.01, 0.9, static_cast<double>(y) / list.height(),
                           static_cast<double>(y + 1) / list.height(), black) > 0;
    if (row && !inked) tops.push_back(y);
    inked = row;
  }
  ASSERT_GE(tops.size(), 2u);
  EXPECT_GE(tops[0], tops[1] - tops[0]) << "header at " << tops[0] << ", peak at " << tops[1];
}

TEST(LumeoAnalysisViews, TheIntegrationWindowHeadsItsValuesInRed) {
  const fs::path dir = peak_pattern("integration", false);
  const std::string window = "\"peak.xy\"";
  ASSERT_EQ(run_script(dir, "peak.xy",
                       "command 0 611\nmouse 0 click 0.45 0.2\nmouse 0 click 0.55 0.2\nwait window " + window +
                           "\ngrab window " + window + " " + (dir / "integration.png").string() + "\n"),
            0)
      << suite_testing::read_file(dir / "errors.txt");
  const QImage picture =
      QImage(QString::fromStdString((dir / "integration.png").string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_GT(picture.width(), 100);
  // The heading is the second line, the values below it are black.
  EXPECT_GT(count(picture, 0.0, 1.0, 0.0, 0.3, red), 10);
  EXPECT_GT(count(picture, 0.0, 1.0, 0.3, 1.0, black), 10);
  EXPECT_EQ(count(picture, 0.0, 1.0, 0.3, 1.0, red), 0);
}

// The background points that a search finds are written to background.xy and are no list picked
// with the mouse: the program ends without asking to save them (the searches above end so), and
// Save background points (407) writes them, not the peaks' curve that the plot ends with. Points
// picked with the mouse are still asked for as the program ends.
TEST(LumeoAnalysisViews, TheBackgroundPointsFoundAreSavedOnRequestAndPickedOnesAtTheEnd) {
  const fs::path dir = peak_pattern("found_background", false);
  fs::remove(dir / "found.BGR"), fs::remove(dir / "picked.BGR");
  const std::string box = "button \"Lumeo message:\" 1\n";
  ASSERT_EQ(run_script(dir, "peak.xy",
                       "command 0 401\nwait dialog \"\"\nbutton \"\" 16\n"
                       "button \"Lumeo message: Automatic peaks search results:\" 1\n"
                       "command 0 407\nbutton \"\" 1\nfile found.BGR\n" + box + "button \"Lumeo message:\" 2\n"),
            0)
      << suite_testing::read_file(dir / "errors.txt");
  const auto rows = [](const fs::path& file) {
    std::vector<std::vector<double>> values;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      double x = 0.0, y = 0.0;
      if (line.empty() || line[0] == '!' || std::sscanf(line.c_str(), "%lf %lf", &x, &y) != 2) continue;
      values.push_back({x, y});
    }
    return values;
  };
  const std::vector<std::vector<double>> found = rows(dir / "background.xy"), saved = rows(dir / "found.BGR");
  ASSERT_GE(found.size(), 10u);
  EXPECT_EQ(saved, found);
  ASSERT_EQ(run_script(dir, "peak.xy", "command 0 406\nmouse 0 click 0.3 0.3\nmouse 0 click 0.7 0.3\n",
                       "button \"\" 1\nfile picked.BGR\n" + box + "button \"Lumeo message:\" 2\n"),
            0)
      << suite_testing::read_file(dir / "errors.txt");
  EXPECT_EQ(rows(dir / "picked.BGR").size(), 2u);
}

}  // namespace

namespace {

// Points picked with the mouse and saved before the right click end their picking: the status bar
// is the one the plot had before the mode, the points are no longer drawn, and the mouse zooms
// again, where the status bar still read "Mouse: Left : select point / Right: Valid & exit", the
// points stayed drawn and a click went on picking.
TEST(LumeoAnalysisViews, SavingPickedPointsEndsTheirPicking) {
  const struct {
    const char* name;
    int pick, save;
    const char* file;
    const char* question_box;  // the caption of the question "Save ... points ?"
    const char* after_file;    // the boxes after the file is written
  } cases[] = {{"background", 406, 407, "picked.BGR", "", "button \"Lumeo message:\" 1\nbutton \"Lumeo message:\" 2\n"},
               {"selected", 408, 409, "picked.PIC", "Lumeo message:", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = peak_pattern(std::string("saved_") + c.name, false);
    fs::remove(dir / c.file);
    const auto png = [&](const char* name) { return (dir / name).string(); };
    const std::string clicks = "mouse 0 click 0.30 0.30\nmouse 0 click 0.45 0.30\nmouse 0 click 0.60 0.30\n";
    ASSERT_EQ(run_script(dir, "peak.xy",
                         "grab window 0 " + png("before.png") + "\ncommand 0 " + std::to_string(c.pick) + "\n" +
                             clicks + "grab window 0 " + png("picked.png") + "\ncommand 0 " +
                             std::to_string(c.save) + "\nbutton \"" + c.question_box + "\" 1\nfile " + c.file +
                             "\n" + c.after_file + "wait window 0\ngrab window 0 " + png("saved.png") + "\n" +
                             // A click after the save picks nothing that the end would ask to save.
                             "mouse 0 click 0.40 0.30\n"),
              0)
        << suite_testing::read_file(dir / "errors.txt");
    std::ifstream saved(dir / c.file);
    int values = 0;
    for (std::string line; std::getline(saved, line);) values += !line.empty() && line[0] != '!' && line[0] != '#';
    EXPECT_EQ(values, 3) << "the three points saved";
    const auto picture = [&](const char* name) {
      return QImage(QString::fromStdString(png(name))).convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = picture("before.png"), picked = picture("picked.png"), after = picture("saved.png");
    ASSERT_EQ(after.size(), before.size());
    const QRect status_bar(0, before.height() - 28, before.width(), 28);
    EXPECT_NE(picked.copy(status_bar), before.copy(status_bar)) << "the picking's status bar";
    EXPECT_EQ(after.copy(status_bar), before.copy(status_bar)) << "the status bar of the plot again";
    if (c.pick == 406) {
      EXPECT_GT(count(picked, 0.0, 1.0, 0.0, 1.0, green), 20) << "the points drawn while picked";
      EXPECT_EQ(count(after, 0.0, 1.0, 0.0, 1.0, green), 0) << "no point drawn once saved";
    }
  }
}

}  // namespace
