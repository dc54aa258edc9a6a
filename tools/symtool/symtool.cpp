// symtool, the symmetry calculator: the information, operators, Wyckoff
// positions, orbits, reflection conditions and cell metrics of a space group
// typed in any setting.
#include "gui_kit.h"
#include "runtime_system.h"
#include "symtool_window.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return symtool_window::symtool_main();
}
