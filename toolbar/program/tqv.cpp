// tqv, the launcher toolbar of the suite.

#include <string>
#include <vector>

#include "gui_kit.h"
#include "runtime_units.h"
#include "toolbar.h"

int main(int argc, char** argv) {
  gui::WKitStart(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = toolbar::toolbar_main(arguments);
  gui::WKitShutdown();
  return runtime_units::exit_status(status);
}
