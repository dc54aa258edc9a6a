// lumeo-2006, the 64-bit pattern plotter.

#include <string>
#include <vector>

#include "gui_kit.h"
#include "lumq_win_root.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

// Starts the window kit, runs the plotter on the command line's arguments and turns its status
// into the exit code of the process.
constexpr const char* Usage = R"(Usage: lumeo-2006 [file]
  The pattern plotter: plots the pattern or the refinement's result file
  (.prf) given; without a file it opens empty (File > Open).
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  // Stands before the start of the kit, so a command line that is answered here ends with 0
  // without needing a display.
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = lumq_win_root::Plotter_Main(arguments);
  gui::WKitShutdown();
  return runtime_units::exit_status(status);
}
