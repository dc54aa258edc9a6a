// Nuclear and magnetic structure factors of a phase whose magnetic symmetry
// is a magnetic space group (|Jbt| = 10, Isy = 2), with the derivatives of
// both intensity factors by the refined atom parameters.
//
// The magnetic space group lists every operator {R|t} with its magnetic
// matrix M (acting on moment components along the unit vectors of a, b, c,
// time reversal included), so the magnetic structure-factor vector is summed
// directly over the atoms and all operators of the group's full list:
//   M(h) = sum_j p_j sum_k T exp(2 pi i (h R_k . x_j + h . t_k)) M_k m_j,
// p_j = 0.269542 Occ Tiso <j0> (10^-12 cm per Bohr magneton) and the
// intensity factor is q^2 |M_perp|^2, the squared component perpendicular to
// the scattering vector. The nuclear part is the crystal structure factor of
// the same atoms with their ordinary species.
//
// Moments: for Jbt = +10 slots 6-8 hold the components Rx, Ry, Rz (Bohr
// magnetons along the unit axis vectors); for Jbt = -10 slots 6-8 hold Rm,
// Rphi, Rtheta (degrees) of the moment in the phase's Cartesian frame. The
// moments of a phase are computed at its first call in a cycle and kept
// (Calc.Moment, MOM_DONE) until the cycle clears MOM_DONE.
//
// The phase's multiplier q = SFMULT and q^2 = F2MULT are applied to both
// parts as the control-file reader sets them for such a group.
#ifndef MAGNETIC_STRUCTURE_FACTORS_H
#define MAGNETIC_STRUCTURE_FACTORS_H

#include "control_model.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"

namespace magnetic_structure_factors {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// The magnetic space group of each phase with Isy = 2, filled by the control-file reader.
using control_model::Phase_MGp;

// Nuclear and magnetic intensity factors F2N and F2M of reflection Iref of
// phase Iph in pattern Ipat. The reflection's IHKL says which parts it has:
// nuclear for 0 or 2, magnetic for any value but 0. The nuclear part stores
// q A, q B in ASFA, BSFA (and the phase angle as the common contract says);
// the magnetic part stores q M(h) in Mhv(1..3, Iref) (zero without a magnetic
// part). A magnetic domain is given by its matrix Dmat, acting on the moments
// (the operators' magnetic matrices become M D), or on the scattering vector
// (h D) when Dopt is 'T', and by its translation Dshift: every position x
// becomes D x + Dshift.
void Magnetic_Ff_Structure_Factor(int Ipat, int Iref, int Iph, int Nat, int Iat0, int Cen, const vec3<float>& H,
                                  float Ss, float& F2N, float& F2M, const mat3<int>* Dmat = nullptr,
                                  const vec3<float>* Dshift = nullptr, const char* Dopt = nullptr);

}  // namespace magnetic_structure_factors

#endif
