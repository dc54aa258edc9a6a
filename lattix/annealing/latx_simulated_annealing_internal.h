// The steps that the annealing searches share: a trial move within the
// bounds, the Metropolis test, Corana's step rule and the run log.
#ifndef LATX_SIMULATED_ANNEALING_INTERNAL_H
#define LATX_SIMULATED_ANNEALING_INTERNAL_H

#include <string>
#include <string_view>

#include "latx_simulated_annealing.h"

namespace latx_simulated_annealing_internal {

using namespace latx_simulated_annealing;

// A trial value current + (2r - 1) step: a periodic parameter wrapped once in
// each direction; a parameter with closed bounds keeps a trial inside them and
// takes a uniform random value within them for one outside.
float trial_value(float current, float step, float low, float high, int bcond);
// True when a cost change de is accepted at temperature T (a deviate is drawn for every rise).
bool metropolis_accepts(float de, float T);
// Corana's new step from the accepted fraction ratio of the moves, limited to the range.
float corana_step(float step, float ratio, float factor, float range);
// Creates the run log log + ".anl" with its two header lines.
void start_run_log(std::string_view log, const Anneal_Conditions_Type& cond, int npar,
                   const latx::barray1<std::string>& names);
// Appends one line to the run log.
void append_run_log(std::string_view log, const std::string& line);

}  // namespace latx_simulated_annealing_internal

#endif
