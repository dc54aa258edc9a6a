#pragma once
// The Y scales of lumeo's plot: linear, square root, natural logarithm and
// Y.X^2 (curves held in Q). A scale transforms the stored Y values of every
// curve in place, after the scale in force has been undone, so that the values
// are always one transformation away from the linear ones; standard deviations
// are never transformed. Each routine takes a text: "plot" as its first four
// characters redraws at the end, anything else does not.

#include "lmo_file.h"

#include <functional>
#include <span>
#include <string>
#include <utility>

namespace lmo_yscale {

// The Y-axis legend shown (the legend of the linear scale is kept by the readers); the shell's,
// which its writers name in their headers.
inline std::string& y_legend = lmo_file::scaled_y_legend;

// Places the difference curve and reflection ticks of a profile file again after a change of
// scale; installed by the program (the calculations lie above the plot engine).
inline std::function<void()> position_y3y4_hook;

void linear_y_scale(const std::string& plot);
void sqrt_y_scale(const std::string& plot);
// Refused with a message, changing nothing, while a point holds a negative value (outside the
// refinement program's profile format).
void log_y_scale(const std::string& plot);
void y_q2_scale(const std::string& plot);

// The Y window from the points inside the X window, and the data and full-view Y limits from
// every stored Y value.
void get_ymin_ymax();

// The smallest and largest of the values as a pass from the first on finds them, from
// +-3.4028235E38: values that are not numbers are passed over, and of zeros the first is kept.
std::pair<float, float> extremes(std::span<const double> values);

// Commands 302 to 305: the scale asked for, unless it is in force (Y.X^2 only in Q).
void y_scale_command(int command);

}  // namespace lmo_yscale
