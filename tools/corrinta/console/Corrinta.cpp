// Corrinta, the single-crystal data reduction: Corrinta [code] reduces the
// reflections that the control file <code>.red names; without a code it asks
// its questions on the console.
#include <cstdio>

#include "corrinta_reduction.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: Corrinta [code]
  Reduces the single-crystal reflections that the control file code.red
  names. Without a code Corrinta asks its questions on the console.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(corrinta_reduction::Corrinta_Main());
}
