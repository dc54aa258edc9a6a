// wqvrun as a program on an X server, driven by the kit's event script: it
// refines the bundled PbSO4 example named on its command line, shows the fit
// in its plot pane, zooms it with a rubber band of the mouse and goes back to
// the full view with the right button, and ends with status 0 when the script
// asks it to exit. At its default size on the 1280-pixel screen its text pane
// shows the 80 columns of the listing's lines.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

int count(const QImage& picture, bool (*take)(QColor)) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) n += take(picture.pixelColor(x, y));
  return n;
}

TEST(WqvrunProgram, RefinesTheExampleOnTheScreenAndExits) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"}) fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, dir / file);
  fs::create_directories(dir / "home");
  const std::string main = (dir / "main.png").string(), plot = (dir / "plot.png").string();
  const std::string zoomed = (dir / "zoomed.png").string(), full = (dir / "full.png").string();
  const std::string text = (dir / "text.png").string();
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << main << "\n"
                                       "grab window 1 " << text << "\n"
                                       "grab window 2 " << plot << "\n"
                                       "mouse 2 press 0.29 0.3\n"
                                       "mouse 2 move 0.4 0.6\n"
                                       "mouse 2 release 0.57 0.8\n"
                                       "grab window 2 " << zoomed << "\n"
                                       "mouse 2 click 0.5 0.5 right\n"
                                       "grab window 2 " << full << "\n"
                                       "command 0 40004\n"
                                       "wait exit\n";
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(WQVRUN_PROGRAM, {"pbso4"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_TRUE(fs::exists(dir / "pbso4.prf"));
  const QImage pane(QString::fromStdString(plot));
  ASSERT_FALSE(pane.isNull());
  EXPECT_GT(count(pane, [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }), 500) << "observed";
  EXPECT_GT(count(pane, [](QColor c) { return c.green() > 90 && c.red() < 90 && c.blue() < 90; }), 100) << "ticks";
  EXPECT_GT(count(pane, [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }), 500) << "difference";
  EXPECT_FALSE(QImage(QString::fromStdString(main)).isNull());
  // the longest message line (a blank and 80 columns) in the fixed font of the screen the
  // program ran on, besides the editor's scroll bar
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  const QGuiApplication app(argc, argv);
  const double columns = QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont))
                             .horizontalAdvance(QString(81, QLatin1Char('0')));
  const QImage text_pane(QString::fromStdString(text));
  ASSERT_FALSE(text_pane.isNull());
  EXPECT_GE(text_pane.width(), columns + 12) << "the text pane holds 80 columns";
  const QImage zoom(QString::fromStdString(zoomed));
  ASSERT_EQ(zoom.size(), pane.size());
  EXPECT_NE(zoom, pane) << "the rubber band zooms";
  EXPECT_EQ(QImage(QString::fromStdString(full)), pane) << "the right button gives the full view again";
}

}  // namespace
