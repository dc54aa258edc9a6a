// Difsim: the calculator of constant-wavelength neutron and X-ray powder
// patterns of a structure, or of a supercell with randomly displaced atoms.
#include "difsim_main_window.h"
#include "gui_kit.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  gui::WKitStart(argc, argv);
  return runtime_units::exit_status(difsim_main_window::difsim_main());
}
