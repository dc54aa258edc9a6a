// Thermex: optimisation of a crystal structure by simulated annealing against
// the combined cost functions described in a CFL file.
#include "runtime_system.h"
#include "runtime_units.h"
#include "thermex_run.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(thermex_run::Thermex_Main());
}
