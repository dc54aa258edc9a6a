// faults: diffraction of crystals built from stacked layers with stacking
// faults, simulated or refined against an observed pattern.
#include "faults_run.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(faults_run::faults_main());
}
