// sgpick as a program on an X server, driven by the kit's event script:
// started on a settings file, it checks the orthorhombic groups against a
// list of reflections of a structure in P n m a (intensities from sgtbx),
// lists them in its Info Window and in <code>.spg, and ends on "Exit"; a
// settings file that names no crystal system ends it with a failure.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

TEST(SgpickProgram, ListsTheGroupsOfAReflectionFileAndEndsOnExit) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  fs::copy_file(fs::path(SGPICK_DATA) / "pnma.hkl", dir / "pnma.hkl");
  std::ofstream(dir / "cawo.cfl") << "TITL CaO test in P n m a\nFILE pnma.hkl\nSYST O\nCELL 7.2 5.6 9.1 90 90 90\n";
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait dialog 102\n"
                                       "grab dialog 102 " << picture("dialog.png") << "\n"
                                       "button 102 1028\n"
                                       "wait window \"Info Window\"\n"
                                       "grab window \"Info Window\" " << picture("listing.png") << "\n"
                                       "button 102 1029\n"
                                       "wait exit\n";
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(SGPICK_PROGRAM, {"cawo"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  const std::string listing = suite_testing::read_file(dir / "cawo.spg");
  EXPECT_NE(listing.find("                Crystal System      : Orthorhombic"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    Number of Space Group tested: 247"), std::string::npos) << listing;
  // The first group line is that of P n m a or of the other group of its extinction symbol, P n 21 a.
  const std::size_t table = listing.find("Absences\n");
  ASSERT_NE(table, std::string::npos) << listing;
  const std::size_t first = listing.find('\n', listing.find('\n', table) + 1) + 1;
  const int number = std::stoi(listing.substr(first, 10));
  EXPECT_TRUE(number == 62 || number == 33) << listing.substr(first, 80);
  for (const char* shot : {"dialog.png", "listing.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(picture(shot))).isNull()) << shot;
}

TEST(SgpickProgram, SettingsFileWithoutACrystalSystemEndsTheProgramWithAFailure) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::ofstream(dir / "bad.cfl") << "SYST\n";
  std::ofstream(dir / "script.txt") << "timeout 60\n"
                                       "wait dialog \"\"\n"
                                       "button \"\" 1\n"
                                       "wait exit\n";
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(SGPICK_PROGRAM, {"bad.cfl"}, "screen.log", &status));
  EXPECT_EQ(status, 1) << suite_testing::read_file(dir / "screen.log");
}

}  // namespace
