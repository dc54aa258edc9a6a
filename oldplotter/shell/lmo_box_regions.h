#pragma once
// The dialogs of lumeo that leave X ranges and points out: the limits of the
// excluded regions, and the points of the linear fit of a microstructure plot.

namespace lmo_box {

// The limits of the nb_excluded_regions regions (lmo_box::nb_item = 3 n + 4); ok after an OK.
int dialog_box_excluded_regions();

// Whether every point takes part in the linear fit: all 1 after YES, else 0. Returns 0.
int fit_all_points_dialog_box(int& all);

// One check box per point of the current pattern; the unticked ones leave the fit. Returns 0.
int fit_points_dialog_box();

}  // namespace lmo_box
