// The Monte Carlo search for starting values of the parameters that carry
// limits (Cry 2), and the grid search (Cry -2), whose trials are drawn at
// random in the same way and which differs only by its heading.
//
// For each phase whose observations in the pattern are integrated
// intensities read from a file (|Irf| = 4): Nconfg random configurations,
// each parameter drawn uniformly between its limits (one draw per parameter
// per trial, at its first place; constrained places follow with their
// multipliers), are scored on the phase's first Num_Ref reflections by
//   RF2 = 100 sum |FOBS - G| / sum obs,
// where the calculated intensities N S CORR FF of reflections that fail the
// observed test (FOBS >= Rmub SIGM) are carried to the next observed one in
// file order, and N is the scale ratio sum obs / sum S CORR FF under Nscalef
// (1 otherwise). The Nsolu best are kept in ascending RF2, listed, the best
// is put into the model and evaluated on all the phase's reflections; under
// Nscalef the phase's scale slots take the last ratio. The kept solutions are
// then written as control-file phase blocks.
#ifndef MONTECARLO_SEARCH_H
#define MONTECARLO_SEARCH_H

namespace montecarlo_search {

inline constexpr int Listing_Unit = 7, Summary_Unit = 8;

// Searches pattern p's phases of integrated intensities.
void Montecarlo_Search(int pattern);

}  // namespace montecarlo_search

#endif
