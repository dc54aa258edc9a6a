#pragma once
// What the sources of lumeo's tools share.

namespace lmo_tools {

// Takes the cell, wavelength and space group that a control file gave (read_pcr::hkl_gen_module)
// into hkl_gen_module when they changed since the last look, rebuilding the space-group record.
void take_control_file_values();

}  // namespace lmo_tools
