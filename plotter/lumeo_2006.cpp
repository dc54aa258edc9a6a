// lumeo-2006, the 64-bit pattern plotter.

#include <string>
#include <vector>

#include "gui_kit.h"
#include "lumq_win_root.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = lumq_win_root::Plotter_Main(arguments);
  gui::WKitShutdown();
  return runtime_units::exit_status(status);
}
