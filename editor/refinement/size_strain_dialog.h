// The Size / Strain dialog (198) of a phase in a pattern: the size-strain
// formulation, the strain model (three strain parameters, the Lorentzian
// mixing, an axial vector, additional or general strain parameters, the
// quartic form by Laue class) and the size model (platelet vector, selective
// broadening rules, spherical harmonics by Laue class, generalized size
// parameters). The same profile slots serve different models: each model
// reads and writes its own; the others keep their values. Stores on OK only.
#ifndef SIZE_STRAIN_DIALOG_H
#define SIZE_STRAIN_DIALOG_H

namespace size_strain_dialog {

inline constexpr int Size_Strain_Id = 198;
inline constexpr int Strain_Page = 210, Size_Page = 134;
inline constexpr int Axial_Page = 169, Additional_Page = 244, Quartic_Page = 269;
inline constexpr int Platelet_Page = 205, Rules_Page = 265, Harmonics_Page = 280, Generalized_Page = 286;

void Size_Strain_Dialog(int& n, int& i);
// Gives the quartic-form grid the columns and labels of a strain model (1..14, -2).
void Label_Strain_Coefficients(int m);
// Gives the spherical-harmonics grid the columns and labels of a size model (15..22).
void Label_Size_Harmonics(int m);

}  // namespace size_strain_dialog

#endif
