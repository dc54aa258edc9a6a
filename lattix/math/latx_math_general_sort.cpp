// Sorts, cubic splines, vector smoothing and exchange routines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "latx_math_general.h"

namespace latx_math_general {

using latx::span1;

// ------------------------------------------------------------- counting sort

void in_sort(std::span<const int> id, int n, std::span<const int> p, std::span<int> q) {
  // Fills q with the first n entries of p in ascending order of their keys id(p(i)), equal keys
  // keeping their order in p. The entries of p are indices into id counted from 1. q must not
  // overlap p, because q is written out of sequence while p is still being read. An empty id or n
  // <= 0 leaves q as it was.
  if (id.empty() || n <= 0) return;
  // The range is taken over the whole of id, not just the items named in p, so each key looked up
  // below has a slot in the table.
  const auto [lo, hi] = std::minmax_element(id.begin(), id.end());
  const int kmin = *lo;
  // The key range in 64 bits: INT_MIN..INT_MAX spans 2^32 keys, past an int.
  const std::int64_t span = std::int64_t{*hi} - kmin + 1;
  span1 key{id};
  span1 item{p};
  span1 out{q};
  // A table far wider than the list would cost more than it saves (and may not
  // fit in memory): a comparison sort by key, and by place in p among equal
  // keys, gives the same order.
  if (span > std::max<std::int64_t>(std::int64_t{8} * n, 1 << 16)) {
    std::vector<int> place(static_cast<std::size_t>(n));
    std::iota(place.begin(), place.end(), 1);
    std::sort(place.begin(), place.end(), [&](int a, int b) {
      return key(item(a)) != key(item(b)) ? key(item(a)) < key(item(b)) : a < b;
    });
    for (int i = 1; i <= n; ++i) out(i) = item(place[static_cast<std::size_t>(i - 1)]);
    return;
  }
  std::vector<int> cnt(static_cast<std::size_t>(span), 0);
  auto count = [&](int k) -> int& { return cnt[static_cast<std::size_t>(std::int64_t{k} - kmin)]; };
  for (int i = 1; i <= n; ++i) ++count(key(item(i)));
  int l = 0;
  // Turns each count into the number of items with a smaller key: counts 2, 1, 3 become 0, 2, 3.
  // The increment in the next loop then gives the position in q, counted from 1. With id = {3, 1,
  // 3} and p = {1, 2, 3}, q becomes {2, 1, 3}.
  for (int& c : cnt) l += std::exchange(c, l);
  for (int i = 1; i <= n; ++i) {
    int& c = count(key(item(i)));
    ++c;
    out(c) = item(i);
  }
}

// ------------------------------------------------------------ string sorting

void partition(std::span<std::string> arr, int& marker) {
  // Splits arr about its first string so that nothing in 1..marker-1 exceeds the pivot and nothing
  // from marker on is below it. arr must not be empty. The pivot itself stops both scans in the
  // first round and the swapped strings stop them later, so no bounds test is needed.
  span1 a{arr};
  const std::string x = a(1);
  int i = 0;
  int j = static_cast<int>(arr.size()) + 1;
  for (;;) {
    --j;
    while (a(j) > x) --j;
    ++i;
    while (a(i) < x) ++i;
    if (i < j) {
      std::swap(a(i), a(j));
    } else {
      // For two or more strings marker lies in 2..size, so both sections are non-empty and
      // sort_strings makes progress. When the scans meet on one element, it equals the pivot and
      // stays in the lower section.
      marker = (i == j) ? i + 1 : i;
      return;
    }
  }
}

void sort_strings(std::span<std::string> arr) {
  // The larger section is handled by the loop and the smaller one by recursion,
  // so the depth stays logarithmic even for an ordered input.
  while (arr.size() >= 2) {
    int marker = 0;
    partition(arr, marker);
    const auto split = static_cast<std::size_t>(marker - 1);
    std::span<std::string> lower = arr.first(split);
    std::span<std::string> upper = arr.subspan(split);
    if (lower.size() < upper.size()) {
      sort_strings(lower);
      arr = upper;
    } else {
      sort_strings(upper);
      arr = lower;
    }
  }
}

// -------------------------------------------------------------- index sorts

namespace {

// Quicksort on the permutation indx, with arr left unmoved: arr(indx(1)) <= arr(indx(2)) and so
// on. Equal values may change their relative order once a range holds more than M elements.
template <class T>
void index_sort(std::span<const T> arr, int n, std::span<int> indx) {
  init_err_mathgen();
  if (n <= 0) return;
  constexpr int NSTACK = 50;
  constexpr int M = 7;
  // Each postponed range takes two slots, its left and right ends, so 50 slots hold 25 ranges.
  int istack[NSTACK + 1] = {};
  int jstack = 0;
  span1 a{arr};
  span1 ix{indx};
  auto value = [&](int q) { return a(ix(q)); };
  for (int j = 1; j <= n; ++j) ix(j) = j;
  int l = 1;
  int ir = n;
  for (;;) {
    // Ranges of up to 7 elements are finished by insertion; the next postponed range is then
    // popped, and an empty stack ends the sort.
    if (ir - l < M) {
      for (int j = l + 1; j <= ir; ++j) {
        const int t = ix(j);
        const T v = a(t);
        int i = j - 1;
        for (; i >= l; --i) {
          if (value(i) <= v) break;
          ix(i + 1) = ix(i);
        }
        ix(i + 1) = t;
      }
      if (jstack == 0) return;
      ir = istack[jstack];
      l = istack[jstack - 1];
      jstack -= 2;
    } else {
      // Median of three: afterwards value(l + 1) <= value(l) <= value(ir). The median at l is the
      // pivot, and the two outer elements act as sentinels that keep the scans below inside the
      // range.
      const int k = (l + ir) / 2;
      std::swap(ix(k), ix(l + 1));
      if (value(l + 1) > value(ir)) std::swap(ix(l + 1), ix(ir));
      if (value(l) > value(ir)) std::swap(ix(l), ix(ir));
      if (value(l + 1) > value(l)) std::swap(ix(l), ix(l + 1));
      int i = l + 1;
      int j = ir;
      const int p = ix(l);
      const T pivot = a(p);
      for (;;) {
        do ++i; while (value(i) < pivot);
        do --j; while (value(j) > pivot);
        if (j < i) break;
        std::swap(ix(i), ix(j));
      }
      // Position j holds the last element not above the pivot, so this exchange puts the pivot in
      // its final place and both remaining ranges leave it out.
      ix(l) = ix(j);
      ix(j) = p;
      jstack += 2;
      if (jstack > NSTACK) {
        set_err_mathgen(" NSTACK too small in SORT");
        return;
      }
      // The larger part is postponed and the smaller one handled at once, which keeps the stack
      // depth logarithmic in n.
      if (ir - i + 1 >= j - l) {
        istack[jstack - 1] = i;
        istack[jstack] = ir;
        ir = j - 1;
      } else {
        istack[jstack - 1] = l;
        istack[jstack] = j - 1;
        l = i;
      }
    }
  }
}

}  // namespace

void sort_i(std::span<const int> arr, int n, std::span<int> indx) { index_sort(arr, n, indx); }
void sort_r(std::span<const float> arr, int n, std::span<int> indx) { index_sort(arr, n, indx); }

// ------------------------------------------------------------- cubic splines

namespace {

// Tridiagonal sweep of the cubic spline with the given end terms.
void spline_sweep(std::span<const float> xs, std::span<const float> ys, int n, float d2_1, float u_1,
                  float qn, float un_rhs, std::span<float> d2s) {
  // Needs n >= 2 and distinct neighbouring abscissas. On the way up d2 holds the elimination
  // factors and u the reduced right-hand sides; the backward loop then overwrites d2 with the
  // second derivatives. For x = 0, 1, 2 and y = 0, 1, 0 with all end terms zero, d2(2) is first
  // -0.25 and u(2) is -3, giving the result 0, -3, 0.
  span1 x{xs};
  span1 y{ys};
  span1 d2{d2s};
  std::vector<float> us(static_cast<std::size_t>(n));
  span1 u{std::span<float>(us)};
  d2(1) = d2_1;
  u(1) = u_1;
  for (int i = 2; i <= n - 1; ++i) {
    const float sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
    const float p = sig * d2(i - 1) + 2.0f;
    d2(i) = (sig - 1.0f) / p;
    u(i) = (y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1));
    u(i) = (6.0f * u(i) / (x(i + 1) - x(i - 1)) - sig * u(i - 1)) / p;
  }
  d2(n) = (un_rhs - qn * u(n - 1)) / (qn * d2(n - 1) + 1.0f);
  for (int k = n - 1; k >= 1; --k) d2(k) = d2(k) * d2(k + 1) + u(k);
}

// The spline of the table evaluated at xv, the interval found by bisection.
float spline_value(std::span<const float> xs, std::span<const float> ys, std::span<const float> d2s,
                   int n, float xv) {
  span1 x{xs};
  span1 y{ys};
  span1 d2{d2s};
  // The interval is always one of the table's, so an xv outside the table is evaluated with the
  // cubic of the first or last interval. n must be at least 2, as h divides below.
  int klo = 1;
  int khi = n;
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (x(k) > xv)
      khi = k;
    else
      klo = k;
  }
  const float h = x(khi) - x(klo);
  const float a = (x(khi) - xv) / h;
  const float b = (xv - x(klo)) / h;
  return a * y(klo) + b * y(khi) + ((a * a * a - a) * d2(klo) + (b * b * b - b) * d2(khi)) * (h * h) / 6.0f;
}

}  // namespace

void spline(std::span<const float> xs, std::span<const float> ys, int n, float yp1, float ypn,
            std::span<float> d2) {
  if (n < 2) return;
  span1 x{xs};
  span1 y{ys};
  float d2_1 = 0.0f;
  float u_1 = 0.0f;
  // An end slope above 1e30 means that no slope is given: the end terms stay zero and the second
  // derivative vanishes at that end. Otherwise the spline takes the slope given.
  if (!(yp1 > 1.0e30f)) {
    d2_1 = -0.5f;
    u_1 = (3.0f / (x(2) - x(1))) * ((y(2) - y(1)) / (x(2) - x(1)) - yp1);
  }
  float qn = 0.0f;
  float un = 0.0f;
  if (!(ypn > 1.0e30f)) {
    qn = 0.5f;
    un = (3.0f / (x(n) - x(n - 1))) * (ypn - (y(n) - y(n - 1)) / (x(n) - x(n - 1)));
  }
  spline_sweep(xs, ys, n, d2_1, u_1, qn, un, d2);
}

void second_derivative(std::span<const float> x, std::span<const float> y, int n, std::span<float> d2) {
  if (n < 2) return;
  // These end terms set each end value to minus half its neighbour: d2(1) = -d2(2)/2 and d2(n) =
  // -d2(n-1)/2.
  spline_sweep(x, y, n, -0.5f, 0.0f, 0.5f, 0.0f, d2);
}

void splint(std::span<const float> x, std::span<const float> y, std::span<const float> d2, int n,
            float xv, float& yv) {
  yv = spline_value(x, y, d2, n, xv);
}

void first_derivative(std::span<const float> xs, std::span<const float> ys, int n,
                      std::span<const float> d2, std::span<float> d1s) {
  if (n < 2) return;
  span1 x{xs};
  span1 d1{d1s};
  for (int i = 1; i <= n; ++i) {
    // Central difference of the spline over the width of the interval to the right, or of the last
    // interval at point n. At the two ends one sample lies half an interval outside the table,
    // where spline_value extends the end cubic.
    const float h = (i < n) ? x(i + 1) - x(i) : x(n) - x(n - 1);
    const float below = spline_value(xs, ys, d2, n, x(i) - 0.5f * h);
    const float above = spline_value(xs, ys, d2, n, x(i) + 0.5f * h);
    d1(i) = (above - below) / h;
  }
}

// ------------------------------------------------------ points on a segment

void points_in_line2d(std::span<const float> x1, std::span<const float> xn, int n, latx::barray2<float>& xp_arr) {
  // Every early return except the one for n == 2 leaves the whole array zero, including that for a
  // segment no longer than close.
  xp_arr.fill(0.0f);
  constexpr float close = 1.0e-4f;
  if (n <= 1 || x1.size() < 2 || xn.size() < 2) return;
  const latx::mat1 xp(xp_arr);
  if (xp.rows() < 2 || xp.cols() < n) return;
  const float dx = xn[1 - 1] - x1[1 - 1];
  const float dy = xn[2 - 1] - x1[2 - 1];
  const float L2 = dx * dx + dy * dy;
  if (std::sqrt(L2) <= close) return;
  auto put = [&](int k, float x, float y) {
    xp(1, k) = x;
    xp(2, k) = y;
  };
  put(1, x1[0], x1[1]);
  put(n, xn[0], xn[1]);
  if (n == 2) return;
  const float steps = static_cast<float>(n - 1);
  // Nearly horizontal and nearly vertical segments are stepped along one axis, the other
  // coordinate staying that of x1; this also keeps dx away from zero in the slope below.
  if (std::abs(dy) <= close) {
    const float h = std::abs(dx) / steps;
    for (int k = 2; k <= n - 1; ++k) put(k, xn[0] > x1[0] ? xp(1, k - 1) + h : xp(1, k - 1) - h, xp(2, 1));
  } else if (std::abs(dx) <= close) {
    const float h = std::abs(dy) / steps;
    for (int k = 2; k <= n - 1; ++k) put(k, xp(1, 1), xn[1] > x1[1] ? xp(2, k - 1) + h : xp(2, k - 1) - h);
  } else {
    // The line y = s x + c0 cut by the circle of radius r_k around x1.
    const float s = dy / dx;
    const float c0 = x1[1] - x1[0] * s;
    const float C = s * s + 1.0f;
    const float B = 2.0f * ((c0 - x1[1]) * s - x1[0]);
    for (int k = 2; k <= n - 1; ++k) {
      const float f = static_cast<float>(k - 1) / steps;
      const float r2 = L2 * f * f;
      const float c = x1[0] * x1[0] + (x1[1] - c0) * (x1[1] - c0) - r2;
      // Rounding can push the discriminant slightly below zero; the clamp keeps the square root
      // from returning NaN.
      const float D = std::sqrt(std::max(0.0f, B * B - 4.0f * C * c));
      const float u_plus = (D - B) / (2.0f * C);
      const float u_minus = -(D + B) / (2.0f * C);
      // The circle cuts the line on both sides of x1. The larger root is right when the segment
      // runs towards larger x, the smaller one otherwise. From (0,0) to (3,4) with n = 3, the
      // middle point has r2 = 6.25 and roots 1.5 and -1.5, giving (1.5, 2).
      const float x = (x1[0] <= u_plus && u_plus <= xn[0]) ? u_plus : u_minus;
      put(k, x, s * x + c0);
    }
  }
}

// ---------------------------------------------------------------- smoothing

void smoothingvec(std::span<float> ys, int n, int niter, float* out) {
  // With fewer than 6 points the end formulas would read outside the vector. On this return out is
  // not written either.
  if (niter < 1 || n < 6) return;
  std::vector<float> work(ys.begin(), ys.begin() + n);
  std::vector<float> next(static_cast<std::size_t>(n));
  for (int pass = 1; pass <= niter; ++pass) {
    span1 v{std::span<const float>(work)};
    span1 t{std::span<float>(next)};
    // Each point becomes the mean of its neighbours at distances 1, 2 and 3 with weights 10, 5 and
    // 1, its own value left out. The divisor is the sum of the weights that fit, 16, 26, 31 or 32,
    // so a constant vector is unchanged.
    t(1) = (10.0f * v(2) + 5.0f * v(3) + v(4)) / 16.0f;
    t(2) = (10.0f * (v(1) + v(3)) + 5.0f * v(4) + v(5)) / 26.0f;
    t(3) = (10.0f * (v(2) + v(4)) + 5.0f * (v(1) + v(5)) + v(6)) / 31.0f;
    for (int i = 4; i <= n - 3; ++i)
      t(i) = (10.0f * (v(i - 1) + v(i + 1)) + 5.0f * (v(i - 2) + v(i + 2)) + v(i - 3) + v(i + 3)) / 32.0f;
    t(n - 2) = (10.0f * (v(n - 1) + v(n - 3)) + 5.0f * (v(n) + v(n - 4)) + v(n - 5)) / 31.0f;
    t(n - 1) = (10.0f * (v(n) + v(n - 2)) + 5.0f * v(n - 3) + v(n - 4)) / 26.0f;
    t(n) = (10.0f * v(n - 1) + 5.0f * v(n - 2) + v(n - 3)) / 16.0f;
    // A pass reads only values of the previous one, hence two buffers; after the swap work holds
    // the newest.
    work.swap(next);
  }
  std::copy(work.begin(), work.end(), out ? out : ys.data());
}

// ---------------------------------------------------------------- exchanges

namespace {

template <class T>
void swap_elements(std::span<T> a, std::span<T> b) {
  // Elements past the shorter length stay where they are.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) std::swap(a[k], b[k]);
}

template <class T>
void swap_matrix(latx::barray2<T>& a, latx::barray2<T>& b) {
  // Elements are paired by storage position and the extents are not exchanged, so a and b should
  // have the same shape.
  swap_elements(std::span<T>(a.data(), a.size()), std::span<T>(b.data(), b.size()));
}

}  // namespace

void swap_i(int& a, int& b) { std::swap(a, b); }
void swap_r(float& a, float& b) { std::swap(a, b); }
void swap_c(std::complex<float>& a, std::complex<float>& b) { std::swap(a, b); }
void swap_iv(std::span<int> a, std::span<int> b) { swap_elements(a, b); }
void swap_rv(std::span<float> a, std::span<float> b) { swap_elements(a, b); }
void swap_cv(std::span<std::complex<float>> a, std::span<std::complex<float>> b) { swap_elements(a, b); }
void swap_im(latx::barray2<int>& a, latx::barray2<int>& b) { swap_matrix(a, b); }
void swap_rm(latx::barray2<float>& a, latx::barray2<float>& b) { swap_matrix(a, b); }
void swap_cm(latx::barray2<std::complex<float>>& a, latx::barray2<std::complex<float>>& b) {
  swap_matrix(a, b);
}

void masked_swap_r(float& a, float& b, bool mask) {
  if (mask) std::swap(a, b);
}

void masked_swap_rv(std::span<float> a, std::span<float> b, std::span<const bool> mask) {
  // The mask is copied before any exchange, and the loop stops at the shortest of the three
  // lengths.
  const std::vector<bool> m(mask.begin(), mask.end());
  const std::size_t n = std::min({a.size(), b.size(), m.size()});
  for (std::size_t k = 0; k < n; ++k)
    if (m[k]) std::swap(a[k], b[k]);
}

void masked_swap_rm(latx::barray2<float>& a, latx::barray2<float>& b, const latx::barray2<bool>& mask) {
  // The mask is matched by storage position too, so it needs the shape of a and b.
  masked_swap_rv(std::span<float>(a.data(), a.size()), std::span<float>(b.data(), b.size()),
                 std::span<const bool>(mask.data(), mask.size()));
}

}  // namespace latx_math_general
