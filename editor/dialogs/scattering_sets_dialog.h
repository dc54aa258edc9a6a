// The User given Scattering Sets dialog (122) of a pattern: the scattering
// factors given instead of the library's tables, per chemical symbol a
// scattering length, anomalous-dispersion terms with analytical coefficients,
// or a tabulated form factor. A pattern holds at most 16 sets, a tabulated
// form factor at most 59 pairs. Stores on OK only.
#ifndef SCATTERING_SETS_DIALOG_H
#define SCATTERING_SETS_DIALOG_H

namespace scattering_sets_dialog {

inline constexpr int Scattering_Id = 122;

// Runs the dialog for pattern p until OK or Cancel.
void Scattering_Sets_Dialog(int& p);

}  // namespace scattering_sets_dialog

#endif
