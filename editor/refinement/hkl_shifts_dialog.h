// The HKL Shifts dialog (199) of a phase in a pattern: whether hkl-dependent
// peak shifts are used, three shift coefficients, and one formulation: a
// shift axis vector, selective shift rules on the reflection indices, or the
// general formulation whose coefficients depend on the Laue class. The
// formulation stored is the one whose page is in front at OK.
#ifndef HKL_SHIFTS_DIALOG_H
#define HKL_SHIFTS_DIALOG_H

namespace hkl_shifts_dialog {

inline constexpr int Shifts_Id = 199;
inline constexpr int Axis_Page = 130, Rules_Page = 207, General_Page = 261;

void Hkl_Shifts_Dialog(int& n, int& i);
// Gives the coefficient grid of the general formulation its columns and labels for a class code.
void Label_Shift_Coefficients(int code);

}  // namespace hkl_shifts_dialog

#endif
