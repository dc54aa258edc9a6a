// wqvrun as a program on an X server, driven by the kit's event script: it
// refines the bundled PbSO4 example named on its command line, shows the fit
// in its plot pane and ends with status 0 when the script asks it to exit.
#include <gtest/gtest.h>

#include <QColor>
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
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << main << "\n"
                                       "grab window 2 " << plot << "\n"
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
}

}  // namespace
