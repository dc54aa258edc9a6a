// Structure factors of crystal phases and of phases described by symmetry
// modes, with the derivatives of the intensity factor by the refined atom
// parameters, and the form-factor tables of the single-crystal simulation.
//
// Common contract of the structure-factor routines. Each is called per
// reflection with (Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, H, Ss, F2): the
// pattern, the reflection's number in the pattern's reflection arrays, the
// phase, the operators of its reduced set, its atoms, the atoms of the phases
// before it (its atoms are rows Iat0+1..Iat0+Nat), its Cen (1 acentric, 2
// centrosymmetric with the inversion at the origin), the scattering vector in
// reciprocal-lattice units (including a satellite's propagation vector), s^2
// = (sin(theta)/lambda)^2, and the intensity factor F2 (out). The structure
// factor is summed over the atoms and the reduced set; the centring and the
// inversion enter through the phase's multiplier q = SFMULT (F2 is q^2 times
// the intensity of the reduced set). The caller clears DERIV when derivatives
// are wanted; the routine adds dF2/dp into DERIV(p) for every refined
// parameter p it depends on (atom parameters with the sign of their
// multiplier only). It writes ASFA and BSFA (q A, q B) of the reflection
// unless the phase's Irf is 3 or -4, which makes the stored values an input
// added to the sum, and the phase angle into FHASEN when the pattern's Fou is
// non-zero or Rpa is -1. The intensity is the exact |F|^2 when |Irf| = 4 and
// |ipow| < 2 in the pattern, otherwise the average over h and -h.
//
// Derivatives are formed when NFREE != 0, |Cry| < 2 and bit 0 of the phase's
// NOATREF is clear, for the slots 1-5 of every atom and, when its N_t >= 2,
// its anisotropic slots 13-18 and form-factor slots 19-64.
#ifndef CRYSTAL_STRUCTURE_FACTORS_H
#define CRYSTAL_STRUCTURE_FACTORS_H

#include "latx_math_3d.h"

namespace crystal_structure_factors {

using latx_math_3d::vec3;

// ------------------------------------------------------------ crystal phases

// Structure factor of a crystal phase (and of the nuclear reflections of a
// magnetic phase) under the common contract. An atom without species scatters
// with unit amplitude; an atom whose species index is negative gets the
// density form factor when its symbol is "SASH", the object form factor
// otherwise, per operator. An atom's operators are In..Fin when both are
// given, else 1..Nsym.
void Crystal_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                              const vec3<float>& H, float Ss, float& F2);

// A thread keeps, per pattern and reflection, what a reflection's sums were
// formed from (no derivatives wanted), so that the same reflection asked again
// with the same inputs takes them back. That pays only on a thread that lives
// through the cycles: a thread made for one pass calls Keep_No_Sums_On_This_Thread
// first, so that it neither makes nor fills those tables. Forget_Kept_Sums
// empties the calling thread's tables (a new job).
void Keep_No_Sums_On_This_Thread();
void Forget_Kept_Sums();
// While off, the calling thread takes back the sums it kept but keeps none
// for a reflection it has not kept yet: for the last calls that ask for a
// reflection (the last cycle of a run).
void Keep_New_Sums(bool on);

// While one lives on a thread, the phases' geometry (operators, positions,
// anisotropic betas and operator ranges of the atoms) is taken as fixed on
// that thread: the kept sums compare it with what they were formed from once
// per phase and pattern, not for every reflection asked again. For a pass
// over reflections that moves no atom (a search's trial); the results are
// those of the comparison at every reflection.
class Fixed_Geometry_Pass {
 public:
  Fixed_Geometry_Pass();
  ~Fixed_Geometry_Pass();
  Fixed_Geometry_Pass(const Fixed_Geometry_Pass&) = delete;
  Fixed_Geometry_Pass& operator=(const Fixed_Geometry_Pass&) = delete;
};

// The variant of real form factors: object atoms take the real part of the
// object form factor per operator and its imaginary part in place of f''; no
// multiplier q (ASFA, BSFA hold A and B of the reduced set; the stored values
// are added undivided, for Irf = 3 only), and NOATREF is not consulted.
void Crystal_Structure_Factor_Real(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                   const vec3<float>& H, float Ss, float& F2);

// ----------------------------------------------------- symmetry-mode phases

// Structure factor of a phase of symmetry modes (|Jbt| = 6): every atom sits
// at its reference position (slots 1-3) moved by Coeff V A_m for every
// polarisation vector of its label, A_m the amplitude of mode m (profile slot
// 97 + m of the phase in pattern 1). The displaced positions are built once
// per cycle (POS_DONE). A position component refined by itself takes its
// derivative; one that is not passes it to the refined amplitudes that move it.
void Sym_Modes_Structure_Factor(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                const vec3<float>& H, float Ss, float& F2);

// The value of the same structure factor for the single-crystal simulation,
// with the scattering factors of the table that Fast_Sf_Table built for the
// block ending at reflection Ilast: all operators for every atom, no object
// form factors, no derivatives; ASFA, BSFA get A and B without q.
void Sym_Modes_Structure_Factor_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                      const vec3<float>& H, float Ss, float& F2);

// --------------------------------------------------- single-crystal tables

// The extinction correction of one reflection, stored in CORR(Iref, Ipat):
// (Ipat, Iref, Iph, H, Ss, lambda).
using Extinction_Routine = void (*)(int, int, int, const vec3<float>&, float, float);

// For the reflections Ilast down to Ifirst of phase Iph in pattern Ipat: the
// nuclear scattering factor of atom j at reflection Iref into VAR(n, 1) and
// its magnetic form factor into VAR(n, 2), n = (Ilast - Iref) Nat + j, and
// the extinction correction of each reflection through extinction when given.
// G holds the reciprocal metric in G11, G22, G33, G12, G13, G23 (1/d^2 =
// G11 h^2 + ... + G12 h k + ...). A block larger than MaxPOINT entries ends
// the program.
void Fast_Sf_Table(int Ipat, int Iph, int Iat0, int Ilast, int Ifirst, const latx_math_3d::mat3<float>& G,
                   Extinction_Routine extinction = nullptr);

// Writes on the unit every position of the orbit of each atom of the phase
// with the atom's symbol and label.
void Write_Atom_Orbits(int Iph, int Iat0, int Unit);

}  // namespace crystal_structure_factors

#endif
