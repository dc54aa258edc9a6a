// The convex hull of the coordination polyhedra: the triangles of the hull
// of a set of points, each counterclockwise seen from outside, and its true
// edges (those between two triangles that do not lie in one plane), drawn
// with OpenGL as lit triangles and, on request, lines. The geometry is
// Qhull's; the points that lie inside the hull, or again on a point given
// before, are not among its vertices.
#ifndef TDW_HULL_H
#define TDW_HULL_H

#include <array>
#include <string>
#include <vector>

#include "latx_math_3d.h"
#include "tdw_elements.h"

namespace tdw_hull {

using latx_math_3d::vec3;

// A hull: triangles and true edges, as indices (from 0) of the points.
struct Hull {
  std::vector<std::array<int, 3>> faces;  // (c1 - c0) x (c2 - c1) points outwards
  std::vector<std::array<int, 2>> edges;
};

// The module's error state: raised by the last call that could build no hull, cleared by each call
// that gets past its count of points; the message keeps the text of the last failure.
inline bool hull_error = false;
inline std::string hull_message = "No error in chull3D";

// The hull of the points (Cartesian); empty, with the error raised, for fewer than four points, points on
// one line or points in one plane.
Hull convex_hull(const std::vector<vec3<float>>& points);
// Draws the hull of the points: its triangles in the face colour (front and back, ambient and diffuse)
// and, with draw_edges, its true edges unlit in the edge colour and line width. Nothing when there is no
// hull.
void chull3D(const std::vector<vec3<float>>& points, const tdw_elements::colour4& face_colour, bool draw_edges,
             const vec3<float>& edge_colour, float line_width);
// The signed volume term of a triangle and a point: negative when the point lies outside the triangle's
// side of the hull.
float hull_volume(const vec3<float>& c0, const vec3<float>& c1, const vec3<float>& c2, const vec3<float>& p);

}  // namespace tdw_hull

#endif
