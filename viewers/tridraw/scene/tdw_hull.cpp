// The convex hull of a set of points, through Qhull, and its drawing.
#include "tdw_hull.h"

#include <GL/gl.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace tdw_hull {

namespace {

using tdw_elements::unit_vector;
using latx_math_3d::cross_product_sp;

vec3<float> minus(const vec3<float>& a, const vec3<float>& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The result is not a unit vector: its length is twice the triangle's area. Its direction follows
// the order of the corners, so exchanging c1 and c2 reverses it. The corners (0,0,0), (1,0,0),
// (0,1,0) give (0,0,1).
vec3<float> face_normal(const vec3<float>& c0, const vec3<float>& c1, const vec3<float>& c2) {
  return cross_product_sp(minus(c1, c0), minus(c2, c1));
}

// The cross product vanishes for points on one line and also when two of them coincide. The
// tolerance applies to its components, which are areas and not distances.
bool collinear(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c) {
  const vec3<float> n = cross_product_sp(minus(b, a), minus(c, a));
  return std::fabs(n[0]) < 1.0e-4f && std::fabs(n[1]) < 1.0e-4f && std::fabs(n[2]) < 1.0e-4f;
}

// Returns false in every case, so that a test can record its message and leave in one statement.
bool fail(const std::string& message) {
  hull_error = true;
  hull_message = message;
  return false;
}

// The tests before the hull: enough points, three consecutive ones (cyclically) not on one line, and
// a point off their plane.
bool hull_possible(const std::vector<vec3<float>>& p) {
  const int n = static_cast<int>(p.size());
  hull_error = false;
  // This must come before the index arithmetic below, which divides by n and reads three points.
  if (n < 4) return fail(" At least 4 points are required for 3D convex Hull");
  int q0 = 0;
  // The window of three points wraps around: with n = 5 and q0 = 4 it holds the points 4, 0 and 1.
  // After n windows the search ends, before p[n] could be read.
  while (collinear(p[q0], p[(q0 + 1) % n], p[(q0 + 2) % n]))
    if (++q0 == n) return fail("All points are colinear.");
  const int q1 = (q0 + 1) % n, q2 = (q0 + 2) % n;
  // The search for a point off the plane starts behind q2 and runs cyclically. It ends at q0 at
  // the latest, since the volume with one of the triangle's own corners is 0. With n = 4 and q0 =
  // 0 it tries point 3, then meets 0 and fails.
  for (int q3 = (q2 + 1) % n; std::fabs(hull_volume(p[q0], p[q1], p[q2], p[q3])) <= 1.0e-5f; q3 = (q3 + 1) % n)
    if (q3 == q0) return fail("The Hull is coplanar.");
  return true;
}

// The triangles of Qhull's triangulated hull, oriented by its outward facet normals.
bool qhull_triangles(const std::vector<vec3<float>>& p, std::vector<std::array<int, 3>>& faces) {
  // Qhull works on this flat x, y, z array and finds its point ids from it, so the order of p must
  // be kept and the array must outlive the hull.
  std::vector<coordT> coordinates;
  coordinates.reserve(3 * p.size());
  for (const vec3<float>& v : p) coordinates.insert(coordinates.end(), {v[0], v[1], v[2]});
  char* text = nullptr;
  std::size_t text_size = 0;
  // The text and its size are dependable only after the stream is flushed or closed, and the
  // buffer is then ours to free.
  FILE* messages = open_memstream(&text, &text_size);
  qhT qh_qh;
  qhT* qh = &qh_qh;
  // Qhull needs its state cleared before the first qh_new_qhull on it.
  qh_zero(qh, messages);
  // Qt splits facets with more than three vertices into triangles. Qhull takes the command as a
  // writable char pointer, hence the array.
  char options[] = "qhull Qt";
  // False leaves the ownership of the coordinates with the vector here.
  const int status = qh_new_qhull(qh, 3, static_cast<int>(p.size()), coordinates.data(), False, options, nullptr,
                                  messages);
  if (status == 0) {
    facetT* facet;
    // The Qhull macros use the names qh, facet, vertex and vertexp, so these variables cannot be
    // renamed freely. The vertex order of a facet does not settle its orientation; the corners are
    // therefore swapped when their normal points against the facet's own.
    FORALLfacets {
      std::array<int, 3> ids{};
      int k = 0;
      vertexT* vertex;
      vertexT** vertexp;
      FOREACHvertex_(facet->vertices) {
        // The count goes on past 3 without writing past ids, so that a facet with another number
        // of vertices is recognised and skipped.
        if (k < 3) ids[k] = qh_pointid(qh, vertex->point);
        ++k;
      }
      if (k != 3) continue;
      const vec3<float> n = face_normal(p[ids[0]], p[ids[1]], p[ids[2]]);
      if (n[0] * facet->normal[0] + n[1] * facet->normal[1] + n[2] * facet->normal[2] < 0.0) std::swap(ids[1], ids[2]);
      faces.push_back(ids);
    }
  }
  // Runs after a failure too. The long memory goes first, then qh_memfreeshort releases the short
  // blocks.
  qh_freeqhull(qh, !qh_ALL);
  int curlong = 0, totlong = 0;
  qh_memfreeshort(qh, &curlong, &totlong);
  // Closing completes the text for the copy below, and must wait until Qhull has finished with the
  // stream.
  std::fclose(messages);
  const std::string said = text ? std::string(text, text_size) : std::string();
  std::free(text);
  if (status != 0) return fail(" Qhull found no hull: " + said.substr(0, said.find('\n')));
  return true;
}

// The edges between two triangles whose unit normals differ by more than 0.01 in a component.
std::vector<std::array<int, 2>> true_edges(const std::vector<vec3<float>>& p,
                                           const std::vector<std::array<int, 3>>& faces) {
  // The smaller index comes first in the key, so the side 5-2 of one triangle and 2-5 of its
  // neighbour meet under {2, 5}.
  std::map<std::pair<int, int>, std::vector<int>> sides;
  for (std::size_t f = 0; f < faces.size(); ++f)
    for (int e = 0; e < 3; ++e) {
      const int a = faces[f][e], b = faces[f][(e + 1) % 3];
      sides[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(f));
    }
  std::vector<std::array<int, 2>> edges;
  for (const auto& [ends, adjacent] : sides) {
    if (adjacent.size() != 2) continue;
    // Unit length makes the comparison independent of the size of the triangles.
    const auto normal = [&](int f) {
      const std::array<int, 3>& t = faces[static_cast<std::size_t>(f)];
      return unit_vector(face_normal(p[t[0]], p[t[1]], p[t[2]]));
    };
    const vec3<float> u0 = normal(adjacent[0]), u1 = normal(adjacent[1]);
    // Of a cube's 18 triangle sides the 6 face diagonals drop out, as both normals are equal
    // there; the 12 cube edges join normals such as (0,0,1) and (1,0,0) and stay.
    if (std::fabs(u0[0] - u1[0]) > 0.01f || std::fabs(u0[1] - u1[1]) > 0.01f || std::fabs(u0[2] - u1[2]) > 0.01f)
      edges.push_back({ends.first, ends.second});
  }
  return edges;
}

}  // namespace

// The triple product of the corners seen from p, six times the signed volume of the tetrahedron.
// For the corners (0,0,0), (1,0,0), (0,1,0) with their normal along +z, p = (0,0,1) gives -1 and p
// = (0,0,-1) gives 1.
float hull_volume(const vec3<float>& c0, const vec3<float>& c1, const vec3<float>& c2, const vec3<float>& p) {
  const vec3<float> a = minus(c0, p), b = minus(c1, p), c = minus(c2, p);
  return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

Hull convex_hull(const std::vector<vec3<float>>& points) {
  Hull hull;
  // The order matters: hull_possible clears the old error and keeps flat sets away from Qhull.
  // After either failure the faces are still empty, which chull3D takes as the sign to draw
  // nothing.
  if (!hull_possible(points) || !qhull_triangles(points, hull.faces)) return hull;
  hull.edges = true_edges(points, hull.faces);
  return hull;
}

void chull3D(const std::vector<vec3<float>>& points, const tdw_elements::colour4& face_colour, bool draw_edges,
             const vec3<float>& edge_colour, float line_width) {
  // The hull is computed anew at each call, and its indices refer to the points passed here.
  const Hull hull = convex_hull(points);
  if (hull.faces.empty()) return;
  for (const std::array<int, 3>& f : hull.faces) {
    const vec3<float>& c0 = points[f[0]];
    const vec3<float>& c1 = points[f[1]];
    const vec3<float>& c2 = points[f[2]];
    const vec3<float> n = face_normal(c0, c1, c2);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, face_colour.data());
    glBegin(GL_TRIANGLES);
    glNormal3fv(n.data());
    glVertex3fv(c0.data());
    glVertex3fv(c1.data());
    glVertex3fv(c2.data());
    glEnd();
  }
  if (!draw_edges) return;
  // With lighting on, the lines would take the material and not glColor; the saved group brings
  // the lighting state back at the end.
  glPushAttrib(GL_LIGHTING_BIT);
  glDisable(GL_LIGHTING);
  glLineWidth(line_width);
  glColor3fv(edge_colour.data());
  for (const std::array<int, 2>& e : hull.edges) {
    glBegin(GL_LINES);
    glVertex3fv(points[e[0]].data());
    glVertex3fv(points[e[1]].data());
    glEnd();
  }
  glPopAttrib();
}

}  // namespace tdw_hull
