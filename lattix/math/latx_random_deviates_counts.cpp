// Integer-valued deviates: Poisson, binomial and negative binomial counts, with
// the log-gamma function and the binomial probability they rest on.
#include "latx_random_deviates.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace latx_random_deviates {

namespace {

// Kept set-up values of the binomial methods.
struct {
  // The search starts at r0, whose probability is pr; odds is p / (1 - p). All three belong to the
  // n and p of the last call with first true.
  int r0 = 0;
  float pr = 0, odds = 0;
} inverse_kept;

struct {
  float p = 0, q = 0, np = 0;
  // The inversion reads these three, and btpe_explicit_ratio rewrites r and g. The members from m
  // on are set by btpe_setup_large only, when n p exceeds 30.
  float qn = 0, r = 0, g = 0;
  int m = 0;
  float npq = 0, xm = 0, p1 = 0, xl = 0, xr = 0, c = 0, xll = 0, xlr = 0, p2 = 0, p3 = 0, p4 = 0;
} btpe_kept;

// A count from a real: NaN gives 0, values beyond the integer range the nearest end.
int count_from(float v) {
  if (std::isnan(v)) return 0;
  // The clamp is done in double because float cannot hold 2147483647; it would round to
  // 2147483648, whose conversion to int is undefined.
  return static_cast<int>(std::clamp(static_cast<double>(v), double{INT_MIN}, double{INT_MAX}));
}

// The nearest integer, halves away from zero.
int nearest(float v) { return count_from(std::round(v)); }

// Poisson count of mean mu by the normal approximation chosen by mode.
int normal_approx_count(float mu, float g, int mode) {
  const float root = std::sqrt(mu);
  // For mu = 100 and g = 1 the first form gives 110 and the second 10.5^2 - 0.33 = 109.92, which
  // also rounds to 110. A negative mu makes root NaN, and the count is then 0.
  const float v = mode <= 0 ? mu + root * g : (root + g / 2.0f) * (root + g / 2.0f) - 0.33f;
  return std::max(nearest(v), 0);
}

// r ln p as a single-precision term; 0 when there are no such outcomes.
float log_term(int r, float p) {
  // Without the test, r = 0 with p = 0 would multiply 0 by minus infinity and give NaN.
  return r == 0 ? 0.0f : static_cast<float>(r) * std::log(p);
}

// Inversion for n p <= 30 from the kept q^n, p/q and (n + 1) p/q.
int btpe_inversion() {
  const auto& k = btpe_kept;
  for (;;) {
    float u = random_uniform();
    float f = k.qn;
    if (u < f) return 0;
    // Each pass takes the probability of the previous count off u and steps f to the next one:
    // with n = 10 and p = 0.5, g is 11 and r is 1, so the first factor is 10. If u outlasts the
    // loop, a new one is drawn.
    for (int ix = 1; ix <= 111; ++ix) {
      u -= f;
      f *= k.g / static_cast<float>(ix) - k.r;
      if (u < f) return ix;
    }
  }
}

void btpe_setup_large() {
  auto& k = btpe_kept;
  const float ffm = k.np + k.p;
  // The integer part of (n + 1) p is the mode. For n = 100 and p = 0.4, m is 40, xm 40.5, npq 24
  // and p1 7.5, so the central region runs from xl = 33 to xr = 48.
  k.m = static_cast<int>(ffm);
  k.xm = static_cast<float>(k.m) + 0.5f;
  k.npq = k.np * k.q;
  k.p1 = std::trunc(2.195f * std::sqrt(k.npq) - 4.6f * k.q) + 0.5f;
  k.xl = k.xm - k.p1;
  k.xr = k.xm + k.p1;
  k.c = 0.134f + 20.5f / (15.3f + static_cast<float>(k.m));
  float al = (ffm - k.xl) / (ffm - k.xl * k.p);
  k.xll = al * (1.0f + 0.5f * al);
  al = (k.xr - ffm) / (k.xr * k.q);
  k.xlr = al * (1.0f + 0.5f * al);
  // p1 to p4 are running totals of the areas of the triangle, the parallelograms, the left tail
  // and the right tail, so one uniform scaled by p4 picks the region.
  k.p2 = k.p1 * (1.0f + 2.0f * k.c);
  k.p3 = k.p2 + k.c / k.xll;
  k.p4 = k.p3 + k.c / k.xlr;
}

// The explicit ratio f(ix)/f(m) of binomial probabilities; overwrites the kept r and g.
float btpe_explicit_ratio(int n, int ix) {
  auto& k = btpe_kept;
  k.r = k.p / k.q;
  k.g = static_cast<float>(n + 1) * k.r;
  float f = 1.0f;
  // At most one of the two loops runs. With m = 40, ix = 42 multiplies by the factors of 41 and
  // 42, ix = 38 divides by those of 39 and 40, and ix = 40 leaves 1.
  for (int i = k.m + 1; i <= ix; ++i) f *= k.g / static_cast<float>(i) - k.r;
  for (int i = ix + 1; i <= k.m; ++i) f /= k.g / static_cast<float>(i) - k.r;
  return f;
}

// Stirling correction of the squeeze.
float stirling(float y) {
  const float y2 = y * y;
  return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / y2) / y2) / y2) / y2) / y / 166320.0f;
}

// Acceptance of ix far from the mode: the squeeze bounds on the log probability
// ratio, then its Stirling form.
bool btpe_squeeze_accepts(int n, int ix, float v) {
  const auto& k = btpe_kept;
  const float kk = static_cast<float>(std::abs(ix - k.m));
  // The log ratio is taken as ynorm give or take amaxp, and the costly form below is needed only
  // in between. With npq = 100 and kk = 25, ynorm is -3.125 and amaxp about 0.685, so alv below
  // -3.81 accepts and above -2.44 rejects.
  const float amaxp = (kk / k.npq) * ((kk * (kk / 3.0f + 0.625f) + 0.16666667f) / k.npq + 0.5f);
  const float ynorm = -kk * kk / (2.0f * k.npq);
  const float alv = std::log(v);
  if (alv < ynorm - amaxp) return true;
  if (alv > ynorm + amaxp) return false;
  const float x1 = static_cast<float>(ix + 1);
  const float f1 = static_cast<float>(k.m + 1);
  const float z = static_cast<float>(n + 1 - k.m);
  const float w = static_cast<float>(n - ix + 1);
  const float bound = k.xm * std::log(f1 / x1) +
                      (static_cast<float>(n - k.m) + 0.5f) * std::log(z / w) +
                      static_cast<float>(ix - k.m) * std::log(w * k.p / (x1 * k.q)) +
                      stirling(f1) + stirling(z) + stirling(x1) + stirling(w);
  return alv <= bound;
}

// Triangle-parallelogram-exponential method for n p > 30 from the kept values.
int btpe_large(int n) {
  const auto& k = btpe_kept;
  for (;;) {
    const float u = random_uniform() * k.p4;
    float v = random_uniform();
    // Points in the triangle lie under the scaled distribution and need no acceptance test. With
    // xm = 40.5, p1 = 7.5, u = 3 and v = 0.5 the result is 39.
    if (u <= k.p1) return static_cast<int>(k.xm - k.p1 * v + u);
    int ix;
    if (u <= k.p2) {
      const float x = k.xl + (u - k.p1) / k.c;
      // v becomes a height above the triangle's edge at x; outside (0, 1] the point is redrawn.
      v = v * k.c + 1.0f - std::fabs(k.xm - x) / k.p1;
      if (v > 1.0f || v <= 0.0f) continue;
      ix = static_cast<int>(x);
    } else if (u <= k.p3) {
      ix = static_cast<int>(k.xl + std::log(v) / k.xll);
      if (ix < 0) continue;
      // (u - p2) * xll is uniform up to c, and the old v is the tail's decay at the chosen point,
      // so the product is a height under the envelope.
      v = v * (u - k.p2) * k.xll;
    } else {
      ix = static_cast<int>(k.xr - std::log(v) / k.xlr);
      if (ix > n) continue;
      v = v * (u - k.p3) * k.xlr;
    }
    const int dist = std::abs(ix - k.m);
    // The squeeze serves only distances above 20 and below npq / 2 - 1, so it is never reached for
    // npq up to 44.
    if (dist <= 20 || static_cast<float>(dist) >= k.npq / 2.0f - 1.0f) {
      if (v <= btpe_explicit_ratio(n, ix)) return ix;
    } else if (btpe_squeeze_accepts(n, ix, v)) {
      return ix;
    }
  }
}

}  // namespace

void random_normal_method(int method, float& g) {
  if (method == 2) {
    const float u1 = random_uniform();
    const float u2 = random_uniform();
    g = std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
  } else if (method == 3) {
    float u1, v;
    do {
      u1 = random_uniform();
      v = 0.8577639f * (2.0f * random_uniform() - 1.0f);
    } while (-std::log(u1) < 0.25f * v * v / (u1 * u1));
    g = v / u1;
  }
}

int random_Poisson_product(float mu) {
  const float limit = std::exp(-mu);
  float u = random_uniform();
  int n = 0;
  // Counts the factors needed to bring the product below exp(-mu): for mu = 1 the limit is 0.368,
  // and draws 0.8, 0.6, 0.5 give products 0.8, 0.48, 0.24 and the count 2. The test on 0 ends the
  // loop when the limit itself underflows.
  while (u >= limit && u > 0.0f) {
    u *= random_uniform();
    ++n;
  }
  return n;
}

int random_Poisson_approx(float mu, int method, int mode) {
  if (mode > 1) return 0;
  float g = 0.0f;
  random_normal_method(method, g);
  return normal_approx_count(mu, g, mode);
}

int random_Poisson(float mu) {
  // The negated test also catches NaN, which gives 0; -3.7 gives -3.
  if (!(mu >= 0.0f)) return count_from(std::trunc(mu));
  if (mu < 30.0f) return random_Poisson_product(mu);
  float g = 0.0f;
  random_normal_method(mu >= 87.0f && mu < 500.0f ? 3 : 2, g);
  return normal_approx_count(mu, g, mu < 500.0f ? 1 : 0);
}

double log_gamma(double x) {
  if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= DBL_MIN) return 0.0;
  double t = x < 0.0 ? 1.0 - x : x;
  double a = 1.0;
  // The series needs a large t, so the recurrence gamma(t + 1) = t gamma(t) raises it above 10 and
  // a collects the factors: x = 3 ends with t = 11 and a = 3 * 4 * ... * 10 = 1814400.
  while (t <= 10.0) {
    a *= t;
    t += 1.0;
  }
  t -= 0.5;
  const double w = 1.0 / (t * t);
  const double series =
      w * (-0.04166666666554424 +
           w * (0.002430554511376954 + w * (-0.0007685928044064347 + w * 0.0005660478426014386)));
  const double value = 0.9189385332046727 - std::log(a) + t * (std::log(t) - 1.0 + series);
  if (x >= 0.0) return value;
  // For negative x, value is the logarithm of gamma(1 - x), and the reflection formula turns it
  // into that of |gamma(x)|.
  return std::log(std::fabs(std::numbers::pi / std::sin(std::numbers::pi * x))) - value;
}

float binomial_probability(int n, float p, int r) {
  const auto lg = [](int v) { return log_gamma(static_cast<float>(v)); };
  // Summing logarithms keeps the factorials from overflowing; r must lie in 0..n. For n = 4, p =
  // 0.5 and r = 2 the result is 6 / 16 = 0.375.
  const double sum = lg(n + 1) - lg(r + 1) - lg(n - r + 1) + double{log_term(r, p)} +
                     double{log_term(n - r, 1.0f - p)};
  return static_cast<float>(std::exp(sum));
}

int random_binomial_inverse(int n, float p, bool first) {
  auto& k = inverse_kept;
  if (first) {
    k.r0 = std::min(count_from(std::trunc(p * static_cast<float>(n + 1))), n);
    k.pr = binomial_probability(n, p, k.r0);
    k.odds = p / (1.0f - p);
  }
  // Probabilities are taken off u from the mode outwards, below and above in turn. With n = 4 and
  // p = 0.5, u = 0.5 leaves 0.125 after the mode 2; count 1 has probability 0.25, so 1 is
  // returned.
  float u = random_uniform() - k.pr;
  if (u < 0.0f) return k.r0;
  float pd = k.pr, pu = k.pr;
  int rd = k.r0, ru = k.r0;
  // Once both directions are exhausted, rounding has kept u from dropping below
  // 0: the mode is the answer.
  while (rd > 0 || ru < n) {
    if (rd > 0) {
      --rd;
      pd = pd * static_cast<float>(rd + 1) / (static_cast<float>(n - rd) * k.odds);
      u -= pd;
      if (u < 0.0f) return rd;
    }
    if (ru < n) {
      ++ru;
      pu = pu * k.odds * static_cast<float>(n - ru + 1) / static_cast<float>(ru);
      u -= pu;
      if (u < 0.0f) return ru;
    }
  }
  return k.r0;
}

int random_binomial_btpe(int n, float pp, bool first) {
  auto& k = btpe_kept;
  if (first) {
    // The methods work with the smaller probability and the last line mirrors the count: n = 100
    // and pp = 0.75 use p = 0.25, and ix = 20 returns 80.
    k.p = std::min(pp, 1.0f - pp);
    k.q = 1.0f - k.p;
    k.np = static_cast<float>(n) * k.p;
  }
  int ix;
  if (k.np <= 30.0f) {
    if (first) {
      k.qn = std::pow(k.q, static_cast<float>(n));
      k.r = k.p / k.q;
      k.g = k.r * static_cast<float>(n + 1);
    }
    ix = btpe_inversion();
  } else {
    if (first) btpe_setup_large();
    ix = btpe_large(n);
  }
  return pp > 0.5f ? n - ix : ix;
}

int random_negative_binomial(float sk, float p) {
  init_err_random();
  if (sk <= 0.0f || p <= 0.0f || p >= 1.0f) {
    set_err_random("impermissible distribution parameter values");
    return 0;
  }
  float x = 0.0f;
  float st = sk;
  if (p > 0.7f) {
    // The whole part of sk is drawn as a sum of geometric counts, leaving only the fraction for
    // the search below. With p = 0.8, u = 0.5 adds trunc(3.1) = 3.
    const float inv_log_p = 1.0f / std::log(p);
    const int whole = count_from(sk);
    for (int i = 1; i <= whole; ++i) {
      float u;
      do u = random_uniform();
      while (u <= 0.0f);
      x += std::trunc(inv_log_p * std::log(u));
    }
    st = sk - std::trunc(sk);
  }
  // Keeps the starting probability (1 - p)^st from underflowing; for p = 0.5 the largest st is
  // about 126.
  if (st > -87.33655f / std::log(1.0f - p)) {
    set_err_random(" P Is Too Large For This Value Of Sk");
    return 0;
  }
  float y = std::pow(1.0f - p, st);
  float g = st;
  float s = 0.0f;
  float r = random_uniform();
  // The tail probabilities underflow to 0 before rounding can keep r above them for good.
  while (r >= y && y > 0.0f) {
    s += 1.0f;
    r -= y;
    // Steps to the probability of s failures, with g = st + s - 1: st = 2 and p = 0.5 give 0.25,
    // 0.25, 0.1875.
    y = y * p * g / s;
    g += 1.0f;
  }
  return count_from(std::trunc(x + 0.5f + s));
}

}  // namespace latx_random_deviates
