// The Profiles menu's offsets and linear maps of X or Y of the profiles the
// user ticks (typed, or handed to the mouse), the progressive shift of the
// loaded profiles, their normalisation to one monitor count, and the typed
// limits of the graph.
#ifndef LUMQ_PROFILE_SHIFTS_H
#define LUMQ_PROFILE_SHIFTS_H

#include <string>
#include <vector>

namespace lumq_profile_shifts {

inline constexpr int Shift_Dialog = 143;      // "Shift profiles"
inline constexpr int Normalize_Dialog = 146;  // "Normalize Profiles (Same Monitor)"
inline constexpr int Focus_Dialog = 193;      // "Focus"

inline constexpr int Offset_Dialog = 105;    // "Offset/Align profiles"
inline constexpr int Scaling_X_Dialog = 154;  // "Scaling X profiles"
inline constexpr int Scaling_Y_Dialog = 152;  // "Scaling Y profiles"

// Each returns status 0 on success and -1 otherwise, with the reason in message ("Cancelled"
// when the user cancelled its dialog).

// The profiles ticked (1) in the dialog's grid go to selection; with manual -1 (its box left
// ticked) the mouse does the rest, else the typed offsets, or the map keeping the reference and
// carrying the present value to the new one, are applied to them (X also to their excluded
// regions). Refinement results cannot be ticked.
void Select_Profiles_OffsetAlign(int& manual, std::vector<int>& selection, int& status, std::string& message);
void Select_Profiles_ScalingX(int& manual, std::vector<int>& selection, int& status, std::string& message);
void Select_Profiles_ScalingY(int& manual, std::vector<int>& selection, int& status, std::string& message);

// Moves profile i by (i - 1) times the steps typed (as a correction of the last shift).
void Shift_Profiles(int& status, std::string& message);
// Multiplies the intensities of every profile of a uniform series by M / its monitor, M typed
// (the mean monitor proposed).
void Normalize_Profiles_Monitor(int& status, std::string& message);
// The X and Y limits of the graph window as typed.
void Focus_Profile_Limits(int& status, std::string& message);

}  // namespace lumq_profile_shifts

#endif
