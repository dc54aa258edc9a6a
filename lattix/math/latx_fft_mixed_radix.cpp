// Mixed-radix transform along one dimension of a flat array: the length is
// factored into 4s, 2s and odd primes, each factor gets one decimation-in-
// frequency pass (butterfly first, rotation after), and the digit-reversed
// result is put into natural order by swapping the mirrored square factors and
// then moving the square-free digits along the cycles of their permutation.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "latx_fft.h"

namespace latx_fft {

namespace {

using index_t = std::ptrdiff_t;

// Factors of a length: kt square factors, the square-free factors, and the
// same kt square factors in reverse order; every entry is 2, 4 or an odd prime.
struct factor_list {
  std::array<int, 32> f{};
  int m = 0;
  int kt = 0;
  void append(std::int64_t v) { f[m++] = static_cast<int>(v); }
};

factor_list factorise(int npass) {
  factor_list fl;
  std::int64_t k = npass;
  while (k % 16 == 0) {
    fl.append(4);
    k /= 16;
  }
  for (std::int64_t j = 3; j == 3 || j * j <= k; j += 2)
    while (k % (j * j) == 0) {
      fl.append(j);
      k /= j * j;
    }
  if (k <= 4) {
    fl.kt = fl.m;
    if (k != 1) fl.append(k);
  } else {
    if (k % 4 == 0) {
      fl.append(2);
      k /= 4;
    }
    fl.kt = fl.m;
    // k is square-free here: once j * j > k what is left is 1 or a prime.
    for (std::int64_t j = 2; j * j <= k; j = (j == 2) ? 3 : j + 2)
      if (k % j == 0) {
        fl.append(j);
        k /= j;
      }
    if (k > 1) fl.append(k);
  }
  for (int i = fl.kt - 1; i >= 0; --i) fl.append(fl.f[i]);
  return fl;
}

// Grows v to n values; a failure sets status to 1 and returns false.
template <class T>
bool obtain(std::vector<T>& v, std::size_t n, int& status) {
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    status = 1;
    return false;
  }
  return true;
}

// The data and the direction constants of one call.
struct core_state {
  cmpl_sp* x;
  index_t ntotal;
  index_t jc;  // distance between successive values of the dimension
  bool inv;
  float c72, s72, s120, rad, radf;
  std::vector<cmpl_sp> scratch;  // maxfactor values
};

core_state make_state(std::span<cmpl_sp> array, int ntotal, int npass, int nspan, bool inv) {
  const float sign = inv ? 1.0f : -1.0f;
  core_state st{};
  st.x = array.data();
  st.ntotal = ntotal;
  st.jc = nspan / npass;
  st.inv = inv;
  st.c72 = 0.309017f;
  st.s72 = sign * 0.95105654f;
  st.s120 = sign * 0.8660254f;
  st.rad = sign * 6.2831855f;
  st.radf = sign * (static_cast<float>(st.jc) * 3.1415927f);
  return st;
}

// w z in single-precision real arithmetic.
cmpl_sp times(cmpl_sp w, cmpl_sp z) {
  return {w.real() * z.real() - w.imag() * z.imag(), w.real() * z.imag() + w.imag() * z.real()};
}

// i z.
cmpl_sp times_i(cmpl_sp z) { return {-z.imag(), z.real()}; }

// Step between successive rotation factors of a pass: (1 - cd, sd) = exp(i 2 theta).
struct rotation_step {
  float cd;
  float sd;
};

rotation_step step_of(const core_state& st, index_t span) {
  const float theta = st.radf / static_cast<float>(span);
  const float s = std::sin(theta);
  return {2.0f * s * s, std::sin(theta + theta)};
}

// The next rotation factor by the recurrence, renormalised to unit modulus.
cmpl_sp advance(cmpl_sp w, rotation_step step) {
  const float c = w.real() - (step.cd * w.real() + step.sd * w.imag());
  const float s = w.imag() + (step.sd * w.real() - step.cd * w.imag());
  const float g = 2.0f - (c * c + s * s);
  return {c * g, s * g};
}

// Calls group(first) for every group of a pass whose offset in the new span
// sub lies at rotation offset r (r jc to r jc + jc - 1).
template <class Group>
void groups_at(const core_state& st, index_t r, index_t span, Group group) {
  for (index_t o = r * st.jc; o < (r + 1) * st.jc; ++o)
    for (index_t p = o; p < st.ntotal; p += span) group(st.x + p);
}

// Calls group(first) for every group of a pass.
template <class Group>
void all_groups(const core_state& st, index_t span, index_t sub, Group group) {
  for (index_t o = 0; o < sub; ++o)
    for (index_t p = o; p < st.ntotal; p += span) group(st.x + p);
}

void pass_2(const core_state& st, index_t span) {
  const index_t sub = span / 2;
  const rotation_step step = step_of(st, span);
  cmpl_sp w{1.0f, 0.0f};
  for (index_t r = 0; r < sub / st.jc; ++r) {
    if (r > 0) w = advance(w, step);
    groups_at(st, r, span, [&](cmpl_sp* p) {
      const cmpl_sp a = p[0];
      const cmpl_sp b = p[sub];
      p[0] = a + b;
      p[sub] = (r == 0) ? a - b : times(w, a - b);
    });
  }
}

void pass_4(const core_state& st, index_t span) {
  const index_t sub = span / 4;
  const rotation_step step = step_of(st, span);
  cmpl_sp w1{1.0f, 0.0f};
  for (index_t r = 0; r < sub / st.jc; ++r) {
    if (r > 0) w1 = advance(w1, step);
    const cmpl_sp w2{w1.real() * w1.real() - w1.imag() * w1.imag(), 2.0f * w1.real() * w1.imag()};
    const cmpl_sp w3 = times(w2, w1);
    groups_at(st, r, span, [&](cmpl_sp* p) {
      const cmpl_sp even_sum = p[0] + p[2 * sub];
      const cmpl_sp even_dif = p[0] - p[2 * sub];
      const cmpl_sp odd_sum = p[sub] + p[3 * sub];
      const cmpl_sp odd_dif = st.inv ? times_i(p[sub] - p[3 * sub]) : times_i(p[3 * sub] - p[sub]);
      p[0] = even_sum + odd_sum;
      p[sub] = even_dif + odd_dif;
      p[2 * sub] = even_sum - odd_sum;
      p[3 * sub] = even_dif - odd_dif;
      if (r == 0) return;
      p[sub] = times(w1, p[sub]);
      p[2 * sub] = times(w2, p[2 * sub]);
      p[3 * sub] = times(w3, p[3 * sub]);
    });
  }
}

void pass_3(const core_state& st, index_t span) {
  const index_t sub = span / 3;
  all_groups(st, span, sub, [&](cmpl_sp* p) {
    const cmpl_sp pair_sum = p[sub] + p[2 * sub];
    const cmpl_sp base = p[0] - 0.5f * pair_sum;
    const cmpl_sp turn = times_i(st.s120 * (p[sub] - p[2 * sub]));
    p[0] += pair_sum;
    p[sub] = base + turn;
    p[2 * sub] = base - turn;
  });
}

void pass_5(const core_state& st, index_t span) {
  const index_t sub = span / 5;
  const float c2 = st.c72 * st.c72 - st.s72 * st.s72;
  const float s2 = 2.0f * st.c72 * st.s72;
  all_groups(st, span, sub, [&](cmpl_sp* p) {
    const cmpl_sp x0 = p[0];
    const cmpl_sp a1 = p[sub] + p[4 * sub];
    const cmpl_sp b1 = p[sub] - p[4 * sub];
    const cmpl_sp a2 = p[2 * sub] + p[3 * sub];
    const cmpl_sp b2 = p[2 * sub] - p[3 * sub];
    const cmpl_sp u1 = x0 + st.c72 * a1 + c2 * a2;
    const cmpl_sp v1 = times_i(st.s72 * b1 + s2 * b2);
    const cmpl_sp u2 = x0 + c2 * a1 + st.c72 * a2;
    const cmpl_sp v2 = times_i(s2 * b1 - st.s72 * b2);
    p[0] = x0 + a1 + a2;
    p[sub] = u1 + v1;
    p[4 * sub] = u1 - v1;
    p[2 * sub] = u2 + v2;
    p[3 * sub] = u2 - v2;
  });
}

// Cosines and sines of j rad/p for a general odd prime p; entry j at j - 1,
// entry p holding the angle 0.
struct odd_tables {
  std::vector<float> cosine_table;
  std::vector<float> sine_table;
  int jf = 0;  // the factor the tables hold
};

void build_odd_tables(odd_tables& t, int p, float rad) {
  const float angle = rad / static_cast<float>(p);
  const float c1 = std::cos(angle);
  const float s1 = std::sin(angle);
  auto& ct = t.cosine_table;
  auto& sn = t.sine_table;
  ct[p - 1] = 1.0f;
  sn[p - 1] = 0.0f;
  for (int j = 1, k = p; j < k; ++j) {
    ct[j - 1] = ct[k - 1] * c1 + sn[k - 1] * s1;
    sn[j - 1] = ct[k - 1] * s1 - sn[k - 1] * c1;
    --k;
    ct[k - 1] = ct[j - 1];
    sn[k - 1] = -sn[j - 1];
  }
  t.jf = p;
}

// Direct transform of order p on each group, through the symmetric pairs
// (l, p - l): their sums and differences are kept in scratch.
void pass_odd(core_state& st, index_t span, int p, odd_tables& t) {
  if (t.jf != p) build_odd_tables(t, p, st.rad);
  const index_t sub = span / p;
  const int half = (p - 1) / 2;
  cmpl_sp* sums = st.scratch.data();
  cmpl_sp* difs = sums + half;
  all_groups(st, span, sub, [&](cmpl_sp* x) {
    const cmpl_sp x0 = x[0];
    cmpl_sp total = x0;
    for (int l = 1; l <= half; ++l) {
      sums[l - 1] = x[l * sub] + x[(p - l) * sub];
      difs[l - 1] = x[l * sub] - x[(p - l) * sub];
      total += sums[l - 1];
    }
    x[0] = total;
    for (int j = 1; j <= half; ++j) {
      cmpl_sp even = x0;
      cmpl_sp odd{0.0f, 0.0f};
      for (int l = 1, e = 0; l <= half; ++l) {
        e += j;
        if (e >= p) e -= p;
        even += sums[l - 1] * t.cosine_table[e - 1];
        odd += difs[l - 1] * t.sine_table[e - 1];
      }
      x[j * sub] = even + times_i(odd);
      x[(p - j) * sub] = even - times_i(odd);
    }
  });
}

// Multiplies digit j of every offset r of the new span by w^j after a pass of
// odd factor f; w runs through the powers of the step, from (1 - cd, sd).
void rotate_digits(const core_state& st, index_t span, int f) {
  const index_t sub = span / f;
  const rotation_step step = step_of(st, span);
  cmpl_sp w{1.0f - step.cd, step.sd};
  for (index_t r = 1; r < sub / st.jc; ++r) {
    if (r > 1) w = advance(w, step);
    groups_at(st, r, span, [&](cmpl_sp* p) {
      cmpl_sp wj = w;
      for (int j = 1; j < f; ++j) {
        p[j * sub] = times(wj, p[j * sub]);
        wj = times(wj, w);
      }
    });
  }
}

// The radix passes in list order; false (data untouched) when the tables of
// the odd factors cannot be obtained.
bool Fft_Mixed_Radix_Passes(core_state& st, const factor_list& fl, int maxfactor, index_t nspan,
                            int& status) {
  odd_tables t;
  if (!obtain(t.sine_table, maxfactor, status) || !obtain(t.cosine_table, maxfactor, status))
    return false;
  index_t span = nspan;
  for (int i = 0; i < fl.m; ++i) {
    const int f = fl.f[i];
    if (f == 2) {
      pass_2(st, span);
    } else if (f == 4) {
      pass_4(st, span);
    } else {
      if (f == 3)
        pass_3(st, span);
      else if (f == 5)
        pass_5(st, span);
      else
        pass_odd(st, span, f, t);
      if (i < fl.m - 1) rotate_digits(st, span, f);
    }
    span /= f;
  }
  return true;
}

// Swaps two runs of n values.
void swap_runs(cmpl_sp* a, cmpl_sp* b, index_t n) {
  for (index_t i = 0; i < n; ++i) std::swap(a[i], b[i]);
}

// Value of the digits of v, taken least significant first in radices r[0],
// r[1], ..., and read back most significant first in the same radices.
index_t reverse_digits(index_t v, const int* r, int count) {
  index_t out = 0;
  for (int i = 0; i < count; ++i) {
    out = out * r[i] + v % r[i];
    v /= r[i];
  }
  return out;
}

// Along the dimension a position is (H, mid, low): H the digits of the first
// kt factors, low those of the last kt; exchanging H and low with their digits
// reversed puts every square digit where its frequency wants it.
void reorder_square_factors(const core_state& st, const factor_list& fl, index_t nspan, index_t ps,
                            index_t pmid) {
  std::array<int, 32> down{};
  std::reverse_copy(fl.f.begin(), fl.f.begin() + fl.kt, down.begin());
  const index_t run = st.jc;
  for (index_t h = 0; h < ps; ++h)
    for (index_t low = 0; low < ps; ++low) {
      const index_t h2 = reverse_digits(low, fl.f.data(), fl.kt);
      const index_t low2 = reverse_digits(h, down.data(), fl.kt);
      if (h2 < h || (h2 == h && low2 <= low)) continue;
      for (index_t base = 0; base < st.ntotal; base += nspan)
        for (index_t mid = 0; mid < pmid; ++mid)
          swap_runs(st.x + base + run * (low + ps * (mid + pmid * h)),
                    st.x + base + run * (low2 + ps * (mid + pmid * h2)), run);
    }
}

// Source of every square-free digit string u = 1 .. P - 1 (stored at u - 1):
// the digits of u, least significant first in radices q1, q2, ..., stood most
// significant first in the same radices.
void square_free_permutation(std::vector<int>& perm_table, const int* q, int count) {
  for (std::size_t u = 1; u <= perm_table.size(); ++u)
    perm_table[u - 1] = static_cast<int>(reverse_digits(static_cast<index_t>(u), q, count));
}

// Marks the members of every cycle but its first entry by negation.
void mark_cycles(std::vector<int>& perm_table) {
  for (int u = 1; u <= static_cast<int>(perm_table.size()); ++u) {
    if (perm_table[u - 1] < 0 || perm_table[u - 1] == u) continue;
    for (int v = perm_table[u - 1]; v != u; v = -perm_table[v - 1])
      perm_table[v - 1] = -perm_table[v - 1];
  }
}

// Moves one chunk of every block of a cycle led by u one step along it.
void move_cycle(core_state& st, const std::vector<int>& perm_table, cmpl_sp* blocks, index_t block,
                int u, index_t chunk_first, index_t chunk) {
  cmpl_sp* saved = st.scratch.data();
  std::copy_n(blocks + u * block + chunk_first, chunk, saved);
  int to = u;
  for (int from = perm_table[u - 1]; from != u; from = -perm_table[from - 1]) {
    std::copy_n(blocks + from * block + chunk_first, chunk, blocks + to * block + chunk_first);
    to = from;
  }
  std::copy_n(saved, chunk, blocks + to * block + chunk_first);
}

// Moves the blocks of ps jc values to the order of their reversed square-free
// digits, in chunks of at most the size of scratch.
void reorder_square_free(core_state& st, const std::vector<int>& perm_table, index_t ps,
                         index_t pmid) {
  const index_t block = st.jc * ps;
  const index_t room = static_cast<index_t>(st.scratch.size());
  for (index_t base = 0; base < st.ntotal; base += block * pmid)
    for (int u = 1; u <= static_cast<int>(perm_table.size()); ++u) {
      if (perm_table[u - 1] < 0 || perm_table[u - 1] == u) continue;
      for (index_t c0 = 0; c0 < block; c0 += room)
        move_cycle(st, perm_table, st.x + base, block, u, c0, std::min(room, block - c0));
    }
}

// Product of count factors from first.
index_t product(const int* first, int count) {
  index_t p = 1;
  for (int i = 0; i < count; ++i) p *= first[i];
  return p;
}

// From digit-reversed to natural order; false (values left digit-reversed)
// when perm_table cannot be obtained.
bool Fft_Mixed_Radix_Permute(core_state& st, const factor_list& fl, index_t nspan, int& status) {
  const int count = fl.m - 2 * fl.kt;
  const index_t ps = product(fl.f.data(), fl.kt);
  const index_t pmid = product(fl.f.data() + fl.kt, count);
  if (fl.kt > 0) reorder_square_factors(st, fl, nspan, ps, pmid);
  if (count < 2) return true;
  std::vector<int> perm_table;
  if (!obtain(perm_table, static_cast<std::size_t>(pmid - 1), status)) return false;
  square_free_permutation(perm_table, fl.f.data() + fl.kt, count);
  mark_cycles(perm_table);
  reorder_square_free(st, perm_table, ps, pmid);
  return true;
}

// npass divides nspan, nspan divides ntotal, and the array holds ntotal values.
bool consistent(std::size_t size, int ntotal, int npass, int nspan) {
  return nspan >= npass && ntotal >= nspan && nspan % npass == 0 && ntotal % nspan == 0 &&
         static_cast<std::size_t>(ntotal) <= size;
}

}  // namespace

void Fft_Mixed_Radix(std::span<cmpl_sp> array, int ntotal, int npass, int nspan, bool inv,
                     int* status) noexcept {
  if (npass < 2 || !consistent(array.size(), ntotal, npass, nspan)) return;
  const factor_list fl = factorise(npass);
  const int maxfactor = *std::max_element(fl.f.begin(), fl.f.begin() + fl.m);
  core_state st = make_state(array, ntotal, npass, nspan, inv);
  int& report = status ? *status : fft_status;
  if (!obtain(st.scratch, maxfactor, report)) return;
  if (!Fft_Mixed_Radix_Passes(st, fl, maxfactor, nspan, report)) return;
  if (!Fft_Mixed_Radix_Permute(st, fl, nspan, report)) return;
  report = 0;
}

}  // namespace latx_fft
