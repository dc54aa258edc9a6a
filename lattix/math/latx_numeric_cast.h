// Conversion of a real to an integer that stays defined for every real: a
// value beyond the integer range gives the nearest end of the range, NaN 0.
// For counts and sizes derived from values read from files.
#ifndef LATX_NUMERIC_CAST_H
#define LATX_NUMERIC_CAST_H

#include <cmath>
#include <limits>

namespace latx {

// The real truncated toward zero, held at the limits of int.
inline int saturated_int(double x) {
  if (std::isnan(x)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  if (x <= lo) return std::numeric_limits<int>::min();
  if (x >= hi) return std::numeric_limits<int>::max();
  return static_cast<int>(x);
}

}  // namespace latx

#endif
