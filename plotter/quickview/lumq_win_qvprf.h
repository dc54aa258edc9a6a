// The Quick View PRF window: a second window beside the root window that finds
// the result-profile files (.prf, .pmf) of a directory, shows the readable
// ones one at a time as a small preview (observed, calculated and difference
// curves, reflection ticks, excluded regions masked), browses them, zooms
// with a rubber band and hands the file on show to the main window as its
// refinement result.
//
// Its tool bar: 40127 choose the directory, 40103 previous file, 40131 next
// file, 40126 set the file on show to the main window, 40114 close. Its status
// bar: the file on show with its temperature, its place in the list, the
// pointer's X and Y.
#ifndef LUMQ_WIN_QVPRF_H
#define LUMQ_WIN_QVPRF_H

#include <string>
#include <vector>

#include "lumq_profiles.h"

namespace lumq_win_qvprf {

// ---------------------------------------------------------------- module state

inline constexpr int Max_Candidates = 2000;
inline constexpr int Progress_Dialog = 120;

inline std::string Qvprf_Dir(250, ' ');       // the chosen directory, without a trailing separator
inline std::vector<std::string> Qvprf_Files;  // the readable files, as found
inline std::vector<std::string> Qvprf_Temps;  // the temperature line of each
inline int Qvprf_Count = 0;
inline int Qvprf_Current = 0;
inline std::string Qvprf_Unknown(250, ' ');   // the unreadable candidates

// The profile on show, held apart from the store.
inline lumq_profiles::Diffraction_Pattern Qvprf_Profile;
inline lumq_profiles::Profile_Refl_Type Qvprf_Refl;

// Limits X min, X max, Y min, Y max: the whole profile, the next redraw's, the last drawn.
struct Limits {
  float xmin = 0.0f, xmax = 1.0f, ymin = 0.0f, ymax = 1.0f;
};
inline Limits Full_Limits, View_Limits, Drawn_Limits;

// ---------------------------------------------------------------- routines

// Opens the window with its tool bar and status bar and the introduction screen.
void Open_Qvprf_Window();
// Handles the current message of the main loop when it belongs to the window.
void ihand_winqvprf();
// The introduction screen.
void Draw_Qvprf_Intro();
// The preview of the profile on show over a data range.
void Draw_Prf_Preview(float xmin, float xmax, float ymin, float ymax);
// Masks the excluded regions of the profile on show over a data box.
void Draw_Qvprf_Excluded(float xmin, float ymin, float xmax, float ymax);

}  // namespace lumq_win_qvprf

#endif
