// Tests of the second kit's program start (never through a shell), file
// services and small helpers.

#include "second_kit.h"
#include "second_kit_testing.h"
#include "gui_kit.h"
#include "gui_testing.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace second_kit;
namespace st = second_kit::testing;
namespace kt = gui::testing;
namespace fs = std::filesystem;

// Exercises the kit's program start, file services, small helpers and wait against real files,
// real processes and the real message queue. SetUp starts the kit, remembers the working directory
// and moves into a scratch one, so the bare file names in the tests, and those passed to started
// programs, resolve there. TearDown goes back to the remembered directory before it resets the
// kit. The working directory belongs to the whole process, so tests of this fixture must not run
// at the same time in one process.
class SecondKitSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    initialize_realwin();
    start_ = fs::current_path();
    fs::current_path(suite_testing::scratch_path());
  }
  void TearDown() override {
    fs::current_path(start_);
    st::Reset();
  }

  // The stream is a temporary, closed at the end of the statement, so the content is on disk
  // before the next kit call reads it.
  static void Write(const std::string& name, const std::string& text = "x\n") { std::ofstream(name) << text; }

  fs::path start_;
};

TEST_F(SecondKitSystem, SpawnStartsTheProgramWithItsArgumentsAsTheyAre) {
  const std::string odd = "a b;touch injected";
  int error = -1;
  // The error starts at -1 so that 0 shows it was written. The files are looked for straight after
  // the call, so with true it must return after the program has ended.
  EXPECT_EQ(spawn("\"/usr/bin/touch\" \"" + odd + "\" plain", true, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(fs::exists(odd));   // one argument, blanks and semicolon included: no shell split it
  EXPECT_TRUE(fs::exists("plain"));
  EXPECT_FALSE(fs::exists("injected"));
  EXPECT_EQ(spawn("touch later", true), 1);  // a program found on the path
  EXPECT_TRUE(fs::exists("later"));
}

TEST_F(SecondKitSystem, ProgramThatCannotStartIsReported) {
  int error = 0;
  EXPECT_EQ(spawn("\"/no/such/program\" file.pcr", false, &error), 0);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(spawn("   ", false, &error), 0);
  EXPECT_EQ(error, 1);
  // Without an error pointer the failure goes to a message box, so the responder must stand ready
  // before the call. The expected text keeps the command's quotes but loses its trailing blanks.
  const kt::Responder responder({{.kind = kt::RespondBox, .button = 1}});
  EXPECT_EQ(spawn("\"/no/such/program\" file.pcr   ", true), 0);
  ASSERT_EQ(responder.seen().size(), 1u);
  EXPECT_EQ(responder.seen()[0].text, "Unable to spawn process: \"/no/such/program\" file.pcr");
}

TEST_F(SecondKitSystem, FilesAreCopiedListedTimedAndDeletedByPattern) {
  Write("nacl.new", "new\n");
  Write("nacl.pcr", "old\n");
  // The target already exists with "old", so reading "new" shows that the copy replaces it.
  EXPECT_TRUE(copy_file("nacl.new", "nacl.pcr"));
  std::ifstream copied("nacl.pcr");
  std::string line;
  std::getline(copied, line);
  EXPECT_EQ(line, "new");
  EXPECT_FALSE(copy_file("missing.new", "x.pcr"));

  Write("peak_1.xy");
  Write("peak_2.XY");
  Write("peak.dat");
  Write("noext");
  Write("b.prf");
  Write("a.PRF");
  // Letter case is ignored in matching, and the names are expected in order although b.prf was
  // written first.
  EXPECT_EQ(get_directory_list("*.prf"), (std::vector<std::string>{"a.PRF", "b.prf"}));
  EXPECT_EQ(get_directory_list("*."), (std::vector<std::string>{"noext"}));
  // Counts peak_1.xy and peak_2.XY; peak.dat lacks the underscore and stays.
  EXPECT_EQ(delete_file("peak_*.xy"), 2);
  EXPECT_FALSE(fs::exists("peak_1.xy"));
  EXPECT_TRUE(fs::exists("peak.dat"));
  EXPECT_EQ(delete_file((suite_testing::scratch_path() / "*.prf").string()), 2);

  const std::chrono::sys_seconds written{std::chrono::sys_days{std::chrono::year{2016} / 5 / 17}};
  // Noon in May keeps the local year at 2016 in whatever time zone the test runs.
  const auto stamp = std::chrono::file_clock::from_sys(written + std::chrono::hours{12});
  fs::last_write_time("peak.dat", stamp);
  FileTime time;
  ASSERT_TRUE(get_file_time("peak.dat", time));
  FileTime later = time;
  fs::last_write_time("peak.dat", stamp + std::chrono::seconds{3});
  ASSERT_TRUE(get_file_time("peak.dat", later));
  EXPECT_NE(later.values, time.values);
  EXPECT_EQ(later.values[6] - time.values[6], 3);
  EXPECT_EQ(time.date.substr(0, 4), "2016");
  EXPECT_FALSE(get_file_time("missing.dat", time));
}

TEST_F(SecondKitSystem, SmallHelpers) {
  EXPECT_EQ(lower_case("Windows Version (2)"), "windows version (2)");
  EXPECT_EQ(upper_case("expo2004.cfg"), "EXPO2004.CFG");
  EXPECT_EQ(rgb(0, 128, 0), 32768);
  // Red is the lowest byte and green the next: 128 * 256 = 32768 above, 255 here.
  EXPECT_EQ(rgb(255, 0, 0), 255);
  EXPECT_EQ(add_bit_3(0, 0, 256), 256);
  // The bits are joined, not summed: 1, 2 and 3 give 3, where adding would give 6.
  EXPECT_EQ(add_bit_3(1, 2, 3), 3);
  no_integer_warning(1, 2, 3, 4);
}

// The wait keeps the program's windows working for its whole time and leaves the messages queued
// for the message loop.
TEST_F(SecondKitSystem, WaitRunsTheEventsAndKeepsTheQueuedMessages) {
  gui::MessageRecord taken;
  // Empties the queue first, so that the poll after the wait can meet the posted message and no
  // earlier one.
  while (gui::WMessagePoll(taken) != gui::MsgNone) {
  }
  gui::WMessagePost(gui::MsgCommand, {.value1 = 4711});
  bool fired = false;
  QTimer::singleShot(50, [&fired] { fired = true; });
  const auto start = std::chrono::steady_clock::now();
  wait(0.3);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(fired) << "a callback due during the wait runs in it";
  EXPECT_GE(waited, 0.299);
  EXPECT_LT(waited, 2.0);
  ASSERT_EQ(gui::WMessagePoll(taken), gui::MsgCommand) << "the message waits for the loop";
  EXPECT_EQ(taken.value1, 4711);
  wait(0.0);
}

}  // namespace
