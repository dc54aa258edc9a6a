// Cell constraints by crystal system: the cell of a phase forced into the
// metric of its Laue class, with the refinement codes of its six cell slots
// fixed or tied to follow, and the site stabiliser of a point.
//
// Laue classes as numbered by get_laue_num: 1 -1, 2 2/m, 3 mmm, 4 4/m,
// 5 4/mmm, 6 -3 R, 7 -3m R (rhombohedral axes), 8 -3, 9 -3m1, 10 -31m,
// 11 6/m, 12 6/mmm (hexagonal axes), 13 m-3, 14 m-3m.
#ifndef CELL_CONSTRAINTS_H
#define CELL_CONSTRAINTS_H

#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace cell_constraints {

// Profile slots of the cell block of a phase: a, b, c, alpha, beta, gamma
// (after the pattern's work the coefficients A to F of the reciprocal metric).
inline constexpr int Cell_A_Slot = 6, Cell_B_Slot = 7, Cell_C_Slot = 8;
inline constexpr int Cell_D_Slot = 9, Cell_E_Slot = 10, Cell_F_Slot = 11;

// Constrains Calc.Cell_Work by the phase's Laue class, fixes or ties the codes
// of the cell slots of (phase, pattern), fills Calc.Metric_Coefficients and,
// the first time the phase is met, Cells.Phase_Cell(phase).
void Apply_Cell_Constraints(int phase, int pattern);

// The operators of the group (by number) with the lattice translations of
// -1..1 that leave the point invariant, identity first; the outputs are
// reallocated when they cannot hold 1 + 27 (multiplicity - 1) entries.
void Find_Site_Stabiliser(const latx_math_3d::vec3<float>& point,
                          const latx_crystallographic_symmetry::Space_Group_Type& group, int& count,
                          latx::barray1<int>& operators, latx::barray2<float>& translations);

}  // namespace cell_constraints

#endif
