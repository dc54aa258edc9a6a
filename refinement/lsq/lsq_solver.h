// Solution of the normal equations of a cycle: listings of the matrix, the
// test for parameters without information, the inversion with the solution
// for the shifts and the condition estimate, the damping of oscillating
// shifts and the convergence test.
//
// The matrix is equilibrated symmetrically (to a unit diagonal) and factorised
// by Cholesky (LAPACK dpotrf); the inverse (dpotri) and the solution are
// scaled back and rounded into the run's single-precision RJAC and VX.
#ifndef LSQ_SOLVER_H
#define LSQ_SOLVER_H

#include <span>
#include <string_view>
#include <vector>

namespace lsq_solver {

// Outcome of the convergence test after a cycle report.
enum class Convergence { Go_On, Converged, Chi2_Stop };

// Smallest diagonal element of a parameter that carries information.
inline constexpr double Diagonal_Limit = 1.0e-30;
// Smallest squared Cholesky pivot of the equilibrated (unit-diagonal) matrix:
// below it the matrix is singular to working precision.
inline constexpr double Pivot_Limit = 1.0e-14;

// Writes to unit 7 the accumulated matrix before completion: mode 2 its
// diagonal, mode 3 the rows with the vector, under the heading with the cycle.
void List_Normal_Matrix(int mode, int cycle, std::string_view heading);
// The first parameter 1..npar whose diagonal element is below Diagonal_Limit; 0 when none.
int Singular_Parameter(int npar);
// Inverts the normal matrix of npar parameters and solves for the shifts: RJAC
// gets the inverse, VX the solution, condition the estimate ||A|| ||A^-1||
// (1 when npar is 1). False when the matrix is singular.
bool Invert_Normal_Matrix(int npar, float& condition);
// The parameters of the first dependency among those of a normal matrix
// that cannot be inverted: the first parameter 1..npar that the earlier ones
// determine (its squared pivot of the equilibrated matrix below Pivot_Limit)
// and, before it, those earlier ones that it depends on, in order; empty
// when no pivot is that small.
std::vector<int> Dependent_Parameters(int npar);
// Halves the shift of every parameter that changes sign against its previous
// shift without shrinking below 0.75 of it; Shift_Prev keeps the last
// undamped shift (entries 0..npar-1). Shift_Prev starts at 0, whose sign is
// taken as +1: a negative shift is halved, cycle after cycle, until a
// positive one is taken.
void Damp_Shifts(int npar, std::span<float> shift_prev);
// The smallest shift of each parameter 1..npar (index 0 unused) that the
// single-precision peak positions can show: for the parameters that move
// every peak of a pattern alike (its zero shift, the sample displacements of
// constant-wavelength patterns, a phase's zero shift), the spacing of single
// precision at the pattern's largest scattering variable over the
// parameter's multiplier; 0 for the others.
std::vector<float> Representable_Steps(int npar);
// The convergence test of a cycle with the global Chi2 (chi2) and the Chi2 of
// the previous cycle (updated); shifts_count is the run's convergence-by-shifts
// flag and dum the job key Dum. A shift passes when it is no larger than Eps
// times its standard deviation or than its representable step (above).
// Writes the "Conv. not yet reached" message.
Convergence Convergence_Test(int npar, float eps, float chi2, float& chi2_previous, int shifts_count, int dum);

}  // namespace lsq_solver

#endif
