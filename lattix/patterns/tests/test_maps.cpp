// Density maps: interpolation, statistics, resampling and contour lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "latx_maps.h"

namespace {

namespace mp = latx_maps;

TEST(MapInterpolation, CornersMeansAndExtrapolation) {
  EXPECT_FLOAT_EQ(mp::Bilinear_Interpolation(0, 0, 1, 2, 3, 4), 1.0f);
  EXPECT_FLOAT_EQ(mp::Bilinear_Interpolation(1, 0, 1, 2, 3, 4), 3.0f);
  EXPECT_FLOAT_EQ(mp::Bilinear_Interpolation(0, 1, 1, 2, 3, 4), 2.0f);
  EXPECT_FLOAT_EQ(mp::Bilinear_Interpolation(1, 1, 1, 2, 3, 4), 4.0f);
  EXPECT_FLOAT_EQ(mp::Bilinear_Interpolation(0.5f, 0.5f, 1, 2, 3, 4), 2.5f);
  EXPECT_FLOAT_EQ(mp::Trilinear_Interpolation(0.3f, 0.7f, 0.1f, 5, 5, 5, 5, 5, 5, 5, 5), 5.0f);
  EXPECT_FLOAT_EQ(mp::Trilinear_Interpolation(1, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7), 5.0f);  // V101
  // A linear function of the offsets is reproduced everywhere, also outside the cube.
  const auto f = [](float x, float y, float z) { return 1.0f + 2.0f * x - 3.0f * y + 0.5f * z; };
  EXPECT_NEAR(mp::Trilinear_Interpolation(1.5f, -0.5f, 0.25f, f(0, 0, 0), f(0, 0, 1), f(0, 1, 0), f(0, 1, 1),
                                          f(1, 0, 0), f(1, 0, 1), f(1, 1, 0), f(1, 1, 1)),
              f(1.5f, -0.5f, 0.25f), 1e-5);
  EXPECT_FLOAT_EQ(mp::Linear_Interpolation(2.0f, 1.0f, 3.0f), 5.0f);
}

TEST(MapStatistics, ValuesAndEmptyMap) {
  latx::barray3<float> rho(2, 2, 2);
  rho.fill(2.0f);
  float maxv = 0, minv = 0, ave = 0, sigma = 9;
  mp::Density_Map_Statistics(rho, maxv, minv, ave, sigma);
  EXPECT_FALSE(mp::Map_Module_Error);
  EXPECT_EQ(maxv, 2.0f);
  EXPECT_EQ(minv, 2.0f);
  EXPECT_FLOAT_EQ(ave, 2.0f);
  EXPECT_EQ(sigma, 0.0f);
  // Values +-d about 0 have variance d^2: 0.00009 gives 0, 0.0004 gives 0.02.
  for (const auto& [d, expected] : {std::pair{0.0094868f, 0.0f}, std::pair{0.02f, 0.02f}}) {
    for (int k = 0; k < 8; ++k) rho.data()[k] = k % 2 ? d : -d;
    mp::Density_Map_Statistics(rho, maxv, minv, ave, sigma);
    EXPECT_NEAR(sigma, expected, 1e-6);
  }
  // A large nearly constant map keeps its mean and spread.
  latx::barray3<float> big(100, 100, 100);
  for (std::size_t k = 0; k < big.size(); ++k) big.data()[k] = 1000.0f + (k % 2 ? 0.5f : -0.5f);
  mp::Density_Map_Statistics(big, maxv, minv, ave, sigma);
  EXPECT_FLOAT_EQ(ave, 1000.0f);
  EXPECT_NEAR(sigma, 0.5f, 1e-5);

  latx::barray3<float> empty(0, 3, 3);
  maxv = 7;
  mp::Density_Map_Statistics(empty, maxv, minv, ave, sigma);
  EXPECT_TRUE(mp::Map_Module_Error);
  EXPECT_EQ(mp::Map_Module_Error_Mess.substr(0, 29), "Some dimension on Rho is zero");
  EXPECT_EQ(maxv, 7.0f);
}

// A map of n x n x n points holding a linear function of the fractional coordinates.
latx::barray3<float> ramp_map(int n) {
  latx::barray3<float> rho(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) rho(i, j, k) = static_cast<float>(100 * i + 10 * j + k);
  return rho;
}

TEST(MapResampling, BoxesAndSections) {
  const latx::barray3<float> rho = ramp_map(4);
  latx::barray3<float> ext;
  mp::Resample_Map_Box(rho, {4, 4, 4}, {0, 1, 0, 1, 0, 1}, ext);
  ASSERT_EQ(ext.extent(1), 5);
  EXPECT_EQ(ext(2, 3, 4), rho(2, 3, 4));
  EXPECT_EQ(ext(5, 3, 5), rho(1, 3, 1));
  // From 0.5 to 1.5 along x: the second half of the cell, then the first; 1.5 reduces to 0.5.
  mp::Resample_Map_Box(rho, {4, 4, 4}, {0.5f, 1.5f, 0, 1, 0, 1}, ext);
  EXPECT_FLOAT_EQ(ext(1, 1, 1), rho(3, 1, 1));
  EXPECT_FLOAT_EQ(ext(2, 1, 1), rho(4, 1, 1));
  EXPECT_FLOAT_EQ(ext(3, 1, 1), rho(1, 1, 1));
  EXPECT_FLOAT_EQ(ext(5, 1, 1), rho(3, 1, 1));
  // Half way between grid points the value is the mean of the two.
  mp::Resample_Map_Box(rho, {4, 4, 4}, {0.125f, 1.125f, 0, 1, 0, 1}, ext);
  EXPECT_FLOAT_EQ(ext(1, 2, 2), 0.5f * (rho(1, 2, 2) + rho(2, 2, 2)));

  latx::barray2<float> section;
  // Plane 1 through layer 2 along c: rows along a, columns along b, points on grid lines.
  mp::Interpolate_Map_Section(rho, {4, 4, 4}, 1, 2, {0, 0, 0.75f, 0.75f}, {4, 4}, section);
  EXPECT_FLOAT_EQ(section(3, 2), rho(3, 2, 2));
  mp::Interpolate_Map_Section(rho, {4, 4, 4}, 2, 3, {0.125f, 0, 0.125f, 0.75f}, {2, 4}, section);
  EXPECT_FLOAT_EQ(section(1, 4), 0.5f * (rho(3, 1, 4) + rho(3, 2, 4)));
  // Plane 3 with layer 0 uses layer 1.
  mp::Interpolate_Map_Section(rho, {4, 4, 4}, 3, 0, {0.25f, 0.5f, 0.5f, 0.75f}, {2, 2}, section);
  EXPECT_FLOAT_EQ(section(1, 1), rho(3, 1, 2));
}

TEST(ContourLines, CasesOfTheTriangles) {
  latx::barray2<float> d(2, 2);
  latx::barray1<float> x(2), y(2);
  x(1) = 0;
  x(2) = 1;
  y(1) = 0;
  y(2) = 1;
  latx::barray2<float> seg(3, mp::max_isosurface_points);
  const std::array<float, 1> level{5.0f};
  int n = 0;
  // Every corner on the level: the four sides of the cell.
  d.fill(5.0f);
  mp::Trace_Contour_Lines(d, 1, 2, 1, 2, x, y, level, 1, n, seg);
  EXPECT_EQ(n, 8);
  // Corner 1 above, the rest and the centre below: two segments meeting on the diagonal.
  d.fill(0.0f);
  d(1, 1) = 12.0f;
  n = 0;
  mp::Trace_Contour_Lines(d, 1, 2, 1, 2, x, y, level, 1, n, seg);
  ASSERT_EQ(n, 4);
  // Centre value 3: the diagonal crossing lies where 12 - 9 t reaches 5.
  const float t = 7.0f / 9.0f;
  EXPECT_NEAR(seg(1, 2), 0.5f * t, 1e-6);
  EXPECT_NEAR(seg(1, 3), 0.5f * t, 1e-6);
  EXPECT_NEAR(seg(2, 1), 0.0f, 1e-6);
  EXPECT_NEAR(seg(1, 1), 7.0f / 12.0f, 1e-6);
  EXPECT_EQ(seg(3, 1), 1.0f);
  // Capacity: with 149999 columns used nothing more is stored; with 149998 one segment.
  n = mp::max_isosurface_points - 1;
  mp::Trace_Contour_Lines(d, 1, 2, 1, 2, x, y, level, 1, n, seg);
  EXPECT_EQ(n, mp::max_isosurface_points - 1);
  n = mp::max_isosurface_points - 2;
  mp::Trace_Contour_Lines(d, 1, 2, 1, 2, x, y, level, 1, n, seg);
  EXPECT_EQ(n, mp::max_isosurface_points);
  EXPECT_FLOAT_EQ(mp::Contour_Crossing(1, 2, {0, -1, 3, 0, 0}, {0, 0, 4, 0, 0}), 1.0f);
}

// A segment of the contour output: its two ends and its level number.
struct Segment {
  float x1, y1, x2, y2;
  int level;
  bool operator==(const Segment&) const = default;
};

// The grid D(i, j) = X(i) + 2 Y(j): on a plane every contour end lies exactly on its level.
struct PlaneGrid {
  latx::barray2<float> d;
  latx::barray1<float> x, y;
  PlaneGrid(std::vector<float> xs, std::vector<float> ys)
      : d(static_cast<int>(xs.size()), static_cast<int>(ys.size())),
        x(static_cast<int>(xs.size())),
        y(static_cast<int>(ys.size())) {
    for (int i = 1; i <= x.extent(1); ++i) x(i) = xs[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= y.extent(1); ++j) y(j) = ys[static_cast<std::size_t>(j - 1)];
    for (int i = 1; i <= x.extent(1); ++i)
      for (int j = 1; j <= y.extent(1); ++j) d(i, j) = x(i) + 2.0f * y(j);
  }
  // The segments one call adds after `used` columns already taken.
  std::vector<Segment> trace(const std::vector<float>& levels, int used = 0) const {
    static latx::barray2<float> seg(3, mp::max_isosurface_points);
    for (int k = 1; k <= used; ++k) seg(1, k) = seg(2, k) = seg(3, k) = -9.0f;
    int n = used;
    mp::Trace_Contour_Lines(d, 1, x.extent(1), 1, y.extent(1), x, y, levels, static_cast<int>(levels.size()), n, seg);
    EXPECT_EQ((n - used) % 2, 0);
    for (int k = 1; k <= used; ++k) EXPECT_EQ(seg(3, k), -9.0f) << "column " << k << " was overwritten";
    std::vector<Segment> out;
    for (int k = used + 1; k < n; k += 2) {
      EXPECT_EQ(seg(3, k), seg(3, k + 1));
      out.push_back({seg(1, k), seg(2, k), seg(1, k + 1), seg(2, k + 1), static_cast<int>(seg(3, k))});
    }
    return out;
  }
};

std::vector<Segment> of_level(const std::vector<Segment>& all, int level) {
  std::vector<Segment> out;
  for (const Segment& s : all)
    if (s.level == level) out.push_back(s);
  return out;
}

TEST(ContourLines, SeveralLevelsInOneCall) {
  // A non-uniform grid of 3 x 2 cells; levels between, on and near grid values.
  const PlaneGrid g({0.0f, 1.0f, 2.5f, 3.0f}, {0.0f, 0.5f, 1.5f});
  const std::vector<float> levels{0.7f, 2.0f, 4.1f, 5.5f};
  const std::vector<Segment> all = g.trace(levels, 6);
  for (int l = 1; l <= 4; ++l) {
    const float z = levels[static_cast<std::size_t>(l - 1)];
    // The segments of one level are those of a call with that level alone, in the same order.
    std::vector<Segment> alone = g.trace({z});
    for (Segment& s : alone) s.level = l;
    const std::vector<Segment> mine = of_level(all, l);
    EXPECT_FALSE(mine.empty()) << z;
    EXPECT_EQ(mine, alone) << z;
    for (const Segment& s : mine) {
      EXPECT_NEAR(s.x1 + 2.0f * s.y1, z, 1e-5) << z;
      EXPECT_NEAR(s.x2 + 2.0f * s.y2, z, 1e-5) << z;
    }
  }
  // The rows of cells are taken from the top down: the first segment lies in the top row.
  ASSERT_FALSE(all.empty());
  EXPECT_GE(std::min(all.front().y1, all.front().y2), 0.5f);
}

TEST(ContourLines, LevelsMustAscend) {
  // Two cells: the left one spans 0..3, the right one 1..4.
  const PlaneGrid g({0.0f, 1.0f, 2.0f}, {0.0f, 1.0f});
  const std::vector<Segment> up = g.trace({1.5f, 3.5f});
  const std::vector<Segment> down = g.trace({3.5f, 1.5f});
  const auto in_right_cell = [](const Segment& s) { return s.x1 + s.x2 > 2.0f; };
  // Ascending: level 1.5 is traced in both cells, 3.5 only in the right one.
  EXPECT_FALSE(std::all_of(up.begin(), up.end(), in_right_cell));
  // Descending: the left cell lies below the first level and is skipped though it spans 1.5;
  // the right cell spans both ends of the list and gets both levels.
  EXPECT_TRUE(std::all_of(down.begin(), down.end(), in_right_cell));
  for (const auto& [z, l_up, l_down] : {std::tuple{1.5f, 1, 2}, std::tuple{3.5f, 2, 1}}) {
    std::vector<Segment> right_up;
    for (Segment s : of_level(up, l_up))
      if (in_right_cell(s)) {
        s.level = l_down;
        right_up.push_back(s);
      }
    EXPECT_FALSE(right_up.empty()) << z;
    EXPECT_EQ(of_level(down, l_down), right_up) << z;
  }
}

}  // namespace
