// Three-dimensional transform of a power-of-two grid: the lines of each
// dimension in turn through the line engine, in place, the first two
// dimensions together slab by slab when a slab fits the cache, the division
// by the number of points of the inverse folded into the last dimension.
#include <cstddef>
#include <cstdlib>

#include "latx_fft.h"
#include "latx_fft_internal.h"

namespace latx_fft {

namespace {

// Base-2 exponent of n when n is a power of two from 8 to 2^20, else 0.
int grid_exponent(int n) {
  for (int m = 3; m <= 20; ++m)
    if (n == (1 << m)) return m;
  return 0;
}

}  // namespace

void Fft_3D(latx::barray3<cmpl_sp>& array, int direction, int& status) noexcept {
  const int n1 = array.extent(1), n2 = array.extent(2), n3 = array.extent(3);
  if (grid_exponent(n1) == 0 || grid_exponent(n2) == 0 || grid_exponent(n3) == 0) {
    status = 1;
    return;
  }
  status = 0;
  if (direction == 0) return;
  const int sign = direction > 0 ? 1 : -1;
  const std::ptrdiff_t n12 = std::ptrdiff_t{n1} * n2;
  const float scale = direction < 0 ? 1.0f / static_cast<float>(n12 * n3) : 1.0f;
  cmpl_sp* data = array.data();
  // The first two dimensions slab by slab when a slab fits the cache. Work
  // storage that cannot be had stops the program.
  const bool first_two = n12 <= internal::pair_slab_values
                             ? internal::transform_line_pairs(data, data, 1, n1, n2, n3, sign, 1.0f)
                             : internal::transform_lines(data, 1, n1, std::ptrdiff_t{n2} * n3, sign, 1.0f) &&
                                   internal::transform_lines(data, n1, n2, n3, sign, 1.0f);
  if (!first_two || !internal::transform_lines(data, n12, n3, 1, sign, scale)) std::abort();
}

}  // namespace latx_fft
