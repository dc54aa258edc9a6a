// Propscan: the propagation vector that indexes a list of observed satellite
// reflections.
#include <cstdio>
#include <string>
#include <vector>

#include "propscan.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: Propscan [name[.sat]]
  Searches the propagation vector that indexes the observed satellite
  reflections of name.sat and writes the result to name.kup.
  Without an argument Propscan asks for the two file names.
)";

}  // namespace

int main(int argc, char** argv) {
  // A true result ends the run with status 0 before any file is named or read.
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  std::vector<std::string> arguments;
  // The index starts at 1, so the program name at index 0 is not passed on and propscan_main finds
  // the name of the input as arguments[0].
  for (int i = 1; i <= runtime_system::command_argument_count(); ++i)
    arguments.push_back(runtime_system::get_command_argument(i));
  return runtime_units::exit_status(propscan::propscan_main(arguments));
}
