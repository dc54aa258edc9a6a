// Density peak search: local maxima of a map scaled to integers, taken in
// bands of falling height, refined between grid points, moved into the
// asymmetric unit and kept when no symmetry image of a peak already found
// lies close to them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "latx_geometry.h"
#include "latx_maps.h"
#include "latx_math_general.h"

namespace latx_maps {

namespace sym = latx_crystallographic_symmetry;
using latx_crystal_metrics::Cell_Type;

namespace {

constexpr float duplicate_distance = 0.25f;

float reduced(float x) { return latx_math_general::modulo_lat(x); }

vec3<float> reduced(const vec3<float>& x) { return {reduced(x[0]), reduced(x[1]), reduced(x[2])}; }

// One index moved back into 1..n when it lies one step outside.
int folded(int i, int n) { return i < 1 ? i + n : i > n ? i - n : i; }

// The image of x by the first operator that brings it into the asymmetric
// unit (upper limits with a tolerance of 1e-5), else by the last operator.
vec3<float> asymmetric_image(const vec3<float>& x, const sym::Space_Group_Type& SpG) {
  vec3<float> image = x;
  for (int k = 1; k <= SpG.Multiplicity; ++k) {
    image = reduced(sym::applyso(SpG.SymOp(k), x));
    bool in = true;
    for (int a = 0; a < 3; ++a)
      in = in && image[a] >= SpG.Asym_Unit(a + 1, 1) && image[a] <= SpG.Asym_Unit(a + 1, 2) + 1.0e-5f;
    if (in) return image;
  }
  return image;
}

// True when a symmetry image of one of the first count peaks lies within the
// duplicate distance of x.
bool duplicate(const vec3<float>& x, const sym::Space_Group_Type& SpG, const Cell_Type& Cell, int count,
               const latx::barray2<float>& Peaks) {
  for (int p = 1; p <= count; ++p) {
    const vec3<float> stored{Peaks(1, p), Peaks(2, p), Peaks(3, p)};
    for (int k = 1; k <= SpG.Multiplicity; ++k)
      if (latx_geometry::Distance_Fractional(x, reduced(sym::applyso(SpG.SymOp(k), stored)), Cell) <=
          duplicate_distance)
        return true;
  }
  return false;
}

void store_peak(latx::barray2<float>& Peaks, int column, const vec3<float>& x, float value) {
  for (int a = 0; a < 3; ++a) Peaks(a + 1, column) = x[a];
  Peaks(4, column) = value;
}

// True when W(i, j, k) is a local maximum over its 18 nearest neighbours:
// strictly above those earlier in storage order, not below the later ones.
bool local_maximum(const latx::barray3<int>& W, int i, int j, int k, int v) {
  const int na = W.extent(1), nb = W.extent(2), nc = W.extent(3);
  const auto w = [&](int di, int dj, int dk) { return W(folded(i + di, na), folded(j + dj, nb), folded(k + dk, nc)); };
  constexpr int earlier[9][3] = {{-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {0, 0, -1},
                                 {-1, 0, -1}, {1, 0, -1}, {0, -1, -1}, {0, 1, -1}};
  constexpr int later[9][3] = {{1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1},
                               {-1, 0, 1}, {1, 0, 1}, {0, -1, 1}, {0, 1, 1}};
  for (const auto& o : earlier)
    if (!(v > w(o[0], o[1], o[2]))) return false;
  for (const auto& o : later)
    if (!(v >= w(o[0], o[1], o[2]))) return false;
  return true;
}

// The scan range of one axis over the asymmetric unit.
void scan_range(float lo, float hi, int n, int& first, int& last) {
  first = static_cast<int>(std::lround(lo * static_cast<float>(n))) + (lo >= 0.0f ? 1 : 0);
  last = std::min(static_cast<int>(std::lround(hi * static_cast<float>(n))) + 1, n);
}

}  // namespace

vec3<float> Refine_Peak_Position(const latx::barray3<int>& W, int i, int j, int k) {
  const int n[3] = {W.extent(1), W.extent(2), W.extent(3)};
  const auto f = [&](int dx, int dy, int dz) {
    const int v = W(folded(i + dx, n[0]), folded(j + dy, n[1]), folded(k + dz, n[2]));
    return std::log(static_cast<double>(std::max(1, v)));
  };
  // The value at offset o along the axes a and b, zero along the third.
  const auto at = [&](int a, int oa, int b, int ob) {
    int o[3] = {0, 0, 0};
    o[a] = oa;
    o[b] = ob;
    return f(o[0], o[1], o[2]);
  };
  double g[3];
  double H[3][3];
  const double centre = f(0, 0, 0);
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    double plus = at(a, 1, b, 0), minus = at(a, -1, b, 0);
    for (int s = -1; s <= 1; s += 2) {
      plus += at(a, 1, b, s) + at(a, 1, c, s);
      minus += at(a, -1, b, s) + at(a, -1, c, s);
    }
    g[a] = (plus - minus) / 10.0;
    double off_axis_faces = 0.0, zero_offset_edges = 0.0, axis_edges = 0.0;
    for (int s = -1; s <= 1; s += 2) {
      off_axis_faces += at(b, s, c, 0) + at(c, s, b, 0);
      for (int t = -1; t <= 1; t += 2) {
        zero_offset_edges += at(b, s, c, t);
        axis_edges += at(a, s, b, t) + at(a, s, c, t);
      }
    }
    H[a][a] = (at(a, 1, b, 0) + at(a, -1, b, 0) - 10.0 * centre - 6.0 * off_axis_faces - 2.0 * zero_offset_edges +
               5.0 * axis_edges) /
              21.0;
  }
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3;
    H[a][b] = H[b][a] = (at(a, 1, b, 1) - at(a, 1, b, -1) - at(a, -1, b, 1) + at(a, -1, b, -1)) / 4.0;
  }
  // d = -H^-1 g by Cramer's rule; a shift beyond one interval (or none) is no refinement.
  const auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double det = det3(H);
  double d[3] = {0.0, 0.0, 0.0};
  bool shifted = det != 0.0;
  for (int a = 0; a < 3 && shifted; ++a) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] = c == a ? -g[r] : H[r][c];
    d[a] = det3(m) / det;
    shifted = std::isfinite(d[a]) && std::abs(d[a]) <= 1.0;
  }
  if (!shifted) d[0] = d[1] = d[2] = 0.0;
  const int index[3] = {i, j, k};
  vec3<float> x{};
  for (int a = 0; a < 3; ++a) {
    x[a] = reduced(static_cast<float>((index[a] - 1 + d[a]) / n[a]));
    if (x[a] < 0.001f || x[a] > 0.999f) x[a] = 0.0f;
  }
  return x;
}

void Add_Unique_Peak(const Peak_Candidate& Candidate, const sym::Space_Group_Type& SpG, const Cell_Type& Cell,
                     int& Count, latx::barray2<float>& Peaks) {
  const vec3<float> image = asymmetric_image(Candidate.x, SpG);
  if (Count > 0 && duplicate(image, SpG, Cell, Count, Peaks)) return;
  if (Peaks.extent(1) < 4 || Peaks.extent(2) < Count + 1) return;
  ++Count;
  store_peak(Peaks, Count, image, Candidate.value);
}

void Search_Density_Peaks(const latx::barray3<float>& Rho, const sym::Space_Group_Type& SpG, const Cell_Type& Cell,
                          int& NPeaks, latx::barray2<float>& Peaks, std::optional<bool> AbsoluteValues) {
  clear_err_maps();
  const int wanted = NPeaks;
  if (Peaks.extent(1) < 4 || Peaks.extent(2) < wanted || Peaks.lbound(1) != 1 || Peaks.lbound(2) != 1)
    Peaks.allocate(latx::bounds{1, 4}, latx::bounds{1, std::max(wanted, 0)});
  Peaks.fill(0.0f);
  NPeaks = 0;
  if (wanted < 1 || Rho.size() == 0) return;

  // The map scaled to integers in -1000..1000.
  const int na = Rho.extent(1), nb = Rho.extent(2), nc = Rho.extent(3);
  const float top = std::max(*std::max_element(Rho.begin(), Rho.end()),
                             std::abs(*std::min_element(Rho.begin(), Rho.end())));
  if (!(top > 0.0f)) return;
  latx::barray3<int> W(na, nb, nc);
  const bool absolute = AbsoluteValues.value_or(false);
  for (int k = 1; k <= nc; ++k)
    for (int j = 1; j <= nb; ++j)
      for (int i = 1; i <= na; ++i) {
        const int v = static_cast<int>(std::lround(Rho(i, j, k) * 1000.0f / top));
        W(i, j, k) = absolute ? std::abs(v) : v;
      }

  int first[3], last[3];
  const int n[3] = {na, nb, nc};
  for (int a = 0; a < 3; ++a) scan_range(SpG.Asym_Unit(a + 1, 1), SpG.Asym_Unit(a + 1, 2), n[a], first[a], last[a]);
  // The local maxima above zero in scan order; each pass takes those above its threshold.
  struct grid_maximum {
    int i, j, k, v;
  };
  std::vector<grid_maximum> maxima;
  for (int kk = first[2]; kk <= last[2]; ++kk)
    for (int jj = first[1]; jj <= last[1]; ++jj)
      for (int ii = first[0]; ii <= last[0]; ++ii) {
        const int i = folded(ii, na), j = folded(jj, nb), k = folded(kk, nc);
        const int v = W(i, j, k);
        if (v > 0 && local_maximum(W, i, j, k, v)) maxima.push_back({i, j, k, v});
      }
  int count = 0;
  for (int threshold = 1000; threshold >= 0; threshold -= 10)
    for (const grid_maximum& m : maxima) {
      if (m.v <= threshold) continue;
      Add_Unique_Peak({Refine_Peak_Position(W, m.i, m.j, m.k), Rho(m.i, m.j, m.k)}, SpG, Cell, count, Peaks);
      if (count == wanted) {
        NPeaks = wanted;
        return;
      }
    }
  NPeaks = count;
}

}  // namespace latx_maps
