// Modevec: irreducible representations of the little group of a propagation
// vector and the basis functions of magnetic structures and displacement modes.
#include <cstdio>

#include "irreps_run.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: Modevec [code]
  Irreducible representations of the little group of a propagation vector
  and the basis functions of magnetic structures and displacement modes,
  from the input file code.opr or code.smb.
  Without an argument Modevec asks for the code.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(irreps_run::modevec_main());
}
