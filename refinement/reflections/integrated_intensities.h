// Integrated intensities of single-crystal (and powder-cluster) patterns: the
// reader of a phase's reflection file of integrated data, the reflections of
// the single-crystal simulation, the observation sums of a phase, and the
// writer of the clusters of overlapped reflections of a profile-matching phase.
//
// The integrated reflections of a pattern lie at the top of the
// per-reflection arrays: phase 1 from MaxREFLX down, each next phase below,
// the first reflection of a file at the highest index (so walking a phase's
// block downward follows the file). Nref_Int(k, p) counts them.
//
// Integrated-intensity file (read on unit 15, file code 6):
//   a title line; the format line of the reflection lines ("(3i4,2f13.4,i3,4f8.4)");
//   comment lines ("!"), then the line Lambda Itypdata iPow [Polarp Polarm
//   UB_flag [Ext read_strf]]; three lines of the UB matrix when the flag is
//   not 0; with propagation vectors of the phase the line of their count and
//   one line "j kx ky kz" per vector; comment lines; the reflection lines,
//   read free-format or, when that fails, by the format line:
//     h k l [ivk] Fobs sigma code extra... text
//   Itypdata 1 gives F (turned into F2 = F^2, sigma 2 F sigma(F)), 2 flipping
//   ratios. The extra reals by the kind of data:
//     powder clusters (|iPow| >= 2): jLP, the intensity factor (REFS 1)
//     flipping ratios: q2 (GAM; from the UB matrix when given), then REFS
//       1 to 3 (mosaic record), then the nuclear A and B (REFS 5, 6) when
//       read_strf (Nuc_Sf_Given) is set
//     time-of-flight data (Jtyp -1): lambda (REFS 5), 2theta, the absorption
//       factor (REFS 6), Tbar (REFS 1)
//     Irf -4 (other data): the partial structure factor A, B (ASFA, BSFA)
//     other single-crystal data: the lambda/2 code (IWW)
//   Extra reals that a line does not give are 0 (jLP 1, lambda the header's).
//   The rest of the line is kept in extraSXinfo. A line 0 0 0 (ivk 0) ends
//   the reflections.
#ifndef INTEGRATED_INTENSITIES_H
#define INTEGRATED_INTENSITIES_H

#include <cmath>

#include "latx_math_3d.h"

namespace integrated_intensities {

using latx_math_3d::mat3;

// Reads the integrated intensities of phase Iph in pattern Ipat (|Irf| 4, Uni
// not 10): the reflection arrays of its block, Nref_Int, the header values
// (Lambda_Sx, Itypdata, ipow, the UB matrix, Polarp, Polarm, Nuc_Sf_Given)
// and the observation sums. ICOD is the code read within 0..24 (else 0; 1
// for powder clusters, whose multiplicity is the code), IWW the lambda/2 code
// when (2h, 2k, 2l) is allowed by the space group; SIGM below 1e-8 becomes
// the counting deviation sqrt(max(|FOBS|, 1)) (0.01 for flipping ratios). Stops the run with " Too many reflections "
// when the arrays are full, " Zero reflections!! " when none is read, and with the file and the line when a reflection
// line cannot be read.
void Read_Int_File(int Ipat, int Iph);

// The single-crystal reflections of phase Iph between the sin(theta)/lambda
// limits Thmin and Thmax of pattern 1, in the phase's block: every reflection
// the space group allows and, with propagation vectors, their satellites
// (Irf -1: the satellites alone), ICOD 1, MLT 1, REFS 4 = s, REFS 5 the
// wavelength; with the orientation matrix UB, GAM = 1 - z^2 / |v|^2 of the
// rotated scattering vector v = UB H. Sets Nref_Int and Nref_Gen.
// " Too many reflections " stops the run.
void Generate_Sxtal_Reflections(int MaxREFLX, int Iph, const mat3<float>* UB = nullptr);

// The observation sums of phase Iph in pattern Ipat over its integrated
// block (the reflections with ICOD not 0 and FOBS >= Rmub SIGM; flipping
// ratios: |FOBS - 1| >= Rmub SIGM), with their lines in the listing when it
// is open.
void Observation_Sums(int Ipat, int Iph);

// Groups the count reflections whose numbers FHASEN(1..count, Ipat) holds,
// with their FOBS and SIGM, into clusters of overlapped reflections (peaks
// closer than their mean FWHM) and writes them to the cluster file of phase
// Iph (file code 22) as an integrated-intensity file of powder clusters: the
// members before the last with FOBS -1, the last with the cluster's sum.
void Write_Clusters_File(int count, int Iph, int Ipat);

// The deviation of an amplitude F from that of its square, s2:
// sqrt(F^2 + s2) - F, which is s2 / (2F) for a well-measured F and stays
// finite, sqrt(s2), as F goes to 0.
inline float Amplitude_Deviation(float F, float s2) {
  const double f = F > 0.0f ? F : 0.0f;
  return static_cast<float>(std::sqrt(f * f + (s2 > 0.0f ? s2 : 0.0f)) - f);
}

}  // namespace integrated_intensities

#endif
