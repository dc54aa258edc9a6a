// The calculator program as a whole: the handlers of every module, registered
// with the command shell under the names its dispatchers use.
#ifndef CALC_PROGRAM_H
#define CALC_PROGRAM_H

namespace calc_program {

// Registers the handlers of the geometry, reflection, settings, CIF output,
// file, calculation and atomic-data modules, as tabulon runs with them.
void register_tabulon_handlers();

}  // namespace calc_program

#endif
