// The reflection list of each pattern: the packed code of a reflection, the
// generation and the reading of the reflections of a phase, their order by
// position, and the geometry factors that every reflection carries.
//
// The reflections of a pattern p lie in the per-reflection work arrays
// (work_arrays.h) phase after phase: the Nref(k, p) reflections of phase k
// are numbers First_Reflection(k, p) + 1 .. First_Reflection(k, p) +
// Nref(k, p). The integrated-intensity reflections lie apart, from MaxREFLX
// downward (integrated_intensities.h), and the list never reaches them.
//
// Packed code c of a reflection (IREFS): |c| = q 2^27 + w 2^24 + (h + 128)
// 2^16 + (k + 128) 2^8 + (l + 128), with w the wavelength (1, or 2 for the
// copy of a reflection at Lambda2) and q the phase for phases 1 to 8 (c > 0),
// the phase minus 8 for phases 9 to 16 (c < 0). Indices lie in -128..127.
//
// What the generator and the reader set for reflection n of a pattern p:
//   IREFS    the packed code
//   IHKL     the propagation vector of a satellite (0 none); for a phase of a
//            magnetic space group (Isy 2, |Jbt| 10) the contribution code of
//            the group's list: 0 nuclear, 1 magnetic, 2 both
//   MLT      the multiplicity
//   REFS     1 FWHM, 2 position, 3 L-factor (without the multiplicity, which
//            the run set-up multiplies in after its listing), 4 d-spacing,
//            5 and 6 the time-of-flight alpha and beta
//   HALFG, HALFL, GAM   Gaussian and Lorentzian FWHM and mixing (profile 7)
//   SPEC_REF false, ICOD 0, CORR 1; FF 1 for the profile-matching phases
//            (|Jbt| 2 or 3) and 0 otherwise, unless the reflection file gives it
// Positions: 2theta in degrees for Uni 0 (Lambda1, or Lambda2 for w = 2),
// Dtt1 d for time of flight and Dtt1 / d for energy (the zero and the Dtt2
// term are added where the position is used). Widths: H^2 = U tan^2(theta) +
// V tan(theta) + W for 2theta (profile 7: H from the Gaussian H and the
// Lorentzian X tan(theta) + Y / cos(theta) by the pseudo-Voigt of Thompson,
// Cox & Hastings 1987), sigma^2 = Sig-2 d^4 + Sig-1 d^2 + Sig-0 and gamma =
// Gam-2 d^2 + Gam-1 d + Gam-0 for time of flight, H^2 = U E^2 + V E + W for
// energy.
//
// A reflection belongs to the list when its peak, over Wdt times its FWHM on
// each side of its position, reaches the pattern's range Thmin..Thmax (the
// generation margin), and, for 2theta, when sin(theta) < 1.
#ifndef REFLECTION_LISTS_H
#define REFLECTION_LISTS_H

#include "latx_math_3d.h"

namespace reflection_lists {

using latx_math_3d::vec3;

// ----------------------------------------------------------------- reflection codes

// The packed code of (h, k, l) of the phase at wavelength w.
int Pack_Reflection(int phase, int w, const vec3<int>& h);
// The phase, the wavelength and the indices of a packed code.
int Reflection_Phase(int code);
int Reflection_Wavelength(int code);
vec3<int> Reflection_Indices(int code);

// The number of reflections of the phases before phase k in pattern p.
int First_Reflection(int k, int p);

// ------------------------------------------------------------------ geometry factors

// Lorentz-polarisation factor of pattern p at the Bragg angle theta (degrees)
// by its geometry Ilo, its radiation (polarisation for X-rays only: Job 0, 2,
// and the X-ray phases of Jtyp) and Cthm, Rpolarz, PSD (see the source).
float Lorentz_Polarisation(int p, float theta, bool xrays);
// Low-angle factor sin(theta) / sin(t0) of an X-ray pattern with Sent0 > 0
// below 2theta = Sent0 (Ilo 0, 3 or -1), 1 elsewhere.
float Low_Angle_Factor(int p, float theta, bool xrays);
// Time-of-flight Lorentz factor d^4 sin(theta) of a bank at theta and energy-dispersive d^2.
float Lorentz_Factor_Tof(float d, float theta);
float Lorentz_Factor_Edx(float d);
// The Lorentz(-polarisation) factor of a reflection of phase k in pattern p
// at wavelength w (1, or 2 for the Lambda2 copy) and d-spacing d, by the
// pattern's geometry, as the list gives it to each reflection (0 beyond the
// wavelength's reach). The reflection routines take it anew each cycle at the
// cycle's d, so that the intensity factor follows the refined cell.
float Intensity_Factor(int p, int k, int w, float d);
// Total FWHM and mixing of the pseudo-Voigt of Gaussian FWHM hg and Lorentzian FWHM hl.
void Tch_Width(float hg, float hl, float& fwhm, float& eta);

// ------------------------------------------------------------------ the lists

// Generates the reflections of phase Iph in pattern Ipat after those of the
// phases before it and sets Nref(Iph, Ipat); a list beyond MaxREFLX stops the
// run with " Too many reflections".
void Generate_Reflections(int Ipat, int MaxREFLX, int Iph);
// Reads the reflections of phase Iph in pattern Ipat from its reflection file
// (file code 6) in the place Generate_Reflections would give them; the values
// not read are set as by the generator. " Too many reflections" stops the run.
void Read_Reflection_List(int Ipat, int MaxREFLX, int Iph);
// Sorts the reflections of pattern Ipat by ascending position (REFS slot 2)
// and permutes every per-reflection array of the pattern (with the magnetic
// F2 in the top of BK) in the same order: code 1000 all reflections of the
// pattern, code k the reflections of phase k.
void Sort_Reflections(int Ipat, int MaxREFLX, int code);

// The IHKL of an integrated (single-crystal or Laue) reflection h of phase k
// with propagation vector v: for a phase of a magnetic space group (Isy 2,
// |Jbt| 10) its contribution code in the group, as the powder generator gives
// it (0 nuclear, 1 magnetic, 2 both; 1 when the group forbids both); else v.
int Integrated_Reflection_Kind(int k, const vec3<int>& h, int v);

}  // namespace reflection_lists

#endif
