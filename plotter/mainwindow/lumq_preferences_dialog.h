// The preferences dialog of the Options menu: eight tab pages showing the
// preferences the plotter holds (environment, graph 2D, profile styles,
// refinement result, 2-D contour, 3-D, 3-D surface, quick view). "Apply" puts
// what they show into the preferences and redraws; the save buttons write the
// preferences file as last applied; "Load local pref." reads the copy in the
// current folder; "Exit" leaves the preferences as last applied.
#ifndef LUMQ_PREFERENCES_DIALOG_H
#define LUMQ_PREFERENCES_DIALOG_H

namespace lumq_preferences_dialog {

inline constexpr int Dialog = 115;  // "Preferences"
inline constexpr int Tabs = 1075;
// The tab pages.
inline constexpr int Page_Environment = 118, Page_Graph2D = 111, Page_Profiles = 116, Page_Prf = 117,
                     Page_Contour = 125, Page_3D = 112, Page_Surface = 114, Page_QuickView = 113;

// Runs the dialog until "Exit" or its close box.
void Preferences_Dialog();

}  // namespace lumq_preferences_dialog

#endif
