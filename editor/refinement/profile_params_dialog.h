// The Profile Parameters dialog (200) of a phase in a pattern: scale and
// overall displacement, cell, peak widths, shape, asymmetry or exponential
// decay, the widths of the second wavelength and the preferred orientation,
// each with its refine box. Which fields appear, and in which profile slots,
// depends on the pattern's scattering variable and the phase's profile
// function there; an energy-dispersive pattern takes the layout of a 2theta
// pattern. Stores on OK, group by group.
#ifndef PROFILE_PARAMS_DIALOG_H
#define PROFILE_PARAMS_DIALOG_H

namespace profile_params_dialog {

inline constexpr int Profile_Id = 200;
inline constexpr int Width_Page = 143, Asymmetry_Page = 266, Orientation_Page = 287;

void Profile_Parameters_Dialog(int& n, int& i);

}  // namespace profile_params_dialog

#endif
