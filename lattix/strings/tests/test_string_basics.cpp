/*
 * Checks the string utilities, which mostly work on blank-padded text of a fixed width: trailing
 * blanks carry no meaning and positions count from 1, with 0 for not found. Many of the routines
 * change their arguments in place, so the tests compare the padded width as well as the content.
 * Errors are kept in the globals err_string and err_string_mess until they are cleared. The test
 * of logical units uses up all the free units and gives them back at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace lsu = latx_string_utilities;

namespace {

std::string blank(std::size_t width) { return std::string(width, ' '); }

}  // namespace

TEST(FixedWidthText, TrimPadAndCompare) {
  EXPECT_EQ(lsu::len_trim("ab  "), 2);
  EXPECT_EQ(lsu::len_trim("   "), 0);
  // every place of the last non-blank in texts of 0 to 40 characters, tabs
  // and NULs not blanks, against a count from the end character by character
  for (std::size_t width = 0; width <= 40; ++width)
    for (std::size_t last = 0; last <= width; ++last)
      for (const char c : {'x', '\t', '\0'}) {
        std::string text = blank(width);
        // The place counts from 1, hence the index one lower; a place of 0 leaves the text blank,
        // with the expected length 0.
        if (last > 0) text[last - 1] = c;
        // Puts blanks between two other characters once the place is above 2, so a search that
        // stops at the first blank would fail.
        if (last > 1) text[0] = 'a';
        EXPECT_EQ(lsu::len_trim(text), static_cast<int>(last)) << width << " " << last;
      }
  // The text moves left and its two leading blanks reappear at the end, so the width stays 5.
  EXPECT_EQ(lsu::adjustl("  ab "), "ab   ");
  EXPECT_EQ(lsu::fit_width("abc", 5), "abc  ");
  EXPECT_EQ(lsu::fit_width("abcdef", 3), "abc");
  std::string target = blank(4);
  lsu::assign_text(target, "abcdef");
  EXPECT_EQ(target, "abcd");
  // Padding does not count in a comparison, but a leading blank does.
  EXPECT_TRUE(lsu::equal_text("ab", "ab    "));
  EXPECT_FALSE(lsu::equal_text(" ab", "ab"));
  EXPECT_EQ(lsu::text_index("a.b.c", "."), 2);
  // The flag searches from the end, yet the position is still counted from the start.
  EXPECT_EQ(lsu::text_index("a.b.c", ".", true), 4);
  EXPECT_EQ(lsu::text_index("abc", "x"), 0);
}

TEST(ErrorState, InitClearsAndMessagesKeepTheirWidthOrAreKeptWhole) {
  lsu::set_err_string(std::string(200, 'x'));
  EXPECT_TRUE(lsu::err_string);
  // The blank message is 150 wide, but a longer one is kept whole and not cut to that.
  EXPECT_EQ(lsu::err_string_mess, std::string(200, 'x'));
  lsu::init_err_string();
  EXPECT_FALSE(lsu::err_string);
  EXPECT_EQ(lsu::err_string_mess, blank(150));
}

TEST(Case, OnlyUnaccentedLettersChangeAndWidthIsKept) {
  EXPECT_EQ(lsu::u_case("abc xyz 1\xc3\xa9  "), "ABC XYZ 1\xc3\xa9  ");
  // The bracket and the at sign lie next to Z and A in the character set, so a range check that is
  // off by one would change them.
  EXPECT_EQ(lsu::l_case("AbC[Z]@"), "abc[z]@");
  EXPECT_EQ(lsu::l_case(blank(3)), blank(3));
  std::string text = "Mixed Case";
  lsu::ucase(text);
  EXPECT_EQ(text, "MIXED CASE");
  lsu::lcase(text);
  EXPECT_EQ(text, "mixed case");
}

TEST(Blanks, PackAndStrip) {
  // The inner blank moves to the end and the two leading ones are lost, so 7 characters become 5.
  EXPECT_EQ(lsu::pack_string("  a b  "), "ab   ");
  EXPECT_EQ(lsu::pack_string("a\tb c"), "a\tbc ");
  EXPECT_EQ(lsu::pack_string("   "), "");
  // Cuts at the last occurrence. The result is as wide as the trimmed text, here 5, and a match in
  // the first column leaves only blanks.
  EXPECT_EQ(lsu::strip_string("a.b.c  ", "."), "a.b  ");
  EXPECT_EQ(lsu::strip_string(".abc", "."), blank(4));
  EXPECT_EQ(lsu::strip_string("abc  ", "x"), "abc");
}

TEST(Substrings, CountsAndPositions) {
  // Occurrences are counted without overlap here, while get_substring_positions below also reports
  // overlapping ones, at 1 and 2 in "aaa".
  EXPECT_EQ(lsu::string_count("aaaa", "aa"), 2);
  EXPECT_EQ(lsu::string_count("a,b,c", ","), 2);
  EXPECT_EQ(lsu::string_count("abc", "  "), 0);

  std::array<int, 4> pos{};
  int n = 0;
  lsu::get_substring_positions("aaa", "aa", pos, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pos[0], 1);
  EXPECT_EQ(pos[1], 2);
  lsu::get_substring_positions("ab  ", " ", pos, n);
  EXPECT_EQ(n, 2);  // a blank matches at every position of the trimmed text
  std::array<int, 2> small{};
  lsu::get_substring_positions("xxxxx", "x", small, n);
  EXPECT_EQ(n, 2);  // the array's size is the limit
}

TEST(Substrings, SeparatorsOutsideQuotes) {
  std::array<int, 8> pos{};
  int n = 0;
  // The comma in column 5 lies inside the quotes and is passed over, which leaves those in columns
  // 2 and 8.
  lsu::get_separator_pos("a,\"b,c\",d", ',', pos, n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pos[0], 2);
  EXPECT_EQ(pos[1], 8);
  lsu::get_separator_pos("a\"b\"c\"d", '"', pos, n);
  ASSERT_EQ(n, 1);  // only closing quotes are compared
  EXPECT_EQ(pos[0], 4);
  lsu::get_separator_pos("a,\"b,c", ',', pos, n);
  EXPECT_EQ(n, 1);  // an open quote hides the rest
}

TEST(Cutst, TakesTheFirstWord) {
  std::string line1 = "  first second  ";
  std::string line2 = blank(3);  // the word comes back whole, whatever line2 held
  int nlong1 = -1;
  int nlong2 = -1;
  lsu::cutst(line1, &nlong1, &line2, &nlong2);
  EXPECT_EQ(line2, "first");
  EXPECT_EQ(nlong2, 5);
  // The rest moves to the left and line1 keeps its 16 characters, so the next call can work on the
  // same text.
  EXPECT_EQ(line1, "second" + blank(10));
  EXPECT_EQ(nlong1, 6);

  lsu::cutst(line1, &nlong1, &line2, &nlong2);
  EXPECT_EQ(line2, "second");
  EXPECT_EQ(line1, blank(16));
  EXPECT_EQ(nlong1, 0);

  lsu::cutst(line1, &nlong1, &line2, &nlong2);
  EXPECT_EQ(nlong1, 0);
  // With no word left, both lengths are 0 and the word is empty, which is how a loop over the
  // words can end.
  EXPECT_EQ(nlong2, 0);
  EXPECT_EQ(line2, "");
}

TEST(EqualSets, RepetitionsAndCounts) {
  const std::vector<std::string> aa{"A ", "A "};
  const std::vector<std::string> ab{"A ", "B ", "C "};
  const std::vector<std::string> wide{"A  ", "B  "};
  // Every text of the first list is found in the second, though B has no partner; with the lists
  // swapped B is looked for and not found, so the order of the arguments matters. The counts limit
  // the lists, which leaves C out here.
  EXPECT_TRUE(lsu::equal_sets_text(aa, 2, ab, 2));
  EXPECT_FALSE(lsu::equal_sets_text(ab, 2, aa, 2));
  EXPECT_FALSE(lsu::equal_sets_text(aa, 2, ab, 3));
  EXPECT_TRUE(lsu::equal_sets_text(aa, 0, ab, 0));
  // The texts differ only in their padding, and that is enough to make the sets unequal.
  EXPECT_FALSE(lsu::equal_sets_text(aa, 2, wide, 2));
}

TEST(Replace, BothMethods) {
  std::string warning = blank(80);
  std::string text = "x = y     ";
  lsu::sstring_replace(text, "=", "==", warning);
  // The new text contains the one sought, and the blank before the sign is lost; with ":" below,
  // that blank stays.
  EXPECT_EQ(text, "x== y");
  EXPECT_EQ(warning, "");

  text = "x = y     ";
  lsu::sstring_replace(text, "=", ":", warning);
  EXPECT_EQ(text, "x : y");

  text = "x = y";  // a longer result is never cut to the text's width
  lsu::sstring_replace(text, "=", "::", warning);
  EXPECT_EQ(text, "x :: y");

  text = "aab       ";  // the junction of a replacement forms a new occurrence
  lsu::sstring_replace(text, "ab", "b", warning);
  // The first replacement turns "aab" into "ab", which is replaced in turn, leaving "b".
  EXPECT_EQ(text, "b");

  text = "a b c     ";  // trailing blanks are no occurrence
  lsu::sstring_replace(text, " ", "", warning);
  EXPECT_EQ(text, "abc");
}

// A replacement that keeps forming new occurrences across its junction stops,
// and says so; one that replaces every character of a long text does not.
TEST(Replace, RunawayGrowthStopsWithAWarning) {
  std::string text = "aab";
  std::string warning;
  // Each step leaves another "ab" and adds two characters: "aab", "abbaa", "bbaabaa" and so on.
  lsu::sstring_replace(text, "ab", "bbaa", warning);
  EXPECT_EQ(warning, " => Warning! ... replacements stopped: the string grows without end");
  EXPECT_GT(text.size(), 1024u);
  EXPECT_LT(text.size(), 2048u);

  text = std::string(3000, 'a');
  // The result is far longer than that of the runaway case, but the new text holds no "a", so the
  // work ends after 3000 replacements and no warning is due.
  lsu::sstring_replace(text, "a", "bcd", warning);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(text.size(), 9000u);
  EXPECT_EQ(text.find('a'), std::string::npos);
}

TEST(Replace, LongPieceIsCutWithAWarning) {
  std::string text = "=" + std::string(1100, 'x') + "=";
  text += blank(20);
  std::string warning = blank(80);
  lsu::sstring_replace(text, "=", "==", warning);
  EXPECT_EQ(lsu::trim(warning), " => Warning! ... string too long to be fetch into the splitted_string");
  // The piece of 1100 characters between the signs is cut to 1024, yet both signs are still
  // replaced.
  EXPECT_EQ(lsu::trim(text), "==" + std::string(1024, 'x') + "==");
}

TEST(FileNames, BaseDirAndExtension) {
  std::string out = blank(30);
  lsu::get_basename("C:\\work\\x.cfl", "\\", out);
  EXPECT_EQ(lsu::trim(out), "x.cfl");
  lsu::get_basename("x.cfl", "/", out);
  EXPECT_EQ(lsu::trim(out), "x.cfl");

  lsu::get_dirname("data.cfl", out);
  EXPECT_EQ(lsu::trim(out), "data.cfl");
  lsu::get_dirname("C:\\work\\x.cfl", out);
  EXPECT_EQ(lsu::trim(out), "C:\\work");
  lsu::get_dirname("/home/run/x.cfl", out);
  EXPECT_EQ(lsu::trim(out), "/home/run");

  lsu::get_extension("C:\\run.1\\file", out);
  EXPECT_EQ(lsu::trim(out), ".1\\file");
  // The last argument leaves the dot itself out of the result.
  lsu::get_extension("C:\\run.1\\file", out, false);
  EXPECT_EQ(lsu::trim(out), "1\\file");
  lsu::get_extension("file", out);
  // Compared untrimmed: a name without a dot leaves an empty text, not 30 blanks.
  EXPECT_EQ(out, "");
}

// The standard units 5 and 6 are connected, so they are never handed out.
TEST(LogicalUnits, LowestFreeUnitAndExhaustion) {
  namespace fs = std::filesystem;
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir);
  const auto file = [&](int u) { return (dir / ("u" + std::to_string(u) + ".txt")).string(); };
  // With 1 to 4 opened here and 5 and 6 in use, 7 is the lowest free unit.
  for (int u = 1; u <= 4; ++u) ASSERT_EQ(runtime_units::open(u, file(u)), 0);
  int lun = 0;
  lsu::get_logunit(lun);
  EXPECT_EQ(lun, 7);
  for (int u = 7; u <= runtime_units::max_unit; ++u) ASSERT_EQ(runtime_units::open(u, file(u)), 0);
  lsu::get_logunit(lun);
  EXPECT_EQ(lun, -1);
  // Deletes the files and frees the units for later tests, but leaves the standard units
  // connected.
  for (int u = 1; u <= runtime_units::max_unit; ++u)
    if (u != 5 && u != 6) runtime_units::close(u, "delete");
}

TEST(RealText, FixedExponentAndSpecialValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The first column is kept for a sign while the number fits, so 123.25 in 8 columns has room for
  // three decimals. 1.0e9 has ten digits and does not fit in 8, so it takes the exponent form.
  const struct {
    float value;
    int width;
    std::string field;
  } cases[] = {
      {5.0f, 10, " 5.0000000"},
      {-5.0f, 10, "-5.0000000"},
      {123.25f, 8, " 123.250"},
      {1.0e9f, 8, "0.10E+10"},
      {-1.0e9f, 9, "-0.10E+10"},
      {nan, 6, "   NaN"},
      {-inf, 5, "  INF"},
  };
  for (const auto& c : cases) {
    const std::string text = lsu::real_text(c.value, c.width);
    // The returned text is 40 characters wide whatever the field width, with the field at its
    // start.
    ASSERT_EQ(text.size(), 40u);
    EXPECT_EQ(text, lsu::fit_width(c.field, 40)) << c.value << " in " << c.width;
  }
}
