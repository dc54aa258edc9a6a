// The graph modes of the main window and the states of its menu and tool bars.
//
// The window is always in one graph mode: "none" (the start screen), "single"
// and "multi" (the 2-D plot of one or several profiles), "calculation" (the
// 2-D plot with the overlay of a calculation sub-mode), "graph2dcontour",
// "graph3d" and "graph3dsurf". The setters change the mode, the tool bars, the
// mouse messages, the cursor and the menu states; none of them draws. Every
// setter sets MoveMode back to 0 and writes the mode into part 5 of the status
// bar. The root window must be the selected window.
#ifndef LUMQ_GRAPH_MODES_H
#define LUMQ_GRAPH_MODES_H

#include <string>

namespace lumq_graph_modes {

// ---------------------------------------------------------------- module state

inline std::string Graph_Mode = std::string("none") + std::string(16, ' ');
// The sub-mode of "calculation": 0 none, 1 profile fitting, 2 peak detection, 3 background,
// 4 the reflections of the reflection generator.
inline int Calc_Submode = 0;

// Tool bars: without profile, one profile, several profiles and the graph modes, navigation
// (docked at the left), and the Quick View window's.
enum Toolbars : int {
  Toolbar_None = 30101,
  Toolbar_Single = 30102,
  Toolbar_Multi = 30103,
  Toolbar_Navigation = 30104,
  Toolbar_Quickview = 30105,
};
inline constexpr int Main_Menu = 30001;

// ---------------------------------------------------------------- routines

// True when the graph mode is the name (the whole text, trailing blanks ignored).
bool Mode_Is(const std::string& name);

// Leaves every graph mode: no profile, no X space, no axis titles, no mouse messages.
void Set_Mode_None();
// One profile; without keep_settings the line fit's peaks and state are reset first.
void Set_Mode_Single(const bool* keep_settings = nullptr);
// Several profiles.
void Set_Mode_Multi();
// The 2-D plot with the overlay of a sub-mode (0..3 enable their commands; 4 and others none).
void Set_Calculation_Mode(int submode);
void Set_Mode_Graph2dContour();
void Set_Mode_Graph3d();
void Set_Mode_Graph3dSurf();

}  // namespace lumq_graph_modes

#endif
