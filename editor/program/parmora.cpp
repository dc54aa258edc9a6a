// parmora [control-file]: the control-file editor of the refinement program.
#include "editor_front.h"
#include "gui_kit.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  editor_front::Editor_Main();
  gui::WKitShutdown();
  return runtime_units::exit_status(0);
}
