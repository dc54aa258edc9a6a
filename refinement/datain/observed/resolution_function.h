// The instrumental resolution function of a pattern as the profile routines
// and the listing use it: the lookup lists of a resolution file with their
// interpolation at a reflection, and the listing of what the file gave.
//
// The keyword values of the file are those of resolution_file::Resolution_Data(p).
// The lookup lists (the table of a resolution type 4 or 8 file: 2theta, HG,
// HL and, for type 8, S_L and D_L; the LIST_SIG_GAM_ALF_BET... table of a
// time-of-flight file: d, sigma, gamma, alpha, beta, shift) are held in
// Irf_Lists(p), rows in ascending position, filled by the resolution-file reader.
#ifndef RESOLUTION_FUNCTION_H
#define RESOLUTION_FUNCTION_H

#include "resolution_file.h"

namespace resolution_function {

using resolution_file::Irf_Alpha;
using resolution_file::Irf_Beta;
using resolution_file::Irf_Column;
using resolution_file::Irf_Columns;
using resolution_file::Irf_DL;
using resolution_file::Irf_Gauss;
using resolution_file::Irf_List_Type;
using resolution_file::Irf_Lists;
using resolution_file::Irf_Lorentz;
using resolution_file::Irf_Shift;

// The value of column c of the list of pattern p at position x (linear
// interpolation, the end values outside).
using resolution_file::Irf_List_Value;

// For reflection n of pattern p at position x: GGI and CCI (Gaussian and
// Lorentzian terms), ALFI and BETI (time-of-flight alpha and beta) and SL_I
// (S/L for constant wavelength, the position term for time of flight) and
// DL_I (D/L) from the pattern's list, each only when the list gives it; the
// others are left as they are (0 as the reflection list sets them).
void Interpolate_Irf_List(int p, int n, float x);

// Writes the pattern's instrumental resolution function to the listing (unit 7):
// what its file gave, what the reader passed over or sorted, and the values
// that the pattern's kind or the profiles of its phases do not use.
void List_Resolution_Function(int p);

}  // namespace resolution_function

#endif
