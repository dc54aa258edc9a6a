// celfind06: indexing of powder diffraction lines by successive dichotomy.
#include "celfind_run.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(celfind_run::indexing_main());
}
