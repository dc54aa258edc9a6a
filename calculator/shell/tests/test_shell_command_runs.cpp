// The commands of SYST run through the command interpreter, as the user
// wrote them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::count_of;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

// The text of a SYST line is one command text of the interpreter, with its
// redirections, pipes, wildcards, several commands and a change of folder,
// however the line is given: typed, in a keyword file run line by line or
// read whole, where the words were one program and its literal arguments
// ("hello > out.txt" echoed, "cd" not started). A line without a command
// runs none, where it ran the command of the line before it again; a command
// that fails is said and fails the run.
TEST(CommandRuns, SystRunsItsTextThroughTheCommandInterpreter) {
  const std::string lines = "SYST echo hello > out.txt\nSYST ls *.dat | wc -l > count.txt\nSYST echo a; echo b > ab.txt\n"
                            "SYST mkdir sub && cd sub && pwd > where.txt\nSYST touch made.txt\nCMD\n";
  for (const char* way : {"typed", "job.cfl", "job.txt"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("one.dat") << "1\n";
    std::ofstream("two.dat") << "2\n";
    const bool typed = std::string(way) == "typed";
    if (!typed) std::ofstream(way) << lines;
    const int status = typed ? run_tabulon({}, lines + "exit\n0\n") : run_tabulon({way});
    const std::string screen = suite_testing::read_file("screen.txt");
    // The line without a command is refused, in every way but at the keyboard a failure of the run.
    EXPECT_EQ(status, typed ? 0 : 1) << way << "\n" << screen;
    EXPECT_EQ(suite_testing::read_file("out.txt"), "hello\n") << way;
    EXPECT_EQ(suite_testing::read_file("count.txt"), "2\n") << way;
    EXPECT_EQ(suite_testing::read_file("ab.txt"), "b\n") << way;
    EXPECT_TRUE(fs::exists("sub/where.txt")) << way;
    EXPECT_EQ(count_of(screen, "Warning: Argument(s) is(are) mandatory for SYST keyword ..."), 1) << way;
    // made.txt made once: a second touch of the blank line would leave no trace, mkdir of an existing folder would.
    EXPECT_TRUE(fs::exists("made.txt")) << way;
  }
  suite_testing::in_scratch_dir here;
  empty_folder();
  // The blank line after a command runs nothing: mkdir once, no "File exists".
  EXPECT_EQ(run_tabulon({}, "SYST mkdir d1\nCMD\nSYST\nexit\n0\n"), 0);
  std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_EQ(screen.find("exists"), std::string::npos) << screen;
  EXPECT_EQ(count_of(screen, "Warning: Argument(s) is(are) mandatory for SYST keyword ..."), 2) << screen;
  std::ofstream("fail.txt") << "SYST false\nSYST exit 3\n";
  EXPECT_EQ(run_tabulon({"fail.txt"}), 1);
  screen = suite_testing::read_file("screen.txt");
  EXPECT_NE(screen.find("  !! The command false ended in failure (status 1) !!\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  !! The command exit 3 ended in failure (status 3) !!\n"), std::string::npos) << screen;
}

}  // namespace
