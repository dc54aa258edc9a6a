#include "lsq_background.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "control_model.h"
#include "latx_math_general.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "run_dimensions.h"
#include "runtime_system.h"
#include "work_arrays.h"

namespace lsq_background {

namespace {

using control_model::Lsq_Patterns;
using control_model::Pattern_Type;
using control_model::Patterns;
using work_arrays::BK;
using work_arrays::TXV;

constexpr float Pi = 3.14159265f;

int sign_of(const Pattern_Type& pat) { return pat.Nba_Sign < 0 ? -1 : 1; }
float coefficient(const Pattern_Type& pat, int j) { return pat.Glb_Par(14 + j); }

// The scattering variables of the points of pattern p.
std::span<const float> abscissae(int p, int npts) { return {&TXV(1, p), static_cast<std::size_t>(npts)}; }

// The background of a list of points, linear between them (Nba 2 and above):
// continued flat to Thmin and Thmax when the list does not reach them.
void interpolate_points(int p) {
  const Pattern_Type& pat = Patterns(p);
  const int npts = pat.NPTS;
  const int n = pat.Nba;
  if (n < 1 || npts < 1) return;
  std::vector<float> x(static_cast<std::size_t>(n) + 2), v(static_cast<std::size_t>(n) + 2);
  for (int k = 1; k <= n; ++k) {
    x[k] = pat.Bck_Pos(k);
    v[k] = pat.Glb_Par(13 + k);
  }
  int m = n;
  // a list that ends before Thmax is continued flat to Thmax by a point of its own
  if (x[n] <= pat.Thmax) {
    m = n + 1;
    x[m] = pat.Thmax;
    v[m] = v[n];
  }
  int d = 1;
  if (x[1] >= pat.Thmin) {
    if (pat.ConstStep == 1)
      d = static_cast<int>((x[1] - pat.Thmin) / pat.Step + 1.5f);
    else
      d = latx_math_general::locate_r(abscissae(p, npts), npts, x[1]);
    d = std::max(d, 1);
    for (int i = 1; i <= std::min(d, npts); ++i) BK(i, p) = v[1];
  }
  int k_prev = 2;
  for (int i = d; i <= npts; ++i) {
    const float xi = TXV(i, p);
    int k = std::max(k_prev - 1, 2);
    while (k <= m && !(x[k] - xi > 0.0f)) ++k;
    if (k > m) {
      // at or beyond the last position (the last point of a pattern lies on Thmax): flat
      BK(i, p) = v[m];
      continue;
    }
    k_prev = k;
    const float h = x[k] - x[k - 1];
    const float slope = std::abs(h) > 1.0e-4f ? (v[k] - v[k - 1]) / h : 0.0f;
    BK(i, p) = v[k - 1] + slope * (xi - x[k - 1]);
  }
}

void chebyshev(int p) {
  const Pattern_Type& pat = Patterns(p);
  const float centre = (pat.Thmax + pat.Thmin) / 2.0f, half = (pat.Thmax - pat.Thmin) / 2.0f;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float t = std::clamp((TXV(i, p) - centre) / half, -1.0f, 1.0f);
    const float phi = std::acos(t);
    float b = coefficient(pat, 0);
    for (int k = 1; k <= 23; ++k) b += coefficient(pat, k) * std::cos(static_cast<float>(k) * phi);
    BK(i, p) = b;
  }
}

void fourier_cosine(int p) {
  const Pattern_Type& pat = Patterns(p);
  const float u = pat.Uni == 1 ? 180.0f / pat.Thmax : 1.0f;
  for (int i = 1; i <= pat.NPTS; ++i) {
    float b = coefficient(pat, 0);
    for (int m = 1; m <= 17; ++m)
      b += coefficient(pat, m) * latx_math_general::cosd_sp(static_cast<float>(m) * u * TXV(i, p));
    BK(i, p) = b;
  }
}

// The momentum transfer of scattering variable x of pattern p.
float momentum_transfer(int p, float x) {
  const Pattern_Type& pat = Patterns(p);
  const float c = Lsq_Patterns(p).Dsp_Constant;
  switch (pat.Uni) {
    case 0: return 4.0f * Pi * std::sin(x / 114.59156f) / pat.Lambda(1);
    case 1: return 2.0f * Pi * c / x;
    case 2: return 2.0f * Pi * x / c;
    case 3: return x;
    case 4: return x / (4.0f * Pi);
    default: return 0.0f;
  }
}

// v[i] = 0 where v[i] < 0 or v[i] > top, for i < n: eight at a time, in the
// widest vectors of the machine, since the store reaches far beyond the
// points (a NaN is kept, as by the test). Eight values are stored back only
// when one of them changes, so that the zero pages of the store beyond the
// points are not copied.
__attribute__((target_clones("avx2", "default"))) void clear_values_outside(float* v, int n, float top) {
  using float8 = float __attribute__((vector_size(32)));
  using int8 = int __attribute__((vector_size(32)));
  const float8 high = {top, top, top, top, top, top, top, top}, zero = {};
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    float8 x;
    std::memcpy(&x, v + i, sizeof x);
    const int8 outside = (x < zero) | (x > high);
    int any = 0;
    for (int k = 0; k < 8; ++k) any |= outside[k];
    if (!any) continue;
    x = outside ? zero : x;
    std::memcpy(v + i, &x, sizeof x);
  }
  for (; i < n; ++i)
    if (v[i] < 0.0f || v[i] > top) v[i] = 0.0f;
}

// v[i] = 0 where v[i] < 0 or v[i] > top, for i < n. The store reaches far
// beyond the points, and its pages never touched hold zeros, which the test
// leaves as they are: they are passed over unread, so that they stay
// untouched.
void clear_outside(float* v, int n, float top) {
  const std::size_t page = runtime_system::page_size();
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(v), end = first + std::size_t(std::max(n, 0)) * sizeof(float);
  const std::size_t pages = n > 0 ? (end - 1) / page - first / page + 1 : 0;
  const std::vector<bool> touched = pages > 2 ? runtime_system::pages_in_use(v, end - first) : std::vector<bool>{};
  if (touched.empty()) return clear_values_outside(v, n, top);
  // runs of touched pages, each cleared whole within the store
  std::size_t i = 0;
  while (i < pages) {
    if (!touched[i]) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < pages && touched[j]) ++j;
    const std::uintptr_t lo = std::max(first, (first / page + i) * page), hi = std::min(end, (first / page + j) * page);
    clear_values_outside(v + (lo - first) / sizeof(float), static_cast<int>((hi - lo) / sizeof(float)), top);
    i = j;
  }
}

void polynomial(int p, bool debye) {
  const Pattern_Type& pat = Patterns(p);
  // The coefficients, read once for the pattern's points.
  float c[24];
  for (int j = 0; j < 24; ++j) c[j] = coefficient(pat, j);
  auto B = [&c](int j) { return c[j]; };
  const float* txv = &TXV(1, p) - 1;
  float* bk = &BK(1, p) - 1;
  // Inverse powers whose coefficients are all +0 add +0 at every point (x is
  // at least 0.1): one addition of +0 gives the same sums without their divisions.
  const auto plus_zero = [](float c) { return c == 0.0f && !std::signbit(c); };
  const bool no_inverse = plus_zero(B(9)) && plus_zero(B(10)) && plus_zero(B(11));
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float x = std::max(txv[i], 0.1f);
    const float t = x / pat.Bkpos - 1.0f, t2 = t * t, t4 = t2 * t2;
    const float positive = B(0) + B(1) * t + B(2) * t2 + B(3) * t2 * t +
                           t4 * (B(4) + B(5) * t + B(6) * t2 + B(7) * t2 * t + B(8) * t4);
    float b = no_inverse ? positive + 0.0f : positive + B(9) / x + B(10) / (x * x) + B(11) / (x * x * x);
    if (debye) {
      const float q = momentum_transfer(p, txv[i]);
      if (q > 0.0f)
        for (int j = 1; j <= 6; ++j) {
          const float qr = q * B(17 + j);
          // sin(qR)/(qR) tends to 1 as qR goes to 0
          b += std::abs(qr) < 1.0e-4f ? B(11 + j) : B(11 + j) * std::sin(qr) / qr;
        }
    }
    bk[i] = b;
  }
}

void user_profiles(int p) {
  const Pattern_Type& pat = Patterns(p);
  const auto& profiles = profile_arrays::BKPROF;
  if (!profiles.allocated() || p > profiles.extent(3)) return;
  const int m = std::min(pat.N_Add_Back, profiles.extent(2));
  const int npts = std::min(pat.NPTS, profiles.extent(1));
  for (int i = 1; i <= npts; ++i)
    for (int k = 1; k <= m; ++k) BK(i, p) += pat.Glb_Par(290 + k) * profiles(i, k, p);
}

}  // namespace

bool Bkg_Interp(int p) {
  const Pattern_Type& pat = Patterns(p);
  return (pat.Nba >= 2 && sign_of(pat) == 1) || (pat.Nba >= 6 && sign_of(pat) == -1);
}

void Set_Background_Flags() {
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) Patterns(p).BkPoints = Bkg_Interp(p);
  profile_arrays::Set_Background_Flags();
}

void Compute_Background(int p) {
  if (!profile_arrays::AllPoints(p)) return;
  const Pattern_Type& pat = Patterns(p);
  const int n = pat.Nba, s = sign_of(pat);
  if (Bkg_Interp(p) && s == -1)
    profile_background::Spline_Background(p);
  else if (Bkg_Interp(p))
    interpolate_points(p);
  else if (n == 5 && s == -1)
    chebyshev(p);
  else if (n == 4 && s == -1)
    fourier_cosine(p);
  else if (n == 0 || (s == -1 && (n == 1 || n == 3)))
    polynomial(p, n == 1);
  if ((pat.Patt_More == 2 || pat.Patt_More == 3) && pat.N_Add_Back >= 1) user_profiles(p);
  if (std::abs(pat.Job) <= 1) {
    const int stored = BK.ubound(1);
    const float top = pat.Yobs_Max;
    float* bk = &BK(1, p);
    clear_outside(bk, stored, top);
  }
}

}  // namespace lsq_background
