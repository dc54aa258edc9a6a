// Propscan: the propagation vector that indexes a list of observed satellite
// reflections.
#include <string>
#include <vector>

#include "propscan.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i <= runtime_system::command_argument_count(); ++i)
    arguments.push_back(runtime_system::get_command_argument(i));
  return runtime_units::exit_status(propscan::propscan_main(arguments));
}
