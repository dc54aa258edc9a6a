// Arithmetic on loaded profiles: the sum and the average of profiles on one
// X grid, the difference of two, the shifts and factors of the multiply dialog
// with their totals per slot, and the efficiency file that those totals and
// the Fourier smoothing write and that the efficiency correction reads.
#ifndef LUMQ_ARITH_H
#define LUMQ_ARITH_H

#include <span>
#include <string>

#include "latx_bounded_array.h"
#include "lumq_profiles.h"

namespace lumq_arith {

inline constexpr int Sum_Dialog = 141;         // "Summation/Average of profiles"
inline constexpr int Difference_Dialog = 139;  // "Difference of profiles"
inline constexpr int Multiply_Dialog = 159;    // "Multiply Y / Shift X"

inline constexpr const char* Efficiency_File = "lumeo-2006.eff";
inline constexpr const char* Store_Full_Message = "The maximum number of profiles has been attained!";

// ---------------------------------------------------------------- module state

// The sum of the X shifts and the product of the Y factors the multiply dialog applied to each
// slot; they belong to the slot number and last until the program ends.
inline latx::barray1<float> Total_XShift = [] {
  latx::barray1<float> a(lumq_profiles::Max_Profiles);
  a.fill(0.0f);
  return a;
}();
inline latx::barray1<float> Total_YFactor = [] {
  latx::barray1<float> a(lumq_profiles::Max_Profiles);
  a.fill(1.0f);
  return a;
}();

// ---------------------------------------------------------------- commands

// Each returns status 0 on success and -1 otherwise, with the reason in message ("Cancelled" when
// the user ended the dialog). A failure leaves the profile store as it was.

// Sum (mode 0) or average (any other mode) of the profiles ticked in dialog 141, appended as a
// new profile.
void Sum_Average_Profiles(int mode, int& status, std::string& message);
// Profile A less profile B, chosen in dialog 139, appended as a new profile.
void Difference_Profiles(int& status, std::string& message);
// The modeless dialog 159 of X shifts and Y factors applied in place to the ticked profiles;
// returns when it is closed (status -1, "Cancelled") or an "Apply" found nothing ticked.
void Multiply_Shift_Normalize(int& status, std::string& message);
// Reads an efficiency file the user chooses and corrects every loaded profile by it.
void Apply_Efficiency_Correction(int& status, std::string& message);

// ---------------------------------------------------------------- the efficiency file

// Writes Efficiency_File in the working directory, replacing it: one line (i5,2f14.5) per index
// j: j, shift(j), efficiency(j). False, with the reason, when it could not be written.
bool Write_Efficiency_File(std::span<const float> shift, std::span<const float> efficiency, std::string& message);

}  // namespace lumq_arith

#endif
