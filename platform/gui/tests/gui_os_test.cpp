// Tests of the kit's operating-system services: a program started with
// IOsCommand receives its arguments unchanged, spaces and quotes included.

#include "gui_kit.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace gui;

// The lines of a file.
std::vector<std::string> Lines(const std::string& path) {
  // A file that can't be opened gives no lines and no error. ProgramsStartWithoutWaiting relies on
  // this while it waits for the file to appear.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Os : public ::testing::Test {
 protected:
  void SetUp() override { WKitStart(); }
  void TearDown() override { WKitShutdown(); }
};

TEST_F(Os, ProgramsReceiveTheirArgumentsUnchanged) {
  const std::string out = suite_testing::scratch_file("args.txt");
  // The started program takes the first argument as the file to write and puts each of the others
  // on a line of its own, so the comparison below begins at the second.
  const std::vector<std::string> args = {out, "a b", "say \"hi\"", "", "back\\slash\\", "  two  blanks ", "*.pcr", "$HOME"};
  // ProcBlocked makes the call wait for the program to end. Only then are the file complete and
  // the exit status known.
  IOsCommand(GUI_ECHO_ARGS, args, ProcBlocked);
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(IOsExitStatus(), 3);
  EXPECT_EQ(Lines(out), std::vector<std::string>(args.begin() + 1, args.end()));
}

TEST_F(Os, CommandLinesKeepQuotedBlanksAndQuotes) {
  const std::string out = suite_testing::scratch_file("line.txt");
  // Without the C++ escapes the last words read "say \"hi\"" plain "x""y". A doubled quote inside
  // a quoted word stands for one quote, which gives x"y.
  IOsCommand("\"" + std::string(GUI_ECHO_ARGS) + "\" \"" + out + "\" \"my file.pcr\" \"say \\\"hi\\\"\" plain \"x\"\"y\"",
             ProcSilent + ProcBlocked);
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"my file.pcr", "say \"hi\"", "plain", "x\"y"}));
}

// The command interpreter's flag starts no shell: what a shell would take as redirection, a
// variable, a wildcard or a second command reaches the program as plain words.
TEST_F(Os, CommandInterpreterLinesStartTheProgramWithoutAShell) {
  const std::string out = suite_testing::scratch_file("interpreter.txt");
  const std::string redirected = suite_testing::scratch_file("redirected.txt");
  // The two blanks after the program name must not produce an empty argument.
  IOsCommand("\"" + std::string(GUI_ECHO_ARGS) + "\"  \"" + out + "\" \"my run.pcr\" > " + redirected +
                 " ; $HOME *.pcr | `id` && x",
             ProcInterpreter + ProcBlocked);
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(IOsExitStatus(), 3);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"my run.pcr", ">", redirected, ";", "$HOME", "*.pcr", "|", "`id`",
                                                  "&&", "x"}));
  // Only a shell would have created this file, by acting on the ">".
  EXPECT_FALSE(std::filesystem::exists(redirected));
}

TEST_F(Os, CommandLinesSplitAsWindowsProgramsSplitThem) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(IOsSplitCommand("parmora  test.pcr"), (Words{"parmora", "test.pcr"}));
  // Backslashes that don't stand before a quote are kept as they are, so Windows paths survive.
  EXPECT_EQ(IOsSplitCommand("\"C:\\Program Files\\ed.exe\" \"a b.txt\""), (Words{"C:\\Program Files\\ed.exe", "a b.txt"}));
  // The line reads a\\"b c" d. Two backslashes before a quote give one backslash, and the quote
  // still opens a quoted part, so the blank stays inside the first word.
  EXPECT_EQ(IOsSplitCommand("a\\\\\"b c\" d"), (Words{"a\\b c", "d"}));
  // A single backslash before a quote makes it an ordinary character.
  EXPECT_EQ(IOsSplitCommand("a\\\"b"), (Words{"a\"b"}));
  EXPECT_EQ(IOsSplitCommand("\"\" x"), (Words{"", "x"}));
  // Blanks alone give no word at all, unlike the quoted empty word above.
  EXPECT_EQ(IOsSplitCommand("   "), Words{});
}

TEST_F(Os, ProgramsStartWithoutWaiting) {
  const std::string out = suite_testing::scratch_file("later.txt");
  IOsCommand(GUI_ECHO_ARGS, {out, "done"}, 0);
  EXPECT_EQ(WKitLastError(), ErrNone);
  QElapsedTimer clock;
  clock.start();
  // The file may be missing or half written at first. Either differs from the expected line, so
  // the loop looks again every 10 ms and gives up after 10 seconds.
  while (Lines(out) != std::vector<std::string>{"done"} && clock.elapsed() < 10000)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Lines(out), std::vector<std::string>{"done"});
}

TEST_F(Os, MissingProgramsAreReported) {
  IOsCommand(suite_testing::scratch_file("no-such-program"), {}, ProcBlocked);
  EXPECT_EQ(WKitLastError(), ErrNoProgram);
  // A line of blanks holds no program name and gives the same error as a program that does not
  // exist.
  IOsCommand("   ");
  EXPECT_EQ(WKitLastError(), ErrNoProgram);
}

TEST_F(Os, DirectoriesAndFiles) {
  // The object needs a name: an unnamed one would be destroyed at the end of this statement and
  // not at the end of the test.
  const suite_testing::in_scratch_dir here;
  std::string dir;
  IOsDirName(dir);
  // canonical() resolves symbolic links, so the paths compare equal even if the scratch directory
  // is reached through one.
  EXPECT_EQ(std::filesystem::path(dir), std::filesystem::canonical(suite_testing::scratch_path()));
  // The name has a backslash as separator and blanks at its end, yet "sub/deeper" must be found
  // below, so both levels are made.
  IOsDirMake("sub\\deeper  ");
  EXPECT_EQ(WKitLastError(), ErrNone);
  IOsDirChange("sub/deeper");
  EXPECT_EQ(WKitLastError(), ErrNone);
  IOsDirName(dir);
  EXPECT_EQ(std::filesystem::path(dir).filename(), "deeper");
  IOsDirChange("no/such/folder");
  EXPECT_EQ(WKitLastError(), ErrNoFile);
  { std::ofstream("a.pcr") << "first\n"; }
  { std::ofstream("b.pcr") << "second one\n"; }
  { std::ofstream("c.out") << "x\n"; }
  std::vector<std::string> names;
  int count = 0;
  // A blank directory name stands for the current one. The pattern leaves out c.out.
  IOsDirInfo(" ", "*.pcr", names, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"a.pcr", "b.pcr"}));
  // The source comes first, and the existing target is overwritten.
  IOsCopyFile("b.pcr", "a.pcr");
  EXPECT_EQ(WKitLastError(), ErrNone);
  EXPECT_EQ(Lines("a.pcr"), std::vector<std::string>{"second one"});
  long long size = 0;
  std::array<int, 6> changed{};
  IOsFileInfo("a.pcr", size, changed);
  // "second one" has 10 characters and the newline makes 11.
  EXPECT_EQ(size, 11);
  EXPECT_GE(changed[0], 2024);
  IOsCopyFile("missing.pcr", "d.pcr");
  EXPECT_EQ(WKitLastError(), ErrNoFile);
  EXPECT_FALSE(std::filesystem::exists("d.pcr"));
  IOsDeleteFile("a.pcr");
  EXPECT_FALSE(std::filesystem::exists("a.pcr"));
  // Deleting a file that is already gone counts as success.
  IOsDeleteFile("a.pcr");
  EXPECT_EQ(WKitLastError(), ErrNone);
  IOsFileInfo("a.pcr", size, changed);
  // A size of -1 tells a missing file from an empty one.
  EXPECT_EQ(size, -1);
}

TEST_F(Os, EnvironmentCommandLineAndClock) {
  ::setenv("QUARVEL_KIT_TEST", "/opt/quarvel", 1);
  std::string value;
  IOsVariable("QUARVEL_KIT_TEST  ", value);
  EXPECT_EQ(value, "/opt/quarvel");
  ::unsetenv("QUARVEL_KIT_TEST");
  // The variable is now unset, and value still holds the earlier text, so the call has to clear
  // it.
  IOsVariable("QUARVEL_KIT_TEST", value);
  EXPECT_EQ(value, "");
  EXPECT_EQ(InfoOpSystem(OsKind), OsLinux);
  EXPECT_EQ(InfoOpSystem(OsSeparator), '/');
  // Month, day and the time fields start outside their valid ranges, so a value the calls failed
  // to set would fail the checks.
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
  IOsDate(year, month, day);
  IOsTime(hour, minute, second);
  EXPECT_GE(year, 2024);
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31);
  // The limit of 61 allows for a leap second, which is numbered 60.
  EXPECT_TRUE(hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 61);
}

}  // namespace
