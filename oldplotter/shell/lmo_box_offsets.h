#pragma once
// The dialogs of lumeo that move the patterns on the plot: a 2theta zero
// shift, shift steps between successive patterns, offsets of one pattern or
// of all, and the page orientation of the plot files.

namespace lmo_box {

// ---------------------------------------------------------------- state

// The 2theta zero-shift terms (constant, cos theta, sin 2theta), in degrees.
inline float zero_shift_z1 = 0.0f, zero_shift_z2 = 0.0f, zero_shift_z3 = 0.0f;

// The sums of the shift steps applied, and whether the last shifts dialog shifted X or Y.
inline float total_shift_x = 0.0f, total_shift_y = 0.0f;
inline bool x_shifted = false, y_shifted = false;

// Plot files are laid out in landscape (else portrait, half a page).
inline bool landscape = false;

// ---------------------------------------------------------------- dialogs

// Asks the zero-shift terms and subtracts the shift from every 2theta value. Returns 0.
int dialog_box_zero_shifts();

// Asks the X and Y shift steps and moves each pattern after the first by its multiple. Returns 0.
int dialog_box_shifts();

// Asks the offsets of pattern n, or (same_for_all) the common offsets, which it applies to every
// plotted pattern. Returns 0.
int dialog_box_offsets(int& n);

// Landscape or portrait plot files. Returns 0.
int orientation_box();

// ---------------------------------------------------------------- commands

// Commands 203 (zero shift), 204 (shifts) and 205 (offsets).
void shift_command(int command);

}  // namespace lmo_box
