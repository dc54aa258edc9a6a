// The plot window of the graphical build: the pattern being refined, drawn
// beside the text window after every cycle of a run.
//
// The picture shows the observed points in red, the calculated curve in black,
// the difference Y - Yc in blue below the curves around the level Plot_Ymin -
// 2 Plot_Margin, one row of green ticks per phase between Plot_Ymin and Plot_Ymin -
// Plot_Margin, the excluded regions as white bands, the axes with titles
// that follow the kind of data, and the legend of the cycle and its Chi2 above
// the frame. The frame covers 0.15 to 0.85 of the window in x and y; its data
// units run from Plot_Xmin to Plot_Xmax and from Plot_Ymin - 3 Plot_Margin to
// Plot_Ymax + Plot_Margin. Integrated intensities are shown as points (the
// observed, the calculated and their difference) when Ipr is 0 or more.
//
// The picture is drawn into an off-screen bitmap and put onto the window in
// one step, and the bitmap stays until the next drawing so that the window
// can be repainted from it.
#ifndef REFINEMENT_PLOT_H
#define REFINEMENT_PLOT_H

#include <string>

namespace refinement_plot {

// ---------------------------------------------------------------- module state

inline int Plot_Window = 0;     // the kit's handle of the plot pane; 0 until the panes exist
inline int Plot_Bitmap = 0;     // the bitmap of the last drawing; 0 before the first
inline float Plot_Xmin = 0.0f, Plot_Xmax = 0.0f;  // x range shown
inline float Plot_Ymin = 0.0f, Plot_Ymax = 0.0f;  // intensity range of the observed points shown
inline float Plot_Margin = 0.0f;                  // 0.08 (Plot_Ymax - Plot_Ymin)
inline bool Plot_Initialised = false;      // set by the first refresh of the process
inline bool New_Limits_Requested = false;  // the next refresh computes the limits afresh
inline int Current_Cycle = 0;              // the cycle (in an annealing search, the evaluations) of the last refresh
inline std::string Plot_Legend(120, ' ');  // the legend line of the last drawing

// ------------------------------------------------------------------ routines

// Called by the run after each cycle: the limits are computed at the first
// refresh (and again when New_Limits_Requested), and a cycle above 0 draws.
void Refresh_Pattern_Plot(int cycle);
// The limits of the plotted pattern's data: its plotted range without the
// excluded regions at its ends, and the observed intensities in it.
void Compute_Plot_Limits();
// Clears the plot window and maps the limits onto its frame.
void Set_Plot_Area();
// Draws the picture and puts it onto the window; stored shows the calculated
// curve as stored (a redraw after the run), else with the background added.
void Draw_Pattern_Plot(bool stored = false);

}  // namespace refinement_plot

#endif
