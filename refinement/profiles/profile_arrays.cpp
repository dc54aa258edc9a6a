// Packed codes, the ring rows, the cycle flags and the blocked normal equations.
#include "profile_arrays.h"

#include <algorithm>
#include <vector>

#include "control_model.h"
#include "profile_background.h"
#include "work_arrays.h"

namespace profile_arrays {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;

// The points of a block of the normal equations: per point the weighted
// derivatives g and the derivatives d, each row padded with zeros to a
// multiple of the tile height.
constexpr int Block_Points = 32;
constexpr int Tile_K = 16, Tile_L = 4;
struct Normal_Block {
  int count = 0, width = 0, stride = 0;
  std::vector<float> g, d;
};
Normal_Block block;

// What the points gathered, in double precision whatever the precision of
// the points: the upper triangle of the matrix (column-major, leading
// dimension ld) and the gradient, over the first width parameters.
struct Normal_Work {
  int ld = 0, width = 0;
  std::vector<double> matrix, vector;
};
Normal_Work work;

void ensure_work(int n) {
  if (n <= work.ld) {
    work.width = std::max(work.width, n);
    return;
  }
  // A wider block: the sums so far move to the wider layout.
  std::vector<double> wider(static_cast<std::size_t>(n) * n, 0.0);
  for (int l = 0; l < work.width; ++l)
    for (int k = 0; k <= l; ++k)
      wider[static_cast<std::size_t>(l) * n + k] = work.matrix[static_cast<std::size_t>(l) * work.ld + k];
  work.matrix.swap(wider);
  work.vector.resize(static_cast<std::size_t>(n), 0.0);
  work.ld = n;
  work.width = n;
}

// matrix(k, l) += sum over the block of g(k) d(l) for k <= l, by tiles of
// Tile_K rows and Tile_L columns held in registers over the points; the
// products and their sums in double precision.
__attribute__((target_clones("avx512f", "avx2", "default"))) void add_block(double* matrix, int ld, const float* g,
                                                                               const float* d, int count, int n,
                                                                               int stride) {
  for (int l0 = 0; l0 < n; l0 += Tile_L) {
    const int lw = std::min(Tile_L, n - l0);
    for (int k0 = 0; k0 <= l0 + lw - 1; k0 += Tile_K) {
      double acc[Tile_L][Tile_K] = {};
      for (int b = 0; b < count; ++b) {
        const float* gb = g + static_cast<std::size_t>(b) * stride + k0;
        const float* db = d + static_cast<std::size_t>(b) * stride + l0;
        for (int j = 0; j < Tile_L; ++j) {
          const double dj = db[j];
          for (int t = 0; t < Tile_K; ++t) acc[j][t] += static_cast<double>(gb[t]) * dj;
        }
      }
      for (int j = 0; j < lw; ++j) {
        const int l = l0 + j;
        double* column = matrix + static_cast<std::size_t>(ld) * l;
        for (int t = 0; t < Tile_K && k0 + t <= l; ++t) column[k0 + t] += acc[j][t];
      }
    }
  }
}

}  // namespace

Reflection_Code Decode_Reflection(int code) {
  const int m = code < 0 ? -code : code;
  Reflection_Code r;
  r.phase = (m >> 27) + (code < 0 ? 8 : 0);
  r.wavelength = (m >> 24) & 7;
  r.hkl = {((m >> 16) & 255) - 128, ((m >> 8) & 255) - 128, (m & 255) - 128};
  return r;
}

int Encode_Reflection(int phase, int wavelength, const vec3<int>& hkl) {
  const int q = phase > 8 ? phase - 8 : phase;
  const int m = (q << 27) | (wavelength << 24) | ((hkl[0] + 128) << 16) | ((hkl[1] + 128) << 8) | (hkl[2] + 128);
  return phase > 8 ? -m : m;
}

float* Dersto_Row(int r) { return wa::DERSTO.data() + static_cast<std::size_t>(r - 1) * run_dimensions::MaxPARAM; }

Peak_Ring_Type& Peak_Ring(int r) {
  static std::vector<Peak_Ring_Type> ring;
  if (static_cast<std::size_t>(r) >= ring.size())
    ring.resize(static_cast<std::size_t>(std::max(r, run_dimensions::MaxOVERL)) + 1);
  return ring[static_cast<std::size_t>(r)];
}

void Set_Background_Flags() {
  for (int p = 1; p <= run_dimensions::NPATT; ++p) {
    const int nba = profile_background::Signed_Nba(p);
    AllPoints(p) = nba == 0 || nba == -1 || nba == -3 || nba == -4 || nba == -5 || cm::Patterns(p).BkPoints;
    BkFileScaled(p) = nba == 1;
  }
}

// Adds the weighted point (g = DERIV w RelContrib) to the block; called by the point routines.
void Add_Point_To_Block(const float* g, const float* d, int n) {
  if (block.count > 0 && block.width != n) Flush_Normal_Equations();
  const int stride = (n + Tile_K - 1) / Tile_K * Tile_K + Tile_K;
  if (block.stride != stride) {
    block.g.assign(static_cast<std::size_t>(Block_Points) * stride, 0.0f);
    block.d.assign(static_cast<std::size_t>(Block_Points) * stride, 0.0f);
    block.stride = stride;
  }
  block.width = n;
  std::copy(g, g + n, block.g.begin() + static_cast<std::ptrdiff_t>(block.count) * stride);
  std::copy(d, d + n, block.d.begin() + static_cast<std::ptrdiff_t>(block.count) * stride);
  if (++block.count == Block_Points) Flush_Normal_Equations();
}

void Flush_Normal_Equations() {
  if (block.count > 0) {
    ensure_work(block.width);
    add_block(work.matrix.data(), work.ld, block.g.data(), block.d.data(), block.count, block.width, block.stride);
  }
  block.count = 0;
}

double* Gradient_Work(int n) {
  ensure_work(n);
  return work.vector.data();
}

double Normal_Work_Element(int k, int l) {
  if (k > l) std::swap(k, l);
  if (k < 1 || l > work.width) return 0.0;
  return work.matrix[static_cast<std::size_t>(l - 1) * work.ld + (k - 1)];
}

void Absorb_Normal_Equations(double* matrix, int size, double* vector) {
  Flush_Normal_Equations();
  const int n = std::min(size, work.width);
  for (int l = 0; l < work.width; ++l) {
    double* column = work.matrix.data() + static_cast<std::size_t>(l) * work.ld;
    if (l < n)
      for (int k = 0; k <= l; ++k) matrix[static_cast<std::size_t>(l) * size + k] += column[k];
    std::fill(column, column + l + 1, 0.0);
    if (l < n) vector[l] += work.vector[l];
    work.vector[l] = 0.0;
  }
  work.width = 0;
}

void Clear_Normal_Equations() {
  block.count = 0;
  std::fill(work.matrix.begin(), work.matrix.end(), 0.0);
  std::fill(work.vector.begin(), work.vector.end(), 0.0);
  work.width = 0;
}

}  // namespace profile_arrays
