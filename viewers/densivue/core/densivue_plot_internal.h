// What the drawing routines of the plot window share among their sources.
#ifndef DENSIVUE_PLOT_INTERNAL_H
#define DENSIVUE_PLOT_INTERNAL_H

#include <array>

#include "densivue_plot.h"

namespace densivue_plot::internal {

// The axes of a section by view axis: across (h), up (v) and depth (d), as 0 (x), 1 (y), 2 (z).
struct Section_Axes {
  int h = 0, v = 1, d = 2;
};
Section_Axes axes_of(int view_axis);

// The fractional point of across, up and depth coordinates.
Point point_of(const Section_Axes& a, float h, float v, float d);

// The geometry of the last drawing: the plot rectangle in fractions of the target and the plot
// units across it; graphics units equal plot units over the whole target.
struct Drawing_Geometry {
  std::array<float, 4> area{0, 0, 1, 1};    // x1, y1, x2, y2
  std::array<double, 4> units{0, 0, 1, 1};  // x1, y1, x2, y2
  int width = 1, height = 1;                // pixels of the target
};
inline Drawing_Geometry drawing;

// Makes the graphics units of the whole target those of the plot rectangle and units.
void set_plot_geometry(const std::array<float, 4>& area, std::array<double, 4> units);
// The size of a pixel of the target in plot units, across and up.
double pixel_x();
double pixel_y();

// Whether a value enters a sum by the sign filter.
bool passes_sign_filter(float value);

// The cell (1 .. n) of a fraction f in [0, 1) along an axis of n points, and the weight of its
// upper neighbour.
void grid_cell(float f, int n, int& k, float& w);

// The fraction reduced into [0, 1): (f + 10) minus its integer part, small values zero first.
float reduce(float f);

// The isosurface branches of the levels, limits and reset commands.
void isosurface_level();
void isosurface_limits();
void isosurface_reset();

}  // namespace densivue_plot::internal

#endif
