// Thermex: optimisation of a crystal structure by simulated annealing against
// the combined cost functions described in a CFL file.
#include <cstdio>

#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "thermex_run.h"

namespace {

constexpr const char* Usage = R"(Usage: Thermex [code[.cfl]]
  Optimises the crystal structure of code.cfl by simulated annealing
  against the cost functions that the file describes.
  Without an argument Thermex asks for the code.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(thermex_run::Thermex_Main());
}
