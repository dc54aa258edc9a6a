// sgpick: the space groups compatible with the systematic absences of a list
// of observed reflections, single-crystal or powder, ranked and listed.
#include "gui_kit.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "sgpick_dialog.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(sgpick_dialog::sgpick_main());
}
