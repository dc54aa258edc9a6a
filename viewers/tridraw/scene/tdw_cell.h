// The cell frame and the crystal axes: the set-up that turns six cell
// parameters into the drawn cell (its crystal-to-Cartesian matrices, x
// along a and y in the a, b plane, and the display list of its twelve
// edges) with the axes object, and the drawing of both every frame. The
// axes are three arrows from a common origin, a red, b green, c blue,
// labelled "a", "b" and "c".
#ifndef TDW_CELL_H
#define TDW_CELL_H

#include <optional>

#include "latx_math_3d.h"

namespace tdw_cell {

using latx_math_3d::vec3;

// The crystal axes as drawn.
struct Axes_Object {
  vec3<float> origin = {-0.3f, -0.3f, -0.3f};  // fractional start of the arrows
  float length = 2.0f;                         // of each arrow, angstrom
  bool nodisplay = false;
  unsigned axes_list = 0;
};

inline std::optional<Axes_Object> axes_object;  // made with the first cell
inline unsigned axis_arrow_list = 0;           // the unit arrow of the axes, 15 slices

// Sets the cell (lengths a, b, c, angles alpha, beta, gamma) and recompiles its edges and axes;
// parameters that give no cell (a length or angle not above zero, no real volume, gamma of 180)
// change nothing.
void set_cell_frame(const vec3<float>& lengths, const vec3<float>& angles);
// True when the six parameters make a cell.
bool cell_exists(const vec3<float>& lengths, const vec3<float>& angles);
// Draws the edges of the cell, once or at every lattice translation of the box.
void draw_cell();
// Draws the axes at their origin.
void draw_axes();
// Builds the unit axis arrow: length 1 along x, centred on the origin.
void build_axis_arrow_list();

}  // namespace tdw_cell

#endif
