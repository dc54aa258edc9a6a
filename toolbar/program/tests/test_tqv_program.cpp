// tqv as a program on an X server, driven by the kit's event script: it opens
// on the working file of its command line, shows its settings and dimension
// dialogs, and quits from its File menu, writing its settings file.
#include <gtest/gtest.h>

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

TEST(TqvProgram, ShowsItsDialogsAndQuits) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "work");
  std::ofstream(dir / "work" / "sample.pcr") << "Title\n";
  const auto png = [&](const char* name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait window 0\n"
                                       "grab window 0 " << png("toolbar.png") << "\n"
                                       "command 0 40010\n"
                                       "wait dialog 108\n"
                                       "grab dialog 108 " << png("settings.png") << "\n"
                                       "button 108 2\n"
                                       "command 0 40071\n"
                                       "wait dialog 101\n"
                                       "grab dialog 101 " << png("dimensions.png") << "\n"
                                       "button 101 2\n"
                                       "command 0 40009\n"
                                       "wait exit\n";
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("QUARVEL", dir.c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(TQV_PROGRAM, {(dir / "work" / "sample.pcr").string()},
                                                      "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  for (const char* picture : {"toolbar.png", "settings.png", "dimensions.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(png(picture))).isNull()) << picture;
  const std::string settings = suite_testing::read_file(dir / "home" / ".qvs" / "tqv.set");
  EXPECT_NE(settings.find("  LastDirectory = " + (dir / "work").string() + "\n"), std::string::npos) << settings;
  EXPECT_FALSE(fs::exists(dir / "quarvel.dim")) << "the dimension dialog was cancelled";
}

}  // namespace
