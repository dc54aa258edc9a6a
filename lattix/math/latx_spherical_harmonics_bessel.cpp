// Spherical Bessel functions of the first kind by backward recurrence from an
// estimated starting order, and Slater-type radial integrals.
#include "latx_spherical_harmonics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace latx_spherical_harmonics {

namespace {

// An order from a real estimate, truncated toward zero and kept within 1 and a
// bound that leaves room for the search's second starting order.
int order_from(double estimate) {
  constexpr double highest = INT_MAX - 16;
  return static_cast<int>(std::clamp(std::trunc(estimate), 1.0, highest));
}

// Secant search for the order k at which E(k, a) reaches target, from ka and
// ka + 5, with at most 20 further evaluations of the envelope. A step that is
// not finite (a flat or undefined envelope) ends the search at the last order.
int secant_order(double a, double target, int ka) {
  int kb = ka + 5;
  double f0 = Bessel_Jn_Envelope(ka, a) - target;
  double f1 = Bessel_Jn_Envelope(kb, a) - target;
  int kc = kb;
  for (int evaluations = 0;;) {
    const double step = kb - (kb - ka) / (1.0 - f0 / f1);
    if (!std::isfinite(step)) return kb;
    kc = order_from(step);
    if (kc == kb) break;
    const double f = Bessel_Jn_Envelope(kc, a) - target;
    if (++evaluations == 20) break;
    ka = kb;
    f0 = f1;
    kb = kc;
    f1 = f;
  }
  return kc;
}

// True when a covers the indices 0..hi.
bool covers(const latx::barray1<double>& a, int hi) {
  return a.allocated() && a.lbound(1) <= 0 && a.ubound(1) >= hi;
}

// q^l by repeated single-precision multiplication (q^0 = 1).
float int_power(float q, int l) {
  float r = 1.0f;
  for (int i = 0; i < l; ++i) r *= q;
  return r;
}

// j_k(x) = 0 for k >= 1 and j_0 = 1 at x = 0; the derivative of j_1 there is 1/3.
void bessel_at_origin(int n, int& nm, latx::barray1<double>& sj, latx::barray1<double>& dj) {
  nm = n;
  for (int k = 0; k <= n; ++k) {
    sj(k) = 0.0;
    dj(k) = 0.0;
  }
  sj(0) = 1.0;
  dj(1) = 0.3333333333333333;
}

// Backward recurrence from order m, scaled to the closed forms of j_0 and j_1.
// For tiny x each step grows by about (2k + 3)/x, so the values produced so
// far are scaled down whenever they near the end of the double range.
void bessel_backward(int m, int nm, double x, latx::barray1<double>& sj) {
  constexpr double near_overflow = 1.0e200;
  constexpr double rescale = 1.0e-200;
  const double sa = sj(0);
  const double sb = sj(1);
  double f0 = 0.0;
  double f1 = 1.0e-100;
  double f = 0.0;
  for (int k = m; k >= 0; --k) {
    f = (2.0 * k + 3.0) * f1 / x - f0;
    if (k <= nm) sj(k) = f;
    f0 = f1;
    f1 = f;
    if (std::fabs(f) > near_overflow) {
      f *= rescale;
      f0 *= rescale;
      f1 = f;
      for (int j = k; j <= nm; ++j) sj(j) *= rescale;
    }
  }
  const double cs = std::fabs(sa) > std::fabs(sb) ? sa / f : sb / f0;
  for (int k = 0; k <= nm; ++k) sj(k) *= cs;
}

}  // namespace

double Bessel_Jn_Envelope(int k, double x) {
  return 0.5 * std::log10(6.28 * k) - k * std::log10(1.36 * x / k);
}

int Bessel_Jn_Start_Magnitude(double x, int mp) {
  const double a = std::fabs(x);
  return secant_order(a, mp, order_from(1.1 * a + 1.0));
}

int Bessel_Jn_Start_Digits(double x, int n, int mp) {
  const double a = std::fabs(x);
  const double h = 0.5 * mp;
  const double e = Bessel_Jn_Envelope(n, a);
  if (h >= e) return secant_order(a, mp, order_from(1.1 * a + 1.0)) + 10;
  return secant_order(a, h + e, order_from(n)) + 10;
}

void Spherical_Bessel_Jn(int n, double x, int& nm, latx::barray1<double>& sj,
                         latx::barray1<double>& dj) {
  const int hi = std::max(n, 1);
  if (!covers(sj, hi)) sj.allocate(latx::bounds{0, hi});
  if (!covers(dj, hi)) dj.allocate(latx::bounds{0, hi});
  if (std::fabs(x) <= 1.0e-30) {
    bessel_at_origin(n, nm, sj, dj);
    return;
  }
  sj(0) = std::sin(x) / x;
  sj(1) = (sj(0) - std::cos(x)) / x;
  nm = n;
  if (n >= 2) {
    int m = Bessel_Jn_Start_Magnitude(x, 200);
    if (m < n)
      nm = m;
    else
      m = Bessel_Jn_Start_Digits(x, n, 15);
    bessel_backward(m, nm, x, sj);
  }
  dj(0) = (std::cos(x) - std::sin(x) / x) / x;
  for (int k = 1; k <= nm; ++k) dj(k) = sj(k - 1) - (k + 1.0) * sj(k) / x;
}

float Int_Slater_Bessel(int n, int l, float z, float s) {
  if (n < -1 || l < 0 || l > n + 1 || l > 12) return 0.0f;
  const float d = s * s + z * z;
  const float q = 2.0f * s / d;
  int factorial = 1;
  for (int i = 2; i <= l; ++i) factorial *= i;
  const float lfact = static_cast<float>(factorial);
  const float ql = int_power(q, l);
  float i_prev = lfact * ql / d;
  if (n == l - 1) return i_prev;
  float i_cur = static_cast<float>(2 * l + 2) * lfact * ql * z / d / d;
  for (int k = l + 1; k <= n; ++k) {
    const float i_next = (2.0f * z * static_cast<float>(k + 1) * i_cur -
                          static_cast<float>((k + l + 1) * (k - l)) * i_prev) /
                         d;
    i_prev = i_cur;
    i_cur = i_next;
  }
  return i_cur;
}

}  // namespace latx_spherical_harmonics
