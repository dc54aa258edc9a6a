// Structure factor of a rigid-body phase (Jbt = 4) with its derivatives, and
// its value-only twin for the searches and the simulation.
//
// Both follow the common contract of the structure-factor routines
// (crystal_structure_factors.h): (Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H,
// Ss, F2) with F2 = F2MULT times the exact |F|^2 (|Irf| = 4 and |ipow| < 2)
// or the Friedel average; ASFA, BSFA hold SFMULT A, SFMULT B unless Irf is 3
// or -4, which adds the stored values (divided by SFMULT) to the sums.
//
// The first call of a cycle for a phase sets its groups up
// (rigid_body_groups.h) and builds its Z-matrix molecules (rigid_molecules.h).
// Free atoms scatter as in a crystal phase (slots 13-18 the betas); group
// atoms are isotropic unless their group, or the reference group of their
// satellite, is a TLS group. The refinement twin adds into DERIV the exact
// derivatives of F2 by every refined atom slot (positions, B, Occ; betas and
// form-factor slots 19-64 of free atoms), by the group origins (slots 12-14),
// orientations (7, 8, 15) and internal coordinates (9-11) through the chain
// rule, and by the refined TLS slots of the phase in the pattern. The TLS
// tensors are fixed in the cell's Cartesian frame, so a turn of a TLS group or
// a move of one of its atoms (and of the centre of mass that may serve as TLS
// origin) also changes the displacements; that term enters the orientation and
// internal-coordinate derivatives. A satellite passes its atoms' share to the
// refined internal coordinates of its reference atoms a1 and a2 (or to x, y, z
// of a free atom a2).
#ifndef RIGID_BODY_STRUCTURE_FACTORS_H
#define RIGID_BODY_STRUCTURE_FACTORS_H

#include "latx_math_3d.h"

namespace rigid_body_structure_factors {

using latx_math_3d::vec3;

// The structure factor with derivatives; writes FHASEN when the pattern's Fou
// is not 0 or Mat is -1, and the .ort file on the first call of a run.
void Rigid_Body_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                 const vec3<float>& H, float Ss, float& F2);

// The value alone: no derivatives, no listing, no .ort file, no FHASEN, and no
// computed (object or density) form factors. Ilast (the caller's table base)
// is not used: the species factors are computed.
void Rigid_Body_Structure_Factor_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                       const vec3<float>& H, float Ss, float& F2);

// Installs the two routines in the hooks of the profile calculation and of
// the global searches.
void Install_Rigid_Body_Services();

}  // namespace rigid_body_structure_factors

#endif
