#pragma once
// The reflections of a plotted result file as lists and as steps: the list of the reflections in
// view (bragg.hkl), their positions in every X space (reflections_positions.lst), and the step to
// the next or previous reflection, marked on the plot and listed in the reflections' window.

namespace lmo_hkl {

// The windows of the two lists (0 none).
inline int hkl_list_window = 0, positions_list_window = 0;

// Writes the reflections inside the X axis (and outside the excluded regions) into bragg.hkl and
// shows the file in its window under the column header of the plot.
void liste_hkl();

// Writes the positions of the reflections in view in 2theta, d, Q, sin(theta)/lambda and 1/d into
// reflections_positions.lst, shows the file and says so.
void display_liste_reflexions();

// The reflection after, or before, the one marked last (the single point of the curve after the
// patterns): marked in its place and listed with those at the same position.
void affichage_reflexion_suivante();
void affichage_reflexion_precedente();

// Installs the commands of the lists, the steps and the file-name window.
void install();

}  // namespace lmo_hkl
