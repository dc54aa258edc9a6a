// Momlist: information on the 1651 magnetic (Shubnikov) space groups, in the
// BNS and OG descriptions and in settings chosen by the user.
#include <cstdio>

#include "momlist_menu.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: Momlist
  Information on the 1651 magnetic (Shubnikov) space groups, in the BNS and
  OG descriptions and in settings chosen by the user, from a menu on the
  console; the program takes no argument.
)";

}  // namespace

int main(int argc, char** argv) {
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(momlist_menu::momlist_main());
}
