// The reduced row-echelon form of small systems.

#include "latx_row_echelon.h"

#include <cmath>
#include <utility>

namespace latx_math_general {

// Gauss-Jordan elimination with row exchange: a column without a usable pivot is skipped and the
// same row is tried on the next one, so pivot entries from the returned rank onwards stay
// unwritten.
int row_echelon(std::array<std::array<double, 3>, 3>& m, int n, std::array<int, 3>& pivot) {
  int rank = 0;
  for (int col = 0; col < 3 && rank < n; ++col) {
    int best = -1;
    for (int i = rank; i < n; ++i)
      if (std::fabs(m[i][col]) > 1.0e-6 && (best < 0 || std::fabs(m[i][col]) > std::fabs(m[best][col]))) best = i;
    if (best < 0) continue;
    std::swap(m[rank], m[best]);
    const double d = m[rank][col];
    for (double& v : m[rank]) v /= d;
    for (int i = 0; i < n; ++i)
      if (i != rank) {
        // Copied first, because the loop overwrites m[i][col] while still needing it.
        const double f = m[i][col];
        for (int j = 0; j < 3; ++j) m[i][j] -= f * m[rank][j];
      }
    pivot[rank++] = col;
  }
  return rank;
}

}  // namespace latx_math_general
