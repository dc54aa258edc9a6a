// The line engine of the multi-dimensional transforms: the lines of one
// dimension of an array held flat are taken four or eight at a time (by the
// width of the vectors the processor has), one line per lane of a vector,
// real and imaginary parts apart; each group of lines is transformed by
// self-sorting (Stockham) passes of radix 8, 4, 2, 3, 5 or a small odd
// prime, every butterfly working on all of them at once, the first pass
// reading the array and the last writing it where the lines allow, the
// scale applied on the way out so that no pass over the whole array is left
// for it. Power-of-two lengths from 16 to 512 have passes of fixed count and
// span; lines far apart go block by block; the lines of the first dimension,
// taken with the second slab by slab, are transformed one at a time across
// the lanes. Twiddle factors are computed in double precision and kept per
// length and sign.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>

#include "latx_fft_internal.h"

// The lines radices(n) takes are those of every width; the radix list is
// made by the baseline kernel.
#define LATX_FFT_KERNEL baseline
#define LATX_FFT_LANES 4
#include "latx_fft_lines_kernel.h"
#undef LATX_FFT_KERNEL
#undef LATX_FFT_LANES

#if defined(__GNUC__) && defined(__x86_64__)
// Eight lanes with the wider vectors and fused multiply-adds, used when the
// processor has them.
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#define LATX_FFT_KERNEL wide
#define LATX_FFT_LANES 8
#include "latx_fft_lines_kernel.h"
#undef LATX_FFT_KERNEL
#undef LATX_FFT_LANES
#pragma GCC pop_options
#define LATX_FFT_HAS_WIDE 1
#endif

namespace latx_fft::internal {

#ifdef LATX_FFT_HAS_WIDE
namespace {

// Whether the processor has the vectors and fused multiply-adds of the wide kernel.
bool wide_vectors() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}

}  // namespace
#endif

bool line_length_supported(int n) { return n >= 2 && !baseline::radices(n).empty(); }

bool transform_lines(cmpl_sp* data, std::ptrdiff_t inner, int n, std::ptrdiff_t outer, int sign,
                     float scale) noexcept {
  if (n < 2 || inner < 1 || outer < 1 || !line_length_supported(n)) return false;
#ifdef LATX_FFT_HAS_WIDE
  if (wide_vectors() && allow_wide_kernel) return wide::transform(data, inner, n, outer, sign, scale);
#endif
  return baseline::transform(data, inner, n, outer, sign, scale);
}

bool transform_line_pairs(const cmpl_sp* source, cmpl_sp* data, std::ptrdiff_t inner, int n_a, int n_b,
                          std::ptrdiff_t outer, int sign, float scale) noexcept {
  if (n_a < 2 || n_b < 2 || inner < 1 || outer < 1 || !line_length_supported(n_a) || !line_length_supported(n_b))
    return false;
#ifdef LATX_FFT_HAS_WIDE
  if (wide_vectors() && allow_wide_kernel)
    return wide::transform_pairs(source, data, inner, n_a, n_b, outer, sign, scale);
#endif
  return baseline::transform_pairs(source, data, inner, n_a, n_b, outer, sign, scale);
}

}  // namespace latx_fft::internal
