#pragma once
// The user's guides of the refinement program, of the indexing programs' front ends and of the
// superstructure search, shown beside their input dialogs and the files edited when lumeo's help
// files are on.

namespace lmo_tools {

// The guide windows (0 when none is shown).
inline int celfind_guide_window = 0, treor_guide_window = 0, quarvel_guide_window = 0, overlatt_guide_window = 0;

// Shows docs/quarvel.ins of the QUARVEL folder (quarvel.ins of the working folder when QUARVEL is not
// set) from its line 492, replacing the window shown before; a message when the guide is missing.
void quarvel_ins_affichage();

// Shows docs/wcelfind04.ins of lumeo's folder (nothing without the folder; a message when the
// guide is missing), replacing the window shown before.
void wincelfind_ins_affichage();
// The same for docs/treor.ins, and docs/overlatt.ins.
void treor_ins_affichage();
void overlatt_ins_affichage();
// Closes a guide window when it is shown.
void close_guide_window(int& window);

}  // namespace lmo_tools
