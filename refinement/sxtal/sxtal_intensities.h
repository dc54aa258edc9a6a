// Integrated intensities of monochromatic single-crystal patterns: the
// structure factor of one integrated reflection by the phase type, the
// calculated intensities (or flipping ratios) with their contributions to the
// normal equations, the value-only passes of simulations, the agreement
// factors with the reflection listing and the result files.
//
// Shared layout (every routine of the integrated-intensity patterns keeps it):
// the reflections of phase i in pattern p occupy the indices MaxREFLX - S(i) + 1
// .. MaxREFLX - S(i - 1), S(i) = Nref_Int(1..i, p) summed, and walking a block
// downward follows the order of the reflection file. The indices just below the
// lowest block (MaxREFLX - S(Nph) - 1, - 2, ...) are scratch rows of the
// lambda/2 companions of a pass. The magnetic part of F2 of reflection f is
// kept in BK(MaxPOINT - MaxREFLX + f, p).
//
// Scale of a reflection: its code c = |ICOD| (0..24) selects the phase slot
// Scale_Slot(c) (Sc1..Sc24); with magnetic domains slot 1 is the overall scale
// and the next scale slots hold the domain fractions. Slot 35 is the fraction x
// of lambda/2 contamination, slot 39 the mixing of the two magnetic evaluations
// of a phase whose propagation vector is not equivalent to its opposite.
//
// Derivatives travel in DERIV (cleared by the caller before each reflection);
// normal-equation contributions go to the upper triangle of RJAC and to VX.
//
// The structure factors that other subsystems supply (Fourier-component,
// basis-function, multi-helix and conical magnetic structure factors, rigid-body
// phases, flipping ratios of phases with orbital form factors) come through
// the table Routines; a phase that needs an entry left empty is refused by
// Check_Integrated_Phases.
#ifndef SXTAL_INTENSITIES_H
#define SXTAL_INTENSITIES_H

#include <string>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"
#include "run_dimensions.h"

namespace sxtal_intensities {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ------------------------------------------------------------------ services

// Structure factor of one reflection under the common contract of the
// structure factors: (pattern, reflection, phase, Nsym, Nat, atom offset, Cen,
// H, (sin(theta)/lambda)^2, out).
using Sf_Routine = void (*)(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                            const vec3<float>& H, float Ss, float& F2);
// A magnetic structure factor adds: the second (opposite) evaluation, a domain
// rotation and translation (null: none), the domain mode 'N' or 'T' (twin) and
// the number v of the reflection's propagation vector.
using Magnetic_Routine = void (*)(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                  const vec3<float>& H, float Ss, float& F2, bool opposite,
                                  const mat3<int>* rotation, const vec3<float>* translation, char mode, int v);
// A conical phase takes the integer indices and the vector number too.
using Conical_Routine = void (*)(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                 const vec3<int>& hkl, const vec3<float>& H, float Ss, float& F2, int v);

struct Routines_Type {
  Magnetic_Routine Magnetic_Structure_Factor = nullptr;  // Fourier components of the moments
  Magnetic_Routine Magnetic_Sf_Basis = nullptr;          // basis-function coefficients (Isy -2)
  Magnetic_Routine Magnetic_Sf_Multi_Helix = nullptr;    // multi-helix description (Hel 2)
  Conical_Routine Conical_Structure_Factor = nullptr;    // |Jbt| 5
  Sf_Routine Rigid_Body_Structure_Factor = nullptr;      // Jbt 4, with derivatives
  Sf_Routine Rigid_Body_Structure_Factor_Value = nullptr;
  Sf_Routine Orbital_Ff_Structure_Factor = nullptr;      // flipping ratio of a |Jbt| 10 phase
};
inline Routines_Type Routines;

// ------------------------------------------------------------------ shared state

using run_dimensions::Max_Patterns;
using run_dimensions::NPHT;

// Chi2 of the integrated observations of phase k in pattern p, refreshed by the
// agreement factors of every cycle and read by the next cycle's weights (Rmuc).
inline latx::barray2<float> Chi2_Phase = latx::barray2<float>(NPHT, Max_Patterns);
// The largest normalised deviation of the last display pass (mode 0).
inline float Max_DelSig = 0.0f;

// ------------------------------------------------------------------ layout helpers

// The slot of the scale factor of reflection code c (0..24; 0 and 1 give slot 1), 0 outside.
int Scale_Slot(int c);
// The number of integrated reflections of phases 1..k in pattern p (S(k)).
int Reflections_Through(int k, int p);
// Top and bottom index of the block of phase k in pattern p (top < bottom when empty).
int Block_Top(int k, int p);
int Block_Bottom(int k, int p);
// The first lambda/2 scratch row of pattern p.
int First_Scratch_Row(int p);
// The magnetic part of F2 of reflection f of pattern p.
float& Magnetic_Part(int f, int p);
// H = (h, k, l) + Kvec(v) of phase k (v > 0) and s^2 from the quadratic form of slots 6..11.
vec3<float> Scattering_Vector(int k, const vec3<int>& hkl, int v);
float Ss_Of(int k, int p, const vec3<float>& H);
// The number of refined parameters found only among the atom parameters of phase k.
int Npar_Atoms(int k);
// Refuses (Stop_Warning) a phase of an integrated pattern whose structure factor
// needs a routine that the table Routines does not hold.
void Check_Integrated_Phases();

// ------------------------------------------------------------------ calculations

// F2 (or the flipping ratio) of integrated reflection f of phase Iph in pattern
// Ipat, with derivatives added into DERIV; magnetic part stored in BK. For a
// lambda/2 companion the caller passes the doubled indices with the observation's f.
void Sxtal_Sf_Dispatch(int Ipat, int f, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<int>& hkl,
                       const vec3<float>& H, float Ss, float& F2);

// One cycle's calculated values of every integrated reflection of the pattern
// (FF, CORR, the lambda/2 scratch rows) and their normal-equation contributions.
void Sxtal_Intensities(int Ipat, int Npar);
// The same when magnetic-domain fractions stand in the scale slots; the pattern
// weight does not enter the weights.
void Sxtal_Intensities_Domains(int Ipat, int Npar);

// Value passes without derivatives. ratio(k) = sum of observations / sum of the
// calculated intensities of the observed reflections of phase k (0 when none);
// in a simulation run the flipping ratios become the observations.
void Simulate_Flipping_Ratios(int Ipat, latx::barray1<float>& ratio);
void Simulate_Sxtal_Intensities(int Ipat);
// The run set-up's correction of poor starting scales of a single monochromatic
// pattern from Simulate_Flipping_Ratios.
void Rescale_Starting_Scales();

// ------------------------------------------------------------------ agreement

// Agreement factors of phase Iph in pattern Ipat: mode 0 the per-cycle display,
// 1 the final listing and result files, 2 (or -2) silent; returns Chi2_Phase.
float Sxtal_R_Factors(int Ipat, int Iph, int mode, int redraw);

// ------------------------------------------------------------------ the run

// Prepares the integrated-intensity patterns of a run after its set-up: clears
// Chi2_Phase, refuses phases whose structure factor is not available, reads
// the Laue patterns with their histogram, opens the magnetic-domain listing
// and corrects poor starting scales.
void Prepare_Integrated_Run();
// The routines the least-squares cycles and the final output call, by pattern:
// the intensity pass (Laue or monochromatic, with or without domains), the
// simulation pass and the agreement factors (Laue or monochromatic).
void Intensity_Pass(int pattern, int npar, bool laue, bool domains);
void Simulation_Pass(int pattern, bool flipping_ratios);
float Agreement_Factors(int pattern, int phase, int mode, int redraw, bool laue);

}  // namespace sxtal_intensities

#endif
