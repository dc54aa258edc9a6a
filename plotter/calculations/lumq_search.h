// The automatic search of the background points and peaks of the part of a
// profile that the plot window shows, on a resampled and smoothed first
// derivative of its intensity.
#ifndef LUMQ_SEARCH_H
#define LUMQ_SEARCH_H

#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_diffraction_patterns.h"

namespace lumq_search {

// ---------------------------------------------------------------- settings (kept for the run)

inline float Peak_Threshold = 0.02f;     // fraction of the largest slope drop a peak must reach; also
                                         // the margin above the background in the intensity check
inline float Shoulder_Threshold = 2.0f;  // multiple of the slope noise at the background a shoulder must reach
inline float Bkg_Threshold = 0.05f;      // fraction of the largest slope variation under which a point is flat
inline int Peak_Type = 1;                // 1 single peaks; 2, 3, 4 K-alpha doublets of Cu, Mo, Co
inline int Search_Iterations = 3;        // smoothing passes of the derivatives

// ---------------------------------------------------------------- error state

inline bool Search_Error = false;
inline std::string Search_Error_Mess(120, ' ');

// What a search found: background points, or peaks with the background under them.
struct Search_Result_Type {
  int N = 0;                  // left as the caller set it when nothing is returned
  latx::barray1<float> Pos;   // positions
  latx::barray1<float> Int;   // background values, or peak intensities
  latx::barray1<float> Bgr;   // peak backgrounds (not allocated for a background search)
};

// Searches the points of the profile between xmin and xmax: mode "background" for the
// background points (written to background.xy), "satellites" for the peaks of the residual
// of the refined model laid on its background, any other text for the peaks (both written
// to peak.aps). The outcome is the error state, the result and the file in the current
// directory.
void automatic_search(const latx_diffraction_patterns::Diffraction_Pattern& profile, float xmin, float xmax,
                      std::string_view mode, Search_Result_Type& result);

}  // namespace lumq_search

#endif
