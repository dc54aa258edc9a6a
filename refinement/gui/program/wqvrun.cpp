// wqvrun, the graphical refinement program.

#include <string>
#include <vector>

#include "gui_kit.h"
#include "refinement_window.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  gui::WKitStart(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = refinement_window::Gui_Main(arguments);
  gui::WKitShutdown();
  return runtime_units::exit_status(status);
}
