// densivue: the graphical front end of the Fourier map programs. It edits
// Fourier control files, runs fourier on them and draws the maps it writes.
#include "densivue_main_window.h"
#include "gui_kit.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(densivue_main_window::densivue_main());
}
