// Fields that keep their width: a value that fits its field after a blank is
// written as Fw.d writes it; a wider one takes fewer decimals, then its
// exponent form, in the same columns, and reads back as the value within the
// rounding of what is written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "listing_fields.h"
#include "runtime_format.h"

namespace {

TEST(ListingFields, WideValuesKeepTheirColumns) {
  struct Case {
    double value;
    int w, d;
    const char* text;
  };
  const Case cases[] = {
      {1.5, 16, 9, "     1.500000000"},          // as Fw.d
      {-0.25, 9, 4, "  -0.2500"},
      {1.0e6, 16, 9, " 1000000.0000000"},        // F16.9 would need 17 columns
      {2.5e10, 14, 9, " 25000000000.0"},
      {200000.0, 9, 4, " 200000.0"},
      {-200000.0, 9, 4, " -200000."},
      {10000.0, 12, 6, " 10000.00000"},          // fills F12.6: no blank before it
      {500000.0, 8, 3, " 500000."},
      {1234567.0, 8, 3, "1234567."},            // whole only without the blank
      {12345678.0, 8, 3, " 1.235E7"},
      {1.234e9, 8, 3, " 1.234E9"},
      {-1.0e35, 9, 4, " -1.00E35"},
  };
  for (const Case& c : cases) {
    const std::string text = listing_fields::Fitted_Field(c.value, c.w, c.d);
    EXPECT_EQ(text, c.text) << c.value << " in F" << c.w << "." << c.d;
    double read = 0;
    ASSERT_EQ(runtime_format::read_formatted(text, "(F" + std::to_string(c.w) + ".0)", read), 0) << text;
    EXPECT_NEAR(read, c.value, 1e-3 * std::abs(c.value)) << text;
  }
  // a field that must not start with a blank, and a value that is no number
  EXPECT_EQ(listing_fields::Fitted_Field(-123.456, 8, 3, 0), "-123.456");
  EXPECT_EQ(listing_fields::Fitted_Field(-123.456, 8, 3), " -123.46");
  EXPECT_EQ(listing_fields::Fitted_Field(std::numeric_limits<double>::quiet_NaN(), 9, 4),
            runtime_format::format_line("(F9.4)", std::numeric_limits<double>::quiet_NaN()));
  const float pair[] = {1.0f, 2.0e6f};
  EXPECT_EQ(listing_fields::Fitted_Fields(pair, 10, 5), "   1.00000 2000000.0");
}

}  // namespace
