#pragma once
// The program lumeo put together: every part of the plotter above the shell installs its commands,
// its command-file routines and the routines the shell and the plot engine call, in the order the
// program needs them.

namespace lumeo_program {

// Installs every part of the plotter, as the program does before its start-up.
void install();

}  // namespace lumeo_program
