// The instrumental resolution function of a pattern as the profile routines
// and the listing use it: the lookup lists of a resolution file with their
// interpolation at a reflection, and the listing of what the file gave.
//
// The keyword values of the file are those of resolution_file::Resolution_Data(p).
// The lookup lists (the table of a resolution type 4 or 8 file: 2theta, HG,
// HL and, for type 8, S_L and D_L; the LIST_SIG_GAM_ALF_BET... table of a
// time-of-flight file: d, sigma, gamma, alpha, beta, shift) are held in
// Irf_Lists(p), rows in ascending position.
#ifndef RESOLUTION_FUNCTION_H
#define RESOLUTION_FUNCTION_H

#include <array>
#include <vector>

#include "latx_bounded_array.h"
#include "run_dimensions.h"

namespace resolution_function {

// The columns of a lookup list.
enum Irf_Column { Irf_Gauss = 0, Irf_Lorentz = 1, Irf_Alpha = 2, Irf_Beta = 3, Irf_Shift = 4, Irf_DL = 5 };
inline constexpr int Irf_Columns = 6;

// The lookup list of one pattern: Pos(i) the position of row i (2theta in
// degrees, or d in angstrom for time of flight), Value[c](i) column c of the
// row; Given[c] tells the columns the file gives.
struct Irf_List_Type {
  std::vector<float> Pos;
  std::array<std::vector<float>, Irf_Columns> Value{};
  std::array<bool, Irf_Columns> Given{};
};

inline latx::barray1<Irf_List_Type> Irf_Lists = latx::barray1<Irf_List_Type>(run_dimensions::Max_Patterns);

// The value of column c of the list of pattern p at position x: linear
// interpolation between the rows, the first value below the first row and
// the last above the last; 0 for a column the list does not give.
float Irf_List_Value(int p, int c, float x);

// For reflection n of pattern p at position x: GGI and CCI (Gaussian and
// Lorentzian terms), ALFI and BETI (time-of-flight alpha and beta) and SL_I
// (S/L for constant wavelength, the position term for time of flight) and
// DL_I (D/L) from the pattern's list, each only when the list gives it; the
// others are left as they are (0 as the reflection list sets them).
void Interpolate_Irf_List(int p, int n, float x);

// Writes the pattern's instrumental resolution function to the listing (unit 7).
void List_Resolution_Function(int p);

}  // namespace resolution_function

#endif
