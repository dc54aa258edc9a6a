// Radiog: the pair distribution function G(r) of the crystal structures of a
// job file, for X-rays or neutrons.
#include "radiog_run.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(radiog_run::Radiog_Main());
}
