// One Thermex run: the CFL file named on the command line (or asked for) is
// read with its refinement codes, restraints, costs, observations and
// annealing conditions; one annealing search minimises the general cost; the
// best structure is written as CFL, CIF, VESTA and viewer files with the
// listing xx.out and, for profile costs, the calculated profile xx.prf.
#ifndef THERMEX_RUN_H
#define THERMEX_RUN_H

namespace thermex_run {

// Runs the job of the command line; the exit status: 0 after a normal end or
// when no code was given, 1 after a failure.
int Thermex_Main();

}  // namespace thermex_run

#endif
