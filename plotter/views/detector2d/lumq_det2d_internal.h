// What the sources of the 2-D detector viewer share.
#ifndef LUMQ_DET2D_INTERNAL_H
#define LUMQ_DET2D_INTERNAL_H

#include <array>

#include "latx_instrument_data.h"

namespace lumq_det2d::detail {

// Registers the panel, the progress and UB dialogs and the toolbar.
void register_resources();
// The main window's graphics units: x-left, y-lower, x-right, y-upper.
std::array<float, 4> main_units();
// Closes the cross-section and surface windows when they are open.
void close_child_windows();
// The branch of the view combo 1648 of the panel's field changes.
void view_combo_changed();
// The angles (phi, chi, omega, gamma) of a frame of the numor, by its scan type.
std::array<float, 4> frame_angles(const latx_instrument_data::SXTAL_Numor_Type& numor, int frame);
// Set by the close request of the viewer's window: the loop ends.
inline bool leave_viewer = false;

}  // namespace lumq_det2d::detail

#endif
