// Agreement factors of a powder pattern over two point sets: A, every point
// outside the excluded regions, and B, the points of A with Bragg
// contributions (KR neither 0 nor an excluded point's code). Yc = background
// + YC, D = Yo - Yc, weights 1/VAR. The statistics go to lsq_state::Stats_All
// and Stats_Bragg.
//
// Berar's factor SCOR of a pattern, the correction of the standard deviations
// for serially correlated residuals, is computed by Agreement_Sums in the last
// cycle and in the final pass after convergence (final code 123).
#ifndef LSQ_AGREEMENT_H
#define LSQ_AGREEMENT_H

#include <span>
#include <string>

namespace lsq_agreement {

// True when point i of pattern p lies in one of its excluded regions.
bool In_Excluded_Region(int p, int i);
// The sums and the sum-only factors of both sets of pattern p; in the last
// cycle or with final_code 123 also Berar's factor, listed at once.
void Agreement_Sums(int p, int cycle, int final_code);
// Berar's factor of pattern p from its residuals and the Residual of set B.
float Berar_Factor(int p);
// The factors that need the number of points and of parameters.
void Pattern_Statistics(int p);
// The Bragg R-factor and RF-factor (or the magnetic R-factor) of every phase
// of every pattern in use, from the observed integrated intensities
// apportioned among the reflections by their calculated profiles; kept in
// Phase_Patterns(ph, p).R_Bragg. Integrated-intensity phases go to the
// single-crystal agreement routine. A profile-matching phase takes the
// apportioned intensities as its new FF.
void Bragg_R_Factors(bool Lprint, int cycle);
// The terms of one point into the apportioned sums of the reflections it
// reaches, from their peak values v[0..count): total[n] += width*v[n] and
// sum[n] += width*v[n]*net/yc, each with the arithmetic of a single term; a
// zero peak value adds nothing. vector: on whole vectors where the processor
// has them, the same sums to the bit for sums that are not -0 (sums started
// at +0 never are).
void Add_Apportioned_Terms(bool vector, const float* v, int count, float width, float net, float yc, float* total,
                           float* sum);
// Pattern p holds a phase refined in profile matching (Jbt 2 or -2).
bool Has_Profile_Matching(int p);
// The profile-matching phases of pattern p take the intensities that the
// observed profile gives them by the apportioning of its last calculation
// (as Bragg_R_Factors does), nothing listed and no R-factor kept.
void Apportion_Matching_Intensities(int p);
// Position of reflection j of pattern p as the profile calculation places its
// peak: the calculated position with the zero and geometric shifts.
float Reflection_Position(int j, int p);
// Writes the factors of pattern p to the listing, summary, messages and run-parameter file.
void List_Agreement_Factors(int p, bool Lprint, bool Lfinal, int cycle, std::span<const std::string> Method_Tag);

}  // namespace lsq_agreement

#endif
