// The Symmetry Information dialog (148) of a phase: its space-group symbol
// and the way its symmetry is given: generated from the symbol (shown only),
// operator lines given by the user with their magnetic and displacement
// matrices, or basis functions of irreducible representations; and the
// time-reversal flags of magnetic phases. The phase type is the one chosen in
// the Phases dialog, which decides what the pages offer. Stores on OK only.
#ifndef SYMMETRY_DIALOG_H
#define SYMMETRY_DIALOG_H

#include <string>

namespace symmetry_dialog {

inline constexpr int Symmetry_Id = 148;
inline constexpr int Operators_Page = 145, Matrices_Page = 149, Irreps_Page = 150;
inline constexpr int Max_Matrices = 8;        // magnetic or displacement matrices per operator
inline constexpr int Max_Representations = 9;
inline constexpr int Max_Dialog_Basis = 9;    // atomic basis functions offered
inline constexpr int Max_Operators = 384;

// The dialog's working values.
struct Working {
  int mode = 0;             // 0, -1 or -2
  std::string symbol;
  int operators = 0;
  int magnetic = 0;         // matrices per operator; with mode -2 the signed number of representations
  int displacement = 0;
};

// Runs the dialog for phase i of the type (a Jbt) until OK or Cancel.
void Symmetry_Dialog(int& i, int& type);
// Shows the pages of the dialog for the mode and the working values.
void Fill_Symmetry_Dialog(int i, int type, const Working& w);

}  // namespace symmetry_dialog

#endif
