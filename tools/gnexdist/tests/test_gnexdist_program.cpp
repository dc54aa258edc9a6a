// gnexdist as a program on an X server, driven by the kit's event script:
// started on a job in a folder whose name holds a dot, it loads the job,
// runs the stand-in bond-distance program on it and shows its results. A
// line of the job that the form cannot read is shown, and asked about before
// the form writes the job back without it.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

TEST(GnexdistProgram, LoadsTheJobOfItsCommandLineRunsNexdistAndShowsItsResults) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "jobs.v2");
  std::ofstream(dir / "jobs.v2" / "fe2o3.cfl") << "Title Iron oxide\nCell 5.035 5.035 13.747 90 90 120\nSpgr R -3 c\n"
                                                  "Atom Fe Fe+3 0 0 0.3553 0.3 1\nAtom O O-2 0.3059 0 0.25 0.4 1\nDIST\n";
  const suite_testing::in_scratch_dir here;
  fs::current_path(dir / "jobs.v2");
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << picture("main.png") << "\n"
                                       "command 0 40002\n"
                                       "wait window \"Nexdist Text Editor\"\n"
                                       "grab window \"Nexdist Text Editor\" " << picture("results.png") << "\n"
                                       "close window \"Nexdist Text Editor\"\n"
                                       "command 0 40004\n"
                                       "wait exit\n";
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  setenv("PATH", (std::string(NEXDIST_STAND_IN) + ":" + std::getenv("PATH")).c_str(), 1);
  unsetenv("QUARVEL");
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(GNEXDIST_PROGRAM, {(dir / "jobs.v2" / "fe2o3.cfl").string()},
                                                      (dir / "screen.log").string(), &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_NE(suite_testing::read_file(dir / "jobs.v2" / "fe2o3.bvs").find("fe2o3.cfl: 2 atoms"), std::string::npos);
  const std::string written = suite_testing::read_file(dir / "jobs.v2" / "fe2o3.cfl");
  EXPECT_NE(written.find("!   Nexdist instructions \nDISTANCE \n"), std::string::npos) << "written by Run before nexdist";
  EXPECT_NE(written.find("\nDMAX   3.200  0.000 "), std::string::npos) << "the limits the job starts with";
  EXPECT_NE(written.find("\nTOL     30.00 "), std::string::npos);
  for (const char* name : {"main.png", "results.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(picture(name))).isNull()) << name;
}

// Each job holds a line that the form cannot read: it is shown as the job is loaded; Run asks
// before it writes the job, and No writes nothing and runs nothing (the job is loaded again, and
// the line shown again); Save as asks too, and Yes writes the form, after which Save asks no more.
TEST(GnexdistProgram, ALineTheFormCannotReadIsShownAndAskedAboutBeforeTheJobIsWritten) {
  const std::string job = "Title Iron oxide\nCell 5.035 5.035 13.747 90 90 120\nSpgr R -3 c\n"
                          "Atom Fe Fe+3 0 0 0.3553 0.3 1\nAtom O O-2 0.3059 0 0.25 0.4 1\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"misspelt keyword", "DISTANSE\n"},
      {"stray bytes", "DIS\x01TANCE\n"},
      {"anisotropic line", "U_ij 0.01 0.01 0.01 0.0 0.0 0.0\n"},
      {"unreadable limits", "DMAX 3.4 abc\n"},
  };
  const fs::path base = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  int n = 0;
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    const fs::path dir = base / ("case" + std::to_string(++n));
    fs::create_directories(dir / "home");
    const std::string text = job + line;
    std::ofstream(dir / "fe2o3.cfl", std::ios::binary) << text;
    std::ofstream(dir / "script.txt") << "timeout 120\n"
                                         "wait dialog \"Error Message\"\n"
                                         "button \"Error Message\" 1\n"
                                         "wait window 0\n"
                                         "command 0 40002\n"
                                         "wait dialog \"Lines not read\"\n"
                                         "button \"Lines not read\" 2\n"
                                         "wait dialog \"Error Message\"\n"
                                         "button \"Error Message\" 1\n"
                                         "command 0 40009\n"
                                         "wait dialog \"Lines not read\"\n"
                                         "button \"Lines not read\" 1\n"
                                         "file " << (dir / "other.cfl").string() << "\n"
                                         "command 0 40008\n"
                                         "command 0 40004\n"
                                         "wait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("PATH", (std::string(NEXDIST_STAND_IN) + ":" + std::getenv("PATH")).c_str(), 1);
    unsetenv("QUARVEL");
    fs::current_path(dir);
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(GNEXDIST_PROGRAM, {"fe2o3.cfl"}, "screen.log", &status));
    EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
    EXPECT_EQ(suite_testing::read_file(dir / "fe2o3.cfl"), text) << "No wrote nothing";
    EXPECT_FALSE(fs::exists(dir / "fe2o3.bvs")) << "and ran nothing";
    const std::string written = suite_testing::read_file(dir / "other.cfl");
    EXPECT_NE(written.find("\nAtom Fe Fe+3 0 0 0.3553 0.3 1\nAtom O O-2 0.3059 0 0.25 0.4 1\n"), std::string::npos) << written;
    EXPECT_EQ(written.find(line), std::string::npos) << written;
  }
}

}  // namespace
