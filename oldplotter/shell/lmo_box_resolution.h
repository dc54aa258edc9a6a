#pragma once
// The dialogs of lumeo that take the instrumental resolution before a line
// fit or a resolution curve: a diffractometer preset or the user's own
// U, V, W, Z; the modified Caglioti parameters and a 2theta range; the six
// parameters of a resolution function and a 2theta range; or the range only.

#include "second_kit_dialogs.h"

#include <array>
#include <span>

namespace lmo_box {

// ---------------------------------------------------------------- state

// The diffractometer chosen: 0 none, 1 to 7 a preset, 8 the user's own values.
inline int diffractometer_choice = 0;

// The line fit's global parameters and their refine flags (elements 4 to 7: U, V, W, Z of the
// Caglioti formula), and its 2theta range.
inline std::array<float, 16> fit_params = {};
inline std::array<short, 16> fit_refine = {};
inline float fit_2theta_min = 0.0f, fit_2theta_max = 0.0f;

// ---------------------------------------------------------------- dialogs

// A diffractometer preset into fit_params 4 to 6, or the user's own values; the choice into
// diffractometer_choice (0 when cancelled). Returns 0.
int dialog_box_diffractometer();

// The user's own U, V, W, Z into fit_params 4 to 7 and the stored resolution. Returns 0.
int dialog_box_u_v_w();

// U, V, W, Z and a 2theta range for the FWHM curve. Returns 0.
int dialog_box_caglioti_params(float& low, float& high);

// The six parameters of a resolution function (form 1 HG/HL, -1 FWHM/ETA) and a 2theta range.
int dialog_box_irf_hg_hl(float& low, float& high, int form);

// The 2theta range of a tabulated resolution function. Returns 0.
int dialog_box_irf_ireso_4(float& low, float& high);

// The items of the five dialogs, in the order above (for their layout).
std::span<second_kit::DialogItem> resolution_items(int dialog);

}  // namespace lmo_box
