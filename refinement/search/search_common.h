// What the global searches share: the routines of other subsystems that they
// call through a table, the store of kept solutions, the scale slot of a
// reflection, the block of a phase's integrated reflections, and the walk over
// the places of the model that hold a phase's refinable values.
//
// Places of a phase n in pattern p, visited always in this order:
//   1. the 64 slots of each of its atoms (Atom_Par, Atom_Lcode, Atom_Code),
//   2. its 1800 slots in the pattern (Prof_Par, Prof_Lcode, Prof_Code),
//   3. the populations of its magnetic-domain set, per domain its population
//      and then its chirality population (Pop rows 1 and 2; the numbers are
//      held as reals and taken by their integer part).
// The codes must be decoded (Job_Options.Codes_Decoded): a place gives its
// value, its parameter number (0: fixed) and its multiplier.
#ifndef SEARCH_COMMON_H
#define SEARCH_COMMON_H

#include <cmath>

#include "control_model.h"
#include "latx_math_3d.h"
#include "run_dimensions.h"
#include "work_arrays.h"

namespace search_common {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

inline constexpr int NSOL = run_dimensions::Max_Solutions;  // kept solutions
inline constexpr float No_Solution_Cost = 9.9999e34f;       // cost of an empty place of the annealing store

// ------------------------------------------------ services of other parts

// Value routines of one reflection, in the argument order the structure
// factors share: pattern, last reflection of the caller's range (base of the
// form-factor table), reflection, phase, Nsym, Nat, atom offset, Cen, real
// indices, (sin(theta)/lambda)^2, result.
using Value_Routine = void (*)(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                               const vec3<float>& H, float Ss, float& F2);
// The magnetic value routines add: the chirality switch (present: the opposite
// chirality), a domain rotation and translation (null: none) and the twin
// character 'N' or 'T'.
using Magnetic_Value_Routine = void (*)(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0,
                                        int Cen, const vec3<float>& H, float Ss, float& F2, bool chirality,
                                        const mat3<int>* rotation, const vec3<float>* translation, char twin);
// A conical phase takes the integer indices before the real ones.
using Conical_Routine = void (*)(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                 const vec3<int>& hkl, const vec3<float>& H, float Ss, float& F2);
// The least-squares structure factors used by the Monte Carlo search.
using Sf_Routine = void (*)(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                            const vec3<float>& H, float Ss, float& F2);

// The routines that the run installs before a search; a phase whose kind
// needs a routine that is not installed is refused by the search.
struct Search_Services_Type {
  // annealing cost (value routines)
  Value_Routine Rigid_Body_Structure_Factor_Value = nullptr;
  Value_Routine Orbital_Ff_Structure_Factor = nullptr;
  Magnetic_Value_Routine Magnetic_Sf_Fourier_Value = nullptr;
  Magnetic_Value_Routine Magnetic_Sf_Basis_Value = nullptr;
  Magnetic_Value_Routine Magnetic_Sf_Multi_Helix = nullptr;
  Conical_Routine Conical_Structure_Factor = nullptr;
  // Monte Carlo search (least-squares routines, no derivatives in a search run)
  Sf_Routine Rigid_Body_Structure_Factor = nullptr;
  Sf_Routine Magnetic_Structure_Factor = nullptr;
  Sf_Routine Magnetic_Structure_Factor_Opposite = nullptr;  // the opposite chirality
  Sf_Routine Magnetic_Sf_Basis = nullptr;
  Sf_Routine Magnetic_Sf_Multi_Helix_Value = nullptr;
  // the program's shell and the structure exports
  void (*Refresh_Pattern_Plot)(int temperature) = nullptr;
  void (*Write_Viewer_File)(int phase, int atom_offset, int unit, int mode) = nullptr;
  void (*List_Fourier_Components)(int pattern, int phase, int atom_offset) = nullptr;
};
inline Search_Services_Type Services;

// ------------------------------------------------------ kept solutions

// BEST_RF(s): the cost of kept solution s = 1..NSOL, whose values are the
// columns SOLUC(., s) of the work arrays.
inline latx::barray1<float> BEST_RF = latx::barray1<float>(NSOL);

// ------------------------------------------------------------ reflections

// The phase-and-pattern slot that holds the scale factor of scale number d:
// 0 and 1 slot 1, 2..5 the same slot, 6 slot 12, 7..21 slot d + 13, 22..24
// slots 36..38; 0 for any other d.
int Scale_Slot(int d);
// The 24 scale slots of the table, in order.
inline constexpr int Scale_Slots[24] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                        34, 36, 37, 38};

// The integrated reflections of phase n in pattern p: last (its first file
// reflection) down to first_all.
struct Reflection_Block {
  int last = 0, first_all = 1;
};
Reflection_Block Phase_Reflection_Block(int p, int n);

// The real indices of reflection i of phase n in pattern p: the packed
// indices plus, for a satellite, the phase's propagation vector.
vec3<float> Reflection_Vector(int p, int n, int i);
// The packed indices alone.
vec3<int> Reflection_Integer_Indices(int p, int i);
// (sin(theta)/lambda)^2 of h by the metric coefficients of phase n in pattern p (slots 6..11).
float Metric_Ss(int p, int n, const vec3<float>& h);

// The magnetic part of the calculated intensity of reflection i, kept in the
// top of the pattern's background array.
inline float& Magnetic_Slot(int p, int i) {
  return work_arrays::BK(i + run_dimensions::MaxPOINT - run_dimensions::MaxREFLX, p);
}

// Sum of FOBS over i = first..last with FOBS > 0 and FOBS >= rmub SIGM.
float Observed_Sum(int p, int first, int last, float rmub);

// ---------------------------------------------------- places of the model

// The domain set of phase n, or null.
control_model::Mag_Domain_Type* Domain_Set(int n);

// Calls visit(value, number, multiplier) for each place of phase n in
// pattern p (atoms offset+1..offset+nat) in the order above; groups selects
// them: bit 0 atoms, bit 1 phase slots, bit 2 domain populations.
template <class Visit>
void Visit_Places(int p, int n, int offset, int nat, int groups, Visit visit) {
  namespace cm = control_model;
  if (groups & 1)
    for (int a = offset + 1; a <= offset + nat; ++a) {
      cm::Atom_Type& atom = cm::Atoms(a);
      for (int q = 1; q <= run_dimensions::Atom_Slots; ++q) visit(atom.Atom_Par(q), atom.Atom_Lcode(q), atom.Atom_Code(q));
    }
  if (groups & 2) {
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(n, p);
    for (int s = 1; s <= run_dimensions::Prof_Slots; ++s) visit(kp.Prof_Par(s), kp.Prof_Lcode(s), kp.Prof_Code(s));
  }
  if (groups & 4)
    if (cm::Mag_Domain_Type* set = Domain_Set(n))
      for (int d = 1; d <= set->N_Dom; ++d)
        for (int c = 1; c <= 2; ++c)
          visit(set->Pop(c, d), static_cast<int>(set->Pop_Lcode(c, d)), set->Pop_Code(c, d));
}

// The places of all three groups.
inline constexpr int All_Places = 7;

// Gives the searched parameters the values of column s of SOLUC over the
// places of the groups: the first place of a parameter n (NUMPAR(n) not 0)
// takes SOLUC(n, s) and keeps the change in SHF(n); every later place moves
// by its multiplier times that change.
void Apply_Solution(int p, int n, int offset, int nat, int s, int groups);

// Keeps the value of the first place of every searched parameter in column s of SOLUC.
void Store_Solution_Values(int p, int n, int offset, int nat, int s);

// Moves solutions s..nsolu-1 one place down (the last falls out).
void Shift_Solutions_Down(int s, int nsolu);

// The two 80-column message lines of parameter group g (parameters 8g-7 ..
// min(8g, Nre)): their numbers (8i9) and their values in solution s (8f9.4).
void Solution_Group_Lines(int g, int s, std::string& numbers, std::string& values);

}  // namespace search_common

#endif
