#pragma once
// The frame and graduations of lumeo's plot: the major graduations of both
// axes chosen from the plotted range and the graduation settings, the axis
// ends and scales that map data to the window, and the drawing of the frame,
// its tics, grid lines and graduation labels.
//
// Window coordinates run from 0 to 1 across the plot window, y downward.

#include "lmo_box_frame.h"
#include "lmo_box_graduations.h"
#include "lumeo_settings.h"

#include <string>

namespace lmo_grad {

// ---------------------------------------------------------------- frame

inline float frame_left = 0.15f, frame_right = 0.85f, frame_top = 0.15f, frame_bottom = 0.85f;
inline float frame_width = 0.7f, frame_height = 0.7f;

// Which frame sides are drawn (the frame features' choices); X tics go on the bottom and top sides
// drawn, Y tics on the left and right.
inline bool& frame_bottom_side = lmo_box::frame_sides[0];
inline bool& frame_top_side = lmo_box::frame_sides[1];
inline bool& frame_left_side = lmo_box::frame_sides[2];
inline bool& frame_right_side = lmo_box::frame_sides[3];

// Tic lengths are counted in units of 0.0025 of the window, pen widths in units of 0.001; a zero
// width draws nothing. Kept in the settings' frame features.
constexpr float tic_length_unit = 0.0025f;
constexpr float pen_width_unit = 0.001f;

// Grid lines across the frame in place of the major tics (the grid dialog's and the settings').
inline bool& x_grid = lumeo_settings::grid_x;
inline bool& y_grid = lumeo_settings::grid_y;

// Labels written at all (the choices of the graduation labels' dialog).
inline bool& write_x_graduations = lmo_box::write_x_graduations;
inline bool& write_y_graduations = lmo_box::write_y_graduations;

// Drawing goes to a printer (the Y labels are then placed by their measured width).
inline bool printing = false;

// ---------------------------------------------------------------- graduations in use

inline int x_major_intervals = 1, y_major_intervals = 1;
inline float x_grad_step = 1.0f, y_grad_step = 1.0f;
inline float x_first_grad = 0.0f, x_last_grad = 1.0f, y_first_grad = 0.0f, y_last_grad = 1.0f;

// Values at the frame sides, and window units per data unit.
inline float x_axis_min = 0.0f, x_axis_max = 1.0f, y_axis_min = 0.0f, y_axis_max = 1.0f;
inline float x_scale_factor = 0.7f, y_scale_factor = 0.7f;

// The plotted ranges (xmax_plot - xmin_plot, ymax_plot - ymin_plot), set by the redraw.
inline float x_range = 1.0f, y_range = 1.0f;

// Smallest left x of the Y labels of the last drawing.
inline float y_labels_left = 0.15f;

constexpr float eps_small = 1.0e-6f;

// ---------------------------------------------------------------- routines

// Graduations whose ends are graduations: step, number of intervals, first and last from the range
// xmin..xmax (given back unchanged). The range must not be empty.
void graduations_automatiques(float& xmin, float& xmax, float& step, int& n, float& first, float& last);

// The step, number of intervals and last graduation of the range from a given first graduation.
void new_graduations_automatiques(float& xmin, float& xmax, float& step, int& n, float& first, float& last);

// The graduations in use, the axis ends and the scales from the plot window (lmo_zoom's
// plot_x_min .. plot_y_max) and the graduation settings.
void new_graduations();

// Draws the frame, tics, grid and labels on a drawing target.
void new_trace_cadre(int target);

// Minor tics between a frame side and the first or last major graduation of the axis "x" or "y";
// spacing is the window distance between two major graduations.
void draw_extra_minor_tics(int target, const std::string& axis, float spacing);

}  // namespace lmo_grad
