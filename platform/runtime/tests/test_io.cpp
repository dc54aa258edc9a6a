// Formatted and list-directed transfers on units.
#include "runtime_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "suite_testing.h"

namespace fs = std::filesystem;
using namespace runtime_iostat;

namespace {

// Holds only a path; the file appears when a test opens a unit on it with status "replace".
struct TempFile {
  fs::path path = suite_testing::scratch_path() / "file.txt";
};

}  // namespace

TEST(UnitIo, FormattedRecordsWrittenThenReadBack) {
  TempFile f;
  ASSERT_EQ(runtime_units::open(31, f.path.string(), {.status = "replace"}), iostat_ok);
  const std::vector<double> cell{5.4321, 5.4321, 7.1, 90.0, 90.0, 120.0};
  // Each slash in the format ends a record, so this one call writes three lines and the vector
  // supplies the six reals in turn.
  ASSERT_EQ(runtime_io::write_formatted(31, "(A,I5/3F10.4/3F10.3)", "Cell", 7, cell), iostat_ok);
  ASSERT_EQ(runtime_io::write_list(31, 3, 2.5f, "end"), iostat_ok);
  ASSERT_EQ(runtime_units::rewind(31), iostat_ok);

  std::string label(4, ' ');
  int n = 0;
  std::vector<double> back(6);
  ASSERT_EQ(runtime_io::read_formatted(31, "(A4,I5/3F10.4/3F10.3)", label, n, back), iostat_ok);
  EXPECT_EQ(label, "Cell");
  EXPECT_EQ(n, 7);
  // The last three values are written with three decimals, so half a unit of the third decimal is
  // the tolerance.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], cell[i], 5e-4);
  int i3 = 0;
  float x = 0;
  std::string word;
  ASSERT_EQ(runtime_io::read_list(31, i3, x, word), iostat_ok);
  EXPECT_EQ(i3, 3);
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(word, "end");
  // The list-directed line was the fourth and last record, so a further read meets the end of the
  // file.
  EXPECT_EQ(runtime_io::read_list(31, i3), iostat_end);
  runtime_units::close(31);

  // Reads the file with plain C input once the unit is closed, to check the columns themselves: I5
  // puts the 7 after four blanks.
  std::FILE* in = std::fopen(f.path.string().c_str(), "r");
  char line[64] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, in));
  EXPECT_STREQ(line, "Cell    7\n");
  ASSERT_TRUE(std::fgets(line, sizeof line, in));
  EXPECT_STREQ(line, "    5.4321    5.4321    7.1000\n");
  std::fclose(in);
}

TEST(UnitIo, ListReadSpansLinesAndReportsBadFields) {
  TempFile f;
  ASSERT_EQ(runtime_units::open(32, f.path.string(), {.status = "replace"}), iostat_ok);
  runtime_units::write_line(32, "1 2");
  runtime_units::write_line(32, "3, 4.5e1 /");
  runtime_units::write_line(32, "12x");
  runtime_units::rewind(32);
  int a = 0, b = 0, c = 0;
  double d = 0;
  // Four items need two records: 1 and 2 come from the first, 3 and 4.5e1 from the second. The
  // next read then starts at "12x", which is no integer.
  ASSERT_EQ(runtime_io::read_list(32, a, b, c, d), iostat_ok);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, 45.0);
  std::string msg;
  int bad = -1;
  EXPECT_EQ(runtime_io::read_list(32, &msg, bad), iostat_bad_field);
  EXPECT_FALSE(msg.empty());
  runtime_units::close(32);
}

TEST(UnitIo, ErrorsOfTheUnitAndTheFormatAreReported) {
  int v = 0;
  // Unit 77 is not opened in this test, so both directions must report the unit.
  EXPECT_EQ(runtime_io::read_formatted(77, "(I5)", v), iostat_bad_unit);
  EXPECT_EQ(runtime_io::write_formatted(77, "(I5)", 3), iostat_bad_unit);
  TempFile f;
  ASSERT_EQ(runtime_units::open(33, f.path.string(), {.status = "replace"}), iostat_ok);
  // The unit is open here, so the missing closing parenthesis is what gets reported.
  EXPECT_EQ(runtime_io::write_formatted(33, "(I5", 3), iostat_bad_format);
  runtime_units::close(33);
}
