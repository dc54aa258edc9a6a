// Three-dimensional transform of a power-of-two grid: a radix-2 pass for odd
// exponents and radix-4 passes along each dimension on a contiguous copy, with
// a quarter-wave sine table and a bit-reversal table, then one bit-reversal
// permutation of the whole grid.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "latx_fft.h"

namespace latx_fft {

namespace {

using index_t = std::ptrdiff_t;

// The tables shared by the passes: L = 2^c entries each, numbered from 1.
struct fft3d_tables {
  int c = 2;
  int L = 4;
  latx::barray1<float> sine_table;       // entry k: sin(k pi / (2L)), k = 1 .. L-1
  latx::barray1<int> bit_reverse_table;  // entry j + 1: c-bit reversal of j
};

// Base-2 exponent of n when n is a power of two from 8 to 2^20, else 0.
int grid_exponent(int n) {
  for (int m = 3; m <= 20; ++m)
    if (n == (1 << m)) return m;
  return 0;
}

// Quarter-wave sine table by halving the angle and the addition formula.
void build_sine_table(fft3d_tables& t) {
  const int L = t.L;
  auto& e = t.sine_table;
  e(L / 2) = 0.70710677f;
  float angle = 0.7853982f;
  for (int level = 1; level <= t.c - 1; ++level) {
    angle *= 0.5f;
    const int h = L >> (level + 1);
    e(h) = std::sin(angle);
    e(L - h) = std::cos(angle);
    for (int k = 2 * h; k <= L - 4 * h; k += 2 * h) e(k + h) = e(L - h) * e(k) + e(h) * e(L - k);
  }
}

// c-bit reversal of 0 .. L-1 by doubling.
void build_bit_reverse_table(fft3d_tables& t) {
  auto& e = t.bit_reverse_table;
  e(1) = 0;
  int h = t.L / 2;
  for (int s = 1, round = 1; round <= t.c; ++round, h /= 2, s *= 2) {
    e(s + 1) = h;
    for (int j = 1; j <= s - 1; ++j) e(s + 1 + j) = h + e(1 + j);
  }
}

// (cos, sin) of k pi / (2L) for 0 < k < 3L, from the quarter wave.
cmpl_sp table_rotation(const fft3d_tables& t, int k) {
  const int L = t.L;
  const auto& e = t.sine_table;
  if (k < L) return {e(L - k), e(k)};
  if (k == L) return {0.0f, 1.0f};
  if (k < 2 * L) return {-e(k - L), e(2 * L - k)};
  if (k == 2 * L) return {-1.0f, 0.0f};
  return {-e(3 * L - k), -e(k - 2 * L)};
}

// w z in single-precision real arithmetic.
cmpl_sp times(cmpl_sp w, cmpl_sp z) {
  return {w.real() * z.real() - w.imag() * z.imag(), w.real() * z.imag() + w.imag() * z.real()};
}

// i z.
cmpl_sp times_i(cmpl_sp z) { return {-z.imag(), z.real()}; }

// Layout of the lines of one dimension in the contiguous copy.
struct line_layout {
  index_t inner;  // distance between successive points of a line
  index_t n;      // points per line
  index_t outer;  // number of line groups of inner lines each
};

// (a, b) -> (a + b, a - b) for every point t < n/2 and its partner t + n/2.
void radix2_pass(std::vector<cmpl_sp>& w, const line_layout& d) {
  const index_t half = d.inner * (d.n / 2);
  for (index_t o = 0; o < d.outer; ++o) {
    cmpl_sp* p = w.data() + o * d.inner * d.n;
    for (index_t r = 0; r < half; ++r) {
      const cmpl_sp a = p[r];
      const cmpl_sp b = p[r + half];
      p[r] = a + b;
      p[r + half] = a - b;
    }
  }
}

// Factors W1, W2, W3 of block b: exp(+i j theta_b).
std::array<cmpl_sp, 3> block_factors(const fft3d_tables& t, index_t b) {
  const int k1 = t.bit_reverse_table(static_cast<int>(b) + 1);
  return {table_rotation(t, k1), table_rotation(t, 2 * k1), table_rotation(t, 3 * k1)};
}

// The radix-4 butterfly on the four quarters of one block (run values each).
template <class Rotate>
void block_butterflies(cmpl_sp* p, index_t run, Rotate rotate) {
  for (index_t r = 0; r < run; ++r) {
    const cmpl_sp x0 = p[r];
    const auto [y1, y2, y3] = rotate(p[r + run], p[r + 2 * run], p[r + 3 * run]);
    const cmpl_sp sum = x0 + y2;
    const cmpl_sp dif = x0 - y2;
    const cmpl_sp odd_sum = y1 + y3;
    const cmpl_sp odd_dif = times_i(y1 - y3);
    p[r] = sum + odd_sum;
    p[r + run] = sum - odd_sum;
    p[r + 2 * run] = dif + odd_dif;
    p[r + 3 * run] = dif - odd_dif;
  }
}

// One radix-4 pass with quarter length q over all lines of a dimension.
void radix4_pass(std::vector<cmpl_sp>& w, const line_layout& d, index_t q, const fft3d_tables& t) {
  constexpr float root2 = 1.4142135f;
  const index_t run = q * d.inner;
  const index_t blocks = d.n / (4 * q);
  for (index_t o = 0; o < d.outer; ++o) {
    cmpl_sp* line = w.data() + o * d.inner * d.n;
    for (index_t b = 0; b < blocks; ++b) {
      cmpl_sp* p = line + b * 4 * run;
      if (b == 0) {
        block_butterflies(p, run, [](cmpl_sp x1, cmpl_sp x2, cmpl_sp x3) {
          return std::array<cmpl_sp, 3>{x1, x2, x3};
        });
      } else if (b == 1) {
        block_butterflies(p, run, [](cmpl_sp x1, cmpl_sp x2, cmpl_sp x3) {
          return std::array<cmpl_sp, 3>{
              cmpl_sp{(x1.real() - x1.imag()) / root2, (x1.real() + x1.imag()) / root2},
              times_i(x2),
              cmpl_sp{(-x3.real() - x3.imag()) / root2, (x3.real() - x3.imag()) / root2}};
        });
      } else {
        const auto wb = block_factors(t, b);
        block_butterflies(p, run, [&wb](cmpl_sp x1, cmpl_sp x2, cmpl_sp x3) {
          return std::array<cmpl_sp, 3>{times(wb[0], x1), times(wb[1], x2), times(wb[2], x3)};
        });
      }
    }
  }
}

// All passes of one dimension of exponent m.
void transform_dimension(std::vector<cmpl_sp>& w, const line_layout& d, int m,
                         const fft3d_tables& t) {
  if (m % 2 == 1) radix2_pass(w, d);
  for (index_t q = (m % 2 == 0) ? d.n / 4 : d.n / 8; q >= 1; q /= 4) radix4_pass(w, d, q, t);
}

// Reversal of the m low bits of 0 .. 2^m - 1, from the c-bit table.
std::vector<index_t> reversed_indices(int m, const fft3d_tables& t) {
  const index_t n = index_t{1} << m;
  std::vector<index_t> rev(static_cast<std::size_t>(n));
  for (index_t i = 0; i < n; ++i) {
    if (m <= t.c) {
      rev[i] = t.bit_reverse_table(static_cast<int>(i) + 1) >> (t.c - m);
    } else {
      const int high_bits = m - t.c;
      const index_t low = i & (t.L - 1);
      const index_t high = i >> t.c;
      rev[i] = (index_t{t.bit_reverse_table(static_cast<int>(low) + 1)} << high_bits) +
               (t.bit_reverse_table(static_cast<int>(high) + 1) >> (t.c - high_bits));
    }
  }
  return rev;
}

// Exchanges every grid point with the point at its bit-reversed indices, once.
void bit_reverse_grid(std::vector<cmpl_sp>& w, const std::array<int, 3>& n,
                      const std::array<int, 3>& m, const fft3d_tables& t) {
  const auto r1 = reversed_indices(m[0], t);
  const auto r2 = reversed_indices(m[1], t);
  const auto r3 = reversed_indices(m[2], t);
  const index_t n1 = n[0];
  const index_t n12 = n1 * n[1];
  for (index_t i3 = 0; i3 < n[2]; ++i3)
    for (index_t i2 = 0; i2 < n[1]; ++i2)
      for (index_t i1 = 0; i1 < n1; ++i1) {
        const index_t here = i1 + n1 * i2 + n12 * i3;
        const index_t there = r1[i1] + n1 * r2[i2] + n12 * r3[i3];
        if (there > here) std::swap(w[here], w[there]);
      }
}

// Conjugates every value and divides it by scale.
void conjugate_all(std::vector<cmpl_sp>& w, float scale) {
  for (cmpl_sp& z : w) z = {z.real() / scale, z.imag() / -scale};
}

}  // namespace

void Fft_3D(latx::barray3<cmpl_sp>& array, int direction, int& status) noexcept {
  const std::array<int, 3> n{array.extent(1), array.extent(2), array.extent(3)};
  const std::array<int, 3> m{grid_exponent(n[0]), grid_exponent(n[1]), grid_exponent(n[2])};
  if (std::find(m.begin(), m.end(), 0) != m.end()) {
    status = 1;
    return;
  }
  status = 0;
  if (direction == 0) return;

  fft3d_tables t;
  t.c = std::max(*std::max_element(m.begin(), m.end()) - 2, 2);
  t.L = 1 << t.c;
  t.sine_table.allocate(latx::bounds{1, t.L});
  t.bit_reverse_table.allocate(latx::bounds{1, t.L});
  build_sine_table(t);
  build_bit_reverse_table(t);

  std::vector<cmpl_sp> w(array.begin(), array.end());
  const float npoints = static_cast<float>(w.size());
  if (direction < 0) conjugate_all(w, npoints);
  index_t inner = 1;
  index_t outer = static_cast<index_t>(w.size());
  for (int d = 0; d < 3; ++d) {
    outer /= n[d];
    transform_dimension(w, {inner, n[d], outer}, m[d], t);
    inner *= n[d];
  }
  bit_reverse_grid(w, n, m, t);
  if (direction < 0) conjugate_all(w, 1.0f);
  std::copy(w.begin(), w.end(), array.begin());
}

}  // namespace latx_fft
