// One Radiog run: the job code from the command line (or asked for), the job
// file read, the pair tables built, G(r) of pattern 1 and phase 1 computed,
// the pair list, the .xys and the .prf files written, the CPU time reported;
// every end waits for Enter.
#ifndef RADIOG_RUN_H
#define RADIOG_RUN_H

namespace radiog_run {

// Runs the job; 0 after a normal end (a failure ends the program with status 1).
int Radiog_Main();

}  // namespace radiog_run

#endif
