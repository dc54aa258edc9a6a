// gmodevec as a program on an X server, driven by the kit's event script:
// started on an .smb file, it shows it in its form, runs Modevec on it and
// shows the listing in its editor window; Save writes the file back as it was
// read; Exit ends it. A file of no input line is said so.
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

TEST(GmodevecProgram, RunsModevecOnTheFileOfItsCommandLineAndShowsTheListing) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "pnma_mn.smb", dir / "pnma_mn.smb");
  const suite_testing::in_scratch_dir here;
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << picture("main.png") << "\n"
                                       "command 0 40008\n"
                                       "command 0 40002\n"
                                       "wait window \"Modevec Text Editor\"\n"
                                       "grab window \"Modevec Text Editor\" " << picture("listing.png") << "\n"
                                       "close window \"Modevec Text Editor\"\n"
                                       "text 101 1020 3\n"
                                       "grab window 0 " << picture("atoms.png") << "\n"
                                       "command 0 40004\n"
                                       "wait exit\n";
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(GMODEVEC_PROGRAM, {"pnma_mn.smb"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_EQ(suite_testing::read_file(dir / "pnma_mn.smb"),
            suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pnma_mn.smb"));
  EXPECT_NE(suite_testing::read_file(dir / "pnma_mn.mvb").find(" -> GAMMA(Magnetic):   1 Irep_k( 1) + 2 Irep_k( 2)"),
            std::string::npos);
  for (const char* name : {"main.png", "listing.png", "atoms.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(picture(name))).isNull()) << name;
}

// A start on a file of which no line is one of an input file: a message box says so, and the
// program goes on with its form until Exit.
TEST(GmodevecProgram, AFileOfNoInputLineIsSaidSo) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::ofstream("garbage.smb", std::ios::binary) << std::string("\x7f\x45\x4c\x46\x02\x01", 6) << "\nno keyword\n";
  const std::string box = (dir / "box.png").string();
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait dialog \"Error Message\"\n"
                                       "grab dialog \"Error Message\" " << box << "\n"
                                       "button \"Error Message\" 1\n"
                                       "wait window 0\n"
                                       "command 0 40004\n"
                                       "wait exit\n";
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(GMODEVEC_PROGRAM, {"garbage.smb"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_FALSE(QImage(QString::fromStdString(box)).isNull());
}

}  // namespace
