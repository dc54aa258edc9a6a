// fourier: Fourier maps of a crystal's reflections, their peaks and exports,
// from a Fourier control file named on the command line (or asked for).
#include "fourier_run.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(fourier_run::fourier_main());
}
