// The view of the structure viewer: the OpenGL set-up, the redraw of one
// frame (one directional lamp fixed to the viewer, an orthographic box of
// zoom_scale times the box's extent about its centre, the rotation about
// the centre), the virtual trackball of mouse drags, the pan of the
// viewport, and the set-box operation.
#ifndef TDW_VIEW_H
#define TDW_VIEW_H

#include <array>

#include "latx_math_3d.h"
#include "tdw_quaternions.h"

namespace tdw_view {

using latx_math_3d::vec3;

// ---------------------------------------------------------------- state

inline tdw_quaternions::matrix4 rotation_matrix = tdw_quaternions::quaternion_to_matrix(tdw_quaternions::identity_quaternion);
inline float zoom_scale = 1.0f;                   // half-width of the view in units of the box's extent
inline std::array<int, 2> pan_offset = {0, 0};    // pixels, x to the right and y upwards
inline int drawing_width = 0;                     // pixels of the drawing area
inline int drawing_height = 0;
inline int shininess = 80;                        // 0 to 128
inline std::array<float, 4> specular_colour = {1.0f, 1.0f, 1.0f, 1.0f};
inline std::array<float, 4> lamp_colour = {0.9f, 0.9f, 0.9f, 1.0f};
inline std::array<float, 4> lamp_position = {0.0f, 0.0f, 50.0f, 0.0f};  // a direction: the lamp is far

// The lower-left corner and side of the square viewport of a frame.
struct Viewport {
  int x = 0;
  int y = 0;
  int side = 0;
};

// ---------------------------------------------------------------- operations

// Sets up OpenGL once the context exists.
void init_gl();
// The viewport of the drawing area: a square of its longer side, centred, moved by the pan.
Viewport frame_viewport();
// Draws one frame and shows it; lowers the scene change flags.
void redraw_scene();
// The point on the unit trackball under the pointer (pixels, y downwards), clamped to the area.
vec3<float> trackball_point(int x, int y, int width, int height);
// The rotation of a drag between two trackball points: 112.5 degrees per unit of their distance
// about start x end; the identity for a drag shorter than 1e-8 or between opposite points.
tdw_quaternions::quaternion trackball_rotation(const vec3<float>& start, const vec3<float>& end);
// Adds the pointer's movement to the pan.
void pan_view(int previous_x, int previous_y, int x, int y);
// Sets the box (stored as given) and marks it changed.
void set_box_limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);

}  // namespace tdw_view

#endif
