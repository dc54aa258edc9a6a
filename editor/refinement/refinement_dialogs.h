// The smaller refinement dialogs of the notebook's pages, each modal with its
// refinable numbers in grids (value, refine box, colour by codeword state)
// and Refine All / Fix All buttons that change only the grid; each stores on
// its own OK, and a cell that cannot be read keeps the dialog open after what
// was read before it is stored:
//   Instrumental_Params_Dialog (131): zero shift, peak-position corrections
//     and the wavelength or bank angle of a pattern, and the thermal
//     conversion of a time-of-flight pattern;
//   Microabsorption_Dialog (132): the micro-absorption switch and P0, Cp,
//     Tau of a pattern;
//   Propagation_Vectors_Dialog (170): the propagation vectors of a phase,
//     with -k added or not;
//   Further_Params_Dialog (172): the further parameters of a phase in a pattern;
//   Integrated_Intensities_Dialog (194): cell, scale factors and extinction
//     of a phase given by integrated intensities.
#ifndef REFINEMENT_DIALOGS_H
#define REFINEMENT_DIALOGS_H

namespace refinement_dialogs {

inline constexpr int Instrumental_Id = 131;
inline constexpr int Microabsorption_Id = 132;
inline constexpr int Kvectors_Id = 170;
inline constexpr int Further_Id = 172;
inline constexpr int Intensities_Id = 194;
inline constexpr int Max_Dialog_Kvectors = 50;
inline constexpr int Max_Further = 100;

void Instrumental_Params_Dialog(int& p);
void Microabsorption_Dialog(int& p);
void Propagation_Vectors_Dialog(int& n);
void Further_Params_Dialog(int& n, int& i);
void Integrated_Intensities_Dialog(int& n, int& i);

}  // namespace refinement_dialogs

#endif
