// fourier: Fourier maps of a crystal's reflections, their peaks and exports,
// from a Fourier control file named on the command line (or asked for).
#include <cstdio>

#include "fourier_run.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: fourier [input.inp [output.out]]
  Computes the Fourier maps, their peaks and exports that the Fourier
  control file input.inp asks for; the listing goes to output.out.
  Without arguments fourier asks for the two file names.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(fourier_run::fourier_main());
}
