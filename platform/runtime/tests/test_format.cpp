// Records, items, errors and list-directed forms of the formatter. The layouts
// of records were checked against gfortran's run time.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime_format.h"
#include "runtime_format_fields.h"

namespace {

using namespace runtime_format;
using runtime_iostat::iostat_bad_field;
using runtime_iostat::iostat_bad_format;
using runtime_iostat::iostat_end;
using strings = std::vector<std::string>;

TEST(FormatRecords, GroupsReversionSlashAndColon) {
  EXPECT_EQ(format_records("(I2,2(I3,A))", 1, 2, "a", 3, "b", 4, "c", 5), (strings{" 1  2a  3b", "  4c  5"}));
  EXPECT_EQ(format_records("(I2,(I3,A))", 1, 2, "a", 3, "b", 4), (strings{" 1  2a", "  3b", "  4"}));
  EXPECT_EQ(format_records("(3(I2,1X))", 1, 2, 3, 4), (strings{" 1  2  3", " 4"}));
  EXPECT_EQ(format_records("(I2/)", 1), (strings{" 1", ""}));
  EXPECT_EQ(format_records("(I3/I3//I3)", 1, 2, 3), (strings{"  1", "  2", "", "  3"}));
  EXPECT_EQ(format_line("(A,:,I3)", "x"), "x");
  EXPECT_EQ(format_line("(I3,' end',I3)", 5), "  5 end");
  EXPECT_EQ(format_line("(10('[',F1.0,']'))", std::numeric_limits<double>::infinity()), "[*][");
  EXPECT_EQ(format_line("('hello')"), "hello");
  EXPECT_EQ(format_line("(I2,I3)", 1, 2, 3), " 1  2\n 3");
}

// A write through a sink hands over the records of format_records one by one,
// stops at the sink's first failure, and allows a write from within the sink.
TEST(FormatRecords, RecordsAreHandedToASinkAsTheyAreFinished) {
  struct collected {
    strings records;
    int fail_at = -1;  // the record whose writing fails
    bool nested = false;
  };
  const auto sink = [](void* context, std::string_view record) {
    auto& c = *static_cast<collected*>(context);
    c.records.emplace_back(c.nested ? format_line("(A,'|',I2)", record, 7) : std::string(record));
    return static_cast<int>(c.records.size()) - 1 == c.fail_at ? 5 : 0;
  };
  const auto check = [&](std::string_view format, const auto&... items) {
    collected c;
    EXPECT_EQ(write_records(cached_format(format), sink, &c, items...), 0) << format;
    EXPECT_EQ(c.records, format_records(format, items...)) << format;
  };
  check("(I2,2(I3,A))", 1, 2, "a", 3, "b", 4, "c", 5);
  check("(I3/I3//I3)", 1, 2, 3);
  check("(1X,I6,I4,3X,3I4,F10.4,2X,F8.2,T3,I1,A)", 1, -22, 3, 4, 5, 1.25, -7.5, 9, "z");
  check("(I3)", 1.5);

  collected failing;
  failing.fail_at = 1;
  EXPECT_EQ(write_records(cached_format("(I3)"), sink, &failing, 1, 2, 3, 4), 5);
  EXPECT_EQ(failing.records, (strings{"  1", "  2"}));

  collected nested;
  nested.nested = true;
  EXPECT_EQ(write_records(cached_format("(I3,F6.2)"), sink, &nested, 1, 2.5, 3, 4.25), 0);
  EXPECT_EQ(nested.records, (strings{"  1  2.50| 7", "  3  4.25| 7"}));
  EXPECT_EQ(format_line("(I3,F6.2)", 3, 4.25), "  3  4.25");

  collected none;
  EXPECT_EQ(write_records(cached_format("(I3"), sink, &none, 1), iostat_bad_format);
  EXPECT_TRUE(none.records.empty());
  EXPECT_TRUE(err_format);
}

TEST(FormatRecords, PositioningAndLiterals) {
  EXPECT_EQ(format_line("(A,T5,A,TL2,A,TR3,A,A)", "abcdefgh", "X", "YZ", "Q", "]"), "abcYZfghQ]");
  EXPECT_EQ(format_line("(A,T20,A,T3,A)", "ab", "X", "Y"), "abY                X");
  EXPECT_EQ(format_line("(A,5X)", "ab"), "ab");
  EXPECT_EQ(format_line("(A,5X,A)", "ab", ""), "ab     ");
  EXPECT_EQ(format_line("(5X,A,T2,A)", "z", "y"), " y   z");
  EXPECT_EQ(format_line("(A,TL5,A)", "ab", "c"), "cb");
  EXPECT_EQ(format_line("('it''s',1X,\"a \"\"q\"\"\",I2)", 9), "it's a \"q\" 9");
  EXPECT_EQ(format_line(" ( 2 ( f 6 . 2 ) , i 3 ) ", 1.5, 2.5, 7), "  1.50  2.50  7");
  // The outer parentheses are dropped only when they enclose the whole text;
  // parentheses and quotes inside a quoted text do not count.
  EXPECT_EQ(format_line("(A),(A)", "a", "b"), "ab");
  EXPECT_EQ(format_line("('(',A,')')", "x"), "(x)");
  EXPECT_EQ(format_line("('a)b',A)", "x"), "a)bx");
  EXPECT_EQ(format_line("('(',A),(A)", "x", "y"), "(xy");
  EXPECT_EQ(format_line("('it''s(',A),(\"(\",A)", "x", "y"), "it's(x(y");
  EXPECT_EQ(format_line("2F6.2", 1.5, 2.5), "  1.50  2.50");
}

TEST(FormatRecords, SignAndScaleModes) {
  EXPECT_EQ(format_line("(SP,I5,SS,I5,S,F6.1,SP,E10.2)", 3, 3, 2.5f, 2.5f), "   +3    3   2.5 +0.25E+01");
  EXPECT_EQ(format_line("(2P,F6.2,G10.3,E10.2,0P,F6.2)", 1.5f, 1.5f, 1.5f, 1.5f), "150.00  1.50      15.0E-01  1.50");
  // A negative scale factor that leaves no digit above the last decimal still
  // rounds; -0.5 under F0.0 is "-0." like -0.4 (gfortran 12 writes "**" there).
  EXPECT_EQ(format_line("(-1P,F10.0,-2P,F10.1)", 6.0, 6.0), "        1.       0.1");
  EXPECT_EQ(format_line("(-1P,F0.0,1X,F0.0)", -5.0, -4.0), "-0. -0.");
  // Modes survive reversion: the second record is still written with 1P.
  EXPECT_EQ(format_records("(1P,(E10.2))", 1.5, 2.5), (strings{"  1.50E+00", "  2.50E+00"}));
}

TEST(FormatItems, RangesComplexAndTexts) {
  const std::vector<double> v{1.0, 2.0, 3.0};
  const std::array<int, 3> a{4, 5, 6};
  const std::array<float, 2> b{0.5f, -0.25f};
  EXPECT_EQ(format_line("(3F5.1,3I2,2F6.2)", v, a, std::span<const float>(b)), "  1.0  2.0  3.0 4 5 6  0.50 -0.25");
  EXPECT_EQ(format_line("(2F8.3)", std::complex<double>(1.5, -2.25)), "   1.500  -2.250");
  EXPECT_EQ(format_line("(3A)", std::string("ab"), std::string_view("cd"), 'e'), "abcde");
  EXPECT_EQ(format_line("(A4,A2)", "xy", "long"), "  xylo");
  EXPECT_EQ(format_line("(2I4)", static_cast<std::int8_t>(-8), static_cast<unsigned char>(200)), "  -8 200");
  EXPECT_EQ(format_line("(I0)", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(format_line("(I0)", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(format_line("(2L2)", true, false), " T F");
}

TEST(FormatItems, ParsedFormatIsReusable) {
  const parsed_format fmt = parse_format("(I4,F8.3)");
  ASSERT_EQ(fmt.iostat, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(format_line(fmt, i, i * 0.5), format_line("(I4,F8.3)", i, i * 0.5));
  EXPECT_EQ(format_line(fmt, 12, 0.125), "  12   0.125");
  EXPECT_EQ(&cached_format("(I4,F8.3)"), &cached_format("(I4,F8.3)"));
}

// Threads that meet the same new format texts at the same time each get the
// text's own parsed form, and a reference once handed out stays good while
// the cache grows past its size, where the texts not yet kept are still
// parsed right.
TEST(FormatItems, CachedFormatsServeSeveralThreadsAndManyTexts) {
  const auto text = [](const char* tag, int k) { return "('" + std::string(tag) + std::to_string(k) + "',I4)"; };
  const parsed_format& kept = cached_format("(I6,F9.4)");
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 700; ++k) {
        const std::string format = text("t", (k * 7 + t * 97) % 700);
        if (format_line(format, t) != format.substr(2, format.find('\'', 2) - 2) + "   " + std::to_string(t)) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
  for (int k = 0; k < 5000; ++k) {
    const std::string format = text("n", k);
    ASSERT_EQ(format_line(format, 42), "n" + std::to_string(k) + "  42") << format;
  }
  EXPECT_EQ(&kept, &cached_format("(I6,F9.4)"));
  EXPECT_EQ(format_line(kept, 12, 0.5), "    12   0.5000");
}

// An item that its descriptor cannot write fills the field with asterisks and
// sets the module error state; the next write clears it.
// Fw.d with room for the leading zero is the C library's %#w.df: both round the
// exact binary value to nearest, ties to even. Magnitudes from far below one
// unit of the last decimal to beyond 2^64 units of it, floats and doubles,
// exact ties and negative values that round to zero.
TEST(FormatItems, FixedFieldsRoundTheExactValueAsTheCLibrary) {
  std::mt19937_64 random(61);
  std::vector<double> values = {0.0,     -0.0,   0.125, 0.375,  2.5,      -2.5,      1.5,    1e-300, 4.9e-324,
                                -0.0004, 1e19,   2e19,  9.5e18, 1.8e19,   1.9e19,    1e22,   0.5,    1e-5,
                                1e-20,   123.45, 0.045, 1e15,   1.25e-15, 18446744073709551615.0};
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-25, 25);
  for (int i = 0; i < 1000; ++i) values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
  for (const double x : values) {
    for (int d = 0; d <= 19; ++d) {
      for (const double item : {x, static_cast<double>(static_cast<float>(x))}) {
        char expected[512];
        const int n = std::snprintf(expected, sizeof expected, "%#.*f", d, item);
        const int w = n + 1;
        std::snprintf(expected, sizeof expected, "%#*.*f", w, d, item);
        const std::string format = "(F" + std::to_string(w) + "." + std::to_string(d) + ")";
        ASSERT_EQ(format_line(format, item), expected) << format << " " << item;
      }
    }
  }
}

// The C library's exact %#.*f of x laid out as (Fw.d): right-justified, the
// zero before the point dropped where only that makes it fit, else asterisks.
std::string fortran_fixed(double x, int w, int d) {
  char c_text[512];
  std::snprintf(c_text, sizeof c_text, "%#.*f", d, x);
  std::string expected = c_text;
  const auto width = static_cast<std::size_t>(w);
  const std::size_t zero = expected[0] == '-' ? 1 : 0;
  if (expected.size() > width && expected.compare(zero, 2, "0.") == 0) expected.erase(zero, 1);
  return expected.size() > width ? std::string(width, '*') : std::string(width - expected.size(), ' ') + expected;
}

// The field writers of long records give the fields of "(Fw.d)" and "(Iw)":
// right-justified, rounded from the exact value with ties to even, a field of
// asterisks when the text does not fit, the zero before the point dropped
// only where the field has no room for it.
TEST(FormatItems, FieldWritersLayOutTheFieldsOfTheFormat) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct fixed_case {
    double x;
    int w, d;
    const char* text;
  };
  const fixed_case fixed[] = {
      {0.125, 8, 2, "    0.12"},    {0.375, 8, 2, "    0.38"},     {2.5, 8, 0, "      2."},
      {-2.5, 8, 0, "     -2."},    {3.5, 8, 0, "      4."},      {-0.0, 8, 2, "   -0.00"},
      {-0.001, 8, 2, "   -0.00"},  {0.0, 8, 4, "  0.0000"},      {0.5, 5, 4, ".5000"},
      {-0.5, 6, 4, "-.5000"},      {-0.5, 5, 4, "*****"},         {99999.996, 8, 2, "********"},
      {9999.995, 8, 2, "10000.00"}, {99999.995, 8, 2, "99999.99"}, {12345.678, 8, 2, "12345.68"}, {-1234.5678, 8, 2, "-1234.57"},
      {1e19, 12, 4, "************"}, {1.8e19, 30, 0, "         18000000000000000000."},
      {1e-300, 12, 4, "      0.0000"}, {4.9e-324, 8, 4, "  0.0000"}, {0.00005, 12, 4, "      0.0001"},
      {0.000049999, 12, 4, "      0.0000"}, {static_cast<float>(0.1), 12, 10, "0.1000000015"},
      {1.5, 0, 2, "1.50"},          {0.25, 0, 2, ".25"},           {-0.25, 0, 0, "-0."},
      {inf, 12, 4, "    Infinity"}, {-inf, 8, 2, "    -Inf"}, {-inf, 9, 2, "-Infinity"},
      {nan, 8, 2, "     NaN"},     {inf, 2, 1, "**"},             {1.0, 8, 25, "********"}};
  for (const auto& c : fixed) {
    std::string appended = "ab";
    append_fixed(appended, c.x, c.w, c.d);
    EXPECT_EQ(appended, "ab" + std::string(c.text)) << c.x << " F" << c.w << "." << c.d;
    const std::string format = "(F" + std::to_string(c.w) + "." + std::to_string(c.d) + ")";
    EXPECT_EQ(format_line(format, c.x), c.text) << format << " " << c.x;
    if (c.w > 0) {
      std::string put(static_cast<std::size_t>(c.w) + 2, '#');
      EXPECT_EQ(put_fixed(put.data() + 1, c.x, c.w, c.d), put.data() + 1 + c.w);
      EXPECT_EQ(put, "#" + std::string(c.text) + "#") << c.x << " F" << c.w << "." << c.d;
    }
  }
  // Against the C library over many values and the widths of the files.
  std::mt19937_64 random(62);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-6, 9);
  for (int i = 0; i < 20000; ++i) {
    const float x = static_cast<float>(mantissa(random) * std::pow(10.0, exponent(random)));
    for (const auto& [w, d] : {std::pair{8, 0}, {8, 2}, {8, 4}, {12, 4}, {14, 5}, {16, 6}}) {
      char field[16];
      put_fixed(field, x, w, d);
      ASSERT_EQ(std::string(field, static_cast<std::size_t>(w)), fortran_fixed(x, w, d)) << x << " F" << w << "." << d;
    }
  }
  struct integer_case {
    long long value;
    int w;
    const char* text;
  };
  const integer_case integers[] = {{0, 3, "  0"},   {-5, 3, " -5"},   {999, 3, "999"},  {1000, 3, "***"},
                                   {-99, 3, "-99"}, {-100, 3, "***"}, {42, 0, "42"},    {-7, 0, "-7"},
                                   {std::numeric_limits<long long>::min(), 20, "-9223372036854775808"},
                                   {std::numeric_limits<long long>::max(), 8, "********"}};
  for (const auto& c : integers) {
    std::string appended = "x";
    append_integer(appended, c.value, c.w);
    EXPECT_EQ(appended, "x" + std::string(c.text)) << c.value << " I" << c.w;
    EXPECT_EQ(format_line("(I" + std::to_string(c.w) + ")", c.value), c.text) << c.value << " I" << c.w;
    if (c.w > 0) {
      std::string put(static_cast<std::size_t>(c.w) + 2, '#');
      EXPECT_EQ(put_integer(put.data() + 1, c.value, c.w), put.data() + 1 + c.w);
      EXPECT_EQ(put, "#" + std::string(c.text) + "#") << c.value << " I" << c.w;
    }
  }
  std::string wide(70, '#');  // wider than the writers' blank buffer
  EXPECT_EQ(put_integer(wide.data(), -123, 70), wide.data() + 70);
  EXPECT_EQ(wide, std::string(66, ' ') + "-123");
}

// Values next to the places where rounding from the product in double could
// go wrong: scaled fractions within a few units of one half, values near
// powers of ten, near 2^32 units (the bound of the short route) and near 2^52
// and 2^53 units (where halves and then odd integers stop being doubles),
// many decimals, fields just full. Each is
// laid out as the C library's exact %#.*f with the field's zero and star rules.
TEST(FormatItems, FixedFieldsNearRoundingTiesAreExact) {
  std::mt19937_64 random(63);
  std::uniform_int_distribution<long long> units(0, 99999999);
  std::uniform_int_distribution<int> decimals(0, 9);
  std::vector<std::pair<double, int>> cases;  // value and decimals
  const auto around = [&](double x, int d) {
    for (int k = -4; k <= 4; ++k) {
      double y = x;
      for (int i = 0; i < std::abs(k); ++i) y = std::nextafter(y, k < 0 ? 0.0 : 1e300);
      for (const double v : {y, static_cast<double>(static_cast<float>(y)), y * (1 + 1e-9), y * (1 - 1e-9)})
        cases.emplace_back(v, d), cases.emplace_back(-v, d);
    }
  };
  for (int i = 0; i < 400; ++i) {
    const int d = decimals(random);
    const double scale = std::pow(10.0, d);
    around((static_cast<double>(units(random)) + 0.5) / scale, d);
  }
  for (int d = 0; d <= 19; ++d) {
    const double scale = std::pow(10.0, d);
    for (const double units_near : {0x1p52, 0x1p52 - 0.5, 0x1p52 + 1, 0x1p53, 0x1p53 + 2, 0x1p53 - 1, 0x1p32 - 1.5,
                                    0x1p32 - 1, 0x1p32 - 0.5, 0x1p32})
      around(units_near / scale, d);
    around(0.5 / scale, d);            // half a unit
    for (int p = -4; p <= 9; p += 2) around(std::pow(10.0, p), d);
  }
  for (const auto& [x, d] : cases) {
    for (const int w : {8, 12, 16, 30}) {
      char field[30];
      put_fixed(field, x, w, d);
      ASSERT_EQ(std::string(field, static_cast<std::size_t>(w)), fortran_fixed(x, w, d)) << x << " F" << w << "." << d;
    }
    const std::string format = "(F" + std::to_string(13 + d) + "." + std::to_string(d) + ")";
    ASSERT_EQ(format_line(format, x), fortran_fixed(x, 13 + d, d)) << format << " " << x;
  }
}

// A row of fixed fields is its fields laid out one by one, on the short route
// and off it: widths outside 8..16, decimals beyond six, ties, values past
// the short route's 2^32 units, overflow, NaN and the infinities.
TEST(FormatItems, RowsOfFixedFieldsAreTheirFieldsOneByOne) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> values = {0.125f, -2.5f, 3.5f, -0.0f, 0.0f, 99999.996f, -0.5f, 4294.9673f, 4294967296.0f, 1e19f,
                               inf,    -inf,  std::numeric_limits<float>::quiet_NaN(), 1e-30f};
  std::mt19937_64 random(64);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-6, 9);
  for (int i = 0; i < 3000; ++i)
    values.push_back(static_cast<float>(mantissa(random) * std::pow(10.0, exponent(random))));
  for (const auto& [w, d] : {std::pair{8, 0}, {8, 2}, {8, 4}, {9, 1}, {12, 4}, {14, 5}, {16, 6}, {16, 7}, {6, 2}, {20, 3}}) {
    std::string row(values.size() * static_cast<std::size_t>(w + 1) + 1, '#'), fields;
    char* const end = put_fixed_fields(row.data(), values.data(), static_cast<int>(values.size()), w, d, '\t');
    ASSERT_EQ(end - row.data(), static_cast<std::ptrdiff_t>(row.size() - 1)) << "F" << w << "." << d;
    EXPECT_EQ(row.back(), '#');
    row.pop_back();
    for (const float x : values) {
      char field[20];
      put_fixed(field, x, w, d);
      fields += '\t';
      fields.append(field, static_cast<std::size_t>(w));
      if (std::isfinite(x)) {
        ASSERT_EQ(std::string(field, static_cast<std::size_t>(w)), fortran_fixed(x, w, d)) << x;
      }
    }
    EXPECT_EQ(row, fields) << "F" << w << "." << d;
  }
}

// Formats are found again by their text: another text where one was, and
// more formats than the cache keeps, still give their own records.
TEST(FormatItems, CachedFormatsAreFoundByTheirText) {
  std::string text = "(I3)";
  EXPECT_EQ(format_line(text, 5), "  5");
  text = "(I5)";  // the same characters' place, another format
  EXPECT_EQ(format_line(text, 5), "    5");
  EXPECT_EQ(format_line("(F6.2)", 1.5), "  1.50");
  for (int i = 0; i < 5000; ++i) {
    const std::string format = "(I2,TR1,'" + std::to_string(i) + "')";
    ASSERT_EQ(format_line(format, 1), " 1 " + std::to_string(i)) << format;
    if (i % 1000 == 0) {
      ASSERT_EQ(format_line("(F6.2)", 2.5), "  2.50");
    }
  }
  EXPECT_EQ(format_line("(F6.2)", 1.5), "  1.50");
  EXPECT_EQ(format_line(text, 7), "    7");
}

TEST(FormatErrors, ItemOfTheWrongTypeGivesAsterisks) {
  struct row {
    std::string got;
    const char* expected;
  };
  const row rows[] = {
      {format_line("(I5)", 2.5), "*****"},       {format_line("(F6.2)", 7), "******"},
      {format_line("(I0)", 1.0f), "*"},          {format_line("(L3)", "txt"), "***"},
      {format_line("(A4)", 3), "****"},          {format_line("(I3,A)", 1, 2), "  1*"},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.expected);
  format_line("(I5)", 2.5);
  EXPECT_TRUE(err_format);
  EXPECT_NE(err_format_mess.find("I5"), std::string::npos) << err_format_mess;
  EXPECT_EQ(format_line("(I5)", 2), "    2");
  EXPECT_FALSE(err_format);
  EXPECT_EQ(format_line("(E10.0)", 2.5), "**********");
  EXPECT_TRUE(err_format);
}

TEST(FormatErrors, MalformedFormatsAreReported) {
  const char* bad[] = {"(I5",    "I5)",    "(Q5)",    "(F5)",      "(I)",    "('abc)", "(0I5)",   "(3(I2)",
                       "(,I5)",  "(I5,,I3)", "(F5.)", "(T0)",      "(E10.3E)", "(I5,)",  "(B8)",
                       "((((((((((((((((((((I1))))))))))))))))))))", "(I99999999)"};
  for (const char* text : bad) {
    const parsed_format fmt = parse_format(text);
    EXPECT_EQ(fmt.iostat, iostat_bad_format) << text;
    EXPECT_NE(fmt.message.find(text), std::string::npos) << fmt.message;
    EXPECT_EQ(format_line(text, 1), "") << text;
    EXPECT_TRUE(err_format) << text;
    int n = 0;
    std::string msg;
    EXPECT_EQ(read_formatted("1", text, &msg, n), iostat_bad_format) << text;
    EXPECT_FALSE(msg.empty());
  }
  // An open text is reported at the end of the format.
  EXPECT_EQ(parse_format("('abc)").message, "Format error: unterminated text at position 6 in format '('abc)'");
  EXPECT_EQ(parse_format("('it''s").message, "Format error: unterminated text at position 8 in format '('it''s'");
  EXPECT_EQ(format_records("()"), (strings{""}));
  // Items but no data edit descriptor: the literal is written once.
  EXPECT_EQ(format_line("('x')", 5), "x");
  EXPECT_TRUE(err_format);
}

TEST(ListDirected, RecordLayout) {
  EXPECT_EQ(list_directed(1, 2.5f, "ab", "cd", true), "           1    2.500000     abcd T");
  EXPECT_EQ(list_directed(std::int64_t{-5}), std::string(19, ' ') + "-5" );
  EXPECT_EQ(list_directed(std::complex<float>(1.0f, -2.0f)), " (1.000000,-2.000000)");
  EXPECT_EQ(list_directed(std::vector<int>{1, 2}), "           1           2");
}

TEST(ListDirected, FreeFormOfNumbers) {
  struct row {
    std::string got;
    const char* expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const row rows[] = {
      {free_form(1.0f), "1.000000"},          {free_form(0.1f), "0.1000000"},
      {free_form(123456.7f), "123456.7"},     {free_form(1234567.0f), "1234567."},
      {free_form(1.0e7f), "1.000000E+07"},    {free_form(9999999.0f), "9999999."},
      {free_form(0.01f), "1.000000E-02"},     {free_form(-3.5f), "-3.500000"},
      {free_form(0.0f), "0.000000"},          {free_form(1.0e-30f), "1.000000E-30"},
      {free_form(1.23456f), "1.234560"},      {free_form(0.09999999999999999), "0.100000000000000"},
      {free_form(0.1), "0.100000000000000"},  {free_form(1.0e300), "1.00000000000000E+300"},
      {free_form(-1.0e-5), "-1.00000000000000E-05"}, {free_form(inf), "Infinity"},
      {free_form(-inf), "-Infinity"},         {free_form(42), "42"},
      {free_form(-7L), "-7"},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.expected);
}

// Lines served one by one to a multi-record read.
record_source lines(const strings& records) {
  return [records, next = std::size_t{0}](std::string& line) mutable {
    if (next >= records.size()) return false;
    line = records[next++];
    return true;
  };
}

TEST(FormattedRead, FieldsOfOneRecord) {
  int i = 0;
  double x = 0.0;
  std::string s;
  EXPECT_EQ(read_formatted("  12  3.5 abc", "(i4,f5.0,tr1,a3)", i, x, s), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(x, 3.5);
  EXPECT_EQ(s, "abc");
  std::string label(4, ' ');
  EXPECT_EQ(read_formatted("abcdefgh", "(A)", label), 0);
  EXPECT_EQ(label, "abcd");
  std::string rest;
  EXPECT_EQ(read_formatted("abcdefgh", "(2X,A)", rest), 0);
  EXPECT_EQ(rest, "cdefgh");
  std::complex<double> z;
  std::array<int, 2> pair{};
  EXPECT_EQ(read_formatted("  1.5 -2.0  7  8", "(2F5.1,2I3)", z, pair), 0);
  EXPECT_EQ(z, std::complex<double>(1.5, -2.0));
  EXPECT_EQ(pair, (std::array<int, 2>{7, 8}));
}

// A real field takes the value the C library's strtof and strtod give its
// text: correctly rounded, also halfway between two floats, with long digit
// strings, subnormal and in free form; a text whose value is not finite in
// the item's type (NaN, an infinity, beyond the range) is a bad field.
TEST(FormattedRead, RealsAreRoundedAsTheCLibrary) {
  std::vector<std::string> texts = {"0.1",         "-0.0",       "16777217",     "1.00000005960464477539062",
                                    "3.4028235E38", "3.5E38",     "1.4E-45",      "7E-46",
                                    "1.17549435E-38", "1E-39",    "2.4703282292062327E-324", "1.7976931348623157E308",
                                    "1.8E308",      "1D-400",     "123456789012345678901234567890", "9.999999999999999999999E-1",
                                    "Infinity",     "-Inf",       "NaN"};
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 25), exponent(-330, 310);
  for (int i = 0; i < 2000; ++i) {
    std::string t = i % 2 ? "-" : "";
    const int n = length(random);
    for (int k = 0; k < n; ++k) t += static_cast<char>('0' + digit(random));
    t.insert(t.size() - static_cast<std::size_t>(n) / 2, ".");
    texts.push_back(t + "E" + std::to_string(i % 3 ? exponent(random) : exponent(random) / 10));
  }
  for (const std::string& t : texts) {
    std::string c = t;
    for (char& ch : c)
      if (ch == 'D') ch = 'E';
    float f = 0.5f;
    double d = 0.5;
    const float f_expected = std::strtof(c.c_str(), nullptr);
    const double d_expected = std::strtod(c.c_str(), nullptr);
    const int f_status = std::isfinite(f_expected) ? 0 : iostat_bad_field;
    const int d_status = std::isfinite(d_expected) ? 0 : iostat_bad_field;
    ASSERT_EQ(read_formatted(t, "(E40.0)", f), f_status) << t;
    ASSERT_EQ(read_formatted(t, "(E40.0)", d), d_status) << t;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(f_status ? 0.5f : f_expected)) << t;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(d_status ? 0.5 : d_expected)) << t;
    float g = 0.5f;
    std::string message;
    ASSERT_EQ(read_list(t, &message, g), f_status) << t;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(g), std::bit_cast<std::uint32_t>(f_status ? 0.5f : f_expected)) << t;
    if (f_status) { EXPECT_NE(message.find("'" + t + "'"), std::string::npos) << message; }
  }
}

// Plain fields (digits, a point, a sign, blanks around them, no exponent) as
// the C library reads their decimal value, with Fw.d's implied decimals when
// there is no point.
TEST(FormattedRead, PlainFieldsAreRoundedAsTheCLibrary) {
  struct plain_case {
    std::string text;
    int d;
    std::string c_text;  // what the C library reads for it
  };
  std::vector<plain_case> cases = {{"   12345", 0, "12345"},         {"  -0", 0, "-0"},
                                   {"    ", 0, "0"},                 {" +7.5 ", 2, "7.5"},
                                   {"  1234", 2, "12.34"},           {"-1234", 3, "-1.234"},
                                   {"16777217", 0, "16777217"},      {"16777216.5", 0, "16777216.5"},
                                   {"0.1", 0, "0.1"},                {".5", 0, ".5"},
                                   {"5.", 0, "5"},                   {"1234567890123456789", 0, "1234567890123456789"},
                                   {"12345678901234567890", 0, "12345678901234567890"},
                                   {"1", 15, "1E-15"},               {"123", 30, "123E-30"},
                                   {"0.00000000000000000000000001", 0, "1E-26"}};
  std::mt19937_64 random(8);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 19), decimals(0, 12);
  for (int i = 0; i < 4000; ++i) {
    std::string digits;
    const int n = length(random);
    for (int k = 0; k < n; ++k) digits += static_cast<char>('0' + digit(random));
    const std::string sign = i % 3 == 0 ? "-" : i % 3 == 1 ? "+" : "";
    const int d = decimals(random);
    if (i % 2 == 0) {
      // A point somewhere in the digits.
      std::string t = digits;
      t.insert(static_cast<std::size_t>(i / 2) % (t.size() + 1), ".");
      cases.push_back({"  " + sign + t + " ", d, (sign == "-" ? "-" : "") + t});
    } else {
      cases.push_back({" " + sign + digits, d, (sign == "-" ? "-" : "") + digits + "E-" + std::to_string(d)});
    }
  }
  for (const auto& c : cases) {
    const std::string format = "(F" + std::to_string(std::max<std::size_t>(c.text.size(), 1)) + "." +
                               std::to_string(c.d) + ")";
    float f = 1;
    double x = 1;
    ASSERT_EQ(read_formatted(c.text, format, f), 0) << c.text;
    ASSERT_EQ(read_formatted(c.text, format, x), 0) << c.text;
    const float f_expected = std::strtof(c.c_text.c_str(), nullptr);
    const double x_expected = std::strtod(c.c_text.c_str(), nullptr);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(f_expected)) << format << " [" << c.text << "]";
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(x_expected)) << format << " [" << c.text << "]";
    float g = 1;
    ASSERT_TRUE(read_fixed_real(c.text, c.d, g)) << c.text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(g), std::bit_cast<std::uint32_t>(f_expected)) << c.text;
  }
  // The scale factor divides a field without exponent; blanks inside a field
  // are dropped (BN) or zeros (BZ); any other text takes the general route.
  double x = 0;
  EXPECT_EQ(read_formatted("  1.5", "(2P,F5.0)", x), 0);
  EXPECT_EQ(x, 0.015);
  EXPECT_EQ(read_formatted(" 1 2 ", "(F5.0)", x), 0);
  EXPECT_EQ(x, 12.0);
  EXPECT_EQ(read_formatted(" 1 2 ", "(BZ,F5.0)", x), 0);
  EXPECT_EQ(x, 1020.0);
  EXPECT_EQ(read_formatted(" 1.5-3", "(F6.0)", x), 0);
  EXPECT_EQ(x, 1.5e-3);
  float f = 0;
  EXPECT_FALSE(read_fixed_real("   -Inf", 0, f));
  EXPECT_FALSE(read_fixed_real(" 1E308", 0, f));
  EXPECT_TRUE(read_fixed_real(" 25E1", 2, f));  // the implied decimals stand beside an exponent
  EXPECT_EQ(f, 2.5f);
  for (const char* bad : {"  1.2.3", " 12a", " 1+", "1.5E"}) {
    EXPECT_FALSE(read_fixed_real(bad, 0, f)) << bad;
    EXPECT_EQ(read_formatted(bad, "(F8.0)", x), iostat_bad_field) << bad;
  }
}

TEST(FormattedRead, ErrorsNameTheFieldAndText) {
  int i = 0;
  std::string msg;
  EXPECT_EQ(read_formatted("  12a", "(I5)", &msg, i), iostat_bad_field);
  EXPECT_NE(msg.find("I5"), std::string::npos) << msg;
  EXPECT_NE(msg.find("12a"), std::string::npos) << msg;
  std::int8_t small = 0;
  EXPECT_EQ(read_formatted("  300", "(I5)", small), iostat_bad_field);
  double x = 0.0;
  EXPECT_EQ(read_formatted("1.5", "(I3)", x), iostat_bad_field);
  EXPECT_EQ(read_formatted("  1  2", "(I3/I3)", i, i), iostat_end);
  // a tab in a field read by columns is named with its column
  EXPECT_EQ(read_formatted("   7\t  2", "(I4,I4)", &msg, i, i), iostat_bad_field);
  EXPECT_NE(msg.find("Tab in field I4 at column 5"), std::string::npos) << msg;
}

TEST(FormattedRead, RecordsOfASource) {
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(read_formatted(lines({"  1  2", "  3"}), "(2I3)", a, b, c), 0);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(read_formatted(lines({"  1  9", "  2\r"}), "(I3/I3)", a, b), 0);
  EXPECT_EQ(b, 2);
  // A trailing "/" takes its record too; running out of records is an end.
  EXPECT_EQ(read_formatted(lines({"  1"}), "(I3/)", a), iostat_end);
  EXPECT_EQ(read_formatted(lines({}), "(I3)", a), iostat_end);
}

TEST(ListRead, ItemsOfMixedTypes) {
  int i = 0;
  double x = 0.0;
  std::string s;
  bool t = false;
  std::complex<double> z;
  EXPECT_EQ(read_list("3, 2.5D1 'ab c' .TRUE. (1.5, -2)", i, x, s, t, z), 0);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(x, 25.0);
  EXPECT_EQ(s, "ab c");
  EXPECT_TRUE(t);
  EXPECT_EQ(z, std::complex<double>(1.5, -2.0));
  int kept = 7;
  EXPECT_EQ(read_list("1 / 2", i, kept), 0);
  EXPECT_EQ(kept, 7);
}

TEST(ListRead, RecordsEndsAndErrors) {
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(read_list(lines({"1 2", "", "3 4"}), a, b, c), 0);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(read_list("5 6", a, b, c), iostat_end);
  EXPECT_EQ(b, 6);
  std::string msg;
  double x = 0.0;
  EXPECT_EQ(read_list("1.2.3", &msg, x), iostat_bad_field);
  EXPECT_NE(msg.find("'1.2.3'"), std::string::npos) << msg;
  EXPECT_EQ(read_list("abc", &msg, a), iostat_bad_field);
  EXPECT_NE(msg.find("integer"), std::string::npos) << msg;
  EXPECT_EQ(read_list(lines({"1"}), &msg, a, b), iostat_end);
  EXPECT_FALSE(msg.empty());
}

TEST(ListRead, SlashEndsTheReadOnlyApartFromANumber) {
  // A slash that stands apart, or ends the record, ends the read and keeps
  // the items after it; one glued to a number with more after it makes the
  // word no number at all, rather than the number before the slash.
  struct Case {
    const char* record;
    int status;
    float x, y;  // the two items after the read, both 9 before it
  };
  for (const Case& c : std::initializer_list<Case>{{"1 /", 0, 1, 9},
                                                   {"1/", 0, 1, 9},
                                                   {"1/ 2", 0, 1, 9},
                                                   {"1,/,2", 0, 1, 9},
                                                   {"1 2/3", iostat_bad_field, 1, 9},
                                                   {"1/0 2", iostat_bad_field, 9, 9},
                                                   {"3*1/2", iostat_bad_field, 9, 9},
                                                   {"1//", iostat_bad_field, 9, 9},
                                                   {"-0.5/2.5,3", iostat_bad_field, 9, 9}}) {
    float x = 9, y = 9;
    std::string msg;
    EXPECT_EQ(read_list(c.record, &msg, x, y), c.status) << c.record;
    EXPECT_EQ(x, c.x) << c.record;
    EXPECT_EQ(y, c.y) << c.record;
    if (c.status != 0) { EXPECT_NE(msg.find('/'), std::string::npos) << c.record << ": " << msg; }
  }
  int i = 0;
  EXPECT_EQ(read_list("12/5", i), iostat_bad_field);
  // Texts and logicals end at the slash, as the language reads them.
  std::string word(5, ' ');
  int kept = 7;
  EXPECT_EQ(read_list("ab/cd 3", word, kept), 0);
  EXPECT_EQ(word, "ab   ");
  EXPECT_EQ(kept, 7);
  bool t = false;
  EXPECT_EQ(read_list("T/F 3", t, kept), 0);
  EXPECT_TRUE(t);
  EXPECT_EQ(kept, 7);
}

}  // namespace

// A listing's line gives a finite number too wide for its field in the
// field with fewer decimals, else in exponent form, each after a blank where
// one fits, and past those in a wider field after a blank; a number that fits
// and a value that is not finite are written as format_line writes them.
TEST(FormatListingLine, ANumberTooWideForItsFieldIsWrittenInAFormThatFits) {
  struct Case {
    const char* format;
    double value;
    const char* plain;    // format_line
    const char* listing;  // format_listing_line
    double within = 1e-3;  // of the value, what the digits written keep
  };
  const Case cases[] = {
      {"(F8.5)", 1.909, " 1.90900", " 1.90900"},
      {"(F8.5)", 100.5, "********", " 100.500"},
      {"(F8.5)", 1.0e5, "********", " 100000."},
      {"(F10.5)", 3.4e38, "**********", " 3.4000E38"},
      {"(F5.2)", 129.94, "*****", " 130.", 0.01},
      {"(F5.2)", -1.2e9, "*****", "-1.E9", 0.2},
      {"(F4.1)", -3.4e38, "****", " -3.4000E38"},
      {"(F8.3)", std::numeric_limits<double>::quiet_NaN(), "     NaN", "     NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_line(c.format, c.value), c.plain) << c.format << " " << c.value;
    EXPECT_EQ(format_listing_line(c.format, c.value), c.listing) << c.format << " " << c.value;
    if (std::string(c.listing).find_first_of("0123456789") != std::string::npos) {
      EXPECT_NEAR(std::stod(c.listing), c.value, c.within * std::abs(c.value)) << c.listing;
    }
  }
  EXPECT_EQ(format_line("(A,I3,A)", "<", 2147483647, ">"), "<***>");
  EXPECT_EQ(format_listing_line("(A,I3,A)", "<", 2147483647, ">"), "< 2147483647>");
  EXPECT_EQ(format_listing_line("(A,I3,F6.2)", "<", 12, 3.25), "< 12  3.25");
  // the writer of the next line lays out as it did
  EXPECT_EQ(format_line("(F5.2)", 1.0e5), "*****");
}
namespace {

using runtime_iostat::iostat_ok;

// The fields of a record by a fixed format, the faults of a record that does
// not fill them, and a list-directed read that tells how many items it took.
TEST(RecordFields, FieldsAreTheColumnsOfTheFormat) {
  const parsed_format& fmt = cached_format("(3I4,2X,F8.2)");
  const std::vector<record_field> fields = record_fields("   1  -2   3    12.50", fmt, 5);
  ASSERT_EQ(fields.size(), 4u);  // the format holds four fields
  EXPECT_EQ(fields[1].column, 5);
  EXPECT_EQ(fields[1].text, "  -2");
  EXPECT_EQ(fields[3].column, 15);
  EXPECT_EQ(fields[3].text, "  12.50");  // the record ends within the field
  EXPECT_EQ(record_fields("   1", fmt, 5)[2].text, "");  // past the end of the record
}

// A field of two words puts a record out of its columns; a field left blank
// or cut off where the record ends is 0, as the read pads the record.
TEST(RecordFields, AFieldOfTwoWordsPutsTheRecordOutOfItsColumns) {
  const parsed_format& fmt = cached_format("(3i4,2f8.2)");
  const char* const names[] = {"index h", "index k", "index l", "intensity", "sigma"};
  const struct {
    const char* record;
    const char* fault;
  } cases[] = {
      {"   1   2   3  100.00    5.00", ""},
      {"   1   2   3  100.00    5.00   1 note", ""},  // past the fields named
      {"  -4", ""},
      {"   1   2   3  100.00", ""},
      {"   1   2   3  100.00  ", ""},
      {"   1   2   3            5.00", ""},
      {"  2147483648   0  -3  297.75",
       "the field of the intensity (columns 13-20, F8.2) holds '0  -3', two numbers where one is read: the line does "
       "not keep the columns of its format"},
      {"   1   2   3 1 0.00    5.00",
       "the field of the intensity (columns 13-20, F8.2) holds '1 0.00', two numbers where one is read: the line does "
       "not keep the columns of its format"},
  };
  for (const auto& c : cases) EXPECT_EQ(two_word_field(c.record, fmt, names), c.fault) << c.record;
  // only the fields named are checked
  EXPECT_EQ(two_word_field("   0   0   0  2 3", fmt, std::span<const char* const>(names, 3)), "");
  // what the read takes of a record cut or left blank: 0
  int h = 9, k = 9, l = 9;
  float intensity = 9, sigma = 9;
  ASSERT_EQ(read_formatted("   1   2   3  100.00", "(3i4,2f8.2)", h, k, l, intensity, sigma), iostat_ok);
  EXPECT_EQ(sigma, 0.0f);
  ASSERT_EQ(read_formatted("  -4", "(3i4,2f8.2)", h, k, l, intensity, sigma), iostat_ok);
  EXPECT_EQ(h, -4);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(intensity, 0.0f);
}

TEST(RecordFields, ACountedListReadTellsTheItemsThatTookAValue) {
  const struct {
    std::vector<std::string> records;
    int status, taken;
  } cases[] = {
      {{"1 2 3 4 5"}, iostat_ok, 5},
      {{"1 2", "3", "4 5 6"}, iostat_ok, 5},
      {{"1 2 3"}, iostat_end, 3},  // the records end
      {{"1 2 3 /"}, iostat_ok, 3},  // a slash ends the read
      {{"1, ,3 4 5"}, iostat_ok, 1},  // a null value leaves the second as it was
      {{""}, iostat_end, 0},
  };
  for (const auto& c : cases) {
    std::size_t next = 0;
    const record_source source = [&](std::string& record) {
      if (next >= c.records.size()) return false;
      record = c.records[next++];
      return true;
    };
    std::array<float, 3> h{};
    int i = 0;
    float s = 0;
    int taken = -1;
    EXPECT_EQ(read_list_counted(source, nullptr, taken, std::span<float>(h), i, s), c.status) << c.records[0];
    EXPECT_EQ(taken, c.taken) << c.records[0];
  }
}

TEST(RecordFields, AWideningWriterWidensOnlyTheFieldThatWouldOverflow) {
  EXPECT_EQ(format_line_widened("(i4,f8.2,f6.1)", 1, 12.5f, 3.0f), "   1   12.50   3.0");
  // 1e9 in F8.2 takes 13 columns, and one blank before it
  EXPECT_EQ(format_line_widened("(i4,f8.2,f6.1)", 1, 1.0e9f, 3.0f), "   1 1000000000.00   3.0");
  EXPECT_EQ(format_line_widened("(a,i3)", "n =", 123456), "n = 123456");
  EXPECT_EQ(format_line("(i4,f8.2)", 1, 1.0e9f), "   1********");
}

// Kept apart, a value that fills its field after a digit gets one column more;
// one that fills it after a blank or a text's blank, or that has room, keeps its field.
TEST(RecordFields, AWideningWriterKeepsValuesApart) {
  const struct {
    const char* format;
    float a, b;
    const char* line;
  } cases[] = {
      {"(a,2f8.2)", 2.37f, 18000.0f, "shell:     2.37 18000.00"},
      {"(a,2f8.2)", 18000.0f, 2.37f, "shell: 18000.00    2.37"},
      {"(a,2f8.2)", 123456.0f, 1.0f, "shell: 123456.00    1.00"},
      {"(a,2(2x,f8.5))", 10.0f, 99.5f, "shell:   10.00000  99.50000"},
      {"(a,2(2x,f8.5))", 100.0f, 1.0f, "shell:   100.00000   1.00000"},
      {"(a,2f10.5)", 5.0f, 1.0e9f, "shell:    5.00000 1000000000.00000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_line_apart(c.format, "shell: ", c.a, c.b), c.line) << c.format << " " << c.b;
  EXPECT_EQ(format_line_apart("(1x,3i4)", 1, -100, 2), "    1 -100   2");
  EXPECT_EQ(format_line_apart("(a,i6,a)", "   ...", 1000000, " ..."), "   ... 1000000 ...");
  EXPECT_EQ(format_line_widened("(a,2f8.2)", "shell: ", 2.37f, 18000.0f), "shell:     2.3718000.00");
}

}  // namespace

namespace {

// A float's shortest decimal is the value typed to it, which reads back as
// the same float: F10.6 of it writes 89.475000 where F10.6 of the float's
// own value writes 89.474998; a value of more digits than a float tells
// apart gives the decimal of fewest digits that does (106.15368). Allowed a
// float of noise, a value one float beside the typed one (5.4321003f, the
// float above 5.4321f) gives the typed decimal, and one further away (the
// 0.020833334f of 1/48, two floats from 0.02083333) its own.
TEST(ShortestDecimal, IsTheDecimalTypedThatReadsBackAsTheSameFloat) {
  const struct {
    float x;
    int ulps;
    double decimal;
    int decimals;
  } cases[] = {{89.475f, 0, 89.475, 3},      {106.153678f, 0, 106.15368, 5}, {2.0f, 0, 2.0, 0},
               {-0.0208333f, 0, -0.0208333, 7}, {1.0e-6f, 0, 0.000001, 6},    {8.46685f, 0, 8.46685, 5},
               {0.0f, 0, 0.0, 0},            {1.0e5f, 0, 100000.0, 0},       {5.4321003f, 0, 5.4321003, 7},
               {5.4321003f, 1, 5.4321, 4},   {0.71072996f, 1, 0.71073, 5},   {1.0f / 48.0f, 1, 0.020833334, 9},
               {1.0f / 3.0f, 1, 0.3333333, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(shortest_decimal(c.x, c.ulps), c.decimal) << c.x << " " << c.ulps;
    EXPECT_EQ(shortest_decimals(c.x, c.ulps), c.decimals) << c.x << " " << c.ulps;
    if (c.ulps == 0) {
      EXPECT_EQ(static_cast<float>(shortest_decimal(c.x)), c.x) << c.x;
    }
  }
  EXPECT_EQ(format_line("(F10.6)", 89.475f), " 89.474998");
  EXPECT_EQ(format_line("(F10.6)", shortest_decimal(89.475f)), " 89.475000");
  EXPECT_TRUE(std::isnan(shortest_decimal(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(shortest_decimals(std::numeric_limits<float>::infinity()), 0);
}

}  // namespace
