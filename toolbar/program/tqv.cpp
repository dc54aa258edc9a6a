// tqv, the launcher toolbar of the suite.

#include <string>
#include <vector>

#include "gui_kit.h"
#include "runtime_options.h"
#include "runtime_units.h"
#include "toolbar.h"

namespace {

constexpr const char* Usage = R"(Usage: tqv [file]
  The launcher toolbar: starts the suite's programs on the working file given
  (a control file, pattern, structure or any of their inputs).
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  // A command line answered here ends with 0 before the window kit is started, so that path opens
  // no window.
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  gui::WKitStart(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = toolbar::toolbar_main(arguments);
  gui::WKitShutdown();
  // The status is kept until the kit is shut down; exit_status then turns it into the process's
  // own exit code.
  return runtime_units::exit_status(status);
}
