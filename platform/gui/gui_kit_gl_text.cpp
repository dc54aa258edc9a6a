// Solid text for OpenGL: the outlines of a text in one of the kit's font
// families, filled by GLU's tessellator into the faces of solid letters with
// walls between them, and drawn by WglTextString.

#include "gui_kit_gl_internal.h"
#include "gui_kit_internal.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <list>
#include <map>
#include <tuple>

namespace gui {
namespace {

// Turns a string into a mesh of triangles and draws it with immediate-mode OpenGL. A text passes
// from a Qt font to flattened outlines, through GLU's tessellator to filled triangles, and then to
// a solid with its base at z = 0 and its face at z = thickness. Solids are kept by family, text
// and thickness, so drawing the same string again skips all of that work. The family and thickness
// set by WglTextFont are shared state read by each WglTextString, so the font must be set before
// its text is drawn.
constexpr double kFontPixels = 256.0;  // the size the outlines are taken at; one unit of the text

struct TextFont {
  int family = GlFontSans;
  double thickness = 0.0;
};

TextFont text_font;

QFont FontOf(int family) {
  QFont font;
  switch (family) {
    case GlFontFixed:
      font.setFamily(detail::FixedFamily());
      font.setStyleHint(QFont::TypeWriter);
      break;
    case GlFontSerif:
      font.setFamily(detail::SerifFamily());
      font.setStyleHint(QFont::Serif);
      break;
    case GlFontSymbol:
      font.setFamily(detail::FamilyFor("Symbol"));
      break;
    default:
      font.setFamily(detail::SansFamily());
      font.setStyleHint(QFont::SansSerif);
      break;
  }
  // A size in pixels, not points, keeps the outlines independent of the screen's resolution, so
  // dividing by kFontPixels gives fractions of the font size.
  font.setPixelSize(static_cast<int>(kFontPixels));
  return font;
}

using Point = std::array<double, 2>;
using Contour = std::vector<Point>;

// The shoelace sum, positive for a counter-clockwise contour with y upwards. The modulo joins the
// last point to the first: (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1.0.
double SignedArea(const Contour& contour) {
  double twice = 0.0;
  for (std::size_t i = 0; i < contour.size(); ++i) {
    const Point& p = contour[i];
    const Point& q = contour[(i + 1) % contour.size()];
    twice += p[0] * q[1] - q[0] * p[1];
  }
  return 0.5 * twice;
}

// The closed outlines of a text, in units of the font's size with y upwards.
std::vector<Contour> Outlines(const QFont& font, const QString& text, bool& nonzero) {
  QPainterPath path;
  path.addText(0.0, 0.0, font, text);
  nonzero = path.fillRule() == Qt::WindingFill;
  std::vector<Contour> contours;
  for (const QPolygonF& polygon : path.toSubpathPolygons()) {
    Contour contour;
    // Qt's y runs downwards, hence the sign: (128, -64) becomes (0.5, 0.25).
    for (const QPointF& p : polygon) contour.push_back({p.x() / kFontPixels, -p.y() / kFontPixels});
    // Later loops close a contour by wrapping round, so a repeated first point would only add an
    // edge of no length. Fewer than three points enclose nothing and are dropped.
    if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();
    if (contour.size() >= 3) contours.push_back(std::move(contour));
  }
  return contours;
}

// What GLU's tessellator hands back: the corners of triangles, three by three.
struct Tessellation {
  std::vector<Point> corners;
  // A list, because GLU keeps the addresses OnCombine gives it and a growing vector would move the
  // points.
  std::list<Point> made;  // points the tessellator made where outlines cross
};

void GLAPIENTRY OnVertex(void* vertex, void* data) {
  static_cast<Tessellation*>(data)->corners.push_back(*static_cast<const Point*>(vertex));
}

void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  auto* tessellation = static_cast<Tessellation*>(data);
  tessellation->made.push_back({coords[0], coords[1]});
  *out = &tessellation->made.back();
}

void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}  // its presence makes the tessellator give triangles only

// The triangles that fill the outlines, by the fill rule.
std::vector<Point> Fill(const std::vector<Contour>& contours, bool nonzero) {
  Tessellation tessellation;
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, nonzero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  gluTessNormal(tess, 0.0, 0.0, 1.0);
  // Filled completely before GLU sees any of it, so that no growth moves coordinates while the
  // polygon is open. The index next below relies on the same order of contours and points.
  std::vector<std::array<GLdouble, 3>> coords;
  for (const Contour& contour : contours)
    for (const Point& p : contour) coords.push_back({p[0], p[1], 0.0});
  gluTessBeginPolygon(tess, &tessellation);
  std::size_t next = 0;
  for (const Contour& contour : contours) {
    gluTessBeginContour(tess);
    for (std::size_t i = 0; i < contour.size(); ++i, ++next)
      gluTessVertex(tess, coords[next].data(), const_cast<Point*>(&contour[i]));
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  // MakeSolid reads three corners at a time, so an incomplete last triangle is cut off: 7 corners
  // become 6.
  tessellation.corners.resize(tessellation.corners.size() / 3 * 3);
  return tessellation.corners;
}

void AddTriangle(std::vector<detail::SolidVertex>& triangles, const std::array<std::array<double, 3>, 3>& corners,
                 const std::array<float, 3>& normal) {
  const auto& [a, b, c] = corners;
  // The triangle's cross product along the normal. When it is negative the corners run clockwise
  // seen from the normal's side, and b and c are swapped. For a base triangle (0,0), (1,0), (0,1)
  // with normal z = -1 it is -1, so a, c, b are stored.
  const double turn = ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) * normal[2] +
                      ((b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1])) * normal[0] +
                      ((b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2])) * normal[1];
  const auto corner = [&](const std::array<double, 3>& p) {
    triangles.push_back({{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}, normal});
  };
  corner(a);
  if (turn >= 0.0) {
    corner(b);
    corner(c);
  } else {
    corner(c);
    corner(b);
  }
}

detail::TextSolid MakeSolid(int family, const std::string& text, double thickness) {
  const QFont font = FontOf(family);
  const QString shown = QString::fromStdString(text);
  const QFontMetricsF metrics(font);
  detail::TextSolid solid{.advance = metrics.horizontalAdvance(shown) / kFontPixels,
                          .cap_height = metrics.capHeight() / kFontPixels,
                          .average_width = metrics.averageCharWidth() / kFontPixels};
  bool nonzero = true;
  const std::vector<Contour> contours = Outlines(font, shown, nonzero);
  const std::vector<Point> filled = Fill(contours, nonzero);
  // The base, the walls and last the face, so that without a depth test the face is seen.
  const auto fill = [&](double z, const std::array<float, 3>& normal) {
    for (std::size_t i = 0; i < filled.size(); i += 3) {
      const auto at = [&](std::size_t k) { return std::array<double, 3>{filled[k][0], filled[k][1], z}; };
      AddTriangle(solid.triangles, {at(i), at(i + 1), at(i + 2)}, normal);
    }
  };
  // Flat text is a single face looking up z. A text without outlines, such as a space, ends here
  // too, with no triangles but with its metrics set.
  if (thickness <= 0.0 || contours.empty()) {
    fill(0.0, {0.0f, 0.0f, 1.0f});
    return solid;
  }
  fill(0.0, {0.0f, 0.0f, -1.0f});
  // The walls face away from the letters: to the right of an outline that runs as the largest
  // (an outer one) does counter-clockwise, the holes running the other way.
  const Contour* largest = &contours.front();
  for (const Contour& contour : contours)
    if (std::abs(SignedArea(contour)) > std::abs(SignedArea(*largest))) largest = &contour;
  // For a counter-clockwise largest outline, the edge (0,0) to (1,0) gets the normal (0,-1), away
  // from the letter above it. A clockwise one flips the sign for all contours.
  const double outward = SignedArea(*largest) > 0.0 ? 1.0 : -1.0;
  for (const Contour& contour : contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const Point& p = contour[i];
      const Point& q = contour[(i + 1) % contour.size()];
      const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
      if (length == 0.0) continue;
      const std::array<float, 3> normal = {static_cast<float>(outward * (q[1] - p[1]) / length),
                                           static_cast<float>(-outward * (q[0] - p[0]) / length), 0.0f};
      const std::array<double, 3> p0 = {p[0], p[1], 0.0}, q0 = {q[0], q[1], 0.0};
      const std::array<double, 3> p1 = {p[0], p[1], thickness}, q1 = {q[0], q[1], thickness};
      // The wall's rectangle is split along the diagonal p0 to q1; AddTriangle settles the order
      // of the corners.
      AddTriangle(solid.triangles, {p0, q0, q1}, normal);
      AddTriangle(solid.triangles, {p0, q1, p1}, normal);
    }
  }
  fill(thickness, {0.0f, 0.0f, 1.0f});
  return solid;
}

}  // namespace

const detail::TextSolid& detail::TextSolidOf(int family, const std::string& text, double thickness) {
  // Entries are never removed and a map does not move its nodes, so returned references stay valid
  // as more texts are added. Each distinct text or thickness adds an entry, which matters for text
  // that changes constantly.
  static std::map<std::tuple<int, std::string, double>, TextSolid> made;
  const auto key = std::make_tuple(family, text, thickness);
  auto found = made.find(key);
  if (found == made.end()) found = made.emplace(key, MakeSolid(family, text, thickness)).first;
  return found->second;
}

int detail::TextFamily() { return text_font.family; }

void detail::ResetTextFont() { text_font = {}; }

// A negative thickness becomes 0, which MakeSolid treats as flat text.
void WglTextFont(int family, double thickness) { text_font = {family, std::max(0.0, thickness)}; }

void WglTextString(const std::string& text) {
  // Qt's fonts need the application object, so without one nothing is drawn.
  if (!QGuiApplication::instance() || text.empty()) return;
  const detail::TextSolid& solid = detail::TextSolidOf(text_font.family, text, text_font.thickness);
  // Saves what the lines below change: the current normal, the enable flags and the colour
  // material settings. The matrices are left alone, so the caller moves on by the advance itself.
  glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
  // The stored normals have unit length; a scaling modelview matrix would otherwise alter the
  // lighting.
  glEnable(GL_NORMALIZE);
  // Chosen before the enabling, so that the current colour goes only into these material
  // parameters.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glBegin(GL_TRIANGLES);
  for (const detail::SolidVertex& corner : solid.triangles) {
    glNormal3fv(corner.normal.data());
    glVertex3fv(corner.position.data());
  }
  glEnd();
  glPopAttrib();
}

}  // namespace gui
