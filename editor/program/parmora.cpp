// parmora [control-file]: the control-file editor of the refinement program.
#include "editor_front.h"
#include "gui_kit.h"
#include "runtime_options.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

constexpr const char* Usage = R"(Usage: parmora [file]
  The editor of the refinement's control files: opens the control file given
  (code.pcr), or a CIF or SHELX structure to make one from; without a file
  it starts empty (File > Open).
  A window program: it needs a display (QT_QPA_PLATFORM=offscreen runs it
  without one).
)";

}  // namespace

int main(int argc, char** argv) {
  // When this returns true the program ends with 0 before the window kit starts, so such a call
  // opens no window.
  if (runtime_options::answered(argc, argv, Usage)) return 0;
  // Editor_Main takes no arguments, so the command line is stored here, before the editor runs.
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  editor_front::Editor_Main();
  gui::WKitShutdown();
  return runtime_units::exit_status(0);
}
