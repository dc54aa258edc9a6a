#pragma once
// The dialogs of lumeo that set how each plotted curve is drawn: its line
// style, pen width, marker and size, and colour, for all plotted curves at
// once or curve by curve, and the commands that open them.

#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lumeo_params.h"
#include "second_kit_dialogs.h"

#include <span>

namespace lmo_box {

// ---------------------------------------------------------------- state

// The last dialog of the kind was accepted (colour: a colour was chosen); the drawing takes an
// ordinary pattern's features from the settings while its flag is false.
inline bool style_modified = false, pen_width_modified = false, marker_modified = false, color_modified = false;

// The user has chosen the curves' styles, markers, pen widths or colours (a dialog confirmed, or a
// file or calculation that gives its curves their own): from then on until the next reset the
// drawing takes an ordinary pattern's feature of that kind from its own record, not the settings'.
inline bool user_styles = false, user_markers = false, user_pen_widths = false;
inline bool& user_colors = lmo_file::features_color_given;

// A microstructure file is plotted; a result file is plotted (the result reader's own flag).
inline bool mic_plot = false;
inline bool& result_file_plot = lmo_file::result_file_loaded;

// The line styles and markers by code, as the dialogs show them.
inline constexpr const char* style_labels[6] = {"Non-continuous line", "Continuous line", "Dashed line",
                                                "Dotted line",         "Histogram",       "Filled area"};
inline constexpr const char* marker_labels[8] = {"Plus sign", "Cross",  "Star",          "Circle",
                                                 "Filled Circle", "Square", "Filled square", "Vertical bar"};

// The feature record of curve i: of the refinement profile, the line-fit result, the
// microstructure file or the ordinary patterns.
lumeo_params::style_record& curve_features(int i);

// ---------------------------------------------------------------- dialogs

// The style, pen width and marker of curve i, or of every plotted curve when same_for_all.
void dialog_box_select_style(int& i);
void dialog_box_select_pen_width(int& i);
void dialog_box_select_marker(int& i);

// The colour of every plotted curve, of each in turn, or of the selected one.
void change_pattern_color();

// The items of the last style, pen-width or marker dialog (for the layout of the dialogs).
std::span<second_kit::DialogItem> style_items();
std::span<second_kit::DialogItem> pen_width_items();
std::span<second_kit::DialogItem> marker_items();

// ---------------------------------------------------------------- commands

// Commands 308 (colours), 309 (markers), 310 (styles) and 311 (pen widths): the scope, the curve
// when one is asked, the dialogs, and a redraw when one was accepted.
void pattern_features_command(int command);

}  // namespace lmo_box
