// Density peak search on maps computed from known atoms.
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_maps.h"

namespace {

namespace mp = latx_maps;
namespace sym = latx_crystallographic_symmetry;
using latx_crystal_metrics::Cell_Type;
using mp::vec3;

struct atom {
  const char* label;
  vec3<float> x;
  float z;  // peak height
};

// Gaussians of width sigma (angstrom) at every symmetry image of the atoms, with
// heights z, on an na x nb x nc grid of an orthogonal cell.
latx::barray3<float> atom_map(const std::vector<atom>& atoms, const sym::Space_Group_Type& spg, const Cell_Type& cell,
                              std::array<int, 3> n, float sigma) {
  latx::barray3<float> rho(n[0], n[1], n[2]);
  const float reach = 4.0f * sigma;
  for (const atom& at : atoms)
    for (int k = 1; k <= spg.Multiplicity; ++k) {
      const vec3<float> y = sym::applyso(spg.SymOp(k), at.x);
      // An atom on a special position has images that coincide: each site once.
      bool repeated = false;
      for (int q = 1; q < k; ++q) {
        const vec3<float> z = sym::applyso(spg.SymOp(q), at.x);
        float d = 0.0f;
        for (int c = 0; c < 3; ++c) d += std::abs(y[c] - z[c] - std::round(y[c] - z[c]));
        repeated = repeated || d < 1.0e-4f;
      }
      if (repeated) continue;
      std::array<int, 3> lo{}, hi{};
      for (int c = 0; c < 3; ++c) {
        lo[c] = static_cast<int>(std::floor((y[c] - reach / cell.lengths[c]) * n[c]));
        hi[c] = static_cast<int>(std::ceil((y[c] + reach / cell.lengths[c]) * n[c]));
      }
      for (int gk = lo[2]; gk <= hi[2]; ++gk)
        for (int gj = lo[1]; gj <= hi[1]; ++gj)
          for (int gi = lo[0]; gi <= hi[0]; ++gi) {
            const std::array<int, 3> g{gi, gj, gk};
            float r2 = 0.0f;
            for (int c = 0; c < 3; ++c) {
              const float d = (static_cast<float>(g[c]) / n[c] - y[c]) * cell.lengths[c];
              r2 += d * d;
            }
            const auto wrap = [](int i, int m) { return ((i % m) + m) % m + 1; };
            rho(wrap(gi, n[0]), wrap(gj, n[1]), wrap(gk, n[2])) += at.z * std::exp(-r2 / (2 * sigma * sigma));
          }
    }
  return rho;
}

// The shortest distance (angstrom) between x and a symmetry or lattice image of y.
float image_distance(const vec3<float>& x, const vec3<float>& y, const sym::Space_Group_Type& spg,
                     const Cell_Type& cell) {
  float best = 1.0e30f;
  for (int k = 1; k <= spg.Multiplicity; ++k) {
    const vec3<float> z = sym::applyso(spg.SymOp(k), y);
    float r2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
      const float d = x[c] - z[c];
      r2 += std::pow((d - std::round(d)) * cell.lengths[c], 2.0f);
    }
    best = std::min(best, std::sqrt(r2));
  }
  return best;
}

TEST(DensityPeaks, AtomsOfLeadSulphateAreFound) {
  // The starting model of the lead sulphate data (P n m a), heights by atomic number.
  sym::Space_Group_Type spg;
  sym::Set_SpaceGroup("P n m a", spg);
  ASSERT_EQ(spg.Multiplicity, 8);
  Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({8.48f, 5.398f, 6.958f}, {90.0f, 90.0f, 90.0f}, cell);
  const std::vector<atom> atoms = {{"Pb", {0.1882f, 0.25f, 0.167f}, 82},
                                   {"S", {0.063f, 0.25f, 0.686f}, 16},
                                   {"O1", {-0.095f, 0.25f, 0.600f}, 8},
                                   {"O2", {0.181f, 0.25f, 0.543f}, 8},
                                   {"O3", {0.085f, 0.026f, 0.806f}, 8}};
  const latx::barray3<float> rho = atom_map(atoms, spg, cell, {60, 40, 50}, 0.35f);

  int npeaks = 10;
  latx::barray2<float> peaks;
  mp::Search_Density_Peaks(rho, spg, cell, npeaks, peaks);
  EXPECT_FALSE(mp::Map_Module_Error);
  ASSERT_EQ(npeaks, 5);  // one peak per independent atom
  std::vector<bool> found(atoms.size(), false);
  for (int p = 1; p <= npeaks; ++p) {
    const vec3<float> x{peaks(1, p), peaks(2, p), peaks(3, p)};
    for (int c = 0; c < 3; ++c) {
      EXPECT_GE(x[c], spg.Asym_Unit(c + 1, 1) - 1e-5f);
      EXPECT_LE(x[c], spg.Asym_Unit(c + 1, 2) + 1e-5f);
    }
    for (std::size_t a = 0; a < atoms.size(); ++a)
      if (image_distance(x, atoms[a].x, spg, cell) < 0.05f) found[a] = true;
  }
  for (std::size_t a = 0; a < atoms.size(); ++a) EXPECT_TRUE(found[a]) << atoms[a].label;
  // Bands of falling height: lead first, then sulphur.
  EXPECT_LT(image_distance({peaks(1, 1), peaks(2, 1), peaks(3, 1)}, atoms[0].x, spg, cell), 0.05f);
  EXPECT_LT(image_distance({peaks(1, 2), peaks(2, 2), peaks(3, 2)}, atoms[1].x, spg, cell), 0.05f);
  EXPECT_NEAR(peaks(4, 1), 82.0f, 3.0f);
  EXPECT_EQ(peaks(4, 6), 0.0f);

  npeaks = 2;
  mp::Search_Density_Peaks(rho, spg, cell, npeaks, peaks);
  EXPECT_EQ(npeaks, 2);
}

TEST(DensityPeaks, MinimaCloseMaximaAndEmptyMaps) {
  sym::Space_Group_Type p1;
  sym::Set_SpaceGroup("P 1", p1);
  Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, cell);
  // A maximum of 100 and a minimum of -80.
  const latx::barray3<float> rho =
      atom_map({{"max", {0.3f, 0.3f, 0.3f}, 100}, {"min", {0.7f, 0.7f, 0.7f}, -80}}, p1, cell, {40, 40, 40}, 0.5f);
  int npeaks = 5;
  latx::barray2<float> peaks;
  mp::Search_Density_Peaks(rho, p1, cell, npeaks, peaks);
  EXPECT_EQ(npeaks, 1);
  npeaks = 5;
  mp::Search_Density_Peaks(rho, p1, cell, npeaks, peaks, true);
  ASSERT_EQ(npeaks, 2);
  EXPECT_NEAR(peaks(4, 2), -80.0f, 1.0f);
  EXPECT_NEAR(peaks(1, 2), 0.7f, 0.005f);

  // Two sharp maxima 2 or 6 grid intervals of 0.1 A apart.
  for (const auto& [offset, expected] : {std::pair{2, 1}, std::pair{6, 2}}) {
    latx::barray3<float> two(100, 20, 20);
    two(31, 11, 11) = 1000.0f;
    two(31 + offset, 11, 11) = 1000.0f;
    npeaks = 5;
    mp::Search_Density_Peaks(two, p1, cell, npeaks, peaks);
    EXPECT_EQ(npeaks, expected) << offset;
  }
  latx::barray3<float> zero(8, 8, 8);
  npeaks = 3;
  mp::Search_Density_Peaks(zero, p1, cell, npeaks, peaks);
  EXPECT_EQ(npeaks, 0);
}

}  // namespace
