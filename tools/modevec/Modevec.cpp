// Modevec: irreducible representations of the little group of a propagation
// vector and the basis functions of magnetic structures and displacement modes.
#include "irreps_run.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(irreps_run::modevec_main());
}
