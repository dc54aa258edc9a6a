// Marching-cubes isosurfaces: the table checked against the cube geometry,
// the walk of the grid, and the surface of a spherical density.
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "latx_maps.h"

namespace {

namespace mp = latx_maps;
using Table = latx::barray2<int>;

constexpr int kind_points[7] = {0, 3, 4, 7, 10, 4, 7};
constexpr int edge_ends[13][2] = {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

// The edges of an entry, in table order.
std::vector<int> entry_edges(int d) {
  std::vector<int> edges;
  const int n = mp::Isosurface_Table(1, d) * kind_points[mp::Isosurface_Table(2, d)];
  for (int k = 0; k < n; ++k) edges.push_back(mp::Isosurface_Table(3 + k, d));
  return edges;
}

TEST(IsosurfaceTable, EveryEntryUsesExactlyTheCrossedEdges) {
  mp::Fill_Isosurface_Table();
  std::map<int, int> kinds;
  for (int d = 0; d <= 255; ++d) {
    const std::array<int, 8> inside = mp::Configuration_Corner_Flags(d);
    std::set<int> crossed;
    for (int e = 1; e <= 12; ++e)
      if (inside[edge_ends[e][0]] != inside[edge_ends[e][1]]) crossed.insert(e);
    const std::vector<int> edges = entry_edges(d);
    EXPECT_EQ(std::set<int>(edges.begin(), edges.end()), crossed) << "entry " << d;
    EXPECT_LE(edges.size(), 12u);
    const int count = mp::Isosurface_Table(1, d);
    const int kind = mp::Isosurface_Table(2, d);
    if (d >= 128) {
      EXPECT_TRUE(kind == 1 || count == 0) << "entry " << d;
    }
    if (d < 128 && count > 0) ++kinds[kind];
    EXPECT_EQ(mp::Cube_Configuration_Number(inside, false), d < 128 ? d : 255 - d);
    EXPECT_EQ(mp::Cube_Configuration_Number(inside, true), d >= 128 ? d : 255 - d);
  }
  EXPECT_EQ(kinds, (std::map<int, int>{{1, 45}, {2, 18}, {3, 45}, {4, 12}, {5, 4}, {6, 3}}));
  EXPECT_EQ(entry_edges(7), (std::vector<int>{9, 10, 12, 3, 4, 9, 12}));
  EXPECT_EQ(entry_edges(27), (std::vector<int>{2, 5, 10, 3, 8, 11, 3, 5}));
  EXPECT_EQ(entry_edges(31), (std::vector<int>{5, 10, 8, 11, 12, 10, 8}));
  EXPECT_EQ(entry_edges(135), (std::vector<int>{3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12}));
  EXPECT_EQ(mp::Edge_Midpoint(12), (mp::vec3<float>{1.0f, 1.0f, 0.5f}));
  EXPECT_EQ(mp::Edge_Midpoint(13), (mp::vec3<float>{0.0f, 0.0f, 0.0f}));
  // The crossing measured from the corner at coordinate 0, whichever value is higher.
  EXPECT_EQ(mp::Interpolated_Edge_Point(3, 1.0f, 0, 0, 0, 4, 0, 0, 0, 0), (mp::vec3<float>{0.75f, 1.0f, 0.0f}));
  EXPECT_EQ(mp::Interpolated_Edge_Point(10, 1.0f, 0, 4, 0, 0, 0, 0, 0, 0), (mp::vec3<float>{1.0f, 0.0f, 0.75f}));
  EXPECT_EQ(mp::Interpolated_Edge_Point(1, 1.0f, 2, 2, 0, 0, 0, 0, 0, 0), (mp::vec3<float>{0.5f, 0.0f, 0.0f}));
}

struct surface {
  std::array<int, 2> counts{};
  latx::barray2<float> points;
};

surface walk(const latx::barray3<float>& rho, std::vector<float> levels, const char* mode,
             std::optional<std::array<float, 6>> box = {}) {
  surface s;
  const std::array<int, 3> grid{rho.extent(1), rho.extent(2), rho.extent(3)};
  mp::Marching_Cubes_Isosurface(rho, grid, static_cast<int>(levels.size()), levels, mode, s.counts, s.points, box);
  return s;
}

TEST(MarchingCubes, SinglePointLevelsModesAndBoxes) {
  latx::barray3<float> rho(6, 6, 6);
  rho(1, 1, 1) = 1.0f;
  // A level above the maximum, or at or below the minimum, gives no surface.
  EXPECT_EQ(walk(rho, {2.0f, 0.0f}, "TT").counts, (std::array<int, 2>{0, 0}));
  // A lone point at index 1: four cube starts per axis have it as a corner (-1..7 wrap onto 0, 1, 6, 7).
  const surface s = walk(rho, {0.5f}, "  tr");
  EXPECT_EQ(s.counts[0], 64 * 3);
  for (int p = 1; p <= s.counts[0]; ++p) EXPECT_EQ(s.points(4, p), 1.0f);
  EXPECT_EQ(walk(rho, {0.5f}, "Tr").counts[0], 64 * 3);
  // The x limits are the smaller and the larger of the two values.
  EXPECT_EQ(walk(rho, {0.5f}, "TT", std::array<float, 6>{0.5f, 0, 0, 1, 0, 1}).counts[0],
            walk(rho, {0.5f}, "TT", std::array<float, 6>{0, 0.5f, 0, 1, 0, 1}).counts[0]);
  EXPECT_EQ(walk(rho, {0.5f}, "TT", std::array<float, 6>{0, 0.5f, 0, 1, 0, 1}).counts[0], 32 * 3);
}

TEST(MarchingCubes, CapacityKeepsWholeGroups) {
  latx::barray3<float> rho(48, 48, 48);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  for (float& v : rho) v = uniform(random);
  const surface s = walk(rho, {0.5f, 0.3f}, "TR");
  EXPECT_EQ(s.counts[0] + s.counts[1], mp::max_isosurface_points);
  EXPECT_EQ(s.counts[0] % 3, 0);
  EXPECT_EQ(s.counts[1] % 3, 0);
}

// Grid units of a vertex (twice the fraction times the grid size, an integer per axis).
std::array<int, 3> vertex_key(const latx::barray2<float>& p, int column, int n) {
  std::array<int, 3> key{};
  for (int a = 0; a < 3; ++a) key[a] = static_cast<int>(std::lround(2.0f * p(a + 1, column) * n));
  return key;
}

TEST(MarchingCubes, SphereOfAGaussianDensityIsClosedWithItsArea) {
  // rho = exp(-r^2 / 2 s^2) about the centre of a cubic cell of 10 A; the level of radius 3 A.
  constexpr int n = 48;
  constexpr double a = 10.0, s = 1.5, r0 = 3.0;
  latx::barray3<float> rho(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double dx = a * ((i - 1.0) / n - 0.5), dy = a * ((j - 1.0) / n - 0.5), dz = a * ((k - 1.0) / n - 0.5);
        rho(i, j, k) = static_cast<float>(std::exp(-(dx * dx + dy * dy + dz * dz) / (2 * s * s)));
      }
  const float level = static_cast<float>(std::exp(-r0 * r0 / (2 * s * s)));
  const surface surf = walk(rho, {level}, "TR");
  const int nv = surf.counts[0];
  ASSERT_GT(nv, 3000);
  ASSERT_LT(nv, mp::max_isosurface_points);

  // Closed: every edge of the triangle mesh is shared by exactly two triangles, and V - E + F = 2.
  std::map<std::pair<std::array<int, 3>, std::array<int, 3>>, int> edges;
  std::set<std::array<int, 3>> vertices;
  for (int t = 0; t < nv / 3; ++t)
    for (int c = 0; c < 3; ++c) {
      std::array<int, 3> u = vertex_key(surf.points, 3 * t + c + 1, n);
      std::array<int, 3> v = vertex_key(surf.points, 3 * t + (c + 1) % 3 + 1, n);
      ASSERT_NE(u, v);
      vertices.insert(u);
      ++edges[std::minmax(u, v)];
    }
  for (const auto& [edge, count] : edges) ASSERT_EQ(count, 2);
  EXPECT_EQ(static_cast<long>(vertices.size()) - static_cast<long>(edges.size()) + nv / 3, 2);

  // Area with the vertices moved to the linear crossing on their edges.
  const auto value = [&](std::array<int, 3> g) {
    for (int& c : g) c = ((c % n) + n) % n + 1;
    return rho(g[0], g[1], g[2]);
  };
  const auto crossing = [&](int column) {
    const std::array<int, 3> key = vertex_key(surf.points, column, n);
    std::array<int, 3> origin{};
    int axis = 0;
    for (int c = 0; c < 3; ++c) {
      origin[c] = static_cast<int>(std::floor(key[c] / 2.0));
      if (key[c] % 2 != 0) axis = c;
    }
    std::array<int, 3> next = origin;
    ++next[axis];
    const int edge = axis == 0 ? 1 : axis == 1 ? 4 : 9;
    float v[8] = {};
    v[0] = value(origin);
    v[axis == 0 ? 1 : axis == 1 ? 3 : 4] = value(next);
    const mp::vec3<float> e = mp::Interpolated_Edge_Point(edge, level, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    std::array<double, 3> x{};
    for (int c = 0; c < 3; ++c) x[c] = a * (origin[c] + e[c]) / n;
    return x;
  };
  double area = 0.0;
  for (int t = 0; t < nv / 3; ++t) {
    const auto p = crossing(3 * t + 1), q = crossing(3 * t + 2), r = crossing(3 * t + 3);
    const std::array<double, 3> u{q[0] - p[0], q[1] - p[1], q[2] - p[2]}, w{r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2], cz = u[0] * w[1] - u[1] * w[0];
    area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
  }
  EXPECT_NEAR(area / (4.0 * std::numbers::pi * r0 * r0), 1.0, 0.01);

  // The polygon mode crosses the same edges.
  const surface poly = walk(rho, {level}, "TT");
  std::set<std::array<int, 3>> poly_vertices;
  for (int p = 1; p <= poly.counts[0]; ++p) poly_vertices.insert(vertex_key(poly.points, p, n));
  EXPECT_EQ(poly_vertices, vertices);
}

}  // namespace
