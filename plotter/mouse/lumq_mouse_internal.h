// What the mouse handlers share: the pointer of the current message, its data
// coordinates in the last plot, the readout texts of the status bar.
#ifndef LUMQ_MOUSE_INTERNAL_H
#define LUMQ_MOUSE_INTERNAL_H

#include <string>

namespace lumq_mousebehavior::detail {

// A point in the window's graphics units.
struct Point {
  double gx = 0.0, gy = 0.0;
};

// The pointer of the current message.
Point pointer();
// The data coordinates of a point in the last 2-D plot (its limits made the plot units).
void to_data(const Point& p, float& x, float& y);
// The graphics units of a data point of the last 2-D plot.
Point to_graphics(float x, float y);
// Whether a data point lies within the last plot's limits, bounds included.
bool inside_last_plot(float x, float y);
// " X= " and " Y= " with the pointer's data coordinates (F12.4, F12.1) in status parts 3 and 4
// when inside, else blanks; returns whether it was inside.
bool show_position(float x, float y);
void status(int part, const std::string& text);
// A number with an edit descriptor, its trailing blanks dropped.
std::string number_text(const char* format, float value);
// Whether the current message is a press, release or move of a button (0 for a move).
bool is(int kind, int button = 0);
// Exclusive-or drawing on the root window in its graphics units, and back to normal drawing.
void xor_mode();
void normal_mode();
// The mode check at the end of the 2-D movements.
void require_2d_mode(const char* fault);

}  // namespace lumq_mousebehavior::detail

#endif
