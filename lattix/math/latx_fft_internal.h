// The line engine shared by the sources of the transforms (not part of the
// module's contract).
#ifndef LATX_FFT_INTERNAL_H
#define LATX_FFT_INTERNAL_H

#include <cstddef>

#include "latx_fft.h"

namespace latx_fft::internal {

// Whether the engine may use its wide kernel (eight lanes) on a processor
// that has the vectors for it; the tests turn it off to check the baseline
// kernel (four lanes) on such a processor too.
inline bool allow_wide_kernel = true;

// Whether the engine takes lines of length n: n >= 2 with no prime factor
// above 31.
bool line_length_supported(int n);

// Transforms in place every line of length n along one dimension of a flat
// array in column order: inner is the product of the extents before that
// dimension, outer of those after it. The kernel is exp(sign 2 pi i jk/n)
// (sign +1 or -1), unscaled, and every value is then multiplied by scale.
// Returns false, the array unchanged, when the length is not taken or the
// work storage cannot be had.
bool transform_lines(cmpl_sp* data, std::ptrdiff_t inner, int n, std::ptrdiff_t outer, int sign,
                     float scale) noexcept;

// Transforms the lines of two successive dimensions (lengths n_a, n_b) as two
// calls of transform_lines do, one slab of inner n_a n_b values at a time,
// so that a slab that fits the cache is read from memory once for both; the
// scale is applied by the first of them. The values are read from source,
// either data itself or another array of the same length, and the result
// is written to data. Returns false, data unchanged, as transform_lines
// does.
// Slabs up to this many values go through transform_line_pairs (a quarter of
// a megabyte in single-precision complex values).
inline constexpr std::ptrdiff_t pair_slab_values = 32768;

bool transform_line_pairs(const cmpl_sp* source, cmpl_sp* data, std::ptrdiff_t inner, int n_a, int n_b,
                          std::ptrdiff_t outer, int sign, float scale) noexcept;

}  // namespace latx_fft::internal

#endif
