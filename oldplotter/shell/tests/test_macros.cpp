// The text and numeric utilities of lumeo against their formulas and published examples.
#include <gtest/gtest.h>

#include "lumeo_math.h"
#include "lumeo_params.h"
#include "macros.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace {

// Texts carry at most eight decimals with the trailing zeros cut. The float nearest 2.3 therefore
// shows as 2.29999995, and 1.0e-9 rounds to 0.
TEST(LumeoMacros, ShortestTextOfANumber) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{1.5f, "1.5"},  {2.0f, "2"},          {1000.25f, "1000.25"},      {100.0f, "100"},        {0.0f, "0"},
               {1.0e-9f, "0"}, {2.3f, "2.29999995"}, {123.456f, "123.45600128"}, {1234567.0f, "1234567"}};
  for (const auto& c : cases) EXPECT_EQ(macros::transf_variable_text_formate(c.value), c.text) << c.value;
  // The result is the number of decimals needed: 3 for 0.125, 6 for 0.000025, and the limit of 8
  // for a third, which never ends.
  EXPECT_EQ(macros::determ_format(0.125f), 3);
  EXPECT_EQ(macros::determ_format(2.5e-5f), 6);
  EXPECT_EQ(macros::determ_format(1.0f / 3.0f), 8);
  // The width counts the sign and the point: -3 needs I2, and -2.75 with two decimals needs F5.2.
  EXPECT_EQ(macros::format_ecriture(12.0f, 0), "(I2)");
  EXPECT_EQ(macros::format_ecriture(-3.0f, 0), "(I2)");
  EXPECT_EQ(macros::format_ecriture(1.5f, 1), "(F3.1)");
  EXPECT_EQ(macros::format_ecriture(-2.75f, 2), "(F5.2)");
}

// The number fields of a fixed-column record that hold a sign or a point alone, found at the
// columns of the format's edits: skipped columns (X), texts (A), repeat counts and groups.
TEST(LumeoMacros, FieldsWithoutADigitAtTheColumnsOfTheFormat) {
  // A field is judged by its own columns. In "  1.5    -" the second F5.1 covers columns 6 to 10
  // and holds only the minus, so it is bare; a blank field is not. A sign in columns skipped by X,
  // inside an A text or beyond the last edit does not count. For (2I4,2(F5.1,I2)) the first I2
  // covers columns 14 and 15.
  const struct {
    const char* record;
    const char* format;
    bool bare;
  } cases[] = {
      {"  1.5  2.5", "(2F5.1)", false},  {"  1.5    -", "(2F5.1)", true},   {"  1.5    .", "(F5.1,F5.0)", true},
      {"  1.5   +.", "(2F5.1)", true},   {"  1.5     ", "(2F5.1)", false},  {"-   7", "(1X,I4)", false},
      {"-      7", "(A4,I4)", false},   {"   7   -", "(A4,I4)", true},    {"  12  -", "(I4)", false},
      {"   1   2  1.0 3  2.0 4", "(2I4,2(F5.1,I2))", false},
      {"   1   2  1.0 -  2.0 4", "(2I4,2(F5.1,I2))", true},
      {"   1   2  1.0 3    . 4", "(2I4,2(F5.1,I2))", true},
      {"  0.10000000E+05               -", "(2E16.8)", true},
      {"                       - 7", "(16X,F8.3,I2)", true},
      {"          -     1.000", "(16X,F8.3)", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(macros::field_without_digit(c.record, c.format), c.bare) << "'" << c.record << "' " << c.format;
  // A record read through the check: a bare field is a bad field, others read as the format says.
  float a = 0.0f, b = 0.0f;
  EXPECT_EQ(macros::read_fields("  1.5    -", "(2F5.1)", a, b), runtime_iostat::iostat_bad_field);
  // The second field, 25, has no point, so F5.1 takes its last digit as the decimal: 2.5.
  EXPECT_EQ(macros::read_fields("  1.5   25", "(2F5.1)", a, b), 0);
  EXPECT_FLOAT_EQ(b, 2.5f);
}

// The digits in brackets count in units of the last decimal of the value: 1.2345(12) gives 12 *
// 0.0001 = 0.0012, and 12(3) gives 3. Without brackets, or with nothing after the opening one, the
// deviation is 0.
TEST(LumeoMacros, ValueAndStandardDeviation) {
  const struct {
    const char* text;
    float value, esd;
  } cases[] = {{"1.2345(12)", 1.2345f, 0.0012f},
               {"12(3)", 12.0f, 3.0f},
               {"0.52(10)", 0.52f, 0.10f},
               {"  7.25", 7.25f, 0.0f},
               {"3.5(", 3.5f, 0.0f}};
  for (const auto& c : cases) {
    std::string text = c.text;
    // Both start at -1, so a deviation of 0 has to be written by the call and cannot be left over.
    float value = -1.0f, esd = -1.0f;
    macros::get_value_esd(text, value, esd);
    EXPECT_FLOAT_EQ(value, c.value) << c.text;
    EXPECT_FLOAT_EQ(esd, c.esd) << c.text;
  }
}

TEST(LumeoMacros, ColourTextsRoundTrip) {
  // A colour is red + 256 * green + 65536 * blue, and each part is written three columns wide,
  // hence the blanks before the 0.
  EXPECT_EQ(macros::get_rgb_color(255 + 65536 * 128), "RGB(255,  0,128)");
  for (const int colour : {0, 255, 166 + 256 * 202 + 65536 * 240, 16777215}) {
    int back = -1, flag = 0;
    macros::decode_rgb_color(macros::get_rgb_color(colour), back, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(back, colour);
  }
  // The flag starts at 1 so that the failure must clear it.
  int colour = 7, flag = 1;
  macros::decode_rgb_color("RGB(1,x,3)", colour, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(colour, 7) << "a colour that does not read leaves the colour as it was";
}

TEST(LumeoMacros, WordsOfALineAndSectionSearch) {
  EXPECT_EQ(macros::nombre_de_colonnes("1.0    2.0     3.0"), 3);
  EXPECT_TRUE(lumeo_params::ok);
  // Only blanks separate words, so 1,2,3 is a single one. A blank line also returns 1, and
  // lumeo_params::ok alone tells the two apart. Quotes hold a name with blanks together.
  EXPECT_EQ(macros::nombre_de_colonnes("1,2,3"), 1);
  EXPECT_EQ(macros::nombre_de_colonnes("   "), 1);
  EXPECT_FALSE(lumeo_params::ok);
  EXPECT_EQ(macros::nombre_de_colonnes("\"my file.dat\" 3"), 2);

  std::istringstream commented("! [DIMENSIONS OF ARRAYS]\n[DIMENSIONS OF ARRAYS]\n");
  EXPECT_FALSE(macros::recherche(commented, "DIMENSIONS OF ARRAYS")) << "a commented title ends the search";
  std::istringstream plain("x\n   [Dimensions of Arrays]\n");
  std::string line;
  EXPECT_TRUE(macros::recherche(plain, "DIMENSIONS OF ARRAYS", &line));
  // The line handed back has its leading blanks removed and is in lower case, whatever the case in
  // the file.
  EXPECT_EQ(line, "[dimensions of arrays]");
}

TEST(LumeoMacros, NamesDirectoriesAndLimits) {
  std::string name, directory;
  macros::get_name_directory("/data/run 1/pbso4.xra", name, directory);
  // The directory keeps its last separator, so that directory + name gives the path again; it is
  // empty when the path has none.
  EXPECT_EQ(directory, "/data/run 1/");
  EXPECT_EQ(name, "pbso4.xra");
  macros::get_name_directory("C:\\data\\x.dat", name, directory);
  EXPECT_EQ(directory, "C:\\data\\");
  macros::get_name_directory("x.dat", name, directory);
  EXPECT_EQ(directory, "");
  EXPECT_EQ(name, "x.dat");

  float x0 = 5, x1 = 5, y0 = 0, y1 = 0;
  // An empty range is widened by 5 percent of its value on each side: 5 becomes 4.75 to 5.25.
  // Around 0 that would add nothing, so the range becomes -1 to 1.
  macros::test_min_max(x0, x1, y0, y1, 0, 10, -5, 5);
  EXPECT_FLOAT_EQ(x0, 4.75f);
  EXPECT_FLOAT_EQ(x1, 5.25f);
  EXPECT_FLOAT_EQ(y0, -1.0f);
  EXPECT_FLOAT_EQ(y1, 1.0f);
  x0 = x1 = -5;  // a negative value is widened downward and upward too
  macros::test_min_max(x0, x1, y0, y1, -10, 10, -5, 5);
  EXPECT_FLOAT_EQ(x0, -5.25f);
  EXPECT_FLOAT_EQ(x1, -4.75f);
  // The range -3 to -2 lies wholly outside the limits 0 to 10, so the limits themselves are taken.
  x0 = -3, x1 = -2;
  macros::test_min_max(x0, x1, y0, y1, 0, 10, -5, 5);
  EXPECT_FLOAT_EQ(x0, 0.0f);
  EXPECT_FLOAT_EQ(x1, 10.0f);
}

// Vectors numbered from 1.
std::vector<float> from_one(std::initializer_list<float> values) {
  // Element 0 is a filler, so the vector is one longer than its data and the count passed to the
  // routines is size() - 1.
  std::vector<float> v{0.0f};
  v.insert(v.end(), values);
  return v;
}

TEST(LumeoMath, SplinesReproduceLinesAndCubics) {
  const std::vector<float> x = from_one({0.0f, 0.5f, 1.5f, 2.0f, 3.0f, 4.5f});
  std::vector<float> line(x.size()), y2, dy;
  for (std::size_t i = 1; i < x.size(); ++i) line[i] = 2.0f * x[i] - 1.0f;
  const int n = static_cast<int>(x.size()) - 1;
  // The second derivatives come first because derivee_premiere takes y2 as input. On a straight
  // line they are zero and the slope is 2 at each point.
  lumeo_math::derivee_seconde(x, line, n, y2);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(y2[i], 0.0f, 1e-5f);
  lumeo_math::derivee_premiere(x, line, n, dy, y2);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(dy[i], 2.0f, 1e-4f);
  float value = 0.0f;
  lumeo_math::interpolation_cubic_spline(x, line, n, 2.7f, value);
  // 2 * 2.7 - 1 = 4.4 on the line.
  EXPECT_NEAR(value, 4.4f, 1e-5f);
  lumeo_math::interpolation_cubic_spline(x, line, n, 6.0f, value);
  EXPECT_NEAR(value, 11.0f, 1e-4f) << "beyond the last point the end interval is extended";

  // The interval found has two equal abscissae: the output is left as it was.
  const std::vector<float> xs = from_one({0.0f, 1.0f, 1.0f, 1.0f});
  const std::vector<float> ys = from_one({0.0f, 1.0f, 1.0f, 2.0f});
  std::vector<float> zero(5, 0.0f);
  value = -7.0f;
  // 1.5 lies beyond the last abscissa, so the last interval is used, and its width is 1 - 1 = 0.
  // The -7 set before shows that nothing was written.
  lumeo_math::splint(xs, ys, 4, zero, 1.5f, value);
  EXPECT_FLOAT_EQ(value, -7.0f);
}

TEST(LumeoMath, SmoothingAndSort) {
  std::vector<float> y(21, 0.0f);
  // A single peak of 32 makes the result of one pass read as weights in 32nds: 1, 5, 10, 0, 10, 5,
  // 1. They add up to 32, so the total is kept, and a point has no weight in its own new value.
  y[10] = 32.0f;
  std::vector<float> kept = y;
  lumeo_math::smoothing_proc(kept, 20, 0);
  EXPECT_EQ(kept, y);
  lumeo_math::smoothing_proc(y, 20, 1);
  const float expected[] = {0, 0, 0, 0, 0, 0, 0, 1, 5, 10, 0, 10, 5, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 20; ++i) EXPECT_FLOAT_EQ(y[i], expected[i]) << i;

  std::vector<float> keys = from_one({3, 1, 2}), companion = from_one({30, 10, 20});
  lumeo_math::classement_par_ordre_croissant(keys, companion, 3);
  EXPECT_EQ(keys, from_one({1, 2, 3}));
  EXPECT_EQ(companion, from_one({10, 20, 30}));
  // Keys 2, 2, 1: exchanging the first with the third gives 1, 2, 2 and the order 3, 2, 1, so the
  // two equal keys have changed places.
  std::vector<float> ties = from_one({2, 2, 1}), order = from_one({1, 2, 3});
  lumeo_math::classement_par_ordre_croissant(ties, order, 3);
  EXPECT_EQ(order, from_one({3, 2, 1})) << "the exchange sort is not stable";
}

}  // namespace
