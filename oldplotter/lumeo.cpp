// lumeo: the pattern plotter of the Quarvel suite.
#include "lumeo_commands.h"
#include "lumeo_program.h"

int main(int argc, char** argv) {
  lumeo_program::install();
  return lumeo_commands::lumeo_main(argc, argv);
}
