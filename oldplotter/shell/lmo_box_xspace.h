#pragma once
// The dialogs of lumeo that settle what the abscissa of the patterns means:
// the native X space, the conversion of all patterns from one X space to
// another, the wavelength and the time-of-flight or energy coefficient of a
// pattern, and the kind of a GSAS file with constant bins.

#include <functional>
#include <string>

namespace lmo_box {

// ---------------------------------------------------------------- state

// The last wavelength dialog stored a wavelength; the last coefficient dialog accepted one; the
// change-of-wavelength command runs; a refinement profile file is loaded.
inline bool wavelength_ok = false, p1_ok = false, changing_wavelength = false;

// The file being read may go on being read.
inline bool read_ok = true;

// Converts the plotted patterns from one X space to another, named by their codes ("2theta" for
// the native space, "q", "d", "stl", "1sd"), asking the wavelengths and coefficients that lack;
// true when the data were converted, the X legend then that of the new space. Installed by the
// program: the calculations lie above the shell.
inline std::function<bool(const std::string& from, const std::string& to)> x_space_conversion;

// ---------------------------------------------------------------- dialogs

// The native X space (2theta, time of flight, energy) of the data. Returns 0.
int dialog_box_x_space();

// Converts every plotted pattern from one X space to another, asked in the dialog, records the
// final space and redraws. Returns 0.
int change_x_space_from_x1_to_x2();

// The wavelength of pattern n (above 0.1 A), into longueur_d_onde(n). Returns 0.
int select_longueurdonde(int& n);

// The coefficient p1 of pattern n (time of flight = p1 d, energy = p1 / d). Returns 0.
int coefficient_passage(int& n);

// Whether a GSAS file with constant bins holds constant-wavelength or time-of-flight data. Returns 0.
int dialog_box_2theta_tof();

// Data of the kind given (time of flight when tof) may join the store: it is empty besides the
// pattern being read, or of that kind; else the refusal of the two kinds mixed is shown and logged
// and read_ok cleared.
bool data_kind_fits(bool tof);

// ---------------------------------------------------------------- commands

// Command 501: the wavelength of the plotted patterns, for all, each or one of them.
void wavelength_command();

// Command 502: the plot back in the native X space, asking it when it is not known.
void native_x_space_command();

}  // namespace lmo_box
