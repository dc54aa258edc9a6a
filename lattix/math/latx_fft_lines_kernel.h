// The kernel of the line engine (latx_fft_lines.cpp), included there once per
// vector width: LATX_FFT_LANES lines transformed together, in the namespace
// LATX_FFT_KERNEL. Not part of the module's contract.
// No include guard: each inclusion makes one width.

namespace latx_fft::internal::LATX_FFT_KERNEL {

using index_t = std::ptrdiff_t;

constexpr int lanes = LATX_FFT_LANES;  // lines transformed together: one vector
typedef float lane_vector __attribute__((vector_size(lanes * sizeof(float))));
typedef int lane_index __attribute__((vector_size(lanes * sizeof(int))));
typedef float lane_float __attribute__((may_alias));  // a lane of a vector, read or written alone

// Vectors held in floats, from the first vector boundary of the floats (a
// standard container of vectors wider than the baseline ones would not be
// aligned for them). Moved, never copied.
class lane_store {
 public:
  lane_store() = default;
  explicit lane_store(std::size_t n) { resize(n); }
  lane_store(const lane_store&) = delete;
  lane_store& operator=(const lane_store&) = delete;
  lane_store(lane_store&&) noexcept = default;
  lane_store& operator=(lane_store&&) noexcept = default;

  void resize(std::size_t n) {
    raw_.assign((n + 1) * lanes, 0.0f);
    const auto address = reinterpret_cast<std::uintptr_t>(raw_.data());
    const std::uintptr_t size = sizeof(lane_vector);
    first_ = reinterpret_cast<lane_vector*>((address + size - 1) / size * size);
  }
  lane_vector* data() const { return first_; }
  lane_vector& operator[](std::size_t i) const { return first_[i]; }

 private:
  std::vector<float> raw_;
  lane_vector* first_ = nullptr;
};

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
  lane_store cos_w, sin_w;  // each factor in every lane
};

// The passes of one length and sign, and the roots of unity of each odd
// prime radix above 5 (exp(sign 2 pi i q / p), q < p).
struct line_plan {
  int n = 0;
  std::vector<pass_plan> passes;
  std::map<int, std::pair<lane_store, lane_store>> roots;
};

// The radices of n, 8 first, then 4, 2, 3, 5 and the odd primes; empty when a
// prime factor exceeds largest_prime.
std::vector<int> radices(int n) {
  std::vector<int> r;
  while (n % 8 == 0) {
    r.push_back(8);
    n /= 8;
  }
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
    pass.sin_w.resize(static_cast<std::size_t>(span) * (p - 1));
    for (int k = 0; k < span; ++k)
      for (int r = 1; r < p; ++r) {
        const double angle = sign * 2.0 * std::numbers::pi * r * k / (static_cast<double>(span) * p);
        pass.cos_w[static_cast<std::size_t>(k) * (p - 1) + r - 1] = broadcast(static_cast<float>(std::cos(angle)));
        pass.sin_w[static_cast<std::size_t>(k) * (p - 1) + r - 1] = broadcast(static_cast<float>(std::sin(angle)));
      }
    if (p > 5 && !plan.roots.count(p)) {
      lane_store c(static_cast<std::size_t>(p)), s(static_cast<std::size_t>(p));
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

// The four-point transform of (x0, x1, x2, x3), sg the sign of the kernel in every lane.
__attribute__((always_inline)) inline void dft4(const lane_vector* xr, const lane_vector* xi, lane_vector* yr,
                                                lane_vector* yi, const lane_vector& sg) {
  const lane_vector t0r = xr[0] + xr[2], t0i = xi[0] + xi[2];
  const lane_vector t1r = xr[0] - xr[2], t1i = xi[0] - xi[2];
  const lane_vector t2r = xr[1] + xr[3], t2i = xi[1] + xi[3];
  // (x1 - x3) times sign i
  const lane_vector t3r = (xi[3] - xi[1]) * sg, t3i = (xr[1] - xr[3]) * sg;
  yr[0] = t0r + t2r;
  yi[0] = t0i + t2i;
  yr[2] = t0r - t2r;
  yi[2] = t0i - t2i;
  yr[1] = t1r + t3r;
  yi[1] = t1i + t3i;
  yr[3] = t1r - t3r;
  yi[3] = t1i - t3i;
}

// The eight-point transform of x, sg the sign of the kernel in every lane:
// the even and odd points apart, the odd ones turned by exp(sign 2 pi i q / 8).
__attribute__((always_inline)) inline void dft8(const lane_vector* xr, const lane_vector* xi, lane_vector* yr,
                                                lane_vector* yi, const lane_vector& sg) {
  const lane_vector root_half = broadcast(0.707106781186547524f);
  const lane_vector er_in[4] = {xr[0], xr[2], xr[4], xr[6]}, ei_in[4] = {xi[0], xi[2], xi[4], xi[6]};
  const lane_vector or_in[4] = {xr[1], xr[3], xr[5], xr[7]}, oi_in[4] = {xi[1], xi[3], xi[5], xi[7]};
  lane_vector er[4], ei[4], odr[4], odi[4];
  dft4(er_in, ei_in, er, ei, sg);
  dft4(or_in, oi_in, odr, odi, sg);
  const lane_vector x1 = odr[1], y1 = odi[1];
  odr[1] = (x1 - y1 * sg) * root_half;
  odi[1] = (y1 + x1 * sg) * root_half;
  const lane_vector x2 = odr[2];
  odr[2] = -(odi[2] * sg);
  odi[2] = x2 * sg;
  const lane_vector x3 = odr[3], y3 = odi[3];
  odr[3] = -(x3 + y3 * sg) * root_half;
  odi[3] = (x3 * sg - y3) * root_half;
  #pragma GCC unroll 16
  for (int q = 0; q < 4; ++q) {
    yr[q] = er[q] + odr[q];
    yi[q] = ei[q] + odi[q];
    yr[q + 4] = er[q] - odr[q];
    yi[q + 4] = ei[q] - odi[q];
  }
}

// One pass of radix p from in to out.
template <int P, class Load, class Store>
void fixed_pass(const pass_plan& pass, int n, Load&& load, Store&& store, int sign) {
  const index_t span = pass.span;
  const index_t stride = n / P;
  const lane_vector sg = broadcast(static_cast<float>(sign));
  [[maybe_unused]] const lane_vector half = broadcast(0.5f);
  [[maybe_unused]] const lane_vector sg_half_root3 = broadcast(sign * 0.866025403784438647f);
  [[maybe_unused]] const lane_vector c1 = broadcast(static_cast<float>(std::cos(2.0 * std::numbers::pi / 5.0)));
  [[maybe_unused]] const lane_vector c2 = broadcast(static_cast<float>(std::cos(4.0 * std::numbers::pi / 5.0)));
  [[maybe_unused]] const lane_vector s1 = broadcast(sign * static_cast<float>(std::sin(2.0 * std::numbers::pi / 5.0)));
  [[maybe_unused]] const lane_vector s2 = broadcast(sign * static_cast<float>(std::sin(4.0 * std::numbers::pi / 5.0)));
  for (index_t g = 0; g < stride / span; ++g)
    for (index_t k = 0; k < span; ++k) {
      const index_t j = g * span + k;
      lane_vector ar[P], ai[P];
      #pragma GCC unroll 16
      for (int r = 0; r < P; ++r) {
        load(j + r * stride, ar[r], ai[r]);
      }
      if (k > 0) {
        const lane_vector* c = &pass.cos_w[static_cast<std::size_t>(k) * (P - 1)];
        const lane_vector* s = &pass.sin_w[static_cast<std::size_t>(k) * (P - 1)];
        #pragma GCC unroll 16
        for (int r = 1; r < P; ++r) rotate(ar[r], ai[r], c[r - 1], s[r - 1]);
      }
      lane_vector br[P], bi[P];
      if constexpr (P == 2) {
        br[0] = ar[0] + ar[1];
        bi[0] = ai[0] + ai[1];
        br[1] = ar[0] - ar[1];
        bi[1] = ai[0] - ai[1];
      } else if constexpr (P == 4) {
        dft4(ar, ai, br, bi, sg);
      } else if constexpr (P == 8) {
        dft8(ar, ai, br, bi, sg);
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
      const index_t base = g * span * P + k;
      #pragma GCC unroll 16
      for (int q = 0; q < P; ++q) {
        store(base + q * span, br[q], bi[q]);
      }
    }
}

// One pass of an odd prime radix p by its direct sums.
template <class Load, class Store>
void prime_pass(const pass_plan& pass, const line_plan& plan, int n, Load&& load, Store&& store) {
  const int p = pass.p;
  const int span = pass.span;
  const int stride = n / p;
  const auto& [root_c, root_s] = plan.roots.at(p);
  lane_store ar(static_cast<std::size_t>(p)), ai(static_cast<std::size_t>(p));
  for (int g = 0; g < stride / span; ++g)
    for (int k = 0; k < span; ++k) {
      const int j = g * span + k;
      for (int r = 0; r < p; ++r) {
        load(j + r * stride, ar[r], ai[r]);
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
        store(base + q * span, sr, si);
      }
    }
}

// One pass of its radix.
template <class Load, class Store>
void run_pass(const pass_plan& pass, const line_plan& plan, Load&& load, Store&& store, int sign) {
  switch (pass.p) {
    case 2: fixed_pass<2>(pass, plan.n, load, store, sign); break;
    case 3: fixed_pass<3>(pass, plan.n, load, store, sign); break;
    case 4: fixed_pass<4>(pass, plan.n, load, store, sign); break;
    case 5: fixed_pass<5>(pass, plan.n, load, store, sign); break;
    case 8: fixed_pass<8>(pass, plan.n, load, store, sign); break;
    default: prime_pass(pass, plan, plan.n, load, store); break;
  }
}

// Point j of the lines held in a buffer, read and written.
struct buffer_load {
  lane_lines in;
  void operator()(index_t j, lane_vector& re, lane_vector& im) const {
    re = in.re[j];
    im = in.im[j];
  }
};

struct buffer_store {
  lane_lines out;
  void operator()(index_t j, const lane_vector& re, const lane_vector& im) const {
    out.re[j] = re;
    out.im[j] = im;
  }
};

// Lines of the power-of-two lengths of grids (16 to 512) go through passes
// whose length, radix and span are known when compiled, so that every loop
// has a fixed count and every index a fixed offset. The passes run over
// `groups` groups of lanes lines at once, the loop over the groups
// innermost: point j of group G is read through load(G, j) and written
// through store(G, j).
constexpr bool fixed_length(int n) { return n >= 16 && n <= 512 && (n & (n - 1)) == 0; }

// Radix of pass k of the fixed length n (8s first, then a 4 or a 2, as
// radices(n) gives them), its span, and the number of passes.
constexpr int fixed_radix(int n, int k) {
  int m = n, pass = 0;
  while (m > 1) {
    const int p = m % 8 == 0 ? 8 : m % 4 == 0 ? 4 : 2;
    if (pass++ == k) return p;
    m /= p;
  }
  return 0;
}
constexpr int fixed_span(int n, int k) {
  int span = 1;
  for (int i = 0; i < k; ++i) span *= fixed_radix(n, i);
  return span;
}
constexpr int fixed_passes(int n) {
  int k = 0;
  while (fixed_radix(n, k) != 0) ++k;
  return k;
}

// The transform of P = 2, 4 or 8 points.
template <int P>
__attribute__((always_inline)) inline void butterfly(const lane_vector* xr, const lane_vector* xi, lane_vector* yr,
                                                     lane_vector* yi, const lane_vector& sg) {
  if constexpr (P == 2) {
    yr[0] = xr[0] + xr[1];
    yi[0] = xi[0] + xi[1];
    yr[1] = xr[0] - xr[1];
    yi[1] = xi[0] - xi[1];
  } else if constexpr (P == 4) {
    dft4(xr, xi, yr, yi, sg);
  } else {
    dft8(xr, xi, yr, yi, sg);
  }
}

// Pass k of the fixed length N over the groups.
template <int N, int K, class Load, class Store>
void fixed_length_pass(const pass_plan& pass, index_t groups, Load load, Store store, const lane_vector& sg) {
  constexpr int P = fixed_radix(N, K);
  constexpr int span = fixed_span(N, K);
  constexpr int stride = N / P;
  for (int g = 0; g < stride / span; ++g)
    for (int k = 0; k < span; ++k) {
      const int j = g * span + k;
      const int base = g * span * P + k;
      const lane_vector* c = &pass.cos_w[static_cast<std::size_t>(k) * (P - 1)];
      const lane_vector* s = &pass.sin_w[static_cast<std::size_t>(k) * (P - 1)];
      for (index_t G = 0; G < groups; ++G) {
        lane_vector ar[P], ai[P], br[P], bi[P];
        #pragma GCC unroll 8
        for (int r = 0; r < P; ++r) load(G, j + r * stride, ar[r], ai[r]);
        if (k > 0) {
          #pragma GCC unroll 8
          for (int r = 1; r < P; ++r) rotate(ar[r], ai[r], c[r - 1], s[r - 1]);
        }
        butterfly<P>(ar, ai, br, bi, sg);
        #pragma GCC unroll 8
        for (int q = 0; q < P; ++q) store(G, base + q * span, br[q], bi[q]);
      }
    }
}

// Point j of group G in a buffer of groups of `length` points, read or
// written.
struct group_buffer {
  lane_lines lines;
  index_t length;
};
struct group_load {
  group_buffer b;
  void operator()(index_t g, index_t j, lane_vector& re, lane_vector& im) const {
    re = b.lines.re[g * b.length + j];
    im = b.lines.im[g * b.length + j];
  }
};
struct group_store {
  group_buffer b;
  void operator()(index_t g, index_t j, const lane_vector& re, const lane_vector& im) const {
    b.lines.re[g * b.length + j] = re;
    b.lines.im[g * b.length + j] = im;
  }
};

// Passes K, K + 1, ... of the fixed length N: the first reads through
// first, the last writes through last, the ones between go from a to b (each
// holding groups lines of N points) and back.
template <int N, int K, class First, class Last>
void fixed_length_passes(const line_plan& plan, index_t groups, First first, Last last, group_buffer a,
                         group_buffer b, const lane_vector& sg) {
  constexpr int count = fixed_passes(N);
  const pass_plan& pass = plan.passes[K];
  group_load from{a};
  group_store to{b};
  if constexpr (count == 1) {
    fixed_length_pass<N, K>(pass, groups, first, last, sg);
  } else if constexpr (K == 0) {
    group_store into{a};
    fixed_length_pass<N, K>(pass, groups, first, into, sg);
    fixed_length_passes<N, K + 1>(plan, groups, first, last, a, b, sg);
  } else if constexpr (K + 1 == count) {
    fixed_length_pass<N, K>(pass, groups, from, last, sg);
  } else {
    fixed_length_pass<N, K>(pass, groups, from, to, sg);
    fixed_length_passes<N, K + 1>(plan, groups, first, last, b, a, sg);
  }
}

// The passes of a fixed length n (plan.n) over the groups, the work buffers
// a and b holding groups lines of n points each.
template <class First, class Last>
void fixed_length_transform(const line_plan& plan, index_t groups, First first, Last last, lane_lines a,
                            lane_lines b, int sign) {
  const lane_vector sg = broadcast(static_cast<float>(sign));
  const index_t n = plan.n;
  const group_buffer ga{a, n}, gb{b, n};
  switch (plan.n) {
    case 16: fixed_length_passes<16, 0>(plan, groups, first, last, ga, gb, sg); break;
    case 32: fixed_length_passes<32, 0>(plan, groups, first, last, ga, gb, sg); break;
    case 64: fixed_length_passes<64, 0>(plan, groups, first, last, ga, gb, sg); break;
    case 128: fixed_length_passes<128, 0>(plan, groups, first, last, ga, gb, sg); break;
    case 256: fixed_length_passes<256, 0>(plan, groups, first, last, ga, gb, sg); break;
    default: fixed_length_passes<512, 0>(plan, groups, first, last, ga, gb, sg); break;
  }
}

// A load or store of one group of lanes lines taken as group 0 of many.
template <class F>
struct one_group_load {
  F f;
  void operator()(index_t, index_t j, lane_vector& re, lane_vector& im) const { f(j, re, im); }
};
template <class F>
struct one_group_store {
  F f;
  void operator()(index_t, index_t j, const lane_vector& re, const lane_vector& im) const { f(j, re, im); }
};

// Transforms the lines: the first pass reads its points through first, the
// last writes them through last, the passes between go from buffer a to b and
// back.
template <class First, class Last>
void transform_lanes(const line_plan& plan, First&& first, Last&& last, lane_lines a, lane_lines b, int sign) {
  if (fixed_length(plan.n)) {
    one_group_load<std::remove_cvref_t<First>> in{first};
    one_group_store<std::remove_cvref_t<Last>> out{last};
    fixed_length_transform(plan, 1, in, out, a, b, sign);
    return;
  }
  const std::size_t count = plan.passes.size();
  for (std::size_t k = 0; k < count; ++k) {
    const pass_plan& pass = plan.passes[k];
    if (count == 1) run_pass(pass, plan, first, last, sign);
    else if (k == 0) run_pass(pass, plan, first, buffer_store{a}, sign);
    else if (k + 1 == count) run_pass(pass, plan, buffer_load{a}, last, sign);
    else run_pass(pass, plan, buffer_load{a}, buffer_store{b}, sign);
    if (k > 0) std::swap(a, b);
  }
}

// lanes consecutive values (real, imaginary) read apart into two vectors.
inline void load_lanes(const cmpl_sp* z, lane_vector& re, lane_vector& im) {
  lane_vector lo, hi;
  std::memcpy(&lo, z, sizeof lo);
  std::memcpy(&hi, z + lanes / 2, sizeof hi);
#if LATX_FFT_LANES == 8
  re = __builtin_shuffle(lo, hi, lane_index{0, 2, 4, 6, 8, 10, 12, 14});
  im = __builtin_shuffle(lo, hi, lane_index{1, 3, 5, 7, 9, 11, 13, 15});
#else
  re = __builtin_shuffle(lo, hi, lane_index{0, 2, 4, 6});
  im = __builtin_shuffle(lo, hi, lane_index{1, 3, 5, 7});
#endif
}

inline void store_lanes(cmpl_sp* z, const lane_vector& re, const lane_vector& im) {
#if LATX_FFT_LANES == 8
  const lane_vector lo = __builtin_shuffle(re, im, lane_index{0, 8, 1, 9, 2, 10, 3, 11});
  const lane_vector hi = __builtin_shuffle(re, im, lane_index{4, 12, 5, 13, 6, 14, 7, 15});
#else
  const lane_vector lo = __builtin_shuffle(re, im, lane_index{0, 4, 1, 5});
  const lane_vector hi = __builtin_shuffle(re, im, lane_index{2, 6, 3, 7});
#endif
  std::memcpy(static_cast<void*>(z), &lo, sizeof lo);
  std::memcpy(static_cast<void*>(z + lanes / 2), &hi, sizeof hi);
}

// Point j of lanes neighbouring lines held at p, point j of each at
// p + j stride: read, and written scaled.
struct memory_load {
  const cmpl_sp* p;
  index_t stride;
  void operator()(index_t j, lane_vector& re, lane_vector& im) const { load_lanes(p + j * stride, re, im); }
};

struct memory_store {
  cmpl_sp* p;
  index_t stride;
  float scale;
  void operator()(index_t j, lane_vector re, lane_vector im) const {
    if (scale != 1.0f) {
      re *= scale;
      im *= scale;
    }
    store_lanes(p + j * stride, re, im);
  }
};

// Row l of r becomes lane l of the vectors r: the square of lanes x lanes
// values transposed in registers.
inline void transpose(lane_vector* r) {
#if LATX_FFT_LANES == 8
  lane_vector a[8], b[8];
  #pragma GCC unroll 16
  for (int k = 0; k < 4; ++k) {
    a[2 * k] = __builtin_shuffle(r[2 * k], r[2 * k + 1], lane_index{0, 8, 1, 9, 4, 12, 5, 13});
    a[2 * k + 1] = __builtin_shuffle(r[2 * k], r[2 * k + 1], lane_index{2, 10, 3, 11, 6, 14, 7, 15});
  }
  #pragma GCC unroll 16
  for (int m = 0; m < 2; ++m) {
    b[4 * m] = __builtin_shuffle(a[4 * m], a[4 * m + 2], lane_index{0, 1, 8, 9, 4, 5, 12, 13});
    b[4 * m + 1] = __builtin_shuffle(a[4 * m], a[4 * m + 2], lane_index{2, 3, 10, 11, 6, 7, 14, 15});
    b[4 * m + 2] = __builtin_shuffle(a[4 * m + 1], a[4 * m + 3], lane_index{0, 1, 8, 9, 4, 5, 12, 13});
    b[4 * m + 3] = __builtin_shuffle(a[4 * m + 1], a[4 * m + 3], lane_index{2, 3, 10, 11, 6, 7, 14, 15});
  }
  #pragma GCC unroll 16
  for (int k = 0; k < 4; ++k) {
    r[k] = __builtin_shuffle(b[k], b[k + 4], lane_index{0, 1, 2, 3, 8, 9, 10, 11});
    r[k + 4] = __builtin_shuffle(b[k], b[k + 4], lane_index{4, 5, 6, 7, 12, 13, 14, 15});
  }
#else
  const lane_vector t0 = __builtin_shuffle(r[0], r[1], lane_index{0, 4, 1, 5});
  const lane_vector t1 = __builtin_shuffle(r[0], r[1], lane_index{2, 6, 3, 7});
  const lane_vector t2 = __builtin_shuffle(r[2], r[3], lane_index{0, 4, 1, 5});
  const lane_vector t3 = __builtin_shuffle(r[2], r[3], lane_index{2, 6, 3, 7});
  r[0] = __builtin_shuffle(t0, t2, lane_index{0, 1, 4, 5});
  r[1] = __builtin_shuffle(t0, t2, lane_index{2, 3, 6, 7});
  r[2] = __builtin_shuffle(t1, t3, lane_index{0, 1, 4, 5});
  r[3] = __builtin_shuffle(t1, t3, lane_index{2, 3, 6, 7});
#endif
}

// Lines in a row whose length n is lanes times m, m a multiple of lanes:
// each line is transformed alone, its points spread over the lanes. Point
// j + lanes r goes to lane j of vector r; the m-point transforms over r run
// in all lanes at once, the results are turned by exp(sign 2 pi i j k / n)
// (lane j, vector k), squares of lanes vectors transposed in registers, and
// the lanes-point transforms across them give vector g holding the points
// g lanes ... g lanes + lanes - 1 of the transform: no transposes of whole
// squares of lines in and out, no gathering buffer.
struct split_plan {
  int n = 0;
  int m = 0;
  const line_plan* columns = nullptr;  // the m-point transforms
  lane_store cos_w, sin_w;             // vector k, lane j: the turn of point (j, k)
};

// Whether lines of length n are transformed by split_line.
inline bool split_length(int n) {
  return n % (lanes * lanes) == 0 && !radices(n / lanes).empty();
}

// The split plan of (n, sign), made once; n is a split length.
const split_plan& split_plan_of(int n, int sign) {
  static std::map<std::pair<int, int>, split_plan> plans;
  const auto key = std::make_pair(n, sign);
  auto found = plans.find(key);
  if (found == plans.end()) {
    split_plan sp;
    sp.n = n;
    sp.m = n / lanes;
    sp.columns = &plan_of(sp.m, sign);
    sp.cos_w.resize(static_cast<std::size_t>(sp.m));
    sp.sin_w.resize(static_cast<std::size_t>(sp.m));
    for (int k = 0; k < sp.m; ++k)
      for (int j = 0; j < lanes; ++j) {
        const double angle = sign * 2.0 * std::numbers::pi * j * k / n;
        sp.cos_w[k][j] = static_cast<float>(std::cos(angle));
        sp.sin_w[k][j] = static_cast<float>(std::sin(angle));
      }
    found = plans.emplace(key, std::move(sp)).first;
  }
  return found->second;
}

// The lanes-point transform of (x0, ..., x(lanes-1)).
__attribute__((always_inline)) inline void dft_lanes(const lane_vector* xr, const lane_vector* xi,
                                                     lane_vector* yr, lane_vector* yi, const lane_vector& sg) {
#if LATX_FFT_LANES == 8
  dft8(xr, xi, yr, yi, sg);
#else
  dft4(xr, xi, yr, yi, sg);
#endif
}

// Work vectors of split_line for lines of length n: the m-point results and
// the two buffers of their passes.
inline std::size_t split_work_size(int n) { return 6 * static_cast<std::size_t>(n / lanes); }

// Transforms the line of n values at src into out (vector g of out holding
// the points g lanes ... g lanes + lanes - 1, real and imaginary parts apart)
// with work vectors of split_work_size(n).
void split_line(const split_plan& sp, const cmpl_sp* src, lane_lines out, lane_vector* work, int direction) {
  const int m = sp.m;
  const lane_lines t{work, work + m};
  const lane_lines a{work + 2 * m, work + 3 * m};
  const lane_lines b{work + 4 * m, work + 5 * m};
  const lane_vector sg = broadcast(static_cast<float>(direction));
  if (m == lanes) {
    // One square: the lanes-point transforms over r and across the lanes, in registers.
    lane_vector xr[lanes], xi[lanes], re[lanes], im[lanes];
    #pragma GCC unroll 16
    for (int r = 0; r < lanes; ++r) load_lanes(src + r * lanes, xr[r], xi[r]);
    dft_lanes(xr, xi, re, im, sg);
    #pragma GCC unroll 16
    for (int k = 1; k < lanes; ++k) rotate(re[k], im[k], sp.cos_w[k], sp.sin_w[k]);
    transpose(re);
    transpose(im);
    dft_lanes(re, im, xr, xi, sg);
    #pragma GCC unroll 16
    for (int q = 0; q < lanes; ++q) {
      out.re[q] = xr[q];
      out.im[q] = xi[q];
    }
    return;
  }
  transform_lanes(*sp.columns, memory_load{src, lanes}, buffer_store{t}, a, b, direction);
  const int blocks = m / lanes;
  for (int block = 0; block < blocks; ++block) {
    lane_vector re[lanes], im[lanes];
    #pragma GCC unroll 16
    for (int q = 0; q < lanes; ++q) {
      const int k = block * lanes + q;
      re[q] = t.re[k];
      im[q] = t.im[k];
      rotate(re[q], im[q], sp.cos_w[k], sp.sin_w[k]);
    }
    transpose(re);
    transpose(im);
    lane_vector yr[lanes], yi[lanes];
    dft_lanes(re, im, yr, yi, sg);
    #pragma GCC unroll 16
    for (int q = 0; q < lanes; ++q) {
      out.re[q * blocks + block] = yr[q];
      out.im[q * blocks + block] = yi[q];
    }
  }
}

// Point j of the lines of a slab held apart, point j at j stride.
struct planar_load {
  const lane_vector* re;
  const lane_vector* im;
  index_t stride;
  void operator()(index_t j, lane_vector& r, lane_vector& i) const {
    r = re[j * stride];
    i = im[j * stride];
  }
};

// The lines of the first two dimensions (lengths n_a, a split length, and
// n_b) of slabs of n_a n_b values read from src and written to dst (the same
// array or another): each line of the first dimension by split_line into a
// copy of the slab with real and imaginary parts apart, the lines of the
// second from there, lanes neighbouring lines at a time, written scaled.
void split_pairs(const cmpl_sp* src, cmpl_sp* dst, int n_a, int n_b, index_t outer, int direction, float scale) {
  const split_plan& sp = split_plan_of(n_a, direction);
  const line_plan& plan_b = plan_of(n_b, direction);
  const int groups = n_a / lanes;
  const index_t slab = index_t{n_a} * n_b;
  const lane_store planar(2 * static_cast<std::size_t>(groups) * n_b);
  const lane_store work(split_work_size(n_a) + 4 * static_cast<std::size_t>(n_b));
  lane_vector* const pre = planar.data();
  lane_vector* const pim = pre + static_cast<index_t>(groups) * n_b;
  const lane_lines a{work.data() + split_work_size(n_a), work.data() + split_work_size(n_a) + n_b};
  const lane_lines b{a.im + n_b, a.im + 2 * n_b};
  for (index_t o = 0; o < outer; ++o) {
    const cmpl_sp* in = src + o * slab;
    cmpl_sp* to = dst + o * slab;
    for (int row = 0; row < n_b; ++row)
      split_line(sp, in + index_t{row} * n_a, lane_lines{pre + row * groups, pim + row * groups}, work.data(),
                 direction);
    for (int g = 0; g < groups; ++g)
      transform_lanes(plan_b, planar_load{pre + g, pim + g, groups}, memory_store{to + g * lanes, n_a, scale}, a, b,
                      direction);
  }
}

// Transforms the lines as transform_lines does, the length taken.
// The work vectors of lines of length n.
inline std::size_t work_size(int n) { return 8 * static_cast<std::size_t>(n); }

// Transforms the lines with the plan of their length and sign and work
// vectors of work_size(n); allocates nothing.
void transform_with(const line_plan& plan, lane_vector* v, cmpl_sp* data, index_t inner, index_t outer, int sign,
                    float scale) {
  const int n = plan.n;
  {
    const lane_lines a{v, v + n};  // the passes' buffers
    const lane_lines b{v + 2 * n, v + 3 * n};
    const lane_lines c{v + 4 * n, v + 5 * n};  // lines gathered value by value, and their transforms
    const lane_lines d{v + 6 * n, v + 7 * n};
    const index_t line_stride = inner * n;  // distance between successive outer lines
    const int direction = sign >= 0 ? 1 : -1;
    auto finish = [&](lane_vector& re, lane_vector& im) {
      if (scale != 1.0f) {
        re *= scale;
        im *= scale;
      }
    };
    if (inner == 1 && n % lanes == 0 && outer % lanes == 0) {
      // Whole lines one after the other: squares of lanes points of lanes lines
      // read along the lines and turned so that each line takes a lane.
      for (index_t o = 0; o < outer; o += lanes) {
        cmpl_sp* p = data + o * n;
        for (int j = 0; j < n; j += lanes) {
          lane_vector re[lanes], im[lanes];
          #pragma GCC unroll 16
          for (int l = 0; l < lanes; ++l) load_lanes(p + l * n + j, re[l], im[l]);
          transpose(re);
          transpose(im);
          #pragma GCC unroll 16
          for (int m = 0; m < lanes; ++m) {
            c.re[j + m] = re[m];
            c.im[j + m] = im[m];
          }
        }
        transform_lanes(plan, buffer_load{c}, buffer_store{d}, a, b, direction);
        for (int j = 0; j < n; j += lanes) {
          lane_vector re[lanes], im[lanes];
          #pragma GCC unroll 16
          for (int m = 0; m < lanes; ++m) {
            re[m] = d.re[j + m];
            im[m] = d.im[j + m];
            finish(re[m], im[m]);
          }
          transpose(re);
          transpose(im);
          #pragma GCC unroll 16
          for (int l = 0; l < lanes; ++l) store_lanes(p + l * n + j, re[l], im[l]);
        }
      }
    } else if (inner % lanes == 0) {
      // Neighbouring lines, one per lane: point j of each lies in consecutive values.
      for (index_t o = 0; o < outer; ++o)
        for (index_t i0 = 0; i0 < inner; i0 += lanes) {
          cmpl_sp* p = data + o * line_stride + i0;
          // The values of the lines some groups ahead are asked for while these are transformed.
          constexpr index_t ahead = 4;
          const bool prefetch = i0 + ahead * lanes < inner;
          for (int j = 0; j < n; ++j) {
            if (prefetch) __builtin_prefetch(p + ahead * lanes + j * inner);
            load_lanes(p + j * inner, c.re[j], c.im[j]);
          }
          transform_lanes(plan, buffer_load{c}, buffer_store{d}, a, b, direction);
          for (int j = 0; j < n; ++j) {
            finish(d.re[j], d.im[j]);
            store_lanes(p + j * inner, d.re[j], d.im[j]);
          }
        }
    } else {
      // Any successive lines, one per lane, the inner index fastest, gathered value by value.
      const index_t lines = inner * outer;
      index_t base[lanes];
      for (index_t l0 = 0; l0 < lines; l0 += lanes) {
        const int count = static_cast<int>(std::min<index_t>(lanes, lines - l0));
        for (int l = 0; l < count; ++l) base[l] = (l0 + l) % inner + (l0 + l) / inner * line_stride;
        // Written and read as floats, line by line, well before or after the vector passes.
        lane_float* are = reinterpret_cast<lane_float*>(c.re);
        lane_float* aim = reinterpret_cast<lane_float*>(c.im);
        if (count < lanes) std::fill(are, are + 2 * static_cast<std::size_t>(n) * lanes, 0.0f);
        for (int l = 0; l < count; ++l)
          for (int j = 0; j < n; ++j) {
            const cmpl_sp z = data[base[l] + j * inner];
            are[j * lanes + l] = z.real();
            aim[j * lanes + l] = z.imag();
          }
        // The gathered lines (in c) through the passes, the result in d.
        transform_lanes(plan, buffer_load{c}, buffer_store{d}, a, b, direction);
        for (int j = 0; j < n; ++j) finish(d.re[j], d.im[j]);
        const lane_float* rre = reinterpret_cast<const lane_float*>(d.re);
        const lane_float* rim = reinterpret_cast<const lane_float*>(d.im);
        for (int l = 0; l < count; ++l)
          for (int j = 0; j < n; ++j) data[base[l] + j * inner] = {rre[j * lanes + l], rim[j * lanes + l]};
      }
    }
  }
}

// Lines whose points lie this many values apart or more are transformed
// block by block (see blocked_transform): at such distances the points of
// one group of lines fall into the same few cache sets and evict each other
// before the group is written back.
constexpr index_t far_stride = 4096;
// The lines of one block, and the distance between the rows of the block's
// copy (a few values more than the lines, so that its rows do not share
// cache sets).
constexpr index_t block_lines = 64;
constexpr index_t block_row = block_lines + lanes;

// Transforms lines of length n whose inner index runs over inner (a multiple
// of lanes, at least far_stride): blocks of block_lines neighbouring lines
// are copied row by row (whole cache lines, read in order) into a compact
// buffer, transformed there group by group, and copied back.
void blocked_transform(const line_plan& plan, lane_vector* v, cmpl_sp* buffer, cmpl_sp* data, index_t inner,
                       index_t outer, int direction, float scale) {
  const int n = plan.n;
  const lane_lines a{v, v + n};
  const lane_lines b{v + 2 * n, v + 3 * n};
  for (index_t o = 0; o < outer; ++o)
    for (index_t i0 = 0; i0 < inner; i0 += block_lines) {
      const index_t width = std::min(block_lines, inner - i0);
      cmpl_sp* src = data + o * inner * n + i0;
      const bool ahead = i0 + block_lines < inner;
      const auto bytes = static_cast<std::size_t>(width) * sizeof(cmpl_sp);
      for (int j = 0; j < n; ++j) {
        if (ahead)
          for (index_t e = 0; e < block_lines; e += 8) __builtin_prefetch(src + block_lines + j * inner + e);
        std::memcpy(static_cast<void*>(buffer + j * block_row), src + j * inner, bytes);
      }
      for (index_t g = 0; g < width; g += lanes)
        transform_lanes(plan, memory_load{buffer + g, block_row}, memory_store{buffer + g, block_row, scale}, a, b,
                        direction);
      for (int j = 0; j < n; ++j)
        std::memcpy(static_cast<void*>(src + j * inner), buffer + j * block_row, bytes);
    }
}

// Lines of a fixed length lying far apart (inner as for blocked_transform):
// the passes run over blocks of rows_groups(n) groups of neighbouring lines
// at once, so that each butterfly of the first pass reads whole runs of its
// rows and each of the last writes whole runs, straight from and to the
// array; the passes between go through the work buffers a and b (n
// rows_groups(n) vectors of each part). Blocks of eight groups, or of 1024
// points of a line for the longer lines, keep the runs long enough for the
// prefetchers and the buffers within the second-level cache.
inline index_t rows_groups(int n) { return std::clamp(1024 / n, 1, 8); }

// Point j of group G of the lines at p, point j of each at p + j stride:
// read, and written scaled.
struct rows_load {
  const cmpl_sp* p;
  index_t stride;
  void operator()(index_t g, index_t j, lane_vector& re, lane_vector& im) const {
    load_lanes(p + g * lanes + j * stride, re, im);
  }
};
struct rows_store {
  cmpl_sp* p;
  index_t stride;
  float scale;
  void operator()(index_t g, index_t j, lane_vector re, lane_vector im) const {
    if (scale != 1.0f) {
      re *= scale;
      im *= scale;
    }
    store_lanes(p + g * lanes + j * stride, re, im);
  }
};

void rows_transform(const line_plan& plan, lane_lines a, lane_lines b, cmpl_sp* data, index_t inner, index_t outer,
                    int direction, float scale) {
  const int n = plan.n;
  const index_t block = rows_groups(n);
  for (index_t o = 0; o < outer; ++o)
    for (index_t i0 = 0; i0 < inner; i0 += block * lanes) {
      const index_t groups = std::min(block, (inner - i0) / lanes);
      cmpl_sp* p = data + o * inner * n + i0;
      rows_load in{p, inner};
      rows_store out{p, inner, scale};
      fixed_length_transform(plan, groups, in, out, a, b, direction);
    }
}

bool transform(cmpl_sp* data, index_t inner, int n, index_t outer, int sign, float scale) {
  try {
    const lane_store store(work_size(n));
    const line_plan& plan = plan_of(n, sign >= 0 ? 1 : -1);
    if (inner % lanes == 0 && inner >= far_stride && fixed_length(n)) {
      const std::size_t size = static_cast<std::size_t>(n) * rows_groups(n);
      const lane_store work(4 * size);
      const lane_lines a{work.data(), work.data() + size};
      const lane_lines b{work.data() + 2 * size, work.data() + 3 * size};
      rows_transform(plan, a, b, data, inner, outer, sign >= 0 ? 1 : -1, scale);
    } else if (inner % lanes == 0 && inner >= far_stride) {
      std::vector<cmpl_sp> buffer(static_cast<std::size_t>(n) * block_row);
      blocked_transform(plan, store.data(), buffer.data(), data, inner, outer, sign >= 0 ? 1 : -1, scale);
    } else {
      transform_with(plan, store.data(), data, inner, outer, sign, scale);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The lines of two successive dimensions, one slab at a time (see
// transform_line_pairs); plans and work storage are had before any slab is
// touched.
bool transform_pairs(const cmpl_sp* source, cmpl_sp* data, index_t inner, int n_a, int n_b, index_t outer, int sign,
                     float scale) {
  try {
    const int direction = sign >= 0 ? 1 : -1;
    if (inner == 1 && split_length(n_a)) {
      split_pairs(source, data, n_a, n_b, outer, direction, scale);
      return true;
    }
    const line_plan& plan_a = plan_of(n_a, direction);
    const line_plan& plan_b = plan_of(n_b, direction);
    const lane_store store(std::max(work_size(n_a), work_size(n_b)));
    const index_t slab = inner * n_a * n_b;
    for (index_t o = 0; o < outer; ++o) {
      if (source != data) std::copy_n(source + o * slab, slab, data + o * slab);
      transform_with(plan_a, store.data(), data + o * slab, inner, n_b, direction, scale);
      transform_with(plan_b, store.data(), data + o * slab, inner * n_a, 1, direction, 1.0f);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace latx_fft::internal::LATX_FFT_KERNEL
