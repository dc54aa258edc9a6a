// Radiog: the pair distribution function G(r) of the crystal structures of a
// job file, for X-rays or neutrons.
#include <cstdio>

#include "radiog_run.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: Radiog [code[.cfl]]
  Computes the pair distribution function G(r) of the structures of the
  job file code.cfl, for X-rays or neutrons.
  Without an argument Radiog asks for the code.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(radiog_run::Radiog_Main());
}
