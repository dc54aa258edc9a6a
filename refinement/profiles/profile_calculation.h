// The calculated pattern and its derivatives: per reflection the routines
// that place and widen each peak and find its intensity with the stored
// derivative factors, per point the routines that sum the peaks and the
// background, weight the point and add it to the normal equations, the
// ordering of the reflections contributing to each point, and the pattern
// passes that walk a whole pattern.
//
// Routine pairs by the pattern's scattering variable Uni and its CalcMode:
//   Uni 0, CalcMode 1 or 5   Reflection_Profile_Cw_Opt / Point_Profile_Cw_Opt
//   Uni 0, CalcMode >= 10    Reflection_Profile_Cw_Opt_Tch / Point_Profile_Cw_Opt_Tch
//   Uni 0, other modes       Reflection_Profile_Cw / Point_Profile_Cw
//   Uni 1                    Reflection_Profile_Tof / Point_Profile_Tof
//   Uni 2                    Reflection_Profile_Edx / Point_Profile_Edx
// The cycle drives every pair in the order of profile_arrays.h. The
// reflection routines take (n, p, negG, negL): the reflection, the pattern and
// the caller's flags of a clamped Gaussian and Lorentzian width, set and
// never cleared; each clears DERIV(1..MaxPARAM), writes REFS, HALFG, HALFL,
// GAM, FF, CORR and the ring slot of the reflection (TANN, TANN2, HSS and,
// when NFREE > 0, its row of DERSTO). The point routines take (i, p, x): the
// point, the pattern and TXV(i, p); each writes YC(i, p) (Bragg part),
// DERIV(1..NFREE) with the point's derivatives (Bragg and background) and,
// when |Job(p)| < 2, adds the weighted point to VX and RJAC (upper triangle;
// see Flush_Normal_Equations).
//
// Peak of reflection n at a point: Scale REFS(n,3) FF CORR Omega A, Omega the
// normalised shape and A the Berar-Baldinozzi asymmetry factor below AsyLim.
// Widths in degrees 2theta (constant wavelength): HG^2 = U tan^2 + V tan + W
// + GauSiz/cos^2 + instrumental, strain and special terms; HL = (X + xi
// sqrt|S|) tan + (Y + size)/cos + instrumental (profile 7), total width and
// mixing after Thompson, Cox & Hastings (1987).
#ifndef PROFILE_CALCULATION_H
#define PROFILE_CALCULATION_H

#include <vector>

#include "latx_math_3d.h"

namespace profile_calculation {

using latx_math_3d::vec3;

// --------------------------------------------------------- constant wavelength

void Reflection_Profile_Cw(int n, int p, bool& negG, bool& negL);
// Lays out the point set-ups of ring slots 1..slots, which the reflections of
// a pass shared by threads fill while the points read them.
void Lay_Out_Point_Setups(int slots);
void Point_Profile_Cw(int i, int p, float x);

// The optimised pair of calculation modes 1 and 5 (crystal and
// profile-matching phases of profile codes 5, 7 and 12 without
// microstructure, satellites or special reflections).
void Reflection_Profile_Cw_Opt(int n, int p, bool& negG, bool& negL);
void Point_Profile_Cw_Opt(int i, int p, float x);
// The pseudo-Voigt of code 5, or the axial-divergence profile of codes 7 and
// 12, for the current peak; any other code stops the run.
float Peak_Shape_Value_Opt(int p, int code, float x2);

// The optimised pair of calculation modes 10 and above (every phase of profile code 7).
void Reflection_Profile_Cw_Opt_Tch(int n, int p, bool& negG, bool& negL);
void Point_Profile_Cw_Opt_Tch(int i, int p, float x);

// The structure factor of a crystal phase of coefficient species on the
// optimised path, under the common contract of the structure-factor routines.
void Crystal_Structure_Factor_Opt(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                  const vec3<float>& H, float Ss, float& F2);

// The derivatives of reflection n (ring slot r, special block g, 0 for none)
// at the current point for profile code 7 and for profile code 12: DERIV(k)
// += DERSTO(r, k) w f_k. w is the reflection's weight at the point, y its peak
// value, Fa, Fb, A its asymmetry terms (0, 0, 1 without asymmetry), Z the
// asymmetry sum; skip_size leaves the size coefficients with factor 1.
void Tch_Point_Derivatives(int p, int n, int r, int g, float w, float y, float Fa, float Fb, float A,
                           bool skip_size);
void Axial_Pv_Point_Derivatives(int p, int r, int g, float w, float y, float Fa, float Fb, float Z, float A);

// ----------------------------------------------- time of flight and energy

// The zero of pattern p as its peaks take it: the refined Zero plus the zero
// of the pattern's resolution file (time of flight and energy).
float Pattern_Zero(int p);

void Reflection_Profile_Tof(int n, int p, bool& negG, bool& negL);
void Point_Profile_Tof(int i, int p, float t);
// dH/dHG, dH/dgamma, deta/dH, deta/dgamma and deta/dsigma^2 of a
// time-of-flight peak of variance sigma2, Lorentzian width gamma and total width H.
void Tch_Width_Partials(float sigma2, float gamma, float H, float& dH_dHG, float& dH_dgamma, float& deta_dH,
                        float& deta_dgamma, float& deta_dsigma2);

void Reflection_Profile_Edx(int n, int p, bool& negG, bool& negL);
void Point_Profile_Edx(int i, int p, float e);

// ---------------------------------------------------- reflections and passes

// The widths of reflection n of pattern p at the current parameters, as its
// reflection routine forms them before the intensity: the position, the FWHM
// and, for time of flight, the rates (REFS 1, 2, 4, 5, 6), HALFG, HALFL and
// GAM; a clamped width is left for the routine to list. tch: the optimised
// routine of profile 7.
void Reflection_Widths_Cw(int n, int p, bool tch);
void Reflection_Widths_Cw_Opt(int n, int p);
void Reflection_Widths_Tof(int n, int p);
void Reflection_Widths_Edx(int n, int p);
// Those of every reflection of pattern p by the routines of its pair: the
// whole widths, every broadening term in them, from which
// Order_Contributing_Reflections lays the windows.
void Reflection_Widths(int p);

// Sorts the reflections of pattern p (two or more phases), records the first
// and last reflection whose window covers each point in KR, prints the
// optional listings and checks the overlap, the presence of reflections and
// the use of the asymmetry and preferred-orientation parameters (each failure
// stops the run).
void Order_Contributing_Reflections(int p);

// One walk over the points of pattern p with the routine pair of its family,
// as the cycle does it; flagG and flagL go to every reflection call.
void Cw_Pattern_Pass(int p, bool& flagG, bool& flagL);
void Tof_Pattern_Pass(int p, bool& flagG, bool& flagL);
void Edx_Pattern_Pass(int p, bool& flagG, bool& flagL);

// The profile of reflection n at point i of pattern p without structure
// factor and scale: REFS(n,3) Omega A CORR (constant wavelength) and REFS(n,3)
// Omega CORR (time of flight; 0 for profile codes other than 9, 10 and 13).
// The shape follows the point routine's: its mixing (or Pearson VII
// exponent) and, for profile 11, the width of the half the point is on.
void Cw_Peak_Value_At_Point(int i, int n, int p, float& value);
// The same values at the points first..last of reflection n, values[i - first],
// with the terms of the reflection formed once.
void Cw_Peak_Values(int n, int p, int first, int last, float* values);
void Tof_Peak_Value_At_Point(int i, int n, int p, float& value);

// ------------------------------------------------------ threads for large patterns

// The point loop of a constant-wavelength or time-of-flight pattern of many
// points shared out among threads: the reflections (by chunks on the
// threads where they are independent, in the cycle's order otherwise), and
// blocks of points of equal work, each forming its part of the profile and
// its own normal equations, added in the order of the points, so that the
// results do not depend on the number of threads. The threads are the
// calling thread and helpers that the first pass starts and the program
// keeps. QUARVEL_THREADS sets the largest number of threads (default: the
// processors the process may run on); a pass takes no more than half as
// many threads as it has blocks. A pattern of fewer than 2
// Shared_Block_Points points keeps the single loop.
using Reflection_Routine = void (*)(int n, int p, bool& negG, bool& negL);
using Point_Routine = void (*)(int i, int p, float x);
inline constexpr int Shared_Block_Points = 4096;
int Point_Threads();
// Runs job(0) .. job(chunks - 1) on up to Point_Threads() threads, no more
// than half as many as there are chunks, the calling thread among them, each
// chunk whole on one thread, in any order.
void Run_Chunks_On_Threads(int chunks, void (*job)(int chunk, void* context), void* context);
using Chunk_Runner = void (*)(int chunks, void (*job)(int chunk, void* context), void* context);
// The crystal structure factors (phases of atoms) of reflections 1..count of
// pattern p with their derivatives, formed by chunks of reflections through
// run before a pass of the general constant-wavelength reflection routine,
// which then takes each one formed for its very vector instead of forming
// it: the same values, bit for bit. Dropped by the next preparation or by
// Drop_Prepared_Structure_Factors.
void Prepare_Structure_Factors(int p, int count, Chunk_Runner run);
void Drop_Prepared_Structure_Factors();
// Whether a pass of the general constant-wavelength routine over pattern p
// may form its reflections on several threads at once, each whole on one
// thread by the same code: every phase that contributes to the pattern is a
// crystal (Jbt 0) or profile-matching phase (|Jbt| 2 or 3), whose
// reflections read nothing that another reflection of the pass writes.
bool Reflections_Apart_Possible(int p);
// A line of the listing that reflection n of such a pass leaves for the
// calling thread (a width clamped to 1e-10), which writes the lines of the
// pass in the order of its reflections.
struct Held_Line {
  int n = 0;
  const char* text = nullptr;
  float position = 0;
  int phase = 0;
  const char* tail = nullptr;
};
// Reflection_Profile_Cw of reflection n on a thread of such a pass (reflection
// 1, which opens the pass, formed before by the calling thread): its lines
// are added to lines; Write_Held_Line writes one of them to the listing.
void Reflection_Profile_Cw_Apart(int n, int p, bool& negG, bool& negL, std::vector<Held_Line>& lines);
void Write_Held_Line(const Held_Line& line);
// Whether the pass of pattern p with this point routine may be shared out:
// a constant-wavelength or time-of-flight pattern of at least
// 2 Shared_Block_Points points, without interpolated background points
// (whose interval follows the points in turn) and, at constant wavelength,
// without Pearson VII phases.
bool Shared_Pass_Possible(int p, Point_Routine point);
// The cycle's pass over pattern p (the points not excluded, and those with
// reflections), then Flush_Normal_Equations is left to the caller.
struct Shared_Pass_Counts {
  int used = 0, fitted = 0;
};
Shared_Pass_Counts Shared_Pattern_Pass(int p, Reflection_Routine reflection, Point_Routine point, bool& negG,
                                       bool& negL);

}  // namespace profile_calculation

#endif
