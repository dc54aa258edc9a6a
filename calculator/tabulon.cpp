// tabulon: the console crystallographic calculator.
#include "calc_help.h"
#include "calc_program.h"
#include "calc_shell.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  // the usage and the list of the command-line arguments, on the screen only
  if (runtime_options::answered(argc, argv, [] {
        calc_shell::write_screen_and_log("Usage: tabulon [input_file | keyword [words]] [options]");
        calc_shell::write_screen_and_log(" ");
        calc_help::write_command_line_arguments_help();
      }))
    return 0;
  calc_program::register_tabulon_handlers();
  return runtime_units::exit_status(calc_shell::tabulon_main());
}
