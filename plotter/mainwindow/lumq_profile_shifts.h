// The Profiles menu's progressive shift of the loaded profiles, their
// normalisation to one monitor count, and the typed limits of the graph.
#ifndef LUMQ_PROFILE_SHIFTS_H
#define LUMQ_PROFILE_SHIFTS_H

#include <string>

namespace lumq_profile_shifts {

inline constexpr int Shift_Dialog = 143;      // "Shift profiles"
inline constexpr int Normalize_Dialog = 146;  // "Normalize Profiles (Same Monitor)"
inline constexpr int Focus_Dialog = 193;      // "Focus"

// Each returns status 0 on success and -1 otherwise, with the reason in message ("Cancelled"
// when the user cancelled its dialog).

// Moves profile i by (i - 1) times the steps typed (as a correction of the last shift).
void Shift_Profiles(int& status, std::string& message);
// Multiplies the intensities of every profile of a uniform series by M / its monitor, M typed
// (the mean monitor proposed).
void Normalize_Profiles_Monitor(int& status, std::string& message);
// The X and Y limits of the graph window as typed.
void Focus_Profile_Limits(int& status, std::string& message);

}  // namespace lumq_profile_shifts

#endif
