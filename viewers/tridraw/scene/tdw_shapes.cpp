// The unit sphere, cylinder and moment arrow, and the drawing quality.
#include "tdw_shapes.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "tdw_document.h"

namespace tdw_shapes {

namespace {

// A quadric with smooth normals and filled surfaces, released at the end of the scope.
class Quadric {
 public:
  Quadric() : q_(gluNewQuadric()) {
    gluQuadricNormals(q_, GLU_SMOOTH);
    gluQuadricDrawStyle(q_, GLU_FILL);
  }
  ~Quadric() { gluDeleteQuadric(q_); }
  // The destructor deletes the quadric, so a copy would lead to a second deletion of the same
  // pointer.
  Quadric(const Quadric&) = delete;
  Quadric& operator=(const Quadric&) = delete;
  GLUquadric* get() const { return q_; }
  // A disc facing -z (the inside of a shape that runs along +z).
  void inward_disc(double radius, int slices, int loops) const {
    // GLU_INSIDE reverses the normals for the disc alone. The outside orientation is restored at
    // once because the cylinder drawn next with the same quadric needs outward normals.
    gluQuadricOrientation(q_, GLU_INSIDE);
    gluDisk(q_, 0.0, radius, slices, loops);
    gluQuadricOrientation(q_, GLU_OUTSIDE);
  }

 private:
  GLUquadric* q_;
};

unsigned list_id(unsigned& id) {
  // An id is generated only once; later builds compile over it, so lists that call it pick up the
  // new shape.
  if (id == 0) id = glGenLists(1);
  return id;
}

// The quadrics' z axis turned onto x.
void along_x() { glRotatef(90.0f, 0.0f, 1.0f, 0.0f); }

}  // namespace

void build_unit_sphere_list() {
  // The quadric is needed only while the list is compiled. The list keeps the resulting OpenGL
  // commands, so the quadric can go at the end of the scope.
  const Quadric q;
  glNewList(list_id(unit_sphere_list), GL_COMPILE);
  gluSphere(q.get(), sphere_radius, sphere_slices, sphere_slices);
  glEndList();
}

void build_unit_cylinder_list() {
  const Quadric q;
  glNewList(list_id(unit_cylinder_list), GL_COMPILE);
  glPushMatrix();
  along_x();
  q.inward_disc(cylinder_radius, cylinder_slices, cylinder_stacks);
  gluCylinder(q.get(), cylinder_radius, cylinder_radius, 1.0, cylinder_slices, cylinder_stacks);
  // Applied after the turn onto x, so this step along the local z reaches x = 1, where the second
  // disc closes the tube.
  glTranslatef(0.0f, 0.0f, 1.0f);
  q.inward_disc(cylinder_radius, cylinder_slices, cylinder_stacks);
  glPopMatrix();
  glEndList();
}

void build_moment_arrow_list() {
  const Quadric q;
  glNewList(list_id(moment_arrow_list), GL_COMPILE);
  glPushMatrix();
  // Stands outside the turn, so the offset runs along x itself.
  glTranslatef(tdw_document::arrow_offset, 0.0f, 0.0f);
  glPushMatrix();
  along_x();
  q.inward_disc(shaft_radius, arrow_slices, arrow_stacks);
  gluCylinder(q.get(), shaft_radius, shaft_radius, shaft_length, arrow_slices, arrow_stacks);
  // Moves to the end of the shaft, where a disc of the head's radius closes the base of the cone.
  glTranslated(0.0, 0.0, shaft_length);
  q.inward_disc(head_radius, arrow_slices, arrow_stacks);
  // The cone takes up what the shaft leaves of the unit length, 0.3 for a shaft of 0.7, and
  // narrows to a radius of 0.005.
  gluCylinder(q.get(), head_radius, 0.005, 1.0 - shaft_length, arrow_slices, arrow_stacks);
  glPopMatrix();
  glPopMatrix();
  glEndList();
}

void rebuild_unit_shapes() {
  build_unit_sphere_list();
  build_moment_arrow_list();
  build_unit_cylinder_list();
}

// Changes the working values only; the requested ones stay as they are, and set_full_quality
// copies them back.
void set_coarse_quality() {
  arrow_slices = 6;
  arrow_stacks = 1;
  cylinder_slices = 2;
  cylinder_stacks = 1;
  sphere_slices = 6;
  rebuild_unit_shapes();
}

void set_full_quality() {
  sphere_slices = requested_sphere_slices;
  cylinder_slices = requested_cylinder_slices;
  cylinder_stacks = requested_cylinder_stacks;
  arrow_slices = requested_arrow_slices;
  arrow_stacks = requested_arrow_stacks;
  rebuild_unit_shapes();
}

void set_quality(int n) {
  if (n < 6 || n > 60) return;
  // Setting the requested values too makes the new quality outlast a later coarse phase.
  requested_sphere_slices = requested_cylinder_slices = requested_arrow_slices = n;
  sphere_slices = cylinder_slices = arrow_slices = n;
  cylinder_stacks = requested_cylinder_stacks;
  arrow_stacks = requested_arrow_stacks;
  rebuild_unit_shapes();
}

namespace {
// The quotient is rounded to float before widening. Equal percentages thus give equal doubles, and
// a head set to the same percentage as the shaft passes the test in set_head_radius.
double percent_of(int p) { return static_cast<double>(static_cast<float>(p) / 100.0f); }
}  // namespace

void set_shaft_radius(int percent) {
  if (percent < 5) return;
  shaft_radius = percent_of(percent);
  build_moment_arrow_list();
}

void set_head_radius(int percent) {
  if (percent < 5 || percent_of(percent) < shaft_radius) return;
  head_radius = percent_of(percent);
  build_moment_arrow_list();
}

void set_head_length(int percent) {
  if (percent < 5 || percent > 95) return;
  // The head's length is stored as its complement: 30 percent gives a shaft of 0.7. The limits
  // keep both parts at 5 percent or more of the arrow.
  shaft_length = percent_of(100 - percent);
  build_moment_arrow_list();
}

}  // namespace tdw_shapes
