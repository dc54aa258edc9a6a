// Marching-cubes isosurfaces: the table of surface patches of the 256 cube
// configurations and the walk of the grid cube by cube.
//
// The table is built from the cube's geometry. For a configuration d of
// 0..127 the patch is traced face by face: a face crossed on two edges gives
// one segment, a face crossed on all four (two diagonal corners inside) gives
// two segments that cut off the corners of the smaller side (the inside ones
// unless more than four corners are inside); the segments join into closed
// polygons of crossed edges. Entry d holds these polygons grouped by kind,
// entry 255 - d the same patch cut into triangles. A few entries are stored
// with their own grouping and edge order, which consumers of the vertex
// stream rely on.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "latx_maps.h"

namespace latx_maps {

namespace {

constexpr int corner_position[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The corners of edges 1..12, the corner at coordinate 0 of the varying axis first.
constexpr int edge_corners[13][2] = {{0, 0}, {0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
// The faces of the cube, corners in cyclic order.
constexpr int face_corners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                    {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
// Points per group of each polygon kind 1..6.
constexpr int kind_points[7] = {0, 3, 4, 7, 10, 4, 7};

// Entries whose grouping and edge order are fixed.
struct fixed_entry {
  int number;
  int count;
  int kind;
  std::array<int, 12> edges;
};
constexpr fixed_entry fixed_entries[] = {
    {1, 1, 1, {1, 4, 9}},
    {3, 1, 2, {2, 4, 9, 10}},
    {5, 2, 1, {1, 4, 9, 2, 3, 12}},
    {7, 1, 3, {9, 10, 12, 3, 4, 9, 12}},
    {15, 1, 2, {9, 10, 12, 11}},
    {27, 2, 5, {2, 5, 10, 3, 8, 11, 3, 5}},
    {30, 1, 4, {5, 8, 9, 10, 11, 12, 1, 10, 11, 4}},
    {31, 1, 6, {5, 10, 8, 11, 12, 10, 8}},
    {39, 2, 5, {4, 5, 9, 3, 6, 3, 12, 5}},
    {55, 1, 6, {4, 8, 6, 12, 4, 3, 6}},
    {59, 1, 6, {2, 6, 8, 11, 3, 2, 8}},
    {60, 2, 2, {2, 4, 11, 12, 6, 8, 9, 10}},
    {67, 1, 3, {6, 7, 12, 2, 4, 9, 10}},
    {78, 2, 5, {4, 7, 11, 1, 6, 10, 1, 7}},
    {90, 4, 1, {1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11}},
    {114, 2, 5, {2, 7, 12, 1, 8, 9, 1, 7}},
    {127, 1, 1, {7, 8, 11}},
    {128, 1, 1, {7, 8, 11}},
    {135, 4, 1, {3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12}},
    {254, 1, 1, {1, 4, 9}},
};

bool inside(int d, int corner) { return ((d >> corner) & 1) != 0; }

int edge_between(int a, int b) {
  for (int e = 1; e <= 12; ++e)
    if ((edge_corners[e][0] == a && edge_corners[e][1] == b) || (edge_corners[e][0] == b && edge_corners[e][1] == a))
      return e;
  return 0;
}

using polygon = std::vector<int>;

// The closed polygons of crossed edges of configuration d.
std::vector<polygon> surface_polygons(int d) {
  const bool cut_inside = std::popcount(static_cast<unsigned>(d)) <= 4;
  std::array<std::vector<int>, 13> joined;  // the edges joined to each edge by a segment
  for (const auto& f : face_corners) {
    int face_edges[4];
    std::vector<int> crossed;
    for (int s = 0; s < 4; ++s) {
      face_edges[s] = edge_between(f[s], f[(s + 1) % 4]);
      if (inside(d, f[s]) != inside(d, f[(s + 1) % 4])) crossed.push_back(s);
    }
    const auto join = [&](int e1, int e2) {
      joined[e1].push_back(e2);
      joined[e2].push_back(e1);
    };
    if (crossed.size() == 2) {
      join(face_edges[crossed[0]], face_edges[crossed[1]]);
    } else if (crossed.size() == 4) {
      for (int s = 0; s < 4; ++s)
        if (inside(d, f[s]) == cut_inside) join(face_edges[(s + 3) % 4], face_edges[s]);
    }
  }
  std::vector<polygon> polygons;
  std::array<bool, 13> used{};
  for (int e = 1; e <= 12; ++e) {
    if (used[e] || joined[e].empty()) continue;
    polygon p{e};
    used[e] = true;
    for (int previous = 0, current = e;;) {
      const int next = joined[current][0] != previous ? joined[current][0] : joined[current][1];
      if (next == e) break;
      p.push_back(next);
      used[next] = true;
      previous = current;
      current = next;
    }
    polygons.push_back(p);
  }
  std::stable_sort(polygons.begin(), polygons.end(),
                   [](const polygon& a, const polygon& b) { return a.size() < b.size(); });
  return polygons;
}

// The triangles of a polygon, fanned from its first vertex.
void add_fan(const polygon& p, std::vector<int>& edges) {
  for (std::size_t k = 1; k + 1 < p.size(); ++k) edges.insert(edges.end(), {p[0], p[k], p[k + 1]});
}

// A pentagon cut along one diagonal: a triangle, then a quadrilateral.
void add_pentagon(const polygon& p, std::vector<int>& edges) {
  edges.insert(edges.end(), {p[0], p[1], p[2], p[2], p[3], p[4], p[0]});
}

void store(int number, int count, int kind, const std::vector<int>& edges) {
  for (int r = 1; r <= 14; ++r) Isosurface_Table(r, number) = 0;
  Isosurface_Table(1, number) = count;
  Isosurface_Table(2, number) = count > 0 ? kind : 0;
  for (std::size_t k = 0; k < edges.size() && k < 12; ++k) Isosurface_Table(static_cast<int>(k) + 3, number) = edges[k];
}

// The polygon-half entry of a patch: triangles (kind 1), quadrilaterals (2), a
// triangle and a quadrilateral or pentagon (3), two triangles and a
// quadrilateral (4); a hexagon is cut into triangles.
void store_polygons(int d, const std::vector<polygon>& polygons) {
  std::vector<std::size_t> sizes;
  for (const polygon& p : polygons) sizes.push_back(p.size());
  std::vector<int> edges;
  const bool all_quads = std::all_of(sizes.begin(), sizes.end(), [](std::size_t n) { return n == 4; });
  if (all_quads) {
    for (const polygon& p : polygons) edges.insert(edges.end(), p.begin(), p.end());
    store(d, static_cast<int>(polygons.size()), 2, edges);
  } else if (sizes == std::vector<std::size_t>{5}) {
    add_pentagon(polygons[0], edges);
    store(d, 1, 3, edges);
  } else if (sizes == std::vector<std::size_t>{3, 4}) {
    for (const polygon& p : polygons) edges.insert(edges.end(), p.begin(), p.end());
    store(d, 1, 3, edges);
  } else if (sizes == std::vector<std::size_t>{3, 5}) {
    edges.insert(edges.end(), polygons[0].begin(), polygons[0].end());
    add_pentagon(polygons[1], edges);
    store(d, 1, 4, edges);
  } else {
    for (const polygon& p : polygons) add_fan(p, edges);
    store(d, static_cast<int>(edges.size() / 3), 1, edges);
  }
}

// The corner values of the cube at (i, j, k) with edges s, indices wrapped into the grid.
std::array<float, 8> cube_values(const latx::barray3<float>& Rho, const std::array<int, 3>& n, int i, int j, int k,
                                 const std::array<int, 3>& s) {
  const auto wrap = [](int index, int size) { return ((index - 1) % size + size) % size + 1; };
  std::array<float, 8> v{};
  for (int c = 0; c < 8; ++c)
    v[c] = Rho(wrap(i + corner_position[c][0] * s[0], n[0]), wrap(j + corner_position[c][1] * s[1], n[1]),
               wrap(k + corner_position[c][2] * s[2], n[2]));
  return v;
}

}  // namespace

vec3<float> Edge_Midpoint(int Edge) {
  if (Edge < 1 || Edge > 12) return {0.0f, 0.0f, 0.0f};
  const int* a = corner_position[edge_corners[Edge][0]];
  const int* b = corner_position[edge_corners[Edge][1]];
  return {0.5f * static_cast<float>(a[0] + b[0]), 0.5f * static_cast<float>(a[1] + b[1]),
          0.5f * static_cast<float>(a[2] + b[2])};
}

vec3<float> Interpolated_Edge_Point(int Edge, float Level, float V0, float V1, float V2, float V3, float V4,
                                    float V5, float V6, float V7) {
  if (Edge < 1 || Edge > 12) return {0.0f, 0.0f, 0.0f};
  const float v[8] = {V0, V1, V2, V3, V4, V5, V6, V7};
  const int a = edge_corners[Edge][0];
  const int b = edge_corners[Edge][1];
  const float t = std::abs(v[b] - v[a]) <= 1.0e-5f ? 0.5f : (Level - v[a]) / (v[b] - v[a]);
  vec3<float> p{};
  for (int axis = 0; axis < 3; ++axis)
    p[axis] = static_cast<float>(corner_position[a][axis]) +
              t * static_cast<float>(corner_position[b][axis] - corner_position[a][axis]);
  return p;
}

int Cube_Configuration_Number(std::span<const int> Flags, bool TriangleMode) {
  int a = 0;
  for (std::size_t k = 0; k < 8 && k < Flags.size(); ++k) a += Flags[k] != 0 ? 1 << k : 0;
  if (TriangleMode) return a < 128 ? 255 - a : a;
  return a >= 128 ? 255 - a : a;
}

std::array<int, 8> Configuration_Corner_Flags(int Number) {
  std::array<int, 8> flags{};
  int rest = Number;
  for (int k = 7; k >= 0; --k) {
    flags[k] = rest / (1 << k);
    rest -= flags[k] * (1 << k);
  }
  return flags;
}

void Fill_Isosurface_Table() {
  if (!Isosurface_Table.allocated() || Isosurface_Table.lbound(2) != 0)
    Isosurface_Table.allocate(latx::bounds{1, 14}, latx::bounds{0, 255});
  store(0, 0, 0, {});
  store(255, 0, 0, {});
  for (int d = 1; d <= 127; ++d) {
    const std::vector<polygon> polygons = surface_polygons(d);
    store_polygons(d, polygons);
    std::vector<int> triangles;
    for (const polygon& p : polygons) add_fan(p, triangles);
    store(255 - d, static_cast<int>(triangles.size() / 3), 1, triangles);
  }
  for (const fixed_entry& f : fixed_entries) {
    const int n = f.count * kind_points[f.kind];
    store(f.number, f.count, f.kind, std::vector<int>(f.edges.begin(), f.edges.begin() + n));
  }
}

void Marching_Cubes_Isosurface(const latx::barray3<float>& Rho, const std::array<int, 3>& Grid, int NLevels,
                               std::span<const float> Levels, std::string_view Mode, std::span<int> Counts,
                               latx::barray2<float>& Points, std::optional<std::array<float, 6>> Box,
                               std::optional<std::array<int, 3>> Step) {
  Fill_Isosurface_Table();
  std::fill(Counts.begin(), Counts.end(), 0);
  const int levels = std::min({NLevels, static_cast<int>(Levels.size()), static_cast<int>(Counts.size())});
  if (levels < 1 || Grid[0] < 1 || Grid[1] < 1 || Grid[2] < 1) return;
  if (Points.extent(1) < 4 || Points.extent(2) < max_isosurface_points || Points.lbound(1) != 1 ||
      Points.lbound(2) != 1)
    Points.allocate(latx::bounds{1, 4}, latx::bounds{1, max_isosurface_points});

  const std::size_t first = std::min(Mode.find_first_not_of(' '), Mode.size());
  const std::string_view m = Mode.substr(first, 2);
  const bool triangle_mode = m == "TR" || m == "tr";
  const std::array<int, 3> s = Step.value_or(std::array<int, 3>{1, 1, 1});
  const std::array<float, 6> box = Box.value_or(std::array<float, 6>{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f});
  std::array<int, 3> lower{}, upper{};
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = std::min(box[2 * axis], box[2 * axis + 1]);
    const float hi = std::max(box[2 * axis], box[2 * axis + 1]);
    lower[axis] = static_cast<int>(std::lround(lo * static_cast<float>(Grid[axis]))) - 1;
    upper[axis] = static_cast<int>(std::lround(hi * static_cast<float>(Grid[axis]))) + 1;
  }

  int stored = 0;
  for (int l = 1; l <= levels; ++l) {
    const float level = Levels[static_cast<std::size_t>(l - 1)];
    for (int i = lower[0]; i <= upper[0]; i += std::max(s[0], 1))
      for (int j = lower[1]; j <= upper[1]; j += std::max(s[1], 1))
        for (int k = lower[2]; k <= upper[2]; k += std::max(s[2], 1)) {
          const std::array<float, 8> v = cube_values(Rho, Grid, i, j, k, s);
          int d = 0;
          for (int c = 0; c < 8; ++c)
            if (v[c] >= level) d |= 1 << c;
          if (triangle_mode ? d < 128 : d >= 128) d = 255 - d;
          const int groups = Isosurface_Table(1, d);
          const int kind = Isosurface_Table(2, d);
          int next_edge = 3;
          for (int g = 0; g < groups; ++g) {
            const int points = kind_points[kind];
            if (stored + points > max_isosurface_points) break;
            for (int q = 0; q < points; ++q) {
              const vec3<float> e = Edge_Midpoint(Isosurface_Table(next_edge++, d));
              ++stored;
              Points(1, stored) = (static_cast<float>(i - 1) + e[0] * static_cast<float>(s[0])) /
                                  static_cast<float>(Grid[0]);
              Points(2, stored) = (static_cast<float>(j - 1) + e[1] * static_cast<float>(s[1])) /
                                  static_cast<float>(Grid[1]);
              Points(3, stored) = (static_cast<float>(k - 1) + e[2] * static_cast<float>(s[2])) /
                                  static_cast<float>(Grid[2]);
              Points(4, stored) = static_cast<float>(kind);
              ++Counts[static_cast<std::size_t>(l - 1)];
            }
          }
        }
  }
}

}  // namespace latx_maps
