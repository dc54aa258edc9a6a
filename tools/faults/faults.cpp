// faults: diffraction of crystals built from stacked layers with stacking
// faults, simulated or refined against an observed pattern.
#include <cstdio>

#include "faults_run.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: faults [input_file]
  Simulates, or refines against an observed pattern, the diffraction of a
  crystal of stacked layers with stacking faults, as input_file describes.
  Without an argument faults asks for the name of the input file.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(faults_run::faults_main());
}
