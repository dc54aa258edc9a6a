// gmodevec: the graphical front end of the irreps program Modevec. It edits
// the .smb input of Modevec, runs Modevec on it and shows its results.
#include "gmodevec_main_window.h"
#include "gui_kit.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(gmodevec_main_window::gmodevec_main());
}
