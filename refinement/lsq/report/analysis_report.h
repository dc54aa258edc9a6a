// The analysis of a finished refinement of one powder pattern, written to the
// summary (unit 8) after the final calculations, with its run-parameter
// records when Rpa >= 1.
#ifndef ANALYSIS_REPORT_H
#define ANALYSIS_REPORT_H

#include <span>

namespace lsq_report {

// Analysis of pattern p with Nph phases and Npar refined parameters. Per phase
// k (index k - 1): Chi2I the sum of ((Iobs - Icalc) / sigma)^2 of its
// reflections, RB and RF its final Bragg and RF factors, SI the sum of its
// observed integrated intensities (replaced by the phase's fraction of the total).
void Refinement_Analysis(int p, int Nph, int Npar, std::span<const float> Chi2I, std::span<const float> RB,
                         std::span<const float> RF, std::span<float> SI);
// The advice texts from the reduced chi-square N, the weighted Bragg factor
// Rw_B and the eclectic ratio, with the warnings counted so far.
void Analysis_Advice(float N, float Rw_B, float Eclectic, bool Pref_Warning, int warnings);

}  // namespace lsq_report

#endif
