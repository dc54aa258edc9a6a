// Safe conversions of the numbers that a control file can hold: magnitudes
// and nearest integers that never overflow, whatever a file gives.
#ifndef CORE_NUMBERS_H
#define CORE_NUMBERS_H

#include <cmath>
#include <limits>

namespace core_numbers {

// The magnitude of an integer (the most negative int gives the largest).
inline int iabs(int n) {
  return n == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : (n < 0 ? -n : n);
}

// The nearest integer, halves away from zero, bounded to the int range (0 for NaN).
inline int nint(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

// The integer part, bounded likewise.
inline int trunc_int(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (x <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

}  // namespace core_numbers

#endif
