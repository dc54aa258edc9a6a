#pragma once
// lumeo's automatic fit of one peak, or of one K-alpha1/K-alpha2 doublet, inside the X range the
// plot shows: the region, its background line and the peak's starting values come from the data;
// the constant-wavelength line fit runs in its single-peak mode on the region alone, and the
// pattern gets all its points back afterwards.

#include <string>

namespace lmo_sfit {

// The point range of the last region and the X of its top, kept from one run to the next.
inline int region_first = 0, region_last = 0;
inline float peak_top_x = 0.0f;

// mode: blank or "CMD" for one peak; otherwise a doublet of the anode of its last two characters
// ("CU", "MO", "CO", "FE").
void fit_single_peak_procedure(const std::string& mode);

// The commands "Fit &single peak" and "K_alpha Cu" to "K_alpha Fe", and the command-file keywords
// FIT_SINGLE_PEAK and FIT_SINGLE_DOUBLET_CU to _FE.
void install();

}  // namespace lmo_sfit
