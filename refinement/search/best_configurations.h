// The kept solutions of a global search written as control-file phase
// blocks, one file per solution: CODE.so1 .. CODE.so9 for the solutions
// min(Nsolu, 9) down to 1, each holding the phase header, commands, control
// lines, symmetry and atom lines of every phase in the layout of the control
// file (no scale, profile, cell or pattern lines). Solution s is given to the
// atom parameters of each phase just before its atom lines, so the atoms are
// left at solution 1. Values carry their codewords sign(m) (10 n + |m|).
#ifndef BEST_CONFIGURATIONS_H
#define BEST_CONFIGURATIONS_H

#include <string>

namespace best_configurations {

// The name of the file of solution s: the run's code and ".so" s.
std::string Solution_File_Name(int s);

// Writes the files of the kept solutions of the search of pattern p; a file
// that cannot be opened is reported and skipped.
void Write_Best_Configurations(int p);

}  // namespace best_configurations

#endif
