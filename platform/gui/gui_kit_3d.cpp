// The kit's retained 3-D model: the store of vertices, facets, solids of
// revolution and texts, its transformation, view and lamp, its rendering by
// six methods through display lists of the drawing context, and its file.

#include "gui_kit_gl_internal.h"
#include "gui_kit_graphics_internal.h"
#include "gui_kit_internal.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>

namespace gui {
namespace {

using Vec3 = std::array<double, 3>;
using Placement = std::array<double, 12>;  // the first three rows of a 4 x 4 matrix, row by row

// The fourth row is taken to be 0 0 0 1 and is not stored. Entries 3, 7 and 11 are the shift along
// x, y and z.
constexpr Placement kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// Colours are packed with red in the lowest byte, then green, then blue. This one stands in for a
// material number that has no colour.
constexpr int kGrey = 128 + 256 * 128 + 65536 * 128;
constexpr double kFieldOfView = 15.0;  // degrees from the bottom to the top of the picture
// W3dHardcopy shrinks a larger picture to this size, keeping its proportions.
constexpr double kLargestPrint = 4096.0;  // pixels along the longer side of a printed picture
constexpr double kTextThickness = 0.1;  // of the unit letters of W3dText, which are 1 wide and 1 high

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 operator*(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back as zero instead of dividing by zero. W3dView and W3dViewTurn rely on
// this when they test for a direction of length 0.
Vec3 Unit(const Vec3& a) {
  const double length = Length(a);
  return length > 0.0 ? (1.0 / length) * a : Vec3{0.0, 0.0, 0.0};
}

// The vector turned by degrees about a unit axis (right-handed).
Vec3 Turned(const Vec3& v, const Vec3& axis, double degrees) {
  // Rodrigues' formula. Turning (1, 0, 0) by 90 degrees about (0, 0, 1) gives (0, 1, 0). The axis
  // must have length 1, or the result is distorted.
  const double angle = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  return c * v + s * Cross(axis, v) + ((1.0 - c) * Dot(axis, v)) * axis;
}

// For points: the shift in the last column is added.
Vec3 Apply(const Placement& m, const Vec3& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
          m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}

// For directions such as normals, which a shift must not change.
Vec3 ApplyLinear(const Placement& m, const Vec3& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[4] * v[0] + m[5] * v[1] + m[6] * v[2],
          m[8] * v[0] + m[9] * v[1] + m[10] * v[2]};
}

// a applied after b.
Placement After(const Placement& a, const Placement& b) {
  // The product of two matrices whose fourth row is implied. Since that row of b is 0 0 0 1, a's
  // own shift enters the last column alone, and applying the product equals applying b and then a.
  Placement product{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = c == 3 ? a[4 * r + 3] : 0.0;
      for (int k = 0; k < 3; ++k) sum += a[4 * r + k] * b[4 * k + c];
      product[4 * r + c] = sum;
    }
  }
  return product;
}

// The normal of a polygon by Newell's sums, as long as twice its area.
Vec3 PolygonNormal(const std::vector<Vec3>& positions, const std::vector<int>& corners) {
  // Summing over the edges tolerates corners that are slightly out of plane or fall together. The
  // unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gives (0, 0, 2): towards the side from which
  // the corners run counter-clockwise, and twice the area long.
  Vec3 normal = {0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vec3& p = positions[corners[i]];
    const Vec3& q = positions[corners[(i + 1) % corners.size()]];
    normal = normal + Vec3{(p[1] - q[1]) * (p[2] + q[2]), (p[2] - q[2]) * (p[0] + q[0]), (p[0] - q[0]) * (p[1] + q[1])};
  }
  return normal;
}

// Polygons with their own corners and normals: the surface of a solid or a text.
struct Mesh {
  // Runs parallel to normals, with one entry per polygon corner. Polygons do not share entries, so
  // two faces that meet at a sharp edge can have different normals at the same point.
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::vector<int>> polygons;  // corners counter-clockwise seen from where the normals point

  // Adds a polygon, turned to face its corners' normals.
  void Add(std::vector<Vec3> corners, std::vector<Vec3> corner_normals) {
    std::vector<int> polygon;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      polygon.push_back(static_cast<int>(positions.size()));
      positions.push_back(corners[i]);
      normals.push_back(corner_normals[i]);
    }
    Vec3 mean = {0.0, 0.0, 0.0};
    for (const Vec3& n : corner_normals) mean = mean + n;
    // Callers may pass the corners in either sense. The indices alone are reversed, so each
    // position keeps its own normal. FillPolygons and the two-sided lighting depend on this
    // winding.
    if (Dot(PolygonNormal(positions, polygon), mean) < 0.0) std::reverse(polygon.begin(), polygon.end());
    polygons.push_back(std::move(polygon));
  }

  // Turning normals by the linear part is right for the rotations and shifts that W3dRotate and
  // W3dTranslate build. Uneven scaling would need the inverse transpose, so W3dText applies its
  // scale before it calls this.
  void Place(const Placement& placement) {
    for (Vec3& p : positions) p = Apply(placement, p);
    for (Vec3& n : normals) n = Unit(ApplyLinear(placement, n));
  }
};

// W3dFacet is where the corners are checked: at least three, all existing vertices, without a
// repeated closing corner. The drawing code indexes with them unchecked, so another way of adding
// facets must keep the same rules.
struct Facet {
  std::vector<int> vertices;  // from 0
  int material = 1;
};

// Holds the shape twice: the profile, segments and placement go to the model file, and the mesh,
// already placed, is what gets drawn. Changing the first set alone does not move the picture.
struct Solid {
  int material = 1;
  int segments = 0;
  std::vector<std::array<double, 2>> profile = {};
  Placement placement = kIdentity;
  Mesh mesh = {};
};

// As with Solid, the mesh has the scale, justification and placement worked in already; the
// separate fields are there for the file.
struct Text {
  int material = 1;
  int justify = W3dLeft;
  Vec3 scale = {1.0, 1.0, 1.0};
  Placement placement = kIdentity;
  std::string text = {};
  Mesh mesh = {};
};

// The material and placement at the end are the current settings. A solid or text copies both when
// it is added, while a facet takes the material alone and vertices are stored as given.
struct Model {
  std::vector<Vec3> vertices = {};
  std::vector<Facet> facets = {};
  std::map<int, int> materials = {};
  std::vector<Solid> solids = {};
  std::vector<Text> texts = {};
  // Space asked for in advance, not a limit: more vertices can be added, and W3dInfo then reports
  // the larger number.
  int vertex_room = 0;
  int facet_room = 0;
  int material = 1;
  Placement placement = kIdentity;
};

// Kept apart from Model, so a new model is seen with the same eye, lamp and colours. The up vector
// has unit length and is square to the line of sight; W3dView and W3dViewTurn maintain that.
struct View {
  Vec3 eye = {0.0, 0.0, 10.0};
  Vec3 target = {0.0, 0.0, 0.0};
  Vec3 up = {0.0, 1.0, 0.0};
  Vec3 lamp = {0.0, 10.0, 10.0};
  int background = 0xffffff;
  int edge = 0;
};

// The display lists of the model, kept until the model or the drawing context changes.
enum ListKind : int { FilledFlat, FilledSmooth, FacetEdges, SolidEdges, TextsFilled, ShapesPlain, ListKinds };

// base is the first of ListKinds consecutive display list names, and 0 means there are none.
// generation tells which drawing context they belong to, and made marks the lists whose contents
// are current.
struct Compiled {
  int generation = -1;
  GLuint base = 0;
  std::array<bool, ListKinds> made = {};
};

Model model;
View view;
Compiled compiled;

// Must follow a change to shapes or material colours, or the old picture is replayed. Eye, lamp,
// background and edge colour are set outside the lists and do not need it.
void Changed() { compiled.made = {}; }

void Colour(int rgb) {
  glColor3ub(static_cast<GLubyte>(rgb & 0xff), static_cast<GLubyte>((rgb >> 8) & 0xff),
             static_cast<GLubyte>((rgb >> 16) & 0xff));
}

// Looked up while a list is compiled, so a material defined after the facets that use it still
// colours them.
int MaterialColour(int number) {
  const auto found = model.materials.find(number);
  return found == model.materials.end() ? kGrey : found->second;
}

// ---------------------------------------------------------------- drawing the parts

// Triangles fanned from each polygon's first corner, with a normal per polygon or per corner.
void FillPolygons(const std::vector<Vec3>& positions, const std::vector<std::vector<int>>& polygons,
                  const std::vector<Vec3>* corner_normals, const std::vector<int>* colours) {
  // A polygon of n corners gives n - 2 triangles, a square the two 0 1 2 and 0 2 3, which cover a
  // convex polygon exactly.
  glBegin(GL_TRIANGLES);
  for (std::size_t k = 0; k < polygons.size(); ++k) {
    const std::vector<int>& polygon = polygons[k];
    // Without colours none is recorded, and the polygons take the colour in force when the list is
    // called.
    if (colours) Colour((*colours)[k]);
    const Vec3 flat = Unit(PolygonNormal(positions, polygon));
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
      for (const int corner : {polygon[0], polygon[i], polygon[i + 1]}) {
        glNormal3dv(corner_normals ? (*corner_normals)[corner].data() : flat.data());
        glVertex3dv(positions[corner].data());
      }
    }
  }
  glEnd();
}

// The line loop joins the last corner to the first, so polygons are stored without a repeated
// corner. No colour is set here; it comes from the caller.
void OutlinePolygons(const std::vector<Vec3>& positions, const std::vector<std::vector<int>>& polygons) {
  for (const std::vector<int>& polygon : polygons) {
    glBegin(GL_LINE_LOOP);
    for (const int corner : polygon) glVertex3dv(positions[corner].data());
    glEnd();
  }
}

std::vector<std::vector<int>> FacetPolygons() {
  std::vector<std::vector<int>> polygons;
  polygons.reserve(model.facets.size());
  for (const Facet& facet : model.facets) polygons.push_back(facet.vertices);
  return polygons;
}

// The normal of each vertex: the sum of the normals of the facets through it, weighted by their
// areas; a vertex of no facet keeps a zero normal.
std::vector<Vec3> VertexNormals() {
  // The normals are added before Unit is applied, since their length carries the area weight.
  // Smoothing follows shared vertex numbers: two vertices at the same place with different numbers
  // keep a visible crease.
  std::vector<Vec3> normals(model.vertices.size(), Vec3{0.0, 0.0, 0.0});
  for (const Facet& facet : model.facets) {
    const Vec3 normal = PolygonNormal(model.vertices, facet.vertices);
    for (const int vertex : facet.vertices) normals[vertex] = normals[vertex] + normal;
  }
  for (Vec3& normal : normals) normal = Unit(normal);
  return normals;
}

void DrawFacets(bool smooth, bool coloured) {
  std::vector<int> colours;
  for (const Facet& facet : model.facets) colours.push_back(MaterialColour(facet.material));
  const std::vector<Vec3> normals = smooth ? VertexNormals() : std::vector<Vec3>();
  FillPolygons(model.vertices, FacetPolygons(), smooth ? &normals : nullptr, coloured ? &colours : nullptr);
}

void DrawMesh(const Mesh& mesh, int material, bool smooth, bool coloured) {
  // A mesh has a single material, repeated because FillPolygons expects a colour per polygon.
  const std::vector<int> colours(mesh.polygons.size(), MaterialColour(material));
  FillPolygons(mesh.positions, mesh.polygons, smooth ? &mesh.normals : nullptr, coloured ? &colours : nullptr);
}

// Issues the drawing commands while CallList has a display list open, so what is read from the
// model here is frozen until Changed is called.
void DrawList(ListKind kind) {
  switch (kind) {
    case FilledFlat:
    case FilledSmooth:
      DrawFacets(kind == FilledSmooth, true);
      for (const Solid& solid : model.solids) DrawMesh(solid.mesh, solid.material, kind == FilledSmooth, true);
      // Draws the texts directly and not through CallList, because OpenGL does not allow one list
      // to be started inside another.
      DrawList(TextsFilled);
      break;
    case FacetEdges:
      // No colour goes into this list, so a new edge colour takes effect without compiling again.
      // The edges of solids do record their material's colour.
      OutlinePolygons(model.vertices, FacetPolygons());
      break;
    case SolidEdges:
      for (const Solid& solid : model.solids) {
        Colour(MaterialColour(solid.material));
        OutlinePolygons(solid.mesh.positions, solid.mesh.polygons);
      }
      break;
    case TextsFilled:
      for (const Text& text : model.texts) DrawMesh(text.mesh, text.material, true, true);
      break;
    case ShapesPlain:
      DrawFacets(false, false);
      for (const Solid& solid : model.solids) DrawMesh(solid.mesh, solid.material, false, false);
      break;
    case ListKinds:
      break;
  }
}

// Calls the display list of a kind, compiling it first when the model changed since.
void CallList(ListKind kind) {
  // Display lists belong to a context. In a new generation the old names mean nothing, so new ones
  // are requested, and the fresh Compiled has its made flags false.
  if (compiled.generation != detail::DrawingGeneration() || compiled.base == 0) {
    compiled = {.generation = detail::DrawingGeneration(), .base = glGenLists(ListKinds)};
    // Without list names nothing is drawn, and the next call tries again because base is still 0.
    if (compiled.base == 0) return;
  }
  const GLuint list = compiled.base + kind;
  if (!compiled.made[kind]) {
    // GL_COMPILE records without drawing; the glCallList below draws, on the first call as on
    // later ones.
    glNewList(list, GL_COMPILE);
    DrawList(kind);
    glEndList();
    compiled.made[kind] = true;
  }
  glCallList(list);
}

// ---------------------------------------------------------------- view

// The centre and radius of a sphere around everything in the model.
std::pair<Vec3, double> Bounds() {
  // The box starts inside out, so the first point sets both corners. If low is still above high
  // afterwards, the model has no points.
  Vec3 low = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
              std::numeric_limits<double>::max()};
  Vec3 high = -1.0 * low;
  const auto take = [&](const Vec3& p) {
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  };
  for (const Vec3& p : model.vertices) take(p);
  for (const Solid& solid : model.solids)
    for (const Vec3& p : solid.mesh.positions) take(p);
  for (const Text& text : model.texts)
    for (const Vec3& p : text.mesh.positions) take(p);
  if (low[0] > high[0]) return {view.target, 0.0};
  // Half the diagonal of the box: corners (0, 0, 0) and (2, 2, 1) give the centre (1, 1, 0.5) and
  // the radius 1.5.
  return {0.5 * (low + high), 0.5 * Length(high - low)};
}

void SetUpView(int width, int height) {
  const auto [centre, radius] = Bounds();
  const double distance = Length(centre - view.eye);
  const double far_limit = std::max(distance + 1.05 * radius, 1e-3);
  // Planes close around the model make good use of the depth buffer. At distance 10 with radius 2
  // they lie at 7.9 and 12.1. With the eye inside the sphere the difference may be zero or less,
  // which a perspective view cannot take, so a thousandth of the far limit serves instead.
  const double near_limit = std::max(distance - 1.05 * radius, far_limit * 1e-3);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kFieldOfView, static_cast<double>(width) / std::max(1, height), near_limit, far_limit);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(view.eye[0], view.eye[1], view.eye[2], view.target[0], view.target[1], view.target[2], view.up[0],
            view.up[1], view.up[2]);
}

// Call this after SetUpView. OpenGL transforms a lamp's position by the modelview matrix in force
// at that moment, so this order fixes the lamp in the model's coordinates instead of tying it to
// the eye.
void SetUpLight() {
  const float ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
  const float lamp[] = {0.85f, 0.85f, 0.85f, 1.0f};
  const float shine[] = {0.4f, 0.4f, 0.4f, 1.0f};
  const float none[] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float position[] = {static_cast<float>(view.lamp[0]), static_cast<float>(view.lamp[1]),
                            static_cast<float>(view.lamp[2]), 1.0f};
  const float material_shine[] = {0.3f, 0.3f, 0.3f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  // Facets seen from behind are lit with their normals reversed, so the order in which a program
  // lists the corners does not leave them dark.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, lamp);
  glLightfv(GL_LIGHT0, GL_SPECULAR, shine);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
  glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material_shine);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
  // Lets the colours recorded in the lists set the ambient and diffuse material. The mode is
  // chosen before the enable, because enabling copies the current colour into the material at
  // once.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHT0);
  for (GLenum light = GL_LIGHT1; light <= GL_LIGHT7; ++light) glDisable(light);
}

// Switches off what a program may have switched on that would change the model's picture.
void PlainState() {
  // W3dRender calls this between glPushAttrib and glPopAttrib, so the program gets its own
  // settings back.
  for (const GLenum cap : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_FOG, GL_BLEND, GL_ALPHA_TEST,
                           GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_LIGHTING, GL_COLOR_LOGIC_OP,
                           GL_POLYGON_OFFSET_FILL, GL_LINE_STIPPLE, GL_POLYGON_STIPPLE, GL_TEXTURE_GEN_S,
                           GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
    glDisable(cap);
  for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane) glDisable(plane);
  glEnable(GL_NORMALIZE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // Equal depth passes too, so a line drawn on a surface already in the depth buffer is not
  // rejected for a tie.
  glDepthFunc(GL_LEQUAL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glLineWidth(1.0f);
}

// ---------------------------------------------------------------- file

void WritePlacement(std::ostream& out, const Placement& placement) {
  for (const double m : placement) out << ' ' << m;
}

// Each section begins with its name and the number of entries. Solids and texts are written by
// their definitions, not their meshes, and view and lamp are not part of the file.
std::string ModelFile() {
  std::ostringstream out;
  out.precision(9);
  out << "W3D model\n";
  out << "vertices " << model.vertices.size() << '\n';
  for (const Vec3& p : model.vertices) out << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  out << "facets " << model.facets.size() << '\n';
  for (const Facet& facet : model.facets) {
    out << facet.material << ' ' << facet.vertices.size();
    // Numbers in the file count from 1, as W3dFacet takes them.
    for (const int vertex : facet.vertices) out << ' ' << vertex + 1;
    out << '\n';
  }
  out << "materials " << model.materials.size() << '\n';
  for (const auto& [number, rgb] : model.materials)
    out << number << ' ' << (rgb & 0xff) << ' ' << ((rgb >> 8) & 0xff) << ' ' << ((rgb >> 16) & 0xff) << '\n';
  out << "solids " << model.solids.size() << '\n';
  for (const Solid& solid : model.solids) {
    out << solid.material << ' ' << solid.segments << ' ' << solid.profile.size();
    WritePlacement(out, solid.placement);
    for (const auto& [radius, height] : solid.profile) out << ' ' << radius << ' ' << height;
    out << '\n';
  }
  out << "texts " << model.texts.size() << '\n';
  for (const Text& text : model.texts) {
    out << text.material << ' ' << text.justify << ' ' << text.scale[0] << ' ' << text.scale[1] << ' '
        << text.scale[2];
    WritePlacement(out, text.placement);
    // The string comes last on its line because it may contain blanks.
    out << ' ' << text.text << '\n';
  }
  return out.str();
}

}  // namespace

// Makes no OpenGL call, so no drawing context need be current.
void detail::ResetModel() {
  model = {};
  view = {};
  compiled = {};
}

// ---------------------------------------------------------------- building the model

void W3dNewModel(int vertices, int facets, int objects) {
  detail::ResetAtShutdown();
  // Replaces the whole model: materials are forgotten, the current material is 1 again and the
  // placement is the identity. The view stays. Negative sizes count as zero.
  model = {.vertex_room = std::max(0, vertices), .facet_room = std::max(0, facets)};
  model.vertices.reserve(static_cast<std::size_t>(model.vertex_room));
  model.facets.reserve(static_cast<std::size_t>(model.facet_room));
  model.solids.reserve(static_cast<std::size_t>(std::max(0, objects)));
  model.texts.reserve(static_cast<std::size_t>(std::max(0, objects)));
  Changed();
}

// Appends, so numbering continues from the vertices already there. Lists of unequal length set the
// error and add nothing. The current placement is not applied.
void W3dVertices(std::span<const double> x, std::span<const double> y, std::span<const double> z) {
  if (x.size() != y.size() || x.size() != z.size()) {
    detail::SetError(ErrOutOfRange);
    return;
  }
  for (std::size_t i = 0; i < x.size(); ++i) model.vertices.push_back({x[i], y[i], z[i]});
  Changed();
}

void W3dVertices(std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  const std::vector<double> dx(x.begin(), x.end()), dy(y.begin(), y.end()), dz(z.begin(), z.end());
  W3dVertices(std::span<const double>(dx), std::span<const double>(dy), std::span<const double>(dz));
}

// Vertex numbers count from 1 and must exist already. A repeated closing corner is dropped: {1, 2,
// 3, 1} is stored as 0, 1, 2. An invalid facet sets the error and leaves the model unchanged.
void W3dFacet(const std::vector<int>& vertices, std::optional<int> material) {
  std::vector<int> corners = vertices;
  if (corners.size() > 1 && corners.front() == corners.back()) corners.pop_back();
  const int count = static_cast<int>(model.vertices.size());
  const bool known = std::all_of(corners.begin(), corners.end(), [count](int v) { return v >= 1 && v <= count; });
  if (corners.size() < 3 || !known) {
    detail::SetError(ErrOutOfRange);
    return;
  }
  for (int& corner : corners) --corner;
  model.facets.push_back({std::move(corners), material.value_or(model.material)});
  Changed();
}

void W3dMaterial(int number, int colour) {
  model.materials[number] = colour & 0xffffff;
  Changed();
}

// Applies to what is added from now on. Nothing already in the model changes, so the lists remain
// valid.
void W3dSelectMaterial(int number) { model.material = number; }

void W3dIdentity() { model.placement = kIdentity; }

// The turn comes after the placement so far and goes about the fixed axes through the origin, so
// it also swings an earlier shift: moving by (1, 0, 0) and then turning 90 degrees about z puts
// the origin at (0, 1, 0). An axis outside 1 to 3 is ignored.
void W3dRotate(int axis, double degrees) {
  if (axis < 1 || axis > 3) return;
  const double angle = degrees * std::numbers::pi / 180.0;
  // The cosine of 90 degrees comes out near 6e-17 in floating point, and this makes it 0.
  const auto exact = [](double v) { return std::abs(v) < 1e-15 ? 0.0 : v; };  // quarter turns give zeros
  const double c = exact(std::cos(angle)), s = exact(std::sin(angle));
  Placement turn = kIdentity;
  const int i = axis % 3, j = (axis + 1) % 3;  // the plane turned: y-z about x, z-x about y, x-y about z
  turn[4 * i + i] = c;
  turn[4 * i + j] = -s;
  turn[4 * j + i] = s;
  turn[4 * j + j] = c;
  model.placement = After(turn, model.placement);
}

// Adding to the shift column moves along the fixed axes, whatever turns came before.
void W3dTranslate(double dx, double dy, double dz) {
  model.placement[3] += dx;
  model.placement[7] += dy;
  model.placement[11] += dz;
}

// Sweeps a profile of (radius, height) points about the y axis, making a band of four-cornered
// polygons from each profile segment. The current material and placement are copied in, so later
// calls to W3dRotate do not move the solid.
void W3dRevolution(const std::vector<std::array<double, 2>>& profile, int segments) {
  if (profile.size() < 2 || segments < 3) {
    detail::SetError(ErrOutOfRange);
    return;
  }
  Solid solid{.material = model.material, .segments = segments, .profile = profile, .placement = model.placement};
  // Serves for points and normals alike: an (out, up) pair swings about the axis as a (radius,
  // height) pair does.
  const auto around = [](double radius, double height, double angle) {
    return Vec3{radius * std::cos(angle), height, radius * std::sin(angle)};
  };
  // The profile's segments of some length, each with its normal (out, up) away from the axis.
  struct Segment {
    std::array<double, 2> from, to, normal;
  };
  std::vector<Segment> pieces;
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    const auto [r0, h0] = profile[i];
    const auto [r1, h1] = profile[i + 1];
    const double length = std::hypot(r1 - r0, h1 - h0);
    // The normal is the segment's direction turned a quarter: from (1, 0) up to (1, 2) it is (1,
    // 0). Repeated points have length 0 and are skipped, which also avoids dividing by zero.
    if (length > 0.0) pieces.push_back({profile[i], profile[i + 1], {(h1 - h0) / length, -(r1 - r0) / length}});
  }
  // Where two segments meet at less than the crease angle their vertex takes the mean of their
  // normals, so that a curved profile shades smoothly; a sharper corner (a cylinder's rim) stays sharp.
  const double crease = std::cos(60.0 * std::numbers::pi / 180.0);
  const auto shared = [&](const Segment& a, const Segment& b, const std::array<double, 2>& own) {
    // For unit normals the product is the cosine of the angle between them. A cylinder's side (1,
    // 0) and top (0, 1) give 0, below 0.5, and keep their own normals. Past this test the sum is
    // at least about 1.73 long, so the division by norm is sound.
    if (a.normal[0] * b.normal[0] + a.normal[1] * b.normal[1] < crease) return own;
    const double x = a.normal[0] + b.normal[0], y = a.normal[1] + b.normal[1];
    const double norm = std::hypot(x, y);
    return std::array<double, 2>{x / norm, y / norm};
  };
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const Segment& piece = pieces[k];
    // The first and last segments keep their own normal at the free ends, as they have no
    // neighbour there.
    const std::array<double, 2> start = k > 0 ? shared(pieces[k - 1], piece, piece.normal) : piece.normal;
    const std::array<double, 2> end = k + 1 < pieces.size() ? shared(piece, pieces[k + 1], piece.normal) : piece.normal;
    for (int j = 0; j < segments; ++j) {
      // The end angle of one strip is computed just as the start angle of the next, so
      // neighbouring strips meet without gaps.
      const double a = 2.0 * std::numbers::pi * j / segments, b = 2.0 * std::numbers::pi * (j + 1) / segments;
      // At radius 0 two of the corners fall together on the axis. Their edge adds nothing to the
      // normal, and the polygon fills as a triangle.
      solid.mesh.Add({around(piece.from[0], piece.from[1], a), around(piece.to[0], piece.to[1], a),
                      around(piece.to[0], piece.to[1], b), around(piece.from[0], piece.from[1], b)},
                     {around(start[0], start[1], a), around(end[0], end[1], a), around(end[0], end[1], b),
                      around(start[0], start[1], b)});
    }
  }
  solid.mesh.Place(solid.placement);
  model.solids.push_back(std::move(solid));
  Changed();
}

// Builds letters from the font's solid outlines, stretched, justified and then placed like a
// revolution. Trailing blanks are dropped, and a blank text adds nothing and sets no error. A
// third scale of zero or less gives flat letters.
void W3dText(const std::string& padded, const std::array<double, 3>& scale, int justify) {
  const std::string text = detail::TrimRight(padded);
  if (text.find_first_not_of(' ') == std::string::npos) return;
  const bool solid_letters = scale[2] > 0.0;
  const detail::TextSolid& letters = detail::TextSolidOf(detail::TextFamily(), text, solid_letters ? 1.0 : 0.0);
  const double width = letters.average_width > 0.0 ? letters.average_width : 0.5;
  const double height = letters.cap_height > 0.0 ? letters.cap_height : 0.7;
  // Makes an average letter scale[0] wide and a capital scale[1] high: with an average width of
  // 0.5, a scale of 2 stretches by 4.
  const Vec3 stretch = {scale[0] / width, scale[1] / height, solid_letters ? kTextThickness * scale[2] : 1.0};
  // Measured in the font's units, as it is added before the stretch: an advance of 3 starts at
  // -1.5 when centred and at -3 when set to the right.
  const double start = justify == W3dCentre ? -0.5 * letters.advance : justify == W3dRight ? -letters.advance : 0.0;
  Text placed{.material = model.material, .justify = justify, .scale = {scale[0], scale[1], scale[2]},
              .placement = model.placement, .text = text};
  for (std::size_t i = 0; i + 2 < letters.triangles.size(); i += 3) {
    std::vector<Vec3> corners, normals;
    for (std::size_t k = i; k < i + 3; ++k) {
      const auto& [p, n] = letters.triangles[k];
      corners.push_back({(p[0] + start) * stretch[0], p[1] * stretch[1], p[2] * stretch[2]});
      // Normals are divided by the factors that multiply the positions, which keeps them square to
      // the stretched surface.
      normals.push_back(Unit({n[0] / stretch[0], n[1] / stretch[1], n[2] / stretch[2]}));
    }
    placed.mesh.Add(std::move(corners), std::move(normals));
  }
  placed.mesh.Place(placed.placement);
  model.texts.push_back(std::move(placed));
  Changed();
}

// ---------------------------------------------------------------- view and lamp

void W3dView(const std::array<double, 3>& eye, const std::array<double, 3>& target,
             std::optional<std::array<double, 3>> up) {
  // An eye at the target gives no direction, so the error is set and the old view is kept.
  const Vec3 sight = Unit(Vec3{target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]});
  if (Length(sight) == 0.0) {
    detail::SetError(ErrOutOfRange);
    return;
  }
  Vec3 top = up ? Vec3{(*up)[0], (*up)[1], (*up)[2]} : view.up;
  // Takes out the part of up that lies along the line of sight: looking along (0, 0, -1), an up of
  // (0, 1, 1) becomes (0, 1, 0). When up is omitted the previous one is used, which keeps the
  // picture's orientation as far as it can.
  top = Unit(top - Dot(top, sight) * sight);
  if (Length(top) == 0.0) {  // up along the line of sight: the axis most square to it
    const Vec3 axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    const Vec3* best = &axes[0];
    // A tie keeps the earlier axis: looking along (0, -1, 0), x and z are equally square to it and
    // x is taken.
    for (const Vec3& axis : axes)
      if (std::abs(Dot(axis, sight)) < std::abs(Dot(*best, sight))) best = &axis;
    top = Unit(*best - Dot(*best, sight) * sight);
  }
  view.eye = {eye[0], eye[1], eye[2]};
  view.target = {target[0], target[1], target[2]};
  view.up = top;
}

// Orbits the eye about the target at the same distance. The axes are the viewer's: 1 to the right,
// 2 up, 3 towards the eye. Another number gives a zero axis and changes nothing.
void W3dViewTurn(int axis, double degrees) {
  const Vec3 towards_eye = Unit(view.eye - view.target);
  const Vec3 right = Unit(Cross(view.up, towards_eye));
  const Vec3 about = axis == 1 ? right : axis == 2 ? view.up : axis == 3 ? towards_eye : Vec3{0.0, 0.0, 0.0};
  if (Length(about) == 0.0) return;
  view.eye = view.target + Turned(view.eye - view.target, about, degrees);
  // Up turns with the eye, so it stays square to the line of sight. Unit stops rounding errors
  // from building up over many small turns.
  view.up = Unit(Turned(view.up, about, degrees));
}

std::array<double, 3> W3dViewDirection() { return Unit(view.eye - view.target); }

void W3dLight(const std::array<double, 3>& position) { view.lamp = {position[0], position[1], position[2]}; }

void W3dBackground(int colour) { view.background = colour & 0xffffff; }

void W3dEdgeColour(int colour) { view.edge = colour & 0xffffff; }

// ---------------------------------------------------------------- rendering and files

void W3dRender(int method) {
  if (!detail::DrawingOnTarget()) return;
  detail::FitSelected();  // a window or field may have changed its size since it was selected
  const int width = WglQuery(GlWidth), height = WglQuery(GlHeight);
  // Saves the program's OpenGL settings. The matrices are not among these attributes, so they are
  // pushed separately. A new method must leave through the pops at the end, or the stacks become
  // unbalanced.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Must come before glClear, because a scissor test or a colour or depth mask left by the program
  // would limit what is cleared.
  PlainState();
  glViewport(0, 0, width, height);
  const int back = view.background;
  glClearColor((back & 0xff) / 255.0f, ((back >> 8) & 0xff) / 255.0f, ((back >> 16) & 0xff) / 255.0f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetUpView(width, height);
  SetUpLight();
  switch (method) {
    case W3dWireframe:
      // Without the depth test, edges at the back show through, and the texts, drawn last, cover
      // the lines.
      glDisable(GL_DEPTH_TEST);
      Colour(view.edge);
      CallList(FacetEdges);
      CallList(SolidEdges);
      CallList(TextsFilled);
      break;
    case W3dHiddenLine:
      glEnable(GL_DEPTH_TEST);
      // The shapes are filled in the background colour to hide what lies behind them. The offset
      // pushes these fills slightly back, so that edges on their surface win the depth comparison.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.0f, 1.0f);
      Colour(view.background);
      CallList(ShapesPlain);
      glDisable(GL_POLYGON_OFFSET_FILL);
      Colour(view.edge);
      CallList(FacetEdges);
      CallList(SolidEdges);
      CallList(TextsFilled);
      break;
    // PlainState has switched lighting off, so this shows pure material colours. W3dFlat uses the
    // same list with lighting on.
    case W3dSolid:
      glEnable(GL_DEPTH_TEST);
      CallList(FilledFlat);
      break;
    case W3dFlat:
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_LIGHTING);
      glShadeModel(GL_FLAT);
      CallList(FilledFlat);
      break;
    // Method numbers not named above are drawn with smooth shading as well.
    default:
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_LIGHTING);
      glShadeModel(GL_SMOOTH);
      CallList(FilledSmooth);
      break;
  }
  // Each matrix is popped in its own mode, and glPopAttrib comes last because it also restores the
  // program's matrix mode.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void W3dHardcopy(int method) {
  if (!detail::HardcopyRunning()) {
    detail::SetError(ErrHardcopy);
    return;
  }
  detail::DrawOnHardcopy([method](const detail::Surface& page) {
    // At twice the resolution the picture has on a window, within what a framebuffer holds.
    const QRectF area = page.Area();
    const double scale = 2.0 / page.Pixel();
    const double larger = std::max(area.width(), area.height()) * scale;
    // If the longer side came to 8192 pixels, the factor would be 0.5 and that side 4096. Both
    // sides take the same factor, so the proportions hold.
    const double fit = larger > kLargestPrint ? kLargestPrint / larger : 1.0;
    const int width = std::max(1, static_cast<int>(std::lround(area.width() * scale * fit)));
    const int height = std::max(1, static_cast<int>(std::lround(area.height() * scale * fit)));
    const QImage picture = detail::RenderOffscreen(width, height, [method] { W3dRender(method); });
    if (picture.isNull()) return;  // no OpenGL: the error is set
    // The picture is stretched over the whole area, so a reduced one still fills its place on the
    // page, at a lower resolution.
    page.Painter().drawImage(area, picture);
  });
}

int W3dInfo(int item) {
  const int vertices = static_cast<int>(model.vertices.size());
  const int facets = static_cast<int>(model.facets.size());
  switch (item) {
    case W3dVertexCount: return vertices;
    case W3dFacetCount: return facets;
    case W3dVertexRoom: return std::max(model.vertex_room, vertices);
    case W3dFacetRoom: return std::max(model.facet_room, facets);
    default: return 0;
  }
}

// QSaveFile writes to a temporary file, and commit puts it in place of the old one. If opening,
// writing or committing fails, the result is false and a file already there keeps its contents.
bool W3dSave(const std::string& filename) {
  QSaveFile file(QString::fromStdString(filename));
  const QByteArray contents = QByteArray::fromStdString(ModelFile());
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
}

}  // namespace gui
