#pragma once
// The dialogs of lumeo that act on the plot window through one typed value:
// a horizontal or vertical line of the user's, and the X window of the plot
// (the focus), whose Y range then fits the data inside it.

namespace lmo_box {

// The user's lines and whether they are drawn.
inline float horizontal_line_y = 0.0f, vertical_line_x = 0.0f;
inline bool draw_horizontal_line = false, draw_vertical_line = false;

// The X window was last set by the focus dialog.
inline bool focus_on = false;

// The line of an axis ("Y" horizontal, else vertical) inside the frame; ok when accepted. Returns 0.
int select_xy_line_value(char axis);

// The X minimum and maximum of the plot window; the Y range follows the data. Returns 0.
int dialog_box_focus();

// Commands 218 (horizontal line), 219 (vertical line) and 201 (focus).
void line_command(int command);

}  // namespace lmo_box
