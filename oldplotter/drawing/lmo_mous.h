#pragma once
// The mouse of lumeo's plot window in its default mode, the zoom: a dragged
// box zooms on the data under it, a right click returns to the full view, a
// move shows the cursor's data coordinates in the status bar, a left click
// lists the reflections or points under the cursor in an information window
// and a pop-up. Also the conversions between data values and window
// fractions that every mouse mode shares, and the highlight of the
// reflection marks under the cursor.

#include "second_kit.h"

#include <fstream>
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
// The background points held were found by the automatic search, not picked with the mouse.
inline bool background_points_found = false;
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
// Ends the mode of command 406 or 408 once its list has been saved or dropped before the right
// click (no point is left): the mouse zooms again, the status bar is the general one and the plot
// no longer shows the points.
void end_picking(int command);

// The picking of the line fit, armed by the redraw while line_fit_picking_on says so; both
// installed by the program (the line fit lies above the plot engine).
inline second_kit::MouseRoutine line_fit_picking;
inline std::function<bool()> line_fit_picking_on;
// ---------------------------------------------------------------- integration and peak editing

// The modes: the limits of an integration, peaks or points added to a list, or removed from it.
inline bool mode_integration = false, mode_add_peaks = false, mode_remove_peaks = false;
// The two limits of the integration (point numbers of the current pattern), computed on the
// second click by the routine the program installs (the calculations lie above the plot engine).
inline int integration_first = 0, integration_second = 0;
inline std::function<void(int first, int second)> integration_hook;
// The integration results file opened by the mode's command, and the window of the results.
inline std::ofstream integration_results;
inline int integration_window = 0;

// The list the add and remove modes edit: with a line fit the peaks of the automatic search
// (auto_peak_list) or the selected points, else the background points (background_list_edit).
inline bool line_fit_mode = false, auto_peak_list = false, background_list_edit = false;
// The add mode appends to pattern 2.
inline bool edit_pattern_2 = false;
// Points added or marked so far; entries of the list edited.
inline int nb_edited_peaks = 0, nb_peaks = 0;
// The list of the automatic peak search: positions, intensities and backgrounds.
inline std::vector<float> position_pic, intensite_pic, background_pic;

// The integration mode's callback: a left click inside the axes gives a limit at a data point and
// the background height there; the second one has the integral computed; a right click ends it.
int integration_proc(int event, second_kit::Point point, second_kit::Point second, int window,
                     second_kit::Rect rect, int keys);

// The add mode's callback: left clicks add points, the right click merges them into the list.
int add_peaks_proc(int event, second_kit::Point point, second_kit::Point second, int window,
                   second_kit::Rect rect, int keys);

// The remove mode's callback: left clicks mark the points under the cursor's X, the right click
// keeps the others.
int remove_peaks_proc(int event, second_kit::Point point, second_kit::Point second, int window,
                      second_kit::Rect rect, int keys);

// Command 611: the integration mode, with its results file opened under its header line.
void integration_command();

// Commands 417 and 418: the add and remove modes.
void edit_peaks_command(int command);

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

// The plot window's cursor over the frame at window fractions (x, y): the horizontal-resize cursor
// within the pick tolerance of its left or right side, else the vertical-resize one near its top
// or bottom, else the arrow again after a resize cursor. No mode installs it.
void modif_curseur_type(float x, float y);
// A resize cursor is shown; the standard cursor (second_kit::StandardCursor) given last.
inline bool resize_cursor_shown = false;
inline int plot_cursor = 0;

// The data coordinates of the window fractions (x, y) in the status bar's read-out fields.
void affichage_coordonnees(float x, float y);

// The zoom-mode callback of the main plot window; returns 0.
int mouse_zoom(int event, second_kit::Point point, second_kit::Point second, int window, second_kit::Rect rect,
               int keys);

// The callback of the text windows: copies the text marked by a drag to the clipboard; returns 0.
int drag_proc(int event, second_kit::Point point, second_kit::Point second, int window, second_kit::Rect rect,
              int keys);

// ---------------------------------------------------------------- listings under the cursor

// The pop-up of a click's listing has room for pick_popup_room entries; a listing of more shows
// the first ones and, as its last entry, how many more the information window holds.
constexpr int pick_popup_room = 12;
inline std::vector<second_kit::MenuItemRecord> pick_popup(pick_popup_room);
// The entries of the pop-up shown last (0 none).
inline int pick_popup_count = 0;
// The pattern that holds the points picked on a single-crystal plot (0 none).
inline int sc_selection_pattern = 0;
// The reflection marks drawn highlighted, and where (kept between calls: the next highlight
// restores them).
inline int nb_marks_drawn = 0;
inline std::vector<float> marks_X, marks_Y;
inline std::vector<int> marks_phase;

// Pick tolerances in window fractions: half a percent of the frame's width, one percent of its height.
float pick_tol_x();
float pick_tol_y();

// The reflections of the result file under the cursor at window fractions (x, y): count of them,
// copied into the curve after the patterns and drawn highlighted; with the action "click" also
// listed in the reflections' window and as entries of the pop-up. Returns 0.
int affichage_hkl(int window, const std::string& action, int& count, float x, float y,
                  std::vector<second_kit::MenuItemRecord>& popup);

// The zoom mode's left click at window fractions (cx, cy) of the client point: the reflections
// or points under it listed, copied into the extra curve and shown in a pop-up.
void zoom_left_click(int window, second_kit::Point point, float cx, float cy);

// Shows the first entries of the pop-up at a client point of the window, bounded by its room.
void show_pick_popup(int window, int x, int y, int count);

// The locked cursor: the point of the current pattern under the cursor's X marked and read out.
void locked_cursor_routine(int window, float x, float y);

// The read-out of a data point at window fractions (x, y) in the status bar and on the plot.
void affichage_coordonnees_point(int window, float x, float y);

// The events the zoom mode asks for: left and right clicks, moves and boxes.
constexpr int zoom_events = second_kit::MouseLeftClick + second_kit::MouseRightClick + second_kit::MouseMove +
                            second_kit::MouseLeftBox;

}  // namespace lmo_mous
