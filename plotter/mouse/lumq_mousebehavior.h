// The mouse of the main window. In the 2-D graph (graph modes single and
// multi) MoveMode chooses the handler: 0 the readout of the pointer with the
// reflection search, the rubber-band zoom and the spectral-line markers; 1
// dragging the plot; 2 sweeping an excluded region; 3 the offset of profiles;
// 4 and 5 their scaling in Y and X. In graph mode calculation the readout also
// serves the clicks that edit the fitting range, fit peaks, detected peaks and
// background points. The contour map and the 3-D pictures have handlers of
// their own. Every handler reads the current message (lumq_main_state):
// button 1 left, 3 right, the pointer in the window's graphics units.
//
// Rubber bands, arrows and markers are drawn in exclusive-or mode, so that
// drawing them again at their old place removes them.
#ifndef LUMQ_MOUSEBEHAVIOR_H
#define LUMQ_MOUSEBEHAVIOR_H

#include <span>
#include <string>
#include <vector>

namespace lumq_mousebehavior {

inline constexpr int Max_Found = 28;

// ---------------------------------------------------------------- handlers

void MouseMovement_Readout();
void MouseMovement_DragPlot();
void MouseMovement_SelExclReg();
// The movements of the profiles ticked in the selection (1 ticked, one value per profile).
void MouseMovement_OffsetAlign(std::span<const int> selection);
void MouseMovement_ScaleX(std::span<const int> selection);
void MouseMovement_ScaleY(std::span<const int> selection);
void MouseMovement_graph2dcontour();
void MouseMovement_graph3d();

// ---------------------------------------------------------------- searches

// The reflections of the refinement result within 2 % of the view width of the pointer (x, y in
// data units) in the band of the tick rows, at most 28 in their order; changed and clear tell
// whether the marks must be drawn anew or wiped (against the list found at the last search).
void Search_PRF_Refl(float x, float y, bool& changed, bool& clear, int& count, std::vector<int>& list);
// The same for the generated reflections within 1 % whose tick top lies above the pointer.
void Search_HKLGen_Refl(float x, float y, bool& changed, bool& clear, int& count, std::vector<int>& list);
// The profile nearest to the pointer in intensity among those that span x; pattern is left
// alone when none does.
void Search_Pointed_Pattern(float x, float y, int& pattern);
// Appends the listed reflections of the refinement result on top of the clipboard dialog.
void Reflections_To_Clipboard(int count, std::span<const int> list);

// The abscissa at which the line of wavelength lambda_b diffracts from the lattice spacing
// that diffracts lambda_a at x (degrees 2theta).
float Spectral_Line_Position(float x, float lambda_a, float lambda_b);

// ---------------------------------------------------------------- calculation clicks

// A click of profile fitting: the two ends of the fitting range, then peaks added or removed.
void Select_Fit_Peak(float x, float y, bool time_of_flight);
// A click of peak detection and of background selection, as the insert and delete flags say.
void Edit_Detected_Peak(float x, float y);
void Edit_Background_Point(float x, float y);

}  // namespace lumq_mousebehavior

#endif
