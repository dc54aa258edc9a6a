// The cell frame and the crystal axes.
#include "tdw_cell.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>

#include "gui_kit_gl.h"
#include "tdw_box.h"
#include "tdw_document.h"
#include "tdw_elements.h"

namespace tdw_cell {

namespace doc = tdw_document;
using tdw_box::frac_to_cart;

namespace {

// Shared by cell_exists and set_cell_frame, so the test of a cell and its matrices rest on the
// same numbers. root is the squared volume of a cell with unit edges.
struct Cell_Trig {
  float ca, cb, cg, sg, root;  // cosines, sin gamma, the volume's square root term squared
};

Cell_Trig trig_of(const vec3<float>& angles) {
  constexpr float radians = 0.017453292f;
  Cell_Trig t;
  t.ca = std::cos(angles[0] * radians);
  t.cb = std::cos(angles[1] * radians);
  t.cg = std::cos(angles[2] * radians);
  t.sg = std::sin(angles[2] * radians);
  // For angles 90, 90, 120 this is about 1 - 0.25 = 0.75, so the volume factor is 0.866.
  t.root = 1.0f - t.ca * t.ca - t.cb * t.cb - t.cg * t.cg + 2.0f * t.ca * t.cb * t.cg;
  return t;
}

void vertex(const vec3<float>& p) { glVertex3f(p[0], p[1], p[2]); }

// The twelve edges of the unit cell.
void compile_edges(unsigned id) {
  static constexpr std::array<std::array<vec3<float>, 2>, 12> edges = {{
      {{{0, 0, 0}, {1, 0, 0}}}, {{{0, 0, 0}, {0, 1, 0}}}, {{{0, 0, 0}, {0, 0, 1}}},
      {{{1, 0, 0}, {1, 1, 0}}}, {{{1, 0, 0}, {1, 0, 1}}}, {{{0, 1, 0}, {1, 1, 0}}},
      {{{0, 1, 0}, {0, 1, 1}}}, {{{0, 0, 1}, {1, 0, 1}}}, {{{0, 0, 1}, {0, 1, 1}}},
      {{{1, 1, 0}, {1, 1, 1}}}, {{{1, 0, 1}, {1, 1, 1}}}, {{{0, 1, 1}, {1, 1, 1}}},
  }};
  // Compiling under an existing id replaces the old list, so callers keep their id. The corners
  // are converted now, so M must already hold the new cell.
  glNewList(id, GL_COMPILE);
  glBegin(GL_LINES);
  for (const auto& edge : edges) {
    vertex(frac_to_cart(edge[0]));
    vertex(frac_to_cart(edge[1]));
  }
  glEnd();
  glEndList();
}

// The three labelled arrows.
void compile_axes(const Axes_Object& axes, const doc::Cell_Object& cell) {
  static constexpr std::array<std::array<float, 4>, 3> colours = {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}};
  static constexpr std::array<const char*, 3> labels = {"a", "b", "c"};
  glNewList(axes.axes_list, GL_COMPILE);
  for (int axis = 0; axis < 3; ++axis) {
    vec3<float> v = {0.0f, 0.0f, 0.0f};
    // Mdir has unit columns, so the arrow is axes.length angstrom long whatever the cell edge.
    v[axis] = axes.length;
    const tdw_elements::Direction_Angles d = tdw_elements::direction_angles(latx_math_3d::matmul(cell.Mdir, v));
    glPushMatrix();
    // OpenGL applies the last of these calls first: the arrow is moved to run from 0 to 1 along x,
    // stretched to d.r, tilted, then turned about z. The elevation is negated because a positive
    // turn about y takes x towards -z.
    glRotatef(d.azimuth, 0.0f, 0.0f, 1.0f);
    glRotatef(-d.elevation, 0.0f, 1.0f, 0.0f);
    glScalef(d.r, 0.7f, 0.7f);
    glTranslatef(0.5f, 0.0f, 0.0f);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colours[axis].data());
    glCallList(axis_arrow_list);
    glPopMatrix();
    // The label at the arrow's tip, upright as the label of a is and in the flat colour of its
    // axis, so that each reads as its letter in the default view whatever the cell's angles.
    const vec3<float> tip = latx_math_3d::matmul(cell.Mdir, v);
    glPushMatrix();
    // Saves the lighting switch and the current colour, so the next arrow is lit as before.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glTranslatef(tip[0], tip[1], tip[2]);
    glColor3fv(colours[axis].data());
    glScalef(1.5f, 1.5f, 1.5f);
    gui::WglTextString(labels[axis]);
    glPopAttrib();
    glPopMatrix();
  }
  glEndList();
}

}  // namespace

// The tests are written so that NaN fails them. Angles in range can still fail to close: 30, 30,
// 90 gives root = 1 - 0.75 - 0.75 = -0.5.
bool cell_exists(const vec3<float>& lengths, const vec3<float>& angles) {
  for (int i = 0; i < 3; ++i)
    if (!(lengths[i] > 0.0f && angles[i] > 0.0f && std::isfinite(lengths[i]) && angles[i] < 180.0f)) return false;
  const Cell_Trig t = trig_of(angles);
  return t.root > 0.0f && t.sg > 0.0f;
}

void set_cell_frame(const vec3<float>& lengths, const vec3<float>& angles) {
  // Done before the parameters are tested, so a box exists even when they are refused.
  if (!doc::box_limits) tdw_box::reset_box();
  if (!cell_exists(lengths, angles)) return;
  // The cell and the axes object are made together and their list ids generated once; later cells
  // reuse both, and drawing settings such as colour and nodisplay survive.
  if (!doc::cell_object) {
    doc::cell_object.emplace();
    doc::cell_object->edges_list = glGenLists(1);
    axes_object.emplace();
    axes_object->axes_list = glGenLists(1);
  }
  doc::Cell_Object& cell = *doc::cell_object;
  cell.lengths = lengths;
  cell.angles = angles;
  const Cell_Trig t = trig_of(angles);
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  cell.volume = a * b * c * std::sqrt(t.root);
  // The y component of the unit vector along c, chosen so that its dot product with the one along
  // b is cos alpha. cell_exists has ensured that t.sg is above zero.
  const float cz = (t.ca - t.cb * t.cg) / t.sg;
  // Written column by column. For 4, 4, 6 and 90, 90, 120 the columns are about (4, 0, 0), (-2,
  // 3.46, 0) and (0, 0, 6).
  cell.M = {{a, 0.0f, 0.0f, b * t.cg, b * t.sg, 0.0f, c * t.cb, c * cz, cell.volume / (a * b * t.sg)}};
  cell.Mdir = {{1.0f, 0.0f, 0.0f, t.cg, t.sg, 0.0f, t.cb, cz, cell.volume / (a * b * c * t.sg)}};
  compile_edges(cell.edges_list);
  // compile_axes records a call by this id, so the id must exist first.
  if (axis_arrow_list == 0) build_axis_arrow_list();
  compile_axes(*axes_object, cell);
  tdw_box::cell_changed = true;
  // Comes after M and lengths are set, since the box centre and extent depend on them.
  tdw_box::update_box_frame();
}

void build_axis_arrow_list() {
  if (axis_arrow_list == 0) axis_arrow_list = glGenLists(1);
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  gluQuadricDrawStyle(q, GLU_FILL);
  glNewList(axis_arrow_list, GL_COMPILE);
  glPushMatrix();
  // The parts are built along z from 0 to 1, a shaft of 0.7 and a head of 0.3. The quarter turn
  // about y lays them along x, and this shift centres them.
  glTranslatef(-0.5f, 0.0f, 0.0f);
  glPushMatrix();
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  // A disk's normals point to +z by default; both disks face the tail, so they are flipped for the
  // lighting.
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0.0, 0.05, 15, 1);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, 0.07, 0.07, 0.7, 15, 1);
  glTranslatef(0.0f, 0.0f, 0.7f);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0.0, 0.27, 15, 1);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, 0.27, 0.005, 0.3, 15, 1);
  glPopMatrix();
  glPopMatrix();
  glEndList();
  gluDeleteQuadric(q);
}

void draw_cell() {
  if (!doc::cell_object || doc::cell_object->nodisplay) return;
  const doc::Cell_Object& cell = *doc::cell_object;
  glDisable(GL_LIGHTING);
  glLineWidth(cell.line_width);
  glColor4fv(cell.colour.data());
  if (!cell.multiple) {
    glCallList(cell.edges_list);
  } else {
    tdw_box::Copy_Budget budget("cells");
    // The upper offset of -1 is there because cell i reaches to i + 1: limits 0 to 2 draw cells 0
    // and 1 on each axis, and the default box draws one cell.
    tdw_box::for_each_translation(tdw_box::box_translations(0, -1), [&](int i, int j, int k) {
      if (!budget.draw_one()) return false;
      const vec3<float> shift = tdw_box::lattice_to_cart(i, j, k);
      glPushMatrix();
      glTranslatef(shift[0], shift[1], shift[2]);
      glCallList(cell.edges_list);
      glPopMatrix();
      return true;
    });
  }
  glEnable(GL_LIGHTING);
}

void draw_axes() {
  if (!axes_object || axes_object->nodisplay) return;
  // Converted at each draw, so a moved origin needs no recompiling, whereas the arrow length is
  // fixed in the list.
  const vec3<float> origin = frac_to_cart(axes_object->origin);
  glPushMatrix();
  glTranslatef(origin[0], origin[1], origin[2]);
  glCallList(axes_object->axes_list);
  glPopMatrix();
}

}  // namespace tdw_cell
