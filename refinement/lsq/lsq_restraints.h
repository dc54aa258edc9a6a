// Restraints in the normal equations: prior knowledge added as observations
// of weight w = Chi2 / sigma^2 and residual target - calculated.
//
// Linear restraints (the run's Lin_Restraints): a combination of refined
// parameters, calculated from VALX. Soft restraints of each phase: distances
// from atom 1 to an image s R x2 + t of atom 2, angles at atom 2 between atom 1
// and an image of atom 3, magnitudes of magnetic moments. An operator number n
// selects R from Rotation_Table (|n| 1..24 cubic, 25..36 hexagonal) and its
// sign s the inversion. The matrix receives each atom's own 3x3 block only;
// the results (Dis_Calc, Dis_Chi2 ... Lin_Chi2) go to lsq_state.
#ifndef LSQ_RESTRAINTS_H
#define LSQ_RESTRAINTS_H

#include <string>

#include "latx_math_3d.h"

namespace lsq_restraints {

// Rotation n (1..36) of the table of operators of the restraints.
latx_math_3d::mat3<int> Rotation_Table(int n);
// Whether n (or -n) numbers a rotation of the table; a restraint with any
// other operator number is not applied.
bool Operator_In_Table(int n);
// The rotation part s R of operator n as the images of (x, y, z), as
// "-x,-y,z"; empty when n numbers no rotation of the table.
std::string Rotation_Text(int n);
// Sets Lin_Calc of every linear restraint to its value at the parameter
// values of VALX (a term on a parameter outside 1..N_Refined counts nothing)
// and Lin_Chi2 to the sum of their weighted squared residuals.
void Linear_Restraint_Values(float chi2);
// Adds the linear restraints of the run with weights chi2 / sigma^2.
void Linear_Restraints(float chi2);
// Adds the distance, angle and moment restraints of every phase.
void Soft_Restraints(float chi2);

}  // namespace lsq_restraints

#endif
