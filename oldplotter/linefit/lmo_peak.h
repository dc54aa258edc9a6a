#pragma once
// lumeo's automatic search of the peaks, shoulders and background points of the pattern shown,
// by derivatives: the pattern inside the plotted X range is resampled on a grid twice as fine
// through a cubic spline; background points lie where the smoothed first derivative is flat,
// main peaks at its downward zero crossings whose slope swing is large enough, shoulders at its
// local extrema that do not reach zero. Peaks that do not stand clear of the background under
// them and, for an X-ray tube, the Kalpha2 companions are dropped. The peaks are written to
// "peak.aps", listed, drawn as a new curve and become the starting model of the line fit; in
// background mode the points are written to "background.xy", listed and drawn.
//
// Arrays of this module are numbered from 1 (element 0 unused), as the spline routines take them.

#include "lmo_box_labels.h"

#include <string>
#include <vector>

namespace lmo_peak {

// ---------------------------------------------------------------- state

// The peak list: positions, intensities and the background under each peak.
inline std::vector<float> position_pic, intensite_pic, background_pic;
inline int peak_list_count = 0;
// A peak list is shown; the last search was in background mode (the shell's flags, which the menus
// follow).
inline bool& peak_list_on = lmo_box::peak_list_shown;
inline bool& background_mode = lmo_box::background_points_shown;
// Half the mean point spacing of the last searched window (the fine grid's step).
inline float data_step = 0.0f;
// What the search on a calculated profile (the difference curve raised to the observed minimum)
// lowered its intensities and backgrounds by again.
inline float profile_offset = 0.0f;
// The last peak list was found on a calculated profile.
inline bool peaks_on_profile = false;

// The background points found (also lmo_mous::background_X, background_Y without the element 0).
inline std::vector<float> background_X, background_Y;

// ---------------------------------------------------------------- routines

// The search on the pattern shown, in peak mode or in background mode (background_mode); on a
// calculated profile it searches the difference curve.
void automatic_search();

// A calculated profile is shown: observed, calculated and difference curves.
bool calculated_profile_shown();

// The background points of the n points (x, y) with the smoothed first derivative d1 (nd values)
// on the fine grid, in nbg segments; returns how many were found (with a message below 2).
int recherche_du_bruit_de_fond(const std::vector<float>& x, const std::vector<float>& y, int n,
                               const std::vector<float>& d1, int nd, int nbg);

// The background under each of the npeaks peaks from the nbg background points (-1 for a peak at
// or before the first one).
void bruit_de_fond_pic(int npeaks, int nbg);

// The peaks and shoulders of the fine grid (x, y) from its smoothed derivatives d1, d2 (n
// values), in increasing position; returns their number.
int new_recherche_de_pics(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& d1,
                          const std::vector<float>& d2, int n, int nbg);

// Keeps the peaks that stand clear of their background; returns how many stay.
int verif_intensite(const std::vector<float>& x, const std::vector<float>& y, int n, int npeaks);

// Drops the Kalpha2 companions of the tube chosen; returns how many peaks stay.
int search_doublets(int npeaks);

// The commands of the automatic peak, satellite and background searches, and of the background
// points and their subtraction.
void install();

}  // namespace lmo_peak
