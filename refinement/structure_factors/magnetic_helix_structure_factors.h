// The magnetic structure factor of the multi-helix description (Hel = 2).
//
// Each magnetic atom describes an elliptic helix by the amplitudes Mr and Mi
// (slots 6, 7, Bohr magnetons) along two perpendicular unit vectors of the
// phase's orthonormal frame, set by the angles chi, phi, theta (slots 8, 9,
// 10, degrees):
//   u1 = (cos phi cos theta cos chi - sin phi sin chi,
//         sin phi cos theta cos chi + cos phi sin chi, -sin theta cos chi),
//   u2 = (-cos phi cos theta sin chi - sin phi cos chi,
//         cos phi cos chi - sin phi cos theta sin chi, sin theta sin chi);
// R = Mr u1 and I = Mi u2, taken to components along a, b, c, are the real
// and imaginary parts of its Fourier component, with MagPh in slot 12, the
// magnetic matrices of the atom's set and the betas of slots 13-18: from
// there on the structure factor is that of the Fourier-component description
// (magnetic_fourier_structure_factors.h). No domain translation.
#ifndef MAGNETIC_HELIX_STRUCTURE_FACTORS_H
#define MAGNETIC_HELIX_STRUCTURE_FACTORS_H

#include <optional>

#include "latx_math_3d.h"

namespace magnetic_helix_structure_factors {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// Magnetic intensity factor F2 of reflection Iref of phase Iph in pattern
// Ipat, with the derivatives by the positions, Biso, occupancy, Mr, Mi, chi,
// phi, theta, MagPh and the betas when they are wanted; v is the
// reflection's propagation vector (IHKL(Iref, Ipat) when absent).
void Magnetic_Sf_Multi_Helix(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H,
                             float Ss, float& F2, bool opposite = false, const mat3<int>* Dmat = nullptr,
                             char Dopt = 'N', std::optional<int> v = std::nullopt);

// The same intensity factor for the annealing search, the magnetic form
// factors from the fast table of the block ending at Ilast; no derivatives.
void Magnetic_Sf_Multi_Helix_Table_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                         const vec3<float>& H, float Ss, float& F2, bool opposite = false,
                                         const mat3<int>* Dmat = nullptr, char Dopt = 'N');

}  // namespace magnetic_helix_structure_factors

#endif
