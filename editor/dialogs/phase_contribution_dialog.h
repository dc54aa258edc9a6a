// The Pattern Contribution Information dialog (168) of a phase: one page per
// pattern with whether the phase contributes to it, the kind of pattern for
// the phase, its peak shape, the source of its reflection list and the
// special controls of the phase's further-options line. Every pattern's page
// is filled when the dialog opens; a page is stored when the user leaves it,
// and every page on OK.
#ifndef PHASE_CONTRIBUTION_DIALOG_H
#define PHASE_CONTRIBUTION_DIALOG_H

#include <array>

namespace phase_contribution_dialog {

inline constexpr int Contribution_Id = 168;
inline constexpr std::array<int, 7> Pages = {216, 217, 218, 219, 220, 221, 222};

// Runs the dialog for phase i until OK or Cancel.
void Phase_Contribution_Dialog(int& i);

// Fills the page of pattern p that is current from the model values of (i, p).
void Fill_Contribution_Page(int i, int p);
// Stores the page of pattern p that is current into the model values of (i, p).
void Store_Contribution_Page(int i, int p);

}  // namespace phase_contribution_dialog

#endif
