// The reduced row-echelon form of small systems: the one routine that the
// site-symmetry constraints of the refinement codes and of the refinement's
// control file use to find the coordinates a site leaves free. A routine of
// the general mathematics, in a header of its own.
#ifndef LATX_ROW_ECHELON_H
#define LATX_ROW_ECHELON_H

#include <array>

namespace latx_math_general {

// Reduces the first n rows (n <= 3) of m to reduced row-echelon form in place,
// the pivots on the earliest columns, each the largest entry of its column
// among the rows left (entries of at most 1e-6 count as zero); returns the
// rank, and in pivot[r] the column of the pivot of row r.
int row_echelon(std::array<std::array<double, 3>, 3>& m, int n, std::array<int, 3>& pivot);

}  // namespace latx_math_general

#endif  // LATX_ROW_ECHELON_H
