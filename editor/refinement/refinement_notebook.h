// The Refinement Information notebook: the job's refinement controls
// (cycles, convergence, relaxation factors, reordering of reflections,
// divergence), one page per pattern (weighting, reduction of the points,
// background, instrumental and micro-absorption dialogs) and one page per
// phase (atoms, propagation vectors, profile or integrated intensities,
// microstructure, hkl shifts and further parameters of the phase in the
// pattern chosen on the page). The notebook stores its own fields on OK; the
// dialogs of the pages store on their own OK.
#ifndef REFINEMENT_NOTEBOOK_H
#define REFINEMENT_NOTEBOOK_H

namespace refinement_notebook {

inline constexpr int Notebook = 104;

// Runs the notebook until OK or Cancel.
void Refinement_Dialog();

}  // namespace refinement_notebook

#endif
