/*
 * Checks the writing of numbers as signed fractions and of shifts as parenthesised triples, and
 * the reading of transformation symbols back into a matrix and a shift. The small helpers supply
 * blank text for the writers to fill and trim the result, so the tables can compare plain strings.
 * Failures are reported through the shared flag err_string and its message err_string_mess, which
 * the tests look at after a call. The round trip at the end joins both directions: a symbol is
 * parsed, written out again with the fraction writers and parsed once more.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "latx_string_utilities.h"

namespace lsu = latx_string_utilities;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

namespace {

// The writers fill a string passed by reference, so a blank one of 12 characters is handed over.
// The trim takes off trailing blanks but keeps leading ones.
std::string fraction(float v, bool two_digit) {
  std::string text(12, ' ');
  if (two_digit)
    lsu::get_fraction_2dig(v, text);
  else
    lsu::get_fraction_1dig(v, text);
  return lsu::trim(text);
}

std::string translation(const vec3<float>& v, bool two_digit) {
  std::string text(40, ' ');
  if (two_digit)
    lsu::frac_trans_2dig(v, text);
  else
    lsu::frac_trans_1dig(v, text);
  return lsu::trim(text);
}

// Fills the matrix row by row through its 1-based indices, so {1, -1, 0, 1, 1, 0, 0, 0, 2} gives
// m(1, 2) = -1 and m(3, 3) = 2. The iterator is not checked against the end of the list, so the
// caller must pass at least nine values.
mat3<float> rows(std::initializer_list<float> values) {
  mat3<float> m;
  auto v = values.begin();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = *v++;
  return m;
}

// The symbol "p1,p2,p3;o1,o2,o3" of a matrix and shift, written with the fraction writer.
std::string symbol_of(const mat3<float>& m, const vec3<float>& shift) {
  // Each row becomes a sum of letters: the row {0.5, 0.5, 0} collects "+1/2a" and "+1/2b", then
  // loses its leading plus to give "1/2a+1/2b".
  const char letters[] = {'a', 'b', 'c'};
  std::string symbol;
  for (int i = 1; i <= 3; ++i) {
    std::string part;
    for (int j = 1; j <= 3; ++j) {
      // A zero would be written as "0" and leave a term such as "0c" in the part. A row of zeros
      // therefore gives an empty part.
      if (m(i, j) == 0.0f) continue;
      std::string c = fraction(m(i, j), true);
      // A coefficient of one is reduced to its sign, so "+1" with the letter a becomes "+a" and
      // not "+1a".
      if (c == "+1" || c == "-1") c.pop_back();
      part += c + letters[j - 1];
    }
    if (part.starts_with('+')) part.erase(0, 1);
    symbol += part + (i < 3 ? "," : ";");
  }
  // The writer returns "(1/2,0,-1/4)"; dropping the first and last characters leaves the bare list
  // that follows the semicolon.
  const std::string origin = translation(shift, true);
  return symbol + origin.substr(1, origin.size() - 2);
}

}  // namespace

// The pairs around a tolerance are the delicate ones: 0.33334 is about 7e-6 from 1/3 and is
// written as the fraction, while 0.3334 is about 7e-5 away and stays a decimal. 7/12 needs a
// two-digit denominator, so the one-digit writer falls back to "+0.583". A tiny positive value
// keeps its sign as "+0", but both zeros give a plain "0".
TEST(Fractions, OneAndTwoDigitTables) {
  const struct {
    float v;
    const char* one;
    const char* two;
  } cases[] = {
      {2.0f, "+2", "+2"},          {-1.0f, "-1", "-1"},          {0.0f, "0", "0"},
      {0.25f, "+1/4", "+1/4"},     {-0.75f, "-3/4", "-3/4"},     {4.5f, "+9/2", "+9/2"},
      {0.5f, "+1/2", "+1/2"},      {7.0f / 12.0f, "+0.583", "+7/12"},
      {5.0f / 24.0f, "+0.208", "+5/24"},
      {0.33334f, "+1/3", "+1/3"},  {0.3334f, "+0.333", "+0.3334"},
      {-0.3334f, "-0.3334", "-0.3334"}, {0.0123f, "+0.012", "+0.0123"},
      // an integer beyond the one or two digits of the layouts is written whole
      {150.0f, "+150", "+150"},    {-150.0f, "-150", "-150"},    {-1500.0f, "-1500", "-1500"},
      // integers about the one-digit ones, and the zeros of either sign
      {9.0f, "+9", "+9"},          {-9.0f, "-9", "-9"},          {10.0f, "+10", "+10"},
      {-10.0f, "-10", "-10"},      {99.0f, "+99", "+99"},        {-99.0f, "-99", "-99"},
      {100.0f, "+100", "+100"},    {1.0e-7f, "+0", "+0"},        {-0.0f, "0", "0"},
      {123456792.0f, "+123456792", "+123456792"},
      {23.0f / 24.0f, "+0.958", "+23/24"}, {-8.0f / 9.0f, "-8/9", "-8/9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fraction(c.v, false), c.one) << c.v;
    EXPECT_EQ(fraction(c.v, true), c.two) << c.v;
  }
}

// A NaN passes every tolerance test; it must not be written as the first fraction tried.
TEST(Fractions, ValuesThatAreNotFinite) {
  EXPECT_EQ(fraction(std::numeric_limits<float>::quiet_NaN(), false), "NaN");
  EXPECT_EQ(fraction(std::numeric_limits<float>::infinity(), true), "+Infinity");
}

// Inside the parentheses positive numbers lose the plus sign that the single-fraction writers put
// in front: 0.5 is "1/2" here and "+1/2" there.
TEST(Fractions, TranslationTexts) {
  EXPECT_EQ(translation({0.0f, 0.0f, 0.0f}, false), "(0,0,0)");
  EXPECT_EQ(translation({-1.0f, 0.5f, 0.75f}, false), "(-1,1/2,3/4)");
  EXPECT_EQ(translation({0.5f, -0.25f, 0.0f}, false), "(1/2,-1/4,0)");
  EXPECT_EQ(translation({1.0f / 3.0f, 0.1f, 1.0f}, false), "(1/3,0.100,1)");
  EXPECT_EQ(translation({7.0f / 12.0f, -5.0f / 24.0f, 0.0123f}, true), "(7/12,-5/24,0.0123)");
  // The translation to a neighbour far from the cell, which the layouts of
  // one and two digits gave as "(***,0,0)" and "(**,0,0)".
  EXPECT_EQ(translation({-100.0f, 0.0f, 0.0f}, false), "(-100,0,0)");
  // 10.5 would be 21/2, whose numerator has two digits, so the one-digit form expects the decimal
  // 10.500.
  EXPECT_EQ(translation({100.0f, -1.0f, 10.5f}, false), "(100,-1,10.500)");
  EXPECT_EQ(translation({-1000.0f, 12345.0f, 0.5f}, true), "(-1000,12345,1/2)");
}

// The number may stand before or after its letter: "a/2" and "1/2a" both give 0.5, and "2a/3"
// gives 2/3. A constant without a letter, as in "a+1/2", adds nothing to the coefficients.
TEST(NumString, CoefficientsOfOnePart) {
  const struct {
    const char* part;
    vec3<float> coeffs;
  } cases[] = {
      {"a", {1, 0, 0}},          {"-a", {-1, 0, 0}},        {"2a", {2, 0, 0}},
      {"a/2", {0.5f, 0, 0}},     {"1/2a", {0.5f, 0, 0}},    {"-a/2", {-0.5f, 0, 0}},
      {"2a/3", {2.0f / 3.0f, 0, 0}}, {"-a+b", {-1, 1, 0}},  {"a+1/2", {1, 0, 0}},
      {"+b-c", {0, 1, -1}},      {"a+b+c-1/4", {1, 1, 1}},
  };
  for (const auto& c : cases) {
    lsu::init_err_string();
    // Starting from 9 shows that coefficients of absent letters are set to zero and not just left
    // as they were.
    vec3<float> coeffs{9, 9, 9};
    lsu::get_num_string(c.part, coeffs, {'a', 'b', 'c'});
    EXPECT_FALSE(lsu::err_string) << c.part;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(coeffs[k], c.coeffs[k]) << c.part << " #" << k;
  }
}

TEST(NumString, LettersAreMatchedAsGiven) {
  lsu::init_err_string();
  vec3<float> coeffs{9, 9, 9};
  // The letter b is not among x, y and z, so it yields zeros without raising the flag; a letter
  // given twice, as in "a+a" below, is an error.
  lsu::get_num_string("-b", coeffs, {'x', 'y', 'z'});
  EXPECT_FALSE(lsu::err_string);
  EXPECT_EQ(coeffs, (vec3<float>{0, 0, 0}));

  lsu::get_num_string("a+a", coeffs, {'a', 'b', 'c'});
  EXPECT_TRUE(lsu::err_string);
  EXPECT_EQ(lsu::trim(lsu::err_string_mess), " The provided symbol is illegal: a+a");
}

TEST(MatFromSymb, PartsCutAtTheFirstAndLastComma) {
  mat3<float> m;
  lsu::get_mat_from_symb("x - y , x+y, 2z", m, {'x', 'y', 'z'});
  EXPECT_FALSE(lsu::err_string);
  EXPECT_EQ(m, rows({1, -1, 0, 1, 1, 0, 0, 0, 2}));
  // With a single comma the first and the last comma are the same one, so the middle row is empty
  // and c lands in row 3. Without a comma, the whole text goes to row 3.
  lsu::get_mat_from_symb("a,c", m, {'a', 'b', 'c'});
  EXPECT_EQ(m, rows({1, 0, 0, 0, 0, 0, 0, 0, 1}));
  lsu::get_mat_from_symb("b", m, {'a', 'b', 'c'});
  EXPECT_EQ(m, rows({0, 0, 0, 0, 0, 0, 0, 1, 0}));
}

// The two halves may come in either order, with or without parentheses, and letters in either
// case. An origin that ends in a comma has an empty third part, which reads as 1, just as
// read_fract gives 1 for an empty text.
TEST(Transf, MatrixAndShift) {
  const struct {
    const char* symbol;
    mat3<float> mat;
    vec3<float> shift;
  } cases[] = {
      {"a-b,a+b,2c;1/2,0,-1/4", rows({1, -1, 0, 1, 1, 0, 0, 0, 2}), {0.5f, 0, -0.25f}},
      {"(0,0,1/2;a,b,c)", rows({1, 0, 0, 0, 1, 0, 0, 0, 1}), {0, 0, 0.5f}},
      {"A,B,C;0,0,0", rows({1, 0, 0, 0, 1, 0, 0, 0, 1}), {0, 0, 0}},
      {"a,b,c;0,0,", rows({1, 0, 0, 0, 1, 0, 0, 0, 1}), {0, 0, 1}},
      {"-b,a,c;1/3,2/3,0", rows({0, -1, 0, 1, 0, 0, 0, 0, 1}), {1.0f / 3, 2.0f / 3, 0}},
  };
  for (const auto& c : cases) {
    mat3<float> m;
    vec3<float> shift{9, 9, 9};
    lsu::get_transf(c.symbol, m, shift);
    EXPECT_FALSE(lsu::err_string) << c.symbol << ": " << lsu::trim(lsu::err_string_mess);
    EXPECT_EQ(m, c.mat) << c.symbol;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(shift[k], c.shift[k]) << c.symbol << " #" << k;
  }
}

TEST(Transf, OtherLettersAndSeparator) {
  mat3<float> m;
  vec3<float> shift{};
  // The fourth argument holds the three axis letters followed by the separator, here a bar in
  // place of the semicolon.
  lsu::get_transf("y,-x,z|0,1/2,0", m, shift, "xyz|");
  EXPECT_FALSE(lsu::err_string);
  EXPECT_EQ(m, rows({0, 1, 0, -1, 0, 0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(shift[1], 0.5f);
}

// Messages nest: a bad matrix part is reported inside the origin message, together with the origin
// text "0,0,0" that is itself valid. If the origin does not have three parts, only that is
// reported, even when the matrix is bad too, as the last row shows.
TEST(Transf, Failures) {
  const struct {
    const char* symbol;
    const char* message;
  } cases[] = {
      {"a,b,c", " No appropriate separator (;) is present in the input string:a,b,c"},
      {"a,b,c;0,0", " Bad origin setting...: 0,0"},
      {"a,b,c;0,0,0,0", " Bad origin setting...: 0,0,0,0"},
      {"a,b,c;0,x,0", " Bad origing setting...:  The provided symbol is illegal: x :: 0,x,0"},
      {"a+a,b,c;0,0,0",
       " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: a+a :: 0,0,0"},
      {"a+a,b,c;0,0", " Bad origin setting...: 0,0"},
  };
  for (const auto& c : cases) {
    mat3<float> m;
    vec3<float> shift{};
    lsu::get_transf(c.symbol, m, shift);
    EXPECT_TRUE(lsu::err_string) << c.symbol;
    EXPECT_EQ(lsu::trim(lsu::err_string_mess), c.message) << c.symbol;
  }
}

// A transformation symbol read, written again from its matrix and shift, then
// read back gives the same matrix and shift.
TEST(Transf, SymbolRoundTrip) {
  // The shifts 5/24 and -7/12 need the two-digit fractions, and 0.1234 fits in the four decimals
  // used for values that are no fraction.
  const char* symbols[] = {"a-b,a+b,2c;1/2,0,-1/4", "-a,-b,c;0,0,0", "1/2a+1/2b,-1/2a+1/2b,c;1/3,2/3,1/6",
                           "c,a,b;5/24,-7/12,0", "a,b,c;0.1234,0,0"};
  for (const char* s : symbols) {
    mat3<float> m;
    vec3<float> shift{};
    lsu::get_transf(s, m, shift);
    ASSERT_FALSE(lsu::err_string) << s;
    const std::string written = symbol_of(m, shift);
    mat3<float> m2;
    vec3<float> shift2{};
    lsu::get_transf(written, m2, shift2);
    ASSERT_FALSE(lsu::err_string) << written;
    // The matrix must come back exactly, while the shift is allowed 1e-6 for the rounding of its
    // written form.
    EXPECT_EQ(m2, m) << s << " -> " << written;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(shift2[k], shift[k], 1e-6f) << s << " -> " << written;
  }
}
