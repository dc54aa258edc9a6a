// Momlist: information on the 1651 magnetic (Shubnikov) space groups, in the
// BNS and OG descriptions and in settings chosen by the user.
#include "momlist_menu.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  return runtime_units::exit_status(momlist_menu::momlist_main());
}
