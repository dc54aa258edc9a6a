#pragma once
// The plot window of lumeo set by hand: its extrema and, per axis, how the
// major graduations are placed and how many minor intervals lie between two.

#include "lumeo_settings.h"

namespace lmo_zoom {

// The plot window, and the window last set (the initial texts of the dialog).
inline float plot_x_min = 0.0f, plot_x_max = 0.0f, plot_y_min = 0.0f, plot_y_max = 0.0f;
inline float zoom_x_min = 1.0e9f, zoom_x_max = -1.0e9f, zoom_y_min = 1.0e9f, zoom_y_max = -1.0e9f;

// Extrema of the plotted data, shown in the labels.
inline float data_x_min = 0.0f, data_x_max = 0.0f, data_y_min = 0.0f, data_y_max = 0.0f;

// The "Auto" boxes of the extrema, only remembered.
inline bool xmin_auto = true, xmax_auto = true, ymin_auto = true, ymax_auto = true;

// Major graduations: their number of intervals (0 automatic), and the first and last when fixed.
// The numbers of intervals are those of the settings' graduations, which the settings file gives
// and keeps.
inline int& x_major_intervals = lumeo_settings::graduations_x;
inline int& y_major_intervals = lumeo_settings::graduations_y;
inline bool& auto_x_graduations = lumeo_settings::auto_graduations_x;
inline bool& auto_y_graduations = lumeo_settings::auto_graduations_y;
inline float first_x_graduation = 0.0f, last_x_graduation = 0.0f, first_y_graduation = 0.0f,
             last_y_graduation = 0.0f;
inline bool first_x_graduation_auto = true, last_x_graduation_auto = true, first_y_graduation_auto = true,
            last_y_graduation_auto = true;

// Minor intervals per major interval (at least 1; the settings' minor tics), and minor ticks beyond
// the end graduations.
inline int& x_minor_intervals = lumeo_settings::minor_tics_x;
inline int& y_minor_intervals = lumeo_settings::minor_tics_y;
inline bool extra_x_minor_tics = false, extra_y_minor_tics = false;

// The plot window was set by the user: a redraw keeps it.
inline bool zoom_on = false;

// Asks the plot window and its graduations; an accepted dialog sets zoom_on and redraws. Returns 0.
int new_dialog_box_zoom();

// Command 202: the dialog, or the no-data warning when no pattern is held.
void zoom_command();

}  // namespace lmo_zoom
