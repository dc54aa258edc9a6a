// Numfetch: numors fetched from a data directory and turned into corrected
// powder patterns, a table of their headers, or a reciprocal-space volume.
#include <string>

#include "numfetch.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  // the usage is the text that a start without arguments shows, without its closing prompt
  if (runtime_options::answered(argc, argv, numfetch::Write_Help)) return 0;
  // The arguments joined into one command line; an argument that holds a
  // blank or a "-" after its first character comes between double quotes,
  // as the shell found it, so that it stays one argument of the directive.
  std::string arguments;
  for (int i = 1; i <= runtime_system::command_argument_count(); ++i) {
    const std::string a = runtime_system::get_command_argument(i);
    const bool quote = a.find(' ') != std::string::npos || a.find('-', 1) != std::string::npos;
    arguments += (i > 1 ? " " : "") + (quote ? "\"" + a + "\"" : a);
  }
  return runtime_units::exit_status(numfetch::numfetch_main(arguments, runtime_system::get_command_argument(2)));
}
