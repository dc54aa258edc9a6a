#pragma once
// The dialogs of lumeo that graduate and decorate the axes: the numbers of
// major and minor intervals, the grid, the graduation labels, and the places
// of the reflection ticks and of the difference curve of a refinement plot.

#include <functional>

namespace lmo_box {

// The graduation labels of the X and Y axes are written.
inline bool write_x_graduations = true, write_y_graduations = true;

// The major and minor interval counts of both axes, on scroll bars 0 to 10. Returns 0.
int dialog_box_graduations();

// Grid lines on X and Y; the boxes show the grid in force. Returns 0.
int dialog_box_grille();

// The tick-row shift and interval and the difference-curve shift; once read, the difference curve
// and the tick rows are placed anew and the plot redrawn. Returns 0.
int dialog_box_tics_positions();
// Places the difference curve and the tick rows of a refinement plot from the shifts (installed by
// the calculations).
inline std::function<void()> tics_positions_hook;

// Whether the X and Y graduation labels are written; the boxes show the labels in force. Returns 0.
int dialog_box_write_grad();

// Commands 306 (graduations), 307 (grid), 705 (ticks and difference curve), 806 (labels).
void graduation_command(int command);

}  // namespace lmo_box
