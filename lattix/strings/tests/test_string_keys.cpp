/*
 * Checks the search for keywords in a list of lines, with the text, numbers or values with
 * deviations that follow them, and the counting and reading of lines in a file. The search
 * functions share a cursor counted from 1: it marks where the search starts, moves to the matching
 * line, and stays put when nothing matches. To find the next occurrence a caller must therefore
 * advance it by one. The file tests depend on the exact lines of keywords.cfl in the test data
 * directory.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "latx_string_utilities.h"

namespace lsu = latx_string_utilities;

namespace {

const std::string keywords_file = std::string(SUITE_TEST_DATA) + "/keywords.cfl";

// A line list of 80-character lines.
std::vector<std::string> line_list(std::initializer_list<const char*> lines) {
  std::vector<std::string> list;
  for (const char* line : lines) list.push_back(lsu::fit_width(line, 80));
  return list;
}

// Built before main runs, so fit_width must not depend on a global of another source file that is
// initialised at run time. The cursor values expected below are 1-based positions in this list:
// the cell lines are 3 and 5.
const std::vector<std::string> cell_lines =
    line_list({"! CELL 1 2 3", "# comment", "   cell 5.1 5.2 5.3 90 90 90", "", "Cell 4 4 4 90 90 120"});

}  // namespace

TEST(ReadKeyValue, SkipsCommentsAndMovesFirst) {
  std::array<float, 8> reals{};
  std::array<int, 8> ints{};
  int count = 0;
  int first = 1;
  std::string rest(40, ' ');
  lsu::read_key_value(cell_lines, first, 99, "CELL", reals, ints, count, '#', &rest);
  EXPECT_EQ(first, 3);
  ASSERT_EQ(count, 6);
  EXPECT_FLOAT_EQ(reals[1], 5.2f);
  EXPECT_EQ(ints[5], 90);
  EXPECT_EQ(lsu::trim(rest), "5.1 5.2 5.3 90 90 90");

  first += 1;  // the next occurrence
  lsu::read_key_value(cell_lines, first, 99, "cell", reals, ints, count, '#');
  EXPECT_EQ(first, 5);
  EXPECT_FLOAT_EQ(reals[5], 120.0f);

  first = 1;  // without "#" as comment character the comment line is searched too
  lsu::read_key_value(cell_lines, first, 2, "comment", reals, ints, count);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(count, 0);
}

TEST(ReadKeyValue, NotFoundAndFailures) {
  // The sevens show that a failed search clears the count and the numbers instead of leaving old
  // values behind.
  std::array<float, 4> reals{7, 7, 7, 7};
  std::array<int, 4> ints{7, 7, 7, 7};
  int count = 7;
  int first = 1;
  lsu::read_key_value(cell_lines, first, 2, "cell", reals, ints, count, '#');
  EXPECT_EQ(first, 1);  // line 3 lies beyond the window
  EXPECT_EQ(count, 0);
  EXPECT_EQ(reals[0], 0.0f);

  // The 5.1 before the bad word is still counted, so a count above zero does not mean success; the
  // flag has to be checked too.
  const auto bad = line_list({"cell 5.1 x"});
  lsu::read_key_value(bad, first, 1, "cell", reals, ints, count);
  EXPECT_TRUE(lsu::err_string);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(count, 1);

  const auto alone = line_list({"x", "cell"});
  lsu::read_key_value(alone, first, 2, "cell", reals, ints, count);
  // A keyword with nothing after it is no error here. The flag is still set from the call before,
  // so read_key_value must clear it itself.
  EXPECT_FALSE(lsu::err_string);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(count, 0);
}

TEST(ReadKeyStr, RestKeepsItsLettersAndMatchesInsideWords) {
  const auto lines = line_list({"Title  My Structure ", "subtitle x", "SPGR  P 21/c"});
  std::string rest(30, ' ');
  int first = 1;
  lsu::read_key_str(lines, first, 3, "title", rest);
  // Compared without a trim: the string of 30 blanks is cut to the length of the text found.
  EXPECT_EQ(rest, "My Structure");
  EXPECT_EQ(first, 1);
  first = 2;
  lsu::read_key_str(lines, first, 3, "title", rest);
  EXPECT_EQ(lsu::trim(rest), "x");
  EXPECT_EQ(first, 2);
  first = 0;  // a cursor below 1 starts at the first line
  lsu::read_key_str(lines, first, 3, "spgr", rest);
  EXPECT_EQ(lsu::trim(rest), "P 21/c");
  EXPECT_EQ(first, 3);
  first = 1;
  lsu::read_key_str(lines, first, 3, "atom", rest);
  EXPECT_EQ(rest, "");
  EXPECT_EQ(first, 1);
}

TEST(ReadKeyStrval, NumbersOnlyWhenAsked) {
  const auto lines = line_list({"SPGR  P 21/c", "wave 1.54 1.544"});
  std::string rest(30, ' ');
  std::array<float, 4> reals{7, 7, 7, 7};
  std::array<int, 4> ints{7, 7, 7, 7};
  int count = 7;
  int first = 1;
  lsu::read_key_strval(lines, first, 2, "spgr", rest, reals, ints, &count);
  EXPECT_EQ(lsu::trim(rest), "P 21/c");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(reals[0], 0.0f);
  EXPECT_EQ(ints[0], 0);
  EXPECT_EQ(first, 1);

  lsu::read_key_strval(lines, first, 2, "wave", rest, reals, ints, &count);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(count, 2);
  EXPECT_FLOAT_EQ(reals[1], 1.544f);
}

TEST(ReadKeyValuestd, ValuesWithDeviations) {
  const auto lines = line_list({"cell 5.123(4) 90", "cell"});
  std::array<float, 4> values{};
  std::array<float, 4> sigmas{};
  int count = 0;
  int first = 1;
  lsu::read_key_valuestd(lines, first, 2, "cell", values, sigmas, count);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(count, 2);
  EXPECT_FLOAT_EQ(values[0], 5.123f);
  EXPECT_FLOAT_EQ(values[1], 90.0f);
  // The digit in parentheses counts units of the last decimal: 5.123(4) has three decimals, so the
  // deviation is 4 * 0.001 = 0.004.
  EXPECT_NEAR(sigmas[0], 0.004f, 1e-8f);
  EXPECT_EQ(sigmas[1], 0.0f);

  // Unlike read_key_value, this reader treats a keyword without values as an error.
  first = 2;
  lsu::read_key_valuestd(lines, first, 2, "cell", values, sigmas, count);
  EXPECT_TRUE(lsu::err_string);
  EXPECT_EQ(lsu::trim(lsu::err_string_mess), "Blank line");
  EXPECT_EQ(first, 2);
}

// With a marker, the lines before it are counted: "END" gives 6 of the 8 lines, and "Title " gives
// 0 because the first line starts with it. A file that does not exist also gives 0, so the count
// alone cannot tell it from an empty one.
TEST(NumberLines, CountsAndMarkers) {
  int n = -1;
  lsu::number_lines(keywords_file, n);
  EXPECT_EQ(n, 8);
  lsu::number_lines(keywords_file, n, "END");
  EXPECT_EQ(n, 6);
  lsu::number_lines(keywords_file, n, "Title ");
  EXPECT_EQ(n, 0);
  lsu::number_lines(keywords_file, n, " ");
  EXPECT_EQ(n, 0);
  lsu::number_lines(std::string(SUITE_TEST_DATA) + "/no_such_file.cfl", n);
  EXPECT_EQ(n, 0);
}

TEST(ReadingLines, LinesAtTheElementWidth) {
  // The length of the existing elements sets the width: longer lines are cut to 12 characters and
  // shorter ones padded. The x filling shows that elements past the end of the file are blanked as
  // well.
  std::vector<std::string> lines(10, std::string(12, 'x'));
  lsu::reading_lines(keywords_file, 10, lines);
  EXPECT_FALSE(lsu::err_string);
  EXPECT_EQ(lines[0], "Title  My St");
  EXPECT_EQ(lines[5], std::string(12, ' '));
  EXPECT_EQ(lines[7], "after end   ");
  EXPECT_EQ(lines[8], std::string(12, ' '));  // beyond the end of the file
  EXPECT_EQ(lines[9], std::string(12, ' '));

  lsu::reading_lines("x.cfl", 1, lines);
  EXPECT_TRUE(lsu::err_string);
  EXPECT_EQ(lsu::err_string_mess, lsu::fit_width("The filex.cfl does not exist ", 150));
}
