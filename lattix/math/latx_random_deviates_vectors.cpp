// Deviates with sizeable set-up data: multivariate normal vectors and von Mises
// angles.
#include "latx_random_deviates.h"

#include <cmath>

namespace latx_random_deviates {

namespace {

constexpr float pi_sp = 3.1415927f;

// 2n of the last factorised covariance; it indexes the packed factor.
int kept_two_n = 0;

// Strip tables of the von Mises set-up: limits theta(0..nk), probabilities p(1..nk).
struct {
  int nk = 0;
  float theta[21] = {};
  float p[21] = {};
} von_mises_kept;

// Element (i, j), i <= j, of the packed upper triangle.
int packed_upper(int i, int j) { return j * (j - 1) / 2 + i; }

// Element (i, j), i >= j, of the packed lower triangle of order two_n / 2.
int packed_lower(int i, int j, int two_n) { return (j - 1) * (two_n - j) / 2 + i; }

// True when a covers the indices 1..hi.
bool covers(const latx::barray1<float>& a, int hi) {
  return a.allocated() && a.lbound(1) <= 1 && a.ubound(1) >= hi;
}

// Cholesky factor of the packed covariance d into the packed f; false when a
// pivot is not positive (a zero pivot would divide by zero).
bool factorise(int n, const latx::barray1<float>& d, latx::barray1<float>& f) {
  const int two_n = 2 * n;
  if (!covers(f, n * (n + 1) / 2)) f.allocate(latx::bounds{1, n * (n + 1) / 2});
  for (int i = 1; i <= n; ++i) {
    float v = d(packed_upper(i, i));
    for (int m = 1; m < i; ++m) v -= f(packed_lower(i, m, two_n)) * f(packed_lower(i, m, two_n));
    if (v <= 0.0f) return false;
    const float lii = std::sqrt(v);
    f(packed_lower(i, i, two_n)) = lii;
    for (int j = i + 1; j <= n; ++j) {
      float w = d(packed_upper(i, j));
      for (int m = 1; m < i; ++m)
        w -= f(packed_lower(i, m, two_n)) * f(packed_lower(j, m, two_n));
      f(packed_lower(j, i, two_n)) = w / lii;
    }
  }
  return true;
}

// Strip tables for concentration k; false (error state set) for a k out of range.
bool von_mises_setup(float k) {
  auto& t = von_mises_kept;
  // Tested as a real before the conversion: NaN and a k whose strip count
  // would not fit an int fail like any k of 21 strips or more.
  if (!(k >= 0.0f) || !(2.0f * k + 1.0f < 21.0f)) {
    set_err_random("Error in argument k for random_von_Mises");
    return false;
  }
  const int nk = static_cast<int>(2.0f * k + 1.0f);
  t.theta[0] = 0.0f;
  if (k <= 0.5f) {
    t.nk = 1;
    t.p[1] = 1.0f;
    t.theta[1] = pi_sp;
    return true;
  }
  t.nk = nk;
  float sum = 0.0f;
  for (int j = 1; j <= nk; ++j) {
    t.theta[j] = j < nk ? std::acos(1.0f - static_cast<float>(j) / k) : pi_sp;
    t.p[j] = von_Mises_integral(t.theta[j - 1], t.theta[j], k);
    sum += t.p[j];
  }
  for (int j = 1; j <= nk; ++j) t.p[j] /= sum;
  return true;
}

}  // namespace

void random_multinormal(int n, const latx::barray1<float>& h, const latx::barray1<float>& d,
                        latx::barray1<float>& f, bool first, latx::barray1<float>& x, int& ier) {
  init_err_random();
  if (n <= 0) {
    set_err_random("Size Of Vector Is Non Positive");
    return;
  }
  if (first) {
    kept_two_n = 2 * n;
    if (!factorise(n, d, f)) {
      ier = 1;
      return;
    }
  }
  ier = 0;
  if (!covers(x, n)) x.allocate(latx::bounds{1, n});
  for (int i = 1; i <= n; ++i) x(i) = h(i);
  for (int j = 1; j <= n; ++j) {
    float z;
    random_normal(z);
    for (int i = j; i <= n; ++i) x(i) += f(packed_lower(i, j, kept_two_n)) * z;
  }
}

float von_Mises_integral(float a, float b, double dk) {
  static constexpr double xg[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  static constexpr double wg[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  const double mid = (double{a} + b) / 2.0;
  const double half = (double{b} - a) / 2.0;
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    sum += wg[i] * (std::exp(dk * std::cos(mid + xg[i] * half)) +
                    std::exp(dk * std::cos(mid - xg[i] * half)));
  return static_cast<float>(half * sum);
}

float random_von_Mises(float k, bool first) {
  init_err_random();
  if (first && !von_mises_setup(k)) return 0.0f;
  const auto& t = von_mises_kept;
  if (t.nk == 0) {
    set_err_random("Error in argument k for random_von_Mises");
    return 0.0f;
  }
  float r = random_uniform();
  int j = 1;
  for (; j <= t.nk; ++j) {
    r -= t.p[j];
    if (r < 0.0f) break;
  }
  // Rounding can leave r at or above 0 after the last strip; the draw then
  // belongs to the end of the last strip.
  if (j > t.nk) {
    j = t.nk;
    r = 0.0f;
  }
  r = -r / t.p[j];
  float th, last;
  for (;;) {
    th = t.theta[j - 1] + r * (t.theta[j] - t.theta[j - 1]);
    const float lambda = k - static_cast<float>(j) + 1.0f - k * std::cos(th);
    int cnt = 1;
    last = lambda;
    for (;;) {
      r = random_uniform();
      if (r > last) break;
      ++cnt;
      last = r;
    }
    if (cnt % 2 == 1) break;
    r = random_uniform();
  }
  return (r - last) / (1.0f - last) - 0.5f >= 0.0f ? std::fabs(th) : -std::fabs(th);
}

}  // namespace latx_random_deviates
