// Flipping ratios of polarised neutrons for phases (Jbt = 10 or -10) whose
// magnetic atoms carry orbital ("DIPO", "QUAD", "HXAP", "DISP", "MULT") or
// weighted tabulated ("MPOL") form factors, the extinction factors of the two
// spin states and of the spin-flip intensity, and the magnetic structure
// factor of such a phase for the spin-density map.
//
// For reflection f of pattern p the nuclear and magnetic structure factors
// F_N, F_M are summed over the atoms of the phase and the operators j of its
// reduced set (h' = H R_j, phi = 2 pi (h'.x + H.t_j), anisotropic factor of
// slots 13-18); an orbital atom (nuclear species index n < 0) takes its form
// factor per operator along u_j = C R_j C^-1 L q, q the unit Cartesian vector
// of H, C = Cr_Orth_cel, L the Local_Rotation of its orbital record; an
// "MPOL" atom (n <= 0) its spherical form factor; atoms with a nuclear
// species (n >= 1) carry no magnetic part. F_M is multiplied by the scale
// factor of the reflection's code ICOD (1..5 slots 1..5, 6 slot 12). With
// q2 = GAM (sin^2 of the angle between the scattering vector and the
// polarisation) and the polarisations Polarp, Polarm of the run:
//   R = (|N|^2 + q2 |M|^2 + 2 P+ q2 N.M) / (|N|^2 + q2 |M|^2 - 2 P- q2 N.M),
// or, with an extinction model, the form weighted by the three extinction
// factors.
#ifndef FLIPPING_RATIOS_H
#define FLIPPING_RATIOS_H

#include <array>

#include "latx_math_3d.h"

namespace flipping_ratios {

using latx_math_3d::vec3;

// The flipping ratio R of reflection f (out). Writes BK(MaxPOINT - MaxREFLX +
// f, p) = |F_M|^2, GGI, CCI = Cen F_N, ASFA, BSFA = Cen F_M, FHASEN when the
// pattern's Hkl is not 0, and, in a refinement (NFREE != 0, |Cry| <= 1), adds
// dR/dp into DERIV for the scale slot of the reflection, the extinction
// slots 13-18 and the refined form-factor parameters 19-64 of atoms with
// N_t > 3.
void Orbital_Ff_Structure_Factor(int p, int f, int phase, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H,
                                 float s2, float& R);

// The same value for the searches, in their argument order (Ilast unused).
void Orbital_Ff_Structure_Factor_Value(int p, int Ilast, int f, int phase, int Nsym, int Nat, int Iat0, int Cen,
                                       const vec3<float>& H, float s2, float& R);

// Extinction factors y1, y2, y3 of the intensities |N|^2 + q2 (|M|^2 + 2 N.M),
// |N|^2 + q2 (|M|^2 - 2 N.M) and q2 (1 - q2) |M|^2 by the phase's Ext_Model
// (1 isotropic, 2 and 3 Gaussian and Lorentzian mosaic, 4 anisotropic);
// d1..d3 their derivatives by Ext1..Ext6 (slots 13-18), dM those by the
// components of M: dy1/dMr, dy1/dMi, dy2/dMr, dy2/dMi, dy3/dMr, dy3/dMi.
// All 1 with zero derivatives for H = 0, powder clusters and other models.
void Flip_Extinction(int p, int f, int phase, const vec3<float>& H, float s2, float Nr, float Ni, float Mr, float Mi,
                     float& y1, float& y2, float& y3, std::array<float, 6>& d1, std::array<float, 6>& d2,
                     std::array<float, 6>& d3, std::array<float, 6>& dM);

// The magnetic structure factor of one reflection for the spin-density map:
// amp_phase = (|F_M|, phase in [0, 2 pi)), f = (Re F_M, Im F_M) when given;
// F_M includes the lattice-centring count and Cen, no scale factor.
void Spin_Density_Grid(int p, int phase, int Nsym, int Nat, int Iat0, int Cen, const vec3<float>& H, float s2,
                       std::array<float, 2>& amp_phase, std::array<float, 2>* f = nullptr);

// Installs the flipping ratio in the hook of the annealing search.
void Install_Flipping_Ratio_Services();

}  // namespace flipping_ratios

#endif
