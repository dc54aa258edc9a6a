// The console build's message layer: message lines, lines with numbers,
// answers from standard input, stops, and the run time of a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "run_messages.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace rm = run_messages;
namespace fs = std::filesystem;

namespace {

// Captures at the level of the standard output descriptor, so stdio text still buffered when the
// call returns is flushed before the capture is read back. GoogleTest allows one capture at a
// time: calls of this helper must not be nested.
template <class Call>
std::string printed(Call call) {
  testing::internal::CaptureStdout();
  call();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

fs::path scratch(const std::string& name) { return suite_testing::scratch_path() / name; }

// A file that cannot be opened gives an empty text, just as an empty file does.
std::string read_file(const fs::path& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Connects standard input (unit 5) to a file holding the answers.
void answers(const std::string& text) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before unit 5 opens it.
  const fs::path file = scratch("answers.txt");
  std::ofstream(file) << text;
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(runtime_units::open(5, file.string(), {.status = "old", .action = "read"}), 0);
}

// A stamp on a given day and time (offset from universal time 0 unless given).
rm::Date_Time_Stamp stamp(int year, int month, int day, int hour, int minute, int second, int millisecond = 0,
                          int offset = 0) {
  // The offset is the fourth value, ahead of the hour: 01:59:59 on 29 March 2026 at +60 becomes
  // {2026, 3, 29, 60, 1, 59, 59, 0}. Seconds therefore have index 6.
  return {year, month, day, offset, hour, minute, second, millisecond};
}

}  // namespace

TEST(Console_Messages, MessageLines) {
  struct Line_Case {
    const char* text;
    const char* line;
  };
  // The prefix is decided on the untrimmed text, and only its first two characters count: "a=b" is
  // left as it is, "ab=c" gets " => ". Trimming takes trailing blanks only, so leading blanks
  // follow the prefix.
  const Line_Case cases[] = {
      {"", "  "},
      {"     ", "  "},
      {" Reading", " =>  Reading"},
      {"Reading", " => Reading"},
      {"   three blanks  ", " =>    three blanks"},
      {"=> own prefix", "=> own prefix"},
      {" => Reading control file *.PCR ...   ", " => Reading control file *.PCR ..."},
      {"x", " => x"},
      {"=", "="},
      {"a=b", "a=b"},
      {"ab=c", " => ab=c"},
  };
  for (const Line_Case& c : cases)
    EXPECT_EQ(printed([&] { rm::Put_Message(c.text); }), std::string(c.line) + "\n") << '"' << c.text << '"';
}

TEST(Console_Messages, LinesWithNumbers) {
  EXPECT_EQ(printed([] { rm::Put_Message_Values(" Number of processed files: ", 12, 0.0f, 1); }),
            " => Number of processed files:      12\n");
  // The "=" in second place selects three blanks instead of " =>"; with the text's own blank that
  // makes four.
  EXPECT_EQ(printed([] { rm::Put_Message_Values(" ===================>>> CYCLE:", 7, 0.0f, 1); }),
            "    ===================>>> CYCLE:       7\n");
  // The text loses its trailing blank, so the seven blanks before the 3 all come from the i8
  // field.
  EXPECT_EQ(printed([] { rm::Put_Message_Values(" => Error allocating ", 3, 0.0f, 1); }),
            "    => Error allocating       3\n");
  EXPECT_EQ(printed([] { rm::Put_Message_Values(" Chi2:", 0, 1.5f, 2); }), " => Chi2:          1.5000\n");
  // "and " keeps its blank and is followed by 16 columns for -2.2500: one plus nine blanks.
  EXPECT_EQ(printed([] { rm::Put_Message_Values(" Cycle", 4, -2.25f, 3); }),
            " => Cycle       4and          -2.2500\n");
  // Modes other than 1 to 3 print the text alone and ignore both numbers.
  for (const int mode : {0, 4})
    EXPECT_EQ(printed([&] { rm::Put_Message_Values(" Text", 1, 1.0f, mode); }), " => Text\n");
  // Unlike Put_Message, an empty text still prints the bare prefix here.
  EXPECT_EQ(printed([] { rm::Put_Message_Values("", 1, 1.0f, 0); }), " =>\n");
}

TEST(Console_Messages, LinesGoToTheMessageUnit) {
  const fs::path log = scratch("messages.log");
  ASSERT_EQ(runtime_units::open(34, log.string(), {.status = "replace", .action = "write"}), 0);
  rm::Message_Unit = 34;
  const std::string shown = printed([] {
    rm::Put_Message(" in the log");
    rm::Put_Message("");
  });
  // Message_Unit is shared by the whole program, so it is set back before unit 34 closes; later
  // tests would otherwise write to a closed unit.
  rm::Message_Unit = rm::Screen_Unit;
  runtime_units::close(34);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(read_file(log), " =>  in the log\n  \n");
  fs::remove(log);
}

TEST(Console_Messages, AnswersFromTheKeyboard) {
  answers("scan.dat\n a much longer answer than the text can hold\n");
  // The ten characters set no limit: the answer shrinks to 8 characters without padding, then
  // grows to hold the whole second line.
  std::string answer(10, 'x');
  rm::Read_Answer(answer);
  EXPECT_EQ(answer, "scan.dat");
  rm::Read_Answer(answer);
  EXPECT_EQ(answer, " a much longer answer than the text can hold");
  // The third read finds no line left. The exit happens in a child process, and the pattern is
  // matched against its standard error.
  EXPECT_EXIT(rm::Read_Answer(answer), testing::ExitedWithCode(1), "end of input");
  runtime_units::close(5);
}

TEST(Console_Messages, StopsEndTheRunAsFailed) {
  // Stop value 0 returns after the message, so this call can run in the test process itself.
  EXPECT_EQ(printed([] { rm::Stop_Warning(" Something odd", 0); }), " =>  Something odd\n");
  const fs::path log = scratch("stop.log");
  const fs::path listing = scratch("stop.out");
  std::ofstream(listing) << "previous listing\n";
  // Units opened and Message_Unit changed in the child process do not affect this one; only the
  // files remain to be checked.
  EXPECT_EXIT(
      {
        runtime_units::open(34, log.string(), {.status = "replace", .action = "write"});
        runtime_units::open(7, listing.string(), {.status = "replace", .action = "write"});
        runtime_units::write_line(7, "half of this run's listing");
        rm::Message_Unit = 34;
        rm::Stop_Warning(" Program interrupted", 1);
      },
      testing::ExitedWithCode(1), "");
  // Stop_Warning repeats the text on the screen unit, so the log holds it once.
  EXPECT_EQ(read_file(log), " =>  Program interrupted\n");  // the log keeps the reason
  EXPECT_EQ(read_file(listing), "previous listing\n");    // the listing being replaced is left alone
  fs::remove(log);
  fs::remove(listing);
}

TEST(Console_Messages, RunClockAcrossDaysAndClockChanges) {
  EXPECT_FLOAT_EQ(rm::Run_Clock_Seconds(stamp(2026, 3, 5, 8, 7, 9), stamp(2026, 3, 5, 8, 9, 14)), 125.0f);
  EXPECT_FLOAT_EQ(rm::Run_Clock_Seconds(stamp(2026, 3, 5, 23, 59, 59, 500), stamp(2026, 3, 6, 0, 0, 0, 250)),
                  0.75f);
  EXPECT_FLOAT_EQ(rm::Run_Clock_Seconds(stamp(2026, 1, 31, 23, 59, 0), stamp(2026, 2, 1, 0, 1, 0)), 120.0f);
  // 2024 is a leap year: 28 February to 1 March is two days, 2 * 86400 seconds.
  EXPECT_FLOAT_EQ(rm::Run_Clock_Seconds(stamp(2024, 2, 28, 12, 0, 0), stamp(2024, 3, 1, 12, 0, 0)), 172800.0f);
  EXPECT_FLOAT_EQ(rm::Run_Clock_Seconds(stamp(2025, 12, 31, 23, 0, 0), stamp(2026, 1, 3, 23, 0, 0)), 259200.0f);
  // Summer time begins: 01:59:59 at +60 minutes is one second before 03:00:00 at +120.
  EXPECT_FLOAT_EQ(rm::Run_Clock_Seconds(stamp(2026, 3, 29, 1, 59, 59, 0, 60), stamp(2026, 3, 29, 3, 0, 0, 0, 120)),
                  1.0f);
}

TEST(Console_Messages, RunTimeLines) {
  // With these two modes nothing may reach the screen.
  EXPECT_EQ(printed([] {
              rm::Write_Cpu_Time(0);
              rm::Write_Cpu_Time(3);
            }),
            "");
  const fs::path out = scratch("run.out"), sum = scratch("run.sum");
  ASSERT_EQ(runtime_units::open(7, out.string(), {.status = "replace", .action = "write"}), 0);
  ASSERT_EQ(runtime_units::open(8, sum.string(), {.status = "replace", .action = "write"}), 0);
  rm::Write_Cpu_Time(1);
  // The seconds may drop below zero here (10 becomes -115), so the elapsed time has to come from
  // plain arithmetic on the stamp, not from a valid clock time.
  rm::Run_Clock_Start_Values[6] -= 125;  // started 125 seconds ago
  const std::string shown = printed([] { rm::Write_Cpu_Time(2); });
  runtime_units::close(7);
  runtime_units::close(8);
  const std::string seconds = std::string(14, ' ') + "CPU Time:   125\\.0\\d\\d seconds\n";
  // 125 / 60 = 2.0833 prints as 2.083; from about 125.01 seconds on it rounds to 2.084.
  const std::string minutes = std::string(23 + 5, ' ') + "2\\.08[34] minutes\n";
  // The screen gets two blank message lines and the " => " prefix; the files get neither prefix
  // nor the same blank lines, hence a second pattern.
  EXPECT_TRUE(std::regex_match(shown, std::regex("  \n  \n => " + seconds + " => " + minutes))) << shown;
  const std::regex listing("\n \n" + seconds + minutes);
  EXPECT_TRUE(std::regex_match(read_file(out), listing)) << read_file(out);
  EXPECT_TRUE(std::regex_match(read_file(sum), listing)) << read_file(sum);
  // Only the year is compared, so time passing between the two readings does not matter.
  EXPECT_EQ(rm::Date_Time_Values[0], rm::Read_Date_Time()[0]);  // the date stamp was filled again
  fs::remove(out);
  fs::remove(sum);
}
