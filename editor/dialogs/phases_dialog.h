// The Phases Information dialog (101): walking through the phases of the
// control file, adding and deleting phases (at most sixteen), the name, kind
// of calculation (Jbt) and weight coefficient (ATZ) of each, and the dialogs
// of the phase shown: its contribution to the patterns and its symmetry.
// The fields of the phase shown are stored when the user moves to another
// phase, adds or deletes one, and on OK; additions, deletions and what the
// two sub-dialogs store on their own OK take effect at once.
#ifndef PHASES_DIALOG_H
#define PHASES_DIALOG_H

#include <array>

namespace phases_dialog {

inline constexpr int Phases_Dialog_Id = 101;
inline constexpr int Max_Phases = 16;

// The Jbt of each entry of the kind list (entry 14, symmetry modes, has no text).
inline constexpr std::array<int, 14> Jbt_Of_Entry = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15, 6};

// Runs the dialog until OK or Cancel.
void Phases_Dialog();

// Adds a fresh phase after the last one (none beyond the sixteenth); false when refused.
bool Add_Phase();
// Removes phase n of the model; the phases after it move down one.
void Remove_Phase(int n);

}  // namespace phases_dialog

#endif
