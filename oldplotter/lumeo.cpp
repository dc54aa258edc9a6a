// lumeo: the pattern plotter of the Quarvel suite.
#include "lumeo_commands.h"

int main(int argc, char** argv) { return lumeo_commands::lumeo_main(argc, argv); }
