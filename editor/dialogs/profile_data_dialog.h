// The Profile Data Information dialog (300) of a pattern: its data file and
// format, the radiation and whether the pattern is refined or calculated,
// the wavelengths (with the tube lines of the library's table), the
// scattering variable with its range and step, the peak-shape function and
// the range of a reflection. A notebook of three pages; stores on OK only.
#ifndef PROFILE_DATA_DIALOG_H
#define PROFILE_DATA_DIALOG_H

namespace profile_data_dialog {

inline constexpr int Profile_Data_Id = 300;
inline constexpr int File_Page = 304, Radiation_Page = 303, Shape_Page = 109;

// Runs the dialog for pattern p until OK or Cancel.
void Profile_Data_Dialog(int& p);

}  // namespace profile_data_dialog

#endif
