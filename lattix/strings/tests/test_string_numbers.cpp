/*
 * Checks the splitting of a line into words, the reading of plain numbers, fractions and values
 * with deviations such as 1.234(5), and the writing of such values and of fields that widen when
 * needed. The list readers return how many items they took before stopping and report failures
 * through a shared flag and message, so both are compared. The writer and the reader of values
 * with deviations are also run one after the other, which ties the rounding of the first to the
 * scaling of the second.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "latx_string_utilities.h"

namespace lsu = latx_string_utilities;

namespace {

// Each slot gets 10 blanks for getword to fill. Words come back trimmed at the end, so trailing
// blanks of a quoted word are not seen by the tests.
std::vector<std::string> words_of(std::string_view line, std::size_t capacity, int& nwords) {
  std::vector<std::string> words(capacity, std::string(10, ' '));
  lsu::getword(line, words, nwords);
  // The count can exceed the capacity, so it is capped before the resize. Raising a negative count
  // to 0 first matters because the conversion to an unsigned size would turn -1 into a huge
  // number.
  words.resize(std::min<std::size_t>(std::max(nwords, 0), capacity));
  for (std::string& w : words) w = lsu::trim(w);
  return words;
}

// The width is only the starting length of the string: setnum_std may leave it shorter or longer.
// The trim keeps the leading blank of positive values, which is why the expected texts begin with
// one.
std::string with_deviation(float value, float sigma, std::size_t width = 20) {
  std::string text(width, ' ');
  lsu::setnum_std(value, sigma, text);
  return lsu::trim(text);
}

}  // namespace

// Quotes keep inner and leading blanks within one word and are themselves dropped. Only blanks
// separate words; a tab stays part of its word.
TEST(Getword, WordsAndQuotedWords) {
  int n = 0;
  EXPECT_EQ(words_of("  CELL 5.0 \"Fe 1\" x", 8, n), (std::vector<std::string>{"CELL", "5.0", "Fe 1", "x"}));
  EXPECT_FALSE(lsu::err_string);
  EXPECT_EQ(words_of("\" lead  \" b", 8, n), (std::vector<std::string>{" lead", "b"}));
  EXPECT_EQ(words_of("a\tb c", 8, n), (std::vector<std::string>{"a\tb", "c"}));

  EXPECT_TRUE(words_of("\"\" a", 8, n).empty());  // an empty quoted word ends the scan
  EXPECT_FALSE(lsu::err_string);
  EXPECT_TRUE(words_of("     ", 8, n).empty());
}

TEST(Getword, Failures) {
  int n = 0;
  EXPECT_EQ(words_of("a \"b c", 8, n), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(lsu::err_string);
  EXPECT_EQ(lsu::trim(lsu::err_string_mess), "Non balanced quotes!");

  // The returned count of 3 for two slots is how a caller can see that the line held more words
  // than fit; the first two are still delivered.
  EXPECT_EQ(words_of("a b c", 2, n), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(lsu::trim(lsu::err_string_mess), "Dimension of DIRE exceeded");
}

// The integer is the mantissa's whole part, cut toward zero before the exponent is applied: "3e2"
// reads as the real 300 but the integer 3, and "-2.5E+2" as -250 and -2. Zero with a large
// exponent, "0E99", is simply zero and not out of range.
TEST(Getnum, TableOfWords) {
  const struct {
    const char* line;
    std::vector<float> reals;
    std::vector<int> ints;
  } cases[] = {
      {"1 -2.5 3e2", {1.0f, -2.5f, 300.0f}, {1, -2, 3}},
      {".5 -.5 12.", {0.5f, -0.5f, 12.0f}, {0, 0, 12}},
      {"1E-2 1E0 1.5E2", {0.01f, 1.0f, 150.0f}, {1, 1, 1}},
      {"-0.5E-1 5.E1 .5E1", {-0.05f, 50.0f, 5.0f}, {0, 5, 0}},
      {"0000000000000000000000000000000000000000000000007", {7.0f}, {7}},
      {"0E99", {0.0f}, {0}},
      // a signed exponent, as most programs write their numbers
      {"1.0E+00 1.0e+0 1E-5 -2.5E+2", {1.0f, 1.0f, 1.0e-5f, -250.0f}, {1, 1, 1, -2}},
      // a mantissa with its plus sign
      {"+0.18738 +1 +.5 +12.5E+1", {0.18738f, 1.0f, 0.5f, 125.0f}, {0, 1, 0, 12}},
  };
  for (const auto& c : cases) {
    std::array<float, 6> reals{};
    std::array<int, 6> ints{};
    int count = -1;
    lsu::getnum(c.line, reals, ints, count);
    EXPECT_FALSE(lsu::err_string) << c.line;
    ASSERT_EQ(count, static_cast<int>(c.reals.size())) << c.line;
    for (int k = 0; k < count; ++k) {
      // The tolerance is relative for values above 1 and a flat 1e-6 below, so 300 may be off by
      // 3e-4.
      EXPECT_NEAR(reals[k], c.reals[k], 1e-6f * std::max(1.0f, std::abs(c.reals[k]))) << c.line << " #" << k;
      EXPECT_EQ(ints[k], c.ints[k]) << c.line << " #" << k;
    }
  }
}

// The count tells how many words were read before the bad one: "1 2 1E" gives 2. The range is that
// of a float, so 1E308 fails although a double could hold it. The message shows the word in
// capitals, so "1e-" is reported as "1E-".
TEST(Getnum, FailuresKeepTheNumbersReadBefore) {
  const struct {
    const char* line;
    int count;
    const char* message;
  } cases[] = {
      {"1.0D0", 0, "The variable cannot be computed as a number in GETNUM "},
      {"5 x", 1, "The variable cannot be computed as a number in GETNUM "},
      {"1-2", 0, "Limits of digit variable exceeded in GETNUM"},
      {"7 1E2.5", 1, "Limits of digit variable exceeded in GETNUM"},
      {"2 1E308", 1, "Number beyond the range of a real in GETNUM: 1E308"},
      // A word that is not wholly a number is no number, not the part of it that reads as one.
      {"4 1.2.3", 1, "Not a whole number in GETNUM: 1.2.3"},
      {"1..5", 0, "Not a whole number in GETNUM: 1..5"},
      {"3 .", 1, "Not a whole number in GETNUM: ."},
      {"-", 0, "Not a whole number in GETNUM: -"},
      {"E5", 0, "Not a whole number in GETNUM: E5"},
      {"1 2 1E", 2, "Not a whole number in GETNUM: 1E"},
      {"1e-", 0, "Not a whole number in GETNUM: 1E-"},
      {"1 1E+", 1, "Not a whole number in GETNUM: 1E+"},
      // a plus sign is the mantissa's or the exponent's, once, in its first place
      {"+-1", 0, "Limits of digit variable exceeded in GETNUM"},
      {"-+1", 0, "The variable cannot be computed as a number in GETNUM "},
      {"++1", 0, "The variable cannot be computed as a number in GETNUM "},
      {"+", 0, "Not a whole number in GETNUM: +"},
      {"+.", 0, "Not a whole number in GETNUM: +."},
      {"+E5", 0, "Not a whole number in GETNUM: +E5"},
      {"1E5+", 0, "The variable cannot be computed as a number in GETNUM "},
      {"1E-+5", 0, "The variable cannot be computed as a number in GETNUM "},
      {"1E++5", 0, "The variable cannot be computed as a number in GETNUM "},
      {"1+E5", 0, "The variable cannot be computed as a number in GETNUM "},
      {"1E+-5", 0, "Limits of digit variable exceeded in GETNUM"},
      {"1E+5E+3", 0, "The variable cannot be computed as a number in GETNUM "},
      {"2 1/0", 1, "The variable cannot be computed as a number in GETNUM "},
  };
  for (const auto& c : cases) {
    std::array<float, 4> reals{};
    std::array<int, 4> ints{};
    int count = -1;
    lsu::getnum(c.line, reals, ints, count);
    EXPECT_TRUE(lsu::err_string) << c.line;
    EXPECT_EQ(count, c.count) << c.line;
    // The message is compared at its full width of 150 characters, padding included, and not
    // trimmed as in other tests.
    EXPECT_EQ(lsu::err_string_mess, lsu::fit_width(c.message, 150)) << c.line;
  }
}

// Which word that getnum stops at is a number that does not read whole, and
// which begins the note after a line's numbers.
TEST(Getnum, WordsThatBeginAsNumbers) {
  // A leading digit, sign or point is enough, whatever follows, so "-x" and "1/0" count although
  // getnum rejects them. The names nan, inf and infinity count in either case but only as whole
  // words, which keeps "Info" and "nano" out.
  for (const char* word : {"1.2.3", "1/0", "-x", "+1", ".", "nan", "-Inf", "Infinity", "2x"})
    EXPECT_TRUE(lsu::begins_as_number(word)) << word;
  for (const char* word : {"", "!", "abc", "Info", "nano", "reflections,", "{note}", "E5"})
    EXPECT_FALSE(lsu::begins_as_number(word)) << word;
}

// Integer parts beyond 32 bits are held at the 32-bit limit instead of wrapping.
TEST(Getnum, HugeIntegerPartIsHeldAtTheLimit) {
  std::array<float, 3> reals{};
  std::array<int, 3> ints{};
  int count = 0;
  lsu::getnum("123456789012345 -99999999999 2147483640", reals, ints, count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(ints[0], INT_MAX);
  // The lower limit is -INT_MAX, one above INT_MIN, so both limits have the same magnitude.
  // 2147483640 lies seven below the upper one and is kept exactly.
  EXPECT_EQ(ints[1], -INT_MAX);
  EXPECT_EQ(ints[2], 2147483640);
  // Floats near 1.2e14 are about 8.4e6 apart, so a tolerance of 1e8 allows only a few steps.
  EXPECT_NEAR(reals[0], 1.23456789e14f, 1e8f);
}

// The shorter of the two arrays sets the limit: with room for 2 reals and 3 integers, two numbers
// are stored. The rest of the line is dropped without an error, so a caller that needs all the
// numbers must pass arrays long enough.
TEST(Getnum, ArraysBoundTheNumbersStored) {
  std::array<float, 2> reals{9.0f, 9.0f};
  std::array<int, 3> ints{9, 9, 9};
  int count = 0;
  lsu::getnum("1 2 3 4", reals, ints, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ints[2], 0);  // zeroed, never written
  EXPECT_FALSE(lsu::err_string);
}

TEST(GetnumStd, ValuesWithDeviations) {
  std::array<float, 4> values{};
  std::array<float, 4> sigmas{};
  int count = 0;
  // The deviation is scaled by the decimals of its value: -3.10(12) has two, giving 12 * 0.01 =
  // 0.12, while 123(4) has none and gives 4. Trailing zeros therefore matter, as 3.1(12) would
  // mean 1.2.
  lsu::getnum_std("1.234(5) 7 -3.10(12) +123(4)", values, sigmas, count);
  EXPECT_FALSE(lsu::err_string);
  ASSERT_EQ(count, 4);
  const std::array<float, 4> v{1.234f, 7.0f, -3.10f, 123.0f};
  const std::array<float, 4> s{0.005f, 0.0f, 0.12f, 4.0f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(values[k], v[k], 1e-6f * std::abs(v[k])) << k;
    EXPECT_NEAR(sigmas[k], s[k], 1e-7f) << k;
  }
}

// Parentheses that are missing or out of order give "Wrong format", and a part that is no number
// gives "Bad format". A value is counted once it has been read, before its deviation: "1.2(x)"
// returns 1, while "1.2.3(4)" fails on the value and returns 0.
TEST(GetnumStd, Failures) {
  const struct {
    const char* line;
    int count;
    const char* message;
  } cases[] = {
      {"   ", 0, "Blank line"},
      {"1.2)3(", 0, "Wrong format using Standard values"},
      {"1.2(3", 0, "Wrong format using Standard values"},
      {"4 5)", 1, "Wrong format using Standard values"},
      {"1.2(x)", 1, "Bad format"},
      {"+-1.2(3)", 0, "Bad format"},
      {"(3)", 0, "Bad format"},
      {"1.2.3(4)", 0, "Bad format"},
      {"5 1.23(4.5.6)", 2, "Bad format"},
  };
  for (const auto& c : cases) {
    std::array<float, 4> values{};
    std::array<float, 4> sigmas{};
    int count = -1;
    lsu::getnum_std(c.line, values, sigmas, count);
    EXPECT_TRUE(lsu::err_string) << c.line;
    EXPECT_EQ(count, c.count) << c.line;
    EXPECT_EQ(lsu::trim(lsu::err_string_mess), c.message) << c.line;
  }
}

// The deviation decides the decimals of the value. One that starts with 1 keeps two digits, so
// 0.0015 gives four decimals and (15), while 0.005 gives three and (5). 2.5 needs no decimals and
// rounds to (3), which leaves 1.23456 as 1. Without a deviation the value gets five decimals, or
// fewer when it is large, as in "1234567.".
TEST(SetnumStd, Layouts) {
  EXPECT_EQ(with_deviation(1.23456f, 0.0123f), " 1.235(12)");
  EXPECT_EQ(with_deviation(1.23456f, 0.005f), " 1.235(5)");
  EXPECT_EQ(with_deviation(1.23456f, 0.0015f), " 1.2346(15)");
  EXPECT_EQ(with_deviation(1.23456f, 2.5f), " 1(3)");
  EXPECT_EQ(with_deviation(-7.0f, 0.0f), "-7.00000");
  EXPECT_EQ(with_deviation(-2.5f, 0.25f), "-2.5(3)");
  EXPECT_EQ(with_deviation(1234567.0f, 0.0f), " 1234567.");
  // A deviation of 0.001 asks for four decimals, and 123456.7 then needs 11 characters, one more
  // than the ten asterisks shown in its place.
  EXPECT_EQ(with_deviation(123456.7f, 0.001f), " **********(10)");
  // The deviation keeps all its digits, however narrow the text passed in.
  EXPECT_EQ(with_deviation(1.23456f, 0.0015f, 9), " 1.2346(15)");
}

TEST(SetnumStd, PositiveValuesStartWithABlank) {
  std::string text(12, ' ');
  lsu::setnum_std(1.23456f, 0.0123f, text);
  // Compared untrimmed: the 12 blanks passed in are replaced by a text of exactly 10 characters.
  // The blank stands where a minus sign would, so digits line up in a column.
  EXPECT_EQ(text, " 1.235(12)");
  lsu::setnum_std(-1.23456f, 0.0123f, text);
  EXPECT_EQ(text, "-1.235(12)");
}

// A value held in double is written with the digits of its double, in the
// layout a real of the same value takes: 176.993946 without a deviation is
// 176.99395, where its nearest real, 176.99394226, gives 176.99394, and
// 176.99395 stays 176.99395, where its real, 176.99395752, gives 176.99396;
// 179.999996 with a deviation of 0.00012 is 180.00000(12).
TEST(SetnumStd, ADoubleKeepsTheDigitsOfItsDouble) {
  const auto written = [](double value, float sigma) {
    std::string text(20, ' ');
    lsu::setnum_std(value, sigma, text);
    return lsu::trim(text);
  };
  EXPECT_EQ(written(176.993946, 0.0f), " 176.99395");
  EXPECT_EQ(with_deviation(176.993946f, 0.0f), " 176.99394");
  EXPECT_EQ(written(176.99395, 0.0f), " 176.99395");
  EXPECT_EQ(with_deviation(176.99395f, 0.0f), " 176.99396");
  EXPECT_EQ(written(179.999996, 0.00012f), " 180.00000(12)");
  // When the deviation leaves few decimals, rounding hides the difference between float and
  // double, so both must give the same text.
  EXPECT_EQ(written(-12.30494, 0.15f), with_deviation(-12.30494f, 0.15f));
  EXPECT_EQ(written(2871.3, 12.0f), with_deviation(2871.3f, 12.0f));
}

// A negative deviation is written by its magnitude; one that is not a finite
// number as no deviation (the search for the decimals would not end).
TEST(SetnumStd, DeviationsThatAreNoMagnitude) {
  EXPECT_EQ(with_deviation(1.23456f, -0.0123f), " 1.235(12)");
  EXPECT_EQ(with_deviation(1.5f, std::numeric_limits<float>::quiet_NaN()), " 1.50000");
  EXPECT_EQ(with_deviation(1.5f, std::numeric_limits<float>::infinity()), " 1.50000");
  const std::string huge = with_deviation(1.5f, 3.0e30f, 60);
  EXPECT_TRUE(huge.starts_with(" 2(") && huge.ends_with(")")) << huge;
  // The length adds up as 3 characters for " 2(", 31 digits and the closing parenthesis.
  EXPECT_EQ(huge.size(), 35u) << huge;  // all 31 digits of the rounded deviation
}

// A value with its deviation, written then read back, gives the value rounded
// to the deviation's last digit and the deviation in units of that digit.
TEST(SetnumStd, RoundTripThroughGetnumStd) {
  // The expected values show what the text loses: 1.23456 with 0.0123 is written as 1.235(12) and
  // returns as 1.235 and 0.012, and 2871.3 with 12 returns as 2871 and 12. A zero deviation is
  // written without parentheses and reads back as zero.
  const struct {
    float value;
    float sigma;
    float value_back;
    float sigma_back;
  } cases[] = {
      {1.23456f, 0.0123f, 1.235f, 0.012f},   {-12.3049f, 0.15f, -12.30f, 0.15f},
      {5.4321f, 0.0003f, 5.4321f, 0.0003f},  {90.0f, 0.0f, 90.0f, 0.0f},
      {0.25f, 0.004f, 0.250f, 0.004f},       {2871.3f, 12.0f, 2871.0f, 12.0f},
  };
  for (const auto& c : cases) {
    std::string text(20, ' ');
    lsu::setnum_std(c.value, c.sigma, text);
    std::array<float, 2> values{};
    std::array<float, 2> sigmas{};
    int count = 0;
    lsu::getnum_std(text, values, sigmas, count);
    ASSERT_FALSE(lsu::err_string) << text;
    ASSERT_EQ(count, 1) << text;
    EXPECT_NEAR(values[0], c.value_back, 1e-6f * std::abs(c.value_back)) << text;
    EXPECT_NEAR(sigmas[0], c.sigma_back, 1e-7f) << text;
  }
}

// An empty text or a lone sign stands for a coefficient of one, as for a bare letter in a symbol:
// "-" gives -1. The numerator may have decimals, so "1.5/2" is 0.75.
TEST(ReadFract, Coefficients) {
  const struct {
    const char* text;
    float value;
  } cases[] = {{"", 1.0f},     {"  ", 1.0f},    {"+", 1.0f},      {"-", -1.0f},     {"1/4", 0.25f},
               {"-1/4", -0.25f}, {"1.5/2", 0.75f}, {"0.25", 0.25f}, {"-3", -3.0f}};
  for (const auto& c : cases) {
    // read_fract does not clear a flag that is already set, so without this reset one failing row
    // would make the later ones fail as well.
    lsu::init_err_string();
    float value = -99.0f;
    lsu::read_fract(c.text, value);
    EXPECT_FALSE(lsu::err_string) << c.text;
    EXPECT_FLOAT_EQ(value, c.value) << c.text;
  }
}

// The message names only the offending part: "x" for "x/2", but "y" for "1/y". An empty
// denominator is an error and does not count as 1 the way an empty text does. The result is set to
// 0 on failure.
TEST(ReadFract, IllegalSymbols) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {{"x/2", "x"}, {"1/y", "y"}, {"1/", ""}, {"1/0", "0"}, {"abc", "abc"}, {"2*3", "2*3"}, {"1,2", "1,2"}};
  for (const auto& c : cases) {
    lsu::init_err_string();
    float value = -99.0f;
    lsu::read_fract(c.text, value);
    EXPECT_TRUE(lsu::err_string) << c.text;
    EXPECT_EQ(value, 0.0f) << c.text;
    // Both sides are trimmed because the "1/" case has nothing to show, so its expected message
    // ends in a blank.
    EXPECT_EQ(lsu::trim(lsu::err_string_mess), lsu::trim(std::string(" The provided symbol is illegal: ") + c.shown))
        << c.text;
  }
}

// The fraction is still computed as 0.5, but the older flag and message survive. A caller that
// wants to judge this call alone has to run init_err_string first.
TEST(ReadFract, LeavesAnEarlierFailureStanding) {
  lsu::set_err_string("earlier");
  float value = 0.0f;
  lsu::read_fract("1/2", value);
  EXPECT_TRUE(lsu::err_string);
  EXPECT_EQ(lsu::trim(lsu::err_string_mess), "earlier");
  EXPECT_FLOAT_EQ(value, 0.5f);
}

// A value that fits its field is written as the format writes it; one that
// would give asterisks widens the field to begin with a blank, and reads back.
TEST(WideFields, FitOrWidenToBeginWithABlank) {
  // 9999.999 fills its 8 characters exactly and gets no blank. 100000.000 needs 10, so the field
  // grows to 11 with the blank in front, which keeps the number apart from whatever was written
  // before it.
  const struct {
    double value;
    int width, decimals;
    const char* text;
  } reals[] = {{100.0, 8, 3, " 100.000"},        {9999.999, 8, 3, "9999.999"},
               {100000.0, 8, 3, " 100000.000"},  {-12345.5, 8, 2, " -12345.50"},
               {2147483647.0, 12, 5, " 2147483647.00000"}};
  for (const auto& r : reals) {
    EXPECT_EQ(lsu::wide_fixed(r.value, r.width, r.decimals), r.text) << r.value;
    // std::stod skips leading blanks, so the widened text can be read back as it stands.
    EXPECT_NEAR(std::stod(lsu::wide_fixed(r.value, r.width, r.decimals)), r.value, 0.01) << r.value;
  }
  EXPECT_EQ(lsu::wide_fixed(3.4e4f, 8, 3), " 34000.000");
  EXPECT_EQ(lsu::wide_integer(35, 4), "  35");
  // Four digits fill a width of 4 without widening; only a number that does not fit gets the extra
  // blank, as the two lines below show.
  EXPECT_EQ(lsu::wide_integer(9999, 4), "9999");
  EXPECT_EQ(lsu::wide_integer(2147483647, 8), " 2147483647");
  EXPECT_EQ(lsu::wide_integer(-100000, 4), " -100000");
}
