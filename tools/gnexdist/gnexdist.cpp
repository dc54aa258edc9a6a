// gnexdist: the graphical front end of the bond-distance program nexdist. It
// edits the job's input file, runs nexdist on it and shows its results.
#include "gnexdist_main_window.h"
#include "gui_kit.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(gnexdist_main_window::gnexdist_main());
}
