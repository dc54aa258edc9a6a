// Conversion of reals read from files to integer counts.
#include "latx_numeric_cast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SaturatedInt, TruncatesInRangeAndHoldsAtTheLimits) {
  constexpr int imax = std::numeric_limits<int>::max();
  constexpr int imin = std::numeric_limits<int>::min();
  // Truncation is towards zero, so -2.9 gives -2, and NaN gives 0. A plain cast of NaN or an
  // out-of-range value would be undefined behaviour, so the limits must be tested before
  // converting.
  const struct {
    double x;
    int expected;
  } cases[] = {{2.9, 2}, {-2.9, -2}, {0.0, 0}, {1e20, imax}, {-1e20, imin}, {INFINITY, imax},
               {-INFINITY, imin}, {std::nan(""), 0}, {2147483646.5, 2147483646}};
  for (const auto& c : cases) EXPECT_EQ(latx::saturated_int(c.x), c.expected) << c.x;
}
