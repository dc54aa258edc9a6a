/*
 * Checks the system layer of the run time against the operating system: command line, environment,
 * clocks, started programs, paths, the suite's folders and memory pages. Expected values come from
 * direct system or standard library calls, or from small files and scripts made in a scratch
 * directory. Some tests share a fixture that puts the working directory back. Others change state
 * of the whole process as well: TZ is restored, while the command line and the test's own
 * environment variables stay as last set.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "runtime_system.h"
#include "suite_testing.h"

namespace fs = std::filesystem;
namespace rs = runtime_system;

namespace {

// A fresh temporary directory for the test, removed afterwards.
class System : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = suite_testing::scratch_path();
    start_dir = fs::current_path();
  }
  void TearDown() override {
    // FilesAndDirectories moves into its scratch directory; without this step a later test in the
    // same process would resolve relative paths from there.
    fs::current_path(start_dir);
  }
  fs::path dir, start_dir;
};

// True once the file exists, polling for at most five seconds.
bool appears(const fs::path& file) {
  // A program started without waiting hands back no exit code, so the file it makes is the sign
  // that it ran.
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(SystemCommandLine, ArgumentsAndWholeLine) {
  // With no arguments at all, not even a program name, the count is 0 and not -1.
  rs::set_command_line(0, nullptr);
  EXPECT_EQ(rs::command_argument_count(), 0);
  EXPECT_EQ(rs::get_command_argument(0), "");
  const char* argv[] = {"qvrun", "cycle file", "data.dat"};
  rs::set_command_line(3, argv);
  // The count leaves out the program name, so three entries give 2, and the valid indices run from
  // 0 to 2. An index outside them gives an empty string.
  EXPECT_EQ(rs::command_argument_count(), 2);
  EXPECT_EQ(rs::get_command_argument(0), "qvrun");
  EXPECT_EQ(rs::get_command_argument(1), "cycle file");
  EXPECT_EQ(rs::get_command_argument(2), "data.dat");
  EXPECT_EQ(rs::get_command_argument(3), "");
  EXPECT_EQ(rs::get_command_argument(-1), "");
  // The entries are joined by single blanks without quotes, so the blank inside "cycle file" looks
  // like any separator.
  EXPECT_EQ(rs::get_command(), "qvrun cycle file data.dat");
  // A new call replaces the earlier arguments instead of adding to them.
  rs::set_command_line(1, argv);
  EXPECT_EQ(rs::command_argument_count(), 0);
  EXPECT_EQ(rs::get_command(), "qvrun");
}

TEST(SystemEnvironment, SetEmptyAndMissing) {
  setenv("SYSTEM_TEST_VALUE", "C:\\quarvel dir", 1);
  setenv("SYSTEM_TEST_EMPTY", "", 1);
  unsetenv("SYSTEM_TEST_MISSING");
  EXPECT_EQ(rs::get_environment_variable("SYSTEM_TEST_VALUE"), "C:\\quarvel dir");
  // A variable set to nothing gives an empty string, one that is not set gives no value; callers
  // can tell the two apart.
  EXPECT_EQ(rs::get_environment_variable("SYSTEM_TEST_EMPTY"), "");
  EXPECT_EQ(rs::get_environment_variable("SYSTEM_TEST_MISSING"), std::nullopt);
  EXPECT_EQ(rs::get_environment_variable(""), std::nullopt);
}

TEST(SystemClock, DateAndTimeAgreeWithTheSystemClock) {
  // The bounds from the clock the routine reads: std::time reads a coarser one, which can still
  // show the last second just after the routine's clock has passed into the next.
  const auto seconds_now = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec;
  };
  // The two readings enclose the call, so the time it reports must lie between them, in whole
  // seconds.
  const std::time_t before = seconds_now();
  const rs::date_time now = rs::date_and_time();
  const std::time_t after = seconds_now();
  const auto& v = now.values;
  EXPECT_GE(v[0], 2024);
  EXPECT_TRUE(v[1] >= 1 && v[1] <= 12 && v[2] >= 1 && v[2] <= 31);
  // The offset from universal time is in minutes, positive to the east.
  EXPECT_TRUE(v[3] >= -14 * 60 && v[3] <= 14 * 60);
  // A second of 60 is let through for a leap second.
  EXPECT_TRUE(v[4] >= 0 && v[4] <= 23 && v[5] >= 0 && v[5] <= 59 && v[6] >= 0 && v[6] <= 60);
  EXPECT_TRUE(v[7] >= 0 && v[7] <= 999);
  // The local fields less the offset give universal time.
  std::tm fields{};
  fields.tm_year = v[0] - 1900;
  fields.tm_mon = v[1] - 1;
  fields.tm_mday = v[2];
  fields.tm_hour = v[4];
  fields.tm_min = v[5];
  fields.tm_sec = v[6];
  // timegm takes the fields as universal time, so the offset has to come off: 05:30 local at +330
  // minutes less 19800 seconds is 00:00.
  const std::time_t utc = timegm(&fields) - 60 * v[3];
  EXPECT_TRUE(utc >= before && utc <= after) << utc - before;
  char date[16], time[16];
  // The texts must come from the same reading as the numbers: eight digits for the date, and for
  // the time a form such as 093005.042.
  std::snprintf(date, sizeof date, "%04d%02d%02d", v[0], v[1], v[2]);
  std::snprintf(time, sizeof time, "%02d%02d%02d.%03d", v[4], v[5], v[6], v[7]);
  EXPECT_EQ(now.date, date);
  EXPECT_EQ(now.time, time);
}

TEST(SystemClock, ZoneText) {
  const char* saved = std::getenv("TZ");
  // Copied because setenv below may invalidate the text that getenv points to.
  const std::string old = saved ? saved : "";
  struct Case {
    const char* tz;
    int offset;
    const char* zone;
  };
  // A TZ text counts hours west of Greenwich as positive, opposite to the offset reported:
  // "IST-5:30" is 5 * 60 + 30 = 330 minutes and "+0530", "NST3:30" is -210 and "-0330".
  for (const Case& c : {Case{"UTC0", 0, "+0000"}, Case{"IST-5:30", 330, "+0530"}, Case{"BRT3", -180, "-0300"},
                        Case{"NST3:30", -210, "-0330"}}) {
    setenv("TZ", c.tz, 1);
    const rs::date_time now = rs::date_and_time();
    EXPECT_EQ(now.values[3], c.offset) << c.tz;
    EXPECT_EQ(now.zone, c.zone) << c.tz;
  }
  // A variable that was not set is removed again, since an empty TZ does not mean the same as
  // none.
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  // Makes the C library take up the restored zone at once.
  tzset();
}

TEST(SystemClock, CpuTimeAdvances) {
  const double start = rs::cpu_time();
  EXPECT_GE(start, 0.0);
  // Volatile keeps the compiler from dropping the sum, which is there to use processor time.
  volatile double sum = 0;
  double now = start;
  // Processor time may advance in steps, so the work goes on until a reading differs from the
  // first. The bound on i ends the loop if the clock stands still.
  for (int i = 0; now <= start && i < 100000000; ++i) {
    sum = sum + 1.0 / (i + 1);
    if (i % 1000 == 0) now = rs::cpu_time();
  }
  EXPECT_GT(now, start);
  EXPECT_LT(now - start, 1.0);
}

TEST(SystemClock, ElapsedSecondsNeverGoBackAndFollowTheSteadyClock) {
  const auto steady = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  const double before = steady();
  double last = rs::elapsed_seconds();
  for (int i = 0; i < 10000; ++i) {
    const double now = rs::elapsed_seconds();
    ASSERT_GE(now, last);
    last = now;
  }
  // Both clocks must share their zero point, not just their rate: the last value has to lie
  // between two direct readings. The microsecond on each side allows for rounding in the
  // conversion to seconds.
  EXPECT_GE(last, before - 1.0e-6);
  EXPECT_LE(last, steady() + 1.0e-6);
}

TEST(SystemPrograms, WaitedExitCodes) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int code;
  };
  const std::vector<Case> cases{
      {"/bin/true", {}, 0},
      {"/bin/false", {}, 1},
      {"true", {}, 0},  // found on PATH
      {"/bin/sh", {"-c", "exit 7"}, 7},
      {"/bin/sh", {"-c", "kill -9 $$"}, 128 + 9},
  };
  for (const auto& c : cases) {
    int code = -99;
    EXPECT_TRUE(rs::execute_program(c.program, c.args, true, &code)) << c.program;
    EXPECT_EQ(code, c.code) << c.program;
  }
  // A program that cannot be started gives false and leaves the code alone. One that starts and
  // fails gives true with its nonzero code, as /bin/false does above.
  int code = -99;
  EXPECT_FALSE(rs::execute_program("/no/such/program", {}, true, &code));
  EXPECT_FALSE(rs::execute_program("no_such_program_anywhere", {}, true, &code));
  EXPECT_EQ(code, -99);
}

TEST_F(System, ArgumentsReachTheProgramVerbatim) {
  // Holds blanks, quotes, a backslash and characters that a shell would expand or act on; passed
  // through a shell, it would not arrive as it stands.
  const std::string tricky = "a b; echo $HOME `id` $(id) | & > < * ? ' \" \\ ~";
  int code = -1;
  // test(1) compares its operands: equal only if the argument arrived whole and unchanged.
  ASSERT_TRUE(rs::execute_program("test", {tricky, "=", tricky}, true, &code));
  EXPECT_EQ(code, 0);
  // The counterpart with a shortened operand: test ends with 1, so the 0 above does come from
  // equal arguments.
  ASSERT_TRUE(rs::execute_program("test", {tricky, "=", "a b; echo"}, true, &code));
  EXPECT_EQ(code, 1);
  // The file must appear under exactly this name, with the blanks, the semicolon and the star as
  // plain characters.
  const fs::path file = dir / "name with spaces; $(rm -rf x) *";
  ASSERT_TRUE(rs::execute_program("touch", {file.string()}, true, &code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(System, ProgramOutputGoesToAFile) {
  const std::string tricky = "a b; $(id) > x | y";
  const fs::path out = dir / "out file; $(id)";
  {
    std::FILE* f = std::fopen(out.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The old text is the longer one, so any part of it left behind would show after the new line.
    std::fputs("old content that is longer than the new one\n", f);
    std::fclose(f);
  }
  int code = -1;
  ASSERT_TRUE(rs::execute_program_to_file("printf", {"%s\n", tricky}, out.string(), &code));
  EXPECT_EQ(code, 0);
  std::FILE* f = std::fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char text[128] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(text, got), tricky + "\n");  // replaced, not appended to
  // The exit status of the program comes back; a failing one still wrote its file.
  ASSERT_TRUE(rs::execute_program_to_file("/bin/sh", {"-c", "echo part; exit 3"}, (dir / "part").string(), &code));
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(fs::exists(dir / "part"));
  code = -99;
  // Two ways to fail before the program runs: the program is not found, or the output file cannot
  // be made because its folder does not exist. Both leave the code as it was.
  EXPECT_FALSE(rs::execute_program_to_file("no_such_program_anywhere", {}, (dir / "none").string(), &code));
  EXPECT_FALSE(rs::execute_program_to_file("true", {}, (dir / "no_dir" / "out").string(), &code));
  EXPECT_EQ(code, -99);
}

TEST_F(System, UnwaitedProgramsLeaveNoZombie) {
  // A child of the test's own, to be waited for after the unwaited starts.
  pid_t own;
  char* own_argv[] = {const_cast<char*>("/bin/true"), nullptr};
  ASSERT_EQ(posix_spawn(&own, "/bin/true", nullptr, nullptr, own_argv, environ), 0);

  // Without waiting, the result tells only whether the program started, so /bin/false counts as a
  // success and a missing program still does not.
  EXPECT_TRUE(rs::execute_program("/bin/true", {}, false));
  EXPECT_TRUE(rs::execute_program("/bin/false", {}, false));
  EXPECT_FALSE(rs::execute_program("/no/such/program", {}, false));
  const fs::path mark = dir / "started";
  EXPECT_TRUE(rs::execute_program("touch", {mark.string()}, false));
  EXPECT_TRUE(appears(mark));

  int status = -1;
  // The test's own child must still be there to collect. If the unwaited starts had reaped any
  // child at hand, or had set SIGCHLD to be ignored, this call would fail.
  EXPECT_EQ(waitpid(own, &status, 0), own);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Nothing else was ever a child of this process.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  // ECHILD means that no children are left, whereas a child still running would have made the call
  // above return 0.
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(System, FilesAndDirectories) {
  const std::string d = dir.string();
  fs::create_directory(dir / "sub");
  std::FILE* f = std::fopen((dir / "sub" / "f.dat").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // One file directly in the directory, with the backslash as a character of its name.
  f = std::fopen((dir / "a\\b_c.cif").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A backslash separates folders; a name that is there as given, and a name
  // beside it, keep theirs.
  EXPECT_EQ(rs::native_path("C:\\data\\run\\x.pcr"), "C:/data/run/x.pcr");
  EXPECT_EQ(rs::native_path("a/b\\c"), "a/b/c");
  EXPECT_EQ(rs::native_path(d + "\\sub\\f.dat"), d + "/sub/f.dat");
  EXPECT_EQ(rs::native_path(d + "/sub\\new\\x.pcr"), d + "/sub/new/x.pcr");
  // Only the separators change; "." and ".." are not resolved, and the path need not exist.
  EXPECT_EQ(rs::native_path("none\\..\\.\\x.pcr"), "none/.././x.pcr");
  EXPECT_EQ(rs::native_path(d + "/a\\b_c.cif"), d + "/a\\b_c.cif");
  EXPECT_EQ(rs::native_path(d + "/a\\b_c_report.txt"), d + "/a\\b_c_report.txt");
  EXPECT_TRUE(rs::file_exists(d + "/a\\b_c.cif"));
  // With a folder "a" present the two readings compete. The name that exists as given still wins,
  // but the report, which does not exist, now goes into the folder.
  fs::create_directory(dir / "a");
  EXPECT_EQ(rs::native_path(d + "/a\\b_c.cif"), d + "/a\\b_c.cif");
  EXPECT_EQ(rs::native_path(d + "/a\\b_c_report.txt"), d + "/a/b_c_report.txt");
  EXPECT_TRUE(rs::file_exists(d + "\\sub\\f.dat"));
  // Each of the two queries answers for its own sort: a folder is not a file, and further down a
  // file is not a folder.
  EXPECT_FALSE(rs::file_exists(d + "/sub"));
  EXPECT_FALSE(rs::file_exists(d + "/sub/none"));
  EXPECT_TRUE(rs::directory_exists(d + "\\sub"));
  EXPECT_FALSE(rs::directory_exists(d + "/sub/f.dat"));
  EXPECT_FALSE(rs::directory_exists(""));

  ASSERT_TRUE(rs::change_directory(d + "\\sub"));
  // Both sides are compared in resolved form, because the scratch path may lead through symbolic
  // links.
  EXPECT_EQ(fs::path(rs::current_directory()), fs::canonical(dir / "sub"));
  EXPECT_TRUE(rs::file_exists("f.dat"));
  // A failed change leaves the working directory where it was.
  EXPECT_FALSE(rs::change_directory(d + "/none"));
  EXPECT_EQ(fs::path(rs::current_directory()), fs::canonical(dir / "sub"));
}

// A copy of the helper program at place in a layout of folders: what it finds
// of the suite's folders and of the programs named (started by bare name).
struct Found {
  std::string bin, data, program;
  int status = -1;
};

Found found_from(const fs::path& place, const std::string& name) {
  fs::create_directories(place.parent_path());
  // The helper is copied because its own place in the layout is what decides the folders it finds.
  fs::copy_file(SUITE_FOLDERS_PROGRAM, place, fs::copy_options::overwrite_existing);
  suite_testing::program_run how;
  how.output = (place.parent_path() / "found.txt").string();
  // The scratch "path" folder comes first, so a script there is found before the system's
  // programs. This relies on scratch_path() giving the same directory each time within a test.
  how.set = {"PATH=" + (suite_testing::scratch_path() / "path").string() + ":/usr/bin:/bin"};
  EXPECT_EQ(suite_testing::run_program(place.string(), {name}, how), 0);
  std::istringstream lines(suite_testing::read_file(how.output));
  Found f;
  for (std::string line; std::getline(lines, line);) {
    // Each line is a key, one blank and the value, which may hold further blanks. The blank is
    // required: without it the second substr would start beyond the end and throw. A key that is
    // not reported leaves its default, such as status -1.
    const std::string key = line.substr(0, line.find(' ')), value = line.substr(key.size() + 1);
    if (key == "bin") f.bin = value;
    else if (key == "data") f.data = value;
    else if (key == "found") f.program = value;
    else if (key == "status") f.status = std::stoi(value);
  }
  return f;
}

// A shell script that ends with the exit code.
void script(const fs::path& file, int code) {
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // is made executable and run.
  std::ofstream(file) << "#!/bin/sh\nexit " << code << "\n";
  fs::permissions(file, fs::perms::owner_all);
}

// An installed program finds the data beside its bin folder and its fellow
// programs beside itself before those of PATH; a program of a build tree finds
// the tree's share/quarvel above it; with neither there is no data folder, and
// a name found nowhere is not started.
TEST(SystemFiles, TheSuitesFoldersAreFoundFromTheRunningProgram) {
  const fs::path dir = fs::canonical(suite_testing::scratch_path());
  // The two scripts share a name but end with 3 and 7, so the status tells which of them was
  // started.
  script(dir / "path" / "fellow", 3);
  script(dir / "prefix" / "bin" / "fellow", 7);
  fs::create_directories(dir / "prefix" / "share" / "quarvel");
  fs::create_directories(dir / "tree" / "share" / "quarvel");
  // This share folder has no quarvel in it, so a bare share must not be taken for the data folder.
  fs::create_directories(dir / "lone" / "share");

  const Found installed = found_from(dir / "prefix" / "bin" / "program", "fellow");
  EXPECT_EQ(installed.bin, (dir / "prefix" / "bin").string() + "/");
  EXPECT_EQ(installed.data, (dir / "prefix" / "share" / "quarvel").string() + "/");
  EXPECT_EQ(installed.program, (dir / "prefix" / "bin" / "fellow").string());
  EXPECT_EQ(installed.status, 7);

  // The program lies two folders below the root of the tree, so the search has to climb. Nothing
  // named "fellow" lies beside it, and the one on PATH runs and gives 3.
  const Found built = found_from(dir / "tree" / "tools" / "one" / "program", "fellow");
  EXPECT_EQ(built.data, (dir / "tree" / "share" / "quarvel").string() + "/");
  EXPECT_EQ(built.program, (dir / "path" / "fellow").string());
  EXPECT_EQ(built.status, 3);

  const Found alone = found_from(dir / "lone" / "bin" / "program", "no-such-program");
  EXPECT_EQ(alone.data, "");
  EXPECT_EQ(alone.program, "");
  EXPECT_EQ(alone.status, -1);
}

// Pages of a fresh private mapping are in use once written and not before;
// a range that starts and ends inside pages counts those pages.
TEST(SystemMemory, PagesInUseAreThoseWritten) {
  const std::size_t page = rs::page_size();
  ASSERT_GE(page, 4096u);
  const std::size_t pages = 6;
  void* start = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(start, MAP_FAILED);
  char* bytes = static_cast<char*>(start);
  // mmap returns a start on a page boundary, so an offset divided by the page size is the page
  // index: these writes touch pages 1 and 4. One byte is enough to bring a whole page into use.
  bytes[1 * page + 7] = 1;
  bytes[4 * page] = 1;
  EXPECT_EQ(rs::pages_in_use(bytes, pages * page), (std::vector<bool>{false, true, false, false, true, false}));
  // Two bytes, the last of page 0 and the first of page 1, give two entries.
  EXPECT_EQ(rs::pages_in_use(bytes + page - 1, 2), (std::vector<bool>{false, true}));
  EXPECT_EQ(rs::pages_in_use(bytes + 4 * page + 100, 1), std::vector<bool>{true});
  // An empty range covers no page, even though its start lies in one.
  EXPECT_TRUE(rs::pages_in_use(bytes, 0).empty());
  munmap(start, pages * page);
}

}  // namespace
