// tabulon: the console crystallographic calculator.
#include "calc_atomdata.h"
#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "calc_reflections.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "runtime_system.h"
#include "runtime_units.h"

int main(int argc, char** argv) {
  runtime_system::set_command_line(argc, argv);
  calc_geometry::register_geometry_handlers();
  calc_reflections::register_reflection_handlers();
  calc_settings::register_settings_handlers();
  calc_cifout::register_cifout_handlers();
  calc_io::register_io_handlers();
  calc_calcs::register_calcs_handlers();
  calc_atomdata::register_atomdata_handlers();
  return runtime_units::exit_status(calc_shell::tabulon_main());
}
