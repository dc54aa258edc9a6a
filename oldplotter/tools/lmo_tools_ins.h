#pragma once
// The user's guides of the indexing programs' front ends, shown beside their input dialogs when
// lumeo's help files are on.

namespace lmo_tools {

// The guide windows (0 when none is shown).
inline int celfind_guide_window = 0, treor_guide_window = 0;

// Shows docs/wcelfind04.ins of lumeo's folder (nothing without the folder; a message when the
// guide is missing), replacing the window shown before.
void wincelfind_ins_affichage();
// The same for docs/treor.ins.
void treor_ins_affichage();
// Closes a guide window when it is shown.
void close_guide_window(int& window);

}  // namespace lmo_tools
