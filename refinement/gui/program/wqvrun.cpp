// wqvrun, the graphical refinement program.

#include <string>
#include <vector>

#include "gui_kit.h"
#include "refinement_window.h"
#include "runtime_options.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: wqvrun [code[.pcr] [data_file]]
  Refines the job of the control file code.pcr as qvrun does, the fit drawn
  after each cycle; without a code it asks for the control file.
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  // Comes before the kit starts, so a call answered with the usage text needs no display.
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  gui::WKitStart(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Held until the kit is shut down; exit_status then turns it into the program's exit code.
  const int status = refinement_window::Gui_Main(arguments);
  gui::WKitShutdown();
  return runtime_units::exit_status(status);
}
