// The Pattern Diffraction Geometry dialog (302) of a pattern: the geometry
// and Lorentz-polarisation correction, the instrumental resolution function
// and its file (read at once into a model begun in the editor), and the
// corrections: intensity, preferred orientation, illuminated area,
// polarisation, absorption and the asymmetry limit. Stores on OK, except the
// geometry, which its list stores as soon as it is chosen.
#ifndef PATTERN_GEOMETRY_DIALOG_H
#define PATTERN_GEOMETRY_DIALOG_H

namespace pattern_geometry_dialog {

inline constexpr int Geometry_Id = 302;
inline constexpr int Irf_Page = 121, Corrections_Page = 301;

// Runs the dialog for pattern p until OK or Cancel.
void Pattern_Geometry_Dialog(int& p);

}  // namespace pattern_geometry_dialog

#endif
