// The line engine of the multi-dimensional transforms: the lines of one
// dimension of an array held flat are taken four at a time into a small
// buffer that stays in the cache, one line per lane of a vector, real and
// imaginary parts apart; each line is transformed there by self-sorting
// (Stockham) passes of radix 4, 2, 3, 5 or a small odd prime, every butterfly
// working on the four lines at once; the lines then go back, scaled on the
// way in or out so that no pass over the whole array is left for the scale.
// Twiddle factors are computed in double precision and kept per length and
// sign.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "latx_fft_internal.h"

namespace latx_fft::internal {

namespace {

using index_t = std::ptrdiff_t;

constexpr int lanes = 4;  // lines transformed together: one vector of the baseline instruction set
typedef float lane_vector __attribute__((vector_size(lanes * sizeof(float))));
typedef int lane_index __attribute__((vector_size(lanes * sizeof(int))));
typedef float lane_float __attribute__((may_alias));  // a lane of a vector, read or written alone

// x in every lane.
inline lane_vector broadcast(float x) {
  lane_vector v;
  for (int l = 0; l < lanes; ++l) v[l] = x;
  return v;
}

// The largest radix taken as a prime factor; longer primes go to the core.
constexpr int largest_prime = 31;

// One pass: radix p applied to sub-transforms of length span (the product of
// the radices before it); factor (k, r) = exp(sign 2 pi i r k / (span p)) at
// (k * (p - 1) + r - 1) for k < span, 1 <= r < p.
struct pass_plan {
  int p = 0;
  int span = 1;
  std::vector<lane_vector> cos_w, sin_w;  // each factor in every lane
};

// The passes of one length and sign, and the roots of unity of each odd
// prime radix above 5 (exp(sign 2 pi i q / p), q < p).
struct line_plan {
  int n = 0;
  std::vector<pass_plan> passes;
  std::map<int, std::pair<std::vector<lane_vector>, std::vector<lane_vector>>> roots;
};

// The radices of n, 4 first, then 2, 3, 5 and the odd primes; empty when a
// prime factor exceeds largest_prime.
std::vector<int> radices(int n) {
  std::vector<int> r;
  while (n % 4 == 0) {
    r.push_back(4);
    n /= 4;
  }
  if (n % 2 == 0) {
    r.push_back(2);
    n /= 2;
  }
  for (int p = 3; p <= largest_prime && n > 1; p += 2)
    while (n % p == 0) {
      r.push_back(p);
      n /= p;
    }
  if (n != 1) r.clear();
  return r;
}

line_plan make_plan(int n, int sign) {
  line_plan plan;
  plan.n = n;
  int span = 1;
  for (const int p : radices(n)) {
    pass_plan pass;
    pass.p = p;
    pass.span = span;
    pass.cos_w.resize(static_cast<std::size_t>(span) * (p - 1));
    pass.sin_w.resize(pass.cos_w.size());
    for (int k = 0; k < span; ++k)
      for (int r = 1; r < p; ++r) {
        const double angle = sign * 2.0 * std::numbers::pi * r * k / (static_cast<double>(span) * p);
        pass.cos_w[static_cast<std::size_t>(k) * (p - 1) + r - 1] = broadcast(static_cast<float>(std::cos(angle)));
        pass.sin_w[static_cast<std::size_t>(k) * (p - 1) + r - 1] = broadcast(static_cast<float>(std::sin(angle)));
      }
    if (p > 5 && !plan.roots.count(p)) {
      std::vector<lane_vector> c(static_cast<std::size_t>(p)), s(static_cast<std::size_t>(p));
      for (int q = 0; q < p; ++q) {
        c[q] = broadcast(static_cast<float>(std::cos(sign * 2.0 * std::numbers::pi * q / p)));
        s[q] = broadcast(static_cast<float>(std::sin(sign * 2.0 * std::numbers::pi * q / p)));
      }
      plan.roots[p] = {std::move(c), std::move(s)};
    }
    plan.passes.push_back(std::move(pass));
    span *= p;
  }
  return plan;
}

// The plan of (n, sign), made once.
const line_plan& plan_of(int n, int sign) {
  static std::map<std::pair<int, int>, line_plan> plans;
  const auto key = std::make_pair(n, sign);
  auto found = plans.find(key);
  if (found == plans.end()) found = plans.emplace(key, make_plan(n, sign)).first;
  return found->second;
}

// Four lines of n points: point j of line b is lane b of re[j], im[j].
struct lane_lines {
  lane_vector* re;
  lane_vector* im;
};

// (a + i b) (c + i d) for the lanes.
inline void rotate(lane_vector& re, lane_vector& im, const lane_vector& c, const lane_vector& s) {
  const lane_vector r = re * c - im * s;
  im = re * s + im * c;
  re = r;
}

// One pass of radix p from in to out.
template <int P>
void fixed_pass(const pass_plan& pass, int n, lane_lines in, lane_lines out, int sign) {
  const int span = pass.span;
  const int stride = n / P;
  const lane_vector sg = broadcast(static_cast<float>(sign));
  [[maybe_unused]] const lane_vector half = broadcast(0.5f);
  [[maybe_unused]] const lane_vector sg_half_root3 = broadcast(sign * 0.866025403784438647f);
  [[maybe_unused]] const lane_vector c1 = broadcast(static_cast<float>(std::cos(2.0 * std::numbers::pi / 5.0)));
  [[maybe_unused]] const lane_vector c2 = broadcast(static_cast<float>(std::cos(4.0 * std::numbers::pi / 5.0)));
  [[maybe_unused]] const lane_vector s1 = broadcast(sign * static_cast<float>(std::sin(2.0 * std::numbers::pi / 5.0)));
  [[maybe_unused]] const lane_vector s2 = broadcast(sign * static_cast<float>(std::sin(4.0 * std::numbers::pi / 5.0)));
  for (int g = 0; g < stride / span; ++g)
    for (int k = 0; k < span; ++k) {
      const int j = g * span + k;
      lane_vector ar[P], ai[P];
      for (int r = 0; r < P; ++r) {
        ar[r] = in.re[j + r * stride];
        ai[r] = in.im[j + r * stride];
      }
      if (k > 0) {
        const lane_vector* c = &pass.cos_w[static_cast<std::size_t>(k) * (P - 1)];
        const lane_vector* s = &pass.sin_w[static_cast<std::size_t>(k) * (P - 1)];
        for (int r = 1; r < P; ++r) rotate(ar[r], ai[r], c[r - 1], s[r - 1]);
      }
      lane_vector br[P], bi[P];
      if constexpr (P == 2) {
        br[0] = ar[0] + ar[1];
        bi[0] = ai[0] + ai[1];
        br[1] = ar[0] - ar[1];
        bi[1] = ai[0] - ai[1];
      } else if constexpr (P == 4) {
        const lane_vector t0r = ar[0] + ar[2], t0i = ai[0] + ai[2];
        const lane_vector t1r = ar[0] - ar[2], t1i = ai[0] - ai[2];
        const lane_vector t2r = ar[1] + ar[3], t2i = ai[1] + ai[3];
        // (a1 - a3) times sign i
        const lane_vector t3r = (ai[3] - ai[1]) * sg, t3i = (ar[1] - ar[3]) * sg;
        br[0] = t0r + t2r;
        bi[0] = t0i + t2i;
        br[2] = t0r - t2r;
        bi[2] = t0i - t2i;
        br[1] = t1r + t3r;
        bi[1] = t1i + t3i;
        br[3] = t1r - t3r;
        bi[3] = t1i - t3i;
      } else if constexpr (P == 3) {
        const lane_vector sr = ar[1] + ar[2], si = ai[1] + ai[2];
        const lane_vector tr = ar[0] - sr * half, ti = ai[0] - si * half;
        // sign i (sqrt 3 / 2) (a1 - a2)
        const lane_vector ur = (ai[2] - ai[1]) * sg_half_root3, ui = (ar[1] - ar[2]) * sg_half_root3;
        br[0] = ar[0] + sr;
        bi[0] = ai[0] + si;
        br[1] = tr + ur;
        bi[1] = ti + ui;
        br[2] = tr - ur;
        bi[2] = ti - ui;
      } else if constexpr (P == 5) {
        const lane_vector p1r = ar[1] + ar[4], p1i = ai[1] + ai[4], m1r = ar[1] - ar[4], m1i = ai[1] - ai[4];
        const lane_vector p2r = ar[2] + ar[3], p2i = ai[2] + ai[3], m2r = ar[2] - ar[3], m2i = ai[2] - ai[3];
        const lane_vector e1r = ar[0] + p1r * c1 + p2r * c2, e1i = ai[0] + p1i * c1 + p2i * c2;
        const lane_vector e2r = ar[0] + p1r * c2 + p2r * c1, e2i = ai[0] + p1i * c2 + p2i * c1;
        // i (s1 m1 + s2 m2) and i (s2 m1 - s1 m2)
        const lane_vector o1r = -(m1i * s1 + m2i * s2), o1i = m1r * s1 + m2r * s2;
        const lane_vector o2r = -(m1i * s2 - m2i * s1), o2i = m1r * s2 - m2r * s1;
        br[0] = ar[0] + p1r + p2r;
        bi[0] = ai[0] + p1i + p2i;
        br[1] = e1r + o1r;
        bi[1] = e1i + o1i;
        br[4] = e1r - o1r;
        bi[4] = e1i - o1i;
        br[2] = e2r + o2r;
        bi[2] = e2i + o2i;
        br[3] = e2r - o2r;
        bi[3] = e2i - o2i;
      }
      const int base = g * span * P + k;
      for (int q = 0; q < P; ++q) {
        out.re[base + q * span] = br[q];
        out.im[base + q * span] = bi[q];
      }
    }
}

// One pass of an odd prime radix p by its direct sums.
void prime_pass(const pass_plan& pass, const line_plan& plan, int n, lane_lines in, lane_lines out) {
  const int p = pass.p;
  const int span = pass.span;
  const int stride = n / p;
  const auto& [root_c, root_s] = plan.roots.at(p);
  std::vector<lane_vector> ar(static_cast<std::size_t>(p)), ai(static_cast<std::size_t>(p));
  for (int g = 0; g < stride / span; ++g)
    for (int k = 0; k < span; ++k) {
      const int j = g * span + k;
      for (int r = 0; r < p; ++r) {
        ar[r] = in.re[j + r * stride];
        ai[r] = in.im[j + r * stride];
        if (k > 0 && r > 0)
          rotate(ar[r], ai[r], pass.cos_w[static_cast<std::size_t>(k) * (p - 1) + r - 1],
                 pass.sin_w[static_cast<std::size_t>(k) * (p - 1) + r - 1]);
      }
      const int base = g * span * p + k;
      for (int q = 0; q < p; ++q) {
        lane_vector sr = ar[0], si = ai[0];
        for (int r = 1; r < p; ++r) {
          const int e = (r * q) % p;
          sr += ar[r] * root_c[e] - ai[r] * root_s[e];
          si += ar[r] * root_s[e] + ai[r] * root_c[e];
        }
        out.re[base + q * span] = sr;
        out.im[base + q * span] = si;
      }
    }
}

// Transforms the four lines held in a; b is the scratch. Returns the one
// that holds the result.
lane_lines transform_lanes(const line_plan& plan, lane_lines a, lane_lines b, int sign) {
  for (const pass_plan& pass : plan.passes) {
    switch (pass.p) {
      case 2: fixed_pass<2>(pass, plan.n, a, b, sign); break;
      case 3: fixed_pass<3>(pass, plan.n, a, b, sign); break;
      case 4: fixed_pass<4>(pass, plan.n, a, b, sign); break;
      case 5: fixed_pass<5>(pass, plan.n, a, b, sign); break;
      default: prime_pass(pass, plan, plan.n, a, b); break;
    }
    std::swap(a, b);
  }
  return a;
}

// Four consecutive values (real, imaginary) read apart into two vectors.
inline void load_eight(const cmpl_sp* z, lane_vector& re, lane_vector& im) {
  lane_vector lo, hi;
  std::memcpy(&lo, z, sizeof lo);
  std::memcpy(&hi, z + lanes / 2, sizeof hi);
  re = __builtin_shuffle(lo, hi, lane_index{0, 2, 4, 6});
  im = __builtin_shuffle(lo, hi, lane_index{1, 3, 5, 7});
}

inline void store_eight(cmpl_sp* z, const lane_vector& re, const lane_vector& im) {
  const lane_vector lo = __builtin_shuffle(re, im, lane_index{0, 4, 1, 5});
  const lane_vector hi = __builtin_shuffle(re, im, lane_index{2, 6, 3, 7});
  std::memcpy(static_cast<void*>(z), &lo, sizeof lo);
  std::memcpy(static_cast<void*>(z + lanes / 2), &hi, sizeof hi);
}

}  // namespace

bool line_length_supported(int n) { return n >= 2 && !radices(n).empty(); }

bool transform_lines(cmpl_sp* data, index_t inner, int n, index_t outer, int sign, float scale) noexcept {
  if (n < 2 || inner < 1 || outer < 1 || !line_length_supported(n)) return false;
  try {
    const line_plan& plan = plan_of(n, sign >= 0 ? 1 : -1);
    std::vector<lane_vector> store(4 * static_cast<std::size_t>(n));
    const lane_lines a{store.data(), store.data() + n};
    const lane_lines b{store.data() + 2 * n, store.data() + 3 * n};
    const index_t line_stride = inner * n;  // distance between successive outer lines
    const int direction = sign >= 0 ? 1 : -1;
    auto finish = [&](lane_vector& re, lane_vector& im) {
      if (scale != 1.0f) {
        re *= scale;
        im *= scale;
      }
    };
    if (inner % lanes == 0) {
      // Four neighbouring lines: point j of each lies in four consecutive values.
      for (index_t o = 0; o < outer; ++o)
        for (index_t i0 = 0; i0 < inner; i0 += lanes) {
          cmpl_sp* p = data + o * line_stride + i0;
          for (int j = 0; j < n; ++j) load_eight(p + j * inner, a.re[j], a.im[j]);
          const lane_lines r = transform_lanes(plan, a, b, direction);
          for (int j = 0; j < n; ++j) {
            finish(r.re[j], r.im[j]);
            store_eight(p + j * inner, r.re[j], r.im[j]);
          }
        }
    } else {
      // Any four successive lines, the inner index fastest, gathered value by value.
      const index_t lines = inner * outer;
      index_t base[lanes];
      for (index_t l0 = 0; l0 < lines; l0 += lanes) {
        const int count = static_cast<int>(std::min<index_t>(lanes, lines - l0));
        for (int l = 0; l < count; ++l) base[l] = (l0 + l) % inner + (l0 + l) / inner * line_stride;
        // Written and read as floats, line by line, well before or after the vector passes.
        lane_float* are = reinterpret_cast<lane_float*>(a.re);
        lane_float* aim = reinterpret_cast<lane_float*>(a.im);
        if (count < lanes) std::fill(are, are + 2 * static_cast<std::size_t>(n) * lanes, 0.0f);
        for (int l = 0; l < count; ++l)
          for (int j = 0; j < n; ++j) {
            const cmpl_sp z = data[base[l] + j * inner];
            are[j * lanes + l] = z.real();
            aim[j * lanes + l] = z.imag();
          }
        const lane_lines r = transform_lanes(plan, a, b, direction);
        for (int j = 0; j < n; ++j) finish(r.re[j], r.im[j]);
        const lane_float* rre = reinterpret_cast<const lane_float*>(r.re);
        const lane_float* rim = reinterpret_cast<const lane_float*>(r.im);
        for (int l = 0; l < count; ++l)
          for (int j = 0; j < n; ++j) data[base[l] + j * inner] = {rre[j * lanes + l], rim[j * lanes + l]};
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace latx_fft::internal
