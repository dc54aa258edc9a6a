#pragma once
// The plot engine of lumeo: the redraw of the main window with its limits
// and margins, the extrema of the shown curves and the excluded-region test,
// and the drawing of the curves (line styles, markers, error bars, hidden
// parts, pseudo-3-D lines, the integration area).
//
// Curves are the shell's store: nb_patterns loaded curves and extra_pattern
// (0 or 1) computed ones after them. Window coordinates run from 0 to 1
// across the plot window, y downward; a data point maps to
//   xw = (x - x_axis_min) x_scale_factor + frame_left,
//   yw = frame_bottom - (y - y_axis_min) y_scale_factor
// with the axis ends and scales of the graduations (lmo_grad).

#include "lmo_box_sections.h"
#include "lmo_box_styles.h"
#include "lmo_prf_cif.h"
#include "lmo_xyy.h"

#include <algorithm>
#include <functional>
#include <string>

namespace lmo_plot {

// ---------------------------------------------------------------- plot state

// Drawing order: first_to_last 1 draws curve 1 first, 0 draws it last (on top).
inline int first_to_last = 1;
inline int ipat_first = 1, ipat_last = 0, ipat_step = 1;

// The plot window lives in lmo_zoom (plot_x_min ..); the data extrema in lmo_zoom (data_x_min ..).
// The full view, to which leaving a zoom returns; unset while its maximum lies below its minimum.
inline float xmin_full = 1.0e9f, xmax_full = -1.0e9f, ymin_full = 1.0e9f, ymax_full = -1.0e9f;
// The largest standard deviation, the Y margin of error bars.
inline float sigma_max = 0.0f;
// The ranges of the plot window, and the first ranges seen (-1 while unset).
inline float x_range_plot = 0.0f, y_range_plot = 0.0f, x_range_ref = -1.0f, y_range_ref = -1.0f;

// The user's frame width, 0.2 to 0.8, lives in lumeo_params::frame_width.

// Switches of the plot (0/1 as the commands set them).
inline bool keep_plot_limits = false, plot_file_mode = false;
inline bool seq_file_plot = false, seq_hkl_plot = false, seq_dist_plot = false, seq_mic_plot = false;
// Error bars drawn: the shell's choice, which an XYY file with sigma columns makes and the
// multicolumn writers follow with their sigma columns.
inline bool& error_bars_on = lmo_xyy::draw_error_bars;
inline bool show_excluded = false, hidden_part_off = true;
inline bool lines_3d_on = false;
inline int lines_3d_step = 1;
// A single-crystal result file is plotted, as F2calc against F2obs (a square frame with its
// diagonal), against sin(theta)/lambda or as flipping ratios: the marks of its reader.
inline bool& single_crystal_prf = lmo_file::sc_plot;
inline bool& plot_f2calc_f2obs = lmo_file::f2_vs_f2_plot;
inline bool& plot_intensity_stl = lmo_file::stl_axis;
inline bool& plot_flipping_ratio = lmo_file::flipping_ratio_plot;
inline bool draw_diagonal = true;
// The kinds of curve features the user has chosen (the shell's choice, which its dialogs make).
inline bool& user_styles = lmo_box::user_styles;
inline bool& user_markers = lmo_box::user_markers;
inline bool& user_pen_widths = lmo_box::user_pen_widths;
inline bool& user_colors = lmo_box::user_colors;
inline bool zero_diff_line_on = false;
inline float& diff_shift = lmo_file::diff_shift;
inline bool redraw_one_pattern = false, background_mode_pending = false, select_points_pending = false;
inline int one_pattern_index = 1;
inline bool keep_cursor = false;
// The curves are named in a legend (cleared when more files are shown than the settings allow).
inline bool& show_file_names = lmo_box::write_file_names;

// The centroid of the peak in view is marked by the next redraw, through the routine the program
// installs (the calculations lie above the plot engine).
inline bool show_centroid = false;
inline std::function<void(int target)> centroid_hook;

// The drawing target of the last redraw.
inline int plot_handle = 0;

// The point being drawn, in window coordinates.
inline float xpix = 0.0f, ypix = 0.0f;

// First and last point of the difference curve drawn in the last redraw (0: none).
inline int diff_first_point = 0, diff_last_point = 0;

// The features of the curve being drawn (get_plot_features).
inline int cur_color = 0, cur_marker = 0, cur_style = 1, cur_pen_width = 1;
inline float cur_marker_size = 0.0f;
inline std::string cur_file_name;

// Line styles and marker codes of the features.
enum line_style : int { non_continuous = 0, continuous = 1, dashed = 2, dotted = 3, histogram = 4, filled_area = 5 };

// ---------------------------------------------------------------- redraw

// The full redraw of the main window: limits, frame, graduations, curves, lines.
void dessin();

// Draws the plot contents on a target: cleared frame, curves, frame and graduations, lines.
void plot_patterns(int target);

// The zero line of the difference curve, the user's horizontal and vertical lines.
void trace_zero_difference(int target);
void trace_ligne_horizontale(int target);
void trace_ligne_verticale(int target);
// A user's line at the value lies on the frame of the axis from low to high (either way round):
// one beyond it is kept but not drawn.
inline bool on_frame(float value, float low, float high) {
  return value >= std::min(low, high) && value <= std::max(low, high);
}

// Makes dessin the shell's redraw and installs the plot's commands: done by the program first.
void install();

// ---------------------------------------------------------------- extrema

// Per-curve and data extrema, the plot window and the full view, sigma_max.
void calcul_extrema();

// The Y window from the points strictly inside the X window.
void calcul_yextrema_range();

// excluded becomes 1 when point i of curve k lies in an excluded region, 0 when not; left alone
// when there are no regions.
void test_zone_exclue(int i, int k, int& excluded);

// ---------------------------------------------------------------- curves

// Draws every shown curve with markers, 3-D lines and error bars.
void trace_des_points(int target);

// One marker of a code and size in a colour at (xpix, ypix).
void trace_symbole(int target, int marker, float size, int colour);

// One error bar of half length h (window units) at (xpix, ypix).
void plot_error_bar(int target, float h);

// The hidden-part mask or the filled area of curve k.
void gestion_parties_cachees(int target, int k);

// The closed polygon between curve k and the frame bottom through its first count drawable points.
void plot_polygone(int target, int count, int k);

// The grey area of an integration over points i1..i2 of curve k, closed by the background segment
// held as points 1 and 2 of curve nb_patterns + 1; added to the last redraw.
void filled_polygone(int k, int n, int i1, int i2);

// Lines joining equal point indices across the curves.
void trace_3dlines(int target);

// The plot features of curve k into cur_color .. cur_pen_width and cur_file_name.
void get_plot_features(int k);

// Curve k as polylines with the pen in force, clipped to the frame's horizontal span and clamped
// vertically, split at the excluded regions: the parts inside are drawn in the excluded-region
// colour when excluded points are shown, else left out; the parts outside take the curve's pen.
void plot_continuous_line(int target, int k);

// Maps point i of curve k to (xpix, ypix); false when it lies outside the frame's horizontal span.
bool map_point(int i, int k);

}  // namespace lmo_plot
