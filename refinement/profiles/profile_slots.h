// The slots of a phase's profile parameters (Prof_Par, with their codes and
// parameter numbers) and of a pattern's global parameters (Glb_Par) that the
// constant-wavelength profiles read, named as the parameter names of a
// constant-wavelength pattern call them, so that a formula reads as written
// in the field.
#ifndef PROFILE_SLOTS_H
#define PROFILE_SLOTS_H

namespace profile_slots {

inline constexpr int Scale = 1;
inline constexpr int U = 3, V = 4, W = 5;  // the Caglioti widths (U-left.. of the split profile)
// The reciprocal metric: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk
inline constexpr int Cell_A = 6, Cell_B = 7, Cell_C = 8, Cell_D = 9, Cell_E = 10, Cell_F = 11;
inline constexpr int Asym1 = 14;
inline constexpr int X = 15, Y = 16;  // X-tan and Y-cos (X-left and Y-left of the split profile)
inline constexpr int EtaPV = 17;      // Eta0 of the pseudo-Voigt, m of Pearson VII
inline constexpr int Strain1 = 18;    // Strain1..Strain15 in 18..32
inline constexpr int LorStr = 33;
inline constexpr int G_Size = 34;
inline constexpr int Asym2 = 35, Asym3 = 36, Asym4 = 37;
inline constexpr int Shift1 = 38, Shift2 = 39, Shift3 = 40;
inline constexpr int SL_asym = 41, DL_asym = 42;  // the axial divergence of profiles 7 and 12
inline constexpr int Shp1 = 41, Shp2 = 42;        // the same slots in the other profiles
inline constexpr int U_Lam2 = 43;                 // U-Lam2, V-Lam2, W-Lam2 in 43..45
inline constexpr int U_Rght = 46, V_Rght = 47, W_Rght = 48, EtaRght0 = 49, X_Rght = 50;
inline constexpr int L_Size = 51;  // also Size1: Size1..Size9 in 51..59
inline constexpr int Shf1 = 64;    // Shf1..Shf21 in 64..84
inline constexpr int phZero = 95, phSyCos = 96, phSySin = 97;

// The five slots of a special reflection, from its first slot.
inline constexpr int D_HG2 = 0, D_HL = 1, D_Shift = 2, Del_U = 3, Del_Y = 4;

// Global parameters of a pattern.
inline constexpr int Zero = 1, SyCos = 2, SySin = 3, Lambda = 9;

}  // namespace profile_slots

#endif
