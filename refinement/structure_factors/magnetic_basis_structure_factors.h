// The magnetic structure factor of phases whose moments are given as
// coefficients of the basis functions of an irreducible representation
// (Isy = -2), refining and value-only.
//
// Atom j of the phase takes representation Mag (numbered within the phase;
// the run numbers the representations of all phases in turn) and carries
// the coefficients C1..C6 in slots 6-11 and C7..C12 in slots 13-18, MagPh in
// slot 12. Coefficient i is real (indicator Real_Imag(i) = 0) or imaginary
// (1, the coefficient stands for i C_i). Under operator s the moment's
// Fourier component is
//   S_s = 1/2 sum_i c_i B_i(s) exp(-2 pi i MagPh),  B_i(s) = Bas_Real + i Bas_Imag,
// with the basis vectors in components along the unit vectors of a, b, c,
// so that R_s + i I_s = sum_i c_i B_i(s) take the place of M_s (R + i I) of the
// Fourier-component description; folding, the opposite evaluation, the
// centring and the perpendicular part are those of that description. The
// slots 13-18 holding coefficients, the atoms have no anisotropic factor. A
// domain matrix D acts on the moments (D S_s) or, in mode 'T', on h.
#ifndef MAGNETIC_BASIS_STRUCTURE_FACTORS_H
#define MAGNETIC_BASIS_STRUCTURE_FACTORS_H

#include <optional>

#include "latx_math_3d.h"

namespace magnetic_basis_structure_factors {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// Magnetic intensity factor F2 of reflection Iref of phase Iph in pattern
// Ipat, with the derivatives by the positions, Biso, occupancy, the
// coefficients and MagPh of the phase's atoms when they are wanted; v is the
// reflection's propagation vector (IHKL(Iref, Ipat) when absent).
void Magnetic_Sf_Basis(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H,
                       float Ss, float& F2, bool opposite = false, const mat3<int>* Dmat = nullptr, char Dopt = 'N',
                       std::optional<int> v = std::nullopt);

// The same intensity factor for the searches and the simulation, the magnetic
// form factors from the fast table of the block ending at Ilast; no derivatives.
void Magnetic_Sf_Basis_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                             const vec3<float>& H, float Ss, float& F2, bool opposite = false,
                             const mat3<int>* Dmat = nullptr, char Dopt = 'N');

// The slot of basis coefficient i (1..12) of an atom.
int Coefficient_Slot(int i);

}  // namespace magnetic_basis_structure_factors

#endif
