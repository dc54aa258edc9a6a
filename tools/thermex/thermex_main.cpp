// Thermex: optimisation of a crystal structure by simulated annealing against
// the combined cost functions described in a CFL file.
#include "runtime_system.h"
#include "runtime_units.h"
#include "thermex_run.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  const int status = thermex_run::Thermex_Main();
  runtime_units::close_all_units();
  return status;
}
