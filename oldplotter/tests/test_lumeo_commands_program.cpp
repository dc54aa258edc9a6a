// lumeo run as a program: a command file's SUBSTRACT saves the difference of two patterns, and the
// main window, driven by the kit's event script, moves and zooms its plot window with the toolbar
// buttons, steps to the next result file of a folder and shows its About box.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

struct run_result {
  int status = -1;
  std::string errors;
};

// Runs lumeo in the scratch folder with the arguments and the environment given.
run_result run_lumeo(const std::vector<std::string>& arguments, std::vector<std::string> set = {}) {
  const fs::path dir = suite_testing::scratch_path();
  suite_testing::in_scratch_dir here;
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM};
  args.insert(args.end(), arguments.begin(), arguments.end());
  set.push_back("LUMEO=" + dir.string());
  set.push_back("HOME=" + dir.string());
  run_result run;
  run.status = suite_testing::run_program("/bin/sh", args, {.set = set, .timeout_seconds = 60});
  run.errors = suite_testing::read_file(dir / "errors.txt");
  return run;
}

// A pattern of X Y lines from 10 to 12 in steps of 0.5, of the ordinates given.
void write_pattern(const fs::path& file, const std::vector<double>& y) {
  std::ofstream out(file);
  for (std::size_t i = 0; i < y.size(); ++i) out << 10.0 + 0.5 * i << " " << y[i] << "\n";
}

TEST(LumeoCommandsProgram, SubstractSavesTheDifferenceOfTwoFilesTimesItsFactor) {
  const fs::path dir = suite_testing::scratch_path();
  const std::vector<double> a = {100, 250, 400, 250, 100}, b = {90, 100, 110, 120, 130};
  write_pattern(dir / "a.dat", a);
  write_pattern(dir / "b.dat", b);
  fs::remove(dir / "a-b.xy");
  std::ofstream(dir / "diff.cmd") << "SUBSTRACT a.dat b.dat 1 2.0\n";
  const run_result run = run_lumeo({"diff.cmd"});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::istringstream lines(suite_testing::read_file(dir / "a-b.xy"));
  std::vector<std::string> header;
  std::vector<std::pair<double, double>> points;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("!", 0) == 0) {
      header.push_back(line);
      continue;
    }
    double x = 0.0, y = 0.0;
    std::istringstream(line) >> x >> y;
    points.emplace_back(x, y);
  }
  ASSERT_GE(header.size(), 4u);
  EXPECT_EQ(header[0], "! File 1 : a.dat");
  EXPECT_EQ(header[1], "! File 2 : b.dat");
  EXPECT_EQ(header[2], "! File_1 - file_2 data");
  EXPECT_EQ(header[3], "! REM : data (and sigmas) have been multiplied by     2.0000");
  ASSERT_EQ(points.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(points[i].first, 10.0 + 0.5 * i, 1e-4);
    EXPECT_NEAR(points[i].second, 2.0 * (a[i] - b[i]), 1e-3) << i;
  }
  // A second file that is not there is named, and the run fails.
  std::ofstream(dir / "missing.cmd") << "SUBSTRACT a.dat none.dat 1\n";
  const run_result missing = run_lumeo({"missing.cmd"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("none.dat does not exist"), std::string::npos) << missing.errors;
  // An empty command file and a range to save that does not read end in failure, saying so.
  std::ofstream(dir / "empty.cmd");
  std::ofstream(dir / "range.cmd") << "FILE a.dat 1\nSAVE_AS_XY -Inf 20\n";
  std::ofstream(dir / "wave.cmd") << "FILE a.dat 1\nWAVE NaN\nSAVE_AS_XY\n";
  // Factors and shifts that are finite numbers but take a value of the pattern beyond the range of a real.
  std::ofstream(dir / "times_y.cmd") << "FILE a.dat 1\nMULTIPLY_Y 3.4e38\nSAVE_AS_XY\n";
  std::ofstream(dir / "times_x.cmd") << "FILE a.dat 1\nMULTIPLY_X -3.4e38\nSAVE_AS_XY\n";
  std::ofstream(dir / "offset.cmd") << "FILE a.dat 1\nOFFSET_Y 3.4e38\nOFFSET_Y 3.4e38\nSAVE_AS_XY\n";
  const char* const overflow = " makes a value of the pattern beyond the range of a real ! (";
  for (const auto& [file, said] :
       {std::pair<std::string, std::string>{"empty.cmd", "holds no command"},
        {"range.cmd", "SAVE_AS_XY is not a finite number ! (range.cmd, line 2)"},
        {"wave.cmd", "WAVE is not a finite number ! (wave.cmd, line 2)"},
        {"times_y.cmd", std::string("MULTIPLY_Y") + overflow + "times_y.cmd, line 2)"},
        {"times_x.cmd", std::string("MULTIPLY_X") + overflow + "times_x.cmd, line 2)"},
        {"offset.cmd", std::string("OFFSET_Y") + overflow + "offset.cmd, line 3)"}}) {
    fs::remove(dir / "a_dat.XY");
    const run_result refused = run_lumeo({file});
    EXPECT_EQ(refused.status, 1) << file;
    EXPECT_NE(refused.errors.find(said), std::string::npos) << refused.errors;
    EXPECT_FALSE(fs::exists(dir / "a_dat.XY")) << file;
  }
  // A factor of the difference that takes its values beyond the range of a real writes no file.
  fs::remove(dir / "a-b.xy");
  std::ofstream(dir / "huge.cmd") << "SUBSTRACT a.dat b.dat 1 3.4e38\n";
  const run_result huge = run_lumeo({"huge.cmd"});
  EXPECT_EQ(huge.status, 1);
  EXPECT_NE(huge.errors.find("! A value to save in a-b.xy is beyond the range of a real once multiplied by "
                             "3.400000E+38 ! (huge.cmd, line 1)"),
            std::string::npos)
      << huge.errors;
  EXPECT_FALSE(fs::exists(dir / "a-b.xy"));
  // Blank lines are passed over: the commands of a file whose first line is blank are carried out.
  fs::remove(dir / "a_dat.XY");
  std::ofstream(dir / "blank.cmd") << "\nFILE a.dat 1\n\nSAVE_AS_XY\n";
  const run_result blank = run_lumeo({"blank.cmd"});
  EXPECT_EQ(blank.status, 0);
  EXPECT_EQ(blank.errors.find("Lumeo"), std::string::npos) << blank.errors;
  EXPECT_TRUE(fs::exists(dir / "a_dat.XY"));
}

// SAVE_AS_XY of an X,Y file of two columns writes the root of each count as its deviation, 1 for a
// count of 0 (a weight that the fits and a program reading the file can use), where it wrote 0;
// the deviations that a file of three columns gives are written as it gives them, 0 among them.
TEST(LumeoCommandsProgram, ACountOfNoneHasTheDeviationOneWhereTheFileGivesNone) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "counts.dat") << "10 0\n10.5 16\n11 0\n11.5 1e-12\n";
  std::ofstream(dir / "given.dat") << "10 0 0\n10.5 16 4\n11 0 0.5\n11.5 1e-12 0\n";
  for (const auto& [name, deviations] : {std::pair<std::string, std::vector<double>>{"counts", {1, 4, 1, 1}},
                                         {"given", {0, 4, 0.5, 0}}}) {
    std::ofstream(dir / "save.cmd") << "FILE " << name << ".dat 1\nSAVE_AS_XY\n";
    const run_result run = run_lumeo({"save.cmd"});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::istringstream lines(suite_testing::read_file(dir / (name + "_dat.XY")));
    std::vector<double> written;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '!') continue;
      double x = 0.0, y = 0.0, sigma = -1.0;
      std::istringstream(line) >> x >> y >> sigma;
      written.push_back(sigma);
    }
    EXPECT_EQ(written, deviations) << name;
  }
}

// A refinement profile (.prf) of one phase from 10 to 30 degrees with its peak and reflection at
// the position given.
void write_profile(const fs::path& file, double peak) {
  std::ofstream prf(file);
  char line[160];
  prf << "Profile CELL: 5 5 5 90 90 90 SPGR: P 1\n";
  std::snprintf(line, sizeof line, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, 201, 1.5406, 1.5406, 0.0, 0.0, 0.0,
                0);
  prf << line;
  std::snprintf(line, sizeof line, "%6d     0%6d\n", 1, 0);
  prf << line << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i <= 200; ++i) {
    const double x = 10.0 + 0.1 * i, y = 100.0 + 900.0 * std::exp(-std::pow((x - peak) / 0.8, 2));
    std::snprintf(line, sizeof line, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", x, y, y - 5.0, 5.0, 100.0);
    prf << line;
  }
  std::snprintf(line, sizeof line, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n", peak, -50,
                1, 0, 0, 0, 2);
  prf << line;
}

// The columns of the lower half of the picture (below the legend) that hold a pixel of the colour,
// left to right; -1 when none does.
std::pair<int, int> columns_of(const QImage& image, QRgb colour) {
  int left = -1, right = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = image.height() / 2; y < image.height(); ++y)
      if (image.pixel(x, y) == colour) {
        if (left < 0) left = x;
        right = x;
        break;
      }
  return {left, right};
}

// The column of the highest pixel of the colour.
int top_column(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) return x;
  return -1;
}

// The frame's sides (the columns that are black over a third of the picture), or its top and bottom
// (the rows), first and last.
std::pair<int, int> frame_lines(const QImage& image, bool rows) {
  const int lines = rows ? image.height() : image.width(), across = rows ? image.width() : image.height();
  int first = -1, last = -1;
  for (int l = 0; l < lines; ++l) {
    int black = 0;
    for (int a = 0; a < across; ++a) black += (rows ? image.pixel(a, l) : image.pixel(l, a)) == qRgb(0, 0, 0);
    if (black > across / 3) {
      if (first < 0) first = l;
      last = l;
    }
  }
  return {first, last};
}

std::pair<int, int> frame_columns(const QImage& image) { return frame_lines(image, false); }
std::pair<int, int> frame_rows(const QImage& image) { return frame_lines(image, true); }

TEST(LumeoCommandsProgram, ThePlotWindowButtonsTheNextResultFileAndTheAboutBoxByTheEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  fs::remove(dir / "lumeo.log");
  // A peak of 1000 over a background of 100 at 20 degrees, from 10 to 30.
  {
    std::ofstream xy(dir / "peak.xy");
    for (int i = 0; i <= 200; ++i) {
      const double x = 10.0 + 0.1 * i;
      xy << x << " " << 100.0 + 900.0 * std::exp(-std::pow((x - 20.0) / 0.8, 2)) << "\n";
    }
  }
  fs::create_directories(dir / "series");
  write_profile(dir / "series" / "run1.prf", 15.0);
  write_profile(dir / "series" / "run2.prf", 25.0);
  const std::string grab = "grab window 0 " + shots + "/";
  // The settings of the log alone: the start-up says that the other sections take their defaults.
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       // A dragged box zooms and shows the plot-window buttons.
                                       "mouse 0 press 0.3 0.85\nmouse 0 move 0.5 0.5\nmouse 0 release 0.7 0.15\n"
                                    << grab << "lumeo_buttons_zoom.png\n"
                                    << "command 0 2003\n"
                                    << grab << "lumeo_buttons_right.png\n"
                                    << "command 0 2007\ncommand 0 2005\n"
                                    << grab << "lumeo_buttons_shrunk.png\n"
                                    << "command 0 2017\nfile " << (dir / "series" / "run1.prf").string() << "\n"
                                    << grab << "lumeo_result_first.png\n"
                                    << "command 0 2016\n"
                                    << grab << "lumeo_result_next.png\n"
                                    << "command 0 1139\nbutton \"About Lumeo:\" 1\n"
                                    << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const run_result run = run_lumeo({"peak.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto image = [&](const char* name) {
    return QImage(QString::fromStdString(shots + "/" + name)).convertToFormat(QImage::Format_RGB32);
  };
  const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 128, 0);
  // The window moved right by a tenth of its span: the peak (pattern 1 in blue) is further left.
  const QImage zoomed = image("lumeo_buttons_zoom.png"), moved = image("lumeo_buttons_right.png");
  const auto [left, right] = frame_columns(zoomed);
  ASSERT_GT(right - left, zoomed.width() / 3);
  const int peak_zoomed = top_column(zoomed, blue), peak_moved = top_column(moved, blue);
  ASSERT_GE(peak_zoomed, 0);
  EXPECT_LT(peak_moved, peak_zoomed - (right - left) / 20) << peak_zoomed << " " << peak_moved;
  // All the X data, narrowed by a tenth at each side: the peak at 20 in the middle of 12 to 28.
  const QImage shrunk = image("lumeo_buttons_shrunk.png");
  const auto [shrunk_left, shrunk_right] = frame_columns(shrunk);
  EXPECT_NEAR(top_column(shrunk, blue), (shrunk_left + shrunk_right) / 2, (shrunk_right - shrunk_left) / 20);
  // The next file of the folder: its reflection mark (green) lies a quarter of the span further right.
  const int first_mark = columns_of(image("lumeo_result_first.png"), green).first;
  const int next_mark = columns_of(image("lumeo_result_next.png"), green).first;
  ASSERT_GE(first_mark, 0);
  EXPECT_GT(next_mark - first_mark, (right - left) / 5) << first_mark << " " << next_mark;
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_NE(log.find("> Load next PRF file"), std::string::npos) << log;
  EXPECT_NE(log.find("file name: " + (dir / "series" / "run2.prf").string()), std::string::npos) << log;
  // The About box's text, logged between two blank lines.
  EXPECT_NE(log.find(" \n Lumeo: a graphic tool for powder diffraction"), std::string::npos) << log;
}

// A result file named on the command line steps through the result files of its folder with the
// next and previous buttons, as one opened from the menu does.
TEST(LumeoCommandsProgram, AResultFileNamedOnTheCommandLineStepsThroughItsFolder) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  fs::remove(dir / "lumeo.log");
  fs::remove_all(dir / "named");
  fs::create_directories(dir / "named");
  write_profile(dir / "named" / "run1.prf", 15.0);
  write_profile(dir / "named" / "run2.prf", 25.0);
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 2016\ncommand 0 2015\n"
                                       "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const run_result run = run_lumeo({"named/run1.prf"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  const std::size_t next = log.find("> Load next PRF file"), previous = log.find("> Load previous PRF file");
  ASSERT_NE(next, std::string::npos) << log;
  ASSERT_NE(previous, std::string::npos) << log;
  EXPECT_NE(log.find("file name: named/run2.prf", next), std::string::npos) << log;
  EXPECT_NE(log.find("file name: named/run1.prf", previous), std::string::npos) << log;
}

// A peak of 1000 over a background of 100 at 20 degrees, from 10 to 30 in steps of 0.1.
void write_peak(const fs::path& file) {
  std::ofstream xy(file);
  for (int i = 0; i <= 200; ++i) {
    const double x = 10.0 + 0.1 * i;
    xy << x << " " << 100.0 + 900.0 * std::exp(-std::pow((x - 20.0) / 0.8, 2)) << "\n";
  }
}

// A command file's PLOT shows the window from its limits (given in either order) until the user
// closes it, then the file goes on; where there is no screen the line is skipped with a warning.
TEST(LumeoCommandsProgram, ACommandFilePlotShowsItsWindowUntilItIsClosed) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  write_peak(dir / "peak.xy");
  fs::remove(dir / "peak_xy.XY");
  std::ofstream(dir / "plot.cmd") << "FILE peak.xy 1\nPLOT 22 18\nSAVE_AS_XY\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ngrab window 0 " << shots
                                    << "/lumeo_cmd_plot.png\nclose window 0\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const run_result run = run_lumeo({"plot.cmd"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::exists(dir / "peak_xy.XY")) << "the line after PLOT ran";
  const QImage plot = QImage(QString::fromStdString(shots + "/lumeo_cmd_plot.png")).convertToFormat(QImage::Format_RGB32);
  const auto [left, right] = frame_columns(plot);
  ASSERT_GT(right - left, plot.width() / 3);
  EXPECT_NEAR(top_column(plot, qRgb(0, 0, 255)), (left + right) / 2, (right - left) / 20) << "18 to 22: the peak midway";

  fs::remove(dir / "peak_xy.XY");
  const std::string no_screen =
      "exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LUMEO -u QUARVEL \"$0\" plot.cmd 2>errors.txt";
  {
    const suite_testing::in_scratch_dir here;
    EXPECT_EQ(suite_testing::run_program("/bin/sh", {"-c", no_screen, LUMEO_PROGRAM},
                                         {.set = {"HOME=" + dir.string()}, .timeout_seconds = 60}),
              0);
  }
  EXPECT_NE(suite_testing::read_file(dir / "errors.txt").find("PLOT: no display"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "peak_xy.XY"));
}

// Focus keeps the X window typed (the Y range fitted to it) through the redraws, and the user's
// horizontal line is drawn across the frame at its value. A value beyond the frame is not taken
// but stays the line's, and the plot is drawn again (the command before ended well): the line
// leaves the frame, and once the frame reaches the value, it is drawn there.
TEST(LumeoCommandsProgram, TheFocusAndTheUsersLineByTheEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  write_peak(dir / "peak.xy");
  const std::string grab = "grab window 0 " + shots + "/";
  const std::string zoom = "\"Select plot extrema and graduations:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       "command 0 201\ntext \"Select X plot extrema:\" 2 18\n"
                                       "text \"Select X plot extrema:\" 4 22\nbutton \"Select X plot extrema:\" 5\n"
                                       // A redraw of another command keeps the window.
                                       "command 0 302\n"
                                    << grab << "lumeo_focus.png\n"
                                    << "command 0 218\ntext \"Draw horizontal line:\" 2 500\n"
                                       "check \"Draw horizontal line:\" 3\nbutton \"Draw horizontal line:\" 4\n"
                                    << grab << "lumeo_hline.png\n"
                                    << "command 0 218\ntext \"Draw horizontal line:\" 2 5000\n"
                                       "button \"Draw horizontal line:\" 4\n"
                                    << grab << "lumeo_hline_beyond.png\n"
                                    << "command 0 202\ntext " << zoom << " 18 0\ntext " << zoom << " 21 6000\n"
                                    << "button " << zoom << " 38\n"
                                    << grab << "lumeo_hline_zoomed.png\n"
                                    << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const run_result run = run_lumeo({"peak.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto image = [&](const char* name) {
    return QImage(QString::fromStdString(shots + "/" + name)).convertToFormat(QImage::Format_RGB32);
  };
  const QImage focus = image("lumeo_focus.png");
  const auto [left, right] = frame_columns(focus);
  ASSERT_GT(right - left, focus.width() / 3);
  EXPECT_NEAR(top_column(focus, qRgb(0, 0, 255)), (left + right) / 2, (right - left) / 20) << "18 to 22";
  // The frame's rows, and a black row between them all across it, its height in the frame from
  // the bottom (the frame's own lines, a few pixels thick, left aside); -1 when there is none.
  const auto line_height = [&](const QImage& picture) {
    const auto [top, bottom] = frame_rows(picture);
    EXPECT_GT(bottom - top, picture.height() / 4);
    const int margin = (bottom - top) / 10;
    int drawn = -1;
    for (int y = top + margin; y < bottom - margin; ++y) {
      int black = 0;
      for (int x = left; x <= right; ++x) black += picture.pixel(x, y) == qRgb(0, 0, 0);
      if (black > (right - left) * 9 / 10) drawn = y;
    }
    return drawn < 0 ? -1.0 : static_cast<double>(bottom - drawn) / (bottom - top);
  };
  // The line at 500 of 100 to 1000, beyond the frame when 5000 is typed, then at 5000 of 0 to 6000.
  EXPECT_NEAR(line_height(image("lumeo_hline.png")), (500.0 - 100.0) / (1000.0 - 100.0), 1.0 / 30.0);
  EXPECT_EQ(line_height(image("lumeo_hline_beyond.png")), -1.0);
  EXPECT_NEAR(line_height(image("lumeo_hline_zoomed.png")), 5000.0 / 6000.0, 1.0 / 30.0);
}

}  // namespace
