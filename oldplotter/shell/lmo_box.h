#pragma once
// The dialogs of lumeo that every other dialog leans on: the state they
// share, the callback of their scroll bars and the entry of one integer
// (a pattern number, a number of excluded regions, of smoothing passes or
// of points of a filtering window).

#include "second_kit_dialogs.h"

#include <span>
#include <string>

namespace lmo_box {

// ---------------------------------------------------------------- shared state

// Status of the last reading of a number from a text: 0 read, else not a number of the type asked.
inline int ios = 0;

// Item count of the next dialog sized by its data, set by its caller.
inline int nb_item = 0;

// The excluded regions: their number, and whether the plot leaves them undrawn.
inline int nb_excluded_regions = 0;
inline bool hide_excluded_regions = false;

// Passes of the smoothing.
inline int smoothing_iterations = 1;

// ---------------------------------------------------------------- helpers

// Reads a text list-directed as one integer; the status goes to ios (0 read).
void read_integer(const std::string& text, int& value);

// Reads a text list-directed as one real; the status goes to ios (0 read).
void read_real(const std::string& text, float& value);

// A number as the 16-character text of an edit field, with the fewest decimals that show it.
std::string field_text(float value);

// The blank edit texts among the items become "0.0".
void blank_as_zero(std::span<second_kit::DialogItem> items);

// The patterns held and the calculated pattern after them.
int curve_count();

// Appends a line to the log while logging is on.
void log_line(const std::string& line);

// ---------------------------------------------------------------- dialogs

// The callback of a scroll bar k: shows its position, right-aligned in 4 columns and a blank, as the
// caption of the static text k + 1 that follows it, and keeps the bar's state. Always 1.
int horiz_scroll_proc(int dialog, std::span<second_kit::DialogItem> items, int k);

// Asks one integer; the key text chooses the label and bounds: "iterations", "excluded regions",
// "points in window" or "only_one_file" (a pattern number). ok becomes true when a number was
// accepted; value is capped at the mode's maximum unless the text was not a number. Returns 0.
int dialog_box_enter_integer(const std::string& key, int& value);

// The items of the last integer entry (for the layout of the dialog).
std::span<second_kit::DialogItem> enter_integer_items();

// ---------------------------------------------------------------- commands

// Command 216: the number of excluded regions, then their limits.
void excluded_regions_command();

}  // namespace lmo_box
