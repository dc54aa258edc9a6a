// Table search by bisection, positions of extrema, the median by partial
// reordering and the root of a function by Brent's method.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "latx_math_general.h"

namespace latx_math_general {

namespace {

template <class T>
int length(std::span<const T> v) {
  return static_cast<int>(v.size());
}

// Bisection between jl = 0 and ju = n + 1, for a table running either way.
template <class T>
int locate_t(std::span<const T> xx, int n, T x) {
  n = std::min(n, length(xx));
  if (n < 1) return 0;
  if (x <= xx[0]) return 1;
  if (x >= xx[n - 1]) return n;
  const bool desc = !(xx[0] < xx[n - 1]);
  int jl = 0, ju = n + 1;
  while (ju - jl > 1) {
    const int jm = (ju + jl) / 2;
    const bool le = !(xx[jm - 1] < x);
    if (le == desc)
      jl = jm;
    else
      ju = jm;
  }
  return jl;
}

// Position of the first element that beats all before it, starting from the
// value start; 1 when none does.
template <class T, class Beats>
int extremum_position(std::span<const T> v, T start, Beats beats) {
  T best = start;
  int position = 1;
  for (int i = 1; i <= length(v); ++i)
    if (beats(v[i - 1], best)) {
      best = v[i - 1];
      position = i;
    }
  return position;
}

// The elements x(1..n) numbered from 1, with the state of the selection.
struct Selection {
  std::span<float> x;
  int n, k;  // k = n/2
  int l, r;  // the range still to be partitioned
  float& operator()(int i) { return x[i - 1]; }
};

// The median of x(l), x(mid) and x(r), or max(x(l), x(r)) when x(mid) exceeds both.
float pivot_of(Selection& s) {
  const int mid = (s.l + s.r) / 2;
  const float outer_max = std::max(s(s.l), s(s.r));
  if (s(mid) > outer_max) return outer_max;
  return std::max(std::min(s(s.l), s(s.r)), s(mid));
}

// Partitions x(l..r) about pivot; on return x(l..j) <= pivot <= x(i..r).
void split_at_pivot(Selection& s, float pivot, int& i, int& j) {
  i = s.l;
  j = s.r;
  for (;;) {
    while (s(i) < pivot) ++i;
    while (pivot < s(j)) --j;
    if (i >= j) return;
    std::swap(s(i), s(j));
    ++i;
    --j;
    if (i > j) return;
  }
}

// Selection of the element of rank k + 1 for odd n.
float median_odd(Selection& s) {
  const int rank = s.k + 1;
  for (;;) {
    const float pivot = pivot_of(s);
    int i, j;
    split_at_pivot(s, pivot, i, j);
    if (j < rank) s.l = i;
    if (i > rank) s.r = j;
    if (i == rank && j == rank) return pivot;
    if (s.l >= s.r - 1) {
      if (s(s.l) > s(s.r)) std::swap(s(s.l), s(s.r));
      return s(rank);
    }
  }
}

// Selection of the mean of the elements of ranks k and k + 1 for even n.
float median_even(Selection& s) {
  for (;;) {
    const int l0 = s.l, r0 = s.r;
    const float pivot = pivot_of(s);
    int i, j;
    split_at_pivot(s, pivot, i, j);
    if (j == s.k && i == s.k + 1) {
      const float a = std::max(s(1), *std::max_element(&s(l0), &s(j) + 1));
      const float b = std::min(s(s.n), *std::min_element(&s(i), &s(r0) + 1));
      return (a + b) * 0.5f;
    }
    if (j < s.k) s.l = i;
    if (i > s.k + 1) s.r = j;
    if (i == j) {
      if (i == s.k) s.l = s.k;
      if (j == s.k + 1) s.r = s.k + 1;
    }
    if (s.l >= s.r - 1) return (s(s.k) + s(s.k + 1)) * 0.5f;
  }
}

}  // namespace

int locate_i(std::span<const int> xx, int n, int x) { return locate_t(xx, n, x); }
int locate_ib(std::span<const int> xx, int x) { return locate_t(xx, length(xx), x); }
int locate_r(std::span<const float> xx, int n, float x) { return locate_t(xx, n, x); }
int locate_rb(std::span<const float> xx, float x) { return locate_t(xx, length(xx), x); }

int imaxloc_i(std::span<const int> v) {
  return extremum_position(v, std::numeric_limits<int>::min(), std::greater<int>());
}
int imaxloc_r(std::span<const float> v) {
  return extremum_position(v, -std::numeric_limits<float>::infinity(), std::greater<float>());
}
int iminloc_i(std::span<const int> v) {
  return extremum_position(v, std::numeric_limits<int>::max(), std::less<int>());
}
int iminloc_r(std::span<const float> v) {
  return extremum_position(v, std::numeric_limits<float>::infinity(), std::less<float>());
}

void am_median(std::span<float> x, int n, float& xmed) {
  n = std::min(n, static_cast<int>(x.size()));
  if (n < 1) {
    xmed = 0.0f;
    return;
  }
  if (n <= 2) {
    xmed = n == 1 ? x[0] : (x[0] + x[1]) * 0.5f;
    return;
  }
  Selection s{x, n, n / 2, 1, n};
  xmed = n % 2 ? median_odd(s) : median_even(s);
}

float brent_root(const std::function<float(float)>& f, float x1, float x2, float tol, bool* bracketed) {
  float a = x1, b = x2, fa = f(a), fb = f(b);
  if (bracketed) *bracketed = !((fa > 0.0f && fb > 0.0f) || (fa < 0.0f && fb < 0.0f));
  float c = b, fc = fb, d = 0.0f, e = 0.0f;
  for (int iter = 1; iter <= 100; ++iter) {
    if ((fb > 0.0f && fc > 0.0f) || (fb < 0.0f && fc < 0.0f)) {
      c = a, fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const float tol1 = 6e-8f * std::fabs(b) + 0.5f * tol;
    const float xm = 0.5f * (c - b);
    if (tol1 > std::fabs(xm) || std::fabs(fb) < 3e-8f) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const float s = fb / fa;
      float p = 0.0f, q = 0.0f;
      if (std::fabs(a - c) < 3e-8f) {
        p = 2.0f * xm * s;
        q = 1.0f - s;
      } else {
        q = fa / fc;
        const float r = fb / fc;
        p = s * (2.0f * xm * q * (q - r) - (b - a) * (r - 1.0f));
        q = (q - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      if (p > 0.0f) q = -q;
      p = std::fabs(p);
      if (2.0f * p < std::min(3.0f * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b, fa = fb;
    b = std::fabs(d) > tol1 ? b + d : b + std::copysign(tol1, xm);
    fb = f(b);
  }
  return b;
}

}  // namespace latx_math_general
