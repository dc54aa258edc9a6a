// lumeo: the pattern plotter of the Quarvel suite.
#include "lumeo_commands.h"
#include "lumeo_program.h"
#include "runtime_options.h"

namespace {

constexpr const char* Usage = R"(Usage: lumeo [file | job.cmd]
  The older pattern plotter: plots the pattern or result file (.prf) given;
  a command file (job.cmd) runs without a window.
  Its window needs a display (QT_QPA_PLATFORM=offscreen runs it without
  one); a command file needs none.
)";

}  // namespace

int main(int argc, char** argv) {
  // An option answered with the usage text ends the program before any part is installed.
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  // Must come before lumeo_main, which runs the commands and hooks that this call registers.
  lumeo_program::install();
  return lumeo_commands::lumeo_main(argc, argv);
}
