// tabulon: the console crystallographic calculator.
#include "calc_program.h"
#include "calc_shell.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  calc_program::register_tabulon_handlers();
  return runtime_units::exit_status(calc_shell::tabulon_main());
}
