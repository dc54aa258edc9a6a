// What the sources of the integrated-intensity routines share among themselves.
#ifndef SXTAL_INTERNAL_H
#define SXTAL_INTERNAL_H

#include <string>

#include "latx_math_3d.h"

namespace sxtal_intensities::detail {

using latx_math_3d::vec3;

inline constexpr int Listing_Unit = 7;
inline constexpr int Summary_Unit = 8;
inline constexpr int Fou_Unit = 9;        // CODE[_n].fou, opened by the final output
inline constexpr int Hkl_Unit = 10;       // CODE[_n].hkl
inline constexpr int Prf_Unit = 17;       // the sorted reflection file
inline constexpr int Mdom_Unit = 30;      // CODE_mdom.hkl
inline constexpr int Bad_Unit = 41;       // CODE_bad_refl.hkl
inline constexpr int Int_Unit = 42;       // CODE.int of a simulation
inline constexpr int Laue_Unit = 43;      // the Laue reflection files
inline constexpr int Merge_Unit = 44;     // the data-reduction listing
inline constexpr int Merged_Unit = 45;    // the merged integrated-intensity file
inline constexpr int Aux_Unit = 46;       // histogram and correction files

// The phase has a propagation vector not equivalent to its opposite under its group.
bool Kneg_Flag(int k);

// The structure factor of one integrated reflection (monochromatic or Laue rules).
void Dispatch(int p, int f, int k, int nsym, int nat, int iat0, int cen, const vec3<int>& hkl, const vec3<float>& H,
              float ss, float& F2, int v, bool laue, float* magnetic_part);

// The variance of an observation by the pattern's weighting scheme; q the weight
// factor of scheme 3. factor2 is the coefficient of the modified scheme (0.01 in
// the intensity passes, 0.04 in the agreement factors).
float Variance(int p, int k, float sigma, float obs, float calc, float s, float factor2, float& q);

// The run code without trailing blanks.
std::string Run_Code();
// The run title without trailing blanks (characters 5.. when it begins with "COMM").
std::string Title(bool skip_comm);

// The plot of the observed and calculated values of pattern p against sin(theta)/lambda: when the
// pattern is the one plotted, its first npts points (which the agreement factors filled) become
// its points, and the plot of the graphical build is redrawn when redraw is positive.
void Show_Intensity_Plot(int p, int npts, int redraw);

}  // namespace sxtal_intensities::detail

#endif
