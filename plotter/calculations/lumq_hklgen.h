// The reflection generator of the Tools menu: where the Bragg reflections of a
// cell and a space group fall on the pattern of the main window. A settings
// dialog (157) takes the space group and the instrument constants; the
// modeless dialog 156 holds the cell, whose trackbars move each free parameter
// by a share of its value and regenerate the reflections at once. The
// reflections are those of the X range of the plot, in the present X space,
// each marked up to the intensity of profile 1 under it.
#ifndef LUMQ_HKLGEN_H
#define LUMQ_HKLGEN_H

#include <array>
#include <string>

#include "latx_crystal_metrics.h"

namespace lumq_hklgen {

inline constexpr int Settings_Dialog = 157;  // "HKL Gen": space group and constants
inline constexpr int Cell_Dialog = 156;      // "HKL Gen": cell, trackbars, Start and Stop

inline std::string HKLGen_SpGr = std::string("P b m n") + std::string(23, ' ');
inline std::string HKLGen_CrystalSys = std::string(30, ' ');
inline std::array<float, 6> HKLGen_Cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
inline latx_crystal_metrics::Cell_Type HKLGen_Cell_Rec;
// The value of each parameter at trackbar position 0, and the divisor of its trackbar: a position v
// gives Base * (1 + v / Divisor).
inline std::array<float, 6> HKLGen_Base = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
inline std::array<float, 6> HKLGen_Divisor = {200.0f, 200.0f, 200.0f, 200.0f, 200.0f, 200.0f};

// The settings dialog: error false when accepted; otherwise message holds "Cancelled" or the reason.
void HKLGen_Settings(bool& error, std::string& message);
// Regenerates the reflections from the cell fields of dialog 156 (loaded); on failure error is
// true, message the reason, and the previous list stays.
void HKLGen_Calculate(bool& error, std::string& message);

// The helpers that set the fields of dialog 156.
void HKLGen_Put_Ranges();
void HKLGen_Init_Dialog();
void HKLGen_Put_Cell();

// Command 40154: the settings, then dialog 156 shown modeless unless it is open already.
void Open_HKLGen();
// Handles the current message of window 156.
void ihand_hklgen();

}  // namespace lumq_hklgen

#endif
