// celfind06: indexing of powder diffraction lines by successive dichotomy.
#include <cstdio>

#include "celfind_run.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: celfind06 [input_file]
  Indexes the powder diffraction lines of input_file by successive
  dichotomy. Without an argument celfind06 asks for the input file.
)";

}  // namespace

int main(int argc, char** argv) {
  // A command line that runtime_options has already answered ends the program with 0, before any
  // indexing.
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  // Stored first, so that indexing_main can get at the arguments, which it is not passed.
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(celfind_run::indexing_main());
}
