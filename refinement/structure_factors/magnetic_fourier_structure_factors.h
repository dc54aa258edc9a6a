// The magnetic structure factor of phases whose moments are given by their
// Fourier components (|Jbt| = 1, the satellites of |Jbt| = 10 with Isy other
// than 2, the magnetic part of |Jbt| = 15), with the derivatives of the
// magnetic intensity by the refined atom parameters, and its value-only twin
// for the searches and the single-crystal simulation.
//
// Moments. Slots 6-8 of a magnetic atom (N_t 1 or 3) hold the real part R,
// slots 9-11 the imaginary part I of its Fourier component, along the unit
// vectors of a, b, c in Bohr magnetons; for Jbt = -1, -10, -15 each part is
// given in spherical form (modulus, phi, theta in degrees) in the phase's
// Cartesian frame. Slot 12 is MagPh, in cycles. Operator s of the reduced set
// (the first Nsym operators of the phase's space group) carries the magnetic
// matrix of the atom's set Mag (Mag_Rot, acting on components along a, b, c)
// and its phase Mag_Phase; an atom with Mag = 0 takes the identity with the
// phase of set 1. With psi = MagPh + Mag_Phase(Mag, s) the moment of the
// image x_s = R_s x + t_s in the cell at lattice vector L is
//   m(L) = M_s R cos 2pi(psi + k.L) + M_s I sin 2pi(psi + k.L),
// whose Fourier component at k is S = 1/2 M_s (R + i I) exp(-2 pi i psi); when
// k is equivalent to -k in the phase's lattice (k = 0 included) the components
// at k and -k fall on one reflection and S = M_s (R cos 2pi psi + I sin 2pi psi). For
// Cen = 2 the image -x_s carries eps m(L): eps = -1 when the time-reversal
// sign of operator 1 is +1 and that of operator Nsym + 1 (the inversion) is
// -1, else +1. The "opposite" evaluation takes the structure of the opposite
// propagation vector -k, whose component at k is the complex conjugate of S.
//
// An atom scatters on the satellites of its own vector: number Vek (1 when
// Vek is 0 and the phase has vectors; for a negative Vek, |Vek| + Nvk/2 when
// the phase lists the opposite vectors, Nvk_Neg = "Y", else |Vek| + 1), and,
// when the list holds the opposites (vector j + Nvk/2 opposite to j), on those
// of the opposite vector with the conjugate of S; on a fundamental reflection
// (v = 0) every magnetic atom scatters.
//
// The magnetic structure-factor vector of the reflection, per lattice point,
//   M(H) = sum_j p_j sum_s T_s S_js (exp(2 pi i H.x_s) + eps exp(-2 pi i H.x_s)),
// the second term for Cen = 2 only, p_j = 0.269542 Occ <j0> exp(-Biso s^2)
// (10^-12 cm per Bohr magneton, the unit of the nuclear scattering lengths)
// and T_s the anisotropic factor, gives the intensity factor
//   F2 = q^2 |M_perp|^2, |M_perp|^2 = |M|^2 - |Q.M|^2 / |Q|^2,
// computed with the metric of the pattern's cell; q is the number of lattice
// points of the phase's group (the centring enters as a factor, the
// inversion explicitly). Mhv(1..3, Iref) receives q M(H).
//
// A magnetic domain is given by its matrix D acting on the moments (every
// magnetic matrix becomes M_s D) or, in mode 'T', on the scattering vector
// (h D), and by its translation: every position x becomes D x + shift.
#ifndef MAGNETIC_FOURIER_STRUCTURE_FACTORS_H
#define MAGNETIC_FOURIER_STRUCTURE_FACTORS_H

#include <optional>

#include "latx_math_3d.h"

namespace magnetic_fourier_structure_factors {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// Magnetic intensity factor F2 of reflection Iref of phase Iph in pattern
// Ipat under the common contract of the structure factors; with opposite set
// the evaluation of the opposite propagation vector. v is the number of the
// reflection's propagation vector (IHKL(Iref, Ipat) when absent). When
// derivatives are wanted it adds dF2/dp into DERIV for the refined positions,
// Biso, occupancy, moment components (slots 6-11), MagPh (12) and betas
// (13-18) of the phase's atoms, with the sign of their multipliers.
void Magnetic_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                               const vec3<float>& H, float Ss, float& F2, bool opposite = false,
                               const mat3<int>* Dmat = nullptr, const vec3<float>* Dshift = nullptr,
                               char Dopt = 'N', std::optional<int> v = std::nullopt);

// The value of the same intensity factor for the searches and the simulation:
// the magnetic form factor of atom j comes from VAR((Ilast - Iref) Nat + j, 2)
// of the table that Fast_Sf_Table built for the block ending at Ilast (from
// the species when the table does not hold it); no derivatives, Mhv kept.
void Magnetic_Sf_Fourier_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                               const vec3<float>& H, float Ss, float& F2, bool opposite = false,
                               const mat3<int>* Dmat = nullptr, const vec3<float>* Dshift = nullptr,
                               char Dopt = 'N');

// The magnetic structure factors Mhv of the reflections of phase Iph among
// the first nref of pattern Ipat, with their part perpendicular to the
// scattering vector and its square, into CODE<Iph>[_n].mstf (the values of
// the last cycle). A file that cannot be opened is named in a message.
void Write_Mstf_File(int Ipat, int nref, int Iph);

}  // namespace magnetic_fourier_structure_factors

#endif
