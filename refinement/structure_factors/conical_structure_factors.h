// The magnetic structure factor of conical phases (|Jbt| = 5).
//
// Every atom of the phase carries Mom (slot 6, Bohr magnetons), the cone
// half-angle Phic (slot 7, degrees) and its phase (slot 8 plus slot 12, in
// cycles); the cone axis is given by Phi and Theta (slots 9, 10, degrees) of
// the phase's first atom, which builds the frame for all:
//   e1 = (a cos Phi cos Theta, b sin Phi cos Theta, -c sin Theta),
//   e2 = (-a sin Phi, b cos Phi, 0),
//   e3 = (a cos Phi sin Theta, b sin Phi sin Theta, c cos Theta).
// With G the orthonormal-to-crystal matrix of the phase's cell the rotating
// part R = G (sin(Phic) Mom e1), I = G (sin(Phic) Mom e2) is the Fourier
// component of the atom on the satellites of its propagation vector, with
// the phase of slots 8 and 12; the axial ferromagnetic part
// A = G (cos(Phic) Mom e3) scatters on the fundamental (k = 0) reflections
// when the phase's Irf in the pattern is 0. The atoms are listed in P 1 (one
// operator, the identity); the sums, the perpendicular part and Mhv are those
// of the Fourier-component description (magnetic_fourier_structure_factors.h).
#ifndef CONICAL_STRUCTURE_FACTORS_H
#define CONICAL_STRUCTURE_FACTORS_H

#include <optional>

#include "latx_math_3d.h"

namespace conical_structure_factors {

using latx_math_3d::vec3;

// Magnetic intensity factor F2 of reflection Iref (integer indices hkl,
// scattering vector H including the propagation vector) of conical phase
// Iph in pattern Ipat; v is the reflection's propagation vector (0: a
// fundamental reflection; IHKL(Iref, Ipat) when absent). When derivatives
// are wanted it adds dF2/dp for the positions, Biso, occupancy, Mom, Phic,
// the phases (slots 8, 12) and the cone axis (Phi, Theta of the first atom).
void Conical_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                              const vec3<int>& hkl, const vec3<float>& H, float Ss, float& F2,
                              std::optional<int> v = std::nullopt);

}  // namespace conical_structure_factors

#endif
