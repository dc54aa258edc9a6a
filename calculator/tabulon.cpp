// tabulon: the console crystallographic calculator.
#include "calc_cifout.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "runtime_system.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  calc_settings::register_settings_handlers();
  calc_cifout::register_cifout_handlers();
  return calc_shell::tabulon_main();
}
