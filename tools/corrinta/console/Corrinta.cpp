// Corrinta, the single-crystal data reduction: Corrinta [code] reduces the
// reflections that the control file <code>.red names; without a code it asks
// its questions on the console.
#include "corrinta_reduction.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(corrinta_reduction::Corrinta_Main());
}
