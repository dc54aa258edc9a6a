// The commands of SYST run through the command interpreter, as the user
// wrote them; and the log and the record of the typed lines hold the session
// as it goes, so that a session stopped on its way leaves them behind.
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

// The log of a session is the log of that session from its start, and each
// line is in it (and each typed structure line in tabulon.cfl) once it is
// said: a command run on its way sees the session so far, and a session
// stopped by a signal leaves its own log, where tabulon.log and tabulon.cfl
// were written when the program ended only, and a killed session left the
// previous run's log in place.
TEST(CommandRuns, TheLogHoldsTheSessionAsItGoes) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("tabulon.log") << "the log of an earlier run\n";
  std::ofstream("tabulon.cfl") << "CELL 1 1 1\n";
  // The session copies its log and typed lines, then ends itself by a signal
  // to the program that runs the interpreter.
  const int status = run_tabulon({}, "CELL 5 6 7\nWAVE 1.5406\nSYST cp tabulon.log mid.log; cp tabulon.cfl mid.cfl\n"
                                     "SYST kill -TERM $PPID\nZUNIT 4\nexit\n0\n");
  EXPECT_EQ(status, 128 + 15);
  const std::string mid = suite_testing::read_file("mid.log");
  EXPECT_EQ(mid.find("the log of an earlier run"), std::string::npos) << mid;
  EXPECT_NE(mid.find("  >> Input command: CELL 5 6 7\n"), std::string::npos) << mid;
  EXPECT_NE(mid.find("  > WAVELENGTH (A):   1.54060\n"), std::string::npos) << mid;
  EXPECT_NE(mid.find("  >> Input command: SYST CP TABULON.LOG MID.LOG; CP TABULON.CFL MID.CFL\n"), std::string::npos) << mid;
  EXPECT_EQ(suite_testing::read_file("mid.cfl"), "CELL 5 6 7\nWAVE 1.5406\nSYST cp tabulon.log mid.log; cp tabulon.cfl mid.cfl\n");
  // What the stopped session left: its log up to the command that stopped it, its typed lines.
  const std::string log = suite_testing::read_file("tabulon.log");
  EXPECT_EQ(log.find("the log of an earlier run"), std::string::npos) << log;
  EXPECT_NE(log.find("  >> Input command: SYST KILL -TERM $PPID\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("ZUNIT"), std::string::npos) << log;
  EXPECT_NE(suite_testing::read_file("tabulon.cfl").find("SYST kill -TERM $PPID\n"), std::string::npos);
  for (const auto& entry : fs::directory_iterator("."))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary left: " << entry.path();
  // A session that ends well leaves the same log it held on its way, and the
  // documents written through the log channel go on appending to it.
  empty_folder();
  EXPECT_EQ(run_tabulon({}, "CELL 5 6 7\nSYST cp tabulon.log mid.log\nexit\n4\n1\nWAVE 1.5406\nexit\n0\n"), 0);
  const std::string whole = suite_testing::read_file("tabulon.log");
  EXPECT_TRUE(whole.starts_with(suite_testing::read_file("mid.log"))) << whole;
  EXPECT_NE(whole.find("   TABULON keys stored in TABULON_keys.txt file."), std::string::npos) << whole;
  EXPECT_NE(whole.find("  >> Input command: WAVE 1.5406\n"), std::string::npos) << whole;
  EXPECT_NE(suite_testing::read_file("TABULON_keys.txt").find(". CELL"), std::string::npos);
}

}  // namespace
