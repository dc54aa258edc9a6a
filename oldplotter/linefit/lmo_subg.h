#pragma once
// lumeo's background of the current pattern: its points found by the automatic background search
// or picked with the mouse, turned into a background curve on the pattern's X values by linear or
// cubic-spline interpolation, and the curve "data - background" with its standard deviations.

namespace lmo_subg {

// The background points come from the automatic search (else they were picked with the mouse).
inline bool automatic_background = false;

// Command "Background points": asks how the points are taken and starts the search or the mouse
// mode; does nothing while background points exist.
void background_points_selection();

// Command "Data - background": the background points (found first by the automatic search when
// there are none) interpolated on the pattern's X values, then the difference curve.
void remove_background_contribution();

// The choice of the points: 1 automatic, 2 the mouse; false (choice unchanged) on Cancel.
bool background_type_box(int& choice);
// The choice of the interpolation: 1 linear, 2 cubic spline; false (itype unchanged) on Cancel.
bool interpolation_type_box(int& itype);

// The background curve, in the last curve of the plot, on the X values of the current pattern;
// the points are used up.
void interpolate_background_points(int itype);

// The curve "data - background" after the last curve, shown as the result of an operation.
void data_moins_background();

// Commands 621 and 622.
void install();

}  // namespace lmo_subg
