// The simulated-annealing search for starting values of the parameters that
// carry limits (the limits block of the control file), phase by phase, on the
// phases whose observations in the pattern are integrated intensities read
// from a file (|Irf| = 4).
//
// For each such phase: the scattering-factor table of its reflections; a
// starting configuration (the control-file values, InitConf 1, or random
// values between the limits); then temperatures T_ini, Anneal T_ini, ... in
// each of which NCyclM cycles give every parameter in turn a random trial
// move x + (2r - 1) s, accepted by the Metropolis rule (exp(-dE/T)); after each
// temperature the steps follow Corana's rule (ratio of accepted moves above
// 0.6 lengthens, below 0.4 shortens, never beyond the range). The schedule
// stops when the acceptance falls to Accept %, when the mean step falls below
// Accept (NAlgor 0 or 1), or after NumTemps temperatures. The best
// configurations met are kept; the best goes into the model and is evaluated
// on all the phase's reflections. At the end the kept solutions are written
// as control-file phase blocks.
//
// Files: CODE.anl (one line per temperature), CODE.cfg (one line per cycle),
// CODE.snl (a frame per cycle, when the pattern's Ls2 is 6) and simann.tdw
// (the current structure after each cycle, Ls2 4 or 5); lines in the listing
// (unit 7) and the summary (unit 8), which the run driver keeps open.
//
// Random numbers are drawn only where the schedule says so (a trial, and a
// second draw only for an uphill move), so a non-zero Seed_Random reproduces
// the search. A control file with NCyclM <= NumThCyc (no counted cycle), or a
// searched phase of a kind the cost cannot evaluate, stops the run.
#ifndef SIMULATED_ANNEALING_H
#define SIMULATED_ANNEALING_H

namespace simulated_annealing {

inline constexpr int Anl_Unit = 99, Cfg_Unit = 98, Snl_Unit = 97, Tdw_Unit = 30;  // simann.tdw: structure_frames::Frame_Unit
inline constexpr int Listing_Unit = 7, Summary_Unit = 8;

// Count of cost evaluations of the last search (all phases).
inline long long Cost_Evaluations = 0;

// Searches pattern p's phases of integrated intensities over the Nre search parameters.
void Simulated_Annealing(int pattern, int Nre);

}  // namespace simulated_annealing

#endif
