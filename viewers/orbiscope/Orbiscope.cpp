// Orbiscope, the reciprocal-space visualizer: Orbiscope [file]. The file's
// folder becomes the working directory; the file is opened by the Open command.
#include "orsc_init.h"

int main(int argc, char** argv) { return orsc_init::orbiscope_main(argc, argv); }
