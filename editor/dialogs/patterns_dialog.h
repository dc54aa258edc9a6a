// The Patterns Information dialog (107): walking through the patterns of the
// control file, adding and deleting patterns (at most seven), each pattern's
// weight, and the dialogs of the pattern shown: data file and peak shape,
// diffraction geometry and resolution file, user scattering factors,
// background type and excluded regions. The model changes as the user works:
// a weight is stored when the user leaves its pattern, additions and
// deletions at once, the pattern dialogs on their own OK.
#ifndef PATTERNS_DIALOG_H
#define PATTERNS_DIALOG_H

namespace patterns_dialog {

inline constexpr int Patterns_Dialog_Id = 107;

// Runs the dialog until OK or Cancel.
void Patterns_Dialog();

// Adds a pattern after the last one (none beyond the seventh): a fresh
// pattern of weight 1 that no phase contributes to. False when refused.
bool Add_Pattern();
// Removes pattern p of the model; the patterns after it move down one.
void Remove_Pattern(int p);

}  // namespace patterns_dialog

#endif
