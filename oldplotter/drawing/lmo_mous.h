#pragma once
// The mouse of lumeo's plot window in its default mode, the zoom: a dragged
// box zooms on the data under it, a right click returns to the full view, a
// move shows the cursor's data coordinates in the status bar. Also the
// conversions between data values and window fractions that every mouse
// mode shares.

#include "second_kit.h"

#include <functional>
#include <string>
#include <vector>

namespace lmo_mous {

// ---------------------------------------------------------------- point picking

// The modes of the plot window's mouse besides the zoom: background points, selected points.
inline bool mode_background = false, mode_select_points = false;
// A point of the mode was clicked since the mode began.
inline bool background_mode = false, selection_mode = false;
// The points clicked, the results the rest of the plotter reads once the mode has ended.
inline int nb_background_points = 0, nb_selected_points = 0;
inline std::vector<float> background_X, background_Y, select_point_X, select_point_Y;
// The windows that list the points of the two modes.
inline int background_points_window = 0, selected_points_window = 0;
// The background points picked serve the crystallinity rate, computed by the routine the program
// installs (the calculations lie above the plot engine) when the right click ends the picking.
inline bool mode_crystallinity = false;
inline std::function<void()> crystallinity_hook;

// The background-points callback: a left click inside the axes adds a point to the curve
// "background_points", opened at the first click; a right click ends the mode, keeps the points
// and redraws. A click beyond the room of a curve is refused with a message.
int mouse_background(int event, second_kit::Point point, second_kit::Point second, int window,
                     second_kit::Rect rect, int keys);

// The selected-points callback, as the background one for the curve "selected_points".
int selected_points_proc(int event, second_kit::Point point, second_kit::Point second, int window,
                         second_kit::Rect rect, int keys);

// Commands 406 and 408: the background-points and selected-points modes.
void picking_command(int command);

// The picking of the line fit, armed by the redraw while line_fit_picking_on says so; both
// installed by the program (the line fit lies above the plot engine).
inline second_kit::MouseRoutine line_fit_picking;
inline std::function<bool()> line_fit_picking_on;

// The events of the picking modes: left and right clicks and moves.
constexpr int picking_events = second_kit::MouseLeftClick + second_kit::MouseRightClick + second_kit::MouseMove;

// ---------------------------------------------------------------- zoom

// A left click in zoom mode marks the point picking as shown; the right click clears it.
inline bool zoom_pick_shown = false;

// Window fraction of a data value on the axis "X" or "Y" (Y clamped into the frame); other axes
// leave position unchanged.
void get_coord_pixel(const std::string& axis, float value, float& position);

// Data value of a window fraction on the axis "X" or "Y" (first character only).
void get_position_curseur(const std::string& axis, float position, float& value);

// The data coordinates of the window fractions (x, y) in the status bar's read-out fields.
void affichage_coordonnees(float x, float y);

// The zoom-mode callback of the main plot window; returns 0.
int mouse_zoom(int event, second_kit::Point point, second_kit::Point second, int window, second_kit::Rect rect,
               int keys);

// The callback of the text windows: copies the text marked by a drag to the clipboard; returns 0.
int drag_proc(int event, second_kit::Point point, second_kit::Point second, int window, second_kit::Rect rect,
              int keys);

// The events the zoom mode asks for: left and right clicks, moves and boxes.
constexpr int zoom_events = second_kit::MouseLeftClick + second_kit::MouseRightClick + second_kit::MouseMove +
                            second_kit::MouseLeftBox;

}  // namespace lmo_mous
