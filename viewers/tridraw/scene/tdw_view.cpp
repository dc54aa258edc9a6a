// The OpenGL set-up, the redraw, the trackball and the pan.
#include "tdw_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gui_kit_gl.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_box.h"
#include "tdw_cell.h"
#include "tdw_document.h"
#include "tdw_elements.h"
#include "tdw_magnetic.h"
#include "tdw_polyhedra.h"

namespace tdw_view {

namespace doc = tdw_document;

// Needs a current OpenGL context, and also resets the trackball's rotation to none.
void init_gl() {
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  rotation_matrix = tdw_quaternions::quaternion_to_matrix(tdw_quaternions::identity_quaternion);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  // The unit shapes are drawn under scaling, which changes the length of their normals too;
  // without renormalising, the lighting would vary with the scale.
  glEnable(GL_NORMALIZE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gui::WglTextFont(gui::GlFontSans, 0.1);
}

Viewport frame_viewport() {
  Viewport v;
  // A square on the longer side keeps the scene undistorted and lets it overhang the shorter one.
  // A drawing area of 800 x 600 gives side 800, x = 0 and y = -100 before the pan is added.
  v.side = std::max(drawing_width, drawing_height);
  v.x = (drawing_width - v.side) / 2 + pan_offset[0];
  v.y = (drawing_height - v.side) / 2 + pan_offset[1];
  return v;
}

void redraw_scene() {
  const std::array<float, 4>& bg = doc::background_colour;
  glClearColor(bg[0], bg[1], bg[2], bg[3]);
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular_colour.data());
  // OpenGL rejects a shininess outside 0 to 128.
  glMateriali(GL_FRONT, GL_SHININESS, std::clamp(shininess, 0, 128));
  const Viewport v = frame_viewport();
  glViewport(v.x, v.y, v.side, v.side);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double half = static_cast<double>(zoom_scale) * tdw_box::box_extent;
  // A zero width is an error for glOrtho. When the test fails, the projection stays the identity
  // loaded above.
  if (half != 0.0 && std::isfinite(half)) glOrtho(-half, half, -half, half, -10.0 * half, 10.0 * half);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float ambient[] = {0.05f, 0.05f, 0.05f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, lamp_colour.data());
  // OpenGL transforms the position by the current modelview matrix. Set while that is the
  // identity, the lamp stays fixed to the viewer and does not turn with the structure.
  glLightfv(GL_LIGHT0, GL_POSITION, lamp_position.data());
  const vec3<float>& c = tdw_box::box_centre;
  glTranslatef(-c[0], -c[1], -c[2]);
  glPushMatrix();
  // With the translation before the push, a point p ends at R(p - c): the scene turns about the
  // box centre, which falls in the middle of the view.
  glTranslatef(c[0], c[1], c[2]);
  glMultMatrixf(rotation_matrix.data());
  glTranslatef(-c[0], -c[1], -c[2]);
  if (!doc::molecule_mode) {
    tdw_cell::draw_cell();
    tdw_cell::draw_axes();
  }
  tdw_atoms::draw_atoms();
  tdw_bonds::draw_bonds();
  tdw_magnetic::draw_magnetic_atoms();
  tdw_polyhedra::draw_polyhedra();
  glPopMatrix();
  gui::WglSwapBuffers();
  // Cleared only after all the drawing, since the draw functions read these flags to decide
  // whether to rebuild. Clearing them earlier would leave the later ones with outdated lists.
  tdw_box::box_changed = false;
  tdw_box::cell_changed = false;
  tdw_box::symmetry_changed = false;
}

// Maps a pixel to the unit hemisphere facing the viewer, with y turned upwards. In a 200 x 200
// window (100, 100) gives (0, 0, 1) and (200, 100) gives (1, 0, 0); points beyond the unit circle
// are pulled back to its rim.
vec3<float> trackball_point(int x, int y, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float px = x < 0 ? -1.0f : x > width ? 1.0f : (2.0f * static_cast<float>(x) - w) / w;
  const float py = y < 0 ? 1.0f : y > height ? -1.0f : (h - 2.0f * static_cast<float>(y)) / h;
  const float r = std::sqrt(px * px + py * py);
  if (r > 1.0f) return {px / r, py / r, 0.0f};
  return {px, py, std::sqrt(std::max(0.0f, 1.0f - px * px - py * py))};
}

tdw_quaternions::quaternion trackball_rotation(const vec3<float>& start, const vec3<float>& end) {
  const float d = tdw_elements::vector_length({start[0] - end[0], start[1] - end[1], start[2] - end[2]});
  const vec3<float> normal = latx_math_3d::cross_product_sp(start, end);
  // Coinciding or opposite points have no usable cross product, so they give no rotation instead
  // of a division by zero.
  if (!(d > 1.0e-8f) || tdw_elements::vector_length(normal) == 0.0f) return tdw_quaternions::identity_quaternion;
  const vec3<float> axis = tdw_elements::unit_vector(normal);
  // The angle grows with the chord d, and phi is half of it in radians, as a quaternion needs. For
  // d = 1 phi is about 0.982, a turn of 112.5 degrees.
  const float phi = 112.5f * d * 0.00872665f;
  const float s = std::sin(phi);
  return {std::cos(phi), s * axis[0], s * axis[1], s * axis[2]};
}

void pan_view(int previous_x, int previous_y, int x, int y) {
  pan_offset[0] += x - previous_x;
  // Window y runs down but viewport y runs up, hence the reversed difference: a drag from y = 50
  // to y = 40 raises the view by 10 pixels.
  pan_offset[1] += previous_y - y;
}

void set_box_limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
  doc::box_limits = std::array<float, 6>{xmin, xmax, ymin, ymax, zmin, zmax};
  // Nothing is drawn here; the flag makes the next redraw_scene rebuild the lists that depend on
  // the box.
  tdw_box::box_changed = true;
  tdw_box::update_box_frame();
}

}  // namespace tdw_view
