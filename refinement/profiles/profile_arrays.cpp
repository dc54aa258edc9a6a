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
// derivatives g and the derivatives d, NFREE each.
constexpr int Block_Points = 32;
struct Normal_Block {
  int count = 0, width = 0;
  std::vector<float> g, d;
};
Normal_Block block;

// RJAC(k, l) += sum over the block of g(k) d(l), l >= k, column by column.
__attribute__((target_clones("avx512f", "avx2", "default"))) void add_block(float* rjac, int ld, const float* g,
                                                                               const float* d, int count, int n) {
  for (int l = 0; l < n; ++l) {
    float* column = rjac + static_cast<std::size_t>(ld) * l;
    for (int b = 0; b < count; ++b) {
      const float c = d[static_cast<std::size_t>(b) * n + l];
      if (c == 0.0f) continue;
      const float* gb = g + static_cast<std::size_t>(b) * n;
      for (int k = 0; k <= l; ++k) column[k] += gb[k] * c;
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
  if (static_cast<int>(block.g.size()) < Block_Points * n) {
    block.g.resize(static_cast<std::size_t>(Block_Points) * n);
    block.d.resize(static_cast<std::size_t>(Block_Points) * n);
  }
  block.width = n;
  std::copy(g, g + n, block.g.begin() + static_cast<std::ptrdiff_t>(block.count) * n);
  std::copy(d, d + n, block.d.begin() + static_cast<std::ptrdiff_t>(block.count) * n);
  if (++block.count == Block_Points) Flush_Normal_Equations();
}

void Flush_Normal_Equations() {
  if (block.count > 0 && wa::RJAC.allocated())
    add_block(wa::RJAC.data(), wa::RJAC.extent(1), block.g.data(), block.d.data(), block.count, block.width);
  block.count = 0;
}

}  // namespace profile_arrays
