// The General Information dialog (103): the title of the control file, the
// kind of calculation (powder profile, single-crystal or integrated
// intensities, simulated annealing) and the Opt flag; and the Simulated
// Annealing Options dialog (146) it opens. Each stores on its own OK only.
#ifndef GENERAL_DIALOG_H
#define GENERAL_DIALOG_H

namespace general_dialog {

inline constexpr int General_Dialog_Id = 103;
inline constexpr int Sim_Annealing_Dialog_Id = 146;
inline constexpr int Max_Real_Imag = 12;  // coefficients of the real/imaginary switch the model holds

// Runs the General Information dialog until OK or Cancel.
void General_Dialog();
// Runs the Simulated Annealing Options dialog until OK or Cancel.
void Sim_Annealing_Dialog();

}  // namespace general_dialog

#endif
