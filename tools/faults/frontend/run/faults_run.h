// The run of the stacking-fault program: one job from the input file to the
// listing and the outputs of a simulation (powder pattern with Poisson noise,
// selected-area pattern, streak) or of a Levenberg-Marquardt refinement
// (calculated-profile file, refined input file), the viewer files of a
// stacked crystal, the CPU time and the closing prompt.
#ifndef FAULTS_RUN_H
#define FAULTS_RUN_H

#include <string>

#include "latx_bounded_array.h"

namespace faults_run {

inline std::string sfc_name;                  // the scattering-factor file, from QUARVEL
inline double cpu_start = 0.0;                // processor time at the start of the job
inline latx::barray1<float> sim_pattern;      // the values of a .dat file
inline latx::barray1<float> par_shift{300};   // final minus start value of each parameter

// The scattering-factor file data.sfc in the suite folder named by value (blank: the current folder).
std::string SFC_PATH(std::string_view value);
// The base name of the run: the input name up to the first "." of the file's
// own name (the whole name when it has none) or, when that name holds "_new",
// up to that; a folder's name may hold either.
std::string FILE_CODE(std::string_view input_name);

// The whole job, with the command line as the runtime holds it; the exit status
// (0 when the job ended normally).
int faults_main();

}  // namespace faults_run

#endif
