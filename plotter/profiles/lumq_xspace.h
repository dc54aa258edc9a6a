// The X space of the loaded profiles: the present X space and the axis titles
// that go with it, the admission of a new profile (which sets the X space, or
// converts the profile into it, or refuses it), the change of every loaded
// profile into another X space, the conversions of one profile between
// 2theta, time of flight, d, Q = 2 pi / d and s = 1 / d, and the tables of the
// conversion constants.
//
// Conversion constants: lambda1 (conv(1)) and lambda2 (conv(2)) of a profile;
// for a time-of-flight profile dtt1 and dtt2 (TOF = dtt1 d + dtt2 d^2). A
// profile's scattering variable never changes: a converted profile keeps
// "2theta" or "TOF" while its points are in d, Q or s.
//
// Texts of the X spaces and scattering variables are compared exactly, case
// significant, trailing blanks ignored. The axis titles are Latin-1 texts
// (byte 181 the micro sign, byte 197 the Angstrom sign). Two-line messages
// are joined by a carriage return.
#ifndef LUMQ_XSPACE_H
#define LUMQ_XSPACE_H

#include <optional>
#include <string>

#include "lumq_profiles.h"

namespace lumq_xspace {

using lumq_profiles::Diffraction_Pattern;
using lumq_profiles::Profile_Refl_Type;

// ---------------------------------------------------------------- module state

// "----" (none yet), "2theta", "TOF", "d-space", "q-space", "s-space", "mono", or a general
// abscissa: "Lambda", "Energy", "Temperature", "Frequency", "Time", "Distance".
inline std::string Present_Xspace = std::string("----") + std::string(16, ' ');
// Profiles of different scattering variables are loaded (recomputed at every remake).
inline bool Diff_Scatvar_Loaded = false;
inline std::string X_Axis_Title(30, ' ');
inline std::string Y_Axis_Title(30, ' ');

// Dialogs of the conversion constants.
inline constexpr int Lambda_Dialog = 124;         // "Set lambda to..."
inline constexpr int Dtt_Dialog = 134;            // "Set dtt1/dtt2 to..."
inline constexpr int Wavelength_Table = 129;      // "Convert Xspace"
inline constexpr int Dtt_Table = 135;             // "Convert Xspace from TOF"

// ---------------------------------------------------------------- X space and titles

// Makes xspace the present X space: its check mark and the X-space entries it allows in the
// root window's menu, and its axis titles (the X title replaced by caption when one is given;
// kind, when given, makes the Y title of "Distance" G(R) x 1000). A name outside the table
// still becomes the present X space but leaves the titles alone.
void Set_Axis_Titles(const std::string& xspace, const std::optional<std::string>& kind = std::nullopt,
                     const std::optional<std::string>& caption = std::nullopt);

// ---------------------------------------------------------------- admission

// Admits a newly loaded profile: the first one sets the X space; a later one is converted into
// the present X space (asking for a missing wavelength or dtt1 in a dialog) or refused with
// its message. refused is true when the profile must not stay in the store.
void Check_Profile_Xspace(Diffraction_Pattern& profile, Profile_Refl_Type& reflections, bool& refused,
                          std::string& message);
// invalid := lambda1 is not above 0, with its message naming the file.
void Check_Profile_Lambda(const Diffraction_Pattern& profile, const std::string& file_name, bool& invalid,
                          std::string& message);
// The same test of dtt1 (lambda1 of a time-of-flight profile).
void Check_Profile_Dtt1(const Diffraction_Pattern& profile, const std::string& file_name, bool& invalid,
                        std::string& message);

// ---------------------------------------------------------------- change of every profile

// Converts every loaded profile (points, reflections, excluded regions) into the target
// ("2theta", "TOF", "d-space", "q-space" or "s-space") and makes it the present X space;
// failed is true, with the message, when nothing was converted.
void Change_Xspace(const std::string& target, bool& failed, std::string& message);

// The wavelengths (dtt1 and dtt2) of every loaded profile, asked in a table when one of them is
// not above 0 before a conversion out of 2theta (TOF); failed when cancelled or still invalid.
void Ask_Wavelengths(bool& failed, std::string& message);
void Ask_Dtt1_Dtt2(bool& failed, std::string& message);

// The same tables at any time, without a check; failed is true after Cancel.
void Edit_Wavelengths(bool& failed);
void Edit_Dtt1_Dtt2(bool& failed);

// ---------------------------------------------------------------- one profile

// Each converts one profile in place: the X values (reversing the order of the points where
// the map decreases), the limits, the reflection positions and the excluded regions. The
// conversions to d delete, with a message each, the excluded regions with a limit not above 0.
void Convert_2theta_To_D(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
void Convert_TOF_To_D(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
void Convert_D_To_TOF(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
void Convert_D_To_Q(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
void Convert_Q_To_D(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
void Convert_D_To_S(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
void Convert_S_To_D(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
void Convert_D_To_2theta(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
// Q = 2 pi s and back, the order kept.
void Convert_S_To_Q(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
void Convert_Q_To_S(Diffraction_Pattern& profile, Profile_Refl_Type& reflections);
// Reverses the order of the points: x, y and n_contrib, and sigma, ycalc, bgr and point_status
// when the pattern holds them (by their flags); nothing else.
void Reverse_Profile_Points(Diffraction_Pattern& profile);

}  // namespace lumq_xspace

#endif
