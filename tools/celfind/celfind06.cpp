// celfind06: indexing of powder diffraction lines by successive dichotomy.
#include "celfind_run.h"
#include "runtime_system.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return celfind_run::indexing_main();
}
