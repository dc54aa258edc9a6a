// The limits of the 2-D graph: where the loaded data lie, the window shown, the
// room kept below the profiles for the difference curve and for the reflection
// tick marks of a refinement result (one row per phase), and the range of
// profiles of the contour and 3-D views.
//
// A tick of phase p is drawn from Diff_Base + Tick_Upper(p) down to
// Diff_Base + Tick_Lower(p).
#ifndef LUMQ_GRAPH_LIMITS_H
#define LUMQ_GRAPH_LIMITS_H

#include "latx_bounded_array.h"

namespace lumq_graph_limits {

inline constexpr int Max_Tick_Phases = 16;

// ---------------------------------------------------------------- module state

inline float Data_XMin = 0.0f, Data_XMax = 0.0f, Data_YMin = 0.0f, Data_YMax = 0.0f;
// The window of the 2-D graph (the view limits).
inline float Graph_XMin = 0.0f, Graph_XMax = 0.0f, Graph_YMin = 0.0f, Graph_YMax = 0.0f;
inline float Lowered_YMin = 0.0f;  // Data_YMin less 0.2 of the range: room for the ticks and the difference
inline int Contour_First = 1, Contour_Last = 1;
inline float Diff_Base = 0.0f;     // B: where the difference curve is drawn
inline float Tick_Zone = 0.0f;     // Z: the height of the band of tick rows
inline float Tick_Step = 0.0f;     // s = Z / (8 n + 20)
inline int Tick_Phases = 0;        // n: the phases of the refinement result at the last remake
inline latx::barray1<float> Tick_Upper{Max_Tick_Phases};
inline latx::barray1<float> Tick_Lower{Max_Tick_Phases};

// ---------------------------------------------------------------- routines

// The X range of the loaded data (trimmed by the excluded regions at the ends when the
// preference "Ignore exclude region at sides" is set), which the view X range takes too.
void Compute_Graph_Limits();
// The Y limits of a remake of the graph, and the contour range 1..nprof.
void Remake_Y_Limits();
// The tick rows for n phases (at most 16 are laid out).
void Tick_Layout(int n);
// Fits the view Y range to the points inside the view X range.
void Focus_Y_Limits();
// The X range of the loaded profiles trimmed by their excluded regions at the ends; empty when
// nothing is left.
void Trimmed_X_Range(float& xmin, float& xmax, bool& empty);

}  // namespace lumq_graph_limits

#endif
