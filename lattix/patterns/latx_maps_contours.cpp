// Contour lines of a two-dimensional grid: each cell is cut into four
// triangles by its centre, whose value is the mean of the corners, and the
// contour within a triangle is the straight segment given by the signs of
// its three vertices.
#include <algorithm>
#include <array>

#include "latx_maps.h"

namespace latx_maps {

namespace {

// The segment case of a triangle by the signs (-1, 0, +1) of vertex 3, vertex 2
// and vertex 1, each index shifted by one: 0 none; 1 vertex 1 to 2; 2 vertex 2
// to 3; 3 vertex 3 to 1; 4 vertex 1 to side 2-3; 5 vertex 2 to side 3-1; 6
// vertex 3 to side 1-2; 7 side 1-2 to side 2-3; 8 side 2-3 to side 3-1; 9
// side 3-1 to side 1-2.
constexpr int cases[3][3][3] = {
    {{0, 0, 9}, {0, 1, 5}, {7, 4, 8}},
    {{0, 3, 6}, {2, 3, 2}, {6, 3, 0}},
    {{8, 4, 7}, {5, 1, 0}, {9, 0, 0}},
};

int sign(float h) { return h > 0.0f ? 1 : h < 0.0f ? -1 : 0; }

}  // namespace

float Contour_Crossing(int P1, int P2, const std::array<float, 5>& H, const std::array<float, 5>& C) {
  return (H[P2] * C[P1] - H[P1] * C[P2]) / (H[P2] - H[P1]);
}

void Trace_Contour_Lines(const latx::barray2<float>& D, int ILB, int IUB, int JLB, int JUB,
                         const latx::barray1<float>& X, const latx::barray1<float>& Y, std::span<const float> Z,
                         int NLevels, int& NPoints, latx::barray2<float>& Segments) {
  const int levels = std::min(NLevels, static_cast<int>(Z.size()));
  if (levels < 1 || Segments.extent(1) < 3) return;
  const int capacity = std::min(max_isosurface_points, Segments.ubound(2));
  for (int j = JUB - 1; j >= JLB; --j)
    for (int i = ILB; i <= IUB - 1; ++i) {
      const std::array<float, 4> corner{D(i, j), D(i + 1, j), D(i + 1, j + 1), D(i, j + 1)};
      const float low = *std::min_element(corner.begin(), corner.end());
      const float high = *std::max_element(corner.begin(), corner.end());
      if (high < Z[0] || low > Z[static_cast<std::size_t>(levels - 1)]) continue;
      // Vertex 0 is the centre of the cell, vertices 1 to 4 its corners.
      const std::array<float, 5> xh{0.5f * (X(i) + X(i + 1)), X(i), X(i + 1), X(i + 1), X(i)};
      const std::array<float, 5> yh{0.5f * (Y(j) + Y(j + 1)), Y(j), Y(j), Y(j + 1), Y(j + 1)};
      for (int l = 1; l <= levels; ++l) {
        const float z = Z[static_cast<std::size_t>(l - 1)];
        if (z < low || z > high) continue;
        std::array<float, 5> h{};
        for (int m = 1; m <= 4; ++m) h[m] = corner[m - 1] - z;
        h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
        for (int m = 1; m <= 4; ++m) {
          const int v1 = m, v2 = 0, v3 = m == 4 ? 1 : m + 1;
          const int c = cases[sign(h[v3]) + 1][sign(h[v2]) + 1][sign(h[v1]) + 1];
          if (c == 0) continue;
          const auto vertex = [&](int v) { return std::array<float, 2>{xh[v], yh[v]}; };
          const auto crossing = [&](int a, int b) {
            return std::array<float, 2>{Contour_Crossing(a, b, h, xh), Contour_Crossing(a, b, h, yh)};
          };
          std::array<float, 2> from{}, to{};
          switch (c) {
            case 1: from = vertex(v1); to = vertex(v2); break;
            case 2: from = vertex(v2); to = vertex(v3); break;
            case 3: from = vertex(v3); to = vertex(v1); break;
            case 4: from = vertex(v1); to = crossing(v2, v3); break;
            case 5: from = vertex(v2); to = crossing(v3, v1); break;
            case 6: from = vertex(v3); to = crossing(v1, v2); break;
            case 7: from = crossing(v1, v2); to = crossing(v2, v3); break;
            case 8: from = crossing(v2, v3); to = crossing(v3, v1); break;
            default: from = crossing(v3, v1); to = crossing(v1, v2); break;
          }
          if (NPoints > capacity - 2) continue;
          for (const auto& end : {from, to}) {
            ++NPoints;
            Segments(1, NPoints) = end[0];
            Segments(2, NPoints) = end[1];
            Segments(3, NPoints) = static_cast<float>(l);
          }
        }
      }
    }
}

}  // namespace latx_maps
