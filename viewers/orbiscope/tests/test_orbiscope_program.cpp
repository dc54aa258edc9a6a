// The program Orbiscope started as its own process on the X server the test
// runs under, driven by the kit's event script from its start to its exit:
// the command line, the Open command, both views, the dynamic-cell dialog, and
// the settings file it leaves.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite_testing.h"

namespace {

struct Scripted_Run {
  int status = -1;
  std::string output;
};

// Runs the program in the scratch folder with the script and the arguments, HOME the scratch folder.
Scripted_Run run_scripted(const std::string& script, const std::vector<std::string>& args) {
  const std::string script_file = suite_testing::scratch_file("script.txt");
  std::ofstream(script_file) << script;
  suite_testing::program_run how;
  how.output = suite_testing::scratch_file("screen.txt");
  how.set = {"GUI_EVENT_SCRIPT=" + script_file, "HOME=" + suite_testing::scratch_path().string()};
  how.timeout_seconds = 200;
  suite_testing::in_scratch_dir here;
  Scripted_Run run;
  run.status = suite_testing::run_program(ORBISCOPE_PROGRAM, args, how);
  run.output = suite_testing::read_file(how.output);
  return run;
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
  const Scripted_Run run = run_scripted("timeout 120\n"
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
  const Scripted_Run run = run_scripted("timeout 120\n"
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

}  // namespace
