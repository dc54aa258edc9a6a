// tabulon: the console crystallographic calculator.
#include "calc_help.h"
#include "calc_program.h"
#include "calc_shell.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

// Starts the console calculator: it records the command line, lets the option check answer and end
// the run with status 0, and otherwise registers the handlers and hands control to the shell,
// whose result becomes the exit status.
int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  // the usage and the list of the command-line arguments, on the screen only
  if (runtime_options::answered(argc, argv, [] {
        calc_shell::write_screen_and_log("Usage: tabulon [input_file | keyword [words]] [options]");
        calc_shell::write_screen_and_log(" ");
        // These lines are the user's statement of the exit status that main returns at its end, so
        // a change to either has to be matched in the other.
        calc_shell::write_screen_and_log("Exit status: 1 when a request of a run from the command line could not be");
        calc_shell::write_screen_and_log("carried out (a value or a file refused, a calculation that lacks what it needs,");
        calc_shell::write_screen_and_log("an unknown keyword, a keyword that a keyword file read whole does not run, a");
        calc_shell::write_screen_and_log("pattern not simulated), each said in tabulon.log, the files of the other");
        calc_shell::write_screen_and_log("requests kept; 0 otherwise. A session typed at the prompt or run from the");
        calc_shell::write_screen_and_log("start menu ends with 0 when its user ends it, whatever it refused, and with 1");
        calc_shell::write_screen_and_log("when its input ends at a question (the start menu's among them).");
        calc_shell::write_screen_and_log(" ");
        calc_help::write_command_line_arguments_help();
      }))
    return 0;
  // Comes after the option check, so a run that only answers an option returns without registering
  // a handler, and before the shell starts taking requests.
  calc_program::register_tabulon_handlers();
  return runtime_units::exit_status(calc_shell::tabulon_main());
}
