#pragma once
// The profile simulation of lumeo's constant-wavelength line fit: the model of the line fit
// (background plus unit-area pseudo-Voigt peaks with the current parameters) on a grid fine
// enough for the narrowest peak, into "profile.som" and, with several peaks, one file per peak
// "profile_<k>.sim". A peak is addressed by the index of its position in the line fit's vector.

namespace lmo_sim {

// FWHM of the peak at 2theta: sqrt(|(U t + V) t + W|) + Z / cos(theta) + its width shift, the
// width of the line fit's model.
float calcul_fwhm(float two_theta, int peak);

// Mixing parameter of the peak at 2theta: Eta0 + X 2theta + its mixing shift.
float calcul_eta(float two_theta, int peak);

// The unit-area pseudo-Voigt of the peak at 2theta for the FWHM h and the mixing eta.
float calcul_pv_function(float two_theta, int peak, float h, float eta);

// Grid points of the simulation: 20 times the window over the narrowest peak's FWHM, truncated;
// 0 without peaks.
int determination_nombre_de_points();

// Writes the simulated profile; false, with a message, when a file cannot be written.
bool cwl_profile_simulation();

}  // namespace lmo_sim
