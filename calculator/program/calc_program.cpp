// The handlers of every module of the calculator.
#include "calc_program.h"

#include "calc_atomdata.h"
#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "calc_reflections.h"
#include "calc_settings.h"

namespace calc_program {

// Fills the shell's set of named handlers by calling the registration function of each module in
// turn, so it has to run before the shell looks up a batch step or a typed keyword.
void register_tabulon_handlers() {
  calc_geometry::register_geometry_handlers();
  calc_reflections::register_reflection_handlers();
  calc_settings::register_settings_handlers();
  calc_cifout::register_cifout_handlers();
  calc_io::register_io_handlers();
  calc_calcs::register_calcs_handlers();
  calc_atomdata::register_atomdata_handlers();
}

}  // namespace calc_program
