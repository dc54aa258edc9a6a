#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "runtime_system.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace fs = std::filesystem;
using namespace runtime_iostat;
namespace ru = runtime_units;

namespace {

const ru::open_options unformatted{.form = "unformatted"};
const ru::open_options stream{.access = "stream"};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> read_all_lines(int unit) {
  std::vector<std::string> lines;
  std::string line;
  while (ru::read_line(unit, line) == iostat_ok) lines.push_back(line);
  return lines;
}

// Each test works in a fresh temporary directory, removed afterwards together
// with whatever units the test left open.
class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = suite_testing::scratch_path();
    start_dir = fs::current_path();
  }
  void TearDown() override {
    ru::close_all_units();
    fs::current_path(start_dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // The names in the directory, hidden temporaries included.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir, start_dir;
};

// ---------------------------------------------------------------- formatted records

TEST_F(Units, LinesRoundTrip) {
  const std::vector<std::string> lines{"first", "", "  blanks  ", std::string(10000, 'x'), "\tlast"};
  ASSERT_EQ(ru::open(10, path("a.txt"), {.status = "new"}), iostat_ok);
  for (const auto& line : lines) EXPECT_EQ(ru::write_line(10, line), iostat_ok);
  ASSERT_EQ(ru::rewind(10), iostat_ok);
  EXPECT_EQ(read_all_lines(10), lines);
  std::string line = "stale";
  EXPECT_EQ(ru::read_line(10, line), iostat_end);
  EXPECT_EQ(line, "");
  EXPECT_EQ(ru::read_line(10, line), iostat_end);
  EXPECT_EQ(ru::close(10), iostat_ok);
  std::string expected;
  for (const auto& l : lines) expected += l + "\n";
  EXPECT_EQ(slurp(path("a.txt")), expected);
}

TEST_F(Units, LineEndsOnInput) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"a\r\nb\r\n\r\nc", {"a", "b", "", "c"}},
      {"one\ntwo\n", {"one", "two"}},
      {"no line end", {"no line end"}},
      {"", {}},
      {"\n", {""}},
      {"mid\rdle\r\n", {"mid\rdle"}},
  };
  for (const auto& c : cases) {
    spit(path("in.txt"), c.content);
    ASSERT_EQ(ru::open(11, path("in.txt"), {.status = "old", .action = "read"}), iostat_ok);
    EXPECT_EQ(read_all_lines(11), c.lines) << c.content;
    EXPECT_EQ(ru::close(11), iostat_ok);
  }
}

TEST_F(Units, PromptWithoutLineEnd) {
  ASSERT_EQ(ru::open(12, path("p.txt"), {.status = "replace"}), iostat_ok);
  EXPECT_EQ(ru::write_no_advance(12, "Enter code: "), iostat_ok);
  EXPECT_EQ(ru::write_line(12, "abc"), iostat_ok);
  EXPECT_EQ(ru::write_no_advance(12, "tail"), iostat_ok);
  EXPECT_EQ(slurp(path("p.txt")), "Enter code: abc\ntail");
  EXPECT_EQ(ru::close(12), iostat_ok);
}

TEST_F(Units, StandardUnits) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(ru::write_no_advance(6, "prompt> "), iostat_ok);
  EXPECT_EQ(ru::write_line(6, " => message"), iostat_ok);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "prompt>  => message\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ru::write_line(0, "error line"), iostat_ok);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error line\n");

  std::string line;
  EXPECT_EQ(ru::read_line(6, line), iostat_wrong_action);
  EXPECT_EQ(ru::write_line(5, "x"), iostat_wrong_action);
  EXPECT_EQ(ru::backspace(6), iostat_io_error);
  // Standard input read from a file put in its place.
  spit(path("stdin.txt"), "typed\r\nanswer\n");
  const int saved = dup(0);
  const int fd = ::open(path("stdin.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  dup2(fd, 0);
  ::close(fd);
  EXPECT_EQ(read_all_lines(5), (std::vector<std::string>{"typed", "answer"}));
  dup2(saved, 0);
  ::close(saved);
  std::clearerr(stdin);
}

TEST_F(Units, BackspaceOverLines) {
  spit(path("b.txt"), "one\ntwo\nthree");
  ASSERT_EQ(ru::open(13, path("b.txt"), {.status = "old"}), iostat_ok);
  std::string line;
  EXPECT_EQ(ru::backspace(13), iostat_ok);  // at the start: nothing happens
  ru::read_line(13, line);
  ru::read_line(13, line);
  EXPECT_EQ(ru::backspace(13), iostat_ok);
  ru::read_line(13, line);
  EXPECT_EQ(line, "two");
  ru::backspace(13);
  ru::backspace(13);
  ru::read_line(13, line);
  EXPECT_EQ(line, "one");
  // The last line has no line end; after the end of file, backspace steps back
  // before the end only, so a read meets the end again.
  ru::read_line(13, line);
  ru::read_line(13, line);
  EXPECT_EQ(line, "three");
  EXPECT_EQ(ru::read_line(13, line), iostat_end);
  EXPECT_EQ(ru::backspace(13), iostat_ok);
  EXPECT_EQ(ru::read_line(13, line), iostat_end);
  ru::backspace(13);
  ru::backspace(13);
  ru::read_line(13, line);
  EXPECT_EQ(line, "three");
  EXPECT_EQ(ru::close(13), iostat_ok);
}

TEST_F(Units, SequentialWriteEndsTheFile) {
  // A write after reading ends the file after the written record; backspacing
  // over written records lets the next writes replace them.
  spit(path("s.txt"), "a\nb\nc\n");
  ASSERT_EQ(ru::open(14, path("s.txt"), {.status = "old"}), iostat_ok);
  std::string line;
  ru::read_line(14, line);
  EXPECT_EQ(ru::write_line(14, "X"), iostat_ok);
  EXPECT_EQ(ru::write_line(14, "Y"), iostat_ok);
  EXPECT_EQ(ru::write_line(14, "Z"), iostat_ok);
  EXPECT_EQ(ru::backspace(14), iostat_ok);
  EXPECT_EQ(ru::backspace(14), iostat_ok);
  EXPECT_EQ(ru::write_line(14, "W"), iostat_ok);
  EXPECT_EQ(ru::read_line(14, line), iostat_end);
  ASSERT_EQ(ru::close(14), iostat_ok);
  EXPECT_EQ(slurp(path("s.txt")), "a\nX\nW\n");

  // Reading to the end, backspacing, then writing appends.
  ASSERT_EQ(ru::open(14, path("s.txt"), {.status = "old"}), iostat_ok);
  read_all_lines(14);
  ru::backspace(14);
  ru::write_line(14, "end");
  ASSERT_EQ(ru::close(14), iostat_ok);
  EXPECT_EQ(slurp(path("s.txt")), "a\nX\nW\nend\n");

  // Rewinding and writing leaves only what was written.
  ASSERT_EQ(ru::open(14, path("s.txt"), {.status = "old"}), iostat_ok);
  ru::read_line(14, line);
  ru::rewind(14);
  ru::write_line(14, "only");
  ASSERT_EQ(ru::close(14), iostat_ok);
  EXPECT_EQ(slurp(path("s.txt")), "only\n");
}

TEST_F(Units, LongFilesAcrossTheWriteBuffer) {
  // Lines of uneven lengths over several of the unit's 32 KiB buffers: the
  // positions of backspace, rewind and the replacement of an original that a
  // unit read partway must hold wherever a buffer ends.
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; expected.size() < 100000; ++i) {
    lines.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i * 7919 % 61), 'a' + i % 26));
    expected += lines.back() + "\n";
  }
  // New file: write all, step back over the last two, write them again; read back.
  ASSERT_EQ(ru::open(15, path("long.txt"), {.status = "new"}), iostat_ok);
  for (const auto& line : lines) ASSERT_EQ(ru::write_line(15, line), iostat_ok);
  ru::backspace(15);
  ru::backspace(15);
  ru::write_line(15, lines[lines.size() - 2]);
  ru::write_line(15, lines.back());
  ASSERT_EQ(ru::rewind(15), iostat_ok);
  EXPECT_EQ(read_all_lines(15), lines);
  ASSERT_EQ(ru::close(15), iostat_ok);
  EXPECT_EQ(slurp(path("long.txt")), expected);

  // An original read past the first buffer and then written goes on in its
  // temporary from there; the original stays until the close.
  const std::size_t kept = lines.size() * 2 / 3;
  ASSERT_EQ(ru::open(15, path("long.txt"), {.status = "old"}), iostat_ok);
  std::string line;
  for (std::size_t i = 0; i < kept; ++i) ru::read_line(15, line);
  EXPECT_EQ(line, lines[kept - 1]);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(ru::write_line(15, "new " + std::to_string(i)), iostat_ok);
  EXPECT_EQ(slurp(path("long.txt")), expected);
  ASSERT_EQ(ru::close(15), iostat_ok);
  std::string after;
  for (std::size_t i = 0; i < kept; ++i) after += lines[i] + "\n";
  for (int i = 0; i < 3000; ++i) after += "new " + std::to_string(i) + "\n";
  EXPECT_EQ(slurp(path("long.txt")), after);
  EXPECT_EQ(entries(), std::vector<std::string>{"long.txt"});
}

// ---------------------------------------------------------------- unformatted records

TEST_F(Units, RecordsInteroperateWithCompiledLayout) {
  const std::string fixture = std::string(SUITE_TEST_DATA) + "/units_gfortran_records.bin";
  ASSERT_EQ(ru::open(20, fixture, {.status = "old", .form = "unformatted", .action = "read"}), iostat_ok);
  std::int32_t i = 0;
  float f = 0;
  double d = 0;
  EXPECT_EQ(ru::read_items(20, i, f, d), iostat_ok);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 2.25);
  std::string text(8, ' ');
  std::array<std::int32_t, 3> counts{};
  EXPECT_EQ(ru::read_items(20, text, counts), iostat_ok);
  EXPECT_EQ(text, "ABCDEFGH");
  EXPECT_EQ(counts, (std::array<std::int32_t, 3>{1, -2, 300000}));
  std::vector<char> empty{'x'};
  EXPECT_EQ(ru::read_record(20, empty), iostat_ok);
  EXPECT_TRUE(empty.empty());
  std::vector<double> halves(100);
  EXPECT_EQ(ru::read_items(20, halves), iostat_ok);
  EXPECT_EQ(halves[0], 0.5);
  EXPECT_EQ(halves[99], 50.0);
  std::vector<char> none;
  EXPECT_EQ(ru::read_record(20, none), iostat_end);
  EXPECT_EQ(ru::close(20), iostat_ok);

  // The same records written here give the same bytes.
  ASSERT_EQ(ru::open(21, path("r.bin"), unformatted), iostat_ok);
  EXPECT_EQ(ru::write_items(21, std::int32_t{42}, 1.5f, 2.25), iostat_ok);
  EXPECT_EQ(ru::write_items(21, std::string("ABCDEFGH"), std::array<std::int32_t, 3>{1, -2, 300000}),
            iostat_ok);
  EXPECT_EQ(ru::write_items(21), iostat_ok);
  EXPECT_EQ(ru::write_items(21, halves), iostat_ok);
  ASSERT_EQ(ru::close(21), iostat_ok);
  EXPECT_EQ(slurp(path("r.bin")), slurp(fixture));
}

TEST_F(Units, RecordBackspaceAndShortReads) {
  ASSERT_EQ(ru::open(22, path("r.bin"), unformatted), iostat_ok);
  for (std::int32_t k = 1; k <= 3; ++k) ru::write_items(22, k, std::vector<float>(k, 0.5f * k));
  EXPECT_EQ(ru::backspace(22), iostat_ok);
  std::int32_t k = 0;
  std::vector<float> values(3);
  EXPECT_EQ(ru::read_items(22, k, values), iostat_ok);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(values, std::vector<float>(3, 1.5f));
  ru::backspace(22);
  ru::backspace(22);
  // A record may hold more than is read, not less.
  EXPECT_EQ(ru::read_items(22, k), iostat_ok);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(ru::read_items(22, k, values, k), iostat_short_record);
  EXPECT_EQ(ru::read_items(22, k), iostat_end);
  ru::backspace(22);
  EXPECT_EQ(ru::read_items(22, k), iostat_end);
  ru::rewind(22);
  EXPECT_EQ(ru::backspace(22), iostat_ok);
  EXPECT_EQ(ru::read_items(22, k), iostat_ok);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(ru::close(22), iostat_ok);
}

TEST_F(Units, DamagedRecords) {
  const std::vector<std::string> damaged{
      std::string("\x08\x00\x00\x00"
                  "abcd",
                  8),  // ends inside the data
      std::string("\x04\x00\x00\x00"
                  "abcd"
                  "\x05\x00\x00\x00",
                  12),             // markers disagree
      std::string("\x04\x00", 2),  // ends inside a marker
      std::string("\xf0\xff\xff\xff"
                  "abcd",
                  8),  // sub-records
  };
  for (const auto& content : damaged) {
    spit(path("bad.bin"), content);
    ASSERT_EQ(ru::open(23, path("bad.bin"), {.status = "old", .form = "unformatted"}), iostat_ok);
    std::vector<char> bytes;
    std::string message;
    EXPECT_EQ(ru::read_record(23, bytes, &message), iostat_bad_record) << message;
    EXPECT_FALSE(message.empty());
    ru::close(23);
  }
}

// ---------------------------------------------------------------- stream access

TEST_F(Units, StreamBytesAndPositions) {
  ASSERT_EQ(ru::open(30, path("s.bin"), stream), iostat_ok);
  EXPECT_EQ(ru::inquire_unit(30).form, "unformatted");
  std::int64_t pos = 0;
  EXPECT_EQ(ru::inquire_position(30, pos), iostat_ok);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(ru::write_items(30, std::int32_t{0x01020304}, std::string("TEXT")), iostat_ok);
  EXPECT_EQ(ru::inquire_position(30, pos), iostat_ok);
  EXPECT_EQ(pos, 9);
  std::int64_t left = -1;
  EXPECT_EQ(ru::inquire_bytes_left(30, left), iostat_ok);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(ru::set_position(30, 3), iostat_ok);
  EXPECT_EQ(ru::inquire_bytes_left(30, left), iostat_ok);
  EXPECT_EQ(left, 6);
  EXPECT_EQ(ru::inquire_bytes_left(6, left), iostat_wrong_mode);
  // Writes overwrite in place and keep what follows.
  EXPECT_EQ(ru::set_position(30, 6), iostat_ok);
  EXPECT_EQ(ru::write_bytes(30, std::string("ee")), iostat_ok);
  EXPECT_EQ(ru::flush(30), iostat_ok);
  EXPECT_EQ(slurp(path("s.bin")), std::string("\x04\x03\x02\x01TeeT", 8));
  ru::rewind(30);
  std::int32_t value = 0;
  std::string text(4, ' ');
  EXPECT_EQ(ru::read_items(30, value, text), iostat_ok);
  EXPECT_EQ(value, 0x01020304);
  EXPECT_EQ(text, "TeeT");
  std::array<char, 1> byte{};
  EXPECT_EQ(ru::read_bytes(30, byte), iostat_end);
  EXPECT_EQ(ru::set_position(30, 0), iostat_bad_specifier);
  EXPECT_EQ(ru::backspace(30), iostat_wrong_mode);
  EXPECT_EQ(ru::close(30), iostat_ok);
}

// A unit written line after line is checked afresh once it is closed, or
// connected again for reading only or for unformatted records.
TEST_F(Units, WrittenUnitsAreCheckedAgainWhenReconnected) {
  ASSERT_EQ(ru::open(42, path("c.txt")), iostat_ok);
  EXPECT_EQ(ru::write_line(42, "a"), iostat_ok);
  EXPECT_EQ(ru::write_line(42, "b"), iostat_ok);
  ASSERT_EQ(ru::close(42), iostat_ok);
  EXPECT_EQ(ru::write_line(42, "c"), iostat_bad_unit);
  ASSERT_EQ(ru::open(42, path("c.txt"), {.action = "read"}), iostat_ok);
  EXPECT_EQ(ru::write_line(42, "c"), iostat_wrong_action);
  ASSERT_EQ(ru::close(42), iostat_ok);
  ASSERT_EQ(ru::open(42, path("c.txt"), unformatted), iostat_ok);
  EXPECT_EQ(ru::write_line(42, "c"), iostat_wrong_mode);
  ASSERT_EQ(ru::close(42), iostat_ok);
  EXPECT_EQ(slurp(path("c.txt")), "a\nb\n");
}

TEST_F(Units, TransfersMustMatchFormAndAccess) {
  ASSERT_EQ(ru::open(31, path("t.txt")), iostat_ok);
  ASSERT_EQ(ru::open(32, path("u.bin"), unformatted), iostat_ok);
  ASSERT_EQ(ru::open(33, path("s.bin"), stream), iostat_ok);
  std::vector<char> bytes;
  std::string line;
  std::int64_t pos;
  EXPECT_EQ(ru::write_record(31, bytes), iostat_wrong_mode);
  EXPECT_EQ(ru::read_bytes(31, bytes), iostat_wrong_mode);
  EXPECT_EQ(ru::write_line(32, "x"), iostat_wrong_mode);
  EXPECT_EQ(ru::write_bytes(32, bytes), iostat_wrong_mode);
  EXPECT_EQ(ru::inquire_position(32, pos), iostat_wrong_mode);
  EXPECT_EQ(ru::read_line(33, line), iostat_wrong_mode);
  EXPECT_EQ(ru::read_record(33, bytes), iostat_wrong_mode);

  ASSERT_EQ(ru::open(34, path("w.txt"), {.action = "write"}), iostat_ok);
  ASSERT_EQ(ru::write_line(34, "x"), iostat_ok);
  EXPECT_EQ(ru::read_line(34, line), iostat_wrong_action);
  ASSERT_EQ(ru::open(35, path("w.txt"), {.action = "read"}), iostat_open_failed);
  ru::close(34);
  ASSERT_EQ(ru::open(35, path("w.txt"), {.action = "read"}), iostat_ok);
  EXPECT_EQ(ru::write_line(35, "x"), iostat_wrong_action);
  EXPECT_EQ(ru::read_line(35, line), iostat_ok);
  EXPECT_EQ(line, "x");
}

// ---------------------------------------------------------------- connection

TEST_F(Units, OpenStatuses) {
  spit(path("there"), "old\n");
  struct Case {
    std::string file;
    ru::open_options options;
    int expected;
  };
  const std::vector<Case> cases{
      {"missing", {.status = "old"}, iostat_open_failed},
      {"there", {.status = "new"}, iostat_open_failed},
      {"there", {.status = "old"}, iostat_ok},
      {"there", {.status = "unknown"}, iostat_ok},
      {"there", {.status = "replace"}, iostat_ok},
      {"created_new", {.status = "new"}, iostat_ok},
      {"created_unknown", {.status = "unknown"}, iostat_ok},
      {"created_replace", {.status = "replace"}, iostat_ok},
      {"missing", {.status = "unknown", .action = "read"}, iostat_open_failed},
      {"there", {.status = "OLD  ", .form = "Formatted ", .access = "SEQUENTIAL"}, iostat_ok},
      {"there", {.status = "odd"}, iostat_bad_specifier},
      {"there", {.form = "binary"}, iostat_bad_specifier},
      {"there", {.access = "direct"}, iostat_bad_specifier},
      {"there", {.position = "end"}, iostat_bad_specifier},
      {"there", {.action = "none"}, iostat_bad_specifier},
      {"there", {.status = "scratch"}, iostat_open_failed},
      {"", {.status = "old"}, iostat_open_failed},
      {"   ", {}, iostat_open_failed},
      {".", {}, iostat_open_failed},
  };
  for (const auto& c : cases) {
    std::string message;
    const std::string file = c.file.empty() || c.file[0] == ' ' ? c.file : path(c.file);
    EXPECT_EQ(ru::open(40, file, c.options, &message), c.expected) << c.file << " " << c.options.status;
    EXPECT_EQ(message.empty(), c.expected == iostat_ok) << message;
    ru::close(40);
  }
  for (const char* created : {"created_new", "created_unknown", "created_replace"})
    EXPECT_TRUE(runtime_system::file_exists(path(created))) << created;
  EXPECT_FALSE(runtime_system::file_exists(path("missing")));
  EXPECT_EQ(slurp(path("there")), "");  // the "replace" case emptied it

  for (int unit : {-1, 500}) {
    EXPECT_EQ(ru::open(unit, path("x")), iostat_bad_unit);
    EXPECT_EQ(ru::close(unit), iostat_bad_unit);
    EXPECT_EQ(ru::write_line(unit, "x"), iostat_bad_unit);
    EXPECT_FALSE(ru::unit_opened(unit));
    EXPECT_FALSE(ru::inquire_unit(unit).opened);
  }
  EXPECT_EQ(ru::open(499, path("x")), iostat_ok);
  EXPECT_EQ(ru::write_line(41, "x"), iostat_bad_unit);  // not open
  EXPECT_EQ(ru::close(41), iostat_ok);                  // closing it is harmless
  EXPECT_EQ(ru::close(499, "forget"), iostat_bad_specifier);
}

// A symbolic link that leads to no file is not written through; the refusal
// names why the file cannot be made, not the system's "File exists": the
// folder of the file the links lead to is missing or is a file, the file it
// names does not exist, or the links go round. The link stays as it was.
TEST_F(Units, ALinkToNoFileIsRefusedWithItsReason) {
  spit(path("plain"), "a file\n");
  fs::create_symlink(path("missing/x.log"), path("chained"));
  fs::create_symlink(path("loop_b"), path("loop_a"));
  fs::create_symlink(path("loop_a"), path("loop_b"));
  const struct {
    const char* target;  // relative to the scratch folder, or absolute
    std::string reason;
  } cases[] = {
      {"missing/x.log", "it is a symbolic link to \"" + path("missing/x.log") + "\", whose folder \"" +
                            path("missing") + "\" does not exist"},
      {"plain/x.log", "it is a symbolic link to \"" + path("plain/x.log") + "\", whose folder \"" + path("plain") +
                          "\" is not a folder"},
      {"gone.log", "it is a symbolic link to \"" + path("gone.log") +
                       "\", which does not exist, and no file is created through a link"},
      {"chained", "it is a symbolic link to \"" + path("missing/x.log") + "\", whose folder \"" + path("missing") +
                      "\" does not exist"},
      {"loop_a", "it is a symbolic link in a loop of links"},
  };
  for (const auto& c : cases) {
    for (const char* status : {"unknown", "replace", "new"}) {
      SCOPED_TRACE(std::string(c.target) + " " + status);
      fs::remove(path("out.log"));
      fs::create_symlink(c.target[0] == '/' ? c.target : path(c.target), path("out.log"));
      std::string message;
      EXPECT_EQ(ru::open(70, path("out.log"), {.status = status}, &message), iostat_open_failed);
      EXPECT_EQ(message, "cannot create \"" + path("out.log") + "\": " + c.reason);
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path("out.log"))));
    }
  }
  EXPECT_FALSE(fs::exists(path("missing")) || fs::exists(path("gone.log")));
}

TEST_F(Units, OneFileOneUnit) {
  spit(path("f.txt"), "1\n2\n3\n");
  ASSERT_EQ(ru::open(50, path("f.txt"), {.status = "old"}), iostat_ok);
  std::string message;
  EXPECT_EQ(ru::open(51, path("f.txt"), {.status = "old"}, &message), iostat_open_failed);
  EXPECT_NE(message.find("unit 50"), std::string::npos) << message;
  EXPECT_FALSE(ru::unit_opened(51));
  // Re-opening the unit on its own file, however spelt, changes nothing.
  std::string line;
  ru::read_line(50, line);
  fs::current_path(dir);
  EXPECT_EQ(ru::open(50, "sub\\..\\.\\f.txt", {.status = "old"}), iostat_ok);
  ru::read_line(50, line);
  EXPECT_EQ(line, "2");
  // Re-opening on another file closes the first, committing what was written.
  ru::write_line(50, "changed");
  EXPECT_EQ(ru::open(50, "g.txt"), iostat_ok);
  EXPECT_EQ(slurp(path("f.txt")), "1\n2\nchanged\n");
  EXPECT_FALSE(ru::inquire_file(path("f.txt")).opened);
  EXPECT_EQ(ru::inquire_file("g.txt").unit, 50);
}

// Units anywhere in the table, the first and the last among them, are found
// by the file they hold and committed by close_all_units; a unit never named
// is neither open nor refused by close.
TEST_F(Units, UnitsAcrossTheTableAreFoundAndClosedTogether) {
  const std::array<int, 3> numbers{1, 250, ru::max_unit};
  for (int unit : numbers) {
    const std::string name = path("u" + std::to_string(unit) + ".txt");
    spit(name, "old\n");
    ASSERT_EQ(ru::open(unit, name, {.status = "replace"}), iostat_ok) << unit;
    ASSERT_EQ(ru::write_line(unit, "new " + std::to_string(unit)), iostat_ok);
    EXPECT_EQ(ru::inquire_file(name).unit, unit);
  }
  EXPECT_EQ(ru::open(7, path("u250.txt"), {}), iostat_open_failed);
  EXPECT_FALSE(ru::unit_opened(7) || ru::unit_opened(300));
  EXPECT_EQ(ru::close(300), iostat_ok);
  ru::close_all_units();
  for (int unit : numbers) {
    EXPECT_FALSE(ru::unit_opened(unit)) << unit;
    EXPECT_EQ(slurp(path("u" + std::to_string(unit) + ".txt")), "new " + std::to_string(unit) + "\n");
  }
  EXPECT_EQ(entries().size(), numbers.size());
}

TEST_F(Units, Inquire) {
  ASSERT_EQ(ru::open(60, path("sub") + "\\..\\data.bin",
                     {.status = "new", .form = "unformatted", .action = "write"}),
            iostat_ok);
  const ru::unit_inquiry u = ru::inquire_unit(60);
  EXPECT_TRUE(u.opened);
  EXPECT_EQ(u.name, path("sub") + "/../data.bin");
  EXPECT_EQ(u.form, "unformatted");
  EXPECT_EQ(u.access, "sequential");
  EXPECT_EQ(u.action, "write");
  EXPECT_TRUE(ru::unit_opened(60));
  EXPECT_FALSE(ru::unit_opened(61));
  const ru::unit_inquiry closed = ru::inquire_unit(61);
  EXPECT_FALSE(closed.opened);
  EXPECT_EQ(closed.name + closed.form + closed.access + closed.action, "");
  for (int unit : {0, 5, 6}) EXPECT_TRUE(ru::unit_opened(unit)) << unit;
  EXPECT_EQ(ru::inquire_unit(5).action, "read");
  EXPECT_EQ(ru::inquire_unit(6).form, "formatted");

  fs::current_path(dir);
  for (const std::string& name : {path("data.bin"), std::string("data.bin  "), std::string(".\\data.bin")}) {
    const ru::file_inquiry f = ru::inquire_file(name);
    EXPECT_TRUE(f.exists && f.opened) << name;
    EXPECT_EQ(f.unit, 60) << name;
  }
  const ru::file_inquiry missing = ru::inquire_file("none.bin");
  EXPECT_FALSE(missing.exists || missing.opened);
  EXPECT_EQ(missing.unit, -1);
  spit(path("other"), "");
  EXPECT_TRUE(ru::inquire_file("other").exists);
  EXPECT_FALSE(ru::inquire_file("other").opened);
  EXPECT_FALSE(ru::inquire_file("").exists);
}

TEST_F(Units, ScratchFiles) {
  ASSERT_EQ(ru::open(70, "", {.status = "scratch", .form = "unformatted"}), iostat_ok);
  const std::string name = ru::inquire_unit(70).name;
  EXPECT_TRUE(runtime_system::file_exists(name)) << name;
  EXPECT_EQ(ru::inquire_file(name).unit, 70);
  for (std::int32_t k : {3, 1, 2}) ru::write_items(70, k);
  ru::rewind(70);
  std::int32_t k = 0;
  ru::read_items(70, k);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(ru::close(70, "keep"), iostat_ok);
  EXPECT_FALSE(runtime_system::file_exists(name));

  ASSERT_EQ(ru::open(71, "", {.status = "scratch"}), iostat_ok);
  const std::string second = ru::inquire_unit(71).name;
  ru::close_all_units();
  EXPECT_FALSE(ru::unit_opened(71));
  EXPECT_FALSE(runtime_system::file_exists(second));
  EXPECT_TRUE(ru::unit_opened(6));
}

TEST_F(Units, ReopeningAStandardUnit) {
  // In a child process, as the preconnection cannot be restored afterwards.
  EXPECT_EXIT(
      {
        const bool opened = ru::open(0, path("err.txt")) == iostat_ok;
        const bool named = ru::inquire_unit(0).name == path("err.txt");
        ru::write_line(0, "to the file");
        const bool closed = ru::close(0) == iostat_ok && !ru::unit_opened(0);
        std::_Exit(opened && named && closed ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp(path("err.txt")), "to the file\n");
}

// ---------------------------------------------------------------- safe replacement

TEST_F(Units, ReplacementWaitsForClose) {
  struct Case {
    ru::open_options options;
    int lines_read;  // before writing
    std::string after;
  };
  const std::vector<Case> cases{
      {{.status = "old"}, 0, "new\n"},
      {{.status = "unknown", .action = "write"}, 0, "new\n"},
      {{.status = "replace"}, 0, "new\n"},
      {{.status = "old"}, 1, "keep 1\nnew\n"},
      {{.status = "old"}, 2, "keep 1\nkeep 2\nnew\n"},
      {{.status = "unknown", .position = "append"}, 0, "keep 1\nkeep 2\nnew\n"},
  };
  const std::string before = "keep 1\nkeep 2\n";
  for (const auto& c : cases) {
    spit(path("c.pcr"), before);
    chmod(path("c.pcr").c_str(), 0640);
    ASSERT_EQ(ru::open(80, path("c.pcr"), c.options), iostat_ok);
    std::string line;
    for (int i = 0; i < c.lines_read; ++i) ru::read_line(80, line);
    ASSERT_EQ(ru::write_line(80, "new"), iostat_ok);
    ASSERT_EQ(ru::flush(80), iostat_ok);
    EXPECT_EQ(slurp(path("c.pcr")), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"c.pcr"});  // the temporary has no name yet
    ASSERT_EQ(ru::close(80), iostat_ok);
    EXPECT_EQ(slurp(path("c.pcr")), c.after) << c.options.status << " " << c.lines_read;
    EXPECT_EQ(entries(), std::vector<std::string>{"c.pcr"});
    struct stat st;
    ASSERT_EQ(::stat(path("c.pcr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

// A unit written in place (a log) puts each line in the file as it is
// written, so that the file holds the run so far while the program runs and
// when it is stopped: "replace" empties the file at once, "append" goes on
// after what it held, and a failed write keeps the lines before it.
TEST_F(Units, InPlaceLinesAreInTheFileAsTheyAreWritten) {
  struct Case {
    ru::open_options options;
    bool existed;
    std::string before_write, after;
  };
  const std::vector<Case> cases{
      {{.status = "replace", .in_place = true}, true, "", "one\ntwo\n"},
      {{.status = "replace", .in_place = true}, false, "", "one\ntwo\n"},
      {{.status = "unknown", .position = "append", .in_place = true}, true, "old\n", "old\none\ntwo\n"},
      {{.status = "unknown", .position = "append", .in_place = true}, false, "", "one\ntwo\n"},
  };
  for (const Case& c : cases) {
    fs::remove(path("run.log"));
    if (c.existed) spit(path("run.log"), "old\n");
    ASSERT_EQ(ru::open(30, path("run.log"), c.options), iostat_ok) << c.options.status;
    EXPECT_EQ(slurp(path("run.log")), c.before_write) << c.options.status << c.existed;
    ASSERT_EQ(ru::write_line(30, "one"), iostat_ok);
    EXPECT_EQ(slurp(path("run.log")), c.before_write + "one\n") << c.options.status << c.existed;
    ASSERT_EQ(ru::write_line(30, "two"), iostat_ok);
    EXPECT_EQ(slurp(path("run.log")), c.after);
    EXPECT_EQ(entries(), std::vector<std::string>{"run.log"});  // no temporary beside it
    ASSERT_EQ(ru::close(30), iostat_ok);
    EXPECT_EQ(slurp(path("run.log")), c.after);
  }
  // The write that the system refuses is said at once; the lines before it stay.
  fs::remove(path("run.log"));
  const int status = suite_testing::run_with_file_size_limit(4096, [&] {
    if (ru::open(31, path("run.log"), {.status = "replace", .in_place = true}) != iostat_ok) return 10;
    for (int i = 0; i < 3; ++i)
      if (ru::write_line(31, std::string(999, 'a' + char(i))) != iostat_ok) return 11;
    const bool refused = ru::write_line(31, std::string(2000, 'z')) != iostat_ok;
    ru::close(31);
    ru::take_write_failures();
    return refused ? 0 : 12;
  });
  EXPECT_EQ(status, 0);
  const std::string kept = slurp(path("run.log"));
  EXPECT_EQ(kept.substr(0, 3000), std::string(999, 'a') + "\n" + std::string(999, 'b') + "\n" + std::string(999, 'c') + "\n");
}

TEST_F(Units, ReadingAloneLeavesTheOriginal) {
  spit(path("r.txt"), "a\nb\n");
  const auto inode = [&] {
    struct stat st;
    ::stat(path("r.txt").c_str(), &st);
    return st.st_ino;
  };
  const auto original = inode();
  ASSERT_EQ(ru::open(81, path("r.txt"), {.status = "old"}), iostat_ok);
  EXPECT_EQ(read_all_lines(81), (std::vector<std::string>{"a", "b"}));
  ru::rewind(81);
  ru::backspace(81);
  ASSERT_EQ(ru::close(81), iostat_ok);
  EXPECT_EQ(inode(), original);
  EXPECT_EQ(entries(), std::vector<std::string>{"r.txt"});

  // "replace" reads as an empty file, and closing it unwritten leaves it empty.
  ASSERT_EQ(ru::open(81, path("r.txt"), {.status = "replace"}), iostat_ok);
  std::string line;
  EXPECT_EQ(ru::read_line(81, line), iostat_end);
  EXPECT_EQ(slurp(path("r.txt")), "a\nb\n");
  ASSERT_EQ(ru::close(81), iostat_ok);
  EXPECT_EQ(slurp(path("r.txt")), "");
}

TEST_F(Units, StreamReplacementKeepsTheWholeFile) {
  spit(path("m.bin"), "0123456789");
  ASSERT_EQ(ru::open(82, path("m.bin"), {.status = "old", .access = "stream"}), iostat_ok);
  std::array<char, 3> three{};
  ru::set_position(82, 4);
  ru::read_bytes(82, three);
  EXPECT_EQ(std::string(three.data(), 3), "345");
  ru::write_bytes(82, std::string("ab"));
  std::int64_t pos = 0;
  ru::inquire_position(82, pos);
  EXPECT_EQ(pos, 9);
  ru::flush(82);
  EXPECT_EQ(slurp(path("m.bin")), "0123456789");
  ASSERT_EQ(ru::close(82), iostat_ok);
  EXPECT_EQ(slurp(path("m.bin")), "012345ab89");
}

TEST_F(Units, CloseWithDelete) {
  spit(path("d.txt"), "x\n");
  ASSERT_EQ(ru::open(83, path("d.txt"), {.status = "old"}), iostat_ok);
  ru::write_line(83, "y");
  EXPECT_EQ(ru::close(83, "DELETE"), iostat_ok);
  EXPECT_TRUE(entries().empty());
  ASSERT_EQ(ru::open(83, path("n.txt"), {.status = "new"}), iostat_ok);
  EXPECT_EQ(ru::close(83, "delete"), iostat_ok);
  EXPECT_TRUE(entries().empty());
}

TEST_F(Units, ExitCommitsAndAFailedRunKeepsTheOriginal) {
  spit(path("e.txt"), "old\n");
  EXPECT_EXIT(
      {
        ru::open(90, path("e.txt"), {.status = "old"});
        ru::write_line(90, "half");
        std::_Exit(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(slurp(path("e.txt")), "old\n");
  EXPECT_EXIT(
      {
        ru::open(90, path("e.txt"), {.status = "replace"});
        ru::write_line(90, "whole");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp(path("e.txt")), "whole\n");
}

}  // namespace

// ---------------------------------------------------------------- failed writes and stale temporaries

namespace {

using suite_testing::run_with_file_size_limit;

// The number of a process that has ended.
pid_t ended_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

// A unit on which a write failed is never committed: the file it replaces
// keeps its old contents, a file it created is removed, no temporary stays,
// and closing reports the file and the reason, which the program's end
// names again.
TEST_F(Units, AFailedWriteIsNeverCommitted) {
  struct Case {
    ru::open_options options;
    bool existed;
  };
  const std::vector<Case> cases{{{.status = "replace"}, true},
                                {{.status = "old"}, true},
                                {{.status = "unknown", .position = "append"}, true},
                                {{.status = "new"}, false},
                                {{.status = "replace", .form = "unformatted"}, true},
                                {{.status = "replace", .access = "stream"}, true}};
  const std::string good = "the good file\n";
  for (const Case& c : cases) {
    fs::remove(path("f.txt"));
    if (c.existed) spit(path("f.txt"), good);
    const int status = run_with_file_size_limit(4096, [&] {
      if (ru::open(20, path("f.txt"), c.options) != iostat_ok) return 10;
      const std::string block(1000, 'x');
      // the fifth block crosses the limit; the writes after it could land
      // again below it once the buffer is gone, as on a disk that frees space
      bool refused = false;
      for (int i = 0; i < 8; ++i) {
        const int ios = c.options.form == "unformatted" ? ru::write_record(20, block)
                        : c.options.access == "stream"  ? ru::write_bytes(20, block)
                                                        : ru::write_line(20, block);
        refused = ru::flush(20) != iostat_ok || ios != iostat_ok || refused;
      }
      std::string iomsg;
      const int closed = ru::close(20, "keep", &iomsg);
      const auto failures = ru::take_write_failures();
      std::ofstream(path("report")) << closed << "\n" << iomsg << "\n" << failures.size() << "\n";
      return refused ? 0 : 11;
    });
    const std::string where = c.options.status + " " + c.options.form + c.options.access;
    ASSERT_EQ(status, 0) << where;
    if (c.existed)
      EXPECT_EQ(slurp(path("f.txt")), good) << where;
    else
      EXPECT_FALSE(fs::exists(path("f.txt"))) << where;
    std::istringstream report(slurp(path("report")));
    int closed = 0;
    std::string iomsg;
    std::size_t failures = 0;
    report >> closed >> std::ws;
    std::getline(report, iomsg);
    report >> failures;
    EXPECT_EQ(closed, iostat_io_error) << where;
    EXPECT_NE(iomsg.find("f.txt"), std::string::npos) << iomsg;
    EXPECT_NE(iomsg.find("File too large"), std::string::npos) << iomsg;
    EXPECT_EQ(failures, 1u) << where;
    fs::remove(path("report"));
    EXPECT_EQ(entries(), c.existed ? std::vector<std::string>{"f.txt"} : std::vector<std::string>{}) << where;
  }
  // The program's end closes what is open, names the file on standard error
  // and turns success into failure. Standard error is a pipe, which the limit
  // of the file sizes does not cut, whatever the length of the file's path.
  spit(path("g.txt"), good);
  int error_pipe[2];
  ASSERT_EQ(pipe(error_pipe), 0);
  const int status = run_with_file_size_limit(100, [&] {
    dup2(error_pipe[1], 2);
    ru::open(21, path("g.txt"), {.status = "replace"});
    ru::write_line(21, std::string(1000, 'y'));
    return ru::exit_status(0);
  });
  close(error_pipe[1]);
  std::string said;
  std::array<char, 4096> buffer;
  for (ssize_t n; (n = read(error_pipe[0], buffer.data(), buffer.size())) > 0;) said.append(buffer.data(), n);
  close(error_pipe[0]);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(slurp(path("g.txt")), good);
  EXPECT_NE(said.find("g.txt"), std::string::npos) << said;
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
}

// A failed run's end abandons its units: the files being replaced keep their
// old contents and no temporary is left beside them.
TEST_F(Units, AbandonedUnitsLeaveTheOldFiles) {
  spit(path("a.txt"), "old\n");
  ASSERT_EQ(ru::open(30, path("a.txt"), {.status = "replace"}), iostat_ok);
  ru::write_line(30, "half");
  ru::abandon_all_units();
  EXPECT_FALSE(ru::unit_opened(30));
  EXPECT_EQ(slurp(path("a.txt")), "old\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"a.txt"});
}

// One abandoned unit of a failed run leaves its file as it was before the
// run, also when the run made the file, and the other units as they are.
TEST_F(Units, AnAbandonedUnitLeavesItsFileAsItWas) {
  spit(path("old.txt"), "old\n");
  ASSERT_EQ(ru::open(30, path("old.txt"), {.status = "replace"}), iostat_ok);
  ASSERT_EQ(ru::open(31, path("new.txt"), {.status = "replace"}), iostat_ok);
  ASSERT_EQ(ru::open(32, path("listing.txt"), {.status = "replace"}), iostat_ok);
  for (const int unit : {30, 31, 32}) ru::write_line(unit, "written");
  ru::abandon_unit(30);
  ru::abandon_unit(31);
  ru::abandon_unit(33);  // not open: nothing to do
  EXPECT_FALSE(ru::unit_opened(30) || ru::unit_opened(31));
  ASSERT_EQ(ru::close(32), iostat_ok);
  EXPECT_EQ(slurp(path("old.txt")), "old\n");
  EXPECT_EQ(slurp(path("listing.txt")), "written\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"listing.txt", "old.txt"}));
}

// A writer killed while it replaces files leaves them as they were and no
// temporary beside them, whatever its units were doing: written and flushed,
// turned from reading to writing, or just opened.
TEST_F(Units, AKilledWriterLeavesNoTemporary) {
  for (const char* name : {"a.out", "b.pcr", "c.sum"}) spit(path(name), std::string("old ") + name + "\n");
  const pid_t child = fork();
  if (child == 0) {
    ru::open(40, path("a.out"), {.status = "replace"});
    for (int i = 0; i < 20000; ++i) ru::write_line(40, "a line of the listing");
    ru::flush(40);
    std::string line;
    ru::open(41, path("b.pcr"), {.status = "old"});
    ru::read_line(41, line);
    ru::write_line(41, "new");
    ru::flush(41);
    ru::open(42, path("c.sum"), {.status = "replace"});
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(entries(), (std::vector<std::string>{"a.out", "b.pcr", "c.sum"}));
  EXPECT_EQ(slurp(path("a.out")), "old a.out\n");
  EXPECT_EQ(slurp(path("b.pcr")), "old b.pcr\n");
}

// A job lists a folder once, at its first replacement there: the stale
// temporaries of a file seen then are removed when that file is replaced
// later in the job, and one left after the listing is removed by the next
// job (once every unit was closed).
TEST_F(Units, StaleTemporariesAreFoundOncePerJob) {
  for (const char* name : {"a.out", "b.out"}) spit(path(name), "old\n");
  const std::string dead = std::to_string(ended_process());
  const std::string stale_b = ".b.out." + dead + ".AbC123", late_b = ".b.out." + dead + ".LaTe01";
  spit(path(stale_b), "t");
  ASSERT_EQ(ru::open(40, path("a.out"), {.status = "replace"}), iostat_ok);
  spit(path(late_b), "t");
  ASSERT_EQ(ru::open(41, path("b.out"), {.status = "replace"}), iostat_ok);
  EXPECT_FALSE(fs::exists(path(stale_b)));
  ASSERT_EQ(ru::close(41), iostat_ok);
  ASSERT_EQ(ru::close(40), iostat_ok);
  ASSERT_EQ(ru::open(42, path("b.out"), {.status = "replace"}), iostat_ok);
  ASSERT_EQ(ru::close(42), iostat_ok);
  EXPECT_EQ(entries(), (std::vector<std::string>{"a.out", "b.out"}));
}

// Replacing a file first removes the temporaries that killed writers of the
// same file left; those of live writers, locked ones and those of other files
// stay.
TEST_F(Units, StaleTemporariesOfTheSameFileAreRemoved) {
  spit(path("x.out"), "old\n");
  const std::string dead = std::to_string(ended_process());
  const std::string stale = ".x.out." + dead + ".AbC123";
  const std::string live = ".x.out." + std::to_string(getppid()) + ".AbC123";
  const std::string locked = ".x.out." + std::to_string(ended_process()) + ".LoCk99";
  const std::string mine_stale = ".x.out." + std::to_string(getpid()) + ".OwN000";
  const std::vector<std::string> kept{".x.out.AbC123", ".x.out.dat." + dead + ".AbC123", ".y.out." + dead + ".AbC123",
                                      live, locked};
  for (const std::string& name : kept) spit(path(name), "t");
  spit(path(stale), "t");
  spit(path(mine_stale), "t");
  const int lock = ::open(path(locked).c_str(), O_RDONLY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  // The other writer's lock is held by another open file description.
  ASSERT_EQ(ru::open(31, path("x.out"), {.status = "replace"}), iostat_ok);
  ru::write_line(31, "new");
  // Its own temporary is unnamed while it is written: none of the names is new.
  std::vector<std::string> before = kept;
  before.push_back("x.out");
  std::sort(before.begin(), before.end());
  EXPECT_EQ(entries(), before);
  spit(path("z.out"), "old\n");
  ASSERT_EQ(ru::open(32, path("z.out"), {.status = "replace"}), iostat_ok);
  ASSERT_EQ(ru::close(32), iostat_ok);
  ASSERT_EQ(ru::close(31), iostat_ok);
  ::close(lock);
  EXPECT_EQ(slurp(path("x.out")), "new\n");
  std::vector<std::string> expected = kept;
  expected.push_back("x.out");
  expected.push_back("z.out");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
}
