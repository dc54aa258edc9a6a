// The structure factor of commensurately modulated phases (|Jbt| = 15):
// atoms displaced by modulation waves, summed over an enlarged cell of
// n1 x n2 x n3 cells, every atom and every operator of the reduced set.
//
// Every component of the phase's propagation vectors is replaced by the
// nearest fraction w/H (within 0.001); n_i is the least common multiple of the
// denominators of component i over the vectors. Wave n of an atom (n = 1..Nki,
// slots 19 + 7 (n - 1) onward: Re x, Re y, Re z, Im x, Im y, Im z in A and the
// phase psi_n in cycles) belongs to displacement representation Dep(n) and
// propagation vector Dvek(n); under operator s it moves the atom by
// M(s, g) [Re cos 2 pi psi + Im sin 2 pi psi], psi = psi_n + phi(s, g) + k.L,
// with M(s, g) the signed standard rotation Dep_Rot(g, s) of the phase and
// phi(s, g) its phase Dep_Phase(g, s).
//
// The routine follows the common contract of the structure-factor routines
// (crystal_structure_factors.h) except that no multiplier q is applied:
// ASFA, BSFA hold A, B and F2 is the intensity itself. The stored values of
// Irf = 3 or -4 are added undivided; the phase angle is kept when the
// pattern's Fou is non-zero; derivatives are formed when NFREE != 0 and
// |Cry| < 2.
#ifndef MODULATED_STRUCTURE_FACTORS_H
#define MODULATED_STRUCTURE_FACTORS_H

#include "latx_math_3d.h"

namespace modulated_structure_factors {

using latx_math_3d::vec3;

// Structure factor of reflection Iref of the modulated phase Iph.
void Modulated_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                const vec3<float>& H, float Ss, float& F2);

// The multipliers n1, n2, n3 of the enlarged cell of the first m propagation
// vectors of the phase; returns n3.
int Modulation_Cell_Multipliers(int Iph, int m, vec3<int>& n);

// The displacement u (fractions of the cell edges of the phase in pattern 1)
// of atom row g in cell (L1, L2, L3) under operator s; 0 for an atom without
// waves. Returns false.
bool Modulated_Atom_Displacement(vec3<float>& u, int Iph, int g, int s, int L1, int L2, int L3);

}  // namespace modulated_structure_factors

#endif
