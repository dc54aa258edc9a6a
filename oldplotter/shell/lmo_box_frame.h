#pragma once
// The dialogs of lumeo that set the plot frame and the pseudo-3-D lines: the
// frame width, the thickness and length of the frame line and tick marks and
// the sides drawn, and the step between the 3-D lines.

#include <array>

namespace lmo_box {

// The frame width of the current drawing and the right edge of the frame (the left edge is
// lumeo_params::frame_left_edge), as fractions of the window's width.
inline float plot_frame_width = 0.7f, frame_right_edge = 0.85f;

// The sides of the frame drawn: down X, up X, left Y, right Y.
inline std::array<bool, 4> frame_sides = {true, true, true, true};

// The frame width, 0.2 to 0.8. Returns 0.
int dialog_box_frame_width();

// The nine thicknesses and lengths of the frame line and ticks (0 to 9) and the four sides.
int dialog_box_frame_features();

// The step between the 3-D lines (0: none). Returns 0.
int dialog_box_3dlines_step();

// Commands 212 (frame width), 316 (frame features) and 210 (3-D lines).
void frame_command(int command);

}  // namespace lmo_box
